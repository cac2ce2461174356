#pragma once
#include "core/Form.h"

// About box.
class frmInfo : public Form {
    Q_OBJECT
public:
    frmInfo();
};
