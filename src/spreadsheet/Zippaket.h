#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Testwurf.h"

// A zip file written in one pass: each entry deflated at level 1 in numbered pieces on
// worker threads, the pieces written in their order by a writer thread of its own, as
// parallel gzip tools do. Each piece ends on a byte boundary and is deflated with the last
// 32 KiB before it as its dictionary, so the pieces join into one deflate stream with one
// CRC. Memory holds a few pieces, never a whole entry; nothing goes to another file. ZIP64
// records appear only where a size or an offset needs them. Work whose thread cannot be
// had is done by the caller: the file is the same.
class Zippaket {
public:
    // Writes to fd from its current offset 0; the caller closes it.
    explicit Zippaket(int fd);
    ~Zippaket();
    Zippaket(const Zippaket &) = delete;
    Zippaket &operator=(const Zippaket &) = delete;

    // Called about every 50 ms while the caller waits for the threads.
    void setzeWartehilfe(std::function<void()> hilfe) { m_wartehilfe = std::move(hilfe); }

    // One entry at a time.
    void beginne(const std::string &name);
    // Hands over the entry's next bytes; gives back an empty buffer to fill next. Waits
    // while too many pieces are in work.
    std::string uebergib(std::string &&daten);
    // The entry's last bytes.
    void beende(std::string &&rest);
    // Writes the central directory once every piece is written; false after any failure.
    bool schliesse();

    bool istOk() const;
    int systemFehler() const; // errno of the first failure; 0 when it had no cause of the system's
    // Bytes handed over so far, and of them deflated and written.
    std::uint64_t uebergeben() const { return m_uebergeben; }
    std::uint64_t erledigt() const;
    std::uint64_t dateigroesse() const;

    static constexpr size_t STUECK = 128 << 10;
    // A failure without a cause of the system's (a fault in the work itself).
    static constexpr int OHNE_URSACHE = -1;

private:
    struct Stueck;
    class Packer;
    struct Eintrag {
        std::string name;
        std::uint64_t kopfOffset = 0;
        std::uint32_t crc = 0;
        std::uint64_t gepackt = 0, laenge = 0;
    };
    void arbeite(const std::function<void(std::unique_lock<std::mutex> &)> &schleife);
    void reiheEin(std::unique_ptr<Stueck> s);
    void warte(const std::function<bool()> &bis);
    void packeNaechstes(std::unique_lock<std::mutex> &lock, Packer &packer);
    bool istNaechstesFertig() const;
    void schreibeNaechstes(std::unique_lock<std::mutex> &lock);
    void schreibeSelbst(std::unique_lock<std::mutex> &lock);
    int verbuche(Stueck &s);
    int schreibeRoh(const std::string &daten);
    std::string zentralverzeichnis() const;
    void halteAn();

    int m_fd;
    std::uint16_t m_zeit = 0, m_datum = 0; // MS-DOS time and date of every entry
    std::deque<Eintrag> m_eintraege;      // a piece points at its entry: never moved
    std::string m_schwanz;                // the open entry's last 32 KiB handed over
    std::uint64_t m_uebergeben = 0;
    std::function<void()> m_wartehilfe;
    std::unique_ptr<Packer> m_eigenerPacker; // the caller's, when no worker could be had
    mappentest::Wurf m_wurfPacker = mappentest::nimmWurf(mappentest::Stelle::Packer);
    mappentest::Wurf m_wurfSchreiber = mappentest::nimmWurf(mappentest::Stelle::Schreiber);

    mutable std::mutex m_mutex;
    std::condition_variable m_zuPacken, m_zuSchreiben, m_fortschritt;
    std::deque<std::unique_ptr<Stueck>> m_warteschlange;     // to deflate, in order
    std::map<std::uint64_t, std::unique_ptr<Stueck>> m_fertig; // to write, by number
    std::vector<std::string> m_frei;                          // buffers to reuse
    std::uint64_t m_naechsteNr = 0;  // of the next piece handed over
    std::uint64_t m_geschrieben = 0; // pieces written (or dropped after a failure)
    size_t m_hoechstens = 1;         // pieces handed over and not yet written
    bool m_ende = false;
    bool m_geschlossen = false;
    int m_fehler = 0; // errno, or OHNE_URSACHE
    std::uint64_t m_erledigt = 0;
    std::atomic<std::uint64_t> m_offset = 0; // bytes written, by the one who writes
    std::uint64_t m_angestossen = 0;

    // Last, so that they stop before anything they use goes.
    std::jthread m_schreiber;
    std::vector<std::jthread> m_packer;
};
