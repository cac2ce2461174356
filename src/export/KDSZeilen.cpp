#include "KDSZeilen.h"

#include <QHash>
#include <array>
#include <bit>
#include <memory>
#include <type_traits>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "KDSListen.h"
#include "core/DiagDatFelder.h"
#include "core/Stringtabelle.h"
#include "core/Win1252.h"
#include "core/Zeichen.h"
#include "core/moFelder.h"
#include "core/moMain.h"

void Exportmeldungen::meldeSpalte(const QString &text, const QString &kernID, const QString &betrID,
                                  const QString &spalte, const QString &wert)
{
    m_zeilen.append(QStringLiteral("%1: Klient %2, Betreuung %3, %4 \"%5\"")
                        .arg(text, kernID, betrID, spalte, wert));
}

namespace {
const QString FEHLER = QStringLiteral("Fehler");
const QString FEHLER_HIER = QStringLiteral("Fehler hier");
constexpr QLatin1StringView KA("k.A.");

// A record line split once, up to the last field a builder reads: reading field after
// field with getFeld would scan the line from its start for each of its 192 or 247 fields.
class Felder {
public:
    explicit Felder(QStringView zeile) : m_text(zeile.utf16())
    {
        // Only the separators' positions are kept, counted in a local: stores into the
        // member array cannot then be taken to change the count.
        const char16_t *const text = m_text;
        const qsizetype laenge = zeile.size();
        int anzahl = 0; // separators found
        qsizetype i = 0;
        m_grenze[0] = -1;
#ifdef __SSE2__
        // Eight characters at a time; each separator found sets two bits of the mask.
        const __m128i trenner = _mm_set1_epi16(short(TRENNER.unicode()));
        for (; i + 8 <= laenge; i += 8) {
            const __m128i acht = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i));
            unsigned maske = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(acht, trenner)));
            while (maske != 0) {
                const int bit = std::countr_zero(maske);
                m_grenze[++anzahl] = i + bit / 2;
                if (anzahl == MAX_FELDER - 1) {
                    schliesse(anzahl, laenge);
                    return;
                }
                maske &= ~(3u << bit);
            }
        }
#endif
        for (; i < laenge; ++i) {
            if (text[i] == TRENNER.unicode()) {
                m_grenze[++anzahl] = i;
                if (anzahl == MAX_FELDER - 1)
                    break;
            }
        }
        schliesse(anzahl, laenge);
    }
    // Field nr (from 1); "" beyond the last.
    QStringView operator()(int nr) const
    {
        Q_ASSERT(nr < MAX_FELDER);
        if (nr < 1 || nr > m_anzahl)
            return QStringView();
        const qsizetype anfang = m_grenze[nr - 1] + 1;
        return QStringView(m_text + anfang, m_grenze[nr] - anfang);
    }

private:
    // The last field kept runs to the end of the line.
    void schliesse(int trenner, qsizetype laenge)
    {
        m_anzahl = trenner + 1;
        m_grenze[m_anzahl] = laenge;
    }

    // Above the diagnosis line's last field read (246), so every field read is whole.
    static constexpr int MAX_FELDER = 256;
    const char16_t *m_text;
    int m_anzahl = 0;
    // m_grenze[k] ends field k and m_grenze[k - 1] + 1 starts it; set up to m_anzahl only.
    qsizetype m_grenze[MAX_FELDER + 1];
};

// Field k (1 to 8) of problem group g (1 to 29) of a diagnosis line.
int gruppenFeld(int g, int k) { return gruppenFeldNr(g, k) + DIAG_SCHEIBE_VERSATZ; }

// Appends the columns in order; a column's name follows from its position. Einheit char16_t
// builds text, char the Windows-1252 bytes written to the file.
template <class Einheit> class Zeilenbau {
public:
    Zeilenbau(QChar buchstabe, const Felder &betr, Exportmeldungen &meldungen)
        : m_buchstabe(buchstabe), m_betr(betr), m_meldungen(meldungen)
    {
    }

    void spalte(QStringView wert)
    {
        anhaengen(wert);
        ende();
    }
    void spalte(int code)
    {
        // Written through a local: a store through a char pointer could change the member.
        platz(16);
        Einheit *p = m_ende;
        if (code >= 0 && code <= 9) { // most codes
            *p++ = Einheit('0' + code);
        } else {
            // The digits backwards into a small buffer, as QString::number writes them.
            Einheit ziffern[12];
            int n = 0;
            unsigned rest = code < 0 ? 0u - unsigned(code) : unsigned(code);
            do {
                ziffern[n++] = Einheit('0' + rest % 10);
                rest /= 10;
            } while (rest != 0);
            if (code < 0)
                *p++ = Einheit('-');
            while (n > 0)
                *p++ = ziffern[--n];
        }
        *p++ = Einheit(';');
        m_ende = p;
        ++m_spalte;
    }
    // An empty column and the message, naming where.
    void fehler(const QString &text, QStringView wert)
    {
        m_meldungen.meldeSpalte(text, m_betr(1).toString(), m_betr(2).toString(),
                                m_buchstabe + QString::number(m_spalte + 1), wert.toString());
        ende();
    }
    // A stored value written unchanged (or as vorsatz and ausgabe) must not add columns or
    // lines.
    void wieGespeichert(QStringView wert, QStringView ausgabe, QStringView vorsatz = {})
    {
        for (const QChar c : wert) {
            if (c == QLatin1Char(';') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                fehler(FEHLER_HIER, wert);
                return;
            }
        }
        anhaengen(vorsatz);
        spalte(ausgabe);
    }
    void wieGespeichert(QStringView wert) { wieGespeichert(wert, wert); }
    void mitErsatz(QStringView wert, QStringView stattLeer)
    {
        wieGespeichert(wert, wert.isEmpty() ? stattLeer : wert);
    }
    void code(const std::optional<int> &c, QStringView wert, const QString &text = FEHLER_HIER)
    {
        if (c)
            spalte(*c);
        else
            fehler(text, wert);
    }

    int anzahlSpalten() const { return m_spalte; }
    QString zeile() const
    {
        static_assert(std::is_same_v<Einheit, char16_t>);
        return QString(reinterpret_cast<const QChar *>(m_anfang), m_ende - m_anfang);
    }
    // False when a character has no byte in Windows-1252.
    bool bytes(QByteArray &ziel) const
    {
        static_assert(std::is_same_v<Einheit, char>);
        ziel.resize(m_ende - m_anfang); // keeps its memory for the next line
        std::copy(m_anfang, m_ende, ziel.begin());
        return m_kodierbar;
    }

private:
    // Room for n more units; a line longer than the buffer on the stack moves to the heap.
    void platz(qsizetype n)
    {
        if (m_grenze - m_ende < n)
            wachse(n);
    }
    Q_DECL_COLD_FUNCTION void wachse(qsizetype n)
    {
        const qsizetype laenge = m_ende - m_anfang;
        const qsizetype neu = std::max<qsizetype>(2 * (m_grenze - m_anfang), laenge + n);
        auto gross = std::make_unique<Einheit[]>(size_t(neu));
        std::copy(m_anfang, m_ende, gross.get());
        m_gross = std::move(gross);
        m_anfang = m_gross.get();
        m_ende = m_anfang + laenge;
        m_grenze = m_anfang + neu;
    }
    void anhaengen(QStringView text)
    {
        platz(text.size());
        if constexpr (std::is_same_v<Einheit, char16_t>) {
            m_ende = std::copy(text.utf16(), text.utf16() + text.size(), m_ende);
        } else {
            // Characters below 0x80 and from 0xA0 to 0xFF are their own byte.
            char *p = m_ende;
            for (const QChar c : text) {
                const char16_t u = c.unicode();
                if (u < 0x80 || (u >= 0xA0 && u < 0x100)) {
                    *p++ = char(u);
                } else if (const auto b = win1252::kodiere(QString(c))) {
                    *p++ = b->at(0);
                } else {
                    m_kodierbar = false;
                }
            }
            m_ende = p;
        }
    }
    void ende()
    {
        platz(1);
        *m_ende++ = Einheit(';');
        ++m_spalte;
    }

    QChar m_buchstabe;
    const Felder &m_betr;
    Exportmeldungen &m_meldungen;
    Einheit m_lokal[4096];
    std::unique_ptr<Einheit[]> m_gross;
    Einheit *m_anfang = m_lokal, *m_ende = m_lokal, *m_grenze = m_lokal + std::size(m_lokal);
    int m_spalte = 0;
    bool m_kodierbar = true;
};

// Conversions of the client line's columns, from BetrDat fields unless named otherwise.
enum class Art {
    Tsnr, WieGespeichert, KAZuLeer, KAZu99, JaNein, Liste, ListeFehler, Nation, Dauer, Alter,
    Geschlecht
};
struct Spalten {
    int anzahl;  // consecutive columns
    int feld;    // first source field
    Art art;
};

// K1 to K181 in order.
constexpr Spalten KERN_SPALTEN[] = {
    {1, 0, Art::Tsnr},         {4, 1, Art::WieGespeichert}, {1, 0, Art::Dauer},
    {1, 0, Art::Alter},        {1, 0, Art::Geschlecht},     {3, 6, Art::Liste},
    {1, 26, Art::JaNein},      {1, 5, Art::JaNein},         {1, 13, Art::Liste},
    {9, 16, Art::JaNein},      {2, 14, Art::Liste},         {18, 61, Art::KAZuLeer},
    {2, 105, Art::Liste},      {6, 107, Art::Liste},        {2, 113, Art::KAZu99},
    {1, 9, Art::Nation},       {3, 10, Art::ListeFehler},   {2, 144, Art::Liste},
    {3, 115, Art::Liste},      {3, 146, Art::Liste},        {12, 118, Art::JaNein},
    {1, 142, Art::WieGespeichert}, {12, 130, Art::JaNein},  {1, 143, Art::WieGespeichert},
    {1, 149, Art::Liste},      {17, 27, Art::JaNein},       {17, 44, Art::JaNein},
    {1, 25, Art::Liste},       {26, 79, Art::JaNein},       {1, 164, Art::KAZuLeer},
    {2, 165, Art::Liste},      {1, 168, Art::Liste},        {23, 169, Art::JaNein},
    {1, 167, Art::Liste},
};

// A stored date's parts, as leseDatum reads them (further below).
struct Teile {
    int jahr, monat, tag;
};
template <class Text> std::optional<Teile> datumAusTeilen(Text text);

// Days from begin to end, or "offen".
template <class Z> void dauer(Z &z, QStringView beginn, QStringView ende)
{
    if (istOffen(ende))
        return z.spalte(u"offen");
    const auto b = leseDatum(beginn);
    const auto e = leseDatum(ende);
    if (!b || !e)
        return z.fehler(FEHLER_HIER, b ? ende : beginn);
    z.spalte(int(b->daysTo(*e)));
}

// A birthday on the begin date counts as reached.
template <class Z> void alterBeiBeginn(Z &z, QStringView gebdatum, QStringView beginn)
{
    if (gebdatum == QLatin1String("unbekannt"))
        return z.spalte(QStringView());
    // The parts as read: a QDate would work each of them out again from its day number.
    const auto d = datumAusTeilen(gebdatum);
    const auto b = datumAusTeilen(beginn);
    if (!d || !b)
        return z.fehler(FEHLER_HIER, gebdatum);
    int alter = b->jahr - d->jahr;
    if (d->monat > b->monat || (d->monat == b->monat && d->tag > b->tag))
        --alter;
    z.spalte(alter);
}

bool istZiffer(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// The leading decimal digits of a group's field 4; "" and "k.A." count as 0, a text
// without a leading digit as no value.
std::optional<int> fuehrendeZahl(QStringView text)
{
    if (text.isEmpty() || text == KA)
        return 0;
    qsizetype n = 0;
    while (n < text.size() && n < 9 && istZiffer(text[n]))
        ++n;
    if (n == 0)
        return std::nullopt;
    return text.left(n).toInt();
}

std::optional<int> abhaengigkeitsCode(QStringView feld4)
{
    const auto v = fuehrendeZahl(feld4);
    if (v && (*v == 0 || istEintragsZahl(Liste::Abhaengigkeit, *v)))
        return v;
    return std::nullopt;
}

std::optional<int> essstoerungsCode(QStringView feld4)
{
    if (feld4.isEmpty() || feld4 == KA)
        return 9;
    const auto v = fuehrendeZahl(feld4);
    if (v && istEintragsZahl(Liste::Essstoerung, *v))
        return v;
    return std::nullopt;
}

// Position of the last member holding "wahr" in any capitalization; 0 when none does.
int gewaehltesGlied(const Felder &betr, int erstesFeld, int anzahl)
{
    int gewaehlt = 0;
    for (int i = 0; i < anzahl; ++i)
        if (betr(erstesFeld + i).compare(QLatin1String("wahr"), Qt::CaseInsensitive) == 0)
            gewaehlt = i;
    return gewaehlt;
}

int hdGruppe(const Felder &diag)
{
    for (int g = 1; g <= ANZ_DIAGGRUPPEN; ++g)
        if (diag(gruppenFeld(g, hdKennzeichen)) == QLatin1String("1"))
            return g;
    return 0;
}

QString hdCode(const Felder &diag)
{
    const int g = hdGruppe(diag);
    if (g == 0)
        return QStringLiteral("0");
    const QString &icd = substanzICD[g];
    const QString c = icd.mid(1, 2);
    if (c == QLatin1String("55"))
        return c + icd.right(1);
    if (c == QLatin1String("63"))
        return QStringLiteral("630");
    const QStringView feld4 = diag(gruppenFeld(g, ICDxxx4));
    if (feld4 == KA)
        return QStringLiteral("0");
    if (!feld4.isEmpty() && istZiffer(feld4[0]))
        return c + feld4[0];
    return c;
}

QStringView hdAlterErstkonsum(const Felder &diag)
{
    const int g = hdGruppe(diag);
    if (g == 0)
        return u"0";
    const QStringView alter = diag(gruppenFeld(g, AlterErstkonsum));
    if (alter.trimmed().isEmpty() || alter == KA)
        return u"0";
    return alter;
}

} // namespace

namespace {
template <class Z> void kernZeileAus(Z &z, const Felder &kern, const Felder &betr, const QString &tsnr)
{
    for (const Spalten &s : KERN_SPALTEN) {
        for (int i = 0; i < s.anzahl; ++i) {
            const int nr = s.feld + i;
            const QStringView wert = betr(nr);
            switch (s.art) {
            case Art::Tsnr: z.wieGespeichert(tsnr); break;
            case Art::WieGespeichert: z.wieGespeichert(wert); break;
            case Art::KAZuLeer: z.wieGespeichert(wert, wert == KA ? QStringView() : wert); break;
            case Art::KAZu99: z.wieGespeichert(wert, wert == KA ? QStringView(u"99") : wert); break;
            case Art::JaNein: z.code(jaNeinCode(wert), wert, FEHLER); break;
            case Art::Liste: z.code(betrListenCode(nr, wert), wert); break;
            case Art::ListeFehler: z.code(betrListenCode(nr, wert), wert, FEHLER); break;
            case Art::Nation: z.spalte(getNationCode(wert.toString())); break;
            case Art::Dauer: dauer(z, betr(3), betr(4)); break;
            case Art::Alter: alterBeiBeginn(z, kern(KernFeld::gebdatum), betr(3)); break;
            case Art::Geschlecht:
                z.code(listenCode(Liste::Geschlecht, kern(KernFeld::geschlecht)), kern(KernFeld::geschlecht));
                break;
            }
        }
    }
    Q_ASSERT(z.anzahlSpalten() == KDS_KERN_SPALTEN);
}

template <class Z> void diagZeileAus(Z &z, const Felder &diag, const Felder &betr, const QString &tsnr)
{
    const auto feld = [&](int g, int k) { return diag(gruppenFeld(g, k)); };
    z.wieGespeichert(tsnr);
    // The keys as the episode line holds them, as in the Kern.txt line: the run pairs the two
    // records by number, and a receiver joins the two files on the text.
    z.wieGespeichert(betr(1));
    z.wieGespeichert(betr(2));
    for (int g = 1; g <= 20; ++g) {
        z.code(listenCode(Liste::Konsumart, feld(g, Konsumart)), feld(g, Konsumart));
        z.mitErsatz(feld(g, KonsumtageBeg), u"99");
        z.mitErsatz(feld(g, KonsumtageEnd), u"99");
        z.code(abhaengigkeitsCode(feld(g, ICDxxx4)), feld(g, ICDxxx4));
        z.mitErsatz(feld(g, AlterStoerungsbeginn), u"0");
        z.code(listenCode(Liste::RiskanterKonsum, feld(g, RiskanterKonsum)), feld(g, RiskanterKonsum));
    }
    z.code(betrListenCode(156, betr(156)), betr(156)); // ICDPoly
    for (int g = 21; g <= 28; ++g) {
        z.mitErsatz(feld(g, KonsumtageBeg), u" 99");
        z.mitErsatz(feld(g, KonsumtageEnd), u" 99");
        z.code(listenCode(Liste::Missbrauch, feld(g, ICDxxx4)), feld(g, ICDxxx4));
        z.mitErsatz(feld(g, AlterStoerungsbeginn), u"0");
    }
    z.code(essstoerungsCode(feld(29, ICDxxx4)), feld(29, ICDxxx4));
    z.mitErsatz(feld(29, AlterStoerungsbeginn), u"0");
    z.spalte(hdCode(diag));
    z.wieGespeichert(hdAlterErstkonsum(diag));
    z.spalte(gewaehltesGlied(betr, 150, 6)); // HDohne0 to HDohne5
    // Further diagnoses: four psychiatric (F), four neurological (G), four others.
    const int andere = DIAG_ANDERE_ERSTES + DIAG_SCHEIBE_VERSATZ;
    for (int i = 0; i < ANZ_ANDERE_DIAGNOSEN; ++i) {
        const QStringView wert = diag(andere + i);
        const QStringView vorsatz = wert.isEmpty() ? u"" : i < 4 ? u"F" : i < 8 ? u"G" : u"";
        z.wieGespeichert(wert, wert, vorsatz);
    }
    for (int nr = 157; nr <= 159; ++nr) // HIVInfekt, HepatB, HepatC
        z.code(betrListenCode(nr, betr(nr)), betr(nr));
    z.spalte(gewaehltesGlied(betr, 160, 4)); // IVKonsum0 to IVKonsum3
    Q_ASSERT(z.anzahlSpalten() == KDS_DIAG_SPALTEN);
}
} // namespace

QString erstelleKernZeile(const QString &kernZeile, const QString &betrZeile, const QString &tsnr,
                          Exportmeldungen &meldungen)
{
    const Felder betr(betrZeile);
    Zeilenbau<char16_t> z(QLatin1Char('K'), betr, meldungen);
    kernZeileAus(z, Felder(kernZeile), betr, tsnr);
    return z.zeile();
}

QString erstelleDiagZeile(const QString &diagZeile, const QString &betrZeile, const QString &tsnr,
                          Exportmeldungen &meldungen)
{
    const Felder betr(betrZeile);
    Zeilenbau<char16_t> z(QLatin1Char('D'), betr, meldungen);
    diagZeileAus(z, Felder(diagZeile), betr, tsnr);
    return z.zeile();
}

KDSZeilenpaar erstelleKDSZeilen(const QString &kernZeile, const QString &betrZeile, const QString &diagZeile,
                                const QString &tsnr, Exportmeldungen &meldungen)
{
    return {erstelleKernZeile(kernZeile, betrZeile, tsnr, meldungen),
            erstelleDiagZeile(diagZeile, betrZeile, tsnr, meldungen)};
}

bool erstelleKDSBytes(QStringView kernZeile, QStringView betrZeile, QStringView diagZeile, const QString &tsnr,
                      Exportmeldungen &meldungen, QByteArray &kern, QByteArray &diag)
{
    const Felder betr(betrZeile);
    Zeilenbau<char> k(QLatin1Char('K'), betr, meldungen);
    kernZeileAus(k, Felder(kernZeile), betr, tsnr);
    Zeilenbau<char> d(QLatin1Char('D'), betr, meldungen);
    diagZeileAus(d, Felder(diagZeile), betr, tsnr);
    const bool kodierbar = k.bytes(kern);
    return d.bytes(diag) && kodierbar;
}

std::optional<QString> getJaNeinCode(const QString &text)
{
    const auto c = jaNeinCode(text);
    if (!c)
        return std::nullopt;
    return QString::number(*c);
}

QString getNationCode(const QString &name)
{
    // Entries "EGY·Aegypten": the code, the separator, the name; the first entry wins.
    static const QHash<QString, QString> codes = [] {
        QHash<QString, QString> h;
        for (const QString &eintrag : ladeResListe(1000))
            if (!h.contains(eintrag.mid(4)))
                h.insert(eintrag.mid(4), eintrag.left(3));
        return h;
    }();
    return codes.value(name);
}

QString getHDCode(const QString &diagZeile) { return hdCode(Felder(diagZeile)); }

QString getHDAlterErstkonsum(const QString &diagZeile)
{
    return hdAlterErstkonsum(Felder(diagZeile)).toString();
}

namespace {
// Day, month and year separated by dots; each part one or two digits (the year four),
// with blanks around it.
template <class Text> std::optional<Teile> datumAusTeilen(Text text)
{
    const auto zeichen = [&](qsizetype i) { return text.at(i).unicode(); };
    const auto istLeer = [](char16_t c) { return c == u' ' || c == u'\t'; };
    int zahl[3] = {0, 0, 0};
    qsizetype i = 0;
    for (int teil = 0; teil < 3; ++teil) {
        while (i < text.size() && istLeer(zeichen(i)))
            ++i;
        int ziffern = 0;
        // Digits past the fourth are only counted: such a part is refused anyway, and its
        // value would not fit.
        for (; i < text.size() && zeichen(i) >= u'0' && zeichen(i) <= u'9'; ++i, ++ziffern)
            if (ziffern < 4)
                zahl[teil] = zahl[teil] * 10 + (zeichen(i) - u'0');
        while (i < text.size() && istLeer(zeichen(i)))
            ++i;
        if (teil == 2 ? ziffern != 4 : ziffern < 1 || ziffern > 2)
            return std::nullopt;
        if (teil < 2 && (i == text.size() || zeichen(i++) != u'.'))
            return std::nullopt;
    }
    if (i != text.size() || !QDate::isValid(zahl[2], zahl[1], zahl[0]))
        return std::nullopt;
    return Teile{zahl[2], zahl[1], zahl[0]};
}

template <class Text> std::optional<QDate> datum(Text text)
{
    const auto t = datumAusTeilen(text);
    return t ? std::optional<QDate>(QDate(t->jahr, t->monat, t->tag)) : std::nullopt;
}
} // namespace

std::optional<QDate> leseDatum(QStringView text) { return datum(text); }
std::optional<QDate> leseDatum(QLatin1StringView text) { return datum(text); }

std::optional<int> leseJahr(QLatin1StringView text)
{
    const auto t = datumAusTeilen(text);
    return t ? std::optional<int>(t->jahr) : std::nullopt;
}

bool istOffen(QStringView text)
{
    return text.compare(QLatin1String("offen"), Qt::CaseInsensitive) == 0;
}

bool istOffen(QLatin1StringView text)
{
    return text.compare(QLatin1String("offen"), Qt::CaseInsensitive) == 0;
}
