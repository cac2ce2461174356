// Times each operation on a generated database of 10,000 clients and 50,000 episodes
// against the time it takes to read the files it needs once.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

#include "clients/Formulare.h"
#include "clients/MDIfrm.h"
#include "core/Datensatzspeicher.h"
#include "core/Form.h"
#include "core/Meldung.h"
#include "core/Zeilendatei.h"
#include "core/moBereinigeBetrOA.h"
#include "core/moBereinigeDatum.h"
#include "core/moMain.h"

namespace {
void erzeugeDatenbank(int klienten, int betreuungenJeKlient)
{
    QDir().mkpath(pfadDaten);
    QFile k(pfadKernDat), b(pfadBetrDat), d(pfadDiagDat);
    k.open(QIODevice::WriteOnly);
    b.open(QIODevice::WriteOnly);
    d.open(QIODevice::WriteOnly);
    QByteArray items;
    for (int i = 0; i < 187; ++i)
        items += "keine Angaben\xB7";
    items += "Notiz\xB6zweite Zeile\r\n";
    const QByteArray diag = QByteArray(245, '\xB7') + "\r\n";
    for (int c = 1; c <= klienten; ++c) {
        const QByteArray id = QByteArray::number(c);
        k.write("\xB7" + id + "\xB7o\xB7M\xFCller\xB7Hans\xB7Hauptstra\xDF" "e 1\xB7" "12345\xB7Ort\xB7"
                "m\xE4nnlich\xB7" "01.02.1970\xB7Memo \x80\r\n");
        for (int e = 1; e <= betreuungenJeKlient; ++e) {
            const QByteArray key = id + "\xB7" + QByteArray::number(e) + "\xB7";
            b.write(key + "01.01.2020\xB7" + (e == betreuungenJeKlient ? "offen" : "31.12.2020") + "\xB7" + items);
            d.write(key + diag);
        }
    }
    for (const QString &p : {pfadKernDatBak, pfadBetrDatBak, pfadDiagDatBak, pfadIni})
        QFile(p).open(QIODevice::WriteOnly);
}

qint64 miss(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.elapsed();
}

qint64 leseEinmal(const QStringList &pfade)
{
    return miss([&] {
        for (const QString &p : pfade)
            leseZeilen(p, [](const QString &) { return true; });
    });
}
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    initialisiereVariablen(dir.path());
    meldungstest::ein();
    registriereFormulare();
    MDIfrm rahmenFenster;
    setzeRahmen(&rahmenFenster);
    Form *hauptmenue = Formregister::form(QStringLiteral("frmHauptmenü"));
    erzeugeDatenbank(10000, 5);
    std::printf("betrDat.txt: %lld bytes\n", QFileInfo(pfadBetrDat).size());

    struct Messung { const char *name; QStringList dateien; std::function<void()> f; };
    const Messung messungen[] = {
        {"bereinigeDatum", {pfadKernDat, pfadBetrDat}, [] { bereinigeDatum(); }},
        {"bereinigeBetrOA", {pfadKernDat, pfadBetrDat}, [] { bereinigeBetrOA(); }},
        {"getMaxIdBetr", {pfadBetrDat}, [] { getMaxIdBetr(9999); }},
        {"getBetrDS (last)", {pfadBetrDat}, [] { getBetrDS(10000, 5); }},
        {"ersetzeKernDS", {pfadKernDat}, [] { ersetzeKernDS(5000, getKernDS(5000)); }},
        {"Hauptmenü, erste Aktivierung", {pfadKernDat, pfadBetrDat, pfadDiagDat}, [&] { hauptmenue->zeige(); }},
        {"Hauptmenü, Aktivierung", {pfadKernDat, pfadBetrDat}, [&] { hauptmenue->aktiviere(); }},
        {"loescheBetrUndDiagDSe", {pfadBetrDat, pfadDiagDat}, [] { loescheBetrUndDiagDSe(5000, {1, 2, 3, 4, 5}); }},
    };
    for (const Messung &m : messungen) {
        const qint64 basis = qMax<qint64>(1, leseEinmal(m.dateien));
        const qint64 zeit = miss(m.f);
        std::printf("%-30s %6lld ms  (read once: %lld ms, ratio %.1f)\n", m.name, zeit, basis,
                    double(zeit) / double(basis));
    }
    Formregister::leere();
    setzeRahmen(nullptr);
    return 0;
}
