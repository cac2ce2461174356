#pragma once
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class QProcess;

// The desktop's program for .xlsx files, reached through xdg-utils.
namespace tabellenprogramm {
inline constexpr char MIME_XLSX[] = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
// Whether a program is registered for .xlsx files (xdg-mime query default). The look-up
// takes from a tenth of a second to seconds: it runs beside the caller, who keeps its
// window painted meanwhile, and is asked for its answer.
class Suche {
public:
    Suche(); // starts the look-up
    ~Suche(); // ends a look-up still running
    Suche(const Suche &) = delete;
    Suche &operator=(const Suche &) = delete;
    // Waits at most ms for the answer; true once it is there.
    bool warte(int ms);
    // The answer, once warte() gave true: false when no program is registered or the
    // look-up failed or took longer than half a minute.
    bool istVorhanden() const { return m_vorhanden; }

private:
    std::unique_ptr<QProcess> m_prozess;
    QElapsedTimer m_seit;
    bool m_fertig = false;
    bool m_vorhanden = false;
};
// Opens the file in it: xdg-open, detached and without a shell; its exit status would
// prove nothing. False when it could not be started.
bool oeffne(const QString &pfad);
}

namespace tabellenprogrammtest {
// Scripted mode: no command runs; each is recorded, the look-up answers standardProgramm
// ("" for none) once dauerMs have passed.
void ein(const QString &standardProgramm, int dauerMs = 0);
void aus();
QList<QStringList> befehle();
}
