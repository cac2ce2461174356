/*
 * Checks that starteFaden starts a thread only while fadentest::erlaube allows it. Past the limit
 * it returns a jthread that cannot be joined, the caller does the work itself, and -1 lifts the
 * limit.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "core/Faden.h"

TEST(Faden, StartetBisZurGrenzeUndLaesstDieArbeitDemAufrufer)
{
    std::atomic<int> gelaufen{0};
    auto arbeit = [&] { ++gelaufen; };
    fadentest::erlaube(1);
    {
        std::jthread erster = starteFaden(arbeit);
        std::jthread zweiter = starteFaden(arbeit);
        EXPECT_TRUE(erster.joinable());
        EXPECT_FALSE(zweiter.joinable());
        if (!zweiter.joinable())
            arbeit();
    }
    fadentest::erlaube(-1);
    EXPECT_EQ(gelaufen, 2);
    EXPECT_TRUE(starteFaden(arbeit).joinable());
}
