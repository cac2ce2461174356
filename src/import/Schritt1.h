#pragma once
#include <QDate>
#include <QString>

// Step 1 of the import: the earlier program's client file and episode file become its
// anonymous export (kernExp.txt: id, year of birth, gender, nationality; betreuungenExp.txt:
// each episode line with the client's age at the begin as an added field) and extraExp.txt,
// the identity of every client for the last step.
// Returns false with fehler set (naming the file, and the line where one is at fault) when
// the run must end: a file that cannot be read or written, or a birth or begin date that
// cannot be read.
bool varnelZuExport(const QString &pfadKernDatAlt, const QString &pfadBetrDatAlt,
                    const QString &pfadKernExp, const QString &pfadBetrExp,
                    const QString &pfadExtraExp, QString &fehler);

// The age text of an episode: the year, modulo 100 and with two digits, of the day that
// lies (begin - birth) days after 30 December 1899, as the earlier program computed it.
QString varnelAlter(const QDate &geburt, const QDate &beginn);
