#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

#include "core/BetrDatFelder.h"
#include "core/Zeilendatei.h"
#include "core/moHelferlein.h"

// The care periods of one client share no day, and a period without end ("offen") is the
// client's last. These rules decide which begin and end the period dialog accepts.

inline const QString VON_ABGELEHNT = QStringLiteral(
    "Das eingetragene Datum kann nicht angelegt werden.\r"
    "Möglicherweise liegt es innerhalb eines schon angelegten Betreuungszeitraums.\r"
    "Bitte geben Sie ein neues Datum an.");
inline const QString ZEITRAUM_ABGELEHNT = QStringLiteral(
    "Der eingegebene Zeitraum kann nicht angelegt werden.\r"
    "Möglicherweise überlappt dieser Zeitraum einen schon angelegten.\r"
    "Bitte korrigieren Sie die Angaben.");

struct Zeitraum {
    std::optional<qint32> betrID; // nullopt: the line's episode id is not a number
    QDate von;
    std::optional<QDate> bis; // nullopt: "offen"
};


// The periods of client kernID in betrDat.txt, read in one pass, sorted by begin (equal
// begins in file order). A line whose begin or end is not a date (or "offen") is left out.
Dateiergebnis leseZeitraeume(const QString &pfadBetrDat, qint32 kernID, QList<Zeitraum> &zeitraeume);

class Zeitraumpruefung {
public:
    // zeitraeume sorted by begin; the row of eigeneBetrID (the edited episode) is not compared.
    Zeitraumpruefung(QList<Zeitraum> zeitraeume, std::optional<qint32> eigeneBetrID);

    // The latest day at or before heute that lies in no period.
    QDate schlageVonVor(const QDate &heute) const;
    // A begin is refused when it lies in another period.
    bool pruefeVon(const QDate &von) const;
    // An end (nullopt: "offen") for the accepted begin von is refused when it lies before
    // von, or when the period would reach a later period's begin.
    bool pruefeEnde(const QDate &von, const std::optional<QDate> &bis) const;

private:
    bool istEigene(const Zeitraum &z) const;
    QList<Zeitraum> m_zeitraeume;
    std::optional<qint32> m_eigene;
};
