/*
 * Reads and changes the client, episode and diagnosis line files by passes over raw lines. A line
 * is matched on its key fields in raw bytes, and only the line the caller gets is decoded from
 * Windows-1252. Reads stream through lese. A single replace or delete rewrites its file with
 * schreibeUmRoh, and an append goes through a one-file Sammelaenderung. The combined deletions
 * stage one ersetzeRoh pass per file in a shared Sammelaenderung and commit them with uebernimm.
 * Zeilenblick viewers are called from inside these passes, and not-found messages are shown only
 * after a pass has succeeded.
 */
#include "Datensatzspeicher.h"

#include <QSet>

#include "BetrDatFelder.h"
#include "Meldung.h"
#include "Rohfeld.h"
#include "Sammelaenderung.h"
#include "Win1252.h"
#include "Zeilendatei.h"
#include "moFelder.h"
#include "moMain.h"

namespace {
// Key fields of an episode or diagnosis line.
constexpr int FELD_ID_KERN = 1;
// Episode and diagnosis lines are keyed by field 1 (client id) and field 2 (episode id); client
// lines by KernFeld::kernID.
constexpr int FELD_ID_BETR = 2;

void meldeNichtGefunden(const QString &text)
{
    zeigeMeldung(text, Knoepfe::OK, Symbol::Kritisch);
}

QString ids(qint32 idKern, qint32 idBetr)
{
    // Example: 12 and 3 give "12-3", the id form used in the messages.
    return QString::number(idKern) + QLatin1Char('-') + QString::number(idBetr);
}

auto kernPasst(qint32 idKern)
{
    return [idKern](QByteArrayView z) { return hatRohSchluessel(z, KernFeld::kernID, idKern); };
}

auto betrPasst(qint32 idKern, qint32 idBetr)
{
    return [idKern, idBetr](QByteArrayView z) {
        return hatRohSchluessel(z, FELD_ID_KERN, idKern) && hatRohSchluessel(z, FELD_ID_BETR, idBetr);
    };
}

// Streams the file; a read error is reported and ends the reading.
bool lese(const QString &pfad, const std::function<bool(QByteArrayView)> &zeile)
{
    // True when the file was read without error; after an error its message has already been
    // shown.
    return meldeDateiFehler(leseZeilenRoh(pfad, zeile), pfad);
}

// Only the first matching line is decoded in full.
QString hole(const QString &pfad, const std::function<bool(QByteArrayView)> &passt,
             const QString &nichtGefunden)
{
    QString treffer;
    bool gefunden = false;
    // The callback returns false after the first hit, which ends the pass, so later matching lines
    // are never decoded.
    if (!lese(pfad, [&](QByteArrayView roh) {
            if (!passt(roh))
                return true;
            treffer = win1252::dekodiere(roh);
            gefunden = true;
            return false;
        }))
        return {};
    // A read error returns "" with only the file message; no match returns "" with the not-found
    // message, so the caller sees "" either way.
    if (!gefunden)
        meldeNichtGefunden(nichtGefunden);
    return treffer;
}

// Through the journal like every append, so that one torn by a crash is cut back at the
// next start instead of becoming a record.
bool fuegeHinzu(const QString &pfad, const QString &ds)
{
    // Even a single append goes through Sammelaenderung, so it is journalled like the combined
    // changes.
    Sammelaenderung aenderung;
    aenderung.haengeAn(pfad, ds);
    return aenderung.uebernimm();
}

// Replaces every matching line by *ersatz, or removes it when ersatz is empty. Without a
// match the file is left untouched. bleibt sees the file's lines as the change leaves them.
template <class Passt>
bool aendere(const QString &pfad, Passt passt, const std::optional<QString> &ersatz,
             const QString &nichtGefunden, const Zeilenblick &bleibt = {})
{
    // A one-line list replaces each hit; an empty list deletes it.
    const QStringList neu = ersatz ? QStringList{*ersatz} : QStringList{};
    // A line that cannot be encoded is refused by the rewrite: then nothing seen counts.
    const QByteArray neuRoh = ersatz ? win1252::kodiere(*ersatz).value_or(QByteArray()) : QByteArray();
    bool geaendert = false;
    const Dateiergebnis e = schreibeUmRoh(
        pfad,
        [&](QByteArrayView z) {
            const bool treffer = passt(z);
            // Lines that stay are shown as they are, replaced lines as neuRoh, and deleted lines
            // not at all, so the viewer sees the file as it will be.
            if (bleibt && (!treffer || ersatz))
                bleibt(treffer ? QByteArrayView(neuRoh) : z);
            return treffer ? std::optional<QStringList>(neu) : std::nullopt;
        },
        &geaendert);
    // A file error returns false; a missing match still returns true, after its message.
    if (!meldeDateiFehler(e, pfad))
        return false;
    if (!geaendert)
        meldeNichtGefunden(nichtGefunden);
    return true;
}

QString nichtErsetzt(const char *routine)
{
    return QStringLiteral("Achtung: ") + QLatin1String(routine) + QStringLiteral(" hat nicht ersetzt");
}

QString nichtGeloescht(const QString &routine, const QString &id)
{
    return QStringLiteral("Achtung: ") + routine + QStringLiteral(" hat DS ") + id
           + QStringLiteral(" nicht gefunden und nicht ersetzt");
}

QString nichtGefunden(const char *routine, const QString &id)
{
    return QStringLiteral("Fehler in ") + QLatin1String(routine) + QStringLiteral(": ID ") + id
           + QStringLiteral(" wurde nicht gefunden");
}

QString holeBetr(const QString &pfad, qint32 idKern, qint32 idBetr, const char *routine)
{
    return hole(
        pfad,
        [&](QByteArrayView roh) {
            return hatRohSchluessel(roh, FELD_ID_KERN, idKern) && hatRohSchluessel(roh, FELD_ID_BETR, idBetr);
        },
        nichtGefunden(routine, ids(idKern, idBetr)));
}

// Kept as named objects because Datei below holds references to them, which temporaries would
// leave dangling.
const QString loescheBetrDSName = QStringLiteral("löscheBetrDS");
const QString loescheDiagDSName = QStringLiteral("löscheDiagDS");
} // namespace

QString getKernDS(qint32 idKern)
{
    return hole(pfadKernDat, [&](QByteArrayView roh) { return hatRohSchluessel(roh, KernFeld::kernID, idKern); },
                nichtGefunden("getKernDS", QString::number(idKern)));
}

bool fuegeKernDSHinzu(const QString &ds)
{
    return fuegeHinzu(pfadKernDat, ds);
}

bool ersetzeKernDS(qint32 idKern, const QString &ds)
{
    return aendere(pfadKernDat, kernPasst(idKern), ds, nichtErsetzt("ersetzeKernDS"));
}

namespace {
// The rewrite of kernDat.txt that sets a client's status: every line of the client takes the
// first one's content, as ersetzeKernDS(getKernDS()) would give. bleibt sees every line as
// the change leaves it.
class KernStatus {
public:
    // m_bleibt is held by reference, so the viewer must outlive the object; both callers pass one
    // that does.
    KernStatus(qint32 idKern, const QString &status, const Zeilenblick &bleibt)
        : m_idKern(idKern), m_status(status), m_bleibt(bleibt)
    {
    }
    std::optional<QStringList> operator()(QByteArrayView z)
    {
        if (!kernPasst(m_idKern)(z)) {
            if (m_bleibt)
                m_bleibt(z);
            return std::nullopt;
        }
        // The first matching line decides the content and is encoded once; every later line of the
        // same client is replaced by that same text.
        if (!m_neu) {
            m_neu = setFeld(win1252::dekodiere(z), KernFeld::betrao, m_status);
            m_neuRoh = win1252::kodiere(*m_neu).value_or(QByteArray());
        }
        if (m_bleibt)
            m_bleibt(m_neuRoh);
        // A line that already equals the new bytes is kept rather than replaced, so it does not
        // count as a change.
        return m_neuRoh == z ? std::nullopt : std::optional<QStringList>(QStringList{*m_neu});
    }
    // After the pass: tells when the client has no line.
    void meldeFehlend() const
    {
        // m_neu is set only on a match, so it is empty exactly when the client had no line.
        if (!m_neu)
            meldeNichtGefunden(nichtGefunden("getKernDS", QString::number(m_idKern)));
    }

private:
    qint32 m_idKern;
    QString m_status;
    const Zeilenblick &m_bleibt;
    std::optional<QString> m_neu;
    QByteArray m_neuRoh;
};
} // namespace

bool setzeKernStatus(qint32 idKern, const QString &status, const Zeilenblick &bleibt)
{
    KernStatus aenderung(idKern, status, bleibt);
    // Passed by std::ref so the pass fills this object and meldeFehlend can read m_neu afterwards.
    if (!meldeDateiFehler(schreibeUmRoh(pfadKernDat, std::ref(aenderung)), pfadKernDat))
        return false;
    // The missing-client message comes only after the rewrite succeeded.
    aenderung.meldeFehlend();
    return true;
}

bool loescheKernDS(qint32 idKern)
{
    return aendere(pfadKernDat, kernPasst(idKern), std::nullopt,
            nichtGeloescht(QStringLiteral("löscheKernDS"), QString::number(idKern)));
}

QString getBetrDS(qint32 idKern, qint32 idBetr)
{
    return holeBetr(pfadBetrDat, idKern, idBetr, "getBetrDS");
}

bool fuegeBetrDSHinzu(const QString &ds)
{
    return fuegeHinzu(pfadBetrDat, ds);
}

bool ersetzeBetrDS(qint32 idKern, qint32 idBetr, const QString &ds, const Zeilenblick &bleibt)
{
    return aendere(pfadBetrDat, betrPasst(idKern, idBetr), ds, nichtErsetzt("ersetzeBetrDS"), bleibt);
}

bool loescheBetrDS(qint32 idKern, qint32 idBetr)
{
    return aendere(pfadBetrDat, betrPasst(idKern, idBetr), std::nullopt,
            nichtGeloescht(loescheBetrDSName, ids(idKern, idBetr)));
}

QString getDiagDS(qint32 idKern, qint32 idBetr)
{
    return holeBetr(pfadDiagDat, idKern, idBetr, "getDiagDS");
}

bool fuegeDiagDSHinzu(const QString &ds)
{
    return fuegeHinzu(pfadDiagDat, ds);
}

bool ersetzeDiagDS(qint32 idKern, qint32 idBetr, const QString &ds)
{
    return aendere(pfadDiagDat, betrPasst(idKern, idBetr), ds, nichtErsetzt("ersetzeDiagDS"));
}

bool loescheDiagDS(qint32 idKern, qint32 idBetr)
{
    return aendere(pfadDiagDat, betrPasst(idKern, idBetr), std::nullopt,
            nichtGeloescht(loescheDiagDSName, ids(idKern, idBetr)));
}

std::optional<qint32> getMaxIdKern()
{
    qint32 max = 0;
    if (!lese(pfadKernDat, [&](QByteArrayView roh) {
            // A line without a readable id counts as 0, so an empty file gives 0 and the first new
            // id becomes 1.
            max = qMax(max, rohSchluessel(roh, KernFeld::kernID).value_or(0));
            return true;
        }))
        return std::nullopt;
    return max;
}

std::optional<qint32> getMaxIdBetr(qint32 idKern)
{
    qint32 max = 0;
    if (!lese(pfadBetrDat, [&](QByteArrayView roh) {
            if (hatRohSchluessel(roh, FELD_ID_KERN, idKern))
                max = qMax(max, rohSchluessel(roh, FELD_ID_BETR).value_or(0));
            return true;
        }))
        return std::nullopt;
    return max;
}

static std::optional<qint32> naechsteId(std::optional<qint32> max, const QString &was)
{
    if (!max)
        return std::nullopt;
    // Example: a highest id of 41 gives 42; at 2147483647 there is no next id, so the message is
    // shown and nothing is returned.
    if (*max == std::numeric_limits<qint32>::max()) {
        zeigeMeldung(was + QStringLiteral(" kann nicht angelegt werden: die höchste vergebene Nummer ")
                         + QString::number(*max) + QStringLiteral(" ist die größte mögliche."),
                     Knoepfe::OK, Symbol::Kritisch);
        return std::nullopt;
    }
    return *max + 1;
}

std::optional<qint32> naechsteIdKern()
{
    return naechsteId(getMaxIdKern(), QStringLiteral("Ein neuer Klient"));
}

std::optional<qint32> naechsteIdBetr(qint32 idKern)
{
    return naechsteId(getMaxIdBetr(idKern), QStringLiteral("Eine neue Betreuung dieses Klienten"));
}

BetrStatus::BetrStatus(const QString &idKern) : m_idKern(idKern) {}

bool BetrStatus::pruefe(const QString &ds)
{
    // Only lines of this client change the status, and once it is 'o' nothing changes it. Example:
    // an ended episode gives 'a', a later open one gives 'o', and from then on pruefe returns
    // false.
    if (m_status != u'o' && getFeld(ds, FELD_ID_KERN) == m_idKern)
        m_status = istEndeOffen(getFeld(ds, BETR_FELD_BETREND)) ? u'o' : u'a';
    return m_status != u'o';
}

QString BetrStatus::ergebnis() const
{
    // A null status means no episode of the client was seen, so the result is "".
    return m_status.isNull() ? QString() : QString(m_status);
}

std::optional<QString> getBetrStatus(const QString &idKern)
{
    BetrStatus status(idKern);
    if (!lese(pfadBetrDat, [&](QByteArrayView roh) {
            // Only the first four fields are decoded, enough for the client id and the end;
            // returning pruefe's false stops reading at the first open episode.
            return status.pruefe(dekodiereFelder(roh, BETR_FELD_BETREND));
        }))
        return std::nullopt;
    return status.ergebnis();
}

namespace {
// Stages the deletions of loescheBetrUndDiagDSe and shows its not-found messages;
// bleibtBetr sees every episode line that stays.
void loescheBetrUndDiagDSe(Sammelaenderung &aenderung, qint32 idKern, const QList<qint32> &betrIds,
                           const Zeilenblick &bleibtBetr)
{
    // A set, so a repeated id in betrIds is looked up once per line.
    const QSet<qint32> gesucht(betrIds.cbegin(), betrIds.cend());
    struct Datei {
        const QString &pfad;
        const QString &routine;
        QSet<qint32> vorhanden; // requested ids with at least one line
    };
    Datei dateien[] = {{pfadBetrDat, loescheBetrDSName, {}}, {pfadDiagDat, loescheDiagDSName, {}}};
    for (Datei &d : dateien) {
        // Compared by address: only the episode file's pass feeds bleibtBetr.
        const bool blick = bleibtBetr && &d.pfad == &pfadBetrDat;
        aenderung.ersetzeRoh(d.pfad, [&](QByteArrayView z) -> std::optional<QStringList> {
            if (hatRohSchluessel(z, FELD_ID_KERN, idKern)) {
                const auto idBetr = rohSchluessel(z, FELD_ID_BETR);
                if (idBetr && gesucht.contains(*idBetr)) {
                    d.vorhanden.insert(*idBetr);
                    // An empty list deletes the line; the id is recorded to decide the messages
                    // afterwards.
                    return QStringList{};
                }
            }
            if (blick)
                bleibtBetr(z);
            return std::nullopt;
        });
        // After a file error the diagnosis file is not staged, and no messages are shown.
        if (aenderung.fehler() != Dateiergebnis::Ok)
            return;
    }
    // One deletion after the other would find a repeated id gone the second time.
    for (qint32 idBetr : betrIds)
        for (Datei &d : dateien)
            if (!d.vorhanden.remove(idBetr))
                meldeNichtGefunden(nichtGeloescht(d.routine, ids(idKern, idBetr)));
}
} // namespace

bool loescheBetrUndDiagDSe(qint32 idKern, const QList<qint32> &betrIds, const Zeilenblick &bleibtBetr)
{
    Sammelaenderung aenderung;
    loescheBetrUndDiagDSe(aenderung, idKern, betrIds, bleibtBetr);
    return aenderung.uebernimm();
}

bool loescheKlientenUndBetreuungen(qint32 idKern, const QList<qint32> &betrIds, const Zeilenblick &bleibtBetr,
                                   const Zeilenblick &bleibtKern)
{
    Sammelaenderung aenderung;
    // With no episode ids, the episode and diagnosis files are not read at all.
    if (!betrIds.isEmpty())
        loescheBetrUndDiagDSe(aenderung, idKern, betrIds, bleibtBetr);
    // ersetzeRoh returning false with no file error is taken as no client line found, which gives
    // the löscheKernDS message.
    if (aenderung.fehler() == Dateiergebnis::Ok
        && !aenderung.ersetzeRoh(pfadKernDat, [&](QByteArrayView z) {
               if (kernPasst(idKern)(z))
                   return std::optional<QStringList>(QStringList{});
               if (bleibtKern)
                   bleibtKern(z);
               return std::optional<QStringList>();
           })
        && aenderung.fehler() == Dateiergebnis::Ok)
        meldeNichtGefunden(nichtGeloescht(QStringLiteral("löscheKernDS"), QString::number(idKern)));
    // Commits all staged files as one; false means none of them changed.
    return aenderung.uebernimm();
}

bool loescheBetreuung(qint32 idKern, qint32 idBetr, const Zeilenblick &bleibtBetr, const Zeilenblick &bleibtKern)
{
    Sammelaenderung aenderung;
    BetrStatus status(QString::number(idKern));
    // The status comes from the episode lines that stay, so the deleted episode no longer counts;
    // every line is checked, since pruefe's result is ignored here.
    loescheBetrUndDiagDSe(aenderung, idKern, {idBetr}, [&](QByteArrayView z) {
        status.pruefe(dekodiereFelder(z, BETR_FELD_BETREND));
        if (bleibtBetr)
            bleibtBetr(z);
    });
    // Staged after the episode file's pass, which gives the new status.
    KernStatus kern(idKern, status.ergebnis(), bleibtKern);
    // Passed by std::ref so meldeFehlend sees what the pass found.
    aenderung.ersetzeRoh(pfadKernDat, std::ref(kern));
    if (!aenderung.uebernimm())
        return false;
    // The missing-client message is shown only once the change has been committed.
    kern.meldeFehlend();
    return true;
}
