/*
 * Checks each selection list from optionsliste against a hand-written table: its entry count, its
 * first and last text, its default entry and the codes of sampled texts. erwartungen builds that
 * table once. The first test also requires a row for every Liste value between Keine and
 * Geschlecht, so a new list cannot go unchecked. The other tests check that entries are storable:
 * non-empty, unique and encodable in Windows-1252. They also check that codes equal positions for
 * the lists named, that lookups are exact, and that each BetrFeld carries the list its kind
 * demands.
 */
#include <gtest/gtest.h>

#include <QSet>
#include <vector>

#include "core/BetrDatFelder.h"
#include "core/Optionslisten.h"
#include "core/Win1252.h"
#include "core/Zeichen.h"

namespace {

// One text of a list and the code that code(text) must return for it.
struct Code {
    const char *text;
    int code;
};

// Expectations for one list: anzahl is the exact entry count, and erster and letzter are the texts
// at its two ends.
struct Erwartung {
    Liste id;
    int anzahl;
    const char *erster;
    const char *letzter;
    std::vector<Code> codes; // entries the rules or the export name, with their KDS code
};

// Turns a UTF-8 literal of the table into a QString, so umlauts and the euro sign compare as text.
QString u(const char *t) { return QString::fromUtf8(t); }

// The table is a function-local static, built on the first call and shared by every test here. A
// row's codes are a sample, not the whole list. They show where code and position part ways: in
// Kinder "k.A." gives 99 while "0" gives 0, and in Essstoerung both "" and "k.A." give 9.
const std::vector<Erwartung> &erwartungen()
{
    static const std::vector<Erwartung> e = {
        {Liste::KANeinJa, 3, "k.A.", "ja", {{"k.A.", 0}, {"nein", 1}, {"ja", 2}}},
        {Liste::KeineAngabenNeinJa, 3, "keine Angaben", "ja", {{"keine Angaben", 0}, {"nein", 1}, {"ja", 2}}},
        {Liste::KeineAngabenJaNein, 3, "keine Angaben", "nein", {{"keine Angaben", 0}, {"ja", 2}, {"nein", 1}}},
        {Liste::JaNein, 3, "k.A.", "nein", {{"k.A.", 0}, {"ja", 2}, {"nein", 1}}},
        {Liste::BetrGru, 4, "keine Angaben", "Sonstiges",
         {{"Eigene Problematik", 1}, {"Problematik von Personen im sozialen Umfeld", 2}, {"Sonstiges", 3}}},
        {Liste::Angeho, 6, "keine Angaben", "Andere", {{"Kind", 2}, {"Eltern(teil)", 4}, {"Andere", 5}}},
        {Liste::Problem, 8, "keine Angaben", "Essen", {{"Glücksspielen", 6}, {"Essen", 7}}},
        {Liste::Nation, 166, "keine Angaben", "staatenlos",
         {{"keine Angaben", keinCode}, {"Deutschland", keinCode}, {"Südafrika", keinCode}}},
        {Liste::Vermitt, 28, "keine Angaben", "Sonstige",
         {{"Keine / Selbstmelder", 1},
          {"Niedrigschwellige Einrichtung (Notschlafstelle, Konstumraum, Streetwork)", 6},
          {"Andere Beratungsdienste (zB. Ehe-, Familien-, Erziehungsberatung)", 20},
          {"Kosten-, Leistungsträger", 26}, {"Sonstige", 27}}},
        {Liste::Auflagen1, 5, "keine Angaben", "andere strafrechtliche Grundlage",
         {{"BtMG", 2}, {"andere strafrechtliche Grundlage", 4}}},
        {Liste::Auflagen2, 6, "keine Angaben", "Sonstige",
         {{"Arbeitsagentur, Job-Center, (ARGE)", 3}, {"Sonstige", 5}}},
        {Liste::Substitut, 5, "keine Angaben", "anderes",
         {{"Polamidon (Levomethadonhydrochlorid)", 2}, {"anderes", 4}}},
        {Liste::Zuvor, 101, "k.A.", "99", {{"k.A.", keinCode}, {"0", 0}, {"99", 99}}},
        {Liste::Famsta, 6, "keine Angaben", "Verwitwet", {{"Verheiratet, getrennt lebend", 3}, {"Verwitwet", 5}}},
        {Liste::Partner, 5, "keine Angaben", "Sonstige", {{"Feste Beziehung", 3}, {"Sonstige", 4}}},
        {Liste::Kinder, 100, "k.A.", "98", {{"k.A.", 99}, {"0", 0}, {"98", 98}}},
        {Liste::Wohnung, 10, "keine Angaben", "Sonstiges",
         {{"Selbständiges Wohnen (eigene/gemietete Wohnung/Haus)", 1}, {"ohne Wohnung", 8}, {"Sonstiges", 9}}},
        {Liste::Schule, 8, "keine Angaben", "Anderer Schulabschluss",
         {{"(Fach-)Hochschulreife / Abitur", 6}, {"Anderer Schulabschluss", 7}}},
        {Liste::Ausbild, 7, "keine Angaben", "Anderer Berufsabschluss",
         {{"Meister / Techniker", 4}, {"Anderer Berufsabschluss", 6}}},
        {Liste::Erwerb, 12, "keine Angaben", "Sonstige Nichterwerbspersonen (z.B. SGB XII)",
         {{"Arbeitslos nach SGB II (Bezug von ALG II)", 7}, {"Rentner / Pensionär", 10},
          {"Sonstige Nichterwerbspersonen (z.B. SGB XII)", 11}}},
        {Liste::Schulden, 6, "keine Angaben", "Mehr", {{"bis 10.000 €", 2}, {"bis 50.000 €", 4}, {"Mehr", 5}}},
        {Liste::Kontakte, 1000, "k.A.", "999", {{"k.A.", keinCode}, {"1", 1}, {"999", 999}}},
        {Liste::ArtEnd1, 9, "keine Angaben", "Verstorben", {{"Disziplinarisch", 5}, {"Verstorben", 8}}},
        {Liste::ArtEnd2, 4, "keine Angaben", "Beruf, Erwerbstätigkeit, Ausbildung",
         {{"Inhaftierung", 2}, {"Beruf, Erwerbstätigkeit, Ausbildung", 3}}},
        {Liste::ProblEnde, 5, "keine Angaben", "Verschlechtert", {{"Unverändert", 3}, {"Verschlechtert", 4}}},
        {Liste::HDohne, 6, "keine Angaben", "Andere Gründe", {{"keine Angaben", 0}, {"Andere Gründe", 5}}},
        {Liste::IVKonsum, 4, "keine Angaben", "Ja, (auch) in den letzten 30 Tagen vor Betreuungsbeginn",
         {{"Nein, nie", 1}, {"Ja, (auch) in den letzten 30 Tagen vor Betreuungsbeginn", 3}}},
        {Liste::Infektionsstatus, 4, "keine Angaben", "Status unbekannt",
         {{"", 0}, {"keine Angaben", 0}, {"Getestet, positiv", 2}, {"Status unbekannt", 3}}},
        {Liste::HepatC, 5, "keine Angaben", "Status unbekannt",
         {{"", 0}, {"Getestet, akut", 2}, {"Getestet, chronisch", 3}, {"Status unbekannt", 4}}},
        {Liste::Konsumart, 6, "keine Angaben", "Andere Arten",
         {{"", 0}, {"Injektion", 1}, {"Rauchen/Inhalieren/Schnüffeln", 2}, {"Andere Arten", 5}}},
        {Liste::Konsumtage, 32, "k.A.", "30", {{"0", 0}, {"30", 30}}},
        {Liste::Abhaengigkeit, 9, "k.A.", "26 (Abhängigkeit: episodischer Substanzgebrauch)",
         {{"", 0}, {"k.A.", 0}, {"10 (Schädlicher Gebrauch)", 10},
          {"21 (Abhängigkeit: gegenwärtig abstinent in schützender Umgebung)", 21},
          {"24 (Abhängigkeit: gegenwärtiger Substanzgebrauch", 24}}},
        {Liste::Missbrauch, 3, "k.A.", "ja", {{"", 0}, {"k.A.", 0}, {"nein", 1}, {"ja", 2}}},
        {Liste::Essstoerung, 8, "k.A.", "8 (sonstige / n.n.b. Essstörungen)",
         {{"", 9}, {"k.A.", 9}, {"0 (Anorexia nervosa)", 0}, {"5 (Erbrechen bei sonstigen psychischen Störungen)", 5},
          {"8 (sonstige / n.n.b. Essstörungen)", 8}}},
        {Liste::Lebensalter, 100, "k.A.", "99", {{"1", 1}, {"99", 99}}},
        {Liste::RiskanterKonsum, 3, "k.A.", "ja", {{"", 0}, {"k.A.", 0}, {"nein", 1}, {"ja", 2}}},
        {Liste::Geschlecht, 3, "keine Angaben", "weiblich", {{"männlich", 1}, {"weiblich", 2}}},
    };
    return e;
}

} // namespace

TEST(Optionslisten, JedeListeWieIhreTabelle)
{
    QSet<int> ids;
    for (const Erwartung &e : erwartungen())
        ids.insert(int(e.id));
    // Walks the enum's integer range, so each value from one above Keine up to Geschlecht needs a
    // row. Keine itself, the empty list, is left out.
    for (int id = int(Liste::Keine) + 1; id <= int(Liste::Geschlecht); ++id)
        EXPECT_TRUE(ids.contains(id)) << "list " << id << " has no expectations";

    for (const Erwartung &e : erwartungen()) {
        const Optionsliste &l = optionsliste(e.id);
        SCOPED_TRACE(l.name);
        // ASSERT ends the whole test on a wrong count, before first() and last() could run on a
        // list that might be empty.
        ASSERT_EQ(l.eintraege.size(), e.anzahl);
        EXPECT_EQ(l.eintraege.first().text, u(e.erster));
        EXPECT_EQ(l.eintraege.last().text, u(e.letzter));
        // Every list opens on its no-answer entry, the first one.
        EXPECT_EQ(l.standard, 0);
        // With standard at 0, the default text must be the first entry's text.
        EXPECT_EQ(l.standardText(), u(e.erster));
        // Each sampled text must yield exactly its code. A keinCode row still compares as an
        // engaged optional, so such a text must be found in the list.
        for (const Code &c : e.codes)
            EXPECT_EQ(l.code(u(c.text)), std::optional<int>(c.code)) << c.text;
    }
}

TEST(Optionslisten, EintraegeSindSpeicherbar)
{
    for (const Erwartung &e : erwartungen()) {
        const Optionsliste &l = optionsliste(e.id);
        // Duplicates are checked within one list only; "keine Angaben", for instance, occurs in
        // many lists.
        QSet<QString> gesehen;
        for (const Option &o : l.eintraege) {
            EXPECT_FALSE(o.text.isEmpty()) << l.name;
            // Lookups go by text, so a text may occur only once in a list.
            EXPECT_FALSE(gesehen.contains(o.text)) << l.name << " " << o.text.toStdString();
            gesehen.insert(o.text);
            // kodiere gives an empty optional for text it cannot encode, so every entry must fit
            // Windows-1252.
            EXPECT_TRUE(win1252::kodiere(o.text).has_value()) << o.text.toStdString();
            // No entry may contain TRENNER, TRENNER_ERSATZ or MEMO_UMBRUCH; TRENNER is what joins
            // the fields of a stored line.
            for (QChar z : {TRENNER, TRENNER_ERSATZ, MEMO_UMBRUCH})
                EXPECT_FALSE(o.text.contains(z)) << o.text.toStdString();
        }
    }
}

// Lists whose code is the display position (the K lists and the three-valued lists).
TEST(Optionslisten, CodeIstDiePositionWoNichtsAnderesGilt)
{
    // KeineAngabenJaNein and JaNein are absent because their order differs from their codes: "ja"
    // sits at position 1 but has code 2. Nation, the numeric lists and Abhaengigkeit and
    // Essstoerung are also left out; the last two take their code from the number in the text.
    const Liste positional[] = {
        Liste::KANeinJa, Liste::KeineAngabenNeinJa, Liste::BetrGru, Liste::Angeho, Liste::Problem,
        Liste::Vermitt, Liste::Auflagen1, Liste::Auflagen2, Liste::Substitut, Liste::Famsta,
        Liste::Partner, Liste::Wohnung, Liste::Schule, Liste::Ausbild, Liste::Erwerb,
        Liste::Schulden, Liste::ArtEnd1, Liste::ArtEnd2, Liste::ProblEnde, Liste::HDohne,
        Liste::IVKonsum, Liste::Infektionsstatus, Liste::HepatC, Liste::Konsumart,
        Liste::Missbrauch, Liste::RiskanterKonsum, Liste::Geschlecht};
    for (Liste id : positional) {
        const Optionsliste &l = optionsliste(id);
        // The rule covers every entry, not only the sampled ones. In Problem, for example, "Essen"
        // is the eighth entry, index 7, with code 7.
        for (qsizetype i = 0; i < l.eintraege.size(); ++i)
            EXPECT_EQ(l.eintraege[i].code, i) << l.name << " " << l.eintraege[i].text.toStdString();
    }
}

TEST(Optionslisten, NachschlagenIstExakt)
{
    const Optionsliste &l = optionsliste(Liste::KeineAngabenNeinJa);
    // A different case, a trailing space, a lower-case variant and an unknown word must all miss.
    // "k.A." belongs to other lists, not to this one.
    for (const char *fremd : {"Ja", "JA", "ja ", "keine angaben", "k.A.", "unbekannt"})
        EXPECT_EQ(l.code(u(fremd)), std::nullopt) << fremd;
    EXPECT_EQ(l.code(QString()), std::nullopt); // "" has a code only where the export gives one
    // This list runs keine Angaben, nein, ja, so "ja" sits at index 2.
    EXPECT_EQ(l.index(QStringLiteral("ja")), 2);
    EXPECT_FALSE(l.enthaelt(QStringLiteral("Ja")));
    // The typo is the entry; the corrected spelling is not.
    EXPECT_FALSE(optionsliste(Liste::Vermitt).enthaelt(
        u("Niedrigschwellige Einrichtung (Notschlafstelle, Konsumraum, Streetwork)")));
    // Zuvor holds "k.A." and "0" to "99", 101 entries, so "100" lies one past its range. Kontakte
    // starts at "1", so "0" is absent.
    EXPECT_EQ(optionsliste(Liste::Zuvor).code(QStringLiteral("100")), std::nullopt);
    EXPECT_EQ(optionsliste(Liste::Kontakte).code(QStringLiteral("0")), std::nullopt);
    // The empty list Keine has no entries, and standardText still answers for it with an empty
    // QString.
    EXPECT_EQ(optionsliste(Liste::Keine).eintraege.size(), 0);
    EXPECT_EQ(optionsliste(Liste::Keine).standardText(), QString());
}

TEST(Optionslisten, NationenInDerReihenfolgeDerStringtabelle)
{
    // texte() gives the entry texts in list order.
    const QStringList t = optionsliste(Liste::Nation).texte();
    // Dänemark follows Deutschland directly. With ä written as ae, "Daenemark" would sort before
    // "Deutschland", so the order is the string table's, not that kind of alphabetical order.
    EXPECT_EQ(t.indexOf(u("Dänemark")), t.indexOf(u("Deutschland")) + 1);
    // Index 0 is "keine Angaben", so the first country sits at 1. With 166 entries, "andere
    // Staaten" at 164 comes second to last, before "staatenlos". value() gives an empty string out
    // of range, so a shorter list fails here rather than reading past its end.
    EXPECT_EQ(t.value(1), u("Aegypten"));
    EXPECT_EQ(t.value(164), u("andere Staaten"));
}

TEST(Optionslisten, FelderTragenIhreListe)
{
    // Field kinds whose list follows from the kind alone.
    struct Art { Feldart art; Liste liste; };
    const Art feste[] = {
        {Feldart::KANeinJa, Liste::KANeinJa},
        {Feldart::KeineAngabenNeinJa, Liste::KeineAngabenNeinJa},
        {Feldart::KeineAngabenJaNein, Liste::KeineAngabenJaNein},
        {Feldart::JaNein, Liste::JaNein},
        {Feldart::Nation, Liste::Nation},
    };
    // Each field of betrFelder is checked against these rules, and SCOPED_TRACE names the field in
    // any failure.
    for (const BetrFeld &f : betrFelder()) {
        SCOPED_TRACE(f.name);
        for (const Art &a : feste) {
            if (f.art == a.art) {
                EXPECT_EQ(int(f.liste), int(a.liste));
            }
        }
        // Exactly these seven kinds carry a list; a field of any other kind must have
        // Liste::Keine.
        const bool mitListe = f.art == Feldart::Liste || f.art == Feldart::Anzahl
                              || f.art == Feldart::KANeinJa || f.art == Feldart::KeineAngabenNeinJa
                              || f.art == Feldart::KeineAngabenJaNein || f.art == Feldart::JaNein
                              || f.art == Feldart::Nation;
        EXPECT_EQ(f.liste != Liste::Keine, mitListe);
        // A new episode's value of a list field is what its freshly filled list shows.
        if (f.nr >= 25 && mitListe) {
            // Checked only for field numbers from 25 on; lower-numbered fields are not held to
            // this rule.
            EXPECT_EQ(f.vorlage, optionsliste(f.liste).standardText());
        }
        // In a count list, entry 0 is the no-answer text and entry 1 and the last entry are the
        // bounds as plain numbers. Kontakte, running "1" to "999", thus fits only a field with min
        // 1 and max 999.
        if (f.art == Feldart::Anzahl) {
            const Optionsliste &l = optionsliste(f.liste);
            EXPECT_EQ(l.eintraege[1].text, QString::number(f.min));
            EXPECT_EQ(l.eintraege.last().text, QString::number(f.max));
        }
    }
    // Fields whose list does not follow from their kind. Some lists serve two fields, such as
    // Wohnung for 115 and 117 and Erwerb for 146 and 148.
    const struct { int nr; Liste liste; } einzelne[] = {
        {6, Liste::BetrGru}, {7, Liste::Angeho}, {8, Liste::Problem}, {13, Liste::Vermitt},
        {14, Liste::Auflagen1}, {15, Liste::Auflagen2}, {25, Liste::Substitut}, {105, Liste::Famsta},
        {106, Liste::Partner}, {115, Liste::Wohnung}, {117, Liste::Wohnung}, {144, Liste::Schule},
        {145, Liste::Ausbild}, {146, Liste::Erwerb}, {148, Liste::Erwerb}, {149, Liste::Schulden},
        {157, Liste::Infektionsstatus}, {158, Liste::Infektionsstatus}, {159, Liste::HepatC},
        {165, Liste::ArtEnd1}, {166, Liste::ArtEnd2}, {167, Liste::ProblEnde},
        {61, Liste::Zuvor}, {113, Liste::Kinder}, {164, Liste::Kontakte},
    };
    // Each field number listed must carry exactly that list; the number is streamed so a failure
    // names it.
    for (const auto &e : einzelne)
        EXPECT_EQ(int(betrFeld(e.nr).liste), int(e.liste)) << e.nr;
}
