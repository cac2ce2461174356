#pragma once
#include <QString>
#include <QStringList>

// Line files: Windows-1252, lines ended by CR LF (a bare LF is accepted on reading;
// a final line end does not start another record).
enum class Dateiergebnis {
    Ok,
    NichtLesbar,     // missing or cannot be opened / read
    NichtSchreibbar, // cannot be created, written or replaced
    NichtKodierbar,  // a character has no Windows-1252 byte
    Zeilenumbruch,   // a line contains CR or LF
};

Dateiergebnis leseZeilen(const QString &pfad, QStringList &zeilen);
// Replaces the file atomically (QSaveFile in the file's directory).
Dateiergebnis schreibeZeilen(const QString &pfad, const QStringList &zeilen);
// Appends one line; ends an unterminated last line first; on failure the file is cut
// back to its old size.
Dateiergebnis haengeZeileAn(const QString &pfad, const QString &zeile);

// The text of a critical message for a failed file operation; names the file.
QString dateiFehlerText(Dateiergebnis ergebnis, const QString &pfad);
// Shows that message (critical icon, programmTitel as caption) unless ergebnis is Ok;
// returns ergebnis == Ok.
bool meldeDateiFehler(Dateiergebnis ergebnis, const QString &pfad);
