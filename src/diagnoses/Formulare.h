#pragma once

// Registers the forms of the diagnosis documentation with the form registry.
void registriereDiagnoseFormulare();
