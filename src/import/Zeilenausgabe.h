#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>

#include "core/Zeilendatei.h"

// A scratch file of the import written line by line (Windows-1252, CR LF), buffered. The
// first failure sticks: later calls do nothing, and schliesse() reports it.
class Zeilenausgabe {
public:
    // Creates the file empty, readable and writable by its owner only; fehler() tells
    // whether that worked.
    explicit Zeilenausgabe(const QString &pfad);
    // A line in Windows-1252, without its line end; Zeilenumbruch when it holds CR or LF.
    void schreibeRoh(QByteArrayView zeile);
    // Writes the rest and closes the file; the first failure or Ok.
    Dateiergebnis schliesse();
    Dateiergebnis fehler() const { return m_fehler; }
    QString pfad() const { return m_datei.fileName(); }

private:
    void leere();
    QFile m_datei;
    QByteArray m_puffer;
    Dateiergebnis m_fehler = Dateiergebnis::Ok;
};

// The text of the message for a failure of an import step: the step and what failed.
QString schrittFehlerText(const QString &schritt, const QString &was);
// The same for a file operation (names the file).
QString schrittFehlerText(const QString &schritt, Dateiergebnis ergebnis, const QString &pfad);
