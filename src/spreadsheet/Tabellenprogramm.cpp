#include "Tabellenprogramm.h"

#include <QProcess>
#include <optional>

namespace {
std::optional<QString> testAntwort;
QList<QStringList> testBefehle;
} // namespace

bool tabellenprogramm::istVorhanden()
{
    const QStringList befehl{QStringLiteral("xdg-mime"), QStringLiteral("query"),
                             QStringLiteral("default"), QLatin1String(MIME_XLSX)};
    if (testAntwort) {
        testBefehle << befehl;
        return !testAntwort->isEmpty();
    }
    QProcess p;
    p.start(befehl.first(), befehl.mid(1));
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    return !p.readAllStandardOutput().trimmed().isEmpty();
}

bool tabellenprogramm::oeffne(const QString &pfad)
{
    const QStringList befehl{QStringLiteral("xdg-open"), pfad};
    if (testAntwort) {
        testBefehle << befehl;
        return true;
    }
    return QProcess::startDetached(befehl.first(), befehl.mid(1));
}

void tabellenprogrammtest::ein(const QString &standardProgramm)
{
    testAntwort = standardProgramm;
    testBefehle.clear();
}

void tabellenprogrammtest::aus()
{
    testAntwort.reset();
    testBefehle.clear();
}

QList<QStringList> tabellenprogrammtest::befehle() { return testBefehle; }
