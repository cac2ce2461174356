#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Gives each test a fresh temporary program directory with the program-wide variables
// pointing into it, and scripted message boxes.
class Testumgebung : public ::testing::Test {
public:
    // What the test programs of the windows clear after each test (the created forms).
    static void (*fensterAufraeumen)();

protected:
    void SetUp() override;
    void TearDown() override;

    QString verzeichnis() const { return m_dir.path(); }
    // Writes lines as the legacy program does: Windows-1252, each line ended by CR LF.
    static void schreibeZeilen1252(const QString &pfad, const QStringList &zeilen);
    static void schreibeBytes(const QString &pfad, const QByteArray &bytes);
    static QByteArray leseBytes(const QString &pfad);
    // Lines of a Windows-1252 file, without line ends.
    static QStringList leseZeilen1252(const QString &pfad);
    // Creates Daten with the three data files (and empty .bak files) and Pelnodra.ini.
    void legeDatenAn(const QStringList &kern = {}, const QStringList &betr = {},
                     const QStringList &diag = {});
    // Joins fields with the separator.
    static QString ds(const QStringList &felder);

private:
    QTemporaryDir m_dir;
};

// Path of a fixture in tests/data.
QString testdatei(const QString &name);
