#pragma once
#include "core/Form.h"

// The hub of the program: every other window returns here.
class frmHauptmenue : public Form {
    Q_OBJECT
public:
    frmHauptmenue();

    qint32 aktKernID = 0;   // the current client; 0 before one has been chosen
    bool isGesichert = false;

protected:
    void formActivate() override;
    void formUnload() override;
};
