/*
 * Wraps each form, on first need, in the window that holds it: a modal QDialog outside the frame,
 * or a QMdiSubWindow inside the frame's MDI area. zeige, verstecke and schliesse move the form
 * between shown, hidden and closed, and keep two file-wide pointers current: the form activated
 * last and the current page. While any schliesse runs, schliessTiefe is above zero, and
 * activations requested through Navigation wait in anstehend until the outermost closing ends.
 * Closing through the window system or Esc never closes the window itself; it goes to
 * formSchliessenDurchBenutzer. Formregister builds each form once from its registered factory and
 * keeps it until leere.
 */
#include "Form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QVBoxLayout>

#include "Mausfilter.h"
#include "Rahmen.h"
#include "Twips.h"

namespace {
// Function-local statics are constructed on first use, so a registration made during another
// file's static initialisation still finds the hash built.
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
// Nesting depth of running schliesse calls; activations are deferred while it is above zero.
int schliessTiefe = 0;
QList<QPointer<Form>> anstehend; // activations waiting for the end of a closing

// A window closed through the window system runs the form's Exit logic instead.
class RahmenFenster : public QMdiSubWindow {
public:
    explicit RahmenFenster(Form *f) : m_form(f) {}

protected:
    void closeEvent(QCloseEvent *e) override
    {
        // Ignored, so the sub window never closes on its own: only a dialog inside the frame
        // passes the request on to its form, and a page ignores it.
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
    // Qt takes a hidden window's buttons out of the frame's menu bar, where only a maximised
    // one puts them, and marks the frame unmodified anew: that sets the frame's caption again,
    // and under X11 each caption set leaves a record in Xlib that stays for thousands of
    // requests, so the program grew a little with every page it closed.
    void hideEvent(QHideEvent *e) override
    {
        if (isMaximized())
            QMdiSubWindow::hideEvent(e);
    }

private:
    QPointer<Form> m_form;
};

class ModalFenster : public QDialog {
public:
    explicit ModalFenster(Form *f) : m_form(f) {}
    // Esc in a QDialog lands here; the dialog stays open and the form decides, closing it only
    // through schliesse's done(0).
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

class Zurueckholer : public QObject {
public:
    bool eventFilter(QObject *obj, QEvent *e) override
    {
        // The restore is posted with w as context, so it is dropped if w is deleted first, and it
        // checks again that w is still minimised and still visible.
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
    // Checks for emptiness on every pass, so an activation that queues another one is run in the
    // same loop.
    while (!anstehend.isEmpty()) {
        QPointer<Form> f = anstehend.takeFirst();
        if (f)
            f->aktiviere();
    }
}
} // namespace

// The form's own size is fixed to the client area, converted from twips to pixels.
Form::Form(const QString &name, Fensterart art, double breite, double hoehe)
    : m_art(art), m_breite(breite), m_hoehe(hoehe)
{
    setObjectName(name);
    setFixedSize(px(breite), px(hoehe));
}

Form::~Form()
{
    // Cleared here because the QPointers only become null later, in QObject's destructor.
    if (aktiv == this)
        aktiv = nullptr;
    if (seite == this)
        seite = nullptr;
    // The sub window and the dialog would delete their child, this form, with them; detaching it
    // first keeps it from being deleted a second time.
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
    // A fixed-size layout makes the dialog exactly as large as the form's fixed size.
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
        // Its size from the start, so that it can be placed before it is first shown.
        m_dialog->adjustSize();
        bleibtSichtbar(m_dialog);
        return;
    }
    if (m_sub)
        return;
    Rahmen *r = rahmen();
    Q_ASSERT_X(r, "Form::erzeugeFenster", "a window inside the frame needs the frame");
    installiereMausfilter();
    m_sub = new RahmenFenster(this);
    m_sub->setObjectName(objectName() + QStringLiteral(".fenster"));
    // The sub window outlives each closing, as the form does.
    m_sub->setAttribute(Qt::WA_DeleteOnClose, false);
    if (m_art == Fensterart::Seite)
        m_sub->setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    else
        m_sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_sub->setWidget(this);
    m_sub->setWindowTitle(m_titel);
    r->mdiBereich()->addSubWindow(m_sub);
    m_sub->adjustSize();
    // Stays hidden until zeige shows it.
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
    // exec blocks until the dialog closes, so the activation and the signal come before it; an
    // already open dialog is not entered twice.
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
    // Taken before hiding, since Qt moves the focus off a hidden window.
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
    // Activations that formUnload or the hiding cause are queued, not run in the middle of the
    // close.
    ++schliessTiefe;
    // done(0) ends the exec that zeige entered for a modal form.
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
    // zurueck is taken out of the queue because its own zeige activates it. Other pending
    // activations run first, so zurueck ends up the active form. A modal zurueck blocks here in
    // its exec.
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
    // The window is created first, so enabling or disabling holds even before the first show.
    erzeugeFenster();
    // The focus is only remembered while the window is still enabled: once it is disabled, Qt has
    // already moved the focus away.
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
    // A form with no window yet counts as enabled.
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
    // The remembered control is used once; a hidden or disabled one is skipped, leaving the focus
    // where Qt put it.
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
    // 0 until the window exists.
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
    // erzeugeFenster guarantees w here: a dialog for a modal form, otherwise the sub window, which
    // needs the frame.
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
    // Before the window exists, this is the form's own client size rather than the outer size.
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

void bleibtSichtbar(QWidget *fenster)
{
    // A single shared filter serves every window passed in.
    static Zurueckholer zurueckholer;
    fenster->installEventFilter(&zurueckholer);
}

// Registry

void Formregister::registriere(const QString &name, std::function<Form *()> fabrik)
{
    // A second registration under the same name replaces the factory; an instance already created
    // stays.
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
    // Found instances are returned; otherwise the factory runs once and its result is cached.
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
    // Copied and cleared before deleting, so destructors that reach the registry or the queue find
    // them empty.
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
    // Queued once per form, in the order first requested.
    if (schliessTiefe > 0) {
        if (!anstehend.contains(f))
            anstehend.append(f);
        return;
    }
    f->aktiviere();
}
