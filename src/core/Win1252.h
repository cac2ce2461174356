#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>
#include <optional>

// Windows-1252, our own table: every byte decodes (the five undefined bytes map to the
// C1 control of the same number, so a read file is written back byte-exact).
namespace win1252 {
namespace detail {
// The byte of each UTF-16 code unit, 0 where there is none (U+0000 itself is byte 0):
// every write of the program passes through it, so a character costs one look-up.
extern const std::array<unsigned char, 0x10000> bytes;
} // namespace detail

QString dekodiere(QByteArrayView bytes);

inline bool kannKodieren(QChar c)
{
    return detail::bytes[c.unicode()] != 0 || c.isNull();
}

// std::nullopt when any character has no byte.
std::optional<QByteArray> kodiere(const QString &text);
} // namespace win1252
