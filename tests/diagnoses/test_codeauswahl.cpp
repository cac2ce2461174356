#include <QHeaderView>
#include <QTest>
#include <QTreeWidget>

#include "clients/Klientenfenster.h"
#include "core/DiagDatFelder.h"
#include "core/Meldung.h"
#include "core/Zeichen.h"
#include "core/moFelder.h"
#include "core/moIni.h"
#include "core/moMain.h"
#include "diagnoses/Formulare.h"
#include "diagnoses/frmBetrDiagnoseCodeAuswahl.h"
#include "widgets/FarbButton.h"
#include "widgets/Twips.h"
#include "widgets/moExtras.h"

namespace {
const QString NICHTS = QStringLiteral("Nichts wurde verändert");

// Stands in for the diagnosis form: opens the list as the form does and records what the
// list's closing hands back.
class Diagnoseform : public Form, public DiagnoseAuswahlZiel {
public:
    Diagnoseform() : Form(QStringLiteral("frmBetrDiagnose"), Fensterart::Seite, 14700, 13080) {}
    // With isZurAuswahl it remembers the current group and opens the list. Called back with group
    // -1, it restores that remembered number. Any other group is recorded as the one the
    // problem-area dialog is opened for, and the form deactivates itself.
    void steuereNeueDiagnose(bool isZurAuswahl) override
    {
        if (isZurAuswahl) {
            gemerkteGruppeNr = aktDiaggruppeNr;
            zeigeDiagnoseCodeAuswahl(this);
            return;
        }
        if (aktDiaggruppeNr == -1) {
            aktDiaggruppeNr = gemerkteGruppeNr;
            return;
        }
        dialogFuer << aktDiaggruppeNr;
        setzeAktiv(false); // the problem-area dialog takes over
    }
    // Group number at the moment the list was opened.
    int gemerkteGruppeNr = 0;
    // Groups the dialog was requested for, in call order. It stays empty when the list closes
    // without handing a group back.
    QList<int> dialogFuer;
    // Counts formActivate calls, so tests can see the form was reactivated exactly once after the
    // list closed.
    int aktivierungen = 0;

protected:
    void formActivate() override { ++aktivierungen; }
};
} // namespace

class Codeauswahl : public KlientenfensterTest {
protected:
    void SetUp() override
    {
        KlientenfensterTest::SetUp();
        // The real diagnosis forms are registered first, then Diagnoseform under frmBetrDiagnose.
        // diagnose() relies on that entry, since its dynamic_cast needs a Diagnoseform.
        registriereDiagnoseFormulare();
        Formregister::registriere(QStringLiteral("frmBetrDiagnose"), [] { return new Diagnoseform; });
        starteRahmen();
        // An empty diagnosis slice: every field is blank, so no group counts as created.
        dsDiag = QString(DIAG_SCHEIBE_FELDER, TRENNER);
        diagnose()->zeige();
        // Showing the form activates it. The counter is reset so that tests count only activations
        // caused by the list.
        diagnose()->aktivierungen = 0;
    }
    static Diagnoseform *diagnose() { return dynamic_cast<Diagnoseform *>(Formregister::form("frmBetrDiagnose")); }
    static frmBetrDiagnoseCodeAuswahl *liste()
    {
        return form<frmBetrDiagnoseCodeAuswahl>("frmBetrDiagnoseCodeAuswahl");
    }
    static QTreeWidget *zeilen(Form *f) { return kind<QTreeWidget>(f, "lvwDiagCodes"); }
    // Rows are in group order, so group g is row g - 1.
    static void waehle(Form *f, int g) { zeilen(f)->setCurrentItem(zeilen(f)->topLevelItem(g - 1)); }
    static void klicke(Form *f, const char *name) { kind<QPushButton>(f, name)->click(); }

    // "neuer Problembereich": runs schritt inside the open list; returns whether the list
    // was still open afterwards (it is then taken down).
    bool neueDiagnose(std::function<void(frmBetrDiagnoseCodeAuswahl *)> schritt)
    {
        bool offen = false;
        // The timer fires only once steuereNeueDiagnose has entered the list's modal loop, so the
        // step sees the open list. Capturing offen by reference works because that loop, and with
        // it the lambda, finishes before neueDiagnose returns.
        QTimer::singleShot(0, [&] {
            frmBetrDiagnoseCodeAuswahl *l = liste();
            EXPECT_TRUE(l->istSichtbar());
            // While the list is up, the diagnosis form must be inactive.
            EXPECT_FALSE(diagnose()->istAktiv());
            schritt(l);
            offen = l->istSichtbar();
            // A list still open after the step is ended with done(0). That returns from the modal
            // loop, so the test cannot hang.
            if (offen)
                static_cast<QDialog *>(l->fenster())->done(0);
        });
        // Blocks until the list closes.
        diagnose()->steuereNeueDiagnose(true);
        return offen;
    }
};

TEST_F(Codeauswahl, FensterUndListe)
{
    // There are two openings. The first moves to group 9 before Exit, so the second proves the
    // list starts again at row 1 and does not keep the last row.
    for (int oeffnung = 0; oeffnung < 2; ++oeffnung)
        neueDiagnose([this, oeffnung](frmBetrDiagnoseCodeAuswahl *l) {
            pruefeSteuerelemente(l, {
                {"lblName", twipsRect(240, 240, 6975, 375), "Problembereiche"},
                {"lvwDiagCodes", twipsRect(240, 720, 6135, 8175)},
                {"cmdExit", twipsRect(6600, 7800, 975, 495), "&Exit"},
                {"cmdOK", twipsRect(6600, 8400, 975, 495), "&OK"},
            });
            // Expected geometry is given in twips and converted through px and twipsRect.
            EXPECT_EQ(l->size(), QSize(px(7770), px(9135)));
            EXPECT_EQ(l->fenster()->windowTitle(), programmTitel + " - Diagnose auswählen");
            // There is no close button in the title bar. Closing goes through Exit, Esc or the
            // window manager, which JedesSchliessenIstExit covers.
            EXPECT_FALSE(l->fenster()->windowFlags() & Qt::WindowCloseButtonHint);
            EXPECT_EQ(kind<QLabel>(l, "lblName")->palette().color(QPalette::WindowText), QColor(0x63, 0x63, 0xCC));
            EXPECT_EQ(kind<FarbButton>(l, "cmdExit")->farbe(), QColor(0xB9, 0x57, 0x32));
            EXPECT_EQ(kind<FarbButton>(l, "cmdOK")->farbe(), QColor(0x7F, 0x8F, 0xC2));

            // Filled anew at each opening, in group order: the position is the group.
            QTreeWidget *lv = zeilen(l);
            EXPECT_EQ(lv->headerItem()->text(0), "Code");
            EXPECT_EQ(lv->headerItem()->text(1), "Name");
            // One row per group. substanzICD and substanzNamen are read at index g from 1 to 29.
            ASSERT_EQ(lv->topLevelItemCount(), 29);
            for (int g = 1; g <= 29; ++g) {
                EXPECT_EQ(lv->topLevelItem(g - 1)->text(0), substanzICD[g]);
                EXPECT_EQ(lv->topLevelItem(g - 1)->text(1), substanzNamen[g]);
            }
            // Every opening starts at the first row, with the focus in the list.
            EXPECT_EQ(lv->selectedItems(), QList<QTreeWidgetItem *>{lv->topLevelItem(0)});
            EXPECT_EQ(lv->currentItem(), lv->topLevelItem(0));
            EXPECT_EQ(l->fenster()->focusWidget(), lv);
            if (oeffnung == 0)
                waehle(l, 9);
            klicke(l, "cmdExit");
        });
}

TEST_F(Codeauswahl, WahlEinerGruppe)
{
    const QString gefragt = QStringLiteral("Für %1 wurde schon eine Diagnose gestellt. Bearbeiten ?");
    struct Fall {
        const char *fall;
        QString dsDiag;
        int gruppe;
        QList<Antwort> antworten;
        QStringList meldungen;
        bool offen;
    };
    const QString leer(DIAG_SCHEIBE_FELDER, TRENNER);
    // With the bit field at "16", group 4 counts as created, so choosing it asks whether to edit
    // it. OK goes on to the dialog. Cancel adds NICHTS and keeps the list open. Group 29 with only
    // a field set, group 1 with its flag field, and a negative bit field all go through without a
    // question.
    const Fall faelle[] = {
        {"new group", leer, 4, {}, {}, false},
        {"created group, edit it", setFeld(leer, DIAG_BITFELD, "16"), 4, {Antwort::OK}, {gefragt.arg(substanzNamen[4])}, false},
        {"created group, cancel", setFeld(leer, DIAG_BITFELD, "16"), 4, {Antwort::Abbrechen},
         {gefragt.arg(substanzNamen[4]), NICHTS}, true},
        {"imported group without bit", setFeld(leer, gruppenFeldNr(29, ICDxxx4), "0"), 29, {}, {}, false},
        {"main-diagnosis group", setFeld(setFeld(leer, gruppenFeldNr(1, 8), "1"), DIAG_BITFELD, "536870912"), 1, {}, {}, false},
        {"foreign bit field", setFeld(leer, DIAG_BITFELD, "-16"), 4, {}, {}, false},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.fall);
        meldungstest::leere();
        dsDiag = f.dsDiag;
        // The start value 7 differs from every chosen group. A recorded f.gruppe therefore shows
        // that the list wrote the choice into aktDiaggruppeNr.
        diagnose()->aktDiaggruppeNr = 7;
        diagnose()->dialogFuer.clear();
        // Each queued answer is used by the next question shown.
        for (Antwort a : f.antworten)
            meldungstest::antworte(a);
        const bool offen = neueDiagnose([&](frmBetrDiagnoseCodeAuswahl *l) {
            waehle(l, f.gruppe);
            klicke(l, "cmdOK");
        });
        EXPECT_EQ(meldungstest::texte(), f.meldungen);
        EXPECT_EQ(offen, f.offen);
        EXPECT_EQ(diagnose()->dialogFuer, f.offen ? QList<int>() : QList<int>{f.gruppe});
        EXPECT_EQ(dsDiag, f.dsDiag); // the list changes no record
        const QList<Meldung> &m = meldungstest::gezeigt();
        // Only the cancel case shows two messages: the OK/Cancel question, then the information.
        if (m.size() == 2) {
            EXPECT_EQ(m[0].knoepfe, Knoepfe::OKAbbrechen);
            EXPECT_EQ(m[0].symbol, Symbol::Frage);
            EXPECT_EQ(m[1].knoepfe, Knoepfe::OK);
            EXPECT_EQ(m[1].symbol, Symbol::Information);
        }
    }
}

TEST_F(Codeauswahl, AbgelehnteFrageLaesstDieListeOffenFuerEineAndereWahl)
{
    dsDiag = setFeld(dsDiag, DIAG_BITFELD, "16");
    meldungstest::antworte(Antwort::Abbrechen);
    // Cancelling the question for group 4 leaves the list up. Group 5 has no bit and then goes
    // through at once, so only 5 is recorded.
    neueDiagnose([](frmBetrDiagnoseCodeAuswahl *l) {
        waehle(l, 4);
        klicke(l, "cmdOK");
        EXPECT_TRUE(l->istSichtbar());
        waehle(l, 5);
        klicke(l, "cmdOK");
    });
    EXPECT_EQ(diagnose()->dialogFuer, QList<int>{5});
}

TEST_F(Codeauswahl, DoppelklickWieOK)
{
    EXPECT_FALSE(neueDiagnose([](frmBetrDiagnoseCodeAuswahl *l) {
        QTreeWidget *lv = zeilen(l);
        // Row 11 holds group 12.
        const QRect zeile = lv->visualItemRect(lv->topLevelItem(11));
        // As the system delivers it: press and release, then the double click.
        QTest::mouseClick(lv->viewport(), Qt::LeftButton, {}, zeile.center());
        QTest::mouseDClick(lv->viewport(), Qt::LeftButton, {}, zeile.center());
    }));
    EXPECT_EQ(diagnose()->dialogFuer, QList<int>{12});
    // The double click records group 12 and also leaves it as the current group.
    EXPECT_EQ(diagnose()->aktDiaggruppeNr, 12);
}

// OK and Enter act at once on the row the list opens with, or the one the arrows reach.
TEST_F(Codeauswahl, OKUndEnterWirkenVonAnfangAn)
{
    struct Weg { const char *name; std::function<void(QTreeWidget *)> weg; int gruppe; };
    const Weg wege[] = {
        {"OK", [](QTreeWidget *lv) { klicke(static_cast<Form *>(lv->parentWidget()), "cmdOK"); }, 1},
        {"Enter", [](QTreeWidget *lv) { QTest::keyClick(lv, Qt::Key_Return); }, 1},
        {"Down, keypad Enter", [](QTreeWidget *lv) {
             QTest::keyClick(lv, Qt::Key_Down);
             QTest::keyClick(lv, Qt::Key_Enter, Qt::KeypadModifier);
         }, 2},
    };
    for (const Weg &w : wege) {
        SCOPED_TRACE(w.name);
        diagnose()->dialogFuer.clear();
        // Each way runs with an active form, since the previous opening deactivated it in
        // steuereNeueDiagnose.
        diagnose()->setzeAktiv(true);
        // Down moves from row 1 to row 2, so the keypad case hands back group 2. Return and keypad
        // Enter both act as OK.
        EXPECT_FALSE(neueDiagnose([&](frmBetrDiagnoseCodeAuswahl *l) { w.weg(zeilen(l)); }));
        EXPECT_EQ(diagnose()->dialogFuer, QList<int>{w.gruppe});
        EXPECT_TRUE(meldungstest::texte().isEmpty());
    }
}

TEST_F(Codeauswahl, JedesSchliessenIstExit)
{
    struct Weg { const char *name; std::function<void(frmBetrDiagnoseCodeAuswahl *)> schliesse; };
    const Weg wege[] = {
        {"Exit", [](frmBetrDiagnoseCodeAuswahl *l) { klicke(l, "cmdExit"); }},
        {"Esc", [](frmBetrDiagnoseCodeAuswahl *l) { QTest::keyClick(zeilen(l), Qt::Key_Escape); }},
        {"window manager", [](frmBetrDiagnoseCodeAuswahl *l) { l->fenster()->close(); }},
    };
    for (const Weg &w : wege) {
        SCOPED_TRACE(w.name);
        // 23 differs from the chosen row 3. After closing, it shows that the remembered number was
        // restored and that the selection was not handed back.
        diagnose()->aktDiaggruppeNr = 23;
        diagnose()->aktivierungen = 0;
        EXPECT_FALSE(neueDiagnose([&](frmBetrDiagnoseCodeAuswahl *l) {
            waehle(l, 3); // a chosen row is not handed back
            w.schliesse(l);
        }));
        EXPECT_TRUE(diagnose()->dialogFuer.isEmpty());
        EXPECT_EQ(diagnose()->aktDiaggruppeNr, 23);
        EXPECT_TRUE(diagnose()->istAktiv());
        // The diagnosis form is reactivated exactly once per close.
        EXPECT_EQ(diagnose()->aktivierungen, 1);
        EXPECT_TRUE(meldungstest::texte().isEmpty());
    }
}

TEST_F(Codeauswahl, EigenePosition)
{
    neueDiagnose([](frmBetrDiagnoseCodeAuswahl *l) {
        EXPECT_EQ(l->fenster()->pos(), QPoint(0, 0)); // nothing stored yet
        l->fenster()->move(px(1500), px(900));
        klicke(l, "cmdExit");
    });
    // Closing stores the position in twips under the list's own keys. The next opening is placed
    // there, and OK still hands back the chosen group 2.
    EXPECT_EQ(getIniWert("frmBetrDiagnoseCodeAuswahl.top"), iniText(900));
    EXPECT_EQ(getIniWert("frmBetrDiagnoseCodeAuswahl.left"), iniText(1500));
    neueDiagnose([](frmBetrDiagnoseCodeAuswahl *l) {
        EXPECT_EQ(l->fenster()->pos(), QPoint(px(1500), px(900)));
        waehle(l, 2);
        klicke(l, "cmdOK");
    });
    EXPECT_EQ(diagnose()->dialogFuer, QList<int>{2});
}
