#pragma once
#include <QByteArrayView>
#include <cstring>
#include <optional>

// Field nr (from 1) of a record line as read from the file, before decoding: the separator
// is the single byte 0xB7 in Windows-1252, so a line is split without decoding it, and a
// scan that needs a few fields decodes only those. std::nullopt when the line has fewer
// fields; the empty line has none.
inline std::optional<QByteArrayView> rohFeld(QByteArrayView zeile, int nr)
{
    if (zeile.isEmpty())
        return std::nullopt;
    const char *anfang = zeile.data();
    const char *ende = anfang + zeile.size();
    for (int i = 1; i < nr; ++i) {
        const void *trenner = std::memchr(anfang, 0xB7, size_t(ende - anfang));
        if (!trenner)
            return std::nullopt;
        anfang = static_cast<const char *>(trenner) + 1;
    }
    const void *trenner = std::memchr(anfang, 0xB7, size_t(ende - anfang));
    return QByteArrayView(anfang, trenner ? static_cast<const char *>(trenner) : ende);
}
