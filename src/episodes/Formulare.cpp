#include "Formulare.h"

#include "frmBetreuungA.h"
#include "frmBetreuungZeitraum.h"

void registriereEpisodenFormulare()
{
    Formregister::registriere(QStringLiteral("frmBetreuungA"), [] { return new frmBetreuungA; });
    Formregister::registriere(QStringLiteral("frmBetreuungZeitraum"), [] { return new frmBetreuungZeitraum; });
}
