#pragma once
#include <QList>
#include <QString>
#include <functional>

#include "core/Optionslisten.h"

class QComboBox;
class QWidget;

// Kinds of controls that show one value of a slice.
enum class Steuerart {
    Liste,  // drop-down list: only its entries (and a stored text that is none, kept as is)
    Anzahl, // editable count box
    JaNein, // jovCtlJaNein
    Eigen,  // a frame for controls of the form's own; its value is the text of its property "wert"
};

// One row of a form's table: which value of the slice a control shows and where it sits.
// The positions of a table run from 1 without gaps.
struct Steuerzeile {
    int position;      // value of the slice, from 1
    QString name;      // control name; array members as "jovJaNeinKosten(1)"
    Steuerart art;
    Liste liste;       // Liste::Keine for a yes/no control
    double left, top, breite, hoehe; // twips
};

// Creates the controls of a table on a form, fills their lists, loads a slice into them
// and collects it back. The form's own rules hang on the hooks.
class Formbinder {
public:
    Formbinder(QWidget *form, QList<Steuerzeile> tabelle);

    const QList<Steuerzeile> &tabelle() const { return m_tabelle; }
    // In table order.
    const QList<QWidget *> &steuerelemente() const { return m_steuerelemente; }
    QWidget *steuerelement(const QString &name) const;
    QComboBox *combo(const QString &name) const;

    // Every list emptied and filled with its entries at its default; every yes/no
    // control as it was created.
    void fuelleListen();
    // Sets each control to its value of the slice. A list shows a text that is not one of
    // its entries as an extra entry, so that it is written back unchanged; a yes/no control
    // keeps a text it cannot show until its value changes.
    void ladeDaten(const QString &scheibe);
    // The slice: each control's value followed by the separator, in slice order.
    QString holeDaten();

    // The three-valued answer lists are read whatever their letter case, as a yes/no control
    // always reads: "Nein" shows "nein". Such a stored text goes back as it was stored while
    // its list keeps the answer that reading gave it.
    bool isJaNeinInJederSchreibung = false;

    // vorLaden returns whether the slice is loaded at all; nachLaden runs either way.
    std::function<bool()> vorLaden;
    std::function<void()> nachLaden;
    std::function<void()> vorHolen;

    static QString wert(const QWidget *steuerelement);

private:
    // The value a control gives to the slice.
    QString wertFuerScheibe(qsizetype i) const;

    QList<Steuerzeile> m_tabelle;
    QList<QWidget *> m_steuerelemente;
    // Per list: the stored text read as an answer in another letter case, and that answer;
    // both empty when the stored text was taken as it is.
    struct Gelesen {
        QString gespeichert, gezeigt;
    };
    QList<Gelesen> m_gelesen;
};
