#include "Importtest.h"

#include "core/Dateigrenze.h"
#include "core/Meldung.h"
#include "core/moFelder.h"
#include "export/Exportlauf.h"
#include "import/Importlauf.h"

namespace {
QString u(const char *t) { return QString::fromUtf8(t); }

class Importlauf : public Importtest {
protected:
    QStringList status;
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
        Exportauftrag a;
        a.jahr = jahr;
        a.pfadKernDat = pfadKernDat;
        a.pfadBetrDat = pfadBetrDat;
        a.pfadDiagDat = pfadDiagDat;
        a.pfadKern = pfad("Kern.txt");
        a.pfadDiag = pfad("Diagnose.txt");
        const Exportergebnis e = erstelleExport(a);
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

// A full disk while the scratch files or the staged data files are written.
TEST_F(Importlauf, VolleFestplatte)
{
    const QList<QByteArray> vorher = daten();
    for (rlim_t grenze : {rlim_t(100), rlim_t(3000)}) {
        Importergebnis e;
        {
            Dateigrenze g(grenze);
            e = lauf();
        }
        EXPECT_TRUE(e.fehler.contains("konnte nicht geschrieben werden")) << e.fehler.toStdString();
        EXPECT_EQ(daten(), vorher);
        EXPECT_FALSE(QDir(scratch()).exists());
    }
}
