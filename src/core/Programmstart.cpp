/*
 * Runs the start checks and shows the frame only when they pass.
 */
#include "Programmstart.h"

#include "Rahmen.h"
#include "Startpruefungen.h"

bool Main(const QString &verzeichnis)
{
    if (!pruefeStart(verzeichnis))
        return false;
    zeigeRahmen();
    return true;
}
