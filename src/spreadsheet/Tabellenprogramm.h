#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The desktop's program for .xlsx files, reached through xdg-utils.
namespace tabellenprogramm {
inline constexpr char MIME_XLSX[] = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
// Whether a program is registered for .xlsx files (xdg-mime query default).
bool istVorhanden();
// Opens the file in it: xdg-open, detached and without a shell; its exit status would
// prove nothing. False when it could not be started.
bool oeffne(const QString &pfad);
}

namespace tabellenprogrammtest {
// Scripted mode: no command runs; each is recorded, the query answers standardProgramm
// ("" for none).
void ein(const QString &standardProgramm);
void aus();
QList<QStringList> befehle();
}
