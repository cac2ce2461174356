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

#include "Benchdaten.h"
#include "core/moMain.h"
#include "spreadsheet/Uebertragung.h"

namespace {
// Numbers and texts mixed, group 2 the main diagnosis, two further diagnoses, the bit
// field, a postcode with a leading zero.
benchdaten::Inhalt tabellenInhalt()
{
    benchdaten::Inhalt i;
    for (int n = 0; n < 187; ++n)
        i.items += n % 3 ? "keine Angaben\xB7" : "0\xB7";
    i.items += "Notiz\xB6zweite Zeile\r\n";
    for (int f = 3; f <= 247; ++f)
        i.diag += (f == 18 ? "1" : f == 11 ? "2" : f == 235 ? "10.2" : f == 239 ? "40.1" : f == 247 ? "4" : "") + QByteArray("\xB7");
    i.diag += "\r\n";
    i.plz = "01234";
    return i;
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
    benchdaten::erzeugeDatenbank(10000, 5, tabellenInhalt());
    qint64 groesse = 0;
    for (const QString &p : {pfadKernDat, pfadBetrDat, pfadDiagDat})
        groesse += QFileInfo(p).size();

    QElapsedTimer t;
    t.start();
    for (const QString &p : {pfadKernDat, pfadBetrDat, pfadDiagDat})
        benchdaten::leseRoh(p);
    const qint64 lesen = qMax<qint64>(1, t.elapsed());
    const long vorher = spitzeMB();

    // Each phase's share of the time: a phase that runs under another's status would show
    // as a long phase whose work never happens under its own text.
    QList<std::pair<QString, qint64>> phasen;
    const auto phase = [&](const QString &text) {
        if (!text.isEmpty() && !text.startsWith(QLatin1String("schreibe DS #")))
            phasen.append({text, t.elapsed()});
    };
    t.restart();
    const Mappenergebnis e = schreibeArbeitsmappe(
        QDir(dir.path()).filePath(QStringLiteral("Auswertungen")), erstelleHeaderKernDat(),
        erstelleHeaderBetrDat(QStringLiteral("excel")), erstelleHeaderDiagDat(),
        {[&](const QString &text, bool) { phase(text); }, [&](const QString &text, bool) { phase(text); }, {}});
    const qint64 dauer = t.elapsed();
    if (!e.istOk()) {
        std::printf("transfer failed: %s\n", qPrintable(mappenFehlerText(e)));
        return 1;
    }
    std::printf("data files: %.1f MB, read once: %lld ms\n", double(groesse) / 1e6, lesen);
    std::printf("transfer to .xlsx: %lld ms (%.0f x read), workbook %.1f MB\n", dauer,
                double(dauer) / double(lesen), double(QFileInfo(e.pfad).size()) / 1e6);
    for (qsizetype i = 0; i < phasen.size(); ++i)
        std::printf("  %-28s %6lld ms\n", qPrintable(phasen[i].first),
                    (i + 1 < phasen.size() ? phasen[i + 1].second : dauer) - phasen[i].second);
    std::printf("peak memory: %ld MB (%ld MB before the transfer; %.1f x the files)\n", spitzeMB(), vorher,
                double(spitzeMB()) * 1048576.0 / double(groesse));
    return 0;
}
