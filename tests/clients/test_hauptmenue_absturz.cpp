// Main menu: the backup, the rollback and the client and episode deletions change the files
// as one.
#include <QDir>
#include <QFile>

#include "Hauptmenuetest.h"
#include "core/Sammelaenderung.h"

namespace {
struct Dateien {
    QByteArray kern, betr, diag;
    bool operator==(const Dateien &) const = default;
};
} // namespace

class Absturztest : public Hauptmenuetest {
protected:
    void TearDown() override
    {
        sammelaenderungtest::brichAbBei(0);
        Hauptmenuetest::TearDown();
    }
    static Dateien datendateien()
    {
        return {leseBytes(pfadKernDat), leseBytes(pfadBetrDat), leseBytes(pfadDiagDat)};
    }

    static Dateien sicherungen()
    {
        return {leseBytes(pfadKernDatBak), leseBytes(pfadBetrDatBak), leseBytes(pfadDiagDatBak)};
    }
    static void schreibe(const Dateien &d)
    {
        schreibeBytes(pfadKernDat, d.kern);
        schreibeBytes(pfadBetrDat, d.betr);
        schreibeBytes(pfadDiagDat, d.diag);
    }
};

// The rollback and the deletions, stopped after each step of their commit as by a crash: the
// next start gives exactly the state before or after the command (an episode deleted with the
// client's status as its other episodes give it).
TEST_F(Absturztest, AbsturzMittenImBefehlGibtAltenOderNeuenStand)
{
    const QStringList k = {kern(1), kern(2)};
    const QStringList b = {betr(1, 1), betr(2, 1), betr(1, 2)};
    const QStringList d = {diag(1, 1), diag(2, 1), diag(1, 2)};
    struct Fall {
        const char *name;
        const char *knopf;
        Antwort antwort;
    };
    for (const Fall &f : {Fall{"Verwerfen", "cmdRollback", Antwort::Ja},
                          Fall{"Klient löschen", "cmdKlientenLöschen", Antwort::OK},
                          Fall{"Betreuung löschen", "cmdBetreuungLöschen", Antwort::OK}}) {
        Dateien vorher, nachher;
        for (int schritt = 0;; ++schritt) {
            SCOPED_TRACE(std::string(f.name) + ", Schritt " + std::to_string(schritt));
            starte(k, b, d);
            // This run's changes, which the rollback discards.
            schreibeZeilen1252(pfadKernDat, k + QStringList{kern(3)});
            schreibeZeilen1252(pfadBetrDat, b + QStringList{betr(3, 1)});
            hm->aktiviere();
            vorher = datendateien();
            meldungstest::antworte(f.antwort);
            sammelaenderungtest::brichAbBei(schritt);
            klicke(QString::fromUtf8(f.knopf));
            const bool abgebrochen = sammelaenderungtest::abgebrochen();
            sammelaenderungtest::brichAbBei(0);
            beende();
            if (schritt == 0) {
                nachher = datendateien();
                ASSERT_NE(nachher, vorher);
                // The deleted episode was not the client's only open one: its status changes.
                if (f.antwort == Antwort::OK)
                    ASSERT_NE(nachher.kern, vorher.kern);
                continue;
            }
            ASSERT_TRUE(stelleSammelaenderungWiederHer() && entferneZwischendateien());
            const Dateien jetzt = datendateien();
            EXPECT_TRUE(jetzt == vorher || jetzt == nachher);
            EXPECT_EQ(QDir(pfadDaten).entryList(QDir::Files).size(), 6);
            if (!abgebrochen)
                break;
            ASSERT_LT(schritt, 20);
        }
    }
}

// An empty data file whose copy holds records: the backup asks before it replaces the copies,
// and after "no" keeps all three, which the rollback brings back.
TEST_F(Absturztest, LeereDatendateiMitVollerSicherungFragtVorDerSicherung)
{
    const Dateien alteSicherung{"\xb7" "1\xb7\xb7" "Alt\r\n", "1\xb7" "1\xb7x\r\n", "1\xb7" "1\xb7\r\n"};
    const Dateien jetzt{{}, "2\xb7" "1\xb7y\r\n", {}};
    for (Antwort antwort : {Antwort::Nein, Antwort::Ja}) {
        SCOPED_TRACE(antwort == Antwort::Ja ? "Ja" : "Nein");
        legeDatenAn();
        schreibe(jetzt);
        schreibeBytes(pfadKernDatBak, alteSicherung.kern);
        schreibeBytes(pfadBetrDatBak, alteSicherung.betr);
        schreibeBytes(pfadDiagDatBak, alteSicherung.diag);
        meldungstest::antworte(antwort);
        starteRahmen();

        ASSERT_EQ(meldungstest::gezeigt().size(), 1);
        const Meldung &m = meldungstest::gezeigt()[0];
        EXPECT_EQ(m.knoepfe, Knoepfe::JaNein);
        EXPECT_EQ(m.symbol, Symbol::Frage);
        EXPECT_EQ(m.standardKnopf, 2);
        for (const char *datei : {"kernDat.txt", "kernDat.bak", "diagDat.txt", "diagDat.bak"})
            EXPECT_TRUE(m.text.contains(QString::fromLatin1(datei))) << datei;
        EXPECT_FALSE(m.text.contains("betrDat"));
        EXPECT_EQ(sicherungen(), antwort == Antwort::Ja ? jetzt : alteSicherung);

        meldungstest::leere();
        meldungstest::antworte(Antwort::Ja);
        klicke("cmdRollback");
        EXPECT_EQ(datendateien(), antwort == Antwort::Ja ? jetzt : alteSicherung);
        EXPECT_EQ(sicherungen(), antwort == Antwort::Ja ? jetzt : alteSicherung);
        beende();
    }
}
