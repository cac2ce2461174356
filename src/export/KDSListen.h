#pragma once
#include <QString>
#include <optional>

// KDS codes of the stored option texts, taken from the option-list registry. A text is
// looked up exactly as stored; nullopt when it is no entry of its list.
std::optional<int> betrListenCode(int feldNr, const QString &text);
std::optional<int> geschlechtCode(const QString &text);
// k.A., nein, ja in any capitalization.
std::optional<int> jaNeinCode(const QString &text);
// Group fields 1 (way of use) and 6 (risky use); "" counts as no answer.
std::optional<int> konsumartCode(const QString &text);
std::optional<int> riskanterKonsumCode(const QString &text);
// The leading numbers of the dependence and eating-disorder lists of group field 4.
bool istAbhaengigkeitsCode(int v);
bool istEssstoerungsCode(int v);
