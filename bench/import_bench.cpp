// Times the whole import of a generated earlier-program data set of 10,000 clients and
// 50,000 episodes against its floor: a raw read of its two input files and the bytes it
// writes, flushed to disk.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

#include "Benchdaten.h"
#include "core/Meldung.h"
#include "core/moMain.h"
#include "import/Importlauf.h"

namespace {
// Clients with umlauts and birth dates, five episodes each (the last one open), with the
// fields the instruction files read.
void erzeugeAltdaten(const QString &kern, const QString &betr, int klienten, int betreuungenJeKlient)
{
    QFile k(kern), b(betr);
    k.open(QIODevice::WriteOnly);
    b.open(QIODevice::WriteOnly);
    for (int c = 1; c <= klienten; ++c) {
        const QByteArray id = QByteArray::number(c);
        k.write(id + "\xB7M\xFCller\xB7J\xFCrgen\xB7Hauptstra\xDF" "e 1\xB7" "12345\xB7K\xF6ln\xB7"
            + (c % 7 ? "15.03.1970" : "unbekannt") + "\xB7M\xE4nnlich\xB7" "Deutsche(r)\r\n");
        int jahr = 1995 + c % 3;
        for (int e = 1; e <= betreuungenJeKlient; ++e) {
            QByteArrayList f(151, QByteArray("nein"));
            for (int n = 51; n <= 91; n += 4)
                f[n - 1] = ""; // the problem areas the instruction files map
            f[0] = id;
            f[1] = QByteArray::number(e);
            f[2] = "01.03." + QByteArray::number(jahr);
            jahr += 2;
            f[3] = e == betreuungenJeKlient ? QByteArray("OFFEN") : "30.11." + QByteArray::number(jahr);
            f[8 + e % 6] = "1";
            f[50] = "21";
            b.write(f.join('\xB7') + "\r\n");
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    initialisiereVariablen(dir.path());
    meldungstest::ein(); // a notice must not open a box
    // __FILE__ may be relative to the build directory, the parent of this program's folder.
    const QDir build(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
    const QDir quellen(QFileInfo(build, QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../src/resources")));
    for (const QString n : {"eKernAnweisung.txt", "eDiagAnweisung.txt"})
        if (!QFile::copy(quellen.filePath(n), dir.filePath(n))) {
            std::printf("Instruction file missing: %s\n", qPrintable(quellen.filePath(n)));
            return 1;
        }
    QDir().mkpath(pfadDaten);

    const QString kern = dir.filePath(QStringLiteral("kernDat.txt"));
    const QString betr = dir.filePath(QStringLiteral("betreuungenDat.txt"));
    erzeugeAltdaten(kern, betr, 10000, 5);
    // The best of three runs, each over an empty database; the times at which each step's
    // status appears are those of the best run.
    double zeit = 0;
    Importergebnis e;
    QStringList schritte;
    for (int lauf = 0; lauf < 3; ++lauf) {
        for (const QString &p : {pfadKernDat, pfadBetrDat, pfadDiagDat})
            QFile(p).open(QIODevice::WriteOnly | QIODevice::Truncate);
        QElapsedTimer t;
        QStringList s;
        const double ms = benchdaten::miss([&] {
            t.start();
            e = starteImport(kern, betr, [&](const QString &status, int) {
                s << QString::number(t.elapsed()).rightJustified(6) + QStringLiteral(" ms ") + status;
            });
        });
        if (!e.fehler.isEmpty() || !meldungstest::gezeigt().isEmpty()) {
            std::printf("Import failed: %s %s\n", qPrintable(e.fehler), qPrintable(meldungstest::texte().value(0)));
            return 1;
        }
        if (lauf == 0 || ms < zeit) {
            zeit = ms;
            schritte = s;
        }
    }
    // The floor: its two input files read, the bytes it writes (the three data files and the
    // list) written and flushed.
    const QStringList ausgaben{pfadKernDat, pfadBetrDat, pfadDiagDat, pfadImportDatenListe};
    const double boden = benchdaten::besteVonDrei([&] {
        benchdaten::leseRoh(kern);
        benchdaten::leseRoh(betr);
        for (const QString &p : ausgaben)
            benchdaten::kopiereMitFlush(p);
    });
    qint64 geschrieben = 0;
    for (const QString &p : ausgaben)
        geschrieben += QFileInfo(p).size();
    std::printf("Import (%d clients, %d episodes; %lld bytes read, %lld written)  %7.1f ms  "
                "(floor %.1f ms, ratio %.1f)\n",
                e.anzahlKlienten, e.anzahlBetreuungen, QFileInfo(kern).size() + QFileInfo(betr).size(), geschrieben,
                zeit, boden, zeit / boden);
    for (const QString &s : std::as_const(schritte))
        std::printf("  %s\n", qPrintable(s));
    return 0;
}
