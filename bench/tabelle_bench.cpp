// Times "Daten > Excel" through its window as the user waits for it, the look-up of the
// desktop's spreadsheet program included, on a generated database: 10,000 clients with five
// episodes each unless the first argument names another number of clients; varied records
// as a service collects them, or uniform ones when the second argument is "einheitlich".
// Each of two rounds deflates the three data files once at level 1 on one thread (the floor)
// and then transfers; each transfer is set against the floor of its own round. Reports the
// longest stretch in which the window showed no change and the peak memory.
//
// The look-up is the real one, on a private desktop: XDG_DATA_HOME and XDG_CONFIG_HOME of
// the bench's own, with a program for .xlsx files that only records its argument.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <random>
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

// Data as a service collects them: option texts, numbers, dates, empty items and now and
// then a remark of its own; keys, names, streets and dates vary from record to record, the
// main diagnosis and its group fields too. Deflates far slower than the uniform records.
void erzeugeGemischt(int klienten)
{
    QDir().mkpath(pfadDaten);
    QFile k(pfadKernDat), b(pfadBetrDat), d(pfadDiagDat);
    k.open(QIODevice::WriteOnly);
    b.open(QIODevice::WriteOnly);
    d.open(QIODevice::WriteOnly);
    std::mt19937 zufall(4711);
    const auto zahl = [&](int n) { return QByteArray::number(int(zufall() % unsigned(n))); };
    const auto datum = [&] {
        return QByteArray::number(10 + zufall() % 18) + ".0" + QByteArray::number(1 + zufall() % 9) + "."
               + QByteArray::number(1950 + zufall() % 70);
    };
    static const char *const texte[] = {"keine Angaben", "k.A.", "ja", "nein", "trifft nicht zu", "Alkohol",
                                        "Cannabinoide", "selbst", "Familie", "Arbeitslos", "eigene Wohnung",
                                        "abgeschlossen", "Haupt-/Volksschulabschluss", "ledig", "Opioide"};
    const auto text = [&] { return QByteArray(texte[zufall() % std::size(texte)]); };
    static const char *const namen[] = {"M\xFCller", "Schmidt", "Schneider", "Fischer", "Weber", "Meyer", "Wagner",
                                        "Becker", "Schulz", "Hoffmann", "Sch\xE4" "fer", "Koch", "Bauer", "Richter"};
    for (int c = 1; c <= klienten; ++c) {
        const QByteArray id = QByteArray::number(c);
        k.write("\xB7" + id + "\xB7o\xB7" + namen[zufall() % std::size(namen)] + "\xB7" + namen[zufall() % 7]
                + "a\xB7Hauptstra\xDF" "e " + zahl(200) + "\xB7" + "0" + zahl(9999) + "\xB7Ort " + zahl(500) + "\xB7"
                + (zufall() % 2 ? "m\xE4nnlich" : "weiblich") + "\xB7" + datum() + "\xB7Memo " + id + "\r\n");
        for (int e = 1; e <= 5; ++e) {
            QByteArray z = id + "\xB7" + QByteArray::number(e) + "\xB7" + datum() + "\xB7" + (e == 5 ? "offen" : datum());
            for (int f = 5; f <= 191; ++f) {
                z += '\xB7';
                switch (f % 7) {
                case 0: z += zahl(400); break;
                case 1: z += datum(); break;
                case 2: case 4: z += text(); break;
                case 3: break;
                case 5: z += zahl(10); break;
                case 6: if (zufall() % 20 == 0) z += "Bemerkung " + zahl(100000); else z += text(); break;
                }
            }
            b.write(z + "\xB7Notiz " + id + "/" + QByteArray::number(e) + "\xB6zweite Zeile\r\n");
            QByteArray g = id + "\xB7" + QByteArray::number(e);
            const int haupt = 1 + int(zufall() % 29);
            for (int f = 3; f <= 247; ++f) {
                g += '\xB7';
                const int gruppe = (f - 3) / 8 + 1, k8 = (f - 3) % 8 + 1;
                if (f <= 234 && gruppe == haupt)
                    g += k8 == 8 ? QByteArray("1") : zahl(30);
                else if (f >= 235 && f <= 238 && zufall() % 3 == 0)
                    g += zahl(20) + "." + zahl(10);
                else if (f == 247)
                    g += zahl(100);
            }
            d.write(g + "\r\n");
        }
    }
    for (const QString &p : {pfadKernDatBak, pfadBetrDatBak, pfadDiagDatBak, pfadIni})
        QFile(p).open(QIODevice::WriteOnly);
}

// Resident memory now, and the part of it the system may take back at once (the transfer's
// read buffers, kept for the next transfer), in MB.
std::pair<long, long> jetztMB()
{
    QFile f(QStringLiteral("/proc/self/smaps_rollup"));
    f.open(QIODevice::ReadOnly);
    long rss = 0, frei = 0;
    for (const QByteArray &zeile : f.readAll().split('\n')) {
        const QList<QByteArray> teile = zeile.simplified().split(' ');
        if (teile.size() >= 2 && teile[0] == "Rss:")
            rss = teile[1].toLong() / 1024;
        if (teile.size() >= 2 && teile[0] == "LazyFree:")
            frei = teile[1].toLong() / 1024;
    }
    return {rss, frei};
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

// The private desktop: its .xlsx program appends each file it is given to geoeffnet.txt.
struct Schreibtisch {
    QTemporaryDir dir;
    QString protokoll() const { return dir.filePath(QStringLiteral("geoeffnet.txt")); }
    Schreibtisch()
    {
        const QDir d(dir.path());
        d.mkpath(QStringLiteral("daten/applications"));
        d.mkpath(QStringLiteral("konfig"));
        const QString programm = d.filePath(QStringLiteral("oeffne"));
        schreibe(programm, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$(dirname \"$0\")/geoeffnet.txt\"\n");
        QFile::setPermissions(programm, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        schreibe(d.filePath(QStringLiteral("daten/applications/pelnodra-bench.desktop")),
                 "[Desktop Entry]\nType=Application\nName=Bench\nExec=" + QFile::encodeName(programm)
                     + " %f\nMimeType=" + tabellenprogramm::MIME_XLSX + ";\n");
        schreibe(d.filePath(QStringLiteral("konfig/mimeapps.list")),
                 QByteArray("[Default Applications]\n") + tabellenprogramm::MIME_XLSX + "=pelnodra-bench.desktop\n");
        qputenv("XDG_DATA_HOME", QFile::encodeName(d.filePath(QStringLiteral("daten"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(d.filePath(QStringLiteral("konfig"))));
        // xdg-utils' generic desktop, which reads the files above; xdg-open opens files
        // only where it believes a display to be.
        qputenv("XDG_CURRENT_DESKTOP", "X-Generic");
        for (const char *name : {"KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID",
                                 "DESKTOP_SESSION", "LXQT_SESSION_CONFIG"})
            qunsetenv(name);
        if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            qputenv("DISPLAY", ":0");
    }
    static void schreibe(const QString &pfad, const QByteArray &inhalt)
    {
        QFile f(pfad);
        f.open(QIODevice::WriteOnly);
        f.write(inhalt);
    }
    // Whether the program was given pfad; it runs detached, so it is waited for a while.
    bool hatGeoeffnet(const QString &pfad) const
    {
        QElapsedTimer t;
        t.start();
        do {
            QFile f(protokoll());
            if (f.open(QIODevice::ReadOnly) && f.readAll().split('\n').contains(QFile::encodeName(pfad)))
                return true;
            QThread::msleep(50);
        } while (t.elapsed() < 10000);
        return false;
    }
};

int main(int argc, char **argv)
{
    // "erzeuge <program folder> [clients] [einheitlich]" only writes the database into the
    // program folder's Daten, for a look at the transfer by hand.
    if (argc > 2 && QByteArray(argv[1]) == "erzeuge") {
        QCoreApplication app(argc, argv);
        initialisiereVariablen(QString::fromLocal8Bit(argv[2]));
        const int klienten = argc > 3 ? std::atoi(argv[3]) : 10000;
        if (argc > 4 && QByteArray(argv[4]) == "einheitlich")
            erzeugeDatenbank(klienten, 5, tabellenInhalt());
        else
            erzeugeGemischt(klienten);
        return 0;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Schreibtisch schreibtisch;
    QApplication app(argc, argv);
    const int klienten = argc > 1 ? std::atoi(argv[1]) : 10000;
    const bool einheitlich = argc > 2 && QByteArray(argv[2]) == "einheitlich";
    Programm programm;
    if (einheitlich)
        erzeugeDatenbank(klienten, 5, tabellenInhalt());
    else
        erzeugeGemischt(klienten);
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

    std::printf("%d clients / %d episodes (%s records), data files %.1f MB\n", klienten, 5 * klienten,
                einheitlich ? "uniform" : "varied", double(groesse) / 1e6);
    std::printf("%-40s %9s %9s %6s %9s\n", "", "ms", "floor ms", "ratio", "still ms");
    double hoechstesVerhaeltnis = 0;
    qint64 laengsteStille = 0;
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
        if (!schreibtisch.hatGeoeffnet(fenster->pfadAuswertung)) {
            std::printf("the desktop's program was not given the workbook\n");
            return 1;
        }
        mappe = QFileInfo(fenster->pfadAuswertung).size();
        std::printf("%-40s %9.1f %9.1f %6.2f %9lld\n",
                    lauf == 0 ? "Daten > Excel, first in the run" : "Daten > Excel, again", zeit, boden,
                    zeit / boden, beobachter.laengsteStille);
        hoechstesVerhaeltnis = std::max(hoechstesVerhaeltnis, zeit / boden);
        laengsteStille = std::max(laengsteStille, beobachter.laengsteStille);
        // TABELLE_BEHALTE names a folder for the last workbook, to be read by other programs.
        if (lauf == 1 && qEnvironmentVariableIsSet("TABELLE_BEHALTE"))
            QFile::copy(fenster->pfadAuswertung,
                        QDir(qEnvironmentVariable("TABELLE_BEHALTE")).filePath(QFileInfo(fenster->pfadAuswertung).fileName()));
        QFile::remove(fenster->pfadAuswertung);
        fenster->findChild<QPushButton *>(QStringLiteral("cmdFertig"))->click();
        QApplication::processEvents();
    }
    std::printf("highest ratio %.2f x its round's floor (aim: at most 4); longest still stretch %lld ms "
                "(aim: at most 1000)\n",
                hoechstesVerhaeltnis, laengsteStille);
    const auto [rss, frei] = jetztMB();
    std::printf("workbook %.1f MB; peak memory %ld MB (%ld MB before the transfer); idle after it %ld MB, "
                "%ld MB of it free to the system\n",
                double(mappe) / 1e6, spitzeMB(), vorher, rss, frei);
    for (const Meldung &m : meldungstest::gezeigt())
        std::printf("  unexpected message: %s\n", qPrintable(m.text));
    return 0;
}
