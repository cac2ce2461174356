/*
 * Tests the memo editor frmMemo, which shows the client memo memoKern and the care-episode memo
 * memoBetr in two text boxes. Stored memos mark line breaks with a pilcrow; the editor shows them
 * as real line breaks, and textZuMemo and memoZuText convert between the two forms. OK writes both
 * memos back unless one of them holds trenner, while Exit, Esc and a close request ask first only
 * when the text has changed. The editor is modal, so each test passes its interaction as a step
 * through imMemo before zeigeMemo opens the editor and waits.
 */
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "Klientenfenster.h"
#include "core/Meldung.h"
#include "core/moIni.h"
#include "core/moMain.h"
#include "widgets/FarbButton.h"
#include "widgets/Twips.h"
#include "widgets/moExtras.h"

namespace {
// Text of the question shown when Exit, Esc or a close request would throw away edits.
const QString VERWORFEN = QStringLiteral("Veränderungen werden verworfen");
}

class Memo : public KlientenfensterTest {
protected:
    void SetUp() override
    {
        KlientenfensterTest::SetUp();
        starteRahmen();
        // The header check expects "memo: Erika Muster", so the editor takes the first and last
        // name from this record in aktKernDS.
        aktKernDS = ds({"", "4", "o", "Muster", "Erika", "", "", "", "weiblich", "unbekannt", "k"});
        // The stored pilcrow makes this client memo open as two lines in tbMemoK.
        memoKern = QStringLiteral("Klient¶zweite Zeile");
        memoBetr = QStringLiteral("Betreuung");
    }
    // Opens the editor as the care-episode form does, with the main menu standing in for it.
    bool oeffne(std::function<void(frmMemo *)> schritt)
    {
        bool offen = false;
        // imMemo takes the step and the flag that reports whether the editor was still open after
        // it; it has to come first, because zeigeMemo only returns once the editor is done.
        imMemo(std::move(schritt), &offen);
        zeigeMemo(hauptmenue());
        return offen;
    }
    static QPlainTextEdit *box(frmMemo *m, const char *name) { return kind<QPlainTextEdit>(m, name); }
    static void klicke(frmMemo *m, const char *name) { kind<QPushButton>(m, name)->click(); }
};

TEST_F(Memo, FensterUndSteuerelemente)
{
    oeffne([](frmMemo *m) {
        pruefeSteuerelemente(m, {
            {"lblHeader", twipsRect(1320, 240, 4335, 375), "memo: Erika Muster"},
            {"Label1", twipsRect(240, 840, 4335, 255), "Klientenebene:"},
            {"tbMemoK", twipsRect(240, 1080, 4335, 1695), nullptr},
            {"Label2", twipsRect(240, 3000, 4335, 255), "Betreuungenebene:"},
            {"tbMemoB", twipsRect(240, 3240, 4335, 4695), nullptr},
            {"cmdDummy", twipsRect(240, 3240, 4335, 4695), "Es wurde keine Betreuung ausgewählt"},
            {"cmdOK", twipsRect(4800, 1080, 855, 375), "&OK"},
            {"cmdExit", twipsRect(4800, 1560, 855, 375), "&Exit"},
                });
        EXPECT_EQ(m->size(), QSize(px(5850), px(8145)));
        EXPECT_EQ(m->titel(), programmTitel + " - Memo");
        EXPECT_EQ(m->fenster()->windowTitle(), programmTitel + " - Memo");
        EXPECT_FALSE(m->fenster()->windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_EQ(kind<FarbButton>(m, "cmdDummy")->farbe(), QColor(0x00, 0x00, 0x4A));
        // Opened for an episode: the episode box is open, the cover is away.
        EXPECT_TRUE(kind<QWidget>(m, "cmdDummy")->isHidden());
        EXPECT_FALSE(box(m, "tbMemoB")->isHidden());
        EXPECT_EQ(box(m, "tbMemoK")->toPlainText(), "Klient\nzweite Zeile");
        EXPECT_EQ(box(m, "tbMemoB")->toPlainText(), "Betreuung");
        EXPECT_EQ(box(m, "tbMemoK")->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

        const QStringList reihe = {"tbMemoK", "tbMemoB", "cmdOK", "cmdExit"};
        // cmdDummy is passed to tabReihe as well, and it must not appear in the tab order while it
        // is hidden; that leaves the two boxes and the two buttons.
        EXPECT_EQ(tabReihe(m, reihe + QStringList{"cmdDummy"}), reihe);
        // Each step has to close the editor itself; Exit with no edits closes without asking.
        klicke(m, "cmdExit");
    });
}

TEST_F(Memo, Umwandlungen)
{
    struct Fall { QString text; QString memo; };
    // Every line-break form (LF, CR, CRLF and the Unicode paragraph and line separators) becomes
    // one pilcrow. CRLF counts once, so "\r\n\n" gives two pilcrows. A pilcrow already present
    // stays, and empty text stays empty.
    const Fall hin[] = {
        {"eins\ntwo", "eins¶two"},
        {"eins\r\ntwo", "eins¶two"},
        {"eins\rtwo", "eins¶two"},
        {"\n\n", "¶¶"},
        {"\r\n\n", "¶¶"},
        {"a\u2029b\u2028c", "a¶b¶c"},
        {"", ""},
        {"¶", "¶"},
    };
    for (const Fall &f : hin)
        EXPECT_EQ(frmMemo::textZuMemo(f.text), f.memo) << f.text.toStdString();
    // In the other direction, each pilcrow becomes a newline, trailing ones included.
    EXPECT_EQ(frmMemo::memoZuText("a¶¶b¶"), "a\n\nb\n");
    EXPECT_EQ(frmMemo::memoZuText("ohne"), "ohne");
}

TEST_F(Memo, OKUebernimmtZweiGetippteZeilen)
{
    const bool offen = oeffne([](frmMemo *m) {
        QPlainTextEdit *k = box(m, "tbMemoK");
        k->clear();
        QTest::keyClicks(k, "eins");
        QTest::keyClick(k, Qt::Key_Return);
        QTest::keyClicks(k, "zwei");
        // In QPlainTextEdit, Shift+Return inserts a line separator instead of a paragraph break;
        // it must still be stored as a pilcrow.
        QTest::keyClick(k, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(k, "drei");
        box(m, "tbMemoB")->setPlainText("b1\nb2");
        klicke(m, "cmdOK");
    });
    // OK closed the editor, so offen is false and both memos now hold pilcrows, with no message
    // shown.
    EXPECT_FALSE(offen);
    EXPECT_EQ(memoKern, "eins¶zwei¶drei");
    EXPECT_EQ(memoBetr, "b1¶b2");
    EXPECT_TRUE(meldungstest::gezeigt().isEmpty());
}

TEST_F(Memo, UnveraendertBestaetigtBleibtZeichengenau)
{
    // A non-breaking space, a tab, and doubled and trailing pilcrows must come through the boxes
    // unchanged.
    memoKern = QString::fromUtf8("a\u00A0b¶¶\tc¶");
    memoBetr = QString::fromUtf8("¶ x ¶");
    const QString k = memoKern, b = memoBetr;
    // Exit right after opening asks nothing, so the text shown in converted form still counts as
    // unedited.
    oeffne([](frmMemo *m) { klicke(m, "cmdExit"); });
    EXPECT_TRUE(meldungstest::gezeigt().isEmpty());
    oeffne([](frmMemo *m) { klicke(m, "cmdOK"); });
    EXPECT_EQ(memoKern, k);
    EXPECT_EQ(memoBetr, b);
}

TEST_F(Memo, GetipptesPilcrowIstBeimNaechstenOeffnenEinUmbruch)
{
    oeffne([](frmMemo *m) {
        // A pilcrow typed into the box is stored as it stands by OK. It reads back as a line break
        // next time, because memoZuText turns every pilcrow into a newline.
        box(m, "tbMemoK")->setPlainText("a¶b");
        klicke(m, "cmdOK");
    });
    EXPECT_EQ(memoKern, "a¶b");
    oeffne([](frmMemo *m) {
        EXPECT_EQ(box(m, "tbMemoK")->toPlainText(), "a\nb");
        klicke(m, "cmdExit");
    });
    // Reopening and leaving with Exit and no edit asks nothing.
    EXPECT_TRUE(meldungstest::gezeigt().isEmpty());
}

TEST_F(Memo, TrennerWirdAbgelehnt)
{
    for (const char *name : {"tbMemoK", "tbMemoB"}) {
        meldungstest::leere();
        const bool offen = oeffne([name](frmMemo *m) {
            box(m, name)->setPlainText(QString("x") + trenner + "y");
            klicke(m, "cmdOK");
        });
        // With trenner in either box, OK leaves the editor open, shows exactly one message naming
        // the character, and writes neither memo.
        EXPECT_TRUE(offen) << name;
        ASSERT_EQ(meldungstest::gezeigt().size(), 1);
        const Meldung &mel = meldungstest::gezeigt().first();
        EXPECT_EQ(mel.text, QString("Es ist das Zeichen >") + QChar(0xB7) + "< nicht erlaubt. Bitte korrigieren");
        EXPECT_EQ(mel.knoepfe, Knoepfe::OK);
        EXPECT_EQ(mel.symbol, Symbol::Keins);
        EXPECT_EQ(mel.titel, programmTitel);
        EXPECT_EQ(memoKern, "Klient¶zweite Zeile");
        EXPECT_EQ(memoBetr, "Betreuung");
    }
}

TEST_F(Memo, ExitFragtNurNachEinerAenderung)
{
    const bool offen = oeffne([](frmMemo *m) {
        // Typing a letter and deleting it leaves the text as it was, and Exit then asks nothing;
        // the change check goes by content, not by key presses.
        QTest::keyClick(box(m, "tbMemoB"), Qt::Key_X);
        QTest::keyClick(box(m, "tbMemoB"), Qt::Key_Backspace);
        klicke(m, "cmdExit");
    });
    EXPECT_FALSE(offen);
    EXPECT_TRUE(meldungstest::gezeigt().isEmpty());

    // The first question is answered with Abbrechen, which keeps the editor open; the second click
    // on Exit gets the OK answer.
    meldungstest::antworte(Antwort::Abbrechen);
    const bool bleibt = oeffne([](frmMemo *m) {
        box(m, "tbMemoB")->setPlainText("anders");
        klicke(m, "cmdExit");
        ASSERT_EQ(meldungstest::gezeigt().size(), 1);
        const Meldung &mel = meldungstest::gezeigt().first();
        EXPECT_EQ(mel.text, VERWORFEN);
        EXPECT_EQ(mel.knoepfe, Knoepfe::OKAbbrechen);
        EXPECT_EQ(mel.symbol, Symbol::Information);
        EXPECT_EQ(mel.standardKnopf, 1);
        EXPECT_TRUE(m->istSichtbar());
        klicke(m, "cmdExit"); // answered with OK
    });
    EXPECT_FALSE(bleibt);
    // There are two questions in all, the cancelled one and the confirmed one. The episode memo
    // keeps its stored value, and isAusStamm stays false.
    EXPECT_EQ(meldungstest::gezeigt().size(), 2);
    EXPECT_EQ(memoBetr, "Betreuung");
    EXPECT_FALSE(memo()->isAusStamm);
}

TEST_F(Memo, EscUndSchliessenDesFenstersLaufenWieExit)
{
    struct Fall { const char *name; std::function<void(frmMemo *)> schliesse; };
    const Fall faelle[] = {
        {"Esc", [](frmMemo *m) { QTest::keyClick(box(m, "tbMemoK"), Qt::Key_Escape); }},
        {"Fensterverwaltung", [](frmMemo *m) { m->fenster()->close(); }},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        // The message log and the prepared answer are reset for each case, so each round sees only
        // the two questions it caused.
        meldungstest::leere();
        meldungstest::antworte(Antwort::Abbrechen);
        bool offen = oeffne([&f](frmMemo *m) {
            box(m, "tbMemoK")->setPlainText("geändert");
            f.schliesse(m);
            EXPECT_TRUE(m->istSichtbar());
            f.schliesse(m); // answered with OK
        });
        EXPECT_FALSE(offen);
        EXPECT_EQ(meldungstest::texte(), QStringList({VERWORFEN, VERWORFEN}));
        EXPECT_EQ(memoKern, "Klient¶zweite Zeile");
        EXPECT_TRUE(hauptmenue()->istAktiv());

        // With no edit, the same way of closing shuts the editor at once.
        offen = oeffne([&f](frmMemo *m) { f.schliesse(m); });
        EXPECT_FALSE(offen);
        EXPECT_TRUE(hauptmenue()->istAktiv());
    }
}

TEST_F(Memo, AufruferWartetUndWirdNachDemSchliessenWiederAktiv)
{
    oeffne([](frmMemo *m) {
        // While the editor is up, the caller is inactive and recorded in memoAufrufer; OK gives
        // activation back before the step returns.
        EXPECT_FALSE(hauptmenue()->istAktiv());
        EXPECT_EQ(memoAufrufer, hauptmenue());
        klicke(m, "cmdOK");
        EXPECT_TRUE(hauptmenue()->istAktiv());
    });
    EXPECT_TRUE(hauptmenue()->istAktiv());
    EXPECT_EQ(Navigation::aktivesForm(), hauptmenue());
}

TEST_F(Memo, OeffnetWoEsZuletztGeschlossenWurde)
{
    oeffne([](frmMemo *m) {
        EXPECT_EQ(m->top(), 0);
        EXPECT_EQ(m->left(), 0);
        m->setzeTop(1500);
        m->setzeLeft(3000);
        klicke(m, "cmdExit");
    });
    // Closing by Exit stores the position as well, under frmMemo.top and frmMemo.left.
    EXPECT_EQ(iniZahl(getIniWert("frmMemo.top")), 1500);
    EXPECT_EQ(iniZahl(getIniWert("frmMemo.left")), 3000);
    oeffne([](frmMemo *m) {
        m->setzeTop(0);
        m->setzeLeft(0);
        // aktiviere moves the window back to the stored 1500/3000, replacing the zeroes set just
        // before.
        m->aktiviere();
        EXPECT_EQ(m->top(), 1500);
        EXPECT_EQ(m->left(), 3000);
        klicke(m, "cmdExit");
    });
}

TEST_F(Memo, BoxenNehmenNurWin1252)
{
    oeffne([](frmMemo *m) {
        QPlainTextEdit *k = box(m, "tbMemoK");
        k->clear();
        // A key event carrying a character outside Windows-1252 is dropped, and pasted text is
        // filtered the same way. Here Ł and the emoji go while x, € and y stay, and the pasted
        // CRLF becomes one newline.
        QKeyEvent taste(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("ł"));
        QApplication::sendEvent(k, &taste);
        QTest::keyClicks(k, "ab");
        QApplication::clipboard()->setText(QString::fromUtf8("Łx€\r\ny\U0001F600"));
        QTest::keyClick(k, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(k->toPlainText(), QString::fromUtf8("abx€\ny"));
        klicke(m, "cmdOK");
    });
    EXPECT_EQ(memoKern, QString::fromUtf8("abx€¶y"));
}
