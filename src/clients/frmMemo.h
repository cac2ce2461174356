#pragma once
#include "core/Form.h"

// Editor of the client memo and the memo of the open care episode.
class frmMemo : public Form {
    Q_OBJECT
public:
    frmMemo();

    bool isAusStamm = false;
};
