#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QtTest/QTest>
#include <QtTest/qtestspontaneevent.h>
#include <functional>

#include "Testumgebung.h"
#include "clients/MDIfrm.h"
#include "core/Meldung.h"
#include "core/moIni.h"
#include "core/moMain.h"
#include "widgets/Form.h"
#include "widgets/Platzierung.h"
#include "widgets/Twips.h"
#include "widgets/moExtras.h"

// Readable failure output.
void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
void PrintTo(const QPoint &p, std::ostream *os) { *os << '(' << p.x() << ", " << p.y() << ')'; }
void PrintTo(const QSize &s, std::ostream *os) { *os << s.width() << 'x' << s.height(); }

namespace {
QStringList protokoll; // activations, Exits and close logic of the test forms, in order

// A form as the program's windows use the navigation: a page places the frame when it
// becomes active and stores the frame's position when it closes; a dialog loads and stores
// its own position.
class Testform : public Form {
public:
    Testform(const QString &n, Fensterart art, double b, double h) : Form(n, art, b, h)
    {
        eingabe = new QLineEdit(this);
    }
    QLineEdit *eingabe;
    std::function<void()> beimAktivieren, beimSchliessen, beimExit;
    QList<QMenu *> menueListe;
    QList<QMenu *> menues() override { return menueListe; }

    void exit()
    {
        protokoll << name() + QStringLiteral(" exit");
        if (beimExit)
            beimExit();
        else
            schliesse();
    }
    void formSchliessenDurchBenutzer() override { exit(); }

protected:
    void formActivate() override
    {
        protokoll << name() + QStringLiteral(" aktiv");
        if (beimAktivieren)
            beimAktivieren();
        if (art() == Fensterart::Seite)
            positioniereForm(this);
        else
            ladeFormPosition(this);
    }
    void formUnload() override
    {
        protokoll << name() + QStringLiteral(" unload");
        if (beimSchliessen)
            beimSchliessen();
        if (art() == Fensterart::Seite)
            speichereRahmenPosition(this);
        else
            speichereFormPosition(this);
    }
};

const QString HAUPTMENUE = QStringLiteral("frmHauptmenü");
const QString STAMMDATEN = QStringLiteral("frmStammdaten");
const QString RIESIG = QStringLiteral("frmBetrA");
const QString ZEITRAUM = QStringLiteral("frmBetreuungZeitraum");
const QString MEMO = QStringLiteral("frmMemo");
const QString IMPORT = QStringLiteral("frmDatenÜbernahme");

// The main menu carries a menu for the frame's menu bar, as the program's does.
Testform *neueForm(const QString &name, Fensterart art, double b, double h)
{
    auto *f = new Testform(name, art, b, h);
    if (name == HAUPTMENUE)
        f->menueListe << new QMenu(QStringLiteral("Datei"), f);
    return f;
}

void registriere(const QString &name, Fensterart art, double b, double h)
{
    Formregister::registriere(name, [=] { return neueForm(name, art, b, h); });
}
} // namespace

class Rahmentest : public Testumgebung {
protected:
    void SetUp() override
    {
        Testumgebung::SetUp();
        schreibeBytes(pfadIni, {});
        protokoll.clear();
        registriere(HAUPTMENUE, Fensterart::Seite, 11010, 8865);
        registriere(STAMMDATEN, Fensterart::Seite, 6000, 4500);
        registriere(RIESIG, Fensterart::Seite, 20000, 15000);
        registriere(IMPORT, Fensterart::Seite, 6000, 4500);
        registriere(ZEITRAUM, Fensterart::DialogImRahmen, 3000, 2000);
        registriere(MEMO, Fensterart::Modal, 3000, 2000);
    }
    void TearDown() override
    {
        Testumgebung::TearDown();
        delete dynamic_cast<MDIfrm *>(rahmen());
        setzeRahmen(nullptr);
        setzeRahmenFabrik(nullptr);
    }
    // The start-up's last step: creates and shows the frame, which shows the main menu.
    void starte()
    {
        setzeRahmenFabrik([] { return new MDIfrm; });
        zeigeRahmen();
        rahmenFenster = dynamic_cast<MDIfrm *>(rahmen());
        ASSERT_NE(rahmenFenster, nullptr);
        ASSERT_TRUE(rahmenFenster->isVisible());
        hm = form(HAUPTMENUE);
        ASSERT_TRUE(hm->istSichtbar());
    }
    static Testform *form(const QString &name) { return static_cast<Testform *>(Formregister::form(name)); }
    void setzeIni(const QString &name, double top, double left)
    {
        setIniWert(name + QStringLiteral(".top"), iniText(top));
        setIniWert(name + QStringLiteral(".left"), iniText(left));
    }
    QPoint rahmenPos() const { return rahmenFenster->frameGeometry().topLeft(); }
    QSize rahmenGroesse() const { return rahmenFenster->frameGeometry().size(); }
    static QSize bildschirm() { return QGuiApplication::primaryScreen()->geometry().size(); }
    // The frame fits around the page: its page area shows the whole page, nothing besides
    // and no scroll bar.
    void pruefeEingepasst(Form *seite) const
    {
        QCoreApplication::processEvents(); // the frame's layout takes a new menu bar late
        const QMdiArea *bereich = rahmenFenster->mdiBereich();
        EXPECT_EQ(bereich->viewport()->size(), seite->fenster()->size()) << seite->name().toStdString();
        EXPECT_FALSE(bereich->verticalScrollBar()->isVisible());
        EXPECT_FALSE(bereich->horizontalScrollBar()->isVisible());
    }
    void maximiere() { rahmenFenster->setWindowState(Qt::WindowMaximized); QCoreApplication::processEvents(); }
    // The window system's close command: a spontaneous close request.
    void schliesseDurchBenutzer(QWidget *w)
    {
        QCloseEvent e;
        QSpontaneKeyEvent::setSpontaneous(&e);
        qApp->notify(w, &e); // sendEvent() would clear the flag
    }

    MDIfrm *rahmenFenster = nullptr;
    Testform *hm = nullptr;
};

// --- Frame ---

TEST_F(Rahmentest, StartFuelltDenBildschirmBisDasHauptmenueIhnEinpasst)
{
    QSize beimAktivieren;
    Formregister::registriere(HAUPTMENUE, [&] {
        auto *f = neueForm(HAUPTMENUE, Fensterart::Seite, 11010, 8865);
        f->beimAktivieren = [&] { beimAktivieren = QSize(px(rahmen()->breite()), px(rahmen()->hoehe())); };
        return f;
    });
    starte();
    EXPECT_EQ(rahmenFenster->windowTitle(), QStringLiteral("Pelnodra v1.0.22"));
    EXPECT_EQ(beimAktivieren, bildschirm());
    EXPECT_EQ(hm->breite(), 11010);
    pruefeEingepasst(hm);
    EXPECT_GT(rahmenFenster->menuBar()->height(), 0);
    EXPECT_EQ(rahmenPos(), QPoint(0, 0)) << "an empty configuration file puts the frame at the corner";
    EXPECT_EQ(hm->fenster()->pos(), QPoint(0, 0));
    EXPECT_EQ(protokoll, QStringList{HAUPTMENUE + QStringLiteral(" aktiv")});
}

TEST_F(Rahmentest, SeitePlatziertRahmenAnIhrerGespeichertenPosition)
{
    struct Fall { QString name; QSize groesse; double top, left; QPoint pos; };
    starte();
    // The frame is the page plus the decorations, and the menu bar while it holds menus.
    const QSize rand = rahmenGroesse() - rahmenFenster->size();
    const QSize menueLeiste(0, rahmenFenster->menuBar()->height());
    const Fall faelle[] = {
        {STAMMDATEN, QSize(px(6000), px(4500)) + rand, 750, 1500, QPoint(100, 50)},
        {RIESIG, bildschirm(), 1200, 2400, QPoint(0, 0)}, // cut to the screen, and wholly on it
        {HAUPTMENUE, QSize(px(11010), px(8865)) + rand + menueLeiste, 1650, 300, QPoint(20, 110)},
    };
    Form *vorige = hm;
    for (const Fall &f : faelle) {
        vorige->verstecke(); // one page at a time, as the program shows them
        vorige = form(f.name);
        setzeIni(f.name, f.top, f.left);
        form(f.name)->zeige();
        EXPECT_EQ(rahmenPos(), f.pos) << f.name.toStdString();
        EXPECT_EQ(rahmenGroesse(), f.groesse) << f.name.toStdString();
        if (f.name != RIESIG)
            pruefeEingepasst(form(f.name));
        EXPECT_EQ(form(f.name)->fenster()->pos(), QPoint(0, 0));
    }
}

// A page larger than the screen scrolls inside the frame, and the keyboard's focus takes
// the view along.
TEST_F(Rahmentest, GrosseSeiteRolltZumFeldMitDemFokus)
{
    starte();
    Testform *seite = form(RIESIG);
    seite->eingabe->move(10, 10);
    auto *unten = new QLineEdit(seite), *rechtsUnten = new QLineEdit(seite);
    unten->move(10, seite->height() - 40);
    rechtsUnten->move(seite->width() - 150, seite->height() - 40);
    hm->verstecke();
    seite->zeige();
    QApplication::setActiveWindow(rahmenFenster);
    const QWidget *sicht = rahmenFenster->mdiBereich()->viewport();
    ASSERT_LT(sicht->height(), seite->height());
    const auto sichtbar = [&](QWidget *w) {
        QCoreApplication::processEvents();
        return sicht->rect().contains(QRect(w->mapTo(sicht, QPoint(0, 0)), w->size()));
    };
    for (QWidget *w : std::initializer_list<QWidget *>{unten, rechtsUnten, seite->eingabe, rechtsUnten, unten}) {
        SCOPED_TRACE(w == unten ? "bottom" : w == rechtsUnten ? "bottom right" : "top");
        w->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(sichtbar(w));
    }
    // Another page starts at its top.
    seite->verstecke();
    form(STAMMDATEN)->zeige();
    pruefeEingepasst(form(STAMMDATEN));
    EXPECT_EQ(form(STAMMDATEN)->fenster()->pos(), QPoint(0, 0));
}

TEST_F(Rahmentest, SeiteSpeichertRahmenpositionBeimSchliessen)
{
    starte();
    rahmenFenster->move(100, 50);
    hm->schliesse();
    EXPECT_EQ(leseZeilen1252(pfadIni), QStringList({QStringLiteral("frmHauptmenü.top = 750"),
                                                    QStringLiteral("frmHauptmenü.left = 1500")}));
}

// Pages and dialogs that close leave the frame's caption alone: under X11 every caption set
// leaves a record in Xlib for a long time, and the program grew with every page it closed.
TEST_F(Rahmentest, SchliessendeFensterSetzenDieRahmenbeschriftungNichtNeu)
{
    starte();
    struct Zaehler : QObject {
        int n = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            n += e->type() == QEvent::ModifiedChange || e->type() == QEvent::WindowTitleChange;
            return false;
        }
    } zaehler;
    // The first round makes the windows, which sets the caption once each.
    for (int i = 0; i < 3; ++i) {
        if (i == 1)
            rahmenFenster->installEventFilter(&zaehler);
        hm->verstecke();
        form(STAMMDATEN)->zeige();
        form(ZEITRAUM)->zeige();
        form(ZEITRAUM)->schliesse(form(STAMMDATEN));
        form(STAMMDATEN)->schliesse(hm);
    }
    ASSERT_TRUE(hm->istSichtbar());
    EXPECT_EQ(zaehler.n, 0);
}

// A position stored on a larger screen, or on a screen since removed, would leave the frame
// partly out of reach: it is moved onto the available area, and the stored position stays
// until the user moves the frame himself.
TEST_F(Rahmentest, RahmenKommtGanzAufDenBildschirmUndDieGespeichertePositionBleibt)
{
    enum Ziel { Ecke, Bleibt, RechterRand };
    struct Fall { double top, left; Ziel ziel; };
    const Fall faelle[] = {
        {-30000, 0, Ecke},
        {0, 50000, Ecke},
        {99999, 99999, Ecke},
        {0, -11550, Ecke}, // reachable only at the full-screen width it had before fitting
        {-150, -3000, Ecke}, // partly above and left of the screen
        {1500, 900, Bleibt},
        {1500, 9000, RechterRand}, // its right part off the screen
    };
    const QRect flaeche = QGuiApplication::primaryScreen()->availableGeometry();
    for (const Fall &f : faelle) {
        SCOPED_TRACE(testing::Message() << f.top << "/" << f.left);
        setzeIni(HAUPTMENUE, f.top, f.left);
        starte();
        EXPECT_TRUE(flaeche.contains(rahmenFenster->frameGeometry()));
        const QPoint erwartet = f.ziel == Ecke     ? flaeche.topLeft()
                                : f.ziel == Bleibt ? QPoint(px(f.left), px(f.top))
                                                   : QPoint(flaeche.right() + 1 - rahmenGroesse().width(), px(f.top));
        EXPECT_EQ(rahmenPos(), erwartet);
        hm->schliesse();
        EXPECT_EQ(leseZeilen1252(pfadIni), QStringList({QStringLiteral("frmHauptmenü.top = ") + iniText(f.top),
                                                        QStringLiteral("frmHauptmenü.left = ") + iniText(f.left)}));
        TearDown();
        SetUp();
    }
    // Once the user has moved it, its new place is stored.
    setzeIni(HAUPTMENUE, 1500, 9000);
    starte();
    rahmenFenster->move(rahmenPos() - QPoint(30, 0));
    hm->schliesse();
    EXPECT_EQ(leseZeilen1252(pfadIni).value(1), QStringLiteral("frmHauptmenü.left = ") + iniText(twips(rahmenPos().x())));
    EXPECT_NE(leseZeilen1252(pfadIni).value(1), QStringLiteral("frmHauptmenü.left = 9000"));
}

// A dialog whose stored position lies outside the screen or the frame comes wholly into view
// when it opens, inside the frame's page area or on the screen; closing stores where it is.
TEST_F(Rahmentest, DialogKommtGanzInSichtUndSpeichertWoErIst)
{
    enum Lage { Bleibt, Anfang, Ende }; // along one axis: as stored, at the area's start or end
    struct Fall { double top, left; Lage x, y; bool titelleisteDraussen; };
    const Fall faelle[] = {
        {300, 600, Bleibt, Bleibt, false},
        {0, 90000, Ende, Bleibt, true},
        {90000, 0, Bleibt, Ende, true},
        {99999, 99999, Ende, Ende, true},
        {-3000, -6000, Anfang, Anfang, true},
        {1500, 9000, Ende, Bleibt, false}, // its right part out of view
        {-150, 900, Bleibt, Anfang, false},
    };
    for (const QString &name : {ZEITRAUM, MEMO}) {
        for (const Fall &f : faelle) {
            SCOPED_TRACE(testing::Message() << name.toStdString() << " " << f.top << "/" << f.left);
            starte();
            setzeIni(name, f.top, f.left);
            Testform *dialog = form(name);
            QRect aussen, flaeche;
            const bool modal = name == MEMO;
            dialog->beimAktivieren = [&] {
                // Once it is up, as the user sees it.
                QTimer::singleShot(0, dialog, [&] {
                    QWidget *w = dialog->fenster();
                    aussen = w->frameGeometry();
                    flaeche = modal ? QGuiApplication::primaryScreen()->availableGeometry()
                                    : rahmenFenster->mdiBereich()->viewport()->rect();
                    dialog->exit();
                });
            };
            dialog->beimExit = [dialog] { dialog->schliesse(); reaktiviereAufrufer(); };
            if (modal) {
                zeigeMemo(hm);
            } else {
                zeigeBetreuungZeitraum(hm);
                QTest::qWait(0);
            }
            ASSERT_FALSE(aussen.isEmpty());
            EXPECT_TRUE(flaeche.contains(aussen)) << aussen.x() << "," << aussen.y() << " in " << flaeche.width()
                                                  << "x" << flaeche.height();
            const auto erwartet = [](Lage lage, int gespeichert, int anfang, int ende) {
                return lage == Bleibt ? gespeichert : lage == Anfang ? anfang : ende;
            };
            // A window outside the frame whose title bar is on no screen goes to the screen's
            // corner, as the frame does.
            const bool ecke = modal && f.titelleisteDraussen;
            EXPECT_EQ(aussen.topLeft(),
                      ecke ? flaeche.topLeft()
                           : QPoint(erwartet(f.x, px(f.left), flaeche.left(), flaeche.right() + 1 - aussen.width()),
                                    erwartet(f.y, px(f.top), flaeche.top(), flaeche.bottom() + 1 - aussen.height())));
            EXPECT_EQ(getIniWert(name + QStringLiteral(".top")), iniText(twips(aussen.top())));
            EXPECT_EQ(getIniWert(name + QStringLiteral(".left")), iniText(twips(aussen.left())));
            TearDown();
            SetUp();
        }
    }
}

TEST_F(Rahmentest, SchliessbefehlDesBenutzersWirdAbgelehnt)
{
    starte();
    schliesseDurchBenutzer(rahmenFenster);
    EXPECT_TRUE(rahmenFenster->isVisible());
    ASSERT_EQ(meldungstest::gezeigt().size(), 1);
    const Meldung &m = meldungstest::gezeigt().first();
    EXPECT_EQ(m.text, QStringLiteral("Bitte die Schaltfläche <Exit> zum Beenden klicken"));
    EXPECT_EQ(m.knoepfe, Knoepfe::OK);
    EXPECT_EQ(m.symbol, Symbol::Keins);
    EXPECT_EQ(m.titel, programmTitel);

    meldungstest::leere();
    rahmenFenster->aufraeumen();
    EXPECT_FALSE(rahmenFenster->isVisible());
    EXPECT_TRUE(meldungstest::gezeigt().isEmpty());
}

TEST_F(Rahmentest, WiederherstellenPlatziertDieAktuelleSeiteNichtDenDialog)
{
    setzeIni(ZEITRAUM, 300, 600);
    starte();
    zeigeBetreuungZeitraum(hm);
    ASSERT_EQ(Navigation::aktivesForm(), form(ZEITRAUM));
    maximiere();
    EXPECT_TRUE(rahmenFenster->warMaximiert);
    setzeIni(HAUPTMENUE, 1500, 900);
    rahmenFenster->setWindowState(Qt::WindowNoState);
    QCoreApplication::processEvents();
    EXPECT_EQ(rahmenFenster->zustand(), Qt::WindowNoState);
    EXPECT_FALSE(rahmenFenster->warMaximiert);
    EXPECT_EQ(rahmenPos(), QPoint(60, 100));
    pruefeEingepasst(hm);
}

TEST_F(Rahmentest, MinimierenNachMaximierenBleibtMaximiert)
{
    starte();
    maximiere();
    rahmenFenster->setWindowState(Qt::WindowMinimized);
    QCoreApplication::processEvents();
    EXPECT_EQ(rahmenFenster->zustand(), Qt::WindowMaximized);
    EXPECT_EQ(hm->fenster()->pos(), QPoint(0, 0));
}

TEST_F(Rahmentest, SeiteImMaximiertenOderMinimiertenRahmenMachtIhnMaximiert)
{
    starte();
    for (Qt::WindowState zustand : {Qt::WindowMaximized, Qt::WindowMinimized}) {
        rahmenFenster->setWindowState(Qt::WindowNoState);
        QCoreApplication::processEvents();
        rahmenFenster->setWindowState(zustand);
        QCoreApplication::processEvents();
        form(STAMMDATEN)->zeige();
        EXPECT_EQ(rahmenFenster->zustand(), Qt::WindowMaximized) << zustand;
        EXPECT_EQ(form(STAMMDATEN)->fenster()->pos(), QPoint(0, 0));
        form(STAMMDATEN)->schliesse();
    }
}

// --- Navigation ---

TEST_F(Rahmentest, AufruferWirdNachDerSchliesslogikDesDialogsAktiviert)
{
    // The care-period dialog gives its caller back from its Exit or from its close logic;
    // either way the caller's activation runs once, after the dialog has stored its position.
    for (bool ausDerSchliesslogik : {false, true}) {
        starte();
        setzeIni(ZEITRAUM, 300, 600);
        Testform *dialog = form(ZEITRAUM);
        if (ausDerSchliesslogik)
            dialog->beimSchliessen = [] { reaktiviereAufrufer(); };
        else
            dialog->beimExit = [dialog] { dialog->schliesse(); reaktiviereAufrufer(); };
        QString positionBeimAktivieren;
        hm->beimAktivieren = [&] { positionBeimAktivieren = getIniWert(ZEITRAUM + QStringLiteral(".top")); };
        protokoll.clear();

        zeigeBetreuungZeitraum(hm);
        EXPECT_FALSE(hm->istAktiv());
        EXPECT_TRUE(hm->istSichtbar());
        EXPECT_EQ(dialog->fenster()->pos(), QPoint(40, 20));
        dialog->fenster()->move(60, 30);
        dialog->exit();

        EXPECT_EQ(protokoll, QStringList({ZEITRAUM + QStringLiteral(" aktiv"), ZEITRAUM + QStringLiteral(" exit"),
                                          ZEITRAUM + QStringLiteral(" unload"), HAUPTMENUE + QStringLiteral(" aktiv")}))
            << ausDerSchliesslogik;
        EXPECT_EQ(positionBeimAktivieren, QStringLiteral("450"));
        EXPECT_TRUE(hm->istAktiv());
        EXPECT_FALSE(dialog->istSichtbar());
        TearDown();
        SetUp();
    }
}

TEST_F(Rahmentest, DialogImRahmenSchliesstDurchEscUndFensterBefehlUeberExit)
{
    starte();
    Testform *dialog = form(ZEITRAUM);
    dialog->beimExit = [dialog] { dialog->schliesse(); reaktiviereAufrufer(); };
    const std::function<void()> wege[] = {
        [&] { QTest::keyClick(dialog, Qt::Key_Escape); },
        [&] { QTest::keyClick(dialog->eingabe, Qt::Key_Escape); },
        [&] { dialog->fenster()->close(); },
        [&] { schliesseDurchBenutzer(dialog->fenster()); },
    };
    int i = 0;
    for (const auto &schliesse : wege) {
        zeigeBetreuungZeitraum(hm);
        protokoll.clear();
        schliesse();
        EXPECT_EQ(protokoll, QStringList({ZEITRAUM + QStringLiteral(" exit"), ZEITRAUM + QStringLiteral(" unload"),
                                          HAUPTMENUE + QStringLiteral(" aktiv")}))
            << "way " << i;
        EXPECT_FALSE(dialog->istSichtbar()) << i;
        EXPECT_TRUE(hm->istAktiv()) << i;
        ++i;
    }
}

TEST_F(Rahmentest, SeiteIgnoriertEscUndSchliessbefehl)
{
    starte();
    protokoll.clear();
    QTest::keyClick(hm->eingabe, Qt::Key_Escape);
    QTest::keyClick(hm, Qt::Key_Escape);
    hm->fenster()->close();
    schliesseDurchBenutzer(hm->fenster());
    EXPECT_TRUE(protokoll.isEmpty()) << protokoll.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(hm->istSichtbar());
}

TEST_F(Rahmentest, MemoIstModalUndGibtSeinenAufruferZurueck)
{
    starte();
    Testform *memo = form(MEMO);
    memo->beimExit = [memo] { memo->schliesse(); reaktiviereMemoAufrufer(); };
    bool aufruferGesperrt = false;
    memo->beimAktivieren = [&] {
        aufruferGesperrt = !hm->istAktiv();
        // The user presses Esc once the memo editor is up.
        QTimer::singleShot(0, memo, [memo] { QTest::keyClick(memo->eingabe, Qt::Key_Escape); });
    };
    protokoll.clear();
    zeigeMemo(hm);
    protokoll << QStringLiteral("danach");
    EXPECT_TRUE(aufruferGesperrt);
    EXPECT_EQ(protokoll, QStringList({MEMO + QStringLiteral(" aktiv"), MEMO + QStringLiteral(" exit"),
                                      MEMO + QStringLiteral(" unload"), HAUPTMENUE + QStringLiteral(" aktiv"),
                                      QStringLiteral("danach")}));
    EXPECT_TRUE(hm->istAktiv());
    EXPECT_FALSE(memo->istSichtbar());
}

TEST_F(Rahmentest, ImportZeigtDasHauptmenueWiederUndAktiviertEsEinmal)
{
    starte();
    setzeIni(HAUPTMENUE, 1500, 900);
    Testform *import = form(IMPORT);
    import->beimExit = [this, import] {
        import->schliesse();
        hm->zeige();
        reaktiviereAufrufer();
    };
    protokoll.clear();
    zeigeDatenUebernahme(hm);
    EXPECT_FALSE(hm->istSichtbar());
    EXPECT_EQ(Navigation::aktuelleSeite(), import);
    import->exit();
    EXPECT_EQ(protokoll, QStringList({IMPORT + QStringLiteral(" aktiv"), IMPORT + QStringLiteral(" exit"),
                                      IMPORT + QStringLiteral(" unload"), HAUPTMENUE + QStringLiteral(" aktiv")}));
    EXPECT_TRUE(hm->istSichtbar());
    EXPECT_TRUE(hm->istAktiv());
    EXPECT_EQ(Navigation::aktuelleSeite(), hm);
    EXPECT_EQ(rahmenPos(), QPoint(60, 100));
}

TEST_F(Rahmentest, KlickInEinAnderesFensterAktiviertEs)
{
    starte();
    Testform *dialog = form(ZEITRAUM);
    dialog->zeige();
    protokoll.clear();
    QTest::mouseClick(hm->eingabe, Qt::LeftButton);
    QTest::mouseClick(hm, Qt::LeftButton); // already the active one
    QTest::mouseClick(dialog->eingabe, Qt::LeftButton);
    EXPECT_EQ(protokoll, QStringList({HAUPTMENUE + QStringLiteral(" aktiv"), ZEITRAUM + QStringLiteral(" aktiv")}));

    protokoll.clear();
    hm->setzeAktiv(false);
    QTest::mouseClick(hm, Qt::LeftButton);
    EXPECT_TRUE(protokoll.isEmpty());
    EXPECT_EQ(Navigation::aktivesForm(), dialog);
}

TEST_F(Rahmentest, QtsEigeneAktivierungUndMeldungenAktivierenNicht)
{
    starte();
    Testform *dialog = form(ZEITRAUM);
    dialog->zeige();
    protokoll.clear();
    rahmenFenster->mdiBereich()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(hm->fenster()));
    rahmenFenster->mdiBereich()->activateNextSubWindow();
    // A real modal box over the frame opens and closes.
    QDialog box(rahmenFenster);
    QTimer::singleShot(0, &box, &QDialog::accept);
    box.exec();
    QApplication::setActiveWindow(rahmenFenster);
    QCoreApplication::processEvents();
    EXPECT_TRUE(protokoll.isEmpty()) << protokoll.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(Navigation::aktivesForm(), dialog);
}
