#pragma once

// Registers the forms of the care-episode documentation with the form registry.
void registriereEpisodenFormulare();
