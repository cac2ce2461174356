/*
 * Checks the diagnosis slice of a record: where each group's fields lie and what they are named,
 * the bit field that marks groups, reading and replacing whole groups, and which group is the main
 * diagnosis or counts as present. The helpers build slices from field lists and put a separator
 * after every field, so a slice of N fields holds N separators. volleFelder gives each field a
 * text naming its place, so a misplaced replacement shows up in the compared string. mit starts
 * from an empty slice and writes single fields through setFeld and gruppenFeldNr, the numbering
 * the tested code uses.
 */
#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>

#include "core/DiagDatFelder.h"
#include "core/Zeichen.h"
#include "core/moFelder.h"
#include "core/moMain.h"

namespace {
// A slice of 245 fields, each followed by the separator.
QString scheibe(const QStringList &felder)
{
    // Every field gets a trailing separator, the last one included, so an empty list gives an
    // empty string.
    QString ds;
    for (const QString &f : felder)
        ds += f + TRENNER;
    return ds;
}

// Every group field, further diagnosis and the bit field filled with a text that names
// its place ("g12k4", "andere3"), the bit field last.
QStringList volleFelder(const QString &bitFeld = QStringLiteral("1073741822"))
{
    // The fields are listed group by group, so group g field k sits at list index gruppenFeldNr(g,
    // k) - 1, and the replacement test depends on this.
    QStringList f;
    for (int g = 1; g <= ANZ_DIAGGRUPPEN; ++g)
        for (int k = 1; k <= GRUPPENFELDER; ++k)
            f << QStringLiteral("g%1k%2").arg(g).arg(k);
    for (int i = 1; i <= ANZ_ANDERE_DIAGNOSEN; ++i)
        f << QStringLiteral("andere%1").arg(i);
    f << bitFeld;
    return f;
}

// The slice holds only separators, so every field is empty, the bit field included.
QString leereScheibe() { return QString(DIAG_SCHEIBE_FELDER, TRENNER); }

// An empty slice with some group fields set: {g, k, value}.
struct Wert { int g; int k; const char *wert; };
QString mit(std::initializer_list<Wert> werte, const QString &bitFeld = {})
{
    QString ds = leereScheibe();
    for (const Wert &w : werte)
        ds = setFeld(ds, gruppenFeldNr(w.g, w.k), QString::fromUtf8(w.wert));
    // An empty bitFeld leaves the bit field empty, and leseBitFeld reads that as 0.
    return setFeld(ds, DIAG_BITFELD, bitFeld);
}
} // namespace

TEST(DiagDat, GruppenLiegenAnIhrenFeldernMitArtUndCode)
{
    // The name check below compares against substanzNamen, so the lists are built first.
    erstelleSubstanzListen();
    // Record fields, kind and code as the group table gives them.
    struct Fall { int g; int erstesFeld; int letztesFeld; Gruppenart art; int code; };
    const Fall faelle[] = {
        {1, 3, 10, Gruppenart::Substanz, 100},      {2, 11, 18, Gruppenart::Substanz, 111},
        {12, 91, 98, Gruppenart::Substanz, 151},    {20, 155, 162, Gruppenart::Substanz, 190},
        {21, 163, 170, Gruppenart::MissbrauchSpiel, 550},
        {24, 187, 194, Gruppenart::MissbrauchSpiel, 631},
        {28, 219, 226, Gruppenart::MissbrauchSpiel, 635},
        {29, 227, 234, Gruppenart::Essstoerung, 500},
    };
    for (const Fall &f : faelle) {
        // gruppenFeldNr counts from the start of the slice, and adding DIAG_SCHEIBE_VERSATZ gives
        // the record field. Group 1 spans record fields 3 to 10 and group 2 starts at 11, so each
        // group takes GRUPPENFELDER consecutive fields.
        EXPECT_EQ(gruppenFeldNr(f.g, 1) + DIAG_SCHEIBE_VERSATZ, f.erstesFeld) << f.g;
        EXPECT_EQ(gruppenFeldNr(f.g, GRUPPENFELDER) + DIAG_SCHEIBE_VERSATZ, f.letztesFeld) << f.g;
        EXPECT_EQ(problemgruppe(f.g).art, f.art) << f.g;
        EXPECT_EQ(problemgruppe(f.g).code, f.code) << f.g;
    }
    // The kinds agree with the ICD-10 groups of the names list, and the codes are unique.
    QSet<int> codes;
    for (int g = 1; g <= ANZ_DIAGGRUPPEN; ++g) {
        const Problemgruppe &p = problemgruppe(g);
        EXPECT_EQ(p.nr, g);
        EXPECT_EQ(p.name(), substanzNamen[g]);
        const QString icd = p.icd();
        // The expected kind comes from the ICD text: exactly "F50" means an eating disorder, a
        // prefix of F55 or F63 means abuse or gambling, and anything else means a substance.
        const Gruppenart erwartet = icd == "F50" ? Gruppenart::Essstoerung
                                    : icd.startsWith("F55") || icd.startsWith("F63") ? Gruppenart::MissbrauchSpiel
                                                                                     : Gruppenart::Substanz;
        EXPECT_EQ(p.art, erwartet) << g;
        codes.insert(p.code);
    }
    // The set is as large as the group count only if no two groups share a code.
    EXPECT_EQ(codes.size(), ANZ_DIAGGRUPPEN);
}

TEST(DiagDat, Feldnamen)
{
    struct Fall { int nr; const char *name; };
    const Fall faelle[] = {
        {1, "fallnr"}, {2, "betrnr"},
        {3, "icd1001"}, {8, "icd1006"}, {9, "icd100_alterErstkonsum"}, {10, "icd100_HD"},
        {163, "VOID"}, {164, "icd5502"}, {166, "icd5504"}, {168, "VOID"}, {169, "icd550_alterErstkonsum"},
        {227, "VOID"}, {228, "VOID"}, {229, "VOID"}, {230, "icd5004"}, {231, "icd5005"},
        {232, "VOID"}, {233, "VOID"}, {234, "icd500_HD"},
        {235, "icdpsy1"}, {238, "icdpsy4"}, {239, "icdneu1"}, {243, "icdand1"}, {246, "icdand4"},
        {247, ""},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(diagFeldName(f.nr), QString::fromLatin1(f.name)) << f.nr;
    // 20 x 8 + 8 x 6 + 3 named group fields and 12 further diagnoses, none named twice.
    QSet<QString> namen;
    int genannt = 0;
    // Fields 1 and 2 lie before the slice and field 247 lies past it, so only fields 3 to 246 are
    // counted.
    for (int nr = 3; nr <= 246; ++nr)
        if (diagFeldName(nr) != "VOID") {
            namen.insert(diagFeldName(nr));
            ++genannt;
        }
    EXPECT_EQ(genannt, 160 + 48 + 3 + 12);
    EXPECT_EQ(namen.size(), genannt);
}

TEST(DiagDat, BitFeldLesen)
{
    struct Fall { const char *text; qint32 wert; };
    // Leading digits are read up to the first non-digit, so "12abc" and "12.7" give 12 and "0002"
    // gives 2. A sign or a blank in front already gives 0.
    const Fall faelle[] = {
        {"", 0}, {"0", 0}, {"2", 2}, {"536870914", 536870914}, {"1073741822", 1073741822},
        {"0002", 2}, {"12abc", 12}, {"12.7", 12}, {"2147483647", 2147483647},
        // Outside 0 to 2^31-1, or no leading digit: 0.
        {"2147483648", 0}, {"4294967298", 0}, {"99999999999999999999999", 0},
        {"-2", 0}, {"+2", 0}, {" 2", 0}, {"abc", 0}, {"\xd9\xa3", 0 /* Arabic-Indic three */},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(leseBitFeld(QString::fromUtf8(f.text)), f.wert) << f.text;
}

TEST(DiagDat, BitsSetzenUndLoeschen)
{
    // Start text, groups to set, groups to clear, stored result.
    struct Fall { const char *vorher; std::vector<int> setzen; std::vector<int> loeschen; const char *nachher; };
    // Group g is the bit worth 2^g. Group 1 gives 2 and group 29 gives 536870912, so both together
    // give 536870914. Bit 0 belongs to no group: "007x" reads as 7, and clearing group 1 leaves 5.
    // "-4" reads as 0, so setting group 2 gives 4. 2147483647 minus 536870912 is 1610612735.
    const Fall faelle[] = {
        {"", {1}, {}, "2"},
        {"", {1, 29}, {}, "536870914"},
        {"536870914", {}, {1}, "536870912"},
        {"2", {}, {3}, "2"},
        {"", {}, {5}, "0"}, // an imported record's empty field after a deletion
        {"2", {1}, {}, "2"},
        {"007x", {}, {1}, "5"}, // bits outside the groups stay
        {"-4", {2}, {}, "4"},
        {"2147483647", {}, {29}, "1610612735"},
    };
    for (const Fall &f : faelle) {
        qint32 b = leseBitFeld(QString::fromUtf8(f.vorher));
        for (int g : f.setzen)
            b = setzeBit(b, g);
        for (int g : f.loeschen)
            b = loescheBit(b, g);
        EXPECT_EQ(bitFeldText(b), QString::fromLatin1(f.nachher)) << f.vorher;
    }
    // The loop sets the groups in turn from 0 and checks that each bit is clear until its own
    // call. All groups together give 2^30 - 2, which is bits 1 to 29.
    qint32 alle = 0;
    for (int g = 1; g <= ANZ_DIAGGRUPPEN; ++g) {
        EXPECT_FALSE(istBitGesetzt(alle, g));
        alle = setzeBit(alle, g);
        EXPECT_TRUE(istBitGesetzt(alle, g));
    }
    EXPECT_EQ(bitFeldText(alle), "1073741822");
}

TEST(DiagDat, GruppenLesenUndErsetzenAufVollemDatensatz)
{
    const QStringList voll = volleFelder();
    const QString ds = scheibe(voll);
    // Stops the test if the built slice has the wrong field count, because every position check
    // below depends on it.
    ASSERT_EQ(ds.count(TRENNER), DIAG_SCHEIBE_FELDER);
    for (int g = 1; g <= ANZ_DIAGGRUPPEN; ++g) {
        QStringList gruppe;
        for (int k = 1; k <= GRUPPENFELDER; ++k)
            gruppe << QStringLiteral("g%1k%2").arg(g).arg(k);
        // getGruppe returns the group's fields, each with its trailing separator, the same shape
        // that scheibe builds.
        EXPECT_EQ(getGruppe(ds, g), scheibe(gruppe)) << g;

        const QStringList neu = {"a", "", "ü·?", "", "", "", "", "1"}; // the text is inserted unchanged
        QStringList erwartet = voll;
        for (int k = 1; k <= GRUPPENFELDER; ++k)
            erwartet[gruppenFeldNr(g, k) - 1] = neu[k - 1];
        EXPECT_EQ(ersetzeGruppe(ds, g, scheibe(neu)), scheibe(erwartet)) << g;
        // Deleting: eight separators.
        EXPECT_EQ(getGruppe(ersetzeGruppe(ds, g, QString(GRUPPENFELDER, TRENNER)), g),
                  QString(GRUPPENFELDER, TRENNER));
    }
    QStringList mitBit = voll;
    // The bit field is the last field of the full slice, so only the last entry changes.
    mitBit.last() = "6";
    EXPECT_EQ(ersetzeBitFeld(ds, "6"), scheibe(mitBit));
    // ds itself is unchanged by ersetzeBitFeld, so it still reads the original value.
    EXPECT_EQ(getBitFeld(ds), 1073741822);
}

TEST(DiagDat, FremdeDatensaetze)
{
    // Fields after the bit field (written elsewhere) survive a group change, not a bit
    // field change, which ends the slice.
    const QString lang = scheibe(volleFelder("2") + QStringList{"mehr", ""});
    // lang has two fields after the bit field "2", and replacing group 29 keeps both.
    EXPECT_TRUE(ersetzeGruppe(lang, 29, QString(8, TRENNER)).endsWith(scheibe({"2", "mehr", ""})));
    // Replacing the bit field drops them: the result equals a plain full slice whose bit field is
    // "0".
    EXPECT_EQ(ersetzeBitFeld(lang, "0"), scheibe(volleFelder("0")));

    // A short slice is padded with empty fields so that the group lands at its own place.
    const QString kurz = scheibe({"Bier", "5"});
    const QString ersetzt = ersetzeGruppe(kurz, 2, scheibe({"a", "b", "c", "d", "e", "f", "g", "1"}));
    EXPECT_EQ(ersetzt.count(TRENNER), DIAG_SCHEIBE_FELDER);
    EXPECT_EQ(getFeld(ersetzt, 1), "Bier");
    EXPECT_EQ(getFeld(ersetzt, 2), "5");
    EXPECT_EQ(getFeld(ersetzt, gruppenFeldNr(2, 1)), "a");
    // The eighth field of group 2 is "1", so the padded slice names group 2 as the main diagnosis.
    EXPECT_EQ(getHDGruppenNr(ersetzt), 2);
    EXPECT_EQ(getFeld(ersetzeBitFeld(kurz, "4"), DIAG_BITFELD), "4");
    // Reading a group past the end of a short slice gives eight empty fields.
    EXPECT_EQ(getGruppe(kurz, 29), QString(8, TRENNER));
}

TEST(DiagDat, Hauptdiagnose)
{
    struct Fall { QString ds; int hd; };
    // The main diagnosis is the group whose eighth field is exactly "1", and -1 means none. A "1"
    // in field 7 does not count.
    const Fall faelle[] = {
        {leereScheibe(), -1},
        {mit({{12, 8, "1"}}), 12},
        {mit({{29, 8, "1"}}), 29},
        {mit({{17, 8, "1"}, {3, 8, "1"}}), 3}, // two flags: the lower group
        {mit({{3, 8, "0"}, {4, 8, " 1"}, {5, 8, "01"}, {6, 8, "ja"}}), -1}, // only exactly "1"
        {mit({{2, 7, "1"}}), -1},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(getHDGruppenNr(f.ds), f.hd) << f.hd;
}

TEST(DiagDat, VorhandeneGruppen)
{
    struct Fall { QString ds; int g; bool vorhanden; const char *fall; };
    // A group counts as present if its bit is set or one of its fields holds something other than
    // a no-data value. Which values count as no data depends on the group and the field: "99" in
    // field 4 is no data for group 24 but data for group 23. Group 1's field and group 1's bit do
    // not make group 2 present.
    const Fall faelle[] = {
        {leereScheibe(), 1, false, "new episode"},
        {mit({{2, 1, "Rauchen"}}), 2, true, "imported: data without bit"},
        {mit({{2, 2, "0"}}), 2, false, "only no-data values"},
        {mit({{2, 2, "0"}}, "4"), 2, true, "bit set"},
        {mit({}, "4"), 2, true, "bit set, all fields empty"},
        {mit({{29, 4, "0"}}), 29, true, "anorexia nervosa"},
        {mit({{29, 4, "9"}}), 29, false, "eating disorder without data"},
        {mit({{24, 4, "99"}}), 24, false, "group 24 without data"},
        {mit({{23, 4, "99"}}), 23, true, "99 is data for group 23"},
        {mit({{1, 4, "0"}, {1, 5, "0"}, {1, 6, "k.A."}, {1, 7, "0"}, {1, 8, "0"}, {1, 3, "0"}, {1, 1, "0"}}), 1,
         false, "every no-data value"},
        {mit({{1, 6, "nein"}}), 1, true, "risky use answered"},
        {mit({{1, 6, "0"}}), 1, true, "foreign value of risky use"},
        {mit({{1, 2, "00"}}), 1, true, "foreign count"},
        {mit({{1, 1, "x"}}, "2"), 2, false, "neighbour's data and bit"},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(istGruppeVorhanden(f.ds, f.g), f.vorhanden) << f.fall;
}
