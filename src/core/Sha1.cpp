#include "Sha1.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define PELNODRA_SHA_NI 1
#endif

namespace {
#ifdef PELNODRA_SHA_NI
bool hatShaBefehle()
{
    return __builtin_cpu_supports("sha") && __builtin_cpu_supports("sse4.1");
}

// The 80 rounds as groups of four: group g works on the message words of MSG[g % 4], and
// the schedule for group g + 4 is built from the groups after g as they are loaded.
#define SHA1_GRUPPE(g, f)                                                                   \
    do {                                                                                    \
        if ((g) == 0) {                                                                     \
            e = _mm_add_epi32(e, msg[0]);                                                   \
        } else {                                                                            \
            e = _mm_sha1nexte_epu32(vorher, msg[(g) % 4]);                                  \
        }                                                                                   \
        vorher = abcd;                                                                      \
        abcd = _mm_sha1rnds4_epu32(abcd, e, f);                                             \
        if ((g) >= 3 && (g) <= 18)                                                          \
            msg[((g) + 1) % 4] = _mm_sha1msg2_epu32(msg[((g) + 1) % 4], msg[(g) % 4]);      \
        if ((g) >= 2 && (g) <= 17)                                                          \
            msg[((g) + 2) % 4] = _mm_xor_si128(msg[((g) + 2) % 4], msg[(g) % 4]);           \
        if ((g) >= 1 && (g) <= 16)                                                          \
            msg[((g) + 3) % 4] = _mm_sha1msg1_epu32(msg[((g) + 3) % 4], msg[(g) % 4]);      \
    } while (false)

__attribute__((target("sha,sse4.1"))) void bloeckeSchnell(std::uint32_t *zustand, const unsigned char *daten,
                                                          qsizetype bloecke)
{
    const __m128i umkehr = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
    __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(zustand)), 0x1B);
    __m128i e0 = _mm_set_epi32(int(zustand[4]), 0, 0, 0);
    for (; bloecke > 0; --bloecke, daten += 64) {
        const __m128i abcdAlt = abcd;
        const __m128i eAlt = e0;
        __m128i msg[4];
        for (int i = 0; i < 4; ++i)
            msg[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(daten + 16 * i)), umkehr);
        __m128i e = e0;
        __m128i vorher;
        SHA1_GRUPPE(0, 0);
        SHA1_GRUPPE(1, 0);
        SHA1_GRUPPE(2, 0);
        SHA1_GRUPPE(3, 0);
        SHA1_GRUPPE(4, 0);
        SHA1_GRUPPE(5, 1);
        SHA1_GRUPPE(6, 1);
        SHA1_GRUPPE(7, 1);
        SHA1_GRUPPE(8, 1);
        SHA1_GRUPPE(9, 1);
        SHA1_GRUPPE(10, 2);
        SHA1_GRUPPE(11, 2);
        SHA1_GRUPPE(12, 2);
        SHA1_GRUPPE(13, 2);
        SHA1_GRUPPE(14, 2);
        SHA1_GRUPPE(15, 3);
        SHA1_GRUPPE(16, 3);
        SHA1_GRUPPE(17, 3);
        SHA1_GRUPPE(18, 3);
        SHA1_GRUPPE(19, 3);
        e0 = _mm_sha1nexte_epu32(vorher, eAlt);
        abcd = _mm_add_epi32(abcd, abcdAlt);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i *>(zustand), _mm_shuffle_epi32(abcd, 0x1B));
    zustand[4] = std::uint32_t(_mm_extract_epi32(e0, 3));
}
#undef SHA1_GRUPPE
#else
bool hatShaBefehle()
{
    return false;
}

void bloeckeSchnell(std::uint32_t *, const unsigned char *, qsizetype) {}
#endif
} // namespace

// Pieces go to the thread through a few reused buffers, so that it runs at most that far
// behind and memory stays small.
struct Sha1::Hintergrund {
    static constexpr size_t PUFFER = 3;
    std::mutex sperre;
    std::condition_variable signal;
    std::deque<QByteArray> warteschlange;
    std::vector<QByteArray> frei;
    size_t puffer = 0;
    bool rechnet = false;
    bool ende = false;
    std::thread faden;

    explicit Hintergrund(Sha1 &h)
        : faden([this, &h] {
              std::unique_lock l(sperre);
              for (;;) {
                  signal.wait(l, [this] { return ende || !warteschlange.empty(); });
                  if (warteschlange.empty())
                      return;
                  QByteArray stueck = std::move(warteschlange.front());
                  warteschlange.pop_front();
                  rechnet = true;
                  l.unlock();
                  h.rechne(stueck);
                  l.lock();
                  rechnet = false;
                  frei.push_back(std::move(stueck));
                  signal.notify_all();
              }
          })
    {
    }
    ~Hintergrund()
    {
        {
            std::lock_guard l(sperre);
            ende = true;
        }
        signal.notify_all();
        faden.join();
    }
    void stelleAn(QByteArrayView bytes)
    {
        std::unique_lock l(sperre);
        signal.wait(l, [this] { return !frei.empty() || puffer < PUFFER; });
        QByteArray stueck;
        if (frei.empty()) {
            ++puffer;
        } else {
            stueck = std::move(frei.back());
            frei.pop_back();
        }
        l.unlock();
        stueck.resize(bytes.size());
        std::memcpy(stueck.data(), bytes.data(), size_t(bytes.size()));
        l.lock();
        warteschlange.push_back(std::move(stueck));
        signal.notify_all();
    }
    void warte()
    {
        std::unique_lock l(sperre);
        signal.wait(l, [this] { return warteschlange.empty() && !rechnet; });
    }
};

Sha1::Sha1() : m_schnell(hatShaBefehle()), m_zustand{0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0} {}

Sha1::~Sha1() = default;

void Sha1::addData(QByteArrayView bytes)
{
    // Below this a thread costs more than it saves.
    constexpr qsizetype GROSS = 256 * 1024;
    if (!m_hintergrund && bytes.size() >= GROSS)
        m_hintergrund = std::make_unique<Hintergrund>(*this);
    if (m_hintergrund)
        m_hintergrund->stelleAn(bytes);
    else
        rechne(bytes);
}

void Sha1::rechne(QByteArrayView bytes)
{
    if (!m_schnell) {
        m_portabel.addData(bytes);
        return;
    }
    const auto *daten = reinterpret_cast<const unsigned char *>(bytes.data());
    qsizetype n = bytes.size();
    m_laenge += std::uint64_t(n);
    if (m_restLaenge > 0) {
        const qsizetype teil = std::min<qsizetype>(n, 64 - m_restLaenge);
        std::memcpy(m_rest.data() + m_restLaenge, daten, size_t(teil));
        m_restLaenge += teil;
        daten += teil;
        n -= teil;
        if (m_restLaenge < 64)
            return;
        bloeckeSchnell(m_zustand.data(), m_rest.data(), 1);
        m_restLaenge = 0;
    }
    bloeckeSchnell(m_zustand.data(), daten, n / 64);
    std::memcpy(m_rest.data(), daten + (n / 64) * 64, size_t(n % 64));
    m_restLaenge = n % 64;
}

QByteArray Sha1::result() const
{
    if (m_hintergrund)
        m_hintergrund->warte();
    if (!m_schnell)
        return m_portabel.result();
    // The padding: 0x80, zeros up to 56 bytes of the last block, the length in bits.
    std::array<std::uint32_t, 5> zustand = m_zustand;
    std::array<unsigned char, 128> schluss{};
    std::memcpy(schluss.data(), m_rest.data(), size_t(m_restLaenge));
    schluss[size_t(m_restLaenge)] = 0x80;
    const qsizetype bloecke = m_restLaenge < 56 ? 1 : 2;
    const std::uint64_t bits = m_laenge * 8;
    for (int i = 0; i < 8; ++i)
        schluss[size_t(bloecke * 64 - 1 - i)] = static_cast<unsigned char>(bits >> (8 * i));
    bloeckeSchnell(zustand.data(), schluss.data(), bloecke);
    QByteArray ergebnis(20, Qt::Uninitialized);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j)
            ergebnis[4 * i + j] = char(zustand[size_t(i)] >> (24 - 8 * j));
    return ergebnis;
}
