#include "Platzierung.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>

#include "Form.h"
#include "Rahmen.h"
#include "Twips.h"
#include "core/moIni.h"

namespace {
// A title bar that lies on no available screen (a monitor since removed) would leave the
// window out of reach: such a window goes to the primary screen's top-left corner.
QPoint erreichbar(QPoint pos, int breitePx)
{
    const QRect titel(pos.x(), pos.y(), qMax(breitePx, 1), 20);
    const auto screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return pos;
    for (QScreen *s : screens)
        if (s->availableGeometry().intersects(titel))
            return pos;
    return QGuiApplication::primaryScreen()->availableGeometry().topLeft();
}

// Moves a window wholly into an area, as far as its size allows (a window larger than the
// area keeps its top-left corner in it).
QPoint ganzSichtbar(const QRect &aussen, const QRect &flaeche)
{
    return QPoint(qMax(flaeche.left(), qMin(aussen.left(), flaeche.right() + 1 - aussen.width())),
                  qMax(flaeche.top(), qMin(aussen.top(), flaeche.bottom() + 1 - aussen.height())));
}

// Where a window outside the frame (the frame itself, a modal dialog) comes wholly into view:
// in the available area of the screen that holds its title bar.
QPoint aufDemBildschirm(const QRect &gespeichert)
{
    const QRect aussen(erreichbar(gespeichert.topLeft(), gespeichert.width()), gespeichert.size());
    QScreen *schirm = QGuiApplication::primaryScreen();
    const QRect titel(aussen.topLeft(), QSize(aussen.width(), 20));
    for (QScreen *s : QGuiApplication::screens())
        if (s->availableGeometry().intersects(titel)) {
            schirm = s;
            break;
        }
    if (!schirm)
        return aussen.topLeft();
    return ganzSichtbar(aussen, schirm->availableGeometry());
}

double leseWert(Form *frm, const char *schluessel)
{
    return iniZahl(getIniWert(frm->name() + QLatin1String(schluessel)));
}

// A page whose stored position was moved onto the screen: the stored position in twips and
// where the frame went instead, in pixels. The stored values stand until the user moves it.
struct Verschoben { double top, left; QPoint nach; };
QHash<QString, Verschoben> &verschoben()
{
    static QHash<QString, Verschoben> v;
    return v;
}
} // namespace

void positioniereForm(Form *frm)
{
    Rahmen *r = rahmen();
    if (!r || !frm)
        return;
    QWidget *fenster = frm->fenster();
    // A page taller than the screen starts at its top, whatever the page before had scrolled.
    if (QMdiArea *bereich = r->mdiBereich()) {
        bereich->horizontalScrollBar()->setValue(0);
        bereich->verticalScrollBar()->setValue(0);
    }
    if (r->zustand() == Qt::WindowNoState) {
        r->setzeTop(leseWert(frm, ".top"));
        r->setzeLeft(leseWert(frm, ".left"));
        if (fenster)
            fenster->move(0, 0);
        // Fixed allowances for the frame around the page would suit one window manager's
        // decorations only; elsewhere they leave bare strips of the frame or hide part of
        // the page behind scroll bars. The frame fits the page exactly instead.
        passeRahmenGroesseAn(frm->breite() + r->zugabeBreite(), frm->hoehe() + r->zugabeHoehe());
        // Checked at the fitted width: the width before may have reached a screen that
        // the fitted frame no longer touches.
        const QPoint pos(px(r->left()), px(r->top()));
        const QPoint ziel = aufDemBildschirm(QRect(pos, QSize(px(r->breite()), px(r->hoehe()))));
        verschoben().remove(frm->name());
        if (ziel != pos) {
            r->setzeTop(twips(ziel.y()));
            r->setzeLeft(twips(ziel.x()));
            verschoben().insert(frm->name(), {leseWert(frm, ".top"), leseWert(frm, ".left"), ziel});
        }
    } else {
        // Straight to maximised: a detour through the normal state would make the window
        // manager resize the frame twice and could leave it normal, or drawn at the wrong size.
        if (fenster)
            fenster->move(0, 0);
        r->setzeZustand(Qt::WindowMaximized);
    }
}

void passeRahmenGroesseAn(double breite, double hoehe)
{
    Rahmen *r = rahmen();
    if (!r || r->zustand() == Qt::WindowMaximized)
        return;
    // A page cut by the screen scrolls: the frame makes room for the scroll bar, so that
    // the other direction needs none where the screen allows.
    const double leiste = twips(QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    const bool zuHoch = hoehe > r->bildschirmHoehe(), zuBreit = breite > r->bildschirmBreite();
    r->setzeBreite(qMin(breite + (zuHoch ? leiste : 0), r->bildschirmBreite()));
    r->setzeHoehe(qMin(hoehe + (zuBreit ? leiste : 0), r->bildschirmHoehe()));
}

void speichereRahmenPosition(Form *frm)
{
    Rahmen *r = rahmen();
    if (!r)
        return;
    double top = r->top(), left = r->left();
    const auto v = verschoben().constFind(frm->name());
    if (v != verschoben().constEnd() && QPoint(px(left), px(top)) == v->nach) {
        top = v->top;
        left = v->left;
    }
    setIniWert(frm->name() + QStringLiteral(".top"), iniText(top));
    setIniWert(frm->name() + QStringLiteral(".left"), iniText(left));
}

void ladeFormPosition(Form *frm)
{
    const double top = leseWert(frm, ".top");
    frm->setzeTop(top);
    const double left = leseWert(frm, ".left");
    frm->setzeLeft(left);
    // A position stored on a larger screen or frame, or edited by hand, would leave buttons
    // out of view: the dialog comes wholly into view, and closing stores where it then is.
    QWidget *w = frm->fenster();
    if (!w)
        return;
    QRect aussen = w->frameGeometry();
    QPoint ziel = aussen.topLeft();
    if (frm->art() == Fensterart::Modal) {
        // Not shown yet, it has no decorations: it gets those the frame has.
        if (aussen == w->geometry())
            if (Rahmen *r = rahmen(); r && r->widget()) {
                const QWidget *rw = r->widget();
                aussen.setSize(aussen.size() + rw->frameGeometry().size() - rw->size());
            }
        ziel = aufDemBildschirm(aussen);
    } else if (auto *sub = qobject_cast<QMdiSubWindow *>(w); sub && sub->mdiArea()) {
        ziel = ganzSichtbar(aussen, sub->mdiArea()->viewport()->rect());
    }
    if (ziel != aussen.topLeft())
        w->move(ziel);
}

void speichereFormPosition(Form *frm)
{
    setIniWert(frm->name() + QStringLiteral(".top"), iniText(frm->top()));
    setIniWert(frm->name() + QStringLiteral(".left"), iniText(frm->left()));
}
