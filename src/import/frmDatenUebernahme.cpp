#include "frmDatenUebernahme.h"

#include <QLabel>

#include "core/FarbButton.h"
#include "core/Formelemente.h"
#include "core/Platzierung.h"
#include "core/Twips.h"
#include "core/moExtras.h"
#include "core/moMain.h"

frmDatenUebernahme::frmDatenUebernahme()
    : Form(QStringLiteral("frmDatenÜbernahme"), Fensterart::Seite, 11280, 2925)
{
    setAutoFillBackground(true);
    QPalette hintergrund = palette();
    hintergrund.setColor(QPalette::Window, QColor(0x13, 0x0F, 0x48));
    setPalette(hintergrund);
    QLabel *hinweis = neuesLabel(this, QStringLiteral("lblHinweis"),
                                 QStringLiteral("Dieses Fenster folgt in einer späteren Version."),
                                 twipsRect(240, 840, 9375, 375));
    QPalette schrift = hinweis->palette();
    schrift.setColor(QPalette::WindowText, QColor(0x63, 0x63, 0xCC));
    hinweis->setPalette(schrift);
    cmdExit = neuerButton(this, QStringLiteral("cmdExit"), QStringLiteral("&Exit"),
                          twipsRect(9840, 840, 1215, 615), QColor(0xCC, 0x42, 0x42));
    connect(cmdExit, &QPushButton::clicked, this, &frmDatenUebernahme::cmdExit_Click);
}

void frmDatenUebernahme::formActivate()
{
    positioniereForm(this);
    setzeTitel(programmTitel);
}

void frmDatenUebernahme::cmdExit_Click()
{
    verstecke();
    schliesse();
    reaktiviereAufrufer();
}

void frmDatenUebernahme::formUnload()
{
    speichereRahmenPosition(this);
    // The main menu was hidden for the import: it is shown (and so activated) here, and
    // reaktiviereAufrufer then only enables and places it.
    if (Form *hauptmenue = Formregister::form(QStringLiteral("frmHauptmenü"))) {
        hauptmenue->zeige();
        hauptmenue->setzeAktiv(true);
    }
}
