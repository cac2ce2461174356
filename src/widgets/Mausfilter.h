#pragma once

class QWidget;

// The program's one filter of the mouse: which window a click belongs to, which click is
// dropped, what the wheel turns. Installed with the first window inside the frame.
void installiereMausfilter();

// Drops a click that follows, within the protected interval, a click into another window or
// into a window hidden since: the second click of a double click whose first click closed or
// covered the window it went to. The rest of such a burst of clicks goes with it. Double
// clicks within one window pass, and so does a pick from a popup (menu, drop-down list,
// calendar) however soon it follows the click that opened it. On from start-up.
void verwirfKlicksNachFensterwechsel(bool ein);

// A window whose content the last click changed in place (a dialog's next step) counts as a
// new window for the clicks that follow.
void meldeNeuenInhalt(QWidget *fenster);
