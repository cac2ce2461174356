/*
 * Tests three helpers: comparing two day.month.year texts with an operator text, turning such a
 * text into a QDate, and taking the folder part of a path.
 */
#include "Testumgebung.h"
#include "core/Meldung.h"
#include "core/moHelferlein.h"
#include "core/moMain.h"

TEST(Helferlein, VergleicheDatum)
{
    struct Fall { const char *a, *op, *b; bool erwartet; };
    // Only <, >, <= and >= are expected to compare: "=" and "==" give false even for equal dates.
    // Day and month may lack leading zeros, and "30.2.2007" is compared as given, without being
    // checked as a real date.
    const Fall faelle[] = {
        {"1.2.2007", ">=", "01.02.2007", true},
        {"1.2.2007", "<=", "01.02.2007", true},
        {"1.2.2007", ">", "01.02.2007", false},
        {"1.2.2007", "<", "01.02.2007", false},
        {"1.2.2007", "=", "01.02.2007", false},
        {"1.2.2007", "==", "1.2.2007", false},
        {"31.12.2006", "<", "1.1.2007", true},
        {"31.12.2006", ">", "1.1.2007", false},
        {"1.1.2007", ">", "31.12.2006", true},
        {"2.3.2007", ">", "30.2.2007", true},   // the month decides before the day
        {"2.3.2007", ">=", "1.3.2007", true},
        {"1.3.2007", "<=", "2.3.2007", true},
        {"1.3", "<", "1.3.2007", true},         // a missing year counts as 0
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(vergleicheDatum(QString::fromUtf8(f.a), QString::fromUtf8(f.op), QString::fromUtf8(f.b)),
                  f.erwartet)
            << f.a << " " << f.op << " " << f.b;
}

TEST(Helferlein, TextZuDatum)
{
    // Empty text, and two dots with no numbers, both give a null date.
    EXPECT_TRUE(textZuDatum(QString()).isNull());
    EXPECT_TRUE(textZuDatum(QStringLiteral("..")).isNull());
    struct Fall { const char *text; QDate erwartet; };
    const Fall faelle[] = {
        {"5.3.2008", QDate(2008, 3, 5)},
        {"05.03.2008", QDate(2008, 3, 5)},
        {"31.12.1999", QDate(1999, 12, 31)},
        {"9.1.2.2008", QDate(2008, 2, 1)}, // before a third dot from the end: dropped
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(textZuDatum(QString::fromUtf8(f.text)), f.erwartet) << f.text;
}

TEST(Helferlein, GetVerzeichnis)
{
    struct Fall { const char *pfad, *erwartet; };
    // The folder is the text before the last "/". A path whose only "/" is the first character
    // keeps "/", and a path with no "/" has an empty folder.
    const Fall faelle[] = {
        // On Linux only "/" separates folders: ":" and "\\" belong to names.
        {"/home/u/a:b.txt", "/home/u"},
        {"/home/u/a\\b.txt", "/home/u"},
        {"C:\\Daten\\alt.txt", ""},
        {"C:alt.txt", ""},
        {"alt.txt", ""},
        {"", ""},
        {"/home/anna/Daten/alt.txt", "/home/anna/Daten"},
        {"Daten/alt.txt", "Daten"},
        {"/alt.txt", "/"},
        {"/home/anna\\x/alt.txt", "/home/anna\\x"},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(getVerzeichnis(QString::fromUtf8(f.pfad)), QString::fromUtf8(f.erwartet)) << f.pfad;
}
