#include <QApplication>
#include <gtest/gtest.h>

#include "Testumgebung.h"
#include "core/Meldung.h"
#include "widgets/Form.h"
#include "widgets/Meldungsfenster.h"

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Tests close the frame many times; that must not end the event loops of later tests.
    QApplication::setQuitOnLastWindowClosed(false);
    richteMeldungsfensterEin();
    Testumgebung::fensterAufraeumen = &Formregister::leere;
    meldungstest::ein();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
