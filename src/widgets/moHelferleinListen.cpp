/*
 * Helpers for editable combo boxes: type-ahead that completes the typed text from the list's
 * entries, and a check before saving that the text is one of the entries, marked by a red
 * background while its message shows.
 */
#include "moHelferleinListen.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPalette>

#include "core/Meldung.h"

namespace {
void setzeHintergrund(QComboBox *combo, const QColor &farbe)
{
    QPalette p = combo->palette();
    p.setColor(QPalette::Base, farbe);
    combo->setPalette(p);
}
} // namespace

void vervollstaendigeCombo(QComboBox *combo, int &keyAscii)
{
    QLineEdit *edit = combo->lineEdit();
    const QString text = combo->currentText();
    // Up to the caret, or to the start of a selection.
    const int caret = !edit ? int(text.size())
                      : edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    QString praefix = text.left(caret);
    // Backspace on an empty prefix leaves it empty; with text "Mei", caret 3 and key 'e' the
    // prefix becomes "Meie".
    if (keyAscii == 8)
        praefix.chop(1);
    else
        praefix.append(QChar(keyAscii));
    keyAscii = 0;
    // The first entry in list order that starts with the prefix, ignoring case, wins; with no
    // match the text stays as it was, though the key is still swallowed.
    for (int i = 0; i < combo->count(); ++i) {
        const QString eintrag = combo->itemText(i);
        if (eintrag.size() < praefix.size()
            || QStringView(eintrag).left(praefix.size()).compare(praefix, Qt::CaseInsensitive) != 0)
            continue;
        combo->setCurrentIndex(i);
        combo->setEditText(eintrag);
        if (edit) {
            edit->deselect();
            // The caret stays after the prefix, so the next key extends it rather than replacing
            // the completed rest.
            edit->setCursorPosition(int(praefix.size()));
        }
        return;
    }
}

bool pruefeCombo(QComboBox *combo)
{
    if (istInListe(combo))
        return true;
    setzeHintergrund(combo, QColor(0xFF, 0x00, 0x00));
    zeigeMeldung(QStringLiteral("Der Wert im markierten Feld ist falsch und muß vor dem Speichern "
                                "korrigiert werden."));
    // White is set after zeigeMeldung returns, whatever background the box had before.
    setzeHintergrund(combo, QColor(0xFF, 0xFF, 0xFF));
    return false;
}

bool istInListe(const QComboBox *combo)
{
    const QString text = combo->currentText();
    // Exact, case-sensitive comparison with each entry's text.
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i) == text)
            return true;
    return false;
}
