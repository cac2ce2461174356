#pragma once
#include <cstdint>

// Tests: a chosen piece of the workbook's work on its threads throws, as it would when memory
// runs out, so that the failure's way back to the caller can be followed.
namespace mappentest {
enum class Stelle {
    Zeilenbau,      // the maker of a sheet's rows a batch ahead, at its row nr
    Breitenmessung, // a measurer of column widths, at its part nr of a file
    Packer,         // a deflater of the zip, at piece nr
    Schreiber,      // the zip's writer, at piece nr
};
// The next piece of work of that kind to be set up throws when it reaches its unit nr (from
// 0): std::bad_alloc when speicher, else std::runtime_error. haltBei (Zeilenbau only): the
// writer, having taken that row, waits until the maker has failed.
void wirf(Stelle stelle, std::int64_t nr, bool speicher, std::int64_t haltBei = -1);
// No piece throws.
void keinWurf();
// The next flush of the workbook's file that waits for the disk (sync_file_range) reports
// fehlernummer, once, as Linux reports a write-back error once per open file: the fsync
// after it succeeds.
void sicherungMeldet(int fehlernummer);

// What a piece of work takes when it is set up; it disarms the hook.
struct Wurf {
    std::int64_t nr = -1;
    bool speicher = false;
    std::int64_t haltBei = -1;
    void pruefe(std::int64_t einheit) const
    {
        if (einheit == nr)
            wirf();
    }
    [[noreturn]] void wirf() const;
};
Wurf nimmWurf(Stelle stelle);
int nimmSicherungsfehler(); // 0 when none is set
} // namespace mappentest
