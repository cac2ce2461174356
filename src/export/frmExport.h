#pragma once
#include <QElapsedTimer>

#include "widgets/Form.h"

class FarbButton;
class QComboBox;
class QLabel;
class QProgressBar;

// Window of the yearly KDS export: the user picks a year, and Kern.txt and Diagnose.txt
// of that year are written into Exporte/DBDD<year> in the program directory.
class frmExport : public Form {
    Q_OBJECT
public:
    frmExport();

    void cmdOK_Click();
    void cmdExit_Click();
    void formSchliessenDurchBenutzer() override { cmdExit_Click(); }

    qint16 exportJahr = 0;
    qint32 anzahlKlienten = 0;
    qint32 anzahlExportiert = 0;
    bool darfBeenden = true; // false while a run is in progress
    QString pfadKern, pfadDiag;
    QString tsnr;

protected:
    void formActivate() override;
    void formUnload() override;

private:
    void initialisiereExport();
    void starteExport();
    // False after a file error, which it has reported.
    bool erstelleExport();
    void zeigeFortschritt(int n);
    void zeigeBereit();

    QLabel *lblHeader;
    QLabel *lblMeldung;
    QProgressBar *ProgressBar1;
    QComboBox *comboJahr;
    FarbButton *cmdOK;
    FarbButton *cmdExit;
    QElapsedTimer letzteAnzeige; // when the progress was last painted
};
