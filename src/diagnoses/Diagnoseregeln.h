#pragma once
#include <QString>
#include <QStringList>

// Rules of the diagnosis windows that need no window.

// Whether box 1 to 12 of the further diagnoses accepts the text. Boxes 1-8 take "", "##",
// "##.#" or "##.##"; boxes 9-12 the same after one leading character. "#" is an ASCII digit;
// the leading character is any one Windows-1252 can store except the field separator, ";"
// (the export writes the field as it stands into a ";"-separated line) and control characters.
bool istAndereDiagnoseErlaubt(int box, const QString &text);

// The text of a problem-area answer as stored in group field k (1 to 7): blanks trimmed,
// "keine Angaben" in field 1 and "k.A." in the others stored as "", field 4 as its leading
// number ("ja" and "nein" stay as they are).
QString reduziereAntwort(int k, const QString &text);

// Which entry of a field-4 list shows the stored value s: the first entry that begins with
// a digit and whose leading number equals the number s begins with; -1 when s begins with
// no number or no entry has it.
int sucheICDEintrag(const QStringList &eintraege, const QString &s);
