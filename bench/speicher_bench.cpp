// The memory of the program over 200 rounds of opening an episode, taking it through the
// episode page, the item forms A, B, C and E and the diagnosis form with OK on each, and
// saving it: forms live for the run, so what one round leaves must not add up. Each round
// works on another client of the generated database of 10,000 clients and 50,000 episodes,
// and the event loop runs until it is idle after every click, as it does between a user's
// clicks. The heap in use is what the program holds; the resident size also counts freed
// memory the allocator keeps for reuse.
#include <QApplication>
#include <QPushButton>
#include <QTreeView>
#include <cstdio>
#include <malloc.h>
#include <unistd.h>

#include "Benchdaten.h"
#include "clients/frmHauptmenue.h"
#include "core/Meldung.h"
#include "widgets/Form.h"

using namespace benchdaten;

namespace {
double residentMB()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    f.open(QIODevice::ReadOnly);
    const QList<QByteArray> teile = f.readAll().split(' ');
    return teile.size() > 1 ? double(teile[1].toLongLong()) * double(sysconf(_SC_PAGESIZE)) / 1e6 : 0;
}

double heapMB()
{
    return double(mallinfo2().uordblks) / 1e6;
}

int widgets()
{
    return int(QApplication::allWidgets().size());
}

// Clicks the button on the form, which must be the one on the screen.
bool klicke(const QString &form, const char *knopf)
{
    Form *f = Formregister::form(form);
    auto *b = f->findChild<QPushButton *>(QString::fromUtf8(knopf));
    if (!b || !f->istSichtbar()) {
        std::printf("  %s/%s is not there to click\n", qPrintable(form), knopf);
        return false;
    }
    b->click();
    laufeBisLeerlauf();
    return true;
}

// One round on the client's first episode (its end is a date, so form E opens).
bool runde(frmHauptmenue *hauptmenue, qint32 klient)
{
    hauptmenue->aktKernID = klient;
    hauptmenue->aktiviere();
    laufeBisLeerlauf();
    auto *betreuungen = hauptmenue->findChild<QTreeView *>(QStringLiteral("lvwBetreuungen"));
    betreuungen->setCurrentIndex(betreuungen->model()->index(0, 1));
    laufeBisLeerlauf();
    if (!klicke(QStringLiteral("frmHauptmenü"), "cmdBetreuungBearbeiten"))
        return false;
    for (const QString seite : {"frmBetrA", "frmBetrB", "frmBetrC", "frmBetrE", "frmBetrDiagnose"})
        if (!klicke(QStringLiteral("frmBetreuungA"), qPrintable(QStringLiteral("cmd") + seite.mid(3)))
            || !klicke(seite, "cmdOK"))
            return false;
    return klicke(QStringLiteral("frmBetreuungA"), "cmdOK");
}
} // namespace

int main(int argc, char **argv)
{
    waehlePlattform();
    QApplication app(argc, argv);
    Programm programm;
    // Answers every item form accepts on OK.
    Inhalt inhalt = standardInhalt();
    inhalt.items.clear();
    for (int n = 0; n < 187; ++n)
        inhalt.items += "k.A.\xB7";
    inhalt.items += "Notiz\r\n";
    erzeugeDatenbank(10000, 5, inhalt);
    programm.zeige();
    auto *hauptmenue = static_cast<frmHauptmenue *>(Formregister::form(QStringLiteral("frmHauptmenü")));

    std::printf("platform %s\n%-30s %9s %9s %9s\n", qPrintable(QGuiApplication::platformName()), "", "heap MB",
                "RSS MB", "widgets");
    constexpr int RUNDEN = 200;
    // From round 20 every form and cache is there; from round 100 on the program has settled.
    constexpr int AB[] = {20, 100};
    double heapAb[2] = {}, rssAb[2] = {};
    for (int r = 1; r <= RUNDEN; ++r) {
        if (!runde(hauptmenue, 50 * r))
            return 1;
        // What the allocator could give back does not count.
        malloc_trim(0);
        for (int i = 0; i < 2; ++i)
            if (r == AB[i]) {
                heapAb[i] = heapMB();
                rssAb[i] = residentMB();
            }
        if (r == 1 || r == 2 || r == 20 || r == 50 || r == 100 || r == RUNDEN)
            std::printf("after %3d rounds %13s %9.2f %9.2f %9d\n", r, "", heapMB(), residentMB(), widgets());
    }
    for (int i = 0; i < 2; ++i)
        std::printf("growth per round from round %3d on: heap %.2f KB, RSS %.2f KB\n", AB[i],
                    (heapMB() - heapAb[i]) * 1000 / (RUNDEN - AB[i]), (residentMB() - rssAb[i]) * 1000 / (RUNDEN - AB[i]));
    for (const Meldung &m : meldungstest::gezeigt())
        std::printf("  unexpected message: %s\n", qPrintable(m.text));
    return 0;
}
