#pragma once
#include <QString>

#include "BetrDatFelder.h"

// The editing state of the open care episode, empty at start: the opened records are split
// into one slice per editing window and the two memos, and joined back at OK.
extern QString aktKernDS;
extern QString aktBetrDS;
extern QString aktDiagDS;
extern QString dsBetrKopf;
extern QString dsBetrA;
extern QString dsBetrB;
extern QString dsBetrC;
extern QString dsBetrDiag;
extern QString dsBetrE;
extern QString dsDiag;
extern QString memoKern;
extern QString memoBetr;
// Fields past 192 of the open episode line, each after a separator: kept unchanged.
extern QString dsBetrRest;
// Fields past 247 of the open diagnosis line: kept unchanged.
extern QString dsDiagRest;

// Empties all of the above.
void leereBearbeitungsstand();

// Template of a new episode: the template values of fields 1 to 191, each followed by the
// separator; read field by field it has 192 fields, the memo empty.
QString erstelleDefaultBetrDS();
// Template of a new diagnosis record: 247 empty fields (246 separators).
QString erstelleLeerDiagDS();

// Fields of slice s cut from a care-episode record, each followed by the separator; for
// Scheibe::Memo field 192 alone, without separator.
QString schneideScheibe(const QString &betrDS, Scheibe s);
// The variable of the editing state that holds slice s (memoBetr for Scheibe::Memo).
QString &scheibenText(Scheibe s);

// Fills the slices, dsDiag, memoBetr, memoKern, dsBetrRest and dsDiagRest from aktBetrDS,
// aktDiagDS and aktKernDS.
void zerlegeBetrDS();
// The care-episode line: ids and period, each followed by the separator, then the six
// slices, memoBetr (no separator after field 192) and dsBetrRest.
QString fuegeBetrDSZusammen(const QString &kernID, const QString &betrID, const QString &von,
                            const QString &bis);
// The diagnosis line: ids, each followed by the separator, then dsDiag (which ends with one)
// and dsDiagRest.
QString fuegeDiagDSZusammen(const QString &kernID, const QString &betrID);
