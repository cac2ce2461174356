#pragma once
#include <QString>
#include <array>

// The three header rows of a data sheet, rows 1 to 3; each a record line of cells joined
// by the separator, an empty text standing for a row that is not written.
using Kopfzeilen = std::array<QString, 3>;

Kopfzeilen erstelleHeaderKernDat();
// ziel "excel" (compared in lower case) fills rows 1 and 2 with captions and subcaptions;
// any other target leaves them empty.
Kopfzeilen erstelleHeaderBetrDat(const QString &ziel);
Kopfzeilen erstelleHeaderDiagDat();
// Caption row and subcaption row for a row of names, each cell followed by the separator.
std::array<QString, 2> erstelleBeschriftungExcel(const QString &namen);
