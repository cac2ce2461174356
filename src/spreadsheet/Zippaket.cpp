#include "Zippaket.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <new>
#include <pthread.h>
#include <tuple>
#include <unistd.h>
#include <zlib.h>

#include "Testwurf.h"
#include "core/Faden.h"
#include "core/Zeilendatei.h"

// The records are those of the ZIP format (PKWARE's APPNOTE.TXT): a local header before
// each entry's data, the central directory and its end record after the last entry.
namespace {
constexpr size_t WOERTERBUCH = 32768;     // deflate's window
constexpr std::uint32_t VOLL32 = 0xFFFFFFFFu;
constexpr std::uint16_t ZIP64_ID = 0x0001;
// Room for the ZIP64 sizes in every local header: only after an entry is written is its size
// known. Until then the room is the padding of a growth hint (ECMA-376 Part 2, Open
// Packaging Conventions): header id, length, signature, the padding's initial length, zeros.
// It is as long as the ZIP64 field that takes its place.
constexpr std::uint16_t WACHSTUM_ID = 0xA220;
constexpr std::uint16_t WACHSTUM_SIGNATUR = 0xA028;
constexpr std::uint16_t EXTRA_LAENGE = 4 + 16; // a ZIP64 field of both sizes
constexpr std::uint16_t WACHSTUM_POLSTER = EXTRA_LAENGE - 8;
constexpr std::uint16_t VERSION = 20;   // deflate
constexpr std::uint16_t VERSION64 = 45; // ZIP64
constexpr std::uint64_t ANSTOSS = 8 << 20; // bytes after which the kernel starts writing back

void le16(std::string &s, std::uint16_t v)
{
    s += char(v & 0xFF);
    s += char(v >> 8);
}
void le32(std::string &s, std::uint32_t v)
{
    le16(s, std::uint16_t(v & 0xFFFF));
    le16(s, std::uint16_t(v >> 16));
}
void le64(std::string &s, std::uint64_t v)
{
    le32(s, std::uint32_t(v & VOLL32));
    le32(s, std::uint32_t(v >> 32));
}

// MS-DOS time and date of now, local time.
std::pair<std::uint16_t, std::uint16_t> dosZeit()
{
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    const int jahr = std::max(tm.tm_year + 1900, 1980);
    return {std::uint16_t((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2)),
            std::uint16_t(((jahr - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday)};
}

// The caller's thread makes the XML; the others deflate it. Four keep up with one maker at
// level 1; each more would hold deflate's state for nothing.
unsigned anzahlPacker()
{
    const unsigned n = std::thread::hardware_concurrency();
    return std::clamp(n > 1 ? n - 1 : 1u, 1u, 4u);
}

QByteArrayView bytesVon(const std::string &s) { return {s.data(), qsizetype(s.size())}; }

// The failure of what threw: memory running out as such, anything else without a cause.
int fehlerVon(const std::exception_ptr &ausnahme)
{
    try {
        std::rethrow_exception(ausnahme);
    } catch (const std::bad_alloc &) {
        return ENOMEM;
    } catch (...) {
        return Zippaket::OHNE_URSACHE;
    }
}

// Writes all of daten at offset, as often as the system takes part of it.
int schreibeAn(int fd, const std::string &daten, std::uint64_t offset)
{
    return schreibeGanz(fd, bytesVon(daten), qint64(offset));
}
} // namespace

struct Zippaket::Stueck {
    std::uint64_t nr = 0;
    bool istKopf = false;     // a local header, written as it is
    Eintrag *eintrag = nullptr; // none for the central directory
    std::string ein;          // the entry's bytes, or a header or the directory as they are written
    size_t laenge = 0;        // of the entry's bytes
    std::string woerterbuch;  // the bytes before ein in its entry, at most 32 KiB
    bool letztes = false;
    bool gepackt = false;     // aus holds what is written
    std::string aus;
    std::uint32_t crc = 0;
};

// deflate's state and a buffer of its own, for one thread.
class Zippaket::Packer {
public:
    Packer() { m_bereit = deflateInit2(&m_z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK; }
    ~Packer()
    {
        if (m_bereit)
            deflateEnd(&m_z);
    }
    Packer(const Packer &) = delete;
    Packer &operator=(const Packer &) = delete;

    // False when deflate fails or memory runs out.
    bool packe(Stueck &s)
    {
        try {
            bool ok = m_bereit && deflateReset(&m_z) == Z_OK;
            if (ok && !s.woerterbuch.empty())
                ok = deflateSetDictionary(&m_z, reinterpret_cast<const Bytef *>(s.woerterbuch.data()),
                                          uInt(s.woerterbuch.size())) == Z_OK;
            if (!ok)
                return false;
            s.crc = std::uint32_t(crc32_z(0, reinterpret_cast<const Bytef *>(s.ein.data()), s.ein.size()));
            // Into the thread's own buffer, then the exact size into the piece: pieces of
            // the bound's size would leave the allocator holding memory in every thread.
            // A flush marker or the final block's end adds a few bytes to the bound.
            const size_t groesse = deflateBound(&m_z, uLong(s.ein.size())) + 64;
            if (m_aus.size() < groesse)
                m_aus.resize(groesse);
            m_z.next_in = reinterpret_cast<Bytef *>(s.ein.data());
            m_z.avail_in = uInt(s.ein.size());
            m_z.next_out = reinterpret_cast<Bytef *>(m_aus.data());
            m_z.avail_out = uInt(m_aus.size());
            const int r = deflate(&m_z, s.letztes ? Z_FINISH : Z_SYNC_FLUSH);
            ok = (s.letztes ? r == Z_STREAM_END : r == Z_OK) && m_z.avail_in == 0 && m_z.avail_out > 0;
            s.aus.assign(m_aus.data(), m_aus.size() - m_z.avail_out);
            return ok;
        } catch (const std::bad_alloc &) {
            return false;
        }
    }

private:
    z_stream m_z{};
    bool m_bereit = false;
    std::string m_aus;
};

Zippaket::Zippaket(int fd) : m_fd(fd)
{
    // One time for every entry, in its local header and in the directory.
    std::tie(m_zeit, m_datum) = dosZeit();
    const unsigned anzahl = anzahlPacker();
    try {
        m_packer.reserve(anzahl);
        m_schreiber = starteFaden([this] {
            pthread_setname_np(pthread_self(), "zip schreiben");
            arbeite([this](std::unique_lock<std::mutex> &lock) {
                lock.lock();
                for (;;) {
                    m_zuSchreiben.wait(lock, [this] { return m_ende || istNaechstesFertig(); });
                    if (m_ende)
                        return;
                    schreibeNaechstes(lock);
                }
            });
        });
        for (unsigned i = 0; i < anzahl; ++i) {
            std::jthread t = starteFaden([this] {
                pthread_setname_np(pthread_self(), "deflate");
                arbeite([this](std::unique_lock<std::mutex> &lock) {
                    Packer packer;
                    lock.lock();
                    for (;;) {
                        m_zuPacken.wait(lock, [this] { return m_ende || !m_warteschlange.empty(); });
                        if (m_ende)
                            return;
                        packeNaechstes(lock, packer);
                    }
                });
            });
            if (!t.joinable())
                break;
            m_packer.push_back(std::move(t));
        }
    } catch (...) {
        halteAn();
        throw;
    }
    // One piece more than the workers deflate, waiting for one, and the one being written.
    m_hoechstens = m_packer.size() + 2;
    if (m_packer.empty())
        m_eigenerPacker = std::make_unique<Packer>();
}

Zippaket::~Zippaket()
{
    {
        std::lock_guard lock(m_mutex);
        // Given up before its end: nothing more is written.
        if (!m_geschlossen && m_fehler == 0)
            m_fehler = ECANCELED;
    }
    halteAn();
}

// The body of a thread, given the lock unlocked: what it throws ends it as a failure of the
// file, and whoever waits for it hears of it.
void Zippaket::arbeite(const std::function<void(std::unique_lock<std::mutex> &)> &schleife)
{
    std::unique_lock lock(m_mutex, std::defer_lock);
    try {
        schleife(lock);
    } catch (...) {
        const int fehler = fehlerVon(std::current_exception());
        if (!lock.owns_lock())
            lock.lock();
        if (m_fehler == 0)
            m_fehler = fehler;
        m_fortschritt.notify_all();
    }
}

// Stops the threads and waits for them: each finishes the piece in its hands.
void Zippaket::halteAn()
{
    {
        std::lock_guard lock(m_mutex);
        m_ende = true;
    }
    m_zuPacken.notify_all();
    m_zuSchreiben.notify_all();
    m_packer.clear();
    m_schreiber = std::jthread();
}

void Zippaket::beginne(const std::string &name)
{
    auto kopf = std::make_unique<Stueck>();
    kopf->istKopf = true;
    kopf->gepackt = true;
    std::string &k = kopf->aus;
    le32(k, 0x04034b50);
    le16(k, VERSION);
    le16(k, 0);
    le16(k, 8);
    le16(k, m_zeit);
    le16(k, m_datum);
    le32(k, 0); // CRC and sizes: patched when the entry is written
    le32(k, 0);
    le32(k, 0);
    le16(k, std::uint16_t(name.size()));
    le16(k, EXTRA_LAENGE);
    k += name;
    le16(k, WACHSTUM_ID);
    le16(k, EXTRA_LAENGE - 4);
    le16(k, WACHSTUM_SIGNATUR);
    le16(k, WACHSTUM_POLSTER);
    k.append(WACHSTUM_POLSTER, '\0');
    {
        std::lock_guard lock(m_mutex);
        m_eintraege.emplace_back().name = name;
    }
    kopf->eintrag = &m_eintraege.back();
    m_schwanz.clear();
    reiheEin(std::move(kopf));
}

std::string Zippaket::uebergib(std::string &&daten)
{
    auto s = std::make_unique<Stueck>();
    s->eintrag = &m_eintraege.back();
    s->woerterbuch = m_schwanz;
    if (daten.size() >= WOERTERBUCH) {
        m_schwanz.assign(daten, daten.size() - WOERTERBUCH, WOERTERBUCH);
    } else {
        m_schwanz += daten;
        if (m_schwanz.size() > WOERTERBUCH)
            m_schwanz.erase(0, m_schwanz.size() - WOERTERBUCH);
    }
    m_uebergeben += daten.size();
    s->laenge = daten.size();
    s->ein = std::move(daten);
    reiheEin(std::move(s));
    std::lock_guard lock(m_mutex);
    std::string frei;
    if (!m_frei.empty()) {
        frei = std::move(m_frei.back());
        m_frei.pop_back();
    }
    frei.clear();
    return frei;
}

void Zippaket::beende(std::string &&rest)
{
    auto s = std::make_unique<Stueck>();
    s->eintrag = &m_eintraege.back();
    s->woerterbuch = std::move(m_schwanz);
    m_uebergeben += rest.size();
    s->laenge = rest.size();
    s->ein = std::move(rest);
    s->letztes = true;
    reiheEin(std::move(s));
}

// Numbers the piece and hands it to the workers, or to the writer when it needs no
// deflating; without workers the caller deflates it at once.
void Zippaket::reiheEin(std::unique_ptr<Stueck> s)
{
    warte([&] { return m_naechsteNr - m_geschrieben < m_hoechstens || m_fehler != 0; });
    std::unique_lock lock(m_mutex);
    s->nr = m_naechsteNr++;
    if (s->gepackt) {
        m_fertig.emplace(s->nr, std::move(s));
        m_zuSchreiben.notify_one();
    } else {
        m_warteschlange.push_back(std::move(s));
        if (m_eigenerPacker)
            packeNaechstes(lock, *m_eigenerPacker);
        else
            m_zuPacken.notify_one();
    }
    schreibeSelbst(lock);
}

void Zippaket::warte(const std::function<bool()> &bis)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        schreibeSelbst(lock);
        if (bis())
            return;
        m_fortschritt.wait_for(lock, std::chrono::milliseconds(50));
        if (m_wartehilfe && !bis()) {
            lock.unlock();
            m_wartehilfe();
            lock.lock();
        }
    }
}

// Deflates the piece at the front of the queue; after a failure it only passes it on.
void Zippaket::packeNaechstes(std::unique_lock<std::mutex> &lock, Packer &packer)
{
    std::unique_ptr<Stueck> s = std::move(m_warteschlange.front());
    m_warteschlange.pop_front();
    const bool weiter = m_fehler == 0;
    lock.unlock();
    int fehler = 0;
    // Whatever deflating throws, the piece goes on to be counted.
    try {
        m_wurfPacker.pruefe(std::int64_t(s->nr));
        if (weiter && !packer.packe(*s))
            fehler = ENOMEM;
    } catch (...) {
        fehler = fehlerVon(std::current_exception());
    }
    lock.lock();
    if (fehler != 0 && m_fehler == 0)
        m_fehler = fehler;
    s->gepackt = true;
    if (m_frei.empty())
        m_frei.push_back(std::move(s->ein));
    m_fertig.emplace(s->nr, std::move(s));
    m_zuSchreiben.notify_one();
    m_fortschritt.notify_all();
}

bool Zippaket::istNaechstesFertig() const
{
    return !m_fertig.empty() && m_fertig.begin()->first == m_geschrieben;
}

// Writes the next piece in order; after a failure it drops it.
void Zippaket::schreibeNaechstes(std::unique_lock<std::mutex> &lock)
{
    std::unique_ptr<Stueck> s = std::move(m_fertig.begin()->second);
    m_fertig.erase(m_fertig.begin());
    const bool weiter = m_fehler == 0;
    lock.unlock();
    int fehler = 0;
    // Whatever writing throws, the piece is counted.
    try {
        m_wurfSchreiber.pruefe(std::int64_t(s->nr));
        if (weiter)
            fehler = verbuche(*s);
    } catch (...) {
        fehler = fehlerVon(std::current_exception());
    }
    lock.lock();
    if (fehler != 0 && m_fehler == 0)
        m_fehler = fehler;
    m_erledigt += s->laenge;
    ++m_geschrieben;
    m_fortschritt.notify_all();
}

// Without a writer thread the caller writes whatever is next.
void Zippaket::schreibeSelbst(std::unique_lock<std::mutex> &lock)
{
    if (!m_schreiber.joinable())
        while (istNaechstesFertig())
            schreibeNaechstes(lock);
}

// Writes a piece and, after an entry's last, the entry's CRC and sizes into its local
// header; the system's reason of a failure, 0 otherwise.
int Zippaket::verbuche(Stueck &s)
{
    if (!s.eintrag)
        return schreibeRoh(s.aus);
    Eintrag &e = *s.eintrag;
    if (s.istKopf) {
        e.kopfOffset = m_offset;
        // Found through a ZIP64 offset: the header says so as the directory will.
        if (e.kopfOffset >= VOLL32) {
            s.aus[4] = char(VERSION64 & 0xFF);
            s.aus[5] = char(VERSION64 >> 8);
        }
        return schreibeRoh(s.aus);
    }
    if (const int fehler = schreibeRoh(s.aus))
        return fehler;
    e.crc = std::uint32_t(crc32_combine(e.crc, s.crc, z_off_t(s.laenge)));
    e.gepackt += s.aus.size();
    e.laenge += s.laenge;
    if (!s.letztes)
        return 0;
    const bool zip64 = e.gepackt >= VOLL32 || e.laenge >= VOLL32;
    std::string k;
    le32(k, e.crc);
    le32(k, zip64 ? VOLL32 : std::uint32_t(e.gepackt));
    le32(k, zip64 ? VOLL32 : std::uint32_t(e.laenge));
    if (const int fehler = schreibeAn(m_fd, k, e.kopfOffset + 14))
        return fehler;
    if (!zip64)
        return 0;
    std::string version, extra;
    le16(version, VERSION64);
    le16(extra, ZIP64_ID);
    le16(extra, 16);
    le64(extra, e.laenge);
    le64(extra, e.gepackt);
    if (const int fehler = schreibeAn(m_fd, version, e.kopfOffset + 4))
        return fehler;
    return schreibeAn(m_fd, extra, e.kopfOffset + 30 + e.name.size());
}

int Zippaket::schreibeRoh(const std::string &daten)
{
    if (const int fehler = schreibeGanz(m_fd, bytesVon(daten)))
        return fehler;
    m_offset += daten.size();
    // The kernel starts writing back early, so that the final flush has little left to do.
    if (m_offset - m_angestossen >= ANSTOSS) {
        ::sync_file_range(m_fd, off_t(m_angestossen), off_t(m_offset - m_angestossen), SYNC_FILE_RANGE_WRITE);
        m_angestossen = m_offset;
    }
    return 0;
}

bool Zippaket::schliesse()
{
    // A failure ends the wait: a thread it ended may have taken a piece with it.
    const auto allesGeschrieben = [this] { return m_geschrieben == m_naechsteNr || m_fehler != 0; };
    warte(allesGeschrieben);
    if (!istOk())
        return false;
    // Every entry is written: the directory, written last as a piece of its own.
    auto v = std::make_unique<Stueck>();
    v->gepackt = true;
    v->aus = zentralverzeichnis();
    reiheEin(std::move(v));
    warte(allesGeschrieben);
    std::lock_guard lock(m_mutex);
    m_geschlossen = m_fehler == 0;
    return m_geschlossen;
}

// The central directory and its end records, for the entries written up to now.
std::string Zippaket::zentralverzeichnis() const
{
    const std::uint64_t anfang = m_offset;
    std::string v;
    for (const Eintrag &e : m_eintraege) {
        std::string extra;
        if (e.laenge >= VOLL32)
            le64(extra, e.laenge);
        if (e.gepackt >= VOLL32)
            le64(extra, e.gepackt);
        if (e.kopfOffset >= VOLL32)
            le64(extra, e.kopfOffset);
        if (!extra.empty()) {
            std::string kopf;
            le16(kopf, ZIP64_ID);
            le16(kopf, std::uint16_t(extra.size()));
            extra.insert(0, kopf);
        }
        le32(v, 0x02014b50);
        le16(v, VERSION64); // made by
        le16(v, extra.empty() ? VERSION : VERSION64);
        le16(v, 0);
        le16(v, 8);
        le16(v, m_zeit);
        le16(v, m_datum);
        le32(v, e.crc);
        le32(v, e.gepackt >= VOLL32 ? VOLL32 : std::uint32_t(e.gepackt));
        le32(v, e.laenge >= VOLL32 ? VOLL32 : std::uint32_t(e.laenge));
        le16(v, std::uint16_t(e.name.size()));
        le16(v, std::uint16_t(extra.size()));
        le16(v, 0); // comment
        le16(v, 0); // disk
        le16(v, 0); // internal attributes
        le32(v, 0); // external attributes
        le32(v, e.kopfOffset >= VOLL32 ? VOLL32 : std::uint32_t(e.kopfOffset));
        v += e.name;
        v += extra;
    }
    const std::uint64_t groesse = v.size();
    const std::uint64_t anzahl = m_eintraege.size();
    const bool zip64 = anfang >= VOLL32 || groesse >= VOLL32 || anzahl >= 0xFFFF;
    if (zip64) {
        const std::uint64_t ende64 = anfang + groesse;
        le32(v, 0x06064b50);
        le64(v, 44);
        le16(v, VERSION64);
        le16(v, VERSION64);
        le32(v, 0);
        le32(v, 0);
        le64(v, anzahl);
        le64(v, anzahl);
        le64(v, groesse);
        le64(v, anfang);
        le32(v, 0x07064b50);
        le32(v, 0);
        le64(v, ende64);
        le32(v, 1);
    }
    le32(v, 0x06054b50);
    le16(v, 0);
    le16(v, 0);
    le16(v, zip64 ? 0xFFFF : std::uint16_t(anzahl));
    le16(v, zip64 ? 0xFFFF : std::uint16_t(anzahl));
    le32(v, zip64 ? VOLL32 : std::uint32_t(groesse));
    le32(v, zip64 ? VOLL32 : std::uint32_t(anfang));
    le16(v, 0);
    return v;
}

bool Zippaket::istOk() const
{
    std::lock_guard lock(m_mutex);
    return m_fehler == 0;
}

int Zippaket::systemFehler() const
{
    std::lock_guard lock(m_mutex);
    return m_fehler == OHNE_URSACHE ? 0 : m_fehler;
}

std::uint64_t Zippaket::erledigt() const
{
    std::lock_guard lock(m_mutex);
    return m_erledigt;
}

std::uint64_t Zippaket::dateigroesse() const { return m_offset; }
