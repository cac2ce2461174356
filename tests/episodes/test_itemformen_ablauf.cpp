#include <QLineEdit>

#include "Itemfenster.h"
#include "core/moFelder.h"

namespace {
QString diagnose() { return QStringLiteral("1") + TRENNER + QStringLiteral("1") + TRENNER + QString(245, TRENNER); }
} // namespace

class ItemformenAblauf : public ItemfensterTest {
protected:
    QStringList felder(const QString &zeile) const { return zeile.split(TRENNER); }
    // The episode as the main menu opens an existing one.
    void oeffneEpisode()
    {
        frmBetreuungA *b = episode();
        b->isBetrZeitraumErstEingabe = false;
        b->isFrmNeuAufgerufen = true;
        b->isNeueBetreuung = false;
        b->isZeitraumAngelegt = true;
        b->aktKernID = 1;
        b->aktBetreuungID = 1;
        b->zeige();
        QApplication::processEvents();
    }
    static void klickeEpisode(const char *name)
    {
        episode()->findChild<QPushButton *>(QString::fromLatin1(name))->click();
        QApplication::processEvents();
    }
};

// Items chosen in forms A and B reach betrDat.txt in their fields through the episode's OK,
// and nothing else of the line changes.
TEST_F(ItemformenAblauf, OKDerEpisodeSchreibtDieWerteDerItemformulare)
{
    const QString kern = ds({"", "1", "o", "Muster", "Erika", "", "", "", "keine Angaben", "unbekannt", ""});
    QStringList betr = defaultBetrDS.split(TRENNER);
    betr[0] = "1", betr[1] = "1", betr[2] = "02.08.2007", betr[3] = "31.12.2007";
    for (int nr = 5; nr <= 24; ++nr)
        betr[nr - 1] = nr == 5 || nr >= 16 ? "k.A." : "keine Angaben";
    legeDatenAn({kern}, {betr.join(TRENNER)}, {diagnose()});
    oeffneEpisode();

    klickeEpisode("cmdBetrA");
    ASSERT_TRUE(item("frmBetrA")->istSichtbar());
    EXPECT_EQ(element<QLabel>("frmBetrA", "lblBetrEnd")->text(), "31.12.2007");
    element<jovCtlJaNein>("frmBetrA", "jovJaNeinKooper(3)")->setCaption("ja");
    auto *zuvor5 = element<QComboBox>("frmBetrA", "comboZuvor(5)");
    zuvor5->setFocus();
    QTest::keyClicks(zuvor5, "12");
    element<QPushButton>("frmBetrA", "cmdSchnellFüller(0)")->click();
    klicke("frmBetrA", "cmdOK");
    ASSERT_TRUE(episode()->istSichtbar());

    klickeEpisode("cmdBetrB");
    auto *alleinlebend = element<QComboBox>("frmBetrB", "comboLebensit(0)");
    alleinlebend->setCurrentIndex(alleinlebend->findText("ja"));
    klicke("frmBetrB", "cmdOK");

    // Form B opened and left unchanged asks nothing and changes nothing.
    klickeEpisode("cmdBetrB");
    EXPECT_FALSE(element<QComboBox>("frmBetrB", "comboLebensit(1)")->isEnabled());
    klicke("frmBetrB", "cmdExit");
    EXPECT_TRUE(meldungstest::texte().isEmpty());

    klickeEpisode("cmdOK");
    const QStringList zeilen = leseZeilen1252(pfadBetrDat);
    ASSERT_EQ(zeilen.size(), 1);
    QStringList erwartet = betr;
    erwartet[81 - 1] = "ja";  // Kooper3
    erwartet[65 - 1] = "12";  // Zuvor5
    for (int nr = 27; nr <= 43; ++nr)
        erwartet[nr - 1] = "nein"; // MasInt1-17
    erwartet[107 - 1] = "ja"; // LebenSit0
    for (int nr = 108; nr <= 112; ++nr)
        erwartet[nr - 1] = "nein";
    EXPECT_EQ(felder(zeilen[0]), erwartet);
}
