#pragma once

// A run that holds the window (a save, a deletion, the export, the import, the workbook, the
// backup and the rollback) processes no events. What the user clicked or typed meanwhile waits
// in the window system; it was made for a window that no longer lies under the mouse and
// belongs to no window: it is dropped, never delivered when the run ends.
//
// A run marks its stretch with a Laufstrecke on the stack. When the outermost one ends, and
// before the run shows a message box or dialog (verwirfEingabenDesLaufs, called by the
// message boxes), every input queued so far is dropped: presses, releases, double clicks,
// wheel turns, keys with their repeats and the window manager's close request. A key or
// button still held then stays dropped until its release. What the window manager does
// itself (focus, raise, move, minimise) and a logout are not input and pass. Input made
// outside a run, typing ahead included, is never dropped.
class Laufstrecke {
public:
    Laufstrecke();
    ~Laufstrecke();
    Laufstrecke(const Laufstrecke &) = delete;
    Laufstrecke &operator=(const Laufstrecke &) = delete;
};

// Whether a run holds the window.
bool laeuftLauf();
// Within a run: drops the input queued so far (the window system's included). Outside a run
// it does nothing.
void verwirfEingabenDesLaufs();
