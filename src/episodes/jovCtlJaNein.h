#pragma once
#include <QString>
#include <QWidget>

class QLabel;

// Three-valued answer "k.A.", "ja", "nein" shown as coloured text; a click or the arrow
// keys cycle it. Forms reach the value only through Caption and follow it by change().
class jovCtlJaNein : public QWidget {
    Q_OBJECT
public:
    explicit jovCtlJaNein(QWidget *parent = nullptr);

    QString Caption() const;
    // "ja", "nein" and "k.A." are taken as they are; any other text becomes "k.A.".
    void setCaption(const QString &wert);
    // Back to the state of a new control ("k.A." in its first colour), without change().
    void setzeZurueck();

    // Shows a stored value: "k.A.", "ja" and "nein" in any letter case, any other text
    // ("ja " with its blank included) as "k.A."; raises change() as setCaption does.
    void ladeWert(const QString &gespeichert);
    // The value for the record: the stored text until the value changes (a text the control
    // cannot show is never lost to an untouched control), then the caption. An empty stored
    // text gives the caption.
    QString holeWert() const;

    static const QColor &farbeNeu(); // "k.A." of a control whose value never changed

signals:
    void change();

protected:
    bool eventFilter(QObject *obj, QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    void setzeWert(int index);
    void setzeFarbe();
    void setzeHintergrund(const QColor &farbe);
    int index() const;

    QLabel *lblOne;
    QString m_gespeichert; // what ladeWert was given, until the value changes
};
