#pragma once
#include <QString>

// Configuration file Pelnodra.ini: lines of key "=" value, window positions only.
QString getIniWert(const QString &schluessel);
void setIniWert(const QString &schluessel, const QString &wert);

// A stored position in twips; an empty value or one that is not a number reads as 0.
double iniZahl(const QString &wert);
// A position in twips as the file stores it.
QString iniText(double twips);
