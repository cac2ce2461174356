/*
 * Opens a named form on behalf of a calling form and remembers that caller in aufrufer or
 * memoAufrufer, so that it can be enabled and activated again once the opened form is done. The
 * caller is disabled first, or hidden in the case of the data transfer form. Both pointers are
 * QPointers and become null if the caller is destroyed; the functions that reactivate it then do
 * nothing.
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
        if (verstecken)
            aufrufendesForm->verstecke();
        else
            aufrufendesForm->setzeAktiv(false);
    }
    if (Form *f = Formregister::form(QString::fromUtf8(name)))
        f->zeige();
}

// The caller becomes the active window again. A caller that its window has shown again
// itself (the import form shows the main menu) has had that activation already.
void gibZurueck(Form *f)
{
    if (f->istSichtbar() && Navigation::aktivesForm() != f)
        Navigation::aktiviereNachSchliessen(f);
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
    // Only the main caller's frame is placed again; the memo caller keeps where it stands.
    positioniereForm(aufrufer);
    gibZurueck(aufrufer);
}

void reaktiviereMemoAufrufer()
{
    if (!memoAufrufer)
        return;
    memoAufrufer->setzeAktiv(true);
    gibZurueck(memoAufrufer);
}

void fokussiereAufrufer()
{
    if (aufrufer)
        aufrufer->fokussiere();
}
