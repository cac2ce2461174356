// Times opening and saving a care episode on the generated database of 10,000 clients and
// 50,000 episodes against a raw read of the files each step reads (and, for a rewrite, a
// flushed copy of the file). Every client has five episodes; the last client's lines lie at
// the end of every file, the worst case for a scan.
#include <QApplication>
#include <cstdio>

#include "Benchdaten.h"
#include "core/Meldung.h"
#include "episodes/frmBetreuungA.h"
#include "widgets/Form.h"

using namespace benchdaten;

namespace {
constexpr qint32 KLIENT = 10000;
constexpr qint32 BETREUUNG = 5;

// Opens the episode as the main menu's "Betreuung bearbeiten" does.
void oeffne(frmBetreuungA *b)
{
    b->aktKernID = KLIENT;
    b->aktBetreuungID = BETREUUNG;
    b->isNeueBetreuung = false;
    b->isBetrZeitraumErstEingabe = false;
    b->isZeitraumAngelegt = true;
    b->isFrmNeuAufgerufen = true;
    if (b->istSichtbar())
        b->aktiviere();
    else
        b->zeige();
}

void zeile(const char *name, double zeit, double boden)
{
    std::printf("%-40s %9.1f %9.1f %6.1f\n", name, zeit, boden, zeit / std::max(boden, 0.1));
}
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Programm programm;
    erzeugeDatenbank(10000, 5);
    auto *hauptmenue = Formregister::form(QStringLiteral("frmHauptmenü"));
    hauptmenue->zeige();
    auto *b = Formregister::get<frmBetreuungA>(QStringLiteral("frmBetreuungA"));
    hauptmenue->verstecke();

    std::printf("%-40s %9s %9s %6s\n", "", "ms", "floor ms", "ratio");
    // Opening loads the client, the episode and its diagnosis record.
    const double oeffnen = besteVonDrei([&] { oeffne(b); });
    const double lesen = besteVonDrei([] {
        for (const QString &p : {pfadKernDat, pfadBetrDat, pfadDiagDat})
            leseRoh(p);
    });
    zeile("Betreuung öffnen", oeffnen, lesen);

    // OK rewrites the three files, then the main menu rebuilds its lists from two of them.
    double speichern = 1e300;
    for (int i = 0; i < 3; ++i) {
        oeffne(b);
        hauptmenue->verstecke();
        speichern = std::min(speichern, miss([&] { b->cmdOK_Click(); }));
    }
    const double schreiben = besteVonDrei([] {
        for (const QString &p : {pfadKernDat, pfadBetrDat, pfadDiagDat})
            kopiereMitFlush(p);
        leseRoh(pfadKernDat);
        leseRoh(pfadBetrDat);
    });
    zeile("Betreuung speichern (OK, mit Hauptmenü)", speichern, schreiben);

    for (const Meldung &m : meldungstest::gezeigt())
        std::printf("  unexpected message: %s\n", qPrintable(m.text));
    return 0;
}
