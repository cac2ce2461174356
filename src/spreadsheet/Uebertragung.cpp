#include "Uebertragung.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <exception>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <optional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Arbeitsmappe.h"
#include "Testwurf.h"
#include "core/BetrDatFelder.h"
#include "core/DiagDatFelder.h"
#include "core/Faden.h"
#include "core/Rohfeld.h"
#include "core/Zeichen.h"
#include "core/moFelder.h"
#include "core/moMain.h"

namespace {
constexpr int KOPFSPALTEN = 255;
constexpr int DIAG_TEXT_ERSTE = DIAG_ANDERE_ERSTES + DIAG_SCHEIBE_VERSATZ; // 235
constexpr int DIAG_TEXT_LETZTE = DIAG_TEXT_ERSTE + ANZ_ANDERE_DIAGNOSEN - 1; // 246
constexpr int AUSWERTUNG_BETR_VERSATZ = 15; // episode field i stands in column i + 15

enum class Datenblatt { Kern, Betr, Diag };

// Field nr (from 1) of a split line; empty beyond its last field.
QByteArrayView feld(const std::vector<QByteArrayView> &felder, int nr)
{
    return size_t(nr) <= felder.size() ? felder[size_t(nr - 1)] : QByteArrayView();
}

// Keys compare as numbers, as the record store compares them: "007" finds 7. A key that is
// no number compares as its text. Fields never hold the separator, so keys can be joined
// by it.
QByteArray schluessel(QByteArrayView feld)
{
    if (const std::optional<qint32> zahl = leseSchluessel(QString::fromLatin1(feld)))
        return QByteArray::number(*zahl);
    return feld.toByteArray();
}

// Lines by their key of one or two fields, the first line of a key kept. Keys of numbers
// alone, the usual ones, go into a table of their own that takes little memory.
class Zeilenindex {
public:
    explicit Zeilenindex(bool zweiteilig) : m_zweiteilig(zweiteilig) {}
    void fuegeHinzu(QByteArrayView a, QByteArrayView b, QByteArrayView zeile)
    {
        if (const auto z = zahl(a, b)) {
            if (!m_zahlen.contains(*z))
                m_zahlen.insert(*z, zeile);
        } else {
            const QByteArray t = text(a, b);
            if (!m_texte.contains(t))
                m_texte.insert(t, zeile);
        }
    }
    std::optional<QByteArrayView> finde(QByteArrayView a, QByteArrayView b) const
    {
        if (const auto z = zahl(a, b)) {
            const auto i = m_zahlen.constFind(*z);
            return i == m_zahlen.cend() ? std::nullopt : std::optional(*i);
        }
        const auto i = m_texte.constFind(text(a, b));
        return i == m_texte.cend() ? std::nullopt : std::optional(*i);
    }

private:
    std::optional<quint64> zahl(QByteArrayView a, QByteArrayView b) const
    {
        const std::optional<qint32> na = leseSchluessel(QString::fromLatin1(a));
        if (!na)
            return std::nullopt;
        if (!m_zweiteilig)
            return quint64(quint32(*na));
        const std::optional<qint32> nb = leseSchluessel(QString::fromLatin1(b));
        if (!nb)
            return std::nullopt;
        return quint64(quint32(*na)) << 32 | quint32(*nb);
    }
    QByteArray text(QByteArrayView a, QByteArrayView b) const
    {
        return m_zweiteilig ? schluessel(a) + TRENN_BYTE + schluessel(b) : schluessel(a);
    }
    bool m_zweiteilig;
    QHash<quint64, QByteArrayView> m_zahlen;
    QHash<QByteArray, QByteArrayView> m_texte;
};

// Field nr (from 1) of a line without splitting the rest of it; empty beyond its last field.
QByteArrayView feldVon(QByteArrayView zeile, int nr) { return rohFeld(zeile, nr).value_or(QByteArrayView()); }

// Rows made on a thread of their own, a batch ahead of the writer: splitting and decoding a
// row costs about as much as writing it. The rows are handed over by swapping, so each keeps
// its buffers. jeZeile(nr) runs on the writer's thread as row nr (from 0) is handed over.
// A batch belongs to the maker until it is full, then to the writer until the writer gives it
// back; each side touches it only while it is its own. What the maker throws reaches the
// writer, who throws it in turn where it would have taken the next row.
class Zeilenvorrat {
public:
    static Zeilenfabrik fabrik(Zeilenfabrik innen, std::function<void(qsizetype)> jeZeile = {})
    {
        return [innen = std::move(innen), jeZeile = std::move(jeZeile)]() -> Zeilenquelle {
            auto vorrat = std::make_shared<Zeilenvorrat>(innen());
            vorrat->m_faden = starteFaden([v = vorrat.get()] { v->mache(); });
            // Without a thread the writer makes the rows itself, the same ones.
            Zeilenquelle quelle = vorrat->m_faden.joinable()
                                      ? Zeilenquelle([vorrat](Zeile &z) { return vorrat->naechste(z); })
                                      : vorrat->m_innen;
            if (!jeZeile)
                return quelle;
            return [quelle, jeZeile, nr = qsizetype(0)](Zeile &z) mutable {
                if (!quelle(z))
                    return false;
                jeZeile(nr++);
                return true;
            };
        };
    }
    explicit Zeilenvorrat(Zeilenquelle innen)
        : m_innen(std::move(innen)), m_wurf(mappentest::nimmWurf(mappentest::Stelle::Zeilenbau))
    {
        for (auto &s : m_stapel)
            s.zeilen.resize(STAPEL);
    }
    ~Zeilenvorrat()
    {
        {
            std::lock_guard sperre(m_sperre);
            m_halt = true;
        }
        m_wechsel.notify_all();
        if (m_faden.joinable())
            m_faden.join();
    }

private:
    static constexpr int STAPEL = 256;
    struct Stapel {
        std::vector<Zeile> zeilen;
        int anzahl = 0;
        bool voll = false; // set by the maker: the writer's until the writer clears it
        bool letzter = false;
    };
    void mache()
    {
        try {
            std::int64_t nr = 0;
            for (int b = 0;; b ^= 1) {
                Stapel &s = m_stapel[b];
                {
                    std::unique_lock sperre(m_sperre);
                    m_wechsel.wait(sperre, [&] { return m_halt || !s.voll; });
                    if (m_halt)
                        return;
                }
                int n = 0;
                bool ende = false;
                for (; n < STAPEL; ++n, ++nr) {
                    m_wurf.pruefe(nr);
                    s.zeilen[size_t(n)].leere();
                    if (!m_innen(s.zeilen[size_t(n)])) {
                        ende = true;
                        break;
                    }
                }
                {
                    std::lock_guard sperre(m_sperre);
                    s.anzahl = n;
                    s.letzter = ende;
                    s.voll = true;
                }
                m_wechsel.notify_all();
                if (ende)
                    return;
            }
        } catch (...) {
            // No batch is touched: the writer may be reading the other one.
            {
                std::lock_guard sperre(m_sperre);
                m_fehler = std::current_exception();
            }
            m_wechsel.notify_all();
        }
    }
    bool naechste(Zeile &z)
    {
        for (;;) {
            if (!m_hat) {
                std::unique_lock sperre(m_sperre);
                Stapel &s = m_stapel[m_lesen];
                m_wechsel.wait(sperre, [&] { return s.voll || m_fehler; });
                if (!s.voll)
                    std::rethrow_exception(m_fehler);
                m_hat = true;
                m_pos = 0;
                m_anzahl = s.anzahl;
                m_letzter = s.letzter;
            }
            if (m_pos < m_anzahl) {
                std::swap(z, m_stapel[m_lesen].zeilen[size_t(m_pos++)]);
                if (m_wurf.haltBei >= 0)
                    halteFuerTest();
                return true;
            }
            {
                std::lock_guard sperre(m_sperre);
                if (m_fehler)
                    std::rethrow_exception(m_fehler);
                if (m_letzter)
                    return false;
                m_stapel[m_lesen].voll = false;
            }
            m_wechsel.notify_all();
            m_hat = false;
            m_genommen += m_anzahl;
            m_lesen ^= 1;
        }
    }
    // Tests: at the row chosen, the writer waits until the maker has failed.
    void halteFuerTest()
    {
        if (m_genommen + m_pos - 1 != m_wurf.haltBei)
            return;
        std::unique_lock sperre(m_sperre);
        m_wechsel.wait(sperre, [&] { return bool(m_fehler); });
    }

    Zeilenquelle m_innen;
    mappentest::Wurf m_wurf;
    Stapel m_stapel[2];
    std::mutex m_sperre;
    std::condition_variable m_wechsel;
    bool m_halt = false;
    std::exception_ptr m_fehler;
    // The writer's own: its batch, as it was when taken.
    int m_lesen = 0;
    int m_pos = 0;
    int m_anzahl = 0;
    bool m_letzter = false;
    bool m_hat = false;
    std::int64_t m_genommen = 0; // rows of the batches before
    std::jthread m_faden;
};

// The widths of the fields of record lines, measured on threads beside the writer, each a
// piece of whole lines; lines that begin before mitZusatzBis gain zusatz characters in the
// columns zusatzVon to zusatzBis. The pieces no thread took are measured by ergebnis().
class Breitenmesser {
public:
    Breitenmesser(const QByteArray &daten, qsizetype mitZusatzBis = 0, int zusatzVon = 0, int zusatzBis = -1)
        : m_zusatzVon(zusatzVon), m_zusatzBis(zusatzBis)
    {
        const int n = std::clamp(int(std::thread::hardware_concurrency()) / 2, 1, 4);
        std::vector<qsizetype> grenzen{0};
        for (int i = 1; i < n; ++i) {
            const qsizetype nl = daten.indexOf('\n', std::max(grenzen.back(), daten.size() * i / n));
            if (nl < 0)
                break;
            grenzen.push_back(nl + 1);
        }
        grenzen.push_back(daten.size());
        if (mitZusatzBis > 0 && mitZusatzBis < daten.size()) {
            grenzen.push_back(mitZusatzBis);
            std::sort(grenzen.begin(), grenzen.end());
        }
        for (size_t i = 0; i + 1 < grenzen.size(); ++i)
            if (grenzen[i + 1] > grenzen[i]) {
                Teil &t = m_teile.emplace_back();
                t.nr = int(m_teile.size()) - 1;
                t.daten = QByteArray::fromRawData(daten.constData() + grenzen[i], grenzen[i + 1] - grenzen[i]);
                t.mitZusatz = grenzen[i] < mitZusatzBis;
            }
        for (Teil &t : m_teile)
            t.faden = starteFaden([this, &t] {
                // What the measuring throws is thrown again to the caller of ergebnis().
                try {
                    miss(t);
                } catch (...) {
                    t.fehler = std::current_exception();
                }
            });
    }
    Breitenmesser(const Breitenmesser &) = delete;
    Breitenmesser &operator=(const Breitenmesser &) = delete;
    void ergebnis(std::vector<int> &breiten)
    {
        for (Teil &t : m_teile) {
            if (t.faden.joinable())
                t.faden.join();
            else
                miss(t);
            if (t.fehler)
                std::rethrow_exception(t.fehler);
            if (breiten.size() < t.breiten.size())
                breiten.resize(t.breiten.size());
            for (size_t c = 0; c < t.breiten.size(); ++c)
                breiten[c] = std::max(breiten[c], t.breiten[c]);
        }
    }

private:
    struct Teil {
        int nr = 0;
        QByteArray daten;
        bool mitZusatz = false;
        std::vector<int> breiten;
        std::exception_ptr fehler;
        std::jthread faden;
    };
    void miss(Teil &t) const
    {
        m_wurf.pruefe(t.nr);
        if (!t.mitZusatz) {
            messeFeldbreiten(t.daten, t.breiten);
            return;
        }
        messeFeldbreiten(t.daten, t.breiten, [this](size_t, int spalte) {
            return spalte >= m_zusatzVon && spalte <= m_zusatzBis ? 1 : 0;
        });
    }
    int m_zusatzVon, m_zusatzBis;
    mappentest::Wurf m_wurf = mappentest::nimmWurf(mappentest::Stelle::Breitenmessung);
    std::deque<Teil> m_teile; // a thread keeps its piece's address
};

class Uebertragung {
public:
    Uebertragung(const Statusanzeige &status) : m_status(status) {}
    bool schreibeDatenblatt(Arbeitsmappe &mappe, Datenblatt art, const QByteArray &daten,
                            const Kopfzeilen &kopf);
    bool erstelleAuswertung(Arbeitsmappe &mappe, const QByteArray &kern, const QByteArray &betr,
                            const QByteArray &diag, const QString &betrNamen);
    // While the workbook's next step runs long, the status shows text with how far it is,
    // anew at least every quarter of a second.
    void zeigeAnteil(Arbeitsmappe &mappe, const QString &text);
    // Starts measuring the widths of the large sheets, beside the sheets written before them.
    void beginneMessungen(const QByteArray &betr, const QByteArray &diag);

private:
    const Statusanzeige &m_status;
    std::unique_ptr<Breitenmesser> m_betrBreiten, m_diagBreiten;
};

// Where the first line without a client id begins (an empty one, or one that begins with
// the separator); the end when there is none.
qsizetype anfangOhneId(const QByteArray &daten)
{
    qsizetype anfang = 0;
    while (anfang < daten.size()) {
        const char c = daten[anfang];
        if (c == TRENN_BYTE || c == '\n' || (c == '\r' && (anfang + 1 == daten.size() || daten[anfang + 1] == '\n')))
            return anfang;
        const qsizetype nl = daten.indexOf('\n', anfang);
        if (nl < 0)
            break;
        anfang = nl + 1;
    }
    return daten.size();
}

void Uebertragung::beginneMessungen(const QByteArray &betr, const QByteArray &diag)
{
    m_betrBreiten = std::make_unique<Breitenmesser>(betr);
    // The letter of the further diagnoses counts in the widths, in the rows that get it.
    m_diagBreiten = std::make_unique<Breitenmesser>(diag, anfangOhneId(diag), DIAG_TEXT_ERSTE, DIAG_TEXT_ERSTE + 7);
}

void Uebertragung::zeigeAnteil(Arbeitsmappe &mappe, const QString &text)
{
    if (text.isEmpty()) {
        mappe.setzeFortschritt(nullptr);
        return;
    }
    auto seit = std::make_shared<QElapsedTimer>();
    seit->start();
    mappe.setzeFortschritt([this, text, seit](int prozent) {
        if (seit->elapsed() >= 200) {
            m_status.setzeStatus(text + QLatin1Char(' ') + QString::number(prozent) + QStringLiteral(" %"), true);
            seit->start();
        }
    });
}

bool Uebertragung::schreibeDatenblatt(Arbeitsmappe &mappe, Datenblatt art, const QByteArray &daten,
                                      const Kopfzeilen &kopf)
{
    static const char *const namen[] = {"KernDat", "BetrDat", "DiagDat"};
    const QString name = QLatin1String(namen[int(art)]);
    m_status.zeigeStatus(QStringLiteral("schreibe ") + name, art == Datenblatt::Kern);
    zeigeAnteil(mappe, QStringLiteral("schreibe ") + name);
    Arbeitsblatt *blatt = mappe.blatt(name);
    // A file whose first line is empty gives an empty sheet.
    if (daten.isEmpty() || daten.front() == '\n' || daten.startsWith("\r\n") || daten == "\r")
        return blatt->schreibe();
    for (int r = 1; r <= 3; ++r)
        if (!kopf[size_t(r - 1)].isEmpty())
            for (int c = 1; c <= KOPFSPALTEN; ++c)
                blatt->setzeZelle(r, c, getFeld(kopf[size_t(r - 1)], c));
    const qsizetype anzahl = daten.count('\n') + (daten.endsWith('\n') ? 0 : 1);
    Zeilenfabrik import = textImport(daten);
    switch (art) {
    case Datenblatt::Kern:
        blatt->setzeZeilen(4, Zeilenvorrat::fabrik(import), anzahl);
        blatt->loescheSpalte(KernFeld::memoK);
        blatt->loescheSpalte(1);
        blatt->passeSpaltenbreitenAn();
        blatt->setzeBreitenmessung([daten](std::vector<int> &b) { messeFeldbreiten(daten, b); });
        blatt->setzeFett(3);
        break;
    case Datenblatt::Betr:
        blatt->setzeZeilen(4, Zeilenvorrat::fabrik(import), anzahl);
        blatt->loescheSpalte(anzFelderBetr);
        blatt->passeSpaltenbreitenAn();
        blatt->setzeBreitenmessung([m = m_betrBreiten.get()](std::vector<int> &b) { m->ergebnis(b); });
        blatt->setzeFett(3);
        break;
    case Datenblatt::Diag: {
        blatt->setzeTextspalten(DIAG_TEXT_ERSTE, DIAG_TEXT_LETZTE);
        // The further diagnoses are stored without their letter: F for the psychiatric and
        // G for the neurological ones, up to the first row without a client id.
        blatt->setzeZeilen(4, Zeilenvorrat::fabrik([import]() -> Zeilenquelle {
            return [quelle = import(), weiter = true, code = std::string()](Zeile &z) mutable {
                if (!quelle(z))
                    return false;
                weiter = weiter && !z.text(1).empty();
                if (weiter)
                    for (int c = DIAG_TEXT_ERSTE; c < DIAG_TEXT_ERSTE + 8 && c <= z.anzahl(); ++c)
                        if (!z.text(c).empty()) {
                            code.assign(1, c < DIAG_TEXT_ERSTE + 4 ? 'F' : 'G');
                            code += z.text(c);
                            z.setze(c, code);
                        }
                return true;
            };
        }), anzahl);
        blatt->passeSpaltenbreitenAn();
        blatt->setzeBreitenmessung([m = m_diagBreiten.get()](std::vector<int> &b) { m->ergebnis(b); });
        blatt->setzeFett(3);
        const int n = zaehleFelder(kopf[2]);
        blatt->loescheSpalte(n);
        for (int c = n; c >= 1; --c)
            if (getFeld(kopf[2], c) == QLatin1String("VOID"))
                blatt->loescheSpalte(c);
        break;
    }
    }
    return blatt->schreibe();
}

bool Uebertragung::erstelleAuswertung(Arbeitsmappe &mappe, const QByteArray &kern,
                                      const QByteArray &betr, const QByteArray &diag,
                                      const QString &betrNamen)
{
    Arbeitsblatt *blatt = mappe.blatt(QStringLiteral("Auswertung"));
    // The row count shows how far it is.
    zeigeAnteil(mappe, QString());
    blatt->setzeZelle(1, 1, QStringLiteral("fallnr"));
    blatt->setzeZelle(1, 2, QStringLiteral("betrnr"));
    // Each phase does its own work under its status; the rows are streamed in the last one.
    m_status.zeigeStatus(QStringLiteral("suche Hauptdiagnose-Daten"), false);
    static const char *const gruppenKopf[] = {"ICDxxx1", "ICDxxx2", "ICDxxx3", "ICDxxx4", "ICDxxx5",
                                              "ICDxxx6", "v_AlterErstkonsum", "v_Hauptdiagnose"};
    static const char *const kommentare[] = {
        "Überwiegende Konsumart letzte 30 Tage vor BetrBeg", "# KonsumTage 30 Tage vor BetrBeg",
        "# KonsumTage 30 Tage am BetrEnd", "ICD10 4. und 5. Stelle", "Alter bei Störungsbeginn",
        "Riskanter Konsum", "Alter Erstkonsum"};
    for (int i = 0; i < 8; ++i)
        blatt->setzeZelle(1, 10 + i, QString::fromUtf8(gruppenKopf[i]));
    for (int i = 0; i < 7; ++i)
        blatt->fuegeKommentarHinzu(1, 10 + i, QString::fromUtf8(kommentare[i]));
    std::vector<std::string> gruppenNamen(ANZ_DIAGGRUPPEN + 1);
    for (int g = 1; g <= ANZ_DIAGGRUPPEN; ++g)
        gruppenNamen[size_t(g)] = substanzNamen[g].toStdString();
    const std::vector<QByteArrayView> diagZeilen = zeilenVon(diag);
    // The rows up to the first one without a client id are looked up.
    size_t gesucht = diagZeilen.size();
    // Main diagnosis of each row: the first group whose flag field is exactly "1"; 0 for none.
    std::vector<quint8> hauptgruppe(diagZeilen.size());
    std::vector<QByteArrayView> felder;
    for (size_t i = 0; i < diagZeilen.size(); ++i) {
        teileZeile(diagZeilen[i], felder);
        if (gesucht == diagZeilen.size() && feld(felder, 1).isEmpty())
            gesucht = i;
        for (int g = 1; g <= ANZ_DIAGGRUPPEN; ++g)
            if (feld(felder, DIAG_SCHEIBE_VERSATZ + gruppenFeldNr(g, hdKennzeichen)) == QByteArrayView("1")) {
                hauptgruppe[i] = quint8(g);
                break;
            }
    }

    m_status.zeigeStatus(QStringLiteral("suche Kern-Daten"), false);
    static const char *const kernKopf[] = {"v_Nachname", "v_Vorname", "v_Strasse", "v_PLZ",
                                           "v_Ort", "v_Geschlecht", "v_Geburtsdatum"};
    for (int i = 0; i < 7; ++i)
        blatt->setzeZelle(1, 3 + i, QLatin1String(kernKopf[i]));
    // One pass over each file; the first line of a key wins, as a search from the top would.
    Zeilenindex kernIndex(false);
    for (const QByteArrayView zeile : zeilenVon(kern))
        kernIndex.fuegeHinzu(feldVon(zeile, KernFeld::kernID), {}, zeile);
    // Where each row's client line begins in the file, -1 for none: half the memory of a view.
    std::vector<qsizetype> kunde(gesucht, -1);
    for (size_t i = 0; i < gesucht; ++i)
        if (const auto k = kernIndex.finde(feldVon(diagZeilen[i], 1), {}))
            kunde[i] = k->data() - kern.constData();
    const auto kundenZeile = [&kern](qsizetype anfang) {
        qsizetype ende = kern.indexOf('\n', anfang);
        if (ende < 0)
            ende = kern.size();
        if (ende > anfang && kern[ende - 1] == '\r')
            --ende;
        return QByteArrayView(kern.constData() + anfang, ende - anfang);
    };

    m_status.zeigeStatus(QStringLiteral("suche Betreuungsdaten"), false);
    for (int i = BETR_FELD_BETRBEG; i <= zaehleFelder(betrNamen); ++i)
        blatt->setzeZelle(1, i + AUSWERTUNG_BETR_VERSATZ, getFeld(betrNamen, i));
    Zeilenindex betrIndex(true);
    for (const QByteArrayView zeile : zeilenVon(betr))
        betrIndex.fuegeHinzu(feldVon(zeile, 1), feldVon(zeile, 2), zeile);
    size_t i = 0;
    std::vector<QByteArrayView> nachschlag;
    QString zeilenStatus;
    const auto zaehle = [&](qsizetype nr) {
        if (size_t(nr) < gesucht) {
            zeilenStatus = QStringLiteral("schreibe DS #") + QString::number(nr + 1);
            m_status.setzeStatus(zeilenStatus, false);
        }
    };
    // The rows are made on another thread: nothing in them touches the window.
    blatt->setzeZeilen(2, Zeilenvorrat::fabrik([&]() -> Zeilenquelle { return [&](Zeile &z) {
        if (i >= diagZeilen.size())
            return false;
        teileZeile(diagZeilen[i], felder);
        z.setze1252(1, feld(felder, 1));
        z.setze1252(2, feld(felder, 2));
        if (const int g = hauptgruppe[i]) {
            const int f = DIAG_SCHEIBE_VERSATZ + gruppenFeldNr(g, hdKennzeichen);
            for (int k = 1; k < hdKennzeichen; ++k)
                z.setze1252(9 + k, feld(felder, f - hdKennzeichen + k));
            z.setze(17, gruppenNamen[size_t(g)]);
        }
        if (i < gesucht) {
            if (kunde[i] >= 0) {
                teileZeile(kundenZeile(kunde[i]), nachschlag);
                for (int n = KernFeld::nachname; n <= KernFeld::gebdatum; ++n)
                    z.setze1252(n - 1, feld(nachschlag, n));
            }
            if (const auto b = betrIndex.finde(feld(felder, 1), feld(felder, 2))) {
                teileZeile(*b, nachschlag);
                for (int n = BETR_FELD_BETRBEG; n <= int(nachschlag.size()); ++n)
                    z.setze1252(n + AUSWERTUNG_BETR_VERSATZ, feld(nachschlag, n));
            }
        }
        ++i;
        return true;
    }; }, zaehle));
    // The memo column goes with its name.
    blatt->loescheSpalte(anzFelderBetr + AUSWERTUNG_BETR_VERSATZ);
    blatt->setzeFett(1);
    const bool ok = blatt->schreibe();
    // The last count stays in view while the workbook is saved.
    if (!zeilenStatus.isEmpty())
        m_status.setzeStatus(zeilenStatus, true);
    return ok;
}
} // namespace

namespace {
// The whole name, exactly: "$" alone would also match before a final line break.
const QRegularExpression &teilName()
{
    static const QRegularExpression re(QRegularExpression::anchoredPattern(QStringLiteral(
        "\\.Auswertung \\d{4}-\\d{2}-\\d{2} \\d{2}-\\d{2}-\\d{2}( \\(\\d+\\))?\\.xlsx\\.teil")));
    return re;
}

// The entry's type as it is, without following a link; 0 when it is gone.
mode_t artVon(int dir, const QByteArray &name)
{
    struct stat st {};
    return ::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? st.st_mode & S_IFMT : 0;
}

// The names in a folder opened as dir.
QList<QByteArray> namenIn(int dir)
{
    QList<QByteArray> namen;
    const int kopie = ::dup(dir);
    if (kopie < 0)
        return namen;
    DIR *d = ::fdopendir(kopie);
    if (!d) {
        ::close(kopie);
        return namen;
    }
    while (const dirent *e = ::readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            namen << QByteArray(e->d_name);
    ::closedir(d);
    return namen;
}

// Renames teil to the first free name of the stamp, never over an existing file.
bool gibNamen(int dir, const QByteArray &teil, const QString &stamm, QString &name)
{
    for (int i = 1;; ++i) {
        name = stamm + (i == 1 ? QString() : QStringLiteral(" (%1)").arg(i)) + QStringLiteral(".xlsx");
        const QByteArray ziel = QFile::encodeName(name);
        int r = ::renameat2(dir, teil.constData(), dir, ziel.constData(), RENAME_NOREPLACE);
        if (r != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system without the flag: a link cannot replace either.
            r = ::linkat(dir, teil.constData(), dir, ziel.constData(), 0);
            if (r == 0)
                ::unlinkat(dir, teil.constData(), 0);
        }
        if (r == 0)
            return true;
        if (errno != EEXIST)
            return false;
    }
}
} // namespace

void raeumeMappenordnerAuf(const QString &ordner)
{
    const int dir = ::open(QFile::encodeName(ordner).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0)
        return;
    for (const QByteArray &name : namenIn(dir)) {
        const mode_t art = artVon(dir, name);
        if (teilName().match(QFile::decodeName(name)).hasMatch() && (art == S_IFREG || art == S_IFLNK))
            ::unlinkat(dir, name.constData(), 0);
    }
    ::close(dir);
}

void raeumeAuswertungenAuf(const QString &programmverzeichnis)
{
    raeumeMappenordnerAuf(QDir(programmverzeichnis).filePath(QStringLiteral("Auswertungen")));
}

namespace {
constexpr size_t GROSSE_SEITE = 2 << 20;
constexpr qint64 LESESTUECK = 4 << 20;
} // namespace

// Anonymous memory, not the file mapped: a file cut short meanwhile would make a mapping
// fault. Large pages where the system offers them: small fresh ones cost a fault each 4 KiB.
struct Datenstand::Puffer {
    void *abbild = MAP_FAILED;
    size_t abbildLaenge = 0;
    char *anfang = nullptr;
    qint64 laenge = 0;
    ~Puffer()
    {
        if (abbild != MAP_FAILED)
            ::munmap(abbild, abbildLaenge);
    }
    bool reserviere(qint64 groesse)
    {
        laenge = 0;
        if (abbild == MAP_FAILED || size_t(groesse) + GROSSE_SEITE > abbildLaenge) {
            if (abbild != MAP_FAILED)
                ::munmap(abbild, abbildLaenge);
            // Room to grow, so that a database growing by a few records keeps its buffer.
            abbildLaenge = size_t(groesse + groesse / 8) + GROSSE_SEITE;
            abbild = ::mmap(nullptr, abbildLaenge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (abbild == MAP_FAILED)
                return false;
            anfang = reinterpret_cast<char *>((reinterpret_cast<quintptr>(abbild) + GROSSE_SEITE - 1)
                                              & ~quintptr(GROSSE_SEITE - 1));
        }
        // Whole large pages only: a partly used one would hold memory the file does not need.
        ::madvise(anfang, size_t(groesse) & ~(GROSSE_SEITE - 1), MADV_HUGEPAGE);
        return true;
    }
};

Datenstand::Datenstand() : m_puffer(std::make_unique<Puffer[]>(3)) {}

Datenstand::~Datenstand() = default;

QByteArray Datenstand::daten(int i) const
{
    const Puffer &p = m_puffer[size_t(i)];
    return p.laenge > 0 ? QByteArray::fromRawData(p.anfang, p.laenge) : QByteArray();
}

Mappenergebnis Datenstand::lies(const std::function<bool(int prozent)> &weiter)
{
    Mappenergebnis e;
    const QString pfade[] = {pfadKernDat, pfadBetrDat, pfadDiagDat};
    QFile dateien[3];
    std::optional<Dateileser> leser[3];
    qint64 summe = 0, gelesen = 0;
    for (int i = 0; i < 3; ++i) {
        m_puffer[size_t(i)].laenge = 0;
        e.pfad = pfade[i];
        e.fehlerort = Mappenergebnis::Fehlerort::Datendatei;
        if (!oeffneDatei(dateien[i], pfade[i], QIODevice::ReadOnly))
            return e;
        if (leser[i].emplace(dateien[i]).fehler() != Dateiergebnis::Ok)
            return e;
        summe += leser[i]->groesse();
    }
    for (int i = 0; i < 3; ++i) {
        e.pfad = pfade[i];
        Puffer &p = m_puffer[size_t(i)];
        const qint64 groesse = leser[i]->groesse();
        if (groesse > 0 && !p.reserviere(groesse))
            return e;
        while (p.laenge < groesse) {
            // A failure, or an end before the size it had when opened (cut short meanwhile).
            const qint64 n = leser[i]->lies(p.anfang + p.laenge, std::min(LESESTUECK, groesse - p.laenge));
            if (n <= 0) {
                p.laenge = 0;
                return e;
            }
            p.laenge += n;
            gelesen += n;
            if (weiter && !weiter(int(100 * gelesen / summe))) {
                e.fehlerort = Mappenergebnis::Fehlerort::Abgebrochen;
                return e;
            }
        }
    }
    e.fehlerort = Mappenergebnis::Fehlerort::Keiner;
    e.pfad.clear();
    return e;
}

void Datenstand::gibFrei()
{
    for (int i = 0; i < 3; ++i) {
        Puffer &p = m_puffer[size_t(i)];
        p.laenge = 0;
        // Kept for the next transfer, unless the system needs the memory meanwhile.
        if (p.abbild != MAP_FAILED)
            ::madvise(p.abbild, p.abbildLaenge, MADV_FREE);
    }
}

Mappenergebnis schreibeArbeitsmappe(const QString &ordner, const Datenstand &stand, const Kopfzeilen &kopfKern,
                                    const Kopfzeilen &kopfBetr, const Kopfzeilen &kopfDiag,
                                    const Statusanzeige &status)
{
    using Ort = Mappenergebnis::Fehlerort;
    Mappenergebnis e;
    const auto fehler = [&e](Ort ort, const QString &pfad, int fehlernummer, const QString &grund = {}) {
        e.fehlerort = ort;
        e.pfad = pfad;
        e.fehlernummer = fehlernummer;
        e.grund = grund;
        return e;
    };
    const QByteArray kern = stand.kern(), betr = stand.betr(), diag = stand.diag();
    // The workbook holds health data: a folder and files for the user alone.
    const QDir ordnerDir(ordner);
    if (!QFileInfo(ordner).isDir() && ::mkdir(QFile::encodeName(ordner).constData(), 0700) != 0)
        return fehler(Ort::Ordner, ordner, errno);
    raeumeMappenordnerAuf(ordner);
    const QString stamm = QStringLiteral("Auswertung ")
                          + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    const Deskriptor dir(
        ::open(QFile::encodeName(ordner).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (dir.fd() < 0)
        return fehler(Ort::Arbeitsmappe, ordnerDir.filePath(stamm + QStringLiteral(".xlsx")), errno);
    // The part file gets a name of its own, even beside another run's of the same second.
    QString name, teil;
    int fd = -1;
    for (int i = 1; fd < 0; ++i) {
        name = stamm + (i == 1 ? QString() : QStringLiteral(" (%1)").arg(i)) + QStringLiteral(".xlsx");
        teil = QLatin1Char('.') + name + QStringLiteral(".teil");
        if (ordnerDir.exists(name))
            continue;
        fd = ::openat(dir.fd(), QFile::encodeName(teil).constData(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return fehler(Ort::Arbeitsmappe, ordnerDir.filePath(name), errno);
    }
    bool ok = false;
    int fehlernummer = 0;
    QString grund;
    // Nothing the writing throws, here or on its threads, goes past this: it is a failure of
    // the workbook like any other.
    try {
        {
            // Written through the descriptor just created, which the workbook closes.
            Arbeitsmappe mappe(fd, {QStringLiteral("Auswertung"), QStringLiteral("KernDat"), QStringLiteral("BetrDat"),
                                    QStringLiteral("DiagDat")});
            mappe.setzeLebenszeichen(status.halteSichtbar);
            mappe.aktiviere(mappe.blatt(QStringLiteral("Auswertung")));
            Uebertragung u(status);
            u.beginneMessungen(betr, diag);
            ok = mappe.istOk() && u.schreibeDatenblatt(mappe, Datenblatt::Kern, kern, kopfKern)
                 && u.schreibeDatenblatt(mappe, Datenblatt::Betr, betr, kopfBetr)
                 && u.schreibeDatenblatt(mappe, Datenblatt::Diag, diag, kopfDiag);
            if (ok) {
                status.zeigeStatus(QString(), false);
                ok = u.erstelleAuswertung(mappe, kern, betr, diag, kopfBetr[2]);
            }
            if (ok) {
                // What is left to deflate and the flush to the disk.
                status.setzeStatus(QStringLiteral("speichere Arbeitsmappe"), true);
                u.zeigeAnteil(mappe, QStringLiteral("speichere Arbeitsmappe"));
                ok = mappe.schliesse();
            }
            fehlernummer = mappe.fehlernummer();
            grund = fehlernummer == 0 ? mappe.fehler() : QString();
            e.gekuerzt = mappe.gekuerzteZellen();
            e.ausgelassen = mappe.ausgelasseneZellen();
            e.mitNul = mappe.zellenMitNul();
        }
        // The file is on the disk (Arbeitsmappe::schliesse): it takes its name, and one flush
        // of the folder after it keeps the name.
        if (ok && !gibNamen(dir.fd(), QFile::encodeName(teil), stamm, name)) {
            ok = false;
            fehlernummer = errno;
        }
    } catch (const std::bad_alloc &) {
        ok = false;
        fehlernummer = ENOMEM;
    } catch (...) {
        ok = false;
    }
    if (!ok) {
        ::unlinkat(dir.fd(), QFile::encodeName(teil).constData(), 0);
        return fehler(Ort::Arbeitsmappe, ordnerDir.filePath(name), fehlernummer, grund);
    }
    e.pfad = ordnerDir.filePath(name);
    // The workbook is in place and whole whatever the disk says now; the user is told.
    if (!synchronisiereVerzeichnis(dir.fd())) {
        e.istUngesichert = true;
        e.fehlernummer = errno;
    }
    return e;
}

QString mappenFehlerText(const Mappenergebnis &e)
{
    using Ort = Mappenergebnis::Fehlerort;
    const QString name = QDir::toNativeSeparators(e.pfad);
    const QString folge = QStringLiteral("\rEs wurde keine Arbeitsmappe angelegt; die Datendateien sind unverändert.");
    switch (e.fehlerort) {
    case Ort::Keiner:
    case Ort::Abgebrochen:
        return {};
    case Ort::Datendatei:
        return dateiFehlerText(Dateiergebnis::NichtLesbar, e.pfad);
    case Ort::Ordner:
        return mitUrsache(QStringLiteral("Der Ordner ") + name + QStringLiteral(" konnte nicht angelegt werden."),
                          e.fehlernummer)
               + folge;
    case Ort::Arbeitsmappe: {
        const QString text =
            QStringLiteral("Die Arbeitsmappe ") + name + QStringLiteral(" konnte nicht geschrieben werden");
        if (e.grund.isEmpty())
            return mitUrsache(text + QLatin1Char('.'), e.fehlernummer) + folge;
        // The workbook's own reason, in its words.
        QString grund = e.grund;
        while (grund.endsWith(QLatin1Char('.')))
            grund.chop(1);
        return text + QStringLiteral(": ") + grund + QLatin1Char('.') + folge;
    }
    }
    return {};
}

QString mappenWarnText(const Mappenergebnis &e)
{
    if (!e.istOk() || !e.istUngesichert)
        return {};
    return mitUrsache(QStringLiteral("Die Arbeitsmappe ") + QDir::toNativeSeparators(e.pfad)
                          + QStringLiteral(" wurde angelegt, doch der Datenträger meldete beim Sichern einen Fehler."),
                      e.fehlernummer);
}
