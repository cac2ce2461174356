/*
 * Tests the care-episode main form frmBetreuungA through the main-menu fixture: each test starts
 * the program over given client, episode and diagnosis lines, opens the form by adding or editing
 * an episode, works its controls and checks the form's state, the messages shown and the three
 * data files. The period dialog is registered as Zeitraumattrappe, so a test closes it with ok or
 * exit instead of typing dates. episode and diagnose build whole expected lines from the template,
 * and dateien takes byte snapshots for the tests that require nothing to be written.
 */
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>

#include "clients/Hauptmenuetest.h"
#include "clients/frmMemo.h"
#include "core/Dateigrenze.h"
#include "core/Datensatzspeicher.h"
#include "core/moBereinigeBetrOA.h"
#include "core/moFelder.h"
#include "episodes/frmBetreuungA.h"
#include "episodes/frmBetreuungZeitraum.h"
#include "episodes/jovCtlJaNein.h"
#include "widgets/Twips.h"
#include "widgets/moExtras.h"

namespace {
// Texts shared by the checks: KA is what the fields 16 to 24 hold in episode(), KEINE what the
// fields 6 to 15 hold, UMFELD the reason under which the relative lists stay uncovered, and
// NICHT_ANGELEGT the message shown after a new episode is abandoned.
const QString KA = QStringLiteral("k.A.");
const QString KEINE = QStringLiteral("keine Angaben");
const QString UMFELD = QStringLiteral("Problematik von Personen im sozialen Umfeld");
const QString NICHT_ANGELEGT = QStringLiteral("Es wurde keine Betreuung angelegt, nichts wurde verändert");

// The care-period dialog whose closing the test decides: its own rules are tested apart.
class Zeitraumattrappe : public frmBetreuungZeitraum {
public:
    // Counts formActivate calls; a new episode whose period is reopened before saving activates
    // the dialog twice.
    int oeffnungen = 0;
    // Sets the period straight on the episode form before reaktiviereAufrufer, so the reactivated
    // form already shows the new dates in lblBetrBeg and lblBetrEnd.
    void ok(const QString &von, const QString &bis)
    {
        auto *b = Formregister::get<frmBetreuungA>(QStringLiteral("frmBetreuungA"));
        b->isZeitraumAngelegt = true;
        b->aktVon = von;
        b->aktBis = bis;
        schliesse();
        reaktiviereAufrufer();
    }
    // After reactivation of a new episode that has no period, the episode form adds NICHT_ANGELEGT
    // to this message.
    void exit()
    {
        zeigeMeldung(QStringLiteral("Betreuungszeitraum wurde nicht verändert"));
        schliesse();
        reaktiviereAufrufer();
        fokussiereAufrufer();
    }

protected:
    // Replaces the base's activation handling, so activating the dialog only increments the
    // counter.
    void formActivate() override { ++oeffnungen; }
};
} // namespace

class BetreuungA : public Hauptmenuetest {
protected:
    void SetUp() override
    {
        Hauptmenuetest::SetUp();
        // Registered after the base SetUp, so every request for frmBetreuungZeitraum yields a
        // Zeitraumattrappe; dialog() relies on this for its static_cast.
        Formregister::registriere(QStringLiteral("frmBetreuungZeitraum"), [] { return new Zeitraumattrappe; });
    }

    static frmBetreuungA *b() { return Formregister::get<frmBetreuungA>(QStringLiteral("frmBetreuungA")); }
    static Zeitraumattrappe *dialog()
    {
        return static_cast<Zeitraumattrappe *>(Formregister::form(QStringLiteral("frmBetreuungZeitraum")));
    }
    template <class T = QWidget> static T *element(const QString &name)
    {
        // Looks the child up by object name; a missing name fails the expectation but returns
        // null, which pruefePlaetze skips.
        T *w = b()->findChild<T *>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    static QComboBox *combo(const char *name) { return element<QComboBox>(QString::fromLatin1(name)); }
    // Cost control i from 1 to 9 stores field 15 + i, so kosten(1) is field 16 and kosten(9) field
    // 24.
    static jovCtlJaNein *kosten(int i) { return element<jovCtlJaNein>(QStringLiteral("jovJaNeinKosten(%1)").arg(i)); }
    static void klickeB(const QString &name) { QTest::mouseClick(element<QPushButton>(name), Qt::LeftButton); }
    // The cover button lies over the relative lists; isHidden reads the widget's own flag,
    // independent of whether its window is shown.
    static bool deckelSichtbar() { return !element(QStringLiteral("cmdIsEigeneProblematik"))->isHidden(); }

    // A complete episode line: the template with the ids, the period and the own items.
    static QString episode(const QString &kernID, int betrID, const QString &von, const QString &bis,
                           const QMap<int, QString> &felder = {})
    {
        // Fields are numbered from 1 and f is indexed from 0, so field n is f[n - 1]: ids in 1 and
        // 2, period in 3 and 4, field 5 k.A., 6 to 15 KEINE, 16 to 24 KA, then the template's
        // values. Entries in felder are applied last and override all of these, e.g. {{5, "ja"}}
        // sets f[4].
        QStringList f = defaultBetrDS.split(TRENNER);
        f[0] = kernID;
        f[1] = QString::number(betrID);
        f[2] = von;
        f[3] = bis;
        f[4] = KA;
        for (int nr = 6; nr <= 15; ++nr)
            f[nr - 1] = KEINE;
        for (int nr = 16; nr <= 24; ++nr)
            f[nr - 1] = KA;
        for (auto it = felder.cbegin(); it != felder.cend(); ++it)
            f[it.key() - 1] = it.value();
        return f.join(TRENNER);
    }
    static QString diagnose(const QString &kernID, int betrID)
    {
        // The two ids followed by 245 separators, so every further field is empty.
        return kernID + TRENNER + QString::number(betrID) + TRENNER + QString(245, TRENNER);
    }
    QList<QByteArray> dateien() const
    {
        // Order kern, betr, diag; tests index the snapshot this way, e.g. vorher[2] is diagDat.
        return {leseBytes(pfadKernDat), leseBytes(pfadBetrDat), leseBytes(pfadDiagDat)};
    }
    // text null skips the text check; an empty string requires an empty text.
    struct Platz {
        const char *name;
        QRect geo;
        const char *text;
    };
    static void pruefePlaetze(std::initializer_list<Platz> liste)
    {
        for (const Platz &p : liste) {
            QWidget *w = element(QString::fromUtf8(p.name));
            if (!w)
                continue;
            EXPECT_EQ(w->geometry(), p.geo) << p.name;
            if (auto *l = qobject_cast<QLabel *>(w); l && p.text)
                EXPECT_EQ(l->text(), QString::fromUtf8(p.text)) << p.name;
            if (auto *k = qobject_cast<QAbstractButton *>(w); k && p.text)
                EXPECT_EQ(k->text(), QString::fromUtf8(p.text)) << p.name;
        }
    }
    // Opens the only episode of the first client as the main menu does.
    void bearbeite()
    {
        // The last row of the episode list; the tests that use this start with one episode.
        klickeZeile(betreuungen(), anzahl(betreuungen()) - 1);
        klicke(QStringLiteral("cmdBetreuungBearbeiten"));
    }
};

TEST_F(BetreuungA, SteuerelementeStehenAnIhrenPlaetzen)
{
    // Geometries are given in twips and converted by twipsRect before comparing with the widgets.
    starte({kern(7)}, {episode("7", 1, "01.01.2020", "offen")}, {diagnose("7", 1)});
    bearbeite();
    pruefePlaetze({
        {"lblName", twipsRect(240, 240, 5415, 375), "Nachname, Vorname"},
        {"lblHeader", twipsRect(9120, 240, 3495, 375), "Betreuung Hauptseite"},
        {"lblBetrBeg", twipsRect(240, 1200, 975, 255), "01.01.2020"},
        {"lblBetrEnd", twipsRect(1440, 1200, 975, 255), "offen"},
        {"cmdBearbeiteZeitraum", twipsRect(2640, 960, 1215, 495), "bearbeite Zeitraum"},
        {"comboBetrGru", twipsRect(2760, 2040, 4095, 315), nullptr},
        {"comboAngeho", twipsRect(4320, 3000, 1935, 315), nullptr},
        {"comboProblem", twipsRect(4320, 3480, 1935, 315), nullptr},
        {"cmdIsEigeneProblematik", twipsRect(360, 2880, 6615, 975), ""},
        {"comboNation", twipsRect(4200, 4440, 2655, 315), nullptr},
        {"comboWieder", twipsRect(4200, 7200, 1335, 315), nullptr},
        {"cmdSchnellFüller", twipsRect(3720, 8040, 615, 375), "!"},
        {"lblKosten(1)", twipsRect(360, 8520, 3360, 255), "Pauschal / institutionell finanziert (z.B. OGD)"},
        {"lblKosten(9)", twipsRect(360, 11400, 3360, 255), "Sonstiges"},
        {"jovJaNeinKosten(1)", twipsRect(3720, 8520, 600, 240), nullptr},
        {"jovJaNeinKosten(9)", twipsRect(3720, 11400, 600, 240), nullptr},
        {"comboVermitt", twipsRect(5160, 8280, 6015, 315), nullptr},
        {"comboAuflagen2", twipsRect(5160, 10200, 4095, 315), nullptr},
        {"cmdBetrA", twipsRect(11400, 2880, 1215, 735), "Maßnahmen und Interventionen"},
        {"cmdBetrE", twipsRect(11400, 6240, 1215, 735), "Daten zu Betreuungs- ende"},
        {"cmdMemo", twipsRect(11400, 9720, 1215, 615), "&Memo"},
        {"cmdExit", twipsRect(11400, 10440, 1215, 615), "&Exit"},
        {"cmdOK", twipsRect(11400, 11160, 1215, 615), "&OK"},
    });
    // 28 entries in the referral list; a stored text that is not one of them adds a 29th.
    EXPECT_EQ(combo("comboVermitt")->count(), 28);
    EXPECT_EQ(combo("comboVermitt")->itemText(6),
              "Niedrigschwellige Einrichtung (Notschlafstelle, Konstumraum, Streetwork)");
    EXPECT_EQ(element<QPushButton>(QStringLiteral("cmdSchnellFüller"))->toolTip(), "setzt alle \"k.A.\" auf \"nein\"");
}

TEST_F(BetreuungA, NeueBetreuungOhneZeitraumSchreibtNichts)
{
    starte({kern(7)});
    // Snapshot taken before the add button, so any write, even of the client status, would show.
    const auto vorher = dateien();
    klicke(QStringLiteral("cmdBetreuungHinzufügen"));
    ASSERT_TRUE(dialog()->istSichtbar());
    // While the period dialog is open the episode form is not active and has not filled in the
    // name.
    EXPECT_FALSE(b()->istAktiv());
    EXPECT_EQ(element<QLabel>(QStringLiteral("lblName"))->text(), "");
    dialog()->exit();
    EXPECT_EQ(meldungstest::texte(), QStringList({"Betreuungszeitraum wurde nicht verändert", NICHT_ANGELEGT}));
    EXPECT_FALSE(b()->istSichtbar());
    EXPECT_TRUE(hm->istSichtbar());
    EXPECT_EQ(dateien(), vorher);
}

// The status is computed over betrDat.txt as it is after the write, client ids as numbers.
TEST_F(BetreuungA, NeueBetreuungSchreibtVorlagenUndStatus)
{
    // Each case: other lines in betrDat, the new episode's end and the status expected for client
    // 7.
    struct Fall {
        const char *name;
        QStringList andere;
        QString bis;
        QString status;
    };
    // "07" counts as client 7 because ids are compared as numbers, client 17 does not, and an end
    // of "OFFEN" or "Offen" counts as open.
    const QList<Fall> faelle = {
        {"allein, offen", {}, "offen", "o"},
        {"allein, beendet", {}, "31.12.2023", "a"},
        {"offene mit führender Null", {episode("07", 1, "01.01.2019", "offen")}, "31.12.2023", "o"},
        {"offene eines anderen Klienten", {episode("17", 1, "01.01.2019", "offen")}, "31.12.2023", "a"},
        {"offene in anderer Schreibung", {episode("7", 1, "01.01.2019", "OFFEN")}, "31.12.2023", "o"},
        {"allein, Offen", {}, "Offen", "o"},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        // Client 17 comes first and client 7 starts with an empty status; row 1 selects client 7.
        starte({kern(17), kern(7, "")}, f.andere);
        klickeZeile(klienten(), 1);
        klicke(QStringLiteral("cmdBetreuungHinzufügen"));
        dialog()->ok("01.01.2024", f.bis);
        ASSERT_TRUE(b()->istAktiv());
        EXPECT_EQ(element<QLabel>(QStringLiteral("lblBetrEnd"))->text(), f.bis);
        // Read before OK, since OK closes the form and the expected lines need the id.
        const int id = b()->aktBetreuungID;
        klickeB(QStringLiteral("cmdOK"));
        EXPECT_TRUE(meldungstest::texte().isEmpty()) << meldungstest::texte().join("|").toStdString();
        const QString zeile = episode("7", id, "01.01.2024", f.bis);
        // A full episode line has 192 fields.
        EXPECT_EQ(zaehleFelder(zeile), 192);
        // The new line is appended after the existing ones, which are left as they were.
        EXPECT_EQ(leseZeilen1252(pfadBetrDat), f.andere + QStringList{zeile});
        EXPECT_EQ(leseZeilen1252(pfadDiagDat), QStringList{diagnose("7", id)});
        // Only client 7's status changes; client 17's line stays as written.
        EXPECT_EQ(leseZeilen1252(pfadKernDat), QStringList({kern(17), kern(7, f.status)}));
        EXPECT_TRUE(hm->istSichtbar());
        beende();
    }
}

// Lines left in diagDat.txt with the new episode's ids (an interrupted deletion) give way to
// its own empty line, which takes the place of the first of them.
TEST_F(BetreuungA, NeueBetreuungErsetztAlteDiagnosezeilenIhrerIDs)
{
    const QString alt = QStringLiteral("7") + TRENNER + "1" + TRENNER + "ALT" + QString(244, TRENNER);
    const QString fremd = diagnose("8", 1);
    // The old line for 7-1 appears twice with another client's line between them.
    starte({kern(7), kern(8)}, {episode("8", 1, "01.01.2019", "31.12.2019")}, {alt, fremd, alt});
    klicke(QStringLiteral("cmdBetreuungHinzufügen"));
    dialog()->ok("01.01.2024", "31.12.2024");
    // Client 7's new episode gets id 1 although client 8 already has an episode 1.
    ASSERT_EQ(b()->aktBetreuungID, 1);
    klickeB(QStringLiteral("cmdOK"));
    EXPECT_TRUE(meldungstest::texte().isEmpty()) << meldungstest::texte().join("|").toStdString();
    // The first old line becomes the empty diagnosis line in place, the second is dropped, and the
    // other client's line keeps its order.
    EXPECT_EQ(leseZeilen1252(pfadDiagDat), QStringList({diagnose("7", 1), fremd}));
    EXPECT_EQ(leseZeilen1252(pfadBetrDat).size(), 2);
}

// Status and start-up repair read an end of "offen" in any letter case as open.
TEST_F(BetreuungA, StatusKenntOffenInJederSchreibung)
{
    // Both client lines start with the wrong status: client 7 has an open episode ending "Offen",
    // client 8 only an ended one.
    starte({kern(7, "a"), kern(8, "o")},
           {episode("7", 1, "01.01.2019", "31.12.2019"), episode("7", 2, "01.01.2020", "Offen"),
            episode("8", 1, "01.01.2019", "31.12.2019")});
    EXPECT_EQ(getBetrStatus("7"), std::optional<QString>("o"));
    EXPECT_EQ(getBetrStatus("8"), std::optional<QString>("a"));
    // Rewritten with the wrong statuses so the repair starts from them whatever the earlier steps
    // did to the file.
    schreibeZeilen1252(pfadKernDat, {kern(7, "a"), kern(8, "o")});
    bereinigeBetrOA();
    EXPECT_EQ(leseZeilen1252(pfadKernDat), QStringList({kern(7, "o"), kern(8, "a")}));
}

TEST_F(BetreuungA, VorlageEnthaeltDieWerteDerUnterseiten)
{
    const QString zeile = episode("7", 1, "01.01.2024", "offen");
    // Field numbers from 1; the values are the template's, taken over by episode() unchanged
    // beyond field 24.
    const struct { int nr; const char *wert; } felder[] = {
        {25, "keine Angaben"}, {27, "k.A."}, {61, "k.A."}, {142, "0"}, {143, "0"},
        {150, "Wahr"}, {151, "Falsch"}, {160, "Wahr"}, {163, "Falsch"}, {191, "k.A."}, {192, ""}};
    for (const auto &f : felder)
        EXPECT_EQ(getFeld(zeile, f.nr), f.wert) << f.nr;
}

// The rows of the activation table, in the order a user meets them.
TEST_F(BetreuungA, AktivierungLaedtNurBeimOeffnen)
{
    // Values edited on the form must survive every return to it, so reactivation does not reload
    // from the files.
    starte({kern(7)}, {episode("7", 1, "01.01.2020", "offen")}, {diagnose("7", 1)});
    bearbeite();
    EXPECT_EQ(combo("comboWieder")->currentText(), KA);
    combo("comboWieder")->setCurrentText("ja");
    kosten(2)->setCaption("ja");

    // back from an item form and from the diagnosis form
    for (const char *seite : {"frmBetrA", "frmBetrB", "frmBetrC", "frmBetrDiagnose"}) {
        SCOPED_TRACE(seite);
        // "cmd" plus the form name after its "frm" prefix, e.g. frmBetrA gives cmdBetrA; the
        // diagnosis form has its own button name.
        klickeB(seite == QByteArray("frmBetrDiagnose") ? QStringLiteral("cmdBetrDiagnose")
                                                       : QStringLiteral("cmd") + QString::fromLatin1(seite + 3));
        Form *f = Formregister::vorhanden(QString::fromLatin1(seite));
        // f is null if the form was never made; the assertion covers both that and a hidden form.
        ASSERT_TRUE(f && f->istSichtbar());
        EXPECT_FALSE(b()->istSichtbar());
        QTest::mouseClick(f->findChild<QPushButton *>(QStringLiteral("cmdExit")), Qt::LeftButton);
        EXPECT_FALSE(f->istSichtbar());
        EXPECT_TRUE(b()->istSichtbar());
        EXPECT_EQ(combo("comboWieder")->currentText(), "ja");
    }

    // back from the memo editor
    QTimer::singleShot(0, [] {
        EXPECT_TRUE(Formregister::get<frmMemo>(QStringLiteral("frmMemo"))->istSichtbar());
        QTest::mouseClick(Formregister::form(QStringLiteral("frmMemo"))->findChild<QPushButton *>("cmdExit"),
                          Qt::LeftButton);
    });
    klickeB(QStringLiteral("cmdMemo"));
    EXPECT_TRUE(b()->istAktiv());
    EXPECT_EQ(kosten(2)->Caption(), "ja");

    // back from the period dialog: Exit keeps the period, OK replaces it
    klickeB(QStringLiteral("cmdBearbeiteZeitraum"));
    EXPECT_FALSE(b()->istAktiv());
    // Editing an existing episode hands the dialog its stored period and both ids, with
    // isNeuerZeitraum false.
    EXPECT_FALSE(dialog()->isNeuerZeitraum);
    EXPECT_EQ(dialog()->datVon, "01.01.2020");
    EXPECT_EQ(dialog()->datBis, "offen");
    EXPECT_EQ(dialog()->aktKernID, 7);
    EXPECT_EQ(dialog()->aktBetrID, 1);
    dialog()->exit();
    EXPECT_TRUE(b()->istAktiv());
    EXPECT_EQ(element<QLabel>(QStringLiteral("lblBetrBeg"))->text(), "01.01.2020");
    klickeB(QStringLiteral("cmdBearbeiteZeitraum"));
    // OK replaces both dates on the form while comboWieder keeps the user's value.
    dialog()->ok("02.01.2020", "31.03.2020");
    EXPECT_EQ(element<QLabel>(QStringLiteral("lblBetrBeg"))->text(), "02.01.2020");
    EXPECT_EQ(element<QLabel>(QStringLiteral("lblBetrEnd"))->text(), "31.03.2020");
    EXPECT_EQ(combo("comboWieder")->currentText(), "ja");

    // Clears the messages of the earlier steps so that only what OK shows is checked.
    meldungstest::leere();
    klickeB(QStringLiteral("cmdOK"));
    EXPECT_TRUE(meldungstest::texte().isEmpty());
    // Field 5 is comboWieder and field 17 is kosten(2); client 7 becomes "a" because the episode
    // now has an end date.
    EXPECT_EQ(leseZeilen1252(pfadBetrDat),
              QStringList{episode("7", 1, "02.01.2020", "31.03.2020", {{5, "ja"}, {17, "ja"}})});
    EXPECT_EQ(leseZeilen1252(pfadKernDat), QStringList{kern(7, "a")});
}

TEST_F(BetreuungA, NeueBetreuungBearbeiteZeitraumSchlaegtNeuVor)
{
    starte({kern(7)});
    klicke(QStringLiteral("cmdBetreuungHinzufügen"));
    dialog()->ok("01.01.2024", "offen");
    combo("comboWieder")->setCurrentText("nein");
    klickeB(QStringLiteral("cmdBearbeiteZeitraum"));
    // Once for the add button and once for cmdBearbeiteZeitraum.
    EXPECT_EQ(dialog()->oeffnungen, 2);
    EXPECT_TRUE(dialog()->isNeuerZeitraum);
    // A new episode is still offered as new with id 0, because nothing has been saved yet.
    EXPECT_EQ(dialog()->aktBetrID, 0);
    dialog()->ok("05.01.2024", "06.01.2024");
    EXPECT_EQ(combo("comboWieder")->currentText(), "nein");
    EXPECT_EQ(element<QLabel>(QStringLiteral("lblBetrBeg"))->text(), "05.01.2024");
}

TEST_F(BetreuungA, DeckelUeberDenAngehoerigen)
{
    // Field 6 is the reason, 7 the relative, 8 the problem.
    const QMap<int, QString> felder = {{6, UMFELD}, {7, "Kind"}, {8, "Alkohol"}};
    for (const char *grund : {"Problematik von Personen im sozialen Umfeld", "Eigene Problematik"}) {
        SCOPED_TRACE(grund);
        starte({kern(7)}, {episode("7", 1, "01.01.2020", "31.12.2020", felder)}, {diagnose("7", 1)});
        bearbeite();
        EXPECT_FALSE(deckelSichtbar());
        EXPECT_EQ(combo("comboAngeho")->currentText(), "Kind");
        combo("comboBetrGru")->setCurrentText(QString::fromUtf8(grund));
        // Only the reason UMFELD leaves the relative lists uncovered.
        const bool verdeckt = grund != UMFELD;
        EXPECT_EQ(deckelSichtbar(), verdeckt);
        // Tab from the reason skips the covered lists.
        b()->window()->activateWindow();
        // Tab moves focus only in an active window, so the test waits for activation before
        // pressing it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(b()->window()));
        combo("comboBetrGru")->setFocus();
        QTest::keyClick(combo("comboBetrGru"), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), verdeckt ? combo("comboNation") : combo("comboAngeho"));
        klickeB(QStringLiteral("cmdOK"));
        const QString zeile = leseZeilen1252(pfadBetrDat).value(0);
        // Covered lists are saved as KEINE, not as the values they held when loaded.
        EXPECT_EQ(getFeld(zeile, 7), verdeckt ? KEINE : "Kind");
        EXPECT_EQ(getFeld(zeile, 8), verdeckt ? KEINE : "Alkohol");
        beende();
    }
}

TEST_F(BetreuungA, SchnellfuellerSetztNurKA)
{
    // Fields 16 and 18 are kosten(1) and kosten(3); the other seven cost fields hold k.A.
    starte({kern(7)}, {episode("7", 1, "01.01.2020", "31.12.2020", {{16, "ja"}, {18, "nein"}})},
           {diagnose("7", 1)});
    bearbeite();
    klickeB(QStringLiteral("cmdSchnellFüller"));
    QStringList werte;
    for (int i = 1; i <= 9; ++i)
        werte << kosten(i)->Caption();
    // Only controls showing k.A. become "nein"; kosten(1) keeps "ja".
    EXPECT_EQ(werte, QStringList({"ja", "nein", "nein", "nein", "nein", "nein", "nein", "nein", "nein"}));
}

TEST_F(BetreuungA, EndeDatenErstMitEnddatum)
{
    // "Offen" with a capital letter also counts as an open end.
    starte({kern(7)}, {episode("7", 1, "01.01.2020", "Offen")}, {diagnose("7", 1)});
    bearbeite();
    klickeB(QStringLiteral("cmdBetrE"));
    EXPECT_EQ(meldungstest::texte(),
              QStringList{"Das Betreuungsende ist offen, bitte erst einen Zeitpunkt fürs Betreuungsende eintragen"});
    // Information, not an error; the episode form stays shown and frmBetrE is not opened.
    EXPECT_EQ(meldungstest::gezeigt().value(0).symbol, Symbol::Information);
    EXPECT_TRUE(b()->istSichtbar());
    klickeB(QStringLiteral("cmdBearbeiteZeitraum"));
    dialog()->ok("01.01.2020", "31.01.2020");
    klickeB(QStringLiteral("cmdBetrE"));
    EXPECT_TRUE(Formregister::form(QStringLiteral("frmBetrE"))->istSichtbar());
}

// Texts that are no entry of their list stay as they are, and so do stored yes/no texts.
TEST_F(BetreuungA, FremdeWerteBleibenUnveraendert)
{
    // Field 9 is no nation entry, field 10 is empty, field 13 is an old referral text, field 16 is
    // "JA" in capitals, and field 6 is a reason that covers field 7.
    QStringList f = episode("7", 1, "1.1.2020", "offen", {{6, "Eigene Problematik"}, {7, "Kind"},
                                                          {9, "Atlantis"}, {10, ""}, {13, "Selbstmelder (alt)"},
                                                          {16, "JA"}, {17, "nein"}})
                        .split(TRENNER);
    // Fields 25 to 191 get texts that no control can show, to check they are written back
    // unchanged.
    for (int nr = 25; nr <= 191; ++nr)
        f[nr - 1] = QStringLiteral("fremd %1").arg(nr);
    // Field 192; ¶ stands for a line break in stored text, as the memo test shows.
    f[191] = QStringLiteral("erste¶zweite");
    const QString alt = f.join(TRENNER);
    // The diagnosis line is compared as raw bytes after OK, so it must not be rewritten.
    const QString diag = QStringLiteral("7") + TRENNER + "1" + TRENNER + QString(244, TRENNER) + "12" + TRENNER;
    starte({kern(7, "o")}, {alt}, {diag});
    bearbeite();
    EXPECT_EQ(combo("comboNation")->currentText(), "Atlantis");
    EXPECT_EQ(combo("comboVermitt")->currentText(), "Selbstmelder (alt)");
    // The unknown referral text is added as a 29th entry so it can be shown.
    EXPECT_EQ(combo("comboVermitt")->count(), 29);
    EXPECT_EQ(combo("comboSprache")->currentText(), "");
    EXPECT_EQ(kosten(1)->Caption(), "ja");
    const auto vorher = dateien();
    klickeB(QStringLiteral("cmdOK"));
    // f[6] is field 7; the relative is cleared because the reason covers it, while the date
    // "1.1.2020" and field 16 "JA" stay as stored.
    f[6] = KEINE; // the cover rule
    EXPECT_EQ(leseZeilen1252(pfadBetrDat), QStringList{f.join(TRENNER)});
    EXPECT_EQ(leseBytes(pfadDiagDat), vorher[2]);
    // The client line is unchanged because client 7 already has status "o" and the episode is
    // open.
    EXPECT_EQ(leseBytes(pfadKernDat), vorher[0]);
}

// A cost bearer reads its stored text in any letter case and shows "k.A." for a text it cannot
// show; the stored text goes back until the user changes that control, even back to what it
// showed.
TEST_F(BetreuungA, KostentraegerBehaltenIhrenTextBisZurAenderung)
{
    // Case is ignored, but any added whitespace or other text shows k.A.
    const char *const gespeichert[9] = {"JA", "Nein", "jA", "NEIN", "K.A.", "ja ", " nein", "Ja\t", "x"};
    const char *const zeigt[9] = {"ja", "nein", "ja", "nein", "k.A.", "k.A.", "k.A.", "k.A.", "k.A."};
    QMap<int, QString> felder;
    for (int i = 1; i <= 9; ++i)
        felder[15 + i] = QString::fromUtf8(gespeichert[i - 1]);
    starte({kern(7)}, {episode("7", 1, "01.01.2020", "31.12.2020", felder)}, {diagnose("7", 1)});
    const QByteArray alt = leseBytes(pfadBetrDat);
    bearbeite();
    for (int i = 1; i <= 9; ++i)
        EXPECT_EQ(kosten(i)->Caption(), zeigt[i - 1]) << i;
    // Space on kosten(2) and then OK still leave betrDat byte for byte as it was.
    QTest::keyClick(kosten(2), Qt::Key_Space);
    klickeB(QStringLiteral("cmdOK"));
    EXPECT_EQ(leseBytes(pfadBetrDat), alt);

    bearbeite();
    // Clicks the control's inner label lblOne rather than the control itself.
    const auto klickeKosten = [](int i) {
        QTest::mouseClick(kosten(i)->findChild<QWidget *>(QStringLiteral("lblOne")), Qt::LeftButton);
    };
    // Three clicks per control; the test expects each to end on the value it showed, and that
    // still counts as a change.
    for (int n = 0; n < 3; ++n)
        klickeKosten(1), klickeKosten(6);
    // kosten(9) showed k.A. for "x"; after the Right key it saves "ja".
    QTest::keyClick(kosten(9), Qt::Key_Right);
    klickeB(QStringLiteral("cmdOK"));
    // Fields 16, 21 and 24 are the ones changed: "JA" becomes "ja", "ja " becomes k.A. as shown,
    // "x" becomes "ja"; the untouched controls keep their odd stored texts.
    felder[16] = "ja";
    felder[21] = KA;
    felder[24] = "ja";
    EXPECT_EQ(leseZeilen1252(pfadBetrDat), QStringList{episode("7", 1, "01.01.2020", "31.12.2020", felder)});
}

// A client line written elsewhere keeps its field 1 and the fields past the memo; only the
// status and the memo are the episode form's.
TEST_F(BetreuungA, KlientenzeileBehaeltFremdeFelder)
{
    const QString T = QString(TRENNER);
    // Field 1 "Q", id 7, status "a", then other fields, a memo and two extra fields at the end.
    const QString alt = "Q" + T + "7" + T + "a" + T + "M" + T + "E" + QString(5, TRENNER) + "Memo" + T + "extra12" + T
                        + "extra13";
    starte({alt}, {episode("7", 1, "01.01.2020", "offen")}, {diagnose("7", 1)});
    bearbeite();
    klickeB(QStringLiteral("cmdOK"));
    // Only the status changes, to "o" because the episode is open; all text from the fourth field
    // on is taken from alt.
    EXPECT_EQ(leseZeilen1252(pfadKernDat), QStringList{"Q" + T + "7" + T + "o" + alt.mid(alt.indexOf(T + "M"))});
}

TEST_F(BetreuungA, FehlendeDiagnosezeileWirdAngelegt)
{
    // The only diagnosis line is for episode 2, so opening episode 1 reports the missing line.
    starte({kern(7)}, {episode("7", 1, "01.01.2020", "31.12.2020")}, {diagnose("7", 2)});
    bearbeite();
    EXPECT_EQ(meldungstest::texte(), QStringList{"Fehler in getDiagDS: ID 7-1 wurde nicht gefunden"});
    klickeB(QStringLiteral("cmdOK"));
    // The missing line is appended after the existing one when OK is pressed.
    EXPECT_EQ(leseZeilen1252(pfadDiagDat), QStringList({diagnose("7", 2), diagnose("7", 1)}));
    EXPECT_FALSE(b()->istSichtbar());
}

TEST_F(BetreuungA, FehlendeBetreuungszeileVerweigertOK)
{
    starte({kern(7)}, {episode("7", 1, "01.01.2020", "31.12.2020")}, {diagnose("7", 1)});
    bearbeite();
    // The episode line is removed from the file after the form has loaded it.
    schreibeZeilen1252(pfadBetrDat, {episode("7", 2, "01.01.2021", "offen")});
    const auto vorher = dateien();
    klickeB(QStringLiteral("cmdOK"));
    EXPECT_EQ(meldungstest::texte(), QStringList{"Achtung: ersetzeBetrDS hat nicht ersetzt"});
    EXPECT_EQ(meldungstest::gezeigt().value(0).symbol, Symbol::Kritisch);
    EXPECT_TRUE(b()->istSichtbar());
    // No file is written, not even diagDat or kernDat, when the episode line cannot be replaced.
    EXPECT_EQ(dateien(), vorher);
}

TEST_F(BetreuungA, SchreibfehlerLaesstFensterUndDateien)
{
    starte({kern(7)}, {episode("7", 1, "01.01.2020", "31.12.2020")}, {diagnose("7", 1)});
    bearbeite();
    combo("comboWieder")->setCurrentText("ja");
    const auto vorher = dateien();
    {
        // While grenze is in scope a write that would grow a file past the limit fails, as the
        // expected message says.
        Dateigrenze grenze(64);
        klickeB(QStringLiteral("cmdOK"));
    }
    ASSERT_EQ(meldungstest::gezeigt().size(), 1);
    EXPECT_EQ(meldungstest::gezeigt()[0].symbol, Symbol::Kritisch);
    EXPECT_EQ(meldungstest::texte()[0], "Die Datei " + QDir::toNativeSeparators(pfadBetrDat)
                                            + " konnte nicht geschrieben werden. Eine Datei würde größer, als das "
                                              "System zulässt. Sie ist unverändert.");
    EXPECT_TRUE(b()->istSichtbar());
    // A failed write leaves the form open with the user's values and all three files as before.
    EXPECT_EQ(dateien(), vorher);
    EXPECT_EQ(combo("comboWieder")->currentText(), "ja");
    meldungstest::leere();
    // With the limit gone, the same OK writes field 5.
    klickeB(QStringLiteral("cmdOK"));
    EXPECT_EQ(getFeld(leseZeilen1252(pfadBetrDat).value(0), 5), "ja");
}

// The disk reports an error when Daten is flushed after the episode file took its new
// content: the change is in place and the next start completes it, and the message says so,
// not that the file is unchanged.
TEST_F(BetreuungA, FehlerBeimSichernNachDerUmbenennung)
{
    starte({kern(7)}, {episode("7", 1, "01.01.2020", "31.12.2020")}, {diagnose("7", 1)});
    bearbeite();
    combo("comboWieder")->setCurrentText("ja");
    // Reset with 0 right after the click so that later flushes succeed.
    zeilendateitest::ordnerSicherungScheitert(1, EIO, 1); // the journal's flush works
    klickeB(QStringLiteral("cmdOK"));
    zeilendateitest::ordnerSicherungScheitert(0);
    ASSERT_EQ(meldungstest::gezeigt().size(), 1);
    EXPECT_EQ(meldungstest::gezeigt()[0].symbol, Symbol::Kritisch);
    EXPECT_EQ(meldungstest::texte()[0],
              "Die Datei " + QDir::toNativeSeparators(pfadBetrDat)
                  + " wurde geschrieben, doch der Datenträger meldete beim Sichern einen Fehler. Beim Zugriff "
                    "auf den Datenträger trat ein Ein-/Ausgabefehler auf.\rDie Änderung wird beim nächsten Start "
                    "des Programms abgeschlossen.");
    // The new content is already in betrDat although an error was reported.
    EXPECT_EQ(getFeld(leseZeilen1252(pfadBetrDat).value(0), 5), "ja");
    // The journal stays in the Daten folder for the next start to complete.
    EXPECT_TRUE(QFile::exists(QDir(pfadDaten).filePath("journal.pelnodra")));
}

TEST_F(BetreuungA, ExitFragtUndVerwirft)
{
    starte({kern(7)}, {episode("7", 1, "01.01.2020", "31.12.2020")}, {diagnose("7", 1)});
    bearbeite();
    combo("comboWieder")->setCurrentText("ja");
    const auto vorher = dateien();
    // The preset answer cancels the discard question.
    meldungstest::antworte(Antwort::Abbrechen);
    klickeB(QStringLiteral("cmdExit"));
    EXPECT_EQ(meldungstest::gezeigt().value(0).text,
              "Es werden alle Veränderungen, die nach Aufruf dieser BETREUUNG vorgenommen wurden, verworfen");
    // Asked with OK and Cancel; cancelling keeps the form and its changes.
    EXPECT_EQ(meldungstest::gezeigt().value(0).knoepfe, Knoepfe::OKAbbrechen);
    EXPECT_TRUE(b()->istSichtbar());
    // Esc on the page changes nothing.
    QTest::keyClick(combo("comboWieder"), Qt::Key_Escape);
    QTest::keyClick(b()->fenster(), Qt::Key_Escape);
    EXPECT_TRUE(b()->istSichtbar());
    // Escape on a control or on the window asks nothing further and closes nothing.
    EXPECT_EQ(meldungstest::gezeigt().size(), 1);
    // This Exit closes the form and discards the change, so the preset cancel answered only the
    // first question.
    klickeB(QStringLiteral("cmdExit"));
    EXPECT_FALSE(b()->istSichtbar());
    EXPECT_TRUE(hm->istSichtbar());
    EXPECT_EQ(dateien(), vorher);
}

TEST_F(BetreuungA, KlientenmemoWirdMitOKGeschrieben)
{
    starte({kern(7)}, {episode("7", 1, "01.01.2020", "31.12.2020")}, {diagnose("7", 1)});
    bearbeite();
    // The timer runs while the click on cmdMemo is being handled, as in the activation test, and
    // fills and confirms the memo editor from there.
    QTimer::singleShot(0, [] {
        Form *m = Formregister::form(QStringLiteral("frmMemo"));
        m->findChild<QPlainTextEdit *>(QStringLiteral("tbMemoK"))->setPlainText("neu\nzwei");
        QTest::mouseClick(m->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    });
    klickeB(QStringLiteral("cmdMemo"));
    klickeB(QStringLiteral("cmdOK"));
    // The memo goes to field 11 of the client line with its line break stored as ¶.
    EXPECT_EQ(getFeld(leseZeilen1252(pfadKernDat).value(0), 11), "neu¶zwei");
}
