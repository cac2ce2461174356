#pragma once
#include <QString>
#include <limits>
#include <optional>

#include "core/Optionslisten.h"

// The look-ups below answer in a plain int, KEIN_LISTENCODE for none: a std::optional<int>
// returned from another unit is stored byte by byte and read back whole, which stalls the
// caller on every one of a line's coded columns.
inline constexpr int KEIN_LISTENCODE = std::numeric_limits<int>::min();
int listenCodeRoh(Liste liste, QStringView text);
int betrListenCodeRoh(int feldNr, QStringView text);
int jaNeinCodeRoh(QStringView text);
inline std::optional<int> alsCode(int roh) { return roh == KEIN_LISTENCODE ? std::nullopt : std::optional<int>(roh); }

// KDS codes of stored option texts, from the option-list registry. A text is looked up
// exactly as stored; std::nullopt when it is no entry of its list.
inline std::optional<int> listenCode(Liste liste, QStringView text) { return alsCode(listenCodeRoh(liste, text)); }
// The list of the care-episode field nr.
inline std::optional<int> betrListenCode(int feldNr, QStringView text)
{
    return alsCode(betrListenCodeRoh(feldNr, text));
}
// The yes/no entries compared in any capitalization ("JA" is "ja").
inline std::optional<int> jaNeinCode(QStringView text) { return alsCode(jaNeinCodeRoh(text)); }
// Whether v is the leading number of an entry other than "k.A." (group field 4).
bool istEintragsZahl(Liste liste, int v);
