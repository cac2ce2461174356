#pragma once
#include <QDate>
#include <QString>

#include "Importdateien.h"

// Step 1 of the import: the earlier program's client file and episode file become its
// anonymous export (kernExp.txt: id, year of birth, gender, nationality; betreuungenExp.txt:
// each episode line with the client's age at the begin as an added field) and extraExp.txt,
// the identity of every client for the last step.
// Returns "" on success, otherwise the text of the error message (names the step and the
// file, and the line where one is at fault): a file that cannot be read or written, or a
// birth or begin date that cannot be read, a value holding a line break. Dates it reads with
// a two-digit year are passed on with four digits.
// kernHerkunft, betrHerkunft: filled with where the lines of the scratch files came from.
inline const QString SCHRITT1_NAME = QStringLiteral("erstelle Varnel-Export");
QString varnelZuExport(const QString &pfadKernDatAlt, const QString &pfadBetrDatAlt,
                       const QString &pfadKernExp, const QString &pfadBetrExp,
                       const QString &pfadExtraExp, Zeilenherkunft *kernHerkunft = nullptr,
                       Zeilenherkunft *betrHerkunft = nullptr);

// The age text of an episode: the year, modulo 100 and with two digits, of the day that
// lies (begin - birth) days after 30 December 1899, as the earlier program computed it.
QString varnelAlter(const QDate &geburt, const QDate &beginn);
