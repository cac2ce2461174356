/*
 * Checks the builders that turn a client line, an episode line and a diagnosis line into the two
 * semicolon-terminated KDS export lines: core (K columns) and diagnosis (D columns). The fixture
 * keeps one episode's field lists. Each test edits them in place, rebuilds a line with
 * erstelleKernZeile or erstelleDiagZeile, and reads single columns back. Every build appends to
 * one shared Exportmeldungen, so a test can check both a column's value and the messages it
 * caused. The tests cover whole lines, each code list against its column, derived ages and
 * durations, main-diagnosis codes, error reporting per column, the combined and byte builders, and
 * date parsing by parts.
 */
#include "Exportdaten.h"
#include "Testumgebung.h"

#include "core/Win1252.h"
#include "export/KDSZeilen.h"

using namespace exportdaten;

namespace {
// Converts a UTF-8 literal to QString, so the umlauts in the tables below compare as text rather
// than as Latin-1 bytes.
QString u(const char *t) { return QString::fromUtf8(t); }

// Client 7, episode 2, begun 15.03.2008 and still open. A test changes betr, diag or kern directly
// and rebuilds, and later builds see those changes unless the test restores them.
class KDSZeilen : public Testumgebung {
protected:
    // Episode fields, addressed as betr[nr - 1] by their 1-based number. The conversion cases show
    // that field 3 is the begin date and field 4 the end.
    QStringList betr = betrFelder(QStringLiteral("7"), QStringLiteral("2"), QStringLiteral("15.03.2008"),
                                  QStringLiteral("offen"));
    // Two identifier fields, then groups of eight fields each. Group g field k is at 2 + 8 * (g -
    // 1) + k - 1, so group 29 field 8 is diag[233], and the ICD fields from diag[234] onward
    // follow the groups.
    QStringList diag = diagFelder(QStringLiteral("7"), QStringLiteral("2"));
    QString kern = kernZeile(QStringLiteral("7"));
    // Collects the messages of every build in a test. Most tests expect it to be empty at the end
    // and print its lines when it is not.
    Exportmeldungen meldungen;

    QString kernKDS() { return erstelleKernZeile(kern, zeile(betr), QString(), meldungen); }
    // The diagnosis line also takes the episode line, because some D columns come from episode
    // fields: D124 and D174 to D176 from fields 156 to 159, and D161 and D177 from flag fields.
    QString diagKDS() { return erstelleDiagZeile(diagZeile(diag), zeile(betr), QString(), meldungen); }
    // Field k of problem group g.
    QString &gruppe(int g, int k) { return diag[2 + 8 * (g - 1) + k - 1]; }
};
} // namespace

// The whole lines of a new episode, byte for byte.
TEST_F(KDSZeilen, NeueBetreuungGanzeZeilen)
{
    const QString k = kernKDS();
    const QString d = diagKDS();
    // Each of the 181 core columns ends with a semicolon, and column 1 is empty, so the line
    // starts with ";7;2;". The diagnosis line has 177 columns in the same form.
    EXPECT_EQ(k.count(QLatin1Char(';')), 181);
    EXPECT_EQ(d.count(QLatin1Char(';')), 177);
    EXPECT_EQ(k,
              ";7;2;15.03.2008;offen;offen;38;2;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;"
              ";;;;;;;;;;;;;;;;;;" // K26-K43
              "0;0;0;0;0;0;0;0;99;99;;0;0;0;0;0;0;0;0;0;0;0;"
              "0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;" // K66-K92
              "0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;" // K93-K127
              "0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;" // K128-K153
              ";0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;"); // K154-K181
    // Groups 1 to 20 give six columns each (D4 to D123), with 99 where fields 2 and 3 are
    // unanswered. One column follows (D124). Groups 21 to 28 then give four columns each (D125 to
    // D156), and their empty values are written as " 99" with a leading blank.
    QString gruppen;
    for (int g = 1; g <= 20; ++g)
        gruppen += QStringLiteral("0;99;99;0;0;0;");
    gruppen += QStringLiteral("0;");
    for (int g = 21; g <= 28; ++g)
        gruppen += QStringLiteral(" 99; 99;0;0;");
    // Tail of the line: D157 is 9 for an empty group 29 field 4, D158 to D161 are 0, the twelve
    // ICD columns D162 to D173 are empty, and D174 to D177 are 0.
    EXPECT_EQ(d, QStringLiteral(";7;2;") + gruppen + QStringLiteral("9;0;0;0;0;;;;;;;;;;;;;0;0;0;0;"));
    EXPECT_TRUE(meldungen.zeilen().isEmpty()) << meldungen.zeilen().join(QLatin1Char('\n')).toStdString();
}

// Every code list of the lines, entry by entry, through the column it feeds.
TEST_F(KDSZeilen, JedeCodelisteInIhrerSpalte)
{
    // Lists coded by display position: column, first source field, columns, entries, and an
    // entry of the KDS table with its code.
    struct Positionsliste { int spalte; int feld; int spalten; int anzahl; const char *text; int code; };
    // Worked reading of one entry: {46, 107, 6, 3, "nein", 1} covers K46 to K51, fed from fields
    // 107 to 112. Each of those fields uses a three-entry list in which "nein" is entry 1.
    const Positionsliste listen[] = {
        {9, 6, 1, 4, "Problematik von Personen im sozialen Umfeld", 2},
        {10, 7, 1, 6, "Eltern(teil)", 4},
        {11, 8, 1, 8, "Glücksspielen", 6},
        {14, 13, 1, 28, "Niedrigschwellige Einrichtung (Notschlafstelle, Konstumraum, Streetwork)", 6},
        {24, 14, 1, 5, "Psych-KG / Landesunterbringungsgesetz", 3},
        {25, 15, 1, 6, "Straßenverkehrsbehörde / Führerscheinstelle", 4},
        {44, 105, 1, 6, "Verheiratet, getrennt lebend", 3},
        {45, 106, 1, 5, "Zeitweilige Beziehung", 2},
        {46, 107, 6, 3, "nein", 1},
        {55, 10, 3, 3, "ja", 2},
        {58, 144, 1, 8, "Realschulabschluss / Polytechnische Oberschule", 5},
        {59, 145, 1, 7, "Keine Hochschul- oder Berufsausbildung abgeschlossen", 2},
        {60, 115, 3, 10, "JVA, Maßregelvollzug, Sicherheitsverwahrung", 6},
        {63, 146, 3, 12, "Sonstige Erwerbspersonen (z.B. Wehrdienst, Elternzeit, mithelfende Familienangehörige)", 4},
        {92, 149, 1, 6, "bis 25.000 €", 3},
        {127, 25, 1, 5, "Subutex (Buprenorphin)", 3},
        {155, 165, 1, 9, "Außerplanmäßige Verlegung / außerplanmäßiger Wechsel in andere Einrichtung", 6},
        {156, 166, 1, 4, "Wohnortwechsel", 1},
        {157, 168, 1, 3, "keine Angaben", 0},
        {181, 167, 1, 5, "Gebessert", 2},
    };
    for (const Positionsliste &l : listen) {
        for (int i = 0; i < l.spalten; ++i) {
            const int nr = l.feld + i;
            // The list is taken from the field's own definition, so the check follows the field
            // table and does not rely on a copy of the list.
            const Optionsliste &liste = optionsliste(betrFeld(nr).liste);
            SCOPED_TRACE(QStringLiteral("K%1").arg(l.spalte + i).toStdString());
            // ASSERT returns from the whole test, so a wrong list size stops every later check,
            // not only this list.
            ASSERT_EQ(liste.eintraege.size(), l.anzahl);
            EXPECT_EQ(liste.index(u(l.text)), l.code);
            // The value is saved and put back after the loop, so the next list and the yes/no
            // block start from the fixture's episode.
            const QString alt = betr[nr - 1];
            // Every entry is written into the field in turn and must come out as its position; for
            // example, the entry at index 2 gives "2" in the column.
            for (qsizetype code = 0; code < liste.eintraege.size(); ++code) {
                betr[nr - 1] = liste.eintraege[code].text;
                EXPECT_EQ(spalte(kernKDS(), l.spalte + i), QString::number(code)) << betr[nr - 1].toStdString();
            }
            betr[nr - 1] = alt;
        }
    }
    // K8 from the client line.
    const QString geschlechter[] = {u("keine Angaben"), u("männlich"), u("weiblich")};
    // The gender list has exactly three entries, and K8 takes the position of the client line's
    // gender in it. After this loop kern keeps the last gender, "weiblich", for the rest of the
    // test.
    ASSERT_EQ(optionsliste(Liste::Geschlecht).eintraege.size(), 3);
    for (int code = 0; code < 3; ++code) {
        kern = kernZeile(QStringLiteral("7"), geschlechter[code]);
        EXPECT_EQ(spalte(kernKDS(), 8), QString::number(code));
    }

    // Yes/no code in every yes/no column, in any capitalization.
    const struct { int spalte; int feld; int anzahl; } jaNein[] = {
        {12, 26, 1}, {13, 5, 1}, {15, 16, 9}, {66, 118, 12}, {79, 130, 12},
        {93, 27, 17}, {110, 44, 17}, {128, 79, 26}, {158, 169, 23}};
    // "k.A." in any case gives 0, including a K written as U+212A, so the expected match folds
    // case by Unicode rules and not by ASCII alone.
    const struct { const char *text; const char *code; } jaNeinCodes[] = {
        {"k.A.", "0"}, {"K.A.", "0"}, {"\u212A.A.", "0"}, {"nein", "1"}, {"NEIN", "1"}, {"ja", "2"},
        {"Ja", "2"}, {"JA", "2"}};
    // Each spelling is written into all 118 yes/no fields at once, and one line is built and
    // checked. The fields are not restored, but none of them is read by the diagnosis lists below.
    for (const auto &[text, code] : jaNeinCodes) {
        for (const auto &b : jaNein)
            for (int i = 0; i < b.anzahl; ++i)
                betr[b.feld + i - 1] = u(text);
        const QString k = kernKDS();
        for (const auto &b : jaNein)
            for (int i = 0; i < b.anzahl; ++i)
                EXPECT_EQ(spalte(k, b.spalte + i), u(code)) << text << " K" << b.spalte + i;
    }

    // Lists of the diagnosis line, each in full with its codes.
    struct Code { const char *text; int code; };
    // The lambda returns a reference to the source field, so one table can mix episode fields and
    // problem-group fields and still write to them.
    struct DListe { int spalte; std::function<QString &()> feld; Liste liste; std::vector<Code> codes; };
    // An empty value codes as 0, the same as "keine Angaben", but it is not an entry of the list.
    const std::vector<Code> infektion = {{"", 0}, {"keine Angaben", 0}, {"Getestet, negativ", 1},
                                         {"Getestet, positiv", 2}, {"Status unbekannt", 3}};
    const std::vector<Code> riskant = {{"", 0}, {"k.A.", 0}, {"nein", 1}, {"ja", 2}};
    const DListe dListen[] = {
        {124, [&]() -> QString & { return betr[155]; }, Liste::KeineAngabenJaNein,
         {{"keine Angaben", 0}, {"nein", 1}, {"ja", 2}}},
        {174, [&]() -> QString & { return betr[156]; }, Liste::Infektionsstatus, infektion},
        {175, [&]() -> QString & { return betr[157]; }, Liste::Infektionsstatus, infektion},
        {176, [&]() -> QString & { return betr[158]; }, Liste::HepatC,
         {{"", 0}, {"keine Angaben", 0}, {"Getestet, negativ", 1}, {"Getestet, akut", 2},
          {"Getestet, chronisch", 3}, {"Status unbekannt", 4}}},
        {4, [&]() -> QString & { return gruppe(1, 1); }, Liste::Konsumart,
         {{"", 0}, {"keine Angaben", 0}, {"Injektion", 1}, {"Rauchen/Inhalieren/Schnüffeln", 2},
          {"Essen/Trinken", 3}, {"Schnupfen/Sniefen", 4}, {"Andere Arten", 5}}},
        {118, [&]() -> QString & { return gruppe(20, 1); }, Liste::Konsumart, {{"Andere Arten", 5}}},
        {9, [&]() -> QString & { return gruppe(1, 6); }, Liste::RiskanterKonsum, riskant},
        {127, [&]() -> QString & { return gruppe(21, 4); }, Liste::Missbrauch, riskant},
        {155, [&]() -> QString & { return gruppe(28, 4); }, Liste::Missbrauch, riskant},
    };
    // For each list, every text is written and the D column must read its code. The original value
    // is then put back.
    for (const DListe &l : dListen) {
        SCOPED_TRACE(QStringLiteral("D%1").arg(l.spalte).toStdString());
        qsizetype eintraege = 0;
        const QString alt = l.feld();
        for (const Code &c : l.codes) {
            // Counts only non-empty texts, since the empty text is not a list entry. For infektion
            // this gives 4, the size the list must have.
            eintraege += *c.text != '\0';
            l.feld() = u(c.text);
            EXPECT_EQ(spalte(diagKDS(), l.spalte), QString::number(c.code)) << c.text;
        }
        // Only complete tables are checked against the list size. The one-pair D118 case checks
        // just its code.
        if (l.codes.size() > 1) {
            EXPECT_EQ(optionsliste(l.liste).eintraege.size(), eintraege);
        }
        l.feld() = alt;
    }
    EXPECT_TRUE(meldungen.zeilen().isEmpty()) << meldungen.zeilen().join(QLatin1Char('\n')).toStdString();
}

TEST_F(KDSZeilen, UmwandlungenDerKernzeile)
{
    // felder sets 1-based episode fields on a copy of betr, gebdatum goes into the client line,
    // and column spalte must read erwartet.
    struct Fall {
        std::vector<std::pair<int, const char *>> felder; // BetrDat fields
        const char *gebdatum;
        int spalte;
        const char *erwartet;
    };
    // K5 is the end as written and K6 the days from begin to end ("offen" is lower-cased). For
    // example, 15.03.2008 to 15.03.2009 gives 365, since 29 February 2008 lies before the begin.
    // K7 is the age at begin: 38 on the birthday, 37 one day earlier, and 36 for 29.02.1972 to
    // 29.02.2008. K54 is a three-letter country code and is empty for an unknown name. For K52,
    // "k.A." gives 99; for K26 and K154 it gives empty.
    const Fall faelle[] = {
        {{{4, "offen"}}, "15.03.1970", 5, "offen"},
        {{{4, "offen"}}, "15.03.1970", 6, "offen"},
        {{{4, "Offen"}}, "15.03.1970", 6, "offen"},
        {{{4, "15.03.2008"}}, "15.03.1970", 6, "0"},
        {{{4, "15.03.2009"}}, "15.03.1970", 6, "365"},
        {{{3, "3.4.2005"}, {4, "10.4.2005"}}, "15.03.1970", 6, "7"},
        {{{3, "31.12.2007"}, {4, "01.01.2008"}}, "15.03.1970", 6, "1"},
        {{}, "15.03.1970", 7, "38"},
        {{{3, "14.03.2008"}}, "15.03.1970", 7, "37"},
        {{{3, "16.02.2008"}}, "15.03.1970", 7, "37"},
        {{{3, "2.4.2008"}}, "3.4.1970", 7, "37"},
        {{{3, "3.4.2008"}}, "3.4.1970", 7, "38"},
        {{{3, "29.02.2008"}}, "29.02.1972", 7, "36"},
        {{}, "unbekannt", 7, ""},
        {{{9, "keine Angaben"}}, "15.03.1970", 54, ""},
        {{{9, "Deutschland"}}, "15.03.1970", 54, "DEU"},
        {{{9, "Aegypten"}}, "15.03.1970", 54, "EGY"},
        {{{9, "Atlantis"}}, "15.03.1970", 54, ""},
        {{{113, "k.A."}}, "15.03.1970", 52, "99"},
        {{{114, "0"}}, "15.03.1970", 53, "0"},
        {{{61, "k.A."}}, "15.03.1970", 26, ""},
        {{{78, "12"}}, "15.03.1970", 43, "12"},
        {{{164, "k.A."}}, "15.03.1970", 154, ""},
        {{{164, "250"}}, "15.03.1970", 154, "250"},
        {{{142, "7"}}, "15.03.1970", 78, "7"},
        {{{143, "12"}}, "15.03.1970", 91, "12"},
        {{{1, "07"}}, "15.03.1970", 2, "07"},
    };
    // Each case works on its own copy of betr, so no case sees another's fields.
    for (const Fall &f : faelle) {
        QStringList b = betr;
        for (const auto &[nr, wert] : f.felder)
            b[nr - 1] = u(wert);
        const QString k = erstelleKernZeile(kernZeile(QStringLiteral("7"), u("weiblich"), u(f.gebdatum)),
                                            zeile(b), QString(), meldungen);
        EXPECT_EQ(spalte(k, f.spalte), u(f.erwartet)) << "K" << f.spalte << " " << f.gebdatum;
    }
    // None of these values adds a message, not even "unbekannt", "Atlantis" or "k.A.".
    EXPECT_TRUE(meldungen.zeilen().isEmpty()) << meldungen.zeilen().join(QLatin1Char('\n')).toStdString();
}

TEST_F(KDSZeilen, ProblemgruppenUndHauptdiagnose)
{
    // Group 1 gets field 8 set to 1, which marks it as the main diagnosis and so feeds D159 and
    // D160.
    gruppe(1, 1) = QStringLiteral("Injektion");
    gruppe(1, 2) = QStringLiteral("12");
    gruppe(1, 4) = QStringLiteral("20");
    gruppe(1, 5) = QStringLiteral("17");
    gruppe(1, 6) = QStringLiteral("ja");
    gruppe(1, 7) = QStringLiteral("15");
    gruppe(1, 8) = QStringLiteral("1");
    gruppe(21, 2) = QStringLiteral("4");
    gruppe(21, 4) = QStringLiteral("nein");
    gruppe(29, 4) = QStringLiteral("8");
    gruppe(29, 5) = QStringLiteral("19");
    QString d = diagKDS();
    // Items 3 to 8 of the split are D4 to D9, from group 1 fields 1 to 6: "Injektion" gives 1, the
    // empty field 3 gives 99, and "ja" gives 2.
    EXPECT_EQ(d.split(QLatin1Char(';')).mid(3, 6).join(QLatin1Char(';')), QStringLiteral("1;12;99;20;17;2"));
    // Items 124 to 127 are D125 to D128. Group 21 field 2 gives "4", its empty field 3 gives "
    // 99", and "nein" in field 4 gives 1.
    EXPECT_EQ(d.split(QLatin1Char(';')).mid(124, 4).join(QLatin1Char(';')), QStringLiteral("4; 99;1;0"));
    EXPECT_EQ(spalte(d, 157), QStringLiteral("8"));
    EXPECT_EQ(spalte(d, 158), QStringLiteral("19"));
    // The main diagnosis (group 1, field 4 "20") gives 102, and D160 takes group 1's field 7 as
    // the age at first use.
    EXPECT_EQ(spalte(d, 159), QStringLiteral("102"));
    EXPECT_EQ(spalte(d, 160), QStringLiteral("15"));

    // Main-diagnosis code by group and field 4.
    struct Fall { int gruppe; const char *feld4; const char *code; };
    // The code depends on the marked group and its field 4. For group 1: "20" gives 102, empty or
    // "Import" gives 10, and "k.A." gives 0. Group 29 with "8" gives 508 and with empty gives 50.
    // Groups 21 to 23 give 550 to 552, and groups 24, 26 and 28 give 630, whatever field 4 holds.
    const Fall faelle[] = {
        {1, "20", "102"}, {1, "", "10"}, {1, "k.A.", "0"}, {1, "Import", "10"}, {2, "24", "112"},
        {6, "10", "121"}, {20, "26", "192"}, {21, "", "550"}, {22, "ja", "551"}, {23, "k.A.", "552"},
        {24, "nein", "630"}, {26, "", "630"}, {28, "k.A.", "630"}, {29, "8", "508"}, {29, "", "50"},
    };
    for (const Fall &f : faelle) {
        // A fresh default list for each case, so the chosen group is the only one marked by field
        // 8.
        QStringList dg = diagFelder(QStringLiteral("7"), QStringLiteral("2"));
        // The offset + 3 is field 4 of group g and + 7 is field 8, the same indexes that gruppe(g,
        // 4) and gruppe(g, 8) give.
        dg[2 + 8 * (f.gruppe - 1) + 3] = u(f.feld4);
        dg[2 + 8 * (f.gruppe - 1) + 7] = QStringLiteral("1");
        EXPECT_EQ(getHDCode(diagZeile(dg)), u(f.code)) << f.gruppe << " " << f.feld4;
    }
    // Age at first use: no answer gives 0.
    for (const char *alter : {"", "k.A.", "  "}) {
        // Empty, "k.A." and blanks in the age field all give 0 in D160.
        gruppe(1, 7) = u(alter);
        EXPECT_EQ(spalte(diagKDS(), 160), QStringLiteral("0")) << alter;
    }
    // With no group marked by field 8, both the main-diagnosis code and the age at first use are
    // 0, even when field 7 holds 15.
    gruppe(1, 8) = QString();
    EXPECT_EQ(getHDCode(diagZeile(diag)), QStringLiteral("0"));
    gruppe(1, 7) = QStringLiteral("15");
    EXPECT_EQ(getHDAlterErstkonsum(diagZeile(diag)), QStringLiteral("0"));
}

TEST_F(KDSZeilen, Gruppenfeld4)
{
    // Dependence code (groups 1 to 20) and eating-disorder code (group 29).
    const struct { const char *wert; const char *abhaengigkeit; const char *essstoerung; } faelle[] = {
        {"", "0", "9"},   {"k.A.", "0", "9"}, {"0", "0", "0"},   {"10", "10", ""}, {"20", "20", ""},
        {"26", "26", ""}, {"11", "", ""},     {"27", "", ""},    {"5", "", "5"},   {"8", "", "8"},
        {"6", "", ""},    {"9", "", ""},      {"Import", "", ""}, {"-5", "", ""},
        {"20 (Abhängigkeit: gegenwärtig abstinent)", "20", ""},
    };
    for (const auto &f : faelle) {
        // One value goes to both group 3 and group 29. Group 3's six columns start at D16, so its
        // field 4 is D19 (4 + 12 + 3). Group 29's field 4 is D157.
        gruppe(3, 4) = u(f.wert);
        gruppe(29, 4) = u(f.wert);
        const QString d = diagKDS();
        // The cases accept only 0, 10, 20 and 26 for dependence and 0, 5 and 8 for eating
        // disorders. Empty and "k.A." give 0 and 9. A number followed by text in brackets reads as
        // that number, and every other value gives an empty column.
        EXPECT_EQ(spalte(d, 4 + 12 + 3), u(f.abhaengigkeit)) << f.wert;
        EXPECT_EQ(spalte(d, 157), u(f.essstoerung)) << f.wert;
    }
}

TEST_F(KDSZeilen, GewaehlteGliederUndWeitereDiagnosen)
{
    // Fields are written as Wahr or Falsch in any case, and the column holds the zero-based
    // position of a true field. With two true fields the later one wins (1 and 4 give 4). None
    // true gives 0, and "ja" or empty does not count as true.
    const struct { std::vector<const char *> werte; int erstes; int spalte; const char *index; } faelle[] = {
        {{"Falsch", "Falsch", "Falsch", "Wahr", "Falsch", "Falsch"}, 150, 161, "3"},
        {{"Falsch", "Falsch", "Falsch", "Falsch", "Falsch", "Falsch"}, 150, 161, "0"},
        {{"falsch", "WAHR", "Falsch", "Falsch", "wahr", "Falsch"}, 150, 161, "4"},
        {{"Falsch", "Falsch", "Falsch", "Wahr"}, 160, 177, "3"},
        {{"Falsch", "wAhR", "", "ja"}, 160, 177, "1"},
    };
    for (const auto &f : faelle) {
        QStringList b = betr;
        for (size_t i = 0; i < f.werte.size(); ++i)
            b[f.erstes + int(i) - 1] = u(f.werte[i]);
        EXPECT_EQ(spalte(erstelleDiagZeile(diagZeile(diag), zeile(b), QString(), meldungen), f.spalte),
                  u(f.index));
    }
    // diag[234 + i] feeds D162 + i. A bare number gets a letter prefix (F for diag[234], G for
    // diag[239]), a code that already has its letter passes unchanged, and empty stays empty.
    diag[234] = QStringLiteral("10.2");
    diag[238] = QString();
    diag[239] = QStringLiteral("40.1");
    diag[242] = QStringLiteral("Z72.0");
    const QString d = diagKDS();
    EXPECT_EQ(spalte(d, 162), QStringLiteral("F10.2"));
    EXPECT_EQ(spalte(d, 166), QString());
    EXPECT_EQ(spalte(d, 167), QStringLiteral("G40.1"));
    EXPECT_EQ(spalte(d, 170), QStringLiteral("Z72.0"));
    EXPECT_TRUE(meldungen.zeilen().isEmpty());
}

// Each faulty column: its message, naming where, and an empty column; the lines keep
// their column counts.
TEST_F(KDSZeilen, FehlerJeSpalteInDerReihenfolge)
{
    // An impossible date makes K7 faulty, and "divers" is not one of the three gender entries, so
    // K8 is faulty too.
    kern = kernZeile(QStringLiteral("7"), u("divers"), QStringLiteral("32.13.1970"));
    betr[5] = QStringLiteral("Famile");     // K9
    betr[9] = QStringLiteral("Ja");         // K55: "Fehler"
    betr[15] = QStringLiteral("vielleicht"); // K15: "Fehler"
    // Values holding a separator or a carriage return must not reach the line, so K26 and K52 are
    // emptied.
    betr[60] = QStringLiteral("1;2");       // K26
    betr[112] = QStringLiteral("3\r");      // K52
    betr[156] = QStringLiteral("positiv");  // D174
    gruppe(1, 1) = QStringLiteral("Spritze"); // D4
    gruppe(1, 4) = QStringLiteral("Import");  // D7
    // Marks group 1 as the main diagnosis, so the faulty "Import" in field 4 still gives main code
    // 10 in D159.
    gruppe(1, 8) = QStringLiteral("1");
    gruppe(29, 4) = QStringLiteral("7");      // D157
    diag[242] = QStringLiteral("a;b");        // D170
    const QString k = kernKDS();
    const QString d = diagKDS();
    // The column counts stay 181 and 177 even though several inputs held semicolons.
    EXPECT_EQ(k.count(QLatin1Char(';')), 181);
    EXPECT_EQ(d.count(QLatin1Char(';')), 177);
    for (int s : {7, 8, 9, 15, 26, 52, 55})
        EXPECT_EQ(spalte(k, s), QString()) << "K" << s;
    for (int s : {4, 7, 157, 170, 174})
        EXPECT_EQ(spalte(d, s), QString()) << "D" << s;
    EXPECT_EQ(spalte(d, 159), QStringLiteral("10"));
    // Messages come in column order, core before diagnosis, whatever order the fields were set in.
    // Each names client, episode, column and the value as stored.
    EXPECT_EQ(meldungen.zeilen(),
              QStringList({u("Fehler hier: Klient 7, Betreuung 2, K7 \"32.13.1970\""),
                           u("Fehler hier: Klient 7, Betreuung 2, K8 \"divers\""),
                           u("Fehler hier: Klient 7, Betreuung 2, K9 \"Famile\""),
                           u("Fehler: Klient 7, Betreuung 2, K15 \"vielleicht\""),
                           u("Fehler hier: Klient 7, Betreuung 2, K26 \"1;2\""),
                           u("Fehler hier: Klient 7, Betreuung 2, K52 \"3\r\""),
                           u("Fehler: Klient 7, Betreuung 2, K55 \"Ja\""),
                           u("Fehler hier: Klient 7, Betreuung 2, D4 \"Spritze\""),
                           u("Fehler hier: Klient 7, Betreuung 2, D7 \"Import\""),
                           u("Fehler hier: Klient 7, Betreuung 2, D157 \"7\""),
                           u("Fehler hier: Klient 7, Betreuung 2, D170 \"a;b\""),
                           u("Fehler hier: Klient 7, Betreuung 2, D174 \"positiv\"")}));
}

// Both lines built together are the two builders' lines and messages; fields beyond the
// record's last (an older or longer line) change nothing.
TEST_F(KDSZeilen, BeideZeilenZusammenUndUeberzaehligeFelder)
{
    // K55 and group 2's "Spritze" cause one message each, so m holds one message from each line.
    betr[9] = QStringLiteral("Ja");           // a message from each line
    gruppe(2, 1) = QStringLiteral("Spritze");
    gruppe(3, 2) = QStringLiteral("12345678901234567"); // crosses blocks of the field search
    betr[163] = QString::fromUtf8("3 € ‰ ä"); // written as stored, through the encoding table
    const QString k = kernKDS();
    const QString d = diagKDS();
    const QStringList m = meldungen.zeilen();
    ASSERT_EQ(m.size(), 2);

    // The combined builder must give exactly the two separate builders' lines, and the same
    // messages in the same order.
    Exportmeldungen zusammen;
    const KDSZeilenpaar paar = erstelleKDSZeilen(kern, zeile(betr), diagZeile(diag), QString(), zusammen);
    EXPECT_EQ(paar.kern, k);
    EXPECT_EQ(paar.diag, d);
    EXPECT_EQ(zusammen.zeilen(), m);

    // The byte builder must give the same Windows-1252 bytes that win1252::kodiere gives for the
    // text lines.
    Exportmeldungen alsBytes;
    QByteArray kernBytes, diagBytes;
    EXPECT_TRUE(erstelleKDSBytes(kern, zeile(betr), diagZeile(diag), QString(), alsBytes, kernBytes, diagBytes));
    EXPECT_EQ(kernBytes, win1252::kodiere(k).value());
    EXPECT_EQ(diagBytes, win1252::kodiere(d).value());
    EXPECT_EQ(alsBytes.zeilen(), m);

    Exportmeldungen laenger;
    // 300 extra fields, each holding a semicolon, are appended to every input. The lines and
    // messages must equal those of the plain build.
    const QStringList mehr(300, QStringLiteral("x;y"));
    const QString rest = TRENNER + mehr.join(TRENNER);
    EXPECT_EQ(erstelleKernZeile(kern + rest, zeile(betr) + rest, QString(), laenger), k);
    EXPECT_EQ(erstelleDiagZeile(diagZeile(diag) + mehr.join(TRENNER), zeile(betr) + rest, QString(), laenger), d);
    EXPECT_EQ(laenger.zeilen(), m);

    // A stored value longer than a whole usual line is written whole, with the columns after it.
    betr[141] = QStringLiteral("KURZ");
    // Field 142 feeds K78. The long value must replace ";KURZ;" exactly, so no later column is cut
    // off or shifted.
    const QString kurz = kernKDS();
    const QString lang(20000, u'x');
    betr[141] = lang;
    const QString k2 = kernKDS();
    EXPECT_EQ(k2, QString(kurz).replace(QStringLiteral(";KURZ;"), u';' + lang + u';'));
    EXPECT_TRUE(erstelleKDSBytes(kern, zeile(betr), diagZeile(diag), QString(), alsBytes, kernBytes, diagBytes));
    EXPECT_EQ(kernBytes, win1252::kodiere(k2).value());
}

TEST(KDSDatum, LesenNachTeilen)
{
    // Days and months may have one or two digits and blanks around them, and the year must have
    // four digits. Only real calendar dates count, so 29.02.2007, 31.04.2008, day 0 and year 0
    // give no date, and so does any other layout.
    const struct { const char *text; QDate datum; } faelle[] = {
        {"01.02.2008", QDate(2008, 2, 1)}, {"1.2.2008", QDate(2008, 2, 1)},
        {" 1. 2 .2008 ", QDate(2008, 2, 1)}, {"29.02.2008", QDate(2008, 2, 29)},
        {"29.02.2007", QDate()}, {"31.04.2008", QDate()}, {"1.2.08", QDate()}, {"01022008", QDate()},
        {"", QDate()}, {"offen", QDate()}, {"unbekannt", QDate()}, {"1.2.2008.1", QDate()},
        {"001.02.2008", QDate()}, {"1.2.20081", QDate()}, {"a.2.2008", QDate()}, {"0.2.2008", QDate()},
        {"1.2.0000", QDate()}, {"-1.2.2008", QDate()},
        // Parts whose value would not fit an int.
        {"01.01.99999999999", QDate()}, {"99999999999.01.2008", QDate()}, {"01.4294967297.2008", QDate()},
    };
    for (const auto &f : faelle) {
        // Both overloads must agree. value_or(QDate()) turns "no date" into a null QDate so it can
        // be compared.
        EXPECT_EQ(leseDatum(QString::fromUtf8(f.text)).value_or(QDate()), f.datum) << f.text;
        EXPECT_EQ(leseDatum(QLatin1StringView(f.text)).value_or(QDate()), f.datum) << f.text;
    }
}
