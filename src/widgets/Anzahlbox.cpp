#include "Anzahlbox.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <utility>

#include "Eingabefilter.h"
#include "moHelferleinListen.h"

Anzahlbox::Anzahlbox(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    setMaxVisibleItems(20);
    begrenzeAufWin1252(lineEdit());
    // Keys sent to the edit field directly must pass the same rules.
    lineEdit()->installEventFilter(this);
}

void Anzahlbox::setzeText(const QString &text)
{
    const int i = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i >= 0)
        setCurrentIndex(i);
    setEditText(text);
    // A form fills its boxes after the first one has got the focus: its new text is selected
    // as if the box had been entered now.
    if (hasFocus())
        lineEdit()->selectAll();
}

bool Anzahlbox::behandleTaste(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Delete:
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        e->ignore(); // left to the window, the box does nothing with it
        return true;
    case Qt::Key_Backspace:
        vervollstaendige(QString(QChar(8)));
        return true;
    default:
        break;
    }
    const QString text = e->text();
    if (text.isEmpty() || !text.front().isPrint()
        || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false; // navigation, shortcuts, select all, paste
    vervollstaendige(text);
    return true;
}

void Anzahlbox::vervollstaendige(const QString &zeichen)
{
    for (QChar c : zeichen) {
        int key = c.unicode();
        vervollstaendigeCombo(this, key);
    }
}

void Anzahlbox::keyPressEvent(QKeyEvent *e)
{
    if (behandleTaste(e))
        return;
    QComboBox::keyPressEvent(e);
}

void Anzahlbox::focusInEvent(QFocusEvent *e)
{
    QComboBox::focusInEvent(e);
    // However the box is entered, the whole text is selected, so that typing starts a new
    // count: typing only ever completes what stands before the caret. A click places the
    // caret after this; the text is selected again once the click is done.
    lineEdit()->selectAll();
    m_klickWaehltAlles = e->reason() == Qt::MouseFocusReason;
}

void Anzahlbox::focusOutEvent(QFocusEvent *e)
{
    m_klickWaehltAlles = false;
    QComboBox::focusOutEvent(e);
}

void Anzahlbox::mousePressEvent(QMouseEvent *e)
{
    // The arrow opens the list; what was chosen there is selected on coming back.
    m_klickWaehltAlles = false;
    QComboBox::mousePressEvent(e);
}

void Anzahlbox::inputMethodEvent(QInputMethodEvent *e)
{
    // A character composed by the input method is typed like any other.
    if (!e->commitString().isEmpty())
        vervollstaendige(e->commitString());
    e->accept();
}

bool Anzahlbox::eventFilter(QObject *obj, QEvent *e)
{
    if (obj == lineEdit()) {
        if (e->type() == QEvent::MouseButtonRelease && std::exchange(m_klickWaehltAlles, false)) {
            lineEdit()->event(e);
            lineEdit()->selectAll();
            return true;
        }
        if (e->type() == QEvent::KeyPress)
            return behandleTaste(static_cast<QKeyEvent *>(e));
        if (e->type() == QEvent::InputMethod) {
            inputMethodEvent(static_cast<QInputMethodEvent *>(e));
            return true;
        }
    }
    return QComboBox::eventFilter(obj, e);
}
