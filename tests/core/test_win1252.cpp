/*
 * Checks the Windows-1252 codec: dekodiere maps each byte to one UTF-16 unit, kodiere turns text
 * back into bytes or gives an empty optional when any character has no byte, and kannKodieren
 * tests a single character.
 */
#include <gtest/gtest.h>
#include <QHash>

#include "core/Win1252.h"

TEST(Win1252, JedesByteUeberlebtLesenUndSchreiben)
{
    QByteArray alle;
    for (int b = 0; b < 256; ++b)
        alle.append(char(b));
    const QString text = win1252::dekodiere(alle);
    // Each byte gives exactly one code unit, and all 256 must come back unchanged, including bytes
    // that Windows-1252 leaves undefined.
    ASSERT_EQ(text.size(), 256);
    auto zurueck = win1252::kodiere(text);
    ASSERT_TRUE(zurueck.has_value());
    EXPECT_EQ(*zurueck, alle);
}

TEST(Win1252, BekannteZeichen)
{
    struct Fall { char byte; char16_t zeichen; };
    const Fall faelle[] = {{'\x80', u'€'}, {'\xB7', u'·'}, {'\xB6', u'¶'}, {'\xBF', u'¿'},
                           {'\xE4', u'ä'}, {'\xDF', u'ß'}, {'\x9F', u'Ÿ'}, {'\x8A', u'Š'}};
    for (const Fall &f : faelle) {
        EXPECT_EQ(win1252::dekodiere(QByteArray(1, f.byte)), QString(QChar(f.zeichen)));
        EXPECT_EQ(win1252::kodiere(QString(QChar(f.zeichen))), QByteArray(1, f.byte));
    }
}

TEST(Win1252, ZeichenOhneByteWerdenAbgelehnt)
{
    // One character without a byte fails the whole text, even after characters that encode, and so
    // does a character stored as a surrogate pair.
    for (const QString &t : {QStringLiteral("Łódź"), QStringLiteral("a\u20ACb\u4E2D"), QStringLiteral("\U0001F600")}) {
        EXPECT_FALSE(win1252::kodiere(t).has_value()) << t.toStdString();
    }
    EXPECT_FALSE(win1252::kannKodieren(QChar(0x0141)));
    EXPECT_TRUE(win1252::kannKodieren(QChar(0x20AC)));
}

// Every UTF-16 code unit has a byte exactly when one byte decodes to it, and encodes to
// that byte, alone and in the middle of a text.
TEST(Win1252, KodierenIstDieUmkehrungDesDekodierens)
{
    QHash<char16_t, char> umkehrung;
    for (int b = 0; b < 256; ++b)
        umkehrung.insert(win1252::dekodiere(QByteArray(1, char(b)))[0].unicode(), char(b));
    // 256 distinct keys show that no two bytes decode to the same unit, so the reverse map is well
    // defined.
    ASSERT_EQ(umkehrung.size(), 256);
    // Walks all 65536 code units, lone surrogates included, and places each between "a" and "b" so
    // it is also checked inside a text.
    for (int u = 0; u < 0x10000; ++u) {
        const QChar c{char16_t(u)};
        const auto byte = umkehrung.constFind(char16_t(u));
        const bool hat = byte != umkehrung.constEnd();
        ASSERT_EQ(win1252::kannKodieren(c), hat) << u;
        const auto bytes = win1252::kodiere(QStringLiteral("a") + c + QStringLiteral("b"));
        ASSERT_EQ(bytes.has_value(), hat) << u;
        if (hat)
            ASSERT_EQ(*bytes, QByteArray("a") + *byte + "b") << u;
    }
}
