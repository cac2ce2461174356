/*
 * Collects the period of a care episode in two steps: the begin first, then an end date or an open
 * end. The open end is shown as a cover button over the end picker. Each activation bounds both
 * pickers, reads the client's stored periods into a Zeitraumpruefung and starts step 1 from a
 * proposal or from the stored texts. OK checks the begin alone, then the whole period, against the
 * stored periods before writing it into the care-episode form. Exit hands nothing back.
 */
#include "frmBetreuungZeitraum.h"

#include <QLabel>

#include "core/Meldung.h"
#include "core/Zeilendatei.h"
#include "core/moMain.h"
#include "widgets/Datumsfeld.h"
#include "widgets/FarbButton.h"
#include "widgets/Formelemente.h"
#include "widgets/Mausfilter.h"
#include "widgets/Platzierung.h"
#include "widgets/Twips.h"
#include "widgets/moExtras.h"
#include "frmBetreuungA.h"

namespace {
const QString HEADER = QStringLiteral("Bitte Zeitraum für Betreuung eingeben");
const QColor KNOPF(0xF0, 0xF0, 0xF0);
const QDate ERSTES_DATUM(2000, 1, 1);

// The care-episode form takes the accepted period over at its next activation.
void gibZeitraumZurueck(const QString &von, const QString &bis)
{
    if (auto *betreuung = Formregister::get<frmBetreuungA>(QStringLiteral("frmBetreuungA"))) {
        betreuung->aktVon = von;
        betreuung->aktBis = bis;
        // The care-episode form closes on activation when this flag is false.
        betreuung->isZeitraumAngelegt = true;
    }
}
} // namespace

frmBetreuungZeitraum::frmBetreuungZeitraum()
    : Form(QStringLiteral("frmBetreuungZeitraum"), Fensterart::DialogImRahmen, 5850, 2340)
{
    lblHeader = neuesLabel(this, QStringLiteral("lblHeader"), HEADER, twipsRect(240, 240, 5295, 615));
    lblHeader->setWordWrap(true);
    lblHeader->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblVon = neuesLabel(this, QStringLiteral("lblVon"), QStringLiteral("von:"), twipsRect(360, 960, 1695, 255));
    DTPickerVon = new Datumsfeld(this);
    DTPickerVon->setObjectName(QStringLiteral("DTPickerVon"));
    DTPickerVon->setGeometry(twipsRect(360, 1200, 1695, 375));
    lblBis = neuesLabel(this, QStringLiteral("lblBis"), QStringLiteral("bis:"), twipsRect(2520, 960, 1695, 255));
    DTPickerBis = new Datumsfeld(this);
    DTPickerBis->setObjectName(QStringLiteral("DTPickerBis"));
    DTPickerBis->setGeometry(twipsRect(2520, 1200, 1695, 375));
    // Lies exactly over the end picker while the end is open.
    cmdIsOffen = neuerButton(this, QStringLiteral("cmdIsOffen"), QStringLiteral("offen"),
                             twipsRect(2520, 1200, 1695, 375), KNOPF);
    cmdOffenEintragen = neuerButton(this, QStringLiteral("cmdOffenEintragen"), QStringLiteral("offen eintragen"),
                                    twipsRect(2520, 1680, 1695, 375), KNOPF);
    cmdVonVerbessern = neuerButton(this, QStringLiteral("cmdVonVerbessern"), QStringLiteral("von verbessern"),
                                   twipsRect(360, 1680, 1695, 375), KNOPF);
    cmdExit = neuerButton(this, QStringLiteral("cmdExit"), QStringLiteral("&Exit"),
                          twipsRect(4800, 1200, 735, 375), KNOPF);
    cmdOK = neuerButton(this, QStringLiteral("cmdOK"), QStringLiteral("&OK"),
                        twipsRect(4800, 1680, 735, 375), KNOPF);
    setzeTabReihenfolge({DTPickerVon, DTPickerBis, cmdIsOffen, cmdOK, cmdExit, cmdOffenEintragen,
                         cmdVonVerbessern});

    connect(cmdOK, &QPushButton::clicked, this, &frmBetreuungZeitraum::cmdOK_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmBetreuungZeitraum::cmdExit_Click);
    connect(cmdOffenEintragen, &QPushButton::clicked, this, &frmBetreuungZeitraum::cmdOffenEintragen_Click);
    connect(cmdIsOffen, &QPushButton::clicked, this, &frmBetreuungZeitraum::cmdIsOffen_Click);
    connect(cmdVonVerbessern, &QPushButton::clicked, this, &frmBetreuungZeitraum::cmdVonVerbessern_Click);
}

void frmBetreuungZeitraum::formActivate()
{
    ladeFormPosition(this);
    setzeTitel(programmTitel);
    // The last day a current episode may need.
    const QDate letztes(heute().year(), 12, 31);
    DTPickerVon->setzeBereich(ERSTES_DATUM, letztes);
    DTPickerBis->setzeBereich(ERSTES_DATUM, letztes);
    // Read on each activation, before initialisiereZeitraum asks the checker for a proposal.
    ladeZeitraeume();
    schritt = 1;
    initialisiereZeitraum();
}

void frmBetreuungZeitraum::formUnload()
{
    speichereFormPosition(this);
    reaktiviereAufrufer();
}

void frmBetreuungZeitraum::ladeZeitraeume()
{
    QList<Zeitraum> liste;
    // Without the file no period can be checked, and none is accepted (see cmdOK_Click).
    zeitraeumeGelesen = meldeDateiFehler(leseZeitraeume(pfadBetrDat, aktKernID, liste), pfadBetrDat);
    // Rebuilt even after a failed read, from whatever leseZeitraeume left in the list.
    pruefung.emplace(liste, isNeuerZeitraum ? std::nullopt : std::optional<qint32>(aktBetrID));
}

// Returns to step 1. A new period puts both pickers and both texts on the proposed begin. An
// existing period shows its stored dates, and an open end takes the begin's date. altVon and
// altBis keep the texts as they stand here for cmdVonVerbessern_Click and for keeping an open
// end's spelling.
void frmBetreuungZeitraum::initialisiereZeitraum()
{
    schritt = 1;
    const QDate vorschlag = pruefung->schlageVonVor(heute());
    QString header = HEADER;
    if (isNeuerZeitraum) {
        datVon = datumAlsText(vorschlag);
        datBis = datVon;
        DTPickerVon->setzeDatum(vorschlag);
        DTPickerBis->setzeDatum(vorschlag);
    } else {
        // A stored date that cannot be read is named in the header; the picker offers the
        // proposal, and only OK puts what the picker shows in its place.
        const auto von = leseGespeichertesDatum(datVon);
        const auto bis = istEndeOffen(datBis) ? von : leseGespeichertesDatum(datBis);
        if (!von || !bis)
            header += QStringLiteral(" (gespeichert: %1 bis %2)").arg(datVon, datBis);
        DTPickerVon->setzeDatum(von.value_or(vorschlag));
        // The begin picker was set on the line above, so an unreadable end falls back to the begin
        // shown.
        DTPickerBis->setzeDatum(bis.value_or(DTPickerVon->date()));
    }
    lblHeader->setText(header);
    altVon = datVon;
    altBis = datBis;
    zeigeSchritt();
}

// Step 1 leaves only the begin picker usable. Step 2 locks the begin and shows the end picker with
// either the cover or "offen eintragen", never both. Focus goes to the cover when it is shown,
// else to the picker of the step.
void frmBetreuungZeitraum::zeigeSchritt()
{
    // The next step comes up under the pointer, OK where it was: a click meant for the step
    // before does not reach it.
    meldeNeuenInhalt(this);
    const bool ende = schritt == 2;
    DTPickerVon->setEnabled(!ende);
    cmdVonVerbessern->setVisible(ende);
    lblBis->setVisible(ende);
    DTPickerBis->setVisible(ende);
    zeigeOffen(ende && istEndeOffen(datBis));
    cmdOffenEintragen->setVisible(ende && !istEndeOffen(datBis));
    if (!ende)
        DTPickerVon->setFocus();
    else if (!cmdIsOffen->isHidden())
        cmdIsOffen->setFocus();
    else
        DTPickerBis->setFocus();
}

void frmBetreuungZeitraum::zeigeOffen(bool offen)
{
    cmdIsOffen->setVisible(offen);
    cmdIsOffen->raise();
    // Under the cover the end picker takes no focus: what is typed there could not be seen.
    DTPickerBis->setEnabled(!offen);
}

// Keys that drueckeOKMitEnter does not take go to the base form.
void frmBetreuungZeitraum::keyPressEvent(QKeyEvent *e)
{
    if (!drueckeOKMitEnter(e, cmdOK))
        Form::keyPressEvent(e);
}

// A failed read is retried on each OK, and nothing proceeds while it fails. Step 1 checks the
// begin entry and its place among the stored periods. Step 2 reads the end only while the cover is
// hidden, so a typed date under the cover never counts.
void frmBetreuungZeitraum::cmdOK_Click()
{
    if (!zeitraeumeGelesen) {
        ladeZeitraeume();
        if (!zeitraeumeGelesen)
            return;
    }
    if (schritt == 1) {
        if (!DTPickerVon->pruefeEingabe())
            return;
        if (!pruefung->pruefeVon(DTPickerVon->date())) {
            zeigeMeldung(VON_ABGELEHNT, Knoepfe::OK, Symbol::Ausruf);
            return;
        }
        datVon = DTPickerVon->datumText();
        if (isNeuerZeitraum)
            datBis = ENDE_OFFEN;
        schritt = 2;
        zeigeSchritt();
        return;
    }

    std::optional<QDate> bis;
    if (cmdIsOffen->isHidden()) {
        if (!DTPickerBis->pruefeEingabe())
            return;
        bis = DTPickerBis->date();
    }
    if (!pruefung->pruefeEnde(DTPickerVon->date(), bis)) {
        zeigeMeldung(ZEITRAUM_ABGELEHNT, Knoepfe::OK, Symbol::Ausruf);
        return;
    }
    // A stored "offen" of another spelling stays as it is while the end stays open.
    datBis = bis ? datumAlsText(*bis) : istEndeOffen(altBis) ? altBis : ENDE_OFFEN;
    gibZeitraumZurueck(datVon, datBis);
    schliesse(); // gives the caller back, which then takes the period over
}

// Nothing is handed back, so the care-episode form keeps its period and its isZeitraumAngelegt.
void frmBetreuungZeitraum::cmdExit_Click()
{
    zeigeMeldung(QStringLiteral("Betreuungszeitraum wurde nicht verändert"));
    schliesse();
    fokussiereAufrufer();
}

// A typed end is discarded, and the cover takes the picker's place and focus.
void frmBetreuungZeitraum::cmdOffenEintragen_Click()
{
    DTPickerBis->verwirfEingabe();
    datBis = ENDE_OFFEN;
    zeigeOffen(true);
    cmdIsOffen->setFocus();
    cmdOffenEintragen->hide();
}

// Clicking the cover ends the open state: the end picker starts on the begin date, and datBis
// holds that text until OK.
void frmBetreuungZeitraum::cmdIsOffen_Click()
{
    DTPickerBis->setzeDatum(DTPickerVon->date());
    datBis = DTPickerBis->datumText();
    zeigeOffen(false);
    cmdOffenEintragen->show();
    DTPickerBis->setFocus();
}

// Restores the texts saved at the last initialisation and restarts at step 1, where the begin can
// be changed again.
void frmBetreuungZeitraum::cmdVonVerbessern_Click()
{
    datVon = altVon;
    datBis = altBis;
    initialisiereZeitraum();
}
