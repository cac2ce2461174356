/*
 * Tests varnelZuExport, which reads the old client and episode files and writes kernExp,
 * betreuungenExp and extraExp. Each case writes the inputs in Windows-1252 through lauf and runs
 * the step. It then reads the outputs back or checks the returned error text, which is empty on
 * success. The cases cover how client fields are split between the two client outputs, the age
 * appended to each episode line, and two-digit years. They also cover errors, each reported with a
 * line number that ends the run.
 */
#include "Altdaten.h"
#include "Testumgebung.h"

#include <QDir>

#include "core/Meldung.h"
#include "import/Schritt1.h"

using namespace altdaten;

namespace {
QString u(const char *t) { return QString::fromUtf8(t); }

class Schritt1 : public Testumgebung {
protected:
    QString pfad(const QString &name) const { return QDir(verzeichnis()).filePath(name); }
    // The input files lie in the subfolder "alt" of the test directory.
    QString kernAlt = pfad("alt/kernDat.txt"), betrAlt = pfad("alt/betreuungenDat.txt");
    QString kernExp = pfad("kernExp.txt"), betrExp = pfad("betreuungenExp.txt"), extraExp = pfad("extraExp.txt");

    QString lauf(const QStringList &kern, const QStringList &betr)
    {
        schreibeZeilen1252(kernAlt, kern);
        schreibeZeilen1252(betrAlt, betr);
        return varnelZuExport(kernAlt, betrAlt, kernExp, betrExp, extraExp);
    }
    // The age text added to each episode line.
    QStringList alter()
    {
        QStringList a;
        for (const QString &z : leseZeilen1252(betrExp))
            a << z.section(TRENNER, -1);
        return a;
    }
};
} // namespace

TEST_F(Schritt1, KlientenzeilenUndIdentitaet)
{
    // The extra fields after the client layout do not reach either output.
    const QString langeZeile = klient("7", u("Müller"), u("Jürgen"), "15.03.1970") + TRENNER + "Rest" + TRENNER + "mehr";
    ASSERT_EQ(lauf({langeZeile, "", "   ", klient("8", "Roth", "Eva", "Unbekannt", u("Männlich"), "Sonstige")}, {}), "");
    // kernExp keeps the id, the birth year, gender and nationality only; "Unbekannt" is written as
    // "unbekannt", and blank or space-only lines give no output.
    EXPECT_EQ(leseZeilen1252(kernExp),
              QStringList({ds({"7", "", "", "", "", "", "1970", "Weiblich", "Deutsche(r)"}),
                           ds({"8", "", "", "", "", "", "unbekannt", u("Männlich"), "Sonstige"})}));
    // extraExp carries names, address and the full birth date, plus one empty last field.
    EXPECT_EQ(leseZeilen1252(extraExp),
              QStringList({ds({"7", u("Müller"), u("Jürgen"), "Hauptstr. 1", "12345", u("Köln"), "15.03.1970",
                               "Weiblich", "Deutsche(r)", ""}),
                           ds({"8", "Roth", "Eva", "Hauptstr. 1", "12345", u("Köln"), "unbekannt", u("Männlich"),
                               "Sonstige", ""})}));
    EXPECT_TRUE(meldungstest::gezeigt().isEmpty());
}

TEST_F(Schritt1, AlterBeiBeginn)
{
    const QString kern = klient("7", "A", "B", "15.03.1970");
    const struct {
        const char *beginn, *alter;
    } faelle[] = {{"14.03.2000", "29"}, {"15.03.2000", "29"}, {"16.03.2000", "30"},
                  {"15.03.1970", "99"}, {"17.03.1970", "00"}, {"1.4.2005", "35"}};
    QStringList betr;
    for (const auto &f : faelle)
        betr << betreuung("7", "1", f.beginn, "");
    ASSERT_EQ(lauf({kern}, betr), "");
    QStringList erwartet;
    for (const auto &f : faelle)
        erwartet << f.alter;
    EXPECT_EQ(alter(), erwartet);
}

// The episode line passes whole; the first client line of an id counts; "unbekannt" in any
// case; a missing client line and blank lines end nothing.
TEST_F(Schritt1, Betreuungszeilen)
{
    // The end date "OFFEN" in capitals is accepted, and the extra field after the layout is kept
    // in the copied line.
    const QString lang = betreuung("7", "1", "02.06.2000", "OFFEN", {{151, "Ende"}}) + TRENNER + "x";
    ASSERT_EQ(lauf({klient("7", "A", "B", "01.01.1980"), klient("7", "C", "D", "01.01.1990"),
                    klient("9", "E", "F", "UNBEKANNT")},
                   {lang, "", betreuung("9", "1", "01.02.2003", ""), betreuung("5", "1", "2.3.2004", "")}),
              "");
    const QStringList zeilen = leseZeilen1252(betrExp);
    // The blank episode line is dropped, leaving 3 lines.
    ASSERT_EQ(zeilen.size(), 3);
    // Age 20 comes from the first client line of id 7 (born 1980, begin 2000); the second line
    // would give 10.
    EXPECT_EQ(zeilen[0], lang + TRENNER + "20");
    // "UNBEKANNT" gives "unbekannt"; id 5 has no client line and gets an empty age.
    EXPECT_EQ(alter(), QStringList({"20", "unbekannt", ""}));
}

// A date read with a two-digit year goes on with its four digits, in the century it was read
// in; other dates and texts stay as they stand.
TEST_F(Schritt1, ZweistelligeJahreWerdenVierstellig)
{
    ASSERT_EQ(lauf({klient("7", "A", "B", "15.03.70"), klient("8", "C", "D", "1.2.05")},
                   {betreuung("7", "1", "01.02.12", "31.12.12"), betreuung("8", "1", "1.4.2005", "OFFEN")}),
              "");
    const QStringList extra = leseZeilen1252(extraExp);
    // "15.03.70" becomes "15.03.1970", and "1.2.05" becomes zero-padded "01.02.2005".
    EXPECT_EQ(extra.value(0).section(TRENNER, 6, 6), "15.03.1970");
    EXPECT_EQ(extra.value(1).section(TRENNER, 6, 6), "01.02.2005");
    EXPECT_EQ(leseZeilen1252(kernExp).value(0).section(TRENNER, 6, 6), "1970");
    const QStringList betr = leseZeilen1252(betrExp);
    ASSERT_EQ(betr.size(), 2);
    // Begin 01.02.2012 falls before the 15.03 birthday, so the age is 2012 - 1970 - 1 = 41.
    EXPECT_EQ(betr[0], betreuung("7", "1", "01.02.2012", "31.12.2012") + TRENNER + "41");
    EXPECT_EQ(betr[1], betreuung("8", "1", "1.4.2005", "OFFEN") + TRENNER + "00");
}

TEST_F(Schritt1, FehlerBeendenDenLauf)
{
    const QString kern = klient("7", "A", "B", "01.01.1980");
    struct Fall {
        QStringList kern, betr;
        QString erwartet;
    };
    // Line numbers count blank lines too, as "Zeile 3" in the first case shows. A short line
    // reports its missing birth date as empty, and a line break is shown as ¶ with its field
    // number.
    const Fall faelle[] = {
        {{kern, "", klient("8", "A", "B", "31.02.1980")}, {}, "Zeile 3: Das Geburtsdatum \"31.02.1980\" ist kein Datum."},
        {{QStringList{"8", "Kurz"}.join(TRENNER)}, {}, "Zeile 1: Das Geburtsdatum \"\" ist kein Datum."},
        {{kern}, {betreuung("7", "1", "01.01.2000", ""), betreuung("7", "2", "2000-01-01", "")},
         "Zeile 2: Das Beginndatum \"2000-01-01\" ist kein Datum."},
        // A begin is needed whatever the birth date says, also without a client line.
        {{klient("8", "A", "B", "unbekannt")}, {"", betreuung("8", "1", "", "")},
         "Zeile 2: Das Beginndatum \"\" ist kein Datum."},
        {{kern}, {betreuung("5", "1", "2010-01-01", "")}, "Zeile 1: Das Beginndatum \"2010-01-01\" ist kein Datum."},
        // A line break in a value that a scratch line would carry.
        {{kern, klient("8", "A\rB", "C", "unbekannt")}, {},
         "Zeile 2: Der Wert \"A\u00B6B\" in Feld 2 enthält einen Zeilenumbruch."},
        {{kern}, {betreuung("7", "1", "01.01.2000", "", {{40, "x\ry"}})},
         "Zeile 1: Der Wert \"x\u00B6y\" in Feld 40 enthält einen Zeilenumbruch."},
    };
    for (const Fall &f : faelle) {
        const QString fehler = lauf(f.kern, f.betr);
        // Every error starts with the step's name.
        EXPECT_TRUE(fehler.startsWith(u("Import, Schritt \"erstelle Varnel-Export\": Datei "))) << fehler.toStdString();
        EXPECT_TRUE(fehler.endsWith(f.erwartet)) << fehler.toStdString() << "\n" << f.erwartet.toStdString();
    }
    // A chosen file that cannot be read, a scratch file that cannot be written.
    QFile::remove(betrAlt);
    // A missing input file is named by its native path in the error.
    EXPECT_TRUE(varnelZuExport(kernAlt, betrAlt, kernExp, betrExp, extraExp).contains(QDir::toNativeSeparators(betrAlt)));
    schreibeZeilen1252(betrAlt, {});
    const QString fehlt = pfad("fehlt/kernExp.txt");
    // Writing into the missing folder "fehlt" fails and the error names that path.
    EXPECT_TRUE(varnelZuExport(kernAlt, betrAlt, fehlt, betrExp, extraExp).contains(fehlt));
}
