/*
 * Counts thread permits for starteFaden: negative means unlimited; otherwise each grant takes one,
 * and zero refuses.
 */
#include "Faden.h"

#include <atomic>

namespace {
std::atomic<int> erlaubt{-1};
}

void fadentest::erlaube(int anzahl) { erlaubt = anzahl; }

bool fadentest::nimmFaden()
{
    int n = erlaubt.load();
    while (n >= 0) {
        if (n == 0)
            return false;
        if (erlaubt.compare_exchange_weak(n, n - 1))
            return true;
    }
    return true;
}
