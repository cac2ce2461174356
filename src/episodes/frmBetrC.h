#pragma once
#include "Platzhalterseite.h"

// Item form C of the open care episode; until it is built, a page that gives the
// care-episode form back.
class frmBetrC : public Platzhalterseite {
    Q_OBJECT
public:
    frmBetrC() : Platzhalterseite(QStringLiteral("frmBetrC"), QStringLiteral("Soziodemografische Daten 2"), 12825, 12030) {}
};
