#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>


// Shared pieces of the import's conversion steps.

// A date in the day.month.year form of the German locale ("15.03.1970", "5.3.70"; a two-digit
// year is 1930 to 2029); nullopt for anything else.
std::optional<QDate> leseDeutschesDatum(const QString &text);

// The numeric value of the start of a text, up to the first character that is no part of a
// number (leading blanks skipped; 0 when there is none), as the legacy Val() read it.
double leseZahlAmAnfang(const QString &text);

// "unbekannt" in any letter case.
bool istUnbekannt(const QString &text);

// A line that holds nothing but blanks: the earlier files' blank lines are skipped.
bool istLeerzeile(const QString &zeile);

// The import's file failure text: which file, which line, what is wrong with it.
QString zeilenFehler(const QString &pfad, qint64 zeile, const QString &was);
