#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

#include "Dateigrenze.h"
#include "Fadengrenze.h"
#include "Testumgebung.h"
#include "Zeitgrenze.h"
#include "core/Zeilendatei.h"
#include "core/moMain.h"

class Zeilendatei : public Testumgebung {
protected:
    QString pfad() const { return verzeichnis() + QStringLiteral("/d.txt"); }
    QStringList dateienImVerzeichnis() const { return QDir(verzeichnis()).entryList(QDir::Files); }
};

TEST_F(Zeilendatei, LeseZeilenErkenntZeilenenden)
{
    struct Fall { QByteArray bytes; QStringList zeilen; };
    const Fall faelle[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb\nc", {"a", "b", "c"}},       // unterminated last line
        {"", {}},
        {"a\r\n", {"a"}},                      // a final line end starts no record
        {"\r\n", {""}},
        {"a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"a\r", {"a"}},                        // CR LF torn before the LF
        {"\x80\xB7\xB6\xE4\xDF", {QStringLiteral("€·¶äß")}},
    };
    for (const Fall &f : faelle) {
        schreibeBytes(pfad(), f.bytes);
        QStringList zeilen{"alt"};
        ASSERT_EQ(leseZeilen(pfad(), zeilen), Dateiergebnis::Ok);
        EXPECT_EQ(zeilen, f.zeilen) << f.bytes.toStdString();
    }
}

TEST_F(Zeilendatei, FehlendeOderUnlesbareDateiWirdGemeldet)
{
    QStringList zeilen{"alt"};
    EXPECT_EQ(leseZeilen(pfad(), zeilen), Dateiergebnis::NichtLesbar);
    EXPECT_TRUE(zeilen.isEmpty());
    QDir().mkpath(pfad());
    EXPECT_EQ(leseZeilen(pfad(), zeilen), Dateiergebnis::NichtLesbar);
}

// A file cut short while it is read (another program truncating it) must not pass for a
// shorter file: a rewrite would make the loss permanent.
TEST_F(Zeilendatei, WaehrendDesLesensVerkuerzteDateiIstEinLesefehler)
{
    QByteArray inhalt;
    for (qint64 i = 0; inhalt.size() < 3'000'000; ++i)
        inhalt += QByteArray::number(i) + "\xB7zeile\r\n";
    const auto kuerze = [&] { ASSERT_EQ(::truncate(QFile::encodeName(pfad()).constData(), inhalt.size() / 2), 0); };
    schreibeBytes(pfad(), inhalt);
    qint64 zeilen = 0;
    EXPECT_EQ(leseZeilenRoh(pfad(),
                            [&](QByteArrayView) {
                                if (++zeilen == 1)
                                    kuerze();
                                return true;
                            }),
              Dateiergebnis::NichtLesbar);

    schreibeBytes(pfad(), inhalt);
    bool erste = true;
    EXPECT_EQ(schreibeUm(pfad(),
                         [&](const QString &) -> std::optional<QStringList> {
                             if (!erste)
                                 return std::nullopt;
                             erste = false;
                             kuerze();
                             return QStringList{"neu"};
                         }),
              Dateiergebnis::NichtLesbar);
    EXPECT_EQ(leseBytes(pfad()), inhalt.first(inhalt.size() / 2));
    EXPECT_EQ(dateienImVerzeichnis(), QStringList{"d.txt"});
}

TEST_F(Zeilendatei, SchreibenUndLesenSindByteGenau)
{
    const QByteArray bytes = "1\xB7\x80\xB6x\r\n\r\n\xFF\x81\r\n";
    schreibeBytes(pfad(), bytes);
    QStringList zeilen;
    ASSERT_EQ(leseZeilen(pfad(), zeilen), Dateiergebnis::Ok);
    ASSERT_EQ(schreibeZeilen(pfad(), zeilen), Dateiergebnis::Ok);
    EXPECT_EQ(leseBytes(pfad()), bytes);
    ASSERT_EQ(schreibeZeilen(pfad(), {}), Dateiergebnis::Ok);
    EXPECT_EQ(leseBytes(pfad()), QByteArray());
}

TEST_F(Zeilendatei, SchreibenErsetztDieDateiAtomar)
{
    schreibeBytes(pfad(), "alt\r\n");
    // A reader that opened the file before keeps the old content: the new file took the
    // name in one step and the old one was never emptied in place.
    QFile leser(pfad());
    ASSERT_TRUE(leser.open(QIODevice::ReadOnly));
    ASSERT_EQ(schreibeZeilen(pfad(), {"neu", "zwei"}), Dateiergebnis::Ok);
    EXPECT_EQ(leser.readAll(), QByteArray("alt\r\n"));
    EXPECT_EQ(leseBytes(pfad()), QByteArray("neu\r\nzwei\r\n"));
    EXPECT_EQ(dateienImVerzeichnis(), QStringList{"d.txt"});
}

TEST_F(Zeilendatei, FehlgeschlagenesSchreibenLaesstDieDateiUnveraendert)
{
    const QByteArray alt = "1\xB7" "a\r\n2\xB7" "b\r\n";
    struct Fall { QStringList zeilen; Dateiergebnis ergebnis; };
    const Fall faelle[] = {
        {{"ok", "a\nb"}, Dateiergebnis::Zeilenumbruch},
        {{"ok", "Łódź"}, Dateiergebnis::NichtKodierbar},
        {{"ok", QString(2 << 20, QLatin1Char('x')), "\n"}, Dateiergebnis::Zeilenumbruch},
    };
    for (const Fall &f : faelle) {
        schreibeBytes(pfad(), alt);
        EXPECT_EQ(schreibeZeilen(pfad(), f.zeilen), f.ergebnis);
        EXPECT_EQ(leseBytes(pfad()), alt);
        EXPECT_EQ(dateienImVerzeichnis(), QStringList{"d.txt"});
    }
    schreibeBytes(pfad(), alt);
    {
        Dateigrenze grenze(alt.size() + 3);
        EXPECT_EQ(schreibeZeilen(pfad(), {"1\u00B7a", "2\u00B7b", "3\u00B7c"}), Dateiergebnis::NichtSchreibbar);
    }
    EXPECT_EQ(leseBytes(pfad()), alt);
    EXPECT_EQ(dateienImVerzeichnis(), QStringList{"d.txt"});
    EXPECT_EQ(schreibeZeilen(verzeichnis() + QStringLiteral("/fehlt/d.txt"), {"x"}),
              Dateiergebnis::NichtSchreibbar);
}

TEST_F(Zeilendatei, AnhaengenBeendetZuerstDieLetzteZeile)
{
    struct Fall { QByteArray vorher; QByteArray nachher; };
    const Fall faelle[] = {
        {"", "n\xE4\r\n"},
        {"a\r\n", "a\r\nn\xE4\r\n"},
        {"a", "a\r\nn\xE4\r\n"},
        {"a\n", "a\nn\xE4\r\n"},
        {"a\r", "a\r\nn\xE4\r\n"},
    };
    for (const Fall &f : faelle) {
        schreibeBytes(pfad(), f.vorher);
        ASSERT_EQ(haengeZeileAn(pfad(), QStringLiteral("nä")), Dateiergebnis::Ok);
        EXPECT_EQ(leseBytes(pfad()), f.nachher) << f.vorher.toStdString();
        QStringList zeilen;
        leseZeilen(pfad(), zeilen);
        EXPECT_EQ(zeilen.last(), QStringLiteral("nä"));
    }
}

TEST_F(Zeilendatei, AnhaengenVerweigertZeilenumbruchUndFremdeZeichen)
{
    struct Fall { QString zeile; Dateiergebnis ergebnis; };
    const Fall faelle[] = {
        {"a\nb", Dateiergebnis::Zeilenumbruch},
        {"a\r\n", Dateiergebnis::Zeilenumbruch},
        {"Ł", Dateiergebnis::NichtKodierbar},
    };
    for (const Fall &f : faelle) {
        schreibeBytes(pfad(), "a");
        EXPECT_EQ(haengeZeileAn(pfad(), f.zeile), f.ergebnis);
        EXPECT_EQ(leseBytes(pfad()), QByteArray("a"));
    }
}

TEST_F(Zeilendatei, FehlgeschlagenesAnhaengenKuerztDieDateiZurueck)
{
    for (const QByteArray &alt : {QByteArray("abc\r\n"), QByteArray("abc")}) {
        schreibeBytes(pfad(), alt);
        {
            Dateigrenze grenze(8);
            EXPECT_EQ(haengeZeileAn(pfad(), QString(100, QLatin1Char('x'))), Dateiergebnis::NichtSchreibbar);
        }
        EXPECT_EQ(leseBytes(pfad()), alt);
    }
}

// After a failed write nothing more goes into a staged file, and it can neither be closed nor
// take its target's name: else a later write could leave a hole and the checksum would be
// that of a part. The failure keeps the system's cause.
TEST_F(Zeilendatei, SchreibfehlerEinerZwischendateiBleibt)
{
    for (const bool mitPruefsumme : {true, false}) {
        SCOPED_TRACE(mitPruefsumme);
        schreibeBytes(pfad(), "alt\r\n");
        Zwischendatei z(pfad(), mitPruefsumme);
        ASSERT_EQ(z.oeffne(), Dateiergebnis::Ok);
        {
            Dateigrenze grenze(4);
            EXPECT_FALSE(z.schreibe("12345678"));
        }
        EXPECT_EQ(z.fehler(), Dateiergebnis::NichtSchreibbar);
        EXPECT_EQ(z.fehler().fehlernummer(), EFBIG);
        EXPECT_FALSE(z.schreibe("9\r\n"));
        EXPECT_FALSE(z.schliesse());
        EXPECT_FALSE(z.ersetzeZiel());
        EXPECT_EQ(z.fehler().fehlernummer(), EFBIG);
        EXPECT_EQ(leseBytes(pfad()), QByteArray("alt\r\n"));
    }
    EXPECT_EQ(dateienImVerzeichnis(), QStringList{"d.txt"});
}

TEST_F(Zeilendatei, UmschreibenAendertNurWasDerAufruferAendert)
{
    // The lines before the first change are copied as a block, the rest line by line;
    // every line ends with CR LF afterwards.
    const QString lang(3 << 20, QLatin1Char('x')); // longer than one read block
    struct Fall { QByteArray vorher; QString ziel; QByteArray nachher; };
    const Fall faelle[] = {
        {"a\r\nb\r\nc\r\n", "b", "a\r\nB!\r\nc\r\n"},
        {"a\nb\nc", "b", "a\r\nB!\r\nc\r\n"},
        {"a\r\nb\nc\r\n", "c", "a\r\nb\r\nC!\r\n"},
        {"b\r\n\xE4\r\n", "b", "B!\r\n\xE4\r\n"},
        {lang.toLatin1() + "\r\nb\r\n", "b", lang.toLatin1() + "\r\nB!\r\n"},
    };
    for (const Fall &f : faelle) {
        schreibeBytes(pfad(), f.vorher);
        bool geaendert = false;
        ASSERT_EQ(schreibeUm(pfad(), [&](const QString &z) -> std::optional<QStringList> {
                      if (z != f.ziel)
                          return std::nullopt;
                      return QStringList{z.toUpper() + QLatin1Char('!')};
                  }, &geaendert),
                  Dateiergebnis::Ok);
        EXPECT_TRUE(geaendert);
        EXPECT_EQ(leseBytes(pfad()), f.nachher) << f.ziel.toStdString();
        EXPECT_EQ(dateienImVerzeichnis(), QStringList{"d.txt"});
    }
}

// The raw form sees each line's bytes as stored (a lone CR, a byte Windows-1252 leaves
// undefined) and copies the lines it keeps unchanged.
TEST_F(Zeilendatei, RohesUmschreibenSiehtUndBehaeltDieBytes)
{
    schreibeBytes(pfad(), "\x81" "a\r\nb\rc\r\nk\xb7" "1\nz");
    QList<QByteArray> gesehen;
    bool geaendert = false;
    ASSERT_EQ(schreibeUmRoh(pfad(), [&](QByteArrayView z) -> std::optional<QStringList> {
                  gesehen << z.toByteArray();
                  if (z != QByteArrayView("k\xb7" "1"))
                      return std::nullopt;
                  return QStringList{QStringLiteral("k·2")};
              }, &geaendert),
              Dateiergebnis::Ok);
    EXPECT_TRUE(geaendert);
    EXPECT_EQ(gesehen, QList<QByteArray>({"\x81" "a", "b\rc", "k\xb7" "1", "z"}));
    EXPECT_EQ(leseBytes(pfad()), "\x81" "a\r\nb\rc\r\nk\xb7" "2\r\nz\r\n");
}

TEST_F(Zeilendatei, UmschreibenOhneAenderungLaesstDieDateiStehen)
{
    const QByteArray bytes = "a\nb\r\n";
    schreibeBytes(pfad(), bytes);
    QFile leser(pfad());
    ASSERT_TRUE(leser.open(QIODevice::ReadOnly));
    bool geaendert = true;
    ASSERT_EQ(schreibeUm(pfad(), [](const QString &) { return std::optional<QStringList>(); }, &geaendert),
              Dateiergebnis::Ok);
    EXPECT_FALSE(geaendert);
    EXPECT_EQ(leseBytes(pfad()), bytes);
    // Still the same file, not a copy with the same content.
    QFile::remove(pfad());
    EXPECT_EQ(leser.readAll(), bytes);
}

TEST_F(Zeilendatei, UmschreibenMitUngueltigemErsatzLaesstDieDateiStehen)
{
    const QByteArray bytes = "a\r\nb\r\n";
    schreibeBytes(pfad(), bytes);
    bool geaendert = true;
    EXPECT_EQ(schreibeUm(pfad(), [](const QString &) { return std::optional<QStringList>(QStringList{QStringLiteral("x\ny")}); }, &geaendert),
              Dateiergebnis::Zeilenumbruch);
    EXPECT_FALSE(geaendert);
    EXPECT_EQ(leseBytes(pfad()), bytes);
    EXPECT_EQ(dateienImVerzeichnis(), QStringList{"d.txt"});
}

// Nothing blocks on a FIFO, and a file in Daten is read only as itself, never through a link;
// elsewhere (the files an import reads) a link is followed.
TEST_F(Zeilendatei, FifoUndVerknuepfungInDaten)
{
    const Zeitgrenze grenze(60);
    QDir().mkpath(pfadDaten);
    const QString ziel = verzeichnis() + QStringLiteral("/ziel.txt");
    schreibeBytes(ziel, "a\r\n");
    const QString fifo = verzeichnis() + QStringLiteral("/fifo.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(ziel, pfadKernDat));
    ASSERT_TRUE(QFile::link(ziel, verzeichnis() + QStringLiteral("/link.txt")));
    const struct {
        QString pfad;
        Dateiergebnis ergebnis;
    } faelle[] = {
        {fifo, Dateiergebnis::NichtLesbar},
        {pfadKernDat, Dateiergebnis::NichtLesbar},
        {verzeichnis() + QStringLiteral("/link.txt"), Dateiergebnis::Ok},
    };
    for (const auto &f : faelle) {
        QStringList zeilen;
        EXPECT_EQ(leseZeilen(f.pfad, zeilen), f.ergebnis) << f.pfad.toStdString();
        EXPECT_EQ(zeilen, f.ergebnis == Dateiergebnis::Ok ? QStringList{"a"} : QStringList{});
    }
    EXPECT_EQ(haengeZeileAn(pfadKernDat, QStringLiteral("b")), Dateiergebnis::NichtSchreibbar);
    EXPECT_EQ(leseBytes(ziel), QByteArray("a\r\n"));
}

// The checksum a journal names is taken beside the writing and the flush: it must be the
// digest of exactly what was written, however the pieces fall, and the file must be complete.
TEST_F(Zeilendatei, PruefsummeIstDieDesGeschriebenenInhalts)
{
    QByteArray inhalt;
    for (qint64 i = 0; inhalt.size() < 5'000'000; ++i)
        inhalt += QByteArray::number(i * 7919) + (i % 3 ? ";" : "\r\n");
    const qsizetype stuecke[][5] = {{0, 0, 0, 0, 0}, {1, 300000, (1 << 20) + 5, 7, 3 << 20}, {1 << 20, 1 << 20, 1, 0, 0}};
    // Without a thread of its own the file is read back on the caller's.
    for (const bool mitFaden : {true, false})
    for (const auto &folge : stuecke) {
        SCOPED_TRACE(mitFaden);
        std::optional<Fadengrenze> keinFaden;
        if (!mitFaden)
            keinFaden.emplace();
        Zwischendatei z(pfad());
        ASSERT_EQ(z.oeffne(), Dateiergebnis::Ok);
        qsizetype bis = 0;
        for (qsizetype n : folge) {
            ASSERT_TRUE(z.schreibe(QByteArrayView(inhalt).sliced(bis, n)));
            bis += n;
        }
        ASSERT_TRUE(z.schliesse());
        const QByteArray geschrieben = inhalt.first(bis);
        EXPECT_EQ(z.pruefsumme(), QCryptographicHash::hash(geschrieben, QCryptographicHash::Sha1).toHex()) << bis;
        ASSERT_TRUE(z.ersetzeZiel());
        EXPECT_EQ(leseBytes(pfad()), geschrieben);
    }
    // Going without closing stops the hashing and leaves nothing behind.
    {
        Zwischendatei z(pfad());
        ASSERT_EQ(z.oeffne(), Dateiergebnis::Ok);
        ASSERT_TRUE(z.schreibe(inhalt));
    }
    EXPECT_EQ(dateienImVerzeichnis(), QStringList{"d.txt"});
}

// Only an LF would split a record. A bare CR read from a line (one right before the line end
// included) is part of it and is written back as it came, by every kind of write.
TEST_F(Zeilendatei, BlankesCRBleibtTeilDerZeile)
{
    const QStringList zeilen = {"a\rb", "\r", "ende\r", "\ranfang", "x\r\r"};
    const QByteArray bytes = "a\rb\r\n\r\r\nende\r\r\n\ranfang\r\nx\r\r\r\n";
    const auto gelesen = [&] {
        QStringList z;
        EXPECT_EQ(leseZeilen(pfad(), z), Dateiergebnis::Ok);
        return z;
    };
    ASSERT_EQ(schreibeZeilen(pfad(), zeilen), Dateiergebnis::Ok);
    EXPECT_EQ(leseBytes(pfad()), bytes);
    EXPECT_EQ(gelesen(), zeilen);

    ASSERT_EQ(haengeZeileAn(pfad(), QStringLiteral("neu\r")), Dateiergebnis::Ok);
    EXPECT_EQ(leseBytes(pfad()), bytes + "neu\r\r\n");

    // Copied lines keep their bytes; a changed line with a CR is written as given.
    ASSERT_EQ(schreibeUm(pfad(), [](const QString &z) -> std::optional<QStringList> {
                  if (z == QStringLiteral("\r"))
                      return QStringList{QStringLiteral("\r\r")};
                  return std::nullopt;
              }),
              Dateiergebnis::Ok);
    EXPECT_EQ(leseBytes(pfad()), "a\rb\r\n\r\r\r\nende\r\r\n\ranfang\r\nx\r\r\r\nneu\r\r\n");
    EXPECT_EQ(gelesen(), QStringList({"a\rb", "\r\r", "ende\r", "\ranfang", "x\r\r", "neu\r"}));
}
