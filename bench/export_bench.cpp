// Times the yearly KDS export on a generated database of 10,000 clients and 50,000
// episodes against its floor, a raw read of its three files: the run on its own and the
// run through its window (offscreen), for a quiet and the busiest year. On a smaller
// database it also times the record-by-record walk (each client scans the episode file,
// each episode the diagnosis file), which shows what the index saves.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <cstdio>

#include "Benchdaten.h"
#include "core/BetrDatFelder.h"
#include "core/Optionslisten.h"
#include "core/Win1252.h"
#include "core/Zeichen.h"
#include "core/Zeilendatei.h"
#include "core/moFelder.h"
#include "core/moMain.h"
#include "export/Exportlauf.h"
#include "export/KDSZeilen.h"
#include "export/frmExport.h"
#include "widgets/Rahmen.h"

using namespace benchdaten;

namespace {
// Each client has its episodes one after another from 2006 on, the last one open; every
// item holds its template value, so that every column goes through its code list.
void erzeugeExportdaten(int klienten, int betreuungenJeKlient)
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

void zeile(const QString &name, double zeit, double boden)
{
    std::printf("%-40s %9.1f %9.1f %6.1f\n", qPrintable(name), zeit, boden, zeit / std::max(boden, 0.1));
}
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Programm programm;
    erzeugeExportdaten(10000, 5);
    std::printf("betrDat.txt: %lld bytes, diagDat.txt: %lld bytes\n", QFileInfo(pfadBetrDat).size(),
                QFileInfo(pfadDiagDat).size());
    const QString exporte = QDir(programmVerzeichnis).filePath(QStringLiteral("Exporte"));
    QDir().mkpath(exporte);
    erstelleExport(auftrag(exporte + QStringLiteral("/DBDD2006"), 2006)); // warms the page cache and the lists

    zeigeRahmen();
    auto *fenster = Formregister::get<frmExport>(QStringLiteral("frmExport"));
    fenster->zeige();
    auto *jahre = fenster->findChild<QComboBox *>(QStringLiteral("comboJahr"));

    std::printf("floor: a raw read of the three files\n%-40s %9s %9s %6s\n", "", "ms", "floor ms", "ratio");
    for (int jahr : {2006, 2012}) {
        const QString ordner = exporte + QStringLiteral("/DBDD") + QString::number(jahr);
        const double boden = besteVonDrei([] {
            for (const QString &p : {pfadKernDat, pfadBetrDat, pfadDiagDat})
                leseRoh(p);
        });
        int anzahl = 0;
        const double lauf = besteVonDrei([&] { anzahl = erstelleExport(auftrag(ordner, jahr)).anzahlExportiert; });
        zeile(QStringLiteral("Export %1 (%2 episodes)").arg(jahr).arg(anzahl), lauf, boden);
        // Not in the floor, but no run can do without: its output written and flushed.
        const double ausgabe = besteVonDrei([&] {
            kopiereMitFlush(ordner + QStringLiteral("/Kern.txt"));
            kopiereMitFlush(ordner + QStringLiteral("/Diagnose.txt"));
        });
        std::printf("%-40s %9.1f %9.1f %6.1f\n", "  floor with its output copied, fsync", lauf, boden + ausgabe,
                    lauf / (boden + ausgabe));
        // The confirmation and the overwrite question are answered with their default, OK.
        jahre->setCurrentText(QString::number(jahr));
        const double mitFenster = besteVonDrei([&] { fenster->cmdOK_Click(); });
        zeile(QStringLiteral("Export %1 through its window").arg(jahr), mitFenster, boden);
        std::printf("%-40s %9.1f\n", "  window / run", mitFenster / lauf);
    }
    for (const Meldung &m : meldungstest::gezeigt())
        if (!m.text.startsWith(QStringLiteral("Es ")) && !m.text.startsWith(QStringLiteral("Exportierte")))
            std::printf("  unexpected message: %s\n", qPrintable(m.text));

    erzeugeExportdaten(400, 5);
    const QString ordner = exporte + QStringLiteral("/DBDD2012");
    const double linear = miss([&] { erstelleExport(auftrag(ordner, 2012)); });
    const double satzweise = miss([] { exportiereSatzweise(2012); });
    std::printf("400 clients: export %.1f ms, record by record %.1f ms (%.0f times)\n", linear, satzweise,
                satzweise / std::max(linear, 0.1));
    return 0;
}
