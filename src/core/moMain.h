#pragma once
#include <QString>
#include <array>

#include "Bearbeitungsstand.h" // the editing state of the open episode

// Program-wide state, set once by initialisiereVariablen().
extern QString programmTitel;
extern QChar trenner;
extern QString programmVerzeichnis;
extern QString pfadIni;
extern QString pfadIniDummy;
extern QString pfadDaten;
extern QString pfadKernDat;
extern QString pfadBetrDat;
extern QString pfadDiagDat;
extern QString pfadKernDatBak;
extern QString pfadBetrDatBak;
extern QString pfadDiagDatBak;
extern QString pfadDummyFile;
extern QString pfadImportDatenListe;
extern std::array<QString, 30> substanzNamen; // index 0 empty
extern std::array<QString, 30> substanzICD;   // index 0 empty
extern QString defaultKernDS;
extern QString defaultBetrDS;
extern QString leerDiagDS;
extern int anzFelderKern; // 11
extern int anzFelderBetr; // 192

// The program directory is a parameter so that tests can use a temporary one.
void initialisiereVariablen(const QString &verzeichnis);
void erstelleSubstanzListen();
QString programmVersion(); // "1.0.22"
QString titelAusVersion();  // "Pelnodra v1.0.22"
