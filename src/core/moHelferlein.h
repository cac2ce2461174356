#pragma once
#include <QDate>
#include <QString>
#include <optional>

class QComboBox;

bool vergleicheDatum(const QString &datum1, const QString &op, const QString &datum2);
// Null QDate for the empty text ("day zero").
QDate textZuDatum(const QString &text);
// A stored date: day and month with one or two digits, a four-digit year, joined by ".",
// and a real calendar day.
std::optional<QDate> leseGespeichertesDatum(const QString &text);
// Type-ahead for a key typed into an editable combo box; the key is always swallowed
// (keyAscii set to 0). keyAscii 8 is backspace.
void vervollstaendigeCombo(QComboBox *combo, int &keyAscii);
bool pruefeCombo(QComboBox *combo);
bool istInListe(const QComboBox *combo);
QString getVerzeichnis(const QString &pfad);
