#include "moFelder.h"

#include <limits>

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
    return QString(ds).replace(b->anfang, b->ende - b->anfang, wert);
}

int zaehleFelder(const QString &ds)
{
    return ds.isEmpty() ? 0 : int(ds.count(TRENNER)) + 1;
}

QString ersetzeTrenner(const QString &text)
{
    return QString(text).replace(TRENNER, TRENNER_ERSATZ);
}

std::optional<qint32> leseSchluessel(const QString &feld)
{
    auto istBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype i = 0;
    qsizetype ende = feld.size();
    while (i < ende && istBlank(feld[i]))
        ++i;
    while (ende > i && istBlank(feld[ende - 1]))
        --ende;
    bool negativ = false;
    if (i < ende && (feld[i] == QLatin1Char('+') || feld[i] == QLatin1Char('-'))) {
        negativ = feld[i] == QLatin1Char('-');
        ++i;
    }
    if (i == ende)
        return std::nullopt;
    constexpr qint64 grenze = qint64(std::numeric_limits<qint32>::max()) + 1;
    qint64 wert = 0;
    for (; i < ende; ++i) {
        const char16_t c = feld[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        wert = wert * 10 + (c - u'0');
        if (wert > grenze)
            return std::nullopt;
    }
    if (negativ)
        wert = -wert;
    if (wert >= grenze)
        return std::nullopt;
    return qint32(wert);
}
