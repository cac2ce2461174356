/*
 * Per-test fixture: SetUp points the program-wide variables at a fresh temporary directory and
 * resets the scripted messages; TearDown clears the windows, releases the instance and empties the
 * messages again. Helpers write and read files as raw bytes or as Windows-1252 lines with CR LF
 * ends, and legeDatenAn builds the data directory from them.
 */
#include "Testumgebung.h"

#include <QDir>
#include <QFile>

#include "core/Meldung.h"
#include "core/Startpruefungen.h"
#include "core/Win1252.h"
#include "core/Zeichen.h"
#include "core/moMain.h"

void Testumgebung::SetUp()
{
    // Without a temporary directory SetUp stops here, before any variable points into it.
    ASSERT_TRUE(m_dir.isValid());
    meldungstest::ein();
    meldungstest::leere();
    meldungstest::setzeHeute(QDate());
    initialisiereVariablen(m_dir.path());
}

void (*Testumgebung::fensterAufraeumen)() = nullptr;

void Testumgebung::TearDown()
{
    if (fensterAufraeumen)
        fensterAufraeumen();
    freigebenInstanz();
    meldungstest::leere();
}

void Testumgebung::schreibeBytes(const QString &pfad, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(pfad).absolutePath());
    QFile f(pfad);
    // A failed ASSERT ends only this helper; the calling test goes on unless it checks for a fatal
    // failure.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << pfad.toStdString();
    f.write(bytes);
}

QByteArray Testumgebung::leseBytes(const QString &pfad)
{
    QFile f(pfad);
    // A missing or unreadable file reads as empty bytes.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void Testumgebung::schreibeZeilen1252(const QString &pfad, const QStringList &zeilen)
{
    QByteArray bytes;
    for (const QString &z : zeilen) {
        auto kodiert = win1252::kodiere(z);
        // A line that Windows-1252 cannot encode fails the test, and no file is written.
        ASSERT_TRUE(kodiert.has_value()) << z.toStdString();
        bytes += *kodiert + "\r\n";
    }
    schreibeBytes(pfad, bytes);
}

QStringList Testumgebung::leseZeilen1252(const QString &pfad)
{
    QString text = win1252::dekodiere(leseBytes(pfad));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList zeilen = text.split(QLatin1Char('\n'));
    // The last CR LF leaves an empty piece after the split; it is dropped, so the lines come back
    // as written and an empty file gives an empty list.
    if (!zeilen.isEmpty() && zeilen.last().isEmpty())
        zeilen.removeLast();
    return zeilen;
}

void Testumgebung::legeDatenAn(const QStringList &kern, const QStringList &betr,
                               const QStringList &diag)
{
    QDir().mkpath(pfadDaten);
    schreibeZeilen1252(pfadKernDat, kern);
    schreibeZeilen1252(pfadBetrDat, betr);
    schreibeZeilen1252(pfadDiagDat, diag);
    // The backup files and the ini file exist but are empty.
    for (const QString &p : {pfadKernDatBak, pfadBetrDatBak, pfadDiagDatBak})
        schreibeBytes(p, {});
    schreibeBytes(pfadIni, {});
}

QString Testumgebung::ds(const QStringList &felder)
{
    return felder.join(TRENNER);
}

QString testdatei(const QString &name)
{
    return QStringLiteral(PELNODRA_TESTDATEN) + QLatin1Char('/') + name;
}
