#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "Testumgebung.h"
#include "core/Meldung.h"
#include "widgets/Datumsfeld.h"

void PrintTo(const QDate &d, std::ostream *os) { *os << d.toString(Qt::ISODate).toStdString(); }
void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

TEST(Datumseingabe, LiestWasBenutzerTippen)
{
    struct Fall { const char *text; QDate erwartet; };
    const Fall faelle[] = {
        {"12.08.1990", QDate(1990, 8, 12)},
        {"1.8.1990", QDate(1990, 8, 1)},
        {"01.8.1990", QDate(1990, 8, 1)},
        {"12081990", QDate(1990, 8, 12)},
        {"12,08,1990", QDate(1990, 8, 12)},
        {"29.02.2024", QDate(2024, 2, 29)},
        {"29.02.2023", QDate()},
        {"31.04.1990", QDate()},
        {"00.08.1990", QDate()},
        {"12.13.1990", QDate()},
        {"1.8.90", QDate()},      // no guessing of the century
        {"1208990", QDate()},
        {"120819901", QDate()},
        {"12.08.", QDate()},
        {"12..1990", QDate()},
        {"123.8.1990", QDate()},
        {"1.8.1990.", QDate()},
        {"", QDate()},
        {"offen", QDate()},
    };
    for (const Fall &f : faelle) {
        const auto d = leseDatumseingabe(QString::fromUtf8(f.text));
        EXPECT_EQ(d.value_or(QDate()), f.erwartet) << f.text;
    }
    EXPECT_EQ(datumAlsText(QDate(2005, 4, 3)), "03.04.2005");
}

// The field between two text boxes in a shown dialog, which takes Esc as its Exit.
class Datumsfeldtest : public Testumgebung {
protected:
    void SetUp() override
    {
        Testumgebung::SetUp();
        fenster = std::make_unique<QDialog>();
        auto *layout = new QVBoxLayout(fenster.get());
        vorher = new QLineEdit(fenster.get());
        feld = new Datumsfeld(fenster.get());
        nachher = new QLineEdit(fenster.get());
        for (QWidget *w : {static_cast<QWidget *>(vorher), static_cast<QWidget *>(feld),
                           static_cast<QWidget *>(nachher)})
            layout->addWidget(w);
        feld->setzeBereich(QDate(2000, 1, 1), QDate(2025, 12, 31));
        feld->setzeDatum(QDate(2024, 6, 15));
        fenster->show();
        QApplication::setActiveWindow(fenster.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(fenster.get()));
        // Into the field by Tab, as a user would.
        vorher->setFocus();
        QTest::keyClick(vorher, Qt::Key_Tab);
        ASSERT_TRUE(feld->hasFocus());
    }

    // A key as the window system gives it: to the open calendar, which holds the keyboard,
    // or to the window.
    void taste(Qt::Key k, Qt::KeyboardModifiers mit = Qt::NoModifier)
    {
        QWidget *ziel = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : fenster.get();
        QTest::keyClick(ziel->windowHandle(), k, mit);
    }
    bool kalenderOffen() const { return feld->calendarWidget()->isVisible(); }

    std::unique_ptr<QDialog> fenster;
    QLineEdit *vorher = nullptr;
    Datumsfeld *feld = nullptr;
    QLineEdit *nachher = nullptr;
};

TEST_F(Datumsfeldtest, GetipptesDatumGiltNachEinemTab)
{
    for (const char *getippt : {"12.08.1990", "1.8.1990", "12081990"}) {
        feld->setzeBereich(QDate(1601, 1, 1), QDate(9999, 12, 31));
        feld->setzeDatum(QDate(2024, 6, 15));
        feld->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(feld, QString::fromLatin1(getippt));
        EXPECT_EQ(feld->angezeigterText(), QString::fromLatin1(getippt)); // shown as typed
        EXPECT_EQ(feld->date(), QDate(2024, 6, 15));     // not yet taken
        QTest::keyClick(feld, Qt::Key_Tab);
        EXPECT_TRUE(nachher->hasFocus()) << getippt;
        const QDate d = QString::fromLatin1(getippt) == "1.8.1990" ? QDate(1990, 8, 1) : QDate(1990, 8, 12);
        EXPECT_EQ(feld->date(), d) << getippt;
        EXPECT_EQ(feld->angezeigterText(), datumAlsText(d));
        EXPECT_EQ(feld->datumText(), datumAlsText(d));
    }
}

TEST_F(Datumsfeldtest, OhneTippenVerlaesstTabDasFeldMitEinemSchritt)
{
    QTest::keyClick(feld, Qt::Key_Tab);
    EXPECT_TRUE(nachher->hasFocus());
    QTest::keyClick(nachher, Qt::Key_Backtab);
    EXPECT_TRUE(feld->hasFocus());
    QTest::keyClick(feld, Qt::Key_Backtab);
    EXPECT_TRUE(vorher->hasFocus());
    EXPECT_EQ(feld->date(), QDate(2024, 6, 15));
}

TEST_F(Datumsfeldtest, UnlesbaresBleibtSichtbarUndWirdNieStillUebernommen)
{
    // "01.01.1999" lies before the range.
    for (const char *getippt : {"31.02.1990", "1.8.90", "123", "01.01.1999"}) {
        meldungstest::leere();
        feld->setzeDatum(QDate(2024, 6, 15));
        feld->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(feld, QString::fromLatin1(getippt));
        // Tab and Enter keep the focus and say why at once, as the form's check does.
        QTest::keyClick(feld, Qt::Key_Tab);
        EXPECT_TRUE(feld->hasFocus()) << getippt;
        EXPECT_EQ(meldungstest::gezeigt().size(), 1) << getippt;
        QTest::keyClick(feld, Qt::Key_Return);
        EXPECT_TRUE(feld->hasFocus()) << getippt;
        // The arrow keys only beep.
        QTest::keyClick(feld, Qt::Key_Up);
        EXPECT_EQ(meldungstest::gezeigt().size(), 2) << getippt;
        // Leaving by the mouse keeps the text on show; the date is not taken.
        nachher->setFocus(Qt::MouseFocusReason);
        EXPECT_EQ(feld->angezeigterText(), QString::fromLatin1(getippt));
        EXPECT_EQ(feld->date(), QDate(2024, 6, 15));
        EXPECT_EQ(meldungstest::gezeigt().size(), 2) << getippt;
        EXPECT_FALSE(feld->pruefeEingabe());
        ASSERT_EQ(meldungstest::gezeigt().size(), 3) << getippt;
        for (const Meldung &m : meldungstest::gezeigt()) {
            EXPECT_EQ(m.text, QStringLiteral("Das eingegebene Datum \"%1\" ist ungültig.\rBitte geben Sie ein "
                                             "Datum vom 01.01.2000 bis 31.12.2025 in der Form TT.MM.JJJJ ein.")
                                  .arg(QString::fromLatin1(getippt)));
            EXPECT_EQ(m.symbol, Symbol::Ausruf);
        }
        EXPECT_TRUE(feld->hasFocus());
    }
    // Corrected, it goes through.
    QTest::keyClicks(feld, "28.02.2001");
    EXPECT_TRUE(feld->pruefeEingabe());
    EXPECT_EQ(feld->date(), QDate(2001, 2, 28));
}

TEST_F(Datumsfeldtest, AndereWegeAusDemFeldUebernehmenOderVerwerfen)
{
    // Leaving by the mouse takes a readable date.
    QTest::keyClicks(feld, "3.4.2005");
    nachher->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(feld->date(), QDate(2005, 4, 3));
    EXPECT_EQ(feld->angezeigterText(), "03.04.2005");

    // A form asking before it reads the date (OK by its shortcut, the focus still here).
    feld->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(feld, "4.5.2006");
    EXPECT_TRUE(feld->pruefeEingabe());
    EXPECT_EQ(feld->date(), QDate(2006, 5, 4));

    // Esc drops the typed text and shows the date again.
    QTest::keyClicks(feld, "7.7.2007");
    QTest::keyClick(feld, Qt::Key_Escape);
    EXPECT_EQ(feld->angezeigterText(), "04.05.2006");
    EXPECT_FALSE(feld->istInEingabe());

    // Backspace edits the typed text; letters never get in.
    QTest::keyClicks(feld, "1.1.20100");
    QTest::keyClick(feld, Qt::Key_Backspace);
    QTest::keyClicks(feld, "x");
    EXPECT_EQ(feld->angezeigterText(), "1.1.2010");
    QTest::keyClick(feld, Qt::Key_Return);
    EXPECT_EQ(feld->date(), QDate(2010, 1, 1));
    EXPECT_TRUE(feld->hasFocus());
}

TEST_F(Datumsfeldtest, PfeiltastenUndKalenderBleiben)
{
    feld->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClick(feld, Qt::Key_Up);
    EXPECT_EQ(feld->date(), QDate(2024, 6, 16));
    QCalendarWidget *kalender = feld->calendarWidget();
    ASSERT_NE(kalender, nullptr);
    EXPECT_EQ(kalender->locale().language(), QLocale::German);
    EXPECT_EQ(kalender->firstDayOfWeek(), Qt::Monday);
    EXPECT_EQ(feld->displayFormat(), "dd.MM.yyyy");
    EXPECT_TRUE(feld->calendarPopup());
}

TEST_F(Datumsfeldtest, DatumAusserhalbDesBereichsBleibtBisZurAenderung)
{
    feld->setzeDatum(QDate(1999, 5, 1));
    EXPECT_EQ(feld->date(), QDate(1999, 5, 1));
    EXPECT_EQ(feld->datumText(), "01.05.1999");
    // Typing the same date again is fine; another one outside the range is not.
    QTest::keyClicks(feld, "1.5.1999");
    EXPECT_TRUE(feld->uebernimmEingabe());
    QTest::keyClicks(feld, "2.5.1999");
    EXPECT_FALSE(feld->uebernimmEingabe());
    feld->verwirfEingabe();
    // Once the user picks another date, the range counts again.
    QTest::keyClicks(feld, "2.5.2001");
    EXPECT_TRUE(feld->uebernimmEingabe());
    EXPECT_EQ(feld->minimumDate(), QDate(2000, 1, 1));
    feld->setzeDatum(QDate(2030, 1, 1));
    EXPECT_EQ(feld->date(), QDate(2030, 1, 1));
    feld->setzeDatum(QDate(2010, 1, 1));
    EXPECT_EQ(feld->maximumDate(), QDate(2025, 12, 31));
}

// Date pickers open their calendar by Alt+Down or F4 and close it by Alt+Up or Esc, with the
// date chosen in it: Esc is the calendar's then, not the dialog's.
TEST_F(Datumsfeldtest, KalenderMitDerTastatur)
{
    struct Fall { Qt::Key oeffnen; Qt::KeyboardModifiers mit; Qt::Key schliessen; Qt::KeyboardModifiers mitZu; };
    const Fall faelle[] = {
        {Qt::Key_Down, Qt::AltModifier, Qt::Key_Up, Qt::AltModifier},
        {Qt::Key_F4, Qt::NoModifier, Qt::Key_Escape, Qt::NoModifier},
        {Qt::Key_Down, Qt::AltModifier, Qt::Key_Escape, Qt::NoModifier},
        {Qt::Key_F4, Qt::NoModifier, Qt::Key_Up, Qt::AltModifier},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(testing::Message() << QKeySequence(f.mit | f.oeffnen).toString().toStdString() << ", then "
                                        << QKeySequence(f.mitZu | f.schliessen).toString().toStdString());
        feld->setzeDatum(QDate(2024, 6, 15));
        taste(f.oeffnen, f.mit);
        ASSERT_TRUE(kalenderOffen());
        EXPECT_EQ(feld->date(), QDate(2024, 6, 15));
        EXPECT_EQ(feld->calendarWidget()->selectedDate(), QDate(2024, 6, 15));
        taste(Qt::Key_Down); // a week on, in the calendar
        EXPECT_TRUE(kalenderOffen());
        taste(f.schliessen, f.mitZu);
        EXPECT_FALSE(kalenderOffen());
        EXPECT_EQ(feld->date(), QDate(2024, 6, 22));
        EXPECT_TRUE(fenster->isVisible());
        EXPECT_TRUE(feld->hasFocus());
    }
    // Without Alt the arrows step the date as before; Alt+Up on the closed field does nothing.
    feld->setzeDatum(QDate(2024, 6, 15));
    feld->setSelectedSection(QDateTimeEdit::DaySection);
    taste(Qt::Key_Up);
    EXPECT_EQ(feld->date(), QDate(2024, 6, 16));
    taste(Qt::Key_Down);
    taste(Qt::Key_Down);
    EXPECT_EQ(feld->date(), QDate(2024, 6, 14));
    taste(Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(feld->date(), QDate(2024, 6, 14));
    EXPECT_FALSE(kalenderOffen());
    // Esc on the closed field is still the dialog's.
    taste(Qt::Key_Escape);
    EXPECT_FALSE(fenster->isVisible());
}

TEST_F(Datumsfeldtest, KalendertastenNehmenGetipptesZuerst)
{
    for (const auto &[k, mit] : {std::pair{Qt::Key_Down, Qt::AltModifier}, std::pair{Qt::Key_F4, Qt::NoModifier}}) {
        SCOPED_TRACE(QKeySequence(mit | k).toString().toStdString());
        feld->setzeDatum(QDate(2024, 6, 15));
        QTest::keyClicks(feld, "1.8.2020");
        taste(k, mit);
        ASSERT_TRUE(kalenderOffen());
        EXPECT_FALSE(feld->istInEingabe());
        EXPECT_EQ(feld->calendarWidget()->selectedDate(), QDate(2020, 8, 1));
        taste(Qt::Key_Escape);
        EXPECT_EQ(feld->date(), QDate(2020, 8, 1));
        // What names no date stays as typed, with a beep only.
        QTest::keyClicks(feld, "31.02.2020");
        taste(k, mit);
        EXPECT_FALSE(kalenderOffen());
        EXPECT_EQ(feld->angezeigterText(), "31.02.2020");
        EXPECT_EQ(feld->date(), QDate(2020, 8, 1));
        EXPECT_TRUE(meldungstest::gezeigt().isEmpty());
        feld->verwirfEingabe();
    }
}
