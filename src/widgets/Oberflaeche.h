#pragma once

// The program's look and language, set before the first window: the Fusion style, one fixed
// 8 pt sans-serif font that fits the captions to the legacy geometry, and German for every
// control that shows dates or numbers (calendar month and day names, Monday first) and for
// Qt's own texts.
void richteOberflaecheEin();
