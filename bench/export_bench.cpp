// Times the yearly KDS export on a generated database of 10,000 clients and 50,000
// episodes against a raw read of its three files, and, on a smaller database, against the
// record-by-record walk (each client scans the episode file, each episode the diagnosis file).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

#include "core/BetrDatFelder.h"
#include "core/Optionslisten.h"
#include "core/Win1252.h"
#include "core/Zeichen.h"
#include "core/Zeilendatei.h"
#include "core/moFelder.h"
#include "core/moMain.h"
#include "export/Exportlauf.h"
#include "export/KDSZeilen.h"

namespace {
// Each client has its episodes one after another from 2006 on, the last one open.
void erzeugeDatenbank(int klienten, int betreuungenJeKlient)
{
    QDir().mkpath(pfadDaten);
    QFile k(pfadKernDat), b(pfadBetrDat), d(pfadDiagDat);
    k.open(QIODevice::WriteOnly);
    b.open(QIODevice::WriteOnly);
    d.open(QIODevice::WriteOnly);
    QString items;
    for (const BetrFeld &f : betrFelder())
        if (f.nr >= 5 && f.nr <= 191)
            items += (f.nr <= 24 ? optionsliste(f.liste).standardText() : f.vorlage) + TRENNER;
    const QByteArray itemBytes = *win1252::kodiere(items) + "Notiz\xB6zweite Zeile\r\n";
    QByteArray diag = QByteArray(245, '\xB7') + "\r\n";
    diag.replace(0, 0, "Injektion\xB7" "12\xB7\xB7" "20\xB7" "17\xB7ja\xB7" "15\xB7" "1");
    for (int c = 1; c <= klienten; ++c) {
        const QByteArray id = QByteArray::number(c);
        k.write("\xB7" + id + "\xB7o\xB7M\xFCller\xB7Hans\xB7Hauptstra\xDF" "e 1\xB7" "12345\xB7Ort\xB7"
                "m\xE4nnlich\xB7" "01.02.1970\xB7Memo \x80\r\n");
        int jahr = 2006 + c % 3;
        for (int e = 1; e <= betreuungenJeKlient; ++e) {
            const QByteArray key = id + "\xB7" + QByteArray::number(e) + "\xB7";
            const QByteArray beginn = "01.03." + QByteArray::number(jahr);
            jahr += 2;
            const QByteArray ende = e == betreuungenJeKlient ? "offen" : "30.11." + QByteArray::number(jahr);
            b.write(key + beginn + "\xB7" + ende + "\xB7" + itemBytes);
            d.write(key + diag);
        }
    }
    for (const QString &p : {pfadKernDatBak, pfadBetrDatBak, pfadDiagDatBak, pfadIni})
        QFile(p).open(QIODevice::WriteOnly);
}

qint64 miss(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.elapsed();
}

qint64 leseRoh()
{
    return miss([] {
        QByteArray puffer(1 << 20, Qt::Uninitialized);
        for (const QString &p : {pfadKernDat, pfadBetrDat, pfadDiagDat}) {
            QFile f(p);
            f.open(QIODevice::ReadOnly);
            while (f.read(puffer.data(), puffer.size()) > 0) {
            }
        }
    });
}

Exportauftrag auftrag(const QString &ordner, int jahr)
{
    Exportauftrag a;
    a.jahr = jahr;
    a.pfadKernDat = pfadKernDat;
    a.pfadBetrDat = pfadBetrDat;
    a.pfadDiagDat = pfadDiagDat;
    a.pfadKern = ordner + QStringLiteral("/Kern.txt");
    a.pfadDiag = ordner + QStringLiteral("/Diagnose.txt");
    return a;
}

// The literal walk, with the same line builders.
int exportiereSatzweise(int jahr)
{
    int anzahl = 0;
    Exportmeldungen m;
    QStringList kern, diag;
    leseZeilen(pfadKernDat, [&](const QString &kernZeile) {
        const auto id = leseSchluessel(getFeld(kernZeile, 2));
        leseZeilen(pfadBetrDat, [&](const QString &b) {
            if (leseSchluessel(getFeld(b, 1)) != id || !istImJahr(getFeld(b, 3), getFeld(b, 4), jahr))
                return true;
            const auto betrID = leseSchluessel(getFeld(b, 2));
            leseZeilen(pfadDiagDat, [&](const QString &d) {
                if (leseSchluessel(getFeld(d, 1)) != id || leseSchluessel(getFeld(d, 2)) != betrID)
                    return true;
                kern << erstelleKernZeile(kernZeile, b, QString(), m);
                diag << erstelleDiagZeile(d, b, QString(), m);
                ++anzahl;
                return false;
            });
            return true;
        });
        return true;
    });
    return anzahl;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    initialisiereVariablen(dir.path());
    const QString ordner = dir.filePath(QStringLiteral("Exporte/DBDD2012"));
    QDir().mkpath(ordner);

    erzeugeDatenbank(10000, 5);
    std::printf("betrDat.txt: %lld bytes, diagDat.txt: %lld bytes\n", QFileInfo(pfadBetrDat).size(),
                QFileInfo(pfadDiagDat).size());
    erstelleExport(auftrag(ordner, 2006)); // warms the page cache and the lists
    for (int jahr : {2006, 2012}) {
        const qint64 basis = qMax<qint64>(1, leseRoh());
        int anzahl = 0;
        const qint64 zeit = miss([&] { anzahl = erstelleExport(auftrag(ordner, jahr)).anzahlExportiert; });
        std::printf("Export %d (%5d episodes)    %6lld ms  (raw read: %lld ms, ratio %.1f)\n", jahr, anzahl,
                    zeit, basis, double(zeit) / double(basis));
    }

    erzeugeDatenbank(400, 5);
    const qint64 linear = qMax<qint64>(1, miss([&] { erstelleExport(auftrag(ordner, 2012)); }));
    const qint64 satzweise = miss([] { exportiereSatzweise(2012); });
    std::printf("400 clients: export %lld ms, record by record %lld ms (%.0f times)\n", linear, satzweise,
                double(satzweise) / double(linear));
    return 0;
}
