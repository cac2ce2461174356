#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <thread>
#include <unistd.h>

#include "Testumgebung.h"
#include "core/Faden.h"
#include "spreadsheet/Testwurf.h"
#include "spreadsheet/Zippaket.h"

namespace {
QByteArray unzip(const QStringList &argumente, int *exitCode = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), argumente);
    p.waitForFinished(-1);
    if (exitCode)
        *exitCode = p.exitCode();
    return p.readAllStandardOutput();
}

// Text that deflates well and bytes that do not, mixed, so that pieces differ in size.
std::string inhalt(size_t laenge, unsigned saat)
{
    std::mt19937 zufall(saat);
    std::string s;
    s.reserve(laenge);
    while (s.size() < laenge) {
        if (zufall() % 2)
            s += "<c t=\"s\"><v>" + std::to_string(zufall() % 50) + "</v></c>";
        else
            for (int i = 0; i < 40; ++i)
                s += char(zufall());
    }
    s.resize(laenge);
    return s;
}

// What the headers of one entry say, in the central directory and in the local header.
struct Kopf {
    std::string name;
    int versionZentral = 0, versionLokal = 0;
    int zeitZentral = 0, datumZentral = 0, zeitLokal = 0, datumLokal = 0;
    QByteArray extraLokal;
};

// The entries of a zip file without a comment, found as a reader finds them: through the
// end record, ZIP64's where the end record points on. Reads only the headers.
std::vector<Kopf> leseKoepfe(const QString &pfad)
{
    QFile f(pfad);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const auto zahl = [&f](qint64 stelle, int bytes) {
        f.seek(stelle);
        const QByteArray d = f.read(bytes);
        std::uint64_t n = 0;
        for (int i = int(d.size()) - 1; i >= 0; --i)
            n = n << 8 | static_cast<unsigned char>(d[i]);
        return n;
    };
    const auto bytes = [&f](qint64 stelle, qint64 n) {
        f.seek(stelle);
        return f.read(n);
    };
    const qint64 ende = f.size() - 22;
    EXPECT_EQ(zahl(ende, 4), 0x06054b50u);
    std::uint64_t anzahl = zahl(ende + 10, 2), verzeichnis = zahl(ende + 16, 4);
    if (verzeichnis == 0xFFFFFFFFu) {
        const qint64 ende64 = qint64(zahl(ende - 20 + 8, 8));
        EXPECT_EQ(zahl(ende64, 4), 0x06064b50u);
        anzahl = zahl(ende64 + 32, 8);
        verzeichnis = zahl(ende64 + 48, 8);
    }
    std::vector<Kopf> koepfe;
    qint64 p = qint64(verzeichnis);
    for (std::uint64_t i = 0; i < anzahl; ++i) {
        EXPECT_EQ(zahl(p, 4), 0x02014b50u);
        Kopf k;
        k.versionZentral = int(zahl(p + 6, 2));
        k.zeitZentral = int(zahl(p + 12, 2));
        k.datumZentral = int(zahl(p + 14, 2));
        const qint64 nameLaenge = qint64(zahl(p + 28, 2)), extraLaenge = qint64(zahl(p + 30, 2));
        k.name = bytes(p + 46, nameLaenge).toStdString();
        std::uint64_t lokal = zahl(p + 42, 4);
        if (lokal == 0xFFFFFFFFu) {
            // ZIP64: the sizes that overflowed come first, then the offset.
            qint64 stelle = p + 46 + nameLaenge + 4;
            for (const qint64 feld : {p + 24, p + 20})
                if (zahl(feld, 4) == 0xFFFFFFFFu)
                    stelle += 8;
            lokal = zahl(stelle, 8);
        }
        const qint64 l = qint64(lokal);
        EXPECT_EQ(zahl(l, 4), 0x04034b50u) << k.name;
        k.versionLokal = int(zahl(l + 4, 2));
        k.zeitLokal = int(zahl(l + 10, 2));
        k.datumLokal = int(zahl(l + 12, 2));
        k.extraLokal = bytes(l + 30 + qint64(zahl(l + 26, 2)), qint64(zahl(l + 28, 2)));
        koepfe.push_back(k);
        p += 46 + nameLaenge + extraLaenge + qint64(zahl(p + 32, 2));
    }
    return koepfe;
}

// The growth hint that holds the room for ZIP64 sizes: id, length, signature, the
// padding's length, zeros.
const QByteArray WACHSTUM = QByteArray::fromHex("20a2" "1000" "28a0" "0c00") + QByteArray(12, '\0');
} // namespace

class Zippakettest : public Testumgebung {
protected:
    QString pfad() const { return QDir(verzeichnis()).filePath(QStringLiteral("t.zip")); }
};

// Entries of every size around a piece's, handed over in parts of any size, come back byte
// for byte; repeated, since the pieces finish in any order.
TEST_F(Zippakettest, EintraegeKommenUnveraendertZurueck)
{
    const size_t s = Zippaket::STUECK;
    const size_t laengen[] = {0, 1, 100, s - 1, s, s + 1, 3 * s + s / 2, 40000};
    for (unsigned runde = 0; runde < 8; ++runde) {
        const int fd = ::open(QFile::encodeName(pfad()).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        std::vector<std::string> eintraege;
        {
            Zippaket zip(fd);
            for (size_t i = 0; i < std::size(laengen); ++i) {
                eintraege.push_back(inhalt(laengen[i], runde * 100 + unsigned(i)));
                const std::string &e = eintraege.back();
                zip.beginne("teil" + std::to_string(i) + ".xml");
                // In parts of a piece and more, or of a few bytes, as the caller fills them.
                const size_t teil = i % 2 ? s + 7 : 3000;
                size_t von = 0;
                std::string puffer;
                for (; e.size() - von > teil; von += teil)
                    puffer = zip.uebergib(e.substr(von, teil));
                zip.beende(e.substr(von));
            }
            ASSERT_TRUE(zip.schliesse());
        }
        ::close(fd);
        int code = -1;
        unzip({QStringLiteral("-tq"), pfad()}, &code);
        EXPECT_EQ(code, 0) << "round " << runde;
        for (size_t i = 0; i < eintraege.size(); ++i) {
            const QByteArray gelesen = unzip({QStringLiteral("-p"), pfad(), QStringLiteral("teil%1.xml").arg(i)});
            EXPECT_TRUE(gelesen == QByteArray::fromStdString(eintraege[i])) << "round " << runde << " entry " << i;
        }
    }
}

// A part past 4 GiB gets the ZIP64 records in its local header and in the directory, and
// the part after it, past 4 GiB of the file, a ZIP64 offset.
TEST_F(Zippakettest, GrosserTeilMitZip64)
{
    const int fd = ::open(QFile::encodeName(pfad()).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    const std::uint64_t gross = (std::uint64_t(1) << 32) + 12345;
    // Random bytes repeated farther apart than deflate's window: they stay as large.
    std::string zufall;
    std::mt19937 erzeuger(7);
    while (zufall.size() < Zippaket::STUECK)
        zufall += char(erzeuger());
    {
        Zippaket zip(fd);
        zip.beginne("klein.xml");
        zip.beende("vorher");
        zip.beginne("gross.xml");
        std::string puffer;
        for (std::uint64_t n = 0; n + Zippaket::STUECK < gross; n += Zippaket::STUECK) {
            puffer.assign(zufall);
            puffer = zip.uebergib(std::move(puffer));
        }
        zip.beende(zufall.substr(0, gross % Zippaket::STUECK));
        zip.beginne("danach.xml");
        zip.beende("nachher");
        ASSERT_TRUE(zip.schliesse());
    }
    ::close(fd);
    // The sizes as a reader finds them; the entries after it where their offsets say.
    const QString liste = QString::fromUtf8(unzip({QStringLiteral("-Zl"), pfad()}));
    EXPECT_TRUE(liste.contains(QString::number(gross))) << liste.toStdString();
    EXPECT_EQ(unzip({QStringLiteral("-p"), pfad(), QStringLiteral("klein.xml")}), "vorher");
    EXPECT_EQ(unzip({QStringLiteral("-p"), pfad(), QStringLiteral("danach.xml")}), "nachher");
    // Both headers need ZIP64 where the sizes or the offset do; the room for the sizes
    // holds them where they need it.
    const std::vector<Kopf> koepfe = leseKoepfe(pfad());
    ASSERT_EQ(koepfe.size(), 3u);
    const int version[] = {20, 45, 45};
    for (size_t i = 0; i < koepfe.size(); ++i) {
        EXPECT_EQ(koepfe[i].versionZentral, version[i]) << koepfe[i].name;
        EXPECT_EQ(koepfe[i].versionLokal, version[i]) << koepfe[i].name;
    }
    EXPECT_EQ(koepfe[0].extraLokal, WACHSTUM);
    EXPECT_TRUE(koepfe[1].extraLokal.startsWith(QByteArray::fromHex("01001000"))) << koepfe[1].extraLokal.toHex().toStdString();
    EXPECT_EQ(koepfe[2].extraLokal, WACHSTUM);
}

// Every entry carries the one time of the file, in its local header and in the directory,
// however long the writing takes; the room for ZIP64 sizes is a growth hint.
TEST_F(Zippakettest, EineZeitUndWachstumshinweisInAllenKoepfen)
{
    const int fd = ::open(QFile::encodeName(pfad()).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    {
        Zippaket zip(fd);
        zip.beginne("a.xml");
        zip.beende(inhalt(1000, 1));
        // The format's clock counts two seconds.
        std::this_thread::sleep_for(std::chrono::milliseconds(2100));
        zip.beginne("b.xml");
        zip.beende(inhalt(Zippaket::STUECK + 5, 2));
        ASSERT_TRUE(zip.schliesse());
    }
    ::close(fd);
    const std::vector<Kopf> koepfe = leseKoepfe(pfad());
    ASSERT_EQ(koepfe.size(), 2u);
    for (const Kopf &k : koepfe) {
        EXPECT_EQ(k.zeitLokal, koepfe[0].zeitZentral) << k.name;
        EXPECT_EQ(k.datumLokal, koepfe[0].datumZentral) << k.name;
        EXPECT_EQ(k.zeitZentral, koepfe[0].zeitZentral) << k.name;
        EXPECT_EQ(k.datumZentral, koepfe[0].datumZentral) << k.name;
        EXPECT_EQ(k.versionLokal, 20) << k.name;
        EXPECT_EQ(k.versionZentral, 20) << k.name;
        EXPECT_EQ(k.extraLokal, WACHSTUM) << k.name;
    }
    int code = -1;
    unzip({QStringLiteral("-tq"), pfad()}, &code);
    EXPECT_EQ(code, 0);
}

// A failed write is told with the system's reason, and nothing waits for ever.
TEST_F(Zippakettest, SchreibfehlerMitGrund)
{
    const int fd = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(fd, 0);
    {
        Zippaket zip(fd);
        zip.beginne("a.xml");
        std::string puffer;
        for (int i = 0; i < 50; ++i)
            puffer = zip.uebergib(inhalt(Zippaket::STUECK, unsigned(i)));
        zip.beende("ende");
        EXPECT_FALSE(zip.schliesse());
        EXPECT_EQ(zip.systemFehler(), ENOSPC);
    }
    ::close(fd);
}

// A deflater or the writer that throws at a piece, on a thread of its own or in the caller
// that has none, fails the file: out of memory as ENOMEM, anything else without a cause of the
// system's; the caller's waits end.
TEST_F(Zippakettest, AusnahmeBeimPackenOderSchreibenIstFehler)
{
    using mappentest::Stelle;
    for (const bool mitFaeden : {true, false})
        for (const Stelle stelle : {Stelle::Packer, Stelle::Schreiber})
            for (const bool speicher : {true, false}) {
                SCOPED_TRACE(std::string(mitFaeden ? "threads" : "no threads")
                             + (stelle == Stelle::Packer ? ", deflater" : ", writer")
                             + (speicher ? ", bad_alloc" : ", other"));
                const int fd = ::open(QFile::encodeName(pfad()).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                ASSERT_GE(fd, 0);
                fadentest::erlaube(mitFaeden ? -1 : 0);
                mappentest::wirf(stelle, 5, speicher);
                {
                    Zippaket zip(fd);
                    zip.beginne("a.xml");
                    std::string puffer;
                    for (int i = 0; i < 30; ++i)
                        puffer = zip.uebergib(inhalt(Zippaket::STUECK, unsigned(i)));
                    zip.beende("ende");
                    EXPECT_FALSE(zip.schliesse());
                    EXPECT_EQ(zip.systemFehler(), speicher ? ENOMEM : 0);
                }
                fadentest::erlaube(-1);
                mappentest::keinWurf();
                ::close(fd);
            }
}
