#pragma once
#include "Platzhalterseite.h"

// Item form A of the open care episode; until it is built, a page that gives the
// care-episode form back.
class frmBetrA : public Platzhalterseite {
    Q_OBJECT
public:
    frmBetrA() : Platzhalterseite(QStringLiteral("frmBetrA"), QStringLiteral("Maßnahmen und Interventionen"), 12825, 12030) {}
};
