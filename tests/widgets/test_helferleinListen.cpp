/*
 * Tests the editable combo box helpers on a box holding "keine Angaben", "ja" and "nein".
 * vervollstaendigeCombo completes the text from the list as each key comes in and swallows the
 * key. istInListe matches the text only exactly. pruefeCombo rejects a text that is not in the
 * list, marks the box red while its message is shown, and leaves the text as it is. Messages are
 * scripted through meldungstest, so the tests can read what was shown.
 */
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>

#include "Testumgebung.h"
#include "core/Meldung.h"
#include "core/moMain.h"
#include "widgets/moHelferleinListen.h"

class ComboTest : public Testumgebung {
protected:
    void SetUp() override
    {
        Testumgebung::SetUp();
        combo.setEditable(true);
        combo.addItems({QStringLiteral("keine Angaben"), QStringLiteral("ja"), QStringLiteral("nein")});
        // Every test starts from an empty text with the caret at 0.
        setzeText(QString(), 0);
    }
    void setzeText(const QString &text, int caret)
    {
        // Clearing the index first means the edit text below does not stay tied to a list entry.
        combo.setCurrentIndex(-1);
        combo.setEditText(text);
        combo.lineEdit()->setCursorPosition(caret);
    }
    // Types the keys one by one as the key-press handlers pass them; '\b' is backspace.
    void tippe(const QString &tasten)
    {
        for (QChar c : tasten) {
            // Backspace is passed as key code 8 and every other character as its Unicode value.
            int key = c == QLatin1Char('\b') ? 8 : c.unicode();
            vervollstaendigeCombo(&combo, key);
            // The helper must set the key to 0, so the box's own handling never sees it.
            EXPECT_EQ(key, 0) << "every key is swallowed";
        }
    }
    QComboBox combo;
};

TEST_F(ComboTest, VervollstaendigtAusDerListe)
{
    // Example: "nein" with the caret at 2 plus a backspace leaves the prefix "n", which completes
    // to "nein" with the caret at 1.
    struct Fall { const char *start; int caret; const char *tasten, *text; int caretDanach; };
    const Fall faelle[] = {
        {"", 0, "n", "nein", 1},
        {"", 0, "nk", "nein", 1},           // no entry begins with "nk"
        {"", 0, "x", "", 0},
        {"", 0, "K", "keine Angaben", 1},   // the entry's own case
        {"", 0, "kEI", "keine Angaben", 3},
        {"", 0, "ja", "ja", 2},
        {"", 0, "n\b", "keine Angaben", 0}, // an empty prefix finds the first entry
        {"", 0, "\b", "keine Angaben", 0},
        {"nein", 2, "\b", "nein", 1},
        {"nein", 4, "x", "nein", 4},
        {"nein", 0, "j", "ja", 1},          // only the text up to the caret counts
    };
    for (const Fall &f : faelle) {
        setzeText(QString::fromUtf8(f.start), f.caret);
        tippe(QString::fromUtf8(f.tasten));
        EXPECT_EQ(combo.currentText(), QString::fromUtf8(f.text)) << f.start << "+" << f.tasten;
        EXPECT_EQ(combo.lineEdit()->cursorPosition(), f.caretDanach) << f.start << "+" << f.tasten;
        EXPECT_FALSE(combo.lineEdit()->hasSelectedText());
    }
}

TEST_F(ComboTest, SelektionZaehltAbIhremAnfang)
{
    setzeText(QStringLiteral("keine Angaben"), 0);
    // The selection starts at 1, so the prefix is "k" and then "ka"; no entry begins with "ka", so
    // the text stays as it was.
    combo.lineEdit()->setSelection(1, 12);
    tippe(QStringLiteral("a"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("keine Angaben"));
    // A selection from 0 leaves an empty prefix, so "j" alone completes to "ja", the entry at
    // index 1.
    combo.lineEdit()->setSelection(0, 13);
    tippe(QStringLiteral("j"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("ja"));
    EXPECT_EQ(combo.currentIndex(), 1);
}

TEST_F(ComboTest, IstInListeVergleichtGenau)
{
    struct Fall { const char *text; bool erwartet; };
    const Fall faelle[] = {{"nein", true}, {"keine Angaben", true}, {"Nein", false},
                           {"nein ", false}, {"nei", false}, {"", false}};
    for (const Fall &f : faelle) {
        setzeText(QString::fromUtf8(f.text), 0);
        EXPECT_EQ(istInListe(&combo), f.erwartet) << f.text;
    }
}

// Records the box's background at every palette change with the number of messages
// shown at that moment.
class HintergrundSpion : public QObject {
public:
    bool eventFilter(QObject *obj, QEvent *e) override
    {
        // The count of messages shown when the colour changes tells whether the change came before
        // or after the message.
        if (e->type() == QEvent::PaletteChange)
            farben.append({static_cast<QWidget *>(obj)->palette().color(QPalette::Base).name(),
                           int(meldungstest::gezeigt().size())});
        // Returning false lets the palette change still reach the box.
        return false;
    }
    QList<QPair<QString, int>> farben;
};

TEST_F(ComboTest, PruefeComboMarkiertUndMeldet)
{
    setzeText(QStringLiteral("nein"), 0);
    EXPECT_TRUE(pruefeCombo(&combo));
    EXPECT_TRUE(meldungstest::gezeigt().isEmpty());

    // The spy is installed only around the failing check, so the passing check before it records
    // no colours.
    HintergrundSpion spion;
    combo.installEventFilter(&spion);
    setzeText(QStringLiteral("Nein"), 0);
    EXPECT_FALSE(pruefeCombo(&combo));
    combo.removeEventFilter(&spion);

    ASSERT_EQ(meldungstest::gezeigt().size(), 1);
    const Meldung &m = meldungstest::gezeigt().first();
    EXPECT_EQ(m.text, QStringLiteral("Der Wert im markierten Feld ist falsch und muß vor dem Speichern "
                                     "korrigiert werden."));
    EXPECT_EQ(m.knoepfe, Knoepfe::OK);
    EXPECT_EQ(m.symbol, Symbol::Keins);
    EXPECT_EQ(m.titel, programmTitel);
    // Red while the message is up, white afterwards.
    const QList<QPair<QString, int>> erwartet = {{QStringLiteral("#ff0000"), 0},
                                                 {QStringLiteral("#ffffff"), 1}};
    EXPECT_EQ(spion.farben, erwartet);
    EXPECT_EQ(combo.currentText(), QStringLiteral("Nein")) << "the text stays for the user to mend";
}
