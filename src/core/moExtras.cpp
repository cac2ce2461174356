/*
 * Shows a named form for a calling form and later hands control back to it. The caller is held in
 * a guarded pointer that turns null when that form is destroyed, and the reactivation functions
 * then do nothing. Memo windows use their own slot, so opening one keeps the caller another dialog
 * returns to.
 */
#include "moExtras.h"

#include "Form.h"
#include "Platzierung.h"

QPointer<Form> aufrufer;
QPointer<Form> memoAufrufer;

namespace {
void zeigeFuer(QPointer<Form> &merker, Form *aufrufendesForm, const char *name, bool verstecken)
{
    merker = aufrufendesForm;
    if (aufrufendesForm) {
        // Only the data-transfer form hides its caller; the others leave it visible but inactive.
        if (verstecken)
            aufrufendesForm->verstecke();
        else
            aufrufendesForm->setzeAktiv(false);
    }
    if (Form *f = Formregister::form(QString::fromUtf8(name)))
        f->zeige();
}
} // namespace

void zeigeMemo(Form *f) { zeigeFuer(memoAufrufer, f, "frmMemo", false); }
void zeigeBetreuungZeitraum(Form *f) { zeigeFuer(aufrufer, f, "frmBetreuungZeitraum", false); }
void zeigeDiagnoseErstellen(Form *f) { zeigeFuer(aufrufer, f, "frmBetrDiagnoseErstellen", false); }
void zeigeDiagnoseCodeAuswahl(Form *f) { zeigeFuer(aufrufer, f, "frmBetrDiagnoseCodeAuswahl", false); }
void zeigeDatenUebernahme(Form *f) { zeigeFuer(aufrufer, f, "frmDatenÜbernahme", true); }

void reaktiviereAufrufer()
{
    if (!aufrufer)
        return;
    aufrufer->setzeAktiv(true);
    positioniereForm(aufrufer);
    // A hidden caller is re-enabled but not activated.
    if (aufrufer->istSichtbar())
        Navigation::aktiviereNachSchliessen(aufrufer);
}

void reaktiviereMemoAufrufer()
{
    if (!memoAufrufer)
        return;
    memoAufrufer->setzeAktiv(true);
    if (memoAufrufer->istSichtbar())
        Navigation::aktiviereNachSchliessen(memoAufrufer);
}

void fokussiereAufrufer()
{
    if (aufrufer)
        aufrufer->setFocus();
}
