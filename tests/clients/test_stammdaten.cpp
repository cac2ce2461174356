/*
 * Drives the client master-data form through its widgets and checks the messages it shows, the
 * core data file and the main menu's state. Each test seeds that file with starteRahmen and opens
 * the form as the main menu does with oeffne. It then clicks or types, and reads back what
 * meldungstest recorded, what kern() finds in the file and what the main menu shows. Answers to
 * questions can be preset with meldungstest::antworte, and SetUp fixes today's date so that checks
 * on future birth dates give the same result every run. The parameterised suites cover lines
 * written by other means, future birth dates and stored dates the picker cannot show.
 */
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "Klientenfenster.h"
#include "clients/frmStammdaten.h"
#include "core/Meldung.h"
#include "core/moFelder.h"
#include "core/moIni.h"
#include "core/moMain.h"
#include "widgets/Twips.h"

namespace {
// Messages are compared by exact text. The form asks VERWERFEN when leaving with unsaved changes
// and ZUKUNFT when OK would save a changed birth date that lies after today.
const QString VERWERFEN = QStringLiteral("Veränderungen in diesem Fenster verwerfen ?");
const QString ZUKUNFT = QStringLiteral("Geburtsdatum liegt in der Zukunft. Fortfahren ?");
} // namespace

class Stammdaten : public KlientenfensterTest {
protected:
    // Fields in stored order: an empty field, the id, a short code, surname, first name, street,
    // postcode, town, gender, birth date and memo. getFeld counts them from 1, so field 5 is the
    // first name, 10 the birth date and 11 the memo. In the memo, ¶ separates lines.
    const QString erika = ds({"", "1", "a", "Muster", "Erika", "Hauptstr. 1", "12345", "Köln",
                              "weiblich", "01.02.1980", "erste¶zweite"});
    // Id 2 with the birth date stored as "unbekannt", so the form opens with the cover button over
    // the picker.
    const QString max = ds({"", "2", "", "Beispiel", "Max", "", "", "", "männlich", "unbekannt", ""});

    void SetUp() override
    {
        KlientenfensterTest::SetUp();
        // The picker's default date and every future-date question depend on this fixed today,
        // 15.06.2024.
        meldungstest::setzeHeute(QDate(2024, 6, 15));
    }

    // Opens the client form as the main menu's commands do.
    frmStammdaten *oeffne(qint32 id, bool neu)
    {
        // The flags are set before zeige because the effects checked in the tests, loaded or blank
        // fields, are already there when zeige returns.
        auto *st = form<frmStammdaten>("frmStammdaten");
        st->isHinzufuegen = neu;
        st->aktKernID = id;
        st->isFrmNeuAufgerufen = true;
        hauptmenue()->verstecke();
        st->zeige();
        return st;
    }
    QLineEdit *feld(frmStammdaten *st, const char *name) { return kind<QLineEdit>(st, name); }
    void klicke(QWidget *w, const char *name) { kind<QPushButton>(w, name)->click(); }
    QDateEdit *picker(frmStammdaten *st) { return kind<QDateEdit>(st, "DTPickerGeburtsdatum"); }
    QComboBox *geschlecht(frmStammdaten *st) { return kind<QComboBox>(st, "comboGeschlecht"); }
    // isHidden reads the widget's own flag, so it still answers correctly after the form itself
    // has been hidden. The cover button sits at the same place as the picker and hides it while
    // the birth date is unknown.
    bool coverSichtbar(frmStammdaten *st) { return !kind<QWidget>(st, "cmdGebUnbekannt")->isHidden(); }
    // The file is read as Windows-1252 lines, the same encoding the form writes.
    QStringList kern() { return leseZeilen1252(pfadKernDat); }
};

TEST_F(Stammdaten, SteuerelementeStehenAnIhrenPlaetzen)
{
    starteRahmen({erika});
    frmStammdaten *st = oeffne(1, false);
    // Geometry is given in twips and converted by twipsRect. cmdGebUnbekannt and
    // DTPickerGeburtsdatum share their top-left corner, which is how the cover lies over the
    // picker.
    pruefeSteuerelemente(st, {
        {"lblHeader", twipsRect(600, 240, 6495, 375), "Klientendaten bearbeiten"},
        {"Label1", twipsRect(480, 1080, 1200, 255), "Vorname:"},
        {"tbVorname", twipsRect(1800, 1035, 3855, 360), nullptr},
        {"Label2", twipsRect(480, 1560, 1200, 255), "Nachname:"},
        {"tbNachname", twipsRect(1800, 1515, 3855, 360), nullptr},
        {"Label12", twipsRect(480, 2040, 1200, 255), "Straße:"},
        {"tbStrasse", twipsRect(1800, 1995, 3855, 360), nullptr},
        {"Label7", twipsRect(480, 2520, 1200, 255), "PLZ:"},
        {"tbPLZ", twipsRect(1800, 2520, 855, 315), nullptr},
        {"Label11", twipsRect(2760, 2520, 360, 255), "Ort:"},
        {"tbOrt", twipsRect(3240, 2520, 2415, 315), nullptr},
        {"Label10", twipsRect(480, 3480, 1200, 255), "Geschlecht:"},
        {"comboGeschlecht", twipsRect(1800, 3480, 1935, 315), nullptr},
        {"Label13", twipsRect(360, 3960, 1320, 255), "Geburtsdatum:"},
        {"DTPickerGeburtsdatum", twipsRect(1800, 3960, 1575, 375), nullptr},
        {"cmdGebUnbekannt", twipsRect(1800, 3960, 1935, 495), "<Unbekannt> (Datum ?)"},
        {"cmdGebUnbekanntEintragen", twipsRect(3480, 3960, 1575, 495), "<unbekannt> eintragen"},
        {"cmdMemo", twipsRect(6120, 2880, 855, 495), "&Memo"},
        {"cmdExit", twipsRect(6120, 3480, 855, 495), "&Exit"},
        {"cmdOK", twipsRect(6120, 4080, 855, 495), "&OK"},
        });
    EXPECT_EQ(st->size(), QSize(px(7185), px(4785)));
    EXPECT_EQ(st->titel(), programmTitel + " - Stammdaten");
    EXPECT_DOUBLE_EQ(kind<QLabel>(st, "lblHeader")->font().pointSizeF(), 13.5);
    EXPECT_FALSE(geschlecht(st)->isEditable());
    EXPECT_EQ(picker(st)->displayFormat(), "dd.MM.yyyy");
    // The picker's range starts at 1601, so an older stored date such as 01.01.1600 cannot be
    // shown and is treated as unreadable.
    EXPECT_EQ(picker(st)->minimumDate(), QDate(1601, 1, 1));
    EXPECT_EQ(picker(st)->maximumDate(), QDate(9999, 12, 31));

    // Tab order of the table, with the picker reachable only while the cover is away.
    const QStringList reihe = {"tbVorname", "tbNachname", "tbStrasse", "tbPLZ", "tbOrt",
                               "comboGeschlecht", "cmdGebUnbekannt", "DTPickerGeburtsdatum",
                               "cmdGebUnbekanntEintragen", "cmdMemo", "cmdExit", "cmdOK"};
    // tabReihe returns the order reached by tabbing, which must equal the listed order.
    EXPECT_EQ(tabReihe(st, reihe), reihe);
}

TEST_F(Stammdaten, NeuerKlientStartetLeerUndExitFragtImmer)
{
    starteRahmen({erika});
    frmStammdaten *st = oeffne(7, true);
    EXPECT_EQ(kind<QLabel>(st, "lblHeader")->text(), "neuer Klient");
    for (const char *n : {"tbVorname", "tbNachname", "tbStrasse", "tbPLZ", "tbOrt"})
        EXPECT_TRUE(feld(st, n)->text().isEmpty()) << n;
    // A new client offers three genders. A stored value outside that list adds a fourth entry, as
    // the divers cases show.
    EXPECT_EQ(geschlecht(st)->currentText(), "keine Angaben");
    EXPECT_EQ(geschlecht(st)->count(), 3);
    EXPECT_TRUE(coverSichtbar(st));
    EXPECT_TRUE(picker(st)->isHidden());
    EXPECT_TRUE(kind<QWidget>(st, "cmdGebUnbekanntEintragen")->isHidden());
    // The hidden picker is already set to today, so uncovering it starts from 15.06.2024.
    EXPECT_EQ(picker(st)->date(), QDate(2024, 6, 15));
    EXPECT_EQ(memoKern, "");

    // The preset Abbrechen keeps the form open after the first question, so the question itself
    // can be checked.
    meldungstest::antworte(Antwort::Abbrechen);
    klicke(st, "cmdExit");
    ASSERT_EQ(meldungstest::gezeigt().size(), 1);
    const Meldung &m = meldungstest::gezeigt().first();
    EXPECT_EQ(m.text, VERWERFEN);
    EXPECT_EQ(m.knoepfe, Knoepfe::OKAbbrechen);
    EXPECT_EQ(m.symbol, Symbol::Frage);
    // standardKnopf 1 is the default button this question must use; the future-date question
    // checks the same value.
    EXPECT_EQ(m.standardKnopf, 1);
    EXPECT_EQ(m.titel, programmTitel);
    EXPECT_TRUE(st->istSichtbar());

    klicke(st, "cmdExit"); // answered with OK
    EXPECT_FALSE(st->istSichtbar());
    EXPECT_TRUE(hauptmenue()->istSichtbar());
    // Leaving clears isHinzufuegen, so the next opening does not start in add mode by accident.
    EXPECT_FALSE(st->isHinzufuegen);
    // Discarding a new client leaves the file with only its seeded line.
    EXPECT_EQ(kern(), QStringList{erika});
}

TEST_F(Stammdaten, OKEinesNeuenKlientenHaengtIhnAnUndGibtDemHauptmenueSeineID)
{
    starteRahmen({erika});
    frmStammdaten *st = oeffne(2, true);
    // An untouched new form saves without asking and appends a line with "keine Angaben" and
    // "unbekannt" as the defaults.
    klicke(st, "cmdOK");
    EXPECT_TRUE(meldungstest::gezeigt().isEmpty());
    EXPECT_EQ(kern(), QStringList({erika, ds({"", "2", "", "", "", "", "", "", "keine Angaben", "unbekannt", ""})}));
    // OK hands the new id to the main menu and makes it the active form again.
    EXPECT_EQ(hauptmenue()->aktKernID, 2);
    EXPECT_TRUE(hauptmenue()->istSichtbar());
    EXPECT_TRUE(hauptmenue()->istAktiv());
    EXPECT_EQ(Navigation::aktivesForm(), hauptmenue());
    EXPECT_FALSE(st->istSichtbar());
    EXPECT_FALSE(st->isHinzufuegen);
    // Closing with OK stores the form's position in the ini.
    EXPECT_FALSE(getIniWert("frmStammdaten.top").isEmpty());
    EXPECT_FALSE(getIniWert("frmStammdaten.left").isEmpty());
}

TEST_F(Stammdaten, NichtGeschriebenerKlientLaesstDasFensterOffen)
{
    starteRahmen({erika});
    frmStammdaten *st = oeffne(2, true);
    feld(st, "tbNachname")->setText(QStringLiteral("Neu"));
    // kernDat.txt can no longer be written: a directory has taken its name.
    ASSERT_TRUE(QFile::remove(pfadKernDat));
    ASSERT_TRUE(QDir().mkpath(pfadKernDat));
    const qint32 vorher = hauptmenue()->aktKernID;
    klicke(st, "cmdOK");
    ASSERT_EQ(meldungstest::gezeigt().size(), 1);
    // A failed write shows a critical message and keeps the form open in add mode. The typed text
    // is kept and the main menu's id stays as it was.
    EXPECT_EQ(meldungstest::gezeigt()[0].symbol, Symbol::Kritisch);
    EXPECT_TRUE(st->istSichtbar());
    EXPECT_TRUE(st->isHinzufuegen);
    EXPECT_EQ(feld(st, "tbNachname")->text(), QStringLiteral("Neu"));
    EXPECT_EQ(hauptmenue()->aktKernID, vorher);
}

TEST_F(Stammdaten, BestehenderKlientWirdGeladenUndUnveraendertZurueckgeschrieben)
{
    // Erika is the second line, so the client is found by id and not by position.
    starteRahmen({max, erika});
    const QByteArray vorher = leseBytes(pfadKernDat);
    hauptmenue()->aktKernID = 1;
    frmStammdaten *st = oeffne(1, false);
    EXPECT_EQ(feld(st, "tbVorname")->text(), "Erika");
    EXPECT_EQ(feld(st, "tbNachname")->text(), "Muster");
    EXPECT_EQ(feld(st, "tbStrasse")->text(), "Hauptstr. 1");
    EXPECT_EQ(feld(st, "tbPLZ")->text(), "12345");
    EXPECT_EQ(feld(st, "tbOrt")->text(), "Köln");
    EXPECT_EQ(geschlecht(st)->currentText(), "weiblich");
    EXPECT_FALSE(coverSichtbar(st));
    EXPECT_FALSE(picker(st)->isHidden());
    EXPECT_FALSE(kind<QWidget>(st, "cmdGebUnbekanntEintragen")->isHidden());
    EXPECT_EQ(picker(st)->date(), QDate(1980, 2, 1));
    EXPECT_EQ(memoKern, "erste¶zweite");
    // The memo window's care-level field gets this fixed text while it is opened from the
    // master-data form.
    EXPECT_EQ(memoBetr, "dieses Feld ist nur da, um auf Betreuungsebene Memos einzutragen. Hier ist es ohne Sinn");

    klicke(st, "cmdExit");
    EXPECT_TRUE(meldungstest::gezeigt().isEmpty());
    EXPECT_TRUE(hauptmenue()->istSichtbar());

    st = oeffne(1, false);
    klicke(st, "cmdOK");
    EXPECT_TRUE(meldungstest::gezeigt().isEmpty());
    // Saving an unchanged client rewrites the file byte for byte, encoding and separators
    // included.
    EXPECT_EQ(leseBytes(pfadKernDat), vorher);
    EXPECT_EQ(hauptmenue()->aktKernID, 1);
}

// Lines written by another program or by hand: what the form does not edit (field 1, the
// id as stored, fields past the memo) goes back as it was, and an untouched form asks nothing.
struct FremdeZeile {
    const char *name;
    qint32 id;
    QStringList felder;
    QStringList unberuehrt; // what OK writes without a change; empty: the line as it was
};

class FremdeKlientenzeile : public Stammdaten, public ::testing::WithParamInterface<FremdeZeile> {};

TEST_P(FremdeKlientenzeile, BehaeltWasDasFensterNichtBearbeitet)
{
    const FremdeZeile &f = GetParam();
    // trenner is the field separator that ds uses to join fields into one line.
    const QString zeile = f.felder.join(trenner);
    starteRahmen({zeile});
    frmStammdaten *st = oeffne(f.id, false);
    klicke(st, "cmdExit");
    // Leaving an unchanged foreign line asks nothing, so whatever the form cannot show does not
    // count as a change.
    EXPECT_TRUE(meldungstest::gezeigt().isEmpty());

    st = oeffne(f.id, false);
    klicke(st, "cmdOK");
    EXPECT_TRUE(meldungstest::gezeigt().isEmpty());
    // For example, the four-field line comes back padded with empty fields to the memo, while the
    // other cases come back as given.
    const QStringList unberuehrt = f.unberuehrt.isEmpty() ? f.felder : f.unberuehrt;
    EXPECT_EQ(kern(), QStringList{unberuehrt.join(trenner)});

    st = oeffne(f.id, false);
    feld(st, "tbNachname")->setText(QStringLiteral("Neu"));
    klicke(st, "cmdOK");
    QStringList geaendert = unberuehrt;
    // KernFeld::nachname counts from 1, as getFeld does, hence the -1 for the list index.
    geaendert[KernFeld::nachname - 1] = QStringLiteral("Neu");
    EXPECT_EQ(kern(), QStringList{geaendert.join(trenner)});
}

INSTANTIATE_TEST_SUITE_P(
    Stammdaten, FremdeKlientenzeile,
    ::testing::Values(
        FremdeZeile{"FelderNachDemMemo", 3,
                    {"", "3", "", "X", "Y", "", "", "", "Männlich", "31.02.1980", "", "extra12", "extra13"}, {}},
        FremdeZeile{"TextInFeld1UndZuWenigeFelder", 4, {"Q", "4", "o", "X"},
                    {"Q", "4", "o", "X", "", "", "", "", "", "", ""}},
        FremdeZeile{"IDMitFuehrendenNullen", 7,
                    {"", "007", "a", "M", "E", "", "", "", "weiblich", "01.02.1980", "m", ""}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Stammdaten, EingabenWerdenGespeichertTrennerAlsFragezeichen)
{
    starteRahmen({erika});
    frmStammdaten *st = oeffne(1, false);
    feld(st, "tbNachname")->clear();
    // The typed middle dot is saved as ¿, as the test name says of the separator, so typed text
    // cannot add fields to the line.
    QTest::keyClicks(feld(st, "tbNachname"), QString::fromUtf8("Groß·Klein"));
    feld(st, "tbOrt")->selectAll();
    // selectAll followed by typing replaces "Köln" with "Bonn".
    QTest::keyClicks(feld(st, "tbOrt"), "Bonn");
    // Index 1 of the gender list is "männlich".
    geschlecht(st)->setCurrentIndex(1);
    klicke(st, "cmdOK");
    EXPECT_EQ(kern(), QStringList{ds({"", "1", "a", "Groß¿Klein", "Erika", "Hauptstr. 1", "12345",
                                       "Bonn", "männlich", "01.02.1980", "erste¶zweite"})});
}

TEST_F(Stammdaten, TextfelderNehmenNurWin1252UndKeineZeilenumbrueche)
{
    starteRahmen({erika});
    frmStammdaten *st = oeffne(1, false);
    QLineEdit *tb = feld(st, "tbVorname");
    tb->clear();
    // Worked case: each of \r, \n and \t becomes a space, so "\r\n" gives two. Ł and the emoji are
    // outside Windows-1252 and are dropped, while € is kept.
    tb->insert(QString::fromUtf8("Anna\r\nLena\tŁucja €\U0001F600"));
    EXPECT_EQ(tb->text(), QString::fromUtf8("Anna  Lena ucja €"));
    // After filtering, the cursor ends up behind the inserted text.
    EXPECT_EQ(tb->cursorPosition(), tb->text().size());

    // A single typed character outside Windows-1252 is rejected in the same way.
    QKeyEvent taste(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("ł"));
    QApplication::sendEvent(tb, &taste);
    EXPECT_EQ(tb->text(), QString::fromUtf8("Anna  Lena ucja €"));

    // Pasted text is filtered too: the newline and the Unicode line separator U+2028 each become a
    // space.
    QApplication::clipboard()->setText(QString::fromUtf8("\nX\u2028Y"));
    QTest::keyClick(tb, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(tb->text(), QString::fromUtf8("Anna  Lena ucja € X Y"));
    klicke(st, "cmdOK");
    EXPECT_EQ(getFeld(kern().value(0), 5), QString::fromUtf8("Anna  Lena ucja € X Y"));
}

struct ZukunftsFall {
    const char *name;
    QStringList gespeichert; // fields of the stored record
    QDate neu;               // null: the date is left alone
    bool fragt;
};

// Lets GoogleTest print the case name instead of the struct's raw bytes.
void PrintTo(const ZukunftsFall &f, std::ostream *os) { *os << f.name; }

class GeburtsdatumZukunft : public Stammdaten, public ::testing::WithParamInterface<ZukunftsFall> {};

TEST_P(GeburtsdatumZukunft, FragtNurWennGeaendert)
{
    const ZukunftsFall &f = GetParam();
    const QString gespeichert = ds(f.gespeichert);
    starteRahmen({gespeichert});
    frmStammdaten *st = oeffne(3, false);
    if (f.neu.isValid()) {
        // The picker can only be set after the cover has been clicked away, if it is shown at all.
        if (coverSichtbar(st))
            klicke(st, "cmdGebUnbekannt");
        picker(st)->setDate(f.neu);
    }
    meldungstest::antworte(Antwort::Abbrechen);
    klicke(st, "cmdOK");
    if (f.fragt) {
        ASSERT_EQ(meldungstest::texte(), QStringList{ZUKUNFT});
        const Meldung &m = meldungstest::gezeigt().first();
        EXPECT_EQ(m.knoepfe, Knoepfe::OKAbbrechen);
        EXPECT_EQ(m.symbol, Symbol::Frage);
        EXPECT_EQ(m.standardKnopf, 1);
        EXPECT_TRUE(st->istSichtbar());
        // While the question is open, nothing has been written yet.
        EXPECT_EQ(kern(), QStringList{gespeichert});
        klicke(st, "cmdOK"); // now answered with OK
    } else {
        EXPECT_TRUE(meldungstest::gezeigt().isEmpty());
    }
    EXPECT_FALSE(st->istSichtbar());
    // Either the new date as the form writes it, or the stored birth date (field 10) unchanged.
    const QString erwartet = f.neu.isValid() ? f.neu.toString("dd.MM.yyyy") : f.gespeichert[9];
    EXPECT_EQ(getFeld(kern().value(0), 10), erwartet);
}

// "Today" is 15.06.2024 in these tests.
INSTANTIATE_TEST_SUITE_P(
    Stammdaten, GeburtsdatumZukunft,
    ::testing::Values(
        ZukunftsFall{"UnbekanntAufMorgen", {"", "3", "", "Z", "Z", "", "", "", "keine Angaben", "unbekannt", ""}, QDate(2024, 6, 16), true},
        ZukunftsFall{"UnbekanntAufHeute", {"", "3", "", "Z", "Z", "", "", "", "keine Angaben", "unbekannt", ""}, QDate(2024, 6, 15), false},
        ZukunftsFall{"GespeicherteZukunftUnberuehrt", {"", "3", "", "Z", "Z", "", "", "", "keine Angaben", "01.01.2030", ""}, QDate(), false},
        ZukunftsFall{"GespeicherteZukunftGeaendert", {"", "3", "", "Z", "Z", "", "", "", "keine Angaben", "01.01.2030", ""}, QDate(2031, 1, 1), true},
        ZukunftsFall{"VergangenheitGeaendert", {"", "3", "", "Z", "Z", "", "", "", "keine Angaben", "01.02.1980", ""}, QDate(1981, 3, 4), false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Stammdaten, DeckelZweimalUmgeschaltetSpeichertWiederUnbekannt)
{
    starteRahmen({max});
    frmStammdaten *st = oeffne(2, false);
    klicke(st, "cmdGebUnbekannt");
    EXPECT_FALSE(coverSichtbar(st));
    EXPECT_FALSE(picker(st)->isHidden());
    EXPECT_FALSE(kind<QWidget>(st, "cmdGebUnbekanntEintragen")->isHidden());
    // The date set here stays in the hidden picker. Because the cover is back, it is not what the
    // form compares or saves.
    picker(st)->setDate(QDate(1970, 5, 6));
    klicke(st, "cmdGebUnbekanntEintragen");
    EXPECT_TRUE(coverSichtbar(st));
    EXPECT_TRUE(picker(st)->isHidden());
    EXPECT_EQ(picker(st)->date(), QDate(1970, 5, 6));
    klicke(st, "cmdExit");
    // Covering again restores "unbekannt", the loaded state, so Exit finds no change.
    EXPECT_TRUE(meldungstest::gezeigt().isEmpty()); // back to what was loaded
}

// Typed as a user does: click the cover, type the date, Tab on, OK.
TEST_F(Stammdaten, GetipptesGeburtsdatumWirdWieGetipptGespeichert)
{
    starteRahmen({max});
    // Key clicks and focus checks need the frame to be the active window.
    QApplication::setActiveWindow(m_rahmen);
    const std::pair<const char *, const char *> faelle[] = {
        {"12.08.1990", "12.08.1990"}, {"1.8.1990", "01.08.1990"}, {"12081990", "12.08.1990"}};
    for (const auto &[getippt, gespeichert] : faelle) {
        frmStammdaten *st = oeffne(2, false);
        QTest::mouseClick(kind<QWidget>(st, "cmdGebUnbekannt"), Qt::LeftButton);
        ASSERT_FALSE(picker(st)->isHidden());
        picker(st)->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(picker(st), QString::fromLatin1(getippt));
        QTest::keyClick(picker(st), Qt::Key_Tab);
        // Tab leaves the picker for the next control in the tab order checked above.
        EXPECT_TRUE(kind<QWidget>(st, "cmdGebUnbekanntEintragen")->hasFocus()) << getippt;
        klicke(st, "cmdOK");
        EXPECT_TRUE(meldungstest::gezeigt().isEmpty()) << getippt;
        EXPECT_EQ(getFeld(kern().value(0), 10), gespeichert) << getippt;
        // Restores Max's line so that each typed case starts from "unbekannt".
        schreibeZeilen1252(pfadKernDat, {max});
    }
}

TEST_F(Stammdaten, UnlesbarGetipptesGeburtsdatumHaeltOKundExitAuf)
{
    starteRahmen({max});
    QApplication::setActiveWindow(m_rahmen);
    frmStammdaten *st = oeffne(2, false);
    klicke(st, "cmdGebUnbekannt");
    picker(st)->setFocus(Qt::MouseFocusReason);
    // 31 February cannot be parsed. The date is only checked when OK is clicked.
    QTest::keyClicks(picker(st), "31.02.1990");
    klicke(st, "cmdOK");
    ASSERT_EQ(meldungstest::gezeigt().size(), 1);
    // The message quotes the text as typed. Focus goes back to the picker, and nothing is written.
    EXPECT_TRUE(meldungstest::texte().first().startsWith("Das eingegebene Datum \"31.02.1990\" ist ungültig."));
    EXPECT_TRUE(st->istSichtbar());
    EXPECT_TRUE(picker(st)->hasFocus());
    EXPECT_EQ(kern(), QStringList{max});

    meldungstest::antworte(Antwort::Abbrechen);
    klicke(st, "cmdExit"); // the typed text is a change
    EXPECT_EQ(meldungstest::texte().last(), VERWERFEN);
    EXPECT_TRUE(st->istSichtbar());
}

TEST_F(Stammdaten, DatumOhneFuehrendeNullenWirdInDieFormDesFenstersGebracht)
{
    // Stored without leading zeros, the date is read as 1 February 1980, but the form would write
    // "01.02.1980". That difference counts as a change, so Exit asks.
    const QString kurz = ds({"", "4", "", "K", "K", "", "", "", "weiblich", "1.2.1980", ""});
    starteRahmen({kurz});
    frmStammdaten *st = oeffne(4, false);
    EXPECT_EQ(picker(st)->date(), QDate(1980, 2, 1));
    meldungstest::antworte(Antwort::Abbrechen);
    klicke(st, "cmdExit");
    EXPECT_EQ(meldungstest::texte(), QStringList{VERWERFEN});
    klicke(st, "cmdOK");
    EXPECT_EQ(getFeld(kern().value(0), 10), "01.02.1980");
}

class UnlesbaresGeburtsdatum : public Stammdaten, public ::testing::WithParamInterface<const char *> {};

TEST_P(UnlesbaresGeburtsdatum, BleibtMitDemGeschlechtWieGespeichert)
{
    const QString datum = QString::fromUtf8(GetParam());
    // Gender "divers" is not one of the three standard entries, so it is added as a fourth, as
    // checked below.
    const QString alt = ds({"", "5", "o", "N", "V", "", "", "", "divers", datum, "m"});
    starteRahmen({alt});
    frmStammdaten *st = oeffne(5, false);
    EXPECT_EQ(geschlecht(st)->currentText(), "divers");
    EXPECT_EQ(geschlecht(st)->count(), 4);
    EXPECT_TRUE(coverSichtbar(st));
    EXPECT_TRUE(picker(st)->isHidden());
    EXPECT_EQ(kind<QPushButton>(st, "cmdGebUnbekannt")->text(),
              QString(datum).replace("&", "&&"));
    klicke(st, "cmdExit");
    EXPECT_TRUE(meldungstest::gezeigt().isEmpty());

    st = oeffne(5, false);
    klicke(st, "cmdOK");
    EXPECT_EQ(kern(), QStringList{alt});
}

INSTANTIATE_TEST_SUITE_P(Stammdaten, UnlesbaresGeburtsdatum,
                         ::testing::Values("31.02.1980", "ca. 1980 & später", "01.01.1600", "1980-02-01", ""),
                         [](const auto &info) { return "Fall" + std::to_string(info.index); });

TEST_F(Stammdaten, UnlesbaresDatumWeichtErstDerWahlDesBenutzers)
{
    const QString alt = ds({"", "5", "", "N", "V", "", "", "", "divers", "31.02.1980", ""});
    starteRahmen({alt});
    frmStammdaten *st = oeffne(5, false);
    // With an unreadable stored date, the enter-unknown button is offered even though the cover is
    // shown.
    EXPECT_FALSE(kind<QWidget>(st, "cmdGebUnbekanntEintragen")->isHidden());
    klicke(st, "cmdGebUnbekanntEintragen");
    // Choosing "unknown" replaces the stored text on the cover with the standard caption and hides
    // the button.
    EXPECT_EQ(kind<QPushButton>(st, "cmdGebUnbekannt")->text(), "<Unbekannt> (Datum ?)");
    EXPECT_TRUE(kind<QWidget>(st, "cmdGebUnbekanntEintragen")->isHidden());
    geschlecht(st)->setCurrentText("männlich");
    klicke(st, "cmdOK");
    EXPECT_EQ(kern(), QStringList{ds({"", "5", "", "N", "V", "", "", "", "männlich", "unbekannt", ""})});

    st = oeffne(5, false);
    // Once a standard gender is saved, the extra entry is gone.
    EXPECT_EQ(geschlecht(st)->count(), 3);
}

TEST_F(Stammdaten, UnbekannteIDMeldetUndLaesstDasFensterOffen)
{
    starteRahmen({erika});
    // The memo text from before must be cleared even when the id is not found.
    memoKern = "von vorher";
    frmStammdaten *st = oeffne(9, false);
    // An unknown id gives one critical message with only an OK button, and the form stays open and
    // blank.
    ASSERT_EQ(meldungstest::texte(), QStringList{"getFrmData aus frmStammdaten konnte ID nicht finden"});
    EXPECT_EQ(meldungstest::gezeigt().first().symbol, Symbol::Kritisch);
    EXPECT_EQ(meldungstest::gezeigt().first().knoepfe, Knoepfe::OK);
    EXPECT_TRUE(st->istSichtbar());
    EXPECT_TRUE(feld(st, "tbNachname")->text().isEmpty());
    EXPECT_EQ(memoKern, "");
    klicke(st, "cmdExit"); // nothing was loaded: leaving asks, and writes nothing
    EXPECT_EQ(meldungstest::texte().last(), VERWERFEN);
    EXPECT_EQ(kern(), QStringList{erika});
    EXPECT_TRUE(hauptmenue()->istSichtbar());
}

// A client whose file could not be read is not overwritten by the blank form, also when
// the file can be read again by the time of OK.
TEST_F(Stammdaten, UngelesenerKlientWirdNichtUeberschrieben)
{
    starteRahmen({erika});
    const QByteArray vorher = leseBytes(pfadKernDat);
    ASSERT_TRUE(QFile::rename(pfadKernDat, pfadKernDat + ".weg"));
    frmStammdaten *st = oeffne(1, false);
    ASSERT_EQ(meldungstest::gezeigt().size(), 1);
    // The message names the file that could not be read.
    EXPECT_TRUE(meldungstest::texte()[0].contains("kernDat.txt"));
    ASSERT_TRUE(QFile::rename(pfadKernDat + ".weg", pfadKernDat));

    feld(st, "tbNachname")->setText(QStringLiteral("Neu"));
    klicke(st, "cmdOK");
    ASSERT_EQ(meldungstest::gezeigt().size(), 2);
    // OK shows the same read error again and writes nothing, even though the file is back by then.
    EXPECT_EQ(meldungstest::texte()[1], meldungstest::texte()[0]);
    EXPECT_TRUE(st->istSichtbar());
    EXPECT_EQ(leseBytes(pfadKernDat), vorher);
}

TEST_F(Stammdaten, NeuesOeffnenLeertDieFelderDesLetztenKlienten)
{
    starteRahmen({erika});
    frmStammdaten *st = oeffne(1, false);
    klicke(st, "cmdOK");
    // A form last used for Erika opens blank in add mode, memo included.
    st = oeffne(2, true);
    EXPECT_TRUE(feld(st, "tbVorname")->text().isEmpty());
    EXPECT_EQ(geschlecht(st)->currentText(), "keine Angaben");
    EXPECT_TRUE(coverSichtbar(st));
    EXPECT_EQ(memoKern, "");
}

TEST_F(Stammdaten, MemoKommtMitDemGeladenenNamenUndZaehltAlsAenderung)
{
    starteRahmen({erika});
    // The memo window's header is taken from the loaded client, not from this line.
    aktKernDS = max; // the episode opened before in the run must not name the client
    frmStammdaten *st = oeffne(1, false);
    // The memo header must use the loaded names, not the unsaved text typed here.
    feld(st, "tbVorname")->setText("Erik"); // typed, not yet saved
    bool offen = true;
    // The callback runs while the memo window is shown from the click below. offen is false after
    // the click, so the callback's OK has closed the window.
    imMemo([](frmMemo *m) {
        EXPECT_TRUE(m->isAusStamm);
        EXPECT_EQ(kind<QLabel>(m, "lblHeader")->text(), "memo: Erika Muster");
        EXPECT_TRUE(kind<QWidget>(m, "tbMemoB")->isHidden());
        EXPECT_FALSE(kind<QWidget>(m, "cmdDummy")->isHidden());
        auto *k = kind<QPlainTextEdit>(m, "tbMemoK");
        // The stored ¶ is shown as a line break in the memo window.
        EXPECT_EQ(k->toPlainText(), "erste\nzweite");
        k->setPlainText("neu");
        kind<QPushButton>(m, "cmdOK")->click();
    }, &offen);
    klicke(st, "cmdMemo");
    EXPECT_FALSE(offen);
    // isAusStamm is reset once the memo window closes, and the form becomes active again without
    // reloading.
    EXPECT_FALSE(memo()->isAusStamm);
    EXPECT_TRUE(st->istAktiv());
    EXPECT_EQ(feld(st, "tbVorname")->text(), "Erik"); // not reloaded
    EXPECT_EQ(memoKern, "neu");

    // The first name is set back to its loaded value, so only the edited memo remains as a change,
    // and Exit still asks.
    feld(st, "tbVorname")->setText("Erika");
    meldungstest::antworte(Antwort::Abbrechen);
    klicke(st, "cmdExit");
    EXPECT_EQ(meldungstest::texte(), QStringList{VERWERFEN});
    klicke(st, "cmdOK");
    // OK writes the edited memo into field 11.
    EXPECT_EQ(getFeld(kern().value(0), 11), "neu");
}

TEST_F(Stammdaten, MemoEinesNeuenKlientenNenntKeinenNamen)
{
    starteRahmen();
    frmStammdaten *st = oeffne(1, true);
    imMemo([](frmMemo *m) {
        // A new client has no names yet, so the header keeps only the prefix and its spaces.
        EXPECT_EQ(kind<QLabel>(m, "lblHeader")->text(), "memo:  ");
        kind<QPushButton>(m, "cmdExit")->click();
    });
    klicke(st, "cmdMemo");
    // Leaving the memo window with its Exit returns focus to the form.
    EXPECT_TRUE(st->istAktiv());
}
