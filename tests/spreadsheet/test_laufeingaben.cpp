// Input made while a run holds the window: the clicks and keys wait in the window system and
// must not reach whatever lies under the mouse or has the focus when the run ends.
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <optional>
#include <qpa/qwindowsysteminterface.h>

#include "clients/Hauptmenuetest.h"
#include "spreadsheet/Tabellenprogramm.h"
#include "spreadsheet/frmZuExcel.h"

namespace {
using Lieferung = QWindowSystemInterface::AsynchronousDelivery;

// Input as the window system hands it over: queued for a window, spontaneous, with the
// time it was made (ms, as the display counts). Nothing is delivered before the event loop
// runs again.
class Eingabe {
public:
    // Times far from those of the simulated clicks elsewhere, so that none pairs with them.
    ulong zeit = 50'000'000;

    // At the middle of ziel, or at wo in it.
    void druecke(QWidget *ziel, std::optional<QPoint> wo = {})
    {
        maus(ziel, wo, Qt::LeftButton, QEvent::MouseButtonPress);
    }
    void lasseLos(QWidget *ziel, std::optional<QPoint> wo = {})
    {
        maus(ziel, wo, Qt::NoButton, QEvent::MouseButtonRelease);
    }
    void klicke(QWidget *ziel, std::optional<QPoint> wo = {})
    {
        druecke(ziel, wo);
        zeit += 80;
        lasseLos(ziel, wo);
    }
    void taste(QWindow *fenster, int taste, QEvent::Type art, bool wiederholt = false)
    {
        QWindowSystemInterface::handleKeyEvent<Lieferung>(fenster, zeit, art, taste, Qt::NoModifier,
                                                          QString(), wiederholt);
    }
    void tippe(QWindow *fenster, int t)
    {
        taste(fenster, t, QEvent::KeyPress);
        zeit += 80;
        taste(fenster, t, QEvent::KeyRelease);
    }
    void schliesse(QWindow *fenster) { QWindowSystemInterface::handleCloseEvent<Lieferung>(fenster); }

private:
    void maus(QWidget *ziel, std::optional<QPoint> wo, Qt::MouseButtons gehalten, QEvent::Type art)
    {
        const QPoint p = wo.value_or(ziel->rect().center());
        QWidget *oben = ziel->window();
        QWindowSystemInterface::handleMouseEvent<Lieferung>(oben->windowHandle(), zeit, ziel->mapTo(oben, p),
                                                            ziel->mapToGlobal(p), gehalten, Qt::LeftButton, art);
    }
};

enum class Lauf { Excel, KlientLoeschen };
} // namespace

class Laufeingaben : public Hauptmenuetest {
protected:
    void SetUp() override
    {
        Hauptmenuetest::SetUp();
        tabellenprogrammtest::ein(QStringLiteral("calc.desktop"));
        legeDatenAn({kern(1, QString(), QStringLiteral("Eins")), kern(2, QString(), QStringLiteral("Zwei")),
                     kern(3, QString(), QStringLiteral("Drei"))});
        starteRahmen();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_rahmen));
        // The transfer's window once, so that its controls have their places.
        menuepunkt("mnExcel")->trigger();
        QTest::mouseClick(fertig(), Qt::LeftButton);
        ASSERT_TRUE(hm->istSichtbar());
    }
    void TearDown() override
    {
        tabellenprogrammtest::aus();
        Hauptmenuetest::TearDown();
    }
    QPushButton *fertig() const
    {
        return Formregister::form(QStringLiteral("frmZuExcel"))->findChild<QPushButton *>(QStringLiteral("cmdFertig"));
    }
    QWindow *rahmenfenster() const { return m_rahmen->windowHandle(); }
    // Runs with the input queued before, which the run finds waiting as if made meanwhile.
    void lasseLaufen(Lauf lauf)
    {
        switch (lauf) {
        case Lauf::Excel:
            menuepunkt("mnExcel")->trigger();
            break;
        case Lauf::KlientLoeschen:
            meldungstest::antworte(Antwort::OK);
            hm->cmdKlientenLoeschen_Click();
            break;
        }
    }
};

// Each kind of input made during a run is dropped: it neither acts where it was aimed nor
// on what lies there after the run.
TEST_F(Laufeingaben, WaehrendDesLaufsVerworfen)
{
    const auto excelOffen = [] {
        Form *f = form("frmZuExcel");
        return f && f->istSichtbar();
    };
    const struct Fall {
        const char *name;
        Lauf lauf;
        std::function<void(Eingabe &)> waehrend;
        std::function<void(Eingabe &)> danach; // before the loop runs again
        std::function<bool()> unberuehrt;
    } faelle[] = {
        {"Klick auf Fertigs Platz", Lauf::Excel, [this](Eingabe &e) { e.klicke(fertig()); }, {},
         [&] { return excelOffen(); }},
        {"dann Klick auf eine Schaltfläche des Hauptmenüs", Lauf::Excel,
         [this](Eingabe &e) {
             e.klicke(fertig());
             e.zeit += 1200;
             e.klicke(ctl<QPushButton>(QStringLiteral("cmdBetreuungHinzufügen")));
         },
         {}, [&] { return excelOffen() && !istSichtbar("frmBetreuungA"); }},
        {"Enter", Lauf::KlientLoeschen,
         [this](Eingabe &e) {
             ctl<QPushButton>(QStringLiteral("cmdKlientenLöschen"))->setFocus();
             e.tippe(rahmenfenster(), Qt::Key_Return);
         },
         {}, [] { return meldungstest::texte().size() == 1; }},
        {"Schließen durch den Fenstermanager", Lauf::Excel,
         [this](Eingabe &e) { e.schliesse(rahmenfenster()); }, {},
         [&] { return excelOffen() && meldungstest::texte().isEmpty(); }},
        {"Alt gedrückt und losgelassen", Lauf::KlientLoeschen,
         [this](Eingabe &e) { e.tippe(rahmenfenster(), Qt::Key_Alt); }, {},
         [this] { return !m_rahmen->menuBar()->activeAction(); }},
        {"F10", Lauf::KlientLoeschen, [this](Eingabe &e) { e.tippe(rahmenfenster(), Qt::Key_F10); },
         {}, [this] { return !m_rahmen->menuBar()->activeAction(); }},
        {"Knopf über das Ende gehalten", Lauf::Excel, [this](Eingabe &e) { e.druecke(fertig()); },
         [this](Eingabe &e) {
             e.zeit += 1500;
             e.lasseLos(fertig());
         },
         [&] { return excelOffen(); }},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        if (!hm->istSichtbar())
            fertig()->click();
        ASSERT_TRUE(hm->istSichtbar());
        meldungstest::leere();
        if (f.lauf == Lauf::KlientLoeschen)
            klickeZeile(klienten(), 0);
        Eingabe e;
        f.waehrend(e);
        lasseLaufen(f.lauf);
        if (f.danach)
            f.danach(e);
        QApplication::processEvents();
        EXPECT_TRUE(f.unberuehrt()) << meldungstest::texte().join(QLatin1Char('|')).toStdString();
        m_rahmen->menuBar()->setActiveAction(nullptr);
    }
}

// A box the run opens takes no answer from what was typed before it: a key held since is
// dropped until its release, though its repeats come to the box, which now has the focus.
TEST_F(Laufeingaben, MeldungDesLaufsNimmtKeineFruehereTaste)
{
    tabellenprogrammtest::ein(QString()); // no program: the run ends with a message
    meldungstest::aus();
    QPointer<QMessageBox> box;
    bool nochOffen = false;
    struct Beobachter : QObject {
        std::function<void(QMessageBox *)> gezeigt;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Show)
                if (auto *b = qobject_cast<QMessageBox *>(o))
                    gezeigt(b);
            return false;
        }
    } beobachter;
    Eingabe e;
    beobachter.gezeigt = [&](QMessageBox *b) {
        box = b;
        // The display sends the held key's repeats to the box once it has the focus.
        e.zeit += 500;
        e.taste(b->windowHandle(), Qt::Key_Return, QEvent::KeyPress, true);
        e.zeit += 30;
        e.taste(b->windowHandle(), Qt::Key_Return, QEvent::KeyRelease);
        QTimer::singleShot(300, b, [&] {
            nochOffen = box && box->isVisible();
            if (box)
                box->buttons().first()->click();
        });
    };
    qApp->installEventFilter(&beobachter);
    e.taste(rahmenfenster(), Qt::Key_Return, QEvent::KeyPress);
    lasseLaufen(Lauf::Excel);
    qApp->removeEventFilter(&beobachter);
    meldungstest::ein();
    ASSERT_TRUE(box.isNull() || !box->isVisible());
    EXPECT_TRUE(nochOffen);
}

// Input after the run acts as usual, also right after a dropped click: Fertig closes the
// window at the first click, and a double click on a client opens the client's form.
TEST_F(Laufeingaben, NachDemLaufWieGewohnt)
{
    Eingabe e;
    e.klicke(fertig());
    lasseLaufen(Lauf::Excel);
    e.zeit += 150; // within a double click's time of the dropped click
    e.klicke(fertig());
    QApplication::processEvents();
    ASSERT_TRUE(hm->istSichtbar());

    klickeZeile(klienten(), 0);
    QWidget *zeile = klienten()->viewport();
    const QPoint wo = mitte(klienten(), 1);
    e.zeit += 5000;
    e.klicke(zeile, wo); // during the deletion of the first client: dropped
    lasseLaufen(Lauf::KlientLoeschen);
    e.zeit += 150;
    e.klicke(zeile, wo);
    e.zeit += 80;
    e.klicke(zeile, wo);
    QApplication::processEvents();
    EXPECT_TRUE(istSichtbar("frmStammdaten"));
}
