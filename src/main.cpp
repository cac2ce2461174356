#include <QApplication>
#include <QFont>
#include <QStyleFactory>

#include "clients/Formulare.h"
#include "clients/MDIfrm.h"
#include "core/Form.h"
#include "core/Rahmen.h"
#include "core/moMain.h"

int main(int argc, char **argv)
{
    // Under Wayland a program cannot place its own windows.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pelnodra"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QFont schrift(QStringLiteral("Liberation Sans")); // metrics of the legacy windows' font
    schrift.setStyleHint(QFont::SansSerif);
    schrift.setPointSizeF(8);
    QApplication::setFont(schrift);

    registriereFormulare();
    setzeRahmenFabrik([] { return new MDIfrm; });
    if (!Main(QCoreApplication::applicationDirPath()))
        return 0;
    const int ergebnis = app.exec();
    Formregister::leere();
    return ergebnis;
}
