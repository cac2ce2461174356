#pragma once
#include <QString>
#include <array>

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

// Editing state of the open care episode; empty at start.
extern QString aktKernDS;
extern QString aktBetrDS;
extern QString aktDiagDS;
extern QString dsBetrKopf;
extern QString dsBetrA;
extern QString dsBetrB;
extern QString dsBetrC;
extern QString dsBetrDiag;
extern QString dsBetrE;
extern QString dsDiag;
extern QString memoKern;
extern QString memoBetr;
// Fields past 192 of the open episode line, each after a separator: kept unchanged.
extern QString dsBetrRest;
// Fields past 247 of the open diagnosis line: kept unchanged.
extern QString dsDiagRest;

// The program directory is a parameter so that tests can use a temporary one.
void initialisiereVariablen(const QString &verzeichnis);
void erstelleSubstanzListen();
// True when no other instance runs for this program directory; on true the lock is held
// until freigebenInstanz() or the end of the process.
// When the lock cannot be taken for another reason (no folder, no permission), it says so
// in a message of its own and instanzSperreGescheitert() gives true.
bool keineVorherigeInstanz();
bool instanzSperreGescheitert();
void freigebenInstanz();
// The lock file of the program directory programmVerzeichnis.
QString instanzSperrPfad();
// The start-up checks, in the order Main runs them; each returns false after a critical
// message when the program must end without changing anything.
// Daten and its files can be listed and written.
bool pruefeDatenSchreibbar();
// The data, backup, staged and journal files in Daten are regular files where they exist:
// no link, no FIFO or device.
bool pruefeDateiarten();
// No file in Daten differs from a data or backup file's name only in letter case.
bool pruefeGrossKleinschreibung();
// No scratch file of an interrupted rewrite by the Windows version is in the program folder.
bool pruefeAltlasten();
// Creates what is missing where no data exists anywhere (neuinstallationMoeglich: nothing
// else found traces of earlier data); false when creating could destroy data.
bool pruefeDateien(bool neuinstallationMoeglich = true);
// The whole start-up; returns false when the program must end at once.
bool Main(const QString &verzeichnis);

QString programmVersion(); // "1.0.22"
