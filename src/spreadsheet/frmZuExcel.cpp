#include "frmZuExcel.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>

#include "Tabellenprogramm.h"
#include "Uebertragung.h"
#include "core/Meldung.h"
#include "core/moMain.h"
#include "widgets/FarbButton.h"
#include "widgets/Formelemente.h"
#include "widgets/Platzierung.h"
#include "widgets/Rahmen.h"
#include "widgets/Twips.h"

namespace {
QLabel *blauesLabel(QWidget *eltern, const QString &name, const QRect &geo, double punktgroesse)
{
    QLabel *l = neuesLabel(eltern, name, QString(), geo, punktgroesse);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor(0x63, 0x63, 0xCC));
    l->setPalette(p);
    return l;
}
} // namespace

frmZuExcel::frmZuExcel() : Form(QStringLiteral("frmZuExcel"), Fensterart::DialogImRahmen, 4830, 2535)
{
    neuesRechteck(this, QStringLiteral("Shape1"), twipsRect(600, 240, 3975, 1815));
    lblHeader = blauesLabel(this, QStringLiteral("lblHeader"), twipsRect(1320, 360, 3255, 375), 13.5);
    neueLinie(this, QStringLiteral("Line1"), 840, 4320, 840, QColor(0x63, 0x63, 0xCC));
    lblText = blauesLabel(this, QStringLiteral("lblText"), twipsRect(960, 1200, 3255, 255), 9.75);
    lblStatus = blauesLabel(this, QStringLiteral("lblStatus"), twipsRect(960, 1560, 3255, 255), 9.75);
    cmdFertig = neuerButton(this, QStringLiteral("cmdFertig"), QString(),
                            twipsRect(840, 1200, 3495, 735), QColor(0x80, 0x80, 0xFF));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(twipsRect(600, 2160, 3975, 135));
    ProgressBar1->setRange(0, 7);
    ProgressBar1->setTextVisible(false);
    connect(cmdFertig, &QPushButton::clicked, this, &frmZuExcel::cmdFertig_Click);
}

void frmZuExcel::formActivate()
{
    ladeFormPosition(this);
    setzeTitel(programmTitel);
    lblHeader->setText(QStringLiteral("Datenmenge > Excel"));
    lblStatus->clear();
    // Always centred on the frame, whatever position was stored.
    if (Rahmen *r = rahmen()) {
        setzeTop((r->hoehe() - hoehe()) / 2);
        setzeLeft((r->breite() - breite()) / 2);
    }
    cmdFertig->hide();
    // Two lines: the line break of the legacy caption.
    cmdFertig->setText(QStringLiteral("Fertig\n(bitte klicken, um zum Hauptmenü zurückzukehren)"));
    aktDiaggruppeNr = 0;
    steuereExcelExport();
}

void frmZuExcel::steuereExcelExport()
{
    lblText->setText(QStringLiteral("bei der Arbeit... (bitte warten)"));
    // The first step shows at once, the bar back at its start: the look-up for a spreadsheet
    // program and the read of the data files come before it and take up to seconds.
    zeigeStatus(QStringLiteral("schreibe KernDat"), true);
    // Nothing is drawn while the look-up and the transfer hold the event loop: the frame is
    // drawn now, without the menu that chose the transfer.
    if (Rahmen *r = rahmen())
        r->widget()->repaint();
    schreibeDatenNachExcel();
    if (aktDiaggruppeNr != 0) {
        verstecke();
        schliesse(Formregister::form(QStringLiteral("frmHauptmenü")));
    } else {
        cmdFertig->show();
    }
}

void frmZuExcel::schreibeDatenNachExcel()
{
    kopfKern = erstelleHeaderKernDat();
    kopfBetr = erstelleHeaderBetrDat(QStringLiteral("excel"));
    kopfDiag = erstelleHeaderDiagDat();
    letzteAnzeige.start();
    letztesBild.start();
    // The files are read while the look-up runs; nothing is written before it has answered.
    tabellenprogramm::Suche suche;
    const Mappenergebnis gelesen = stand.lies([&](int prozent) {
        setzeStatus(QStringLiteral("schreibe KernDat ") + QString::number(prozent) + QStringLiteral(" %"), false);
        halteSichtbar();
        // Without a program the files are not needed.
        return !suche.warte(0) || suche.istVorhanden();
    });
    for (int punkte = 1; !suche.warte(250); punkte = punkte % 3 + 1) {
        setzeStatus(QStringLiteral("schreibe KernDat ") + QString(punkte, QLatin1Char('.')), true);
        halteSichtbar();
    }
    // Without a program for .xlsx nothing happens.
    if (!suche.istVorhanden()) {
        stand.gibFrei();
        zeigeMeldung(programmTitel + QStringLiteral(" konnte Excel nicht finden.\rNichts wurde verändert"),
                     Knoepfe::OK, Symbol::Kritisch);
        aktDiaggruppeNr = -1;
        return;
    }
    Statusanzeige status;
    status.zeigeStatus = [this](const QString &text, bool zurueck) { zeigeStatus(text, zurueck); };
    status.setzeStatus = [this](const QString &text, bool sofort) { setzeStatus(text, sofort); };
    status.halteSichtbar = [this] { halteSichtbar(); };
    const Mappenergebnis e = gelesen.istOk()
                                 ? schreibeArbeitsmappe(QDir(programmVerzeichnis).filePath(QStringLiteral("Auswertungen")),
                                                        stand, kopfKern, kopfBetr, kopfDiag, status)
                                 : gelesen;
    stand.gibFrei();
    if (!e.istOk()) {
        zeigeMeldung(mappenFehlerText(e), Knoepfe::OK, Symbol::Kritisch);
        aktDiaggruppeNr = -1;
        return;
    }
    pfadAuswertung = e.pfad;
    if (const QString warnung = mappenWarnText(e); !warnung.isEmpty())
        zeigeMeldung(warnung, Knoepfe::OK, Symbol::Ausruf);
    if (!tabellenprogramm::oeffne(pfadAuswertung))
        zeigeMeldung(QStringLiteral("Die Datei ") + pfadAuswertung
                         + QStringLiteral(" konnte nicht geöffnet werden."),
                     Knoepfe::OK, Symbol::Kritisch);
    zeigeStatus(QStringLiteral("Fertig"), false);
    QStringList hinweise;
    if (e.gekuerzt > 0)
        hinweise << QString::number(e.gekuerzt) + QStringLiteral(" Zelle(n) auf 32767 Zeichen gekürzt");
    if (e.ausgelassen > 0)
        hinweise << QString::number(e.ausgelassen)
                        + QStringLiteral(" Feld(er) jenseits der letzten Spalte ausgelassen");
    if (e.mitNul > 0)
        hinweise << QString::number(e.mitNul) + QStringLiteral(" Zelle(n) mit Nullzeichen als _x0000_ geschrieben");
    if (!hinweise.isEmpty()) {
        setzeStatus(QStringLiteral("Fertig: ") + hinweise.join(QStringLiteral(", ")), true);
        zeigeMeldung(hinweise.join(QLatin1Char('\r')), Knoepfe::OK, Symbol::Information);
    }
}

void frmZuExcel::zeigeStatus(const QString &text, bool zuruecksetzen)
{
    ++schritt;
    if (zuruecksetzen)
        schritt = qint16(ProgressBar1->minimum());
    ProgressBar1->setValue(schritt);
    // Repainted at once, the text and the bar together: the run holds the event loop.
    if (!text.isEmpty()) {
        lblStatus->setText(text);
        lblStatus->repaint();
    }
    ProgressBar1->repaint();
}

void frmZuExcel::setzeStatus(const QString &text, bool sofort)
{
    // Once per row would slow a large run down: the label takes a text and paints it at most
    // every tenth of a second, and at once when asked to.
    if (sofort || !letzteAnzeige.isValid() || letzteAnzeige.elapsed() >= 100) {
        lblStatus->setText(text);
        lblStatus->repaint();
        letzteAnzeige.start();
    }
}

void frmZuExcel::halteSichtbar()
{
    // The run holds the event loop: the window is drawn anew now and then, whatever covered it.
    if (letztesBild.elapsed() >= 100) {
        repaint();
        letztesBild.start();
    }
}

void frmZuExcel::cmdFertig_Click()
{
    // The main menu was closed for the transfer: it is shown again.
    verstecke();
    schliesse(Formregister::form(QStringLiteral("frmHauptmenü")));
}

void frmZuExcel::formUnload()
{
    speichereFormPosition(this);
}
