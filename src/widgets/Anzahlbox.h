#pragma once
#include <QComboBox>

// Editable count box: a combo box whose list holds the allowed counts. Typing never puts a
// character into the box itself: every typed character (Backspace included) goes through
// vervollstaendigeCombo, which picks the first entry that begins with what was typed. The
// Delete key is discarded, Enter adds no entry, and there is no completer of Qt's own.
// Text that still reaches the box (pasting) is refused by pruefeCombo when the form checks it.
class Anzahlbox : public QComboBox {
    Q_OBJECT
public:
    explicit Anzahlbox(QWidget *parent = nullptr);

    // The entry with this text when there is one, otherwise the text as it is (a stored
    // value that is no entry stays visible until the user changes it).
    void setzeText(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    bool eventFilter(QObject *obj, QEvent *e) override;

private:
    // True when the key was handled here and must not reach the box.
    bool behandleTaste(QKeyEvent *e);
    void vervollstaendige(const QString &zeichen);
    bool m_klickWaehltAlles = false; // the click that gave the box the focus is not done yet
};
