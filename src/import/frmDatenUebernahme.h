#pragma once
#include "core/Form.h"

class FarbButton;

// Takeover of the earlier program's data. Until it is built, it only gives the main menu
// back.
class frmDatenUebernahme : public Form {
    Q_OBJECT
public:
    frmDatenUebernahme();

    void cmdExit_Click();

protected:
    void formActivate() override;
    void formUnload() override;

private:
    FarbButton *cmdExit;
};
