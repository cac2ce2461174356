#include <QApplication>
#include <gtest/gtest.h>

#include "core/Meldung.h"
#include "core/Meldungsfenster.h"

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Tests close the frame many times; that must not end the event loops of later tests.
    QApplication::setQuitOnLastWindowClosed(false);
    richteMeldungsfensterEin();
    meldungstest::ein();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
