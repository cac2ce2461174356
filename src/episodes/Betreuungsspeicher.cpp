#include "Betreuungsspeicher.h"

#include "Zeitraumpruefung.h"

#include "core/BetrDatFelder.h"
#include "core/Meldung.h"
#include "core/Sammelaenderung.h"
#include "core/Zeilendatei.h"
#include "core/moFelder.h"
#include "core/moMain.h"

namespace {
bool istSchluessel(const QString &zeile, int feld, qint32 id)
{
    return leseSchluessel(getFeld(zeile, feld)) == id;
}

bool istBetreuung(const QString &zeile, qint32 idKern, qint32 idBetr)
{
    return istSchluessel(zeile, 1, idKern) && istSchluessel(zeile, 2, idBetr);
}

// Collects the ends of one client's episodes.
struct Status {
    bool gesehen = false;
    bool offen = false;
    void zaehle(const QString &ende)
    {
        gesehen = true;
        offen = offen || istEndeOffen(ende);
    }
    QString text() const { return offen ? QStringLiteral("o") : gesehen ? QStringLiteral("a") : QString(); }
};

// The episode's diagDat line in place of each line with its ids (nurEine: of the first; the
// others go), appended when there is none: without it the episode's diagnoses would be lost.
void schreibeDiagZeile(Sammelaenderung &s, const Betreuungsschreibung &b, bool nurEine)
{
    bool gefunden = false;
    s.ersetzeRoh(pfadDiagDat, [&](QByteArrayView roh) -> std::optional<QStringList> {
        if (!istBetreuung(dekodiereFelder(roh, 2), b.idKern, b.idBetr))
            return std::nullopt;
        const bool weitere = gefunden;
        gefunden = true;
        return weitere && nurEine ? QStringList{} : QStringList{b.diagDS};
    });
    if (!gefunden && s.fehler() == Dateiergebnis::Ok)
        s.haengeAn(pfadDiagDat, b.diagDS);
}

void meldeNichtErsetzt(const char *routine)
{
    zeigeMeldung(QStringLiteral("Achtung: ") + QLatin1String(routine) + QStringLiteral(" hat nicht ersetzt"),
                 Knoepfe::OK, Symbol::Kritisch);
}
} // namespace

bool schreibeBetreuung(const Betreuungsschreibung &b)
{
    Sammelaenderung s;
    Status status;
    status.zaehle(getFeld(b.betrDS, BETR_FELD_BETREND));

    if (b.isNeu) {
        const Dateiergebnis e = leseZeilenRoh(pfadBetrDat, [&](QByteArrayView roh) {
            const QString z = dekodiereFelder(roh, BETR_FELD_BETREND);
            if (istSchluessel(z, 1, b.idKern))
                status.zaehle(getFeld(z, BETR_FELD_BETREND));
            return true;
        });
        if (!meldeDateiFehler(e, pfadBetrDat))
            return false;
        s.haengeAn(pfadBetrDat, b.betrDS);
        // A line left with the new ids (an interrupted deletion) would be found before the
        // new one: the new line takes the place of the first, the others go.
        schreibeDiagZeile(s, b, true);
    } else {
        bool gefunden = false;
        s.ersetze(pfadBetrDat, [&](const QString &z) -> std::optional<QStringList> {
            if (istBetreuung(z, b.idKern, b.idBetr)) {
                gefunden = true;
                return QStringList{b.betrDS};
            }
            if (istSchluessel(z, 1, b.idKern))
                status.zaehle(getFeld(z, BETR_FELD_BETREND));
            return std::nullopt;
        });
        if (s.fehler() != Dateiergebnis::Ok)
            return meldeDateiFehler(s.fehler(), s.fehlerPfad());
        if (!gefunden) {
            meldeNichtErsetzt("ersetzeBetrDS");
            return false;
        }
        schreibeDiagZeile(s, b, false);
    }

    bool kernGefunden = false;
    const QString kernDS = b.kernDS(status.text());
    s.ersetze(pfadKernDat, [&](const QString &z) -> std::optional<QStringList> {
        if (!istSchluessel(z, KernFeld::kernID, b.idKern))
            return std::nullopt;
        kernGefunden = true;
        return QStringList{kernDS};
    });
    if (s.fehler() == Dateiergebnis::Ok && !kernGefunden)
        meldeNichtErsetzt("ersetzeKernDS");
    return s.uebernimm();
}
