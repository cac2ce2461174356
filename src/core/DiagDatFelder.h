#pragma once
#include <QString>

// Layout of the diagnosis record (diagDat.txt): client id, episode id, then the slice
// dsDiag of 245 fields: 29 problem groups of 8 fields, 12 further diagnoses, the bit field
// of the created groups. Field numbers below are slice fields unless named otherwise.
inline constexpr int ANZ_DIAGGRUPPEN = 29;
inline constexpr int GRUPPENFELDER = 8;
inline constexpr int DIAG_ANDERE_ERSTES = 233;  // further diagnoses: slice fields 233 to 244
inline constexpr int ANZ_ANDERE_DIAGNOSEN = 12;
inline constexpr int DIAG_BITFELD = 245;
inline constexpr int DIAG_SCHEIBE_FELDER = 245;
inline constexpr int DIAG_FELDER = 247;         // of the whole record
inline constexpr int DIAG_SCHEIBE_VERSATZ = 2;  // record field = slice field + 2

// The eight fields of a problem group, in their order.
enum Gruppenfeld {
    Konsumart = 1, KonsumtageBeg, KonsumtageEnd, ICDxxx4, AlterStoerungsbeginn,
    RiskanterKonsum, AlterErstkonsum, hdKennzeichen
};

// Groups 1-20 are substances (F10-F19), 21-28 other abuse and gambling (F55, F63.0),
// 29 eating disorders (F50).
enum class Gruppenart { Substanz, MissbrauchSpiel, Essstoerung };

struct Problemgruppe {
    int nr;          // 1 to 29
    Gruppenart art;
    int code;        // group code of the header names and the KDS lines
    QString name() const; // substanzNamen[nr]
    QString icd() const;  // substanzICD[nr]
};

// g from 1 to 29.
const Problemgruppe &problemgruppe(int g);
// Whether groups of this kind use group field k; the others stay "".
bool nutztGruppenfeld(Gruppenart art, int k);
// Slice field of group field k of group g.
inline constexpr int gruppenFeldNr(int g, int k) { return GRUPPENFELDER * (g - 1) + k; }
// Column name of a record field (1 to 247) in the header rows: "fallnr", "icd1001",
// "VOID" for a field its group's kind does not use, "" for the bit field.
QString diagFeldName(int nr);

// A group field's value that means no answer ("" always counts): decides presence.
bool istKeineAngabe(int g, int k, const QString &wert);

// The bit field. Every reader of it goes through leseBitFeld: the leading decimal digits
// of the text, else 0; a value outside 0 to 2^31-1 reads as 0.
qint32 leseBitFeld(const QString &text);
QString bitFeldText(qint32 bitFeld);
inline constexpr qint32 gruppenBit(int g) { return qint32(1) << g; }
inline constexpr bool istBitGesetzt(qint32 bitFeld, int g) { return (bitFeld & gruppenBit(g)) == gruppenBit(g); }
inline constexpr qint32 setzeBit(qint32 bitFeld, int g) { return bitFeld | gruppenBit(g); }
inline constexpr qint32 loescheBit(qint32 bitFeld, int g) { return bitFeld & ~gruppenBit(g); }

// Operations on a dsDiag slice.
qint32 getBitFeld(const QString &dsDiag);
// The main-diagnosis group: the first whose field 8 is exactly "1"; -1 when none.
int getHDGruppenNr(const QString &dsDiag);
// The group's eight fields, each followed by the separator.
QString getGruppe(const QString &dsDiag, int g);
// Replaces group g's eight fields by gruppe (eight fields, each followed by the separator);
// everything else stays byte for byte.
QString ersetzeGruppe(const QString &dsDiag, int g, const QString &gruppe);
// Slice fields 1 to 244, then bitFeld as the last field.
QString ersetzeBitFeld(const QString &dsDiag, const QString &bitFeld);
// A group field of g holds data (not "" and not a no-data value).
bool hatGruppeDaten(const QString &dsDiag, int g);
// The group has a row in the problem-area table: its bit is set or it holds data.
bool istGruppeVorhanden(const QString &dsDiag, int g);
