#pragma once
#include "widgets/Form.h"

class FarbButton;
class QLabel;
class QLineEdit;
class QProgressBar;

// Takeover of the earlier program's data into a new installation: the user picks its client
// and episode files, and "Import starten" converts them and replaces the database.
class frmDatenUebernahme : public Form {
    Q_OBJECT
public:
    frmDatenUebernahme();

    void cmdGetKernDat_Click();
    void cmdGetBetreuungenDat_Click();
    void cmdOK_Click();
    void cmdExit_Click();

    QString letztesVerz; // folder of the last chosen file, for the next file dialog
    QString pfadKernDatAlt, pfadBetrDatAlt;
    qint32 anzahlKlienten = 0, anzahlBetreuungen = 0;

protected:
    void formActivate() override;
    void formUnload() override;

private:
    // The open-file dialog in letztesVerz; a chosen file goes into ziel.
    void waehleDatei(QLineEdit *ziel);
    void starteImport();
    void zeigeStatus(const QString &text);
    void resetFortschritt();

    QLabel *lblHeader;
    QLabel *lblStatus;
    QLineEdit *tbKernDatAlt;
    QLineEdit *tbBetrDatAlt;
    QProgressBar *ProgressBar1;
    FarbButton *cmdGetKernDat;
    FarbButton *cmdGetBetreuungenDat;
    FarbButton *cmdOK;
    FarbButton *cmdExit;
    FarbButton *cmdBeiDerArbeit;
};
