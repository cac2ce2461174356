/*
 * Reads one client's care periods and checks a proposed begin and end against them. leseZeitraeume
 * parses the periods and sorts them. Zeitraumpruefung holds them together with the edited
 * episode's id, and istEigene uses that id to leave the episode's own period out of every check.
 * pruefeEnde expects a begin that pruefeVon has accepted, because it never tests whether von
 * itself lies in a period.
 */
#include "Zeitraumpruefung.h"

#include <algorithm>

#include "core/Zeichen.h"
#include "core/moFelder.h"

namespace {
bool enthaelt(const Zeitraum &z, const QDate &d)
{
    // Both bounds count: a period from 1 to 10 March contains 1 and 10 March, and an open period
    // contains every day from its begin on.
    return z.von <= d && (!z.bis || *z.bis >= d);
}
} // namespace

Dateiergebnis leseZeitraeume(const QString &pfadBetrDat, qint32 kernID, QList<Zeitraum> &zeitraeume)
{
    zeitraeume.clear();
    const Dateiergebnis e = leseZeilenRoh(pfadBetrDat, [&](QByteArrayView zeile) {
        if (leseSchluessel(dekodiereFelder(zeile, 1)) != kernID)
            return true;
        const QStringList felder = dekodiereFelder(zeile, 4).split(TRENNER);
        if (felder.size() < 4)
            return true;
        Zeitraum z;
        z.betrID = leseSchluessel(felder[1]);
        const auto von = leseGespeichertesDatum(felder[2]);
        if (!von)
            return true;
        z.von = *von;
        if (!istEndeOffen(felder[3])) {
            z.bis = leseGespeichertesDatum(felder[3]);
            if (!z.bis)
                return true;
        }
        zeitraeume.append(z);
        return true;
    });
    std::stable_sort(zeitraeume.begin(), zeitraeume.end(),
                     [](const Zeitraum &a, const Zeitraum &b) { return a.von < b.von; });
    return e;
}

Zeitraumpruefung::Zeitraumpruefung(QList<Zeitraum> zeitraeume, std::optional<qint32> eigeneBetrID)
    : m_zeitraeume(std::move(zeitraeume)), m_eigene(eigeneBetrID)
{
}

bool Zeitraumpruefung::istEigene(const Zeitraum &z) const
{
    return m_eigene && z.betrID == m_eigene;
}

QDate Zeitraumpruefung::schlageVonVor(const QDate &heute) const
{
    QDate d = heute;
    // Whole passes repeat until no period moves d, because a step back can land in a period the
    // pass has already checked. With A from 1 to 10 March, B from 11 to 20 March and heute 15
    // March, B moves d to 10 March, and the next pass lets A move it to the last day of February.
    for (bool bewegt = true; bewegt;) {
        bewegt = false;
        for (const Zeitraum &z : m_zeitraeume) {
            if (!istEigene(z) && enthaelt(z, d)) {
                d = z.von.addDays(-1);
                bewegt = true;
            }
        }
    }
    return d;
}

bool Zeitraumpruefung::pruefeVon(const QDate &von) const
{
    return std::none_of(m_zeitraeume.begin(), m_zeitraeume.end(),
                        [&](const Zeitraum &z) { return !istEigene(z) && enthaelt(z, von); });
}

bool Zeitraumpruefung::pruefeEnde(const QDate &von, const std::optional<QDate> &bis) const
{
    if (bis && von > *bis)
        return false;
    return std::none_of(m_zeitraeume.begin(), m_zeitraeume.end(), [&](const Zeitraum &z) {
        // With von on 1 March and another period beginning on 10 March, bis on 9 March passes,
        // while bis on 10 March or an open end is refused.
        return !istEigene(z) && von < z.von && (!bis || *bis >= z.von);
    });
}
