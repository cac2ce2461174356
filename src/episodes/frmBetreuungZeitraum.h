#pragma once
#include <optional>

#include "Zeitraumpruefung.h"
#include "widgets/Form.h"

class Datumsfeld;
class FarbButton;
class QLabel;

// Dialog in which the period of a care episode is entered: the begin in step 1, the end or
// "offen" in step 2. The care-episode form sets the public variables before it opens the
// dialog; OK of step 2 hands the period back to it.
class frmBetreuungZeitraum : public Form {
    Q_OBJECT
public:
    frmBetreuungZeitraum();

    bool isNeuerZeitraum = false;
    QString datVon;
    QString datBis; // a date or "offen"
    qint32 aktKernID = 0;
    // The edited episode: its own row in betrDat.txt is not compared. Unused for a new period.
    qint32 aktBetrID = 0;

    void formSchliessenDurchBenutzer() override { cmdExit_Click(); }

protected:
    void formActivate() override;
    void formUnload() override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void ladeZeitraeume();
    void initialisiereZeitraum();
    void zeigeSchritt();
    void zeigeOffen(bool offen);
    void cmdOK_Click();
    void cmdExit_Click();
    void cmdOffenEintragen_Click();
    void cmdIsOffen_Click();
    void cmdVonVerbessern_Click();

    QLabel *lblHeader;
    QLabel *lblVon;
    QLabel *lblBis;
    Datumsfeld *DTPickerVon;
    Datumsfeld *DTPickerBis;
    FarbButton *cmdIsOffen;
    FarbButton *cmdOffenEintragen;
    FarbButton *cmdVonVerbessern;
    FarbButton *cmdExit;
    FarbButton *cmdOK;

    std::optional<Zeitraumpruefung> pruefung;
    bool zeitraeumeGelesen = false;
    QString altVon, altBis;
    int schritt = 1;
};
