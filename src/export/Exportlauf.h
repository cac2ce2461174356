#pragma once
#include <QString>
#include <QStringList>
#include <functional>

#include "core/Zeilendatei.h"

struct Exportauftrag {
    int jahr = 0;
    QString pfadKernDat, pfadBetrDat, pfadDiagDat;
    QString pfadKern, pfadDiag; // Kern.txt and Diagnose.txt in the year folder (see Exportpaar)
    QString tsnr;
    // Client n of anzahl; first called with n = 0 once the clients are counted.
    std::function<void(int n, int anzahl)> fortschritt;
};

struct Exportergebnis {
    Dateiergebnis ergebnis = Dateiergebnis::Ok;
    QString fehlerPfad;      // the file that failed
    int anzahlKlienten = 0;
    int anzahlExportiert = 0;
    QStringList meldungen;   // one line per error, in the order they arose
};

// The yearly export: for every client in kernDat.txt order, each of its episodes in
// betrDat.txt order that runs in the year, one line to Kern.txt and one to Diagnose.txt.
// Each data file is read once. The new pair replaces the old one as a whole (Exportpaar); on
// any failure the old pair stays as it was, and a year folder the run would have created
// does not appear.
Exportergebnis erstelleExport(const Exportauftrag &auftrag);

// Whether an episode with readable dates runs in the year: its begin year is not later
// and its end ("offen" in any capitalization, or a date) not earlier.
bool istImJahr(QStringView beginn, QStringView ende, int jahr);
bool istImJahr(QLatin1StringView beginn, QLatin1StringView ende, int jahr);

