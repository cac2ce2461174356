/*
 * Registers the three diagnosis windows with Formregister under their object names. Each comes
 * with a factory lambda that creates a new instance of that window.
 */
#include "Formulare.h"

#include "frmBetrDiagnose.h"
#include "frmBetrDiagnoseCodeAuswahl.h"
#include "frmBetrDiagnoseErstellen.h"

void registriereDiagnoseFormulare()
{
    Formregister::registriere(QStringLiteral("frmBetrDiagnose"), [] { return new frmBetrDiagnose; });
    Formregister::registriere(QStringLiteral("frmBetrDiagnoseCodeAuswahl"),
                              [] { return new frmBetrDiagnoseCodeAuswahl; });
    Formregister::registriere(QStringLiteral("frmBetrDiagnoseErstellen"),
                              [] { return new frmBetrDiagnoseErstellen; });
}
