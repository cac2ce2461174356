#pragma once
#include <QString>
#include <optional>

#include "Importdateien.h"

// Third step of the import: the episode and diagnosis lines of the old KDS layout
// (comma-separated, written by step 2) become lines of the current layouts KDSKernZeile
// (181 columns) and KDSDiagnoseZeile (177 columns), each column followed by ";". A fixed
// column map with a few recodings; a value a recoding lacks gives "0" or the marker
// "FEHLER", never an error. Blank lines carry no record and are skipped.

inline const QString SCHRITT3_NAME = QStringLiteral("konvertiere aKDS nach KDS");

// Reads each input once and writes both outputs afresh. Returns "" on success, otherwise
// the text of the error message (names the file and the step); outputs may then be partial
// and belong to the scratch folder the run removes. A copied value that holds a ";" stops
// the step (it would shift every later column); herkunft: where the lines came from, for
// that message.
QString altKDSzuKDS(const QString &pfadAKDSKern, const QString &pfadAKDSDiagnose,
                    const QString &pfadKDSKern, const QString &pfadKDSDiagnose,
                    const Zeilenherkunft *herkunft = nullptr);

// One old line to one new line, without line end. semikolon receives the first copied value
// that holds a ";", when it has none yet.
QString konvertiereKernZeile(const QString &altZeile, std::optional<QString> *semikolon = nullptr);
QString konvertiereDiagnoseZeile(const QString &altZeile, std::optional<QString> *semikolon = nullptr);
