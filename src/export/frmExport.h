#pragma once
#include "core/Form.h"

class FarbButton;

// Window of the yearly KDS export. Until it is built, it only gives the main menu back.
class frmExport : public Form {
    Q_OBJECT
public:
    frmExport();

    void cmdExit_Click();
    void formSchliessenDurchBenutzer() override { cmdExit_Click(); }

protected:
    void formActivate() override;
    void formUnload() override;

private:
    FarbButton *cmdExit;
};
