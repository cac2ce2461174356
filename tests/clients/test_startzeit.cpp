// The start-up benchmark's hook: the launched program notes when its main menu is idle, and
// ends by itself.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <chrono>

#include "Hauptmenuetest.h"

namespace {

class Startzeit : public Hauptmenuetest {};

TEST_F(Startzeit, ProgrammNenntDenLeerlaufUndEndet)
{
    legeDatenAn({kern(1), kern(2)}, {betr(1, 1)}, {diag(1, 1)});
    ASSERT_TRUE(QFile::copy(QStringLiteral(PELNODRA_PROGRAMM), QDir(verzeichnis()).filePath(QStringLiteral("Pelnodra"))));
    QProcess p;
    QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
    umgebung.insert(QStringLiteral("PELNODRA_STARTZEIT"), QStringLiteral("1"));
    umgebung.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(umgebung);
    const auto anfang = std::chrono::steady_clock::now();
    p.start(QDir(verzeichnis()).filePath(QStringLiteral("Pelnodra")), {});
    ASSERT_TRUE(p.waitForFinished(30000)) << "the program did not end by itself";
    const auto ende = std::chrono::steady_clock::now();
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);

    bool zahl = false;
    const QByteArray ausgabe = p.readAllStandardOutput();
    const std::chrono::steady_clock::time_point bereit{
        std::chrono::nanoseconds(ausgabe.trimmed().toLongLong(&zahl))};
    ASSERT_TRUE(zahl) << ausgabe.toStdString();
    EXPECT_GT(bereit, anfang);
    EXPECT_LT(bereit, ende);
    // The main menu had been activated: the run's backup is there.
    EXPECT_EQ(leseBytes(pfadKernDatBak), leseBytes(pfadKernDat));
}

} // namespace
