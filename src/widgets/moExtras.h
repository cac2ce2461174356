#pragma once
#include <QPointer>

#include "Form.h"

// Windows opened on behalf of another one, which is disabled or hidden meanwhile.
extern QPointer<Form> aufrufer;
extern QPointer<Form> memoAufrufer;

void zeigeMemo(Form *aufrufendesForm);               // modal: returns when closed
void zeigeBetreuungZeitraum(Form *aufrufendesForm);
void zeigeDiagnoseErstellen(Form *aufrufendesForm);
void zeigeDiagnoseCodeAuswahl(Form *aufrufendesForm); // modal
void zeigeDatenUebernahme(Form *aufrufendesForm);

void reaktiviereAufrufer();
void reaktiviereMemoAufrufer();
void fokussiereAufrufer();
