#include "Listenansicht.h"

#include <QCollator>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "widgets/Twips.h"

Listenansicht::Listenansicht(QWidget *eltern, const QString &name, const QRect &geo,
                             const QList<Spalte> &spalten)
    : QTreeWidget(eltern)
{
    setObjectName(name);
    setGeometry(geo);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);

    QStringList koepfe;
    for (const Spalte &s : spalten)
        koepfe.append(s.kopf);
    setColumnCount(int(spalten.size()));
    setHeaderLabels(koepfe);
    QHeaderView *kopf = header();
    kopf->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    kopf->setSectionsMovable(false);
    kopf->setStretchLastSection(false);
    kopf->setSectionsClickable(false);
    kopf->setMinimumSectionSize(1);
    for (int i = 0; i < spalten.size(); ++i) {
        if (spalten[i].breite <= 0)
            setColumnHidden(i, true);
        else
            setColumnWidth(i, px(spalten[i].breite));
    }
}

void Listenansicht::sortiereEinmal(int spalte)
{
    sortItems(spalte, Qt::AscendingOrder);
}

QItemSelectionModel::SelectionFlags Listenansicht::selectionCommand(const QModelIndex &index,
                                                                    const QEvent *event) const
{
    // A click beside the rows or a Ctrl+click on the selected row would leave no row
    // selected, and the commands need one.
    if (!index.isValid())
        return QItemSelectionModel::NoUpdate;
    const QItemSelectionModel::SelectionFlags befehl = QTreeWidget::selectionCommand(index, event);
    if (befehl & QItemSelectionModel::Deselect)
        return QItemSelectionModel::NoUpdate;
    return befehl;
}

void Listenansicht::mouseDoubleClickEvent(QMouseEvent *e)
{
    QTreeWidget::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton && topLevelItemCount() > 0 && beiDoppelklick)
        beiDoppelklick();
}

void Listenansicht::keyPressEvent(QKeyEvent *e)
{
    if (nurPfeiltasten && e->key() != Qt::Key_Up && e->key() != Qt::Key_Down) {
        e->accept();
        return;
    }
    QTreeWidget::keyPressEvent(e);
}

// A list with rows shows the focus on its current row; an empty one would not show it at all.
void Listenansicht::paintEvent(QPaintEvent *e)
{
    QTreeWidget::paintEvent(e);
    if (!hasFocus() || topLevelItemCount() > 0)
        return;
    QPainter p(viewport());
    QPen punkte(palette().color(QPalette::Text));
    punkte.setDashPattern({1, 1});
    p.setPen(punkte);
    p.drawRect(viewport()->rect().adjusted(1, 1, -2, -2));
}

void Listenansicht::focusInEvent(QFocusEvent *e)
{
    QTreeWidget::focusInEvent(e);
    viewport()->update();
}

void Listenansicht::focusOutEvent(QFocusEvent *e)
{
    QTreeWidget::focusOutEvent(e);
    viewport()->update();
}

Listenzeile::Listenzeile(const QStringList &texte)
{
    setzeTexte(texte);
}

Listenzeile::Listenzeile(const QString &text, const Spannen &spalten) : m_text(text), m_spalten(spalten) {}

bool Listenzeile::istText(int spalte, int rolle) const
{
    return (rolle == Qt::DisplayRole || rolle == Qt::EditRole) && spalte >= 0 && spalte < m_spalten.size();
}

QVariant Listenzeile::data(int spalte, int rolle) const
{
    if (!istText(spalte, rolle))
        return QTreeWidgetItem::data(spalte, rolle);
    const Spanne &s = m_spalten[spalte];
    return m_text.sliced(s.anfang, s.laenge);
}

void Listenzeile::setData(int spalte, int rolle, const QVariant &wert)
{
    if (!istText(spalte, rolle))
        return QTreeWidgetItem::setData(spalte, rolle, wert);
    QStringList texte;
    for (int i = 0; i < m_spalten.size(); ++i)
        texte.append(i == spalte ? wert.toString() : text(i));
    setzeTexte(texte);
    emitDataChanged();
}

void Listenzeile::setzeTexte(const QStringList &texte)
{
    m_text.clear();
    m_spalten.clear();
    for (const QString &t : texte) {
        m_spalten.append({m_text.size(), t.size()});
        m_text += t;
    }
}

bool Listenzeile::operator<(const QTreeWidgetItem &andere) const
{
    static const QCollator vergleich = [] {
        QCollator c(QLocale(QLocale::German, QLocale::Germany));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    const int spalte = treeWidget() ? treeWidget()->sortColumn() : 0;
    return vergleich.compare(text(spalte), andere.text(spalte)) < 0;
}
