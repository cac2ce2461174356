/*
 * Fills the form registry. The four forms of this folder are registered by name, each with a
 * function that builds a new instance, and the forms of the episode, diagnosis, export,
 * spreadsheet and import folders are registered through their folders' own functions.
 */
#include "Formulare.h"

#include "MDIfrm.h"
#include "widgets/Form.h"
#include "frmHauptmenue.h"
#include "frmInfo.h"
#include "frmMemo.h"
#include "frmStammdaten.h"
#include "diagnoses/Formulare.h"
#include "episodes/Formulare.h"
#include "export/Formulare.h"
#include "import/Formulare.h"
#include "spreadsheet/Formulare.h"

void registriereFormulare()
{
    // The name keeps its umlaut, and other code looks the main menu up by exactly this string.
    Formregister::registriere(QStringLiteral("frmHauptmenü"), [] { return new frmHauptmenue; });
    Formregister::registriere(QStringLiteral("frmStammdaten"), [] { return new frmStammdaten; });
    Formregister::registriere(QStringLiteral("frmMemo"), [] { return new frmMemo; });
    Formregister::registriere(QStringLiteral("frmInfo"), [] { return new frmInfo; });
    registriereEpisodenFormulare();
    registriereDiagnoseFormulare();
    registriereExportFormulare();
    registriereTabellenFormulare();
    registriereImportFormulare();
}
