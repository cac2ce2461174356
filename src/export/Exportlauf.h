#pragma once
#include <QString>
#include <QStringList>
#include <functional>

#include "core/Zeilendatei.h"

// Replaces a file by another in one step (rename(2)); true on success.
using Umbenennung = std::function<bool(const QString &von, const QString &nach)>;
bool benenneUm(const QString &von, const QString &nach);

struct Exportauftrag {
    int jahr = 0;
    QString pfadKernDat, pfadBetrDat, pfadDiagDat;
    QString pfadKern, pfadDiag; // Kern.txt and Diagnose.txt in the year folder, which exists
    QString tsnr;
    // Client n of anzahl; first called with n = 0 once the clients are counted.
    std::function<void(int n, int anzahl)> fortschritt;
    Umbenennung umbenennen = benenneUm;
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
// Each data file is read once. Both new files are complete before they replace the old
// pair together; on any failure the old pair stays as it was.
Exportergebnis erstelleExport(const Exportauftrag &auftrag);

// Whether an episode with readable dates runs in the year: its begin year is not later
// and its end ("offen" in any capitalization, or a date) not earlier.
bool istImJahr(QStringView beginn, QStringView ende, int jahr);
bool istImJahr(QLatin1StringView beginn, QLatin1StringView ende, int jahr);

// Moves each file of neu over its target in ziele; the old files are kept until all are
// in place and are put back when a step fails. On failure the new files are removed and
// fehlerPfad names the target that failed.
Dateiergebnis ersetzeDateien(const QStringList &ziele, const QStringList &neu,
                             const Umbenennung &umbenennen, QString &fehlerPfad);
