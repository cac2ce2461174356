#include "Arbeitsmappe.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <string_view>
#include <xlsxwriter.h>

#include "core/Win1252.h"
#include "core/Zeichen.h"

namespace {
constexpr int MAX_ZEICHEN = 32767;  // characters of a cell
constexpr int MAX_SPALTEN = 16384;
constexpr int MAX_ZEILEN = 1048576;
constexpr double MAX_BREITE = 255;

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

qsizetype zeichenZahl(const std::string &s)
{
    return std::count_if(s.begin(), s.end(), [](char c) { return !istFortsetzungsbyte(c); });
}

// 0|-?[1-9][0-9]{0,14}: the only texts that become numbers; 15 digits are exact. "-0"
// would come back as 0.
bool istGanzzahl(const std::string &s, double &wert)
{
    size_t i = s.size() > 0 && s[0] == '-' ? 1 : 0;
    const size_t ziffern = s.size() - i;
    if (ziffern == 0 || ziffern > 15 || (s[i] == '0' && (ziffern > 1 || i > 0)))
        return false;
    long long n = 0;
    for (size_t j = i; j < s.size(); ++j) {
        if (s[j] < '0' || s[j] > '9')
            return false;
        n = n * 10 + (s[j] - '0');
    }
    wert = double(i ? -n : n);
    return true;
}

// The format reads _xHHHH_ in a text as the character HHHH.
bool istMaskenform(const std::string &s, size_t i)
{
    if (i + 7 > s.size() || s[i] != '_' || s[i + 1] != 'x' || s[i + 6] != '_')
        return false;
    for (size_t j = i + 2; j < i + 6; ++j)
        if (!std::isxdigit(static_cast<unsigned char>(s[j])))
            return false;
    return true;
}

// The text as libxlsxwriter gets it: the underscore that begins a literal _xHHHH_ is written
// as _x005F_, so that a reader gets the literal back, and a NUL, which would end the C
// string, as _x0000_. libxlsxwriter masks the other control characters itself. A text
// longer than a cell holds is cut at a character (a mask counts with its seven); false then.
bool kodiere(const std::string &text, std::string &aus)
{
    aus.clear();
    int zeichen = 0;
    for (size_t i = 0; i < text.size();) {
        std::string_view teil;
        size_t gelesen = 1;
        int breite = 7;
        if (text[i] == '\0') {
            teil = "_x0000_";
        } else if (istMaskenform(text, i)) {
            teil = "_x005F_"; // stands for the underscore alone; the rest follows as it is
        } else {
            while (i + gelesen < text.size() && istFortsetzungsbyte(text[i + gelesen]))
                ++gelesen;
            teil = std::string_view(text).substr(i, gelesen);
            breite = 1;
        }
        if (zeichen + breite > MAX_ZEICHEN)
            return false;
        aus += teil;
        zeichen += breite;
        i += gelesen;
    }
    return true;
}
} // namespace

std::string &Zeile::zelle(int spalte)
{
    if (spalte > m_anzahl) {
        if (size_t(spalte) > m_zellen.size())
            m_zellen.resize(size_t(spalte));
        for (int i = m_anzahl; i < spalte; ++i)
            m_zellen[size_t(i)].clear();
        m_anzahl = spalte;
    }
    return m_zellen[size_t(spalte - 1)];
}

const std::string &Zeile::zelle(int spalte) const
{
    static const std::string leer;
    return spalte >= 1 && spalte <= m_anzahl ? m_zellen[size_t(spalte - 1)] : leer;
}

void Zeile::setze1252(int spalte, QByteArrayView bytes)
{
    std::string &z = zelle(spalte);
    z.clear();
    const auto &tabelle = utf8Tabelle();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            z += char(b);
        else
            z += tabelle[b];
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
    for (;;) {
        const qsizetype t = zeile.indexOf(TRENN_BYTE);
        felder.push_back(t < 0 ? zeile : zeile.first(t));
        if (t < 0)
            return;
        zeile = zeile.sliced(t + 1);
    }
}

Zeilenquelle textImport(QByteArray daten)
{
    std::vector<QByteArrayView> zeilen = zeilenVon(daten);
    return [daten = std::move(daten), zeilen = std::move(zeilen), i = size_t(0),
            felder = std::vector<QByteArrayView>()](Zeile &z) mutable {
        if (i >= zeilen.size())
            return false;
        // An empty line is an empty row.
        if (!zeilen[i].isEmpty()) {
            teileZeile(zeilen[i], felder);
            for (size_t f = 0; f < felder.size(); ++f)
                z.setze1252(int(f) + 1, felder[f]);
        }
        ++i;
        return true;
    };
}

Arbeitsblatt::Arbeitsblatt(Arbeitsmappe *mappe, lxw_worksheet *blatt, const QString &name)
    : m_mappe(mappe), m_blatt(blatt), m_name(name)
{
}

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

void Arbeitsblatt::setzeZeilen(int zeile, Zeilenquelle quelle)
{
    Q_ASSERT(!m_quelle);
    m_ersteZeile = zeile;
    m_quelle = std::move(quelle);
}

void Arbeitsblatt::bearbeiteZeilen(std::function<void(int, Zeile &)> hook) { m_hook = std::move(hook); }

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

bool Arbeitsblatt::pruefe(int fehler)
{
    if (fehler == LXW_NO_ERROR)
        return true;
    if (m_mappe->m_fehler.isEmpty())
        m_mappe->m_fehler = m_name + QStringLiteral(": ") + QString::fromUtf8(lxw_strerror(lxw_error(fehler)));
    return false;
}

bool Arbeitsblatt::schreibeZeile(int zeile, const Zeile &z)
{
    if (zeile > MAX_ZEILEN)
        return pruefe(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE);
    const auto r = lxw_row_t(zeile - 1);
    lxw_format *format = nullptr;
    if (m_fett.count(zeile)) {
        format = m_mappe->m_fett;
        if (!pruefe(worksheet_set_row(m_blatt, r, LXW_DEF_ROW_HEIGHT, format)))
            return false;
    }
    for (int q = 1; q <= z.anzahl(); ++q) {
        const std::string &text = z.zelle(q);
        const int ziel = text.empty() ? 0 : zielSpalte(q);
        if (ziel == 0)
            continue;
        if (ziel > MAX_SPALTEN) {
            ++m_mappe->m_ausgelassen;
            continue;
        }
        const auto c = lxw_col_t(ziel - 1);
        double zahl = 0;
        const bool istText = size_t(q) < m_textspalte.size() && m_textspalte[size_t(q)];
        int fehler;
        if (!istText && istGanzzahl(text, zahl)) {
            fehler = worksheet_write_number(m_blatt, r, c, zahl, format);
        } else if (text.size() <= size_t(MAX_ZEICHEN) && text.find('\0') == std::string::npos
                   && text.find("_x") == std::string::npos) {
            fehler = worksheet_write_string(m_blatt, r, c, text.c_str(), format);
        } else {
            if (text.find('\0') != std::string::npos)
                ++m_mappe->m_mitNul;
            if (!kodiere(text, m_kodiert))
                ++m_mappe->m_gekuerzt;
            fehler = worksheet_write_string(m_blatt, r, c, m_kodiert.c_str(), format);
        }
        if (!pruefe(fehler))
            return false;
        if (m_breitenAnpassen) {
            if (m_breiten.size() < size_t(ziel))
                m_breiten.resize(size_t(ziel));
            int &breite = m_breiten[size_t(ziel - 1)];
            breite = std::max(breite, int(std::min<qsizetype>(zeichenZahl(text), MAX_ZEICHEN)));
        }
    }
    return true;
}

bool Arbeitsblatt::schreibe()
{
    Q_ASSERT(!m_geschrieben);
    m_geschrieben = true;
    lxw_comment_options versteckt{};
    versteckt.visible = LXW_COMMENT_DISPLAY_HIDDEN;
    for (const auto &[stelle, text] : m_kommentare) {
        const int ziel = zielSpalte(stelle.second);
        if (ziel > 0 && !pruefe(worksheet_write_comment_opt(m_blatt, lxw_row_t(stelle.first - 1),
                                                            lxw_col_t(ziel - 1),
                                                            text.toUtf8().constData(), &versteckt)))
            return false;
    }
    Zeile z;
    for (const auto &[zeile, zellen] : m_zellen) {
        Q_ASSERT(!m_quelle || zeile < m_ersteZeile);
        z.leere();
        for (const auto &[spalte, wert] : zellen)
            z.zelle(spalte) = wert.toStdString();
        if (!schreibeZeile(zeile, z))
            return false;
    }
    if (m_quelle) {
        for (int zeile = m_ersteZeile;; ++zeile) {
            z.leere();
            if (!m_quelle(z))
                break;
            if (m_hook)
                m_hook(zeile, z);
            if (zeile % 1024 == 0 && m_mappe->m_lebenszeichen)
                m_mappe->m_lebenszeichen();
            if (!schreibeZeile(zeile, z))
                return false;
        }
        m_quelle = nullptr; // releases the data it held
    }
    for (size_t i = 0; i < m_breiten.size(); ++i)
        if (m_breiten[i] > 0
            && !pruefe(worksheet_set_column(m_blatt, lxw_col_t(i), lxw_col_t(i),
                                            std::min(MAX_BREITE, m_breiten[i] + 1.0), nullptr)))
            return false;
    return true;
}

Arbeitsmappe::Arbeitsmappe(const QString &pfad, const QString &tmpVerzeichnis, const QStringList &blaetter)
    : m_tmp(QFile::encodeName(tmpVerzeichnis))
{
    lxw_workbook_options optionen{};
    optionen.constant_memory = LXW_TRUE;
    optionen.tmpdir = m_tmp.data();
    m_mappe = workbook_new_opt(QFile::encodeName(pfad).constData(), &optionen);
    if (!m_mappe) {
        m_fehler = QStringLiteral("workbook_new_opt");
        return;
    }
    m_fett = workbook_add_format(m_mappe);
    format_set_bold(m_fett);
    for (const QString &name : blaetter) {
        // Fails when the sheet's temporary file cannot be created.
        errno = 0;
        lxw_worksheet *b = workbook_add_worksheet(m_mappe, name.toUtf8().constData());
        if (!b) {
            m_fehler = name + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        m_blaetter.push_back(std::unique_ptr<Arbeitsblatt>(new Arbeitsblatt(this, b, name)));
    }
}

Arbeitsmappe::~Arbeitsmappe()
{
    // Given up before schliesse(): nothing is written.
    if (m_mappe)
        lxw_workbook_free(m_mappe);
}

Arbeitsblatt *Arbeitsmappe::blatt(const QString &name)
{
    for (const auto &b : m_blaetter)
        if (b->name() == name)
            return b.get();
    return nullptr;
}

void Arbeitsmappe::aktiviere(Arbeitsblatt *blatt) { worksheet_activate(blatt->m_blatt); }

bool Arbeitsmappe::schliesse()
{
    if (!m_mappe)
        return false;
    for (const auto &b : m_blaetter)
        if (istOk() && !b->istGeschrieben())
            b->schreibe();
    if (!istOk())
        return false;
    // One call that zips every part: on its own thread, so that the caller can keep its
    // window painted meanwhile. libxlsxwriter tells the system's reason only on stderr;
    // errno still holds it.
    int systemFehler = 0;
    auto schliessen = std::async(std::launch::async, [this, &systemFehler] {
        errno = 0;
        const lxw_error e = workbook_close(m_mappe);
        systemFehler = errno;
        return e;
    });
    while (schliessen.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
        if (m_lebenszeichen)
            m_lebenszeichen();
    const lxw_error e = schliessen.get();
    m_mappe = nullptr;
    if (e != LXW_NO_ERROR)
        m_fehler = systemFehler ? QString::fromLocal8Bit(std::strerror(systemFehler))
                                : QString::fromUtf8(lxw_strerror(e));
    return istOk();
}
