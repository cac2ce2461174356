/*
 * Tests the item window "frmBetrA". The window loads the dsBetrA slice into combo boxes and yes/no
 * controls and writes the slice back only on OK. Slice positions are fixed: 1 is the substitute, 2
 * the prior answer, 3–19 and 20–36 the internal and external measures, 37–54 the counts, and 55–80
 * the cooperation controls. vollerSatz fills those positions, and alleSteuerelemente maps the same
 * positions to control names, so loading and collecting can be compared. The fixture wraps the
 * ItemfensterTest helpers with the window name fixed.
 */
#include <QLineEdit>

#include "Itemfenster.h"
#include "clients/frmMemo.h"
#include "core/moIni.h"

namespace {
const QString A = QStringLiteral("frmBetrA");
const QString KA = QStringLiteral("k.A.");
const QString FALSCH = QStringLiteral("Der Wert im markierten Feld ist falsch und muß vor dem Speichern korrigiert werden.");
const QString VERWERFEN = QStringLiteral("Sollen alle Veränderungen, die nach Aufruf dieses Fensters vorgenommen "
                                         "wurden, verworfen werden ?");

// Control names carry their row number in parentheses.
QString masInt(int j) { return QStringLiteral("jovJaNeinMasInt(%1)").arg(j); }
QString masExt(int j) { return QStringLiteral("jovJaNeinMasExt(%1)").arg(j); }
QString zuvor(int k) { return QStringLiteral("comboZuvor(%1)").arg(k); }
QString kooper(int k) { return QStringLiteral("jovJaNeinKooper(%1)").arg(k); }
// Cycles through "ja", "nein" and "k.A."; for example, 4 gives "nein".
QString jaNeinWert(int i) { return QStringList{"ja", "nein", "k.A."}[i % 3]; }

// Every value of the slice set, and each differing from its neighbours where its kind allows.
std::map<int, QString> vollerSatz()
{
    std::map<int, QString> w{{1, "Subutex (Buprenorphin)"}, {2, "ja"}};
    for (int j = 1; j <= 17; ++j) {
        w[2 + j] = jaNeinWert(j);
        w[19 + j] = jaNeinWert(j + 1);
    }
    for (int k = 1; k <= 18; ++k)
        w[36 + k] = QString::number(k * 5);
    for (int k = 1; k <= 26; ++k)
        w[54 + k] = jaNeinWert(k + 2);
    return w;
}
// Each control with the value of its slice position.
std::map<QString, QString> alleSteuerelemente(std::map<int, QString> werte)
{
    // The map is taken by value, so operator[] on a position that vollerSatz left out adds an
    // empty value there.
    std::map<QString, QString> z{{"comboSubstitut", werte[1]}, {"comboZuvorNULL", werte[2]}};
    for (int j = 1; j <= 17; ++j) {
        z[masInt(j)] = werte[2 + j];
        z[masExt(j)] = werte[19 + j];
    }
    for (int k = 1; k <= 18; ++k)
        z[zuvor(k)] = werte[36 + k];
    for (int k = 1; k <= 26; ++k)
        z[kooper(k)] = werte[54 + k];
    return z;
}
} // namespace

class ItemformA : public ItemfensterTest {
protected:
    static QString zeigt(const QString &name) { return ItemfensterTest::zeigt(A, name); }
    template <class T = QWidget> static T *element(const QString &name) { return ItemfensterTest::element<T>(A, name); }
    static QComboBox *combo(const QString &name) { return element<QComboBox>(name); }
    static jovCtlJaNein *jn(const QString &name) { return element<jovCtlJaNein>(name); }
    static void klicke(const QString &name) { ItemfensterTest::klicke(A, name); }
    static void einfuegen(const QString &box, const QString &text) { combo(box)->setEditText(text); }
};

TEST_F(ItemformA, NeueEpisodeZeigtKopfUndVorlageUndOKSpeichertDieselbenWerte)
{
    // Kept to show that OK with untouched controls writes the same slice.
    const QString vorlage = dsBetrA;
    oeffne(A);
    EXPECT_TRUE(item(A)->istSichtbar());
    EXPECT_FALSE(episode()->istSichtbar());
    EXPECT_EQ(element<QLabel>("lblHeader")->text(), "Maßnahmen und Interventionen");
    EXPECT_EQ(element<QLabel>("lblName")->text(), "Muster, Erika");
    EXPECT_EQ(element<QLabel>("lblBetrBeg")->text(), "02.08.2007");
    EXPECT_EQ(element<QLabel>("lblBetrEnd")->text(), "offen");
    EXPECT_EQ(item(A)->titel(), programmTitel);

    EXPECT_EQ(zeigt("comboSubstitut"), "keine Angaben");
    EXPECT_EQ(combo("comboSubstitut")->count(), 5);
    EXPECT_EQ(zeigt("comboZuvorNULL"), KA);
    EXPECT_EQ(combo("comboZuvorNULL")->count(), 3);
    for (int k = 1; k <= 18; ++k) {
        EXPECT_EQ(zeigt(zuvor(k)), KA);
        // Each count box has 101 entries, the last one being "99".
        EXPECT_EQ(combo(zuvor(k))->count(), 101);
        EXPECT_EQ(combo(zuvor(k))->itemText(100), "99");
    }
    EXPECT_EQ(element<QLabel>("lblZuvor(7)")->text(), "Ambulante Entwöhungsbehandlung (Rehabitilation)");
    EXPECT_EQ(element<QLabel>("lblKooper(15)")->text(), "Stationäre Einrichung der Sozialtherapie");

    klicke("cmdOK");
    EXPECT_TRUE(meldungstest::texte().isEmpty());
    EXPECT_EQ(dsBetrA, vorlage);
    EXPECT_FALSE(item(A)->istSichtbar());
    EXPECT_TRUE(episode()->istSichtbar());
    EXPECT_FALSE(getIniWert(QStringLiteral("frmBetrA.top")).isEmpty());
}

// Slice in, controls, slice out: byte for byte, except what the form itself normalises.
TEST_F(ItemformA, LadenUndSammeln)
{
    // ein is the loaded slice, zeigt the expected display, and aus the positions whose written
    // value differs from ein.
    struct Fall {
        const char *name;
        std::map<int, QString> ein;
        std::map<QString, QString> zeigt;
        std::map<int, QString> aus; // positions that differ from ein
    };
    const Fall faelle[] = {
        {"every value set", vollerSatz(), alleSteuerelemente(vollerSatz()), {}},
        {"an empty count stays k.A.", {{37, ""}, {54, ""}, {40, "7"}},
         {{zuvor(1), KA}, {zuvor(18), KA}, {zuvor(4), "7"}},
         {{37, KA}, {54, KA}}},
        {"a yes/no text other than ja, nein, k.A. in any letter case shows k.A. and is kept; an empty one becomes k.A.",
         {{3, "jein"}, {36, ""}, {80, "unbekannt"}, {55, "nein"}},
         {{masInt(1), KA}, {masExt(17), KA}, {kooper(26), KA}, {kooper(1), "nein"}},
         {{36, KA}}},
        {"a text that is no entry of its list is kept",
         {{1, "Methadon"}, {2, "vielleicht"}},
         {{"comboSubstitut", "Methadon"}, {"comboZuvorNULL", "vielleicht"}},
         {}},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        dsBetrA = scheibe(Scheibe::BetrA, f.ein);
        oeffne(A);
        for (const auto &[name, wert] : f.zeigt)
            EXPECT_EQ(zeigt(name), wert) << name.toStdString();
        // The expected output is ein with the aus entries laid over it; for example, an empty 37
        // comes back as "k.A.".
        std::map<int, QString> aus = f.ein;
        for (const auto &[pos, wert] : f.aus)
            aus[pos] = wert;
        klicke("cmdOK");
        EXPECT_EQ(dsBetrA, scheibe(Scheibe::BetrA, aus));
        EXPECT_FALSE(item(A)->istSichtbar());
    }
}

TEST_F(ItemformA, SchnellfuellerSetzenNurIhreGruppe)
{
    struct Fall {
        int knopf;
        QStringList gruppe;   // the controls the button fills
        QString gesetzt;      // what "k.A." becomes
    };
    QStringList intern, extern_, koop, anzahl;
    for (int j = 1; j <= 17; ++j)
        intern << masInt(j), extern_ << masExt(j);
    for (int k = 1; k <= 26; ++k)
        koop << kooper(k);
    for (int k = 1; k <= 18; ++k)
        anzahl << zuvor(k);
    // Button 3 belongs to the count boxes, which turn "k.A." into "0" rather than "nein".
    const Fall faelle[] = {{0, intern, "nein"}, {1, extern_, "nein"}, {2, koop, "nein"}, {3, anzahl, "0"}};
    const QStringList alle = intern + extern_ + koop + anzahl;

    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.knopf);
        // In each group the first three show "k.A.", an answer, and "nein" or a foreign count.
        std::map<int, QString> ein{{4, "ja"}, {5, "nein"}, {21, "ja"}, {22, "nein"}, {38, "5"},
                                   {39, "x7"}, {56, "ja"}, {57, "nein"}};
        dsBetrA = scheibe(Scheibe::BetrA, ein);
        oeffne(A);
        QMap<QString, QString> vorher;
        for (const QString &n : alle)
            vorher[n] = zeigt(n);
        auto *knopf = element<QPushButton>(QStringLiteral("cmdSchnellFüller(%1)").arg(f.knopf));
        EXPECT_EQ(knopf->text(), "!");
        EXPECT_EQ(knopf->toolTip(), f.knopf == 3 ? "setzt alle \"k.A.\" auf \"0\"" : "setzt alle \"k.A.\" auf \"nein\"");
        knopf->click();
        for (const QString &n : alle) {
            // Only controls of the button's own group that showed "k.A." change.
            const QString erwartet = f.gruppe.contains(n) && vorher[n] == KA ? f.gesetzt : vorher[n];
            EXPECT_EQ(zeigt(n), erwartet) << n.toStdString();
        }
        EXPECT_EQ(dsBetrA, scheibe(Scheibe::BetrA, ein)); // the slice changes only at OK
        klicke("cmdExit"); // the question, answered OK by default, lets the window go
        EXPECT_FALSE(item(A)->istSichtbar());
    }
}

TEST_F(ItemformA, OKPrueftDieAnzahlenBisZurErstenFalschen)
{
    const QString vorher = dsBetrA;
    oeffne(A);
    einfuegen(zuvor(3), "5a");
    // Both zuvor(3) and zuvor(7) are wrong, yet only one message appears.
    einfuegen(zuvor(7), "100");
    klicke("cmdOK");
    EXPECT_EQ(meldungstest::texte(), QStringList{FALSCH});
    EXPECT_EQ(meldungstest::gezeigt().value(0).symbol, Symbol::Keins);
    EXPECT_EQ(combo(zuvor(3))->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_TRUE(item(A)->istSichtbar());
    // A refused OK leaves the slice untouched.
    EXPECT_EQ(dsBetrA, vorher);

    meldungstest::leere();
    einfuegen(zuvor(3), "5");
    klicke("cmdOK");
    // zuvor(3) is now valid, so the check stops at zuvor(7).
    EXPECT_EQ(meldungstest::texte(), QStringList{FALSCH}); // now row 7
    EXPECT_EQ(dsBetrA, vorher);

    meldungstest::leere();
    einfuegen(zuvor(7), "");
    klicke("cmdOK");
    EXPECT_EQ(meldungstest::texte(), QStringList{FALSCH}); // an empty box is no entry either

    meldungstest::leere();
    einfuegen(zuvor(7), "99");
    einfuegen(zuvor(17), "0");
    klicke("cmdOK");
    EXPECT_TRUE(meldungstest::texte().isEmpty());
    // The counts land at 36 plus the row: zuvor(3) at 39, zuvor(7) at 43 and zuvor(17) at 53.
    EXPECT_EQ(dsBetrA, scheibe(Scheibe::BetrA, {{39, "5"}, {43, "99"}, {53, "0"}}));
}

TEST_F(ItemformA, AnzahlboxTastenGehenDurchDieVervollstaendigung)
{
    oeffne(A);
    QComboBox *box = combo(zuvor(18));
    box->setFocus();
    box->lineEdit()->selectAll();
    QTest::keyClicks(box, "12");
    EXPECT_EQ(box->currentText(), "12");
    // A letter leaves the text as it was.
    QTest::keyClick(box, Qt::Key_X);
    EXPECT_EQ(box->currentText(), "12");
    QTest::keyClick(box, Qt::Key_Home);
    QTest::keyClick(box, Qt::Key_Delete);
    // Delete at the start leaves "12".
    EXPECT_EQ(box->currentText(), "12");
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClick(box, Qt::Key_Backspace);
    // Backspace at the end removes the last digit.
    EXPECT_EQ(box->currentText(), "1");
    QTest::keyClick(box, Qt::Key_Return);
    // Return leaves the list at 101 entries and the window open.
    EXPECT_EQ(box->count(), 101);
    EXPECT_EQ(box->completer(), nullptr);
    EXPECT_TRUE(item(A)->istSichtbar());
}

TEST_F(ItemformA, ExitFragtNurNachEinerAenderung)
{
    struct Fall {
        const char *name;
        bool aendern;
        std::optional<Antwort> antwort;
        bool bleibtOffen;
    };
    const Fall faelle[] = {
        {"no change: no question", false, std::nullopt, false},
        {"a change, Cancel: the window stays with the change", true, Antwort::Abbrechen, true},
        {"a change, OK: the change is dropped", true, Antwort::OK, false},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        dsBetrA = scheibe(Scheibe::BetrA, vollerSatz());
        const QString vorher = dsBetrA;
        oeffne(A);
        meldungstest::leere();
        if (f.aendern)
            jn(kooper(5))->setCaption("ja");
        if (f.antwort)
            meldungstest::antworte(*f.antwort);
        klicke("cmdExit");
        if (f.antwort) {
            ASSERT_EQ(meldungstest::gezeigt().size(), 1);
            const Meldung m = meldungstest::gezeigt().first();
            EXPECT_EQ(m.text, VERWERFEN);
            EXPECT_EQ(m.knoepfe, Knoepfe::OKAbbrechen);
            EXPECT_EQ(m.symbol, Symbol::Frage);
            EXPECT_EQ(m.standardKnopf, 1);
        } else {
            EXPECT_TRUE(meldungstest::texte().isEmpty());
        }
        EXPECT_EQ(item(A)->istSichtbar(), f.bleibtOffen);
        EXPECT_EQ(episode()->istSichtbar(), !f.bleibtOffen);
        // In every case, leaving by Exit writes nothing to the slice.
        EXPECT_EQ(dsBetrA, vorher);
        if (f.bleibtOffen) {
            EXPECT_EQ(zeigt(kooper(5)), "ja");
            // Answers OK so that this Exit drops the change kept by Cancel.
            meldungstest::antworte(Antwort::OK);
            klicke("cmdExit");
        }
        oeffne(A);
        // Position 59 is kooper(5), which is 54 plus 5, so reopening shows the loaded value again.
        EXPECT_EQ(zeigt(kooper(5)), vollerSatz()[59]);
        klicke("cmdExit");
    }
}

TEST_F(ItemformA, MemoLaesstFensterWieEsWar)
{
    oeffne(A);
    jn(masInt(2))->setCaption("ja");
    combo(zuvor(2))->setEditText("3");
    // The handler closes the memo with its Exit button once the memo opens.
    imMemo([](frmMemo *m) { kind<QPushButton>(m, "cmdExit")->click(); });
    klicke("cmdMemo");
    EXPECT_TRUE(item(A)->istSichtbar());
    EXPECT_TRUE(item(A)->istAktiv());
    EXPECT_EQ(zeigt(masInt(2)), "ja");
    EXPECT_EQ(zeigt(zuvor(2)), "3");
    // Both count lists are still full after the memo.
    EXPECT_EQ(combo(zuvor(2))->count(), 101);
    EXPECT_EQ(combo("comboSubstitut")->count(), 5);
    // A later opening loads the slice again.
    klicke("cmdOK");
    oeffne(A);
    // The value written by OK is loaded on the next opening.
    EXPECT_EQ(zeigt(zuvor(2)), "3");
    EXPECT_EQ(combo(zuvor(2))->count(), 101);
}

TEST_F(ItemformA, EscLaesstDieSeiteOffen)
{
    oeffne(A);
    QTest::keyClick(combo("comboSubstitut"), Qt::Key_Escape);
    // Esc is sent to a combo box and to the window frame; neither closes the page.
    QTest::keyClick(item(A)->fenster(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(item(A)->istSichtbar());
    EXPECT_FALSE(episode()->istSichtbar());
}
