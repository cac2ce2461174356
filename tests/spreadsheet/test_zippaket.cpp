#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <unistd.h>

#include "Testumgebung.h"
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

// A part past 4 GiB gets the ZIP64 records in its local header and in the directory.
TEST_F(Zippakettest, GrosserTeilMitZip64)
{
    const int fd = ::open(QFile::encodeName(pfad()).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    const std::uint64_t gross = (std::uint64_t(1) << 32) + 12345;
    {
        Zippaket zip(fd);
        zip.beginne("klein.xml");
        zip.beende("vorher");
        zip.beginne("gross.xml");
        std::string puffer(Zippaket::STUECK, 'x');
        for (std::uint64_t n = 0; n + Zippaket::STUECK < gross; n += Zippaket::STUECK) {
            puffer = zip.uebergib(std::move(puffer));
            puffer.assign(Zippaket::STUECK, 'x');
        }
        zip.beende(std::string(gross % Zippaket::STUECK, 'x'));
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
