/*
 * Tests the problem-area dialog opened from the diagnosis form for one group g, through the
 * DiagnosefensterTest fixture that builds the slice dsDiag group by group. Each test sets dsDiag,
 * opens the dialog, works its seven answer boxes and its main-diagnosis box, then checks three
 * things. These are the messages shown, whether the dialog stayed open, and how dsDiag changed.
 * The changes cover the group's eight fields, the bit field and which group holds the main
 * diagnosis. Message answers are queued through meldungstest, and a completed OK or Exit hands
 * activity back to the diagnosis form.
 */
#include "Diagnosefenster.h"

#include "core/Optionslisten.h"
#include "core/moIni.h"
#include "widgets/FarbButton.h"
#include "widgets/Twips.h"

namespace {
const QString VERWORFEN =
    QStringLiteral("Es werden alle Veränderungen verworfen, die nach Aufruf dieses Fensters vorgenommen wurden");
const QString NICHTS = QStringLiteral("Níchts wurde verändert");
// Shown by OK when a count or age box holds a value the check refuses.
const QString FALSCHER_WERT =
    QStringLiteral("Der Wert im markierten Feld ist falsch und muß vor dem Speichern korrigiert werden.");

// Collects a combo box's entries in order, so they can be compared whole with an option list.
QStringList eintraege(QComboBox *c)
{
    QStringList l;
    for (int i = 0; i < c->count(); ++i)
        l << c->itemText(i);
    return l;
}
} // namespace

class Diagnoseerstellen : public DiagnosefensterTest {
protected:
    // Current texts of comboAntwort(1) to comboAntwort(7), in box order.
    QStringList gezeigt() const
    {
        QStringList s;
        for (int n = 1; n <= 7; ++n)
            s << antwort(n)->currentText();
        return s;
    }
};

TEST_F(Diagnoseerstellen, Fenster)
{
    frmBetrDiagnoseErstellen *d = oeffneDialog(1);
    pruefeSteuerelemente(d, {
        {"lblFrage(0)", twipsRect(480, 480, 840, 255), "Problem:"},
        {"lblAntwort", twipsRect(1440, 300, 4455, 615), "Alkohol"},
        {"cbHD", twipsRect(6000, 360, 2295, 510), "Hauptdiagnose"},
        {"lblFrage(1)", twipsRect(480, 1320, 6960, 255), "Überwiegende Konsumart in den letzten 30 Tagen vor Betreuungsbeginn:"},
        {"comboAntwort(1)", twipsRect(480, 1680, 7815, 315)},
        {"lblFrage(2)", twipsRect(480, 2280, 2280, 735), "Anzahl Konsumtage in den letzten 30 Tagen vor Betreuungsbeginn:"},
        {"comboAntwort(2)", twipsRect(2880, 2520, 855, 315)},
        {"lblFrage(3)", twipsRect(5040, 2280, 2280, 735), "Anzahl Konsumtage in den letzten 30 Tagen vor Betreuungsende:"},
        {"comboAntwort(3)", twipsRect(7440, 2520, 855, 315)},
        {"lblFrage(4)", twipsRect(480, 3240, 3600, 255), "ICD10-Diagnose (Stelle 4+5):"},
        {"comboAntwort(4)", twipsRect(480, 3600, 7815, 315)},
        {"lblFrage(5)", twipsRect(480, 4320, 2280, 255), "Alter bei Störungsbeginn:"},
        {"comboAntwort(5)", twipsRect(3000, 4320, 855, 315)},
        {"lblFrage(6)", twipsRect(480, 4800, 2280, 255), "Riskanter Konsum:"},
        {"comboAntwort(6)", twipsRect(3000, 4800, 1455, 315)},
        {"lblFrage(7)", twipsRect(480, 5280, 2280, 255), "Alter Erstkonsum:"},
        {"comboAntwort(7)", twipsRect(3000, 5280, 855, 315)},
        {"cmdExit", twipsRect(7320, 4560, 975, 495), "&Exit"},
        {"cmdOK", twipsRect(7320, 5160, 975, 495), "&OK"},
    });
    EXPECT_EQ(d->size(), QSize(px(8790), px(6285)));
    EXPECT_EQ(d->fenster()->windowTitle(), programmTitel + " - Diagnose erstellen");
    EXPECT_EQ(kind<FarbButton>(d, "cmdExit")->farbe(), QColor(0xCC, 0x42, 0x42));
    EXPECT_EQ(kind<FarbButton>(d, "cmdOK")->farbe(), QColor(0x7F, 0x8F, 0xC2));
    // A button paints its Button role unless told otherwise.
    EXPECT_EQ(cbHD()->palette().color(cbHD()->backgroundRole()), QColor(0x00, 0x00, 0x4A));
    EXPECT_EQ(cbHD()->palette().color(cbHD()->foregroundRole()), QColor(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(kind<QLabel>(d, "lblFrage(0)")->palette().color(QPalette::WindowText), QColor(0x7F, 0x8F, 0xC2));
    // The count and age boxes (2, 3, 5, 7) take typed text. Boxes 1, 4 and 6 only offer their
    // lists.
    for (int n : {2, 3, 5, 7})
        EXPECT_TRUE(antwort(n)->isEditable()) << n;
    for (int n : {1, 4, 6})
        EXPECT_FALSE(antwort(n)->isEditable()) << n;
    // While the dialog is open, the diagnosis form is inactive.
    EXPECT_FALSE(form()->istAktiv());
}

// Every group's name shows whole in the header, also when it takes two lines.
TEST_F(Diagnoseerstellen, GruppennameGanzLesbar)
{
    // The application font is set for this check and put back at the end, so later tests keep the
    // old one.
    const QFont vorher = QApplication::font();
    QFont f(QStringLiteral("Liberation Sans")); // as the program sets it
    f.setPointSizeF(8);
    QApplication::setFont(f);
    const QLabel *name = kind<QLabel>(dialog(), "lblAntwort");
    int zweizeilig = 0;
    // Every group from 1 to ANZ_DIAGGRUPPEN is opened in turn into the same header label.
    for (int g = 1; g <= ANZ_DIAGGRUPPEN; ++g) {
        oeffneDialog(g);
        // heightForWidth gives the height the wrapped text needs at the label's width. That height
        // must fit within the label.
        const int hoehe = name->heightForWidth(name->width());
        EXPECT_LE(hoehe, name->height()) << substanzNamen[g].toStdString();
        // A needed height above one and a half lines counts as text on two lines.
        zweizeilig += hoehe > name->fontMetrics().height() * 3 / 2;
    }
    EXPECT_GT(zweizeilig, 0); // the long names do wrap
    QApplication::setFont(vorher);
}

TEST_F(Diagnoseerstellen, FragenUndListenJeArtDerGruppe)
{
    const QStringList konsumtage = optionsliste(Liste::Konsumtage).texte();
    const QStringList alter = optionsliste(Liste::Lebensalter).texte();
    const QStringList kaNeinJa{"k.A.", "nein", "ja"};
    struct Fall {
        int g;
        QList<int> sichtbar;
        QStringList liste1, liste4, liste6, liste7;
        QStringList voreinstellung;
    };
    // Groups 1 and 20 show all seven questions. Groups 21 and 28 lack questions 1 and 6, and group
    // 29 shows only 4 and 5. The count and age lists are filled even in hidden boxes, and a box
    // with no list shows an empty text.
    const Fall faelle[] = {
        {1, {1, 2, 3, 4, 5, 6, 7}, optionsliste(Liste::Konsumart).texte(), optionsliste(Liste::Abhaengigkeit).texte(),
         kaNeinJa, alter, {"keine Angaben", "k.A.", "k.A.", "k.A.", "k.A.", "k.A.", "k.A."}},
        {20, {1, 2, 3, 4, 5, 6, 7}, optionsliste(Liste::Konsumart).texte(), optionsliste(Liste::Abhaengigkeit).texte(),
         kaNeinJa, alter, {"keine Angaben", "k.A.", "k.A.", "k.A.", "k.A.", "k.A.", "k.A."}},
        {21, {2, 3, 4, 5, 7}, {}, kaNeinJa, {}, alter, {"", "k.A.", "k.A.", "k.A.", "k.A.", "", "k.A."}},
        {28, {2, 3, 4, 5, 7}, {}, kaNeinJa, {}, alter, {"", "k.A.", "k.A.", "k.A.", "k.A.", "", "k.A."}},
        {29, {4, 5}, {}, optionsliste(Liste::Essstoerung).texte(), {}, alter,
         {"", "k.A.", "k.A.", "k.A.", "k.A.", "", "k.A."}},
    };
    // One dialog after the other: each opening starts with fresh lists.
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.g);
        oeffneDialog(f.g);
        EXPECT_EQ(kind<QLabel>(dialog(), "lblAntwort")->text(), substanzNamen[f.g]);
        for (int n = 1; n <= 7; ++n) {
            const bool sichtbar = f.sichtbar.contains(n);
            EXPECT_EQ(antwort(n)->isVisible(), sichtbar) << n;
            EXPECT_EQ(kind<QLabel>(dialog(), QStringLiteral("lblFrage(%1)").arg(n).toLatin1())->isVisible(), sichtbar) << n;
        }
        EXPECT_TRUE(cbHD()->isVisible());
        EXPECT_EQ(eintraege(antwort(1)), f.liste1);
        EXPECT_EQ(eintraege(antwort(2)), konsumtage);
        EXPECT_EQ(eintraege(antwort(3)), konsumtage);
        EXPECT_EQ(eintraege(antwort(4)), f.liste4);
        EXPECT_EQ(eintraege(antwort(5)), alter);
        EXPECT_EQ(eintraege(antwort(6)), f.liste6);
        EXPECT_EQ(eintraege(antwort(7)), f.liste7);
        EXPECT_EQ(gezeigt(), f.voreinstellung);
        EXPECT_FALSE(cbHD()->isChecked());
        // Exit always asks before discarding, so an OK is queued to let it close.
        meldungstest::antworte(Antwort::OK);
        klicke(dialog(), "cmdExit");
    }
}

TEST_F(Diagnoseerstellen, GeladeneUndGespeicherteAntworten)
{
    const QString abh21 = QStringLiteral("21 (Abhängigkeit: gegenwärtig abstinent in schützender Umgebung)");
    struct Fall {
        const char *fall;
        int g;
        QStringList gespeichert;
        QStringList gezeigt;
        bool hd;
        QStringList danach;
    };
    // Stored texts show as their list entry: "21" as the entry starting with 21, and " 30 "
    // trimmed. No-answer texts are saved as empty fields. A flag of "1" or "x" ticks the
    // main-diagnosis box, while "0" or empty does not; a ticked box saves "1". Fields a group does
    // not use show and save empty. The field-4 codes 11, 9 and 08 show k.A. and save empty, while
    // "Kauen", "ja" and "vielleicht" in group 2 are kept.
    const Fall faelle[] = {
        {"all answers of a substance group", 3, {"Injektion", "5", "0", "21", " 30 ", "ja", "17", "1"},
         {"Injektion", "5", "0", abh21, "30", "ja", "17"}, true, {"Injektion", "5", "0", "21", "30", "ja", "17", "1"}},
        {"nothing answered", 1, {}, {"keine Angaben", "k.A.", "k.A.", "k.A.", "k.A.", "k.A.", "k.A."}, false,
         {"", "", "", "", "", "", "", ""}},
        {"no-answer texts", 1, {"keine Angaben", "k.A.", "k.A.", "k.A.", "k.A.", "k.A.", "k.A.", "0"},
         {"keine Angaben", "k.A.", "k.A.", "k.A.", "k.A.", "k.A.", "k.A."}, false, {"", "", "", "", "", "", "", ""}},
        {"abuse group: fields 1 and 6 are not used", 22, {"Injektion", "3", "4", "ja", "20", "nein", "15", "x"},
         {"", "3", "4", "ja", "20", "", "15"}, true, {"", "3", "4", "ja", "20", "", "15", "1"}},
        {"eating disorders: only fields 4 and 5", 29, {"Essen/Trinken", "5", "6", "0", "14", "ja", "12", ""},
         {"", "k.A.", "k.A.", "0 (Anorexia nervosa)", "14", "", "k.A."}, false, {"", "", "", "0", "14", "", "", ""}},
        {"field 4 not in the list", 5, {"", "", "", "11"}, {"keine Angaben", "k.A.", "k.A.", "k.A.", "k.A.", "k.A.", "k.A."},
         false, {"", "", "", "", "", "", "", ""}},
        {"eating disorder 9", 29, {"", "", "", "9"}, {"", "k.A.", "k.A.", "k.A.", "k.A.", "", "k.A."}, false,
         {"", "", "", "", "", "", "", ""}},
        {"field 4 of a substance group with a leading zero", 2, {"", "", "", "08"},
         {"keine Angaben", "k.A.", "k.A.", "k.A.", "k.A.", "k.A.", "k.A."}, false, {"", "", "", "", "", "", "", ""}},
        {"foreign texts of fields 1, 4 and 6 are kept", 2, {"Kauen", "", "", "ja", "", "vielleicht"},
         {"Kauen", "k.A.", "k.A.", "ja", "k.A.", "vielleicht", "k.A."}, false,
         {"Kauen", "", "", "ja", "", "vielleicht", "", ""}},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.fall);
        // A second group with answers and a non-numeric bit field sit beside group g. The checks
        // below can then show that OK touched only group g and the bit field.
        const QString vorher = diag({{f.g, f.gespeichert}, {f.g == 1 ? 2 : 1, {"Injektion", "1"}}}, "abc");
        dsDiag = vorher;
        oeffneDialog(f.g);
        EXPECT_EQ(gezeigt(), f.gezeigt);
        EXPECT_EQ(cbHD()->isChecked(), f.hd);
        klicke(dialog(), "cmdOK");
        EXPECT_FALSE(dialog()->istSichtbar());
        EXPECT_EQ(felderVon(dsDiag, f.g), f.danach);
        // Everything else as it was; the bit field (foreign: counts 0) gets the group's bit.
        EXPECT_EQ(ersetzeBitFeld(ersetzeGruppe(dsDiag, f.g, getGruppe(vorher, f.g)), "abc"), vorher);
        EXPECT_EQ(getFeld(dsDiag, DIAG_BITFELD), bitFeldText(gruppenBit(f.g)));
        EXPECT_TRUE(meldungstest::texte().isEmpty());
        EXPECT_TRUE(form()->istAktiv());
    }
}

TEST_F(Diagnoseerstellen, OKPrueftDieAnzahlenAuchVersteckte)
{
    struct Fall { const char *fall; int g; QStringList gespeichert; int roteBox; };
    // Stored values reach the editable boxes as text, so 31, 45, 0 and 100 all come to the check.
    // Only the first failing box in the order 2, 3, 5, 7 counts, which is 3 in the second case
    // even though 5 and 7 fail too.
    const Fall faelle[] = {
        {"stored count outside the list", 1, {"", "31"}, 2},
        {"the first failing box in check order", 1, {"", "", "45", "", "0", "", "100"}, 3},
        {"an age of 0", 21, {"", "", "", "", "0"}, 5},
        {"age 100", 21, {"", "", "", "", "", "", "100"}, 7},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.fall);
        meldungstest::leere();
        dsDiag = diag({{f.g, f.gespeichert}});
        const QString vorher = dsDiag;
        oeffneDialog(f.g);
        klicke(dialog(), "cmdOK");
        EXPECT_EQ(meldungstest::texte(), QStringList{FALSCHER_WERT});
        EXPECT_TRUE(dialog()->istSichtbar());
        // A refused OK shows one message, keeps the dialog open and writes nothing to dsDiag.
        EXPECT_EQ(dsDiag, vorher);
        EXPECT_EQ(antwort(f.roteBox)->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0xFF));
        // Exit then asks before discarding, and the queued OK lets it close.
        meldungstest::antworte(Antwort::OK);
        klicke(dialog(), "cmdExit");
    }
    // A pasted text reaches the box; the check refuses it.
    meldungstest::leere();
    oeffneDialog(4);
    // setText on the edit field does not go through the typed-key completion, so "7x" reaches the
    // box and only the OK check refuses it.
    antwort(2)->lineEdit()->setText("7x");
    klicke(dialog(), "cmdOK");
    EXPECT_EQ(meldungstest::texte(), QStringList{FALSCHER_WERT});
    // Ctrl+A selects the text, so typing 7 replaces it.
    QTest::keyClick(antwort(2), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(antwort(2), "7");
    EXPECT_EQ(antwort(2)->currentText(), "7");
    klicke(dialog(), "cmdOK");
    // There is still only the earlier message, so the second OK passed and saved "7" as the
    // group's second field.
    EXPECT_EQ(meldungstest::texte().size(), 1);
    EXPECT_EQ(felderVon(dsDiag, 4)[1], "7");
}

TEST_F(Diagnoseerstellen, HauptdiagnoseWandert)
{
    const QString frage = QStringLiteral("Es wurde schon %1 als Hauptdiagnose gestellt.\rSoll nun stattdessen %2 als "
                                         "Hauptdiagnose gestellt werden ?").arg(substanzNamen[12], substanzNamen[3]);
    const QString zurueck = substanzNamen[12] + QStringLiteral(" wird wieder als Hauptdiagnose gesetzt");
    // Group 12 holds the main diagnosis (flag "1") and has its bit set. Group 3 has an answer but
    // no bit yet.
    const QString anfang = diag({{12, {"Injektion", "4", "5", "20", "30", "ja", "18", "1"}}, {3, {"", "2"}}},
                                bitFeldText(gruppenBit(12)));
    struct Fall {
        const char *fall;
        QList<Antwort> antworten;
        int klicks;
        QStringList meldungen;
        int hdDanach;
    };
    // Ticking the box for group 3 asks whether to move the main diagnosis away from 12. No leaves
    // the box unticked, and Yes moves it. Unticking after Yes tells the user that 12 becomes the
    // main diagnosis again.
    const Fall faelle[] = {
        {"No keeps the box unticked", {Antwort::Nein}, 1, {frage}, 12},
        {"Yes moves the main diagnosis", {Antwort::Ja}, 1, {frage}, 3},
        {"unticked again", {Antwort::Ja}, 2, {frage, zurueck}, 12},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.fall);
        meldungstest::leere();
        dsDiag = anfang;
        oeffneDialog(3);
        for (Antwort a : f.antworten)
            meldungstest::antworte(a);
        for (int i = 0; i < f.klicks; ++i)
            QTest::mouseClick(cbHD(), Qt::LeftButton, {}, QPoint(8, cbHD()->height() / 2));
        EXPECT_EQ(meldungstest::texte(), f.meldungen);
        const QList<Meldung> &m = meldungstest::gezeigt();
        EXPECT_EQ(m[0].knoepfe, Knoepfe::JaNein);
        EXPECT_EQ(m[0].symbol, Symbol::Keins);
        EXPECT_EQ(m[0].standardKnopf, 1);
        if (m.size() > 1) {
            EXPECT_EQ(m[1].knoepfe, Knoepfe::OK);
            EXPECT_EQ(m[1].symbol, Symbol::Information);
        }
        klicke(dialog(), "cmdOK");
        EXPECT_EQ(getHDGruppenNr(dsDiag), f.hdDanach);
        // The former main diagnosis keeps its answers.
        EXPECT_EQ(felderVon(dsDiag, 12).mid(0, 7), felderVon(anfang, 12).mid(0, 7));
        // Index 7 is the eighth field, the main-diagnosis flag. Only the group holding the main
        // diagnosis keeps "1".
        EXPECT_EQ(felderVon(dsDiag, 12)[7], f.hdDanach == 12 ? "1" : "");
        EXPECT_EQ(felderVon(dsDiag, 3)[7], f.hdDanach == 3 ? "1" : "");
        // Both bits are set after OK, whichever group holds the main diagnosis.
        EXPECT_EQ(getBitFeld(dsDiag), gruppenBit(12) | gruppenBit(3));
    }
}

TEST_F(Diagnoseerstellen, HauptdiagnoseOhneFrage)
{
    // Unticking the group that is the main diagnosis says nothing; there is none then.
    dsDiag = diag({{12, {"", "", "", "", "", "", "", "1"}}});
    oeffneDialog(12);
    EXPECT_TRUE(cbHD()->isChecked());
    cbHD()->click();
    klicke(dialog(), "cmdOK");
    EXPECT_TRUE(meldungstest::texte().isEmpty());
    // -1 means that no group holds the main diagnosis.
    EXPECT_EQ(getHDGruppenNr(dsDiag), -1);

    // A group loaded with a flag while another one is the main diagnosis asks at once.
    dsDiag = diag({{2, {"", "", "", "", "", "", "", "1"}}, {5, {"", "", "", "", "", "", "", "x"}}});
    // No keeps group 2 as the main diagnosis. Group 5's box stays unticked, and its flag "x" is
    // saved empty.
    meldungstest::antworte(Antwort::Nein);
    oeffneDialog(5);
    EXPECT_EQ(meldungstest::texte().size(), 1);
    EXPECT_FALSE(cbHD()->isChecked());
    klicke(dialog(), "cmdOK");
    EXPECT_EQ(getHDGruppenNr(dsDiag), 2);
    EXPECT_EQ(felderVon(dsDiag, 5)[7], "");
}

TEST_F(Diagnoseerstellen, ExitFragtImmer)
{
    struct Weg { const char *name; std::function<void()> schliesse; };
    const Weg wege[] = {
        {"Exit", [] { klicke(dialog(), "cmdExit"); }},
        {"Esc", [] { QTest::keyClick(antwort(2), Qt::Key_Escape); }},
        {"window manager", [] { dialog()->fenster()->close(); }},
    };
    // Group 4 starts with box 2 at 3. Each way types 9 over it, is cancelled once and then
    // confirmed.
    dsDiag = diag({{4, {"", "3"}}}, "16");
    const QString vorher = dsDiag;
    for (const Weg &w : wege) {
        SCOPED_TRACE(w.name);
        meldungstest::leere();
        oeffneDialog(4);
        antwort(2)->lineEdit()->selectAll();
        QTest::keyClicks(antwort(2), "9");
        meldungstest::antworte(Antwort::Abbrechen);
        w.schliesse();
        // Cancelling the discard question adds NICHTS and keeps the dialog open with the typed 9.
        EXPECT_EQ(meldungstest::texte(), (QStringList{VERWORFEN, NICHTS}));
        EXPECT_TRUE(dialog()->istSichtbar());
        EXPECT_EQ(antwort(2)->currentText(), "9");
        const QList<Meldung> &m = meldungstest::gezeigt();
        EXPECT_EQ(m[0].knoepfe, Knoepfe::OKAbbrechen);
        EXPECT_EQ(m[0].symbol, Symbol::Keins);
        EXPECT_EQ(m[1].symbol, Symbol::Information);
        meldungstest::antworte(Antwort::OK);
        // Once confirmed, the dialog closes without writing: dsDiag keeps the stored 3, and the
        // diagnosis form becomes the active form again.
        w.schliesse();
        EXPECT_FALSE(dialog()->istSichtbar());
        EXPECT_EQ(dsDiag, vorher);
        EXPECT_TRUE(form()->istAktiv());
        EXPECT_EQ(Navigation::aktivesForm(), form());
    }
    // Asked also when nothing changed.
    meldungstest::leere();
    oeffneDialog(4);
    klicke(dialog(), "cmdExit");
    EXPECT_EQ(meldungstest::texte(), QStringList{VERWORFEN});
}

TEST_F(Diagnoseerstellen, GruppeAusserhalbOeffnetNicht)
{
    // Group numbers outside 1 to 29 open nothing and leave activity and dsDiag as they were.
    for (int g : {0, -1, 30}) {
        SCOPED_TRACE(g);
        oeffneDialog(g);
        EXPECT_FALSE(dialog()->istSichtbar());
        EXPECT_TRUE(form()->istAktiv());
        EXPECT_EQ(dsDiag, leer());
    }
}

TEST_F(Diagnoseerstellen, BitFeld)
{
    struct Fall { QString vorher; int g; QString danach; };
    // OK sets the group's bit in the bit field read as a number and keeps the other bits. For
    // example, "536870912" with group 1 becomes 536870912 + 2 = "536870914", and "2" with group 1
    // is unchanged. "-4" and "4294967296" count as 0, so only group 2's bit 4 remains.
    const Fall faelle[] = {
        {"", 1, "2"},
        {"2", 1, "2"},
        {"536870912", 1, "536870914"},
        {"2.7", 29, "536870914"},
        {"-4", 2, "4"},
        {"4294967296", 2, "4"},
    };
    for (const Fall &f : faelle) {
        dsDiag = ersetzeBitFeld(leer(), f.vorher);
        oeffneDialog(f.g);
        klicke(dialog(), "cmdOK");
        EXPECT_EQ(getFeld(dsDiag, DIAG_BITFELD), f.danach) << f.vorher.toStdString();
    }
}

TEST_F(Diagnoseerstellen, EigenePosition)
{
    oeffneDialog(1);
    dialog()->fenster()->move(px(1200), px(600));
    // OK stores the position under the dialog's own keys, and the next opening uses it even for
    // another group.
    klicke(dialog(), "cmdOK");
    EXPECT_EQ(getIniWert("frmBetrDiagnoseErstellen.top"), iniText(600));
    EXPECT_EQ(getIniWert("frmBetrDiagnoseErstellen.left"), iniText(1200));
    oeffneDialog(2);
    EXPECT_EQ(dialog()->fenster()->pos(), QPoint(px(1200), px(600)));
}
