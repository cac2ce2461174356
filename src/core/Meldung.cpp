#include "Meldung.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include "Form.h"
#include "Rahmen.h"
#include "moMain.h"

namespace {
// Right after a box closes no window is active; the next box still belongs over the program.
QWidget *elternfenster()
{
    if (QWidget *w = QApplication::activeWindow())
        return w;
    Rahmen *r = rahmen();
    return r && r->widget()->isVisible() ? r->widget() : nullptr;
}

struct Testzustand {
    bool ein = false;
    QList<Antwort> antworten;
    QList<Meldung> gezeigt;
    QDate heute;
    QList<QString> dateien;
};
Testzustand &tz()
{
    static Testzustand z;
    return z;
}

Antwort standardAntwort(const Meldung &m)
{
    switch (m.knoepfe) {
    case Knoepfe::OK: return Antwort::OK;
    case Knoepfe::OKAbbrechen: return m.standardKnopf == 2 ? Antwort::Abbrechen : Antwort::OK;
    case Knoepfe::JaNein: return m.standardKnopf == 2 ? Antwort::Nein : Antwort::Ja;
    }
    return Antwort::OK;
}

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
    bleibtSichtbar(&box);
    box.exec();
    for (const auto &[knopf, antwort] : knoepfe)
        if (box.clickedButton() == knopf)
            return antwort;
    return knoepfe.last().second;
}
} // namespace

Antwort zeigeMeldung(const Meldung &m)
{
    if (tz().ein) {
        tz().gezeigt.append(m);
        return tz().antworten.isEmpty() ? standardAntwort(m) : tz().antworten.takeFirst();
    }
    return zeigeEcht(m);
}

Antwort zeigeMeldung(const QString &text, Knoepfe knoepfe, Symbol symbol, int standardKnopf)
{
    return zeigeMeldung(Meldung{text, knoepfe, symbol, standardKnopf, programmTitel});
}

Antwort zeigeMeldungOhneTitel(const QString &text, Knoepfe knoepfe, Symbol symbol, int standardKnopf)
{
    return zeigeMeldung(Meldung{text, knoepfe, symbol, standardKnopf, std::nullopt});
}

QDate heute()
{
    if (tz().heute.isValid())
        return tz().heute;
    return QDate::currentDate();
}

QString waehleDatei(const QString &titel, const QString &startordner, const QString &filter)
{
    if (tz().ein)
        return tz().dateien.isEmpty() ? QString() : tz().dateien.takeFirst();
    return QFileDialog::getOpenFileName(elternfenster(), titel, startordner, filter);
}

namespace meldungstest {
void ein() { tz().ein = true; }
void aus() { tz().ein = false; }
bool istEin() { return tz().ein; }
void antworte(Antwort a) { tz().antworten.append(a); }
const QList<Meldung> &gezeigt() { return tz().gezeigt; }
QStringList texte()
{
    QStringList t;
    for (const Meldung &m : tz().gezeigt)
        t.append(m.text);
    return t;
}
void leere()
{
    tz().antworten.clear();
    tz().gezeigt.clear();
    tz().dateien.clear();
}
void setzeHeute(const QDate &d) { tz().heute = d; }
void setzeDateiAntwort(const QString &pfad) { tz().dateien.append(pfad); }
} // namespace meldungstest
