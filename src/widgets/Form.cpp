#include "Form.h"

#include <QApplication>
#include <QAbstractSpinBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <optional>

#include "Rahmen.h"
#include "Twips.h"

namespace {
QHash<QString, std::function<Form *()>> &fabriken()
{
    static QHash<QString, std::function<Form *()>> f;
    return f;
}
QHash<QString, Form *> &instanzen()
{
    static QHash<QString, Form *> i;
    return i;
}
QPointer<Form> aktiv;
QPointer<Form> seite;
int schliessTiefe = 0;
QList<QPointer<Form>> anstehend; // activations waiting for the end of a closing

// A window closed through the window system runs the form's Exit logic instead.
class RahmenFenster : public QMdiSubWindow {
public:
    explicit RahmenFenster(Form *f) : m_form(f) {}

protected:
    void closeEvent(QCloseEvent *e) override
    {
        e->ignore();
        if (m_form && m_form->art() == Fensterart::DialogImRahmen)
            m_form->formSchliessenDurchBenutzer();
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
            if (m_form && m_form->art() == Fensterart::DialogImRahmen)
                m_form->formSchliessenDurchBenutzer();
            e->accept();
            return;
        }
        QMdiSubWindow::keyPressEvent(e);
    }

private:
    QPointer<Form> m_form;
};

class ModalFenster : public QDialog {
public:
    explicit ModalFenster(Form *f) : m_form(f) {}
    void reject() override
    {
        if (m_form)
            m_form->formSchliessenDurchBenutzer();
    }

protected:
    void closeEvent(QCloseEvent *e) override
    {
        e->ignore();
        reject();
    }

private:
    QPointer<Form> m_form;
};

// The window a widget belongs to for the user: the page or dialog inside the frame, or
// the window of its own.
QWidget *fensterVon(QWidget *w)
{
    for (QWidget *v = w; v; v = v->parentWidget())
        if (qobject_cast<QMdiSubWindow *>(v))
            return v;
    return w->window();
}

bool klicksVerwerfen = false;

// The one filter of the mouse for the whole program.
//
// A click that follows, within the double-click interval, a click into another window (or
// into a window that has been hidden since) is the second half of a double click whose
// first half closed or covered that window: it is no click at all for the window that now
// lies under the mouse. The press, its double click and its release are dropped.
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
                m_versteckt = true;
            break;
        default:
            break;
        }
        return false;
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
            const bool kurzDanach = m_zeit && e->timestamp() - *m_zeit < quint64(QApplication::doubleClickInterval());
            const bool fremd = kurzDanach && (!m_fenster || m_fenster != fenster || m_versteckt);
            // A further button pressed while one is dropped is dropped as well, and so is the
            // double click of a dropped press.
            m_verwerfen = fremd || (m_verwerfen && (e->buttons() != e->button() || e->type() == QEvent::MouseButtonDblClick));
            m_fenster = fenster;
            m_versteckt = false;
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
        if (f && f != aktiv && f->istSichtbar() && f->istAktiv())
            f->aktiviere();
    }

    QPointer<QWidget> m_fenster; // where the last press went
    bool m_versteckt = false;    // and that window has been hidden since
    std::optional<quint64> m_zeit;
    bool m_verwerfen = false;    // dropping a click until its release
    QPointer<QWidget> m_fokusVorher; // the focus before the last press
};

Mausfilter *mausfilter()
{
    static Mausfilter *filter = nullptr;
    if (!filter) {
        filter = new Mausfilter;
        qApp->installEventFilter(filter);
    }
    return filter;
}

class Zurueckholer : public QObject {
public:
    bool eventFilter(QObject *obj, QEvent *e) override
    {
        if (e->type() == QEvent::WindowStateChange) {
            auto *w = static_cast<QWidget *>(obj);
            if (w->isWindow() && (w->windowState() & Qt::WindowMinimized))
                // Not within the window manager's own change of state.
                QTimer::singleShot(0, w, [w] {
                    if (!(w->windowState() & Qt::WindowMinimized) || !w->isVisible())
                        return;
                    w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
                    w->raise();
                    w->activateWindow();
                });
        }
        return false;
    }
};

void aktiviereAnstehende()
{
    while (!anstehend.isEmpty()) {
        QPointer<Form> f = anstehend.takeFirst();
        if (f)
            f->aktiviere();
    }
}
} // namespace

Form::Form(const QString &name, Fensterart art, double breite, double hoehe)
    : m_art(art), m_breite(breite), m_hoehe(hoehe)
{
    setObjectName(name);
    setFixedSize(px(breite), px(hoehe));
}

Form::~Form()
{
    if (aktiv == this)
        aktiv = nullptr;
    if (seite == this)
        seite = nullptr;
    if (m_sub) {
        m_sub->setWidget(nullptr);
        delete m_sub;
    }
    if (m_dialog) {
        setParent(nullptr);
        delete m_dialog;
    }
}

void Form::erzeugeFenster()
{
    if (m_art == Fensterart::Modal) {
        if (m_dialog)
            return;
        m_dialog = new ModalFenster(this);
        m_dialog->setObjectName(objectName() + QStringLiteral(".fenster"));
        m_dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        m_dialog->setModal(true);
        auto *layout = new QVBoxLayout(m_dialog);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        layout->addWidget(this);
        m_dialog->setWindowTitle(m_titel);
        bleibtSichtbar(m_dialog);
        return;
    }
    if (m_sub)
        return;
    Rahmen *r = rahmen();
    Q_ASSERT_X(r, "Form::erzeugeFenster", "a window inside the frame needs the frame");
    mausfilter();
    m_sub = new RahmenFenster(this);
    m_sub->setObjectName(objectName() + QStringLiteral(".fenster"));
    m_sub->setAttribute(Qt::WA_DeleteOnClose, false);
    if (m_art == Fensterart::Seite)
        m_sub->setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    else
        m_sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_sub->setWidget(this);
    m_sub->setWindowTitle(m_titel);
    r->mdiBereich()->addSubWindow(m_sub);
    m_sub->adjustSize();
    m_sub->hide();
}

QWidget *Form::fenster() const
{
    if (m_dialog)
        return m_dialog;
    return m_sub;
}

void Form::zeige()
{
    erzeugeFenster();
    if (m_art == Fensterart::Modal) {
        if (m_dialog->isVisible())
            return;
        aktiviere();
        emit zustandGeaendert();
        m_dialog->exec();
        return;
    }
    m_sub->show();
    m_sub->raise();
    if (auto *area = m_sub->mdiArea())
        area->setActiveSubWindow(m_sub);
    // Before the activation, which may put the focus elsewhere itself.
    gibFokusZurueck();
    emit zustandGeaendert();
    aktiviere();
}

void Form::verstecke()
{
    merkeFokus();
    if (QWidget *w = fenster())
        w->hide();
    if (aktiv == this)
        aktiv = nullptr;
    emit zustandGeaendert();
    if (Rahmen *r = rahmen())
        r->aktualisiereMenues();
}

void Form::schliesse(Form *zurueck)
{
    ++schliessTiefe;
    if (m_dialog)
        m_dialog->done(0);
    else if (m_sub)
        m_sub->hide();
    if (aktiv == this)
        aktiv = nullptr;
    // A later opening starts at the first control, as the first opening did.
    m_fokus = nullptr;
    if (QWidget *w = focusWidget())
        w->clearFocus();
    formUnload();
    emit zustandGeaendert();
    if (Rahmen *r = rahmen())
        r->aktualisiereMenues();
    --schliessTiefe;
    if (zurueck) {
        zurueck->setzeAktiv(true);
        anstehend.removeAll(zurueck);
        if (schliessTiefe == 0)
            aktiviereAnstehende();
        zurueck->zeige();
        return;
    }
    if (schliessTiefe == 0)
        aktiviereAnstehende();
}

bool Form::istSichtbar() const
{
    QWidget *w = fenster();
    return w && w->isVisible();
}

void Form::setzeAktiv(bool enabled)
{
    erzeugeFenster();
    if (!enabled && istAktiv())
        merkeFokus();
    if (QWidget *w = fenster())
        w->setEnabled(enabled);
    if (enabled && istSichtbar())
        gibFokusZurueck();
    emit zustandGeaendert();
    if (Rahmen *r = rahmen())
        r->aktualisiereMenues();
}

bool Form::istAktiv() const
{
    QWidget *w = fenster();
    return !w || w->isEnabled();
}

void Form::aktiviere()
{
    aktiv = this;
    if (m_art == Fensterart::Seite)
        seite = this;
    if (m_sub && m_sub->mdiArea() && m_sub->mdiArea()->activeSubWindow() != m_sub && m_sub->isVisible())
        m_sub->mdiArea()->setActiveSubWindow(m_sub);
    if (Rahmen *r = rahmen())
        r->aktualisiereMenues();
    formActivate();
}

void Form::merkeFokus()
{
    if (QWidget *w = focusWidget())
        m_fokus = w;
}

void Form::gibFokusZurueck()
{
    if (m_fokus && m_fokus->isVisible() && m_fokus->isEnabled())
        m_fokus->setFocus(Qt::OtherFocusReason);
    m_fokus = nullptr;
}

void Form::fokussiere()
{
    if (QWidget *w = focusWidget(); w && w->isVisible() && w->isEnabled())
        w->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

double Form::top() const
{
    QWidget *w = fenster();
    return w ? twips(w->pos().y()) : 0;
}

double Form::left() const
{
    QWidget *w = fenster();
    return w ? twips(w->pos().x()) : 0;
}

void Form::setzeTop(double t)
{
    erzeugeFenster();
    QWidget *w = fenster();
    w->move(w->pos().x(), px(t));
}

void Form::setzeLeft(double l)
{
    erzeugeFenster();
    QWidget *w = fenster();
    w->move(px(l), w->pos().y());
}

double Form::breite() const
{
    QWidget *w = fenster();
    return twips(w ? w->frameGeometry().width() : width());
}

double Form::hoehe() const
{
    QWidget *w = fenster();
    return twips(w ? w->frameGeometry().height() : height());
}

void Form::setzeTitel(const QString &titel)
{
    m_titel = titel;
    if (QWidget *w = fenster())
        w->setWindowTitle(titel);
}

QString Form::titel() const
{
    return m_titel;
}

void verwirfKlicksNachFensterwechsel(bool ein)
{
    mausfilter();
    klicksVerwerfen = ein;
}

void bleibtSichtbar(QWidget *fenster)
{
    static Zurueckholer zurueckholer;
    fenster->installEventFilter(&zurueckholer);
}

// Registry

void Formregister::registriere(const QString &name, std::function<Form *()> fabrik)
{
    fabriken().insert(name, std::move(fabrik));
}

bool Formregister::istRegistriert(const QString &name)
{
    return fabriken().contains(name);
}

QStringList Formregister::namen()
{
    return fabriken().keys();
}

Form *Formregister::form(const QString &name)
{
    if (Form *f = instanzen().value(name))
        return f;
    auto it = fabriken().constFind(name);
    if (it == fabriken().constEnd())
        return nullptr;
    Form *f = (*it)();
    instanzen().insert(name, f);
    return f;
}

Form *Formregister::vorhanden(const QString &name)
{
    return instanzen().value(name);
}

void Formregister::leere()
{
    const auto alle = instanzen().values();
    instanzen().clear();
    anstehend.clear();
    for (Form *f : alle)
        delete f;
    aktiv = nullptr;
    seite = nullptr;
}

Form *Navigation::aktivesForm() { return aktiv; }
Form *Navigation::aktuelleSeite() { return seite; }

void Navigation::aktiviereNachSchliessen(Form *f)
{
    if (schliessTiefe > 0) {
        if (!anstehend.contains(f))
            anstehend.append(f);
        return;
    }
    f->aktiviere();
}
