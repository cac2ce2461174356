/*
 * Registers frmExport by name with a factory creating a new form.
 */
#include "Formulare.h"

#include "frmExport.h"

void registriereExportFormulare()
{
    Formregister::registriere(QStringLiteral("frmExport"), [] { return new frmExport; });
}
