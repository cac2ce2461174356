#pragma once
#include <QString>
#include <QStringList>

// The item maps of the string table: betrItemMap (head 4000, entry 4000 + i describes
// BetrDat field i) and diagItemMap (head 5000, DiagDat fields). An entry has 59 fields
// joined by the separator: source column ("K13", "D159" or ""), type keyword, 28 pairs of
// stored label and KDS code, an empty last field. Label "<leer>" stands for the empty text,
// code "<sonst>" matches any code, label "<text>" for the code itself.
inline constexpr int BETR_ITEMMAP = 4000;
inline constexpr int DIAG_ITEMMAP = 5000;
inline constexpr int ITEMMAP_FELDER = 59;

// The entries as the option-list registry and the record layouts give them, in field
// order; the string table must hold exactly these.
QStringList erstelleBetrItemMap();
QStringList erstelleDiagItemMap();

// The type keywords; Unbekannt for any other text, the empty one included.
enum class Itemtyp {
    Option, Zahl, Text, Datum, IdKern, IdBetr, Nation, Kinder, Zuvor, Kontakte, HdAlter, Icd0000,
    HdOhne, IvKonsum, IcdPsy, IcdNeu, Leer, Unbekannt
};

// An entry split into its fields, for a look-up per record.
struct Itemeintrag {
    char quelle = 0; // 'K' (KDSKernZeile), 'D' (KDSDiagnoseZeile) or 0 for no column
    int spalte = 0;
    Itemtyp typ = Itemtyp::Unbekannt;
    QStringList felder;
};
Itemeintrag leseItemeintrag(const QString &eintrag);

// The stored text of a KDS code by the pairs of a map entry: the first pair whose code
// equals the value (exact) or is "<sonst>"; "'" value "' nicht gefunden" without one.
QString getOptionText(const QString &eintrag, const QString &wert);
QString getOptionText(const Itemeintrag &eintrag, QStringView wert);
// The nation name of a three-letter code of the nation list; "keine Angaben" for "",
// "konnte Nationencode " code " nicht zuordnen" for a code the list lacks.
QString getNationName(const QString &code);
