#pragma once
#include <QString>
#include <functional>

// Writes an opened care episode: its betrDat line, its diagDat line and the client's record
// with the status recomputed, as one change of the three files.
struct Betreuungsschreibung {
    qint32 idKern = 0;
    qint32 idBetr = 0;
    // Appends the betrDat line; the diagDat line takes the place of lines left there with
    // the new ids, or is appended.
    bool isNeu = false;
    QString betrDS;
    QString diagDS;
    // The client's line for a status ("o", "a" or "").
    std::function<QString(const QString &status)> kernDS;
};

// The status over betrDat.txt as it is after the write: "o" when one of the client's
// episodes ends "offen", else "a". Client ids are compared as numbers. A missing betrDat
// line of an existing episode refuses the write with the record store's message; a missing
// diagDat line is added; a missing client line is reported and the rest is written. False
// (after a message) when nothing was written.
bool schreibeBetreuung(const Betreuungsschreibung &b);
