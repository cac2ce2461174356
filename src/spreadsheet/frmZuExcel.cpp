#include "frmZuExcel.h"

#include "core/FarbButton.h"
#include "core/Formelemente.h"
#include "core/Platzierung.h"
#include "core/Twips.h"
#include "core/moMain.h"

frmZuExcel::frmZuExcel() : Form(QStringLiteral("frmZuExcel"), Fensterart::DialogImRahmen, 4830, 2535)
{
    neuesLabel(this, QStringLiteral("lblHinweis"),
               QStringLiteral("Dieses Fenster folgt in einer späteren Version."),
               twipsRect(600, 360, 3975, 615));
    cmdExit = neuerButton(this, QStringLiteral("cmdExit"), QStringLiteral("&Exit"),
                          twipsRect(840, 1200, 3495, 735), QColor(0x80, 0x80, 0xFF));
    connect(cmdExit, &QPushButton::clicked, this, &frmZuExcel::cmdExit_Click);
}

void frmZuExcel::formActivate()
{
    ladeFormPosition(this);
    setzeTitel(programmTitel);
}

void frmZuExcel::cmdExit_Click()
{
    // The main menu was closed for the transfer: it is shown again.
    schliesse(Formregister::form(QStringLiteral("frmHauptmenü")));
}

void frmZuExcel::formUnload()
{
    speichereFormPosition(this);
}
