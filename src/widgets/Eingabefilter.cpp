/*
 * Filters text typed, pasted, dropped or composed into text boxes, dropping every character
 * win1252::kannKodieren refuses. Single-line boxes hook the filter onto textEdited and also turn
 * control characters into blanks. Mehrzeilenfeld filters in each input path (keys, input method,
 * mime data) and keeps line breaks.
 */
#include "Eingabefilter.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>

#include "core/Win1252.h"

namespace {
bool istZeilenumbruch(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator
        || c == QChar::ParagraphSeparator;
}

// Line and paragraph separators are not in the Other_Control category, so they are added
// explicitly.
bool istSteuerzeichen(QChar c)
{
    return c.category() == QChar::Other_Control || istZeilenumbruch(c);
}
} // namespace

// Example: "x\ry" becomes "x y". The result can be shorter than the input but never longer.
QString nurWin1252Einzeilig(const QString &text)
{
    QString ergebnis;
    ergebnis.reserve(text.size());
    for (QChar c : text) {
        if (istSteuerzeichen(c))
            ergebnis.append(QLatin1Char(' '));
        else if (win1252::kannKodieren(c))
            ergebnis.append(c);
    }
    return ergebnis;
}

QString nurWin1252Mehrzeilig(const QString &text)
{
    QString ergebnis;
    ergebnis.reserve(text.size());
    for (QChar c : text)
        if (istZeilenumbruch(c) || win1252::kannKodieren(c))
            ergebnis.append(c);
    return ergebnis;
}

void begrenzeAufWin1252(QLineEdit *box)
{
    // textEdited fires for the user's edits only, so a stored value loaded with setText()
    // is shown and kept as it is.
    QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString &text) {
        const QString gefiltert = nurWin1252Einzeilig(text);
        if (gefiltert == text)
            return;
        // The caret moves back by the number of characters dropped before it. Example: "a", a
        // refused character, then "b", with the caret at 2, puts the caret at 1.
        const int cursor = int(nurWin1252Einzeilig(text.left(box->cursorPosition())).size());
        box->setText(gefiltert);
        box->setCursorPosition(cursor);
    });
}

Mehrzeilenfeld::Mehrzeilenfeld(QWidget *parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
}

QString Mehrzeilenfeld::text() const
{
    // toPlainText() would turn a no-break space into a blank.
    QString t = document()->toRawText();
    // toRawText gives paragraph breaks as U+2029 and Shift+Enter as U+2028; both become "\n".
    for (QChar &c : t)
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = QLatin1Char('\n');
    return t;
}

void Mehrzeilenfeld::keyPressEvent(QKeyEvent *e)
{
    const QString text = e->text();
    const QString gefiltert = nurWin1252Mehrzeilig(text);
    // Enter's "\r" passes the filter unchanged, so Enter reaches QPlainTextEdit as usual. In a
    // read-only box the key is passed on unfiltered.
    if (gefiltert == text || isReadOnly()) {
        QPlainTextEdit::keyPressEvent(e);
        return;
    }
    // A key whose text is filtered away entirely is accepted and inserts nothing.
    if (!gefiltert.isEmpty())
        insertPlainText(gefiltert);
    e->accept();
}

void Mehrzeilenfeld::inputMethodEvent(QInputMethodEvent *e)
{
    const QString gefiltert = nurWin1252Mehrzeilig(e->commitString());
    if (gefiltert == e->commitString()) {
        QPlainTextEdit::inputMethodEvent(e);
        return;
    }
    // Only the committed text is filtered; the preedit text, attributes and replacement span stay
    // as they were.
    QInputMethodEvent ersatz(e->preeditString(), e->attributes());
    ersatz.setCommitString(gefiltert, e->replacementStart(), e->replacementLength());
    QPlainTextEdit::inputMethodEvent(&ersatz);
    e->setAccepted(ersatz.isAccepted());
}

void Mehrzeilenfeld::insertFromMimeData(const QMimeData *source)
{
    if (!source || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    // When the source has text, only its filtered plain text is inserted and any other formats are
    // left out.
    QMimeData gefiltert;
    gefiltert.setText(nurWin1252Mehrzeilig(source->text()));
    QPlainTextEdit::insertFromMimeData(&gefiltert);
}
