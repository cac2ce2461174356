#pragma once
#include <QColor>
#include <QPushButton>

// Command button drawn filled with its colour; the caption wraps over several lines.
class FarbButton : public QPushButton {
    Q_OBJECT
public:
    FarbButton(const QString &text, const QColor &farbe, QWidget *parent = nullptr);
    QColor farbe() const { return m_farbe; }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QColor m_farbe;
};
