#pragma once
#include <QDate>
#include <QString>
#include <optional>

bool vergleicheDatum(const QString &datum1, const QString &op, const QString &datum2);
// Null QDate for the empty text ("day zero").
QDate textZuDatum(const QString &text);
// A stored date: day and month with one or two digits, a four-digit year, joined by ".",
// and a real calendar day.
std::optional<QDate> leseGespeichertesDatum(const QString &text);
QString getVerzeichnis(const QString &pfad);
