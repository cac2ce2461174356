#include "frmBetreuungA.h"

#include "core/FarbButton.h"
#include "core/Formelemente.h"
#include "core/Platzierung.h"
#include "core/Twips.h"
#include "core/moMain.h"

frmBetreuungA::frmBetreuungA()
    : Form(QStringLiteral("frmBetreuungA"), Fensterart::Seite, 12825, 12030)
{
    neuesLabel(this, QStringLiteral("lblHinweis"),
               QStringLiteral("Dieses Fenster folgt in einer späteren Version."),
               twipsRect(240, 240, 9000, 375));
    cmdExit = neuerButton(this, QStringLiteral("cmdExit"), QStringLiteral("&Exit"),
                          twipsRect(11400, 10440, 1215, 615), QColor(0xCC, 0x42, 0x42));
    connect(cmdExit, &QPushButton::clicked, this, &frmBetreuungA::cmdExit_Click);
}

void frmBetreuungA::formActivate()
{
    positioniereForm(this);
    setzeTitel(programmTitel);
}

void frmBetreuungA::cmdExit_Click()
{
    // The main menu becomes visible and active once this window's close logic has run.
    schliesse(Formregister::form(QStringLiteral("frmHauptmenü")));
}

void frmBetreuungA::formUnload()
{
    speichereRahmenPosition(this);
}
