// A first session as a new user lives it, through the real start-up and the windows.
#include <QApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "Testumgebung.h"
#include "clients/Formulare.h"
#include "clients/MDIfrm.h"
#include "core/Meldung.h"
#include "core/Zeichen.h"
#include "core/moIni.h"
#include "core/moMain.h"
#include "widgets/Form.h"
#include "widgets/Programmstart.h"
#include "widgets/Rahmen.h"

namespace {
// Types text as the keyboard would, umlauts included.
void tippe(QWidget *w, const QString &text)
{
    for (QChar c : text) {
        // Each character goes as a press and a release with no key code, only its text, so umlauts
        // and "·" arrive as typed text.
        QKeyEvent druck(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &druck);
        QKeyEvent los(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &los);
    }
}
} // namespace

class Ablauf : public Testumgebung {
protected:
    void SetUp() override
    {
        Testumgebung::SetUp();
        registriereFormulare();
        // `Main` builds its frame through this factory, so the test runs the real start-up with an
        // `MDIfrm`.
        setzeRahmenFabrik([] { return new MDIfrm; });
        // Pins the date the code under test sees as today.
        meldungstest::setzeHeute(QDate(2026, 12, 13));
    }
    void TearDown() override
    {
        Rahmen *r = rahmen();
        // The frame was made by the factory inside `Main`, so it is fetched before the base
        // tear-down and its widget deleted afterwards.
        Testumgebung::TearDown();
        if (r)
            delete r->widget();
        setzeRahmen(nullptr);
        setzeRahmenFabrik(nullptr);
    }

    static Form *form(const char *name) { return Formregister::form(QString::fromUtf8(name)); }
    template <class T = QPushButton> static T *ctl(const char *formName, const char *name)
    {
        T *w = form(formName)->findChild<T *>(QString::fromUtf8(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    static void klicke(const char *formName, const char *name)
    {
        QTest::mouseClick(ctl(formName, name), Qt::LeftButton);
    }
    static QTreeView *klienten() { return ctl<QTreeView>("frmHauptmenü", "lvwKlienten"); }
    static int anzahl(QTreeView *liste) { return liste->model()->rowCount(); }
    static QStringList spalte(QTreeView *liste, int nr)
    {
        QStringList texte;
        for (int i = 0; i < anzahl(liste); ++i)
            texte << liste->model()->index(i, nr).data().toString();
        return texte;
    }
    static QString gewaehlt()
    {
        const QModelIndexList auswahl = klienten()->selectionModel()->selectedRows();
        // The first column of the selected row, the client number, for example "0001"; empty
        // unless exactly one row is selected.
        return auswahl.size() == 1 ? auswahl[0].data().toString() : QString();
    }
    QStringList meldungen()
    {
        // Reading clears the list, so each step sees only its own messages.
        QStringList t = meldungstest::texte();
        meldungstest::leere();
        return t;
    }
};

TEST_F(Ablauf, ErsteSitzungVomLeerenOrdnerBisExit)
{
    // Start in an empty program folder.
    ASSERT_TRUE(Main(verzeichnis()));
    // Start-up on an empty folder writes each data file together with a `.bak` copy.
    EXPECT_EQ(QDir(pfadDaten).entryList(QDir::Files, QDir::Name),
              QStringList({"betrDat.bak", "betrDat.txt", "diagDat.bak", "diagDat.txt", "kernDat.bak", "kernDat.txt"}));
    EXPECT_EQ(rahmen()->widget()->windowTitle(), QStringLiteral("Pelnodra v1.0.22"));
    ASSERT_TRUE(form("frmHauptmenü")->istSichtbar());
    EXPECT_EQ(anzahl(klienten()), 0);
    EXPECT_TRUE(ctl("frmHauptmenü", "cmdDatenübernahme")->isVisible());

    // The first client: the question about the earlier program, then the client form.
    meldungstest::antworte(Antwort::Ja);
    klicke("frmHauptmenü", "cmdKlientenHinzufügen");
    ASSERT_EQ(meldungstest::gezeigt().size(), 1);
    EXPECT_EQ(meldungstest::gezeigt()[0].knoepfe, Knoepfe::JaNein);
    EXPECT_EQ(meldungstest::gezeigt()[0].standardKnopf, 2);
    meldungstest::leere();
    ASSERT_TRUE(form("frmStammdaten")->istSichtbar());
    EXPECT_FALSE(form("frmHauptmenü")->istSichtbar());
    tippe(ctl<QLineEdit>("frmStammdaten", "tbVorname"), QStringLiteral("Jürgen"));
    tippe(ctl<QLineEdit>("frmStammdaten", "tbNachname"), QStringLiteral("Groß"));
    klicke("frmStammdaten", "cmdGebUnbekannt");
    // The date set after pressing `cmdGebUnbekannt` is the one stored, as the expected line with
    // 01.02.1970 shows.
    ctl<QDateEdit>("frmStammdaten", "DTPickerGeburtsdatum")->setDate(QDate(1970, 2, 1));
    klicke("frmStammdaten", "cmdOK");
    EXPECT_EQ(meldungen(), QStringList());
    const QString juergen = ds({"", "1", "", "Groß", "Jürgen", "", "", "", "keine Angaben", "01.02.1970", ""});
    EXPECT_EQ(leseZeilen1252(pfadKernDat), QStringList{juergen});
    ASSERT_TRUE(form("frmHauptmenü")->istSichtbar());
    // The new client is selected on the return to the main menu.
    EXPECT_EQ(gewaehlt(), QStringLiteral("0001"));
    EXPECT_FALSE(ctl("frmHauptmenü", "cmdDatenübernahme")->isVisible());

    // Edit it and write its memo.
    klicke("frmHauptmenü", "cmdKlientenBearbeiten");
    ASSERT_TRUE(form("frmStammdaten")->istSichtbar());
    // The memo editor is modal, so clicking `cmdMemo` blocks in its event loop; this zero timer
    // runs inside that loop. The first text holds "·", which is refused while the editor stays
    // open, so the text is cleared and typed again.
    QTimer::singleShot(0, [] {
        auto *memo = ctl<QPlainTextEdit>("frmMemo", "tbMemoK");
        tippe(memo, QStringLiteral("erste Zeile"));
        QTest::keyClick(memo, Qt::Key_Return);
        tippe(memo, QStringLiteral("zweite · Zeile"));
        klicke("frmMemo", "cmdOK"); // the separator is refused
        memo->clear();
        tippe(memo, QStringLiteral("erste Zeile"));
        QTest::keyClick(memo, Qt::Key_Return);
        tippe(memo, QStringLiteral("zweite Zeile"));
        klicke("frmMemo", "cmdOK");
    });
    klicke("frmStammdaten", "cmdMemo");
    EXPECT_EQ(meldungen(), QStringList{QStringLiteral("Es ist das Zeichen >·< nicht erlaubt. Bitte korrigieren")});
    // After the memo editor closes, the client form is active again.
    EXPECT_TRUE(form("frmStammdaten")->istAktiv());
    tippe(ctl<QLineEdit>("frmStammdaten", "tbOrt"), QStringLiteral("Köln"));
    klicke("frmStammdaten", "cmdOK");
    const QString juergenMitMemo = ds({"", "1", "", "Groß", "Jürgen", "", "", "Köln", "keine Angaben",
                                       "01.02.1970", "erste Zeile¶zweite Zeile"});
    EXPECT_EQ(leseZeilen1252(pfadKernDat), QStringList{juergenMitMemo});

    // A second client with an unknown birth date; no question any more.
    klicke("frmHauptmenü", "cmdKlientenHinzufügen");
    // With one client stored, adding another asks nothing.
    EXPECT_EQ(meldungen(), QStringList());
    tippe(ctl<QLineEdit>("frmStammdaten", "tbNachname"), QStringLiteral("Zweite"));
    klicke("frmStammdaten", "cmdOK");
    const QString zweite = ds({"", "2", "", "Zweite", "", "", "", "", "keine Angaben", "unbekannt", ""});
    EXPECT_EQ(leseZeilen1252(pfadKernDat), QStringList({juergenMitMemo, zweite}));
    EXPECT_EQ(spalte(klienten(), 0), QStringList({"0001", "0002"}));
    EXPECT_EQ(gewaehlt(), QStringLiteral("0002"));

    // Delete it again.
    klicke("frmHauptmenü", "cmdKlientenLöschen");
    // The confirmation names the client number; afterwards only the first record is left and the
    // selection moves to 0001.
    EXPECT_EQ(meldungen(), QStringList{QStringLiteral("Soll der Klient: 0002\rund alle seine Betreuungen "
                                                      "wirklich gelöscht werden ?")});
    EXPECT_EQ(leseZeilen1252(pfadKernDat), QStringList{juergenMitMemo});
    EXPECT_EQ(gewaehlt(), QStringLiteral("0001"));

    // Roll the run back: the database is empty again, as at the start of the run.
    meldungstest::antworte(Antwort::Ja);
    klicke("frmHauptmenü", "cmdRollback");
    EXPECT_EQ(meldungstest::gezeigt().size(), 1);
    meldungstest::leere();
    // Rolling back empties the client file to zero bytes, as it was after start-up, and the import
    // button comes back.
    EXPECT_EQ(leseBytes(pfadKernDat), QByteArray());
    EXPECT_EQ(anzahl(klienten()), 0);
    EXPECT_TRUE(ctl("frmHauptmenü", "cmdDatenübernahme")->isVisible());

    // The about box beside the usable main menu.
    form("frmHauptmenü")->findChild<QAction *>(QStringLiteral("mnInfo"))->trigger();
    ASSERT_TRUE(form("frmInfo")->istSichtbar());
    // The about box opens without taking the activation away from the main menu.
    EXPECT_TRUE(form("frmHauptmenü")->istAktiv());
    klicke("frmInfo", "cmdOK");
    EXPECT_FALSE(form("frmInfo")->istSichtbar());

    // Exit ends the program without a question and stores the frame's position.
    klicke("frmHauptmenü", "cmdExit");
    // Exit asks nothing and hides the frame.
    EXPECT_EQ(meldungen(), QStringList());
    EXPECT_FALSE(rahmen()->widget()->isVisible());
    // Both the frame's position and the about box's position are written to the ini file.
    EXPECT_FALSE(getIniWert(QStringLiteral("frmHauptmenü.top")).isEmpty());
    EXPECT_FALSE(getIniWert(QStringLiteral("frmInfo.left")).isEmpty());
    // Only the ini file is a plain file in the program folder; the data folder is a directory and
    // is not listed.
    EXPECT_EQ(QDir(verzeichnis()).entryList(QDir::Files), QStringList{"Pelnodra.ini"});
}
