#pragma once
#include <QChar>

// Characters with a fixed meaning in the record files.
inline constexpr QChar TRENNER{0x00B7};        // field separator of every record line
inline constexpr QChar TRENNER_ERSATZ{0x00BF}; // stands in for a separator typed into a text box
inline constexpr QChar MEMO_UMBRUCH{0x00B6};   // line break inside a stored memo
// The separator as its byte in the files (Windows-1252): raw lines are split on it undecoded.
inline constexpr char TRENN_BYTE = char(0xB7);
