#include <QCoreApplication>
#include <gtest/gtest.h>

#include "core/Meldung.h"

// The data layer's tests: no window system, scripted messages.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    meldungstest::ein();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
