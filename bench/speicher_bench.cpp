// The memory of the program after 1, 2 and 50 rounds of opening an episode, taking it through
// the episode page, the item forms A, B, C and E and the diagnosis form with OK on each, and
// saving it: forms live for the run, so what one round leaves must not add up. Each round
// works on another client of the generated database of 10,000 clients and 50,000 episodes,
// and the event loop runs after every click, as it does between a user's clicks. (Without it
// Qt keeps a repaint request for every widget shown, and memory grows until it runs.)
// The heap in use is what the program holds; the resident size also counts freed memory
// the allocator keeps for reuse.
#include <QApplication>
#include <QPushButton>
#include <QTreeWidget>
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
    QApplication::processEvents();
    return true;
}

// One round on the client's first episode (its end is a date, so form E opens).
bool runde(frmHauptmenue *hauptmenue, qint32 klient)
{
    hauptmenue->aktKernID = klient;
    hauptmenue->aktiviere();
    QApplication::processEvents();
    auto *betreuungen = hauptmenue->findChild<QTreeWidget *>(QStringLiteral("lvwBetreuungen"));
    betreuungen->setCurrentItem(betreuungen->topLevelItem(0));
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Programm programm;
    // Answers every item form accepts on OK.
    Inhalt inhalt = standardInhalt();
    inhalt.items.clear();
    for (int n = 0; n < 187; ++n)
        inhalt.items += "k.A.\xB7";
    inhalt.items += "Notiz\r\n";
    erzeugeDatenbank(10000, 5, inhalt);
    programm.rahmenFenster.show();
    auto *hauptmenue = static_cast<frmHauptmenue *>(Formregister::form(QStringLiteral("frmHauptmenü")));
    hauptmenue->zeige();
    QApplication::processEvents();

    std::printf("%-30s %9s %9s %9s\n", "", "heap MB", "RSS MB", "widgets");
    for (int r = 1; r <= 50; ++r) {
        if (!runde(hauptmenue, 100 * r))
            return 1;
        // What the allocator could give back does not count.
        malloc_trim(0);
        if (r == 1 || r == 2 || r == 50)
            std::printf("after %2d rounds %14s %9.1f %9.1f %9d\n", r, "", heapMB(), residentMB(), widgets());
    }
    for (const Meldung &m : meldungstest::gezeigt())
        std::printf("  unexpected message: %s\n", qPrintable(m.text));
    return 0;
}
