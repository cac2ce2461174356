#include "Betreuungsspeicher.h"

#include "Zeitraumpruefung.h"

#include "core/BetrDatFelder.h"
#include "core/Meldung.h"
#include "core/Rohfeld.h"
#include "core/Sammelaenderung.h"
#include "core/Zeilendatei.h"
#include "core/moFelder.h"
#include "core/moMain.h"

namespace {
// Lines are told apart by their keys as read: only the lines that change are decoded.
bool istBetreuung(QByteArrayView zeile, qint32 idKern, qint32 idBetr)
{
    return hatRohSchluessel(zeile, 1, idKern) && hatRohSchluessel(zeile, 2, idBetr);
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
    void zaehle(QByteArrayView zeile)
    {
        gesehen = true;
        const auto ende = rohFeld(zeile, BETR_FELD_BETREND);
        offen = offen || (ende && istEndeOffen(*ende));
    }
    QString text() const { return offen ? QStringLiteral("o") : gesehen ? QStringLiteral("a") : QString(); }
};

// The episode's diagDat line in place of each line with its ids (nurEine: of the first; the
// others go), appended when there is none: without it the episode's diagnoses would be lost.
void schreibeDiagZeile(Sammelaenderung &s, const Betreuungsschreibung &b, bool nurEine)
{
    bool gefunden = false;
    s.ersetzeRoh(pfadDiagDat, [&](QByteArrayView roh) -> std::optional<QStringList> {
        if (!istBetreuung(roh, b.idKern, b.idBetr))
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
            if (hatRohSchluessel(roh, 1, b.idKern))
                status.zaehle(roh);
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
        s.ersetzeRoh(pfadBetrDat, [&](QByteArrayView z) -> std::optional<QStringList> {
            if (istBetreuung(z, b.idKern, b.idBetr)) {
                gefunden = true;
                return QStringList{b.betrDS};
            }
            if (hatRohSchluessel(z, 1, b.idKern))
                status.zaehle(z);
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
    s.ersetzeRoh(pfadKernDat, [&](QByteArrayView z) -> std::optional<QStringList> {
        if (!hatRohSchluessel(z, KernFeld::kernID, b.idKern))
            return std::nullopt;
        kernGefunden = true;
        return QStringList{kernDS};
    });
    if (s.fehler() == Dateiergebnis::Ok && !kernGefunden)
        meldeNichtErsetzt("ersetzeKernDS");
    return s.uebernimm();
}
