/*
 * Builds the export dialog by hand and runs a yearly export from it. Each activation resets the
 * year list and the ready state. The OK button confirms the year and prepares the Exporte folder
 * and the year folder, and erstelleExport hands the paths to the free function ::erstelleExport.
 * That function's progress callback repaints the label and the bar while the run holds the event
 * loop. darfBeenden is cleared for the length of a run, so OK does nothing and Exit refuses until
 * it ends; results and failures reach the user through zeigeMeldung boxes.
 */
#include "frmExport.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>

#include "Exportlauf.h"
#include "Exportordner.h"
#include "core/Meldung.h"
#include "core/moMain.h"
#include "widgets/Eingabesperre.h"
#include "widgets/FarbButton.h"
#include "widgets/Formelemente.h"
#include "widgets/Platzierung.h"
#include "widgets/Twips.h"

namespace {
const QColor BLAU(0x63, 0x63, 0xCC);

// Label made by neuesLabel with its text colour (WindowText) switched to BLAU; lblHeader,
// lblMeldung and Label1 are all made this way.
QLabel *blauesLabel(QWidget *eltern, const QString &name, const QString &text, const QRect &geo)
{
    QLabel *l = neuesLabel(eltern, name, text, geo);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, BLAU);
    l->setPalette(p);
    return l;
}

// A folder that exists, or could be created; otherwise a critical message naming it.
bool legeOrdnerAn(const QString &pfad)
{
    // QDir().mkdir makes only the last level, so the parent must already exist; a folder that is
    // already there counts as success.
    if (QDir(pfad).exists() || QDir().mkdir(pfad))
        return true;
    zeigeMeldung(QStringLiteral("Der Ordner ") + QDir::toNativeSeparators(pfad)
                     + QStringLiteral(" konnte nicht angelegt werden."),
                 Knoepfe::OK, Symbol::Kritisch);
    return false;
}
} // namespace

// Each child below is placed with twipsRect, and the two buttons are wired to their click slots at
// the end.
frmExport::frmExport() : Form(QStringLiteral("frmExport"), Fensterart::DialogImRahmen, 6435, 2295)
{
    lblHeader = blauesLabel(this, QStringLiteral("lblHeader"), QString(), twipsRect(240, 240, 4695, 375));
    neueLinie(this, QStringLiteral("Line1"), 240, 4920, 600, QColor(0x7F, 0x8F, 0xC2));
    lblMeldung = blauesLabel(this, QStringLiteral("lblMeldung"), QString(), twipsRect(240, 720, 4695, 375));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(twipsRect(240, 1200, 4680, 195));
    ProgressBar1->setTextVisible(false);
    blauesLabel(this, QStringLiteral("Label1"), QStringLiteral("Bitte Exportjahr eingeben:"),
                twipsRect(240, 1680, 2295, 255));
    comboJahr = new QComboBox(this);
    comboJahr->setObjectName(QStringLiteral("comboJahr"));
    comboJahr->setGeometry(twipsRect(2640, 1680, 1095, 315));
    cmdOK = neuerButton(this, QStringLiteral("cmdOK"), QStringLiteral("Exportieren"),
                        twipsRect(5280, 960, 975, 495), QColor(0x7F, 0x8F, 0xC2));
    cmdExit = neuerButton(this, QStringLiteral("cmdExit"), QStringLiteral("&Exit"),
                          twipsRect(5280, 1560, 975, 495), QColor(0xCC, 0x42, 0x42));
    connect(cmdOK, &QPushButton::clicked, this, &frmExport::cmdOK_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmExport::cmdExit_Click);
}

void frmExport::formActivate()
{
    // Runs on every activation: the saved position comes back and initialisiereExport rebuilds the
    // year list, so a year picked earlier is not kept.
    ladeFormPosition(this);
    setzeTitel(programmTitel);
    initialisiereExport();
}

void frmExport::initialisiereExport()
{
    lblHeader->setText(QStringLiteral("Export"));
    zeigeBereit();
    darfBeenden = true;
    // Every year from the first KDS year up to the current one.
    comboJahr->clear();
    // qMax keeps 2006 in the list even if the clock reads an earlier year; in 2024 the list holds
    // 19 entries, 2006 to 2024.
    for (int jahr = 2006; jahr <= qMax(2006, heute().year()); ++jahr)
        comboJahr->addItem(QString::number(jahr));
    // Index 0 preselects the oldest year, 2006, not the current one.
    comboJahr->setCurrentIndex(0);
}

void frmExport::zeigeBereit()
{
    ProgressBar1->hide();
    lblMeldung->setText(QStringLiteral("Bereit"));
}

void frmExport::cmdOK_Click()
{
    // A click while a run is in progress is ignored.
    if (darfBeenden)
        starteExport();
}

void frmExport::starteExport()
{
    tsnr.clear();
    exportJahr = qint16(comboJahr->currentText().toInt());
    const QString jahr = QString::number(exportJahr);
    if (zeigeMeldung(QStringLiteral("Es wird der Export der Daten für das Jahr ") + jahr
                         + QStringLiteral(" durchgeführt."),
                     Knoepfe::OKAbbrechen)
        != Antwort::OK) {
        zeigeMeldung(QStringLiteral("Nichts wurde verändert"));
        return;
    }
    // From the confirmation to the count of what was exported.
    const Laufstrecke lauf;
    // exporteNeu records that this call is about to create Exporte, so a failed run can remove it
    // again.
    const QString exporte = QDir(programmVerzeichnis).filePath(QStringLiteral("Exporte"));
    const bool exporteNeu = !QFileInfo::exists(exporte);
    if (!legeOrdnerAn(exporte))
        return;
    const QString ordner = QDir(exporte).filePath(QStringLiteral("DBDD") + jahr);
    raeumeExportAuf(ordner);
    // The run creates the year folder together with its first pair.
    if (QDir(ordner).exists()) {
        if (zeigeMeldung(QStringLiteral("Es gibt schon einen Export für das Jahr ") + jahr
                             + QStringLiteral("\rÜberschreiben ?"),
                         Knoepfe::OKAbbrechen, Symbol::Frage)
            != Antwort::OK) {
            zeigeMeldung(QStringLiteral("Nichts wurde verändert"), Knoepfe::OK, Symbol::Information);
            return;
        }
    }
    // The two output paths are kept in members, from which erstelleExport copies them into the
    // job.
    pfadKern = QDir(ordner).filePath(QStringLiteral("Kern.txt"));
    pfadDiag = QDir(ordner).filePath(QStringLiteral("Diagnose.txt"));
    ProgressBar1->show();
    lblMeldung->setText(QStringLiteral("Export wird erstellt..."));
    lblMeldung->repaint();
    if (!erstelleExport()) {
        if (exporteNeu) // only when still empty
            QDir().rmdir(exporte);
        return;
    }
    zeigeMeldung(QStringLiteral("Exportierte Datensätze: ") + QString::number(anzahlExportiert),
                 Knoepfe::OK, Symbol::Information);
}

bool frmExport::erstelleExport()
{
    // Cleared first so Exit refuses for the whole run; it is set back right after the run returns,
    // before any message is shown.
    darfBeenden = false;
    anzahlExportiert = 0;
    Exportauftrag a;
    a.jahr = exportJahr;
    // The data file paths come from pfadKernDat, pfadBetrDat and pfadDiagDat, which are not
    // members of this class; the output paths and tsnr come from the members, and tsnr is empty
    // here because starteExport clears it.
    a.pfadKernDat = pfadKernDat;
    a.pfadBetrDat = pfadBetrDat;
    a.pfadDiagDat = pfadDiagDat;
    a.pfadKern = pfadKern;
    a.pfadDiag = pfadDiag;
    a.tsnr = tsnr;
    // Invalidated so that the first progress call is painted, whatever time has passed since the
    // last run.
    letzteAnzeige.invalidate();
    // The run passes the client total with each step; it is stored before painting so that
    // zeigeFortschritt compares n with the current total.
    a.fortschritt = [this](int n, int anzahl) {
        anzahlKlienten = anzahl;
        zeigeFortschritt(n);
    };
    const Exportergebnis e = ::erstelleExport(a);
    anzahlExportiert = e.anzahlExportiert;
    darfBeenden = true;
    // Hides the bar and shows Bereit whether or not the run succeeded.
    zeigeBereit();
    if (!meldeDateiFehler(e.ergebnis, e.fehlerPfad))
        return false;
    if (!e.meldungen.isEmpty())
        zeigeMeldungOhneTitel(e.meldungen.join(QLatin1Char('\r')));
    return true;
}

void frmExport::zeigeFortschritt(int n)
{
    // Painting a step costs far more than exporting a client: the window shows the count,
    // then catches up every tenth of a second, and always shows the last client.
    if (n > 0 && n < anzahlKlienten && letzteAnzeige.isValid() && letzteAnzeige.elapsed() < 100)
        return;
    // Example with 5000 clients: n = 0 and n = 5000 are always painted, and a call 40 ms after the
    // last paint returns early; the timer restarts only when something is painted.
    letzteAnzeige.start();
    // n = 0: the clients have just been counted.
    if (n > 0)
        lblMeldung->setText(QStringLiteral("Klient ") + QString::number(n) + QStringLiteral(" / ")
                            + QString::number(anzahlKlienten));
    // The range is set on every paint because the total arrives with each callback.
    ProgressBar1->setRange(0, anzahlKlienten);
    ProgressBar1->setValue(n);
    // Redrawn at once: the run holds the event loop.
    lblMeldung->repaint();
    ProgressBar1->repaint();
}

void frmExport::cmdExit_Click()
{
    if (!darfBeenden) {
        // During a run Exit only shows this message and the window stays open; the user's close
        // request goes the same way through formSchliessenDurchBenutzer.
        zeigeMeldung(QStringLiteral("Abbruch nicht möglich"));
        return;
    }
    // The main menu stayed visible but disabled; it is enabled and activated again.
    schliesse(Formregister::form(QStringLiteral("frmHauptmenü")));
}

void frmExport::formUnload()
{
    // Pairs with ladeFormPosition in formActivate.
    speichereFormPosition(this);
}
