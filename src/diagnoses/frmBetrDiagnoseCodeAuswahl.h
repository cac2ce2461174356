#pragma once
#include "widgets/Form.h"

class FarbButton;
class QLabel;
class QTreeWidget;

// What the problem-area list needs of the diagnosis form: the form's public group number,
// which the list sets to its choice or -1, and the step that follows the list's closing.
class DiagnoseAuswahlZiel {
public:
    int aktDiaggruppeNr = 0;
    // True: remember the group number and show the list; false: the list has closed.
    virtual void steuereNeueDiagnose(bool isZurAuswahl) = 0;

protected:
    ~DiagnoseAuswahlZiel() = default;
};

// Modal list of the 29 problem groups, from which the diagnosis form's command "neuer
// Problembereich" takes the group for the problem-area dialog.
class frmBetrDiagnoseCodeAuswahl : public Form {
    Q_OBJECT
public:
    frmBetrDiagnoseCodeAuswahl();

    void formSchliessenDurchBenutzer() override { cmdExit_Click(); }

protected:
    void formActivate() override;
    void formUnload() override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void cmdOK_Click();
    void cmdExit_Click();
    void gibZurueck(int gruppe);

    QLabel *lblName;
    QTreeWidget *lvwDiagCodes;
    FarbButton *cmdExit;
    FarbButton *cmdOK;
};
