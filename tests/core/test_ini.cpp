/*
 * Tests the settings file. getIniWert finds a key regardless of case and surrounding blanks.
 * setIniWert rewrites matching lines in place or appends "key = value" with CR LF, writing
 * Windows-1252 bytes. A failed write leaves the file byte for byte unchanged and shows one
 * critical message, which meldungstest records. Also covered: iniZahl and iniText for numbers, and
 * that reading runs no pending events. IniTest reads and writes pfadIni from Testumgebung as
 * Windows-1252 lines.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTimer>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Dateigrenze.h"
#include "Testumgebung.h"
#include "core/Meldung.h"
#include "core/Zeilendatei.h"
#include "core/moIni.h"
#include "core/moMain.h"

class IniTest : public Testumgebung {
protected:
    void schreibeIni(const QStringList &zeilen) { schreibeZeilen1252(pfadIni, zeilen); }
    QStringList ini() { return leseZeilen1252(pfadIni); }
};

TEST_F(IniTest, LeereDateiGibtLeerUndHaengtSchluesselAn)
{
    schreibeIni({});
    // A missing key reads as empty. Setting keys in an empty file appends lines in call order, and
    // ü is stored as the single byte 0xFC.
    EXPECT_EQ(getIniWert(QStringLiteral("frmHauptmenü.top")), QString());
    setIniWert(QStringLiteral("frmHauptmenü.top"), QStringLiteral("1500"));
    setIniWert(QStringLiteral("frmHauptmenü.left"), QStringLiteral("0"));
    EXPECT_EQ(leseBytes(pfadIni), QByteArray("frmHauptmen\xFC.top = 1500\r\nfrmHauptmen\xFC.left = 0\r\n"));
    EXPECT_EQ(getIniWert(QStringLiteral("frmHauptmenü.top")), QStringLiteral("1500"));
    EXPECT_EQ(getIniWert(QStringLiteral("frmHauptmenü.left")), QStringLiteral("0"));
    EXPECT_TRUE(meldungstest::gezeigt().isEmpty());
}

TEST_F(IniTest, SchluesselOhneRuecksichtAufGrossschreibungUndBlanks)
{
    schreibeIni({QStringLiteral("frmInfo.top = 10"),
                 QStringLiteral("   FRMHAUPTMENÜ.TOP=  1500  "),
                 QStringLiteral("kein Gleichheitszeichen"),
                 QString(),
                 QStringLiteral("frmInfo.left = 20")});
    for (const QString &schluessel : {QStringLiteral("frmHauptmenü.top"), QStringLiteral(" frmhauptmenü.top ")})
        EXPECT_EQ(getIniWert(schluessel), QStringLiteral("1500")) << schluessel.toStdString();

    setIniWert(QStringLiteral("frmHauptmenü.top"), QStringLiteral("2250"));
    // The rewritten line keeps the key as the file spells it, loses its leading blanks and has one
    // blank after "=".
    const QStringList erwartet = {QStringLiteral("frmInfo.top = 10"),
                                  QStringLiteral("FRMHAUPTMENÜ.TOP= 2250"),
                                  QStringLiteral("kein Gleichheitszeichen"),
                                  QString(),
                                  QStringLiteral("frmInfo.left = 20")};
    EXPECT_EQ(ini(), erwartet);
}

TEST_F(IniTest, ZweiZeilenMitDemselbenSchluessel)
{
    schreibeIni({QStringLiteral("frmMemo.top = 1"), QStringLiteral("frmMemo.left = 2"),
                 QStringLiteral("frmmemo.TOP = 3")});
    // Reading takes the first matching line, but writing changes every matching line.
    EXPECT_EQ(getIniWert(QStringLiteral("frmMemo.top")), QStringLiteral("1"));
    setIniWert(QStringLiteral("frmMemo.top"), QStringLiteral("4"));
    EXPECT_EQ(ini(), QStringList({QStringLiteral("frmMemo.top = 4"), QStringLiteral("frmMemo.left = 2"),
                                  QStringLiteral("frmmemo.TOP = 4")}));
}

TEST_F(IniTest, LesenVersuchtJedesGleichheitszeichen)
{
    // Each "=" is tried as the split, so key "a" gives "b = c" and key "a=b" gives "c". A key with
    // nothing after "=" reads like a missing key.
    schreibeIni({QStringLiteral("a=b = c"), QStringLiteral("x =")});
    EXPECT_EQ(getIniWert(QStringLiteral("a")), QStringLiteral("b = c"));
    EXPECT_EQ(getIniWert(QStringLiteral("a=b")), QStringLiteral("c"));
    EXPECT_EQ(getIniWert(QStringLiteral("x")), QString());
    EXPECT_EQ(getIniWert(QStringLiteral("y")), QString());
}

TEST_F(IniTest, UmschreibenOhneHilfsdateiUndOhneTeilergebnis)
{
    schreibeIni({QStringLiteral("frmInfo.top = 10")});
    setIniWert(QStringLiteral("frmInfo.top"), QStringLiteral("20"));
    // No helper file may remain, and the ini file must be the only file in the folder.
    EXPECT_FALSE(QFile::exists(pfadIniDummy));
    EXPECT_EQ(QDir(verzeichnis()).entryList(QDir::Files), QStringList{QStringLiteral("Pelnodra.ini")});

    // A value the file cannot store leaves the file as it was and names it.
    const QByteArray vorher = leseBytes(pfadIni);
    // Ł has no Windows-1252 byte, so this value cannot be stored.
    setIniWert(QStringLiteral("frmInfo.top"), QStringLiteral("Ł"));
    EXPECT_EQ(leseBytes(pfadIni), vorher);
    ASSERT_EQ(meldungstest::gezeigt().size(), 1);
    EXPECT_EQ(meldungstest::gezeigt().first().symbol, Symbol::Kritisch);
    EXPECT_TRUE(meldungstest::gezeigt().first().text.contains(QStringLiteral("Pelnodra.ini")));
    EXPECT_FALSE(QFile::exists(pfadIniDummy));
}

// A file that cannot be read keeps its place and says so once; a missing one is created.
TEST_F(IniTest, UnlesbareDateiBleibtUndWirdEinmalGemeldet)
{
    QFile::remove(pfadIni);
    setIniWert(QStringLiteral("frmInfo.top"), QStringLiteral("1"));
    EXPECT_EQ(ini(), QStringList{QStringLiteral("frmInfo.top = 1")});

    // Root reads any file: the user's side runs in a child without those rights.
    const QByteArray vorher = leseBytes(pfadIni);
    const QByteArray datei = QFile::encodeName(pfadIni);
    ASSERT_EQ(::chmod(datei.constData(), 0200), 0); // writable, not readable
    // The folder is opened to everyone, so the child, running as another user, can reach the file.
    ASSERT_EQ(::chmod(QFile::encodeName(verzeichnis()).constData(), 0777), 0);
    const bool alsRoot = ::geteuid() == 0;
    if (alsRoot)
        ASSERT_EQ(::chown(datei.constData(), 65534, 65534), 0);
    // The child reports through its exit status: 0 when exactly one critical message names the
    // file, 1 otherwise, and 2 when dropping rights failed.
    const pid_t kind = ::fork();
    if (kind == 0) {
        if (alsRoot && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        setIniWert(QStringLiteral("frmInfo.top"), QStringLiteral("2"));
        setIniWert(QStringLiteral("frmInfo.left"), QStringLiteral("3"));
        const QList<Meldung> &m = meldungstest::gezeigt();
        ::_exit(m.size() == 1 && m[0].symbol == Symbol::Kritisch && m[0].text.contains("Pelnodra.ini") ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(kind, &status, 0), kind);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "one message naming the file";
    // Neither call in the child changed the file's bytes.
    EXPECT_EQ(leseBytes(pfadIni), vorher);
}

TEST_F(IniTest, LesenLaesstKeineAnstehendenEreignisseLaufen)
{
    schreibeIni({});
    bool gelaufen = false;
    // A zero-delay timer is queued before the read. It must still be waiting after getIniWert and
    // may run only on processEvents.
    QTimer::singleShot(0, [&] { gelaufen = true; });
    EXPECT_EQ(getIniWert(QStringLiteral("fehlt")), QString());
    EXPECT_FALSE(gelaufen);
    QCoreApplication::processEvents();
    EXPECT_TRUE(gelaufen);
}

TEST(IniZahl, ZahlOderNull)
{
    struct Fall { const char *text; double erwartet; };
    const Fall faelle[] = {
        {"", 0}, {"  ", 0}, {"1500", 1500}, {" 1500 ", 1500}, {"-300", -300}, {"1500.5", 1500.5},
        {"abc", 0}, {"12abc", 0}, {"inf", 0}, {"nan", 0}, {"1e300", 0},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(iniZahl(QString::fromUtf8(f.text)), f.erwartet) << f.text;
}

TEST(IniZahl, DezimalkommaDesGebietsschemas)
{
    const QLocale vorher;
    // With a German default locale, the decimal comma is read. The old default is restored before
    // iniText is checked.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(iniZahl(QStringLiteral("1500,5")), 1500.5);
    EXPECT_EQ(iniZahl(QStringLiteral("1500")), 1500);
    QLocale::setDefault(vorher);
    EXPECT_EQ(iniText(1500), QStringLiteral("1500"));
    EXPECT_EQ(iniText(-45), QStringLiteral("-45"));
}

namespace {
// What closing a window stores: its top, then its left.
void schliesse(const QString &fenster, int top, int left)
{
    setIniWert(fenster + QStringLiteral(".top"), QString::number(top));
    setIniWert(fenster + QStringLiteral(".left"), QString::number(left));
}
} // namespace

// A bare CR inside a line is part of it: the line is copied as read, and only a bare LF line
// end becomes CR LF, as in every rewrite.
TEST_F(IniTest, ZeileMitCRWirdUnveraendertKopiert)
{
    // The first line holds a bare CR, and the last line ends with a bare LF.
    schreibeBytes(pfadIni, "frmMemo.left = 20\rfrmInfo.top = 30\r\nfrmBetrA.top = 1\n");
    schliesse(QStringLiteral("frmInfo"), 100, 200);
    schliesse(QStringLiteral("frmExport"), 300, 400);
    schliesse(QStringLiteral("frmBetrA"), 500, 600);
    EXPECT_TRUE(meldungstest::gezeigt().isEmpty()) << meldungstest::texte().join("|").toStdString();
    // frmInfo.top after the bare CR is not a line of its own, so it is appended at the end.
    // frmBetrA.top is changed in place and its LF becomes CR LF. New keys follow in call order.
    EXPECT_EQ(leseBytes(pfadIni), QByteArray("frmMemo.left = 20\rfrmInfo.top = 30\r\nfrmBetrA.top = 500\r\n"
                                             "frmInfo.top = 100\r\nfrmInfo.left = 200\r\n"
                                             "frmExport.top = 300\r\nfrmExport.left = 400\r\n"
                                             "frmBetrA.left = 600\r\n"));
    EXPECT_EQ(getIniWert(QStringLiteral("frmInfo.top")), QStringLiteral("100"));
    // The value of frmMemo.left runs up to the CR LF and includes the bare CR.
    EXPECT_EQ(getIniWert(QStringLiteral("frmMemo.left")), QStringLiteral("20\rfrmInfo.top = 30"));
}

// A file that cannot be written is said once while it stays so; once a write succeeds, a
// new fault is said again.
TEST_F(IniTest, SchreibfehlerWirdEinmalGemeldet)
{
    schreibeIni({QStringLiteral("frmInfo.top = 10")});
    const QByteArray vorher = leseBytes(pfadIni);
    const auto scheitere = [&] {
        // While grenze lives, every write fails with the file-size message, so six failed set
        // calls must give one message in total.
        Dateigrenze grenze(4);
        for (const char *fenster : {"frmInfo", "frmExport", "frmMemo"})
            schliesse(QString::fromLatin1(fenster), 1, 2);
    };
    scheitere();
    EXPECT_EQ(meldungstest::texte(), QStringList{"Die Datei " + QDir::toNativeSeparators(pfadIni)
                                                 + " konnte nicht geschrieben werden. Eine Datei würde größer, als "
                                                   "das System zulässt. Sie ist unverändert."});
    EXPECT_EQ(leseBytes(pfadIni), vorher);

    // A successful write resets the once-only state, so the next failing run shows a message
    // again.
    schliesse(QStringLiteral("frmInfo"), 1, 2);
    EXPECT_EQ(getIniWert(QStringLiteral("frmInfo.left")), QStringLiteral("2"));
    meldungstest::leere();
    scheitere();
    EXPECT_EQ(meldungstest::gezeigt().size(), 1);
}
