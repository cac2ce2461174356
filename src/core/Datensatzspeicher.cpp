#include "Datensatzspeicher.h"

#include <QSet>

#include "BetrDatFelder.h"
#include "Meldung.h"
#include "Sammelaenderung.h"
#include "Zeilendatei.h"
#include "moFelder.h"
#include "moMain.h"

namespace {
// Key fields of an episode or diagnosis line.
constexpr int FELD_ID_KERN = 1;
constexpr int FELD_ID_BETR = 2;

void meldeNichtGefunden(const QString &text)
{
    zeigeMeldung(text, Knoepfe::OK, Symbol::Kritisch);
}

QString ids(qint32 idKern, qint32 idBetr)
{
    return QString::number(idKern) + QLatin1Char('-') + QString::number(idBetr);
}

// A key field that is not a number matches no id.
bool hatSchluessel(const QString &zeile, int feld, qint32 id)
{
    const auto schluessel = leseSchluessel(getFeld(zeile, feld));
    return schluessel && *schluessel == id;
}

auto kernPasst(qint32 idKern)
{
    return [idKern](const QString &z) { return hatSchluessel(z, KernFeld::kernID, idKern); };
}

auto betrPasst(qint32 idKern, qint32 idBetr)
{
    return [idKern, idBetr](const QString &z) {
        return hatSchluessel(z, FELD_ID_KERN, idKern) && hatSchluessel(z, FELD_ID_BETR, idBetr);
    };
}

// Streams the file; a read error is reported and ends the reading.
bool lese(const QString &pfad, const std::function<bool(const QString &)> &zeile)
{
    return meldeDateiFehler(leseZeilen(pfad, zeile), pfad);
}

template <class Passt>
QString hole(const QString &pfad, Passt passt, const QString &nichtGefunden)
{
    QString treffer;
    bool gefunden = false;
    if (!lese(pfad, [&](const QString &z) {
            if (!passt(z))
                return true;
            treffer = z;
            gefunden = true;
            return false;
        }))
        return {};
    if (!gefunden)
        meldeNichtGefunden(nichtGefunden);
    return treffer;
}

// Through the journal like every append, so that one torn by a crash is cut back at the
// next start instead of becoming a record.
bool fuegeHinzu(const QString &pfad, const QString &ds)
{
    Sammelaenderung aenderung;
    aenderung.haengeAn(pfad, ds);
    return aenderung.uebernimm();
}

// Replaces every matching line by *ersatz, or removes it when ersatz is empty. Without a
// match the file is left untouched.
template <class Passt>
bool aendere(const QString &pfad, Passt passt, const std::optional<QString> &ersatz,
             const QString &nichtGefunden)
{
    const QStringList neu = ersatz ? QStringList{*ersatz} : QStringList{};
    bool geaendert = false;
    const Dateiergebnis e = schreibeUm(
        pfad,
        [&](const QString &z) { return passt(z) ? std::optional<QStringList>(neu) : std::nullopt; },
        &geaendert);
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

const QString loescheBetrDSName = QStringLiteral("löscheBetrDS");
const QString loescheDiagDSName = QStringLiteral("löscheDiagDS");
} // namespace

QString getKernDS(qint32 idKern)
{
    return hole(pfadKernDat, kernPasst(idKern), nichtGefunden("getKernDS", QString::number(idKern)));
}

bool fuegeKernDSHinzu(const QString &ds)
{
    return fuegeHinzu(pfadKernDat, ds);
}

bool ersetzeKernDS(qint32 idKern, const QString &ds)
{
    return aendere(pfadKernDat, kernPasst(idKern), ds, nichtErsetzt("ersetzeKernDS"));
}

bool loescheKernDS(qint32 idKern)
{
    return aendere(pfadKernDat, kernPasst(idKern), std::nullopt,
            nichtGeloescht(QStringLiteral("löscheKernDS"), QString::number(idKern)));
}

QString getBetrDS(qint32 idKern, qint32 idBetr)
{
    return hole(pfadBetrDat, betrPasst(idKern, idBetr), nichtGefunden("getBetrDS", ids(idKern, idBetr)));
}

bool fuegeBetrDSHinzu(const QString &ds)
{
    return fuegeHinzu(pfadBetrDat, ds);
}

bool ersetzeBetrDS(qint32 idKern, qint32 idBetr, const QString &ds)
{
    return aendere(pfadBetrDat, betrPasst(idKern, idBetr), ds, nichtErsetzt("ersetzeBetrDS"));
}

bool loescheBetrDS(qint32 idKern, qint32 idBetr)
{
    return aendere(pfadBetrDat, betrPasst(idKern, idBetr), std::nullopt,
            nichtGeloescht(loescheBetrDSName, ids(idKern, idBetr)));
}

QString getDiagDS(qint32 idKern, qint32 idBetr)
{
    return hole(pfadDiagDat, betrPasst(idKern, idBetr), nichtGefunden("getDiagDS", ids(idKern, idBetr)));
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

qint32 getMaxIdKern()
{
    qint32 max = 0;
    lese(pfadKernDat, [&](const QString &z) {
        max = qMax(max, leseSchluessel(getFeld(z, KernFeld::kernID)).value_or(0));
        return true;
    });
    return max;
}

qint32 getMaxIdBetr(qint32 idKern)
{
    qint32 max = 0;
    lese(pfadBetrDat, [&](const QString &z) {
        if (hatSchluessel(z, FELD_ID_KERN, idKern))
            max = qMax(max, leseSchluessel(getFeld(z, FELD_ID_BETR)).value_or(0));
        return true;
    });
    return max;
}

QString getBetrStatus(const QString &idKern)
{
    QString status;
    lese(pfadBetrDat, [&](const QString &z) {
        if (getFeld(z, FELD_ID_KERN) != idKern)
            return true;
        if (getFeld(z, BETR_FELD_BETREND) == QLatin1String("offen")) {
            status = QStringLiteral("o");
            return false;
        }
        status = QStringLiteral("a");
        return true;
    });
    return status;
}

namespace {
// Stages the deletions of loescheBetrUndDiagDSe and shows its not-found messages.
void loescheBetrUndDiagDSe(Sammelaenderung &aenderung, qint32 idKern, const QList<qint32> &betrIds)
{
    const QSet<qint32> gesucht(betrIds.cbegin(), betrIds.cend());
    struct Datei {
        const QString &pfad;
        const QString &routine;
        QSet<qint32> vorhanden; // requested ids with at least one line
    };
    Datei dateien[] = {{pfadBetrDat, loescheBetrDSName, {}}, {pfadDiagDat, loescheDiagDSName, {}}};
    for (Datei &d : dateien) {
        aenderung.ersetze(d.pfad, [&](const QString &z) -> std::optional<QStringList> {
            if (!hatSchluessel(z, FELD_ID_KERN, idKern))
                return std::nullopt;
            const auto idBetr = leseSchluessel(getFeld(z, FELD_ID_BETR));
            if (!idBetr || !gesucht.contains(*idBetr))
                return std::nullopt;
            d.vorhanden.insert(*idBetr);
            return QStringList{};
        });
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

bool loescheBetrUndDiagDSe(qint32 idKern, const QList<qint32> &betrIds)
{
    Sammelaenderung aenderung;
    loescheBetrUndDiagDSe(aenderung, idKern, betrIds);
    return aenderung.uebernimm();
}

bool loescheKlientenUndBetreuungen(qint32 idKern, const QList<qint32> &betrIds)
{
    Sammelaenderung aenderung;
    if (!betrIds.isEmpty())
        loescheBetrUndDiagDSe(aenderung, idKern, betrIds);
    if (aenderung.fehler() == Dateiergebnis::Ok
        && !aenderung.ersetze(pfadKernDat, [&](const QString &z) {
               return kernPasst(idKern)(z) ? std::optional<QStringList>(QStringList{}) : std::nullopt;
           })
        && aenderung.fehler() == Dateiergebnis::Ok)
        meldeNichtGefunden(nichtGeloescht(QStringLiteral("löscheKernDS"), QString::number(idKern)));
    return aenderung.uebernimm();
}
