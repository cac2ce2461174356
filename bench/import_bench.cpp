// Times the whole import of a generated earlier-program data set of 10,000 clients and
// 50,000 episodes against a raw read of its two input files.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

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

qint64 leseRoh(const QStringList &pfade)
{
    QElapsedTimer t;
    t.start();
    QByteArray puffer(1 << 20, Qt::Uninitialized);
    for (const QString &p : pfade) {
        QFile f(p);
        f.open(QIODevice::ReadOnly);
        while (f.read(puffer.data(), puffer.size()) > 0) {
        }
    }
    return t.elapsed();
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    initialisiereVariablen(dir.path());
    meldungstest::ein(); // a notice must not open a box
    const QDir quellen(QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../src/resources")));
    for (const QString n : {"eKernAnweisung.txt", "eDiagAnweisung.txt"})
        QFile::copy(quellen.filePath(n), dir.filePath(n));
    QDir().mkpath(pfadDaten);
    for (const QString &p : {pfadKernDat, pfadBetrDat, pfadDiagDat})
        QFile(p).open(QIODevice::WriteOnly);

    const QString kern = dir.filePath(QStringLiteral("kernDat.txt"));
    const QString betr = dir.filePath(QStringLiteral("betreuungenDat.txt"));
    erzeugeAltdaten(kern, betr, 10000, 5);
    const qint64 basis = qMax<qint64>(1, leseRoh({kern, betr}));
    QElapsedTimer t;
    t.start();
    QStringList schritte; // the time at which each step's status appears
    const Importergebnis e = starteImport(kern, betr, [&](const QString &status, int) {
        schritte << QString::number(t.elapsed()) + QStringLiteral(" ms ") + status;
    });
    const qint64 zeit = t.elapsed();
    if (!e.fehler.isEmpty() || !meldungstest::gezeigt().isEmpty()) {
        std::printf("Import failed: %s %s\n", qPrintable(e.fehler), qPrintable(meldungstest::texte().value(0)));
        return 1;
    }
    std::printf("Import (%d clients, %d episodes, %lld bytes read)  %6lld ms  (raw read: %lld ms, ratio %.1f)\n",
                e.anzahlKlienten, e.anzahlBetreuungen, QFileInfo(kern).size() + QFileInfo(betr).size(), zeit,
                basis, double(zeit) / double(basis));
    for (const QString &s : std::as_const(schritte))
        if (!s.endsWith(QLatin1String("Bereit")))
            std::printf("  %s\n", qPrintable(s));
    return 0;
}
