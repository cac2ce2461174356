/*
 * Page with only a heading, a fixed notice and an Exit button. Activation places it and sets the
 * window title, Exit gives the care-episode form back, and unloading saves the frame position.
 */
#include "Platzhalterseite.h"

#include "core/moMain.h"
#include "widgets/FarbButton.h"
#include "widgets/Formelemente.h"
#include "widgets/Platzierung.h"
#include "widgets/Twips.h"

Platzhalterseite::Platzhalterseite(const QString &name, const QString &kopfzeile, double breite,
                                   double hoehe)
    : Form(name, Fensterart::Seite, breite, hoehe)
{
    neuesLabel(this, QStringLiteral("lblHeader"), kopfzeile, twipsRect(240, 240, 6000, 375), 13.5);
    neuesLabel(this, QStringLiteral("lblHinweis"),
               QStringLiteral("Dieses Fenster folgt in einer späteren Version."),
               twipsRect(240, 960, 9000, 375));
    // Exit sits where Itemformular puts its Exit, 1425 twips from the right edge and 1590 from the
    // bottom, so the button keeps its spot from page to page.
    cmdExit = neuerButton(this, QStringLiteral("cmdExit"), QStringLiteral("&Exit"),
                          twipsRect(breite - 1425, hoehe - 1590, 1215, 615),
                          QColor(0xB3, 0x2D, 0x29));
    connect(cmdExit, &QPushButton::clicked, this, &Platzhalterseite::cmdExit_Click);
}

void Platzhalterseite::formActivate()
{
    positioniereForm(this);
    setzeTitel(programmTitel);
}

void Platzhalterseite::cmdExit_Click()
{
    schliesse(Formregister::form(QStringLiteral("frmBetreuungA")));
}

void Platzhalterseite::formUnload()
{
    speichereRahmenPosition(this);
}
