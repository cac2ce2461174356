// Times the start of the installed program as the user waits for it: from the launch until
// its event loop is idle with the main menu on the screen (the program notes that moment
// itself when PELNODRA_STARTZEIT is set, and ends). The launch on the generated database of
// 10,000 clients and 50,000 episodes, less the same launch on a program folder with one
// client (the process, Qt and the windows), is set against its floor: a raw read of the
// three data files and a flushed copy of each, as the start's backup makes. The faster of
// five starts counts, each with the file cache warm.
#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <optional>

#include "Benchdaten.h"

using namespace benchdaten;

namespace {
// Installs the program into the folder, as `make install` does.
bool installiere(const QString &ordner)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral(PELNODRA_CMAKE),
            {QStringLiteral("--install"), QStringLiteral(PELNODRA_BUILD), QStringLiteral("--prefix"), ordner});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::printf("could not install the program into %s\n", qPrintable(ordner));
        return false;
    }
    return true;
}

// Launches the installed program in its folder; the time until its main menu is idle, in ms.
std::optional<double> starte(const QString &ordner)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
    umgebung.insert(QStringLiteral("PELNODRA_STARTZEIT"), QStringLiteral("1"));
    umgebung.insert(QStringLiteral("QT_QPA_PLATFORM"), qEnvironmentVariable("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(umgebung);
    p.setWorkingDirectory(ordner);
    const auto anfang = std::chrono::steady_clock::now();
    p.start(QDir(ordner).filePath(QStringLiteral("Pelnodra")), {});
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        std::printf("the program in %s did not come to rest\n", qPrintable(ordner));
        return std::nullopt;
    }
    bool ok = false;
    const qint64 ns = p.readAllStandardOutput().trimmed().split('\n').last().toLongLong(&ok);
    if (!ok || p.exitCode() != 0) {
        std::printf("the program in %s did not note its start (exit code %d)\n", qPrintable(ordner), p.exitCode());
        return std::nullopt;
    }
    const std::chrono::steady_clock::time_point bereit{std::chrono::nanoseconds(ns)};
    return std::chrono::duration<double, std::milli>(bereit - anfang).count();
}
} // namespace

int main(int argc, char **argv)
{
    waehlePlattform();
    QApplication app(argc, argv);
    QTemporaryDir gross, klein;
    if (!installiere(gross.path()) || !installiere(klein.path()))
        return 1;
    initialisiereVariablen(klein.path());
    erzeugeDatenbank(1, 5);
    initialisiereVariablen(gross.path());
    erzeugeDatenbank(10000, 5);

    // The first starts fill the file cache and the program's own caches (fonts). Each round
    // also runs the floor, so that the starts and the floor meet the same load of the machine.
    double zeitGross = 1e300, zeitKlein = 1e300, boden = 1e300;
    for (int lauf = 0; lauf < 6; ++lauf) {
        const std::optional<double> k = starte(klein.path());
        const std::optional<double> g = starte(gross.path());
        if (!k || !g)
            return 1;
        if (lauf == 0)
            continue;
        zeitKlein = std::min(zeitKlein, *k);
        zeitGross = std::min(zeitGross, *g);
        boden = std::min(boden, miss([] {
            for (const QString &p : {pfadKernDat, pfadBetrDat, pfadDiagDat})
                leseRoh(p);
            for (const QString &p : {pfadKernDat, pfadBetrDat, pfadDiagDat})
                kopiereMitFlush(p);
        }));
    }
    const double start = zeitGross - zeitKlein;
    std::printf("platform %s\n", qPrintable(QGuiApplication::platformName()));
    std::printf("%-44s %9s %9s %6s\n", "", "ms", "floor ms", "ratio");
    std::printf("%-44s %9.1f\n", "Start, ein Klient (launch to idle main menu)", zeitKlein);
    std::printf("%-44s %9.1f\n", "Start, 10000 Klienten", zeitGross);
    std::printf("%-44s %9.1f %9.1f %6.2f\n", "Start bis zum ruhenden Hauptmenü, Differenz", start, boden,
                start / std::max(boden, 0.1));
    return 0;
}
