#include "moBereinigeDatum.h"

#include <QStringList>

#include "BetrDatFelder.h"
#include "Meldung.h"
#include "Zeilendatei.h"
#include "moFelder.h"
#include "moMain.h"

int laengeJahrTeil(const QString &datum)
{
    return int(datum.size() - (datum.lastIndexOf(u'.') + 1));
}

QString getJahrTeil(const QString &datum)
{
    const qsizetype punkt = datum.lastIndexOf(u'.');
    if (punkt < 0)
        zeigeMeldungOhneTitel(QStringLiteral("Fehler"));
    return datum.mid(punkt + 1);
}

// A field the line does not have is no date, so it has no short year either.
static bool feldHatKurzesJahr(const QString &ds, int nr)
{
    return zaehleFelder(ds) >= nr && laengeJahrTeil(getFeld(ds, nr)) < 3;
}

bool kernDSHatKurzesJahr(const QString &ds)
{
    return feldHatKurzesJahr(ds, KernFeld::gebdatum);
}

bool betrDSHatKurzesJahr(const QString &ds)
{
    return feldHatKurzesJahr(ds, BETR_FELD_BETRBEG) || feldHatKurzesJahr(ds, BETR_FELD_BETREND);
}

QString erweitereJahr(const QString &datum)
{
    if (laengeJahrTeil(datum) >= 3)
        return datum;
    QString jahr = getJahrTeil(datum);
    const qsizetype vorJahr = datum.size() - jahr.size();
    // Without a "." or without a year there is nothing to widen: the text stays as stored.
    if (vorJahr == 0 || jahr.isEmpty())
        return datum;
    const auto istZiffer = [](QChar c) { return c >= u'0' && c <= u'9'; };
    // "5" is year 05, not 205.
    if (jahr.size() == 1 && istZiffer(jahr[0]))
        jahr.prepend(u'0');
    int zahl = 0;
    for (qsizetype i = 0; i < jahr.size() && istZiffer(jahr[i]); ++i)
        zahl = zahl * 10 + (jahr[i].unicode() - u'0');
    return datum.left(vorJahr) + (zahl < 9 ? QStringLiteral("20") : QStringLiteral("19")) + jahr;
}

// "unbekannt" and "offen" are never short years, so they are left alone as well.
static bool erweitereFeld(QString &ds, int nr)
{
    if (!feldHatKurzesJahr(ds, nr))
        return false;
    const QString alt = getFeld(ds, nr);
    const QString neu = erweitereJahr(alt);
    if (neu == alt)
        return false;
    ds = setFeld(ds, nr, neu);
    return true;
}

static std::optional<QStringList> bereinigeKernZeile(const QString &ds)
{
    QString neu = ds;
    if (!erweitereFeld(neu, KernFeld::gebdatum))
        return std::nullopt;
    return QStringList{neu};
}

static std::optional<QStringList> bereinigeBetrZeile(const QString &ds)
{
    QString neu = ds;
    const bool beginn = erweitereFeld(neu, BETR_FELD_BETRBEG);
    const bool ende = erweitereFeld(neu, BETR_FELD_BETREND);
    if (!beginn && !ende)
        return std::nullopt;
    return QStringList{neu};
}

// A file is rewritten only when a date in it actually changed.
void bereinigeDatum()
{
    bool leer = true;
    const Dateiergebnis e = leseZeilen(pfadKernDat, [&](const QString &ersteZeile) {
        leer = ersteZeile.isEmpty();
        return false;
    });
    if (!meldeDateiFehler(e, pfadKernDat))
        return;
    // A new installation: nothing to repair in either file.
    if (leer)
        return;
    meldeDateiFehler(schreibeUm(pfadKernDat, bereinigeKernZeile), pfadKernDat);
    meldeDateiFehler(schreibeUm(pfadBetrDat, bereinigeBetrZeile), pfadBetrDat);
}
