#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The option lists of the forms, each in display order with its default and the KDS code of
// every entry. Records store an entry's text letter for letter; the export turns it into the
// code. One list may serve several controls (comment names them).
enum class Liste {
    Keine,
    // three-valued lists and the yes/no control
    KANeinJa,           // comboWieder, comboZuvorNULL: "k.A.", "nein", "ja"
    KeineAngabenNeinJa, // comboSprache, comboMigrant1/2, comboLebensit(0..5), comboWeiter
    KeineAngabenJaNein, // comboICDPoly (codes nein 1, ja 2 whatever the order)
    JaNein,             // jovCtlJaNein, in its cycle order "k.A.", "ja", "nein"
    // care-episode form
    BetrGru,            // comboBetrGru
    Angeho,             // comboAngeho
    Problem,            // comboProblem
    Nation,             // comboNation: "keine Angaben" and the nation names of the string table
    Vermitt,            // comboVermitt
    Auflagen1,          // comboAuflagen1
    Auflagen2,          // comboAuflagen2
    // item form A
    Substitut,          // comboSubstitut
    Zuvor,              // comboZuvor(1..18): "k.A.", "0" to "99"
    // item form B
    Famsta,             // comboFamsta
    Partner,            // comboPartner
    Kinder,             // comboKinder1/2: "k.A.", "0" to "98"
    Wohnung,            // comboWohnung1/2/3
    // item form C
    Schule,             // comboSchule
    Ausbild,            // comboAusbild
    Erwerb,             // comboErwerb1/2/3
    Schulden,           // comboSchulden
    // item form E
    Kontakte,           // comboKontakte: "k.A.", "1" to "999"
    ArtEnd1,            // comboArtEnd1
    ArtEnd2,            // comboArtEnd2
    ProblEnde,          // comboProblEnde
    // diagnosis form: option groups and lists
    HDohne,             // captions of optHDohne(0..5); the code is the chosen member's index
    IVKonsum,           // captions of optIVKonsum(0..3); likewise
    Infektionsstatus,   // comboHIVInfekt, comboHepatB
    HepatC,             // comboHepatC
    // problem-area dialog, comboAntwort(n)
    Konsumart,          // n = 1
    Konsumtage,         // n = 2, 3: "k.A.", "0" to "30"
    Abhaengigkeit,      // n = 4, groups 1-20; code = the entry's leading number
    Missbrauch,         // n = 4, groups 21-28: "k.A.", "nein", "ja"
    Essstoerung,        // n = 4, group 29; code = the entry's leading number, "k.A." 9
    Lebensalter,        // n = 5, 7: "k.A.", "1" to "99"
    RiskanterKonsum,    // n = 6
    // client form
    Geschlecht,         // comboGeschlecht
};

// Code of an entry without a numeric code of its own: a count list's "k.A." (the export
// writes an empty column, or its own value for the problem-area counts, which store "" for
// it) and a nation (its code is the three-letter abbreviation of the string table).
inline constexpr int keinCode = -1;

struct Option {
    QString text;
    int code;
};

struct Optionsliste {
    const char *name;          // the list's name for messages and tests
    QList<Option> eintraege;   // display order
    int standard = 0;          // index of the entry a freshly filled list shows
    std::optional<int> leerCode; // code of a stored empty text, which is no entry

    QStringList texte() const;
    const QString &standardText() const;
    // Exact comparison, case matters; -1 when the text is no entry.
    qsizetype index(const QString &text) const;
    bool enthaelt(const QString &text) const { return index(text) >= 0; }
    // The code of a stored text: its entry's code (keinCode for an empty column), leerCode
    // for "", std::nullopt for a text outside the list.
    std::optional<int> code(const QString &gespeichert) const;
};

const Optionsliste &optionsliste(Liste id);
