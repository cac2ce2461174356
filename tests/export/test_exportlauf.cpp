/*
 * Tests erstelleExport, which writes a year's export pair, Kern.txt and Diagnose.txt, as
 * Windows-1252 lines each ended by CRLF. The run is checked byte for byte against
 * exportiereSatzweise, a slow walk over the records. It is also checked for which episodes it
 * selects and in what order, its progress calls, its failures, and keeping the old pair when
 * anything goes wrong. The Exportordner fixture uses the exporttest hooks to crash or fail the run
 * at each step in turn. It then checks what the year folder holds at that moment, and what remains
 * after raeumeExporteAuf or a fresh run.
 */
#include "Exportdaten.h"
#include "Testumgebung.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRandomGenerator>
#include <QSet>
#include <sys/stat.h>

#include "core/Dateigrenze.h"
#include "core/Win1252.h"
#include "core/moFelder.h"
#include "core/moMain.h"
#include "export/Exportlauf.h"
#include "export/Exportordner.h"
#include "export/KDSZeilen.h"

using namespace exportdaten;

namespace {
QString u(const char *t) { return QString::fromUtf8(t); }

// The result of one export: the bytes of both files, the messages in order, and the number of
// episodes exported.
struct Ausgabe {
    QByteArray kern, diag;
    QStringList meldungen;
    int anzahl = 0;
};

QByteArray alsDatei(const QStringList &zeilen)
{
    // Each line is encoded and ended by CRLF, the last one too, so an empty list gives an empty
    // file. value() needs every line to be encodable.
    QByteArray b;
    for (const QString &z : zeilen)
        b += win1252::kodiere(z).value() + "\r\n";
    return b;
}

// The export as a plain record-by-record walk: for each client line the whole episode file,
// for each selected episode the diagnosis file from its top.
Ausgabe exportiereSatzweise(int jahr)
{
    QStringList kern, betr, diag;
    leseZeilen(pfadKernDat, kern);
    leseZeilen(pfadBetrDat, betr);
    leseZeilen(pfadDiagDat, diag);
    Ausgabe a;
    Exportmeldungen m;
    QStringList kernAus, diagAus;
    // Numeric ids of clients already handled; a later line with the same number, such as "07"
    // after "7", is reported and skipped.
    QSet<qint32> gesehen;
    // The begin must be a date; the end must be a date or the open mark.
    const auto datumLesbar = [](const QString &b) {
        return leseDatum(getFeld(b, 3)) && (istOffen(getFeld(b, 4)) || leseDatum(getFeld(b, 4)));
    };
    for (int n = 1; n <= kern.size(); ++n) {
        // A client line whose id is not a number, such as "abc", is passed over without a message.
        const auto id = leseSchluessel(getFeld(kern[n - 1], 2));
        if (!id)
            continue;
        if (gesehen.contains(*id)) {
            m.melde(QStringLiteral("Klient mehrfach in kernDat.txt, Zeile %1 übergangen: Klient %2").arg(n).arg(*id));
            continue;
        }
        gesehen.insert(*id);
        for (const QString &b : betr) {
            // Keys are compared as numbers, so an episode keyed "004" belongs to client 4.
            if (leseSchluessel(getFeld(b, 1)) != id)
                continue;
            // The begin is checked first. The message names K4 with the begin text when the begin
            // is bad, and K5 with the end text otherwise.
            if (!datumLesbar(b)) {
                const bool beginn = !leseDatum(getFeld(b, 3));
                m.melde(QStringLiteral("Nicht exportiert, Datum nicht lesbar: Klient %1, Betreuung %2, %3 \"%4\"")
                            .arg(getFeld(b, 1), getFeld(b, 2), beginn ? u("K4") : u("K5"),
                                 getFeld(b, beginn ? 3 : 4)));
                continue;
            }
            if (!istImJahr(getFeld(b, 3), getFeld(b, 4), jahr))
                continue;
            const auto betrID = leseSchluessel(getFeld(b, 2));
            QString gefunden;
            bool da = false;
            // The first diagnosis line with both keys wins, so a later duplicate is ignored. An
            // episode id that is not a number never matches and is reported with its raw text.
            for (const QString &d : diag) {
                if (betrID && leseSchluessel(getFeld(d, 1)) == id && leseSchluessel(getFeld(d, 2)) == betrID) {
                    gefunden = d;
                    da = true;
                    break;
                }
            }
            if (!da) {
                m.melde(QStringLiteral("Fehler im Export: zu %1-%2 wurde kein diagDS gefunden")
                            .arg(*id)
                            .arg(betrID ? QString::number(*betrID) : getFeld(b, 2)));
                continue;
            }
            // Every exported episode adds one line to each file, built from the client line and
            // the episode line.
            kernAus << erstelleKernZeile(kern[n - 1], b, QString(), m);
            diagAus << erstelleDiagZeile(gefunden, b, QString(), m);
            ++a.anzahl;
        }
    }
    // A second pass reports episodes whose client was never handled, after all messages of the
    // first pass. Those with readable dates outside the year are left out, but those with
    // unreadable dates are always reported.
    for (const QString &b : betr) {
        const auto id = leseSchluessel(getFeld(b, 1));
        if ((id && gesehen.contains(*id)) || (datumLesbar(b) && !istImJahr(getFeld(b, 3), getFeld(b, 4), jahr)))
            continue;
        m.melde(QStringLiteral("Nicht exportiert, Klient fehlt in kernDat.txt: Klient %1, Betreuung %2")
                    .arg(getFeld(b, 1), getFeld(b, 2)));
    }
    a.kern = alsDatei(kernAus);
    a.diag = alsDatei(diagAus);
    a.meldungen = m.zeilen();
    return a;
}

class Exportlauf : public Testumgebung {
protected:
    void SetUp() override
    {
        Testumgebung::SetUp();
        // Every run of this fixture writes into the same year folder, whatever year it exports.
        ordner = QDir(verzeichnis()).filePath(QStringLiteral("Exporte/DBDD2008"));
        QDir().mkpath(ordner);
    }
    // The output paths do not depend on the year, so a later auftrag() reads the files that
    // auftrag(jahr) wrote.
    Exportauftrag auftrag(int jahr = 2008)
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
    QStringList dateienImOrdner() const { return QDir(ordner).entryList(QDir::Files, QDir::Name); }
    // A small database with one episode per client in 2008.
    void legeKlientenAn(int anzahl)
    {
        QStringList k, b, d;
        for (int i = 1; i <= anzahl; ++i) {
            const QString id = QString::number(i);
            k << kernZeile(id);
            b << zeile(betrFelder(id, QStringLiteral("1"), QStringLiteral("01.02.2008"), QStringLiteral("offen")));
            d << diagZeile(diagFelder(id, QStringLiteral("1")));
        }
        legeDatenAn(k, b, d);
    }
    void legeAltenExportAn()
    {
        schreibeBytes(ordner + QStringLiteral("/Kern.txt"), "alt K\r\n");
        schreibeBytes(ordner + QStringLiteral("/Diagnose.txt"), "alt D\r\n");
    }
    void erwarteAltenExport()
    {
        EXPECT_EQ(leseBytes(ordner + QStringLiteral("/Kern.txt")), QByteArray("alt K\r\n"));
        EXPECT_EQ(leseBytes(ordner + QStringLiteral("/Diagnose.txt")), QByteArray("alt D\r\n"));
        // Nothing but the two files may be left in the folder, so no temporary file of a run
        // survives.
        EXPECT_EQ(dateienImOrdner(), QStringList({u("Diagnose.txt"), u("Kern.txt")}));
    }
    QString ordner;
};

// A database with the awkward cases a real one holds.
void erzeugeDatenbank(quint32 saat, QStringList &kern, QStringList &betr, QStringList &diag)
{
    // The same seed gives the same database each time, so the comparison with the walk can be
    // repeated.
    QRandomGenerator zufall(saat);
    const auto wahl = [&](int n) { return int(zufall.bounded(n)); };
    const auto datum = [&](int jahr) {
        // Days stay at 28 or below, so every generated date exists; only the fixed "31.02.2008"
        // does not.
        return QStringLiteral("%1.%2.%3").arg(1 + wahl(28), 2, 10, QLatin1Char('0')).arg(1 + wahl(12), 2, 10, QLatin1Char('0')).arg(jahr);
    };
    for (int c = 1; c <= 60; ++c) {
        const QString id = wahl(10) == 0 ? QStringLiteral("0") + QString::number(c) : QString::number(c);
        kern << kernZeile(id, wahl(6) == 0 ? u("divers") : u("männlich"),
                          wahl(8) == 0 ? u("unbekannt") : datum(1950 + wahl(40)));
        if (wahl(12) == 0) // the same client id on a second line
            kern << kernZeile(QString::number(c), u("weiblich"));
        const int episoden = wahl(4); // clients without episodes too
        // Each episode's years move forward by up to two, so episodes of one client reach into
        // several export years.
        int jahr = 2004 + wahl(3);
        for (int e = 1; e <= episoden; ++e) {
            const QString bid = QString::number(e);
            const QString beginn = wahl(15) == 0 ? u("3.4.") + QString::number(jahr) : datum(jahr);
            jahr += wahl(3);
            // Only a client's last episode may stay open, written in either letter case.
            QString ende = e == episoden && wahl(3) == 0 ? (wahl(2) ? u("offen") : u("OFFEN")) : datum(jahr);
            if (wahl(25) == 0)
                ende = u("31.02.2008");
            QStringList b = betrFelder(QString::number(c), bid, wahl(30) == 0 ? u("offen") : beginn, ende);
            if (wahl(5) == 0)
                b[5] = u("Unbekannte Gruppe");
            if (wahl(5) == 0)
                b[26] = u("JA");
            if (wahl(4) == 0) // as stored: a byte of the Windows-1252 range 0x80 to 0x9F, and Latin-1
                b[163] = wahl(2) ? u("12 € ‰") : u("Müller");
            betr << zeile(b);
            if (wahl(8) != 0) { // missing diagnosis lines
                // A leading blank in the client key of some diagnosis lines tests how keys are
                // read on the diagnosis side.
                QStringList d = diagFelder(wahl(4) == 0 ? u(" ") + QString::number(c) : QString::number(c), bid);
                d[2 + 3] = wahl(2) ? u("20") : u("Import");
                d[2 + 7] = u("1");
                diag << diagZeile(d);
                if (wahl(6) == 0) { // a second line of the same key: the first one counts
                    d[2 + 3] = u("26");
                    diag << diagZeile(d);
                }
            }
        }
    }
    // Episodes whose client has no line, or whose keys are no numbers.
    betr << zeile(betrFelder(u("999"), u("1"), u("01.01.2008"), u("offen")));
    betr << zeile(betrFelder(u("x7"), u("1"), u("01.01.2008"), u("offen")));
    betr << zeile(betrFelder(u("3"), u("zwei"), u("01.01.2008"), u("offen")));
    kern << kernZeile(u("abc"));
    diag << diagZeile(diagFelder(u("3"), u("zwei")));
}
} // namespace

// The run gives exactly what the record-by-record walk gives: both files byte for byte,
// the messages in order, the count.
TEST_F(Exportlauf, WieDerSatzweiseLauf)
{
    // Three databases, each exported for nine years, and compared with the walk for every year.
    for (quint32 saat : {1u, 2u, 3u}) {
        QStringList k, b, d;
        erzeugeDatenbank(saat, k, b, d);
        legeDatenAn(k, b, d);
        for (int jahr = 2004; jahr <= 2012; ++jahr) {
            SCOPED_TRACE(QStringLiteral("Saat %1, Jahr %2").arg(saat).arg(jahr).toStdString());
            const Ausgabe soll = exportiereSatzweise(jahr);
            const Exportergebnis e = erstelleExport(auftrag(jahr));
            ASSERT_EQ(e.ergebnis, Dateiergebnis::Ok);
            EXPECT_EQ(e.anzahlExportiert, soll.anzahl);
            // anzahlKlienten counts every client line, including duplicates and lines without a
            // numeric id.
            EXPECT_EQ(e.anzahlKlienten, k.size());
            EXPECT_EQ(leseBytes(auftrag(jahr).pfadKern), soll.kern);
            EXPECT_EQ(leseBytes(auftrag(jahr).pfadDiag), soll.diag);
            EXPECT_EQ(e.meldungen, soll.meldungen);
            // These checks for 2008 make sure that the generated data really exports episodes and
            // raises messages.
            if (jahr == 2008) {
                EXPECT_GT(soll.anzahl, 10);
                EXPECT_GT(soll.meldungen.size(), 10);
            }
        }
    }
}

// Keys stored with leading zeros in one file and without in the other: the run pairs the
// records by number, and both files carry the episode line's key text, so that the two
// lines of an episode join on their keys.
TEST_F(Exportlauf, DiagnosezeileTraegtDieSchluesselDerBetreuungszeile)
{
    // The episode file writes "004" and "01" while the diagnosis file writes "4" and "1", and the
    // other way round for client 3. The numbers still pair them.
    const QStringList betr = {zeile(betrFelder(u("3"), u("2"), u("01.01.2008"), u("offen"))),
                              zeile(betrFelder(u("004"), u("01"), u("01.01.2008"), u("offen")))};
    legeDatenAn({kernZeile(u("3")), kernZeile(u("4"))}, betr,
                {diagZeile(diagFelder(u("003"), u("2"))), diagZeile(diagFelder(u("4"), u("1")))});
    const Exportergebnis e = erstelleExport(auftrag());
    ASSERT_EQ(e.ergebnis, Dateiergebnis::Ok);
    EXPECT_TRUE(e.meldungen.isEmpty());
    Exportmeldungen m;
    // The expected Kern.txt is built with the same line builder, from the episode line's key
    // texts.
    EXPECT_EQ(leseBytes(auftrag().pfadKern), alsDatei({erstelleKernZeile(kernZeile(u("3")), betr[0], QString(), m),
                                                       erstelleKernZeile(kernZeile(u("4")), betr[1], QString(), m)}));
    const QStringList kern = leseZeilen1252(auftrag().pfadKern), diag = leseZeilen1252(auftrag().pfadDiag);
    ASSERT_EQ(diag.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(spalte(diag[i], 2), spalte(kern[i], 2)) << i;
        EXPECT_EQ(spalte(diag[i], 3), spalte(kern[i], 3)) << i;
    }
    EXPECT_EQ(spalte(diag[0], 2) + u(";") + spalte(diag[0], 3), u("3;2"));
    EXPECT_EQ(spalte(diag[1], 2) + u(";") + spalte(diag[1], 3), u("004;01"));
}

TEST_F(Exportlauf, AuswahlUndReihenfolge)
{
    const QString offen = QStringLiteral("offen");
    // Client lines come in the order 2, 1, 3. Output follows the client lines, then the episode
    // file within each client. So in 2008 the order is 2-1, 2-3, 1-1: 1-1 ends on 10.01.2008, and
    // 3-1 is left out for lack of a diagnosis line.
    legeDatenAn({kernZeile(u("2")), kernZeile(u("1")), kernZeile(u("3"))},
                {zeile(betrFelder(u("1"), u("1"), u("15.12.2007"), u("10.01.2008"))),
                 zeile(betrFelder(u("2"), u("1"), u("01.01.2007"), offen)),
                 zeile(betrFelder(u("1"), u("2"), u("01.03.2009"), offen)),
                 zeile(betrFelder(u("2"), u("2"), u("01.01.2006"), u("31.12.2006"))),
                 zeile(betrFelder(u("3"), u("1"), u("01.01.2008"), offen)),
                 zeile(betrFelder(u("2"), u("3"), u("01.01.2008"), offen))},
                {diagZeile(diagFelder(u("1"), u("1"))), diagZeile(diagFelder(u("2"), u("1"))),
                 diagZeile(diagFelder(u("1"), u("2"))), diagZeile(diagFelder(u("2"), u("3"))),
                 diagZeile(diagFelder(u("2"), u("2")))});
    const struct { int jahr; QStringList schluessel; } faelle[] = {
        {2006, {u("2-2")}},
        {2007, {u("2-1"), u("1-1")}},
        {2008, {u("2-1"), u("2-3"), u("1-1")}},
        {2009, {u("2-1"), u("2-3"), u("1-2")}},
        {2025, {u("2-1"), u("2-3"), u("1-2")}},
        {2005, {}},
    };
    for (const auto &f : faelle) {
        const Exportergebnis e = erstelleExport(auftrag(f.jahr));
        QStringList schluessel;
        for (const QString &z : leseZeilen1252(auftrag().pfadKern))
            schluessel << spalte(z, 2) + u("-") + spalte(z, 3);
        EXPECT_EQ(schluessel, f.schluessel) << f.jahr;
        EXPECT_EQ(leseZeilen1252(auftrag().pfadDiag).size(), f.schluessel.size());
        EXPECT_EQ(e.anzahlExportiert, f.schluessel.size());
        // Client 3's episode of 2008 has no diagnosis line.
        EXPECT_EQ(e.meldungen, f.jahr >= 2008 ? QStringList({u("Fehler im Export: zu 3-1 wurde kein diagDS gefunden")})
                                              : QStringList());
    }
}

// With no clients, the old pair is replaced by two empty files, and progress is reported once as
// (0, 0).
TEST_F(Exportlauf, OhneKlientenLeereDateien)
{
    legeDatenAn();
    legeAltenExportAn();
    int aufrufe = 0;
    Exportauftrag a = auftrag();
    a.fortschritt = [&](int n, int anzahl) {
        EXPECT_EQ(n, 0);
        EXPECT_EQ(anzahl, 0);
        ++aufrufe;
    };
    const Exportergebnis e = erstelleExport(a);
    EXPECT_EQ(e.ergebnis, Dateiergebnis::Ok);
    EXPECT_EQ(e.anzahlExportiert, 0);
    EXPECT_EQ(aufrufe, 1);
    EXPECT_EQ(leseBytes(a.pfadKern), QByteArray());
    EXPECT_EQ(leseBytes(a.pfadDiag), QByteArray());
    EXPECT_EQ(dateienImOrdner(), QStringList({u("Diagnose.txt"), u("Kern.txt")}));
}

TEST_F(Exportlauf, FortschrittJeKlient)
{
    legeKlientenAn(3);
    QList<QPair<int, int>> schritte;
    Exportauftrag a = auftrag();
    a.fortschritt = [&](int n, int anzahl) { schritte.append({n, anzahl}); };
    erstelleExport(a);
    // Progress is reported once before the first client and once after each client.
    EXPECT_EQ(schritte, (QList<QPair<int, int>>{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));
}

// Any failure leaves the previous export of the year as it was, and no file of the run.
TEST_F(Exportlauf, FehlerLaesstDenAltenExport)
{
    legeKlientenAn(40);
    legeAltenExportAn();
    {
        // Within this scope the limit keeps Kern.txt below the size that 40 clients need. The
        // write fails with EFBIG, and the error names the Kern.txt path.
        Dateigrenze grenze(4096); // the new Kern.txt does not fit
        const Exportergebnis e = erstelleExport(auftrag());
        EXPECT_EQ(e.ergebnis, Dateiergebnis::NichtSchreibbar);
        EXPECT_EQ(e.ergebnis.fehlernummer(), EFBIG);
        EXPECT_EQ(e.fehlerPfad, auftrag().pfadKern);
    }
    erwarteAltenExport();

    // A source that cannot be read fails the run with NichtLesbar, names that file, and leaves the
    // old pair.
    QFile::remove(pfadBetrDat);
    const Exportergebnis e = erstelleExport(auftrag());
    EXPECT_EQ(e.ergebnis, Dateiergebnis::NichtLesbar);
    EXPECT_EQ(e.fehlerPfad, pfadBetrDat);
    erwarteAltenExport();
}

TEST_F(Exportlauf, ErsetztDenAltenExport)
{
    legeKlientenAn(2);
    legeAltenExportAn();
    // Left over from a run that was killed during the exchange.
    schreibeBytes(ordner + QStringLiteral("/Kern.txt.pelnodra-alt"), "ganz alt\r\n");
    const Exportergebnis e = erstelleExport(auftrag());
    EXPECT_EQ(e.ergebnis, Dateiergebnis::Ok);
    EXPECT_EQ(e.anzahlExportiert, 2);
    EXPECT_EQ(leseZeilen1252(auftrag().pfadKern).size(), 2);
    EXPECT_EQ(leseZeilen1252(auftrag().pfadDiag).size(), 2);
    EXPECT_EQ(dateienImOrdner(), QStringList({u("Diagnose.txt"), u("Kern.txt")}));
}

namespace {
using Inhalt = QMap<QString, QByteArray>; // every entry of a folder, folders as "name/"

class Exportordner : public Exportlauf {
protected:
    // Resets the fault hooks so that later tests run undisturbed.
    void TearDown() override
    {
        exporttest::stoereBei(0);
        exporttest::ohneTausch(false);
        Exportlauf::TearDown();
    }
    QString exporte() const { return QDir(verzeichnis()).filePath(u("Exporte")); }
    // Lists every entry, hidden ones included, with folders as "name/" and empty bytes. Any
    // leftover of a run therefore makes two maps differ.
    static Inhalt inhalt(const QString &ordner)
    {
        Inhalt i;
        const QDir d(ordner);
        for (const QFileInfo &f : d.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            i.insert(f.fileName() + (f.isDir() ? u("/") : QString()), f.isDir() ? QByteArray() : leseBytes(f.filePath()));
        return i;
    }
    // The year folder holds the old pair and a file of the user's, or does not exist yet.
    void legeAn(bool mitAltemExport)
    {
        // Exporte is rebuilt from scratch for every step, so no step sees the previous one's
        // remains.
        QDir(exporte()).removeRecursively();
        QDir().mkpath(exporte());
        if (mitAltemExport) {
            QDir().mkpath(ordner);
            legeAltenExportAn();
            schreibeBytes(ordner + u("/Notiz.txt"), "eigene Datei");
        }
    }
    Inhalt alt() const
    {
        return {{u("Kern.txt"), "alt K\r\n"}, {u("Diagnose.txt"), "alt D\r\n"}, {u("Notiz.txt"), "eigene Datei"}};
    }
    Inhalt neu(bool mitAltemExport) const
    {
        Inhalt i{{u("Kern.txt"), kernNeu}, {u("Diagnose.txt"), diagNeu}};
        if (mitAltemExport)
            i.insert(u("Notiz.txt"), "eigene Datei");
        return i;
    }
    QByteArray kernNeu, diagNeu;
};
} // namespace

// A crash at any step of an export leaves the old or the new pair in the year folder; the
// next start, or the next export, removes what the run left and brings back what the user
// kept beside the pair.
TEST_F(Exportordner, AbsturzBeiJedemSchritt)
{
    legeKlientenAn(3);
    legeAn(false);
    // A clean run first records the bytes that a completed export must leave.
    ASSERT_EQ(erstelleExport(auftrag()).ergebnis, Dateiergebnis::Ok);
    kernNeu = leseBytes(auftrag().pfadKern);
    diagNeu = leseBytes(auftrag().pfadDiag);
    for (bool ohneTausch : {false, true}) {
        exporttest::ohneTausch(ohneTausch);
        for (bool mitAltemExport : {true, false}) {
            for (bool danachExport : {false, true}) {
                int alteGesehen = 0, neueGesehen = 0;
                // Steps count up until the run finishes before the hook fires; that marks the
                // number of steps the run has.
                for (int schritt = 1;; ++schritt) {
                    SCOPED_TRACE(QStringLiteral("ohne Tausch %1, alter Export %2, danach Export %3, Schritt %4")
                                     .arg(ohneTausch).arg(mitAltemExport).arg(danachExport).arg(schritt)
                                     .toStdString());
                    legeAn(mitAltemExport);
                    exporttest::stoereBei(schritt);
                    const Exportergebnis e = erstelleExport(auftrag());
                    if (!exporttest::gestoert()) {
                        EXPECT_EQ(e.ergebnis, Dateiergebnis::Ok);
                        // A run has more than 8 steps with an old export and more than 5 without
                        // one.
                        EXPECT_GT(schritt, mitAltemExport ? 8 : 5);
                        break;
                    }
                    // At the instant of the crash (two folders exchange in one step).
                    const Inhalt sofort = inhalt(ordner);
                    const Inhalt ohneNotiz = [&] { Inhalt i = sofort; i.remove(u("Notiz.txt")); return i; }();
                    // Only when the two folders exchange in one step must the moment of the crash
                    // show the whole old or the whole new pair. Notiz.txt is not counted then.
                    if (!ohneTausch) {
                        Inhalt altesPaar = alt();
                        altesPaar.remove(u("Notiz.txt"));
                        EXPECT_TRUE(ohneNotiz == (mitAltemExport ? altesPaar : Inhalt()) || ohneNotiz == neu(false))
                            << sofort.keys().join(u(" ")).toStdString();
                    }
                    exporttest::stoereBei(0);
                    if (danachExport) {
                        EXPECT_EQ(erstelleExport(auftrag()).ergebnis, Dateiergebnis::Ok);
                        EXPECT_EQ(inhalt(ordner), neu(mitAltemExport));
                    } else {
                        // The cleanup at start must leave exactly the old state or the new one,
                        // with the user's Notiz.txt back beside the pair.
                        raeumeExporteAuf(verzeichnis());
                        const Inhalt danach = inhalt(ordner);
                        if (danach == neu(mitAltemExport))
                            ++neueGesehen;
                        else if (danach == (mitAltemExport ? alt() : Inhalt()))
                            ++alteGesehen;
                        else
                            ADD_FAILURE() << danach.keys().join(u(" ")).toStdString();
                    }
                    // Exporte holds the year folder only if there was one before or the run left
                    // something in it.
                    EXPECT_EQ(inhalt(exporte()).keys(), mitAltemExport || inhalt(ordner) != Inhalt()
                                                            ? QStringList{u("DBDD2008/")}
                                                            : QStringList());
                }
                // A first export appears with its last step, so a crash never shows it.
                if (!danachExport) {
                    // Some crash must have left the old state. The new state may only be seen when
                    // there was an old export, since a first export appears only with its last
                    // step.
                    EXPECT_GT(alteGesehen, 0);
                    EXPECT_EQ(neueGesehen > 0, mitAltemExport);
                }
            }
        }
    }
}

// A step that fails leaves the old pair, or no year folder when there was none, and nothing
// of the run; once the new pair is in place, a failure only leaves a leftover for later.
TEST_F(Exportordner, FehlerBeiJedemSchritt)
{
    legeKlientenAn(3);
    for (bool ohneTausch : {false, true}) {
        exporttest::ohneTausch(ohneTausch);
        for (bool mitAltemExport : {true, false}) {
            for (int schritt = 1;; ++schritt) {
                SCOPED_TRACE(QStringLiteral("ohne Tausch %1, alter Export %2, Schritt %3")
                                 .arg(ohneTausch).arg(mitAltemExport).arg(schritt).toStdString());
                legeAn(mitAltemExport);
                // Stoerung::Fehler makes the step fail with EIO instead of stopping the run.
                exporttest::stoereBei(schritt, exporttest::Stoerung::Fehler);
                const Exportergebnis e = erstelleExport(auftrag());
                if (!exporttest::gestoert())
                    break;
                // A reported failure must leave exactly the state before the run: the old pair
                // with Notiz.txt, or no year folder at all.
                if (e.ergebnis != Dateiergebnis::Ok) {
                    EXPECT_EQ(e.ergebnis, Dateiergebnis::NichtSchreibbar);
                    EXPECT_EQ(e.ergebnis.fehlernummer(), EIO); // the cause of the call that failed
                    EXPECT_TRUE(e.fehlerPfad == auftrag().pfadKern || e.fehlerPfad == auftrag().pfadDiag);
                    EXPECT_EQ(inhalt(exporte()).keys(), mitAltemExport ? QStringList{u("DBDD2008/")} : QStringList());
                    EXPECT_EQ(inhalt(ordner), mitAltemExport ? alt() : Inhalt());
                } else {
                    // A failure after the new pair is in place still reports Ok. Its leftovers go
                    // at the next cleanup, which leaves the pair, plus Notiz.txt if there was one.
                    EXPECT_EQ(leseZeilen1252(auftrag().pfadKern).size(), 3);
                    exporttest::stoereBei(0);
                    raeumeExporteAuf(verzeichnis());
                    EXPECT_EQ(inhalt(exporte()).keys(), QStringList{u("DBDD2008/")});
                    EXPECT_EQ(inhalt(ordner).keys().size(), mitAltemExport ? 3 : 2);
                }
            }
        }
    }
}

// What the former file-by-file exchange left in a year folder when it was stopped: the start
// completes the exchange once it had begun, and otherwise removes the unfinished files.
TEST_F(Exportordner, AlteEinzelresteWerdenAufgeraeumt)
{
    const QByteArray K = "alt K", D = "alt D", k = "neu K", d = "neu D";
    // Suffixes used by the file-by-file exchange for a file being written and for an old file set
    // aside.
    const QString N = u(".pelnodra-neu"), A = u(".pelnodra-alt");
    const QString kern = u("Kern.txt"), diag = u("Diagnose.txt");
    const struct {
        const char *name;
        Inhalt vorher, nachher;
    } faelle[] = {
        {"beim Schreiben", {{kern, K}, {diag, D}, {kern + N, "halb"}}, {{kern, K}, {diag, D}}},
        {"alter Kern beiseite", {{kern + A, K}, {diag, D}, {kern + N, k}, {diag + N, d}}, {{kern, k}, {diag, d}}},
        {"beide beiseite", {{kern + A, K}, {diag + A, D}, {kern + N, k}, {diag + N, d}}, {{kern, k}, {diag, d}}},
        {"neuer Kern da", {{kern, k}, {kern + A, K}, {diag + A, D}, {diag + N, d}}, {{kern, k}, {diag, d}}},
        {"nur Alte übrig", {{kern, k}, {diag, d}, {kern + A, K}, {diag + A, D}}, {{kern, k}, {diag, d}}},
        {"erster Export, Kern da", {{kern, k}, {diag + N, d}}, {{kern, k}, {diag, d}}},
        {"erster Export beim Schreiben", {{kern + N, "halb"}, {diag + N, "halb"}}, {}},
        {"alte Reste, neuer Lauf beim Schreiben",
         {{kern, k}, {diag, d}, {kern + A, K}, {diag + A, D}, {kern + N, "halb"}}, {{kern, k}, {diag, d}}},
        {"nur ein altes Paarstück", {{kern + A, K}, {diag, D}}, {{kern, K}, {diag, D}}},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.name);
        // legeAn(false) removes the year folder, so it is made again empty before the case's files
        // are written.
        legeAn(false);
        QDir().mkpath(ordner);
        for (auto it = f.vorher.cbegin(); it != f.vorher.cend(); ++it)
            schreibeBytes(ordner + u("/") + it.key(), it.value());
        raeumeExporteAuf(verzeichnis());
        EXPECT_EQ(inhalt(ordner), f.nachher);
    }
}

// The new year folder keeps the permissions the user gave the old one; the files are
// created as any new file.
TEST_F(Exportordner, RechteDesJahresordnersBleiben)
{
    legeKlientenAn(1);
    legeAn(true);
    // Owner-only rights, 0700, are set on the old folder, and the new folder must carry them over.
    QFile::setPermissions(ordner, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const mode_t maske = ::umask(022);
    const Exportergebnis e = erstelleExport(auftrag());
    ::umask(maske);
    ASSERT_EQ(e.ergebnis, Dateiergebnis::Ok);
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(ordner).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    ASSERT_EQ(::stat(QFile::encodeName(auftrag().pfadKern).constData(), &st), 0);
    // Under umask 022 a new file gets 0644, so the export's files are made with the usual rights.
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

// A year folder that is a link to a folder elsewhere gets its new pair there; the link and
// what else the folder holds stay.
TEST_F(Exportordner, JahresordnerAlsVerweis)
{
    legeKlientenAn(1);
    legeAn(false);
    const QString woanders = QDir(verzeichnis()).filePath(u("Woanders/DBDD2008"));
    QDir().mkpath(woanders);
    schreibeBytes(woanders + u("/Kern.txt"), "alt K\r\n");
    schreibeBytes(woanders + u("/Notiz.txt"), "eigene Datei");
    // The year folder is a link to Woanders/DBDD2008, which holds half an old pair and a user
    // file.
    ASSERT_TRUE(QFile::link(woanders, ordner));
    ASSERT_EQ(erstelleExport(auftrag()).ergebnis, Dateiergebnis::Ok);
    EXPECT_TRUE(QFileInfo(ordner).isSymLink());
    EXPECT_EQ(inhalt(woanders).keys(), QStringList({u("Diagnose.txt"), u("Kern.txt"), u("Notiz.txt")}));
    EXPECT_EQ(leseZeilen1252(woanders + u("/Kern.txt")).size(), 1);
    // No temporary folder of the run remains beside the link's target.
    EXPECT_EQ(inhalt(QDir(verzeichnis()).filePath(u("Woanders"))).keys(), QStringList({u("DBDD2008/")}));
    EXPECT_EQ(inhalt(exporte()).keys(), QStringList({u("DBDD2008/")}));

    // Where the year folder should be, a file or a link to nothing stays as it is.
    QFile::remove(ordner);
    // A plain file, or a link to a folder that does not exist, in the year folder's place fails
    // the run as NichtSchreibbar. The entry is left untouched, and nothing else is added to
    // Exporte.
    for (bool datei : {true, false}) {
        if (datei)
            schreibeBytes(ordner, "keine Ablage");
        else
            ASSERT_TRUE(QFile::link(QDir(verzeichnis()).filePath(u("nirgends")), ordner));
        const Exportergebnis e = erstelleExport(auftrag());
        EXPECT_EQ(e.ergebnis, Dateiergebnis::NichtSchreibbar);
        EXPECT_EQ(e.fehlerPfad, auftrag().pfadKern);
        EXPECT_EQ(QFileInfo(ordner).isSymLink(), !datei);
        EXPECT_EQ(inhalt(exporte()).size(), 1);
        QFile::remove(ordner);
    }
}
