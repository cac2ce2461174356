/*
 * Tests step 3, which converts the comma-separated old-layout lines written by step 2 into
 * semicolon-separated KDS lines with konvertiereKernZeile and konvertiereDiagnoseZeile, and with
 * altKDSzuKDS does so from file to file. altZeile builds an old line with chosen columns;
 * nummerierteZeile puts "vn" into every old column n, so the text in a converted column shows
 * which old column it came from. The tests check column counts, copied columns, columns fixed to
 * empty, "0" or "FEHLER", value recodings, cost-bearer and measure flags, the diagnosis groups,
 * line-by-line file conversion and error messages.
 */
#include <QDir>
#include <map>

#include "Testumgebung.h"
#include "export/KDSZeilen.h"
#include "import/Schritt3.h"

namespace {

// An old-layout line: "2" in column 1, the given columns, empty elsewhere; ends with a comma
// as step 2 writes it.
QString altZeile(const std::map<int, QString> &spalten, int anzahl = 215)
{
    // Columns are 1-based; every column not given stays an empty string, and column 1 is "2"
    // unless it is overwritten.
    QStringList s(anzahl);
    s[0] = QStringLiteral("2");
    for (const auto &[n, w] : spalten)
        s[n - 1] = w;
    // The trailing comma follows the last column, as in step 2 output.
    return s.join(QLatin1Char(',')) + QLatin1Char(',');
}

// Every old column n holds "vn".
QString nummerierteZeile(int anzahl)
{
    std::map<int, QString> s;
    // The loop starts at 2 so column 1 keeps "2"; nummerierteZeile(163) gives v2 up to v163.
    for (int n = 2; n <= anzahl; ++n)
        s[n] = QStringLiteral("v%1").arg(n);
    return altZeile(s, anzahl);
}

// Reads 1-based column n of a semicolon line; a column past the end reads as empty.
QString spalte(const QString &zeile, int n) { return zeile.split(QLatin1Char(';')).value(n - 1); }

QString v(int n) { return QStringLiteral("v%1").arg(n); }

} // namespace

using Schritt3 = Testumgebung;

TEST_F(Schritt3, KernzeileSpaltenUndFesteWerte)
{
    const QString k = konvertiereKernZeile(nummerierteZeile(163));
    // One semicolon follows each of the KDS_KERN_SPALTEN columns, the last included.
    EXPECT_EQ(k.count(QLatin1Char(';')), KDS_KERN_SPALTEN);
    EXPECT_TRUE(k.endsWith(QLatin1Char(';')));
    // new column, old column
    const std::map<int, int> kopiert{{1, 1},   {2, 2},   {3, 3},   {4, 4},   {5, 5},   {6, 163},
                                     {7, 7},   {8, 6},   {9, 16},  {12, 18}, {13, 11}, {27, 30},
                                     {30, 25}, {32, 36}, {34, 46}, {44, 60}, {45, 61}, {46, 63},
                                     {47, 65}, {48, 67}, {49, 69}, {50, 71}, {51, 73}, {154, 160}};
    // Old column 1 holds "2", not v1, so new column 1 is compared with "2"; new column 6 comes
    // from the last old column, 163.
    for (const auto &[neu, alt] : kopiert)
        EXPECT_EQ(spalte(k, neu), alt == 1 ? QStringLiteral("2") : v(alt)) << "K" << neu;
    for (int leer : {26, 28, 29, 31, 33, 35, 43, 52, 53, 54})
        EXPECT_EQ(spalte(k, leer), QString()) << "K" << leer;
    for (int null : {10, 11, 14, 15, 23, 25, 55, 57, 59, 61, 64, 93, 94, 126, 127, 153, 156, 157, 180})
        EXPECT_EQ(spalte(k, null), QStringLiteral("0")) << "K" << null;
    for (int fehler : {24, 58, 60, 62, 63, 155, 181})
        EXPECT_EQ(spalte(k, fehler), QStringLiteral("FEHLER")) << "K" << fehler;
}

TEST_F(Schritt3, EinspaltigeZeile)
{
    // A line of just "2", without a trailing comma, leaves every other old column empty, yet the
    // column count is unchanged, column 14 gets 0 and the recoded columns give FEHLER, as an empty
    // old column 14 does in Umkodierungen.
    const QString k = konvertiereKernZeile(QStringLiteral("2"));
    EXPECT_EQ(k.count(QLatin1Char(';')), KDS_KERN_SPALTEN);
    EXPECT_EQ(spalte(k, 1), QStringLiteral("2"));
    EXPECT_EQ(spalte(k, 2), QString());
    EXPECT_EQ(spalte(k, 14), QStringLiteral("0"));
    for (int fehler : {24, 58, 60, 62, 63, 155, 181})
        EXPECT_EQ(spalte(k, fehler), QStringLiteral("FEHLER")) << "K" << fehler;
    const QString d = konvertiereDiagnoseZeile(QStringLiteral("2"));
    EXPECT_EQ(d.count(QLatin1Char(';')), KDS_DIAG_SPALTEN);
    // Diagnosis column 159, copied from old column 4, is empty as well.
    EXPECT_EQ(spalte(d, 159), QString());
}

TEST_F(Schritt3, Umkodierungen)
{
    struct Fall {
        int alt;
        const char *wert;
        int neu;
        const char *erwartet;
    };
    // Each case sets one old column and checks one new column; recoding matches the exact text, so
    // old 14 "5" gives 3 while "05" gives FEHLER, and old 162 " 5" gives FEHLER. Old 160 into K154
    // differs: " 7" becomes 7 and " 0 " becomes empty.
    const Fall faelle[] = {
        {17, "15", 14, "4"},    {17, "", 14, "0"},      {17, "16", 14, "26"},   {17, "5", 14, "0"},
        {14, "", 24, "FEHLER"}, {14, "5", 24, "3"},     {14, "4", 24, "0"},     {14, "05", 24, "FEHLER"},
        {77, "1", 58, "FEHLER"}, {77, "7", 58, "6"},    {77, "8", 58, "7"},     {75, "5", 60, "6"},
        {75, "9", 60, "9"},     {75, "6", 60, "FEHLER"}, {76, "5", 62, "6"},    {78, "14", 63, "0"},
        {78, "16", 63, "2"},    {78, "2", 63, "FEHLER"}, {161, "2", 155, "7"},  {161, "10", 155, "0"},
        {161, "3", 155, "FEHLER"}, {162, "1", 181, "0"}, {162, "5", 181, "4"},  {162, " 5", 181, "FEHLER"},
        {160, " 0 ", 154, ""},  {160, "12", 154, "12"}, {160, " 7", 154, "7"},
    };
    for (const Fall &f : faelle) {
        const QString k = konvertiereKernZeile(altZeile({{f.alt, QString::fromUtf8(f.wert)}}));
        EXPECT_EQ(spalte(k, f.neu), QString::fromUtf8(f.erwartet))
            << "old " << f.alt << " = '" << f.wert << "' -> K" << f.neu;
    }
}

TEST_F(Schritt3, KostentraegerUndMassnahmen)
{
    // Collects the columns of the range that hold 2 and expects 0 in every other column of it.
    const auto gesetzt = [](const QString &k, int von, int bis) {
        QList<int> zwei;
        for (int s = von; s <= bis; ++s) {
            if (spalte(k, s) == u"2")
                zwei << s;
            else
                EXPECT_EQ(spalte(k, s), QStringLiteral("0")) << "K" << s;
        }
        return zwei;
    };
    // Old column 12 sets at most one of K15 to K23: 47 sets K18, 45 sets K23, and 3 sets none.
    EXPECT_EQ(gesetzt(konvertiereKernZeile(altZeile({{12, "47"}})), 15, 23), QList<int>{18});
    EXPECT_EQ(gesetzt(konvertiereKernZeile(altZeile({{12, "45"}})), 15, 23), QList<int>{23});
    EXPECT_EQ(gesetzt(konvertiereKernZeile(altZeile({{12, "3"}})), 15, 23), QList<int>{});

    // Old measure columns can set several of K94 to K126 at once: old 112 alone sets only K111,
    // and together with old 87 it also sets K95 and K98.
    EXPECT_EQ(gesetzt(konvertiereKernZeile(altZeile({{112, "2"}, {87, "2"}})), 94, 126),
              (QList<int>{95, 98, 111}));
    EXPECT_EQ(gesetzt(konvertiereKernZeile(altZeile({{112, "2"}})), 94, 126), QList<int>{111});
    EXPECT_EQ(gesetzt(konvertiereKernZeile(altZeile({{106, "2"}, {93, "2"}})), 94, 126),
              (QList<int>{94, 112, 115}));
    EXPECT_EQ(gesetzt(konvertiereKernZeile(altZeile({{84, "2"}, {92, "2"}, {103, "2"}, {111, "2"}, {93, "1"}})),
                      94, 126),
              (QList<int>{97, 101, 114, 118}));

    // Old 161 with value 8 gives K155 = 6 and also sets K156 to 2, which is 0 otherwise.
    const QString k = konvertiereKernZeile(altZeile({{161, "8"}}));
    EXPECT_EQ(spalte(k, 155), QStringLiteral("6"));
    EXPECT_EQ(spalte(k, 156), QStringLiteral("2"));
}

TEST_F(Schritt3, DiagnosezeileSpalten)
{
    const QString d = konvertiereDiagnoseZeile(nummerierteZeile(215));
    EXPECT_EQ(d.count(QLatin1Char(';')), KDS_DIAG_SPALTEN);
    // Start old column of each of the 20 groups: 19, 25, 32, 39, 46 and 53, then steps of 6.
    const int a[20] = {19, 25, 32, 39, 46, 53, 59, 65, 71, 77, 83, 89, 95, 101, 107, 113, 119, 125, 131, 137};
    for (int g = 1; g <= 20; ++g) {
        // Group g copies old a and a+2 into new 6g-2 and 6g+1, and the four columns around them
        // are 0; for g = 1, new 4 and 7 take v19 and v21, and new 5, 6, 8 and 9 are 0.
        EXPECT_EQ(spalte(d, 6 * g - 2), v(a[g - 1])) << "group " << g;
        EXPECT_EQ(spalte(d, 6 * g + 1), v(a[g - 1] + 2)) << "group " << g;
        for (int s : {6 * g - 1, 6 * g, 6 * g + 2, 6 * g + 3})
            EXPECT_EQ(spalte(d, s), QStringLiteral("0")) << "D" << s;
    }
    const std::map<int, int> kopiert{{2, 2},    {3, 3},    {127, 147}, {131, 153}, {135, 159},
                                     {157, 142}, {159, 4},  {162, 204}, {163, 205}, {166, 208},
                                     {167, 209}, {170, 212}, {171, 213}, {172, 214}, {173, 215}};
    for (const auto &[neu, alt] : kopiert)
        EXPECT_EQ(spalte(d, neu), v(alt)) << "D" << neu;
    for (int leer : {139, 160, 164, 165, 168, 169})
        EXPECT_EQ(spalte(d, leer), QString()) << "D" << leer;
    for (int null : {124, 125, 126, 128, 130, 132, 134, 136, 138, 140, 156, 158, 161, 174, 177})
        EXPECT_EQ(spalte(d, null), QStringLiteral("0")) << "D" << null;

    // Old column 4 with any of these five codes gives 0 in D159, while other codes such as 101 and
    // 550 are copied.
    for (const char *ohneGruppe : {"553", "554", "555", "556", "558"})
        EXPECT_EQ(spalte(konvertiereDiagnoseZeile(altZeile({{4, ohneGruppe}})), 159), QStringLiteral("0"));
    EXPECT_EQ(spalte(konvertiereDiagnoseZeile(altZeile({{4, "101"}})), 159), QStringLiteral("101"));
    EXPECT_EQ(spalte(konvertiereDiagnoseZeile(altZeile({{4, "550"}})), 159), QStringLiteral("550"));
}

TEST_F(Schritt3, DateienZeileFuerZeile)
{
    const QString ein1 = verzeichnis() + QStringLiteral("/aKDSKern.txt");
    const QString ein2 = verzeichnis() + QStringLiteral("/aKDSDiagnose.txt");
    const QString aus1 = verzeichnis() + QStringLiteral("/KDSKern.txt");
    const QString aus2 = verzeichnis() + QStringLiteral("/KDSDiagnose.txt");
    const QString k1 = altZeile({{2, "7"}, {3, "1"}, {4, "01.02.2007"}, {16, "Ä"}});
    const QString k2 = altZeile({{2, "8"}, {3, "1"}});
    const QString d1 = altZeile({{2, "7"}, {3, "1"}, {4, "101"}});
    // The blank middle line yields no output line, so three input lines give two output lines.
    schreibeZeilen1252(ein1, {k1, QString(), k2});
    schreibeZeilen1252(ein2, {d1});
    // aus1 already holds text, which the run must replace entirely.
    schreibeBytes(aus1, "alter Inhalt\r\n");
    ASSERT_EQ(altKDSzuKDS(ein1, ein2, aus1, aus2), QString());
    EXPECT_EQ(leseZeilen1252(aus1), (QStringList{konvertiereKernZeile(k1), konvertiereKernZeile(k2)}));
    EXPECT_EQ(leseZeilen1252(aus2), QStringList{konvertiereDiagnoseZeile(d1)});
    // Output lines end with a semicolon and CRLF, and Ä must survive reading and writing through
    // the 1252 helpers.
    EXPECT_TRUE(leseBytes(aus2).endsWith(";\r\n"));
    EXPECT_EQ(spalte(leseZeilen1252(aus1).first(), 9), QStringLiteral("Ä"));
}

TEST_F(Schritt3, FehlerNenntDateiUndSchritt)
{
    const QString d = verzeichnis();
    schreibeZeilen1252(d + QStringLiteral("/aKDSKern.txt"), {QStringLiteral("2,")});
    schreibeZeilen1252(d + QStringLiteral("/aKDSDiagnose.txt"), {QStringLiteral("2,")});
    // A directory given as output and an output in a directory that does not exist must fail just
    // like missing inputs.
    QDir().mkpath(d + QStringLiteral("/ordner"));
    struct Fall {
        QString ein1, ein2, aus1, aus2, genannt;
    };
    const Fall faelle[] = {
        {d + "/fehlt.txt", d + "/aKDSDiagnose.txt", d + "/K.txt", d + "/D.txt", d + "/fehlt.txt"},
        {d + "/aKDSKern.txt", d + "/fehlt.txt", d + "/K.txt", d + "/D.txt", d + "/fehlt.txt"},
        {d + "/aKDSKern.txt", d + "/aKDSDiagnose.txt", d + "/ordner", d + "/D.txt", d + "/ordner"},
        {d + "/aKDSKern.txt", d + "/aKDSDiagnose.txt", d + "/K.txt", d + "/nicht/da/D.txt",
         d + "/nicht/da/D.txt"},
    };
    for (const Fall &f : faelle) {
        const QString fehler = altKDSzuKDS(f.ein1, f.ein2, f.aus1, f.aus2);
        // Each message names the failing path in native separators and the step name
        // SCHRITT3_NAME.
        EXPECT_TRUE(fehler.contains(QDir::toNativeSeparators(f.genannt))) << fehler.toStdString();
        EXPECT_TRUE(fehler.contains(SCHRITT3_NAME)) << fehler.toStdString();
    }
}
