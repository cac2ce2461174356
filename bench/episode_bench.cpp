// Times opening and saving a care episode through the main menu on the generated database
// of 10,000 clients and 50,000 episodes, each until the event loop is idle, against its
// floor: opening against a raw read of the three files, OK (which rewrites the three files
// and brings back the main menu with its lists) against a flushed copy of each. The fastest
// of five runs counts. Every client
// has five episodes; the last client's lines lie at the end of every file, the worst case
// for a scan.
#include <QApplication>
#include <QPushButton>
#include <cstdio>

#include "Benchdaten.h"
#include "clients/frmHauptmenue.h"
#include "core/Meldung.h"
#include "episodes/frmBetreuungA.h"
#include "widgets/Form.h"

using namespace benchdaten;

namespace {
constexpr qint32 KLIENT = 10000;

void klicke(Form *f, const char *knopf)
{
    f->findChild<QPushButton *>(QString::fromUtf8(knopf))->click();
}

void zeile(const char *name, double zeit, double boden)
{
    std::printf("%-40s %9.1f %9.1f %6.2f\n", name, zeit, boden, zeit / std::max(boden, 0.1));
}
} // namespace

int main(int argc, char **argv)
{
    waehlePlattform();
    QApplication app(argc, argv);
    Programm programm;
    erzeugeDatenbank(10000, 5);
    programm.zeige();
    auto *hauptmenue = Formregister::get<frmHauptmenue>(QStringLiteral("frmHauptmenü"));
    auto *b = Formregister::get<frmBetreuungA>(QStringLiteral("frmBetreuungA"));
    // The client's last episode is selected when its list is filled.
    hauptmenue->aktKernID = KLIENT;
    hauptmenue->aktiviere();
    laufeBisLeerlauf();

    // Each run is followed by a run of its floor, so that both meet the same load of the
    // machine; the fastest of each counts.
    double oeffnen = 1e300, speichern = 1e300, lesen = 1e300, schreiben = 1e300;
    for (int i = 0; i < 5; ++i) {
        oeffnen = std::min(oeffnen, missBisLeerlauf([&] { klicke(hauptmenue, "cmdBetreuungBearbeiten"); }));
        if (!b->istSichtbar()) {
            std::printf("the episode did not open\n");
            return 1;
        }
        lesen = std::min(lesen, miss([] {
            for (const QString &p : {pfadKernDat, pfadBetrDat, pfadDiagDat})
                leseRoh(p);
        }));
        speichern = std::min(speichern, missBisLeerlauf([&] { klicke(b, "cmdOK"); }));
        if (!hauptmenue->istSichtbar()) {
            std::printf("the main menu did not come back\n");
            return 1;
        }
        schreiben = std::min(schreiben, miss([] {
            for (const QString &p : {pfadKernDat, pfadBetrDat, pfadDiagDat})
                kopiereMitFlush(p);
        }));
    }
    std::printf("platform %s\n%-40s %9s %9s %6s\n", qPrintable(QGuiApplication::platformName()), "", "ms",
                "floor ms", "ratio");
    zeile("Betreuung öffnen (bis Leerlauf)", oeffnen, lesen);
    zeile("Betreuung OK (bis Hauptmenü ruht)", speichern, schreiben);

    for (const Meldung &m : meldungstest::gezeigt())
        std::printf("  unexpected message: %s\n", qPrintable(m.text));
    return 0;
}
