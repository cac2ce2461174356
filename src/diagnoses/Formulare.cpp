#include "Formulare.h"

#include "frmBetrDiagnoseCodeAuswahl.h"

void registriereDiagnoseFormulare()
{
    Formregister::registriere(QStringLiteral("frmBetrDiagnoseCodeAuswahl"),
                              [] { return new frmBetrDiagnoseCodeAuswahl; });
}
