/*
 * Turns each line of the old comma-separated KDS episode and diagnosis files into a line of the
 * current semicolon-separated layout by a fixed column map. AlteZeile splits an old line once.
 * konvertiereKern and konvertiereDiagnose fill a NeueZeile column by column with copied views,
 * constants and recoded values, and NeueZeile::text joins them into a Zeilenpuffer.
 * konvertiereDatei streams a whole file through one of these converters and shares one semikolon
 * slot across its lines, so the first copied value holding a ';' stops that file. altKDSzuKDS
 * converts the episode file before the diagnosis file, and the public line functions wrap the same
 * converters for text input.
 */
#include "Schritt3.h"

#include <QList>
#include <QVarLengthArray>
#include <array>
#include <initializer_list>
#include <utility>

#include "Importdateien.h"
#include "Zeilenausgabe.h"
#include "core/Win1252.h"
#include "export/KDSZeilen.h"

namespace {

constexpr QByteArrayView FEHLER("FEHLER");
constexpr QByteArrayView NULL_("0");
constexpr QByteArrayView ZWEI("2");

// The columns of an old line, split once (a column beyond the end reads as empty).
class AlteZeile {
public:
    // Splits on every ',' with no quoting, so column n is the text between the (n-1)th and the nth
    // comma.
    explicit AlteZeile(QByteArrayView zeile) { zerlegeRoh(zeile, ',', m_spalten); }
    QByteArrayView operator[](int n) const { return feldNr(m_spalten, n); }

private:
    Rohfelder m_spalten;
};

using Umkodierung = std::initializer_list<std::pair<const char *, const char *>>;

// Exact comparison: "05" or " 5" finds no entry.
QByteArrayView kodiereUm(QByteArrayView wert, Umkodierung tabelle, QByteArrayView sonst)
{
    // Linear search in table order; the first equal entry wins, so a repeated old code would
    // always use its first mapping.
    for (const auto &[alt, neu] : tabelle)
        if (wert == alt)
            return neu;
    // The caller picks the fallback per column: "0", "FEHLER", or an empty view in the cost-bearer
    // table, where empty means no column gets marked.
    return sonst;
}

// Shared by columns 60 and 62; old 5 becomes 6, and any value not listed, such as 7, gives the
// column's fallback.
const Umkodierung WOHNUNG{{"0", "0"}, {"1", "1"}, {"2", "2"}, {"3", "3"}, {"4", "4"},
                          {"5", "6"}, {"8", "8"}, {"9", "9"}};

// Builds a line of n columns; unset columns stay empty. Values are views into the old line
// or into constants.
class NeueZeile {
public:
    // semikolon receives the first copied value that holds a ";" (it would shift every later
    // column of the line).
    NeueZeile(int spalten, std::optional<QString> *semikolon)
        : m_werte(spalten, QByteArrayView()), m_semikolon(semikolon) {}
    // A value of the old line, copied as it stands.
    void kopiere(int spalte, QByteArrayView wert)
    {
        // Only the first offending value is kept, so the message names the earliest one; values
        // set through setze are never checked.
        if (m_semikolon && !*m_semikolon && wert.contains(';'))
            *m_semikolon = win1252::dekodiere(wert);
        // Columns are counted from 1. The view is stored, not copied, so the old line's bytes must
        // outlive the call to text().
        m_werte[spalte - 1] = wert;
    }
    void setze(int spalte, QByteArrayView wert) { m_werte[spalte - 1] = wert; }
    // The range is inclusive: setze(10, 11, x) fills columns 10 and 11.
    void setze(int von, int bis, QByteArrayView wert)
    {
        for (int s = von; s <= bis; ++s)
            m_werte[s - 1] = wert;
    }
    // Every column, the last one included, is followed by ';', so a line of n columns holds n
    // separators and ends with ';'. Unset columns give empty fields.
    void text(Zeilenpuffer &z) const
    {
        z.leere();
        for (QByteArrayView w : m_werte) {
            z += w;
            z += ';';
        }
    }

private:
    // An inline capacity of 192 views keeps lines of up to that many columns off the heap.
    QVarLengthArray<QByteArrayView, 192> m_werte;
    std::optional<QString> *m_semikolon;
};

bool istZwei(QByteArrayView w) { return w == "2"; }

void konvertiereKern(QByteArrayView altZeile, Zeilenpuffer &aus, std::optional<QString> *semikolon)
{
    const AlteZeile alt(altZeile);
    // Starts with every column empty; columns the map never touches, such as 26, 28, 29 and 35 to
    // 43, stay empty in the output.
    NeueZeile k(KDS_KERN_SPALTEN, semikolon);
    for (int s = 1; s <= 5; ++s)
        k.kopiere(s, alt[s]);
    k.kopiere(6, alt[163]);
    k.kopiere(7, alt[7]);
    k.kopiere(8, alt[6]);
    k.kopiere(9, alt[16]);
    k.setze(10, 11, NULL_);
    k.kopiere(12, alt[18]);
    k.kopiere(13, alt[11]);
    k.setze(14, kodiereUm(alt[17],
                          {{"0", "0"}, {"1", "1"}, {"2", "2"}, {"3", "3"}, {"15", "4"}, {"18", "5"},
                           {"9", "7"}, {"6", "11"}, {"19", "13"}, {"20", "20"}, {"21", "25"},
                           {"16", "26"}, {"17", "27"}},
                          NULL_));
    // Cost bearers: the old first cost bearer's code marks one of K15 to K23.
    k.setze(15, 23, NULL_);
    // The table yields a column number as text. Old code 46 gives "17", toInt makes it 17, and
    // only column 17 becomes "2". An unlisted code gives an empty view, and columns 15 to 23 all
    // stay "0". Columns 20 to 22 are never marked.
    const QByteArrayView kostenSpalte =
        kodiereUm(alt[12], {{"1", "15"}, {"2", "16"}, {"46", "17"}, {"47", "18"}, {"48", "19"}, {"45", "23"}},
                  QByteArrayView());
    if (!kostenSpalte.isEmpty())
        k.setze(kostenSpalte.toInt(), ZWEI);
    k.setze(24, kodiereUm(alt[14], {{"0", "0"}, {"4", "0"}, {"1", "1"}, {"2", "2"}, {"5", "3"}, {"3", "4"}},
                          FEHLER));
    k.setze(25, NULL_);
    k.kopiere(27, alt[30]);
    k.kopiere(30, alt[25]);
    k.kopiere(32, alt[36]);
    k.kopiere(34, alt[46]);
    k.kopiere(44, alt[60]);
    k.kopiere(45, alt[61]);
    // New columns 46 to 51 take every second old column: 63, 65, 67, 69, 71 and 73.
    for (int i = 0; i < 6; ++i)
        k.kopiere(46 + i, alt[63 + 2 * i]);
    k.setze(55, 57, NULL_);
    k.setze(58, kodiereUm(alt[77],
                          {{"0", "0"}, {"2", "2"}, {"3", "3"}, {"4", "4"}, {"5", "5"}, {"6", "6"},
                           {"7", "6"}, {"8", "7"}},
                          FEHLER));
    k.setze(59, NULL_);
    k.setze(60, kodiereUm(alt[75], WOHNUNG, FEHLER));
    k.setze(61, NULL_);
    k.setze(62, kodiereUm(alt[76], WOHNUNG, FEHLER));
    k.setze(63, kodiereUm(alt[78],
                          {{"0", "0"}, {"1", "1"}, {"6", "3"}, {"7", "4"}, {"8", "5"}, {"9", "6"},
                           {"10", "8"}, {"11", "9"}, {"12", "10"}, {"13", "11"}, {"14", "0"},
                           {"15", "2"}, {"16", "2"}},
                          FEHLER));
    // This zero fill of 64 to 153 must come before the measure marks below, which overwrite single
    // columns inside that range with "2".
    k.setze(64, 153, NULL_);
    // Measures: old yes/no columns that carry over one by one, and two that need a pair.
    static constexpr std::array<std::pair<int, int>, 8> massnahmen{
        {{94, 93}, {97, 84}, {98, 87}, {101, 92}, {111, 112}, {114, 103}, {115, 106}, {118, 111}}};
    // Each pair is (new column, old column): old 93 equal to "2" sets new 94.
    for (const auto &[neu, altSpalte] : massnahmen)
        if (istZwei(alt[altSpalte]))
            k.setze(neu, ZWEI);
    // New 95 needs both old 112 and old 87 to be "2"; either one alone leaves it "0".
    if (istZwei(alt[112]) && istZwei(alt[87]))
        k.setze(95, ZWEI);
    if (istZwei(alt[106]) && istZwei(alt[93]))
        k.setze(112, ZWEI);
    QByteArrayView kontakte = alt[160];
    // Only blanks are trimmed, and then a bare "0" becomes empty. So " 0 " also ends empty, while
    // "00" is copied; the semicolon check sees the trimmed value.
    while (kontakte.startsWith(' '))
        kontakte = kontakte.sliced(1);
    while (kontakte.endsWith(' '))
        kontakte.chop(1);
    k.kopiere(154, kontakte == "0" ? QByteArrayView() : kontakte);
    k.setze(155, kodiereUm(alt[161],
                           {{"0", "0"}, {"1", "1"}, {"2", "7"}, {"6", "4"}, {"7", "5"}, {"8", "6"},
                            {"9", "8"}, {"10", "0"}},
                           FEHLER));
    // Reads the same old column as 155: old "8" gives "6" in column 155 and "2" here.
    k.setze(156, alt[161] == "8" ? ZWEI : NULL_);
    k.setze(157, 180, NULL_);
    k.setze(181, kodiereUm(alt[162], {{"0", "0"}, {"1", "0"}, {"2", "1"}, {"3", "2"}, {"4", "3"}, {"5", "4"}},
                           FEHLER));
    k.text(aus);
}

void konvertiereDiagnose(QByteArrayView altZeile, Zeilenpuffer &aus, std::optional<QString> *semikolon)
{
    // The start column of each of the 20 old groups.
    static constexpr std::array<int, 20> gruppenSpalte{19,  25,  32,  39,  46,  53,  59,
                                                       65,  71,  77,  83,  89,  95,  101,
                                                       107, 113, 119, 125, 131, 137};
    const AlteZeile alt(altZeile);
    NeueZeile d(KDS_DIAG_SPALTEN, semikolon);
    for (int s = 1; s <= 3; ++s)
        d.kopiere(s, alt[s]);
    for (int g = 1; g <= 20; ++g) {
        const int a = gruppenSpalte[g - 1];
        // Group g fills new columns 6g-2 to 6g+3. For g = 1, a = 19: new 4 takes old 19, 5 and 6
        // are "0", 7 takes old 21, and 8 and 9 are "0". Group 20 ends at column 123.
        d.kopiere(6 * g - 2, alt[a]);
        d.setze(6 * g - 1, 6 * g, NULL_);
        d.kopiere(6 * g + 1, alt[a + 2]);
        d.setze(6 * g + 2, 6 * g + 3, NULL_);
    }
    // Columns 124 to 138 are zero-filled first; the three copies that follow overwrite 127, 131
    // and 135 inside that range, so reversing the order would lose them.
    d.setze(124, 138, NULL_);
    d.kopiere(127, alt[147]);
    d.kopiere(131, alt[153]);
    d.kopiere(135, alt[159]);
    d.setze(140, 156, NULL_);
    d.kopiere(157, alt[142]);
    d.setze(158, NULL_);
    const QByteArrayView hd = alt[4];
    // These main-diagnosis codes give "0" in column 159; any other value, empty included, is
    // copied.
    const bool ohneGruppe = hd == "553" || hd == "554" || hd == "555" || hd == "556" || hd == "558";
    d.kopiere(159, ohneGruppe ? NULL_ : hd);
    d.setze(161, NULL_);
    d.kopiere(162, alt[204]);
    d.kopiere(163, alt[205]);
    d.kopiere(166, alt[208]);
    d.kopiere(167, alt[209]);
    for (int i = 0; i < 4; ++i)
        d.kopiere(170 + i, alt[212 + i]);
    d.setze(174, 177, NULL_);
    d.text(aus);
}

// The line as bytes: a text without them gives its lossy Latin-1 form, as nothing of it
// could be written anyway.
QString alsText(void (*konvertiere)(QByteArrayView, Zeilenpuffer &, std::optional<QString> *),
                const QString &altZeile, std::optional<QString> *semikolon)
{
    Zeilenpuffer aus;
    // Encodes to Windows-1252 and falls back to Latin-1 when that fails. The temporary bytes last
    // until the end of this statement, which covers the converter writing its output.
    konvertiere(win1252::kodiere(altZeile).value_or(altZeile.toLatin1()), aus, semikolon);
    return win1252::dekodiere(aus.ansicht());
}

} // namespace

QString konvertiereKernZeile(const QString &altZeile, std::optional<QString> *semikolon)
{
    return alsText(konvertiereKern, altZeile, semikolon);
}

QString konvertiereDiagnoseZeile(const QString &altZeile, std::optional<QString> *semikolon)
{
    return alsText(konvertiereDiagnose, altZeile, semikolon);
}

namespace {
QString konvertiereDatei(const QString &quelle, const QString &ziel,
                         void (*konvertiere)(QByteArrayView, Zeilenpuffer &, std::optional<QString> *),
                         const Zeilenherkunft *herkunft)
{
    // The output is opened before the input is read, so an unwritable target fails without reading
    // anything.
    Zeilenausgabe aus(ziel);
    if (aus.fehler() != Dateiergebnis::Ok)
        return schrittFehlerText(SCHRITT3_NAME, aus.fehler(), ziel);
    qint64 nr = 0;
    // One slot for the whole file: once any line sets it, the callback returns false and reading
    // stops.
    std::optional<QString> semikolon;
    Zeilenpuffer neu;
    const Dateiergebnis gelesen = leseZeilenRoh(quelle, [&](QByteArrayView zeile) {
        if (zeile.isEmpty())
            return true;
        // Blank lines return before this point, so nr counts only record lines.
        ++nr;
        konvertiere(zeile, neu, &semikolon);
        // The line holding the semicolon is still written before reading stops.
        aus.schreibeRoh(neu.ansicht());
        return !semikolon && aus.fehler() == Dateiergebnis::Ok;
    });
    // Closed on every path, before any message is built.
    const Dateiergebnis geschrieben = aus.schliesse();
    // The semicolon is reported first, then read errors, then write errors; only one message is
    // returned.
    if (semikolon) {
        const QString was = wertFehler(*semikolon, QStringLiteral("enthält ein Semikolon."));
        return schrittFehlerText(SCHRITT3_NAME, zeilenFehler(herkunft, quelle, nr, was));
    }
    if (gelesen != Dateiergebnis::Ok)
        return schrittFehlerText(SCHRITT3_NAME, gelesen, quelle);
    if (geschrieben != Dateiergebnis::Ok)
        return schrittFehlerText(SCHRITT3_NAME, geschrieben, ziel);
    return {};
}
} // namespace

// The episode file comes first, and the diagnosis file is converted only when that succeeded.
QString altKDSzuKDS(const QString &pfadAKDSKern, const QString &pfadAKDSDiagnose,
                    const QString &pfadKDSKern, const QString &pfadKDSDiagnose, const Zeilenherkunft *herkunft)
{
    QString fehler = konvertiereDatei(pfadAKDSKern, pfadKDSKern, konvertiereKern, herkunft);
    if (fehler.isEmpty())
        fehler = konvertiereDatei(pfadAKDSDiagnose, pfadKDSDiagnose, konvertiereDiagnose, herkunft);
    return fehler;
}
