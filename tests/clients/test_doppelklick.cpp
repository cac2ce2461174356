// The second click of a double click whose first click closed or covered its window.
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>
#include <memory>
#include <optional>
#include <vector>

#include "Hauptmenuetest.h"
#include "episodes/jovCtlJaNein.h"
#include "widgets/Mausfilter.h"

namespace {
// Mouse events as the window system delivers them, at times the test chooses: Qt makes the
// double click of them itself.
class Maus {
public:
    void drueckeUndLasse(QWidget *w)
    {
        m_druck = m_zeit;
        sende(w, QEvent::MouseButtonPress, Qt::LeftButton);
        sende(w, QEvent::MouseButtonRelease, Qt::NoButton);
    }
    // A click whose press comes ms after the press before; at the widget's centre unless
    // a place is given.
    void klickeNach(int ms, QWidget *w, std::optional<QPoint> wo = std::nullopt)
    {
        m_zeit = m_druck + ms;
        m_wo = wo;
        drueckeUndLasse(w);
        m_wo.reset();
    }
    // The second click of a double click, ms after the first.
    void zweiteHaelfte(QWidget *w, QPoint wo, int ms)
    {
        m_zeit = m_druck + ms;
        m_wo = wo;
        zweiteHaelfte(w);
        m_wo.reset();
    }
    // The second click of a double click.
    void zweiteHaelfte(QWidget *w)
    {
        if (!direkt)
            return drueckeUndLasse(w);
        m_druck = m_zeit;
        sende(w, QEvent::MouseButtonDblClick, Qt::LeftButton);
        sende(w, QEvent::MouseButtonRelease, Qt::NoButton);
    }
    void warte(int ms) { m_zeit += ms; }
    // Straight to the widget, as Qt passes them on: for a widget out of the test screen's
    // sight. The double click comes without a press then, as Qt gives it on X11.
    bool direkt = false;

private:
    void sende(QWidget *w, QEvent::Type typ, Qt::MouseButtons gehalten)
    {
        const QPoint pos = m_wo.value_or(w->rect().center());
        if (direkt) {
            QMouseEvent e(typ, pos, w->mapToGlobal(pos), Qt::LeftButton, gehalten, Qt::NoModifier);
            e.setTimestamp(ulong(m_zeit));
            QSpontaneKeyEvent::setSpontaneous(&e);
            qApp->notify(w, &e);
            m_zeit += 20;
            return;
        }
        QWindow *fenster = w->window()->windowHandle();
        const QPoint global = w->mapToGlobal(pos);
        qt_handleMouseEvent(fenster, fenster->mapFromGlobal(global), global, gehalten, Qt::LeftButton, typ,
                            Qt::NoModifier, m_zeit);
        m_zeit += 20;
    }
    // Far from what QTest's own clicks use.
    int m_zeit = 1'000'000'000;
    int m_druck = m_zeit;
    std::optional<QPoint> m_wo;
};

class Doppelklick : public Hauptmenuetest {
protected:
    void SetUp() override
    {
        Hauptmenuetest::SetUp();
        verwirfKlicksNachFensterwechsel(true);
    }
    void TearDown() override
    {
        verwirfKlicksNachFensterwechsel(false);
        Hauptmenuetest::TearDown();
    }
    Maus maus;
};

// Counts the double clicks a widget receives.
class Zaehler : public QPushButton {
public:
    using QPushButton::QPushButton;
    int doppelt = 0;

protected:
    void mouseDoubleClickEvent(QMouseEvent *e) override
    {
        ++doppelt;
        QPushButton::mouseDoubleClickEvent(e);
    }
};
} // namespace

// Clicks protected for at least half a second after a click, or for the desktop's
// double-click interval where it is longer.
TEST_F(Doppelklick, ZweiterKlickTrifftNichtDasFensterDasDerErsteGeoeffnetHat)
{
    const int desktop = QApplication::doubleClickInterval();
    ASSERT_LT(desktop, 450); // Qt's own interval: the cases below lie beyond it
    struct Fall {
        const char *was;
        bool imRahmen, dasselbeFenster;
        std::vector<int> abstaende; // from press to press, after the click that changes the window
        int zaehlt;                 // clicks the window that came up receives
        int desktopIntervall = 0;
    };
    const Fall faelle[] = {
        {"another window", false, false, {40}, 0},
        {"a page inside the frame that replaces another", true, false, {40}, 0},
        {"the same window, hidden and shown again", false, true, {40}, 0},
        {"a slower double click", false, false, {420}, 0},
        {"a page, slower double click", true, false, {450}, 0},
        {"a triple click", false, false, {80, 80}, 0},
        {"a page, triple click", true, false, {80, 80}, 0},
        {"a burst, each press within the interval of the one before", false, false, {80, 450, 300, 490}, 0},
        {"after half a second: a click of its own", false, false, {501}, 1},
        {"a page, after half a second", true, false, {501}, 1},
        {"a click of its own, then a double click in the new window", false, false, {501, 80}, 2},
        {"a burst that ends, then a click of its own", false, false, {80, 80, 501}, 1},
        {"the desktop's longer interval", false, false, {650}, 0, 700},
        {"after the desktop's longer interval", false, false, {701}, 1, 700},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.was);
        if (f.desktopIntervall)
            QApplication::setDoubleClickInterval(f.desktopIntervall);
        const int geschuetzt = std::max(500, f.desktopIntervall);
        // Two windows of the same size, each with a button at the same place.
        QMdiArea bereich;
        bereich.resize(300, 200);
        std::unique_ptr<QWidget> eins(new QWidget), zwei(new QWidget);
        auto *knopfEins = new QPushButton(QStringLiteral("Exit"), eins.get());
        auto *knopfZwei = new Zaehler(QStringLiteral("Exit"), zwei.get());
        for (QPushButton *k : {knopfEins, static_cast<QPushButton *>(knopfZwei)})
            k->setGeometry(20, 20, 80, 40);
        QWidget *fensterEins = eins.get(), *fensterZwei = f.dasselbeFenster ? eins.get() : zwei.get();
        if (f.imRahmen) {
            fensterEins = bereich.addSubWindow(eins.release());
            fensterZwei = bereich.addSubWindow(zwei.release());
            for (QWidget *s : {fensterEins, fensterZwei}) {
                s->setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
                s->setGeometry(0, 0, 200, 150);
            }
            bereich.show();
            fensterEins->show();
            fensterZwei->hide();
        } else {
            eins->show();
        }
        QPushButton *ziel = f.dasselbeFenster ? knopfEins : knopfZwei;
        QSignalSpy geklickt(ziel, &QPushButton::clicked);
        QObject::connect(knopfEins, &QPushButton::clicked, [&] {
            fensterEins->hide();
            fensterZwei->show();
        });

        maus.klickeNach(geschuetzt + 1, knopfEins);
        ASSERT_TRUE(fensterZwei->isVisible());
        ASSERT_EQ(geklickt.count(), f.dasselbeFenster ? 1 : 0);
        geklickt.clear();
        // The window that came up has the focus in a field of its own.
        auto *feld = new QLineEdit(fensterZwei == fensterEins ? knopfEins->parentWidget() : knopfZwei->parentWidget());
        feld->move(20, 100);
        feld->show();
        QApplication::setActiveWindow(fensterZwei->window());
        feld->setFocus();
        QWidget *fokus = QApplication::focusWidget();
        ASSERT_EQ(fokus, feld);
        for (int abstand : f.abstaende)
            maus.klickeNach(abstand, ziel);
        EXPECT_EQ(geklickt.count(), f.zaehlt);
        // Nor does a dropped click take the focus: Enter would press the button.
        if (!f.zaehlt) {
            EXPECT_EQ(QApplication::focusWidget(), fokus);
        }
        // The next click is a click again.
        maus.klickeNach(geschuetzt + 1, ziel);
        EXPECT_EQ(geklickt.count(), f.zaehlt + 1);
        QApplication::setDoubleClickInterval(desktop);
    }
}

TEST_F(Doppelklick, ImSelbenFensterBleibtDerDoppelklick)
{
    QWidget fenster;
    auto *knopf = new Zaehler(QStringLiteral("Zeile"), &fenster);
    auto *anderer = new QPushButton(QStringLiteral("anderer"), &fenster);
    anderer->move(0, 60);
    fenster.show();
    QSignalSpy geklickt(knopf, &QPushButton::clicked);
    maus.drueckeUndLasse(knopf);
    maus.zweiteHaelfte(knopf);
    EXPECT_EQ(knopf->doppelt, 1);
    EXPECT_EQ(geklickt.count(), 2);
    // Another control of the same window is a click of its own.
    QSignalSpy andererGeklickt(anderer, &QPushButton::clicked);
    maus.drueckeUndLasse(anderer);
    EXPECT_EQ(andererGeklickt.count(), 1);
}

// Item form C lies over the episode page with its buttons where the page has its own (form B
// does so on larger screens than the test's); the client form gives way to the main menu
// with its client list under its OK.
TEST_F(Doppelklick, KlicksNachDemSchliessenTreffenNichtDasFensterDarunter)
{
    struct Klicks { const char *was; std::vector<int> abstaende; }; // after the closing click
    const Klicks klickfolgen[] = {
        {"double click", {40}},
        {"slower double click", {420}},
        {"triple click", {80, 80}},
    };
    QStringList kerne;
    for (int i = 1; i <= 60; ++i)
        kerne << kern(i, QStringLiteral("o"), QStringLiteral("Name%1").arg(i, 2, 10, QLatin1Char('0')));
    starte(kerne, {betr(1, 1)}, {diag(1, 1)});
    maus.direkt = true;
    auto knopf = [](const char *formName, const char *name) {
        return form(formName)->findChild<QPushButton *>(QString::fromLatin1(name));
    };
    struct Fall { const char *form, *knopf; };
    const Fall faelle[] = {{"frmBetrC", "cmdExit"}, {"frmBetrC", "cmdOK"}, {"frmStammdaten", "cmdOK"}};
    for (const Fall &f : faelle) {
        for (const Klicks &k : klickfolgen) {
            SCOPED_TRACE(testing::Message() << f.form << " " << f.knopf << ", " << k.was);
            meldungstest::leere();
            const bool klient = QByteArray(f.form) == "frmStammdaten";
            if (klient) {
                if (istSichtbar("frmBetreuungA"))
                    maus.klickeNach(1000, knopf("frmBetreuungA", "cmdExit"));
                klickeZeile(klienten(), 0);
                maus.klickeNach(1000, ctl<QPushButton>(QStringLiteral("cmdKlientenBearbeiten")));
            } else {
                if (!istSichtbar("frmBetreuungA"))
                    maus.klickeNach(1000, ctl<QPushButton>(QStringLiteral("cmdBetreuungBearbeiten")));
                ASSERT_TRUE(istSichtbar("frmBetreuungA"));
                maus.klickeNach(1000, knopf("frmBetreuungA", "cmdBetrC"));
            }
            ASSERT_TRUE(istSichtbar(f.form));
            QPushButton *oben = knopf(f.form, f.knopf);
            const QPoint wo = oben->mapToGlobal(oben->rect().center());
            maus.klickeNach(1000, oben);
            ASSERT_FALSE(istSichtbar(f.form));
            const char *darunterForm = klient ? "frmHauptmenü" : "frmBetreuungA";
            ASSERT_TRUE(istSichtbar(darunterForm));
            QWidget *darunter = form(darunterForm)->childAt(form(darunterForm)->mapFromGlobal(wo));
            ASSERT_NE(darunter, nullptr);
            if (klient) {
                ASSERT_EQ(darunter, klienten()->viewport());
                ASSERT_TRUE(klienten()->indexAt(darunter->mapFromGlobal(wo)).isValid());
            } else {
                ASSERT_EQ(darunter, knopf("frmBetreuungA", f.knopf));
            }
            const int zeile = ausgewaehlt(klienten());
            const auto texte = meldungstest::texte();
            for (int abstand : k.abstaende) {
                if (abstand == k.abstaende.front() && abstand < QApplication::doubleClickInterval())
                    maus.zweiteHaelfte(darunter, darunter->mapFromGlobal(wo), abstand);
                else
                    maus.klickeNach(abstand, darunter, darunter->mapFromGlobal(wo));
            }
            EXPECT_TRUE(istSichtbar(darunterForm));
            EXPECT_EQ(meldungstest::texte(), texte) << meldungstest::texte().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(ausgewaehlt(klienten()), zeile);
        }
    }
}

// OK of the care-period dialog's first step brings up its second step in the same window:
// a double click on OK must not take the period without step 2 ever being seen.
TEST_F(Doppelklick, OKDesErstenSchrittsDruecktNichtDasOKDesZweiten)
{
    starte({kern(1, QStringLiteral("o"))}, {betr(1, 1, QStringLiteral("01.01.2020"), QStringLiteral("31.12.2020"))},
           {diag(1, 1)});
    maus.direkt = true;
    maus.klickeNach(1000, ctl<QPushButton>(QStringLiteral("cmdBetreuungBearbeiten")));
    ASSERT_TRUE(istSichtbar("frmBetreuungA"));
    const std::vector<int> klickfolgen[] = {{40}, {420}, {80, 80}};
    for (const auto &abstaende : klickfolgen) {
        SCOPED_TRACE(testing::Message() << abstaende.size() + 1 << " clicks, " << abstaende.front() << " ms");
        meldungstest::leere();
        maus.klickeNach(1000, form("frmBetreuungA")->findChild<QPushButton *>(QStringLiteral("cmdBearbeiteZeitraum")));
        ASSERT_TRUE(istSichtbar("frmBetreuungZeitraum"));
        Form *dialog = form("frmBetreuungZeitraum");
        auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("cmdOK"));
        auto *von = dialog->findChild<QWidget *>(QStringLiteral("DTPickerVon"));
        maus.klickeNach(1000, ok);
        ASSERT_FALSE(von->isEnabled()); // step 2
        for (int abstand : abstaende) {
            if (abstand == abstaende.front() && abstand < QApplication::doubleClickInterval())
                maus.zweiteHaelfte(ok, ok->rect().center(), abstand);
            else
                maus.klickeNach(abstand, ok);
        }
        EXPECT_TRUE(dialog->istSichtbar());
        EXPECT_TRUE(meldungstest::gezeigt().isEmpty());
        // A click of its own takes the period.
        maus.klickeNach(501, ok);
        EXPECT_FALSE(dialog->istSichtbar());
    }
}

// A menu of the menu bar is a window of its own, opened by the click just before: a pick from
// it is a click at any speed.
TEST_F(Doppelklick, SchnelleWahlAusDemMenue)
{
    starte({kern(1)});
    QMenuBar *leiste = m_rahmen->menuBar();
    struct Fall { const char *menue, *punkt, *form, *schliessen; };
    const Fall faelle[] = {{"mnFragezeichen", "mnInfo", "frmInfo", "cmdOK"},
                           {"Export", "mnExport", "frmExport", "cmdExit"}};
    for (const Fall &f : faelle) {
        for (int ms : {120, 300, 480}) {
            SCOPED_TRACE(testing::Message() << f.punkt << " after " << ms << " ms");
            auto *menue = hm->findChild<QMenu *>(QString::fromLatin1(f.menue));
            ASSERT_NE(menue, nullptr);
            maus.klickeNach(1000, leiste, leiste->actionGeometry(menue->menuAction()).center());
            ASSERT_TRUE(menue->isVisible());
            maus.klickeNach(ms, menue, menue->actionGeometry(menuepunkt(QString::fromLatin1(f.punkt))).center());
            EXPECT_FALSE(menue->isVisible());
            ASSERT_TRUE(istSichtbar(f.form));
            maus.klickeNach(1000, form(f.form)->findChild<QPushButton *>(QString::fromLatin1(f.schliessen)));
            ASSERT_FALSE(istSichtbar(f.form));
        }
    }
}

// The drop-down list belongs to its window while it is open; its closing is a change of
// window for the click that follows, which must not reach the control under the list.
TEST_F(Doppelklick, DoppelklickAufEinenListeneintragTrifftNichtWasDarunterLiegt)
{
    for (const bool imRahmen : {true, false}) {
        for (const bool jaNein : {false, true}) {
            SCOPED_TRACE(testing::Message() << (imRahmen ? "page in the frame" : "window of its own")
                                            << (jaNein ? ", yes/no control" : ", button"));
            QMdiArea bereich;
            bereich.resize(400, 300);
            std::unique_ptr<QWidget> inhalt(new QWidget);
            inhalt->resize(300, 250);
            auto *liste = new QComboBox(inhalt.get());
            liste->addItems({QStringLiteral("k.A."), QStringLiteral("ja"), QStringLiteral("nein")});
            liste->setGeometry(20, 20, 120, 24);
            auto *knopf = new QPushButton(QStringLiteral("Exit"), inhalt.get());
            auto *janein = new jovCtlJaNein(inhalt.get());
            QWidget *darunter = jaNein ? static_cast<QWidget *>(janein) : knopf;
            QWidget *fenster = inhalt.get();
            if (imRahmen) {
                fenster = bereich.addSubWindow(inhalt.release(), Qt::FramelessWindowHint);
                fenster->setGeometry(0, 0, 300, 250);
                bereich.show();
            } else {
                inhalt->show();
            }
            fenster->show();
            QApplication::setActiveWindow(fenster->window());
            QSignalSpy geklickt(knopf, &QPushButton::clicked);
            const auto getroffen = [&] { return jaNein ? int(janein->Caption() != "k.A.") : int(geklickt.count()); };

            maus.klickeNach(1000, liste);
            QWidget *eintraege = liste->view()->viewport();
            ASSERT_TRUE(eintraege->isVisible());
            const QPoint wo = eintraege->mapToGlobal(liste->view()->visualRect(liste->model()->index(2, 0)).center());
            // The control lies under the last entry.
            darunter->move(darunter->parentWidget()->mapFromGlobal(wo) - QPoint(5, 5));
            QTest::qWait(QApplication::doubleClickInterval() + 50); // Qt's own guard on the list
            maus.klickeNach(300, eintraege, eintraege->mapFromGlobal(wo));
            EXPECT_EQ(liste->currentIndex(), 2);
            EXPECT_FALSE(eintraege->isVisible());
            QWidget *unterDerMaus = darunter->window()->childAt(darunter->window()->mapFromGlobal(wo));
            ASSERT_TRUE(unterDerMaus == darunter || darunter->isAncestorOf(unterDerMaus));
            maus.zweiteHaelfte(darunter, darunter->mapFromGlobal(wo), 40);
            EXPECT_EQ(getroffen(), 0);
            // The control itself takes a click of its own.
            maus.klickeNach(501, darunter, darunter->mapFromGlobal(wo));
            EXPECT_EQ(getroffen(), 1);
            // A quick click beside the open list closes it, as in any window.
            maus.klickeNach(1000, liste);
            ASSERT_TRUE(eintraege->isVisible());
            QWidget *seite = darunter->parentWidget();
            maus.klickeNach(300, seite, QPoint(seite->width() - 5, seite->height() - 5));
            EXPECT_FALSE(eintraege->isVisible());
        }
    }
}
