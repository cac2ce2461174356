#include "Datensatzspeicher.h"

#include <QSet>

#include "BetrDatFelder.h"
#include "Meldung.h"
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

bool lese(const QString &pfad, QStringList &zeilen)
{
    return meldeDateiFehler(leseZeilen(pfad, zeilen), pfad);
}

bool schreibe(const QString &pfad, const QStringList &zeilen)
{
    return meldeDateiFehler(schreibeZeilen(pfad, zeilen), pfad);
}

template <class Passt>
QString hole(const QString &pfad, Passt passt, const QString &nichtGefunden)
{
    QStringList zeilen;
    if (!lese(pfad, zeilen))
        return {};
    for (const QString &z : zeilen)
        if (passt(z))
            return z;
    meldeNichtGefunden(nichtGefunden);
    return {};
}

void fuegeHinzu(const QString &pfad, const QString &ds)
{
    meldeDateiFehler(haengeZeileAn(pfad, ds), pfad);
}

// Replaces every matching line by *ersatz, or removes it when ersatz is empty. Without a
// match the file is left untouched.
template <class Passt>
void aendere(const QString &pfad, Passt passt, const std::optional<QString> &ersatz,
             const QString &nichtGefunden)
{
    QStringList zeilen;
    if (!lese(pfad, zeilen))
        return;
    bool gefunden = false;
    if (ersatz) {
        for (QString &z : zeilen)
            if (passt(z)) {
                z = *ersatz;
                gefunden = true;
            }
    } else {
        gefunden = zeilen.removeIf(passt) > 0;
    }
    if (!gefunden) {
        meldeNichtGefunden(nichtGefunden);
        return;
    }
    schreibe(pfad, zeilen);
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

void fuegeKernDSHinzu(const QString &ds)
{
    fuegeHinzu(pfadKernDat, ds);
}

void ersetzeKernDS(qint32 idKern, const QString &ds)
{
    aendere(pfadKernDat, kernPasst(idKern), ds, nichtErsetzt("ersetzeKernDS"));
}

void loescheKernDS(qint32 idKern)
{
    aendere(pfadKernDat, kernPasst(idKern), std::nullopt,
            nichtGeloescht(QStringLiteral("löscheKernDS"), QString::number(idKern)));
}

QString getBetrDS(qint32 idKern, qint32 idBetr)
{
    return hole(pfadBetrDat, betrPasst(idKern, idBetr), nichtGefunden("getBetrDS", ids(idKern, idBetr)));
}

void fuegeBetrDSHinzu(const QString &ds)
{
    fuegeHinzu(pfadBetrDat, ds);
}

void ersetzeBetrDS(qint32 idKern, qint32 idBetr, const QString &ds)
{
    aendere(pfadBetrDat, betrPasst(idKern, idBetr), ds, nichtErsetzt("ersetzeBetrDS"));
}

void loescheBetrDS(qint32 idKern, qint32 idBetr)
{
    aendere(pfadBetrDat, betrPasst(idKern, idBetr), std::nullopt,
            nichtGeloescht(loescheBetrDSName, ids(idKern, idBetr)));
}

QString getDiagDS(qint32 idKern, qint32 idBetr)
{
    return hole(pfadDiagDat, betrPasst(idKern, idBetr), nichtGefunden("getDiagDS", ids(idKern, idBetr)));
}

void fuegeDiagDSHinzu(const QString &ds)
{
    fuegeHinzu(pfadDiagDat, ds);
}

void ersetzeDiagDS(qint32 idKern, qint32 idBetr, const QString &ds)
{
    aendere(pfadDiagDat, betrPasst(idKern, idBetr), ds, nichtErsetzt("ersetzeDiagDS"));
}

void loescheDiagDS(qint32 idKern, qint32 idBetr)
{
    aendere(pfadDiagDat, betrPasst(idKern, idBetr), std::nullopt,
            nichtGeloescht(loescheDiagDSName, ids(idKern, idBetr)));
}

qint32 getMaxIdKern()
{
    QStringList zeilen;
    qint32 max = 0;
    if (lese(pfadKernDat, zeilen))
        for (const QString &z : zeilen)
            max = qMax(max, leseSchluessel(getFeld(z, KernFeld::kernID)).value_or(0));
    return max;
}

qint32 getMaxIdBetr(qint32 idKern)
{
    QStringList zeilen;
    qint32 max = 0;
    if (lese(pfadBetrDat, zeilen))
        for (const QString &z : zeilen)
            if (hatSchluessel(z, FELD_ID_KERN, idKern))
                max = qMax(max, leseSchluessel(getFeld(z, FELD_ID_BETR)).value_or(0));
    return max;
}

QString getBetrStatus(const QString &idKern)
{
    QStringList zeilen;
    if (!lese(pfadBetrDat, zeilen))
        return {};
    bool gesehen = false;
    for (const QString &z : zeilen) {
        if (getFeld(z, FELD_ID_KERN) != idKern)
            continue;
        if (getFeld(z, BETR_FELD_BETREND) == QLatin1String("offen"))
            return QStringLiteral("o");
        gesehen = true;
    }
    return gesehen ? QStringLiteral("a") : QString();
}

void loescheBetrUndDiagDSe(qint32 idKern, const QList<qint32> &betrIds)
{
    const QSet<qint32> gesucht(betrIds.cbegin(), betrIds.cend());
    struct Datei {
        const QString &pfad;
        const QString &routine;
        QStringList zeilen;
        QSet<qint32> vorhanden; // requested ids with at least one line
    };
    Datei dateien[] = {{pfadBetrDat, loescheBetrDSName, {}, {}},
                       {pfadDiagDat, loescheDiagDSName, {}, {}}};
    // Both files are read before either changes, and diagDat is rewritten only after
    // betrDat: no diagnosis line goes while its episode line stays.
    for (Datei &d : dateien) {
        if (!lese(d.pfad, d.zeilen))
            return;
        d.zeilen.removeIf([&](const QString &z) {
            if (!hatSchluessel(z, FELD_ID_KERN, idKern))
                return false;
            const auto idBetr = leseSchluessel(getFeld(z, FELD_ID_BETR));
            if (!idBetr || !gesucht.contains(*idBetr))
                return false;
            d.vorhanden.insert(*idBetr);
            return true;
        });
    }
    const bool betrGeaendert = !dateien[0].vorhanden.isEmpty();
    const bool diagGeaendert = !dateien[1].vorhanden.isEmpty();
    // One deletion after the other would find a repeated id gone the second time.
    for (qint32 idBetr : betrIds)
        for (Datei &d : dateien)
            if (!d.vorhanden.remove(idBetr))
                meldeNichtGefunden(nichtGeloescht(d.routine, ids(idKern, idBetr)));
    if (betrGeaendert && !schreibe(dateien[0].pfad, dateien[0].zeilen))
        return;
    if (diagGeaendert)
        schreibe(dateien[1].pfad, dateien[1].zeilen);
}
