/*
 * Tests the form frmBetrC, which has two times, each with twelve yes/no controls and twelve radio
 * options that pick the main source, plus six lists. In the slice, positions 1–12 hold the yes/no
 * answers before the begin, 13–24 the answers after the end, 25 and 26 the two main sources and
 * 27–32 the lists in LISTEN order. Zeit supplies each time's letter and positions, and the helpers
 * build object names from it. gespeichert presses OK and returns the stored fields, so a 1-based
 * position p is at index p − 1. Choosing, double-clicking and answering interact, as the cases of
 * HauptquelleUndIhreAntwort trace.
 */
#include <QRadioButton>

#include "Itemfenster.h"

namespace {
const QString C = QStringLiteral("frmBetrC");
const QString KA = QStringLiteral("k.A.");
const QString KEINE = QStringLiteral("keine Angaben");
// The exact discard question that Exit raises when the collected slice differs from the stored
// one.
const QString VERWERFEN =
    QStringLiteral("Sollen alle Veränderungen, die nach Aufruf dieses Fensters vorgenommen wurden, verworfen werden ?");
// Slice positions 27 to 32, which is why a test reads erwartet[26 + k] for list k.
const QStringList LISTEN = {"comboSchule", "comboAusbild", "comboErwerb1", "comboErwerb2", "comboErwerb3",
                            "comboSchulden"};

// Slice positions of the two times: yes/no of row i, the main source.
struct Zeit {
    char s;     // 'V' before the begin, 'N' after the end
    int erster; // slice position of row 1's yes/no
    int haupt;  // slice position of the main source
};
// Row i's yes/no sits at erster + i − 1. For example, NACH row 4 is at 13 + 4 − 1 = 16, the
// position that "a row answered ja before" stores as ja.
constexpr Zeit VOR{'V', 1, 25}, NACH{'N', 13, 26};
} // namespace

class ItemformC : public ItemfensterTest {
protected:
    static QString zeigt(const QString &name) { return ItemfensterTest::zeigt(C, name); }
    static void klicke(const QString &name) { ItemfensterTest::klicke(C, name); }
    // Option names use the upper-case letter of the time, for example optLebunterV(3).
    static QRadioButton *option(Zeit z, int i)
    {
        return element<QRadioButton>(C, QStringLiteral("optLebunter%1(%2)").arg(QChar(z.s)).arg(i));
    }
    // Yes/no names use the lower-case letter, for example jovJaNeinLebuntn(3).
    static jovCtlJaNein *jaNein(Zeit z, int i)
    {
        return element<jovCtlJaNein>(C, QStringLiteral("jovJaNeinLebunt%1(%2)").arg(QChar(z.s).toLower()).arg(i));
    }
    // Numbers of the chosen options of a time.
    static QList<int> gewaehlt(Zeit z)
    {
        QList<int> n;
        // Counting up from 1 gives the chosen numbers in ascending order. The list is empty when
        // nothing is chosen.
        for (int i = 1; i <= 12; ++i)
            if (option(z, i)->isChecked())
                n << i;
        return n;
    }
    // A real mouse click, so the radio button's toggling and the form's click handling both run.
    static void waehle(Zeit z, int i) { QTest::mouseClick(option(z, i), Qt::LeftButton); }
    // A double click as the window system delivers it: press, release, double click, release.
    static void doppelklicke(Zeit z, int i)
    {
        QRadioButton *o = option(z, i);
        // The first click chooses the option like waehle. A double click on an unchosen row
        // therefore first sets that row before clearing it.
        QTest::mouseClick(o, Qt::LeftButton);
        QTest::mouseDClick(o, Qt::LeftButton);
        QTest::mouseRelease(o, Qt::LeftButton);
    }
    // Clicking the control's lblOne child steps its caption. The cases show the cycle k.A. → ja →
    // nein → k.A.
    static void klickeJaNein(Zeit z, int i) { QTest::mouseClick(jaNein(z, i)->findChild<QWidget *>("lblOne"), Qt::LeftButton); }
    // The slice the form stores at OK.
    static QStringList gespeichert()
    {
        // Stores through OK and drops the empty field after the trailing TRENNER.
        klicke("cmdOK");
        EXPECT_FALSE(item(C)->istSichtbar());
        QStringList w = dsBetrC.split(TRENNER);
        EXPECT_EQ(w.takeLast(), QString());
        return w;
    }
};

TEST_F(ItemformC, NeueEpisodeZeigtVorlageUndOKSpeichertDieselbenWerte)
{
    const QString vorlage = dsBetrC;
    oeffne(C);
    EXPECT_EQ(element<QLabel>(C, "lblHeader")->text(), "Soziodemografische Daten 2");
    // Both times start with every answer at k.A. and no option chosen.
    for (Zeit z : {VOR, NACH}) {
        for (int i = 1; i <= 12; ++i)
            EXPECT_EQ(jaNein(z, i)->Caption(), KA);
        EXPECT_EQ(gewaehlt(z), QList<int>());
    }
    for (const QString &l : LISTEN)
        EXPECT_EQ(zeigt(l), KEINE) << l.toStdString();
    EXPECT_EQ(element<QComboBox>(C, "comboSchule")->count(), 8);
    EXPECT_EQ(element<QComboBox>(C, "comboAusbild")->count(), 7);
    EXPECT_EQ(element<QComboBox>(C, "comboErwerb3")->count(), 12);
    EXPECT_EQ(element<QComboBox>(C, "comboSchulden")->itemText(2), "bis 10.000 €");
    EXPECT_EQ(element<QLabel>(C, "lblLebUnt(1)")->text(), "Lehn, Gehalt, Einkünfte aus freiberuflicher Tätigkeit");
    klicke("cmdOK");
    EXPECT_TRUE(meldungstest::texte().isEmpty());
    EXPECT_EQ(dsBetrC, vorlage);
    EXPECT_TRUE(episode()->istSichtbar());
}

// Slice in, controls, slice out.
TEST_F(ItemformC, LadenUndSammeln)
{
    struct Fall {
        const char *name;
        std::map<int, QString> ein;
        QList<int> vor, nach;        // options chosen after loading
        std::map<int, QString> aus;  // changes against ein at OK
    };
    // In the second case, loading main source 3 with row 3 at nein chooses option 3 and stores row
    // 3 as ja. Likewise NACH source 1 turns row 13 from k.A. to ja. "13" is past the twelve
    // options and "03" has a leading zero, so neither chooses an option, and both are kept as
    // stored.
    const Fall faelle[] = {
        {"every kind of value",
         {{1, "nein"}, {6, "ja"}, {12, "nein"}, {13, "ja"}, {24, "ja"}, {25, "6"}, {26, "12"},
          {27, "(Fach-)Hochschulreife / Abitur"}, {28, "Meister / Techniker"}, {29, "Schüler / Student"},
          {30, "Rentner / Pensionär"}, {31, "Auszubildender"}, {32, "bis 10.000 €"}},
         {6}, {12}, {}},
        {"the main source's row becomes ja, before and after",
         {{3, "nein"}, {25, "3"}, {13, "k.A."}, {26, "1"}}, {3}, {1}, {{3, "ja"}, {13, "ja"}}},
        {"texts that name no option choose none and are kept",
         {{25, "13"}, {26, "03"}, {3, "nein"}}, {}, {}, {}},
        {"an empty main source and a negative one are kept", {{25, ""}, {26, "-1"}}, {}, {}, {}},
        {"a text that is no entry of its list is kept", {{27, "Abitur"}, {32, "Mehr als 50.000"}}, {}, {}, {}},
        {"a yes/no text other than ja and nein in any letter case is kept; an empty one becomes k.A.",
         {{2, "jein"}, {14, ""}}, {}, {}, {{14, KA}}},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        dsBetrC = scheibe(Scheibe::BetrC, f.ein);
        // The expected fields are the built slice, with the changes in aus written at index pos −
        // 1.
        QStringList erwartet = dsBetrC.split(TRENNER);
        erwartet.removeLast();
        for (const auto &[pos, wert] : f.aus)
            erwartet[pos - 1] = wert;
        oeffne(C);
        EXPECT_EQ(gewaehlt(VOR), f.vor);
        EXPECT_EQ(gewaehlt(NACH), f.nach);
        for (int k = 0; k < LISTEN.size(); ++k)
            EXPECT_EQ(zeigt(LISTEN[k]), erwartet[26 + k]);
        EXPECT_EQ(gespeichert(), erwartet);
    }
}

TEST_F(ItemformC, HauptquelleUndIhreAntwort)
{
    // Three kinds of step: Waehle is a single click on an option, Doppelklick goes through
    // doppelklicke, and KlickeJaNein clicks the row's yes/no control.
    enum Tat { Waehle, Doppelklick, KlickeJaNein };
    struct Schritt {
        Zeit z;
        Tat tat;
        int zeile;
    };
    struct Fall {
        const char *name;
        QList<Schritt> schritte;
        QString vor, nach;            // stored main sources
        std::map<int, QString> jaNein; // stored yes/no values that are not k.A.
    };
    // Traced example for "a double click on another row": choosing NACH 2 sets position 14 to ja.
    // The first click of the double click on 9 chooses it and sets position 21 to ja, then the
    // double click clears the choice. NACH stores "0" with both rows at ja.
    const Fall faelle[] = {
        {"choosing sets its row to ja", {{VOR, Waehle, 6}}, "6", "0", {{6, "ja"}}},
        {"a second click keeps the choice", {{VOR, Waehle, 6}, {VOR, Waehle, 6}}, "6", "0", {{6, "ja"}}},
        {"its answer clicked on to nein clears the choice", {{VOR, Waehle, 6}, {VOR, KlickeJaNein, 6}}, "0", "0",
         {{6, "nein"}}},
        {"another row's answer leaves it", {{VOR, Waehle, 6}, {VOR, KlickeJaNein, 5}}, "6", "0",
         {{5, "ja"}, {6, "ja"}}},
        {"a new choice keeps the old row's ja", {{VOR, Waehle, 6}, {VOR, Waehle, 7}}, "7", "0",
         {{6, "ja"}, {7, "ja"}}},
        {"a double click clears it and keeps its ja", {{VOR, Waehle, 6}, {VOR, Doppelklick, 6}}, "0", "0",
         {{6, "ja"}}},
        {"a double click on another row chooses and clears that one", {{NACH, Waehle, 2}, {NACH, Doppelklick, 9}},
         "0", "0", {{14, "ja"}, {21, "ja"}}},
        {"the times are independent", {{VOR, Waehle, 6}, {NACH, Waehle, 6}, {NACH, Doppelklick, 6}}, "6", "0",
         {{6, "ja"}, {18, "ja"}}},
        {"a row answered ja before is chosen again", {{NACH, KlickeJaNein, 4}, {NACH, Waehle, 4}}, "0", "4",
         {{16, "ja"}}},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        // An empty map gives the template slice, so every case starts from the same controls.
        dsBetrC = scheibe(Scheibe::BetrC, {});
        oeffne(C);
        for (const Schritt &s : f.schritte) {
            if (s.tat == Waehle)
                waehle(s.z, s.zeile);
            else if (s.tat == Doppelklick)
                doppelklicke(s.z, s.zeile);
            else
                klickeJaNein(s.z, s.zeile);
        }
        // Only the answers that are not k.A. are listed. All other fields come from the template,
        // with the two main sources added at 25 and 26.
        std::map<int, QString> erwartet = f.jaNein;
        erwartet[25] = f.vor;
        erwartet[26] = f.nach;
        QStringList soll = scheibe(Scheibe::BetrC, erwartet).split(TRENNER);
        soll.removeLast();
        EXPECT_EQ(gespeichert(), soll);
    }
}

// A stored text that names no option stays until the user chooses in its group.
TEST_F(ItemformC, FremdeHauptquelleBleibtBisZurWahl)
{
    // "x" and "99" match none of the twelve options.
    dsBetrC = scheibe(Scheibe::BetrC, {{25, "x"}, {26, "99"}});
    const QString vorher = dsBetrC;
    oeffne(C);
    // An untouched form asks nothing and stores nothing, even though no option shows these texts.
    klicke("cmdExit");
    EXPECT_TRUE(meldungstest::texte().isEmpty());
    EXPECT_EQ(dsBetrC, vorher);

    oeffne(C);
    // Clearing the VOR group through a choice stores "0" there. The untouched NACH group keeps
    // "99".
    waehle(VOR, 2);
    doppelklicke(VOR, 2);
    QStringList w = gespeichert();
    EXPECT_EQ(w[24], "0");
    EXPECT_EQ(w[25], "99");
}

TEST_F(ItemformC, SchnellfuellerJeZeit)
{
    // Button 0 fills the VOR time and button 1 fills the NACH time.
    for (int knopf : {0, 1}) {
        SCOPED_TRACE(knopf);
        const Zeit z = knopf == 0 ? VOR : NACH;
        const Zeit andere = knopf == 0 ? NACH : VOR;
        // Row 1 is ja and chosen as the main source, row 2 is already nein, and rows 3–12 stay at
        // the template value.
        dsBetrC = scheibe(Scheibe::BetrC, {{z.erster, "ja"}, {z.erster + 1, "nein"}, {z.haupt, "1"}});
        oeffne(C);
        const QString name = QStringLiteral("cmdSchnellFüller(%1)").arg(knopf);
        EXPECT_EQ(element<QPushButton>(C, name)->toolTip(), "setzt alle \"k.A.\" auf \"nein\"");
        klicke(name);
        // The filler turns only k.A. answers to nein. Row 1's ja and its choice survive, and the
        // other time stays at k.A.
        EXPECT_EQ(gewaehlt(z), QList<int>{1});
        EXPECT_EQ(jaNein(z, 1)->Caption(), "ja");
        for (int i = 2; i <= 12; ++i) {
            EXPECT_EQ(jaNein(z, i)->Caption(), "nein") << i;
            EXPECT_EQ(jaNein(andere, i)->Caption(), KA) << i;
        }
        klicke("cmdExit"); // answered by its default OK
    }
}

// Exit asks only when the collected slice differs from the stored one.
TEST_F(ItemformC, ExitFragtNurNachEinerAenderung)
{
    struct Fall {
        const char *name;
        QString scheibe;
        bool aendern;
        bool fragt;
    };
    // In the third case, loading makes row 3 ja because it is the main source's row, so the
    // collected slice differs from the stored one. An empty slice shows the defaults, which also
    // differ from what was stored.
    const Fall faelle[] = {
        {"the template unchanged", scheibe(Scheibe::BetrC, {}), false, false},
        {"an option chosen", scheibe(Scheibe::BetrC, {}), true, true},
        {"a main source whose row was not ja", scheibe(Scheibe::BetrC, {{25, "3"}, {3, "nein"}}), false, true},
        {"an empty slice", QString(), false, true},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        dsBetrC = f.scheibe;
        oeffne(C);
        if (f.aendern)
            waehle(NACH, 5);
        meldungstest::leere();
        // Cancelling the question keeps the form open.
        meldungstest::antworte(Antwort::Abbrechen);
        klicke("cmdExit");
        EXPECT_EQ(meldungstest::texte(), f.fragt ? QStringList{VERWERFEN} : QStringList());
        EXPECT_EQ(item(C)->istSichtbar(), f.fragt);
        if (f.fragt) {
            klicke("cmdExit"); // OK this time
            EXPECT_FALSE(item(C)->istSichtbar());
        }
        // Discarding leaves the stored slice exactly as it was, even when it was empty.
        EXPECT_EQ(dsBetrC, f.scheibe);
    }
}
