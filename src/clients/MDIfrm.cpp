#include "MDIfrm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QWindow>
#include <utility>

#include "core/Meldung.h"
#include "core/moMain.h"
#include "widgets/Form.h"
#include "widgets/Platzierung.h"
#include "widgets/Twips.h"

MDIfrm::MDIfrm()
{
    setObjectName(QStringLiteral("MDIfrm"));
    m_area = new QMdiArea(this);
    m_area->setObjectName(QStringLiteral("mdiBereich"));
    // Without its sunken edge the area holds a page within the frame's size allowances.
    m_area->setFrameShape(QFrame::NoFrame);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_area);
    menuBar()->setNativeMenuBar(false);
    // To bring a minimised frame back maximised, Qt has the window manager drop the maximised
    // state and set it again; the states it reports on the way (normal among them) are not
    // the user's doing, so only the state it settles in counts.
    m_maximierungUnterwegs.setSingleShot(true);
    m_maximierungUnterwegs.setInterval(500);
    connect(&m_maximierungUnterwegs, &QTimer::timeout, this, &MDIfrm::pruefeZustand);
    // The keys that open the menu bar reach whichever control has the focus.
    qApp->installEventFilter(this);
    // After the page has been placed, which may scroll it back to its start.
    connect(qApp, &QApplication::focusChanged, this, [this] {
        QTimer::singleShot(0, this, [this] { zeigeFokus(QApplication::focusWidget()); });
    });
}

// A page larger than the screen scrolls inside the frame: the control that gets the focus
// is scrolled into view.
void MDIfrm::zeigeFokus(QWidget *w)
{
    QWidget *sicht = m_area->viewport();
    if (!w || !sicht->isAncestorOf(w) || !w->isVisible())
        return;
    const QRect r(w->mapTo(sicht, QPoint(0, 0)), w->size());
    const QRect s = sicht->rect();
    const int rand = 8; // a little of what lies around it
    const auto verschiebung = [rand](int anfang, int ende, int sichtAnfang, int sichtEnde) {
        const bool passt = ende - anfang <= sichtEnde - sichtAnfang;
        if (anfang >= sichtAnfang && ende <= sichtEnde)
            return 0;
        if (!passt && anfang >= sichtAnfang && anfang <= sichtEnde - rand)
            return 0; // larger than the view, and its start is in view
        if (passt && ende > sichtEnde)
            return ende - sichtEnde + qMin(rand, anfang - (ende - sichtEnde) - sichtAnfang);
        return anfang - sichtAnfang - rand; // its start, and a little before it
    };
    if (const int dx = verschiebung(r.left(), r.right(), s.left(), s.right()))
        m_area->horizontalScrollBar()->setValue(m_area->horizontalScrollBar()->value() + dx);
    if (const int dy = verschiebung(r.top(), r.bottom(), s.top(), s.bottom()))
        m_area->verticalScrollBar()->setValue(m_area->verticalScrollBar()->value() + dy);
}

void MDIfrm::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    if (!m_geladen) {
        m_geladen = true;
        if (QWindow *w = windowHandle())
            w->installEventFilter(this);
        formLoad();
    }
}

bool MDIfrm::eventFilter(QObject *o, QEvent *e)
{
    if (oeffnetMenueleiste(o, e))
        return true;
    if (o != windowHandle())
        return QMainWindow::eventFilter(o, e);
    // A placement before the window manager had framed the window missed its decorations.
    // They become known some time after mapping: place it again then, so that the stored
    // outer position and size hold exactly. Moves by the user leave the decorations as
    // they are and pass.
    const QEvent::Type art = e->type();
    if (art == QEvent::WindowStateChange && o == windowHandle() && e->spontaneous())
        m_gemeldet = windowHandle()->windowStates();
    if ((art == QEvent::Expose || art == QEvent::Move || art == QEvent::Resize)
        && o == windowHandle() && windowHandle()->isExposed() && zustand() == Qt::WindowNoState
        && !m_maximierungUnterwegs.isActive() && rand() != m_randBeimPlatzieren)
        if (Form *seite = Navigation::aktuelleSeite())
            positioniereForm(seite);
    return QMainWindow::eventFilter(o, e);
}

// The decorations as the window system reports them now; Qt's cached frame geometry of the
// widget can lag behind while the window manager frames the window.
QMargins MDIfrm::rand() const
{
    const QWindow *w = windowHandle();
    const QMargins r = w ? w->frameMargins() : QMargins();
    // A frame still being built can give negative sizes: not known yet.
    if (r.left() < 0 || r.top() < 0 || r.right() < 0 || r.bottom() < 0)
        return {};
    return r;
}

QRect MDIfrm::aussen() const
{
    // A closed window has no decorations to ask for; its last frame geometry stands.
    const QWindow *w = windowHandle();
    return w && w->handle() ? geometry().marginsAdded(rand()) : frameGeometry();
}

void MDIfrm::formLoad()
{
    setWindowTitle(programmTitel);
    setzeBreite(bildschirmBreite());
    setzeHoehe(bildschirmHoehe());
    zeigeHauptmenue();
}

void MDIfrm::zeigeHauptmenue()
{
    if (Form *f = Formregister::form(QStringLiteral("frmHauptmenü")))
        f->zeige();
}

// F10, and Alt pressed and released with nothing between, open the menu bar as the
// desktop of the program's users does.
bool MDIfrm::oeffnetMenueleiste(QObject *o, QEvent *e)
{
    const QEvent::Type art = e->type();
    if (art != QEvent::KeyPress && art != QEvent::KeyRelease && art != QEvent::MouseButtonPress
        && art != QEvent::Wheel && art != QEvent::WindowDeactivate)
        return false;
    if (!o->isWidgetType() || static_cast<QWidget *>(o)->window() != this)
        return false;
    switch (art) {
    case QEvent::KeyPress: {
        const auto *k = static_cast<QKeyEvent *>(e);
        const Qt::KeyboardModifiers andere = k->modifiers() & ~(Qt::AltModifier | Qt::KeypadModifier);
        if (k->key() == Qt::Key_Alt) {
            m_nurAlt = m_nurAlt || (!k->isAutoRepeat() && andere == Qt::NoModifier);
            return false;
        }
        m_nurAlt = false;
        if (k->key() == Qt::Key_F10 && k->modifiers() == Qt::NoModifier)
            return oeffneMenueleiste();
        return false;
    }
    case QEvent::KeyRelease:
        if (static_cast<QKeyEvent *>(e)->key() == Qt::Key_Alt && std::exchange(m_nurAlt, false))
            return oeffneMenueleiste();
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::WindowDeactivate:
        m_nurAlt = false;
        return false;
    default:
        return false;
    }
}

bool MDIfrm::oeffneMenueleiste()
{
    if (!isEnabled() || QApplication::activePopupWidget())
        return false;
    for (QAction *a : menuBar()->actions())
        if (a->isVisible() && a->isEnabled() && a->menu()) {
            menuBar()->setActiveAction(a);
            return true;
        }
    return false;
}

void MDIfrm::aufraeumen()
{
    m_endet = true;
    hide();
    close();
}

void MDIfrm::closeEvent(QCloseEvent *e)
{
    // Only the user's own close command is refused. The program's end passes, and so does
    // the end of the desktop session, which closes the windows from within the program
    // (a logout that is cancelled closes nothing).
    if (m_endet || !e->spontaneous()) {
        e->accept();
        // A hidden window's close does not end the event loop by itself.
        emit beendet();
        return;
    }
    e->ignore();
    zeigeMeldung(QStringLiteral("Bitte die Schaltfläche <Exit> zum Beenden klicken"));
}

void MDIfrm::changeEvent(QEvent *e)
{
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange && !(e->spontaneous() && m_maximierungUnterwegs.isActive()))
        pruefeZustand();
}

// A minimised window gets no resize, so the changes of state stand in for the resize.
void MDIfrm::pruefeZustand()
{
    const Qt::WindowState neu = zustand();
    if (neu == m_zustand)
        return;
    m_zustand = neu;
    if (warMaximiert) {
        warMaximiert = false;
        if (Form *seite = Navigation::aktuelleSeite())
            positioniereForm(seite);
    } else if (neu == Qt::WindowMaximized) {
        warMaximiert = true;
    }
}

double MDIfrm::top() const { return twips(aussen().top()); }
double MDIfrm::left() const { return twips(aussen().left()); }
double MDIfrm::breite() const { return twips(aussen().width()); }
double MDIfrm::hoehe() const { return twips(aussen().height()); }

// Positions and sizes are the outer ones; the window itself lies inside the decorations.
void MDIfrm::setzeTop(double t)
{
    const QMargins r = m_randBeimPlatzieren = rand();
    QRect g = geometry();
    g.moveTop(px(t) + r.top());
    setGeometry(g);
}

void MDIfrm::setzeLeft(double l)
{
    const QMargins r = m_randBeimPlatzieren = rand();
    QRect g = geometry();
    g.moveLeft(px(l) + r.left());
    setGeometry(g);
}

void MDIfrm::setzeBreite(double b)
{
    const QMargins r = m_randBeimPlatzieren = rand();
    resize(qMax(1, px(b) - r.left() - r.right()), height());
}

void MDIfrm::setzeHoehe(double h)
{
    const QMargins r = m_randBeimPlatzieren = rand();
    resize(width(), qMax(1, px(h) - r.top() - r.bottom()));
}

Qt::WindowState MDIfrm::zustand() const
{
    const Qt::WindowStates s = windowState();
    if (s & Qt::WindowMinimized)
        return Qt::WindowMinimized;
    if (s & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return Qt::WindowMaximized;
    return Qt::WindowNoState;
}

void MDIfrm::setzeZustand(Qt::WindowState z)
{
    if (z == Qt::WindowMaximized && m_gemeldet != Qt::WindowMaximized)
        m_maximierungUnterwegs.start();
    setWindowState(z);
}

static QScreen *bildschirmVon(const QWidget *w)
{
    QScreen *s = w->screen();
    return s ? s : QGuiApplication::primaryScreen();
}

// What panels leave of the screen: a frame larger than that would reach under them.
double MDIfrm::bildschirmBreite() const { return twips(bildschirmVon(this)->availableGeometry().width()); }
double MDIfrm::bildschirmHoehe() const { return twips(bildschirmVon(this)->availableGeometry().height()); }

double MDIfrm::zugabeBreite() const
{
    const QMargins r = rand();
    return twips(r.left() + r.right());
}

// The menu bar's height is asked for directly: the layout takes a new set of menus only later.
double MDIfrm::zugabeHoehe() const
{
    const QMargins r = rand();
    const QMenuBar *leiste = menuBar();
    const int menues = leiste->actions().isEmpty() ? 0 : leiste->heightForWidth(width());
    return twips(r.top() + r.bottom() + menues);
}

void MDIfrm::aktualisiereMenues()
{
    QMenuBar *leiste = menuBar();
    leiste->clear();
    Form *seite = Navigation::aktuelleSeite();
    if (!seite || !seite->istSichtbar())
        return;
    const bool nutzbar = seite->istAktiv();
    for (QMenu *m : seite->menues()) {
        leiste->addMenu(m);
        m->menuAction()->setEnabled(nutzbar);
    }
}
