#include "Importtest.h"

#include <QFileInfo>
#include <QSet>
#include <sys/stat.h>

#include "core/Dateigrenze.h"
#include "core/Meldung.h"
#include "core/Umaske.h"
#include "core/moBereinigeBetrOA.h"
#include "core/moBereinigeDatum.h"
#include "core/moFelder.h"
#include "export/Exportlauf.h"
#include "import/Importlauf.h"

namespace {
QString u(const char *t) { return QString::fromUtf8(t); }

int modus(const QString &pfad)
{
    struct stat s {};
    return ::lstat(QFile::encodeName(pfad).constData(), &s) == 0 ? int(s.st_mode & 0777) : -1;
}

const QStringList SCRATCH_DATEIEN = {"kernExp.txt", "betreuungenExp.txt", "extraExp.txt", "aKDSKern.txt",
                                     "aKDSDiagnose.txt", "KDSKern.txt", "KDSDiagnose.txt", "KernDat.txt",
                                     "BetrDat.txt", "DiagDat.txt", "dummyDat.txt"};

class Importlauf : public Importtest {
protected:
    QStringList status;
    // Line nr (from 1, blank lines counted) of one of the earlier program's files.
    void ersetzeZeile(const QString &datei, int nr, const QString &zeile)
    {
        QStringList z = leseZeilen1252(datei);
        z[nr - 1] = zeile;
        schreibeZeilen1252(datei, z);
    }
    Exportergebnis exportiere(int jahr)
    {
        Exportauftrag a;
        a.jahr = jahr;
        a.pfadKernDat = pfadKernDat;
        a.pfadBetrDat = pfadBetrDat;
        a.pfadDiagDat = pfadDiagDat;
        a.pfadKern = pfad("Kern.txt");
        a.pfadDiag = pfad("Diagnose.txt");
        return erstelleExport(a);
    }
    Importergebnis lauf()
    {
        return starteImport(kernAlt, betrAlt, [&](const QString &s, int n) {
            status << s + (n >= 0 ? " " + QString::number(n) : QString());
        });
    }
};
} // namespace

TEST_F(Importlauf, ErsetztDieDatenbank)
{
    schreibeBytes(QDir(scratch()).filePath("fremd.txt"), "bleibt");
    schreibeBytes(QDir(scratch()).filePath("KDSKern.txt"), "alt");
    const Importergebnis e = lauf();
    ASSERT_EQ(e.fehler, "");
    EXPECT_EQ(e.anzahlKlienten, 4);
    EXPECT_EQ(e.anzahlBetreuungen, 5);
    EXPECT_EQ(status, QStringList({"erstelle Varnel-Export 1", "Bereit", "aus Varnel-Export altKDS schreiben 2",
                                   "Bereit", "konvertiere aKDS nach KDS 3", "Bereit",
                                   "Konvertierung KDS-DB in Nordax-DB 4", "Bereit", "Bereit 5", "Bereit", "Bereit",
                                   u("Markiere importierte Datensätze, import: NATION und BETRGRU"), "Bereit",
                                   "Bereit 6", "Bereit", "Bereit", "Bereit", "Bereit", "Bereit", "Bereit"}));
    EXPECT_TRUE(meldungstest::gezeigt().isEmpty()) << meldungstest::texte().join('\n').toStdString();

    // Clients with episodes only, in the order met; the missing client line gives no identity.
    const QStringList kern = leseZeilen1252(pfadKernDat);
    ASSERT_EQ(kern.size(), 4);
    const struct {
        const char *id, *status, *nachname, *vorname, *gebdatum;
    } klienten[] = {{"7", "o", "Müller", "Jürgen", "15.03.1970"},
                    {"8", "a", "Weiß", "Anne", "unbekannt"},
                    {"11", "o", "", "", "unbekannt"},
                    {"10", "a", "Groß", "Zoë", "unbekannt"}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(getFeld(kern[i], KernFeld::kernID), klienten[i].id);
        EXPECT_EQ(getFeld(kern[i], KernFeld::betrao), klienten[i].status) << i;
        EXPECT_EQ(getFeld(kern[i], KernFeld::nachname), u(klienten[i].nachname));
        EXPECT_EQ(getFeld(kern[i], KernFeld::vorname), u(klienten[i].vorname));
        EXPECT_EQ(getFeld(kern[i], KernFeld::gebdatum), klienten[i].gebdatum);
    }
    EXPECT_EQ(getFeld(kern[0], KernFeld::geschlecht), u("männlich"));

    // The episode given twice is there once; marks of the import.
    const QStringList betr = leseZeilen1252(pfadBetrDat);
    ASSERT_EQ(betr.size(), 5);
    ASSERT_EQ(leseZeilen1252(pfadDiagDat).size(), 5);
    const struct {
        const char *kern, *betr, *beginn, *ende, *nation;
    } betreuungen[] = {{"7", "1", "01.03.2007", "30.06.2007", "Deutschland"},
                       {"7", "2", "01.02.2008", "offen", "Deutschland"},
                       {"8", "1", "05.05.2008", "31.12.2008", "keine Angaben"},
                       {"11", "1", "01.01.2008", "offen", "keine Angaben"},
                       {"10", "3", "01.01.2008", "01.02.2008", "keine Angaben"}};
    for (int i = 0; i < 5; ++i) {
        const QString &b = betr[i];
        EXPECT_EQ(zaehleFelder(b), 192);
        EXPECT_EQ(QStringList({getFeld(b, 1), getFeld(b, 2), getFeld(b, 3), getFeld(b, 4), getFeld(b, 9)}),
                  QStringList({betreuungen[i].kern, betreuungen[i].betr, betreuungen[i].beginn, betreuungen[i].ende,
                               betreuungen[i].nation}))
            << i;
        EXPECT_EQ(getFeld(b, 6), "Eigene Problematik");
        EXPECT_EQ(getFeld(b, 192), "Importierter Datensatz");
    }
    EXPECT_EQ(leseZeilen1252(pfadImportDatenListe),
              QStringList({"kernID\tbetrID\tNachname\tVorname", u("7\t1\tMüller\tJürgen"), u("7\t2\tMüller\tJürgen"),
                           u("8\t1\tWeiß\tAnne"), "11\t1\t\t", u("10\t3\tGroß\tZoë")}));
    // Only the scratch files went.
    EXPECT_EQ(QDir(scratch()).entryList(QDir::Files), QStringList({"fremd.txt"}));
}

// A KDS export of an imported year shows no error for any column.
TEST_F(Importlauf, ExportDerImportiertenDaten)
{
    ASSERT_EQ(lauf().fehler, "");
    for (int jahr : {2007, 2008}) {
        const Exportergebnis e = exportiere(jahr);
        EXPECT_EQ(e.ergebnis, Dateiergebnis::Ok);
        EXPECT_EQ(e.anzahlExportiert, jahr == 2007 ? 1 : 4);
        EXPECT_TRUE(e.meldungen.isEmpty()) << e.meldungen.join('\n').toStdString();
        EXPECT_TRUE(meldungstest::gezeigt().isEmpty()) << meldungstest::texte().join('\n').toStdString();
    }
}

// A failure in any step leaves Daten byte-identical, names the file and the step, and
// deletes the scratch files.
TEST_F(Importlauf, FehlerLassenDatenUnveraendert)
{
    const QList<QByteArray> vorher = daten();
    const struct {
        const char *fall;
        std::function<void()> vorbereiten;
        const char *schritt, *datei;
    } faelle[] = {
        {"Betreuungsdatei fehlt", [&] { QFile::remove(betrAlt); }, "erstelle Varnel-Export", "betreuungenDat.txt"},
        {"Anweisungsdatei fehlt", [&] { QFile::remove(pfad("eDiagAnweisung.txt")); }, "aus Varnel-Export altKDS schreiben",
         "eDiagAnweisung.txt"},
        {"Geburtsdatum", [&] { schreibeZeilen1252(kernAlt, {altdaten::klient("7", "A", "B", "1970")}); },
         "erstelle Varnel-Export", "kernDat.txt, Zeile 1: Das Geburtsdatum"},
        {"Schlüssel doppelt",
         [&] {
             schreibeZeilen1252(betrAlt, {altdaten::betreuung("7", "1", "01.03.2007", "OFFEN"),
                                          altdaten::betreuung("7", "1", "01.03.2007", "30.06.2007")});
         },
         "Konvertierung KDS-DB in Nordax-DB", "7"},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.fall);
        f.vorbereiten();
        const Importergebnis e = lauf();
        EXPECT_TRUE(e.fehler.startsWith(u("Import, Schritt \"") + u(f.schritt))) << e.fehler.toStdString();
        EXPECT_TRUE(e.fehler.contains(u(f.datei))) << e.fehler.toStdString();
        EXPECT_FALSE(e.unfertig);
        EXPECT_EQ(daten(), vorher);
        EXPECT_FALSE(QDir(scratch()).exists());
        SetUp(); // the fixture again
    }
}

// A full disk while the scratch files are written: the message names the cause and the
// program directory, not a scratch file the user never saw (and that is gone).
TEST_F(Importlauf, VolleFestplatte)
{
    const QList<QByteArray> vorher = daten();
    const struct {
        rlim_t grenze;
        const char *schritt;
    } faelle[] = {{100, "erstelle Varnel-Export"}, {3000, "Konvertierung KDS-DB in Nordax-DB"}};
    for (const auto &f : faelle) {
        Importergebnis e;
        {
            Dateigrenze g(f.grenze);
            e = lauf();
        }
        EXPECT_EQ(e.fehler, u("Import, Schritt \"") + u(f.schritt)
                                + u("\": Die Zwischenergebnisse des Imports im Programmverzeichnis ")
                                + QDir::toNativeSeparators(programmVerzeichnis)
                                + u(" konnten nicht geschrieben werden. ") + fehlerUrsache(EFBIG));
        EXPECT_EQ(daten(), vorher);
        EXPECT_FALSE(QDir(scratch()).exists());
    }
}

// A value that cannot go into its line, or that the import cannot read, stops the run before
// Daten changes; the message names the user's file and the line as it stands there (the
// fixture's files hold a blank line, counted).
TEST_F(Importlauf, UnbrauchbareWerteNennenDateiUndZeile)
{
    using altdaten::betreuung;
    using altdaten::klient;
    const QList<QByteArray> vorher = daten();
    const struct {
        const char *fall;
        bool kernDatei; // the line is in the client file, else in the episode file
        int zeile;
        QString neu;
        const char *meldung;
    } faelle[] = {
        {"Komma im Ende", false, 7, betreuung("10", "3", "01.01.2008", "31,12,2010"),
         "Der Wert \"31,12,2010\" enthält ein Komma."},
        {"Komma in der Nummer", false, 7, betreuung("10", "3,5", "01.01.2008", "01.02.2008"),
         "Der Wert \"3,5\" enthält ein Komma."},
        {"Komma im Beginn", false, 3, betreuung("8", "1", "01,02,2010", "31.12.2010"),
         "Das Beginndatum \"01,02,2010\" ist kein Datum."},
        {"Semikolon im Ende", false, 7, betreuung("10", "3", "01.01.2008", "31;12;2010"),
         "Der Wert \"31;12;2010\" enthält ein Semikolon."},
        {"Semikolon in der Nummer", false, 6, betreuung("11", "1;2", "01.01.2008", "OFFEN"),
         "Der Wert \"1;2\" enthält ein Semikolon."},
        {"Zeilenumbruch im Namen", true, 5, klient("10", "Gr\roß", "Zoë", "UNBEKANNT"),
         "Der Wert \"Gr¶oß\" in Feld 2 enthält einen Zeilenumbruch."},
        {"Zeilenumbruch in der Betreuung", false, 7, betreuung("10", "3", "01.01.2008", "01.02.2008", {{60, "a\rb"}}),
         "Der Wert \"a¶b\" in Feld 60 enthält einen Zeilenumbruch."},
        {"Beginn leer, Geburtsdatum unbekannt", false, 3, betreuung("8", "1", "", "31.12.2008"),
         "Das Beginndatum \"\" ist kein Datum."},
        {"Beginn unlesbar, ohne Klientenzeile", false, 6, betreuung("11", "1", "2010-01-01", "OFFEN"),
         "Das Beginndatum \"2010-01-01\" ist kein Datum."},
        {"Beginn unlesbar, Geburtsdatum bekannt", false, 1, betreuung("7", "1", "2010-01-01", "OFFEN"),
         "Das Beginndatum \"2010-01-01\" ist kein Datum."},
        {"Klientennummer keine Zahl", false, 7, betreuung("10a", "3", "01.01.2008", "01.02.2008"),
         "Die Klientennummer \"10a\" ist keine Zahl."},
        {"Betreuungsnummer keine Zahl", false, 7, betreuung("10", "x2", "01.01.2008", "01.02.2008"),
         "Die Betreuungsnummer \"x2\" ist keine Zahl."},
        {"Klienten-ID der Identität keine Zahl", true, 4, klient("x9", "Ohne", "Betreuung", "01.01.1980"),
         "Die Klienten-ID \"x9\" ist keine Zahl."},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.fall);
        const QString datei = f.kernDatei ? kernAlt : betrAlt;
        ersetzeZeile(datei, f.zeile, f.neu);
        const Importergebnis e = lauf();
        const QString erwartet = "Datei " + QDir::toNativeSeparators(datei) + ", Zeile " + QString::number(f.zeile)
                                 + ": " + u(f.meldung);
        EXPECT_TRUE(e.fehler.endsWith(erwartet)) << e.fehler.toStdString() << "\n" << erwartet.toStdString();
        EXPECT_TRUE(meldungstest::gezeigt().isEmpty()) << meldungstest::texte().join('\n').toStdString();
        EXPECT_EQ(daten(), vorher);
        EXPECT_FALSE(QDir(scratch()).exists());
        SetUp(); // the fixture again
    }
}

// Dates with a two-digit year are stored with four: a restart's repairs leave them alone
// and the episode stays in its year's export.
TEST_F(Importlauf, ZweistelligeJahreUeberstehenDenNeustart)
{
    using altdaten::betreuung;
    ersetzeZeile(kernAlt, 1, altdaten::klient("7", u("Müller"), u("Jürgen"), "15.03.70", u("Männlich")));
    ersetzeZeile(betrAlt, 1, betreuung("7", "1", "01.02.12", "30.06.12", {{13, "1"}}));
    ASSERT_EQ(lauf().fehler, "");
    const QStringList kern = leseZeilen1252(pfadKernDat);
    EXPECT_EQ(getFeld(kern.value(0), KernFeld::gebdatum), "15.03.1970");
    const QString betr = leseZeilen1252(pfadBetrDat).value(0);
    EXPECT_EQ(QStringList({getFeld(betr, 3), getFeld(betr, 4)}), QStringList({"01.02.2012", "30.06.2012"}));

    // The start-up repairs, as the next start runs them.
    const QList<QByteArray> importiert = daten();
    bereinigeDatum();
    bereinigeBetrOA();
    EXPECT_EQ(daten(), importiert);
    EXPECT_TRUE(meldungstest::gezeigt().isEmpty()) << meldungstest::texte().join('\n').toStdString();
    const Exportergebnis e = exportiere(2012);
    EXPECT_EQ(e.ergebnis, Dateiergebnis::Ok);
    EXPECT_TRUE(e.meldungen.isEmpty()) << e.meldungen.join('\n').toStdString();
    // Beside the two episodes open since 2008.
    EXPECT_EQ(e.anzahlExportiert, 3);
    QStringList schluessel;
    for (const QString &z : leseZeilen1252(pfad("Kern.txt")))
        schluessel << z.section(';', 1, 2);
    EXPECT_TRUE(schluessel.contains("7;1")) << schluessel.join(' ').toStdString();
}

// Names pass through every step byte for byte, also a character outside Latin-1 and a byte
// that Windows-1252 leaves undefined.
TEST_F(Importlauf, NamenBleibenByteGenau)
{
    const QString name = u("€uro") + QChar(0x81);
    ersetzeZeile(kernAlt, 1, altdaten::klient("7", name, u("Jürgen"), "15.03.1970", u("Männlich")));
    ASSERT_EQ(lauf().fehler, "");
    EXPECT_TRUE(leseBytes(pfadKernDat).contains("\xB7\x80uro\x81\xB7J\xFCrgen\xB7"));
    EXPECT_TRUE(leseBytes(pfadImportDatenListe).contains("7\t1\t\x80uro\x81\tJ\xFCrgen\r\n"));
}

// The scratch files hold every imported record: the folder and the files are private during
// the whole run, whatever the umask, also when a folder of the name is left over.
TEST_F(Importlauf, ScratchOrdnerUndDateienSindPrivat)
{
    ASSERT_TRUE(QDir().mkdir(scratch()));
    ::chmod(QFile::encodeName(scratch()).constData(), 0755);
    schreibeBytes(QDir(scratch()).filePath("fremd.txt"), "bleibt");
    Umaske maske(022);
    QSet<QString> gesehen;
    const Importergebnis e = starteImport(kernAlt, betrAlt, [&](const QString &, int) {
        EXPECT_EQ(modus(scratch()), 0700);
        for (const QString &n : SCRATCH_DATEIEN) {
            const QString p = QDir(scratch()).filePath(n);
            if (QFileInfo::exists(p)) {
                gesehen.insert(n);
                EXPECT_EQ(modus(p), 0600) << n.toStdString();
            }
        }
    });
    ASSERT_EQ(e.fehler, "");
    EXPECT_EQ(gesehen.size(), 10); // all but the rewrite's own scratch file, which is renamed at once
    EXPECT_EQ(QDir(scratch()).entryList(QDir::Files), QStringList{"fremd.txt"});
}

// A run killed before its list file took its name leaves the staged list (client names) in
// the program directory: the next start removes it, a link by its name too (not what it
// points to), and nothing else: not a folder by that name, not a name that merely resembles it.
TEST_F(Importlauf, GestufteListeEinesAbgebrochenenLaufs)
{
    const QString gestuft = pfadImportDatenListe + ".pelnodra-neu";
    const QString ziel = pfad("ziel.txt");
    const QStringList aehnliche = {pfadImportDatenListe, gestuft + ".x", pfadImportDatenListe + ".pelnodra-alt",
                                   pfad("ImportDatenListe.txt.pelnodra-neu"), pfad("importDatenListe.pelnodra-neu")};
    const struct {
        const char *fall;
        std::function<void()> lege;
        bool bleibt;
    } faelle[] = {
        {"Datei", [&] { schreibeBytes(gestuft, "7\t1\tMüller\tJürgen\r\n"); }, false},
        {"Verknüpfung", [&] { QFile::link(ziel, gestuft); }, false},
        {"Ordner", [&] { QDir().mkpath(gestuft + "/innen"); }, true},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.fall);
        schreibeBytes(ziel, "fremd");
        for (const QString &p : aehnliche)
            schreibeBytes(p, "bleibt");
        f.lege();
        raeumeImportAuf(verzeichnis());
        EXPECT_EQ(QFileInfo(gestuft).exists() || QFileInfo(gestuft).isSymLink(), f.bleibt);
        EXPECT_EQ(leseBytes(ziel), "fremd");
        for (const QString &p : aehnliche)
            EXPECT_EQ(leseBytes(p), "bleibt") << p.toStdString();
        QDir(gestuft).removeRecursively();
    }
}

// What a run that was killed leaves: the scratch files go at the next start (or import), by
// their own names and without following a link; the folder goes when it is empty then.
TEST_F(Importlauf, ResteEinesAbgebrochenenLaufs)
{
    const QString draussen = pfad("draussen");
    QDir().mkpath(draussen);
    const QString ziel = QDir(draussen).filePath("kernExp.txt");
    const auto legeResteAn = [&] {
        QDir().mkdir(scratch());
        for (const QString &n : SCRATCH_DATEIEN)
            schreibeBytes(QDir(scratch()).filePath(n), "Gesundheitsdaten");
        schreibeBytes(ziel, "fremd");
    };
    const struct {
        const char *fall;
        std::function<void()> dazu;
        QStringList bleibt; // what the folder holds afterwards; empty: the folder is gone
    } faelle[] = {
        {"only scratch files", [] {}, {}},
        {"a file of someone else's", [&] { schreibeBytes(QDir(scratch()).filePath("fremd.txt"), "x"); }, {"fremd.txt"}},
        {"a link by a scratch file's name",
         [&] {
             QFile::remove(QDir(scratch()).filePath("KernDat.txt"));
             QFile::link(ziel, QDir(scratch()).filePath("KernDat.txt"));
         },
         {}},
        {"a folder by a scratch file's name",
         [&] {
             QFile::remove(QDir(scratch()).filePath("BetrDat.txt"));
             QDir().mkpath(QDir(scratch()).filePath("BetrDat.txt/innen"));
         },
         {"BetrDat.txt"}},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.fall);
        legeResteAn();
        f.dazu();
        raeumeImportAuf(verzeichnis());
        if (f.bleibt.isEmpty())
            EXPECT_FALSE(QFileInfo::exists(scratch()));
        else
            EXPECT_EQ(QDir(scratch()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), f.bleibt);
        EXPECT_EQ(leseBytes(ziel), "fremd");
        QDir(scratch()).removeRecursively();
    }

    // A folder of the name that is a link: nothing in it goes, and an import refuses it.
    ASSERT_TRUE(QFile::link(draussen, scratch()));
    raeumeImportAuf(verzeichnis());
    EXPECT_EQ(leseBytes(ziel), "fremd");
    EXPECT_TRUE(QFileInfo(scratch()).isSymLink());
    const QList<QByteArray> vorher = daten();
    const Importergebnis e = lauf();
    EXPECT_TRUE(e.fehler.contains("konnte nicht angelegt werden")) << e.fehler.toStdString();
    EXPECT_EQ(leseBytes(ziel), "fremd");
    EXPECT_EQ(QDir(draussen).entryList(QDir::Files), QStringList{"kernExp.txt"});
    EXPECT_EQ(daten(), vorher);
}
