/*
 * Drives the episode period dialog from the main menu as a user would. The fixture finds the
 * registered period dialog and episode form by name, types into their date fields, presses OK and
 * returns any message text shown. The test first adds a closed episode that must stay clear of a
 * stored March 2007 episode, and then an open one. After each OK in the episode form, it checks
 * the episode, diagnosis and core data files line by line, along with the main-menu lists.
 */
#include <QComboBox>
#include <QLabel>

#include "clients/Hauptmenuetest.h"
#include "core/Zeilendatei.h"
#include "episodes/Zeitraumpruefung.h"
#include "episodes/frmBetreuungA.h"
#include "episodes/frmBetreuungZeitraum.h"
#include "widgets/Datumsfeld.h"

// A counsellor adds episodes from the main menu through the real period dialog, typing the
// dates, and keeps them with the episode form's OK.
class BetreuungAblauf : public Hauptmenuetest {
protected:
    static frmBetreuungZeitraum *dialog()
    {
        // Fetched through the registry on every call, so no helper needs to hold a form pointer.
        return Formregister::get<frmBetreuungZeitraum>(QStringLiteral("frmBetreuungZeitraum"));
    }
    static frmBetreuungA *episode() { return Formregister::get<frmBetreuungA>(QStringLiteral("frmBetreuungA")); }
    template <class T = QWidget> static T *in(QWidget *form, const char *name)
    {
        T *w = form->findChild<T *>(QString::fromUtf8(name));
        // A non-fatal expectation that names the missing child in the failure output; the pointer
        // is returned as found.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    static void klickeIn(QWidget *form, const char *name)
    {
        QTest::mouseClick(in<QPushButton>(form, name), Qt::LeftButton);
        // Pending events are handled so that a dialog or form shown by the click is there for the
        // next check.
        QApplication::processEvents();
    }
    static void tippe(const char *picker, const char *text)
    {
        auto *feld = in<Datumsfeld>(dialog(), picker);
        // Focus comes first so that the key clicks land in the field the way typing does.
        feld->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(feld, QString::fromLatin1(text));
    }
    // Types a date and presses OK; returns the message shown, if any.
    static QString versuche(const char *picker, const char *text)
    {
        // Old messages are cleared, so the result holds only this attempt's messages; an empty
        // string means the press was accepted.
        meldungstest::leere();
        tippe(picker, text);
        klickeIn(dialog(), "cmdOK");
        // Joining with "|" makes a comparison with one constant also prove that exactly one
        // message appeared.
        return meldungstest::texte().join(QStringLiteral("|"));
    }
    static QStringList felder(const QString &zeile) { return zeile.split(TRENNER); }
};

TEST_F(BetreuungAblauf, NeueBetreuungenVomHauptmenueBisInDieDateien)
{
    const QString frueher = betr(3, 1, QStringLiteral("01.03.2007"), QStringLiteral("31.03.2007"));
    // Client 3 holds one episode, 01.03.2007 to 31.03.2007, and one diagnosis line.
    starte({kern(3, QStringLiteral("a"))}, {frueher}, {diag(3, 1)});
    // Today is fixed, so the begin proposal is 15.07.2008.
    meldungstest::setzeHeute(QDate(2008, 7, 15));

    klicke(QStringLiteral("cmdBetreuungHinzufügen"));
    ASSERT_TRUE(dialog()->istSichtbar());
    EXPECT_FALSE(episode()->istAktiv());
    EXPECT_EQ(in<Datumsfeld>(dialog(), "DTPickerVon")->datumText(), "15.07.2008"); // proposal

    // Begins inside the other period, an open end before it and an end touching it are refused.
    EXPECT_EQ(versuche("DTPickerVon", "15.3.2007"), VON_ABGELEHNT);
    EXPECT_EQ(versuche("DTPickerVon", "01.03.2007"), VON_ABGELEHNT);
    // 15.02.2007 lies before March and passes step 1; the dialog moves on with the end shown as
    // open.
    EXPECT_EQ(versuche("DTPickerVon", "15.2.2007"), "");
    ASSERT_TRUE(in(dialog(), "cmdIsOffen")->isVisible());
    meldungstest::leere();
    klickeIn(dialog(), "cmdOK");
    // An open end from 15.02.2007 would run into the March episode.
    EXPECT_EQ(meldungstest::texte(), QStringList{ZEITRAUM_ABGELEHNT});
    // Uncovers the end picker so a real end can be typed.
    klickeIn(dialog(), "cmdIsOffen");
    EXPECT_EQ(versuche("DTPickerBis", "1.3.2007"), ZEITRAUM_ABGELEHNT);
    // 28.02.2007 is the day before the stored begin, so the period fits.
    EXPECT_EQ(versuche("DTPickerBis", "28.2.2007"), "");

    ASSERT_FALSE(dialog()->istSichtbar());
    ASSERT_TRUE(episode()->istAktiv());
    EXPECT_EQ(in<QLabel>(episode(), "lblBetrBeg")->text(), "15.02.2007");
    EXPECT_EQ(in<QLabel>(episode(), "lblBetrEnd")->text(), "28.02.2007");
    in<QComboBox>(episode(), "comboBetrGru")->setCurrentText(QStringLiteral("Eigene Problematik"));
    klickeIn(episode(), "cmdSchnellFüller");
    klickeIn(episode(), "cmdOK");
    EXPECT_TRUE(meldungstest::texte().isEmpty()) << meldungstest::texte().join("|").toStdString();
    ASSERT_TRUE(hm->istSichtbar());

    QStringList erwartet = felder(defaultBetrDS);
    // Client 3, episode 2 as the next number after 1, and the dates typed above; every other field
    // starts from defaultBetrDS.
    erwartet[0] = "3", erwartet[1] = "2", erwartet[2] = "15.02.2007", erwartet[3] = "28.02.2007";
    erwartet[4] = "k.A.";
    erwartet[5] = "Eigene Problematik";
    for (int nr = 7; nr <= 15; ++nr)
        erwartet[nr - 1] = "keine Angaben";
    for (int nr = 16; nr <= 24; ++nr)
        erwartet[nr - 1] = "nein";
    ASSERT_EQ(erwartet.size(), 192);
    QStringList zeilen = leseZeilen1252(pfadBetrDat);
    ASSERT_EQ(zeilen.size(), 2);
    EXPECT_EQ(zeilen[0], frueher);
    EXPECT_EQ(felder(zeilen[1]), erwartet);
    // A new diagnosis line for client 3, episode 2, with 245 further separators and so only empty
    // fields.
    const QString leereDiagnose = QStringLiteral("3") + TRENNER + QStringLiteral("2") + TRENNER + QString(245, TRENNER);
    EXPECT_EQ(leseZeilen1252(pfadDiagDat), QStringList({diag(3, 1), leereDiagnose}));
    // After a closed episode, the core line still carries status "a".
    EXPECT_EQ(leseZeilen1252(pfadKernDat), QStringList{kern(3, QStringLiteral("a"))});
    EXPECT_EQ(spalte(klienten(), 1), QStringList{"a"});

    // A current episode with an open end: the proposal is today, and the status follows.
    klicke(QStringLiteral("cmdBetreuungHinzufügen"));
    ASSERT_TRUE(dialog()->istSichtbar());
    // Typing nothing keeps today's proposal for the begin and leaves the end open.
    EXPECT_EQ(versuche("DTPickerVon", ""), "");
    EXPECT_EQ(versuche("DTPickerBis", ""), ""); // "offen"
    ASSERT_TRUE(episode()->istAktiv());
    EXPECT_EQ(in<QLabel>(episode(), "lblBetrBeg")->text(), "15.07.2008");
    EXPECT_EQ(in<QLabel>(episode(), "lblBetrEnd")->text(), "offen");
    klickeIn(episode(), "cmdOK");
    zeilen = leseZeilen1252(pfadBetrDat);
    ASSERT_EQ(zeilen.size(), 3);
    EXPECT_EQ(felder(zeilen[2]).mid(0, 4), QStringList({"3", "3", "15.07.2008", "offen"}));
    // An open current episode changes the client's status to "o" in the core file and in the list.
    EXPECT_EQ(leseZeilen1252(pfadKernDat), QStringList{kern(3, QStringLiteral("o"))});
    EXPECT_EQ(spalte(klienten(), 1), QStringList{"o"});
    // The list shows the end column in file order.
    EXPECT_EQ(spalte(betreuungen(), 3), QStringList({"31.03.2007", "28.02.2007", "offen"}));
}
