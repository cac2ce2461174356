/*
 * Tests the form frmBetrB through the shared ItemfensterTest fixture. Each test writes a slice
 * into dsBetrB, opens the form, reads or drives its combo boxes, then presses cmdOK or cmdExit and
 * checks the stored slice, the messages raised and which window stays visible. The slice holds the
 * thirteen values of NAMEN in that order. The class's helpers pass the form name for the caller,
 * so every step goes to frmBetrB. The list lebensit(0) decides whether the five lists after it are
 * enabled; most tests turn on that rule.
 */
#include "Itemfenster.h"

namespace {
const QString B = QStringLiteral("frmBetrB");
const QString KEINE = QStringLiteral("keine Angaben");
const QString FALSCH = QStringLiteral("Der Wert im markierten Feld ist falsch und muß vor dem Speichern korrigiert werden.");

// Builds the object names of the living-situation lists: index 0 is the list whose value gates the
// others, and 1 to 5 are the lists it gates.
QString lebensit(int i) { return QStringLiteral("comboLebensit(%1)").arg(i); }
// Slice order, so NAMEN[i] shows slice position i + 1. For example, lebensit(0) at index 2 is
// position 3, the position the gating tests set to ja.
const QStringList NAMEN = {"comboFamsta", "comboPartner", lebensit(0), lebensit(1), lebensit(2),
                           lebensit(3), lebensit(4), lebensit(5), "comboKinder1", "comboKinder2",
                           "comboWohnung1", "comboWohnung2", "comboWohnung3"};
} // namespace

class ItemformB : public ItemfensterTest {
protected:
    static QString zeigt(const QString &name) { return ItemfensterTest::zeigt(B, name); }
    static QComboBox *combo(const QString &name) { return element<QComboBox>(B, name); }
    static void klicke(const QString &name) { ItemfensterTest::klicke(B, name); }
    // Collects only lists 1 to 5, leaving out lebensit(0) itself, so tests compare the result with
    // QList<bool>(5, x).
    static QList<bool> freigegeben()
    {
        QList<bool> f;
        for (int i = 1; i <= 5; ++i)
            f << combo(lebensit(i))->isEnabled();
        return f;
    }
    // Qt's setCurrentIndex does not emit activated, which only follows user interaction, so it is
    // emitted here to let handlers connected to activated run as after a user's choice. A text
    // that is not in the list gives findText -1, and the box is cleared.
    static void waehle(const QString &name, const QString &text)
    {
        QComboBox *c = combo(name);
        c->setCurrentIndex(c->findText(text));
        emit c->activated(c->currentIndex());
    }
};

// A new episode opens with the default dsBetrB. Pressing OK without a change must store the same
// slice, raise no message and leave the episode window showing.
TEST_F(ItemformB, NeueEpisodeZeigtVorlageUndOKSpeichertDieselbenWerte)
{
    const QString vorlage = dsBetrB;
    oeffne(B);
    EXPECT_EQ(element<QLabel>(B, "lblHeader")->text(), "Soziodemografische Daten 1");
    EXPECT_EQ(element<QLabel>(B, "lblName")->text(), "Muster, Erika");
    for (const QString &n : NAMEN)
        EXPECT_EQ(zeigt(n), n.startsWith("comboKinder") ? "k.A." : KEINE) << n.toStdString();
    EXPECT_EQ(combo("comboFamsta")->count(), 6);
    EXPECT_EQ(combo("comboPartner")->count(), 5);
    EXPECT_EQ(combo(lebensit(5))->count(), 3);
    // Index 99 holding "98" means the numbers 0 to 98 plus one more entry, which the typing test
    // shows to be "k.A.".
    EXPECT_EQ(combo("comboKinder2")->count(), 100);
    EXPECT_EQ(combo("comboKinder2")->itemText(99), "98");
    EXPECT_EQ(combo("comboWohnung3")->count(), 10);
    EXPECT_EQ(element<QLabel>(B, "lblLebensit(4)")->text(), "Sonstiger/n Bezugsperson/en");
    // All five are enabled because the template's value for lebensit(0) is not ja.
    EXPECT_EQ(freigegeben(), QList<bool>(5, true));
    klicke("cmdOK");
    EXPECT_TRUE(meldungstest::texte().isEmpty());
    EXPECT_EQ(dsBetrB, vorlage);
    EXPECT_TRUE(episode()->istSichtbar());
}

// Slice in, controls, slice out.
TEST_F(ItemformB, LadenUndSammeln)
{
    struct Fall {
        const char *name;
        QStringList ein;
        QStringList aus; // empty: the same as ein
    };
    // In the second case lebensit(0) is ja, so the five gated lists still show their loaded values
    // but are stored as nein. In the third case texts that no list holds are shown and written
    // back unchanged.
    const Fall faelle[] = {
        {"every value set",
         {"Verwitwet", "Feste Beziehung", "nein", "ja", "nein", "ja", "keine Angaben", "ja", "0", "98",
          "Bei anderen Personen", "ohne Wohnung", "Sonstiges"},
         {}},
        {"living alone: the five lists below collect nein",
         {"Ledig", "Alleinstehend", "ja", "keine Angaben", "ja", "nein", "keine Angaben", "ja", "k.A.", "k.A.",
          "Sonstiges", "Sonstiges", "Sonstiges"},
         {"Ledig", "Alleinstehend", "ja", "nein", "nein", "nein", "nein", "nein", "k.A.", "k.A.",
          "Sonstiges", "Sonstiges", "Sonstiges"}},
        {"a text that is no entry of its list is kept",
         {"unbekannt", "Sonstige", "jein", "nein", "nein", "nein", "nein", "nein", "3", "2", "Zelt", KEINE, KEINE},
         {}},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        // The slice is the values joined by TRENNER, with a trailing TRENNER after the last one.
        dsBetrB = f.ein.join(TRENNER) + TRENNER;
        oeffne(B);
        for (int i = 0; i < NAMEN.size(); ++i)
            EXPECT_EQ(zeigt(NAMEN[i]), f.ein[i]) << NAMEN[i].toStdString();
        klicke("cmdOK");
        EXPECT_EQ(dsBetrB, (f.aus.isEmpty() ? f.ein : f.aus).join(TRENNER) + TRENNER);
        // A successful OK closes the form.
        EXPECT_FALSE(item(B)->istSichtbar());
    }
}

TEST_F(ItemformB, AlleinlebendSperrtDieFuenfAnderen)
{
    struct Fall {
        const char *name;
        QString geladen;        // living alone in the slice
        QString gewaehlt;       // then chosen by the user, if any
        bool gesperrt;
    };
    // The comparison with ja ignores letter case, so "JA" gates the lists. "jein" and "keine
    // Angaben" do not.
    const Fall faelle[] = {
        {"loaded ja", "ja", {}, true},
        {"loaded nein", "nein", {}, false},
        {"loaded keine Angaben", KEINE, {}, false},
        {"loaded other text", "jein", {}, false},
        {"loaded ja in another letter case", "JA", {}, true},
        {"nein, then ja chosen", "nein", "ja", true},
        {"ja, then nein chosen", "ja", "nein", false},
        {"ja, then keine Angaben chosen", "ja", KEINE, false},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        // Positions count from 1. Position 4 feeds lebensit(1) and position 6 feeds lebensit(3),
        // the two values checked below.
        dsBetrB = scheibe(Scheibe::BetrB, {{3, f.geladen}, {4, "ja"}, {6, KEINE}, {8, "nein"}});
        oeffne(B);
        // Only the cases that name a choice change the list after loading, through activated.
        if (!f.gewaehlt.isEmpty())
            waehle(lebensit(0), f.gewaehlt);
        EXPECT_EQ(freigegeben(), QList<bool>(5, !f.gesperrt));
        // A disabled list keeps showing its value until the slice is collected.
        EXPECT_EQ(zeigt(lebensit(1)), "ja");
        EXPECT_EQ(zeigt(lebensit(3)), KEINE);
        klicke("cmdExit"); // the question, if any, is answered by its default OK
        EXPECT_FALSE(item(B)->istSichtbar());
    }
}

// Loading ja leaves the gated lists at their template values, but collecting the slice turns them
// to nein. The collected slice then differs from the stored one, so Exit asks. Cancelling keeps
// the form open with the lists now at nein and dsBetrB untouched.
TEST_F(ItemformB, ExitVergleichtMitNeinInDenGesperrtenListen)
{
    dsBetrB = scheibe(Scheibe::BetrB, {{3, "ja"}});
    const QString vorher = dsBetrB;
    oeffne(B);
    meldungstest::antworte(Antwort::Abbrechen);
    klicke("cmdExit");
    EXPECT_EQ(meldungstest::texte().size(), 1);
    EXPECT_TRUE(item(B)->istSichtbar());
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(zeigt(lebensit(i)), "nein");
    EXPECT_EQ(dsBetrB, vorher);

    // The same slice with the five at "nein" is what the form stores: no question then.
    dsBetrB = scheibe(Scheibe::BetrB, {{3, "ja"}, {4, "nein"}, {5, "nein"}, {6, "nein"}, {7, "nein"}, {8, "nein"}});
    // Closes the form still open from the first part. Its outcome is not checked, and leere then
    // drops any message it raised.
    klicke("cmdExit");
    meldungstest::leere();
    oeffne(B);
    klicke("cmdExit");
    EXPECT_TRUE(meldungstest::texte().isEmpty());
    EXPECT_FALSE(item(B)->istSichtbar());
}

// OK validates both child counts. A value outside the list, including an empty one, is refused
// with a single FALSCH message even when both are wrong. The form stays open and the slice stays
// unchanged.
TEST_F(ItemformB, OKPrueftBeideAnzahlen)
{
    struct Fall {
        const char *name;
        QString kinder1, kinder2;
        bool angenommen;
    };
    const Fall faelle[] = {
        {"both in the list", "0", "98", true},
        {"99 is past the list", "99", "0", false},
        {"an empty second box", "3", "", false},
        {"both wrong: one message", "x", "", false},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        dsBetrB = scheibe(Scheibe::BetrB, {{9, f.kinder1}, {10, f.kinder2}}); // loaded without a test
        const QString vorher = dsBetrB;
        oeffne(B);
        EXPECT_EQ(zeigt("comboKinder1"), f.kinder1);
        EXPECT_EQ(zeigt("comboKinder2"), f.kinder2);
        // Clears the messages so that only the ones OK raises are compared.
        meldungstest::leere();
        klicke("cmdOK");
        EXPECT_EQ(item(B)->istSichtbar(), !f.angenommen);
        EXPECT_EQ(meldungstest::texte(), f.angenommen ? QStringList() : QStringList{FALSCH});
        EXPECT_EQ(dsBetrB, vorher);
        // A refused form is still open, so it is closed here before the next case opens it again.
        if (!f.angenommen)
            klicke("cmdExit");
    }
}

// Typing in the editable count box only completes to existing entries.
TEST_F(ItemformB, TippenInDerAnzahlbox)
{
    oeffne(B);
    QComboBox *box = combo("comboKinder1");
    box->setFocus();
    QTest::keyClicks(box, "99");
    EXPECT_EQ(box->currentText(), "9"); // no entry begins with 99
    // Backspace removes the "9". Then "k" completes to the entry "k.A.".
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, "k");
    EXPECT_EQ(box->currentText(), "k.A.");
}
