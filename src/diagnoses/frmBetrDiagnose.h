#pragma once
#include "episodes/Platzhalterseite.h"

// Diagnosis form of the open care episode; until it is built, a page that gives the
// care-episode form back.
class frmBetrDiagnose : public Platzhalterseite {
    Q_OBJECT
public:
    frmBetrDiagnose()
        : Platzhalterseite(QStringLiteral("frmBetrDiagnose"), QStringLiteral("Diagnose und Konsum"),
                           14700, 13080)
    {
    }
};
