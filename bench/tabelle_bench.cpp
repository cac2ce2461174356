// Times the spreadsheet transfer on a generated database of 10,000 clients and 50,000
// episodes against one raw read of its three files, and reports the peak memory.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

#include "core/moMain.h"
#include "spreadsheet/Uebertragung.h"

namespace {
void erzeugeDatenbank(int klienten, int betreuungenJeKlient)
{
    QDir().mkpath(pfadDaten);
    QFile k(pfadKernDat), b(pfadBetrDat), d(pfadDiagDat);
    k.open(QIODevice::WriteOnly);
    b.open(QIODevice::WriteOnly);
    d.open(QIODevice::WriteOnly);
    QByteArray items;
    for (int i = 0; i < 187; ++i)
        items += i % 3 ? "keine Angaben\xB7" : "0\xB7";
    items += "Notiz\xB6zweite Zeile\r\n";
    // Group 2 is the main diagnosis, two further diagnoses, the bit field.
    QByteArray diag;
    for (int f = 3; f <= 247; ++f)
        diag += (f == 18 ? "1" : f == 11 ? "2" : f == 235 ? "10.2" : f == 239 ? "40.1" : f == 247 ? "4" : "") + QByteArray("\xB7");
    diag += "\r\n";
    for (int c = 1; c <= klienten; ++c) {
        const QByteArray id = QByteArray::number(c);
        k.write("\xB7" + id + "\xB7o\xB7M\xFCller\xB7Hans\xB7Hauptstra\xDF" "e 1\xB7" "01234\xB7Ort\xB7"
                "m\xE4nnlich\xB7" "01.02.1970\xB7Memo \x80\r\n");
        for (int e = 1; e <= betreuungenJeKlient; ++e) {
            const QByteArray key = id + "\xB7" + QByteArray::number(e) + "\xB7";
            b.write(key + "01.01.2020\xB7" + (e == betreuungenJeKlient ? "offen" : "31.12.2020") + "\xB7" + items);
            d.write(key + diag);
        }
    }
}

long spitzeMB()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_maxrss / 1024;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    initialisiereVariablen(dir.path());
    erzeugeDatenbank(10000, 5);
    qint64 groesse = 0;
    for (const QString &p : {pfadKernDat, pfadBetrDat, pfadDiagDat})
        groesse += QFileInfo(p).size();

    QElapsedTimer t;
    t.start();
    for (const QString &p : {pfadKernDat, pfadBetrDat, pfadDiagDat}) {
        QFile f(p);
        f.open(QIODevice::ReadOnly);
        while (!f.read(1 << 20).isEmpty()) {
        }
    }
    const qint64 lesen = qMax<qint64>(1, t.elapsed());
    const long vorher = spitzeMB();

    t.restart();
    const Mappenergebnis e = schreibeArbeitsmappe(
        QDir(dir.path()).filePath(QStringLiteral("Auswertungen")), erstelleHeaderKernDat(),
        erstelleHeaderBetrDat(QStringLiteral("excel")), erstelleHeaderDiagDat(),
        {[](const QString &, bool) {}, [](const QString &) {}});
    const qint64 dauer = t.elapsed();
    if (e.ergebnis != Dateiergebnis::Ok) {
        std::printf("transfer failed: %s\n", qPrintable(e.pfad));
        return 1;
    }
    std::printf("data files: %.1f MB, read once: %lld ms\n", double(groesse) / 1e6, lesen);
    std::printf("transfer to .xlsx: %lld ms (%.0f x read), workbook %.1f MB\n", dauer,
                double(dauer) / double(lesen), double(QFileInfo(e.pfad).size()) / 1e6);
    std::printf("peak memory: %ld MB (%ld MB before the transfer; %.1f x the files)\n", spitzeMB(), vorher,
                double(spitzeMB()) * 1048576.0 / double(groesse));
    return 0;
}
