/*
 * Checks the count combo box, which completes typed text against its fixed entries. Each case
 * builds a fresh box with seven entries. The box is focused and its text is selected, so typed
 * keys replace the whole text. The case then compares the resulting text and caret position.
 */
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "widgets/Anzahlbox.h"

namespace {
// The box is a child of fenster, so it is deleted with it. Showing the parent lets the box take
// the keyboard focus.
struct Box {
    QWidget fenster;
    Anzahlbox *box = new Anzahlbox(&fenster);
    Box()
    {
        box->addItems({"k.A.", "0", "1", "2", "10", "12", "30"});
        fenster.show();
        box->setFocus();
        box->lineEdit()->selectAll();
    }
    QString text() const { return box->currentText(); }
};
} // namespace

TEST(Anzahlbox, TippenGehtDurchDieVervollstaendigung)
{
    struct Fall { const char *name; std::function<void(Anzahlbox *)> tasten; const char *text; int caret; };
    const Fall faelle[] = {
        {"1 then 2", [](Anzahlbox *b) { QTest::keyClicks(b, "12"); }, "12", 2},
        {"a character that begins no entry", [](Anzahlbox *b) { QTest::keyClicks(b, "1x"); }, "1", 1},
        {"k in other case", [](Anzahlbox *b) { QTest::keyClicks(b, "K"); }, "k.A.", 1},
        {"backspace behind 12", [](Anzahlbox *b) { QTest::keyClicks(b, "12"); QTest::keyClick(b, Qt::Key_Backspace); }, "1", 1},
        {"delete", [](Anzahlbox *b) { QTest::keyClicks(b, "12"); QTest::keyClick(b, Qt::Key_Home); QTest::keyClick(b, Qt::Key_Delete); }, "12", 0},
        {"keys sent to the edit field", [](Anzahlbox *b) { QTest::keyClicks(b->lineEdit(), "30"); QTest::keyClick(b->lineEdit(), Qt::Key_Delete); }, "30", 2},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        Box b;
        // Each case runs on a new Box, so no case sees text or caret left by another.
        f.tasten(b.box);
        EXPECT_EQ(b.text(), QString::fromUtf8(f.text));
        EXPECT_EQ(b.box->lineEdit()->cursorPosition(), f.caret);
    }
}

TEST(Anzahlbox, EnterFuegtNichtsHinzuUndEsGibtKeinenEigenenCompleter)
{
    Box b;
    EXPECT_EQ(b.box->completer(), nullptr);
    b.box->setEditText("77");
    QTest::keyClick(b.box, Qt::Key_Return);
    EXPECT_EQ(b.box->count(), 7);
    EXPECT_EQ(b.text(), "77"); // refused later by the form's check, not here
}

TEST(Anzahlbox, EinGespeicherterTextBleibtSichtbar)
{
    Box b;
    // setzeText picks the matching entry when there is one ("12" is index 5). Otherwise it shows
    // the text as given and adds no entry.
    b.box->setzeText("12");
    EXPECT_EQ(b.box->currentIndex(), 5);
    EXPECT_EQ(b.text(), "12");
    b.box->setzeText("31");
    EXPECT_EQ(b.text(), "31");
    EXPECT_EQ(b.box->count(), 7);
}
