#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>


// Shared pieces of the import's conversion steps.

// A date in the day.month.year form of the German locale ("15.03.1970", "5.3.70"; a two-digit
// year is 1930 to 2029); nullopt for anything else.
std::optional<QDate> leseDeutschesDatum(const QString &text);

// A date with a two-digit year in the 02.08.2007 form, read as leseDeutschesDatum reads it
// (stored as it stood, the start-up repair would put it in another century); any other text
// as it stands.
QString mitVierstelligemJahr(const QString &text);

// The numeric value of the start of a text, up to the first character that is no part of a
// number (leading blanks skipped; 0 when there is none), as the legacy Val() read it.
double leseZahlAmAnfang(const QString &text);

// "unbekannt" in any letter case.
bool istUnbekannt(const QString &text);

// A line that holds nothing but blanks: the earlier files' blank lines are skipped.
bool istLeerzeile(const QString &zeile);

// The import's file failure text: which file, which line, what is wrong with it.
QString zeilenFehler(const QString &pfad, qint64 zeile, const QString &was);

// Where the lines of the scratch files came from: the k-th line of every scratch file made
// from one of the earlier program's files stems from that file's k-th non-blank line. A
// message about a value names the user's file and the line as the user sees it there, not
// a scratch file that the run removes.
struct Zeilenherkunft {
    QString pfad;         // the earlier program's file
    QList<qint64> zeilen; // its line number (from 1, blank lines counted) of each scratch line
};
// zeilenFehler for line k of a scratch file: the user's file and line when herkunft knows
// them, otherwise the scratch file itself (a step run on its own).
QString zeilenFehler(const Zeilenherkunft *herkunft, const QString &pfad, qint64 k, const QString &was);

// A value that cannot go into the line it is written into: the value is shown with a line
// break as the memo's line-break sign, so the message keeps its layout.
QString wertFehler(const QString &wert, const QString &was);
