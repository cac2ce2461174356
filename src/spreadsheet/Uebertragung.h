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
    // Shows a text without advancing the progress bar; sofort paints it at once, otherwise
    // the window may wait a moment before it shows the next one.
    std::function<void(const QString &text, bool sofort)> setzeStatus;
    // Called now and then while long work holds the event loop (the sheets' rows, the
    // workbook's close), so that the window stays painted.
    std::function<void()> halteSichtbar;
};

struct Mappenergebnis {
    enum class Fehlerort { Keiner, Datendatei, Ordner, Arbeitsmappe };
    Fehlerort fehlerort = Fehlerort::Keiner;
    QString pfad;         // the workbook written, or the file or folder that failed
    QString grund;        // the system's reason of a failed write
    int gekuerzt = 0;     // cells cut to 32,767 characters
    int ausgelassen = 0;  // fields past the sheet's last column
    int mitNul = 0;       // cells holding a NUL
    bool istOk() const { return fehlerort == Fehlerort::Keiner; }
};

// Reads kernDat.txt, betrDat.txt and diagDat.txt once each and writes the workbook as a
// new file "Auswertung <date> <time>.xlsx" in ordner (created with mode 0700; the file
// gets 0600). The file is written as the hidden ".<name>.teil" and appears under its name
// only when complete and flushed to the disk; an existing file is never replaced, a second
// workbook of the same second is numbered.
Mappenergebnis schreibeArbeitsmappe(const QString &ordner, const Kopfzeilen &kopfKern,
                                    const Kopfzeilen &kopfBetr, const Kopfzeilen &kopfDiag,
                                    const Statusanzeige &status);
// Removes what an interrupted transfer left in ordner: the hidden part files, by their
// whole names alone; a link is never followed.
void raeumeMappenordnerAuf(const QString &ordner);
// The same for the folder Auswertungen of the program directory.
void raeumeAuswertungenAuf(const QString &programmverzeichnis);
// The message of a failed transfer: what failed and why; "" when it succeeded.
QString mappenFehlerText(const Mappenergebnis &e);
