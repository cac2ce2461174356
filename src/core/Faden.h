#pragma once
#include <system_error>
#include <thread>
#include <utility>

// Threads are a speed-up, never a condition: a thread that cannot be had (a per-user process
// limit, memory pressure) leaves the work to the caller, who runs it on its own thread with
// the same results. A started thread is a std::jthread, joined when it goes out of scope on
// every path, exceptions included.
namespace fadentest {
// Tests: let `anzahl` more threads start, then refuse every further one as the system does
// when it has none left; a negative count lifts the limit.
void erlaube(int anzahl);
bool nimmFaden(); // false when the test limit refuses this thread
}

// Starts `arbeit` on a thread of its own, or returns an empty (not joinable) std::jthread when
// none can be had. `arbeit` is copied, never moved from, so the caller can still run it.
template <class Arbeit>
std::jthread starteFaden(const Arbeit &arbeit)
{
    if (!fadentest::nimmFaden())
        return {};
    try {
        return std::jthread(arbeit);
    } catch (const std::system_error &) {
        return {};
    }
}
