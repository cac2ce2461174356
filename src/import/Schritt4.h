#pragma once
#include <QString>
#include <QStringList>

#include "Importdateien.h"

// Fourth step of the import: each pair of KDSKern.txt and KDSDiagnose.txt lines with the
// same client id and episode number (columns 2 and 3) becomes one BetrDat and one DiagDat
// record, through the item maps of the string table; each client id that has such a pair
// gets one KernDat record with its identity from extraExp.txt (empty names and birth date
// "unbekannt" when that file has no line for it). Ids are written canonical (decimal, no
// leading zeros). Clients without any pair get no record.
//
// Refused before anything is written: a missing input, a column 2 or 3 that is no number,
// a field 1 of extraExp.txt that is no number where the look-up must read it, and two
// different lines with the same key (they would become two episodes with one key).

inline const QString SCHRITT4_NAME = QStringLiteral("Konvertierung KDS-DB in Nordax-DB");

// Returns "" on success, otherwise the text of the error message (names the file and the
// step, and for a repeated key the keys). kernHerkunft, betrHerkunft: where the lines of
// extraExp.txt and of the KDS files came from, for the messages.
QString kdsZuNordax(const QString &pfadKDSKern, const QString &pfadKDSDiagnose,
                    const QString &pfadKernDat, const QString &pfadBetrDat,
                    const QString &pfadDiagDat, const QString &pfadExtraExp,
                    const Zeilenherkunft *kernHerkunft = nullptr, const Zeilenherkunft *betrHerkunft = nullptr);

// The records of one pair of lines (KDSKernZeile, KDSDiagnoseZeile) as the step writes
// them: BetrDat and DiagDat with every field followed by the separator, KernDat without one.
// extraFelder: the fields of the client's extraExp.txt line, empty when it has none.
QString erstelleBetrDS(const QString &kdsKernZeile, const QString &kdsDiagZeile);
QString erstelleDiagDS(const QString &kdsKernZeile, const QString &kdsDiagZeile);
QString erstelleKernDS(const QString &kdsKernZeile, const QStringList &extraFelder);
