#include "Win1252.h"

namespace {
// 0x80 to 0x9F; the five bytes Windows-1252 leaves undefined map to the C1 control of the
// same number so that every byte survives a read and a write.
constexpr std::array<char16_t, 32> obereSteuerzone = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr std::array<char16_t, 0x100> baueZeichen()
{
    std::array<char16_t, 0x100> t{};
    for (unsigned b = 0; b < 0x100; ++b)
        t[b] = b >= 0x80 && b <= 0x9F ? obereSteuerzone[b - 0x80] : char16_t(b);
    return t;
}

constexpr std::array<char16_t, 0x100> zeichen = baueZeichen();

// The inverse of the decoding table, so that the two directions cannot disagree.
constexpr std::array<unsigned char, 0x10000> baueBytes()
{
    std::array<unsigned char, 0x10000> t{};
    for (unsigned b = 0; b < 0x100; ++b)
        t[zeichen[b]] = static_cast<unsigned char>(b);
    return t;
}
} // namespace

namespace win1252 {
namespace detail {
constinit const std::array<unsigned char, 0x10000> bytes = baueBytes();
} // namespace detail

QString dekodiere(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *ziel = reinterpret_cast<char16_t *>(text.data());
    const auto *quelle = reinterpret_cast<const unsigned char *>(bytes.data());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        ziel[i] = zeichen[quelle[i]];
    return text;
}

std::optional<QByteArray> kodiere(const QString &text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char *ziel = bytes.data();
    const auto *quelle = reinterpret_cast<const char16_t *>(text.utf16());
    // A character without a byte gives 0 from the table; U+0000 is the one that may.
    bool fehlt = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const unsigned char b = detail::bytes[quelle[i]];
        fehlt |= (b == 0) & (quelle[i] != 0);
        ziel[i] = char(b);
    }
    if (fehlt)
        return std::nullopt;
    return bytes;
}
} // namespace win1252
