/*
 * Runs the item forms from the episode window. legeDatenAn writes the kernel, episode and
 * diagnosis records. oeffneEpisode sets the episode's flags and ids and shows it. The buttons of
 * the episode then open forms A and B, and the episode's own OK writes betrDat.txt, whose single
 * line is compared field by field. The second test uses the bare fixture across forms A, B, C and
 * E. It checks that yes/no texts in odd letter case or with stray characters show as their answer
 * or as k.A., are written back unchanged, and only change once a control changes.
 */
#include <QLineEdit>
#include <functional>

#include "Itemfenster.h"
#include "core/moFelder.h"

namespace {
// A diagnosis line whose first two fields are both 1, the values oeffneEpisode puts in aktKernID
// and aktBetreuungID. Every other field is empty.
QString diagnose() { return QStringLiteral("1") + TRENNER + QStringLiteral("1") + TRENNER + QString(245, TRENNER); }
} // namespace

class ItemformenAblauf : public ItemfensterTest {
protected:
    // split keeps the empty field after the trailing TRENNER, both in the line read and in betr.
    QStringList felder(const QString &zeile) const { return zeile.split(TRENNER); }
    // The episode as the main menu opens an existing one.
    void oeffneEpisode()
    {
        frmBetreuungA *b = episode();
        // The flags and ids are set before zeige so that the window opens as an existing episode.
        // processEvents lets it finish showing.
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
        // The button is clicked directly, and processEvents lets the opened form or the write
        // complete before the next step.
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
    // The first four fields are the two ids and the dates. Form A shows betr[3] as its end date.
    betr[0] = "1", betr[1] = "1", betr[2] = "02.08.2007", betr[3] = "31.12.2007";
    // Positions 5 and 16–24 start at k.A., and positions 6–15 start at keine Angaben.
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
    // Typing "12" in comboZuvor(5) is stored at position 65 of the line.
    QTest::keyClicks(zuvor5, "12");
    // Quick filler 0 turns form A's k.A. answers MasInt 1 to 17 to nein, which are positions 27 to
    // 43.
    element<QPushButton>("frmBetrA", "cmdSchnellFüller(0)")->click();
    klicke("frmBetrA", "cmdOK");
    ASSERT_TRUE(episode()->istSichtbar());

    klickeEpisode("cmdBetrB");
    auto *alleinlebend = element<QComboBox>("frmBetrB", "comboLebensit(0)");
    // Only the index is set, without activated. After OK the five lists still come back as nein
    // and disabled, so the rule is applied when the slice is collected and loaded.
    alleinlebend->setCurrentIndex(alleinlebend->findText("ja"));
    klicke("frmBetrB", "cmdOK");

    // Form B opened and left unchanged asks nothing and changes nothing.
    klickeEpisode("cmdBetrB");
    EXPECT_FALSE(element<QComboBox>("frmBetrB", "comboLebensit(1)")->isEnabled());
    klicke("frmBetrB", "cmdExit");
    EXPECT_TRUE(meldungstest::texte().isEmpty());

    // The episode's OK writes the file, which is read back in code page 1252.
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

// Yes/no answers stored in another letter case (by another program or by hand) show as their
// answer, texts a yes/no control cannot show as "k.A."; the stored text goes back as it was
// until the user changes its control, so an untouched form asks nothing and changes nothing.
// A control clicked round to what it showed writes its caption.
TEST_F(ItemfensterTest, GespeicherteJaNeinTexteBleibenBisZurAenderung)
{
    // Clicks the control's lblOne child mal times. Three clicks bring it round to the caption it
    // started from.
    const auto klickeJaNein = [](const QString &form, const QString &name, int mal = 1) {
        for (int n = 0; n < mal; ++n)
            QTest::mouseClick(element<jovCtlJaNein>(form, name)->findChild<QWidget *>("lblOne"), Qt::LeftButton);
    };
    struct Fall {
        QString form;
        Scheibe s;
        // Points at the fixture's slice string for the form, which the form reads when it opens
        // and writes on OK.
        QString *scheibe;
        std::map<int, QString> werte;
        std::map<QString, QString> zeigt; // control -> the answer it shows
        std::function<void()> aendere;   // changes controls
        std::map<int, QString> danach;   // the values that change then
    };
    // Form A: "Ja" shows ja, and one click stores nein at position 3. "ja " keeps its space, so it
    // shows k.A. Three clicks then store "k.A." at position 4. Form C: Key_Right on position 2, "
    // nein", shown as k.A., gives ja. Form E: position 7, "nEIN", clicked once becomes k.A.
    const Fall faelle[] = {
        {"frmBetrA", Scheibe::BetrA, &dsBetrA,
         {{2, "NEIN"}, {3, "Ja"}, {4, "ja "}, {20, "JA"}, {21, "KEINE ANGABEN"}, {55, "Nein"}, {56, "K.a."},
          {57, "x"}},
         {{"comboZuvorNULL", "nein"}, {"jovJaNeinMasInt(1)", "ja"}, {"jovJaNeinMasInt(2)", "k.A."},
          {"jovJaNeinMasExt(1)", "ja"}, {"jovJaNeinMasExt(2)", "k.A."}, {"jovJaNeinKooper(1)", "nein"},
          {"jovJaNeinKooper(2)", "k.A."}, {"jovJaNeinKooper(3)", "k.A."}},
         [&] {
             klickeJaNein("frmBetrA", "jovJaNeinMasInt(1)");
             klickeJaNein("frmBetrA", "jovJaNeinMasInt(2)", 3);
         },
         {{3, "nein"}, {4, "k.A."}}},
        {"frmBetrB", Scheibe::BetrB, &dsBetrB,
         {{3, "JA"}, {4, "Nein"}, {5, "NEIN"}, {6, "nein"}, {7, "Nein"}, {8, "nEin"}},
         {{"comboLebensit(0)", "ja"}, {"comboLebensit(1)", "nein"}, {"comboLebensit(2)", "nein"},
          {"comboLebensit(5)", "nein"}},
         [] {
             auto *c = element<QComboBox>("frmBetrB", "comboLebensit(0)");
             c->setCurrentIndex(c->findText("nein"));
         },
         {{3, "nein"}}},
        {"frmBetrC", Scheibe::BetrC, &dsBetrC,
         {{1, "Nein"}, {2, " nein"}, {13, "JA"}, {14, "Ja\t"}},
         {{"jovJaNeinLebuntv(1)", "nein"}, {"jovJaNeinLebuntv(2)", "k.A."}, {"jovJaNeinLebuntn(1)", "ja"},
          {"jovJaNeinLebuntn(2)", "k.A."}},
         [&] {
             klickeJaNein("frmBetrC", "jovJaNeinLebuntn(1)");
             QTest::keyClick(element<jovCtlJaNein>("frmBetrC", "jovJaNeinLebuntv(2)"), Qt::Key_Right);
         },
         {{13, "nein"}, {2, "ja"}}},
        {"frmBetrE", Scheibe::BetrE, &dsBetrE,
         {{5, "Ja"}, {6, "JA"}, {7, "nEIN"}, {8, "Ja "}, {9, "x"}},
         {{"comboWeiter", "ja"}, {"jovJaNeinVermitt(1)", "ja"}, {"jovJaNeinVermitt(2)", "nein"},
          {"jovJaNeinVermitt(3)", "k.A."}, {"jovJaNeinVermitt(4)", "k.A."}},
         [&] {
             klickeJaNein("frmBetrE", "jovJaNeinVermitt(2)");
             klickeJaNein("frmBetrE", "jovJaNeinVermitt(4)", 3);
         },
         {{7, "k.A."}, {9, "k.A."}}},
    };
    // Form E needs the episode's end date.
    episode()->aktBis = QStringLiteral("31.12.2020");
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.form.toStdString());
        const QString alt = scheibe(f.s, f.werte);
        *f.scheibe = alt;
        oeffne(f.form);
        for (const auto &[name, antwort] : f.zeigt)
            EXPECT_EQ(zeigt(f.form, name), antwort) << name.toStdString();
        // An untouched form closes without a question, whatever the stored letter case.
        klicke(f.form, "cmdExit");
        EXPECT_TRUE(meldungstest::texte().isEmpty());
        EXPECT_FALSE(item(f.form)->istSichtbar());

        // OK on an untouched form writes back the stored texts exactly, odd letter case included.
        oeffne(f.form);
        klicke(f.form, "cmdOK");
        EXPECT_EQ(*f.scheibe, alt);

        oeffne(f.form);
        f.aendere();
        // After a change, Exit asks once. The question is cancelled, the form stays open and OK
        // then stores.
        meldungstest::antworte(Antwort::Abbrechen);
        klicke(f.form, "cmdExit");
        EXPECT_EQ(meldungstest::texte().size(), 1);
        meldungstest::leere();
        klicke(f.form, "cmdOK");
        // Only the positions in danach differ from what was loaded. Every other stored text keeps
        // its original case.
        std::map<int, QString> neu = f.werte;
        for (const auto &[pos, wert] : f.danach)
            neu[pos] = wert;
        EXPECT_EQ(*f.scheibe, scheibe(f.s, neu));
        EXPECT_TRUE(meldungstest::texte().isEmpty());
    }
}
