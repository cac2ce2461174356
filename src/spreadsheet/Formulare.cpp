/*
 * Registers the form frmZuExcel with the form registry, each request building a new one.
 */
#include "Formulare.h"

#include "frmZuExcel.h"

void registriereTabellenFormulare()
{
    Formregister::registriere(QStringLiteral("frmZuExcel"), [] { return new frmZuExcel; });
}
