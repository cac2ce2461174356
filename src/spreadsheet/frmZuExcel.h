#pragma once
#include "core/Form.h"

class FarbButton;

// Window of the transfer to a spreadsheet workbook. Until it is built, it only brings the
// main menu back.
class frmZuExcel : public Form {
    Q_OBJECT
public:
    frmZuExcel();

    void cmdExit_Click();
    void formSchliessenDurchBenutzer() override { cmdExit_Click(); }

protected:
    void formActivate() override;
    void formUnload() override;

private:
    FarbButton *cmdExit;
};
