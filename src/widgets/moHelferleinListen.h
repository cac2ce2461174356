#pragma once

class QComboBox;

// Type-ahead for a key typed into an editable combo box; the key is always swallowed
// (keyAscii set to 0). keyAscii 8 is backspace.
void vervollstaendigeCombo(QComboBox *combo, int &keyAscii);
bool pruefeCombo(QComboBox *combo);
bool istInListe(const QComboBox *combo);
