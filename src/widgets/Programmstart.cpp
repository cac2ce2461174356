/*
 * Runs the start checks and shows the frame only if they pass.
 */
#include "Programmstart.h"

#include "Rahmen.h"
#include "core/Startpruefungen.h"

bool Main(const QString &verzeichnis)
{
    if (!pruefeStart(verzeichnis))
        return false;
    zeigeRahmen();
    return true;
}
