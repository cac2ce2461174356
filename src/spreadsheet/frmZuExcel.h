#pragma once
#include <QElapsedTimer>

#include "Uebertragung.h"
#include "widgets/Form.h"
#include "moErstelleHeader.h"

class FarbButton;
class QLabel;
class QProgressBar;

// Window of the transfer to a spreadsheet workbook: its activation writes the whole
// database into a new workbook file and opens it in the desktop's spreadsheet program.
class frmZuExcel : public Form {
    Q_OBJECT
public:
    frmZuExcel();

    void cmdFertig_Click();
    void formSchliessenDurchBenutzer() override { cmdFertig_Click(); }
    void zeigeStatus(const QString &text, bool zuruecksetzen);

    qint16 aktDiaggruppeNr = 0; // -1 when the run failed
    Kopfzeilen kopfKern, kopfBetr, kopfDiag;
    qint16 schritt = 0;
    QString pfadAuswertung; // the workbook of the last run

protected:
    void formActivate() override;
    void formUnload() override;

private:
    void steuereExcelExport();
    void schreibeDatenNachExcel();
    void setzeStatus(const QString &text, bool sofort);
    void halteSichtbar();

    QLabel *lblHeader;
    QLabel *lblText;
    QLabel *lblStatus;
    FarbButton *cmdFertig;
    QProgressBar *ProgressBar1;
    QElapsedTimer letzteAnzeige;
    QElapsedTimer letztesBild;
    Datenstand stand; // its memory serves every transfer of the run
};
