#pragma once
#include <QString>
#include <functional>

#include "core/Zeilendatei.h"
#include "moErstelleHeader.h"

// The transfer of the three data files into a new workbook: the sheets "Auswertung"
// (active), "KernDat", "BetrDat", "DiagDat".

struct Statusanzeige {
    // Shows a phase and advances the progress bar (back to 0 when zuruecksetzen).
    std::function<void(const QString &text, bool zuruecksetzen)> zeigeStatus;
    // Shows a text without advancing the progress bar.
    std::function<void(const QString &text)> setzeStatus;
};

struct Mappenergebnis {
    Dateiergebnis ergebnis = Dateiergebnis::Ok;
    QString pfad;         // the workbook written, or the file that failed
    int gekuerzt = 0;     // cells cut to 32,767 characters
    int ausgelassen = 0;  // fields past the sheet's last column
};

// Reads kernDat.txt, betrDat.txt and diagDat.txt once each and writes the workbook as a
// new file "Auswertung <date> <time>.xlsx" in ordner (created with mode 0700; the file
// gets 0600). The file appears under its name only when complete; an existing file is
// never replaced.
Mappenergebnis schreibeArbeitsmappe(const QString &ordner, const Kopfzeilen &kopfKern,
                                    const Kopfzeilen &kopfBetr, const Kopfzeilen &kopfDiag,
                                    const Statusanzeige &status);
