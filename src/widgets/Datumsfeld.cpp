/*
 * Date field that shows a QDateEdit's date but takes typed input in a separate QLineEdit laid over
 * the date's text. The first digit, separator, Backspace or Delete opens this overlay, and later
 * keys go to it. uebernimmEingabe parses the text with leseDatumseingabe, checks it against
 * m_min..m_max, and only then calls setDate. A date outside the range can still be shown:
 * setzeDatum widens the QDateEdit's range for it and records it in m_ausnahme, and datumGeaendert
 * narrows the range again once the date moves away from it.
 */
#include "Datumsfeld.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QStyleOptionComboBox>
#include <algorithm>

#include "core/Meldung.h"

namespace {
const QString FORMAT = QStringLiteral("dd.MM.yyyy");
constexpr int MAX_LAENGE = 10; // "12.08.1990"

bool istZiffer(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool istTrenner(QChar c) { return c == QLatin1Char('.') || c == QLatin1Char(','); }
bool istNurZiffern(const QString &s)
{
    // An empty string counts as not being digits, so an empty part at 365 makes the input invalid.
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), istZiffer);
}
} // namespace

std::optional<QDate> leseDatumseingabe(const QString &text)
{
    QString tag, monat, jahr;
    // Eight digits are read as DDMMYYYY: "12081990" gives day 12, month 08, year 1990. "1.8.1990"
    // also has eight characters but contains dots, so it goes through the split.
    if (text.size() == 8 && istNurZiffern(text)) {
        tag = text.mid(0, 2);
        monat = text.mid(2, 2);
        jahr = text.mid(4);
    } else {
        QString t = text;
        // Commas become dots, so "1,8,1990" splits into "1", "8" and "1990".
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        const QStringList teile = t.split(QLatin1Char('.'));
        if (teile.size() != 3)
            return std::nullopt;
        tag = teile[0];
        monat = teile[1];
        jahr = teile[2];
        if (tag.size() > 2 || monat.size() > 2)
            return std::nullopt;
    }
    // The year must have exactly four digits, so "1.8.90" is refused.
    if (!istNurZiffern(tag) || !istNurZiffern(monat) || jahr.size() != 4 || !istNurZiffern(jahr))
        return std::nullopt;
    const QDate d(jahr.toInt(), monat.toInt(), tag.toInt());
    // QDate rejects days that do not exist, so "31.02.2020" gives nothing.
    if (!d.isValid())
        return std::nullopt;
    return d;
}

QString datumAlsText(const QDate &d)
{
    return QStringLiteral("%1.%2.%3")
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.year(), 4, 10, QLatin1Char('0'));
}

Datumsfeld::Datumsfeld(QWidget *eltern)
    : QDateEdit(eltern)
{
    const QLocale deutsch(QLocale::German, QLocale::Germany);
    setLocale(deutsch);
    setDisplayFormat(FORMAT);
    setCalendarPopup(true);
    calendarWidget()->setLocale(deutsch);
    calendarWidget()->setFirstDayOfWeek(Qt::Monday);
    // Alt+Up closes the open calendar as date pickers do (Esc, the calendar closes itself).
    QWidget *kalender = calendarWidget()->window();
    connect(new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Up), kalender), &QShortcut::activated, kalender,
            &QWidget::close);
    // This stores QDateEdit's default range, so m_min and m_max are valid before any form calls
    // setzeBereich.
    setzeBereich(minimumDate(), maximumDate());

    m_eingabe = new QLineEdit(this);
    m_eingabe->setObjectName(QStringLiteral("Eingabe"));
    m_eingabe->setFrame(false);
    m_eingabe->setAutoFillBackground(true);
    m_eingabe->setMaxLength(MAX_LAENGE);
    // Only digits, dots and commas can reach the overlay, and at most ten of them.
    m_eingabe->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9.,]*")), m_eingabe));
    // Focus requests for the overlay go to the field itself, so the field keeps handling every
    // key.
    m_eingabe->setFocusProxy(this);
    m_eingabe->hide();

    // Any date change, by arrow keys, the calendar or setDate, ends typed input through
    // datumGeaendert.
    connect(this, &QDateEdit::dateChanged, this, &Datumsfeld::datumGeaendert);
}

void Datumsfeld::setzeBereich(const QDate &min, const QDate &max)
{
    m_min = min;
    m_max = max;
    m_ausnahme.reset();
    setDateRange(min, max);
}

void Datumsfeld::setzeDatum(const QDate &d)
{
    beendeEingabe();
    // The range is widened before setDate, because QDateEdit would otherwise clamp d. Example:
    // with a range of 01.01.2000 to 31.12.2020 and d = 05.05.1990, the range becomes 05.05.1990 to
    // 31.12.2020.
    if (d.isValid() && (d < m_min || d > m_max)) {
        m_ausnahme = d;
        setDateRange(std::min(d, m_min), std::max(d, m_max));
    } else if (m_ausnahme) {
        m_ausnahme.reset();
        setDateRange(m_min, m_max);
    }
    // The dateChanged signal that this emits carries d itself, so datumGeaendert keeps m_ausnahme.
    setDate(d);
}

QString Datumsfeld::datumText() const { return datumAlsText(date()); }

bool Datumsfeld::istInEingabe() const { return !m_eingabe->isHidden(); }

QString Datumsfeld::angezeigterText() const
{
    return istInEingabe() ? m_eingabe->text() : text();
}

void Datumsfeld::beendeEingabe()
{
    if (!istInEingabe())
        return;
    const bool fokus = hasFocus();
    m_eingabe->hide();
    if (fokus)
        selectAll();
}

void Datumsfeld::datumGeaendert(const QDate &d)
{
    beendeEingabe();
    // Leaving a shown date outside the range brings the range back (the date is clamped).
    if (m_ausnahme && d != *m_ausnahme) {
        // setDateRange clamps the current date into m_min..m_max once the widened range is
        // dropped.
        m_ausnahme.reset();
        setDateRange(m_min, m_max);
    }
}

std::optional<QDate> Datumsfeld::gelesen() const
{
    const auto d = leseDatumseingabe(m_eingabe->text());
    if (!d)
        return std::nullopt;
    // The date kept as m_ausnahme is accepted even though it lies outside the range.
    if ((*d < m_min || *d > m_max) && d != m_ausnahme)
        return std::nullopt;
    return d;
}

bool Datumsfeld::uebernimmEingabe()
{
    if (!istInEingabe())
        return true;
    const auto d = gelesen();
    if (!d)
        return false;
    // When the date actually changes, dateChanged already hides the overlay through
    // datumGeaendert.
    setDate(*d);
    beendeEingabe(); // also when the date was d already
    return true;
}

bool Datumsfeld::pruefeEingabe()
{
    if (uebernimmEingabe())
        return true;
    zeigeMeldung(QStringLiteral("Das eingegebene Datum \"%1\" ist ungültig.\rBitte geben Sie ein "
                                "Datum vom %2 bis %3 in der Form TT.MM.JJJJ ein.")
                     .arg(m_eingabe->text(), datumAlsText(m_min), datumAlsText(m_max)),
                 Knoepfe::OK, Symbol::Ausruf);
    // The focus returns to the field and the wrong text is selected, so retyping replaces it.
    setFocus(Qt::OtherFocusReason);
    m_eingabe->selectAll();
    return false;
}

void Datumsfeld::verwirfEingabe() { beendeEingabe(); }

void Datumsfeld::weise()
{
    QApplication::beep();
    m_eingabe->selectAll();
}

void Datumsfeld::oeffneKalender()
{
    // Typed text is taken over first, or refused, as by the arrow keys.
    if (!uebernimmEingabe()) {
        weise();
        return;
    }
    // Qt opens the calendar only on a press on the field's arrow: the keys go the same way.
    QStyleOptionComboBox art;
    // The style option describes the field as an editable combo box, so the style can report where
    // the pop-up arrow is.
    art.initFrom(this);
    art.editable = true;
    art.subControls = QStyle::SC_All;
    const QPoint pfeil =
        style()->subControlRect(QStyle::CC_ComboBox, &art, QStyle::SC_ComboBoxArrow, this).center();
    // Anywhere else the press would step the date.
    if (style()->hitTestComplexControl(QStyle::CC_ComboBox, &art, pfeil, this) != QStyle::SC_ComboBoxArrow)
        return;
    QMouseEvent druck(QEvent::MouseButtonPress, pfeil, mapToGlobal(pfeil), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The synthetic press goes to QDateEdit's handler directly, which opens the pop-up as a real
    // click on the arrow would.
    QDateEdit::mousePressEvent(&druck);
}

void Datumsfeld::keyPressEvent(QKeyEvent *e)
{
    // The keypad modifier is removed, so keypad digits and the keypad's comma count as plain date
    // characters.
    const Qt::KeyboardModifiers tasten = e->modifiers() & ~Qt::KeypadModifier;
    // True when no modifier other than Shift is held.
    const bool nurUmschalt = !(tasten & ~Qt::ShiftModifier);
    const QString t = e->text();
    const bool datumszeichen = nurUmschalt && t.size() == 1 && (istZiffer(t[0]) || istTrenner(t[0]));
    const bool loeschen = nurUmschalt && (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete);

    if (tasten == Qt::AltModifier && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down)) {
        // Alt+Up closes an open calendar (see the constructor) and does nothing here.
        if (e->key() == Qt::Key_Down)
            oeffneKalender();
        e->accept();
        return;
    }
    switch (e->key()) {
    case Qt::Key_F4:
        if (tasten == Qt::NoModifier) {
            oeffneKalender();
            e->accept();
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Refused as Tab is, and the user is told why.
        if (!pruefeEingabe()) {
            e->accept();
            return;
        }
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (!uebernimmEingabe()) {
            weise();
            e->accept();
            return;
        }
        break;
    // Esc drops typed text first; a second Esc reaches QDateEdit.
    case Qt::Key_Escape:
        if (istInEingabe()) {
            beendeEingabe();
            e->accept();
            return;
        }
        break;
    default:
        // While typing, every key with at most Shift goes to the overlay, including Backspace,
        // Left and Home, so the text is edited there.
        if (istInEingabe() && nurUmschalt) {
            QCoreApplication::sendEvent(m_eingabe, e);
            e->accept();
            return;
        }
        // Example: the field shows 12.08.1990 and the user types "3". The overlay is cleared and
        // shown over the date, and the "3" is then sent to it. Backspace and Delete open the
        // overlay empty and are not sent on.
        if (!isReadOnly() && (datumszeichen || loeschen)) {
            // The first key that edits replaces the whole date.
            m_eingabe->setGeometry(lineEdit()->geometry());
            m_eingabe->clear();
            m_eingabe->show();
            m_eingabe->raise();
            QFocusEvent fokus(QEvent::FocusIn, Qt::OtherFocusReason);
            QCoreApplication::sendEvent(m_eingabe, &fokus); // shows its cursor
            if (datumszeichen)
                QCoreApplication::sendEvent(m_eingabe, e);
            e->accept();
            return;
        }
        break;
    }
    // Up and Down reach this point only after any typed text has been taken over, so they step the
    // date that was just taken over.
    QDateEdit::keyPressEvent(e);
}

bool Datumsfeld::focusNextPrevChild(bool next)
{
    // A date that cannot be taken over keeps the focus, and the user is told why at once.
    if (!pruefeEingabe())
        return true;
    // Past the date's sections to the next control.
    return QWidget::focusNextPrevChild(next);
}

void Datumsfeld::focusInEvent(QFocusEvent *e)
{
    QDateEdit::focusInEvent(e);
    if (istInEingabe()) {
        // Passes the focus on to the overlay so that it shows its cursor.
        QCoreApplication::sendEvent(m_eingabe, e);
        m_eingabe->selectAll();
    }
}

void Datumsfeld::focusOutEvent(QFocusEvent *e)
{
    // A text that names no date stays on show; the date stays what it was.
    uebernimmEingabe();
    // If the text could not be taken over, the overlay stays visible and receives the focus loss
    // too.
    if (istInEingabe())
        QCoreApplication::sendEvent(m_eingabe, e);
    QDateEdit::focusOutEvent(e);
}

void Datumsfeld::resizeEvent(QResizeEvent *e)
{
    QDateEdit::resizeEvent(e);
    // Keeps the overlay exactly on top of the inner line edit after a resize.
    m_eingabe->setGeometry(lineEdit()->geometry());
}
