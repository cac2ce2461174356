/*
 * Exercises the two repairs run on the data files: bereinigeDatum widens one- and two-digit years,
 * and bereinigeBetrOA rewrites client statuses. Test data comes from kernZeile and betrZeile
 * through the Testumgebung fixture, or as raw bytes. The checks compare bytes, lines and
 * modification times to see which file was rewritten, and read the shown messages through
 * meldungstest. The repairs run in either order, and each must leave every byte it does not change
 * as it was.
 */
#include "Testumgebung.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include "core/Meldung.h"
#include "core/Zeichen.h"
#include "core/moBereinigeBetrOA.h"
#include "core/moBereinigeDatum.h"
#include "core/moMain.h"

namespace {
// Builds an 11-field client line with the id in field 1, the status in field 2 and the birth date
// in field 9; the other fields hold fixed filler.
QString kernZeile(const QString &id, const QString &status, const QString &geb)
{
    return QStringList{"", id, status, "Name", "Vorname", "", "", "", "keine Angaben", geb, ""}.join(TRENNER);
}

// Builds an episode line whose first four fields are client id, episode id, begin and end, padded
// with "k.A." to 192 fields. The "zu kurze Zeilen" case shows that much shorter lines are passed
// over by the date repair.
QString betrZeile(const QString &kernID, const QString &betrID, const QString &beginn, const QString &ende)
{
    QStringList felder{kernID, betrID, beginn, ende};
    while (felder.size() < 192)
        felder << QStringLiteral("k.A.");
    return felder.join(TRENNER);
}

// A fixed time in the past, in UTC, so the comparison does not depend on the local time zone.
const QDateTime ALT(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);

// Backdates the file so that any rewrite shows in its modification time.
void markiereAlt(const QString &pfad)
{
    // setFileTime needs an open file, hence the ReadWrite open. A failed ASSERT returns only from
    // this helper, and the caller goes on.
    QFile f(pfad);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(ALT, QFileDevice::FileModificationTime));
}

bool istUnberuehrt(const QString &pfad)
{
    // A rewrite sets the modification time to the present, so only a file left unwritten since
    // markiereAlt still shows ALT.
    return QFileInfo(pfad).lastModified() == ALT;
}

// The texts of the date repair's messages, each checked for its form: OK, no icon, no caption.
QStringList fehlerMeldungen()
{
    // Each shown message is checked for its form while its text is collected.
    QStringList texte;
    for (const Meldung &m : meldungstest::gezeigt()) {
        EXPECT_EQ(m.knoepfe, Knoepfe::OK);
        EXPECT_EQ(m.symbol, Symbol::Keins);
        EXPECT_FALSE(m.titel.has_value());
        texte.append(m.text);
    }
    return texte;
}

QString ohnePunkt(const QString &zeilen)
{
    // Expected text of the date message: a "Fehler" line, the heading for dates without ".", then
    // the given lines, all joined by CR.
    return "Fehler\rDiese Datumsangaben haben keinen Punkt und bleiben, wie sie sind:\r" + zeilen;
}

void erwarteKritischeMeldung(const char *datei)
{
    // Exactly one message must have been shown, marked critical and naming the given file.
    ASSERT_EQ(meldungstest::gezeigt().size(), 1);
    EXPECT_EQ(meldungstest::gezeigt()[0].symbol, Symbol::Kritisch);
    EXPECT_TRUE(meldungstest::gezeigt()[0].text.contains(QLatin1String(datei)));
}
}

class Reparaturen : public Testumgebung {};

TEST_F(Reparaturen, JahrErweitern)
{
    // laengeJahrTeil counts the characters after the final ".", or the whole text when there is
    // none: "unbekannt" gives 9 and "1.1." gives 0. erweitereJahr widens only one or two ASCII
    // digits. 00 to 08 become 20xx and 09 to 99 become 19xx, so "08" gives 2008 and "09" gives
    // 1909. A single digit counts like its padded form, so "5" becomes 2005. The Unicode digit
    // U+0665 is left as it stands.
    const struct { const char *datum; int laenge; const char *erwartet; } faelle[] = {
        {"3.4.05", 2, "3.4.2005"},
        {"3.4.85", 2, "3.4.1985"},
        {"3.4.00", 2, "3.4.2000"},
        {"3.4.08", 2, "3.4.2008"},
        {"3.4.09", 2, "3.4.1909"},
        {"1.1.5", 1, "1.1.2005"},
        {"1.1.9", 1, "1.1.1909"},
        // A year part that is not one or two digits would become a wrong date.
        {"1.1.ab", 2, "1.1.ab"},
        {"3.4. 5", 2, "3.4. 5"},
        {"3.4.5x", 2, "3.4.5x"},
        {"3.4.5 ", 2, "3.4.5 "},
        {"3.4.\u0665", 1, "3.4.\u0665"},
        {"03.04.1985", 4, "03.04.1985"},
        {"unbekannt", 9, "unbekannt"},
        {"1.1.", 0, "1.1."},
        {"85", 2, "85"},
        {"", 0, ""},
    };
    for (const auto &f : faelle) {
        const QString datum = QString::fromUtf8(f.datum);
        EXPECT_EQ(laengeJahrTeil(datum), f.laenge) << f.datum;
        EXPECT_EQ(erweitereJahr(datum), QString::fromUtf8(f.erwartet)) << f.datum;
    }
    EXPECT_TRUE(meldungstest::gezeigt().isEmpty()); // the repair reports, once per start
}

// Hand-made files as the legacy program wrote them: both repairs change exactly the short
// years and the wrong statuses, every other byte comes back as it was.
TEST_F(Reparaturen, AltdatenBytegenauZurueck)
{
    // legeDatenAn prepares the data directory, and the two text files are then overwritten with
    // stored fixture bytes.
    legeDatenAn();
    schreibeBytes(pfadKernDat, leseBytes(testdatei("altdaten/kernDat.txt")));
    schreibeBytes(pfadBetrDat, leseBytes(testdatei("altdaten/betrDat.txt")));

    // Both repairs run, the date repair first.
    bereinigeDatum();
    bereinigeBetrOA();

    EXPECT_EQ(leseBytes(pfadKernDat), leseBytes(testdatei("altdaten/kernDat.erwartet.txt")));
    EXPECT_EQ(leseBytes(pfadBetrDat), leseBytes(testdatei("altdaten/betrDat.erwartet.txt")));
    const QString kern = QDir::toNativeSeparators(pfadKernDat);
    // In these files only client 8's birth date "85" lacks a ".", so one message names the client
    // file by native path and that client.
    EXPECT_EQ(fehlerMeldungen(), QStringList{ohnePunkt(kern + ": Klient 8")}); // the birth date "85"
    // Only the three data files and their .bak files may remain, so no staged or journal file is
    // left behind.
    EXPECT_EQ(QDir(pfadDaten).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"betrDat.bak", "betrDat.txt", "diagDat.bak", "diagDat.txt", "kernDat.bak", "kernDat.txt"}));
    // The test directory itself must hold only the .ini file, so nothing was written beside Daten.
    EXPECT_EQ(QDir(verzeichnis()).entryList(QDir::Files | QDir::Hidden), QStringList{"Pelnodra.ini"});
}

TEST_F(Reparaturen, DatumSchreibtNurDateienMitKurzemJahr)
{
    // Each pair differs only in a two-digit versus a four-digit year.
    const QString kurzK = kernZeile("1", "", "3.4.05"), langK = kernZeile("1", "", "3.4.2005");
    const QString kurzB = betrZeile("1", "1", "1.2.07", "offen"), langB = betrZeile("1", "1", "1.2.2007", "offen");
    // kernNeu and betrNeu say which file must be rewritten. An empty client file, or one whose
    // first line is empty, stops the repair before either file is written, even though the episode
    // file holds a short year.
    const struct { const char *name; QStringList kern, betr; bool kernNeu, betrNeu; } faelle[] = {
        {"leere Kerndatei", {}, {kurzB}, false, false},
        {"erste Zeile leer", {"", kurzK}, {kurzB}, false, false},
        {"nur Betreuungen", {langK}, {kurzB}, false, true},
        {"nur Klienten", {kurzK}, {langB}, true, false},
        {"keine kurzen Jahre", {langK, kernZeile("2", "", "unbekannt")}, {langB}, false, false},
        {"Datum ohne Punkt", {kernZeile("1", "", "85")}, {betrZeile("1", "1", "", "offen")}, false, false},
        {"zu kurze Zeilen", {langK, "", "·1·"}, {langB, "1·1"}, false, false},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.name);
        // The fixture is shared by all cases, so messages are cleared and files laid out anew for
        // each one.
        meldungstest::leere();
        legeDatenAn(f.kern, f.betr);
        // Backdated after legeDatenAn has written the files, so any later write by the repair
        // shows.
        markiereAlt(pfadKernDat);
        markiereAlt(pfadBetrDat);

        bereinigeDatum();

        EXPECT_EQ(!istUnberuehrt(pfadKernDat), f.kernNeu);
        EXPECT_EQ(!istUnberuehrt(pfadBetrDat), f.betrNeu);
        // A rewritten file must hold only the widened line.
        if (f.kernNeu) {
            EXPECT_EQ(leseZeilen1252(pfadKernDat), QStringList{langK});
        }
        if (f.betrNeu) {
            EXPECT_EQ(leseZeilen1252(pfadBetrDat), QStringList{langB});
        }
        // Only the case with birth date "85" yields a message.
        EXPECT_EQ(fehlerMeldungen().size(), QLatin1String(f.name) == "Datum ohne Punkt" ? 1 : 0);
    }
}

// Dates without a "." are named together, by file and record, in one message.
TEST_F(Reparaturen, DatenOhnePunktEineMeldungMitDateiUndDatensatz)
{
    QStringList kern;
    // Eleven of the twelve clients have an empty birth date, which counts as a date without ".";
    // only client 3 has a full date.
    for (int id = 1; id <= 12; ++id)
        kern.append(kernZeile(QString::number(id), "", id == 3 ? "3.4.1985" : ""));
    // Episode 1-1 ends in "85", and 2-4 has an empty begin and the end "1". Episode 5-1 holds a
    // short year that must still be widened.
    legeDatenAn(kern, {betrZeile("1", "1", "1.2.2007", "85"), betrZeile("2", "4", "", "1"),
                       betrZeile("5", "1", "1.2.07", "offen")});

    bereinigeDatum();

    const QString k = QDir::toNativeSeparators(pfadKernDat), b = QDir::toNativeSeparators(pfadBetrDat);
    // At most ten records are named per file and the rest are counted: eleven clients show as ten
    // ids and "und 1 weitere". Episode 2-4 is named once, although two of its dates lack a ".".
    EXPECT_EQ(fehlerMeldungen(),
              QStringList{ohnePunkt(k + ": Klient 1, 2, 4, 5, 6, 7, 8, 9, 10, 11 und 1 weitere\r" + b
                                    + ": Betreuung 1-1, 2-4")});
    // No client line has a short year, so the client file keeps its lines. The message does not
    // stop the widening in the episode file.
    EXPECT_EQ(leseZeilen1252(pfadKernDat), kern);
    EXPECT_EQ(leseZeilen1252(pfadBetrDat).last(), betrZeile("5", "1", "1.2.2007", "offen"));
}

// A file the repairs cannot read or write stays as it was; only the date repair reports it.
TEST_F(Reparaturen, LesefehlerLassenKlientenStehen)
{
    // Client 1 has status "o" and client 2 none; both birth dates have short years.
    const QStringList kern{kernZeile("1", "o", "3.4.05"), kernZeile("2", "", "3.4.85")};
    legeDatenAn(kern);
    // Putting a directory in place of the episode file makes it unreadable while its path still
    // exists.
    QFile::remove(pfadBetrDat);
    QDir().mkdir(pfadBetrDat);

    // The status repair leaves the client file as it was and shows no message.
    bereinigeBetrOA();
    EXPECT_EQ(leseZeilen1252(pfadKernDat), kern);
    EXPECT_TRUE(meldungstest::gezeigt().isEmpty());

    bereinigeDatum(); // the client file is repaired all the same
    EXPECT_EQ(leseZeilen1252(pfadKernDat), (QStringList{kernZeile("1", "o", "3.4.2005"), kernZeile("2", "", "3.4.1985")}));
    // The date repair does report the unreadable episode file, in one critical message.
    erwarteKritischeMeldung("betrDat.txt");
}

// A bare CR inside a field, one at the end of a line included, goes back as read: such a
// line is repaired like any other.
TEST_F(Reparaturen, ZeilenMitCRWerdenRepariertUndBehaltenIhreBytes)
{
    legeDatenAn();
    // The first client's name holds a bare CR and its line ends in CR CR LF; the second line's
    // first field is a lone CR.
    schreibeBytes(pfadKernDat, "\xb7" "1\xb7\xb7Na\rme\xb7\xb7\xb7\xb7\xb7\xb7" "1.1.07\xb7memo\r\r\n"
                               "\r\xb7" "2\xb7\xb7Name\xb7\xb7\xb7\xb7\xb7\xb7" "3.4.85\xb7\r\n");
    // Episode 1-1 reads "offen". Episode 2-1 has an end date, a CR inside a field and a CR before
    // its CR LF.
    schreibeBytes(pfadBetrDat, "1\xb7" "1\xb7" "01.01.2001\xb7offen\xb7x\r\n"
                               "2\xb7" "1\xb7" "1.2.07\xb7" "31.12.07\xb7x\ry\xb7z\r\r\n");

    // The status repair sets client 1, whose episode is open, to "o" and client 2, whose episode
    // has ended, to "a". Every CR stays where it was.
    bereinigeBetrOA();
    EXPECT_EQ(leseBytes(pfadKernDat), "\xb7" "1\xb7o\xb7Na\rme\xb7\xb7\xb7\xb7\xb7\xb7" "1.1.07\xb7memo\r\r\n"
                                      "\r\xb7" "2\xb7" "a\xb7Name\xb7\xb7\xb7\xb7\xb7\xb7" "3.4.85\xb7\r\n");

    // The date repair then widens "1.1.07" and "3.4.85" in the client file and both short dates of
    // episode 2-1.
    bereinigeDatum();
    EXPECT_EQ(leseBytes(pfadKernDat), "\xb7" "1\xb7o\xb7Na\rme\xb7\xb7\xb7\xb7\xb7\xb7" "1.1.2007\xb7memo\r\r\n"
                                      "\r\xb7" "2\xb7" "a\xb7Name\xb7\xb7\xb7\xb7\xb7\xb7" "3.4.1985\xb7\r\n");
    EXPECT_EQ(leseBytes(pfadBetrDat), "1\xb7" "1\xb7" "01.01.2001\xb7offen\xb7x\r\n"
                                      "2\xb7" "1\xb7" "1.2.2007\xb7" "31.12.2007\xb7x\ry\xb7z\r\r\n");
    EXPECT_TRUE(meldungstest::gezeigt().isEmpty());
}

// A short year that is not one or two digits stays as stored; its records are named in a
// line of their own, after those of the dates without a ".".
TEST_F(Reparaturen, JahrOhneZiffernBleibtUndWirdGenannt)
{
    // Client 1's year part is a space and a digit, client 2's a digit and a letter, client 3's a
    // proper short year, and client 4's is empty.
    const QStringList kern{kernZeile("1", "", "3.4. 5"), kernZeile("2", "", "3.4.5x"), kernZeile("3", "", "3.4.05"),
                           kernZeile("4", "", "3.4.")};
    // Episode 1-1 has a good short begin and the end "1.3.7x". Episode 2-4 begins "1.2.ab" and
    // ends "85", so it is named under both headings. Episode 2-5 is complete already.
    legeDatenAn(kern, {betrZeile("1", "1", "1.2.07", "1.3.7x"), betrZeile("2", "4", "1.2.ab", "85"),
                       betrZeile("2", "5", "1.2.2007", "offen")});

    bereinigeDatum();

    const QString k = QDir::toNativeSeparators(pfadKernDat), b = QDir::toNativeSeparators(pfadBetrDat);
    // The no-dot line comes first, then the no-year heading with its client and episode lines;
    // within each heading the client file precedes the episode file.
    EXPECT_EQ(fehlerMeldungen(),
              QStringList{ohnePunkt(b + ": Betreuung 2-4\r"
                                    "Diese Datumsangaben haben keine Jahreszahl und bleiben, wie sie sind:\r"
                                    + k + ": Klient 1, 2, 4\r" + b + ": Betreuung 1-1, 2-4")});
    // Only client 3 is widened; the others keep their stored text.
    EXPECT_EQ(leseZeilen1252(pfadKernDat),
              (QStringList{kern[0], kern[1], kernZeile("3", "", "3.4.2005"), kern[3]}));
    // Widening works date by date: 1-1's begin becomes 1.2.2007 while its bad end stays.
    EXPECT_EQ(leseZeilen1252(pfadBetrDat),
              (QStringList{betrZeile("1", "1", "1.2.2007", "1.3.7x"), betrZeile("2", "4", "1.2.ab", "85"),
                           betrZeile("2", "5", "1.2.2007", "offen")}));

    // Alone, they make the message without the other line.
    meldungstest::leere();
    legeDatenAn({kernZeile("1", "", "3.4.5x")});
    bereinigeDatum();
    // k still names the same client file. With no date lacking a ".", the no-year heading follows
    // "Fehler" directly.
    EXPECT_EQ(fehlerMeldungen(), QStringList{"Fehler\rDiese Datumsangaben haben keine Jahreszahl und bleiben, wie sie "
                                             "sind:\r" + k + ": Klient 1"});
}

TEST_F(Reparaturen, StatusLeereDateienBleibenUnberuehrt)
{
    // An empty client file next to an episode file with one line.
    legeDatenAn({}, {betrZeile("1", "1", "01.01.2001", "offen")});
    markiereAlt(pfadKernDat);
    bereinigeBetrOA();
    // The empty client file is neither rewritten nor given content.
    EXPECT_TRUE(istUnberuehrt(pfadKernDat));
    EXPECT_EQ(QFileInfo(pfadKernDat).size(), 0);
}
