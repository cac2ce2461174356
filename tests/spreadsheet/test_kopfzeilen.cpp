/*
 * Tests the three header rows that the spreadsheet export builds for the client, care and
 * diagnosis sheets, and the column list these rows draw their captions from. Each builder returns
 * Kopfzeilen indexed 0 to 2, one row each. The tests split a row on TRENNER and check cell counts,
 * names at fixed positions, and how columns missing from the list are captioned.
 */
#include <gtest/gtest.h>

#include "Testumgebung.h"
#include "core/Stringtabelle.h"
#include "core/Zeichen.h"
#include "core/moFelder.h"
#include "core/moMain.h"
#include "spreadsheet/moErstelleHeader.h"

namespace {
// A row that ends in TRENNER yields an empty last cell, which several tests expect as "".
QStringList zellen(const QString &zeile) { return zeile.split(TRENNER); }

// Both bounds are inclusive: ("Kosten", 1, 9) gives Kosten1 to Kosten9, nine names, and
// ("LebenSit", 0, 5) gives six.
QStringList gezaehlt(const char *stamm, int von, int bis)
{
    QStringList namen;
    for (int i = von; i <= bis; ++i)
        namen << QString::fromUtf8(stamm) + QString::number(i);
    return namen;
}
} // namespace

using Kopfzeilentest = Testumgebung;

TEST_F(Kopfzeilentest, KlientenblattOhneErsteZeileUndMemoNurInZeile2)
{
    // k[1] has twelve cells and ends with memoK before the empty last cell, while k[2] has eleven
    // and no memo column.
    const Kopfzeilen k = erstelleHeaderKernDat();
    EXPECT_TRUE(k[0].isEmpty());
    EXPECT_EQ(zellen(k[1]), QStringList({"", "kernID", "", "Nachname", "Vorname", "Strasse", "PLZ", "Ort",
                                         "Geschlecht", "Geburtsdatum", "memoK", ""}));
    EXPECT_EQ(zellen(k[2]), QStringList({"", "kernID", "betrao", "nachname", "vorname", "strasse", "plz",
                                         "ort", "geschlecht", "gebdatum", ""}));
}

// Row 3 is written out here as the sheet's readers know it, independent of the field table.
TEST_F(Kopfzeilentest, BetreuungsblattZeile3InSatzfolge)
{
    QStringList namen{"KernID", "betrID", "BetrBeg", "BetrEnd", "Wieder", "BetrGru", "Angeho", "Problem",
                      "Nation", "Sprache", "Migrant1", "Migrant2", "Vermitt", "Auflagen1", "Auflagen2"};
    namen << gezaehlt("Kosten", 1, 9) << "Substitut" << "zuvorNULL" << gezaehlt("MasInt", 1, 17)
          << gezaehlt("MasExt", 1, 17) << gezaehlt("Zuvor", 1, 18) << gezaehlt("Kooper", 1, 26)
          << "FamSta" << "Partner" << gezaehlt("LebenSit", 0, 5)
          << QStringList{"Kinder1", "Kinder2", "Wohnung1", "Wohnung2", "Wohnung3"}
          << gezaehlt("LebUntV", 1, 12) << gezaehlt("LebUntN", 1, 12)
          << QStringList{"LebUnterV", "LebUnterN", "Schule", "Ausbild", "Erwerb1", "Erwerb2", "Erwerb3", "Schulden"}
          << gezaehlt("HDohne", 0, 5) << QStringList{"ICDPoly", "HIVInfekt", "HepatB", "HepatC"}
          << gezaehlt("IVKonsum", 0, 3) << QStringList{"Kontakte", "ArtEnd1", "ArtEnd2", "ProblEnde", "Weiter"}
          << gezaehlt("Vermitt", 1, 23) << "memoB";
    // The pieces add up to 15+9+2+17+17+18+26+2+6+5+12+12+8+6+4+4+5+23+1 = 192, so a slip in the
    // list itself fails here rather than in the comparison.
    ASSERT_EQ(namen.size(), 192);
    EXPECT_EQ(zellen(erstelleHeaderBetrDat(QStringLiteral("excel"))[2]), namen);
}

TEST_F(Kopfzeilentest, BetreuungsblattBeschriftungAusDerSpaltenliste)
{
    const Kopfzeilen k = erstelleHeaderBetrDat(QStringLiteral("EXCEL"));
    const QStringList namen = zellen(k[2]), zeile1 = zellen(k[0]), zeile2 = zellen(k[1]);
    // 193 cells against 192 names: the last cell is an extra empty one, checked below for row 1.
    ASSERT_EQ(zeile1.size(), 193);
    ASSERT_EQ(zeile2.size(), 193);
    EXPECT_EQ(zeile1.last(), "");
    // indexOf gives -1 for a name absent from row 3, which the ASSERT_GE below reports together
    // with the name.
    const auto spalte = [&](const char *name) { return namen.indexOf(QString::fromUtf8(name)); };
    // Captions keep their trailing spaces, as in "Betreuungsgrund ". Names without a list entry
    // show up lower-cased in row 1 with an empty row 2, as KernID gives kernid.
    const struct { const char *name; const char *beschriftung; const char *unterschrift; } faelle[] = {
        {"Vermitt", "Vermittelnde Instanz", ""},
        {"Vermitt1", "Weitervermittlung in / zu", "Selbsthilfegruppe"},
        {"Vermitt23", "Weitervermittlung in / zu", "Sonstige"},
        {"FamSta", "", ""},
        {"LebenSit0", "lebensit0", ""},
        {"LebenSit1", "Lebenssituation", "Partner/in"},
        {"LebenSit2", "Zusammenlebend mit", "Kind(ern) "},
        {"MasInt1", "Art der Betreuung (intern)", "Medizinische Notfallhilfe"},
        {"BetrGru", "Betreuungsgrund ", ""},
        {"KernID", "kernid", ""},
        {"memoB", "memob", ""},
        {"Kosten7", "Kosten-/ Leistungsträger", "Arbeitsargenturen, Jobcenter"},
        {"Zuvor15", "Anzahl bisheriger Maßnahmen (inkl. aktuelle)", "Psychatrische Behandlung "},
    };
    for (const auto &f : faelle) {
        const int i = spalte(f.name);
        ASSERT_GE(i, 0) << f.name;
        EXPECT_EQ(zeile1[i], QString::fromUtf8(f.beschriftung)) << f.name;
        EXPECT_EQ(zeile2[i], QString::fromUtf8(f.unterschrift)) << f.name;
    }
    // 171 names find an entry; the others show themselves in lower case.
    int gefunden = 0;
    // A column counts when its caption differs from its lower-cased name or its subtitle is
    // non-empty. KernID gives "kernid" and "", so it is not counted. FamSta gives "", unlike
    // "famsta", so it is. That leaves 21 fallbacks.
    for (int i = 0; i < 192; ++i)
        gefunden += zeile1[i] != namen[i].toLower() || !zeile2[i].isEmpty();
    EXPECT_EQ(gefunden, 171);
    EXPECT_TRUE(erstelleHeaderBetrDat(QStringLiteral("word"))[0].isEmpty());
}

TEST_F(Kopfzeilentest, SpaltenlisteDerStringtabelle)
{
    // Every entry has three fields, and the last may be empty, as in "tsnr·Teilstellennummer·".
    const QStringList liste = ladeResListe(6000);
    ASSERT_EQ(liste.size(), 185);
    for (const QString &e : liste)
        EXPECT_EQ(zaehleFelder(e), 3) << e.toStdString();
    EXPECT_EQ(liste.first(), QStringLiteral("tsnr·Teilstellennummer·"));
    EXPECT_EQ(liste[5], QStringLiteral("betdau·Dauer der Betreuung·in Tagen"));
    EXPECT_EQ(liste[180], QStringLiteral("problende·Problematik am Tag des Betreuungsendes·"));
    EXPECT_EQ(liste.last(), QStringLiteral("hivcode·HIV-Code·"));
}

TEST_F(Kopfzeilentest, DiagnoseblattDreiZeilen)
{
    // Substances take blocks of eight columns from index 2, so block n starts at 2+8n. Block 28
    // ends at 233 and row 1 stops there, before its empty last cell. Rows 2 and 3 go on with
    // twelve extra diagnoses at 234 to 245, then an empty cell at 246.
    const Kopfzeilen k = erstelleHeaderDiagDat();
    const QStringList z1 = zellen(k[0]), z2 = zellen(k[1]), z3 = zellen(k[2]);
    ASSERT_EQ(z1.size(), 235);
    ASSERT_EQ(z2.size(), 247);
    ASSERT_EQ(z3.size(), 247);
    EXPECT_EQ(z1.last(), "");
    EXPECT_EQ(z2.last(), "");
    EXPECT_EQ(z3.last(), "");
    // VOID marks a column a substance lacks. Block 20 has two of them and block 28 has five.
    EXPECT_EQ(z3.count("VOID"), 21);
    EXPECT_EQ(z1.mid(0, 3), QStringList({"", "", "Alkohol"}));
    EXPECT_EQ(z1[2 + 8 * 28], substanzNamen[29]);
    EXPECT_EQ(z1[233], substanzNamen[29]);
    EXPECT_EQ(z2.mid(0, 10),
              QStringList({"KernID", "betrID", "Überwiegende Konsumart letzte 30 Tage vor BetrBeg",
                           "# KonsumTage 30 Tage vor BetrBeg", "# KonsumTage 30 Tage am BetrEnd", "ICD10-4+5",
                           "Alter bei Störungsbeginn", "Riskanter Konsum", "Alter Erstkonsum", "Hauptdiagnose"}));
    EXPECT_EQ(z2[234], "ZusatzDiagnose 1");
    EXPECT_EQ(z2[245], "ZusatzDiagnose 12");
    EXPECT_EQ(z3.mid(0, 10), QStringList({"fallnr", "betrnr", "icd1001", "icd1002", "icd1003", "icd1004",
                                          "icd1005", "icd1006", "icd100_alterErstkonsum", "icd100_HD"}));
    EXPECT_EQ(z3.mid(2 + 8 * 20, 8), QStringList({"VOID", "icd5502", "icd5503", "icd5504", "icd5505", "VOID",
                                                  "icd550_alterErstkonsum", "icd550_HD"}));
    EXPECT_EQ(z3.mid(2 + 8 * 28, 8), QStringList({"VOID", "VOID", "VOID", "icd5004", "icd5005", "VOID",
                                                  "VOID", "icd500_HD"}));
    // These are the twelve extra-diagnosis columns whose captions, checked above, run from
    // "ZusatzDiagnose 1" at 234 to "ZusatzDiagnose 12" at 245.
    EXPECT_EQ(z3.mid(234, 12), QStringList({"icdpsy1", "icdpsy2", "icdpsy3", "icdpsy4", "icdneu1", "icdneu2",
                                            "icdneu3", "icdneu4", "icdand1", "icdand2", "icdand3", "icdand4"}));
}
