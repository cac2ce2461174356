#pragma once
#include <QString>
#include <optional>

#include "core/Optionslisten.h"

// KDS codes of stored option texts, from the option-list registry. A text is looked up
// exactly as stored; std::nullopt when it is no entry of its list.
std::optional<int> listenCode(Liste liste, QStringView text);
// The list of the care-episode field nr.
std::optional<int> betrListenCode(int feldNr, QStringView text);
// The yes/no entries compared in any capitalization ("JA" is "ja").
std::optional<int> jaNeinCode(QStringView text);
// Whether v is the leading number of an entry other than "k.A." (group field 4).
bool istEintragsZahl(Liste liste, int v);
