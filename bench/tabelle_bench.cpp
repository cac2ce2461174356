// Times the spreadsheet transfer through its window on a generated database (10,000 clients
// and 50,000 episodes unless the first argument names another number of clients) against
// its floor, deflating the three data files once at level 1; reports the longest stretch
// in which the window showed no change and the peak memory.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <cstdio>
#include <sys/resource.h>
#include <zlib.h>

#include "Benchdaten.h"
#include "core/moMain.h"
#include "spreadsheet/Tabellenprogramm.h"
#include "spreadsheet/frmZuExcel.h"

using namespace benchdaten;

namespace {
// Numbers and texts mixed, group 2 the main diagnosis, two further diagnoses, the bit
// field, a postcode with a leading zero.
Inhalt tabellenInhalt()
{
    Inhalt i;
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

// Each file read and deflated once at level 1, on one thread.
void deflatiere(const QString &pfad)
{
    QFile f(pfad);
    f.open(QIODevice::ReadOnly);
    z_stream z{};
    deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    QByteArray ein(1 << 20, Qt::Uninitialized), aus(1 << 20, Qt::Uninitialized);
    for (qint64 n; (n = f.read(ein.data(), ein.size())) >= 0;) {
        z.next_in = reinterpret_cast<Bytef *>(ein.data());
        z.avail_in = uInt(n);
        do {
            z.next_out = reinterpret_cast<Bytef *>(aus.data());
            z.avail_out = uInt(aus.size());
            deflate(&z, n == 0 ? Z_FINISH : Z_NO_FLUSH);
        } while (z.avail_out == 0);
        if (n == 0)
            break;
    }
    deflateEnd(&z);
}

// Records every change the window paints: status text and progress value; with
// TABELLE_SPUR set, prints each with the time and the memory then.
struct Beobachter : QObject {
    QLabel *status;
    QProgressBar *balken;
    QElapsedTimer uhr;
    QString zuletzt;
    qint64 letzteAenderung = 0, laengsteStille = 0;
    int aenderungen = 0;
    Beobachter(QLabel *s, QProgressBar *b) : status(s), balken(b)
    {
        s->installEventFilter(this);
        b->installEventFilter(this);
    }
    void beginne()
    {
        uhr.start();
        letzteAenderung = 0;
        laengsteStille = 0;
        aenderungen = 0;
    }
    void merke(qint64 jetzt)
    {
        laengsteStille = std::max(laengsteStille, jetzt - letzteAenderung);
        letzteAenderung = jetzt;
    }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && uhr.isValid()) {
            const QString jetzt = status->text() + QLatin1Char('|') + QString::number(balken->value());
            if (jetzt != zuletzt) {
                if (qEnvironmentVariableIsSet("TABELLE_SPUR")) {
                    QFile f(QStringLiteral("/proc/self/statm"));
                    f.open(QIODevice::ReadOnly);
                    std::printf("%6lld ms %5lld MB  %s\n", uhr.elapsed(), f.readAll().split(' ').value(1).toLongLong() * 4096 / 1048576, qPrintable(jetzt));
                }
                zuletzt = jetzt;
                ++aenderungen;
                merke(uhr.elapsed());
            }
        }
        return false;
    }
};
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int klienten = argc > 1 ? std::atoi(argv[1]) : 10000;
    Programm programm;
    tabellenprogrammtest::ein(QStringLiteral("libreoffice-calc.desktop"));
    erzeugeDatenbank(klienten, 5, tabellenInhalt());
    qint64 groesse = 0;
    for (const QString &p : {pfadKernDat, pfadBetrDat, pfadDiagDat})
        groesse += QFileInfo(p).size();
    programm.rahmenFenster.show();
    auto *hauptmenue = Formregister::form(QStringLiteral("frmHauptmenü"));
    hauptmenue->zeige();
    QApplication::processEvents();
    auto *fenster = Formregister::get<frmZuExcel>(QStringLiteral("frmZuExcel"));
    Beobachter beobachter(fenster->findChild<QLabel *>(QStringLiteral("lblStatus")),
                          fenster->findChild<QProgressBar *>(QStringLiteral("ProgressBar1")));
    const long vorher = spitzeMB();

    std::printf("%d clients / %d episodes, data files %.1f MB\n", klienten, 5 * klienten, double(groesse) / 1e6);
    std::printf("%-40s %9s %9s %6s %9s\n", "", "ms", "floor ms", "ratio", "still ms");
    double beste = 0, besteStille = 0, bodenBeste = 0;
    qint64 mappe = 0;
    for (int lauf = 0; lauf < 2; ++lauf) {
        const double boden = miss([] {
            for (const QString &p : {pfadKernDat, pfadBetrDat, pfadDiagDat})
                deflatiere(p);
        });
        beobachter.beginne();
        const double zeit = miss([&] {
            hauptmenue->findChild<QAction *>(QStringLiteral("mnExcel"))->trigger();
            QApplication::processEvents();
        });
        beobachter.merke(beobachter.uhr.elapsed());
        if (fenster->pfadAuswertung.isEmpty() || !QFileInfo::exists(fenster->pfadAuswertung)) {
            std::printf("transfer failed\n");
            for (const Meldung &m : meldungstest::gezeigt())
                std::printf("  message: %s\n", qPrintable(m.text));
            return 1;
        }
        mappe = QFileInfo(fenster->pfadAuswertung).size();
        std::printf("%-40s %9.1f %9.1f %6.1f %9lld\n", "Daten > Excel through its window", zeit, boden, zeit / boden,
                    beobachter.laengsteStille);
        if (lauf == 0 || zeit / boden < beste / bodenBeste) {
            beste = zeit;
            bodenBeste = boden;
            besteStille = double(beobachter.laengsteStille);
        }
        QFile::remove(fenster->pfadAuswertung);
        fenster->findChild<QPushButton *>(QStringLiteral("cmdFertig"))->click();
        QApplication::processEvents();
    }
    std::printf("best of two: %.1f ms, %.1f x floor, longest still stretch %.0f ms, %d changes painted\n", beste,
                beste / bodenBeste, besteStille, beobachter.aenderungen);
    std::printf("workbook %.1f MB; peak memory %ld MB (%ld MB before the transfer)\n", double(mappe) / 1e6,
                spitzeMB(), vorher);
    for (const Meldung &m : meldungstest::gezeigt())
        std::printf("  unexpected message: %s\n", qPrintable(m.text));
    return 0;
}
