#pragma once
#include <QPlainTextEdit>
#include <QString>

class QLineEdit;

// Text boxes take only characters that Windows-1252 can store, so that nothing typed or
// pasted makes a record unwritable. Text the program puts into a box is left as it is.

// Single-line boxes: a line break or other control character becomes a blank; a character
// without a Windows-1252 byte is dropped.
QString nurWin1252Einzeilig(const QString &text);
// Multi-line boxes: line breaks stay; a character without a Windows-1252 byte is dropped.
QString nurWin1252Mehrzeilig(const QString &text);

// Filters every edit of the user (typing, pasting, dropping) with nurWin1252Einzeilig.
void begrenzeAufWin1252(QLineEdit *box);

// Multi-line text box that filters typed, pasted and dropped text with
// nurWin1252Mehrzeilig. Tab moves the focus, as in the other boxes.
class Mehrzeilenfeld : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit Mehrzeilenfeld(QWidget *parent = nullptr);
    // The text with each line break as "\n" (also one typed with Shift+Enter).
    QString text() const;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;
    void insertFromMimeData(const QMimeData *source) override;
};
