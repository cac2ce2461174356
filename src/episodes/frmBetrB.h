#pragma once
#include "Platzhalterseite.h"

// Item form B of the open care episode; until it is built, a page that gives the
// care-episode form back.
class frmBetrB : public Platzhalterseite {
    Q_OBJECT
public:
    frmBetrB() : Platzhalterseite(QStringLiteral("frmBetrB"), QStringLiteral("Soziodemografische Daten 1"), 12825, 12030) {}
};
