#pragma once
#include <QDate>
#include <QFile>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/Zeilendatei.h"

// Shared pieces of the import's conversion steps.

// A scratch file of the import, created empty and written line by line (Windows-1252,
// CR LF). Every write is checked; the first failure sticks and is reported by schliesse().
// Scratch files need no durability: they are copied into Daten by a journalled commit.
class Zeilenschreiber {
public:
    explicit Zeilenschreiber(const QString &pfad);
    ~Zeilenschreiber();
    bool oeffne();
    void schreibe(const QString &zeile);
    // Writes what is buffered and closes the file; false after any failure.
    bool schliesse();
    Dateiergebnis fehler() const { return m_fehler; }
    // The critical message text for the failure (names the file).
    QString fehlerText() const { return dateiFehlerText(m_fehler, m_datei.fileName()); }

private:
    void leere();
    QFile m_datei;
    QByteArray m_puffer;
    Dateiergebnis m_fehler = Dateiergebnis::Ok;
};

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

// The text of the message for a failure of an import step: the step and what failed.
QString schrittFehler(const QString &schritt, const QString &was);
