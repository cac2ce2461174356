#pragma once
#include <QAbstractTableModel>
#include <QByteArray>
#include <QList>
#include <QTreeView>
#include <functional>

// The rows of a list as the record lines they come from, as read (Windows-1252, fields
// split at the separator byte), each cut after the last field the list shows, all in one
// block: a list of thousands of rows costs two allocations, and a row's texts are decoded
// only when it is painted.
class Listenzeilen {
public:
    // The first felder fields of zeile.
    void fuegeHinzu(QByteArrayView zeile, int felder);
    qsizetype anzahl() const { return m_enden.size(); }
    QByteArrayView zeile(qsizetype i) const;
    void reserviere(qsizetype zeilen) { m_enden.reserve(zeilen); }

private:
    QByteArray m_text;
    QList<qsizetype> m_enden;
};

// A list over Listenzeilen: each column shows one field of its line (feld, from 1), missing
// fields empty, passed through format when it has one. Rows keep the order of their lines
// until sortiereEinmal().
class Listenmodell : public QAbstractTableModel {
public:
    struct Spalte {
        QString kopf;
        int feld;
        std::function<QString(const QString &)> format = {};
    };

    Listenmodell(QList<Spalte> spalten, QObject *eltern);

    // Shows these rows in their order; the selection goes.
    void setzeZeilen(Listenzeilen zeilen);
    // The line that row zeile (as shown) comes from.
    QByteArrayView zeile(int zeile) const;
    QString text(int zeile, int spalte) const;
    // Sorts the rows once, stably, in ascending text order of the column, letter case aside,
    // as the list views of the legacy program did. Selected and current rows stay so, and a
    // Listenansicht keeps its selected row in view.
    void sortiereEinmal(int spalte);

    int rowCount(const QModelIndex &eltern = {}) const override;
    int columnCount(const QModelIndex &eltern = {}) const override;
    QVariant data(const QModelIndex &index, int rolle) const override;
    QVariant headerData(int abschnitt, Qt::Orientation richtung, int rolle) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    qsizetype gespeichert(int zeile) const { return m_ordnung.isEmpty() ? zeile : m_ordnung[zeile]; }

    QList<Spalte> m_spalten;
    Listenzeilen m_zeilen;
    QList<qsizetype> m_ordnung; // row as shown -> line; empty: file order
};

// List view in report mode over a Listenmodell: one header row, left-aligned columns whose
// widths are given in twips (a width of 0 hides a column), full-row single selection. Once a
// row is selected, the user can move the selection but not clear it.
class Listenansicht : public QTreeView {
public:
    struct Spalte {
        QString kopf;
        double breite; // twips
        int feld = 0;  // the field of the line it shows, from 1; 0: its own number
        std::function<QString(const QString &)> format = {};
    };

    Listenansicht(QWidget *eltern, const QString &name, const QRect &geo, const QList<Spalte> &spalten);

    Listenmodell *modell() const { return m_modell; }
    int anzahl() const { return m_modell->rowCount(); }
    // The selected row; -1 without one.
    int ausgewaehlt() const;
    // Selects the row and makes it the current one.
    void waehle(int zeile);

    // Runs on a double click anywhere in the rows' area.
    std::function<void()> beiDoppelklick;
    // Only the Up and Down arrows reach the list; every other key is discarded.
    bool nurPfeiltasten = false;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event) const override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    Listenmodell *m_modell;
};
