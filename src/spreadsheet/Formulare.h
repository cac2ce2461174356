#pragma once

// Registers the forms of the spreadsheet transfer with the form registry.
void registriereTabellenFormulare();
