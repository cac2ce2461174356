#include "Meldungsfenster.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

#include "Eingabesperre.h"
#include "Form.h"
#include "core/Meldung.h"
#include "Rahmen.h"

namespace {
// Right after a box closes no window is active; the next box still belongs over the program.
QWidget *elternfenster()
{
    if (QWidget *w = QApplication::activeWindow())
        return w;
    Rahmen *r = rahmen();
    return r && r->widget()->isVisible() ? r->widget() : nullptr;
}

// The file dialog's dates as a German reader writes them; the file list asks the system's
// language for them, which need not be German.
class DeutscheDateien : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &index, int role) const override
    {
        auto *dateien = qobject_cast<QFileSystemModel *>(sourceModel());
        if (role == Qt::DisplayRole && index.column() == 3 && dateien)
            return QLocale(QLocale::German, QLocale::Germany)
                .toString(dateien->lastModified(mapToSource(index)), QLocale::ShortFormat);
        return QIdentityProxyModel::data(index, role);
    }
};

QMessageBox::Icon qtSymbol(Symbol s)
{
    switch (s) {
    case Symbol::Keins: return QMessageBox::NoIcon;
    case Symbol::Kritisch: return QMessageBox::Critical;
    case Symbol::Frage: return QMessageBox::Question;
    case Symbol::Ausruf: return QMessageBox::Warning;
    case Symbol::Information: return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

// A text taller than a third of the screen (the export's collected errors can run to
// hundreds of lines) scrolls inside the box, so the box and its buttons stay on screen.
void rolleLangenText(QMessageBox &box)
{
    auto *text = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    auto *raster = qobject_cast<QGridLayout *>(box.layout());
    const QScreen *schirm = box.screen();
    if (!text || !raster || !schirm)
        return;
    const QSize bedarf = text->sizeHint();
    const int hoehe = schirm->availableGeometry().height() / 3;
    if (bedarf.height() <= hoehe)
        return;
    auto *rolle = new QScrollArea;
    rolle->setObjectName(QStringLiteral("Meldungstext"));
    rolle->setFrameShape(QFrame::NoFrame);
    rolle->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rolle->setWidgetResizable(true);
    delete raster->replaceWidget(text, rolle);
    rolle->setWidget(text);
    rolle->setMinimumSize(qMin(bedarf.width(), schirm->availableGeometry().width() / 2)
                              + rolle->verticalScrollBar()->sizeHint().width()
                              + 2 * text->fontMetrics().averageCharWidth(),
                          hoehe);
}

// The window manager shortens a caption that is wider than the box: the box is made wide
// enough for its caption in a bold title font, with room for the title bar's buttons. The
// window manager's font is not known here and may be set at another resolution: the room
// is reckoned in a large one, with the caption's own padding beside the buttons.
void passeBreiteAnTitelAn(QMessageBox &box)
{
    auto *raster = qobject_cast<QGridLayout *>(box.layout());
    if (!raster)
        return;
    QFont titelschrift = box.font();
    titelschrift.setBold(true);
    titelschrift.setPointSizeF(qMax(titelschrift.pointSizeF(), 12.0));
    const QFontMetrics fm(titelschrift);
    const int knoepfe = 5 * (fm.height() + 8); // icon, minimise, maximise, close, padding
    const QMargins rand = raster->contentsMargins();
    const int breite = fm.horizontalAdvance(box.windowTitle()) + knoepfe - rand.left() - rand.right();
    raster->addItem(new QSpacerItem(breite, 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                    raster->rowCount(), 0, 1, raster->columnCount());
}

// Waits for the window system to uncover what lay under a box that has just closed.
class Aufdeckung : public QObject {
public:
    explicit Aufdeckung(QEventLoop *schleife) : m_schleife(schleife) {}
    bool eventFilter(QObject *obj, QEvent *e) override
    {
        if (e->type() == QEvent::Expose && obj->isWindowType() && static_cast<QWindow *>(obj)->isExposed())
            QMetaObject::invokeMethod(m_schleife, &QEventLoop::quit, Qt::QueuedConnection);
        return false;
    }

private:
    QEventLoop *m_schleife;
};

// Work that starts from a question runs without drawing anything until it ends: the windows
// under the box are drawn again first, so the box does not stay on show, seemingly usable.
void zeichneFensterNeu()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && !w->isMinimized())
            w->repaint();
    // A window manager that frames the box removes its frame later: what that uncovers
    // comes as an expose event. Input waits, as it would behind the box.
    QEventLoop schleife;
    Aufdeckung aufdeckung(&schleife);
    qApp->installEventFilter(&aufdeckung);
    QTimer::singleShot(200, &schleife, &QEventLoop::quit);
    schleife.exec(QEventLoop::ExcludeUserInputEvents);
}

Antwort zeigeEcht(const Meldung &m)
{
    QMessageBox box(elternfenster());
    box.setIcon(qtSymbol(m.symbol));
    QString text = m.text;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setText(text);
    box.setWindowTitle(m.titel ? *m.titel : QApplication::applicationName());
    QList<QPair<QPushButton *, Antwort>> knoepfe;
    auto neu = [&](const QString &beschriftung, QMessageBox::ButtonRole rolle, Antwort a) {
        knoepfe.append({box.addButton(beschriftung, rolle), a});
    };
    switch (m.knoepfe) {
    case Knoepfe::OK:
        neu(QStringLiteral("OK"), QMessageBox::AcceptRole, Antwort::OK);
        break;
    case Knoepfe::OKAbbrechen:
        neu(QStringLiteral("OK"), QMessageBox::AcceptRole, Antwort::OK);
        neu(QStringLiteral("Abbrechen"), QMessageBox::RejectRole, Antwort::Abbrechen);
        break;
    case Knoepfe::JaNein:
        neu(QStringLiteral("&Ja"), QMessageBox::YesRole, Antwort::Ja);
        neu(QStringLiteral("&Nein"), QMessageBox::NoRole, Antwort::Nein);
        break;
    }
    int standard = qBound(1, m.standardKnopf, int(knoepfe.size())) - 1;
    box.setDefaultButton(knoepfe[standard].first);
    // Esc answers as the window system's close would: Cancel or No where there is one.
    box.setEscapeButton(knoepfe.last().first);
    rolleLangenText(box);
    passeBreiteAnTitelAn(box);
    bleibtSichtbar(&box);
    // What was clicked or typed while a run held the window is no answer to this box.
    verwirfEingabenDesLaufs();
    box.exec();
    box.hide();
    zeichneFensterNeu();
    for (const auto &[knopf, antwort] : knoepfe)
        if (box.clickedButton() == knopf)
            return antwort;
    return knoepfe.last().second;
}
QString waehleDateiEcht(const QString &titel, const QString &startordner, const QString &filter)
{
    QFileDialog dialog(elternfenster(), titel, startordner, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Qt's own dialog, so that its columns can be sized: the name takes what the size,
    // type and date leave over.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.setProxyModel(new DeutscheDateien(&dialog));
    if (auto *liste = dialog.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        QHeaderView *kopf = liste->header();
        kopf->setStretchLastSection(false);
        kopf->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int spalte = 1; spalte < kopf->count(); ++spalte)
            kopf->setSectionResizeMode(spalte, QHeaderView::ResizeToContents);
    }
    const QRect schirm = (dialog.screen() ? dialog.screen() : QGuiApplication::primaryScreen())->availableGeometry();
    dialog.resize(qMin(760, schirm.width() * 9 / 10), qMin(480, schirm.height() * 9 / 10));
    bleibtSichtbar(&dialog);
    verwirfEingabenDesLaufs();
    const bool gewaehlt = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    dialog.hide();
    zeichneFensterNeu();
    if (!gewaehlt)
        return {};
    return dialog.selectedFiles().first();
}
} // namespace

void richteMeldungsfensterEin() { setzeMeldungsanzeige({zeigeEcht, waehleDateiEcht}); }
