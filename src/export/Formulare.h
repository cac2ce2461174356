#pragma once

// Registers the forms of the KDS export with the form registry.
void registriereExportFormulare();
