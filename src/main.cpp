#include <QApplication>

#include "clients/Formulare.h"
#include "clients/Leerlauf.h"
#include "clients/MDIfrm.h"
#include "core/Startpruefungen.h"
#include "core/moMain.h"
#include "export/Exportordner.h"
#include "import/Importlauf.h"
#include "spreadsheet/Uebertragung.h"
#include "widgets/Form.h"
#include "widgets/Mausfilter.h"
#include "widgets/Meldungsfenster.h"
#include "widgets/Oberflaeche.h"
#include "widgets/Programmstart.h"
#include "widgets/Rahmen.h"

int main(int argc, char **argv)
{
    // Under Wayland a program cannot place its own windows.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pelnodra"));
    richteOberflaecheEin();
    richteMeldungsfensterEin();
    verwirfKlicksNachFensterwechsel(true);

    registriereFormulare();
    setzeRahmenFabrik([] {
        auto *rahmen = new MDIfrm;
        // The frame is hidden before it closes, so Qt would not end the run by itself.
        QObject::connect(rahmen, &MDIfrm::beendet, qApp, &QCoreApplication::quit,
                         Qt::QueuedConnection);
        return rahmen;
    });
    if (!Main(QCoreApplication::applicationDirPath()))
        return 0;
    raeumeExporteAuf(programmVerzeichnis); // what an interrupted export left, under the instance lock
    raeumeImportAuf(programmVerzeichnis);  // likewise for an interrupted import
    raeumeAuswertungenAuf(programmVerzeichnis); // and for an interrupted transfer
    meldeStartzeitUndEnde();
    const int ergebnis = app.exec();
    Formregister::leere();
    freigebenInstanz();
    return ergebnis;
}
