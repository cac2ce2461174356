#pragma once

// Registers the forms of every folder with the form registry.
void registriereFormulare();
