// Times each operation on a generated database of 10,000 clients and 50,000 episodes
// against the physical floor: a raw read of the files it reads and, for every file it
// rewrites, a copy of that file with its flush. A ratio near 1 leaves nothing to gain.
// What the user does in the main menu is timed until the event loop is idle.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "Benchdaten.h"
#include "clients/frmHauptmenue.h"
#include "core/Datensatzspeicher.h"
#include "core/Meldung.h"
#include "core/moBereinigeBetrOA.h"
#include "core/moBereinigeDatum.h"
#include "core/moMain.h"
#include "widgets/Form.h"

using namespace benchdaten;

int main(int argc, char **argv)
{
    waehlePlattform();
    QApplication app(argc, argv);
    Programm programm;
    auto *hauptmenue = static_cast<frmHauptmenue *>(Formregister::form(QStringLiteral("frmHauptmenü")));
    erzeugeDatenbank(10000, 5);
    std::printf("betrDat.txt: %lld bytes\n", QFileInfo(pfadBetrDat).size());
    const auto klicke = [&](const char *knopf) {
        hauptmenue->findChild<QPushButton *>(QString::fromUtf8(knopf))->click();
    };

    // liest: files read only; schreibt: files rewritten. einmal: the operation runs only
    // once; vorher: an untimed step before each run; fenster: timed until the event loop
    // is idle.
    struct Messung {
        const char *name;
        QStringList liest, schreibt;
        std::function<void()> f;
        bool einmal = false;
        std::function<void()> vorher = {};
        bool fenster = true;
    };
    // A deletion works on another client in the middle of the file each time.
    qint32 naechster = 5000;
    const auto waehleNaechsten = [&] {
        hauptmenue->aktKernID = ++naechster;
        hauptmenue->aktiviere();
        laufeBisLeerlauf();
    };
    const auto daten = [](const char *name, QStringList liest, QStringList schreibt, std::function<void()> f) {
        return Messung{name, liest, schreibt, f, false, {}, false};
    };
    const Messung messungen[] = {
        daten("bereinigeDatum", {pfadKernDat, pfadBetrDat}, {}, [] { bereinigeDatum(); }),
        daten("bereinigeBetrOA", {pfadKernDat, pfadBetrDat}, {}, [] { bereinigeBetrOA(); }),
        daten("getMaxIdKern", {pfadKernDat}, {}, [] { getMaxIdKern(); }),
        daten("getMaxIdBetr", {pfadBetrDat}, {}, [] { getMaxIdBetr(9999); }),
        daten("getBetrStatus (last)", {pfadBetrDat}, {}, [] { getBetrStatus(QStringLiteral("10000")); }),
        daten("getKernDS (last)", {pfadKernDat}, {}, [] { getKernDS(10000); }),
        daten("getBetrDS (last)", {pfadBetrDat}, {}, [] { getBetrDS(10000, 5); }),
        daten("getDiagDS (last)", {pfadDiagDat}, {}, [] { getDiagDS(10000, 5); }),
        daten("ersetzeKernDS", {}, {pfadKernDat}, [] { ersetzeKernDS(5000, getKernDS(5000)); }),
        daten("ersetzeBetrDS", {}, {pfadBetrDat}, [] { ersetzeBetrDS(5000, 1, getBetrDS(5000, 1)); }),
        // The backup copies the three files.
        {"Hauptmenü, erste Aktivierung", {pfadKernDat, pfadBetrDat}, {pfadKernDat, pfadBetrDat, pfadDiagDat},
         [&] { programm.rahmenFenster.show(); }, true},
        {"Hauptmenü, Aktivierung", {pfadKernDat, pfadBetrDat}, {},
         [&] { hauptmenue->aktKernID = 5000; hauptmenue->aktiviere(); }},
        // No file: the floor is nothing, the time alone counts.
        {"Hauptmenü, 50 Pfeiltasten", {}, {},
         [&] {
             auto *liste = hauptmenue->findChild<QTreeView *>(QStringLiteral("lvwKlienten"));
             for (int i = 0; i < 50; ++i)
                 QTest::keyClick(liste, Qt::Key_Down);
         }},
        {"Betreuung löschen", {}, {pfadKernDat, pfadBetrDat, pfadDiagDat},
         [&] { klicke("cmdBetreuungLöschen"); }, false, waehleNaechsten},
        {"Klienten löschen", {}, {pfadKernDat, pfadBetrDat, pfadDiagDat},
         [&] { klicke("cmdKlientenLöschen"); }, false, waehleNaechsten},
    };
    std::printf("platform %s\n%-30s %9s %9s %6s\n", qPrintable(QGuiApplication::platformName()), "", "ms",
                "floor ms", "ratio");
    // Each run of an operation is followed by a run of its floor, so that both meet the same
    // load of the machine; the fastest of each counts.
    for (const Messung &m : messungen) {
        double zeit = 1e300, boden = 1e300;
        for (int i = 0; i < (m.einmal ? 1 : 5); ++i) {
            if (m.vorher)
                m.vorher();
            zeit = std::min(zeit, m.fenster ? missBisLeerlauf(m.f) : miss(m.f));
            boden = std::min(boden, miss([&] {
                for (const QString &p : m.liest)
                    leseRoh(p);
                for (const QString &p : m.schreibt)
                    kopiereMitFlush(p);
            }));
        }
        if (m.liest.isEmpty() && m.schreibt.isEmpty())
            std::printf("%-30s %9.1f\n", m.name, zeit);
        else
            std::printf("%-30s %9.1f %9.1f %6.2f\n", m.name, zeit, boden, zeit / std::max(boden, 0.1));
        for (const Meldung &meldung : meldungstest::gezeigt())
            if (meldung.symbol != Symbol::Frage) // a deletion's confirmation is expected
                std::printf("  unexpected message: %s\n", qPrintable(meldung.text));
        meldungstest::leere();
    }
    return 0;
}
