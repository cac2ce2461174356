#pragma once
#include <chrono>

// Runs the event loop until it has nothing left to do, as between two inputs of the user:
// posted events, window-system events, due timers and deferred deletions. A window system
// answers some requests (mapping, exposure, the window manager's frame) a moment later, and
// a layout may finish on a timer: the loop counts as idle once nothing has happened for
// ruheMs. Returns the time at which its last work ended.
std::chrono::steady_clock::time_point laufeBisLeerlauf(int ruheMs = 25);

// With PELNODRA_STARTZEIT set, the started program writes the time (steady clock, in
// nanoseconds) at which its event loop first runs idle with the main menu shown, on a line
// of its own to standard output, and ends: what the start-up benchmark times.
void meldeStartzeitUndEnde();
