#pragma once
#include <QDate>
#include <QDateEdit>
#include <QString>
#include <optional>

class QLineEdit;

// A date as a user types it: day, month and four-digit year separated by "." (or ",", the
// separator of a German keypad), day and month with one or two digits ("12.08.1990",
// "1.8.1990"), or eight digits without separators ("12081990"). Anything else, or a day
// that does not exist, gives nothing.
std::optional<QDate> leseDatumseingabe(const QString &text);
// 02.08.2007: day and month with two digits, the year with four.
QString datumAlsText(const QDate &d);

// The program's one date field ("dd.MM.yyyy", German calendar pop-up).
//
// Typing replaces the whole date: the text stays exactly as typed (digits and separators)
// until the field takes it over, when it is left by Tab, Enter or the focus, or when a form
// asks with uebernimmEingabe()/pruefeEingabe(). A text that names no date within the range
// is never taken over: Tab and Enter keep the focus in the field and show the message of
// pruefeEingabe(), leaving it otherwise keeps the text on show, and date() stays what it
// was, so a form must check with pruefeEingabe() before it uses the date. Tab leaves the field in one step; the arrow keys and the
// calendar work on the shown date as usual. Alt+Down or F4 opens the calendar, Alt+Up or Esc
// closes it.
class Datumsfeld : public QDateEdit {
    Q_OBJECT
public:
    explicit Datumsfeld(QWidget *eltern = nullptr);

    // The dates a user may enter.
    void setzeBereich(const QDate &min, const QDate &max);
    QDate bereichMin() const { return m_min; }
    QDate bereichMax() const { return m_max; }
    // Shows d and drops any typed text. A date outside the range is shown as well and kept
    // until the user changes it; then only the range counts again.
    void setzeDatum(const QDate &d);
    // date() as 02.08.2007.
    QString datumText() const;

    // True while the field holds typed text it has not taken over yet.
    bool istInEingabe() const;
    // What the field shows: the typed text, or the date.
    QString angezeigterText() const;
    // Takes typed text over; false (nothing changed) when it names no date within the range.
    bool uebernimmEingabe();
    // As uebernimmEingabe(); on false the user is told and the field takes the focus.
    bool pruefeEingabe();
    // Drops typed text; the field shows its date again.
    void verwirfEingabe();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    std::optional<QDate> gelesen() const;
    void datumGeaendert(const QDate &d);
    void beendeEingabe();
    void weise();
    void oeffneKalender();

    QDate m_min, m_max;
    std::optional<QDate> m_ausnahme; // a shown date outside the range
    // Typed text lives in a text box of its own over the date's text: the date's own box
    // works in sections and would jump on, or reset, as a date is typed digit by digit.
    QLineEdit *m_eingabe;
};
