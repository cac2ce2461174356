#pragma once
#include <QAbstractButton>
#include <QKeyEvent>

// Enter that no control of a dialog took (date fields and lists pass it on) presses the
// dialog's OK, as a default button does. True when the key was Enter.
inline bool drueckeOKMitEnter(QKeyEvent *e, QAbstractButton *ok)
{
    if ((e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) || (e->modifiers() & ~Qt::KeypadModifier))
        return false;
    e->accept();
    if (!e->isAutoRepeat())
        ok->click();
    return true;
}
