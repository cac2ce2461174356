#pragma once
#include <QByteArrayView>
#include <QString>
#include <memory>

#include "core/Zeilendatei.h"

// Kern.txt and Diagnose.txt of a year are one pair. A new pair is written into a staged
// folder beside the year folder (its name followed by ".pelnodra-neu"), flushed to disk and
// exchanged with the year folder in one step; then the old folder goes, after anything else
// it held has moved back. A crash at any instant leaves the old or the new pair in the year
// folder (on a file system that cannot exchange two folders, the year folder is moved aside
// to ".pelnodra-alt" first, and the next start completes the change); what is left beside
// it is ours and goes at the next export of the year or the next start.
class Exportpaar {
public:
    // Both files lie in one year folder, which need not exist yet.
    Exportpaar(const QString &pfadKern, const QString &pfadDiag);
    // Without uebernimm() the staged folder goes and the year folder stays as it was.
    ~Exportpaar();
    Exportpaar(const Exportpaar &) = delete;
    Exportpaar &operator=(const Exportpaar &) = delete;

    // Clears what an earlier run left, then creates the staged folder and both files.
    Dateiergebnis oeffne();
    // One line each, without its line end.
    void schreibeKern(QByteArrayView zeile);
    void schreibeDiag(QByteArrayView zeile);
    // Puts the new pair in place.
    Dateiergebnis uebernimm();
    // The file a failure concerns.
    QString fehlerPfad() const;

private:
    struct Daten;
    std::unique_ptr<Daten> d;
};

// Completes or undoes what an interrupted export of this year folder left, and removes our
// leftovers beside it and in it: afterwards the year folder holds its old or its new pair
// (or does not exist, when it had none) and everything else it held.
void raeumeExportAuf(const QString &jahresordner);
// The same for every year folder in the folder Exporte of the program directory.
void raeumeExporteAuf(const QString &programmverzeichnis);

namespace exporttest {
enum class Stoerung {
    Fehler,  // the call fails, as the system may refuse it; the run cleans up
    Abbruch, // the process dies there: no later call changes anything
};
// Disturbs the call that changes a file or folder with number schritt (counted from 1 over
// every such call since this one; 0 switches it off).
void stoereBei(int schritt, Stoerung art = Stoerung::Abbruch);
// Whether a call was disturbed since stoereBei().
bool gestoert();
// As on a file system that cannot exchange two folders in one step.
void ohneTausch(bool ohne);
}
