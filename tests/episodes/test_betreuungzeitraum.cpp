/*
 * Tests the period dialog as the care-episode form opens it. The fixture starts the frame, writes
 * the episode file, fixes today's date, shows the episode form with the main menu hidden and looks
 * up the dialog. Opening either presets the dialog for a new period or loads a stored period's
 * dates and IDs, and then calls zeigeBetreuungZeitraum. In step 1, OK checks the begin and locks
 * its picker. In step 2, OK checks the whole period and closes the dialog, leaving the result in
 * datVon and datBis. The tests cover layout, typed dates, refusals against stored periods, ways
 * out, focus, Enter, the letter case of "offen" and the stored window position.
 */
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include "clients/Klientenfenster.h"
#include "core/Meldung.h"
#include "core/moIni.h"
#include "core/moMain.h"
#include "episodes/frmBetreuungA.h"
#include "episodes/frmBetreuungZeitraum.h"
#include "widgets/Datumsfeld.h"
#include "widgets/Twips.h"
#include "widgets/moExtras.h"

namespace {
// The first of the two messages expected when a new episode is left without a period.
const QString NICHT_VERAENDERT = QStringLiteral("Betreuungszeitraum wurde nicht verändert");
}

// The dialog opened from the care-episode form, as that form does it.
class BetreuungZeitraum : public KlientenfensterTest {
protected:
    void starte(const QStringList &betr, const QDate &heuteDatum)
    {
        starteRahmen();
        // The file and today's date are set before any opening, because the proposal depends on
        // both.
        schreibeZeilen1252(pfadBetrDat, betr);
        meldungstest::setzeHeute(heuteDatum);
        // Makes the frame the active window, so that focus and key clicks reach the dialog.
        QApplication::setActiveWindow(m_rahmen);
        betreuung = form<frmBetreuungA>("frmBetreuungA");
        betreuung->isZeitraumAngelegt = true; // an opened episode, so that its page stays
        hauptmenue()->verstecke();
        betreuung->zeige();
        dialog = form<frmBetreuungZeitraum>("frmBetreuungZeitraum");
    }
    void oeffneNeu(qint32 kernID)
    {
        // For a new period only the client is given; the dialog works out its own proposal.
        dialog->isNeuerZeitraum = true;
        dialog->aktKernID = kernID;
        zeigeBetreuungZeitraum(betreuung);
    }
    void oeffne(qint32 kernID, qint32 betrID, const QString &von, const QString &bis)
    {
        // A stored period passes its dates as stored text, and the episode ID marks its own row,
        // which is kept out of the overlap checks.
        dialog->isNeuerZeitraum = false;
        dialog->datVon = von;
        dialog->datBis = bis;
        dialog->aktKernID = kernID;
        dialog->aktBetrID = betrID;
        zeigeBetreuungZeitraum(betreuung);
    }
    Datumsfeld *von() { return kind<Datumsfeld>(dialog, "DTPickerVon"); }
    Datumsfeld *bis() { return kind<Datumsfeld>(dialog, "DTPickerBis"); }
    // Uses isHidden, so the answer follows the dialog's own show and hide even while a parent is
    // not shown.
    bool sichtbar(const char *name) { return !kind<QWidget>(dialog, name)->isHidden(); }
    void klicke(const char *name) { QTest::mouseClick(kind<QPushButton>(dialog, name), Qt::LeftButton); }
    // Types into a picker as a user does.
    void tippe(Datumsfeld *feld, const char *text)
    {
        feld->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(feld, QString::fromLatin1(text));
    }
    // Step 1 has an editable begin with both the end picker and its label hidden.
    bool schritt1() { return von()->isEnabled() && !sichtbar("DTPickerBis") && !sichtbar("lblBis"); }

    frmBetreuungA *betreuung = nullptr;
    frmBetreuungZeitraum *dialog = nullptr;
};

TEST_F(BetreuungZeitraum, SteuerelementeUndSchritte)
{
    starte({}, QDate(2024, 6, 15));
    oeffneNeu(7);
    EXPECT_TRUE(dialog->istSichtbar());
    EXPECT_FALSE(betreuung->istAktiv());
    EXPECT_EQ(dialog->titel(), programmTitel);
    // Positions and sizes are given in twips and converted by twipsRect.
    pruefeSteuerelemente(dialog, {
        {"lblHeader", twipsRect(240, 240, 5295, 615), "Bitte Zeitraum für Betreuung eingeben"},
        {"lblVon", twipsRect(360, 960, 1695, 255), "von:"},
        {"DTPickerVon", twipsRect(360, 1200, 1695, 375), nullptr},
        {"lblBis", twipsRect(2520, 960, 1695, 255), "bis:"},
        {"DTPickerBis", twipsRect(2520, 1200, 1695, 375), nullptr},
        {"cmdIsOffen", twipsRect(2520, 1200, 1695, 375), "offen"},
        {"cmdOffenEintragen", twipsRect(2520, 1680, 1695, 375), "offen eintragen"},
        {"cmdVonVerbessern", twipsRect(360, 1680, 1695, 375), "von verbessern"},
        {"cmdExit", twipsRect(4800, 1200, 735, 375), "&Exit"},
        {"cmdOK", twipsRect(4800, 1680, 735, 375), "&OK"},
    });
    for (Datumsfeld *f : {von(), bis()}) {
        EXPECT_EQ(f->displayFormat(), "dd.MM.yyyy");
        EXPECT_EQ(f->bereichMin(), QDate(2000, 1, 1));
        EXPECT_EQ(f->bereichMax(), QDate(2024, 12, 31)); // today's year, so today fits
    }
    // Step 1: the begin, proposed as today.
    EXPECT_TRUE(schritt1());
    // With no stored episodes, the proposal is today.
    EXPECT_EQ(von()->date(), QDate(2024, 6, 15));
    for (const char *name : {"cmdVonVerbessern", "cmdIsOffen", "cmdOffenEintragen"})
        EXPECT_FALSE(sichtbar(name)) << name;
    klicke("cmdOK");
    // Step 2: a new period starts open.
    EXPECT_FALSE(von()->isEnabled());
    EXPECT_TRUE(sichtbar("cmdIsOffen"));
    EXPECT_FALSE(sichtbar("cmdOffenEintragen"));
    EXPECT_TRUE(sichtbar("cmdVonVerbessern"));
    // The end picker opens at the begin date, and datBis follows at once.
    klicke("cmdIsOffen"); // the end picker at the begin
    EXPECT_FALSE(sichtbar("cmdIsOffen"));
    EXPECT_TRUE(sichtbar("cmdOffenEintragen"));
    EXPECT_EQ(bis()->date(), QDate(2024, 6, 15));
    EXPECT_EQ(dialog->datBis, "15.06.2024");
    // Covering the picker again writes "offen" back into datBis.
    klicke("cmdOffenEintragen");
    EXPECT_TRUE(sichtbar("cmdIsOffen"));
    EXPECT_EQ(dialog->datBis, "offen");
    // Goes back to step 1 with no message.
    klicke("cmdVonVerbessern");
    EXPECT_TRUE(schritt1());
    EXPECT_TRUE(meldungstest::gezeigt().isEmpty());
}

TEST_F(BetreuungZeitraum, GetippterBeginnUndOffenesEnde)
{
    // The stored episode belongs to client 8, so it never blocks client 7.
    starte({ds({"8", "1", "01.01.2024", "offen"})}, QDate(2024, 6, 15));
    // Three spellings of the same date must all come out as 01.08.2024.
    for (const char *getippt : {"1.8.2024", "01.08.2024", "01082024"}) {
        // Reset each round, so the later check proves that this opening set the flag.
        betreuung->isZeitraumAngelegt = false;
        oeffneNeu(7);
        tippe(von(), getippt);
        klicke("cmdOK");
        // The first OK accepts the begin, and the second accepts the open end.
        klicke("cmdOK");
        EXPECT_TRUE(meldungstest::gezeigt().isEmpty()) << getippt;
        EXPECT_FALSE(dialog->istSichtbar());
        EXPECT_TRUE(betreuung->istAktiv());
        EXPECT_TRUE(betreuung->isZeitraumAngelegt);
        EXPECT_EQ(dialog->datVon, "01.08.2024") << getippt;
        EXPECT_EQ(dialog->datBis, "offen");
    }
    // Closing the dialog stores its position in the ini.
    EXPECT_FALSE(getIniWert("frmBetreuungZeitraum.top").isEmpty());
    EXPECT_FALSE(getIniWert("frmBetreuungZeitraum.left").isEmpty());
}

TEST_F(BetreuungZeitraum, VorschlagAblehnungenUndEnde)
{
    // The third row uses "07" and still counts for client 7.
    starte({ds({"7", "1", "01.06.2008", "offen", "x"}),
            ds({"7", "2", "unbekannt", "01.02.2008", "x"}), // unreadable: left out, no crash
            ds({"07", "2", "01.05.2008", "31.05.2008", "x"})},
           QDate(2008, 7, 15));
    oeffneNeu(7);
    // 30.04.2008 is the day before the "07" row's begin, 01.05.2008.
    EXPECT_EQ(von()->date(), QDate(2008, 4, 30));

    // A begin inside a period.
    von()->setzeDatum(QDate(2008, 5, 31));
    klicke("cmdOK");
    ASSERT_EQ(meldungstest::gezeigt().size(), 1);
    const Meldung m = meldungstest::gezeigt().first();
    EXPECT_EQ(m.text, "Das eingetragene Datum kann nicht angelegt werden.\r"
                      "Möglicherweise liegt es innerhalb eines schon angelegten Betreuungszeitraums.\r"
                      "Bitte geben Sie ein neues Datum an.");
    EXPECT_EQ(m.symbol, Symbol::Ausruf);
    EXPECT_EQ(m.knoepfe, Knoepfe::OK);
    EXPECT_EQ(m.titel, programmTitel);
    // A refused begin leaves the dialog in step 1.
    EXPECT_TRUE(schritt1());

    // Open before later periods, then an end touching the next one.
    tippe(von(), "1.4.2008");
    klicke("cmdOK");
    // 01.04.2008 passes; an open end from there would reach May and is refused with the overlap
    // text.
    klicke("cmdOK");
    klicke("cmdIsOffen");
    // An end on 01.05.2008 touches the May period's first day and is refused too, which makes
    // three messages.
    tippe(bis(), "01.05.2008");
    klicke("cmdOK");
    const QString ueberlappt = "Der eingegebene Zeitraum kann nicht angelegt werden.\r"
                               "Möglicherweise überlappt dieser Zeitraum einen schon angelegten.\r"
                               "Bitte korrigieren Sie die Angaben.";
    EXPECT_EQ(meldungstest::texte(), QStringList({m.text, ueberlappt, ueberlappt}));
    EXPECT_EQ(meldungstest::gezeigt().last().symbol, Symbol::Ausruf);
    EXPECT_TRUE(dialog->istSichtbar());
    // End before begin.
    tippe(bis(), "31.03.2008");
    klicke("cmdOK");
    EXPECT_EQ(meldungstest::texte().size(), 4);
    EXPECT_EQ(meldungstest::texte().last(), ueberlappt);

    // 30.04.2008 is the day before May, so the period is accepted without a fifth message.
    tippe(bis(), "30.04.2008");
    klicke("cmdOK");
    EXPECT_EQ(meldungstest::texte().size(), 4);
    EXPECT_FALSE(dialog->istSichtbar());
    EXPECT_EQ(dialog->datVon, "01.04.2008");
    EXPECT_EQ(dialog->datBis, "30.04.2008");
}

TEST_F(BetreuungZeitraum, EigenerZeitraumNachEpisodenID)
{
    // Episode 5's begin is stored without leading zeros.
    starte({ds({"7", "5", "1.3.2007", "31.03.2007"}),
            ds({"7", "6", "01.05.2007", "31.05.2007"})},
           QDate(2008, 1, 10));
    // Episode 5's own row is left out of the checks, so its unchanged dates pass.
    oeffne(7, 5, "1.3.2007", "31.03.2007");
    EXPECT_EQ(von()->date(), QDate(2007, 3, 1));
    EXPECT_EQ(bis()->date(), QDate(2007, 3, 31));
    EXPECT_EQ(kind<QLabel>(dialog, "lblHeader")->text(), "Bitte Zeitraum für Betreuung eingeben");
    klicke("cmdOK");
    EXPECT_TRUE(sichtbar("cmdOffenEintragen"));
    // The end into the next period is refused; "von verbessern" goes back to the stored period.
    tippe(bis(), "1.5.2007");
    klicke("cmdOK");
    EXPECT_EQ(meldungstest::gezeigt().size(), 1);
    klicke("cmdVonVerbessern");
    EXPECT_TRUE(schritt1());
    // The end picker is set back to the stored end.
    EXPECT_EQ(bis()->date(), QDate(2007, 3, 31));
    klicke("cmdOK");
    klicke("cmdOK");
    EXPECT_EQ(meldungstest::gezeigt().size(), 1);
    EXPECT_FALSE(dialog->istSichtbar());
    EXPECT_EQ(dialog->datVon, "01.03.2007"); // written the program's way
    EXPECT_EQ(dialog->datBis, "31.03.2007");

    // A second change in one opening: the own row is still the episode's, whatever its begin.
    oeffne(7, 5, "05.03.2007", "31.03.2007");
    klicke("cmdOK");
    klicke("cmdOK");
    EXPECT_EQ(meldungstest::gezeigt().size(), 1);
    EXPECT_EQ(dialog->datVon, "05.03.2007");
}

TEST_F(BetreuungZeitraum, GespeicherteDatenAusserhalbOderUnlesbar)
{
    // 1999 lies below the pickers' lower bound of 01.01.2000.
    starte({ds({"7", "5", "15.06.1999", "20.06.1999"})}, QDate(2008, 1, 10));
    // Outside the pickers' range: shown and kept as they are.
    oeffne(7, 5, "15.06.1999", "20.06.1999");
    EXPECT_EQ(von()->date(), QDate(1999, 6, 15));
    klicke("cmdOK");
    EXPECT_EQ(bis()->date(), QDate(1999, 6, 20));
    klicke("cmdOK");
    EXPECT_TRUE(meldungstest::gezeigt().isEmpty());
    EXPECT_EQ(dialog->datVon, "15.06.1999");
    EXPECT_EQ(dialog->datBis, "20.06.1999");

    // Not a date: named in the header; the picker offers the proposal, which OK takes.
    oeffne(7, 6, "unbekannt", "offen");
    // Text that is no date is quoted in the header, together with the stored end.
    EXPECT_EQ(kind<QLabel>(dialog, "lblHeader")->text(),
              "Bitte Zeitraum für Betreuung eingeben (gespeichert: unbekannt bis offen)");
    // The fallback proposal is today, because client 7 has no other readable period in the way.
    EXPECT_EQ(von()->date(), QDate(2008, 1, 10));
    klicke("cmdOK");
    klicke("cmdOK");
    EXPECT_EQ(dialog->datVon, "10.01.2008");
    EXPECT_EQ(dialog->datBis, "offen");
}

TEST_F(BetreuungZeitraum, ExitEscUndFenstermanagerGebenDasFormularZurueck)
{
    starte({}, QDate(2024, 6, 15));
    // Three ways out: the Exit button, Esc in the begin picker, and closing the window frame.
    const std::function<void()> wege[] = {
        [&] { klicke("cmdExit"); },
        [&] { QTest::keyClick(von(), Qt::Key_Escape); },
        [&] { dialog->fenster()->close(); },
    };
    for (const auto &weg : wege) {
        hauptmenue()->verstecke();
        betreuung->zeige();
        meldungstest::leere();
        // False marks a new episode that has no period yet, which is the case where leaving gives
        // up the page.
        betreuung->isZeitraumAngelegt = false;
        oeffneNeu(7);
        tippe(von(), "1.8.2024");
        klicke("cmdOK");
        weg();
        // A new episode without a period: the page gives up and the main menu is back.
        EXPECT_EQ(meldungstest::texte(),
                  QStringList({NICHT_VERAENDERT, "Es wurde keine Betreuung angelegt, nichts wurde verändert"}));
        // The first message carries no symbol.
        EXPECT_EQ(meldungstest::gezeigt().first().symbol, Symbol::Keins);
        EXPECT_FALSE(dialog->istSichtbar());
        EXPECT_TRUE(betreuung->istAktiv());
        EXPECT_TRUE(hauptmenue()->istSichtbar());
        EXPECT_FALSE(betreuung->isZeitraumAngelegt);
        // Set back to true before the next round shows the episode form again, as the setup does.
        betreuung->isZeitraumAngelegt = true;
    }
}

TEST_F(BetreuungZeitraum, OhneLesbareEpisodendateiWirdNichtsAngenommen)
{
    starte({}, QDate(2024, 6, 15));
    // Without the file the stored periods cannot be read; the opening shows one critical message.
    QFile::remove(pfadBetrDat);
    oeffneNeu(7);
    ASSERT_EQ(meldungstest::gezeigt().size(), 1);
    EXPECT_EQ(meldungstest::gezeigt().first().symbol, Symbol::Kritisch);
    klicke("cmdOK");
    // OK then gives a second message and keeps step 1, so no begin is accepted.
    EXPECT_EQ(meldungstest::gezeigt().size(), 2);
    EXPECT_TRUE(schritt1());
}

// While "offen" covers the end picker, neither Tab nor Shift+Tab reaches it: a date typed
// there could not be seen.
TEST_F(BetreuungZeitraum, VerdecktesEndeNimmtKeinenFokus)
{
    starte({}, QDate(2024, 6, 15));
    oeffneNeu(7);
    klicke("cmdOK");
    QWidget *offen = kind<QWidget>(dialog, "cmdIsOffen");
    const auto imEnde = [&] {
        QWidget *f = QApplication::focusWidget();
        // Counts focus on the picker or on any of its children, such as its inner edit field.
        return f && (f == bis() || bis()->isAncestorOf(f));
    };
    const auto durchlaufe = [&](Qt::KeyboardModifiers umschalt) {
        offen->setFocus();
        // Eight presses per direction, each checked on its own.
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, umschalt);
            EXPECT_FALSE(imEnde()) << (umschalt ? "Shift+Tab " : "Tab ") << i;
        }
    };
    ASSERT_TRUE(offen->hasFocus());
    durchlaufe(Qt::ShiftModifier);
    durchlaufe(Qt::NoModifier);
    // Uncovered it takes the focus again; covered once more it does not.
    klicke("cmdIsOffen");
    // Uncovered, the end picker is enabled again.
    EXPECT_TRUE(bis()->isEnabled());
    klicke("cmdOffenEintragen");
    durchlaufe(Qt::ShiftModifier);
    // OK with the covered picker keeps the open end.
    klicke("cmdOK");
    EXPECT_EQ(dialog->datBis, "offen");
}

// Enter in a date field presses OK, in both steps; a text that is no date keeps the field.
TEST_F(BetreuungZeitraum, EnterImDatumsfeldDruecktOK)
{
    starte({}, QDate(2024, 6, 15));
    oeffneNeu(7);
    tippe(von(), "1.8.2024");
    // Return in the begin field acts as OK and moves to step 2.
    QTest::keyClick(von(), Qt::Key_Return);
    EXPECT_FALSE(von()->isEnabled()); // step 2
    klicke("cmdIsOffen");
    tippe(bis(), "31.02.2024");
    // 31.02.2024 is no date, so Enter on the keypad leaves the dialog open.
    QTest::keyClick(bis(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(dialog->istSichtbar());
    tippe(bis(), "20.8.2024");
    QTest::keyClick(bis(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_FALSE(dialog->istSichtbar());
    EXPECT_EQ(dialog->datVon, "01.08.2024");
    EXPECT_EQ(dialog->datBis, "20.08.2024");
}

// An end stored as "Offen" or "OFFEN" is open: it counts in the checks, shows as open, and
// stays as stored while the end stays open.
TEST_F(BetreuungZeitraum, OffenInJederSchreibung)
{
    starte({}, QDate(2024, 6, 15));
    for (const char *offen : {"Offen", "OFFEN"}) {
        SCOPED_TRACE(offen);
        meldungstest::leere();
        // Rewritten each round, with one episode open in the given spelling and one episode in
        // 2020.
        schreibeZeilen1252(pfadBetrDat, {ds({"7", "1", "01.01.2024", offen}), ds({"7", "2", "01.01.2020", "31.12.2020"})});
        oeffneNeu(7);
        // 31.12.2023 is the day before the open episode's begin, so the capitalised end counts as
        // open.
        EXPECT_EQ(von()->date(), QDate(2023, 12, 31)); // before the open episode
        tippe(von(), "1.3.2024");
        klicke("cmdOK");
        // 01.03.2024 lies inside the open episode.
        EXPECT_EQ(meldungstest::texte(), QStringList{VON_ABGELEHNT});
        klicke("cmdExit");

        // The other episode may not reach into the open one.
        oeffne(7, 2, "01.01.2020", "31.12.2020");
        klicke("cmdOK");
        // The 2020 episode's new end, 01.02.2024, would reach into the open one.
        tippe(bis(), "1.2.2024");
        klicke("cmdOK");
        EXPECT_EQ(meldungstest::texte().last(), ZEITRAUM_ABGELEHNT);
        klicke("cmdExit");

        oeffne(7, 1, "01.01.2024", offen);
        // There is no "gespeichert:" note, so the capitalised end is read as open.
        EXPECT_EQ(kind<QLabel>(dialog, "lblHeader")->text(), "Bitte Zeitraum für Betreuung eingeben");
        klicke("cmdOK");
        EXPECT_TRUE(sichtbar("cmdIsOffen"));
        klicke("cmdOK");
        EXPECT_FALSE(dialog->istSichtbar());
        // The stored spelling is written back unchanged.
        EXPECT_EQ(dialog->datBis, offen);
    }
}

// A position stored on a larger frame, or by hand, puts the dialog into the page area where
// its buttons can be reached; closing stores where it is then.
TEST_F(BetreuungZeitraum, GespeichertePositionAusserhalbKommtInSicht)
{
    starte({}, QDate(2024, 6, 15));
    setIniWert(QStringLiteral("frmBetreuungZeitraum.top"), QStringLiteral("300"));
    // Far beyond any frame width.
    setIniWert(QStringLiteral("frmBetreuungZeitraum.left"), QStringLiteral("90000"));
    oeffneNeu(7);
    QWidget *sicht = m_rahmen->mdiBereich()->viewport();
    for (const char *name : {"cmdOK", "cmdExit"}) {
        auto *knopf = kind<QWidget>(dialog, name);
        // Each button must lie wholly inside the page area's viewport.
        EXPECT_TRUE(sicht->rect().contains(QRect(knopf->mapTo(sicht, QPoint(0, 0)), knopf->size()))) << name;
    }
    const QPoint pos = dialog->fenster()->pos();
    EXPECT_EQ(pos.y(), 20);
    klicke("cmdExit");
    EXPECT_EQ(getIniWert(QStringLiteral("frmBetreuungZeitraum.top")), QStringLiteral("300"));
    // The top came to lie in sight and is stored as it was; the left is stored from where the
    // window ended up, converted to twips.
    EXPECT_EQ(getIniWert(QStringLiteral("frmBetreuungZeitraum.left")), iniText(twips(pos.x())));
}
