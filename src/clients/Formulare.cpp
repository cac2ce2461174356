#include "Formulare.h"

#include "MDIfrm.h"
#include "core/Form.h"
#include "frmHauptmenue.h"

void registriereFormulare()
{
    Formregister::registriere(QStringLiteral("frmHauptmenü"), [] { return new frmHauptmenue; });
}
