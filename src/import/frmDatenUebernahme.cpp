/*
 * Builds the data-takeover window in code, with twips geometry and fixed colours. The user picks
 * the old kernDat and betreuungenDat files with a file dialog into two text boxes, and "Import
 * starten" runs ::starteImport synchronously. Its callback drives the progress bar and status
 * label, which are repainted at once because the event loop is held. Afterwards warnings and
 * errors are shown, and cmdOK's enabled state records whether another run may be started.
 * formUnload resets the boxes and cmdOK for the next opening and brings back the main menu.
 */
#include "frmDatenUebernahme.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

#include "Importlauf.h"
#include "core/Meldung.h"
#include "core/moHelferlein.h"
#include "core/moMain.h"
#include "widgets/Eingabesperre.h"
#include "widgets/FarbButton.h"
#include "widgets/Formelemente.h"
#include "widgets/Platzierung.h"
#include "widgets/Twips.h"
#include "widgets/moExtras.h"

namespace {
// The text colour is set through the WindowText role of the label's palette.
QLabel *farbigesLabel(QWidget *eltern, const QString &name, const QRect &geo, double punkte, const QColor &farbe)
{
    QLabel *l = neuesLabel(eltern, name, QString(), geo, punkte);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, farbe);
    l->setPalette(p);
    return l;
}

QLineEdit *neuesTextfeld(QWidget *eltern, const QString &name, const QRect &geo)
{
    auto *t = new QLineEdit(eltern);
    t->setObjectName(name);
    t->setGeometry(geo);
    return t;
}
} // namespace

frmDatenUebernahme::frmDatenUebernahme()
    : Form(QStringLiteral("frmDatenÜbernahme"), Fensterart::Seite, 11280, 2925)
{
    setAutoFillBackground(true);
    QPalette hintergrund = palette();
    hintergrund.setColor(QPalette::Window, QColor(0x13, 0x0F, 0x48));
    setPalette(hintergrund);
    const QColor knopf(0xC0, 0xC0, 0xFF), blau(0x63, 0x63, 0xCC);

    lblHeader = farbigesLabel(this, QStringLiteral("lblHeader"), twipsRect(0, 120, 9615, 375), 13.5, blau);
    neueLinie(this, QStringLiteral("Line1"), 240, 9600, 480, QColor(0x7F, 0x8F, 0xC2));
    cmdGetKernDat = neuerButton(this, QStringLiteral("cmdGetKernDat"), QStringLiteral("kernDat"),
                                twipsRect(240, 840, 1335, 375), knopf);
    tbKernDatAlt = neuesTextfeld(this, QStringLiteral("tbKernDatAlt"), twipsRect(1680, 840, 7935, 285));
    cmdGetBetreuungenDat = neuerButton(this, QStringLiteral("cmdGetBetreuungenDat"), QStringLiteral("betreuungenDat"),
                                       twipsRect(240, 1320, 1335, 375), knopf);
    tbBetrDatAlt = neuesTextfeld(this, QStringLiteral("tbBetrDatAlt"), twipsRect(1680, 1320, 7935, 285));
    cmdExit = neuerButton(this, QStringLiteral("cmdExit"), QStringLiteral("&Exit"), twipsRect(9840, 840, 1215, 615),
                          QColor(0xCC, 0x42, 0x42));
    cmdOK = neuerButton(this, QStringLiteral("cmdOK"), QStringLiteral("Import starten"),
                        twipsRect(9840, 1800, 1215, 615), blau);
    // Shown only while starteImport runs.
    cmdBeiDerArbeit = neuerButton(this, QStringLiteral("cmdBeiDerArbeit"),
                                  QStringLiteral("... bitte warten, der Import läuft ..."),
                                  twipsRect(240, 840, 10815, 975), blau);
    cmdBeiDerArbeit->hide();
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(twipsRect(240, 1920, 9345, 195));
    // Range 0 to 6: the callback sets the step values, and resetFortschritt sets the maximum, so a
    // full bar (6) stands for the idle state and a run starts at 0.
    ProgressBar1->setRange(0, 6);
    ProgressBar1->setTextVisible(false);
    lblStatus = farbigesLabel(this, QStringLiteral("lblStatus"), twipsRect(240, 2160, 9375, 255), 9.75,
                              QColor(0xFF, 0x80, 0x00));
    setzeTabReihenfolge({cmdOK, cmdExit, tbKernDatAlt, tbBetrDatAlt, cmdGetKernDat, cmdGetBetreuungenDat});

    connect(cmdGetKernDat, &QPushButton::clicked, this, &frmDatenUebernahme::cmdGetKernDat_Click);
    connect(cmdGetBetreuungenDat, &QPushButton::clicked, this, &frmDatenUebernahme::cmdGetBetreuungenDat_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmDatenUebernahme::cmdOK_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmDatenUebernahme::cmdExit_Click);
}

void frmDatenUebernahme::formActivate()
{
    positioniereForm(this);
    setzeTitel(programmTitel);
    cmdBeiDerArbeit->hide();
    lblHeader->setText(QStringLiteral("Datenübernahme"));
    lblStatus->setText(QStringLiteral("Bereit"));
    resetFortschritt();
}

void frmDatenUebernahme::resetFortschritt()
{
    // A full bar, not an empty one, marks "nothing running".
    ProgressBar1->setValue(ProgressBar1->maximum());
}

void frmDatenUebernahme::waehleDatei(QLineEdit *ziel)
{
    // The first dialog opens in the program directory; later ones open where the last file was
    // chosen.
    if (letztesVerz.isEmpty())
        letztesVerz = programmVerzeichnis;
    const QString datei =
        ::waehleDatei(QString(), letztesVerz, QStringLiteral("Text-Dateien (*.txt);;alle Dateien (*)"));
    // A cancelled dialog leaves both the box and letztesVerz unchanged.
    if (datei.isEmpty())
        return;
    letztesVerz = getVerzeichnis(datei);
    ziel->setText(datei);
}

void frmDatenUebernahme::cmdGetKernDat_Click()
{
    waehleDatei(tbKernDatAlt);
}

void frmDatenUebernahme::cmdGetBetreuungenDat_Click()
{
    waehleDatei(tbBetrDatAlt);
}

void frmDatenUebernahme::cmdOK_Click()
{
    // Only emptiness is checked here; whether the files exist or fit is left to the import run.
    if (tbKernDatAlt->text().isEmpty() || tbBetrDatAlt->text().isEmpty()) {
        zeigeMeldung(QStringLiteral("Bitte zunächst kernDat.txt und betreuungenDat.txt aussuchen"));
        return;
    }
    starteImport();
}

void frmDatenUebernahme::zeigeStatus(const QString &text)
{
    lblStatus->setText(text);
    // Redrawn at once: the run holds the event loop.
    lblStatus->repaint();
}

void frmDatenUebernahme::starteImport()
{
    const Laufstrecke lauf;
    ProgressBar1->setValue(ProgressBar1->minimum());
    pfadKernDatAlt = tbKernDatAlt->text();
    pfadBetrDatAlt = tbBetrDatAlt->text();
    cmdBeiDerArbeit->show();
    cmdBeiDerArbeit->repaint();
    // The call returns only when the run has ended; a callback with n < 0 changes only the status
    // text and leaves the bar as it is.
    const Importergebnis e = ::starteImport(pfadKernDatAlt, pfadBetrDatAlt, [this](const QString &status, int n) {
        if (n >= 0) {
            ProgressBar1->setValue(n);
            ProgressBar1->repaint();
        }
        zeigeStatus(status);
    });
    cmdBeiDerArbeit->hide();
    // A warning is shown even when an error follows, and it comes before the error message.
    if (!e.warnung.isEmpty())
        zeigeMeldung(e.warnung, Knoepfe::OK, Symbol::Ausruf);
    if (!e.fehler.isEmpty()) {
        QString text = QStringLiteral("Bei der Übernahme der Daten trat ein Fehler auf.\r") + e.fehler;
        text += e.unfertig ? QStringLiteral("\rDie Übernahme wird beim nächsten Start des Programms abgeschlossen.")
                           : QStringLiteral("\rBitte überprüfen Sie, ob sie die richtigen Daten für die Übernahme "
                                            "ausgewählt haben.\rEs wurden keine Daten übernommen.");
        zeigeMeldung(text, Knoepfe::OK, Symbol::Kritisch);
        // After an unfinished run cmdOK stays disabled; after any other failure it stays enabled,
        // so the user can choose other files and start again.
        cmdOK->setEnabled(!e.unfertig);
        resetFortschritt();
        zeigeStatus(QStringLiteral("Bereit"));
        return;
    }
    // Counts of the successful run, kept in the public fields and shown in the status line.
    anzahlKlienten = e.anzahlKlienten;
    anzahlBetreuungen = e.anzahlBetreuungen;
    // After a success cmdOK stays disabled until formUnload enables it again.
    cmdOK->setEnabled(false);
    zeigeStatus(QStringLiteral("Import erfolgreich. #Klienten: ") + QString::number(anzahlKlienten)
                + QStringLiteral(", #Betreuungen: ") + QString::number(anzahlBetreuungen));
}

void frmDatenUebernahme::cmdExit_Click()
{
    verstecke();
    schliesse();
    reaktiviereAufrufer();
}

void frmDatenUebernahme::formUnload()
{
    // The frame position is saved before the controls are reset.
    speichereRahmenPosition(this);
    // The next opening starts with empty boxes and "Import starten" enabled.
    tbKernDatAlt->clear();
    tbBetrDatAlt->clear();
    cmdOK->setEnabled(true);
    // The main menu was hidden for the import: it is shown (and so activated) here, and
    // reaktiviereAufrufer then only enables and places it.
    if (Form *hauptmenue = Formregister::form(QStringLiteral("frmHauptmenü"))) {
        // Skipped when no form is registered as frmHauptmenü; it is shown first and then set
        // active.
        hauptmenue->zeige();
        hauptmenue->setzeAktiv(true);
    }
}
