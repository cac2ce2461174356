#pragma once
#include <QTreeWidget>
#include <QVarLengthArray>
#include <functional>

// List view in report mode: one header row, left-aligned columns whose widths are given in
// twips (a width of 0 hides a column), full-row single selection. Once a row is selected,
// the user can move the selection but not clear it.
class Listenansicht : public QTreeWidget {
public:
    struct Spalte {
        QString kopf;
        double breite; // twips
    };

    Listenansicht(QWidget *eltern, const QString &name, const QRect &geo,
                  const QList<Spalte> &spalten);

    // Runs on a double click anywhere in the rows' area.
    std::function<void()> beiDoppelklick;
    // Only the Up and Down arrows reach the list; every other key is discarded.
    bool nurPfeiltasten = false;

    // Sorts the rows once, in ascending text order of the column; sorting stays off.
    void sortiereEinmal(int spalte);

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event) const override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
};

// A row whose columns compare as text regardless of case, as the legacy list views did.
// Its texts are spans of one string: a list of thousands of rows costs one string a row,
// not one a cell.
class Listenzeile : public QTreeWidgetItem {
public:
    struct Spanne {
        qsizetype anfang, laenge;
    };
    using Spannen = QVarLengthArray<Spanne, 8>;

    explicit Listenzeile(const QStringList &texte);
    // Column i shows text.sliced(spalten[i].anfang, spalten[i].laenge).
    Listenzeile(const QString &text, const Spannen &spalten);

    QVariant data(int spalte, int rolle) const override;
    void setData(int spalte, int rolle, const QVariant &wert) override;
    bool operator<(const QTreeWidgetItem &andere) const override;

private:
    bool istText(int spalte, int rolle) const;
    void setzeTexte(const QStringList &texte);

    QString m_text;
    Spannen m_spalten;
};
