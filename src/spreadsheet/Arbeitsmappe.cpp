#include "Arbeitsmappe.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <utility>

#include "Testwurf.h"
#include "Zippaket.h"
#include "core/Faden.h"
#include "core/Win1252.h"
#include "core/Zeichen.h"
#include "core/Zeilendatei.h"

// The parts and their markup follow ECMA-376 (Office Open XML): SpreadsheetML in the Open
// Packaging Conventions, and the VML of the cell comments.
namespace {
constexpr int MAX_ZEICHEN = 32767;  // characters of a cell
constexpr int MAX_SPALTEN = 16384;
constexpr int MAX_ZEILEN = 1048576;
constexpr int MAX_BREITE = 255;
constexpr size_t MAX_GETEILT = 64;   // bytes of a text that may go to the shared strings

constexpr std::string_view XML_KOPF = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view NS_HAUPT = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view NS_BEZ = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view BEZ_TYP = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr std::string_view TYP = "application/vnd.openxmlformats-officedocument.spreadsheetml.";

// UTF-8 of every Windows-1252 byte.
const std::array<std::string, 256> &utf8Tabelle()
{
    static const std::array<std::string, 256> tabelle = [] {
        std::array<std::string, 256> t;
        for (int b = 0; b < 256; ++b) {
            const char c = char(b);
            t[b] = win1252::dekodiere(QByteArrayView(&c, 1)).toStdString();
        }
        return t;
    }();
    return tabelle;
}

bool istFortsetzungsbyte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

qsizetype zeichenZahl(std::string_view s)
{
    return std::count_if(s.begin(), s.end(), [](char c) { return !istFortsetzungsbyte(c); });
}

// 0|-?[1-9][0-9]{0,14}: the only texts that become numbers; 15 digits are exact. "-0"
// would come back as 0.
bool istGanzzahl(std::string_view s)
{
    size_t i = s.size() > 0 && s[0] == '-' ? 1 : 0;
    const size_t ziffern = s.size() - i;
    if (ziffern == 0 || ziffern > 15 || (s[i] == '0' && (ziffern > 1 || i > 0)))
        return false;
    for (size_t j = i; j < s.size(); ++j)
        if (s[j] < '0' || s[j] > '9')
            return false;
    return true;
}

// The format reads _xHHHH_ in a text as the character HHHH; some readers take fewer digits
// too ("_x00_"). Any underscore before an x is written masked, so that none can misread it.
bool beginntMaske(std::string_view s, size_t i) { return s[i] == '_' && i + 1 < s.size() && s[i + 1] == 'x'; }

// A literal _xHHHH_, which a reader would take for a mask.
bool istMaskenform(std::string_view s, size_t i)
{
    if (i + 7 > s.size() || s[i] != '_' || s[i + 1] != 'x' || s[i + 6] != '_')
        return false;
    for (size_t j = i + 2; j < i + 6; ++j)
        if (!std::isxdigit(static_cast<unsigned char>(s[j])))
            return false;
    return true;
}

// Whether a text goes into the markup as it is, apart from XML's own escapes: no control
// character (tab and line feed aside) and nothing a reader would take for a mask.
bool istSchlicht(std::string_view s)
{
    for (size_t i = 0; i < s.size(); ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b < 0x20 && b != '\t' && b != '\n') || (b == '_' && i + 1 < s.size() && s[i + 1] == 'x'))
            return false;
    }
    return true;
}

void haengeEscapedAn(std::string &aus, std::string_view s)
{
    size_t von = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        const char *ersatz = c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '"' ? "&quot;" : nullptr;
        if (ersatz) {
            aus.append(s.substr(von, i - von));
            aus += ersatz;
            von = i + 1;
        }
    }
    aus.append(s.substr(von));
}

// The markup of a text: XML's escapes, a control character (tab and line feed aside, which
// XML keeps; a carriage return it would not) as its mask _x00HH_, and an underscore before
// an x as _x005F_, so that a reader gets a literal _xHHHH_ back. A text longer
// than a cell holds is cut at a character; false then. A NUL and the underscore of a literal
// _xHHHH_ count with their mask's seven, every other character as one, masked or not: where
// a long text is cut has always been reckoned so.
bool kodiere(std::string_view text, std::string &aus)
{
    int zeichen = 0;
    char maske[8];
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::string_view teil;
        size_t gelesen = 1;
        int breite = 1;
        if (b < 0x20 && b != '\t' && b != '\n') {
            std::snprintf(maske, sizeof maske, "_x%04X_", b);
            teil = std::string_view(maske, 7);
            breite = b == 0 ? 7 : 1;
        } else if (beginntMaske(text, i)) {
            teil = "_x005F_"; // stands for the underscore alone; the rest follows as it is
            breite = istMaskenform(text, i) ? 7 : 1;
        } else {
            while (i + gelesen < text.size() && istFortsetzungsbyte(text[i + gelesen]))
                ++gelesen;
            teil = text.substr(i, gelesen);
        }
        if (zeichen + breite > MAX_ZEICHEN)
            return false;
        if (teil.data() == text.data() + i)
            haengeEscapedAn(aus, teil);
        else
            aus += teil;
        zeichen += breite;
        i += gelesen;
    }
    return true;
}

// Leading or trailing white space would be dropped without the XML attribute that keeps it.
bool brauchtLeerraum(std::string_view s)
{
    const auto leer = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    return !s.empty() && (leer(s.front()) || leer(s.back()));
}

std::string spaltenName(int spalte)
{
    std::string n;
    for (; spalte > 0; spalte = (spalte - 1) / 26)
        n.insert(n.begin(), char('A' + (spalte - 1) % 26));
    return n;
}

} // namespace

// Up to 15 bytes in a field of 16, appended as 16 at once, the rest overwritten after.
struct Kurztext {
    char text[16] = {};
    std::uint8_t laenge = 0;
    Kurztext() = default;
    explicit Kurztext(std::string_view s) : laenge(std::uint8_t(s.size())) { std::memcpy(text, s.data(), s.size()); }
};

namespace {
// The start of a cell of every column up to its reference's row, made once: "<c r=\"" and
// the column's letters.
const Kurztext &zellAnfang(int spalte)
{
    static const std::vector<Kurztext> anfaenge = [] {
        std::vector<Kurztext> a(MAX_SPALTEN + 1);
        for (int i = 1; i <= MAX_SPALTEN; ++i)
            a[size_t(i)] = Kurztext("<c r=\"" + spaltenName(i));
        return a;
    }();
    return anfaenge[size_t(spalte)];
}

void haengeZahlAn(std::string &aus, long long n)
{
    char puffer[24];
    const auto r = std::to_chars(puffer, puffer + sizeof puffer, n);
    aus.append(puffer, size_t(r.ptr - puffer));
}

std::string utf8(const QString &s) { return s.toStdString(); }

// The XML declaration and the opening tag of a SpreadsheetML part's root element.
std::string wurzel(std::string_view element, bool mitBeziehungen)
{
    std::string x(XML_KOPF);
    x += '<';
    x += element;
    x += " xmlns=\"";
    x += NS_HAUPT;
    if (mitBeziehungen) {
        x += "\" xmlns:r=\"";
        x += NS_BEZ;
    }
    x += "\">";
    return x;
}
} // namespace

// The XML of a sheet as it grows: appended through a pointer into room reserved before,
// without a check for each piece.
class XmlPuffer {
public:
    XmlPuffer() { nimm(std::string()); }
    // Room for n more bytes.
    void reserviere(size_t n)
    {
        if (m_laenge + n > m_text.size())
            m_text.resize(std::max(2 * m_text.size(), m_laenge + n));
    }
    void haengeAn(std::string_view s)
    {
        std::memcpy(m_text.data() + m_laenge, s.data(), s.size());
        m_laenge += s.size();
    }
    // Needs 16 bytes of room.
    void haengeAn(const Kurztext &k)
    {
        std::memcpy(m_text.data() + m_laenge, k.text, sizeof k.text);
        m_laenge += k.laenge;
    }
    void haengeZahlAn(long long n)
    {
        const auto r = std::to_chars(m_text.data() + m_laenge, m_text.data() + m_text.size(), n);
        m_laenge = size_t(r.ptr - m_text.data());
    }
    size_t groesse() const { return m_laenge; }
    // The bytes so far; the buffer is empty afterwards, until nimm() gives it another.
    std::string gib()
    {
        m_text.resize(m_laenge);
        m_laenge = 0;
        return std::move(m_text);
    }
    void nimm(std::string &&frei)
    {
        m_text = std::move(frei);
        m_text.resize(std::max(m_text.capacity(), Zippaket::STUECK + (64 << 10)));
        m_laenge = 0;
    }

private:
    std::string m_text;
    size_t m_laenge = 0;
};

namespace {

std::string text(const QString &s)
{
    std::string aus;
    kodiere(utf8(s), aus);
    return aus;
}
} // namespace

// The shared strings: short texts, each stored once; bounded, so that a workbook of many
// different texts keeps the rest of them in its cells.
class GeteilteTexte {
public:
    static constexpr size_t MAX_EINTRAEGE = 1 << 15;
    GeteilteTexte() : m_plaetze(2 * MAX_EINTRAEGE, 0) {}

    // The text's number; -1 when it is not in the table and the table is full.
    int finde(std::string_view s)
    {
        std::uint64_t h = 14695981039346656037ull;
        for (const char c : s)
            h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        const size_t maske = m_plaetze.size() - 1;
        for (size_t p = size_t(h) & maske;; p = (p + 1) & maske) {
            const std::uint32_t eintrag = m_plaetze[p];
            if (eintrag == 0) {
                if (m_stellen.size() >= MAX_EINTRAEGE)
                    return -1;
                m_stellen.push_back({std::uint32_t(m_text.size()), std::uint32_t(s.size())});
                m_text.append(s);
                m_plaetze[p] = std::uint32_t(m_stellen.size());
                return int(m_stellen.size() - 1);
            }
            const Stelle &st = m_stellen[eintrag - 1];
            if (st.laenge == s.size() && std::memcmp(m_text.data() + st.anfang, s.data(), s.size()) == 0)
                return int(eintrag - 1);
        }
    }
    size_t anzahl() const { return m_stellen.size(); }
    std::string_view text(size_t i) const
    {
        return std::string_view(m_text).substr(m_stellen[i].anfang, m_stellen[i].laenge);
    }

private:
    struct Stelle {
        std::uint32_t anfang, laenge;
    };
    std::vector<std::uint32_t> m_plaetze; // number + 1, 0 for a free place
    std::vector<Stelle> m_stellen;
    std::string m_text;
};

Zeile::Zelle &Zeile::zelle(int spalte)
{
    if (spalte > m_anzahl) {
        if (size_t(spalte) > m_zellen.size())
            m_zellen.resize(size_t(spalte));
        for (int i = m_anzahl; i < spalte - 1; ++i) {
            m_zellen[size_t(i)].ansicht = {};
            m_zellen[size_t(i)].istEigen = false;
        }
        m_anzahl = spalte;
    }
    return m_zellen[size_t(spalte - 1)];
}

void Zeile::setze(int spalte, std::string_view utf8)
{
    Zelle &z = zelle(spalte);
    z.eigen.assign(utf8);
    z.istEigen = true;
}

void Zeile::setze1252(Zelle &z, const char *von, const char *bis)
{
    const char *p = von;
    while (p < bis && static_cast<unsigned char>(*p) < 0x80)
        ++p;
    if (p == bis) {
        z.ansicht = std::string_view(von, size_t(bis - von));
        z.istEigen = false;
        return;
    }
    z.eigen.assign(von, size_t(p - von));
    z.istEigen = true;
    const auto &tabelle = utf8Tabelle();
    for (; p < bis; ++p) {
        const auto b = static_cast<unsigned char>(*p);
        if (b < 0x80)
            z.eigen += char(b);
        else
            z.eigen += tabelle[b];
    }
}

void Zeile::setze1252(int spalte, QByteArrayView bytes)
{
    setze1252(zelle(spalte), bytes.data(), bytes.data() + bytes.size());
}

void Zeile::setzeFelder1252(QByteArrayView zeile)
{
    const char *p = zeile.data();
    const char *const ende = p + zeile.size();
    int spalte = 0;
    for (const char *feld = p;; ++p) {
        if (p == ende || *p == TRENN_BYTE) {
            setze1252(zelle(++spalte), feld, p);
            if (p == ende)
                return;
            feld = p + 1;
        }
    }
}

std::vector<QByteArrayView> zeilenVon(const QByteArray &daten)
{
    std::vector<QByteArrayView> zeilen;
    qsizetype anfang = 0;
    while (anfang < daten.size()) {
        qsizetype nl = daten.indexOf('\n', anfang);
        if (nl < 0)
            nl = daten.size();
        qsizetype ende = nl;
        if (ende > anfang && daten[ende - 1] == '\r')
            --ende;
        zeilen.emplace_back(daten.constData() + anfang, ende - anfang);
        anfang = nl + 1;
    }
    return zeilen;
}

void teileZeile(QByteArrayView zeile, std::vector<QByteArrayView> &felder)
{
    felder.clear();
    const char *p = zeile.data();
    const char *const ende = p + zeile.size();
    for (const char *feld = p;; ++p) {
        if (p == ende || *p == TRENN_BYTE) {
            felder.emplace_back(feld, p - feld);
            if (p == ende)
                return;
            feld = p + 1;
        }
    }
}

Zeilenfabrik textImport(QByteArray daten)
{
    struct Text {
        QByteArray daten;
        std::vector<QByteArrayView> zeilen;
    };
    auto t = std::make_shared<Text>();
    t->daten = std::move(daten);
    t->zeilen = zeilenVon(t->daten);
    return [t]() -> Zeilenquelle {
        return [t, i = size_t(0)](Zeile &z) mutable {
            if (i >= t->zeilen.size())
                return false;
            // An empty line is an empty row.
            if (!t->zeilen[i].isEmpty())
                z.setzeFelder1252(t->zeilen[i]);
            ++i;
            return true;
        };
    };
}

void messeFeldbreiten(const QByteArray &daten, std::vector<int> &breiten, const std::function<int(size_t, int)> &zusatz)
{
    size_t nr = 0;
    for (const QByteArrayView zeile : zeilenVon(daten)) {
        const char *p = zeile.data();
        const char *const ende = p + zeile.size();
        int spalte = 0;
        for (const char *feld = p; !zeile.isEmpty(); ++p) {
            if (p == ende || *p == TRENN_BYTE) {
                ++spalte;
                if (p > feld) {
                    if (breiten.size() <= size_t(spalte))
                        breiten.resize(size_t(spalte) + 1);
                    const qsizetype n = (p - feld) + (zusatz ? zusatz(nr, spalte) : 0);
                    breiten[size_t(spalte)] = std::max(breiten[size_t(spalte)], int(std::min<qsizetype>(n, MAX_ZEICHEN)));
                }
                if (p == ende)
                    break;
                feld = p + 1;
            }
        }
        ++nr;
    }
}

Arbeitsblatt::Arbeitsblatt(Arbeitsmappe *mappe, int nr, const QString &name) : m_mappe(mappe), m_nr(nr), m_name(name) {}

void Arbeitsblatt::setzeZelle(int zeile, int spalte, const QString &wert)
{
    Q_ASSERT(m_geloescht.empty() && !m_geschrieben);
    m_zellen[zeile][spalte] = wert;
}

void Arbeitsblatt::fuegeKommentarHinzu(int zeile, int spalte, const QString &text)
{
    Q_ASSERT(m_geloescht.empty() && !m_geschrieben);
    m_kommentare[{zeile, spalte}] = text;
}

void Arbeitsblatt::setzeFett(int zeile) { m_fett.insert(zeile); }

void Arbeitsblatt::setzeTextspalten(int von, int bis)
{
    if (m_textspalte.size() <= size_t(bis))
        m_textspalte.resize(size_t(bis) + 1);
    std::fill(m_textspalte.begin() + von, m_textspalte.begin() + bis + 1, true);
}

void Arbeitsblatt::setzeZeilen(int zeile, Zeilenfabrik fabrik, qsizetype anzahl)
{
    Q_ASSERT(!m_fabrik);
    m_ersteZeile = zeile;
    m_fabrik = std::move(fabrik);
    m_anzahl = anzahl;
}

void Arbeitsblatt::loescheSpalte(int spalte)
{
    // The source column that stands at spalte now.
    int quelle = spalte;
    for (const int g : m_geloescht)
        if (g <= quelle)
            ++quelle;
    m_geloescht.insert(std::upper_bound(m_geloescht.begin(), m_geloescht.end(), quelle), quelle);
}

int Arbeitsblatt::zielSpalte(int quelle) const
{
    const auto davor = std::lower_bound(m_geloescht.begin(), m_geloescht.end(), quelle);
    if (davor != m_geloescht.end() && *davor == quelle)
        return 0;
    return quelle - int(davor - m_geloescht.begin());
}

void Arbeitsblatt::messeBreiten(const Zeile &z)
{
    // Fields past the last column have no width.
    const int letzte = std::min(z.anzahl(), int(m_ziel.size()) - 1);
    for (int q = 1; q <= letzte; ++q) {
        const std::string_view text = z.text(q);
        if (text.empty())
            continue;
        const int ziel = m_ziel[size_t(q)];
        if (ziel == 0 || ziel > MAX_SPALTEN)
            continue;
        if (m_breiten.size() < size_t(ziel))
            m_breiten.resize(size_t(ziel));
        int &breite = m_breiten[size_t(ziel - 1)];
        breite = std::max(breite, int(std::min<qsizetype>(zeichenZahl(text), MAX_ZEICHEN)));
    }
}

bool Arbeitsblatt::meldeZuGross()
{
    return m_mappe->scheitere(0, m_name + QStringLiteral(": Worksheet row or column index out of range."));
}

bool Arbeitsblatt::schreibeZeile(int zeile, const Zeile &z, XmlPuffer &xml)
{
    const bool fett = m_fett.count(zeile) > 0;
    bool offen = false;
    const auto oeffne = [&] {
        xml.reserviere(64);
        xml.haengeAn("<row r=\"");
        xml.haengeZahlAn(zeile);
        xml.haengeAn(fett ? std::string_view("\" s=\"1\" customFormat=\"1\">") : std::string_view("\">"));
        offen = true;
    };
    if (fett) {
        if (zeile > MAX_ZEILEN)
            return meldeZuGross();
        oeffne();
    }
    GeteilteTexte &strings = *m_mappe->m_strings;
    // Every cell names its place, readers differ on a cell without it: the row's part of it.
    Kurztext zeilenteil;
    char *const ende = std::to_chars(zeilenteil.text, zeilenteil.text + 14, zeile).ptr;
    *ende = '"';
    zeilenteil.laenge = std::uint8_t(ende + 1 - zeilenteil.text);
    // m_ziel reaches one column past the last: what lies beyond is only counted.
    const int letzte = std::min(z.anzahl(), int(m_ziel.size()) - 1);
    for (int q = letzte + 1; q <= z.anzahl(); ++q)
        if (!z.text(q).empty())
            ++m_mappe->m_ausgelassen;
    for (int q = 1; q <= letzte; ++q) {
        const std::string_view text = z.text(q);
        if (text.empty())
            continue;
        const int ziel = m_ziel[size_t(q)];
        if (ziel == 0)
            continue;
        if (ziel > MAX_SPALTEN) {
            ++m_mappe->m_ausgelassen;
            continue;
        }
        if (!offen) {
            if (zeile > MAX_ZEILEN)
                return meldeZuGross();
            oeffne();
        }
        // The markup around a cell; a plain text's own bytes follow.
        xml.reserviere(text.size() + 96);
        xml.haengeAn(zellAnfang(ziel));
        xml.haengeAn(zeilenteil);
        if (fett)
            xml.haengeAn(" s=\"1\"");
        const bool istText = size_t(q) < m_textspalte.size() && m_textspalte[size_t(q)];
        if (!istText && istGanzzahl(text)) {
            xml.haengeAn("><v>");
            xml.haengeAn(text);
            xml.haengeAn("</v></c>");
            continue;
        }
        if (text.size() <= MAX_GETEILT) {
            // A column often holds the same text row after row.
            int &letzter = m_letzterString[size_t(q)];
            int nr = letzter >= 0 && strings.text(size_t(letzter)) == text ? letzter : -1;
            if (nr < 0 && istSchlicht(text))
                nr = strings.finde(text);
            if (nr >= 0) {
                letzter = nr;
                xml.haengeAn(" t=\"s\"><v>");
                xml.haengeZahlAn(nr);
                xml.haengeAn("</v></c>");
                continue;
            }
        }
        xml.haengeAn(brauchtLeerraum(text) ? std::string_view(" t=\"inlineStr\"><is><t xml:space=\"preserve\">")
                                           : std::string_view(" t=\"inlineStr\"><is><t>"));
        if (text.find('\0') != std::string_view::npos)
            ++m_mappe->m_mitNul;
        m_kodiert.clear();
        if (!kodiere(text, m_kodiert))
            ++m_mappe->m_gekuerzt;
        xml.reserviere(m_kodiert.size() + 16);
        xml.haengeAn(m_kodiert);
        xml.haengeAn("</t></is></c>");
    }
    if (offen) {
        xml.reserviere(8);
        xml.haengeAn("</row>");
    }
    return true;
}

void Arbeitsblatt::weiter()
{
    if (++m_schritt % 1024 == 0) {
        if (m_mappe->m_lebenszeichen)
            m_mappe->m_lebenszeichen();
        m_mappe->meldeFortschritt(int(std::min<qsizetype>(100, 100 * m_schritt / m_schritte)));
    }
}

std::vector<std::pair<int, Zeile>> Arbeitsblatt::kopfzeilen() const
{
    std::vector<std::pair<int, Zeile>> kopf;
    for (const auto &[zeile, zellen] : m_zellen) {
        Q_ASSERT(!m_fabrik || zeile < m_ersteZeile);
        Zeile z;
        for (const auto &[spalte, wert] : zellen)
            if (spalte < int(m_ziel.size()))
                z.setze(spalte, utf8(wert));
        kopf.emplace_back(zeile, std::move(z));
    }
    return kopf;
}

// The widths stand before the rows in the sheet: a first pass measures them, on the lines
// themselves where a measurement is given, else on the rows.
void Arbeitsblatt::messeAlleBreiten(const std::vector<std::pair<int, Zeile>> &kopf)
{
    for (const auto &[zeile, k] : kopf)
        messeBreiten(k);
    if (m_messung) {
        std::vector<int> quellbreiten;
        m_messung(quellbreiten);
        m_messung = nullptr; // releases what it held
        for (size_t q = 1; q < quellbreiten.size() && q < m_ziel.size(); ++q) {
            const int ziel = m_ziel[q];
            if (quellbreiten[q] == 0 || ziel == 0 || ziel > MAX_SPALTEN)
                continue;
            if (m_breiten.size() < size_t(ziel))
                m_breiten.resize(size_t(ziel));
            m_breiten[size_t(ziel - 1)] = std::max(m_breiten[size_t(ziel - 1)], quellbreiten[q]);
        }
    } else if (m_fabrik) {
        Zeilenquelle quelle = m_fabrik();
        Zeile z;
        for (z.leere(); quelle(z); z.leere()) {
            messeBreiten(z);
            weiter();
        }
    }
}

// The sheet's markup before its first row: its view and the column widths.
std::string Arbeitsblatt::anfangXml() const
{
    std::string x = wurzel("worksheet", true);
    x += "<sheetViews><sheetView";
    if (m_nr - 1 == m_mappe->m_aktiv)
        x += " tabSelected=\"1\"";
    x += " workbookViewId=\"0\"/></sheetViews>";
    if (std::any_of(m_breiten.begin(), m_breiten.end(), [](int b) { return b > 0; })) {
        x += "<cols>";
        for (size_t i = 0; i < m_breiten.size(); ++i) {
            if (m_breiten[i] == 0)
                continue;
            x += "<col min=\"";
            haengeZahlAn(x, qsizetype(i) + 1);
            x += "\" max=\"";
            haengeZahlAn(x, qsizetype(i) + 1);
            x += "\" width=\"";
            haengeZahlAn(x, std::min(MAX_BREITE, m_breiten[i] + 1));
            x += "\" customWidth=\"1\"/>";
        }
        x += "</cols>";
    }
    x += "<sheetData>";
    return x;
}

// The streamed rows, handed to the zip a piece at a time.
bool Arbeitsblatt::schreibeZeilen(XmlPuffer &xml)
{
    Zippaket &zip = *m_mappe->m_zip;
    Zeilenquelle quelle = m_fabrik();
    Zeile z;
    int zeile = m_ersteZeile;
    for (z.leere(); quelle(z); z.leere(), ++zeile) {
        if (!schreibeZeile(zeile, z, xml))
            return false;
        if (xml.groesse() >= Zippaket::STUECK) {
            xml.nimm(zip.uebergib(xml.gib()));
            if (!m_mappe->pruefeZip())
                return false;
        }
        weiter();
    }
    m_fabrik = nullptr; // releases the data it held
    return true;
}

bool Arbeitsblatt::schreibe()
{
    Q_ASSERT(!m_geschrieben);
    m_geschrieben = true;
    Arbeitsmappe &mappe = *m_mappe;
    if (!mappe.istOk())
        return false;
    // Target columns of every source column a row may have.
    m_ziel.resize(size_t(MAX_SPALTEN + m_geloescht.size() + 2));
    for (size_t q = 1; q < m_ziel.size(); ++q)
        m_ziel[q] = zielSpalte(int(q));
    const std::vector<std::pair<int, Zeile>> kopf = kopfzeilen();
    m_schritt = 0;
    m_schritte = std::max<qsizetype>(1, m_anzahl) * (m_breitenAnpassen && !m_messung ? 2 : 1);
    if (m_breitenAnpassen)
        messeAlleBreiten(kopf);
    Zippaket &zip = *mappe.m_zip;
    zip.beginne("xl/worksheets/sheet" + std::to_string(m_nr) + ".xml");
    XmlPuffer xml;
    const std::string anfang = anfangXml();
    xml.reserviere(anfang.size());
    xml.haengeAn(anfang);
    m_letzterString.assign(m_ziel.size(), -1);
    for (const auto &[zeile, k] : kopf)
        if (!schreibeZeile(zeile, k, xml))
            return false;
    if (m_fabrik && !schreibeZeilen(xml))
        return false;
    std::string_view ende = m_kommentare.empty() ? "</sheetData></worksheet>"
                                                 : "</sheetData><legacyDrawing r:id=\"rId2\"/></worksheet>";
    xml.reserviere(ende.size());
    xml.haengeAn(ende);
    zip.beende(xml.gib());
    mappe.meldeFortschritt(100);
    return mappe.pruefeZip();
}

int Deskriptor::schliesse()
{
    const int fd = std::exchange(m_fd, -1);
    return fd < 0 || ::close(fd) == 0 ? 0 : errno;
}

// Health data: for the user alone; a link in its place is not followed.
Arbeitsmappe::Arbeitsmappe(const QString &pfad, const QStringList &blaetter)
    : m_fd(::open(QFile::encodeName(pfad).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600))
{
    if (m_fd.fd() < 0)
        scheitere(errno);
    legeAn(blaetter);
}

Arbeitsmappe::Arbeitsmappe(int fd, const QStringList &blaetter) : m_fd(fd) { legeAn(blaetter); }

// The sheets, the shared strings, and the zip once the file is open.
void Arbeitsmappe::legeAn(const QStringList &blaetter)
{
    m_strings = std::make_unique<GeteilteTexte>();
    for (const QString &name : blaetter)
        m_blaetter.push_back(std::unique_ptr<Arbeitsblatt>(new Arbeitsblatt(this, int(m_blaetter.size()) + 1, name)));
    if (m_fd.fd() >= 0)
        m_zip = std::make_unique<Zippaket>(m_fd.fd());
}

// Given up before schliesse(): the threads stop before the file closes, incomplete.
Arbeitsmappe::~Arbeitsmappe() = default;

void Arbeitsmappe::setzeLebenszeichen(std::function<void()> lebenszeichen)
{
    m_lebenszeichen = std::move(lebenszeichen);
    if (m_zip)
        m_zip->setzeWartehilfe(m_lebenszeichen);
}

Arbeitsblatt *Arbeitsmappe::blatt(const QString &name)
{
    for (const auto &b : m_blaetter)
        if (b->name() == name)
            return b.get();
    return nullptr;
}

void Arbeitsmappe::aktiviere(Arbeitsblatt *blatt) { m_aktiv = blatt->m_nr - 1; }

void Arbeitsmappe::meldeFortschritt(int prozent)
{
    if (prozent != m_prozent) {
        m_prozent = prozent;
        if (m_fortschritt)
            m_fortschritt(prozent);
    }
}

bool Arbeitsmappe::pruefeZip()
{
    return m_zip->istOk() ? istOk() : scheitere(m_zip->systemFehler());
}

bool Arbeitsmappe::scheitere(int fehlernummer, const QString &grund)
{
    if (!m_gescheitert) {
        m_gescheitert = true;
        m_fehlernummer = fehlernummer;
        m_grund = grund;
    }
    return false;
}

QString Arbeitsmappe::fehler() const { return m_grund.isEmpty() ? fehlerUrsache(m_fehlernummer) : m_grund; }

void Arbeitsmappe::schreibeTeil(const std::string &name, std::string &&xml)
{
    m_zip->beginne(name);
    m_zip->beende(std::move(xml));
}

namespace {
constexpr std::string_view NS_PAKET_BEZ = "http://schemas.openxmlformats.org/package/2006/relationships";

void haengeBeziehungAn(std::string &aus, const std::string &id, std::string_view typ, const std::string &ziel)
{
    aus += "<Relationship Id=\"" + id + "\" Type=\"";
    aus += BEZ_TYP;
    aus += typ;
    aus += "\" Target=\"" + ziel + "\"/>";
}

void haengeTypAn(std::string &aus, const std::string &teil, std::string_view typ)
{
    aus += "<Override PartName=\"" + teil + "\" ContentType=\"";
    aus += TYP;
    aus += typ;
    aus += "\"/>";
}

// Style 0 the default, style 1 bold.
std::string stileXml()
{
    std::string x = wurzel("styleSheet", false);
    x += "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font>"
         "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font></fonts>"
         "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill></fills>"
         "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
         "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
         "<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
         "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/></cellXfs>"
         "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles></styleSheet>";
    return x;
}

std::string wurzelBeziehungen()
{
    std::string x(XML_KOPF);
    x += "<Relationships xmlns=\"";
    x += NS_PAKET_BEZ;
    x += "\"><Relationship Id=\"rId1\" Type=\"";
    x += BEZ_TYP;
    x += "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    return x;
}
} // namespace

// The shared strings, streamed into their part.
void Arbeitsmappe::schreibeGeteilteTexte()
{
    m_zip->beginne("xl/sharedStrings.xml");
    std::string sst(XML_KOPF);
    sst += "<sst xmlns=\"";
    sst += NS_HAUPT;
    sst += "\" uniqueCount=\"";
    haengeZahlAn(sst, qsizetype(m_strings->anzahl()));
    sst += "\">";
    for (size_t i = 0; i < m_strings->anzahl(); ++i) {
        const std::string_view t = m_strings->text(i);
        sst += brauchtLeerraum(t) ? "<si><t xml:space=\"preserve\">" : "<si><t>";
        haengeEscapedAn(sst, t);
        sst += "</t></si>";
        if (sst.size() >= Zippaket::STUECK)
            sst = m_zip->uebergib(std::move(sst));
    }
    sst += "</sst>";
    m_zip->beende(std::move(sst));
}

// The comments of sheet b as comment list number k, with their shapes, which keep them
// hidden until pointed at, and the sheet's relationships to both.
void Arbeitsmappe::schreibeKommentare(const Arbeitsblatt &b, int k)
{
    const std::string nr = std::to_string(b.m_nr), kn = std::to_string(k);
    std::string bez(XML_KOPF), kommentare = wurzel("comments", false), vml;
    bez += "<Relationships xmlns=\"";
    bez += NS_PAKET_BEZ;
    bez += "\">";
    haengeBeziehungAn(bez, "rId1", "comments", "../comments" + kn + ".xml");
    haengeBeziehungAn(bez, "rId2", "vmlDrawing", "../drawings/vmlDrawing" + kn + ".vml");
    bez += "</Relationships>";
    kommentare += "<authors><author></author></authors><commentList>";
    vml = "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
          "xmlns:x=\"urn:schemas-microsoft-com:office:excel\">"
          "<o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"" + kn + "\"/></o:shapelayout>"
          "<v:shapetype id=\"_x0000_t202\" coordsize=\"21600,21600\" o:spt=\"202\" path=\"m,l,21600r21600,l21600,xe\">"
          "<v:stroke joinstyle=\"miter\"/><v:path gradientshapeok=\"t\" o:connecttype=\"rect\"/></v:shapetype>";
    int form = 1024 * k;
    for (const auto &[stelle, inhalt] : b.m_kommentare) {
        const int ziel = b.zielSpalte(stelle.second);
        if (ziel == 0)
            continue;
        const int zeile = stelle.first;
        kommentare += "<comment ref=\"" + spaltenName(ziel) + std::to_string(zeile) + "\" authorId=\"0\"><text><t>"
                      + text(inhalt) + "</t></text></comment>";
        const std::string z0 = std::to_string(zeile - 1), s0 = std::to_string(ziel - 1);
        ++form;
        vml += "<v:shape id=\"_x0000_s" + std::to_string(form)
               + "\" type=\"#_x0000_t202\" style=\"position:absolute;margin-left:" + std::to_string(48 * ziel + 12)
               + "pt;margin-top:" + std::to_string(std::max(0, 15 * (zeile - 1) - 8))
               + "pt;width:120pt;height:60pt;z-index:" + std::to_string(form - 1024 * k)
               + ";visibility:hidden\" fillcolor=\"#ffffe1\" o:insetmode=\"auto\">"
                 "<v:fill color2=\"#ffffe1\"/><v:shadow on=\"t\" color=\"black\" obscured=\"t\"/>"
                 "<v:path o:connecttype=\"none\"/><v:textbox style=\"mso-direction-alt:auto\"><div style=\"text-align:left\"></div></v:textbox>"
                 "<x:ClientData ObjectType=\"Note\"><x:MoveWithCells/><x:SizeWithCells/><x:Anchor>"
               + std::to_string(ziel) + ", 15, " + std::to_string(std::max(0, zeile - 2)) + ", 10, "
               + std::to_string(ziel + 2) + ", 15, " + std::to_string(zeile + 2)
               + ", 4</x:Anchor><x:AutoFill>False</x:AutoFill><x:Row>" + z0 + "</x:Row><x:Column>" + s0
               + "</x:Column></x:ClientData></v:shape>";
    }
    kommentare += "</commentList></comments>";
    vml += "</xml>";
    schreibeTeil("xl/worksheets/_rels/sheet" + nr + ".xml.rels", std::move(bez));
    schreibeTeil("xl/comments" + kn + ".xml", std::move(kommentare));
    schreibeTeil("xl/drawings/vmlDrawing" + kn + ".vml", std::move(vml));
}

// The content type of every part; the comment lists are numbered by the sheets that have any.
std::string Arbeitsmappe::inhaltstypen(bool mitStrings) const
{
    std::string x(XML_KOPF);
    x += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Default Extension=\"vml\" ContentType=\"application/vnd.openxmlformats-officedocument.vmlDrawing\"/>";
    haengeTypAn(x, "/xl/workbook.xml", "sheet.main+xml");
    haengeTypAn(x, "/xl/styles.xml", "styles+xml");
    if (mitStrings)
        haengeTypAn(x, "/xl/sharedStrings.xml", "sharedStrings+xml");
    int k = 0;
    for (const auto &b : m_blaetter) {
        haengeTypAn(x, "/xl/worksheets/sheet" + std::to_string(b->m_nr) + ".xml", "worksheet+xml");
        if (!b->m_kommentare.empty())
            haengeTypAn(x, "/xl/comments" + std::to_string(++k) + ".xml", "comments+xml");
    }
    x += "</Types>";
    return x;
}

std::string Arbeitsmappe::mappenXml() const
{
    std::string x = wurzel("workbook", true);
    x += "<bookViews><workbookView activeTab=\"";
    haengeZahlAn(x, m_aktiv);
    x += "\"/></bookViews><sheets>";
    for (const auto &b : m_blaetter) {
        const std::string nr = std::to_string(b->m_nr);
        x += "<sheet name=\"" + text(b->m_name) + "\" sheetId=\"" + nr + "\" r:id=\"rId" + nr + "\"/>";
    }
    x += "</sheets></workbook>";
    return x;
}

// The sheets as rId1 to rIdn, then the styles and the shared strings.
std::string Arbeitsmappe::mappenBeziehungen(bool mitStrings) const
{
    std::string x(XML_KOPF);
    x += "<Relationships xmlns=\"";
    x += NS_PAKET_BEZ;
    x += "\">";
    for (const auto &b : m_blaetter) {
        const std::string nr = std::to_string(b->m_nr);
        haengeBeziehungAn(x, "rId" + nr, "worksheet", "worksheets/sheet" + nr + ".xml");
    }
    haengeBeziehungAn(x, "rId" + std::to_string(m_blaetter.size() + 1), "styles", "styles.xml");
    if (mitStrings)
        haengeBeziehungAn(x, "rId" + std::to_string(m_blaetter.size() + 2), "sharedStrings", "sharedStrings.xml");
    x += "</Relationships>";
    return x;
}

bool Arbeitsmappe::schliesse()
{
    if (!m_zip)
        return false;
    for (const auto &b : m_blaetter)
        if (istOk() && !b->istGeschrieben())
            b->schreibe();
    if (!istOk())
        return false;
    m_prozent = -1;
    meldeFortschritt(0);

    const bool mitStrings = m_strings->anzahl() > 0;
    if (mitStrings)
        schreibeGeteilteTexte();
    int k = 0;
    for (const auto &b : m_blaetter)
        if (!b->m_kommentare.empty())
            schreibeKommentare(*b, ++k);
    schreibeTeil("xl/styles.xml", stileXml());
    schreibeTeil("xl/workbook.xml", mappenXml());
    schreibeTeil("xl/_rels/workbook.xml.rels", mappenBeziehungen(mitStrings));
    schreibeTeil("_rels/.rels", wurzelBeziehungen());
    schreibeTeil("[Content_Types].xml", inhaltstypen(mitStrings));

    // Half the way: the pieces still being deflated; the other half: the flush.
    const std::uint64_t anfang = m_zip->erledigt();
    const std::uint64_t offen = std::max<std::uint64_t>(1, m_zip->uebergeben() - anfang);
    m_zip->setzeWartehilfe([this, anfang, offen] {
        meldeFortschritt(int(50 * (m_zip->erledigt() - anfang) / offen));
        if (m_lebenszeichen)
            m_lebenszeichen();
    });
    const bool ok = m_zip->schliesse();
    m_zip->setzeWartehilfe(m_lebenszeichen);
    if (!ok || !pruefeZip())
        return pruefeZip();
    meldeFortschritt(50);
    return sichere();
}

// Flushes the file to the disk in steps, so that the progress moves, and closes it.
bool Arbeitsmappe::sichere()
{
    const std::uint64_t groesse = m_zip->dateigroesse();
    std::atomic<std::uint64_t> gesichert = 0;
    std::promise<int> ergebnis;
    std::future<int> fertig = ergebnis.get_future();
    const auto flush = [fd = m_fd.fd(), groesse, &gesichert, &ergebnis] {
        constexpr std::uint64_t SCHRITT = 16 << 20;
        // The system reports a failed write-back once, to the first call that waits for it:
        // an fsync after it would succeed.
        int fehler = 0;
        for (std::uint64_t von = 0; von < groesse && fehler == 0; von += SCHRITT) {
            if (::sync_file_range(fd, off_t(von), off_t(std::min(SCHRITT, groesse - von)),
                                  SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER)
                != 0)
                fehler = errno;
            else
                fehler = mappentest::nimmSicherungsfehler();
            gesichert = std::min(groesse, von + SCHRITT);
        }
        if (fehler == 0 && ::fsync(fd) != 0)
            fehler = errno;
        ergebnis.set_value(fehler);
    };
    int fehler = 0;
    {
        // Without a thread the flush holds the caller until it is done.
        std::jthread faden = starteFaden(flush);
        if (!faden.joinable())
            flush();
        while (fertig.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
            meldeFortschritt(int(50 + 50 * gesichert / std::max<std::uint64_t>(1, groesse)));
            if (m_lebenszeichen)
                m_lebenszeichen();
        }
        fehler = fertig.get();
    }
    m_zip.reset();
    if (const int beimSchliessen = m_fd.schliesse(); fehler == 0)
        fehler = beimSchliessen;
    if (fehler != 0)
        return scheitere(fehler);
    meldeFortschritt(100);
    return true;
}
