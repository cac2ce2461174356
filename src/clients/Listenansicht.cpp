/*
 * Holds list rows as raw record lines and shows them in a read-only table. Listenzeilen packs the
 * lines into one buffer with an end offset per line. Listenmodell cuts a column's field out of a
 * line and decodes it only when a cell is asked for. After sortiereEinmal, m_ordnung maps each
 * shown row to its stored line, and setzeZeilen drops that order again. Listenansicht is the view
 * over the model: single full-row selection that cannot be cleared, an optional arrows-only
 * keyboard, and a focus frame when the list is empty.
 */
#include "Listenansicht.h"

#include <QCollator>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "core/Rohfeld.h"
#include "core/Win1252.h"
#include "widgets/Twips.h"

void Listenzeilen::fuegeHinzu(QByteArrayView zeile, int felder)
{
    // If the line has at least felder fields, the line is kept up to the last byte of field
    // felder, so "a·b·c" with felder 2 keeps "a·b". A shorter line is kept whole.
    const auto letztes = rohFeld(zeile, felder);
    m_text.append(letztes ? zeile.first(letztes->data() + letztes->size() - zeile.data()) : zeile);
    m_enden.append(m_text.size());
}

QByteArrayView Listenzeilen::zeile(qsizetype i) const
{
    // Line i spans from the previous end to its own. Lines "ab" and "cde" give m_text "abcde" and
    // m_enden [2, 5], so zeile(1) slices 2..5, which is "cde".
    const qsizetype anfang = i > 0 ? m_enden[i - 1] : 0;
    return QByteArrayView(m_text).sliced(anfang, m_enden[i] - anfang);
}

Listenmodell::Listenmodell(QList<Spalte> spalten, QObject *eltern)
    : QAbstractTableModel(eltern), m_spalten(std::move(spalten))
{
}

void Listenmodell::setzeZeilen(Listenzeilen zeilen)
{
    // m_ordnung is cleared inside the reset because its indexes belong to the old lines and could
    // point past the new ones.
    beginResetModel();
    m_zeilen = std::move(zeilen);
    m_ordnung.clear();
    endResetModel();
}

QByteArrayView Listenmodell::zeile(int zeile) const
{
    return m_zeilen.zeile(gespeichert(zeile));
}

QString Listenmodell::text(int zeile, int spalte) const
{
    const Spalte &s = m_spalten[spalte];
    // A line without the field gives an empty text, and that empty text still passes through
    // format.
    const auto feld = rohFeld(this->zeile(zeile), s.feld);
    const QString t = feld ? win1252::dekodiere(*feld) : QString();
    return s.format ? s.format(t) : t;
}

void Listenmodell::sortiereEinmal(int spalte)
{
    // Built once for every model: German collation, case ignored.
    static const QCollator vergleich = [] {
        QCollator c(QLocale(QLocale::German, QLocale::Germany));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    const int n = rowCount();
    // Texts by line, compared once each pair the sort asks for.
    QStringList texte(m_zeilen.anzahl());
    for (int z = 0; z < n; ++z)
        texte[gespeichert(z)] = text(z, spalte);
    // Starts from the current order, so the stable sort leaves ties in the order the previous sort
    // gave them.
    QList<qsizetype> neu(n);
    for (int z = 0; z < n; ++z)
        neu[z] = gespeichert(z);
    std::stable_sort(neu.begin(), neu.end(),
                     [&](qsizetype a, qsizetype b) { return vergleich.compare(texte[a], texte[b]) < 0; });

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QList<int> zeileVon(m_zeilen.anzahl()); // line -> row as shown after the sort
    for (int z = 0; z < n; ++z)
        zeileVon[neu[z]] = z;
    const QModelIndexList alt = persistentIndexList();
    QModelIndexList verschoben;
    verschoben.reserve(alt.size());
    for (const QModelIndex &i : alt)
        verschoben.append(index(zeileVon[gespeichert(i.row())], i.column()));
    m_ordnung = std::move(neu);
    changePersistentIndexList(alt, verschoben);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int Listenmodell::rowCount(const QModelIndex &eltern) const
{
    return eltern.isValid() ? 0 : int(m_zeilen.anzahl());
}

int Listenmodell::columnCount(const QModelIndex &eltern) const
{
    return eltern.isValid() ? 0 : int(m_spalten.size());
}

QVariant Listenmodell::data(const QModelIndex &index, int rolle) const
{
    // Every other role gets no value, so the view falls back to its own defaults.
    if (!index.isValid() || (rolle != Qt::DisplayRole && rolle != Qt::EditRole))
        return {};
    return text(index.row(), index.column());
}

QVariant Listenmodell::headerData(int abschnitt, Qt::Orientation richtung, int rolle) const
{
    if (richtung == Qt::Horizontal && rolle == Qt::DisplayRole && abschnitt >= 0 && abschnitt < m_spalten.size())
        return m_spalten[abschnitt].kopf;
    return QAbstractTableModel::headerData(abschnitt, richtung, rolle);
}

Qt::ItemFlags Listenmodell::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

namespace {
QList<Listenmodell::Spalte> modellspalten(const QList<Listenansicht::Spalte> &spalten)
{
    QList<Listenmodell::Spalte> s;
    // A feld of 0 or less means the column's own position plus one, so the third column then shows
    // field 3.
    for (int i = 0; i < spalten.size(); ++i)
        s.append({spalten[i].kopf, spalten[i].feld > 0 ? spalten[i].feld : i + 1, spalten[i].format});
    return s;
}
} // namespace

Listenansicht::Listenansicht(QWidget *eltern, const QString &name, const QRect &geo,
                             const QList<Spalte> &spalten)
    : QTreeView(eltern), m_modell(new Listenmodell(modellspalten(spalten), this))
{
    setObjectName(name);
    setGeometry(geo);
    setModel(m_modell);
    setRootIsDecorated(false);
    // Uniform row heights let the view skip measuring every row of a long list.
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows change order only through sortiereEinmal.
    setSortingEnabled(false);

    QHeaderView *kopf = header();
    kopf->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    kopf->setSectionsMovable(false);
    kopf->setStretchLastSection(false);
    kopf->setSectionsClickable(false);
    // A minimum of 1 keeps very narrow widths from being widened by the header.
    kopf->setMinimumSectionSize(1);
    for (int i = 0; i < spalten.size(); ++i) {
        if (spalten[i].breite <= 0)
            setColumnHidden(i, true);
        else
            setColumnWidth(i, px(spalten[i].breite));
    }
    // A sort carries the selected row elsewhere in a long list: the view goes with it.
    connect(m_modell, &QAbstractItemModel::layoutChanged, this,
            [this](const QList<QPersistentModelIndex> &, QAbstractItemModel::LayoutChangeHint art) {
                // This runs only after a vertical sort, and only while one row is selected.
                if (const int zeile = ausgewaehlt(); art == QAbstractItemModel::VerticalSortHint && zeile >= 0)
                    scrollTo(m_modell->index(zeile, 0));
            });
}

int Listenansicht::ausgewaehlt() const
{
    const QModelIndexList zeilen = selectionModel()->selectedRows();
    // None, or more than one selected row, gives -1.
    return zeilen.size() == 1 ? zeilen.first().row() : -1;
}

void Listenansicht::waehle(int zeile)
{
    selectionModel()->setCurrentIndex(m_modell->index(zeile, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QItemSelectionModel::SelectionFlags Listenansicht::selectionCommand(const QModelIndex &index,
                                                                    const QEvent *event) const
{
    // A click beside the rows or a Ctrl+click on the selected row would leave no row
    // selected, and the commands need one.
    if (!index.isValid())
        return QItemSelectionModel::NoUpdate;
    const QItemSelectionModel::SelectionFlags befehl = QTreeView::selectionCommand(index, event);
    // Ctrl+click on the selected row asks for a deselect; NoUpdate keeps that row selected.
    if (befehl & QItemSelectionModel::Deselect)
        return QItemSelectionModel::NoUpdate;
    return befehl;
}

void Listenansicht::mouseDoubleClickEvent(QMouseEvent *e)
{
    QTreeView::mouseDoubleClickEvent(e);
    // This runs after the base handling, only for the left button, only in a non-empty list, and
    // only if a callback is set.
    if (e->button() == Qt::LeftButton && anzahl() > 0 && beiDoppelklick)
        beiDoppelklick();
}

void Listenansicht::keyPressEvent(QKeyEvent *e)
{
    if (nurPfeiltasten && e->key() != Qt::Key_Up && e->key() != Qt::Key_Down) {
        // The other keys are accepted here, so they are not passed on to the parent widget.
        e->accept();
        return;
    }
    QTreeView::keyPressEvent(e);
}

// A list with rows shows the focus on its current row; an empty one would not show it at all.
void Listenansicht::paintEvent(QPaintEvent *e)
{
    QTreeView::paintEvent(e);
    if (!hasFocus() || anzahl() > 0)
        return;
    QPainter p(viewport());
    QPen punkte(palette().color(QPalette::Text));
    punkte.setDashPattern({1, 1});
    p.setPen(punkte);
    // A dotted frame drawn 1 px inside the viewport's edges.
    p.drawRect(viewport()->rect().adjusted(1, 1, -2, -2));
}

void Listenansicht::focusInEvent(QFocusEvent *e)
{
    QTreeView::focusInEvent(e);
    // Repaints the viewport so that an empty list's focus frame appears with the focus;
    // focusOutEvent does the same to remove it.
    viewport()->update();
}

void Listenansicht::focusOutEvent(QFocusEvent *e)
{
    QTreeView::focusOutEvent(e);
    viewport()->update();
}
