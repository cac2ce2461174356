// Times the program's start on the generated database of 10,000 clients and 50,000 episodes
// up to the filled main menu (the start-up checks and repairs, the backup copy of the three
// data files, the lists) against its floor: a raw read of the two files the lists show and a
// flushed copy of the three files. The faster of three starts counts.
#include <QApplication>
#include <cstdio>

#include "Benchdaten.h"
#include "core/Startpruefungen.h"
#include "widgets/Programmstart.h"
#include "widgets/Rahmen.h"

using namespace benchdaten;

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    initialisiereVariablen(dir.path());
    erzeugeDatenbank(10000, 5);
    meldungstest::ein();
    registriereFormulare();
    setzeRahmenFabrik([] { return new MDIfrm; });

    bool gestartet = true;
    const double start = besteVonDrei([&] {
        gestartet = Main(dir.path()) && gestartet;
        // Ends the run as the program does, so that the next start begins afresh.
        Formregister::leere();
        if (Rahmen *r = rahmen())
            delete r->widget();
        setzeRahmen(nullptr);
        freigebenInstanz();
    });
    const double boden = besteVonDrei([] {
        leseRoh(pfadKernDat);
        leseRoh(pfadBetrDat);
        for (const QString &p : {pfadKernDat, pfadBetrDat, pfadDiagDat})
            kopiereMitFlush(p);
    });
    std::printf("%-40s %9s %9s %6s\n", "", "ms", "floor ms", "ratio");
    std::printf("%-40s %9.1f %9.1f %6.1f\n", "Start bis zum gefüllten Hauptmenü", start, boden,
                start / std::max(boden, 0.1));
    if (!gestartet)
        std::printf("  the program did not start\n");
    for (const Meldung &m : meldungstest::gezeigt())
        std::printf("  unexpected message: %s\n", qPrintable(m.text));
    return 0;
}
