#pragma once
#include <QColor>
#include <QWidget>
#include <array>

class QLabel;
class QScrollBar;

// The grid of problem groups on the diagnosis form: row 0 holds the main diagnosis, rows
// 1 to 30 the other present groups in group order. Every cell is a label; the grid scrolls
// inside a clipping frame by its own scroll bar. The selection exists only as the colour
// of a row. The table shows data and never changes the record.
class Problembereichstabelle : public QWidget {
    Q_OBJECT
public:
    static constexpr int ZEILEN = 31;
    static constexpr int SPALTEN = 8;
    static inline const QColor FARBE_ZEILE0{0x63, 0x63, 0xCC};
    static inline const QColor FARBE_ZEILE{0x13, 0x0F, 0x48};
    static inline const QColor FARBE_MARKIERT{0x33, 0x99, 0x33};

    // Placed on the form at its fixed place; the column headings and the section title go
    // onto the form above the grid, where they do not scroll.
    explicit Problembereichstabelle(QWidget *form);

    // Once per opening of the form: fixed range and steps, back to the top.
    void richteScrollLeisteEin();
    // Fills all rows from a dsDiag slice and clears the selection; the scroll position stays.
    void zeigeDiagnosen(const QString &dsDiag);
    // Row text: fields as getFeld reads them, the first eight go into the cells.
    void setzeZeile(int zeile, const QString &text);
    // The eight cell texts, each followed by the separator.
    QString holeZeile(int zeile) const;
    // Selects the row unless all its cells are empty.
    void markiereZeile(int zeile);
    // Resets every row's colour, then colours the given row (-1: none) as selected.
    void faerbeZeilen(int zeile);
    // The first row in the selection colour, or -1.
    int getMarkierteZeile() const;

    QLabel *zelle(int zeile, int spalte) const { return m_zellen[zeile][spalte]; }
    QScrollBar *scrollLeiste() const { return VScroll1; }

signals:
    // A double click on a row (after marking it): the form edits the selected row.
    void bearbeiteZeile(int zeile);

protected:
    bool eventFilter(QObject *obj, QEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;

private:
    void setzeFarbe(int zeile, const QColor &farbe);

    QWidget *frameHinten;
    QWidget *frameVorne;
    QScrollBar *VScroll1;
    std::array<std::array<QLabel *, SPALTEN>, ZEILEN> m_zellen{};
};
