/*
 * Builds every option list once, on the first lookup, and serves it by its Liste id.
 * erstelleListen fills a hash through the neu helper, which gives every list the default index 0.
 * The helpers nachPosition, nachFuehrenderZahl and anzahlen derive each entry's code from its
 * position, from the number its text starts with, or from its count. The members of Optionsliste
 * then map between stored texts, display indexes and codes: code() looks the text up with index()
 * and uses leerCode only for an empty text that is no entry.
 */
#include "Optionslisten.h"

#include <QHash>
#include <initializer_list>

#include "Stringtabelle.h"

QStringList Optionsliste::texte() const
{
    QStringList t;
    // Gives the texts in display order.
    t.reserve(eintraege.size());
    for (const Option &o : eintraege)
        t << o.text;
    return t;
}

const QString &Optionsliste::standardText() const
{
    static const QString leer;
    // An out-of-range default, including any default of an empty list, yields a reference to a
    // static empty string, so the returned reference stays valid.
    return standard >= 0 && standard < eintraege.size() ? eintraege[standard].text : leer;
}

qsizetype Optionsliste::index(const QString &text) const
{
    // A linear search in which the first equal text wins.
    for (qsizetype i = 0; i < eintraege.size(); ++i)
        if (eintraege[i].text == text)
            return i;
    return -1;
}

std::optional<int> Optionsliste::code(const QString &gespeichert) const
{
    // A matching entry's code comes before leerCode. For Konsumart, "Injektion" gives 1, "" gives
    // 0 (its leerCode), and "xyz" gives nullopt. A list without a leerCode gives nullopt for ""
    // too.
    const qsizetype i = index(gespeichert);
    if (i >= 0)
        return eintraege[i].code;
    if (gespeichert.isEmpty())
        return leerCode;
    return std::nullopt;
}

namespace {

// Entries coded by their display position, the usual case.
QList<Option> nachPosition(std::initializer_list<const char *> texte)
{
    // The code is the list size before the append, so {"k.A.", "nein", "ja"} gets 0, 1 and 2, and
    // adding an entry renumbers every entry after it.
    QList<Option> l;
    for (const char *t : texte)
        l.append({QString::fromUtf8(t), int(l.size())});
    return l;
}

// Entries whose code is the number their text begins with; the first entry is "k.A.".
QList<Option> nachFuehrenderZahl(int codeKA, std::initializer_list<const char *> texte)
{
    // The code is the text up to the first space, read as a number: "10 (Schädlicher Gebrauch)"
    // gives 10. A text without a leading number gives 0.
    QList<Option> l{{QStringLiteral("k.A."), codeKA}};
    for (const char *t : texte)
        l.append({QString::fromUtf8(t), QString::fromUtf8(t).section(QLatin1Char(' '), 0, 0).toInt()});
    return l;
}

// "k.A." followed by the counts von to bis, each coded by its number.
QList<Option> anzahlen(int codeKA, int von, int bis)
{
    // anzahlen(99, 0, 98) gives "k.A." coded 99, then "0" to "98" coded 0 to 98, which is 100
    // entries in all.
    QList<Option> l{{QStringLiteral("k.A."), codeKA}};
    for (int n = von; n <= bis; ++n)
        l.append({QString::number(n), n});
    return l;
}

QList<Option> nationen()
{
    QList<Option> l{{QStringLiteral("keine Angaben"), keinCode}};
    // Each entry of string-table list 1000 is shown without its first four characters, and every
    // nation gets keinCode.
    for (const QString &eintrag : ladeResListe(1000))
        l.append({eintrag.mid(4), keinCode});
    return l;
}

QList<Option> kaNeinJa() { return nachPosition({"k.A.", "nein", "ja"}); }

QHash<int, Optionsliste> erstelleListen()
{
    QHash<int, Optionsliste> h;
    // Every list starts at index 0; a second insert with the same id would replace the earlier
    // list.
    auto neu = [&h](Liste id, const char *name, QList<Option> eintraege,
                    std::optional<int> leerCode = std::nullopt) {
        h.insert(int(id), Optionsliste{name, std::move(eintraege), 0, leerCode});
    };

    neu(Liste::KANeinJa, "k.A./nein/ja", kaNeinJa());
    neu(Liste::KeineAngabenNeinJa, "keine Angaben/nein/ja", nachPosition({"keine Angaben", "nein", "ja"}));
    // Coded as the yes/no code (nein 1, ja 2), not by the order shown.
    neu(Liste::KeineAngabenJaNein, "keine Angaben/ja/nein",
        {{QStringLiteral("keine Angaben"), 0}, {QStringLiteral("ja"), 2}, {QStringLiteral("nein"), 1}});
    // The same codes as the list above, in the same cycle order, but the first entry is "k.A."
    // rather than "keine Angaben".
    neu(Liste::JaNein, "ja/nein",
        {{QStringLiteral("k.A."), 0}, {QStringLiteral("ja"), 2}, {QStringLiteral("nein"), 1}});

    neu(Liste::BetrGru, "comboBetrGru",
        nachPosition({"keine Angaben", "Eigene Problematik",
                      "Problematik von Personen im sozialen Umfeld", "Sonstiges"}));
    neu(Liste::Angeho, "comboAngeho",
        nachPosition({"keine Angaben", "Partner", "Kind", "Geschwister", "Eltern(teil)", "Andere"}));
    neu(Liste::Problem, "comboProblem",
        nachPosition({"keine Angaben", "Alkohol", "Medikamente", "Cannabis", "Sonstige Drogen",
                      "Tabak", "Glücksspielen", "Essen"}));
    neu(Liste::Nation, "comboNation", nationen());
    // Coded 0 to 27 in the order shown.
    neu(Liste::Vermitt, "comboVermitt", nachPosition({
        "keine Angaben", "Keine / Selbstmelder", "Familie", "Arbeitgeber, Betrieb, Schule",
        "Abstinenz-/Selbsthilfegruppe", "Ärztliche oder psychotherapeutische Praxis",
        "Niedrigschwellige Einrichtung (Notschlafstelle, Konstumraum, Streetwork)",
        "Suchtberatungs- und/oder Behandlungsstelle, Fachambulanz", "Institutsambulanz",
        "Ambulantes betreutes Wohnen", "Arbeits- und Beschäftigungsprojekt",
        "Krankenhaus / Krankenhausabteilung", "Teilstationäre Rehabilitationseinrichtung",
        "Stationäre Rehabilitationseinrichtung", "Adaptionseinrichtung",
        "Teilstationäre Einrichtung der Sozialtherapie (Tagesstätte etc.)",
        "Stationäre Einrichtung der Sozialtherapie", "Pflegeheim",
        "Sozialdienst JAV / Maßregelvollzug", "Sozialpsychiatrischer Dienst",
        "Andere Beratungsdienste (zB. Ehe-, Familien-, Erziehungsberatung)",
        "Einrichtung der Jugendhilfe / Jugendamt",
        "Soziale Verwaltung (Sozialamt, Wohnungsamt, Gesundheitsamt)",
        "Arbeitsagentur, Job-Center, Arbeitsgemeinschaft (ARGE)",
        "Straßenverkehrsbehörde / Führerscheinstelle", "Justizbehörden / Bewährungshilfe",
        "Kosten-, Leistungsträger", "Sonstige"}));
    neu(Liste::Auflagen1, "comboAuflagen1",
        nachPosition({"keine Angaben", "Keine gerichtlichen Auflagen", "BtMG",
                      "Psych-KG / Landesunterbringungsgesetz", "andere strafrechtliche Grundlage"}));
    neu(Liste::Auflagen2, "comboAuflagen2",
        nachPosition({"keine Angaben", "Arbeitgeber", "Rentenversicherung, Krankenversicherung",
                      "Arbeitsagentur, Job-Center, (ARGE)",
                      "Straßenverkehrsbehörde / Führerscheinstelle", "Sonstige"}));

    neu(Liste::Substitut, "comboSubstitut",
        nachPosition({"keine Angaben", "Methadon (Racemat)", "Polamidon (Levomethadonhydrochlorid)",
                      "Subutex (Buprenorphin)", "anderes"}));
    // "k.A." takes keinCode, so the count 0 keeps its own code 0.
    neu(Liste::Zuvor, "comboZuvor", anzahlen(keinCode, 0, 99));

    neu(Liste::Famsta, "comboFamsta",
        nachPosition({"keine Angaben", "Ledig", "Verheiratet, zusammenlebend",
                      "Verheiratet, getrennt lebend", "Geschieden", "Verwitwet"}));
    neu(Liste::Partner, "comboPartner",
        nachPosition({"keine Angaben", "Alleinstehend", "Zeitweilige Beziehung", "Feste Beziehung",
                      "Sonstige"}));
    // "k.A." is coded 99, so the counts stop at 98 and no two entries share a code.
    neu(Liste::Kinder, "comboKinder", anzahlen(99, 0, 98));
    neu(Liste::Wohnung, "comboWohnung", nachPosition({
        "keine Angaben", "Selbständiges Wohnen (eigene/gemietete Wohnung/Haus)",
        "Bei anderen Personen", "Ambulant Betreutes Wohnen",
        "(Fach-)Klinik, stationäre Rehabilitationseinrichtung", "Wohnheim/Übergangswohnheim",
        "JVA, Maßregelvollzug, Sicherheitsverwahrung", "Notunterkunft, Übernachtungsstelle",
        "ohne Wohnung", "Sonstiges"}));

    neu(Liste::Schule, "comboSchule", nachPosition({
        "keine Angaben", "Derzeit in Schulausbildung", "ohne Schulabschluss abgegangen",
        "Sonderschulabschluss", "Hauptschul-/Volksschulabschluss",
        "Realschulabschluss / Polytechnische Oberschule", "(Fach-)Hochschulreife / Abitur",
        "Anderer Schulabschluss"}));
    neu(Liste::Ausbild, "comboAusbild", nachPosition({
        "keine Angaben", "Derzeit in Hochschul- oder Berufsausbildung",
        "Keine Hochschul- oder Berufsausbildung abgeschlossen", "Abgeschlossene Lehrausbildung",
        "Meister / Techniker", "Hochschulabschluss", "Anderer Berufsabschluss"}));
    neu(Liste::Erwerb, "comboErwerb", nachPosition({
        "keine Angaben", "Auszubildender", "Arbeiter / Angestellter / Beamter",
        "Selbständiger / Freiberufler",
        "Sonstige Erwerbspersonen (z.B. Wehrdienst, Elternzeit, mithelfende Familienangehörige)",
        "In beruflicher Rehabilitation (Leistung zur Teilhabe am Arbeitsleben)",
        "Arbeitslos nach SGB III (Bezug von ALG I)", "Arbeitslos nach SGB II (Bezug von ALG II)",
        "Schüler / Student", "Hausfrau / Hausmann", "Rentner / Pensionär",
        "Sonstige Nichterwerbspersonen (z.B. SGB XII)"}));
    neu(Liste::Schulden, "comboSchulden",
        nachPosition({"keine Angaben", "Keine", "bis 10.000 €", "bis 25.000 €", "bis 50.000 €", "Mehr"}));

    // 1000 entries: "k.A." and the counts 1 to 999.
    neu(Liste::Kontakte, "comboKontakte", anzahlen(keinCode, 1, 999));
    neu(Liste::ArtEnd1, "comboArtEnd1", nachPosition({
        "keine Angaben", "Regulär nach Beratung / Behandlungsplan",
        "Vorzeitig auf ärztliche / therapeutische Veranlassung",
        "Vorzeitig mit ärztlichem / therapeutischem Einverständnis",
        "Vorzeitig ohne ärztliches / therapeutisches Einverständnis / Abbruch durch Klient",
        "Disziplinarisch",
        "Außerplanmäßige Verlegung / außerplanmäßiger Wechsel in andere Einrichtung",
        "Planmäßiger Wechsel in andere Behandlungsform", "Verstorben"}));
    neu(Liste::ArtEnd2, "comboArtEnd2",
        nachPosition({"keine Angaben", "Wohnortwechsel", "Inhaftierung",
                      "Beruf, Erwerbstätigkeit, Ausbildung"}));
    neu(Liste::ProblEnde, "comboProblEnde",
        nachPosition({"keine Angaben", "Erfolgreich", "Gebessert", "Unverändert", "Verschlechtert"}));

    // The index of the chosen caption is its code, from 0 to 5.
    neu(Liste::HDohne, "optHDohne", nachPosition({
        "keine Angaben", "Kein Diagnosekriterium nach ICD-10 erfüllt, aber riskanter Konsum",
        "Kein Diagnosekriterium nach ICD-10 erfüllt und auch kein riskanter Konsum",
        "Keine ausreichenden Informationen für Diagnosestellung nach ICD-10 vorhanden",
        "Keine ausreichende Qualifikation für Diagnosestellung nach ICD-10 vorhanden",
        "Andere Gründe"}));
    neu(Liste::IVKonsum, "optIVKonsum", nachPosition({
        "keine Angaben", "Nein, nie", "Ja, aber nicht in den letzten 30 Tagen vor Betreuungsbeginn",
        "Ja, (auch) in den letzten 30 Tagen vor Betreuungsbeginn"}));
    // The leerCode 0 makes an empty stored text count as "keine Angaben"; without it, "" would
    // give nullopt.
    neu(Liste::Infektionsstatus, "comboHIVInfekt",
        nachPosition({"keine Angaben", "Getestet, negativ", "Getestet, positiv", "Status unbekannt"}),
        0);
    neu(Liste::HepatC, "comboHepatC",
        nachPosition({"keine Angaben", "Getestet, negativ", "Getestet, akut", "Getestet, chronisch",
                      "Status unbekannt"}),
        0);

    neu(Liste::Konsumart, "Konsumart",
        nachPosition({"keine Angaben", "Injektion", "Rauchen/Inhalieren/Schnüffeln", "Essen/Trinken",
                      "Schnupfen/Sniefen", "Andere Arten"}),
        0);
    // There is no leerCode here, so "" gives nullopt while the text "k.A." gives keinCode.
    neu(Liste::Konsumtage, "Konsumtage", anzahlen(keinCode, 0, 30));
    // The dialog stores an entry's leading number, which is also its code.
    neu(Liste::Abhaengigkeit, "Abhaengigkeit", nachFuehrenderZahl(0, {
        "10 (Schädlicher Gebrauch)", "20 (Abhängigkeit: gegenwärtig abstinent)",
        "21 (Abhängigkeit: gegenwärtig abstinent in schützender Umgebung)",
        "22 (Abhängigkeit: gegenwärtig Teilnahme an ärztlich überwachtem Ersatzdrogenprogramm)",
        "23 (Abhängigkeit: gegenwärtig abstinent, aber in Behandlung mit aversiven/hemmenden Mitteln)",
        "24 (Abhängigkeit: gegenwärtiger Substanzgebrauch",
        "25 (Abhängigkeit: ständiger Substanzgebrauch)",
        "26 (Abhängigkeit: episodischer Substanzgebrauch)"}),
        0);
    neu(Liste::Missbrauch, "Missbrauch", kaNeinJa(), 0);
    // Code 9 stands both for "k.A." and for an empty stored text; the entries cover 0 to 5 and 8,
    // with no entry for 6 or 7.
    neu(Liste::Essstoerung, "Essstoerung", nachFuehrenderZahl(9, {
        "0 (Anorexia nervosa)", "1 (Atypische Anorexia nervosa)", "2 (Bulimia nervosa)",
        "3 (Atypische Bulimia nervosa)", "4 (Essattacken bei sonstigen psychischen Störungen)",
        "5 (Erbrechen bei sonstigen psychischen Störungen)", "8 (sonstige / n.n.b. Essstörungen)"}),
        9);
    // "k.A." and the ages 1 to 99, where the stored text is the age.
    neu(Liste::Lebensalter, "Lebensalter", anzahlen(keinCode, 1, 99));
    neu(Liste::RiskanterKonsum, "RiskanterKonsum", kaNeinJa(), 0);

    neu(Liste::Geschlecht, "comboGeschlecht", nachPosition({"keine Angaben", "männlich", "weiblich"}));
    return h;
}

} // namespace

// An id without a list, such as Liste::Keine, gets the static empty list, whose default text is ""
// and whose code for any text is nullopt.
const Optionsliste &optionsliste(Liste id)
{
    // The hash is built on the first call and shared by all later ones.
    static const QHash<int, Optionsliste> listen = erstelleListen();
    static const Optionsliste leer{"", {}, 0, std::nullopt};
    const auto it = listen.constFind(int(id));
    return it == listen.cend() ? leer : *it;
}
