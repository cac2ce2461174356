#pragma once
#include <condition_variable>
#include <cstdint>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// A zip file written in one pass: each entry deflated at level 1 in pieces on worker
// threads and written in order as the pieces finish. Each piece ends on a byte boundary and
// is deflated with the last 32 KiB before it as its dictionary, so the pieces join into one
// deflate stream with one CRC. Memory holds a few pieces, never a whole entry; nothing goes
// to another file. ZIP64 records appear only where a size or an offset needs them.
class Zippaket {
public:
    // Writes to fd from its current offset 0; the caller closes it.
    explicit Zippaket(int fd);
    ~Zippaket();
    Zippaket(const Zippaket &) = delete;
    Zippaket &operator=(const Zippaket &) = delete;

    // Called about every 50 ms while the caller waits for the workers.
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

    bool istOk();
    int systemFehler(); // errno of the first failure
    // Bytes handed over so far, and of them deflated and written.
    std::uint64_t uebergeben() const { return m_uebergeben; }
    std::uint64_t erledigt();
    std::uint64_t dateigroesse();

    static constexpr size_t STUECK = 128 << 10;

private:
    struct Stueck;
    struct Eintrag {
        std::string name;
        std::uint64_t kopfOffset = 0;
        std::uint32_t crc = 0;
        std::uint64_t gepackt = 0, laenge = 0;
    };
    void reiheEin(std::unique_ptr<Stueck> s);
    void arbeite();
    void schreibeFertige(std::unique_lock<std::mutex> &lock);
    bool schreibeRoh(const char *daten, size_t n);
    void verbucheStueck(Stueck &s);
    void warte(const std::function<bool()> &bis);

    int m_fd;
    std::uint16_t m_zeit = 0, m_datum = 0; // MS-DOS time and date of every entry
    std::deque<Eintrag> m_eintraege; // a piece points at its entry: never moved
    std::string m_schwanz;        // the open entry's last 32 KiB handed over
    std::uint64_t m_uebergeben = 0;
    std::function<void()> m_wartehilfe;

    std::mutex m_mutex;
    std::condition_variable m_arbeit, m_fortschritt;
    std::deque<std::unique_ptr<Stueck>> m_stuecke; // in order, from the next to write
    std::vector<std::string> m_frei;               // buffers to reuse
    size_t m_naechstesFrei = 0;                    // index in m_stuecke of the next to deflate
    bool m_schreibt = false;
    bool m_ende = false;
    bool m_geschlossen = false;
    int m_fehler = 0;
    std::uint64_t m_erledigt = 0;
    std::atomic<std::uint64_t> m_offset = 0; // changed by the writing thread only
    std::uint64_t m_angestossen = 0;
    std::vector<std::thread> m_threads;
};
