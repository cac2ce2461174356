#pragma once
#include <QTreeWidget>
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
class Listenzeile : public QTreeWidgetItem {
public:
    explicit Listenzeile(const QStringList &texte) : QTreeWidgetItem(texte) {}
    bool operator<(const QTreeWidgetItem &andere) const override;
};
