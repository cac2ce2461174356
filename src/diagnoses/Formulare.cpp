#include "Formulare.h"

#include "frmBetrDiagnose.h"
#include "frmBetrDiagnoseCodeAuswahl.h"

void registriereDiagnoseFormulare()
{
    Formregister::registriere(QStringLiteral("frmBetrDiagnose"), [] { return new frmBetrDiagnose; });
    Formregister::registriere(QStringLiteral("frmBetrDiagnoseCodeAuswahl"),
                              [] { return new frmBetrDiagnoseCodeAuswahl; });
}
