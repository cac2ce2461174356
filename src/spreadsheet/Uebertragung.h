#pragma once
#include <QString>
#include <functional>
#include <memory>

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
    enum class Fehlerort { Keiner, Datendatei, Ordner, Arbeitsmappe, Abgebrochen };
    Fehlerort fehlerort = Fehlerort::Keiner;
    QString pfad;         // the workbook written, or the file or folder that failed
    int fehlernummer = 0; // errno of the failure, or of istUngesichert; 0 when the system gave none
    QString grund;        // the workbook's own reason of a failed write, if any
    // The workbook is in place, but the flush of its folder after it took its name failed.
    bool istUngesichert = false;
    int gekuerzt = 0;     // cells cut to 32,767 characters
    int ausgelassen = 0;  // fields past the sheet's last column
    int mitNul = 0;       // cells holding a NUL
    bool istOk() const { return fehlerort == Fehlerort::Keiner; }
};

// The three data files as one transfer reads them, once each: the data sheets and the
// analysis sheet's look-ups see the same snapshot. The memory is kept for the next transfer,
// which then reads into pages it already has rather than into fresh ones.
class Datenstand {
public:
    Datenstand();
    ~Datenstand();
    Datenstand(const Datenstand &) = delete;
    Datenstand &operator=(const Datenstand &) = delete;
    // Reads kernDat.txt, betrDat.txt and diagDat.txt in pieces of a few MiB, calling weiter
    // with the share read so far after each; weiter returning false stops the read
    // (Fehlerort::Abgebrochen). A file that cannot be opened or read, or that ends before the
    // size it had when opened (cut short meanwhile), fails with its path.
    Mappenergebnis lies(const std::function<bool(int prozent)> &weiter = {});
    // The contents, valid until the next lies() or gibFrei().
    QByteArray kern() const { return daten(0); }
    QByteArray betr() const { return daten(1); }
    QByteArray diag() const { return daten(2); }
    // The contents are no longer needed; the system may take the memory back meanwhile.
    void gibFrei();

private:
    struct Puffer;
    QByteArray daten(int i) const;
    std::unique_ptr<Puffer[]> m_puffer;
};

// Writes the workbook from stand as a new file "Auswertung <date> <time>.xlsx" in ordner
// (created with mode 0700; the file gets 0600). The file is written as the hidden
// ".<name>.teil" and appears under its name only when complete and flushed to the disk; an
// existing file is never replaced, a second workbook of the same second is numbered.
Mappenergebnis schreibeArbeitsmappe(const QString &ordner, const Datenstand &stand, const Kopfzeilen &kopfKern,
                                    const Kopfzeilen &kopfBetr, const Kopfzeilen &kopfDiag,
                                    const Statusanzeige &status);
// Removes what an interrupted transfer left in ordner: the hidden part files, by their
// whole names alone; a link is never followed.
void raeumeMappenordnerAuf(const QString &ordner);
// The same for the folder Auswertungen of the program directory.
void raeumeAuswertungenAuf(const QString &programmverzeichnis);
// The message of a failed transfer: what failed and why; "" when it succeeded.
QString mappenFehlerText(const Mappenergebnis &e);
// The warning of a transfer whose workbook is in place while the disk reported an error;
// "" when there is none.
QString mappenWarnText(const Mappenergebnis &e);
