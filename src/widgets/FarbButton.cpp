#include "FarbButton.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace {
constexpr int BESCHRIFTUNG = Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
}

FarbButton::FarbButton(const QString &text, const QColor &farbe, QWidget *parent)
    : QPushButton(text, parent), m_farbe(farbe)
{
    setAutoDefault(false);
}

void FarbButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = rect();
    QColor fuellung = m_farbe;
    if (isDown())
        fuellung = fuellung.darker(115);
    if (!isEnabled())
        fuellung = fuellung.lighter(115);
    p.fillRect(r, fuellung);
    // Raised edge as a classic command button has.
    p.setPen(isDown() ? QColor(64, 64, 64) : QColor(255, 255, 255));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(isDown() ? QColor(255, 255, 255) : QColor(64, 64, 64));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());

    const bool dunkel = m_farbe.lightness() < 110;
    p.setPen(isEnabled() ? (dunkel ? Qt::white : Qt::black) : QColor(128, 128, 128));
    p.setFont(beschriftungsSchrift());
    const QRect textRect = beschriftungsRahmen().translated(isDown() ? QPoint(1, 1) : QPoint());
    style()->drawItemText(&p, textRect, BESCHRIFTUNG, palette(), isEnabled(), text());
    if (hasFocus()) {
        // A dotted rectangle in the caption's colour stands out on every fill, where the
        // style's faint focus frame is lost on the coloured buttons.
        QPen punkte(isEnabled() ? (dunkel ? Qt::white : Qt::black) : QColor(128, 128, 128));
        punkte.setDashPattern({1, 1});
        p.setPen(punkte);
        p.setBrush(Qt::NoBrush);
        p.drawRect(fokusRahmen());
    }
}

bool drueckeOKMitEnter(QKeyEvent *e, QAbstractButton *knopf)
{
    if ((e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) || (e->modifiers() & ~Qt::KeypadModifier))
        return false;
    e->accept();
    if (!e->isAutoRepeat())
        knopf->click();
    return true;
}

void FarbButton::keyPressEvent(QKeyEvent *e)
{
    if (!drueckeOKMitEnter(e, this))
        QPushButton::keyPressEvent(e);
}

QRect FarbButton::fokusRahmen() const
{
    return rect().adjusted(3, 3, -4, -4);
}

// Within the focus rectangle, with a pixel to spare.
QRect FarbButton::beschriftungsRahmen() const
{
    return fokusRahmen().adjusted(2, 1, -1, 0);
}

// A caption whose longest word, or whose lines, do not fit the button at the button's font
// get a smaller font: the legacy captions were made for another font's metrics.
QFont FarbButton::beschriftungsSchrift() const
{
    QFont schrift = font();
    const QRect rahmen = beschriftungsRahmen();
    while (schrift.pointSizeF() > 5) {
        const QRect bedarf = QFontMetrics(schrift).boundingRect(rahmen, BESCHRIFTUNG, text());
        if (bedarf.width() <= rahmen.width() && bedarf.height() <= rahmen.height())
            break;
        schrift.setPointSizeF(schrift.pointSizeF() - 0.5);
    }
    return schrift;
}
