#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>

#include "Mappenleser.h"
#include "Testumgebung.h"
#include "core/Faden.h"
#include "core/moMain.h"
#include "spreadsheet/Arbeitsmappe.h"
#include "spreadsheet/Uebertragung.h"

namespace {
QByteArray latin1(const char *text) { return QByteArray(text); }
constexpr char T = char(0xB7); // the separator in Windows-1252

// A zip file with the times of its headers blanked: two files written seconds apart differ
// only there.
QByteArray ohneZeiten(QByteArray d)
{
    const auto zahl = [&d](qsizetype p, int bytes) {
        qsizetype z = 0;
        for (int i = bytes - 1; i >= 0; --i)
            z = z << 8 | static_cast<unsigned char>(d[p + i]);
        return z;
    };
    const qsizetype ende = d.size() - 22;
    qsizetype p = zahl(ende + 16, 4);
    for (qsizetype i = zahl(ende + 10, 2); i > 0; --i) {
        const qsizetype lokal = zahl(p + 42, 4);
        for (int k = 0; k < 4; ++k)
            d[p + 12 + k] = d[lokal + 10 + k] = 0;
        p += 46 + zahl(p + 28, 2) + zahl(p + 30, 2) + zahl(p + 32, 2);
    }
    return d;
}

// Write calls the calling thread has made so far.
qint64 schreibaufrufe()
{
    QFile f(QStringLiteral("/proc/thread-self/io"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &zeile : f.readAll().split('\n'))
        if (zeile.startsWith("syscw:"))
            return zeile.mid(6).trimmed().toLongLong();
    return -1;
}

int anzahlFaeden() { return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()); }
} // namespace

class Arbeitsmappentest : public Testumgebung {
protected:
    QString pfad() const { return QDir(verzeichnis()).filePath(QStringLiteral("t.xlsx")); }
    // One sheet "A" with the rows of daten from row ab; gestalte sets it up before writing.
    Mappenleser schreibe(const QByteArray &daten, const std::function<void(Arbeitsblatt &)> &gestalte = {},
                         int ab = 1)
    {
        Arbeitsmappe mappe(pfad(), {QStringLiteral("A")});
        Arbeitsblatt *a = mappe.blatt(QStringLiteral("A"));
        a->setzeZeilen(ab, textImport(daten));
        if (gestalte)
            gestalte(*a);
        EXPECT_TRUE(mappe.schliesse()) << mappe.fehler().toStdString();
        m_gekuerzt = mappe.gekuerzteZellen();
        m_mitNul = mappe.zellenMitNul();
        m_ausgelassen = mappe.ausgelasseneZellen();
        return Mappenleser(pfad());
    }
    int m_gekuerzt = 0;
    int m_mitNul = 0;
    int m_ausgelassen = 0;
};

// Only a canonical integer becomes a number; nothing becomes a formula.
TEST_F(Arbeitsmappentest, ZahlOderText)
{
    const struct { const char *wert; bool zahl; } faelle[] = {
        {"0", true}, {"17", true}, {"-5", true}, {"123456789012345", true},
        {"1234567890123456", false}, {"01234", false}, {"00", false}, {"10.2", false}, {"1e5", false},
        {"1,5", false}, {" 5", false}, {"5 ", false}, {"+5", false}, {"-", false}, {"=1+1", false},
        {"=HYPERLINK(\"x\")", false}, {"@SUMME(A1)", false}, {"-1+2", false}, {"0x10", false},
        {"12.03.2020", false}, {"k.A.", false},
    };
    QByteArray zeile;
    for (const auto &f : faelle)
        zeile += latin1(f.wert) + T;
    const Mappenleser m = schreibe(zeile);
    const auto &a = m.blatt(QStringLiteral("A"));
    for (int i = 0; i < int(std::size(faelle)); ++i) {
        const auto z = a.zeilen[1].value(i + 1);
        EXPECT_EQ(z.text, QString::fromUtf8(faelle[i].wert)) << faelle[i].wert;
        EXPECT_EQ(z.zahl, faelle[i].zahl) << faelle[i].wert;
    }
}

TEST_F(Arbeitsmappentest, TextspaltenBleibenText)
{
    const Mappenleser m = schreibe(latin1("1") + T + "2" + T + "3", [](Arbeitsblatt &a) { a.setzeTextspalten(2, 2); });
    const auto &z = m.blatt(QStringLiteral("A")).zeilen[1];
    EXPECT_TRUE(z[1].zahl);
    EXPECT_FALSE(z[2].zahl);
    EXPECT_EQ(z[2].text, "2");
    EXPECT_TRUE(z[3].zahl);
}

// Split at the separator only; line ends CR LF or LF; an empty line is an empty row.
TEST_F(Arbeitsmappentest, TextimportTeiltNurAmTrenner)
{
    const QByteArray daten = latin1("a\tb;c,d") + T + "\"e" + T + T + "M\xFC" "ller \xB6 x\r\n"
                             + "\r\n" + "z" + T + "\n" + "letzte";
    const Mappenleser m = schreibe(daten);
    const auto &a = m.blatt(QStringLiteral("A"));
    EXPECT_EQ(a.zeile(1), QStringList({"a\tb;c,d", "\"e", "", "Müller ¶ x"}));
    EXPECT_EQ(a.spalten(2), 0);
    EXPECT_EQ(a.zeile(3), QStringList({"z"}));
    EXPECT_EQ(a.zeile(4), QStringList({"letzte"}));
    EXPECT_EQ(a.zeilen.size(), 3);
}

// Deletions name the column where it stands at the time; everything right of it moves left.
TEST_F(Arbeitsmappentest, SpaltenLoeschenMitVerschiebung)
{
    QByteArray zeile;
    for (char c = 'a'; c <= 'j'; ++c)
        zeile += QByteArray(1, c) + T;
    zeile.chop(1);
    const struct { QList<int> loeschen; QStringList bleibt; } faelle[] = {
        {{}, {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}},
        {{1}, {"b", "c", "d", "e", "f", "g", "h", "i", "j"}},
        {{2, 2}, {"a", "d", "e", "f", "g", "h", "i", "j"}},
        {{10, 1}, {"b", "c", "d", "e", "f", "g", "h", "i"}},
        {{3, 5}, {"a", "b", "d", "e", "g", "h", "i", "j"}},
        {{9, 5, 2}, {"a", "c", "d", "f", "g", "h", "j"}},
    };
    for (const auto &f : faelle) {
        const Mappenleser m = schreibe(zeile, [&](Arbeitsblatt &a) {
            a.setzeZelle(1, 3, QStringLiteral("Kopf c"));
            for (int c : f.loeschen)
                a.loescheSpalte(c);
        }, 2);
        const auto &a = m.blatt(QStringLiteral("A"));
        EXPECT_EQ(a.zeile(2), f.bleibt) << f.loeschen.size();
        // Header cells move with their column.
        const int kopf = f.bleibt.indexOf("c");
        EXPECT_EQ(a.zeile(1).indexOf("Kopf c"), kopf);
    }
}

TEST_F(Arbeitsmappentest, BreitenFettUndVersteckteKommentare)
{
    const QByteArray daten = latin1("kurz") + T + T + "\xE4\xE4\xE4\xE4\xE4\xE4\xE4\xE4" + T + "123456\r\nx";
    const Mappenleser m = schreibe(daten, [](Arbeitsblatt &a) {
        a.setzeZelle(1, 1, QStringLiteral("Überschrift"));
        a.setzeZelle(1, 3, QStringLiteral("c"));
        a.fuegeKommentarHinzu(1, 3, QStringLiteral("Erklärung"));
        a.fuegeKommentarHinzu(1, 4, QStringLiteral("weg"));
        a.setzeFett(1);
        a.passeSpaltenbreitenAn();
        a.loescheSpalte(4);
    }, 2);
    const auto &a = m.blatt(QStringLiteral("A"));
    EXPECT_TRUE(a.zeilen[1][1].fett);
    EXPECT_TRUE(a.zeilen[1][3].fett);
    EXPECT_FALSE(a.zeilen[2][1].fett);
    // Widths follow the longest text in characters, not bytes; an empty column keeps its own.
    EXPECT_GT(a.breiten.value(1), a.breiten.value(3) + 2);
    EXPECT_GT(a.breiten.value(3), 8);
    EXPECT_FALSE(a.breiten.contains(2));
    EXPECT_FALSE(a.breiten.contains(4));
    EXPECT_EQ(a.kommentare, (QMap<QString, QString>{{"C1", "Erklärung"}}));
    EXPECT_TRUE(a.kommentareVersteckt);
}

// Given a descriptor, the workbook writes through it, whatever became of the file's name,
// and closes it.
TEST_F(Arbeitsmappentest, SchreibtDurchDenDeskriptor)
{
    const QString neu = QDir(verzeichnis()).filePath(QStringLiteral("umbenannt.xlsx"));
    const int fd = ::open(QFile::encodeName(pfad()).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(QFile::rename(pfad(), neu));
    {
        Arbeitsmappe mappe(fd, {QStringLiteral("A")});
        mappe.blatt(QStringLiteral("A"))->setzeZelle(1, 1, QStringLiteral("x"));
        ASSERT_TRUE(mappe.schliesse()) << mappe.fehler().toStdString();
    }
    EXPECT_FALSE(QFile::exists(pfad()));
    EXPECT_EQ(Mappenleser(neu).blatt(QStringLiteral("A")).text(1, 1), "x");
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
}

// The rows of a sheet and the saving report how far they are, rising to 100 %.
TEST_F(Arbeitsmappentest, FortschrittSteigtBis100)
{
    Arbeitsmappe mappe(pfad(), {QStringLiteral("A")});
    QList<int> zeilen, speichern;
    QList<int> *jetzt = &zeilen;
    mappe.setzeFortschritt([&](int p) { *jetzt << p; });
    QByteArray daten;
    for (int i = 0; i < 5000; ++i)
        daten += "Zeile " + QByteArray::number(i) + "\r\n";
    Arbeitsblatt *a = mappe.blatt(QStringLiteral("A"));
    a->setzeZeilen(1, textImport(daten), 5000);
    ASSERT_TRUE(a->schreibe());
    jetzt = &speichern;
    ASSERT_TRUE(mappe.schliesse());
    for (const QList<int> *l : {&zeilen, &speichern}) {
        ASSERT_GE(l->size(), 2);
        EXPECT_TRUE(std::is_sorted(l->begin(), l->end()));
        EXPECT_EQ(l->last(), 100);
    }
    EXPECT_GT(zeilen.size(), 3);
    EXPECT_EQ(speichern.first(), 0);
}

TEST_F(Arbeitsmappentest, BlaetterInIhrerReihenfolgeUndDasAktive)
{
    {
        Arbeitsmappe mappe(pfad(), {"Auswertung", "KernDat", "BetrDat", "DiagDat"});
        mappe.aktiviere(mappe.blatt(QStringLiteral("BetrDat")));
        ASSERT_TRUE(mappe.schliesse());
    }
    const Mappenleser m(pfad());
    EXPECT_EQ(m.namen(), QStringList({"Auswertung", "KernDat", "BetrDat", "DiagDat"}));
    EXPECT_EQ(m.aktiv, 2);
}

// The format holds 32,767 characters a cell: a longer text is cut at a character, and counted.
TEST_F(Arbeitsmappentest, ZuLangeZelleWirdGekuerzt)
{
    const QByteArray lang = QByteArray(32766, 'x') + "\xE4\xE4\xE4";
    // A mask takes its seven characters of the cell: these fit before it, not with it.
    const QByteArray maskiert = QByteArray(32760, 'y') + "_x0041_";
    // Any other character counts as one, written masked or not.
    const QByteArray steuer = QByteArray(32765, 'v') + "\x01_x";
    const Mappenleser m = schreibe(lang + T + QByteArray(32767, '\xFC') + T + "kurz" + T + maskiert + T
                                   + QByteArray(32766, 'z') + '\0' + T + steuer);
    const auto &a = m.blatt(QStringLiteral("A"));
    EXPECT_EQ(a.text(1, 1), QString(32766, 'x') + "ä");
    EXPECT_EQ(a.text(1, 2), QString(32767, u'ü'));
    EXPECT_EQ(a.text(1, 3), "kurz");
    EXPECT_EQ(a.text(1, 4), QString(32760, 'y') + "_");
    EXPECT_EQ(a.text(1, 5), QString(32766, 'z'));
    EXPECT_EQ(a.text(1, 6), QString(32765, 'v') + "\x01_");
    EXPECT_EQ(m_gekuerzt, 4);
}

// A file that cannot be written: the system's cause, in German.
TEST_F(Arbeitsmappentest, NichtSchreibbareMappeNenntDenGrund)
{
    const struct { QString pfad; int fehler; } faelle[] = {
        {QDir(verzeichnis()).filePath("fehlt/t.xlsx"), ENOENT},
        {"/dev/full", ENOSPC},
    };
    for (const auto &f : faelle) {
        Arbeitsmappe mappe(f.pfad, {QStringLiteral("A")});
        mappe.blatt(QStringLiteral("A"))->setzeZelle(1, 1, QStringLiteral("x"));
        EXPECT_FALSE(mappe.schliesse());
        EXPECT_EQ(mappe.fehlernummer(), f.fehler) << f.pfad.toStdString();
        EXPECT_EQ(mappe.fehler(), fehlerUrsache(f.fehler)) << f.pfad.toStdString();
    }
    EXPECT_FALSE(QFile::exists(QDir(verzeichnis()).filePath("fehlt/t.xlsx")));
}

// What a reader that decodes the format's _xHHHH_ masks reads is what was stored: literal
// masks, NUL and control characters included; "-0" is no number.
TEST_F(Arbeitsmappentest, UnbequemeTexteKommenUnveraendertZurueck)
{
    const QByteArray faelle[] = {
        "_x0041_", "Weg_x00e4_", "_x005F_x0041_", "_x0041__x0042_", "__x0041_", "_x00_x0041_",
        "_X0041_", "_x004g_", "_x004", QByteArray("ab\0cd", 5), QByteArray("\0", 1),
        QByteArray("_x00\0_", 6), "a\x01" "b\x1f", "a\rb", "a\tb", "_\x01x0041_", "-0", "-00",
    };
    QByteArray zeile;
    for (const QByteArray &f : faelle)
        zeile += f + T;
    const Mappenleser m = schreibe(zeile);
    const auto &a = m.blatt(QStringLiteral("A"));
    for (int i = 0; i < int(std::size(faelle)); ++i) {
        const auto z = a.zeilen[1].value(i + 1);
        EXPECT_EQ(z.text, QString::fromLatin1(faelle[i])) << faelle[i].toPercentEncoding().toStdString();
        EXPECT_FALSE(z.zahl) << faelle[i].toStdString();
    }
    EXPECT_EQ(m_mitNul, 3);
    EXPECT_EQ(m_gekuerzt, 0);
}

// The widths measured on the record lines as they are match those the rows give: a
// Windows-1252 byte is one character, a cut cell counts its 32,767, deleted columns none.
TEST_F(Arbeitsmappentest, BreitenAusDenZeilenWieAusDenZellen)
{
    const QByteArray daten = latin1("kurz") + T + T + "\xE4\xE4\xE4" + T + "_x0041_" + T + "12345\r\n" + "\r\n"
                             + QByteArray("a\0b", 3) + T + "l\xE4nger als kurz" + T + T + T + T + "sechs\n"
                             + QByteArray(40000, 'z') + T + "x";
    QMap<int, double> breiten[2];
    for (int mitMessung = 0; mitMessung < 2; ++mitMessung) {
        const Mappenleser m = schreibe(daten, [&](Arbeitsblatt &a) {
            a.setzeZelle(1, 2, QStringLiteral("Überschrift"));
            a.passeSpaltenbreitenAn();
            a.loescheSpalte(4);
            if (mitMessung)
                a.setzeBreitenmessung([daten](std::vector<int> &b) { messeFeldbreiten(daten, b); });
        }, 2);
        breiten[mitMessung] = m.blatt(QStringLiteral("A")).breiten;
    }
    EXPECT_EQ(breiten[1], breiten[0]);
    EXPECT_EQ(breiten[0].value(1), 255);
    EXPECT_EQ(breiten[0].value(2), 16); // "länger als kurz" and one
    EXPECT_EQ(breiten[0].value(5), 6);  // "sechs", moved left
}

// Repeated texts go to the shared strings, up to a bound; the texts past it stay in their
// cells, and every cell reads back as written.
TEST_F(Arbeitsmappentest, GeteilteTexteBegrenzt)
{
    QByteArray daten;
    const int anzahl = 40000;
    for (int i = 0; i < anzahl; ++i)
        daten += "keine Angaben" + QByteArray(1, T) + "t" + QByteArray::number(i) + T + "k.A.\r\n";
    const Mappenleser m = schreibe(daten);
    const auto &a = m.blatt(QStringLiteral("A"));
    ASSERT_EQ(a.zeilen.size(), anzahl);
    for (int i = 0; i < anzahl; i += 997) {
        EXPECT_EQ(a.zeile(i + 1), QStringList({"keine Angaben", QStringLiteral("t%1").arg(i), "k.A."})) << i;
        EXPECT_FALSE(a.zeilen[i + 1][2].zahl);
    }
    EXPECT_EQ(a.text(anzahl, 2), QStringLiteral("t%1").arg(anzahl - 1));
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), pfad(), QStringLiteral("xl/sharedStrings.xml")});
    p.waitForFinished(-1);
    const QByteArray sst = p.readAllStandardOutput();
    EXPECT_EQ(sst.count("<si>"), 32768);
    EXPECT_EQ(sst.count("keine Angaben"), 1);
}

// A line of more fields than a sheet has columns: the columns up to the last are written,
// every field with a text past them is counted, and the widths are measured on the rest.
TEST_F(Arbeitsmappentest, FelderJenseitsDerLetztenSpalteWerdenGezaehlt)
{
    QByteArray zeile;
    for (int i = 1; i <= 20000; ++i)
        zeile += (i > 18000 && i % 2 == 0 ? QByteArray() : "f" + QByteArray::number(i)) + T;
    zeile.chop(1);
    const Mappenleser m = schreibe(zeile, [](Arbeitsblatt &a) {
        a.loescheSpalte(5);
        a.passeSpaltenbreitenAn();
    });
    const auto &a = m.blatt(QStringLiteral("A"));
    EXPECT_EQ(a.spalten(1), 16384);
    EXPECT_EQ(a.text(1, 4), "f4");
    EXPECT_EQ(a.text(1, 5), "f6");
    EXPECT_EQ(a.text(1, 16384), "f16385");
    EXPECT_EQ(a.breiten.lastKey(), 16384);
    // 16386 to 20000, without the 1000 empty fields.
    EXPECT_EQ(m_ausgelassen, 2615);
}

// Data files whose lines end in a bare CR read as one line each: the transfer writes what
// fits and counts the rest, in the data sheets and in the analysis sheet.
TEST_F(Arbeitsmappentest, DateiMitCrAlsZeilenendeWirdZuEinerZeile)
{
    // anzahl records of felder fields, the first two "1" in the first.
    const auto cr = [](int anzahl, int felder) {
        QByteArray d;
        for (int i = 1; i <= anzahl; ++i) {
            d += QByteArray::number(i) + T + "1";
            for (int f = 3; f <= felder; ++f)
                d += T + QByteArray("x") + QByteArray::number(f);
            d += '\r';
        }
        return d;
    };
    legeDatenAn();
    // 20,001 fields of a client line, 19,101 of an episode line.
    schreibeBytes(pfadKernDat, cr(2000, 11));
    schreibeBytes(pfadBetrDat, cr(100, 192));
    schreibeBytes(pfadDiagDat, "1" + QByteArray(1, T) + "1" + QByteArray(245, T) + "\r\n");
    Statusanzeige status;
    status.zeigeStatus = [](const QString &, bool) {};
    status.setzeStatus = [](const QString &, bool) {};
    status.halteSichtbar = [] {};
    Datenstand stand;
    ASSERT_TRUE(stand.lies().istOk());
    const Mappenergebnis e = schreibeArbeitsmappe(QDir(verzeichnis()).filePath(QStringLiteral("Auswertungen")), stand,
                                                  erstelleHeaderKernDat(), erstelleHeaderBetrDat("excel"),
                                                  erstelleHeaderDiagDat(), status);
    ASSERT_TRUE(e.istOk()) << e.grund.toStdString();
    // KernDat without columns 1 and 11: fields 16,387 to 20,001; BetrDat without the memo:
    // 16,386 to 19,101; the analysis sheet, episode field n in column n + 15 without the
    // memo's: fields 16,371 to 19,101.
    EXPECT_EQ(e.ausgelassen, 3615 + 2716 + 2731);
    const Mappenleser m(e.pfad);
    EXPECT_EQ(m.blatt(QStringLiteral("KernDat")).spalten(4), 16384);
    EXPECT_EQ(m.blatt(QStringLiteral("BetrDat")).spalten(4), 16384);
    EXPECT_EQ(m.blatt(QStringLiteral("Auswertung")).spalten(2), 16384);
}

// Two sheets of many pieces, widths, a deletion and a comment; the most threads that ran
// beside the caller while it was written, and the write calls the caller made.
struct Probemappe {
    int faeden = 0;
    qint64 schreibaufrufe = 0;
};
Probemappe schreibeProbemappe(const QString &pfad)
{
    QByteArray daten[2];
    for (int i = 0; i < 6000; ++i) {
        daten[0] += QByteArray::number(i) + T + "Zeile " + QByteArray::number(i * 7919 % 10007) + T + "k.A.\r\n";
        daten[1] += "Text " + QByteArray::number(i % 97) + T + QByteArray(i % 50, char('a' + i % 26)) + "\r\n";
    }
    const int vorher = anzahlFaeden();
    Probemappe p;
    const qint64 aufrufe = schreibaufrufe();
    {
        Arbeitsmappe mappe(pfad, {QStringLiteral("A"), QStringLiteral("B")});
        mappe.setzeLebenszeichen([&] { p.faeden = std::max(p.faeden, anzahlFaeden() - vorher); });
        for (int b = 0; b < 2; ++b) {
            Arbeitsblatt *blatt = mappe.blatt(b ? QStringLiteral("B") : QStringLiteral("A"));
            blatt->setzeZelle(1, 1, QStringLiteral("Kopf"));
            blatt->fuegeKommentarHinzu(1, 1, QStringLiteral("Hinweis"));
            blatt->setzeZeilen(2, textImport(daten[b]), 6000);
            blatt->passeSpaltenbreitenAn();
            blatt->loescheSpalte(2);
        }
        EXPECT_TRUE(mappe.schliesse()) << mappe.fehler().toStdString();
    }
    p.schreibaufrufe = schreibaufrufe() - aufrufe;
    return p;
}

// A thread that cannot be had leaves its work to the caller: none at all, or only the first
// few of the zip's writer, its deflaters and the flush, give the same file.
TEST_F(Arbeitsmappentest, OhneFaedenDieselbeDatei)
{
    const QString referenz = QDir(verzeichnis()).filePath(QStringLiteral("referenz.xlsx"));
    EXPECT_GE(schreibeProbemappe(referenz).faeden, 2);
    const QByteArray erwartet = ohneZeiten(leseBytes(referenz));
    for (const int erlaubt : {0, 1, 2, 5}) {
        fadentest::erlaube(erlaubt);
        const Probemappe p = schreibeProbemappe(pfad());
        fadentest::erlaube(-1);
        EXPECT_LE(p.faeden, erlaubt);
        EXPECT_TRUE(ohneZeiten(leseBytes(pfad())) == erwartet) << erlaubt << " threads";
    }
    EXPECT_EQ(Mappenleser(pfad()).blatt(QStringLiteral("A")).text(6001, 2), "k.A.");
}

// The zip's own writer thread writes the file; the caller, the window's thread, waits for
// no disk. Without that thread the caller writes.
TEST_F(Arbeitsmappentest, AufruferSchreibtNichtSelbst)
{
    ASSERT_GE(schreibaufrufe(), 0);
    EXPECT_EQ(schreibeProbemappe(pfad()).schreibaufrufe, 0);
    fadentest::erlaube(0);
    const Probemappe ohne = schreibeProbemappe(pfad());
    fadentest::erlaube(-1);
    EXPECT_GT(ohne.schreibaufrufe, 0);
}
