/*
 * Finds out whether the desktop has a default program for .xlsx files and opens files in it
 * through xdg-utils. Suche starts xdg-mime in a QProcess as it is built; the caller then calls
 * warte() repeatedly, keeping its window painted in between, until it returns true and
 * istVorhanden() holds the answer. In scripted mode, switched on by tabellenprogrammtest::ein(),
 * no process runs: each command is recorded, and the look-up answers once testDauer has passed.
 */
#include "Tabellenprogramm.h"

#include <QProcess>
#include <QThread>
#include <algorithm>
#include <optional>

namespace {
// Set only in scripted mode; an empty string means no program is registered.
std::optional<QString> testAntwort;
int testDauer = 0;
QList<QStringList> testBefehle;
constexpr int HOECHSTENS_MS = 30000;
} // namespace

namespace tabellenprogramm {
Suche::Suche()
{
    const QStringList befehl{QStringLiteral("xdg-mime"), QStringLiteral("query"), QStringLiteral("default"),
                             QLatin1String(MIME_XLSX)};
    m_seit.start();
    if (testAntwort) {
        testBefehle << befehl;
        return;
    }
    m_prozess = std::make_unique<QProcess>();
    m_prozess->start(befehl.first(), befehl.mid(1));
}

Suche::~Suche()
{
    if (m_prozess && m_prozess->state() != QProcess::NotRunning) {
        m_prozess->kill();
        m_prozess->waitForFinished();
    }
}

bool Suche::warte(int ms)
{
    if (m_fertig)
        return true;
    // Time left of the 30 s limit; it may be negative, so it is clamped to 0 before it is used as
    // a wait.
    const qint64 rest = HOECHSTENS_MS - m_seit.elapsed();
    if (testAntwort) {
        // Sleeps at most ms, so that the caller keeps its rhythm; e.g. ms 50, testDauer 120 gives
        // false, false, then the answer on the third call.
        const qint64 bis = testDauer - m_seit.elapsed();
        if (bis > 0) {
            QThread::msleep(ulong(std::min<qint64>(ms, bis)));
            if (m_seit.elapsed() < testDauer)
                return false;
        }
        m_vorhanden = !testAntwort->isEmpty();
    } else {
        // Not running: it could not be started, or it has ended.
        if (m_prozess->state() != QProcess::NotRunning
            && !m_prozess->waitForFinished(int(std::clamp<qint64>(rest, 0, ms)))
            && m_prozess->state() != QProcess::NotRunning && rest > ms)
            return false;
        // After the limit, a process still running fails this test, so the answer is false; the
        // destructor then kills it.
        m_vorhanden = m_prozess->state() == QProcess::NotRunning && m_prozess->exitStatus() == QProcess::NormalExit
                      && m_prozess->exitCode() == 0 && !m_prozess->readAllStandardOutput().trimmed().isEmpty();
    }
    m_fertig = true;
    return true;
}

bool oeffne(const QString &pfad)
{
    const QStringList befehl{QStringLiteral("xdg-open"), pfad};
    if (testAntwort) {
        testBefehle << befehl;
        return true;
    }
    // Detached: the viewer outlives this program, and its exit status is never looked at.
    return QProcess::startDetached(befehl.first(), befehl.mid(1));
}
} // namespace tabellenprogramm

void tabellenprogrammtest::ein(const QString &standardProgramm, int dauerMs)
{
    testAntwort = standardProgramm;
    testDauer = dauerMs;
    testBefehle.clear();
}

void tabellenprogrammtest::aus()
{
    testAntwort.reset();
    testBefehle.clear();
}

QList<QStringList> tabellenprogrammtest::befehle() { return testBefehle; }
