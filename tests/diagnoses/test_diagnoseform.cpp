/*
 * Drives the diagnosis page through its widgets in a shown window. It checks both the page's
 * layout and what it writes into the two record slices, dsBetrDiag and dsDiag. Each test opens the
 * page with zeigeForm and acts through clicks, key presses and messages answered in advance
 * through meldungstest. It then compares the stored slices field by field. The fixture's helpers
 * read those slices back as lists: betrDiag gives the page's own fourteen fields and andere gives
 * the twelve further-diagnosis boxes. Where a click opens a child window, such as the code list or
 * the memo, that window's handler is registered before the click.
 */
#include "Diagnosefenster.h"

#include "core/moIni.h"
#include "widgets/FarbButton.h"
#include "widgets/Twips.h"

namespace {
// Message texts the page must show, compared word for word against meldungstest::texte(); each \r
// starts a new line inside one message.
const QString FRAGE_EXIT =
    QStringLiteral("Sollen alle Veränderungen, die nach Aufruf dieses Fensters vorgenommen wurden, verworfen werden ?");
const QString NICHTS = QStringLiteral("Nichts wurde verändert");
// The format refusals differ by box: MUSTER_F and MUSTER_G each name the letter the page adds
// itself, while MUSTER_A lets the user type the leading character.
const QString MUSTER_F = QStringLiteral("In diesem Feld ist nur folgendes Format erlaubt: ##.##\r"
                                        "(Das 'F' wird automatisch hinzugefügt)\rEingabe wird zurückgesetzt");
const QString MUSTER_G = QStringLiteral("In diesem Feld ist nur folgendes Format erlaubt: ##.##\r"
                                        "(Das 'G' wird automatisch hinzugefügt)\rEingabe wird zurückgesetzt");
const QString MUSTER_A =
    QStringLiteral("In diesem Feld ist nur folgendes Format erlaubt: A11.11\rEingabe wird zurückgesetzt");
// Value of group field 8 that flags a group as the main diagnosis; the table test sets the same
// flag as {g, 8, "1"}.
const QString HD = QStringLiteral("1");

// Joins fields so that every field, the last included, is followed by TRENNER; {"a", "b"} gives
// "a", T, "b", T. betrDiag undoes exactly this.
QString scheibe(const QStringList &felder)
{
    QString s;
    for (const QString &f : felder)
        s += f + TRENNER;
    return s;
}
} // namespace

class Diagnoseform : public DiagnosefensterTest {
protected:
    void SetUp() override
    {
        DiagnosefensterTest::SetUp();
        // The page's focus and istAktiv checks depend on which window is active, so the frame is
        // made active before every test.
        m_rahmen->activateWindow();
        QApplication::setActiveWindow(m_rahmen);
    }
    static QComboBox *liste(const char *name) { return element<QComboBox>(QString::fromLatin1(name)); }
    // Splitting a slice that ends in TRENNER yields one empty part after the last field;
    // removeLast drops it, so the list matches what scheibe was given.
    static QStringList betrDiag() { QStringList f = dsBetrDiag.split(TRENNER); f.removeLast(); return f; }
    static QStringList andere()
    {
        // DIAG_ANDERE_ERSTES is a field number counted from 1 while mid counts from 0, hence the
        // −1; the twelve entries are boxes tb(1) to tb(12), so box n lands at index n − 1.
        QStringList f = dsDiag.split(TRENNER).mid(DIAG_ANDERE_ERSTES - 1, 12);
        return f;
    }
    // Indexes of the checked buttons among the first anzahl of a group, in ascending order; an
    // empty list means none is checked.
    static QList<int> gewaehlt(QRadioButton *(*knopf)(int), int anzahl)
    {
        QList<int> l;
        for (int i = 0; i < anzahl; ++i)
            if (knopf(i)->isChecked())
                l << i;
        return l;
    }
    static FarbButton *loeschen() { return element<FarbButton>(QStringLiteral("cmdDiagnoseLöschen")); }
    // Clicks column 0 of row z; the table test shows this selects only a row that holds a group.
    static void klickeZeile(int z) { QTest::mouseClick(tabelle()->zelle(z, 0), Qt::LeftButton); }
    // "neuer Problembereich", group g chosen in the list; the dialog is open afterwards.
    void neueGruppe(int g)
    {
        // The list's answer is registered before the click that opens it, so it is in place when
        // the list appears.
        inListe([g](frmBetrDiagnoseCodeAuswahl *l) {
            waehleGruppe(l, g);
            klicke(l, "cmdOK");
        });
        klicke(form(), "cmdNeueDiagnose");
        QApplication::setActiveWindow(m_rahmen); // the window system's part once the list has gone
        ASSERT_TRUE(dialog()->istSichtbar());
        ASSERT_EQ(dialog()->aktDiaggruppeNr, g);
    }
    static void tippe(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        // Selecting everything first makes the typed text replace the box's content instead of
        // adding to it.
        box->selectAll();
        QTest::keyClicks(box, text);
    }
};

TEST_F(Diagnoseform, NeueEpisode)
{
    zeigeForm();
    pruefeSteuerelemente(form(), {
        {"lblName", twipsRect(240, 240, 5415, 375), "Muster, Erika"},
        {"lblHeader", twipsRect(5520, 240, 6735, 375), "Diagnose und Konsum"},
        {"comboICDPoly", twipsRect(1560, 1080, 1575, 315)},
        {"cmdNeueDiagnose", twipsRect(13200, 3840, 1215, 615), "neuer Problembereich"},
        {"cmdDiagnoseBearbeiten", twipsRect(13200, 4560, 1215, 615), "Problembereich bearbeiten"},
        {"frameHDohne", twipsRect(240, 7440, 7335, 2295)},
        {"cmdIsHDGestellt", twipsRect(360, 7680, 7095, 1935), "eine Hauptdiagnose wurde gestellt"},
        {"comboHIVInfekt", twipsRect(10320, 8040, 2415, 315)},
        {"comboHepatB", twipsRect(10320, 8520, 2415, 315)},
        {"comboHepatC", twipsRect(10320, 9000, 2415, 315)},
        {"frameivKonsum", twipsRect(8400, 9840, 4455, 1815)},
        {"tbandereDiagnose(1)", twipsRect(960, 10920, 735, 285)},
        {"tbandereDiagnose(8)", twipsRect(2760, 12360, 735, 285)},
        {"tbandereDiagnose(9)", twipsRect(4560, 10920, 735, 285)},
        {"cmdMemo", twipsRect(13200, 9720, 1215, 615), "&Memo"},
        {"cmdExit", twipsRect(13200, 10440, 1215, 615), "&Exit"},
        {"cmdOK", twipsRect(13200, 11160, 1215, 615), "&OK"},
        {"optHDohne(5)", hdOhne(5)->geometry(), "Andere Gründe"},
        {"optIVKonsum(1)", ivKonsum(1)->geometry(), "Nein, nie"},
    });
    EXPECT_EQ(form()->size(), QSize(px(14700), px(13080)));
    EXPECT_EQ(loeschen()->farbe(), QColor(0xFF, 0x80, 0x80));
    EXPECT_EQ(loeschen()->geometry(), twipsRect(13200, 5280, 1215, 615));
    EXPECT_EQ(loeschen()->text(), "Problembereich löschen");
    // Reason buttons in two columns of three, intravenous use in two of two.
    EXPECT_EQ(hdOhne(1)->x(), hdOhne(0)->x());
    EXPECT_GT(hdOhne(3)->x(), hdOhne(2)->x());
    EXPECT_EQ(hdOhne(3)->y(), hdOhne(0)->y());
    EXPECT_GT(ivKonsum(2)->x(), ivKonsum(1)->x());

    // On a new episode every list starts at "keine Angaben" and takes no typed text; comboHepatC
    // holds five entries, a count that a foreign stored text later raises to six.
    for (const char *l : {"comboICDPoly", "comboHIVInfekt", "comboHepatB", "comboHepatC"}) {
        EXPECT_EQ(liste(l)->currentText(), "keine Angaben") << l;
        EXPECT_FALSE(liste(l)->isEditable()) << l;
    }
    EXPECT_EQ(liste("comboHepatC")->count(), 5);
    // Each radio group starts with exactly one checked button, the first.
    EXPECT_EQ(gewaehlt(hdOhne, 6), QList<int>{0});
    EXPECT_EQ(gewaehlt(ivKonsum, 4), QList<int>{0});
    for (int i = 1; i <= 12; ++i)
        EXPECT_TRUE(tb(i)->text().isEmpty());
    // With no groups, the first row holds only separators.
    EXPECT_TRUE(tabelle()->holeZeile(0).remove(TRENNER).isEmpty());
    // The main-diagnosis notice stays hidden while no group carries the flag.
    EXPECT_FALSE(element("cmdIsHDGestellt")->isVisible());

    // Exit right away asks nothing; OK right away changes no byte.
    const QString betr = dsBetrDiag;
    klicke(form(), "cmdExit");
    EXPECT_FALSE(form()->istSichtbar());
    EXPECT_TRUE(meldungstest::texte().isEmpty());
    zeigeForm();
    klicke(form(), "cmdOK");
    EXPECT_EQ(dsBetrDiag, betr);
    EXPECT_EQ(dsDiag, leer());
    EXPECT_TRUE(meldungstest::texte().isEmpty());
}

TEST_F(Diagnoseform, OKSpeichertWasGewaehltUndGetipptWurde)
{
    zeigeForm();
    hdOhne(3)->click();
    liste("comboHepatC")->setCurrentIndex(2);
    liste("comboICDPoly")->setCurrentIndex(1);
    ivKonsum(2)->click();
    tippe(tb(1), "10.25");
    tippe(tb(6), "40");
    tippe(tb(9), "A11.1");
    klicke(form(), "cmdOK");
    EXPECT_TRUE(meldungstest::texte().isEmpty());
    // The fourteen fields are six reason buttons as Wahr/Falsch, then the texts of comboICDPoly,
    // comboHIVInfekt, comboHepatB and comboHepatC, then four iv-use buttons. So hdOhne(3) gives
    // Wahr at index 3, index 1 of comboICDPoly stores "ja", comboHepatC lands at index 9, and
    // ivKonsum(2) gives Wahr at index 12.
    EXPECT_EQ(betrDiag(), (QStringList{"Falsch", "Falsch", "Falsch", "Wahr", "Falsch", "Falsch", "ja", "keine Angaben",
                                       "keine Angaben", "Getestet, akut", "Falsch", "Falsch", "Wahr", "Falsch"}));
    // Box n is stored at index n − 1; accepted texts go in unchanged and empty boxes stay empty.
    EXPECT_EQ(andere(), (QStringList{"10.25", "", "", "", "", "40", "", "", "A11.1", "", "", ""}));
    EXPECT_FALSE(form()->istSichtbar());

    // Reopened, the page shows what was stored; Exit then asks nothing.
    zeigeForm();
    EXPECT_EQ(gewaehlt(hdOhne, 6), QList<int>{3});
    EXPECT_EQ(gewaehlt(ivKonsum, 4), QList<int>{2});
    EXPECT_EQ(liste("comboHepatC")->currentText(), "Getestet, akut");
    EXPECT_EQ(tb(9)->text(), "A11.1");
    klicke(form(), "cmdExit");
    EXPECT_TRUE(meldungstest::texte().isEmpty());
}

TEST_F(Diagnoseform, GespeicherteWahrFalschUndFremdeTexte)
{
    struct Fall {
        const char *fall;
        QStringList gespeichert;
        QList<int> hdOhneGewaehlt, ivGewaehlt;
        QStringList listen;
    };
    const QStringList lk{"keine Angaben", "keine Angaben", "keine Angaben", "keine Angaben"};
    // Whatever the buttons make of the stored texts, an untouched page keeps them as they are.
    const Fall faelle[] = {
        {"any capitalization", {"falsch", "WAHR", "falsch", "Falsch", "falsch", "falsch", "keine Angaben", "keine Angaben",
                                "keine Angaben", "keine Angaben", "FALSCH", "falsch", "falsch", "wahr"},
         {1}, {3}, lk},
        {"foreign texts are kept", {"Wahr", "ja", "", "Falsch", "Falsch", "Falsch", "", "nein", "Getestet", "vielleicht",
                                    "1", "2", "3", "4"},
         {0}, {}, {"", "nein", "Getestet", "vielleicht"}},
        {"two selected: the later one shown", {"Wahr", "Falsch", "Wahr", "Falsch", "Falsch", "Falsch", "ja",
                                               "Status unbekannt", "Getestet, positiv", "Getestet, chronisch", "Falsch",
                                               "wahr", "Wahr", "Falsch"},
         {2}, {2}, {"ja", "Status unbekannt", "Getestet, positiv", "Getestet, chronisch"}},
    };
    // Per case: load the slice, check the buttons and list texts it produces, leave by Exit
    // without a question, then reopen, press OK and expect every field back as loaded. In the
    // first case "WAHR" at index 1 and "wahr" at index 13 select hdOhne(1) and ivKonsum(3), so
    // matching ignores case; in the second, the iv fields "1" to "4" match no button and none is
    // checked.
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.fall);
        dsBetrDiag = scheibe(f.gespeichert);
        zeigeForm();
        EXPECT_EQ(gewaehlt(hdOhne, 6), f.hdOhneGewaehlt);
        EXPECT_EQ(gewaehlt(ivKonsum, 4), f.ivGewaehlt);
        EXPECT_EQ((QStringList{liste("comboICDPoly")->currentText(), liste("comboHIVInfekt")->currentText(),
                               liste("comboHepatB")->currentText(), liste("comboHepatC")->currentText()}),
                  f.listen);
        klicke(form(), "cmdExit");
        EXPECT_TRUE(meldungstest::texte().isEmpty());
        EXPECT_FALSE(form()->istSichtbar());
        zeigeForm();
        klicke(form(), "cmdOK");
        EXPECT_EQ(betrDiag(), f.gespeichert);
    }
    // A choice undone by hand is no change either.
    dsBetrDiag = scheibe(faelle[0].gespeichert);
    zeigeForm();
    hdOhne(4)->click();
    hdOhne(1)->click();
    // betrDiag still holds the loaded mixed-case texts, not rewritten ones.
    klicke(form(), "cmdExit");
    EXPECT_TRUE(meldungstest::texte().isEmpty());
    EXPECT_EQ(betrDiag(), faelle[0].gespeichert);
    // Once the user chooses, the group is stored as "Wahr" and "Falsch" again; a foreign list
    // text gives way to the chosen entry.
    dsBetrDiag = scheibe(faelle[1].gespeichert);
    zeigeForm();
    hdOhne(4)->click();
    liste("comboHepatC")->setCurrentIndex(0);
    klicke(form(), "cmdOK");
    // Only the touched reason group is rewritten, with button 4 giving Wahr at index 4. Index 0 of
    // comboHepatC stores "keine Angaben". The untouched foreign list texts and the iv fields "1"
    // to "4" are stored as loaded.
    EXPECT_EQ(betrDiag(), (QStringList{"Falsch", "Falsch", "Falsch", "Falsch", "Wahr", "Falsch", "", "nein", "Getestet",
                                       "keine Angaben", "1", "2", "3", "4"}));
    EXPECT_EQ(liste("comboHepatC")->count(), 6); // the foreign entry stays selectable until the next load
}

TEST_F(Diagnoseform, HauptdiagnoseVerdecktDieGruende)
{
    // Group 12 carries the main-diagnosis flag in its eighth field; groups 1 and 29 only hold
    // data.
    dsDiag = diag({{12, {"Injektion", "", "", "", "", "", "", HD}}, {1, {"", "3"}}, {29, {"", "", "", "0"}}});
    // The stored reasons point elsewhere: field 1 Falsch, field 5 Wahr.
    dsBetrDiag = setFeld(setFeld(dsBetrDiag, 1, "Falsch"), 5, "Wahr");
    zeigeForm();
    EXPECT_TRUE(element("cmdIsHDGestellt")->isVisible());
    // With a main diagnosis the page shows button 0 whatever the stored fields say, and OK writes
    // that back as Wahr at index 0.
    EXPECT_EQ(gewaehlt(hdOhne, 6), QList<int>{0});
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(hdOhne(i)->isEnabled()) << i; // out of reach of Tab and keys too
    // The main diagnosis takes row 0 and the other groups follow in ascending number.
    EXPECT_EQ(tabelle()->zelle(0, 0)->text(), substanzNamen[12]);
    EXPECT_EQ(tabelle()->zelle(1, 0)->text(), substanzNamen[1]);
    EXPECT_EQ(tabelle()->zelle(2, 0)->text(), substanzNamen[29]);
    EXPECT_TRUE(tabelle()->zelle(3, 0)->text().isEmpty());
    klicke(form(), "cmdOK");
    EXPECT_EQ(betrDiag().mid(0, 6), (QStringList{"Wahr", "Falsch", "Falsch", "Falsch", "Falsch", "Falsch"}));

    // Deleting the main diagnosis uncovers the reasons at the next load.
    zeigeForm();
    klickeZeile(0);
    // The delete confirmation is answered with OK before the click that asks it.
    meldungstest::antworte(Antwort::OK);
    loeschen()->click();
    EXPECT_EQ(meldungstest::texte(), QStringList{"Eintrag: " + substanzNamen[12] + " wird gelöscht"});
    EXPECT_TRUE(tabelle()->zelle(0, 0)->text().isEmpty());
    // getHDGruppenNr gives −1 once no group carries the flag.
    EXPECT_EQ(getHDGruppenNr(dsDiag), -1);
    klicke(form(), "cmdOK");
    zeigeForm();
    EXPECT_FALSE(element("cmdIsHDGestellt")->isVisible());
    EXPECT_TRUE(hdOhne(3)->isEnabled());
}

TEST_F(Diagnoseform, LoeschenUndBearbeitenBrauchenEineZeile)
{
    // Group 5 has data but no bit, and group 7 has its bit but empty fields. Both get rows: 5 in
    // row 1 and 7 in row 2, while row 0 stays blank for lack of a main diagnosis.
    dsDiag = diag({{5, {"", "3"}}, {7, {}}}, bitFeldText(gruppenBit(7)));
    zeigeForm();
    const QString vorher = dsDiag;
    // No row selected: nothing happens, nothing is said.
    loeschen()->click();
    klicke(form(), "cmdDiagnoseBearbeiten");
    EXPECT_TRUE(meldungstest::texte().isEmpty());
    EXPECT_FALSE(dialog()->istSichtbar());

    klickeZeile(2);
    // Cancelling the question brings a second, informational message and leaves dsDiag untouched.
    meldungstest::antworte(Antwort::Abbrechen);
    loeschen()->click();
    EXPECT_EQ(meldungstest::texte(), (QStringList{"Eintrag: " + substanzNamen[7] + " wird gelöscht", NICHTS}));
    const QList<Meldung> &m = meldungstest::gezeigt();
    EXPECT_EQ(m[0].knoepfe, Knoepfe::OKAbbrechen);
    EXPECT_EQ(m[0].symbol, Symbol::Keins);
    EXPECT_EQ(m[1].symbol, Symbol::Information);
    EXPECT_EQ(dsDiag, vorher);

    meldungstest::antworte(Antwort::OK);
    loeschen()->click();
    // Deleting group 7 clears its bit, leaving "0"; group 5 stays in row 1 and row 2 goes blank.
    EXPECT_EQ(getFeld(dsDiag, DIAG_BITFELD), "0");
    EXPECT_EQ(tabelle()->zelle(1, 0)->text(), substanzNamen[5]);
    EXPECT_TRUE(tabelle()->zelle(2, 0)->text().isEmpty());

    // An imported group without its bit: deleting it leaves the bit field at "0".
    klickeZeile(1);
    meldungstest::antworte(Antwort::OK);
    loeschen()->click();
    EXPECT_EQ(dsDiag, ersetzeBitFeld(leer(), "0"));
}

TEST_F(Diagnoseform, NeuerProblembereichBearbeitenUndExit)
{
    zeigeForm();
    // Unsaved page inputs made before the code list opens.
    liste("comboHIVInfekt")->setCurrentIndex(2);
    tippe(tb(5), "12.3");
    neueGruppe(4);
    // While the dialog is open, the page is not the active window.
    EXPECT_FALSE(form()->istAktiv());
    antwort(2)->setFocus();
    // The answer typed into the dialog's field 2 appears in column 2 of the new group's row.
    QTest::keyClicks(antwort(2), "12");
    klicke(dialog(), "cmdOK");
    EXPECT_TRUE(form()->istAktiv());
    EXPECT_EQ(Navigation::aktivesForm(), form());
    EXPECT_EQ(tabelle()->zelle(1, 0)->text(), substanzNamen[4]);
    EXPECT_EQ(tabelle()->zelle(1, 2)->text(), "12");
    // Returning from the dialog leaves no row selected.
    EXPECT_EQ(tabelle()->getMarkierteZeile(), -1);
    // What was typed on the page before survives the list, the dialog and the reload.
    EXPECT_EQ(liste("comboHIVInfekt")->currentText(), "Getestet, positiv");
    EXPECT_EQ(tb(5)->text(), "12.3");

    // Edit by double click, then by the button; a blank row keeps the selection.
    QTest::mouseDClick(tabelle()->zelle(1, 3), Qt::LeftButton);
    ASSERT_TRUE(dialog()->istSichtbar());
    EXPECT_EQ(antwort(2)->currentText(), "12");
    // Setting the main-diagnosis box moves group 4 from row 1 to row 0.
    cbHD()->click();
    klicke(dialog(), "cmdOK");
    EXPECT_EQ(tabelle()->zelle(0, 0)->text(), substanzNamen[4]);
    klickeZeile(0);
    // A double click on blank row 9 edits row 0, selected just before, so the dialog opens for
    // group 4.
    QTest::mouseDClick(tabelle()->zelle(9, 0), Qt::LeftButton);
    ASSERT_TRUE(dialog()->istSichtbar());
    EXPECT_EQ(dialog()->aktDiaggruppeNr, 4);
    // Any question from the dialog's Exit is answered with OK.
    meldungstest::antworte(Antwort::OK);
    klicke(dialog(), "cmdExit");

    // Exit of the page asks, and OK gives back both slices as they were at its opening.
    meldungstest::leere();
    meldungstest::antworte(Antwort::Abbrechen);
    klicke(form(), "cmdExit");
    EXPECT_EQ(meldungstest::texte(), QStringList{FRAGE_EXIT});
    EXPECT_EQ(meldungstest::gezeigt()[0].symbol, Symbol::Frage);
    EXPECT_TRUE(form()->istSichtbar());
    meldungstest::antworte(Antwort::OK);
    klicke(form(), "cmdExit");
    EXPECT_FALSE(form()->istSichtbar());
    // dsDiag, written by the dialog while the page was open, returns to leer(); dsBetrDiag loses
    // the HIV choice and box 5.
    EXPECT_EQ(dsDiag, leer());
    EXPECT_EQ(dsBetrDiag, schneideScheibe(defaultBetrDS, Scheibe::BetrDiag));
}

TEST_F(Diagnoseform, ListeMitExitBehaeltDieEingaben)
{
    zeigeForm();
    // A preset group number that leaving the list by Exit must not change.
    form()->aktDiaggruppeNr = 17;
    hdOhne(2)->click();
    liste("comboHepatB")->setCurrentIndex(3);
    tippe(tb(2), "45");
    inListe([](frmBetrDiagnoseCodeAuswahl *l) {
        waehleGruppe(l, 6);
        klicke(l, "cmdExit");
    });
    // Leaving the list by Exit opens no dialog and returns the page to the active window.
    klicke(form(), "cmdNeueDiagnose");
    EXPECT_FALSE(dialog()->istSichtbar());
    EXPECT_TRUE(form()->istAktiv());
    EXPECT_EQ(form()->aktDiaggruppeNr, 17);
    EXPECT_EQ(gewaehlt(hdOhne, 6), QList<int>{2});
    EXPECT_EQ(liste("comboHepatB")->currentText(), "Status unbekannt");
    EXPECT_EQ(tb(2)->text(), "45");
    klicke(form(), "cmdOK");
    // Box 2 lands at index 1, and comboHepatB lands at index 8, the third list field after the six
    // reasons.
    EXPECT_EQ(andere()[1], "45");
    EXPECT_EQ(betrDiag()[8], "Status unbekannt");
}

TEST_F(Diagnoseform, MemoBehaeltDieSeite)
{
    zeigeForm();
    ivKonsum(3)->click();
    tippe(tb(12), "Z99");
    imMemo([](frmMemo *m) { klicke(m, "cmdExit"); });
    klicke(form(), "cmdMemo");
    EXPECT_TRUE(form()->istAktiv());
    EXPECT_EQ(gewaehlt(ivKonsum, 4), QList<int>{3});
    EXPECT_EQ(tb(12)->text(), "Z99");
    // After returning from the memo, comboICDPoly still has its three entries.
    EXPECT_EQ(liste("comboICDPoly")->count(), 3);
    klicke(form(), "cmdOK");
    EXPECT_EQ(andere()[11], "Z99");
    // ivKonsum(3) is the fourth iv field: index 10 + 3 = 13.
    EXPECT_EQ(betrDiag()[13], "Wahr");
}

TEST_F(Diagnoseform, WeitereDiagnosenBeimVerlassen)
{
    struct Fall { int box; const char *text; QString meldung; };
    // Boxes 1, 2 and 5 need ##.##, so "F10", the single digit "1" and a decimal comma fail; boxes
    // 9 and 12 need one leading character then digits, so "A1" has too few digits and a leading
    // ";" is refused.
    const Fall faelle[] = {
        {1, "F10", MUSTER_F},
        {2, "1", MUSTER_F},
        {5, "10,2", MUSTER_G},
        {9, "A1", MUSTER_A},
        {12, ";10", MUSTER_A},
    };
    dsDiag = setFeld(leer(), DIAG_ANDERE_ERSTES, "F1"); // loaded foreign text: kept while untouched
    zeigeForm();
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.box);
        meldungstest::leere();
        const QString vorher = tb(f.box)->text();
        tippe(tb(f.box), QString::fromUtf8(f.text));
        // Tab moves the focus away, which runs the box's check; processEvents lets pending events,
        // the check included, run before the assertions.
        QTest::keyClick(tb(f.box), Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_EQ(meldungstest::texte(), QStringList{f.meldung});
        EXPECT_EQ(meldungstest::gezeigt()[0].symbol, Symbol::Information);
        // A refused text goes back to the box's last accepted content and the focus stays there;
        // for box 1 that is the loaded "F1".
        EXPECT_EQ(tb(f.box)->text(), vorher);
        EXPECT_TRUE(tb(f.box)->hasFocus());
    }
    // An accepted text is what a later refusal goes back to.
    meldungstest::leere();
    tippe(tb(3), "33.3");
    QTest::keyClick(tb(3), Qt::Key_Tab);
    QApplication::processEvents();
    // A third digit before the point fails ##.##.
    tippe(tb(3), "333");
    QTest::keyClick(tb(3), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(meldungstest::texte(), QStringList{MUSTER_F});
    EXPECT_EQ(tb(3)->text(), "33.3");
    klicke(form(), "cmdOK");
    // Box 1 keeps the loaded foreign "F1" because every change to it was refused.
    EXPECT_EQ(andere().mid(0, 3), (QStringList{"F1", "", "33.3"}));
}

TEST_F(Diagnoseform, WeitereDiagnosenVorJedemBefehl)
{
    // Every command the page offers: buttons, the Alt shortcuts from the & captions, and a double
    // click on the table.
    struct Befehl { const char *name; std::function<void()> aus; };
    const Befehl befehle[] = {
        {"OK", [] { klicke(form(), "cmdOK"); }},
        {"Alt+O", [] { QTest::keyClick(tb(1), Qt::Key_O, Qt::AltModifier); }},
        {"Exit", [] { klicke(form(), "cmdExit"); }},
        {"Alt+E", [] { QTest::keyClick(tb(1), Qt::Key_E, Qt::AltModifier); }},
        {"Memo", [] { klicke(form(), "cmdMemo"); }},
        {"new", [] { klicke(form(), "cmdNeueDiagnose"); }},
        {"edit", [] { klicke(form(), "cmdDiagnoseBearbeiten"); }},
        {"delete", [] { loeschen()->click(); }},
        {"double click", [] { QTest::mouseDClick(tabelle()->zelle(1, 0), Qt::LeftButton); }},
    };
    dsDiag = diag({{3, {"", "1"}}});
    zeigeForm();
    for (const Befehl &b : befehle) {
        SCOPED_TRACE(b.name);
        meldungstest::leere();
        // Row 1 holds group 3, so delete, edit and double click would each have a target.
        klickeZeile(1);
        // "1.5" fails the ##.## pattern of box 1, having one digit before the point.
        tippe(tb(1), "1.5");
        b.aus();
        QApplication::processEvents();
        // The check runs before the command and stops it. The page stays visible and active, no
        // dialog opens, dsDiag keeps group 3, and the box returns to its empty previous text with
        // the focus on it.
        EXPECT_EQ(meldungstest::texte(), QStringList{MUSTER_F});
        EXPECT_EQ(tb(1)->text(), "");
        EXPECT_TRUE(tb(1)->hasFocus());
        EXPECT_TRUE(form()->istSichtbar());
        EXPECT_TRUE(form()->istAktiv());
        EXPECT_FALSE(dialog()->istSichtbar());
        EXPECT_EQ(dsDiag, diag({{3, {"", "1"}}}));
    }
}
