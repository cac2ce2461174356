// The generated database and the timing helpers that the benchmarks share.
#pragma once
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <functional>

#include <QTemporaryDir>

#include "clients/Formulare.h"
#include "clients/Leerlauf.h"
#include "clients/MDIfrm.h"
#include "core/Meldung.h"
#include "core/moMain.h"
#include "widgets/Form.h"
#include "widgets/Oberflaeche.h"

namespace benchdaten {
// What every generated record holds beyond its key and period.
struct Inhalt {
    QByteArray items; // episode fields 5 to 192 and the line end
    QByteArray diag;  // diagnosis fields 3 to 247 and the line end
    QByteArray plz = "12345";
};

inline Inhalt standardInhalt()
{
    Inhalt i;
    for (int n = 0; n < 187; ++n)
        i.items += "keine Angaben\xB7";
    i.items += "Notiz\xB6zweite Zeile\r\n";
    i.diag = QByteArray(245, '\xB7') + "\r\n";
    return i;
}

inline void erzeugeDatenbank(int klienten, int betreuungenJeKlient, const Inhalt &inhalt = standardInhalt())
{
    QDir().mkpath(pfadDaten);
    QFile k(pfadKernDat), b(pfadBetrDat), d(pfadDiagDat);
    k.open(QIODevice::WriteOnly);
    b.open(QIODevice::WriteOnly);
    d.open(QIODevice::WriteOnly);
    for (int c = 1; c <= klienten; ++c) {
        const QByteArray id = QByteArray::number(c);
        k.write("\xB7" + id + "\xB7o\xB7M\xFCller\xB7Hans\xB7Hauptstra\xDF" "e 1\xB7" + inhalt.plz + "\xB7Ort\xB7"
                "m\xE4nnlich\xB7" "01.02.1970\xB7Memo \x80\r\n");
        for (int e = 1; e <= betreuungenJeKlient; ++e) {
            const QByteArray key = id + "\xB7" + QByteArray::number(e) + "\xB7";
            b.write(key + "01.01.2020\xB7" + (e == betreuungenJeKlient ? "offen" : "31.12.2020") + "\xB7" + inhalt.items);
            d.write(key + inhalt.diag);
        }
    }
    for (const QString &p : {pfadKernDatBak, pfadBetrDatBak, pfadDiagDatBak, pfadIni})
        QFile(p).open(QIODevice::WriteOnly);
}

inline double miss(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// The windows are drawn offscreen unless QT_QPA_PLATFORM names another platform (xcb with
// DISPLAY set: a real display). Call before the application is made.
inline void waehlePlattform()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// What the user waits for: the operation and everything the event loop then has to do,
// until it is idle.
inline double missBisLeerlauf(const std::function<void()> &f)
{
    const auto anfang = std::chrono::steady_clock::now();
    f();
    const auto ende = laufeBisLeerlauf();
    return std::chrono::duration<double, std::milli>(ende - anfang).count();
}

inline void leseRoh(const QString &pfad)
{
    QFile f(pfad);
    f.open(QIODevice::ReadOnly);
    QByteArray puffer(1 << 20, Qt::Uninitialized);
    while (f.read(puffer.data(), puffer.size()) > 0) {
    }
}

// A copy beside the file, flushed to the disk as a rewrite's own copy is.
inline void kopiereMitFlush(const QString &pfad)
{
    QFile ein(pfad);
    ein.open(QIODevice::ReadOnly);
    QSaveFile aus(pfad + QStringLiteral(".bench"));
    aus.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    QByteArray puffer(1 << 20, Qt::Uninitialized);
    for (qint64 n; (n = ein.read(puffer.data(), puffer.size())) > 0;)
        aus.write(puffer.constData(), n);
    aus.commit();
    QFile::remove(pfad + QStringLiteral(".bench"));
}

// The faster of three runs, so that a stray pause does not count.
inline double besteVonDrei(const std::function<void()> &f)
{
    double beste = miss(f);
    for (int i = 0; i < 2; ++i)
        beste = std::min(beste, miss(f));
    return beste;
}
// The program's windows, styled as the program styles them, in a frame over a temporary
// program directory, with scripted messages; what the window benchmarks start from.
// zeige() shows the frame, which shows the main menu.
struct Programm {
    QTemporaryDir dir;
    MDIfrm rahmenFenster;
    Programm()
    {
        richteOberflaecheEin();
        initialisiereVariablen(dir.path());
        meldungstest::ein();
        registriereFormulare();
        setzeRahmen(&rahmenFenster);
    }
    void zeige()
    {
        rahmenFenster.show();
        laufeBisLeerlauf();
    }
    ~Programm()
    {
        Formregister::leere();
        setzeRahmen(nullptr);
    }
};
} // namespace benchdaten
