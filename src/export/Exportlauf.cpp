#include "Exportlauf.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "Exportordner.h"
#include "KDSZeilen.h"
#include "core/Win1252.h"
#include "core/Zeichen.h"
#include "core/moFelder.h"

namespace {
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
// A line encoded for the pair. Characters below 0x80 and from 0xA0 to 0xFF are their own
// byte in Windows-1252; a line with any other goes through the table.
bool kodiere(const QString &zeile, QByteArray &bytes)
{
    bytes.resize(zeile.size());
    char *ziel = bytes.data();
    for (const QChar c : zeile) {
        const char16_t u = c.unicode();
        if (u >= 0x100 || (u >= 0x80 && u < 0xA0)) {
            const auto kodiert = win1252::kodiere(zeile);
            if (!kodiert)
                return false;
            bytes = *kodiert;
            return true;
        }
        *ziel++ = char(u);
    }
    return true;
}

struct Betreuung {
    int folge = 0;               // line of betrDat.txt
    QString kernText, betrText;  // key fields as stored
    std::optional<qint32> betrID;
    QByteArray zeile;            // the raw line of an episode that runs in the year
    QString datumsfehler;        // set instead when its dates cannot be read
};

quint64 schluessel(qint32 kern, qint32 betr) { return (quint64(quint32(kern)) << 32) | quint32(betr); }

// The first n fields of a raw line; missing fields are empty.
template <int n> std::array<QByteArrayView, n> rohFelder(QByteArrayView zeile)
{
    std::array<QByteArrayView, n> felder;
    qsizetype anfang = 0;
    for (int i = 0; i < n && anfang <= zeile.size(); ++i) {
        const void *p = memchr(zeile.data() + anfang, char(0xB7), size_t(zeile.size() - anfang));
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
        qint32 wert = 0;
        for (char c : feld)
            wert = wert * 10 + (c - '0');
        return wert;
    }
    return ::leseSchluessel(win1252::dekodiere(feld));
}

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
        m_erg.ergebnis = e;
        m_erg.fehlerPfad = pfad;
        return true;
    }
    Dateiergebnis indiziereBetreuungen();
    Dateiergebnis indiziereDiagnosen();
    void exportiereKlient(const QByteArray &kernRoh, qint32 kernID, Exportpaar &paar);

    const Exportauftrag &m_a;
    Exportergebnis m_erg;
    Exportmeldungen m_meldungen;
    QString m_unkodierbar; // the first file a line could not be encoded for
    QByteArray m_zeile;
    QHash<qint32, QList<Betreuung>> m_betreuungen; // by client id
    QList<Betreuung> m_ohneKlientSchluessel;
    QHash<quint64, QByteArray> m_diagnosen;        // the first line of each needed key
};

Dateiergebnis Lauf::indiziereBetreuungen()
{
    int folge = 0;
    return leseZeilenRoh(m_a.pfadBetrDat, [&](QByteArrayView roh) {
        const auto f = rohFelder<4>(roh);
        Betreuung b;
        b.folge = folge++;
        if (!leseDatum(latin1(f[2])))
            b.datumsfehler = QStringLiteral("K4 \"%1\"").arg(win1252::dekodiere(f[2]));
        else if (!istOffen(latin1(f[3])) && !leseDatum(latin1(f[3])))
            b.datumsfehler = QStringLiteral("K5 \"%1\"").arg(win1252::dekodiere(f[3]));
        else if (istImJahr(latin1(f[2]), latin1(f[3]), m_a.jahr))
            b.zeile = roh.toByteArray();
        else
            return true;
        b.kernText = win1252::dekodiere(f[0]);
        b.betrText = win1252::dekodiere(f[1]);
        b.betrID = leseSchluessel(f[1]);
        if (const auto kern = leseSchluessel(f[0]))
            m_betreuungen[*kern].append(b);
        else
            m_ohneKlientSchluessel.append(b);
        return true;
    });
}

Dateiergebnis Lauf::indiziereDiagnosen()
{
    QSet<quint64> gesucht;
    for (auto it = m_betreuungen.cbegin(); it != m_betreuungen.cend(); ++it)
        for (const Betreuung &b : it.value())
            if (b.datumsfehler.isEmpty() && b.betrID)
                gesucht.insert(schluessel(it.key(), *b.betrID));
    if (gesucht.isEmpty()) // nothing to look up, but a missing file is still an error
        return QFile(m_a.pfadDiagDat).open(QIODevice::ReadOnly) ? Dateiergebnis::Ok : Dateiergebnis::NichtLesbar;
    return leseZeilenRoh(m_a.pfadDiagDat, [&](QByteArrayView roh) {
        const auto f = rohFelder<2>(roh);
        const auto kern = leseSchluessel(f[0]);
        const auto betr = kern ? leseSchluessel(f[1]) : std::nullopt;
        if (kern && betr) {
            const quint64 s = schluessel(*kern, *betr);
            if (gesucht.remove(s))
                m_diagnosen.insert(s, roh.toByteArray());
        }
        return !gesucht.isEmpty();
    });
}

void Lauf::exportiereKlient(const QByteArray &kernRoh, qint32 kernID, Exportpaar &paar)
{
    const auto it = m_betreuungen.constFind(kernID);
    if (it == m_betreuungen.cend())
        return;
    const QString kernZeile = win1252::dekodiere(kernRoh);
    for (const Betreuung &b : it.value()) {
        if (!b.datumsfehler.isEmpty()) {
            m_meldungen.melde(QStringLiteral("Nicht exportiert, Datum nicht lesbar: Klient %1, Betreuung %2, %3")
                                  .arg(b.kernText, b.betrText, b.datumsfehler));
            continue;
        }
        const auto d = b.betrID ? m_diagnosen.constFind(schluessel(kernID, *b.betrID)) : m_diagnosen.cend();
        if (d == m_diagnosen.cend()) {
            m_meldungen.melde(QStringLiteral("Fehler im Export: zu %1-%2 wurde kein diagDS gefunden")
                                  .arg(QString::number(kernID),
                                       b.betrID ? QString::number(*b.betrID) : b.betrText));
            continue;
        }
        const KDSZeilenpaar zeilen = erstelleKDSZeilen(kernZeile, win1252::dekodiere(b.zeile),
                                                       win1252::dekodiere(d.value()), m_a.tsnr, m_meldungen);
        if (!kodiere(zeilen.kern, m_zeile) && m_unkodierbar.isEmpty())
            m_unkodierbar = m_a.pfadKern;
        paar.schreibeKern(m_zeile);
        if (!kodiere(zeilen.diag, m_zeile) && m_unkodierbar.isEmpty())
            m_unkodierbar = m_a.pfadDiag;
        paar.schreibeDiag(m_zeile);
        ++m_erg.anzahlExportiert;
    }
}

Exportergebnis Lauf::fuehreAus()
{
    QList<QByteArray> klienten;
    if (fehler(leseZeilenRoh(m_a.pfadKernDat, [&](QByteArrayView roh) {
                   klienten.append(roh.toByteArray());
                   return true;
               }),
               m_a.pfadKernDat))
        return m_erg;
    m_erg.anzahlKlienten = int(klienten.size());
    if (m_a.fortschritt)
        m_a.fortschritt(0, m_erg.anzahlKlienten);
    if (fehler(indiziereBetreuungen(), m_a.pfadBetrDat) || fehler(indiziereDiagnosen(), m_a.pfadDiagDat))
        return m_erg;

    Exportpaar paar(m_a.pfadKern, m_a.pfadDiag);
    if (const Dateiergebnis e = paar.oeffne(); fehler(e, paar.fehlerPfad()))
        return m_erg;
    QSet<qint32> gesehen;
    for (int n = 1; n <= klienten.size(); ++n) {
        if (m_a.fortschritt)
            m_a.fortschritt(n, m_erg.anzahlKlienten);
        const QByteArray &roh = klienten[n - 1];
        const auto kernID = leseSchluessel(rohFelder<2>(roh)[1]);
        if (!kernID)
            continue;
        if (gesehen.contains(*kernID)) {
            m_meldungen.melde(QStringLiteral("Klient mehrfach in kernDat.txt, Zeile %1 übergangen: Klient %2")
                                  .arg(n).arg(*kernID));
            continue;
        }
        gesehen.insert(*kernID);
        exportiereKlient(roh, *kernID, paar);
    }
    // Episodes whose client has no line, in betrDat.txt order.
    QList<Betreuung> ohneKlient = m_ohneKlientSchluessel;
    for (auto it = m_betreuungen.cbegin(); it != m_betreuungen.cend(); ++it)
        if (!gesehen.contains(it.key()))
            ohneKlient += it.value();
    std::sort(ohneKlient.begin(), ohneKlient.end(),
              [](const Betreuung &a, const Betreuung &b) { return a.folge < b.folge; });
    for (const Betreuung &b : ohneKlient)
        m_meldungen.melde(QStringLiteral("Nicht exportiert, Klient fehlt in kernDat.txt: Klient %1, Betreuung %2")
                              .arg(b.kernText, b.betrText));
    m_erg.meldungen = m_meldungen.zeilen();

    if (!m_unkodierbar.isEmpty())
        fehler(Dateiergebnis::NichtKodierbar, m_unkodierbar);
    else if (const Dateiergebnis e = paar.uebernimm(); e != Dateiergebnis::Ok)
        fehler(e, paar.fehlerPfad());
    return m_erg;
}
} // namespace

Exportergebnis erstelleExport(const Exportauftrag &auftrag)
{
    return Lauf(auftrag).fuehreAus();
}

