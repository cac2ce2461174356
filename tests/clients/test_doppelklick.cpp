// The second click of a double click whose first click closed or covered its window.
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>
#include <memory>

#include "Hauptmenuetest.h"
#include "widgets/Mausfilter.h"

namespace {
// Mouse events as the window system delivers them, at times the test chooses: Qt makes the
// double click of them itself.
class Maus {
public:
    void drueckeUndLasse(QWidget *w)
    {
        sende(w, QEvent::MouseButtonPress, Qt::LeftButton);
        sende(w, QEvent::MouseButtonRelease, Qt::NoButton);
    }
    // The second click of a double click.
    void zweiteHaelfte(QWidget *w)
    {
        if (!direkt)
            return drueckeUndLasse(w);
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
        if (direkt) {
            const QPoint pos = w->rect().center();
            QMouseEvent e(typ, pos, w->mapToGlobal(pos), Qt::LeftButton, gehalten, Qt::NoModifier);
            e.setTimestamp(ulong(m_zeit));
            QSpontaneKeyEvent::setSpontaneous(&e);
            qApp->notify(w, &e);
            m_zeit += 20;
            return;
        }
        QWindow *fenster = w->window()->windowHandle();
        const QPoint global = w->mapToGlobal(w->rect().center());
        qt_handleMouseEvent(fenster, fenster->mapFromGlobal(global), global, gehalten, Qt::LeftButton, typ,
                            Qt::NoModifier, m_zeit);
        m_zeit += 20;
    }
    // Far from what QTest's own clicks use.
    int m_zeit = 1'000'000'000;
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

TEST_F(Doppelklick, ZweiterKlickTrifftNichtDasFensterDasDerErsteGeoeffnetHat)
{
    const int intervall = QApplication::doubleClickInterval();
    struct Fall { const char *was; bool imRahmen; bool dasselbeFenster; int pause; bool zaehlt; };
    const Fall faelle[] = {
        {"another window", false, false, 0, false},
        {"a page inside the frame that replaces another", true, false, 0, false},
        {"the same window, hidden and shown again", false, true, 0, false},
        {"after the double-click interval: a click of its own", false, false, intervall + 1, true},
        {"a page, after the interval", true, false, intervall + 1, true},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.was);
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

        maus.warte(intervall + 1);
        maus.drueckeUndLasse(knopfEins);
        ASSERT_TRUE(fensterZwei->isVisible());
        ASSERT_EQ(geklickt.count(), f.dasselbeFenster ? 1 : 0);
        geklickt.clear();
        // The window that came up has the focus in a field of its own.
        auto *feld = new QLineEdit(fensterZwei == fensterEins ? knopfEins->parentWidget() : knopfZwei->parentWidget());
        feld->move(20, 100);
        feld->show();
        QApplication::setActiveWindow(fensterZwei->window());
        feld->setFocus();
        maus.warte(f.pause);
        QWidget *fokus = QApplication::focusWidget();
        ASSERT_EQ(fokus, feld);
        maus.zweiteHaelfte(ziel);
        EXPECT_EQ(geklickt.count(), f.zaehlt ? 1 : 0);
        // Nor does a dropped click take the focus: Enter would press the button.
        if (!f.zaehlt) {
            EXPECT_EQ(QApplication::focusWidget(), fokus);
        }
        // The next click is a click again.
        maus.warte(intervall + 1);
        maus.drueckeUndLasse(ziel);
        EXPECT_EQ(geklickt.count(), f.zaehlt ? 2 : 1);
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

// Item form C lies over the episode page with its buttons where the page has its own.
TEST_F(Doppelklick, ExitVonFormularCLoestNichtDasExitDerBetreuungAus)
{
    starte({kern(1, QStringLiteral("o"))}, {betr(1, 1)}, {diag(1, 1)});
    maus.direkt = true;
    QTest::mouseClick(ctl<QPushButton>(QStringLiteral("cmdBetreuungBearbeiten")), Qt::LeftButton);
    ASSERT_TRUE(istSichtbar("frmBetreuungA"));
    for (const char *knopfName : {"cmdExit", "cmdOK"}) {
        SCOPED_TRACE(knopfName);
        meldungstest::leere();
        QTest::mouseClick(form("frmBetreuungA")->findChild<QPushButton *>(QStringLiteral("cmdBetrC")), Qt::LeftButton);
        ASSERT_TRUE(istSichtbar("frmBetrC"));
        auto *inC = form("frmBetrC")->findChild<QPushButton *>(QString::fromLatin1(knopfName));
        const QPoint wo = inC->mapToGlobal(inC->rect().center());
        auto *darunter = form("frmBetreuungA")->findChild<QPushButton *>(QString::fromLatin1(knopfName));
        ASSERT_TRUE(QRect(darunter->mapToGlobal(QPoint()), darunter->size()).contains(wo));

        maus.drueckeUndLasse(inC);
        ASSERT_FALSE(istSichtbar("frmBetrC"));
        ASSERT_TRUE(istSichtbar("frmBetreuungA"));
        maus.zweiteHaelfte(darunter);
        EXPECT_TRUE(istSichtbar("frmBetreuungA"));
        EXPECT_TRUE(meldungstest::gezeigt().isEmpty()) << meldungstest::texte().join(QLatin1Char('|')).toStdString();
        maus.warte(QApplication::doubleClickInterval());
    }
}
