/*
 * Shows a three-valued answer in one label and lets a left click or the arrow keys step through
 * "k.A.", "ja" and "nein". Every change of value goes through setzeWert, which sets the text,
 * recolours it from farben and emits change(). ladeWert keeps the text it was given in
 * m_gespeichert until setzeWert moves to another value, so holeWert can hand back text the label
 * cannot show. The label's background tracks focus, with its own colour for a reset control.
 */
#include "jovCtlJaNein.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <algorithm>
#include <array>

#include "widgets/Twips.h"

namespace {
const std::array<QString, 3> werte = {QStringLiteral("k.A."), QStringLiteral("ja"),
                                      QStringLiteral("nein")};
const std::array<QColor, 3> farben = {QColor(0xFF, 0x00, 0x00), QColor(0xFF, 0xFF, 0xFF),
                                      QColor(0x88, 0x88, 0x88)};
const QColor HINTERGRUND_NEU(0x00, 0x00, 0x4A);
const QColor HINTERGRUND_FOKUS(0x63, 0x63, 0xCC);
const QColor HINTERGRUND_OHNE_FOKUS(0x24, 0x00, 0x42);
} // namespace

const QColor &jovCtlJaNein::farbeNeu()
{
    static const QColor f(0xFF, 0x21, 0x00);
    return f;
}

jovCtlJaNein::jovCtlJaNein(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    lblOne = new QLabel(werte[0], this);
    lblOne->setObjectName(QStringLiteral("lblOne"));
    lblOne->setGeometry(twipsRect(0, 0, 600, 240));
    lblOne->setAutoFillBackground(true);
    QFont f = lblOne->font();
    f.setPointSizeF(9);
    lblOne->setFont(f);
    // Runs while the control is not yet shown, so it has no focus and the label starts on
    // HINTERGRUND_NEU with the text colour from farbeNeu.
    setzeZurueck();
    lblOne->installEventFilter(this);
    resize(lblOne->size());
}

void jovCtlJaNein::setzeZurueck()
{
    m_gespeichert.clear();
    lblOne->setText(werte[0]);
    QPalette p = lblOne->palette();
    p.setColor(QPalette::WindowText, farbeNeu());
    // A reset control keeps the focus colour when focused, but otherwise gets HINTERGRUND_NEU
    // rather than the colour focusOutEvent gives.
    p.setColor(QPalette::Window, hasFocus() ? HINTERGRUND_FOKUS : HINTERGRUND_NEU);
    lblOne->setPalette(p);
}

QString jovCtlJaNein::Caption() const
{
    return lblOne->text();
}

void jovCtlJaNein::setCaption(const QString &wert)
{
    const auto it = std::find(werte.begin(), werte.end(), wert);
    // Only exact text matches; "JA" becomes index 0 here, unlike in ladeWert.
    setzeWert(it == werte.end() ? 0 : int(it - werte.begin()));
}

void jovCtlJaNein::ladeWert(const QString &gespeichert)
{
    const auto it = std::find_if(werte.begin(), werte.end(), [&](const QString &w) {
        return w.compare(gespeichert, Qt::CaseInsensitive) == 0;
    });
    // setzeWert clears m_gespeichert when the index moves, so the stored text must be set after
    // it; ladeWert("Ja ") shows "k.A." and holeWert returns "Ja " until a click moves to "ja".
    setzeWert(it == werte.end() ? 0 : int(it - werte.begin()));
    m_gespeichert = gespeichert;
}

QString jovCtlJaNein::holeWert() const
{
    return m_gespeichert.isEmpty() ? Caption() : m_gespeichert;
}

int jovCtlJaNein::index() const
{
    const auto it = std::find(werte.begin(), werte.end(), lblOne->text());
    // Any text outside werte counts as index 0, so setzeFarbe and the cycling steps never index
    // out of range.
    return it == werte.end() ? 0 : int(it - werte.begin());
}

void jovCtlJaNein::setzeWert(int i)
{
    // Setting the same value keeps the stored text, yet change() is still emitted below.
    if (i != index())
        m_gespeichert.clear();
    lblOne->setText(werte[i]);
    setzeFarbe();
    emit change();
}

void jovCtlJaNein::setzeFarbe()
{
    QPalette p = lblOne->palette();
    p.setColor(QPalette::WindowText, farben[index()]);
    lblOne->setPalette(p);
}

void jovCtlJaNein::setzeHintergrund(const QColor &farbe)
{
    QPalette p = lblOne->palette();
    p.setColor(QPalette::Window, farbe);
    lblOne->setPalette(p);
}

bool jovCtlJaNein::eventFilter(QObject *obj, QEvent *e)
{
    if (obj == lblOne && e->type() == QEvent::MouseButtonRelease && isEnabled()) {
        auto *me = static_cast<QMouseEvent *>(e);
        // The release must fall inside the label, so a press dragged off it does not cycle; a
        // click steps 0 to 1 to 2 and back to 0.
        if (me->button() == Qt::LeftButton && lblOne->rect().contains(me->position().toPoint())) {
            setzeWert((index() + 1) % 3);
            return true;
        }
    }
    return QWidget::eventFilter(obj, e);
}

void jovCtlJaNein::keyPressEvent(QKeyEvent *e)
{
    const bool pfeil = e->key() == Qt::Key_Right || e->key() == Qt::Key_Left;
    if (e->key() == Qt::Key_Right)
        setzeWert((index() + 4) % 3);
    else if (e->key() == Qt::Key_Left)
        setzeWert((index() + 2) % 3);
    // Runs for every key, so any key press replaces the farbeNeu colour of a reset control with
    // the value's colour from farben.
    setzeFarbe();
    if (pfeil)
        e->accept();
    else
        e->ignore(); // shortcuts and Enter still reach the form
}

void jovCtlJaNein::focusInEvent(QFocusEvent *e)
{
    setzeHintergrund(HINTERGRUND_FOKUS);
    QWidget::focusInEvent(e);
}

void jovCtlJaNein::focusOutEvent(QFocusEvent *e)
{
    setzeHintergrund(HINTERGRUND_OHNE_FOKUS);
    QWidget::focusOutEvent(e);
}
