/*
 * Tests the helpers for records whose fields are split by TRENNER. They read, count and replace
 * fields by a number counted from 1, replace the separator with ¿, and read numeric keys both from
 * decoded text and from raw stored bytes. Cases write "|" for the separator, and t turns it into
 * TRENNER.
 */
#include <gtest/gtest.h>

#include "core/Rohfeld.h"
#include "core/Win1252.h"
#include "core/Zeichen.h"
#include "core/moFelder.h"

namespace {
// Writes a record with "|" for the separator.
QString t(const char *text)
{
    // Every "|" becomes TRENNER, so no case can hold a literal "|".
    return QString::fromUtf8(text).replace(QLatin1Char('|'), TRENNER);
}
} // namespace

TEST(Felder, GetFeld)
{
    struct Fall { const char *ds; int nr; const char *feld; };
    // A number below 1 or past the last field gives an empty string. A trailing separator makes
    // one more empty field, so "1|2|" has an empty field 3.
    const Fall faelle[] = {
        {"a|b|c", 1, "a"}, {"a|b|c", 2, "b"}, {"a|b|c", 3, "c"},
        {"a|b|c", 0, ""}, {"a|b|c", 4, ""}, {"a|b|c", -1, ""},
        {"|x", 1, ""}, {"|x", 2, "x"}, {"a||c", 2, ""}, {"", 1, ""},
        {"ä€¶¿|Müller", 2, "Müller"}, {"1|2|", 3, ""}, {"1|2|", 4, ""},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(getFeld(t(f.ds), f.nr), QString::fromUtf8(f.feld)) << f.ds << " " << f.nr;
}

TEST(Felder, GetFeldMitTrennerNimmtDasGegebeneZeichen)
{
    const QString ds = QStringLiteral("1;2;;4;");
    EXPECT_EQ(getFeldMitTrenner(ds, 4, QLatin1Char(';')), QStringLiteral("4"));
    // An empty field and a field past the end both give an empty QString.
    EXPECT_EQ(getFeldMitTrenner(ds, 3, QLatin1Char(';')), QString());
    EXPECT_EQ(getFeldMitTrenner(ds, 6, QLatin1Char(';')), QString());
    // Only the given character splits fields, so a TRENNER inside a field is ordinary text.
    EXPECT_EQ(getFeldMitTrenner(QStringLiteral("a,b") + TRENNER + QStringLiteral("c"), 2, QLatin1Char(',')),
              QStringLiteral("b") + TRENNER + QStringLiteral("c"));
}

TEST(Felder, ZaehleFelder)
{
    struct Fall { const char *ds; int anzahl; };
    // A record has one field more than it has separators, except the empty string, which has none.
    const Fall faelle[] = {{"", 0}, {"abc", 1}, {"|", 2}, {"a||c", 3}, {"a|b|c", 3}};
    for (const Fall &f : faelle)
        EXPECT_EQ(zaehleFelder(t(f.ds)), f.anzahl) << f.ds;
}

TEST(Felder, SetFeldLaesstAllesAndereUnveraendert)
{
    struct Fall { const char *ds; int nr; const char *wert; const char *ergebnis; };
    // In "1|2|x|y|", field 5 is the empty field after the trailing separator, so setting it
    // appends "z".
    const Fall faelle[] = {
        {"a|b|c", 3, "z", "a|b|z"},
        {"a|b|c", 2, "", "a||c"},
        {"a|b|c", 2, "längerer Wert", "a|längerer Wert|c"},
        {"1|2|x|y|", 4, "Y", "1|2|x|Y|"}, // a diagnosis line keeps its trailing separator
        {"1|2|x|y|", 5, "z", "1|2|x|y|z"},
        {"|||", 3, "m", "||m|"},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(setFeld(t(f.ds), f.nr, QString::fromUtf8(f.wert)), t(f.ergebnis)) << f.ds << " " << f.nr;
}

TEST(Felder, ErsetzeTrenner)
{
    EXPECT_EQ(ersetzeTrenner(t("a|b¶c|")), QStringLiteral("a¿b¶c¿"));
    EXPECT_EQ(ersetzeTrenner(QStringLiteral("ohne")), QStringLiteral("ohne"));
}

TEST(Felder, LangeZeilenUndVieleFelder)
{
    // Field 3 starts beyond position 32767 and the record has more than 32767 fields.
    const QString lang(40000, QLatin1Char('x'));
    QString ds = QStringLiteral("1") + TRENNER + lang + TRENNER + QStringLiteral("drei");
    EXPECT_EQ(getFeld(ds, 3), QStringLiteral("drei"));
    EXPECT_EQ(getFeld(ds, 2).size(), 40000);
    ds = setFeld(ds, 3, QStringLiteral("neu"));
    EXPECT_EQ(getFeld(ds, 3), QStringLiteral("neu"));
    // The new length is "1", a separator, 40000 x's, a separator and "neu": 40005 characters.
    EXPECT_EQ(ds.size(), 1 + 1 + 40000 + 1 + 3);

    const QString viele = QString(40000, TRENNER) + QStringLiteral("ende");
    // 40000 separators give 40001 fields, and the last one is "ende".
    EXPECT_EQ(zaehleFelder(viele), 40001);
    EXPECT_EQ(getFeld(viele, 40001), QStringLiteral("ende"));
    EXPECT_EQ(getFeld(setFeld(viele, 33000, QStringLiteral("m")), 33000), QStringLiteral("m"));
}

TEST(Felder, LeseSchluessel)
{
    struct Fall { const char *feld; std::optional<qint32> wert; };
    // Blanks and tabs around the number, one sign and leading zeros are accepted. Any other
    // character, a digit outside ASCII, or a value outside qint32 gives nullopt.
    const Fall faelle[] = {
        {"7", 7}, {"007", 7}, {" 12 ", 12}, {"\t5", 5}, {"+3", 3}, {"-4", -4},
        {"32767", 32767}, {"32768", 32768}, {"65536", 65536},
        {"2147483647", 2147483647}, {"-2147483648", std::numeric_limits<qint32>::min()},
        {"00000000002147483647", 2147483647},
        {"2147483648", std::nullopt}, {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt}, {"  ", std::nullopt}, {"+", std::nullopt}, {"-", std::nullopt},
        {"abc", std::nullopt}, {"1a", std::nullopt}, {"1 2", std::nullopt}, {"1.0", std::nullopt},
        {"0x10", std::nullopt}, {"1e3", std::nullopt}, {"١", std::nullopt}, // Arabic-Indic one
        {"\u00A05", std::nullopt}, {"¹", std::nullopt}, // no-break space, superscript
    };
    for (const Fall &f : faelle) {
        const QString feld = QString::fromUtf8(f.feld);
        EXPECT_EQ(leseSchluessel(feld), f.wert) << f.feld;
        // The same key read from a line as stored, without decoding it.
        if (const auto roh = win1252::kodiere(feld); roh) {
            EXPECT_EQ(rohSchluessel("1\xB7" + *roh + "\xB7" "3", 2), f.wert) << f.feld;
        }
    }
    // A leading separator puts "12" in field 2, while a line with no separator has no field 2.
    EXPECT_EQ(rohSchluessel("\xB7" "12", 2), 12);
    EXPECT_EQ(rohSchluessel("12", 2), std::nullopt);
    EXPECT_EQ(rohSchluessel("", 1), std::nullopt);
}
