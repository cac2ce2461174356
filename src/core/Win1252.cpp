#include "Win1252.h"

#include <QHash>
#include <array>

namespace {
// 0x80 to 0x9F; the five bytes Windows-1252 leaves undefined map to the C1 control of the
// same number so that every byte survives a read and a write.
constexpr std::array<char16_t, 32> obereSteuerzone = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t zeichenVon(unsigned char b)
{
    if (b >= 0x80 && b <= 0x9F)
        return obereSteuerzone[b - 0x80];
    return b;
}

const QHash<char16_t, char> &rueckwaerts()
{
    static const QHash<char16_t, char> tabelle = [] {
        QHash<char16_t, char> t;
        for (int b = 0x80; b <= 0x9F; ++b)
            t.insert(obereSteuerzone[b - 0x80], char(b));
        return t;
    }();
    return tabelle;
}

bool byteVon(QChar c, char &b)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
        b = char(u);
        return true;
    }
    auto it = rueckwaerts().constFind(u);
    if (it == rueckwaerts().constEnd())
        return false;
    b = *it;
    return true;
}
} // namespace

namespace win1252 {
QString dekodiere(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *ziel = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        ziel[i] = QChar(zeichenVon(static_cast<unsigned char>(bytes[i])));
    return text;
}

bool kannKodieren(QChar c)
{
    char b;
    return byteVon(c, b);
}

std::optional<QByteArray> kodiere(const QString &text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        char b;
        if (!byteVon(text[i], b))
            return std::nullopt;
        bytes[i] = b;
    }
    return bytes;
}
} // namespace win1252
