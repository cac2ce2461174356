/*
 * Maps each form name to a factory lambda that creates a new instance of that form; the names must
 * match the lookups made elsewhere, such as "frmBetreuungA" in Episodenkopf and Itemformular.
 */
#include "Formulare.h"

#include "frmBetrA.h"
#include "frmBetrB.h"
#include "frmBetrC.h"
#include "frmBetrE.h"
#include "frmBetreuungA.h"
#include "frmBetreuungZeitraum.h"

void registriereEpisodenFormulare()
{
    Formregister::registriere(QStringLiteral("frmBetreuungA"), [] { return new frmBetreuungA; });
    Formregister::registriere(QStringLiteral("frmBetrA"), [] { return new frmBetrA; });
    Formregister::registriere(QStringLiteral("frmBetrB"), [] { return new frmBetrB; });
    Formregister::registriere(QStringLiteral("frmBetrC"), [] { return new frmBetrC; });
    Formregister::registriere(QStringLiteral("frmBetrE"), [] { return new frmBetrE; });
    Formregister::registriere(QStringLiteral("frmBetreuungZeitraum"), [] { return new frmBetreuungZeitraum; });
}
