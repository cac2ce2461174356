#pragma once
#include "Altdaten.h"
#include "clients/Hauptmenuetest.h"

#include <QDir>
#include <QFile>

#include "core/moMain.h"

QString echteAnweisungen(const QString &name);

// A fresh installation with the instruction files and a small earlier data set: umlauts,
// "unbekannt" birth dates in any case, open episodes, a client without episodes, an episode
// whose client line is missing and an episode given twice.
class Importtest : public Hauptmenuetest {
protected:
    void SetUp() override
    {
        Hauptmenuetest::SetUp();
        legeDatenAn();
        for (const QString n : {"eKernAnweisung.txt", "eDiagAnweisung.txt"}) {
            QFile::remove(QDir(verzeichnis()).filePath(n));
            ASSERT_TRUE(QFile::copy(echteAnweisungen(n), QDir(verzeichnis()).filePath(n)));
        }
        using namespace altdaten;
        const auto u = [](const char *t) { return QString::fromUtf8(t); };
        schreibeZeilen1252(kernAlt, {
            klient("7", u("Müller"), u("Jürgen"), "15.03.1970", u("Männlich")),
            klient("8", u("Weiß"), "Anne", "Unbekannt", "Weiblich", "Sonstige"),
            "",
            klient("9", "Ohne", "Betreuung", "01.01.1980"),
            klient("10", u("Groß"), u("Zoë"), "UNBEKANNT", "Weiblich", u("Bürger eines EU-Landes")),
        });
        const QString doppelt = betreuung("7", "2", "01.02.2008", "OFFEN", {{10, "1"}, {51, "21"}});
        schreibeZeilen1252(betrAlt, {
            betreuung("7", "1", "01.03.2007", "30.06.2007", {{13, "1"}}),
            doppelt,
            betreuung("8", "1", "05.05.2008", "31.12.2008"),
            doppelt,
            "",
            betreuung("11", "1", "01.01.2008", "OFFEN"),
            betreuung("10", "3", "01.01.2008", "01.02.2008"),
        });
    }
    QString pfad(const QString &name) const { return QDir(verzeichnis()).filePath(name); }
    QString kernAlt = pfad("Varnel/kernDat.txt"), betrAlt = pfad("Varnel/betreuungenDat.txt");
    QString scratch() const { return pfad("importDummyVerz"); }
    // The three data files, byte for byte.
    QList<QByteArray> daten() const
    {
        return {leseBytes(pfadKernDat), leseBytes(pfadBetrDat), leseBytes(pfadDiagDat)};
    }
};
