#pragma once
#include "core/Form.h"

// The hub of the program: every other window returns here.
class frmHauptmenue : public Form {
    Q_OBJECT
public:
    frmHauptmenue();

protected:
    void formActivate() override;
    void formUnload() override;
};
