#include "moBereinigeDatum.h"

#include <QDir>
#include <QStringList>

#include "BetrDatFelder.h"
#include "Meldung.h"
#include "Rohfeld.h"
#include "Win1252.h"
#include "Zeilendatei.h"
#include "moFelder.h"
#include "moMain.h"

int laengeJahrTeil(const QString &datum)
{
    return int(datum.size() - (datum.lastIndexOf(u'.') + 1));
}

QString getJahrTeil(const QString &datum)
{
    return datum.mid(datum.lastIndexOf(u'.') + 1);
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

namespace {
// The date fields of one file and how its records are named in the message.
struct Datumsdatei {
    const QString &pfad;
    QList<int> felder;
    QList<int> schluessel; // key fields, joined by "-"
};

// A short year without a "." cannot be widened: such dates stay as stored and are listed
// once per start in one message, not once per date.
bool ohnePunkt(const QString &datum)
{
    return laengeJahrTeil(datum) < 3 && !datum.contains(u'.');
}

// Reads only the date and key fields. zuAendern: some date would change; the records
// with a date that cannot be widened go to ohnePunktIn.
Dateiergebnis pruefe(const Datumsdatei &d, bool &zuAendern, QStringList &ohnePunktIn)
{
    zuAendern = false;
    return leseZeilenRoh(d.pfad, [&](QByteArrayView roh) {
        bool gemeldet = false;
        for (int nr : d.felder) {
            const auto feld = rohFeld(roh, nr);
            if (!feld)
                continue;
            const QString datum = win1252::dekodiere(*feld);
            if (ohnePunkt(datum) && !gemeldet) {
                QStringList ids;
                for (int s : d.schluessel)
                    ids.append(win1252::dekodiere(rohFeld(roh, s).value_or(QByteArrayView())));
                ohnePunktIn.append(ids.join(u'-'));
                gemeldet = true;
            }
            // A line with a bare CR is never rebuilt (see erweitere), so it asks for nothing.
            if (erweitereJahr(datum) != datum && !roh.contains(QByteArrayView("\r")))
                zuAendern = true;
        }
        return true;
    });
}

// A line holding a bare CR is copied as it is: rebuilt, it could not be written as one line.
std::optional<QStringList> erweitere(const QString &ds, const QList<int> &felder)
{
    if (ds.contains(u'\r'))
        return std::nullopt;
    QString neu = ds;
    for (int nr : felder)
        if (feldHatKurzesJahr(neu, nr))
            neu = setFeld(neu, nr, erweitereJahr(getFeld(neu, nr)));
    if (neu == ds)
        return std::nullopt;
    return QStringList{neu};
}

void meldeOhnePunkt(const QList<std::pair<const Datumsdatei *, QStringList>> &funde)
{
    constexpr qsizetype hoechstens = 10;
    QStringList zeilen;
    for (const auto &[datei, ids] : funde) {
        if (ids.isEmpty())
            continue;
        QString zeile = QDir::toNativeSeparators(datei->pfad)
                        + (datei->schluessel.size() == 1 ? QStringLiteral(": Klient ") : QStringLiteral(": Betreuung "))
                        + ids.first(qMin(ids.size(), hoechstens)).join(QStringLiteral(", "));
        if (ids.size() > hoechstens)
            zeile += QStringLiteral(" und ") + QString::number(ids.size() - hoechstens) + QStringLiteral(" weitere");
        zeilen.append(zeile);
    }
    if (!zeilen.isEmpty())
        zeigeMeldungOhneTitel(QStringLiteral("Fehler\rDiese Datumsangaben haben keinen Punkt und bleiben, wie sie sind:\r")
                              + zeilen.join(u'\r'));
}
} // namespace

// A file is rewritten only when a date in it actually changes.
void bereinigeDatum()
{
    bool leer = true;
    const Dateiergebnis e = leseZeilenRoh(pfadKernDat, [&](QByteArrayView ersteZeile) {
        leer = ersteZeile.isEmpty();
        return false;
    });
    if (!meldeDateiFehler(e, pfadKernDat))
        return;
    // A new installation: nothing to repair in either file.
    if (leer)
        return;
    const Datumsdatei dateien[] = {
        {pfadKernDat, {KernFeld::gebdatum}, {KernFeld::kernID}},
        {pfadBetrDat, {BETR_FELD_BETRBEG, BETR_FELD_BETREND}, {1, 2}},
    };
    QList<std::pair<const Datumsdatei *, QStringList>> ohnePunktIn;
    for (const Datumsdatei &d : dateien) {
        bool zuAendern = false;
        QStringList ids;
        if (!meldeDateiFehler(pruefe(d, zuAendern, ids), d.pfad))
            continue;
        ohnePunktIn.append({&d, ids});
        if (zuAendern)
            meldeDateiFehler(schreibeUm(d.pfad, [&](const QString &ds) { return erweitere(ds, d.felder); }), d.pfad);
    }
    meldeOhnePunkt(ohnePunktIn);
}
