#include "Zippaket.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <tuple>
#include <unistd.h>
#include <zlib.h>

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
unsigned anzahlThreads()
{
    const unsigned n = std::thread::hardware_concurrency();
    return std::clamp(n > 1 ? n - 1 : 1u, 1u, 4u);
}
} // namespace

struct Zippaket::Stueck {
    bool istKopf = false;
    Eintrag *eintrag = nullptr;
    std::string ein;         // the entry's bytes, or a local header as it is written
    std::string woerterbuch; // the bytes before ein in its entry, at most 32 KiB
    bool letztes = false;
    bool fertig = false;
    std::string aus;
    std::uint32_t crc = 0;
};

Zippaket::Zippaket(int fd) : m_fd(fd)
{
    // One time for every entry, in its local header and in the directory.
    std::tie(m_zeit, m_datum) = dosZeit();
    const unsigned n = anzahlThreads();
    for (unsigned i = 0; i < n; ++i)
        m_threads.emplace_back([this] { arbeite(); });
}

Zippaket::~Zippaket()
{
    {
        std::lock_guard lock(m_mutex);
        m_ende = true;
        // Given up before its end: nothing more is written.
        if (!m_geschlossen && m_fehler == 0)
            m_fehler = ECANCELED;
    }
    m_arbeit.notify_all();
    for (std::thread &t : m_threads)
        t.join();
}

void Zippaket::beginne(const std::string &name)
{
    auto kopf = std::make_unique<Stueck>();
    kopf->istKopf = true;
    kopf->eintrag = nullptr;
    kopf->fertig = true;
    std::string &k = kopf->ein;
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
    s->ein = std::move(rest);
    s->letztes = true;
    reiheEin(std::move(s));
}

void Zippaket::reiheEin(std::unique_ptr<Stueck> s)
{
    const size_t hoechstens = m_threads.size() + 1;
    warte([&] { return m_stuecke.size() < hoechstens || m_fehler != 0; });
    std::unique_lock lock(m_mutex);
    m_stuecke.push_back(std::move(s));
    m_arbeit.notify_one();
    schreibeFertige(lock);
}

void Zippaket::warte(const std::function<bool()> &bis)
{
    std::unique_lock lock(m_mutex);
    while (!bis()) {
        m_fortschritt.wait_for(lock, std::chrono::milliseconds(50));
        if (m_wartehilfe && !bis()) {
            lock.unlock();
            m_wartehilfe();
            lock.lock();
        }
    }
}

void Zippaket::arbeite()
{
    pthread_setname_np(pthread_self(), "deflate");
    z_stream z{};
    const bool bereit = deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    std::string aus;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_arbeit.wait(lock, [&] { return m_ende || m_naechstesFrei < m_stuecke.size(); });
        if (m_naechstesFrei >= m_stuecke.size())
            break;
        Stueck *s = m_stuecke[m_naechstesFrei++].get();
        if (s->fertig)
            continue; // a header: nothing to deflate
        lock.unlock();
        bool ok = bereit && deflateReset(&z) == Z_OK;
        if (ok && !s->woerterbuch.empty())
            ok = deflateSetDictionary(&z, reinterpret_cast<const Bytef *>(s->woerterbuch.data()),
                                      uInt(s->woerterbuch.size())) == Z_OK;
        if (ok) {
            s->crc = std::uint32_t(crc32_z(0, reinterpret_cast<const Bytef *>(s->ein.data()), s->ein.size()));
            // Into the thread's own buffer, then the exact size into the piece: pieces of
            // the bound's size would leave the allocator holding memory in every thread.
            // A flush marker or the final block's end adds a few bytes to the bound.
            const size_t groesse = deflateBound(&z, uLong(s->ein.size())) + 64;
            if (aus.size() < groesse)
                aus.resize(groesse);
            z.next_in = reinterpret_cast<Bytef *>(s->ein.data());
            z.avail_in = uInt(s->ein.size());
            z.next_out = reinterpret_cast<Bytef *>(aus.data());
            z.avail_out = uInt(aus.size());
            const int r = deflate(&z, s->letztes ? Z_FINISH : Z_SYNC_FLUSH);
            ok = (s->letztes ? r == Z_STREAM_END : r == Z_OK) && z.avail_in == 0 && z.avail_out > 0;
            s->aus.assign(aus.data(), aus.size() - z.avail_out);
        }
        lock.lock();
        if (!ok && m_fehler == 0)
            m_fehler = ENOMEM;
        s->fertig = true;
        schreibeFertige(lock);
    }
    if (bereit)
        deflateEnd(&z);
}

// Whoever finishes the piece at the front writes every finished piece in order.
void Zippaket::schreibeFertige(std::unique_lock<std::mutex> &lock)
{
    if (m_schreibt)
        return;
    m_schreibt = true;
    while (!m_stuecke.empty() && m_stuecke.front()->fertig) {
        std::unique_ptr<Stueck> s = std::move(m_stuecke.front());
        m_stuecke.pop_front();
        if (m_naechstesFrei > 0)
            --m_naechstesFrei;
        const bool ok = m_fehler == 0;
        lock.unlock();
        int fehler = 0;
        if (ok) {
            errno = 0;
            verbucheStueck(*s);
            fehler = errno;
        }
        lock.lock();
        if (fehler != 0 && m_fehler == 0)
            m_fehler = fehler;
        if (!s->istKopf) {
            m_erledigt += s->ein.size();
            if (m_frei.empty())
                m_frei.push_back(std::move(s->ein));
        }
        m_fortschritt.notify_all();
    }
    m_schreibt = false;
    m_fortschritt.notify_all();
}

// Leaves errno at the failure's reason, 0 otherwise.
void Zippaket::verbucheStueck(Stueck &s)
{
    Eintrag &e = *s.eintrag;
    if (s.istKopf) {
        e.kopfOffset = m_offset;
        // Found through a ZIP64 offset: the header says so as the directory will.
        if (e.kopfOffset >= VOLL32) {
            s.ein[4] = char(VERSION64 & 0xFF);
            s.ein[5] = char(VERSION64 >> 8);
        }
        if (!schreibeRoh(s.ein.data(), s.ein.size()))
            return;
        errno = 0;
        return;
    }
    if (!schreibeRoh(s.aus.data(), s.aus.size()))
        return;
    e.crc = std::uint32_t(crc32_combine(e.crc, s.crc, z_off_t(s.ein.size())));
    e.gepackt += s.aus.size();
    e.laenge += s.ein.size();
    if (s.letztes) {
        const bool zip64 = e.gepackt >= VOLL32 || e.laenge >= VOLL32;
        std::string k;
        le32(k, e.crc);
        le32(k, zip64 ? VOLL32 : std::uint32_t(e.gepackt));
        le32(k, zip64 ? VOLL32 : std::uint32_t(e.laenge));
        if (::pwrite(m_fd, k.data(), k.size(), off_t(e.kopfOffset + 14)) != ssize_t(k.size())) {
            if (errno == 0)
                errno = EIO;
            return;
        }
        if (zip64) {
            std::string version, extra;
            le16(version, VERSION64);
            le16(extra, ZIP64_ID);
            le16(extra, 16);
            le64(extra, e.laenge);
            le64(extra, e.gepackt);
            if (::pwrite(m_fd, version.data(), 2, off_t(e.kopfOffset + 4)) != 2
                || ::pwrite(m_fd, extra.data(), extra.size(), off_t(e.kopfOffset + 30 + e.name.size()))
                       != ssize_t(extra.size())) {
                if (errno == 0)
                    errno = EIO;
                return;
            }
        }
    }
    errno = 0;
}

bool Zippaket::schreibeRoh(const char *daten, size_t n)
{
    while (n > 0) {
        const ssize_t r = ::write(m_fd, daten, n);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0) {
            if (r == 0)
                errno = EIO;
            return false;
        }
        daten += r;
        n -= size_t(r);
        m_offset += std::uint64_t(r);
    }
    // The kernel starts writing back early, so that the final flush has little left to do.
    if (m_offset - m_angestossen >= ANSTOSS) {
        ::sync_file_range(m_fd, off_t(m_angestossen), off_t(m_offset - m_angestossen), SYNC_FILE_RANGE_WRITE);
        m_angestossen = m_offset;
    }
    return true;
}

bool Zippaket::schliesse()
{
    // A piece leaves the list before it is written: the writer must be done too.
    warte([&] { return m_stuecke.empty() && !m_schreibt; });
    if (!istOk())
        return false;
    // Every piece is written and no thread writes any more.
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
        const std::uint16_t version = extra.empty() ? VERSION : VERSION64;
        le32(v, 0x02014b50);
        le16(v, 45);
        le16(v, version);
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
        le16(v, 45);
        le16(v, 45);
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
    std::lock_guard lock(m_mutex);
    if (!schreibeRoh(v.data(), v.size())) {
        m_fehler = errno ? errno : EIO;
        return false;
    }
    m_geschlossen = true;
    return true;
}

bool Zippaket::istOk()
{
    std::lock_guard lock(m_mutex);
    return m_fehler == 0;
}

int Zippaket::systemFehler()
{
    std::lock_guard lock(m_mutex);
    return m_fehler;
}

std::uint64_t Zippaket::erledigt()
{
    std::lock_guard lock(m_mutex);
    return m_erledigt;
}

std::uint64_t Zippaket::dateigroesse()
{
    std::lock_guard lock(m_mutex);
    return m_offset;
}
