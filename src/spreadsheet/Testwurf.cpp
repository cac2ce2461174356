/*
 * Lets a test make one piece of the workbook's work throw at a chosen unit. wirf() arms one Wurf
 * per Stelle under a mutex, nimmWurf() hands it to a piece as it is set up and disarms it, and a
 * write-back error for the next flush is kept apart in an atomic.
 */
#include "Testwurf.h"

#include <atomic>
#include <mutex>
#include <new>
#include <stdexcept>

namespace {
std::mutex sperre;
mappentest::Wurf wuerfe[4];
// Lets nimmWurf() return at once without the mutex when nothing is armed.
std::atomic<bool> scharf{false}; // whether any is set: set-ups look no further otherwise
std::atomic<int> sicherungsfehler{0};
} // namespace

void mappentest::wirf(Stelle stelle, std::int64_t nr, bool speicher, std::int64_t haltBei)
{
    std::lock_guard lock(sperre);
    wuerfe[int(stelle)] = {nr, speicher, haltBei};
    scharf = true;
}

void mappentest::keinWurf()
{
    std::lock_guard lock(sperre);
    for (Wurf &w : wuerfe)
        w = {};
    scharf = false;
    sicherungsfehler = 0;
}

void mappentest::sicherungMeldet(int fehlernummer) { sicherungsfehler = fehlernummer; }

void mappentest::Wurf::wirf() const
{
    if (speicher)
        throw std::bad_alloc();
    throw std::runtime_error("Testwurf");
}

mappentest::Wurf mappentest::nimmWurf(Stelle stelle)
{
    if (!scharf)
        return {};
    std::lock_guard lock(sperre);
    Wurf w = wuerfe[int(stelle)];
    // Taking a Wurf disarms it, so only the next piece set up of that kind throws.
    wuerfe[int(stelle)] = {};
    return w;
}

int mappentest::nimmSicherungsfehler()
{
    // Reported once: exchange clears it as it is read.
    return sicherungsfehler.exchange(0);
}
