#include "Formulare.h"

#include "frmBetreuungA.h"

void registriereEpisodenFormulare()
{
    Formregister::registriere(QStringLiteral("frmBetreuungA"), [] { return new frmBetreuungA; });
}
