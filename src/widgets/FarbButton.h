#pragma once
#include <QColor>
#include <QPushButton>

class QKeyEvent;

// Enter (or keypad Enter) alone presses knopf, as it presses a focused button or a dialog's
// default button on Windows: for a dialog, the Enter that no control took. True when the key
// was Enter.
bool drueckeOKMitEnter(QKeyEvent *e, QAbstractButton *knopf);

// Command button drawn filled with its colour; the caption wraps over several lines and
// shrinks where it would not fit.
// Enter presses the button that has the focus, as Space does.
class FarbButton : public QPushButton {
    Q_OBJECT
public:
    FarbButton(const QString &text, const QColor &farbe, QWidget *parent = nullptr);
    QColor farbe() const { return m_farbe; }
    // Where the caption goes, inside the focus rectangle, and the font it fits with.
    QRect fokusRahmen() const;
    QRect beschriftungsRahmen() const;
    QFont beschriftungsSchrift() const;

protected:
    void paintEvent(QPaintEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    QColor m_farbe;
};
