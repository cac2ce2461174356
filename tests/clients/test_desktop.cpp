// The program on a desktop: the real executable on an X display with a window manager, and
// what a user meets there (ending the run, window positions across runs, keyboard, language).
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QSessionManager>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest/qtestspontaneevent.h>
#include <optional>

#include "Hauptmenuetest.h"
#include "clients/Listenansicht.h"
#include "core/Startpruefungen.h"
#include "core/moIni.h"
#include "widgets/Oberflaeche.h"
#include "widgets/Programmstart.h"
#include "widgets/Twips.h"

void PrintTo(const QRect &r, std::ostream *os)
{
    *os << r.width() << 'x' << r.height() << '+' << r.x() << '+' << r.y();
}

namespace {
// Runs a helper tool to its end; nullopt when it failed.
std::optional<QString> rufe(const QProcessEnvironment &umgebung, const QString &programm,
                            const QStringList &argumente)
{
    QProcess p;
    p.setProcessEnvironment(umgebung);
    p.start(programm, argumente);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// Polls until pruefe() holds or about 30 seconds have passed; the tests assert results only.
template <class F> bool warteBis(F pruefe)
{
    QElapsedTimer uhr;
    uhr.start();
    while (!pruefe()) {
        if (uhr.elapsed() > 30000)
            return false;
        QThread::msleep(50);
    }
    return true;
}

// An X server of its own with openbox on it.
class XDesktop {
public:
    // Empty when it can be used; else why not.
    QString starte()
    {
        for (const char *werkzeug : {"Xvfb", "openbox", "xdotool", "xprop", "xwininfo"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(werkzeug)).isEmpty())
                return QStringLiteral("%1 is not installed").arg(QString::fromLatin1(werkzeug));
        // Xvfb picks a free display and names it on the descriptor given.
        m_x.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                           QStringLiteral("-screen"), QStringLiteral("0"),
                                           QStringLiteral("1280x1024x24"),
                                           QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QByteArray nummer;
        if (!warteBis([&] {
                m_x.waitForReadyRead(50);
                nummer += m_x.readAllStandardOutput();
                return nummer.endsWith('\n') || m_x.state() == QProcess::NotRunning;
            })
            || !nummer.endsWith('\n'))
            return QStringLiteral("Xvfb did not start");
        umgebung = QProcessEnvironment::systemEnvironment();
        umgebung.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + QString::fromLatin1(nummer.trimmed()));
        umgebung.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_wm.setProcessEnvironment(umgebung);
        m_wm.start(QStringLiteral("openbox"), {});
        if (!warteBis([&] { return rufe(umgebung, QStringLiteral("xdotool"), {QStringLiteral("get_num_desktops")}).has_value(); }))
            return QStringLiteral("openbox did not start");
        return {};
    }
    ~XDesktop()
    {
        for (QProcess *p : {&m_wm, &m_x}) {
            p->terminate();
            if (!p->waitForFinished(5000))
                p->kill();
            p->waitForFinished(5000);
        }
    }
    std::optional<QString> xdotool(const QStringList &argumente) const
    {
        return rufe(umgebung, QStringLiteral("xdotool"), argumente);
    }
    QProcessEnvironment umgebung;

private:
    QProcess m_x, m_wm;
};

// One run of the installed program: its process and its frame window.
class Programmlauf {
public:
    Programmlauf(const XDesktop &desktop, const QString &verzeichnis) : m_desktop(desktop)
    {
        m_p.setProcessEnvironment(desktop.umgebung);
        m_p.start(QDir(verzeichnis).filePath(QStringLiteral("Pelnodra")), {});
    }
    ~Programmlauf()
    {
        if (m_p.state() != QProcess::NotRunning) {
            m_p.kill();
            m_p.waitForFinished(5000);
        }
    }
    // The visible windows of this process.
    QStringList fenster() const
    {
        const auto aus = m_desktop.xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                            QStringLiteral("--pid"), QString::number(m_p.processId())});
        return aus ? aus->split(QLatin1Char('\n'), Qt::SkipEmptyParts) : QStringList();
    }
    // Waits for the frame; false when no window came up.
    bool warteAufRahmen()
    {
        if (!m_p.waitForStarted(30000) || !warteBis([&] { return fenster().size() == 1; }))
            return false;
        m_rahmen = fenster().first();
        return bool(m_desktop.xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), m_rahmen}));
    }
    // The frame window on the screen, without the decorations of the window manager.
    QRect innen() const
    {
        const auto info = rufe(m_desktop.umgebung, QStringLiteral("xwininfo"), {QStringLiteral("-id"), m_rahmen});
        if (!info)
            return {};
        QHash<QString, int> w;
        for (const QString &zeile : info->split(QLatin1Char('\n')))
            w[zeile.section(QLatin1Char(':'), 0, 0).trimmed()] = zeile.section(QLatin1Char(':'), 1).trimmed().toInt();
        return QRect(w[QStringLiteral("Absolute upper-left X")], w[QStringLiteral("Absolute upper-left Y")],
                     w[QStringLiteral("Width")], w[QStringLiteral("Height")]);
    }
    // The frame's outer geometry: the window plus the decorations of the window manager.
    QRect aussen() const
    {
        const auto rand = rufe(m_desktop.umgebung, QStringLiteral("xprop"),
                               {QStringLiteral("-id"), m_rahmen, QStringLiteral("_NET_FRAME_EXTENTS")});
        // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"
        const QStringList r = rand ? rand->section(QLatin1Char('='), 1).split(QLatin1Char(',')) : QStringList();
        if (r.size() != 4)
            return {};
        return innen().adjusted(-r[0].toInt(), -r[2].toInt(), r[1].toInt(), r[3].toInt());
    }
    // Exit by its button (Alt+E) or through the menu item "Beenden" (Datei, last item).
    bool beende(bool ueberDasMenue)
    {
        if (!ueberDasMenue)
            return bool(m_desktop.xdotool({QStringLiteral("key"), QStringLiteral("alt+e")}));
        if (!m_desktop.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), m_rahmen,
                                QStringLiteral("15"), QStringLiteral("9"), QStringLiteral("click"),
                                QStringLiteral("1")}))
            return false;
        return warteBis([&] { return fenster().size() == 2; }) // the menu is open
               && m_desktop.xdotool({QStringLiteral("key"), QStringLiteral("Up"), QStringLiteral("Return")});
    }
    bool istBeendet() { return m_p.waitForFinished(30000) && m_p.exitStatus() == QProcess::NormalExit && m_p.exitCode() == 0; }
    // Maximised as the window manager sees it: both maximised states, and mapped.
    bool istMaximiert() const
    {
        const auto zustand = rufe(m_desktop.umgebung, QStringLiteral("xprop"),
                                  {QStringLiteral("-id"), m_rahmen, QStringLiteral("_NET_WM_STATE"),
                                   QStringLiteral("WM_STATE")});
        return zustand && zustand->contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ"))
               && zustand->contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT"))
               && zustand->contains(QStringLiteral("window state: Normal"));
    }
    // A double click on the title bar maximises a window under openbox.
    bool maximiere()
    {
        const QRect r = aussen();
        const int titel = r.top() + 8;
        return m_desktop.xdotool({QStringLiteral("mousemove"), QString::number(r.center().x()), QString::number(titel),
                                  QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                                  QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")})
               && warteBis([&] { return istMaximiert(); });
    }
    bool minimiere(const QString &fenster = {})
    {
        return bool(m_desktop.xdotool({QStringLiteral("windowminimize"), fenster.isEmpty() ? m_rahmen : fenster}));
    }
    // A window of this process besides the frame; empty while there is none.
    QString anderesFenster() const
    {
        const QStringList alle = fenster();
        for (const QString &f : alle)
            if (f != m_rahmen)
                return f;
        return {};
    }
    // Mapped and not minimised, as the window manager sees it.
    bool istNormal(const QString &fenster) const
    {
        const auto zustand = rufe(m_desktop.umgebung, QStringLiteral("xprop"),
                                  {QStringLiteral("-id"), fenster, QStringLiteral("WM_STATE")});
        return zustand && zustand->contains(QStringLiteral("window state: Normal"))
               && this->fenster().contains(fenster);
    }
    // Keys to the frame, which gets the focus first.
    bool tippe(const QStringList &tasten)
    {
        return m_desktop.xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), m_rahmen})
               && m_desktop.xdotool(QStringList{QStringLiteral("key")} + tasten);
    }
    // The colour of a screen pixel as the user sees it.
    QString pixel(QPoint p) const
    {
        const auto aus = rufe(m_desktop.umgebung, QStringLiteral("import"),
                              {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"),
                               QStringLiteral("1x1+%1+%2").arg(p.x()).arg(p.y()), QStringLiteral("txt:-")});
        // "0,0: (…)  #RRRRGGGGBBBB  srgb(…)" after a comment line
        return aus ? aus->section(QLatin1Char('\n'), -1).section(QLatin1Char('#'), 1).section(QLatin1Char(' '), 0, 0) : QString();
    }

private:
    const XDesktop &m_desktop;
    QProcess m_p;
    QString m_rahmen;
};

} // namespace

// The program directory is the executable's: the test's directory gets a copy of it.
class Desktop : public Testumgebung {
protected:
    static QStringList rahmenPosition(const QString &ini)
    {
        QStringList werte;
        for (const char *schluessel : {"frmHauptmenü.top = ", "frmHauptmenü.left = "}) {
            const QString gesucht = QString::fromUtf8(schluessel);
            for (const QString &zeile : leseZeilen1252(ini))
                if (zeile.startsWith(gesucht))
                    werte << zeile.mid(gesucht.size());
        }
        return werte;
    }
};

TEST_F(Desktop, ExitBeendetDenLaufUndDieRahmenpositionBleibtUeberLaeufe)
{
    XDesktop desktop;
    if (const QString warum = desktop.starte(); !warum.isEmpty())
        GTEST_SKIP() << warum.toStdString();
    ASSERT_TRUE(QFile::copy(QStringLiteral(PELNODRA_PROGRAMM), QDir(verzeichnis()).filePath(QStringLiteral("Pelnodra"))));
    const QString ini = pfadIni;
    // The main menu's page (11010 by 8865 twips) plus the menu bar.
    const int breite = px(11010), hoehe = px(8865);

    struct Fall { const char *was; bool speichere; bool ueberDasMenue; QPoint position; QStringList gespeichert; };
    const Fall faelle[] = {
        {"first start: the screen's corner", false, false, QPoint(0, 0), {"0", "0"}},
        {"a stored position", true, false, QPoint(200, 100), {"1500", "3000"}},
        {"the position the last run stored", false, true, QPoint(200, 100), {"1500", "3000"}},
        {"and once more", false, true, QPoint(200, 100), {"1500", "3000"}},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.was);
        if (f.speichere)
            schreibeZeilen1252(ini, {QStringLiteral("frmHauptmenü.top = 1500"),
                                                   QStringLiteral("frmHauptmenü.left = 3000")});
        // A second start while the lock were still held would show only a message box.
        Programmlauf lauf(desktop, verzeichnis());
        ASSERT_TRUE(lauf.warteAufRahmen());
        EXPECT_EQ(lauf.aussen().topLeft(), f.position);
        const QRect innen = lauf.innen();
        EXPECT_EQ(innen.width(), breite);
        EXPECT_GT(innen.height(), hoehe);
        EXPECT_LT(innen.height(), hoehe + 40);
        ASSERT_TRUE(lauf.beende(f.ueberDasMenue));
        ASSERT_TRUE(lauf.istBeendet()) << "the run goes on without a window";
        EXPECT_EQ(rahmenPosition(ini), f.gespeichert);
    }
}

TEST_F(Desktop, MaximierterRahmenKommtNachDemMinimierenMaximiertZurueck)
{
    XDesktop desktop;
    if (const QString warum = desktop.starte(); !warum.isEmpty())
        GTEST_SKIP() << warum.toStdString();
    if (QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty())
        GTEST_SKIP() << "import is not installed";
    ASSERT_TRUE(QFile::copy(QStringLiteral(PELNODRA_PROGRAMM), QDir(verzeichnis()).filePath(QStringLiteral("Pelnodra"))));
    Programmlauf lauf(desktop, verzeichnis());
    ASSERT_TRUE(lauf.warteAufRahmen());
    ASSERT_TRUE(lauf.maximiere());
    // The window manager passes through the normal state on its way back; the frame must
    // not take that for the user restoring it.
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(lauf.minimiere());
        ASSERT_TRUE(warteBis([&] { return lauf.istMaximiert(); })) << i;
        // Whatever the window manager still has to report comes in the meantime.
        QThread::msleep(800);
        ASSERT_TRUE(lauf.istMaximiert()) << i;
    }

    // Another page while maximised (the import, two steps back from the first button): the
    // frame stays maximised and is drawn in full.
    const QRect vorher = lauf.aussen();
    const QPoint seite = vorher.topLeft() + QPoint(60, 80), unten = vorher.bottomRight() - QPoint(20, 20);
    const QString seiteVorher = lauf.pixel(seite), untenVorher = lauf.pixel(unten);
    ASSERT_TRUE(lauf.tippe({QStringLiteral("shift+Tab"), QStringLiteral("shift+Tab"), QStringLiteral("Return")}));
    ASSERT_TRUE(warteBis([&] { return lauf.pixel(seite) != seiteVorher; }));
    QThread::msleep(800);
    EXPECT_TRUE(lauf.istMaximiert());
    EXPECT_EQ(lauf.aussen(), vorher);
    EXPECT_EQ(lauf.pixel(unten), untenVorher) << "the frame's empty area is not drawn";
}

TEST_F(Desktop, MinimiertesModalesFensterKommtZurueck)
{
    XDesktop desktop;
    if (const QString warum = desktop.starte(); !warum.isEmpty())
        GTEST_SKIP() << warum.toStdString();
    ASSERT_TRUE(QFile::copy(QStringLiteral(PELNODRA_PROGRAMM), QDir(verzeichnis()).filePath(QStringLiteral("Pelnodra"))));
    Programmlauf lauf(desktop, verzeichnis());
    ASSERT_TRUE(lauf.warteAufRahmen());
    // The window manager lets the user minimise a modal window; the frame it blocks would
    // offer no way back. First a message box (adding the first client asks), then the memo
    // editor of the client form it leads to.
    ASSERT_TRUE(lauf.tippe({QStringLiteral("Return")}));
    QString modal;
    for (const char *wohin : {"message box", "memo editor"}) {
        SCOPED_TRACE(wohin);
        if (!modal.isEmpty()) {
            ASSERT_TRUE(desktop.xdotool({QStringLiteral("key"), QStringLiteral("alt+j")}));
            ASSERT_TRUE(warteBis([&] { return lauf.anderesFenster().isEmpty(); }));
            ASSERT_TRUE(desktop.xdotool({QStringLiteral("key"), QStringLiteral("alt+m")}));
        }
        ASSERT_TRUE(warteBis([&] { return !(modal = lauf.anderesFenster()).isEmpty(); }));
        ASSERT_TRUE(warteBis([&] { return lauf.istNormal(modal); }));
        ASSERT_TRUE(lauf.minimiere(modal));
        QThread::msleep(800);
        EXPECT_TRUE(warteBis([&] { return lauf.istNormal(modal); }));
    }
    // It has the keyboard again: its buttons answer their shortcuts.
    ASSERT_TRUE(desktop.xdotool({QStringLiteral("key"), QStringLiteral("alt+e")}));
    EXPECT_TRUE(warteBis([&] { return lauf.anderesFenster().isEmpty(); }));
}

TEST_F(Desktop, SeitenFuellenDenRahmenOhneLeereStreifen)
{
    XDesktop desktop;
    if (const QString warum = desktop.starte(); !warum.isEmpty())
        GTEST_SKIP() << warum.toStdString();
    if (QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty())
        GTEST_SKIP() << "import is not installed";
    ASSERT_TRUE(QFile::copy(QStringLiteral(PELNODRA_PROGRAMM), QDir(verzeichnis()).filePath(QStringLiteral("Pelnodra"))));
    Programmlauf lauf(desktop, verzeichnis());
    ASSERT_TRUE(lauf.warteAufRahmen());
    // The page's background runs along its left edge; the frame's right and bottom edges show
    // the page too, not the bare area around it or scroll bars.
    const auto pruefe = [&](const char *seite) {
        const QRect r = lauf.innen();
        const auto farbe = [&](int x, int y) { return lauf.pixel(QPoint(x, y)).toStdString(); };
        const std::string hintergrund = farbe(r.left() + 2, r.center().y());
        EXPECT_EQ(farbe(r.right() - 1, r.center().y()), hintergrund) << seite;
        EXPECT_EQ(farbe(r.center().x(), r.bottom() - 1), hintergrund) << seite;
    };
    pruefe("main menu");
    // Adding a client (the first button) asks first; its form has no menus.
    const QSize vorher = lauf.innen().size();
    ASSERT_TRUE(lauf.tippe({QStringLiteral("Return")}));
    ASSERT_TRUE(warteBis([&] { return lauf.fenster().size() == 2; }));
    ASSERT_TRUE(lauf.tippe({QStringLiteral("alt+j")}));
    ASSERT_TRUE(warteBis([&] { return lauf.fenster().size() == 1 && lauf.innen().size() != vorher; }));
    QThread::msleep(500);
    pruefe("client form");
}

// --- A run that holds the window ---

namespace {
// The screen as the user sees it.
QImage bildschirm(const XDesktop &desktop)
{
    QProcess p;
    p.setProcessEnvironment(desktop.umgebung);
    p.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("ppm:-")});
    if (!p.waitForFinished(30000))
        return {};
    return QImage::fromData(p.readAllStandardOutput(), "PPM");
}

// Where the screen shows a colour; empty when nowhere.
QRect flaecheIn(const QImage &bild, QRgb farbe)
{
    QRect r;
    for (int y = 0; y < bild.height(); ++y)
        for (int x = 0; x < bild.width(); ++x)
            if ((bild.pixel(x, y) & 0xFFFFFF) == (farbe & 0xFFFFFF))
                r |= QRect(x, y, 1, 1);
    return r;
}

void schreibeSkript(const QString &pfad, const QByteArray &text)
{
    QFile f(pfad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n" + text + "\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
} // namespace

class DesktopLauf : public Hauptmenuetest {};

// The workbook's run holds the window for the seconds the desktop takes to name its
// spreadsheet program. A click made meanwhile where Fertig will appear, Enter and the window
// manager's close (Alt+F4) are dropped when the run ends; a click after it acts.
TEST_F(DesktopLauf, KlicksUndTastenWaehrendDesLaufsBleibenOhneWirkung)
{
    XDesktop desktop;
    if (const QString warum = desktop.starte(); !warum.isEmpty())
        GTEST_SKIP() << warum.toStdString();
    if (QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty())
        GTEST_SKIP() << "import is not installed";
    ASSERT_TRUE(QFile::copy(QStringLiteral(PELNODRA_PROGRAMM), QDir(verzeichnis()).filePath(QStringLiteral("Pelnodra"))));
    QStringList klienten;
    for (int i = 1; i <= 300; ++i)
        klienten << kern(i);
    legeDatenAn(klienten);
    // The desktop's look-up answers at once the first time, after 3 s from then on; the
    // workbook is not really opened.
    const QDir bin(verzeichnis() + QStringLiteral("/bin"));
    ASSERT_TRUE(QDir().mkpath(bin.path()));
    schreibeSkript(bin.filePath(QStringLiteral("xdg-mime")),
                   "[ -e \"$0.einmal\" ] && sleep 3\ntouch \"$0.einmal\"\necho calc.desktop");
    schreibeSkript(bin.filePath(QStringLiteral("xdg-open")), "echo \"$1\" >> \"$0\"-aufrufe");
    desktop.umgebung.insert(QStringLiteral("PATH"), bin.path() + QLatin1Char(':') + desktop.umgebung.value(QStringLiteral("PATH")));
    const auto aufrufe = [&] { return leseZeilen1252(bin.filePath(QStringLiteral("xdg-open-aufrufe"))).size(); };

    Programmlauf lauf(desktop, verzeichnis());
    ASSERT_TRUE(lauf.warteAufRahmen());
    const QString rahmen = lauf.fenster().first();
    // Datei > Daten > Excel, the second of its items. A click while the start's backup still
    // holds the window is dropped: the user clicks again.
    const auto uebertrage = [&] {
        const auto oeffneMenue = [&] {
            if (!desktop.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), rahmen, QStringLiteral("15"),
                                  QStringLiteral("9"), QStringLiteral("click"), QStringLiteral("1")}))
                return false;
            QThread::msleep(300);
            return lauf.fenster().size() == 2;
        };
        return warteBis(oeffneMenue)
               && desktop.xdotool({QStringLiteral("key"), QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Return")});
    };
    const QRgb fertigFarbe = qRgb(0x80, 0x80, 0xFF);
    const auto fertigFlaeche = [&] { return flaecheIn(bildschirm(desktop), fertigFarbe); };
    const auto klicke = [&](QPoint p) {
        return desktop.xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
                                QStringLiteral("click"), QStringLiteral("1")});
    };

    // A first transfer shows where Fertig appears.
    ASSERT_TRUE(uebertrage());
    ASSERT_TRUE(warteBis([&] { return aufrufe() == 1 && !fertigFlaeche().isEmpty(); }));
    const QRect fertig = fertigFlaeche();
    // Other buttons have its colour: the window shows it while exactly this area has it.
    const auto fertigSichtbar = [&] { return fertigFlaeche() == fertig; };
    ASSERT_TRUE(klicke(fertig.center()));
    ASSERT_TRUE(warteBis([&] { return !fertigSichtbar(); }));

    ASSERT_TRUE(uebertrage());
    QThread::msleep(1200);
    ASSERT_TRUE(klicke(fertig.center()));
    ASSERT_TRUE(desktop.xdotool({QStringLiteral("key"), QStringLiteral("Return"), QStringLiteral("alt+F4")}));
    ASSERT_TRUE(warteBis([&] { return aufrufe() == 2; }));
    QThread::msleep(1000);
    EXPECT_TRUE(fertigSichtbar()) << "Fertig was clicked by the click made during the run";
    EXPECT_EQ(lauf.fenster().size(), 1) << "a message box came up";
    // A click now acts.
    ASSERT_TRUE(klicke(fertig.center()));
    EXPECT_TRUE(warteBis([&] { return !fertigSichtbar(); }));
}

// --- Keyboard ---

class Tastatur : public Hauptmenuetest {};

TEST_F(Tastatur, HauptmenueOeffnetAufKlientenHinzufuegenUndEnterDruecktDenKnopf)
{
    starte();
    QApplication::setActiveWindow(m_rahmen);
    EXPECT_EQ(QApplication::focusWidget(), ctl(QStringLiteral("cmdKlientenHinzufügen")));
    QWidget *betreuungHinzufuegen = ctl(QStringLiteral("cmdBetreuungHinzufügen"));
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), betreuungHinzufuegen);

    const std::pair<Qt::Key, Qt::KeyboardModifiers> tasten[] = {
        {Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Enter, Qt::KeypadModifier}, {Qt::Key_Space, Qt::NoModifier}};
    for (const auto &[taste, modifikator] : tasten) {
        meldungstest::leere();
        QTest::keyClick(betreuungHinzufuegen, taste, modifikator);
        EXPECT_EQ(meldungstest::texte(), QStringList{QStringLiteral("Bitte zuerst einen Klienten anlegen")}) << taste;
    }

    // Closed and opened again, it starts over at the first button.
    betreuungHinzufuegen->setFocus();
    hm->schliesse();
    hm->zeige();
    QApplication::setActiveWindow(m_rahmen);
    EXPECT_EQ(QApplication::focusWidget(), ctl(QStringLiteral("cmdKlientenHinzufügen")));
}

TEST_F(Tastatur, F10UndEinzelnesAltOeffnenDieMenueleiste)
{
    starte();
    QApplication::setActiveWindow(m_rahmen);
    QMenuBar *leiste = m_rahmen->menuBar();
    ASSERT_FALSE(leiste->actions().isEmpty());
    struct Fall { const char *was; std::function<void(QWidget *)> tasten; bool offen; };
    const Fall faelle[] = {
        {"F10", [](QWidget *w) { QTest::keyClick(w, Qt::Key_F10); }, true},
        {"Alt alone", [](QWidget *w) { QTest::keyPress(w, Qt::Key_Alt); QTest::keyRelease(w, Qt::Key_Alt); }, true},
        {"Alt with a key between", [](QWidget *w) {
             QTest::keyPress(w, Qt::Key_Alt);
             QTest::keyClick(w, Qt::Key_Q, Qt::AltModifier);
             QTest::keyRelease(w, Qt::Key_Alt);
         }, false},
        {"Ctrl+Alt", [](QWidget *w) {
             QTest::keyPress(w, Qt::Key_Control);
             QTest::keyPress(w, Qt::Key_Alt, Qt::ControlModifier);
             QTest::keyRelease(w, Qt::Key_Alt, Qt::ControlModifier);
             QTest::keyRelease(w, Qt::Key_Control);
         }, false},
        {"Shift+F10", [](QWidget *w) { QTest::keyClick(w, Qt::Key_F10, Qt::ShiftModifier); }, false},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.was);
        // From a button and from the client list alike.
        for (const char *wo : {"cmdKlientenHinzufügen", "lvwKlienten"}) {
            QWidget *w = ctl(QString::fromUtf8(wo));
            w->setFocus();
            f.tasten(w);
            EXPECT_EQ(leiste->activeAction() != nullptr, f.offen) << wo;
            if (f.offen) {
                ASSERT_NE(leiste->activeAction(), nullptr);
                EXPECT_EQ(leiste->activeAction(), leiste->actions().first());
                EXPECT_TRUE(leiste->activeAction()->menu()->isVisible());
                leiste->activeAction()->menu()->close();
                QApplication::processEvents();
            }
            EXPECT_TRUE(meldungstest::gezeigt().isEmpty());
        }
    }
}

// A page shown again after it hid itself for another one has the focus where it was, not on
// the control after it (where Qt moves the focus of a hidden window).
TEST_F(Tastatur, SeiteBekommtNachDemVerstecktseinIhrenFokusZurueck)
{
    starte({kern(1, QStringLiteral("o"))}, {betr(1, 1)}, {diag(1, 1)});
    QApplication::setActiveWindow(m_rahmen);
    auto druecke = [](QWidget *knopf) {
        knopf->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), knopf);
        QTest::keyClick(knopf, Qt::Key_Space);
        QApplication::processEvents();
    };
    auto fokusIn = [](const char *formName) -> std::string {
        QWidget *w = QApplication::focusWidget();
        Form *f = form(formName);
        return w && f && f->isAncestorOf(w) ? w->objectName().toStdString() : "elsewhere";
    };

    druecke(ctl(QStringLiteral("cmdBetreuungBearbeiten")));
    ASSERT_TRUE(istSichtbar("frmBetreuungA"));
    for (const char *seite : {"frmBetrA", "frmBetrB", "frmBetrE"}) {
        SCOPED_TRACE(seite);
        const QString knopf = QStringLiteral("cmdBetr") + QString::fromLatin1(seite).mid(7);
        druecke(form("frmBetreuungA")->findChild<QWidget *>(knopf));
        meldungstest::leere();
        if (!istSichtbar(seite)) // form E waits for an end of the episode
            continue;
        druecke(form(seite)->findChild<QWidget *>(QStringLiteral("cmdExit")));
        ASSERT_TRUE(istSichtbar("frmBetreuungA"));
        QApplication::setActiveWindow(m_rahmen);
        EXPECT_EQ(fokusIn("frmBetreuungA"), knopf.toStdString());
    }
    // The same for a window that only disables it: the memo editor (modal) and the
    // period dialog inside the frame.
    for (const char *knopf : {"cmdMemo", "cmdBearbeiteZeitraum"}) {
        SCOPED_TRACE(knopf);
        const bool memo = QByteArray(knopf) == "cmdMemo";
        if (memo)
            QTimer::singleShot(0, [] { QTest::mouseClick(form("frmMemo")->findChild<QPushButton *>(QStringLiteral("cmdExit")), Qt::LeftButton); });
        druecke(form("frmBetreuungA")->findChild<QWidget *>(QString::fromLatin1(knopf)));
        if (!memo) {
            ASSERT_TRUE(istSichtbar("frmBetreuungZeitraum"));
            druecke(form("frmBetreuungZeitraum")->findChild<QWidget *>(QStringLiteral("cmdExit")));
        }
        ASSERT_FALSE(istSichtbar(memo ? "frmMemo" : "frmBetreuungZeitraum"));
        QApplication::setActiveWindow(m_rahmen);
        EXPECT_EQ(fokusIn("frmBetreuungA"), knopf);
    }

    // A window closed and opened again starts where its first opening started.
    for (const char *seite : {"frmBetrC", "frmBetrDiagnose"}) {
        SCOPED_TRACE(seite);
        const QString knopf = QStringLiteral("cmdBetr") + QString::fromLatin1(seite).mid(7);
        std::string erstesMal;
        for (int mal = 0; mal < 2; ++mal) {
            druecke(form("frmBetreuungA")->findChild<QWidget *>(knopf));
            QApplication::setActiveWindow(m_rahmen);
            if (mal == 0)
                erstesMal = fokusIn(seite);
            else
                EXPECT_EQ(fokusIn(seite), erstesMal);
            druecke(form(seite)->findChild<QWidget *>(QStringLiteral("cmdExit")));
        }
    }
    druecke(form("frmBetreuungA")->findChild<QWidget *>(QStringLiteral("cmdExit")));
    ASSERT_TRUE(hm->istSichtbar());
    QApplication::setActiveWindow(m_rahmen);
    EXPECT_EQ(fokusIn("frmHauptmenü"), "cmdBetreuungBearbeiten");
}

namespace {
// Pixels that the focus changes, and whether each stands out from the background.
struct Fokusbild { int geaendert = 0; int kontrastarm = 0; };

Fokusbild vergleiche(QWidget *w, QWidget *flaeche, const QColor &hintergrund)
{
    w->window()->show();
    QApplication::setActiveWindow(w->window());
    w->clearFocus();
    const QImage ohne = flaeche->grab().toImage();
    w->setFocus();
    EXPECT_TRUE(w->hasFocus());
    const QImage mit = flaeche->grab().toImage();
    Fokusbild b;
    for (int y = 0; y < mit.height(); ++y)
        for (int x = 0; x < mit.width(); ++x)
            if (mit.pixel(x, y) != ohne.pixel(x, y)) {
                ++b.geaendert;
                if (qAbs(qGray(mit.pixel(x, y)) - qGray(hintergrund.rgb())) < 100)
                    ++b.kontrastarm;
            }
    return b;
}
} // namespace

TEST(Fokus, IstAufFarbigenKnoepfenUndInLeerenListenDeutlichZuSehen)
{
    for (const QColor farbe : {QColor(0x63, 0x63, 0xCC), QColor(0xCC, 0x42, 0x42), QColor(0xFF, 0xFF, 0xC0),
                               QColor(0x00, 0x00, 0x4A), QColor(Qt::white)}) {
        QWidget fenster;
        FarbButton knopf(QStringLiteral("Klienten hinzufügen"), farbe, &fenster);
        knopf.setGeometry(10, 10, 81, 41);
        const Fokusbild b = vergleiche(&knopf, &knopf, farbe);
        // A dotted frame around the caption: half of its 2 * (74 + 34) pixels.
        EXPECT_GE(b.geaendert, 100) << farbe.name().toStdString();
        EXPECT_EQ(b.kontrastarm, 0) << farbe.name().toStdString();
    }

    QWidget fenster;
    fenster.resize(400, 200);
    Listenansicht liste(&fenster, QStringLiteral("lvwKlienten"), QRect(10, 10, 300, 150),
                        {{QStringLiteral("kernID"), 700}, {QStringLiteral("Nachname"), 1400}});
    const Fokusbild b = vergleiche(&liste, liste.viewport(), liste.palette().color(QPalette::Base));
    EXPECT_GE(b.geaendert, 200);
    EXPECT_EQ(b.kontrastarm, 0);
}

// --- The end of a desktop session ---

class Sitzungsende : public Hauptmenuetest {
protected:
    void schliesseDurchBenutzer()
    {
        QCloseEvent e;
        QSpontaneKeyEvent::setSpontaneous(&e);
        qApp->notify(m_rahmen, &e);
    }
};

TEST_F(Sitzungsende, AbgebrochenesAbmeldenLaesstDenSchliessbefehlAbgelehnt)
{
    starte();
    QSignalSpy ende(m_rahmen, &MDIfrm::beendet);
    // The session manager asks the program to save before a logout, which another program
    // then cancels: the session goes on.
    auto *sitzung = qApp->findChild<QSessionManager *>();
    ASSERT_NE(sitzung, nullptr);
    emit qApp->commitDataRequest(*sitzung);
    schliesseDurchBenutzer();
    EXPECT_TRUE(m_rahmen->isVisible());
    EXPECT_EQ(meldungstest::texte(), QStringList{QStringLiteral("Bitte die Schaltfläche <Exit> zum Beenden klicken")});
    EXPECT_EQ(ende.count(), 0);

    // The session really ends: Qt closes every window from within the program.
    meldungstest::leere();
    QApplication::closeAllWindows();
    EXPECT_FALSE(m_rahmen->isVisible());
    EXPECT_TRUE(meldungstest::gezeigt().isEmpty());
    EXPECT_EQ(ende.count(), 1);
}

// --- Start-up ---

class Sperre : public Testumgebung {
protected:
    void TearDown() override
    {
        for (const auto &[name, wert] : m_umgebung)
            wert.isNull() ? qunsetenv(name) : qputenv(name, wert);
        Testumgebung::TearDown();
    }
    void setzeUmgebung(const char *name, const QString &wert)
    {
        m_umgebung.append({name, qgetenv(name)});
        qputenv(name, QFile::encodeName(wert));
    }

private:
    QList<std::pair<const char *, QByteArray>> m_umgebung;
};

TEST_F(Sperre, OhneOrdnerFuerDieSperreSagtDerStartWarum)
{
    // Where the lock file would go is a plain file: it cannot be made, and no other instance
    // runs.
    const QString datei = QDir(verzeichnis()).filePath(QStringLiteral("keinOrdner"));
    schreibeBytes(datei, "x");
    setzeUmgebung("XDG_RUNTIME_DIR", datei);
    setzeUmgebung("TMPDIR", datei);
    ASSERT_TRUE(instanzSperrPfad().startsWith(datei)) << instanzSperrPfad().toStdString();

    EXPECT_FALSE(Main(verzeichnis()));
    ASSERT_EQ(meldungstest::gezeigt().size(), 1) << meldungstest::texte().join(QLatin1Char('|')).toStdString();
    const Meldung &m = meldungstest::gezeigt().first();
    EXPECT_EQ(m.symbol, Symbol::Kritisch);
    EXPECT_EQ(m.titel, QStringLiteral("Pelnodra v1.0.22"));
    EXPECT_TRUE(m.text.contains(instanzSperrPfad())) << m.text.toStdString();
    EXPECT_FALSE(m.text.contains(QStringLiteral("schon eine Instanz")));
    EXPECT_FALSE(QDir(verzeichnis()).exists(QStringLiteral("Daten")));
}

// --- Language ---

TEST(Sprache, KalenderIstDeutschMitMontagAlsErstemTag)
{
    const QLocale vorher;
    const QString stilVorher = QApplication::style()->name();
    const QFont schriftVorher = QApplication::font();
    richteOberflaecheEin();
    QCalendarWidget kalender;
    EXPECT_EQ(kalender.firstDayOfWeek(), Qt::Monday);
    EXPECT_EQ(kalender.locale().standaloneMonthName(3), QStringLiteral("März"));
    EXPECT_EQ(kalender.locale().dayName(2), QStringLiteral("Dienstag"));
    QLocale::setDefault(vorher);
    QApplication::setStyle(QStyleFactory::create(stilVorher));
    QApplication::setFont(schriftVorher);
}
