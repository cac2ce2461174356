#pragma once
#include "Platzhalterseite.h"

// Item form E of the open care episode; until it is built, a page that gives the
// care-episode form back.
class frmBetrE : public Platzhalterseite {
    Q_OBJECT
public:
    frmBetrE() : Platzhalterseite(QStringLiteral("frmBetrE"), QStringLiteral("Daten zu Bereuungsende"), 12825, 12030) {}
};
