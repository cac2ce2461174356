/*
 * Reads and replaces fields of a record text, numbered from 1. feldBereich skips nr−1 separators
 * to find a field's span; getFeld copies that span and setFeld splices a value into a copy of the
 * record.
 */
#include "moFelder.h"

#include <limits>

#include "Rohfeld.h"
#include "Zeichen.h"

namespace {
struct Bereich {
    qsizetype anfang;
    qsizetype ende; // the separator after the field, or the end of the text
};

// Where field nr lies in ds; nullopt when ds has fewer fields.
std::optional<Bereich> feldBereich(const QString &ds, int nr, QChar trennzeichen)
{
    if (nr < 1)
        return std::nullopt;
    qsizetype anfang = 0;
    for (int i = 1; i < nr; ++i) {
        const qsizetype p = ds.indexOf(trennzeichen, anfang);
        if (p < 0)
            return std::nullopt;
        anfang = p + 1;
    }
    const qsizetype ende = ds.indexOf(trennzeichen, anfang);
    // The last field runs to the text's end: for "a", separator, "bc" and nr 2, anfang is 2 and
    // ende is 4.
    return Bereich{anfang, ende < 0 ? ds.size() : ende};
}
} // namespace

QString getFeldMitTrenner(const QString &ds, int nr, QChar trennzeichen)
{
    const auto b = feldBereich(ds, nr, trennzeichen);
    return b ? ds.mid(b->anfang, b->ende - b->anfang) : QString();
}

QString getFeld(const QString &ds, int nr)
{
    return getFeldMitTrenner(ds, nr, TRENNER);
}

QString setFeld(const QString &ds, int nr, const QString &wert)
{
    const auto b = feldBereich(ds, nr, TRENNER);
    if (!b)
        return ds;
    // wert goes in as given, so a separator in it would shift the number of every later field.
    return QString(ds).replace(b->anfang, b->ende - b->anfang, wert);
}

int zaehleFelder(const QString &ds)
{
    // An empty text counts as no fields, yet feldBereich still finds an empty field 1 in it.
    return ds.isEmpty() ? 0 : int(ds.count(TRENNER)) + 1;
}

QString ersetzeTrenner(const QString &text)
{
    return QString(text).replace(TRENNER, TRENNER_ERSATZ);
}

std::optional<qint32> leseSchluessel(const QString &feld)
{
    const auto *anfang = reinterpret_cast<const char16_t *>(feld.utf16());
    return leseSchluesselAus(anfang, anfang + feld.size());
}
