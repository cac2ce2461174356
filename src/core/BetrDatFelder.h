#pragma once
#include <QByteArrayView>
#include <QString>
#include "Optionslisten.h"
#include <vector>

// Layout of the care-episode record (betrDat.txt): 192 fields.
enum class Scheibe { Keine, BetrKopf, BetrA, BetrB, BetrC, BetrDiag, BetrE, Memo };

enum class Feldart {
    Id, Datum, DatumOderOffen, Liste, Nation, KANeinJa, KeineAngabenNeinJa, KeineAngabenJaNein,
    JaNein, Anzahl, Haupteinkommen, WahrFalsch, Memo
};

struct BetrFeld {
    int nr;                // 1 to 192
    const char *name;      // header name of the field
    const char *kds;       // KDS column, e.g. "K13" or "K2, D2"; "" for none
    Scheibe scheibe;
    int position;          // position inside its slice (1-based); 0 for none
    Feldart art;
    int min = 0, max = 0;  // range of a count
    QString vorlage;       // template value of a new episode ("" for fields 1 to 24 and 192)
    Liste liste = Liste::Keine; // the option list whose texts the field stores
};

// The 192 rows, index 0 is field 1.
const std::vector<BetrFeld> &betrFelder();
const BetrFeld &betrFeld(int nr);

struct ScheibenBereich { int erstesFeld; int letztesFeld; };
ScheibenBereich scheibenBereich(Scheibe s);

inline constexpr int BETR_FELD_BETRBEG = 3;
inline constexpr int BETR_FELD_BETREND = 4;

// The end of a period that has none.
inline const QString ENDE_OFFEN = QStringLiteral("offen");
// A stored end written elsewhere may spell "offen" in any letter case; it is open all the same.
inline bool istEndeOffen(QStringView ende) { return ende.compare(ENDE_OFFEN, Qt::CaseInsensitive) == 0; }
inline bool istEndeOffen(QByteArrayView ende) { return ende.compare("offen", Qt::CaseInsensitive) == 0; }
