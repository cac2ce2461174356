#pragma once
#include <QString>

// Field routines of the record lines: field n (from 1) is the text between separator n-1
// and separator n. Positions and counts are plain ints: no length limit.
QString getFeld(const QString &ds, int nr);
QString getFeldMitTrenner(const QString &ds, int nr, QChar trennzeichen);
// nr between 2 and the field count of ds; other fields stay byte-exact.
QString setFeld(const QString &ds, int nr, const QString &wert);
int zaehleFelder(const QString &ds);
QString ersetzeTrenner(const QString &text);

// Reads a key field as a record key: a decimal number (blanks around it and a leading
// sign allowed) that fits 32 bits; std::nullopt for anything else.
#include <optional>
std::optional<qint32> leseSchluessel(const QString &feld);

// Client record (kernDat.txt), 11 fields.
namespace KernFeld {
inline constexpr int kernID = 2;
inline constexpr int betrao = 3;
inline constexpr int nachname = 4;
inline constexpr int vorname = 5;
inline constexpr int strasse = 6;
inline constexpr int plz = 7;
inline constexpr int ort = 8;
inline constexpr int geschlecht = 9;
inline constexpr int gebdatum = 10;
inline constexpr int memoK = 11;
}
