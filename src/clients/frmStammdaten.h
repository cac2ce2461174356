#pragma once
#include "core/Form.h"

// Master data of one client.
class frmStammdaten : public Form {
    Q_OBJECT
public:
    frmStammdaten();

    qint32 aktKernID = 0;
    bool isHinzufuegen = false;
    bool isFrmNeuAufgerufen = false;
};
