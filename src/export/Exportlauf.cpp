/*
 * Builds the yearly export from three text files read as raw bytes. Lines the run needs are copied
 * into a Zeilenspeicher and addressed by Stueck. Episodes that run in the year, or whose dates
 * cannot be read, are chained per client, and the first diagnosis line for each needed key is
 * looked up. Then each client in kernDat.txt order writes its episodes through one Exportpaar,
 * with messages gathered along the way. The pair is committed only if every line could be encoded.
 */
#include "Exportlauf.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <sys/mman.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <utility>
#include <vector>

#include "Exportordner.h"
#include "KDSZeilen.h"
#include "core/Win1252.h"
#include "core/Zeichen.h"
#include "core/moFelder.h"

namespace {
// A begin year of 2019 with end "offen" runs in 2021. A begin year of 2022, or an end year of
// 2020, does not. An unreadable begin, or an unreadable end that is not "offen", gives false.
template <class Text> bool laeuftImJahr(Text beginn, Text ende, int jahr)
{
    const auto b = leseDatum(beginn);
    if (!b || b->year() > jahr)
        return false;
    if (istOffen(ende))
        return true;
    const auto e = leseDatum(ende);
    return e && e->year() >= jahr;
}
} // namespace

bool istImJahr(QStringView beginn, QStringView ende, int jahr) { return laeuftImJahr(beginn, ende, jahr); }
bool istImJahr(QLatin1StringView beginn, QLatin1StringView ende, int jahr)
{
    return laeuftImJahr(beginn, ende, jahr);
}

namespace {
// Decodes into a buffer that keeps its memory from line to line. Characters below 0x80 and
// from 0xA0 to 0xFF are their own byte in Windows-1252; the others go through the table.
void dekodiereIn(QByteArrayView bytes, QString &text)
{
    // Each byte becomes exactly one UTF-16 unit, so the text has as many characters as the line
    // has bytes.
    text.resize(bytes.size());
    char16_t *ziel = reinterpret_cast<char16_t *>(text.data());
    const uchar *quelle = reinterpret_cast<const uchar *>(bytes.data());
    // Sixteen bytes at a time; the rare bytes 0x80 to 0x9F are mended after.
    bool tabelle = false;
    qsizetype i = 0;
#ifdef __SSE2__
    const __m128i null = _mm_setzero_si128();
    __m128i steuer = null;
    for (; i + 16 <= bytes.size(); i += 16) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(quelle + i));
        // Interleaving with zero widens each byte to 16 bits: the low eight bytes go to
        // ziel[i..i+7] and the high eight to ziel[i+8..i+15].
        _mm_storeu_si128(reinterpret_cast<__m128i *>(ziel + i), _mm_unpacklo_epi8(b, null));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(ziel + i + 8), _mm_unpackhi_epi8(b, null));
        // A byte with (b & 0xE0) == 0x80 lies in 0x80 to 0x9F; the flags are collected over the
        // whole line and checked once.
        steuer = _mm_or_si128(steuer, _mm_cmpeq_epi8(_mm_and_si128(b, _mm_set1_epi8(char(0xE0))),
                                                     _mm_set1_epi8(char(0x80))));
    }
    tabelle = _mm_movemask_epi8(steuer) != 0;
#endif
    // Handles the bytes after the last full 16, or every byte when SSE2 is not available.
    for (; i < bytes.size(); ++i) {
        ziel[i] = quelle[i];
        // Subtracting 0x80 wraps the other bytes out of range. For example 0x85 gives 0x05 and is
        // flagged, while 0x7F gives 0xFF and is not.
        tabelle |= uchar(quelle[i] - 0x80) < 0x20;
    }
    // The second pass runs only for lines with such a byte; every other character is already
    // correct from the widening.
    if (tabelle)
        for (i = 0; i < bytes.size(); ++i)
            if (uchar(quelle[i] - 0x80) < 0x20)
                ziel[i] = win1252::dekodiere(bytes.sliced(i, 1)).at(0).unicode();
}

// A line kept by the run; laenge -1: none.
struct Stueck {
    const char *anfang = nullptr;
    // A length of -1 marks a slot with no line yet, unlike an empty line of length 0; m_diagnosen
    // relies on this.
    qsizetype laenge = -1;
    QByteArrayView bytes() const { return QByteArrayView(anfang, laenge); }
};

// Keeps lines one after another in large blocks that never move.
class Zeilenspeicher {
public:
    Stueck behalte(QByteArrayView zeile)
    {
        // The rest of the current block is left unused. Earlier blocks are never moved or freed
        // while the store lives, so every Stueck handed out stays valid.
        if (m_blocks.empty() || m_frei < zeile.size()) {
            // Rounds up past the line's size to a multiple of BLOCK, as aligned_alloc requires. A
            // 100-byte line gets one BLOCK; a line of exactly BLOCK bytes gets two.
            m_frei = (zeile.size() + BLOCK) / BLOCK * BLOCK;
            char *block = static_cast<char *>(std::aligned_alloc(size_t(BLOCK), size_t(m_frei)));
            if (!block)
                throw std::bad_alloc();
            // Fresh memory is mapped page by page on first touch; huge pages save most of that.
            ::madvise(block, size_t(m_frei), MADV_HUGEPAGE);
            m_blocks.emplace_back(block);
            m_ende = block;
        }
        const Stueck s{m_ende, zeile.size()};
        std::memcpy(m_ende, zeile.data(), size_t(zeile.size()));
        m_ende += zeile.size();
        m_frei -= zeile.size();
        return s;
    }

private:
    static constexpr qsizetype BLOCK = 2 << 20; // a huge page
    struct Frei {
        void operator()(char *p) const { std::free(p); }
    };
    // Memory from aligned_alloc is released with free, hence the custom deleter.
    std::vector<std::unique_ptr<char, Frei>> m_blocks;
    char *m_ende = nullptr;
    qsizetype m_frei = 0;
};

struct Betreuung {
    Stueck zeile;            // the raw line
    // Empty when the field is not a readable key.
    std::optional<qint32> kernID, betrID;
    char datumsfehler = 0;   // '4' or '5': that column's date cannot be read
    int naechste = -1;       // the client's next episode in betrDat.txt order
};

// Going through quint32 keeps a negative kern from spilling ones into the betr half; kern 5 and
// betr 7 give 0x0000000500000007.
quint64 schluessel(qint32 kern, qint32 betr) { return (quint64(quint32(kern)) << 32) | quint32(betr); }

// The first n fields of a raw line; missing fields are empty.
template <int n> std::array<QByteArrayView, n> rohFelder(QByteArrayView zeile)
{
    std::array<QByteArrayView, n> felder;
    qsizetype anfang = 0;
    // anfang may equal the size, so a trailing separator yields one last empty field. Once anfang
    // passes the end, the remaining fields keep their default empty view.
    for (int i = 0; i < n && anfang <= zeile.size(); ++i) {
        const void *p = memchr(zeile.data() + anfang, TRENN_BYTE, size_t(zeile.size() - anfang));
        const qsizetype ende = p ? static_cast<const char *>(p) - zeile.data() : zeile.size();
        felder[i] = zeile.sliced(anfang, ende - anfang);
        anfang = ende + 1;
    }
    return felder;
}

std::optional<qint32> leseSchluessel(QByteArrayView feld)
{
    // Plain digits are read here; anything else by the record store's own rule.
    if (feld.size() > 0 && feld.size() <= 9
        && std::all_of(feld.begin(), feld.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        // Nine digits at most, so 999999999 is the largest value and it fits in qint32.
        qint32 wert = 0;
        for (char c : feld)
            wert = wert * 10 + (c - '0');
        return wert;
    }
    return ::leseSchluessel(win1252::dekodiere(feld));
}

// Reinterprets the bytes as Latin-1 without copying, for the date helpers.
QLatin1StringView latin1(QByteArrayView feld) { return QLatin1StringView(feld.data(), feld.size()); }

class Lauf {
public:
    explicit Lauf(const Exportauftrag &a) : m_a(a) {}
    Exportergebnis fuehreAus();

private:
    bool fehler(Dateiergebnis e, const QString &pfad)
    {
        if (e == Dateiergebnis::Ok)
            return false;
        // Overwrites any earlier result; callers return right after a true result.
        m_erg.ergebnis = e;
        m_erg.fehlerPfad = pfad;
        return true;
    }
    Stueck behalte(QByteArrayView zeile) { return m_zeilen.behalte(zeile); }
    static QByteArrayView zeile(Stueck s) { return s.bytes(); }
    // Client and episode key fields as stored, for messages.
    QString kernText(const Betreuung &b) const { return win1252::dekodiere(rohFelder<1>(zeile(b.zeile))[0]); }
    QString betrText(const Betreuung &b) const { return win1252::dekodiere(rohFelder<2>(zeile(b.zeile))[1]); }
    Dateiergebnis indiziereBetreuungen();
    Dateiergebnis indiziereDiagnosen();
    void exportiereKlient(Stueck kern, qint32 kernID, Exportpaar &paar);

    const Exportauftrag &m_a;
    Exportergebnis m_erg;
    Exportmeldungen m_meldungen;
    QString m_unkodierbar; // the first file a line could not be encoded for
    Zeilenspeicher m_zeilen; // the lines the run needs
    std::vector<Betreuung> m_betreuungen;    // in betrDat.txt order: those in the year or unreadable
    // The last index lets a new episode be linked onto the end of the client's chain in constant
    // time.
    QHash<qint32, std::pair<int, int>> m_jeKlient; // first and last of a client's episodes
    // Each value has length -1 until indiziereDiagnosen finds its line.
    QHash<quint64, Stueck> m_diagnosen;      // the first line of each needed key
    QString m_kern, m_betr, m_diag;          // the current lines, decoded
    QByteArray m_kdsKern, m_kdsDiag;
};

Dateiergebnis Lauf::indiziereBetreuungen()
{
    return leseZeilenRoh(m_a.pfadBetrDat, [&](QByteArrayView roh) {
        const auto f = rohFelder<4>(roh);
        // As istImJahr, reading each date once.
        Betreuung b;
        // Columns 2 and 3 are begin and end; the codes '4' and '5' name them as K4 and K5 in
        // messages.
        const auto beginn = leseJahr(latin1(f[2]));
        const bool offen = istOffen(latin1(f[3]));
        const auto ende = offen ? std::nullopt : leseJahr(latin1(f[3]));
        if (!beginn)
            b.datumsfehler = '4';
        else if (!offen && !ende)
            b.datumsfehler = '5';
        else if (*beginn > m_a.jahr || (ende && *ende < m_a.jahr))
            return true;
        b.zeile = behalte(roh);
        b.kernID = leseSchluessel(f[0]);
        b.betrID = leseSchluessel(f[1]);
        // The index this episode will get once it is pushed below.
        const int nr = int(m_betreuungen.size());
        // A client with episodes 0, 3 and 5 goes {0,0}, then links 0 to 3 giving {0,3}, then links
        // 3 to 5 giving {0,5}. Episodes without a readable client key are stored but never
        // chained; fuehreAus reports them at the end.
        if (b.kernID) {
            auto it = m_jeKlient.find(*b.kernID);
            if (it == m_jeKlient.end())
                m_jeKlient.insert(*b.kernID, {nr, nr});
            else
                m_betreuungen[size_t(std::exchange(it->second, nr))].naechste = nr;
        }
        m_betreuungen.push_back(b);
        return true;
    });
}

Dateiergebnis Lauf::indiziereDiagnosen()
{
    qsizetype offen = 0;
    // Only episodes that can be exported need a diagnosis, and each key is counted once, so offen
    // is the number of distinct lines still to be found.
    for (const Betreuung &b : m_betreuungen)
        if (b.kernID && !b.datumsfehler && b.betrID && !m_diagnosen.contains(schluessel(*b.kernID, *b.betrID))) {
            m_diagnosen.insert(schluessel(*b.kernID, *b.betrID), Stueck());
            ++offen;
        }
    if (offen == 0) // nothing to look up, but a missing file is still an error
        return leseZeilenRoh(m_a.pfadDiagDat, [](QByteArrayView) { return false; });
    return leseZeilenRoh(m_a.pfadDiagDat, [&](QByteArrayView roh) {
        const auto f = rohFelder<2>(roh);
        const auto kern = leseSchluessel(f[0]);
        const auto betr = kern ? leseSchluessel(f[1]) : std::nullopt;
        if (kern && betr) {
            const auto it = m_diagnosen.find(schluessel(*kern, *betr));
            // Only the first line for a key is kept; later duplicates find the slot already
            // filled.
            if (it != m_diagnosen.end() && it->laenge < 0) {
                *it = behalte(roh);
                --offen;
            }
        }
        // Returning false once every key is found spares the rest of the file.
        return offen > 0;
    });
}

void Lauf::exportiereKlient(Stueck kern, qint32 kernID, Exportpaar &paar)
{
    // A client with no episodes in the year writes nothing and gets no message.
    const auto it = m_jeKlient.constFind(kernID);
    if (it == m_jeKlient.cend())
        return;
    // Decoded once per client and reused for each of its episodes.
    dekodiereIn(zeile(kern), m_kern);
    for (int nr = it->first; nr >= 0; nr = m_betreuungen[size_t(nr)].naechste) {
        const Betreuung &b = m_betreuungen[size_t(nr)];
        if (b.datumsfehler) {
            const QByteArrayView datum = rohFelder<4>(zeile(b.zeile))[b.datumsfehler == '4' ? 2 : 3];
            m_meldungen.melde(QStringLiteral("Nicht exportiert, Datum nicht lesbar: Klient %1, Betreuung %2, K%3 \"%4\"")
                                  .arg(kernText(b), betrText(b), QChar::fromLatin1(b.datumsfehler),
                                       win1252::dekodiere(datum)));
            continue;
        }
        const auto d = b.betrID ? m_diagnosen.constFind(schluessel(kernID, *b.betrID)) : m_diagnosen.cend();
        // Also covers an episode whose own key could not be read, since it can match no diagnosis.
        if (d == m_diagnosen.cend() || d->laenge < 0) {
            m_meldungen.melde(QStringLiteral("Fehler im Export: zu %1-%2 wurde kein diagDS gefunden")
                                  .arg(QString::number(kernID),
                                       b.betrID ? QString::number(*b.betrID) : betrText(b)));
            continue;
        }
        dekodiereIn(zeile(b.zeile), m_betr);
        dekodiereIn(zeile(*d), m_diag);
        // An encoding failure does not stop the run: the lines are still written and the messages
        // still gathered, and only the commit is refused at the end.
        if (!erstelleKDSBytes(m_kern, m_betr, m_diag, m_a.tsnr, m_meldungen, m_kdsKern, m_kdsDiag)
            && m_unkodierbar.isEmpty())
            m_unkodierbar = m_a.pfadKern;
        paar.schreibeKern(m_kdsKern);
        paar.schreibeDiag(m_kdsDiag);
        ++m_erg.anzahlExportiert;
    }
}

Exportergebnis Lauf::fuehreAus()
{
    std::vector<Stueck> klienten;
    // Every client line is kept first, so the total is known before the progress callback is first
    // called.
    if (fehler(leseZeilenRoh(m_a.pfadKernDat, [&](QByteArrayView roh) {
                   klienten.push_back(behalte(roh));
                   return true;
               }),
               m_a.pfadKernDat))
        return m_erg;
    m_erg.anzahlKlienten = int(klienten.size());
    if (m_a.fortschritt)
        m_a.fortschritt(0, m_erg.anzahlKlienten);
    // The diagnosis keys come from the indexed episodes, so this order is required; the first
    // failure stops the run before any output is opened.
    if (fehler(indiziereBetreuungen(), m_a.pfadBetrDat) || fehler(indiziereDiagnosen(), m_a.pfadDiagDat))
        return m_erg;

    // Opened only after all input has been read, so a failure up to here leaves the existing pair
    // untouched.
    Exportpaar paar(m_a.pfadKern, m_a.pfadDiag);
    if (const Dateiergebnis e = paar.oeffne(); fehler(e, paar.fehlerPfad()))
        return m_erg;
    QSet<qint32> gesehen;
    // n counts from 1 so that it serves both as the progress count and as the line number in
    // messages.
    for (int n = 1; n <= int(klienten.size()); ++n) {
        if (m_a.fortschritt)
            m_a.fortschritt(n, m_erg.anzahlKlienten);
        const Stueck kern = klienten[size_t(n - 1)];
        const auto kernID = leseSchluessel(rohFelder<2>(zeile(kern))[1]);
        // A client line without a readable key in its second field is skipped without a message.
        if (!kernID)
            continue;
        // The first line of a client wins, so that client's episodes are written only once.
        if (gesehen.contains(*kernID)) {
            m_meldungen.melde(QStringLiteral("Klient mehrfach in kernDat.txt, Zeile %1 übergangen: Klient %2")
                                  .arg(n).arg(*kernID));
            continue;
        }
        gesehen.insert(*kernID);
        exportiereKlient(kern, *kernID, paar);
    }
    // Episodes whose client has no line, in betrDat.txt order.
    for (const Betreuung &b : m_betreuungen)
        if (!b.kernID || !gesehen.contains(*b.kernID))
            m_meldungen.melde(QStringLiteral("Nicht exportiert, Klient fehlt in kernDat.txt: Klient %1, Betreuung %2")
                                  .arg(kernText(b), betrText(b)));
    // Copied before the commit, so messages are returned even when the commit fails.
    m_erg.meldungen = m_meldungen.zeilen();

    // With an encoding failure the pair is never committed; Exportpaar's destructor then discards
    // the staged folder.
    if (!m_unkodierbar.isEmpty())
        fehler(Dateiergebnis::NichtKodierbar, m_unkodierbar);
    else if (const Dateiergebnis e = paar.uebernimm(); e != Dateiergebnis::Ok)
        fehler(e, paar.fehlerPfad());
    return m_erg;
}
} // namespace

Exportergebnis erstelleExport(const Exportauftrag &auftrag)
{
    // All kept lines and indexes belong to this temporary and are released when the result is
    // returned.
    return Lauf(auftrag).fuehreAus();
}

