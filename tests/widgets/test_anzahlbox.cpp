/*
 * Checks that an Anzahlbox selects its whole text when it gets the focus, so that typing replaces
 * the text rather than adding to it. This holds for a click behind the text, a click into the
 * text, Tab from the line edit before it, and focus set by the program. A later click into the box
 * that already has the focus leaves nothing selected.
 */
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "widgets/Anzahlbox.h"

// However the box gets the focus, typing replaces its text.
TEST(Anzahlbox, TippenErsetztDenTextWieDieBoxAuchBetretenWird)
{
    // Each case names how the box is entered, for SCOPED_TRACE, and enters it; the second argument
    // is the line edit placed before the box, which only the Tab case uses.
    struct Fall { const char *wie; std::function<void(Anzahlbox *, QLineEdit *)> betrete; };
    const Fall faelle[] = {
        {"a click behind the text", [](Anzahlbox *b, QLineEdit *) {
             QTest::mouseClick(b->lineEdit(), Qt::LeftButton, Qt::NoModifier,
                               QPoint(b->lineEdit()->width() - 3, b->lineEdit()->height() / 2));
         }},
        {"a click into the text", [](Anzahlbox *b, QLineEdit *) {
             QTest::mouseClick(b->lineEdit(), Qt::LeftButton, Qt::NoModifier, QPoint(4, b->lineEdit()->height() / 2));
         }},
        {"Tab", [](Anzahlbox *, QLineEdit *davor) { QTest::keyClick(davor, Qt::Key_Tab); }},
        {"the program", [](Anzahlbox *b, QLineEdit *) { b->setFocus(Qt::OtherFocusReason); }},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.wie);
        // Each case builds a new window, so no focus or selection carries over from the case
        // before.
        QWidget fenster;
        auto *layout = new QVBoxLayout(&fenster);
        auto *davor = new QLineEdit(&fenster);
        auto *box = new Anzahlbox(&fenster);
        layout->addWidget(davor);
        layout->addWidget(box);
        box->addItems({"k.A.", "0", "1", "7", "12", "123"});
        fenster.show();
        QApplication::setActiveWindow(&fenster);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&fenster));
        // The focus starts on the line edit before the box, so each way of entering is a real
        // change of focus.
        davor->setFocus();
        f.betrete(box, davor);
        ASSERT_TRUE(box->hasFocus());
        // "k.A." is the first of the items added, and the whole of it must be selected.
        EXPECT_EQ(box->lineEdit()->selectedText(), "k.A.");
        QTest::keyClicks(box, "123");
        EXPECT_EQ(box->currentText(), "123");
        // A second click into the box that has the focus places the caret as usual.
        QTest::mouseClick(box->lineEdit(), Qt::LeftButton, Qt::NoModifier, QPoint(4, box->lineEdit()->height() / 2));
        EXPECT_FALSE(box->lineEdit()->hasSelectedText());
    }
}
