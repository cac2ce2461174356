/*
 * Builds and drives the grid of problem areas. The constructor puts the headings on the form, a
 * back frame that clips, a taller front frame holding 31 rows of eight labels, and a scroll bar
 * that shifts the front frame. zeigeDiagnosen turns a diagnosis record into row texts through
 * setzeZeile. The selection is only a row colour: faerbeZeilen sets it and getMarkierteZeile reads
 * it back. Mouse clicks reach the table through an event filter on every cell, which marks rows
 * and signals double clicks.
 */
#include "Problembereichstabelle.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include "core/DiagDatFelder.h"
#include "core/Zeichen.h"
#include "core/moFelder.h"
#include "core/moMain.h"
#include "widgets/Formelemente.h"
#include "widgets/Twips.h"

namespace {
// The grid's place on the form (twips); everything inside is relative to it.
constexpr double LINKS = 240, OBEN = 2880;
// The back frame shows 4320 twips of the 19500-twip-high front frame; the difference is the scroll
// range set in richteScrollLeisteEin.
constexpr double HINTEN_BREITE = 12255, HINTEN_HOEHE = 4320;
constexpr double VORNE_HOEHE = 19500;
constexpr double ZELLE_HOEHE = 495;

struct Spalte { const char *name; double links; double breite; };
constexpr Spalte spalten[Problembereichstabelle::SPALTEN] = {
    {"lblProblem", 120, 3735},          {"lblKonsumart", 3960, 2655},
    {"lblKonsumtageBeg", 6720, 615},    {"lblKonsumtageEnd", 7440, 615},
    {"lblICDxxx4", 8400, 615},          {"lblAlterStörungsbeginn", 9360, 615},
    {"lblRiskanterKonsum", 10320, 615}, {"lblAlterErstkonsum", 11280, 615},
};

// Row 0 starts at 360 and row z at 720 + 600*z. Row 1 is at 1320 and row 30 at 18720; its 495-twip
// cell ends at 19215, inside the front frame's height.
double zeilenOben(int zeile) { return zeile == 0 ? 360 : 720 + 600 * zeile; }

// Qt paints a widget's Window colour only with autoFillBackground on, so a background colour
// switches it on; a text colour needs no fill.
void faerbe(QWidget *w, QPalette::ColorRole rolle, const QColor &farbe)
{
    QPalette p = w->palette();
    p.setColor(rolle, farbe);
    w->setPalette(p);
    if (rolle == QPalette::Window)
        w->setAutoFillBackground(true);
}

// A heading above the grid: wrapped within the given width, or on one line when 0.
QLabel *ueberschrift(QWidget *form, const char *text, double links, double oben, double breite,
                     const QColor &farbe)
{
    // Created with height 0. The height is then set from the wrapped text, or by adjustSize for a
    // one-line heading.
    QLabel *l = neuesLabel(form, QString(), QString::fromUtf8(text), twipsRect(links, oben, breite, 0));
    faerbe(l, QPalette::WindowText, farbe);
    if (breite > 0) {
        l->resize(l->width(), l->heightForWidth(l->width()));
    } else {
        l->setWordWrap(false);
        l->adjustSize();
    }
    return l;
}
} // namespace

Problembereichstabelle::Problembereichstabelle(QWidget *form) : QWidget(form)
{
    setObjectName(QStringLiteral("Problembereichstabelle"));
    // The width is 12855 minus the left margin, so the table ends at 12855 twips on the form.
    setGeometry(twipsRect(LINKS, OBEN, 12855 - LINKS, 4335));

    const QColor kopf(0xE0, 0xE0, 0xE0);
    // The headings are children of the form, not of the table, so scrolling the front frame leaves
    // them where they are.
    ueberschrift(form, "ICD-10-Diagnosen", 480, 1680, 0, QColor(0x80, 0x80, 0xFF));
    ueberschrift(form, "Problem", 360, 2400, 0, kopf);
    ueberschrift(form, "Überwiegende Konsumart", 4200, 2400, 0, kopf);
    ueberschrift(form, "Anzahl Konsumtage", 6960, 1560, 0, kopf);
    ueberschrift(form, "letzte 30 Tage ...", 7080, 1800, 0, kopf);
    ueberschrift(form, "...vor BetrBeg", 6960, 2160, 720, kopf);
    ueberschrift(form, "...am BetrEnd", 7680, 2160, 720, kopf);
    ueberschrift(form, "ICD10 Stelle", 8640, 2040, 720, kopf);
    ueberschrift(form, "4 und 5", 8640, 2400, 720, kopf);
    ueberschrift(form, "Alter bei Störungs- beginn", 9480, 2040, 840, kopf);
    ueberschrift(form, "Riskanter Konsum", 10440, 2160, 840, kopf);
    ueberschrift(form, "Alter Erst- konsum", 11520, 2040, 840, kopf);

    // Children are clipped to their parent, so frameHinten is the visible window onto frameVorne.
    frameHinten = new QWidget(this);
    frameHinten->setObjectName(QStringLiteral("frameHinten"));
    frameHinten->setGeometry(twipsRect(0, 0, HINTEN_BREITE, HINTEN_HOEHE));
    faerbe(frameHinten, QPalette::Window, QColor(0xC0, 0xC0, 0xFF));

    frameVorne = new QWidget(frameHinten);
    frameVorne->setObjectName(QStringLiteral("frameVorne"));
    frameVorne->setGeometry(twipsRect(0, 0, HINTEN_BREITE, VORNE_HOEHE));
    faerbe(frameVorne, QPalette::Window, QColor(0x00, 0x00, 0x80));

    const QColor weiss(0xFF, 0xFF, 0xFF);
    for (auto [name, text, oben, linie] : {std::tuple{"lblHauptdiagnose", "Hauptdiagnose", 120, 1320},
                                           std::tuple{"lblDiagnosen", "Diagnosen", 1080, 960}}) {
        QLabel *l = neuesLabel(frameVorne, QString::fromLatin1(name), QString::fromLatin1(text),
                               twipsRect(120, oben, 0, 0));
        l->setWordWrap(false);
        l->adjustSize();
        faerbe(l, QPalette::WindowText, weiss);
        neueLinie(frameVorne, QString(), linie, 11880, oben + 120, weiss);
    }

    for (int z = 0; z < ZEILEN; ++z)
        for (int s = 0; s < SPALTEN; ++s) {
            // Cells are named like "lblProblem(0)" for row 0, column 0.
            const QString name = QString::fromUtf8(spalten[s].name) + QStringLiteral("(%1)").arg(z);
            QLabel *l = neuesLabel(frameVorne, name, QString(),
                                   twipsRect(spalten[s].links, zeilenOben(z), spalten[s].breite, ZELLE_HOEHE));
            faerbe(l, QPalette::WindowText, weiss);
            // The row number travels on the cell as the property "zeile". eventFilter reads it
            // back and ignores objects that lack it.
            l->setProperty("zeile", z);
            l->installEventFilter(this);
            m_zellen[z][s] = l;
        }
    // Rows get their base colours before any data is shown, with no row selected.
    faerbeZeilen(-1);

    VScroll1 = new QScrollBar(Qt::Vertical, this);
    VScroll1->setObjectName(QStringLiteral("VScroll1"));
    // The bar sits at the table's right edge and spans its full 4335-twip height. Its value is in
    // twips, and px converts it when the front frame is moved.
    VScroll1->setGeometry(twipsRect(12600 - LINKS, 0, 255, 4335));
    // Dragging the thumb moves the grid too (tracking).
    connect(VScroll1, &QScrollBar::valueChanged, this,
            [this](int wert) { frameVorne->move(0, -px(wert)); });
    richteScrollLeisteEin();
}

void Problembereichstabelle::richteScrollLeisteEin()
{
    VScroll1->setMinimum(0);
    // Range in twips: 0 to 19500 - 4320 + 1 = 15181. A page step is 19500*7/30 = 4550 and a single
    // step is 650.
    VScroll1->setMaximum(int(VORNE_HOEHE - HINTEN_HOEHE) + 1);
    VScroll1->setPageStep(int(VORNE_HOEHE) * 7 / 30);
    VScroll1->setSingleStep(int(VORNE_HOEHE) / 30);
    VScroll1->setValue(0);
}

void Problembereichstabelle::zeigeDiagnosen(const QString &dsDiag)
{
    // Column 0 gets the group's name, and columns 1 to 7 the first seven fields of its group
    // slice.
    const auto zeilenText = [&dsDiag](int g) {
        return problemgruppe(g).name() + TRENNER + getGruppe(dsDiag, g);
    };
    qint32 bitFeld = getBitFeld(dsDiag); // a local copy: the table never writes the record
    const int hd = getHDGruppenNr(dsDiag);
    // Row 0 stays empty when the record names no main-diagnosis group (hd below 1).
    setzeZeile(0, hd < 1 ? QString() : zeilenText(hd));
    int zeile = 0;
    // A group counts as present when its bit is set or it holds data. The main group is skipped
    // because row 0 already shows it; the others fill rows 1, 2, ... in group order.
    for (int g = 1; g <= ANZ_DIAGGRUPPEN; ++g) {
        if (hatGruppeDaten(dsDiag, g))
            bitFeld = setzeBit(bitFeld, g);
        if (istBitGesetzt(bitFeld, g) && g != hd)
            setzeZeile(++zeile, zeilenText(g));
    }
    // Every row after the last filled one is cleared, so rows from an earlier record do not
    // linger.
    while (++zeile < ZEILEN)
        setzeZeile(zeile, QString());
    faerbeZeilen(-1);
}

void Problembereichstabelle::setzeZeile(int zeile, const QString &text)
{
    // getFeld counts from 1, so cell s takes field s+1.
    for (int s = 0; s < SPALTEN; ++s)
        m_zellen[zeile][s]->setText(getFeld(text, s + 1));
}

QString Problembereichstabelle::holeZeile(int zeile) const
{
    QString text;
    // For cells A to H the result is A, separator, B, separator, ... H, separator: eight
    // separators.
    for (const QLabel *l : m_zellen[zeile])
        text += l->text() + TRENNER;
    return text;
}

void Problembereichstabelle::markiereZeile(int zeile)
{
    // A row whose cells are all empty cannot be selected, so getMarkierteZeile keeps returning -1
    // for it.
    for (const QLabel *l : m_zellen[zeile])
        if (!l->text().isEmpty()) {
            faerbeZeilen(zeile);
            return;
        }
}

void Problembereichstabelle::faerbeZeilen(int zeile)
{
    for (int z = 0; z < ZEILEN; ++z)
        setzeFarbe(z, z == 0 ? FARBE_ZEILE0 : FARBE_ZEILE);
    if (zeile >= 0 && zeile < ZEILEN)
        setzeFarbe(zeile, FARBE_MARKIERT);
}

int Problembereichstabelle::getMarkierteZeile() const
{
    // Reads the selection back from the Window colour of column 0, the only place it is kept.
    for (int z = 0; z < ZEILEN; ++z)
        if (m_zellen[z][0]->palette().color(QPalette::Window) == FARBE_MARKIERT)
            return z;
    return -1;
}

void Problembereichstabelle::setzeFarbe(int zeile, const QColor &farbe)
{
    for (QLabel *l : m_zellen[zeile])
        faerbe(l, QPalette::Window, farbe);
}

bool Problembereichstabelle::eventFilter(QObject *obj, QEvent *e)
{
    const bool klick = e->type() == QEvent::MouseButtonRelease;
    const bool doppelklick = e->type() == QEvent::MouseButtonDblClick;
    const QVariant zeile = obj->property("zeile");
    // Only releases and double clicks on objects that carry "zeile" are handled; every other event
    // passes on unchanged.
    if ((!klick && !doppelklick) || !zeile.isValid())
        return false;
    const auto *maus = static_cast<QMouseEvent *>(e);
    // A click ends with the release of the left button over the cell it began in.
    if (maus->button() != Qt::LeftButton
        || (klick && !static_cast<QWidget *>(obj)->rect().contains(maus->position().toPoint())))
        return false;
    // Both a click and a double click mark the row first, so the receiver of bearbeiteZeile finds
    // it selected.
    markiereZeile(zeile.toInt());
    if (doppelklick)
        emit bearbeiteZeile(zeile.toInt());
    // Returning true consumes the event at the cell.
    return true;
}

void Problembereichstabelle::wheelEvent(QWheelEvent *e)
{
    // The wheel over the rows (which pass it on) turns the grid as over its scroll bar.
    QCoreApplication::sendEvent(VScroll1, e);
}
