#include "Exportlauf.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>
#include <cstring>
#include <cstdio>
#include <string>
#include <fcntl.h>
#include <unistd.h>

#include "KDSZeilen.h"
#include "core/Win1252.h"
#include "core/Zeichen.h"
#include "core/moFelder.h"

bool benenneUm(const QString &von, const QString &nach)
{
    return std::rename(QFile::encodeName(von).constData(), QFile::encodeName(nach).constData()) == 0;
}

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
// Staged files beside their targets carry names of our own.
QString neuerName(const QString &ziel) { return ziel + QStringLiteral(".pelnodra-neu"); }
QString alterName(const QString &ziel) { return ziel + QStringLiteral(".pelnodra-alt"); }

bool synchronisiereOrdner(const QString &pfad)
{
    const int fd = ::open(QFile::encodeName(QFileInfo(pfad).absolutePath()).constData(),
                          O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// A new file written in blocks, flushed to the disk before it may replace its target.
class NeueDatei {
public:
    explicit NeueDatei(const QString &pfad) : m_datei(pfad) { m_puffer.reserve(BLOCK + 4096); }
    ~NeueDatei()
    {
        if (m_datei.isOpen())
            m_datei.close();
        if (!m_fertig)
            QFile::remove(m_datei.fileName());
    }
    bool oeffne() { return m_datei.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered); }
    void schreibe(const QString &zeile)
    {
        // Characters below 0x80 and from 0xA0 to 0xFF are their own byte in Windows-1252;
        // a line with any other goes through the table.
        const size_t alt = m_puffer.size();
        m_puffer.resize(alt + size_t(zeile.size()));
        char *ziel = m_puffer.data() + alt;
        for (const QChar c : zeile) {
            const char16_t u = c.unicode();
            if (u >= 0x100 || (u >= 0x80 && u < 0xA0)) {
                m_puffer.resize(alt);
                const auto bytes = win1252::kodiere(zeile);
                if (!bytes) {
                    m_ergebnis = Dateiergebnis::NichtKodierbar;
                    return;
                }
                m_puffer.append(bytes->constData(), size_t(bytes->size()));
                break;
            }
            *ziel++ = char(u);
        }
        m_puffer += "\r\n";
        if (m_puffer.size() >= size_t(BLOCK))
            leere();
    }
    Dateiergebnis schliesse()
    {
        leere();
        if (m_ergebnis == Dateiergebnis::Ok && ::fsync(m_datei.handle()) != 0)
            m_ergebnis = Dateiergebnis::NichtSchreibbar;
        m_datei.close();
        return m_ergebnis;
    }
    // From now on the file is the caller's.
    void behalte() { m_fertig = true; }
    QString pfad() const { return m_datei.fileName(); }

private:
    static constexpr qsizetype BLOCK = 1 << 20;
    void leere()
    {
        if (m_ergebnis == Dateiergebnis::Ok
            && m_datei.write(m_puffer.data(), qint64(m_puffer.size())) != qint64(m_puffer.size()))
            m_ergebnis = Dateiergebnis::NichtSchreibbar;
        m_puffer.clear();
    }
    QFile m_datei;
    std::string m_puffer;
    Dateiergebnis m_ergebnis = Dateiergebnis::Ok;
    bool m_fertig = false;
};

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
    void exportiereKlient(const QByteArray &kernRoh, qint32 kernID, NeueDatei &kern, NeueDatei &diag);

    const Exportauftrag &m_a;
    Exportergebnis m_erg;
    Exportmeldungen m_meldungen;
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
        return leseZeilenRoh(m_a.pfadDiagDat, [](QByteArrayView) { return false; });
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

void Lauf::exportiereKlient(const QByteArray &kernRoh, qint32 kernID, NeueDatei &kern, NeueDatei &diag)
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
        kern.schreibe(zeilen.kern);
        diag.schreibe(zeilen.diag);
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

    NeueDatei kern(neuerName(m_a.pfadKern)), diag(neuerName(m_a.pfadDiag));
    if (!kern.oeffne()) {
        fehler(Dateiergebnis::NichtSchreibbar, m_a.pfadKern);
        return m_erg;
    }
    if (!diag.oeffne()) {
        fehler(Dateiergebnis::NichtSchreibbar, m_a.pfadDiag);
        return m_erg;
    }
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
        exportiereKlient(roh, *kernID, kern, diag);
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

    if (fehler(kern.schliesse(), m_a.pfadKern) || fehler(diag.schliesse(), m_a.pfadDiag))
        return m_erg;
    kern.behalte();
    diag.behalte();
    fehler(ersetzeDateien({m_a.pfadKern, m_a.pfadDiag}, {kern.pfad(), diag.pfad()}, m_a.umbenennen,
                          m_erg.fehlerPfad),
           m_erg.fehlerPfad);
    return m_erg;
}
} // namespace

Exportergebnis erstelleExport(const Exportauftrag &auftrag)
{
    return Lauf(auftrag).fuehreAus();
}

Dateiergebnis ersetzeDateien(const QStringList &ziele, const QStringList &neu,
                             const Umbenennung &umbenennen, QString &fehlerPfad)
{
    QStringList beiseite;   // old targets moved to their staged names
    QStringList eingesetzt; // new files already in place
    const auto zurueck = [&](const QString &ziel) {
        for (const QString &z : eingesetzt)
            QFile::remove(z);
        for (const QString &z : beiseite)
            umbenennen(alterName(z), z);
        for (const QString &n : neu)
            QFile::remove(n);
        fehlerPfad = ziel;
        return Dateiergebnis::NichtSchreibbar;
    };
    for (const QString &ziel : ziele) {
        if (QFileInfo::exists(alterName(ziel)) && !QFile::remove(alterName(ziel)))
            return zurueck(alterName(ziel));
        if (!QFileInfo::exists(ziel))
            continue;
        if (!umbenennen(ziel, alterName(ziel)))
            return zurueck(ziel);
        beiseite.append(ziel);
    }
    for (qsizetype i = 0; i < ziele.size(); ++i) {
        if (!umbenennen(neu[i], ziele[i]))
            return zurueck(ziele[i]);
        eingesetzt.append(ziele[i]);
    }
    for (const QString &z : beiseite)
        QFile::remove(alterName(z));
    if (!ziele.isEmpty())
        synchronisiereOrdner(ziele.first());
    return Dateiergebnis::Ok;
}
