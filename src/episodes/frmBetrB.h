#pragma once
#include "Itemformular.h"

// Item form "Soziodemografische Daten 1": family status, partnership, living situation,
// children and housing (dsBetrB).
class frmBetrB : public Itemformular {
    Q_OBJECT
public:
    frmBetrB();

    // Living alone rules out living with anyone: the other five lists are disabled then.
    void steuereLebenssituation();
};
