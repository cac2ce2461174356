#pragma once

// Registers the forms of the takeover of the earlier program's data.
void registriereImportFormulare();
