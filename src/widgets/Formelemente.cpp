/*
 * Helpers that create the forms' labels, buttons, lines and frame rectangles as children of
 * eltern, each with its control name as objectName. The label, button and rectangle helpers take
 * pixel rectangles; neueLinie and beschriftung take twips and convert them. beschriftung builds on
 * neuesLabel and faerbeText.
 */
#include "Formelemente.h"

#include <QFrame>
#include <QLabel>

#include "FarbButton.h"
#include "Twips.h"

QLabel *neuesLabel(QWidget *eltern, const QString &name, const QString &text, const QRect &geo,
                   double punktgroesse)
{
    auto *l = new QLabel(text, eltern);
    l->setObjectName(name);
    l->setGeometry(geo);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setWordWrap(true);
    // 0 or less keeps the inherited font size.
    if (punktgroesse > 0) {
        QFont f = l->font();
        f.setPointSizeF(punktgroesse);
        l->setFont(f);
    }
    return l;
}

FarbButton *neuerButton(QWidget *eltern, const QString &name, const QString &text,
                        const QRect &geo, const QColor &farbe)
{
    auto *b = new FarbButton(text, farbe, eltern);
    b->setObjectName(name);
    b->setGeometry(geo);
    return b;
}

QWidget *neueLinie(QWidget *eltern, const QString &name, double x1, double x2, double y,
                   const QColor &farbe)
{
    auto *linie = new QFrame(eltern);
    linie->setObjectName(name);
    // The line is one pixel high and at least one pixel wide: if x1 and x2 round to the same
    // pixel, the width is 1, not 0.
    linie->setGeometry(px(x1), px(y), qMax(1, px(x2) - px(x1)), 1);
    // The line is drawn by filling its background with the Window colour of its palette.
    linie->setAutoFillBackground(true);
    QPalette p = linie->palette();
    p.setColor(QPalette::Window, farbe);
    linie->setPalette(p);
    linie->setFocusPolicy(Qt::NoFocus);
    return linie;
}

QWidget *neuesRechteck(QWidget *eltern, const QString &name, const QRect &geo)
{
    auto *r = new QFrame(eltern);
    r->setObjectName(name);
    r->setFrameShape(QFrame::Box);
    r->setFrameShadow(QFrame::Plain);
    r->setGeometry(geo);
    r->setFocusPolicy(Qt::NoFocus);
    // Lowered below its siblings so that controls created before it are not covered.
    r->lower();
    return r;
}

void setzeTabReihenfolge(const QList<QWidget *> &reihe)
{
    // Links each neighbouring pair; a list with fewer than two widgets changes nothing.
    for (qsizetype i = 1; i < reihe.size(); ++i)
        QWidget::setTabOrder(reihe[i - 1], reihe[i]);
}

void faerbeText(QWidget *w, const QColor &farbe)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, farbe);
    w->setPalette(p);
}

QLabel *beschriftung(QWidget *eltern, const QString &name, const QString &text, double left,
                     double top, const QColor &farbe, double breite, double hoehe)
{
    QLabel *l = neuesLabel(eltern, name, text, twipsRect(left, top, breite, hoehe));
    faerbeText(l, farbe);
    // A zero width gives an empty rectangle, so wrapping is turned off and adjustSize sizes the
    // label to its one-line text, height included.
    if (breite == 0) {
        l->setWordWrap(false);
        l->adjustSize();
    }
    return l;
}
