#include "Schritt3.h"

#include <QList>
#include <QStringView>
#include <array>
#include <initializer_list>
#include <utility>

#include "Importdateien.h"
#include "Zeilenausgabe.h"
#include "export/KDSZeilen.h"

namespace {

const QString FEHLER = QStringLiteral("FEHLER");
const QString NULL_ = QStringLiteral("0");
const QString ZWEI = QStringLiteral("2");

// The columns of an old line, split once (a column beyond the end reads as empty).
class AlteZeile {
public:
    explicit AlteZeile(const QString &zeile) : m_spalten(QStringView(zeile).split(u',')) {}
    QStringView operator[](int n) const
    {
        return n >= 1 && n <= m_spalten.size() ? m_spalten[n - 1] : QStringView();
    }

private:
    QList<QStringView> m_spalten;
};

using Umkodierung = std::initializer_list<std::pair<const char *, const char *>>;

// Exact comparison: "05" or " 5" finds no entry.
QString kodiereUm(QStringView wert, Umkodierung tabelle, const QString &sonst)
{
    for (const auto &[alt, neu] : tabelle)
        if (wert == QLatin1StringView(alt))
            return QString::fromLatin1(neu);
    return sonst;
}

const Umkodierung WOHNUNG{{"0", "0"}, {"1", "1"}, {"2", "2"}, {"3", "3"}, {"4", "4"},
                          {"5", "6"}, {"8", "8"}, {"9", "9"}};

// Builds a line of n columns; unset columns stay empty.
class NeueZeile {
public:
    // semikolon receives the first copied value that holds a ";" (it would shift every later
    // column of the line).
    NeueZeile(int spalten, std::optional<QString> *semikolon) : m_werte(spalten), m_semikolon(semikolon) {}
    void setze(int spalte, const QString &wert) { m_werte[spalte - 1] = wert; }
    void setze(int spalte, QStringView wert)
    {
        if (m_semikolon && !*m_semikolon && wert.contains(u';'))
            *m_semikolon = wert.toString();
        m_werte[spalte - 1] = wert.toString();
    }
    void setze(int von, int bis, const QString &wert)
    {
        for (int s = von; s <= bis; ++s)
            m_werte[s - 1] = wert;
    }
    QString text() const
    {
        qsizetype laenge = m_werte.size();
        for (const QString &w : m_werte)
            laenge += w.size();
        QString z;
        z.reserve(laenge);
        for (const QString &w : m_werte) {
            z += w;
            z += QLatin1Char(';');
        }
        return z;
    }

private:
    QList<QString> m_werte;
    std::optional<QString> *m_semikolon;
};

bool istZwei(QStringView w) { return w == u"2"; }

} // namespace

QString konvertiereKernZeile(const QString &altZeile, std::optional<QString> *semikolon)
{
    const AlteZeile alt(altZeile);
    NeueZeile k(KDS_KERN_SPALTEN, semikolon);
    for (int s = 1; s <= 5; ++s)
        k.setze(s, alt[s]);
    k.setze(6, alt[163]);
    k.setze(7, alt[7]);
    k.setze(8, alt[6]);
    k.setze(9, alt[16]);
    k.setze(10, 11, NULL_);
    k.setze(12, alt[18]);
    k.setze(13, alt[11]);
    k.setze(14, kodiereUm(alt[17],
                          {{"0", "0"}, {"1", "1"}, {"2", "2"}, {"3", "3"}, {"15", "4"}, {"18", "5"},
                           {"9", "7"}, {"6", "11"}, {"19", "13"}, {"20", "20"}, {"21", "25"},
                           {"16", "26"}, {"17", "27"}},
                          NULL_));
    // Cost bearers: the old first cost bearer's code marks one of K15 to K23.
    k.setze(15, 23, NULL_);
    const QString kostenSpalte =
        kodiereUm(alt[12], {{"1", "15"}, {"2", "16"}, {"46", "17"}, {"47", "18"}, {"48", "19"}, {"45", "23"}},
                  QString());
    if (!kostenSpalte.isEmpty())
        k.setze(kostenSpalte.toInt(), ZWEI);
    k.setze(24, kodiereUm(alt[14], {{"0", "0"}, {"4", "0"}, {"1", "1"}, {"2", "2"}, {"5", "3"}, {"3", "4"}},
                          FEHLER));
    k.setze(25, NULL_);
    k.setze(27, alt[30]);
    k.setze(30, alt[25]);
    k.setze(32, alt[36]);
    k.setze(34, alt[46]);
    k.setze(44, alt[60]);
    k.setze(45, alt[61]);
    for (int i = 0; i < 6; ++i)
        k.setze(46 + i, alt[63 + 2 * i]);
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
    k.setze(64, 153, NULL_);
    // Measures: old yes/no columns that carry over one by one, and two that need a pair.
    static constexpr std::array<std::pair<int, int>, 8> massnahmen{
        {{94, 93}, {97, 84}, {98, 87}, {101, 92}, {111, 112}, {114, 103}, {115, 106}, {118, 111}}};
    for (const auto &[neu, altSpalte] : massnahmen)
        if (istZwei(alt[altSpalte]))
            k.setze(neu, ZWEI);
    if (istZwei(alt[112]) && istZwei(alt[87]))
        k.setze(95, ZWEI);
    if (istZwei(alt[106]) && istZwei(alt[93]))
        k.setze(112, ZWEI);
    QStringView kontakte = alt[160];
    while (kontakte.startsWith(u' '))
        kontakte = kontakte.mid(1);
    while (kontakte.endsWith(u' '))
        kontakte.chop(1);
    k.setze(154, kontakte == u"0" ? QStringView() : kontakte);
    k.setze(155, kodiereUm(alt[161],
                           {{"0", "0"}, {"1", "1"}, {"2", "7"}, {"6", "4"}, {"7", "5"}, {"8", "6"},
                            {"9", "8"}, {"10", "0"}},
                           FEHLER));
    k.setze(156, alt[161] == u"8" ? ZWEI : NULL_);
    k.setze(157, 180, NULL_);
    k.setze(181, kodiereUm(alt[162], {{"0", "0"}, {"1", "0"}, {"2", "1"}, {"3", "2"}, {"4", "3"}, {"5", "4"}},
                           FEHLER));
    return k.text();
}

QString konvertiereDiagnoseZeile(const QString &altZeile, std::optional<QString> *semikolon)
{
    static constexpr std::array<int, 20> gruppenSpalte{19,  25,  32,  39,  46,  53,  59,
                                                       65,  71,  77,  83,  89,  95,  101,
                                                       107, 113, 119, 125, 131, 137};
    const AlteZeile alt(altZeile);
    NeueZeile d(KDS_DIAG_SPALTEN, semikolon);
    for (int s = 1; s <= 3; ++s)
        d.setze(s, alt[s]);
    for (int g = 1; g <= 20; ++g) {
        const int a = gruppenSpalte[g - 1];
        d.setze(6 * g - 2, alt[a]);
        d.setze(6 * g - 1, 6 * g, NULL_);
        d.setze(6 * g + 1, alt[a + 2]);
        d.setze(6 * g + 2, 6 * g + 3, NULL_);
    }
    d.setze(124, 138, NULL_);
    d.setze(127, alt[147]);
    d.setze(131, alt[153]);
    d.setze(135, alt[159]);
    d.setze(140, 156, NULL_);
    d.setze(157, alt[142]);
    d.setze(158, NULL_);
    const QStringView hd = alt[4];
    const bool ohneGruppe = hd == u"553" || hd == u"554" || hd == u"555" || hd == u"556" || hd == u"558";
    d.setze(159, ohneGruppe ? QStringView(NULL_) : hd);
    d.setze(161, NULL_);
    d.setze(162, alt[204]);
    d.setze(163, alt[205]);
    d.setze(166, alt[208]);
    d.setze(167, alt[209]);
    for (int i = 0; i < 4; ++i)
        d.setze(170 + i, alt[212 + i]);
    d.setze(174, 177, NULL_);
    return d.text();
}

namespace {
QString konvertiereDatei(const QString &quelle, const QString &ziel,
                         QString (*konvertiere)(const QString &, std::optional<QString> *),
                         const Zeilenherkunft *herkunft)
{
    Zeilenausgabe aus(ziel);
    if (aus.fehler() != Dateiergebnis::Ok)
        return schrittFehlerText(SCHRITT3_NAME, aus.fehler(), ziel);
    qint64 nr = 0;
    std::optional<QString> semikolon;
    const Dateiergebnis gelesen = leseZeilen(quelle, [&](const QString &zeile) {
        if (zeile.isEmpty())
            return true;
        ++nr;
        aus.schreibe(konvertiere(zeile, &semikolon));
        return !semikolon && aus.fehler() == Dateiergebnis::Ok;
    });
    const Dateiergebnis geschrieben = aus.schliesse();
    if (semikolon)
        return schrittFehlerText(SCHRITT3_NAME, zeilenFehler(herkunft, quelle, nr,
                                                             wertFehler(*semikolon, QStringLiteral("enthält ein Semikolon."))));
    if (gelesen != Dateiergebnis::Ok)
        return schrittFehlerText(SCHRITT3_NAME, gelesen, quelle);
    if (geschrieben != Dateiergebnis::Ok)
        return schrittFehlerText(SCHRITT3_NAME, geschrieben, ziel);
    return {};
}
} // namespace

QString altKDSzuKDS(const QString &pfadAKDSKern, const QString &pfadAKDSDiagnose,
                    const QString &pfadKDSKern, const QString &pfadKDSDiagnose, const Zeilenherkunft *herkunft)
{
    QString fehler = konvertiereDatei(pfadAKDSKern, pfadKDSKern, konvertiereKernZeile, herkunft);
    if (fehler.isEmpty())
        fehler = konvertiereDatei(pfadAKDSDiagnose, pfadKDSDiagnose, konvertiereDiagnoseZeile, herkunft);
    return fehler;
}
