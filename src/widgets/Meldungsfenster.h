#pragma once

// Puts the program's messages and its open-file dialog on the desktop: message boxes over
// the active window, the file dialog with its columns sized and dates in German.
void richteMeldungsfensterEin();
