#pragma once
#include <QString>

// True when no other instance runs for this program directory; on true the lock is held
// until freigebenInstanz() or the end of the process.
// When the lock cannot be taken for another reason (no folder, no permission), it says so
// in a message of its own and instanzSperreGescheitert() gives true.
bool keineVorherigeInstanz();
bool instanzSperreGescheitert();
void freigebenInstanz();
// The lock file of the program directory programmVerzeichnis.
QString instanzSperrPfad();
// The start-up checks, in the order pruefeStart runs them; each returns false after a critical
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
// The start-up of the data, all of it but showing the frame: the instance lock, the
// variables, the checks above and the repairs; false when the program must end at once.
bool pruefeStart(const QString &verzeichnis);
