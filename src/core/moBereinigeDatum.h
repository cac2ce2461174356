#pragma once
#include <QString>

// Widens two-digit years in birth dates and in episode begin and end dates.
void bereinigeDatum();
int laengeJahrTeil(const QString &datum);
QString getJahrTeil(const QString &datum);
bool kernDSHatKurzesJahr(const QString &ds);
bool betrDSHatKurzesJahr(const QString &ds);
QString erweitereJahr(const QString &datum);
