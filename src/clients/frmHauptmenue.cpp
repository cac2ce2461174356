#include "frmHauptmenue.h"

#include "core/Platzierung.h"
#include "core/moMain.h"

frmHauptmenue::frmHauptmenue() : Form(QStringLiteral("frmHauptmenü"), Fensterart::Seite, 11010, 8865) {}

void frmHauptmenue::formActivate()
{
    positioniereForm(this);
    setzeTitel(programmTitel + QStringLiteral(" - Hauptmenü"));
}

void frmHauptmenue::formUnload()
{
    speichereRahmenPosition(this);
}
