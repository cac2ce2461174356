#include "frmExport.h"

#include "core/FarbButton.h"
#include "core/Formelemente.h"
#include "core/Platzierung.h"
#include "core/Twips.h"
#include "core/moMain.h"

frmExport::frmExport() : Form(QStringLiteral("frmExport"), Fensterart::DialogImRahmen, 6435, 2295)
{
    neuesLabel(this, QStringLiteral("lblHinweis"),
               QStringLiteral("Dieses Fenster folgt in einer späteren Version."),
               twipsRect(240, 240, 4695, 615));
    cmdExit = neuerButton(this, QStringLiteral("cmdExit"), QStringLiteral("&Exit"),
                          twipsRect(5280, 1560, 975, 495), QColor(0xCC, 0x42, 0x42));
    connect(cmdExit, &QPushButton::clicked, this, &frmExport::cmdExit_Click);
}

void frmExport::formActivate()
{
    ladeFormPosition(this);
    setzeTitel(programmTitel);
}

void frmExport::cmdExit_Click()
{
    // The main menu stayed visible but disabled; it is enabled and activated again.
    schliesse(Formregister::form(QStringLiteral("frmHauptmenü")));
}

void frmExport::formUnload()
{
    speichereFormPosition(this);
}
