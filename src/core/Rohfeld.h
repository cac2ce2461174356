#pragma once
#include <QByteArrayView>
#include <QtGlobal>
#include <cstring>
#include <limits>
#include <optional>

#include "Zeichen.h"

// Field nr (from 1) of a record line as read from the file, before decoding: the separator
// is the single byte TRENN_BYTE in Windows-1252, so a line is split without decoding it, and a
// scan that needs a few fields decodes only those. std::nullopt when the line has fewer
// fields; the empty line has none.
inline std::optional<QByteArrayView> rohFeld(QByteArrayView zeile, int nr)
{
    if (zeile.isEmpty())
        return std::nullopt;
    const char *anfang = zeile.data();
    const char *ende = anfang + zeile.size();
    for (int i = 1; i < nr; ++i) {
        const void *trenner = std::memchr(anfang, TRENN_BYTE, size_t(ende - anfang));
        if (!trenner)
            return std::nullopt;
        anfang = static_cast<const char *>(trenner) + 1;
    }
    const void *trenner = std::memchr(anfang, TRENN_BYTE, size_t(ende - anfang));
    return QByteArrayView(anfang, trenner ? static_cast<const char *>(trenner) : ende);
}

// A record key from the characters [i, ende) (char or char16_t): a decimal number, blanks
// around it and a leading sign allowed, that fits 32 bits. leseSchluessel reads decoded fields
// with it, rohSchluessel the bytes as read: a byte outside ASCII is no digit in either form.
template <class Zeichen>
std::optional<qint32> leseSchluesselAus(const Zeichen *i, const Zeichen *ende)
{
    const auto istBlank = [](Zeichen c) { return c == ' ' || c == '\t'; };
    while (i < ende && istBlank(*i))
        ++i;
    while (ende > i && istBlank(ende[-1]))
        --ende;
    bool negativ = false;
    if (i < ende && (*i == '+' || *i == '-'))
        negativ = *i++ == '-';
    if (i == ende)
        return std::nullopt;
    constexpr qint64 grenze = qint64(std::numeric_limits<qint32>::max()) + 1;
    qint64 wert = 0;
    for (; i < ende; ++i) {
        if (*i < '0' || *i > '9')
            return std::nullopt;
        wert = wert * 10 + (*i - '0');
        if (wert > grenze)
            return std::nullopt;
    }
    if (negativ)
        wert = -wert;
    if (wert >= grenze)
        return std::nullopt;
    return qint32(wert);
}

// The key in field nr of a raw line, without decoding or allocating: a scan for one record
// tests every line.
inline std::optional<qint32> rohSchluessel(QByteArrayView zeile, int nr)
{
    const auto feld = rohFeld(zeile, nr);
    if (!feld)
        return std::nullopt;
    return leseSchluesselAus(feld->data(), feld->data() + feld->size());
}

inline bool hatRohSchluessel(QByteArrayView zeile, int nr, qint32 id)
{
    return rohSchluessel(zeile, nr) == id;
}
