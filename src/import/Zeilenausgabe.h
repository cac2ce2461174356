#pragma once
#include <QByteArray>
#include <QString>

#include "core/Zeilendatei.h"

// A scratch file of the import written line by line (Windows-1252, CR LF), buffered. The
// first failure sticks: later calls do nothing, and schliesse() reports it.
class Zeilenausgabe {
public:
    // Creates the file empty, readable and writable by its owner only; fehler() tells
    // whether that worked.
    explicit Zeilenausgabe(const QString &pfad);
    ~Zeilenausgabe();
    Zeilenausgabe(const Zeilenausgabe &) = delete;
    Zeilenausgabe &operator=(const Zeilenausgabe &) = delete;
    // A line in Windows-1252, without its line end; Zeilenumbruch when it holds CR or LF.
    void schreibeRoh(QByteArrayView zeile);
    // Writes the rest and closes the file; the first failure or Ok.
    Dateiergebnis schliesse();
    Dateiergebnis fehler() const { return m_fehler; }
    QString pfad() const { return m_pfad; }

private:
    void leere();
    void scheitere(int fehlernummer);
    QString m_pfad;
    int m_fd = -1;
    QByteArray m_puffer;
    Dateiergebnis m_fehler = Dateiergebnis::Ok;
};

// The text of the message for a failure of an import step: the step and what failed.
QString schrittFehlerText(const QString &schritt, const QString &was);
// The same for a file operation (names the file).
QString schrittFehlerText(const QString &schritt, Dateiergebnis ergebnis, const QString &pfad);
// What failed with a file of the import, as dateiFehlerText says it. A file failure the system
// caused (a full disk) names that cause; with a scratch file, which the run removes, it names
// the program directory in the file's place.
QString importDateiFehlerText(Dateiergebnis ergebnis, const QString &pfad);
