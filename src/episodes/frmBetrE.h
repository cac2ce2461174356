#pragma once
#include "Itemformular.h"

// Item form "Daten zu Bereuungsende": contacts, kind and context of the ending, the problem
// at the end and the referrals (dsBetrE). The care-episode form opens it only once the
// episode has an end date.
class frmBetrE : public Itemformular {
    Q_OBJECT
public:
    frmBetrE();

    void cmdSchnellFueller_Click();
};
