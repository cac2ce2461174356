#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "Zeilendatei.h"

// A change of one or more of the data and backup files in Daten (kernDat.txt, betrDat.txt,
// diagDat.txt and their .bak copies) that takes effect as a whole or not at all, also
// across a crash or power loss:
//   1. ersetze()/kopiere() write each new file completely beside its target, flushed to disk;
//      haengeAn() only collects lines.
//   2. uebernimm() writes a journal into Daten that holds everything needed to redo the
//      change (staged file -> data file; for appends the old size and the bytes), then
//      appends, renames and removes the journal.
//   3. A start that finds a complete journal redoes the change (stelleSammelaenderungWiederHer).
// Without uebernimm() (or when it fails) no data file changes and the staged files go.
//
// Use:
//   Sammelaenderung s;
//   s.haengeAn(pfadBetrDat, betrDS);
//   s.haengeAn(pfadDiagDat, diagDS);
//   s.ersetze(pfadKernDat, [&](const QString &z) -> std::optional<QStringList> { ... });
//   if (!s.uebernimm()) return; // the critical message naming the file has been shown
class Sammelaenderung {
public:
    Sammelaenderung();
    ~Sammelaenderung();
    Sammelaenderung(const Sammelaenderung &) = delete;
    Sammelaenderung &operator=(const Sammelaenderung &) = delete;

    using Aenderung = ::Aenderung;

    // Stages a rewrite of pfad: aendere gets each line and returns std::nullopt to keep it
    // byte-exact, or the lines to write in its place (an empty list removes it). Returns
    // whether a line changed; a file without a change is left out of the commit. A file is
    // rewritten or copied at most once per commit and is then not appended to.
    bool ersetze(const QString &pfad, const Aenderung &aendere);
    // The same with each line as read (RohAenderung): lines kept are never decoded.
    bool ersetzeRoh(const QString &pfad, const RohAenderung &aendere);
    // Stages a byte-exact copy of quelle that replaces ziel.
    void kopiere(const QString &quelle, const QString &ziel);
    // Appends one line to pfad; an unterminated last line of the file is ended first.
    void haengeAn(const QString &pfad, const QString &zeile);

    // Carries out every staged change as one. On failure no data file has changed (or, when
    // the disk failed midway or reported an error after a rename, the journal stays and the
    // next start completes the change), and false is returned after a critical message
    // naming the file (melden = false: the caller reports fehlerText() itself). Called once.
    bool uebernimm(bool melden = true);

    // The first failure so far: Ok when none.
    Dateiergebnis fehler() const;
    QString fehlerPfad() const;
    // After a failed uebernimm(): the disk failed midway (or after a rename) and the next
    // start completes the change from the journal.
    bool bleibtUnfertig() const;
    // What failed, with its cause, as a message says it (dateiFehlerText); when the change
    // stays for the next start, without saying that the file is unchanged.
    QString fehlerText() const;

private:
    struct Daten;
    std::unique_ptr<Daten> d;
};

// Start-up, in this order, before anything else reads or writes the data files. Each returns
// false after a critical message naming the file when the start must stop.
// Redoes the journal (with a message saying so). A journal is put under its name only once it
// is complete, so one that cannot be read completely, or that names a link or special file,
// stops the start and stays.
// *gefunden tells whether there was a journal.
bool stelleSammelaenderungWiederHer(bool *gefunden = nullptr);
// Removes staged files of this program left in Daten by an interrupted change; nothing else.
// *gefunden tells whether there were any.
bool entferneZwischendateien(bool *gefunden = nullptr);

namespace sammelaenderungtest {
// Simulates a crash: the commit that reaches step `schritt` (counted from 1 over every commit
// since the call; 0 switches it off) stops there as if the process had been killed, without
// cleaning up. The steps are: journal written, journal in place, each append's first half,
// each append, each rename, journal removed.
void brichAbBei(int schritt);
// Whether the last commit was stopped that way.
bool abgebrochen();
}
