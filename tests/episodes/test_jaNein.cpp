/*
 * Tests the three-state control jovCtlJaNein, whose caption is one of "ja", "nein" and "k.A.".
 * Clicks on its label and the Right and Left keys step the caption round the three values, and
 * every real change fires change once. Each state, and any key press, sets the text color of the
 * inner label lblOne, and focus sets that label's background. setCaption takes only the three
 * exact texts. ladeWert and holeWert hand a stored text back unchanged until the value changes;
 * after that, holeWert gives the caption.
 */
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

#include "episodes/jovCtlJaNein.h"

namespace {
// The control's look is checked through the palette of its child lblOne, so every helper here
// needs that child to exist; findChild would give null otherwise.
QColor textFarbe(const jovCtlJaNein &c)
{
    return c.findChild<QLabel *>(QStringLiteral("lblOne"))->palette().color(QPalette::WindowText);
}
// Same label, Window role: the background that the focus test expects to change as focus enters
// and leaves.
QColor hintergrund(const jovCtlJaNein &c)
{
    return c.findChild<QLabel *>(QStringLiteral("lblOne"))->palette().color(QPalette::Window);
}
// Clicks the label itself rather than the control, so the test goes through whatever receives
// clicks on lblOne.
void klicke(jovCtlJaNein &c)
{
    QTest::mouseClick(c.findChild<QLabel *>(QStringLiteral("lblOne")), Qt::LeftButton);
}
const QColor ROT(0xFF, 0x00, 0x00);
} // namespace

// A new control starts at "k.A." with start colors that differ from those the cycle sets later.
// After three clicks it is back at "k.A." but shows ROT.
TEST(JaNein, KlicksDurchlaufenDieWerteUndMeldenJedeAenderung)
{
    jovCtlJaNein c;
    QSignalSpy spy(&c, &jovCtlJaNein::change);
    EXPECT_EQ(c.Caption(), "k.A.");
    EXPECT_EQ(textFarbe(c), QColor(0xFF, 0x21, 0x00));
    EXPECT_EQ(hintergrund(c), QColor(0x00, 0x00, 0x4A));

    // The order of a click cycle from "k.A.": "ja", then "nein", then "k.A." again, each with its
    // own text color.
    const struct { const char *wert; QColor farbe; } folge[] = {
        {"ja", QColor(0xFF, 0xFF, 0xFF)}, {"nein", QColor(0x88, 0x88, 0x88)}, {"k.A.", ROT}};
    int n = 0;
    for (const auto &schritt : folge) {
        klicke(c);
        EXPECT_EQ(c.Caption(), schritt.wert);
        EXPECT_EQ(textFarbe(c), schritt.farbe) << schritt.wert;
        // The pre-increment demands exactly one more signal per click, not merely some signal.
        EXPECT_EQ(spy.count(), ++n);
    }
}

TEST(JaNein, PfeiltastenGehenVorUndZurueck)
{
    const struct { const char *von; Qt::Key taste; const char *nach; } faelle[] = {
        {"k.A.", Qt::Key_Right, "ja"}, {"ja", Qt::Key_Right, "nein"}, {"nein", Qt::Key_Right, "k.A."},
        {"k.A.", Qt::Key_Left, "nein"}, {"nein", Qt::Key_Left, "ja"}, {"ja", Qt::Key_Left, "k.A."},
        {"ja", Qt::Key_Up, "ja"}, {"nein", Qt::Key_A, "nein"}};
    for (const auto &f : faelle) {
        jovCtlJaNein c;
        c.setCaption(QString::fromUtf8(f.von));
        // The spy is made after setCaption, so the signal from setting the start value is not
        // counted.
        QSignalSpy spy(&c, &jovCtlJaNein::change);
        QTest::keyClick(&c, f.taste);
        EXPECT_EQ(c.Caption(), f.nach) << f.von << " " << f.taste;
        EXPECT_EQ(spy.count(), QString::fromUtf8(f.von) == QString::fromUtf8(f.nach) ? 0 : 1);
    }
}

// Space does not change the value from "k.A.", yet the label still takes ROT, the color that
// "k.A." gets after any key.
TEST(JaNein, JedeTasteSetztDieFarbeDerTabelle)
{
    jovCtlJaNein c;
    QTest::keyClick(&c, Qt::Key_Space);
    EXPECT_EQ(c.Caption(), "k.A.");
    EXPECT_EQ(textFarbe(c), ROT);
}

// Only the exact lower-case texts are kept; upper case, empty text or a trailing blank all fall
// back to "k.A.". Each fallback fires one signal, since the value was "ja" before.
TEST(JaNein, CaptionNimmtNurDieDreiWerte)
{
    for (const char *fremd : {"JA", "", "unbekannt", "ja "}) {
        jovCtlJaNein c;
        c.setCaption(QStringLiteral("ja"));
        QSignalSpy spy(&c, &jovCtlJaNein::change);
        c.setCaption(QString::fromUtf8(fremd));
        EXPECT_EQ(c.Caption(), "k.A.") << fremd;
        EXPECT_EQ(textFarbe(c), ROT) << fremd;
        EXPECT_EQ(spy.count(), 1);
    }
    jovCtlJaNein c;
    QSignalSpy spy(&c, &jovCtlJaNein::change);
    c.setCaption(QStringLiteral("nein"));
    EXPECT_EQ(c.Caption(), "nein");
    EXPECT_EQ(spy.count(), 1);
}

// Focus and Tab only work in an active window, so the window is shown and awaited; without that
// the assertion stops the test.
TEST(JaNein, TabGibtDenFokusUndDerHintergrundFolgtIhm)
{
    QWidget fenster;
    auto *davor = new QLineEdit(&fenster);
    auto *c = new jovCtlJaNein(&fenster);
    auto *danach = new QLineEdit(&fenster);
    QWidget::setTabOrder(davor, c);
    QWidget::setTabOrder(c, danach);
    fenster.show();
    fenster.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&fenster));
    davor->setFocus();
    QTest::keyClick(davor, Qt::Key_Tab);
    EXPECT_TRUE(c->hasFocus());
    EXPECT_EQ(hintergrund(*c), QColor(0x63, 0x63, 0xCC));
    QTest::keyClick(c, Qt::Key_Right);
    EXPECT_EQ(c->Caption(), "ja");
    QTest::keyClick(c, Qt::Key_Tab);
    EXPECT_TRUE(danach->hasFocus());
    EXPECT_EQ(hintergrund(*c), QColor(0x24, 0x00, 0x42));
}

// A disabled control ignores the click and keeps its start value.
TEST(JaNein, GesperrtNimmtKeinenKlick)
{
    jovCtlJaNein c;
    c.setEnabled(false);
    klicke(c);
    EXPECT_EQ(c.Caption(), "k.A.");
}

// A stored value is read in any letter case; a text the control cannot show shows "k.A.".
// Until the value changes the stored text goes back as it was; once it changed, the caption,
// even when the user went round to the value it showed at first.
TEST(JaNein, GespeicherterTextBleibtBisZurAenderung)
{
    // Reading ignores letter case but does not trim: "Nein" shows "nein", while "ja " or "Ja\t"
    // shows "k.A.".
    const struct { const char *gespeichert, *zeigt; } faelle[] = {
        {"ja", "ja"},         {"JA", "ja"},       {"Nein", "nein"},  {"jA", "ja"},
        {"NEIN", "nein"},     {"K.A.", "k.A."},   {"k.A.", "k.A."},  {"ja ", "k.A."},
        {"Ja ", "k.A."},      {" nein", "k.A."},  {"Ja\t", "k.A."},  {"x", "k.A."},
        {"KEINE ANGABEN", "k.A."}};
    // Actions that leave the value as it is: nothing, a key that is not an arrow, or setting the
    // caption it already has.
    const std::function<void(jovCtlJaNein &)> unveraendert[] = {
        [](jovCtlJaNein &) {},
        [](jovCtlJaNein &c) { QTest::keyClick(&c, Qt::Key_Space); },
        [](jovCtlJaNein &c) { c.setCaption(c.Caption()); },
    };
    // Actions that count as a change even when they end on the starting value, such as three
    // clicks round the cycle or Right then Left.
    const std::function<void(jovCtlJaNein &)> geaendert[] = {
        [](jovCtlJaNein &c) { klicke(c), klicke(c), klicke(c); },
        [](jovCtlJaNein &c) { QTest::keyClick(&c, Qt::Key_Right), QTest::keyClick(&c, Qt::Key_Left); },
        [](jovCtlJaNein &c) { c.setCaption(c.Caption() == "ja" ? "nein" : "ja"); },
    };
    for (const auto &f : faelle) {
        const QString gespeichert = QString::fromUtf8(f.gespeichert);
        for (const auto &aktion : unveraendert) {
            jovCtlJaNein c;
            QSignalSpy spy(&c, &jovCtlJaNein::change);
            c.ladeWert(gespeichert);
            // Loading fires change exactly once, even when the text shows as "k.A.".
            EXPECT_EQ(spy.count(), 1);
            aktion(c);
            EXPECT_EQ(c.Caption(), f.zeigt) << f.gespeichert;
            // The stored text comes back as it was; for example, "JA" shows "ja" but holeWert
            // still gives "JA".
            EXPECT_EQ(c.holeWert(), gespeichert) << f.gespeichert;
        }
        for (const auto &aktion : geaendert) {
            jovCtlJaNein c;
            c.ladeWert(gespeichert);
            aktion(c);
            // Once changed, holeWert follows the caption; for example, "JA" clicked three times
            // gives "ja", not "JA".
            EXPECT_EQ(c.holeWert(), c.Caption()) << f.gespeichert;
        }
        jovCtlJaNein c;
        c.ladeWert(gespeichert);
        // setzeZurueck drops the stored text, so holeWert gives "k.A." whatever was loaded.
        c.setzeZurueck();
        EXPECT_EQ(c.holeWert(), "k.A.");
    }
    // An empty field counts as "k.A.".
    jovCtlJaNein c;
    // A null string loaded counts as a text the control cannot show.
    c.ladeWert(QString());
    EXPECT_EQ(c.holeWert(), "k.A.");
}
