#pragma once
#include <QColor>
#include <QList>
#include <QRect>
#include <QString>

class QLabel;
class QWidget;
class FarbButton;

// Controls of the forms, placed at fixed positions (twips, see Twips.h) as the legacy
// windows were; each gets its control name as objectName.
QLabel *neuesLabel(QWidget *eltern, const QString &name, const QString &text, const QRect &geo,
                   double punktgroesse = 0);
// A coloured caption; with breite 0 it is one line as wide as its text.
QLabel *beschriftung(QWidget *eltern, const QString &name, const QString &text, double left,
                     double top, const QColor &farbe, double breite = 0, double hoehe = 0);
void faerbeText(QWidget *w, const QColor &farbe);
FarbButton *neuerButton(QWidget *eltern, const QString &name, const QString &text,
                        const QRect &geo, const QColor &farbe);
// A horizontal line from x1 to x2 (twips) at height y.
QWidget *neueLinie(QWidget *eltern, const QString &name, double x1, double x2, double y,
                   const QColor &farbe);
// A rectangle that frames a group of controls; it stays behind them.
QWidget *neuesRechteck(QWidget *eltern, const QString &name, const QRect &geo);
// Tab order in the given sequence.
void setzeTabReihenfolge(const QList<QWidget *> &reihe);
