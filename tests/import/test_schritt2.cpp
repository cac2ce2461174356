/*
 * Tests step 2 of the import, which schreibeAltKDSDateien runs to turn kernExp.txt and
 * betreuungenExp.txt into the comma-separated files aKDSKern.txt and aKDSDiagnose.txt, column by
 * column, as two instruction files direct. The fixture writes instruction files from synthetic
 * records, writes the export lines, runs the step and reads result columns back with spalten. The
 * tests cover how instruction lines and files are read, the date comparison, keyword handling per
 * column, the notices collected by meldungstest, the line errors that stop a run, and a run with
 * the instruction files from src/resources.
 */
#include "Altdaten.h"
#include "Testumgebung.h"

#include <QDir>

#include "core/Meldung.h"
#include "import/Schritt2.h"

using namespace altdaten;

// Resolves a file of the delivered instruction set relative to the test data directory
// PELNODRA_TESTDATEN, so the last test runs the real files.
QString echteAnweisungen(const QString &name)
{
    return QStringLiteral(PELNODRA_TESTDATEN "/../../src/resources/") + name;
}

namespace {
// Expected messages hold umlauts, so literals go through UTF-8 before they are compared with a
// QString.
QString u(const char *t) { return QString::fromUtf8(t); }

// One record of an instruction file: field, keyword and pairs.
QString satz(int argNr, const QString &typ = {}, const QList<std::pair<QString, QString>> &paare = {})
{
    // A record is the unquoted field number, the quoted keyword and 13 quoted from/to pairs, 28
    // values in all; satz(3, "wert") gives 3,"wert" followed by 26 empty quoted values.
    QStringList werte{QString::number(argNr), '"' + typ + '"'};
    // Exactly 13 pairs are always written: missing pairs become empty quotes, and pairs past the
    // thirteenth are dropped.
    for (int p = 0; p < 13; ++p)
        werte << '"' + (p < paare.size() ? paare[p].first : QString()) + '"'
              << '"' + (p < paare.size() ? paare[p].second : QString()) + '"';
    return werte.join(',');
}

class Schritt2 : public Testumgebung {
protected:
    QString pfad(const QString &name) const { return QDir(verzeichnis()).filePath(name); }
    QString kernExp = pfad("kernExp.txt"), betrExp = pfad("betreuungenExp.txt");
    QString aKern = pfad("aKDSKern.txt"), aDiag = pfad("aKDSDiagnose.txt");
    QString kernAnw = pfad("eKernAnweisung.txt"), diagAnw = pfad("eDiagAnweisung.txt");
    // Keyed by record number; the tests read the result of record n in column n, so records 4 and
    // 5 fill columns 4 and 5 unless a test replaces them before calling lauf.
    QMap<int, QString> kernSaetze{{4, satz(3, "wert")}, {5, satz(4, "betend")}};
    QMap<int, QString> diagSaetze;

    // Writes records 1 to anzahl in order, using satz(0), field 0 with an empty keyword, for every
    // number not in saetze, so the file never runs short of records.
    static void schreibeAnweisungen(const QString &pfad, int anzahl, const QMap<int, QString> &saetze)
    {
        QStringList zeilen;
        for (int n = 1; n <= anzahl; ++n)
            zeilen << saetze.value(n, satz(0));
        schreibeZeilen1252(pfad, zeilen);
    }
    // Runs the step on export lines (episode lines with the age field) and clients.
    QString lauf(const QStringList &betr, const QStringList &kern = {})
    {
        // Every run rewrites all four input files, so record changes made in a test body take
        // effect; the return is the step's error text, empty on success.
        schreibeAnweisungen(kernAnw, ANZAHL_KERN_ANWEISUNGEN, kernSaetze);
        schreibeAnweisungen(diagAnw, ANZAHL_DIAG_ANWEISUNGEN, diagSaetze);
        schreibeZeilen1252(kernExp, kern);
        schreibeZeilen1252(betrExp, betr);
        return schreibeAltKDSDateien(kernExp, betrExp, aKern, aDiag, kernAnw, diagAnw);
    }
    // Result lines end with a comma, so splitting yields one part more than there are columns, the
    // last one empty; a line past the end gives a single empty part.
    static QStringList spalten(const QString &pfad, int zeile = 0)
    {
        return leseZeilen1252(pfad).value(zeile).split(',');
    }
    // The export line of an episode with its age text.
    static QString exp(const QString &kernID, const QString &beginn, const QString &ende,
                       const QMap<int, QString> &weitere = {}, const QString &alter = "30")
    {
        // The age text is joined with TRENNER after the line built by betreuung, as the field that
        // follows the episode fields.
        return betreuung(kernID, "1", beginn, ende, weitere) + TRENNER + alter;
    }
};
} // namespace

// The cases show the splitting rules: unquoted values are trimmed, quoted values keep commas and
// spaces, text after a closing quote up to the next comma is dropped, and two commas give three
// empty values.
TEST_F(Schritt2, AnweisungszeileLesen)
{
    const struct {
        const char *zeile;
        QStringList werte;
    } faelle[] = {
        {"1,\"wert\"", {"1", "wert"}},
        {"  12 , option ,  a b  ", {"12", "option", "a b"}},
        {"\"Ja, sicher\",\" x \"", {"Ja, sicher", " x "}},
        {"\"a\" rest,b", {"a", "b"}},
        {",,", {"", "", ""}},
    };
    for (const auto &f : faelle)
        EXPECT_EQ(zerlegeAnweisungszeile(f.zeile), f.werte) << f.zeile;
}

// leseAnweisungen must fail and name the file when it is missing, holds fewer complete records
// than asked for, names a field above 153 (154 in record 2), or starts a record with a field that
// is not a number.
TEST_F(Schritt2, FehlerhafteAnweisungsdateien)
{
    QList<Anweisungssatz> saetze;
    QString fehler;
    EXPECT_FALSE(leseAnweisungen(pfad("fehlt.txt"), 3, saetze, fehler));
    EXPECT_TRUE(fehler.contains("fehlt.txt")) << fehler.toStdString();

    const struct {
        QStringList zeilen;
        const char *meldung;
    } faelle[] = {
        {{satz(1), satz(2)}, "enthält nur 2 vollständige von 3 Anweisungen."},
        {{satz(1), satz(154), satz(3)}, "Die Anweisung 2 der Datei"},
        {{satz(1), satz(2), "x,\"wert\"" + QString(",\"\"").repeated(26)}, "nennt kein Feld von 0 bis 153: \"x\"."},
    };
    // The same file, output list and error string are reused for every case.
    for (const auto &f : faelle) {
        schreibeZeilen1252(pfad("a.txt"), f.zeilen);
        EXPECT_FALSE(leseAnweisungen(pfad("a.txt"), 3, saetze, fehler));
        EXPECT_TRUE(fehler.contains(u(f.meldung))) << fehler.toStdString();
    }
    // Records across lines, and anything after the last record is ignored.
    schreibeZeilen1252(pfad("a.txt"), {"5,\"option\",\"Ja, gut\",\"1\"", QString(",\"\"").repeated(24).mid(1),
                                       satz(6), satz(7), "Unsinn"});
    // The first record spans two lines: the first holds field, keyword and one pair (4 values),
    // the second the 24 remaining quoted values, with mid(1) dropping its leading comma; with
    // satz(6) and satz(7) three records are complete and "Unsinn" is never read.
    ASSERT_TRUE(leseAnweisungen(pfad("a.txt"), 3, saetze, fehler)) << fehler.toStdString();
    EXPECT_EQ(saetze[0].argNr, 5);
    EXPECT_EQ(saetze[0].optionVon[0], "Ja, gut");
    EXPECT_EQ(saetze[0].optionNach[0], "1");
    EXPECT_EQ(saetze[2].argNr, 7);

    // The step names the missing instruction file.
    schreibeZeilen1252(kernExp, {});
    schreibeZeilen1252(betrExp, {});
    // This test writes no instruction files, so the step stops at the missing core instruction
    // file and prefixes its error with the step's name.
    fehler = schreibeAltKDSDateien(kernExp, betrExp, aKern, aDiag, kernAnw, diagAnw);
    EXPECT_TRUE(fehler.startsWith("Import, Schritt \"aus Varnel-Export altKDS schreiben\"")) << fehler.toStdString();
    EXPECT_TRUE(fehler.contains("eKernAnweisung.txt"));
}

// A slash-separated date and an empty second date give false; the short years 05 and 10 compare as
// later than 1965 and 2009, and 1.7.65 is not taken as 1965.
TEST_F(Schritt2, DatumFrueherGleich)
{
    const struct {
        const char *a, *b;
        bool erwartet;
    } faelle[] = {
        {"01.07.1965", "15.3.05", true},   {"01.07.1965", "1/3/2005", false}, {"01.07.1990", "30.06.1990", false},
        {"01.07.1990", "01.07.1990", true}, {"01.07.1990", "", false},         {"1.7.65", "01.01.1966", false},
        {"31.12.2009", "1.1.10", true},
    };
    for (const auto &f : faelle)
        EXPECT_EQ(istDatumFrueherGleich(f.a, f.b), f.erwartet) << f.a << " " << f.b;
}

// The fixed columns of the episode line: gender, age, nationality from kernExp.txt.
TEST_F(Schritt2, KlientendatenDerKernzeile)
{
    // Clients 7 and 07 are separate core lines; client 8 has an unknown birth year and client 9
    // has no core line at all.
    const QStringList kern{ds({"7", "", "", "", "", "", "1990", u("Männlich"), u("Bürger eines EU-Landes")}),
                           ds({"07", "", "", "", "", "", "2000", "Weiblich", "Sonstige"}),
                           ds({"8", "", "", "", "", "", "Unbekannt", "Weiblich", "Deutsche(r)"})};
    ASSERT_EQ(lauf({exp("7", "30.06.1990", ""), exp("07", "01.07.1990", ""), exp("8", "01.07.1990", ""),
                    exp("9", "01.07.1990", "")},
                   kern),
              "");
    const struct {
        const char *geschlecht, *alter, *nation;
    } erwartet[] = {{"1", "", "2"}, {"1", "30", "2"}, {"2", "", "1"}, {"0", "", "0"}};
    for (int z = 0; z < 4; ++z) {
        const QStringList s = spalten(aKern, z);
        // Column 1 of every episode line is "2".
        EXPECT_EQ(s[0], "2");
        EXPECT_EQ(s[5], erwartet[z].geschlecht) << z;
        EXPECT_EQ(s[6], erwartet[z].alter) << z;
        EXPECT_EQ(s[8], erwartet[z].nation) << z;
    }
}

TEST_F(Schritt2, Schluesselwoerter)
{
    const QList<std::pair<QString, QString>> jaNein{{"Ja", "1"}, {"Nein", "2"}};
    // Records 10 to 32 each exercise one keyword, and each result lands in the column of the same
    // number, so s.mid(9, 9) shows columns 10 to 18.
    kernSaetze[10] = satz(0, "option", jaNein);
    kernSaetze[11] = satz(20, "option", jaNein);
    kernSaetze[12] = satz(21, "option", jaNein);
    // The empty from-text matches field 22, which holds a single space, and yields "0".
    kernSaetze[13] = satz(22, "option", {{"", "0"}});
    kernSaetze[14] = satz(9, "erstkos");
    kernSaetze[15] = satz(4, "betend");
    kernSaetze[16] = satz(1, "betDau");
    kernSaetze[17] = satz(23, "icd0000");
    // An unknown keyword writes the text ANWEISUNGSDATENFEHLER! into its column and does not stop
    // the run.
    kernSaetze[18] = satz(5, "unbekannt");
    kernSaetze[20] = satz(24, "lebSit");
    // These columns alternate an empty column with a coded one, as columns 21 to 31 of each line
    // show.
    for (int n = 21; n <= 31; ++n)
        kernSaetze[n] = satz(24, "lebSitLEER");
    kernSaetze[32] = satz(25, "wert");
    const QStringList zeilen{
        exp("7", "01.01.2007", "31.01.2007", {{20, "Nein"}, {21, "ja"}, {22, " "}, {11, "1"}, {13, "1"}, {23, "3"},
                                               {59, "2x"}, {24, "mit PartnerIn und Kind(ern)"}, {25, "Ende"}}),
        exp("7", "01.01.2007", "OFFEN", {{23, "11"}, {91, "1"}, {14, "1"}}),
        exp("7", "01.01.2007", "kein Datum", {{23, "3"}, {24, "bei Oma"}}),
        exp("7", "01.01.2007", "", {{23, "20"}}),
    };
    ASSERT_EQ(lauf(zeilen), "");
    QStringList s = spalten(aKern, 0);
    EXPECT_EQ(s.size(), 164); // 163 columns, each followed by a comma
    // Column 11 maps Nein to 2; column 12 stays empty because 'ja' matches no pair, the match
    // being case-sensitive; column 16 gives 31 for 01.01. to 31.01.2007, both days counted.
    EXPECT_EQ(s.mid(9, 9), QStringList({"", "2", "", "0", "46", "31.01.2007", "31", "122", "ANWEISUNGSDATENFEHLER!"}));
    EXPECT_EQ(s.mid(19, 13), QStringList({"1", "", "2", "", "2", "", "1", "", "1", "", "1", "", "Ende"}));
    s = spalten(aKern, 1);
    // For the end text OFFEN the end and duration columns 15 and 16 are both empty.
    EXPECT_EQ(s.mid(13, 4), QStringList({"45", "", "", "501"}));
    // Without field 24 every coded living-situation column gets 0.
    EXPECT_EQ(s.mid(19, 12), QStringList({"0", "", "0", "", "0", "", "0", "", "0", "", "0", ""}));
    s = spalten(aKern, 2);
    // The end text "kein Datum" is copied as it is, and the duration stays empty.
    EXPECT_EQ(s.mid(13, 4), QStringList({"0", "kein Datum", "", "12"}));
    // The unknown text "bei Oma" still yields 1 in column 20 and in the coded columns, and it
    // raises the lebSit notice.
    EXPECT_EQ(s.mid(19, 12), QStringList({"1", "", "1", "", "1", "", "1", "", "1", "", "1", ""}));
    EXPECT_EQ(spalten(aKern, 3)[16], "");
    // Notices come in line order; the option error quotes the whole export line, the record number
    // (Zelk-Arg#) and the field (Varnel-Arg#), joined with \r, while the other two name only the
    // keyword.
    EXPECT_EQ(meldungstest::texte(),
              QStringList({u("Fehler in Optionsparsing ! \r") + zeilen[0]
                               + "\r\rakt.parseSatz: 1\rZelk-Arg#: 12\rVarnel-Arg#: 21\rVarnel: 'ja' nicht gefunden",
                           "ParseFehler: lebSit", "ParseFehler: icd0000"}));
    // Every notice is shown without a title.
    for (const Meldung &m : meldungstest::gezeigt())
        EXPECT_FALSE(m.titel.has_value());
}

// Fixed columns of the diagnosis line; a column beyond the line reads as empty; the
// diagnosis pass's own records and its notices, which follow the episode pass's.
TEST_F(Schritt2, Diagnosezeile)
{
    // The diagnosis pass has its own records: record 2 copies field 1, which holds "7" here, and
    // records 204, 208 and 212 read fields 30 to 32 with icdpsy.
    diagSaetze[2] = satz(1, "wert");
    diagSaetze[20] = satz(40, "option", {{"x", "1"}});
    diagSaetze[204] = satz(30, "icdpsy");
    diagSaetze[208] = satz(31, "icdpsy");
    diagSaetze[212] = satz(32, "icdpsy");
    // Both passes have a record 20 that cannot match "y", so each line raises one notice per pass.
    kernSaetze[20] = satz(40, "option", {{"x", "1"}});
    ASSERT_EQ(lauf({exp("7", "", "", {{51, "10"}, {55, "21"}, {87, " "}, {91, "3"}, {119, "x"}, {30, "10.2"}, {31, "."}, {32, "Z"}, {40, "y"}}),
                    exp("8", "", "", {{123, "1"}, {30, ""}, {40, "y"}})}),
              "");
    QStringList s = spalten(aDiag, 0);
    EXPECT_EQ(s.size(), 216);
    EXPECT_EQ(s.mid(0, 17), QStringList({"2", "7", "", "", "1", "2", "0", "0", "0", "0", "0", "0", "0", "0", "2", "2", "0"}));
    // icdpsy turns "10.2" into F10.2 and "." into an empty column, and it keeps "Z".
    EXPECT_EQ(s.mid(203, 9), QStringList({"F10.2", "", "", "", "", "", "", "", "Z"}));
    s = spalten(aDiag, 1);
    EXPECT_EQ(s.mid(14, 3), QStringList({"0", "0", "2"}));
    // An empty field gives a lone "F".
    EXPECT_EQ(s[203], "F");
    const QStringList m = meldungstest::texte();
    // The two episode-pass notices come first, then the two diagnosis-pass ones, each pass in line
    // order.
    ASSERT_EQ(m.size(), 4);
    EXPECT_TRUE(m[0].contains("akt.parseSatz: 1\rZelk-Arg#: 20\rVarnel-Arg#: 40\rVarnel: 'y' nicht"));
    EXPECT_TRUE(m[1].contains("akt.parseSatz: 2\rZelk-Arg#: 20"));
    EXPECT_TRUE(m[2].contains("akt.parseSatz: 1\rZelk-Arg#: 20"));
    EXPECT_TRUE(m[3].contains("akt.parseSatz: 2\rZelk-Arg#: 20"));
}

TEST_F(Schritt2, ZeilenfehlerBeendenDenLauf)
{
    const struct {
        QString zeile;
        const char *meldung;
    } faelle[] = {
        {exp("7", "", "") + TRENNER + "a" + TRENNER + "b", "Zeile 2: Die Zeile hat mehr als 153 Felder."},
        {exp("A7", "", ""), "Zeile 2: Die Klientennummer \"A7\" ist keine Zahl."},
    };
    for (const auto &f : faelle) {
        // Two extra fields after the age push the first case past 153 fields; either fault in the
        // second line stops the run.
        const QString fehler = lauf({exp("7", "", ""), f.zeile});
        // The message ends with the 1-based line number and the fault, and names
        // betreuungenExp.txt in native separators.
        EXPECT_TRUE(fehler.endsWith(u(f.meldung))) << fehler.toStdString();
        EXPECT_TRUE(fehler.contains(QDir::toNativeSeparators(betrExp)));
    }
}

// The delivered instruction files: every line has exactly 163 and 215 columns, ids and
// dates reach their columns, and an empty earlier episode raises no notice.
TEST_F(Schritt2, MitgelieferteAnweisungsdateien)
{
    // Only client 7 has a core line; episode 8 has none and must still raise no notice.
    schreibeZeilen1252(kernExp, {ds({"7", "", "", "", "", "", "1970", "Weiblich", "Deutsche(r)"})});
    schreibeZeilen1252(betrExp, {exp("7", "01.01.2007", "31.01.2007", {{10, "1"}, {51, "21"}, {91, "3"}}),
                                 exp("8", "01.02.2007", "OFFEN", {{2, "5"}})});
    ASSERT_EQ(schreibeAltKDSDateien(kernExp, betrExp, aKern, aDiag, echteAnweisungen("eKernAnweisung.txt"),
                                    echteAnweisungen("eDiagAnweisung.txt")),
              "");
    EXPECT_TRUE(meldungstest::gezeigt().isEmpty()) << meldungstest::texte().join('\n').toStdString();
    for (const QString &z : leseZeilen1252(aKern)) {
        // Each core line has 163 commas, one after each column.
        EXPECT_EQ(z.count(','), 163);
        EXPECT_TRUE(z.endsWith(','));
    }
    for (const QString &z : leseZeilen1252(aDiag))
        EXPECT_EQ(z.count(','), 215);
    QStringList k = spalten(aKern, 0), d = spalten(aDiag, 0);
    // Columns 4 and 5 carry the dates, and column 6 is 2 for Weiblich, as in
    // KlientendatenDerKernzeile.
    EXPECT_EQ(k.mid(0, 6), QStringList({"2", "7", "1", "01.01.2007", "31.01.2007", "2"}));
    EXPECT_EQ(k[11], "47");  // the cost bearer
    EXPECT_EQ(k[162], "31"); // the duration
    EXPECT_EQ(d.mid(0, 3), QStringList({"2", "7", "1"}));
    EXPECT_EQ(d[20], "21");  // dependence of the alcohol group
    EXPECT_EQ(d[141], "3");  // the eating-disorder code
    k = spalten(aKern, 1);
    // The OFFEN end gives an empty column 5.
    EXPECT_EQ(k.mid(1, 4), QStringList({"8", "5", "01.02.2007", ""}));
    // The columns that would become "FEHLER" get the code of "keine Angaben".
    for (int spalte : {11, 14, 18, 60, 61, 75, 76, 77, 78, 161, 162})
        EXPECT_EQ(k[spalte - 1], "0") << spalte;
    // Columns 63 to 74 alternate: odd-numbered ones get 0 and even-numbered ones stay empty.
    for (int spalte = 63; spalte <= 74; ++spalte)
        EXPECT_EQ(k[spalte - 1], spalte % 2 ? "0" : "") << spalte;
}
