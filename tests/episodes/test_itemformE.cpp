/*
 * Tests the form frmBetrE. In its slice, positions 1 to 5 hold the LISTEN values: the contact
 * count, three lists and comboWeiter. Positions 6 to 28 hold the 23 referral yes/no answers. A
 * referral at ja, whether loaded or clicked, sets comboWeiter to ja, and several tests trace that
 * rule. SetUp gives the episode an end date, which the form shows. werte splits a stored slice
 * into fields that index from 0.
 */
#include <QLineEdit>

#include "Itemfenster.h"

namespace {
const QString E = QStringLiteral("frmBetrE");
const QString KA = QStringLiteral("k.A.");
const QString KEINE = QStringLiteral("keine Angaben");
const QString FALSCH = QStringLiteral("Der Wert im markierten Feld ist falsch und muß vor dem Speichern korrigiert werden.");
const QString VERWERFEN =
    QStringLiteral("Sollen alle Veränderungen, die nach Aufruf dieses Fensters vorgenommen wurden, verworfen werden ?");
// Slice positions 1 to 5 in this order. comboWeiter, at index 4, is the field the referral rule
// writes.
const QStringList LISTEN = {"comboKontakte", "comboArtEnd1", "comboArtEnd2", "comboProblEnde", "comboWeiter"};

// Referral k, from 1 to 23, is stored at position 5 + k.
QString vermitt(int k) { return QStringLiteral("jovJaNeinVermitt(%1)").arg(k); }
} // namespace

class ItemformE : public ItemfensterTest {
protected:
    void SetUp() override
    {
        // The fixture's SetUp must run first. The date is set afterwards on the episode it
        // prepares.
        ItemfensterTest::SetUp();
        episode()->aktBis = QStringLiteral("31.12.2020");
    }
    static QString zeigt(const QString &name) { return ItemfensterTest::zeigt(E, name); }
    static QComboBox *combo(const QString &name) { return element<QComboBox>(E, name); }
    static jovCtlJaNein *jaNein(int k) { return element<jovCtlJaNein>(E, vermitt(k)); }
    static void klicke(const QString &name) { ItemfensterTest::klicke(E, name); }
    static void klickeJaNein(int k) { QTest::mouseClick(jaNein(k)->findChild<QWidget *>("lblOne"), Qt::LeftButton); }
    static void waehle(const QString &name, const QString &text)
    {
        QComboBox *c = combo(name);
        c->setCurrentIndex(c->findText(text));
        emit c->activated(c->currentIndex());
    }
    static QStringList werte(const QString &scheibe)
    {
        // Checks the empty field after the trailing TRENNER and removes it, so index i is position
        // i + 1.
        QStringList w = scheibe.split(TRENNER);
        EXPECT_EQ(w.takeLast(), QString());
        return w;
    }
};

TEST_F(ItemformE, NeueEpisodeZeigtVorlageUndOKSpeichertDieselbenWerte)
{
    const QString vorlage = dsBetrE;
    oeffne(E);
    EXPECT_EQ(element<QLabel>(E, "lblHeader")->text(), "Daten zu Bereuungsende");
    EXPECT_EQ(element<QLabel>(E, "lblBetrEnd")->text(), "31.12.2020");
    // The count shows "k.A." and the other four lists show "keine Angaben", which is why the loop
    // below starts at 1.
    EXPECT_EQ(zeigt("comboKontakte"), KA);
    for (int i = 1; i < LISTEN.size(); ++i)
        EXPECT_EQ(zeigt(LISTEN[i]), KEINE) << LISTEN[i].toStdString();
    for (int k = 1; k <= 23; ++k)
        EXPECT_EQ(jaNein(k)->Caption(), KA) << k;
    EXPECT_EQ(combo("comboKontakte")->count(), 1000);
    EXPECT_EQ(combo("comboKontakte")->itemText(999), "999");
    EXPECT_EQ(combo("comboArtEnd1")->count(), 9);
    EXPECT_EQ(combo("comboArtEnd2")->count(), 4);
    EXPECT_EQ(combo("comboProblEnde")->count(), 5);
    EXPECT_EQ(combo("comboWeiter")->count(), 3);
    EXPECT_EQ(element<QLabel>(E, "lblVermitt(16)")->text(), "Sozialpsychatrischer Dienst");
    klicke("cmdOK");
    EXPECT_TRUE(meldungstest::texte().isEmpty());
    EXPECT_EQ(dsBetrE, vorlage);
    EXPECT_TRUE(episode()->istSichtbar());
}

// Slice in, controls, slice out.
TEST_F(ItemformE, LadenUndSammeln)
{
    struct Fall {
        const char *name;
        std::map<int, QString> ein;
        std::map<int, QString> aus; // changes against ein at OK
    };
    // Referral 23 at position 28 is loaded as ja, so position 5 is stored as ja even over the
    // unknown text "vielleicht". Referrals loaded as nein or k.A. leave it alone.
    const Fall faelle[] = {
        {"every kind of value",
         {{1, "999"}, {2, "Verstorben"}, {3, "Inhaftierung"}, {4, "Verschlechtert"}, {5, "ja"}, {6, "nein"},
          {19, "ja"}, {28, "nein"}},
         {}},
        {"a referral loaded as ja sets the referral item", {{5, "nein"}, {28, "ja"}}, {{5, "ja"}}},
        {"also over a text that is no entry", {{5, "vielleicht"}, {6, "ja"}}, {{5, "ja"}}},
        {"referrals loaded as nein leave it", {{5, "nein"}, {6, "nein"}, {7, "k.A."}}, {}},
        {"a text that is no entry of its list is kept", {{2, "Abbruch"}, {4, ""}, {5, "vielleicht"}}, {}},
        {"a yes/no text other than ja and nein in any letter case is kept; an empty one becomes k.A.",
         {{10, "jein"}, {11, ""}}, {{11, KA}}},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        dsBetrE = scheibe(Scheibe::BetrE, f.ein);
        QStringList erwartet = werte(dsBetrE);
        for (const auto &[pos, wert] : f.aus)
            erwartet[pos - 1] = wert;
        oeffne(E);
        for (int i = 0; i < LISTEN.size(); ++i)
            EXPECT_EQ(zeigt(LISTEN[i]), erwartet[i]) << LISTEN[i].toStdString();
        // A stored text that is no answer shows "k.A.".
        for (int k = 1; k <= 23; ++k)
            EXPECT_EQ(jaNein(k)->Caption(), erwartet[5 + k - 1] == "jein" ? KA : erwartet[5 + k - 1]) << k;
        klicke("cmdOK");
        EXPECT_FALSE(item(E)->istSichtbar());
        EXPECT_EQ(werte(dsBetrE), erwartet);
    }
}

TEST_F(ItemformE, LeereScheibeZeigtVorgaben)
{
    // With an empty slice the form shows its defaults. Because these differ from the empty stored
    // slice, Exit asks. OK then stores the template slice.
    dsBetrE.clear();
    oeffne(E);
    EXPECT_EQ(zeigt("comboKontakte"), KA);
    EXPECT_EQ(zeigt("comboWeiter"), KEINE);
    EXPECT_EQ(jaNein(1)->Caption(), KA);
    meldungstest::antworte(Antwort::Abbrechen);
    klicke("cmdExit");
    EXPECT_EQ(meldungstest::texte(), QStringList{VERWERFEN});
    EXPECT_TRUE(item(E)->istSichtbar());
    klicke("cmdOK");
    EXPECT_EQ(dsBetrE, scheibe(Scheibe::BetrE, {}));
}

TEST_F(ItemformE, VermittlungSetztWeitervermittlung)
{
    enum Tat { Klick, PfeilLinks, WeiterNein };
    struct Fall {
        const char *name;
        QList<std::pair<Tat, int>> taten;
        QString weiter;
    };
    // From k.A., Key_Left goes straight to nein without passing ja, so comboWeiter stays at its
    // template value. Cycling on past ja does not undo the ja already set, and a later referral at
    // ja overrides a user's nein.
    const Fall faelle[] = {
        {"a referral clicked to ja", {{Klick, 14}}, "ja"},
        {"and on to nein and k.A.: ja stays", {{Klick, 14}, {Klick, 14}, {Klick, 14}}, "ja"},
        {"straight to nein: unchanged", {{PfeilLinks, 3}}, KEINE},
        {"nein chosen after a referral ja is kept", {{Klick, 1}, {WeiterNein, 0}}, "nein"},
        {"a later referral ja overrides that nein", {{Klick, 1}, {WeiterNein, 0}, {Klick, 23}}, "ja"},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        dsBetrE = scheibe(Scheibe::BetrE, {});
        oeffne(E);
        for (const auto &[tat, k] : f.taten) {
            if (tat == Klick) {
                klickeJaNein(k);
            } else if (tat == PfeilLinks) {
                jaNein(k)->setFocus();
                QTest::keyClick(jaNein(k), Qt::Key_Left);
            } else {
                waehle("comboWeiter", "nein");
            }
        }
        klicke("cmdOK");
        // Index 4 is position 5, comboWeiter.
        EXPECT_EQ(werte(dsBetrE)[4], f.weiter);
    }
}

TEST_F(ItemformE, SchnellfuellerLaesstWeitervermittlung)
{
    // Referral 1 loaded as ja sets comboWeiter to ja, and the user then sets it back to nein.
    dsBetrE = scheibe(Scheibe::BetrE, {{5, "nein"}, {6, "ja"}, {7, "nein"}});
    oeffne(E); // the loaded ja sets the referral item
    waehle("comboWeiter", "nein");
    EXPECT_EQ(element<QPushButton>(E, "cmdSchnellFüller")->toolTip(), "setzt alle \"k.A.\" auf \"nein\"");
    klicke("cmdSchnellFüller");
    klicke("cmdOK");
    const QStringList w = werte(dsBetrE);
    EXPECT_EQ(w[4], "nein");
    EXPECT_EQ(w[5], "ja");
    // Positions 7 to 28 are 22 referrals: position 7 was already nein, and the filler turns the
    // k.A. ones to nein without touching comboWeiter.
    EXPECT_EQ(w.mid(6), QStringList(22, "nein"));
}

TEST_F(ItemformE, OKPrueftDieKontaktanzahl)
{
    // Loading accepts 1500 without a check, but OK refuses it.
    dsBetrE = scheibe(Scheibe::BetrE, {{1, "1500"}, {2, "Disziplinarisch"}});
    const QString vorher = dsBetrE;
    oeffne(E);
    EXPECT_EQ(zeigt("comboKontakte"), "1500");
    klicke("cmdOK");
    EXPECT_EQ(meldungstest::texte(), QStringList{FALSCH});
    EXPECT_TRUE(item(E)->istSichtbar());
    EXPECT_EQ(dsBetrE, vorher);

    // Typed through the list: "0" begins no entry, a fourth digit none either.
    QComboBox *box = combo("comboKontakte");
    box->setFocus();
    box->lineEdit()->selectAll();
    // "0" is dropped, then "1", "2" and "3" build "123". "1234" would match no entry, so the "4"
    // is dropped.
    QTest::keyClicks(box, "01234");
    EXPECT_EQ(box->currentText(), "123");
    meldungstest::leere();
    klicke("cmdOK");
    EXPECT_TRUE(meldungstest::texte().isEmpty());
    EXPECT_EQ(werte(dsBetrE).mid(0, 2), (QStringList{"123", "Disziplinarisch"}));
}

TEST_F(ItemformE, ExitFragtNachGeladenerVermittlung)
{
    // Referral 15, at position 20, is loaded as ja while comboWeiter is loaded as nein. Loading
    // turns comboWeiter to ja, so Exit asks even though the user changed nothing.
    dsBetrE = scheibe(Scheibe::BetrE, {{5, "nein"}, {20, "ja"}});
    const QString vorher = dsBetrE;
    oeffne(E);
    meldungstest::antworte(Antwort::Abbrechen);
    klicke("cmdExit");
    EXPECT_EQ(meldungstest::texte(), QStringList{VERWERFEN});
    EXPECT_TRUE(item(E)->istSichtbar());
    // The question is answered by default this time, which closes the form.
    klicke("cmdExit");
    EXPECT_FALSE(item(E)->istSichtbar());
    EXPECT_EQ(dsBetrE, vorher);
}

// The form opens with the focus in the count, its loaded text selected: typing replaces it.
TEST_F(ItemformE, TippenErsetztDieKontaktanzahlGleichNachDemOeffnen)
{
    dsBetrE = scheibe(Scheibe::BetrE, {{1, "12"}});
    oeffne(E);
    QComboBox *box = combo("comboKontakte");
    // ASSERT stops the test here if the focus is elsewhere, since the key clicks would then go to
    // another widget.
    ASSERT_EQ(QApplication::focusWidget(), box);
    EXPECT_EQ(box->lineEdit()->selectedText(), "12");
    QTest::keyClicks(box, "7");
    EXPECT_EQ(box->currentText(), "7");
}
