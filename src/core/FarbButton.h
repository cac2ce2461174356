#pragma once
#include <QColor>
#include <QPushButton>

// Command button drawn filled with its colour; the caption wraps over several lines.
// Enter presses the button that has the focus, as Space does.
class FarbButton : public QPushButton {
    Q_OBJECT
public:
    FarbButton(const QString &text, const QColor &farbe, QWidget *parent = nullptr);
    QColor farbe() const { return m_farbe; }

protected:
    void paintEvent(QPaintEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    QColor m_farbe;
};
