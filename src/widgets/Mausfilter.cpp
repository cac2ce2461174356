#include "Mausfilter.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <optional>

#include "Form.h"

namespace {
// The window a widget belongs to for the user: the page or dialog inside the frame, or
// the window of its own. A popup (menu, drop-down list, calendar) is one of its own even
// where its parent lies inside the frame: its closing changes what lies under the mouse.
QWidget *fensterVon(QWidget *w)
{
    for (QWidget *v = w; v; v = v->parentWidget())
        if (qobject_cast<QMdiSubWindow *>(v) || v->isWindow())
            return v;
    return w;
}

bool istPopup(const QWidget *fenster) { return fenster->windowType() == Qt::Popup; }

bool klicksVerwerfen = false;

// How long after a click a click still belongs to it. Qt's interval (400 ms unless the
// desktop sets one) is shorter than many users click who come from other systems, where
// half a second is common; a longer interval set on this desktop holds as it is.
quint64 geschuetzteZeit()
{
    return quint64(qMax(500, QApplication::doubleClickInterval()));
}

// The one filter of the mouse for the whole program.
//
// A click that follows, within the protected interval, a click into another window (or into
// a window that has been hidden since, or whose content that click changed) is the second
// half of a double click whose first half closed or covered that window: it is no click at
// all for the window that now lies under the mouse. The press, its double click and its
// release are dropped, and so is the rest of the burst: every further press within the
// interval of the one before.
//
// A click into a window inside the frame that is not the active one brings it to the
// front: that is one of the moments at which its activation runs.
//
// The wheel over a list box or date field that has not the focus scrolls the page instead:
// turned while scrolling a page, it would change the answer under the pointer unseen.
class Mausfilter : public QObject {
public:
    bool eventFilter(QObject *obj, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
            // Qt gives the focus to the control clicked before a filter sees the click: where
            // it was is taken from the window system's event, which comes first.
            if (obj->isWindowType() && e->type() != QEvent::MouseMove && e->type() != QEvent::MouseButtonRelease)
                m_fokusVorher = QApplication::focusWidget();
            if (obj->isWidgetType() && e->spontaneous()
                && verwirf(static_cast<QWidget *>(obj), static_cast<QMouseEvent *>(e))) {
                if (QWidget *jetzt = QApplication::focusWidget(); jetzt != m_fokusVorher) {
                    if (m_fokusVorher && m_fokusVorher->isVisible())
                        m_fokusVorher->setFocus(Qt::OtherFocusReason);
                    else if (jetzt)
                        jetzt->clearFocus();
                }
                return true;
            }
            if (e->type() == QEvent::MouseButtonPress && obj->isWidgetType())
                aktiviereFenster(static_cast<QWidget *>(obj));
            break;
        case QEvent::Polish:
            // Qt gives such a field the focus when the wheel turns over it, before any filter
            // could tell that it had none.
            if (obj->isWidgetType() && istRadfeld(static_cast<QWidget *>(obj))
                && static_cast<QWidget *>(obj)->focusPolicy() == Qt::WheelFocus)
                static_cast<QWidget *>(obj)->setFocusPolicy(Qt::StrongFocus);
            break;
        case QEvent::Wheel:
            if (obj->isWidgetType()) {
                auto *w = static_cast<QWidget *>(obj);
                // A page greyed behind a dialog inside the frame does not scroll: the dialog
                // would scroll away with it.
                auto *seite = qobject_cast<QMdiSubWindow *>(fensterVon(w));
                if (seite && !seite->isEnabled())
                    return true;
                if (gibtRadWeiter(w)) {
                    e->ignore(); // handled, not accepted: Qt offers it to the parent next
                    return true;
                }
            }
            break;
        case QEvent::Hide:
            if (obj == m_fenster)
                m_gewechselt = true;
            break;
        default:
            break;
        }
        return false;
    }

    void neuerInhalt(QWidget *w)
    {
        if (m_fenster && m_fenster == fensterVon(w))
            m_gewechselt = true;
    }

private:
    static bool istRadfeld(QWidget *w)
    {
        return qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w);
    }

    static bool gibtRadWeiter(QWidget *w)
    {
        for (QWidget *v = w; v && !v->isWindow(); v = v->parentWidget())
            if (istRadfeld(v))
                return !v->hasFocus() && !v->isAncestorOf(QApplication::focusWidget());
        return false;
    }

    bool verwirf(QWidget *w, QMouseEvent *e)
    {
        if (!klicksVerwerfen)
            return false;
        // The second press of a double click may come as the double click alone. A press that
        // a widget left to its parent, or the double click that follows a press, comes with
        // the same time: it has been decided on already.
        const bool druck = e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick;
        if (druck && m_zeit != e->timestamp()) {
            QWidget *fenster = fensterVon(w);
            const QPoint wo = e->globalPosition().toPoint();
            const auto imPopup = [&] {
                return istPopup(fenster) && fenster->rect().contains(fenster->mapFromGlobal(wo));
            };
            // A press beside an open popup closes it: it goes to what lies under the mouse.
            if (istPopup(fenster) && !imPopup())
                if (QWidget *darunter = QApplication::widgetAt(wo))
                    fenster = fensterVon(darunter);
            // A popup the user opened belongs to the window that opened it: a pick from it
            // is deliberate however soon it comes.
            const bool gewollt = imPopup();
            const bool kurzDanach = !gewollt && m_zeit && e->timestamp() - *m_zeit < geschuetzteZeit();
            const bool fremd = kurzDanach && (!m_fenster || m_fenster != fenster || m_gewechselt);
            // A further button pressed while one is dropped is dropped as well, and so is the
            // double click of a dropped press.
            m_verwerfen = fremd || (kurzDanach && m_salve)
                          || (m_verwerfen && (e->buttons() != e->button() || e->type() == QEvent::MouseButtonDblClick));
            m_salve = m_verwerfen;
            m_fenster = fenster;
            m_gewechselt = false;
            m_zeit = e->timestamp();
        }
        // No button is held any longer: a release went astray.
        if (e->type() == QEvent::MouseMove && e->buttons() == Qt::NoButton)
            m_verwerfen = false;
        if (!m_verwerfen)
            return false;
        if (e->type() == QEvent::MouseButtonRelease && e->buttons() == Qt::NoButton)
            m_verwerfen = false;
        return true;
    }

    void aktiviereFenster(QWidget *w)
    {
        auto *sub = qobject_cast<QMdiSubWindow *>(fensterVon(w));
        auto *f = sub ? qobject_cast<Form *>(sub->widget()) : nullptr;
        if (f && f != Navigation::aktivesForm() && f->istSichtbar() && f->istAktiv())
            f->aktiviere();
    }

    QPointer<QWidget> m_fenster; // where the last press went
    bool m_gewechselt = false;   // and that window has been hidden or changed since
    std::optional<quint64> m_zeit;
    bool m_verwerfen = false;    // dropping a click until its release
    bool m_salve = false;        // the last press was dropped: a burst goes on
    QPointer<QWidget> m_fokusVorher; // the focus before the last press
};

Mausfilter *filter = nullptr;

} // namespace

void installiereMausfilter()
{
    if (!filter) {
        filter = new Mausfilter;
        qApp->installEventFilter(filter);
    }
}

void verwirfKlicksNachFensterwechsel(bool ein)
{
    installiereMausfilter();
    klicksVerwerfen = ein;
}

void meldeNeuenInhalt(QWidget *fenster)
{
    if (filter && fenster)
        filter->neuerInhalt(fenster);
}
