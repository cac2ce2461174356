#pragma once
#include "Itemformular.h"

// Item form "Maßnahmen und Interventionen": help used before and during the episode, the
// kinds of care, the cooperation partners and the substance of a substitution (dsBetrA).
class frmBetrA : public Itemformular {
    Q_OBJECT
public:
    frmBetrA();

    void cmdSchnellFueller_Click(int index);
};
