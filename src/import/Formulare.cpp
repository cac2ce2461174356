/*
 * Registers a factory that builds a new frmDatenUebernahme under the name frmDatenÜbernahme.
 */
#include "Formulare.h"

#include "frmDatenUebernahme.h"

void registriereImportFormulare()
{
    Formregister::registriere(QStringLiteral("frmDatenÜbernahme"), [] { return new frmDatenUebernahme; });
}
