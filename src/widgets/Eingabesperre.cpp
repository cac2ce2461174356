#include "Eingabesperre.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSet>
#include <QTimer>
#include <QWindow>
#include <optional>
#include <QtGui/qguiapplication_platform.h>
#include <qpa/qwindowsysteminterface_p.h>
#include <xcb/xcb.h>

// Qt offers no public way to discard queued input (ExcludeUserInputEvents only defers it), and
// a filter on the application would come too late: Qt counts a press for its double clicks
// before any filter sees it, so that a dropped click and the next real one would make a double
// click. The window system's events are therefore taken where Qt takes them from the platform,
// before it makes anything of them.
//
// On X the platform reads the display's events on a thread of its own, so a click made in the
// run's last moments may still be on its way: a marker sent to ourselves through the display
// comes back after every event the display had made before it, and the queue is drained until
// it is back.

namespace {
using Ereignis = QWindowSystemInterfacePrivate::WindowSystemEvent;

int tiefe = 0;

class Sperre : public QWindowSystemEventHandler, public QAbstractNativeEventFilter {
public:
    Sperre()
    {
        QWindowSystemInterfacePrivate::installWindowSystemEventHandler(this);
        if (QCoreApplication *app = QCoreApplication::instance())
            app->installNativeEventFilter(this);
    }

    bool sendEvent(Ereignis *e) override
    {
        if (verwirf(e))
            return true;
        return QWindowSystemEventHandler::sendEvent(e);
    }

    bool nativeEventFilter(const QByteArray &art, void *nachricht, qintptr *) override
    {
        if (art != "xcb_generic_event_t" || !m_markenAtom)
            return false;
        const auto *e = static_cast<const xcb_generic_event_t *>(nachricht);
        if ((e->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto *c = reinterpret_cast<const xcb_client_message_event_t *>(e);
        if (c->type != m_markenAtom)
            return false;
        m_zurueck = c->data.data32[0];
        return true;
    }

    void leere()
    {
        const bool vorher = m_leeren;
        m_leeren = true;
        if (const auto marke = sendeMarke()) {
            // A timer wakes the wait should the marker not come back (a display gone).
            QTimer wecker;
            wecker.start(20);
            QElapsedTimer uhr;
            uhr.start();
            // Markers come back in the order sent; a drain nested in this one sends a later one.
            while (m_zurueck < *marke && uhr.elapsed() < 2000)
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        m_leeren = vorher;
    }

private:
    bool verwirf(Ereignis *e)
    {
        if (!(e->type & QWindowSystemInterfacePrivate::UserInputEvent))
            return false;
        switch (e->type) {
        case QWindowSystemInterfacePrivate::Mouse:
            return verwirfMaus(static_cast<QWindowSystemInterfacePrivate::MouseEvent *>(e));
        case QWindowSystemInterfacePrivate::Key:
            return verwirfTaste(static_cast<QWindowSystemInterfacePrivate::KeyEvent *>(e));
        case QWindowSystemInterfacePrivate::Enter:
        case QWindowSystemInterfacePrivate::Leave:
        case QWindowSystemInterfacePrivate::FileOpen:
            return false;
        case QWindowSystemInterfacePrivate::Wheel:
            // Turned with a dropped button held, it would scroll under a press never made.
            return m_leeren || m_knoepfe;
        default:
            // The close request, touch, tablet, context menu and gestures.
            return m_leeren;
        }
    }

    // Every pointer event while a dropped button is held belongs to the dropped press.
    bool verwirfMaus(const QWindowSystemInterfacePrivate::MouseEvent *m)
    {
        const bool druck = m->buttonType == QEvent::MouseButtonPress
                           || m->buttonType == QEvent::NonClientAreaMouseButtonPress;
        const bool loslassen = m->buttonType == QEvent::MouseButtonRelease
                               || m->buttonType == QEvent::NonClientAreaMouseButtonRelease;
        if (!m_leeren && !m_knoepfe)
            return false;
        if (druck)
            m_knoepfe |= m->button;
        else if (loslassen)
            m_knoepfe &= ~Qt::MouseButtons(m->button);
        else if (!m_leeren)
            m_knoepfe &= m->buttons; // a release that went astray
        return true;
    }

    bool verwirfTaste(const QWindowSystemInterfacePrivate::KeyEvent *k)
    {
        const quint32 taste = k->nativeScanCode ? k->nativeScanCode : quint32(k->key);
        const bool gehalten = m_tasten.contains(taste);
        if (!m_leeren && !gehalten)
            return false;
        if (k->keyType == QEvent::KeyRelease)
            m_tasten.remove(taste);
        else
            m_tasten.insert(taste);
        return true;
    }

    // The number of the marker sent, when the display takes one.
    std::optional<quint32> sendeMarke()
    {
        auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        xcb_connection_t *verbindung = x11 ? x11->connection() : nullptr;
        if (!verbindung)
            return std::nullopt;
        xcb_window_t fenster = 0;
        for (QWindow *w : QGuiApplication::topLevelWindows())
            if (w->handle()) {
                fenster = xcb_window_t(w->winId());
                break;
            }
        if (!fenster)
            return std::nullopt;
        if (!m_markenAtom) {
            static const char name[] = "_PELNODRA_EINGABEMARKE";
            xcb_intern_atom_reply_t *antwort = xcb_intern_atom_reply(
                verbindung, xcb_intern_atom(verbindung, false, sizeof name - 1, name), nullptr);
            if (!antwort)
                return std::nullopt;
            m_markenAtom = antwort->atom;
            free(antwort);
        }
        xcb_client_message_event_t marke{};
        marke.response_type = XCB_CLIENT_MESSAGE;
        marke.format = 32;
        marke.window = fenster;
        marke.type = m_markenAtom;
        marke.data.data32[0] = ++m_gesendet;
        xcb_send_event(verbindung, false, fenster, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&marke));
        xcb_flush(verbindung);
        return m_gesendet;
    }

    bool m_leeren = false;       // dropping every input
    Qt::MouseButtons m_knoepfe;  // dropped and still held
    QSet<quint32> m_tasten;      // dropped and still held
    xcb_atom_t m_markenAtom = 0;
    quint32 m_gesendet = 0;
    quint32 m_zurueck = 0;
};

// Lives as long as the process: the platform may hand it events until the very end.
Sperre &sperre()
{
    static Sperre *s = new Sperre;
    return *s;
}
} // namespace

Laufstrecke::Laufstrecke()
{
    sperre();
    ++tiefe;
}

Laufstrecke::~Laufstrecke()
{
    if (tiefe == 1)
        sperre().leere();
    --tiefe;
}

bool laeuftLauf()
{
    return tiefe > 0;
}

void verwirfEingabenDesLaufs()
{
    if (tiefe > 0)
        sperre().leere();
}
