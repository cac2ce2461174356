#include "moBereinigeDatum.h"

#include <QDir>
#include <QStringList>
#include <algorithm>
#include <array>
#include <optional>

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

namespace {
bool istZiffer(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// A short year that is not one or two digits (" 5", "5x", the empty year of "3.4.") is no
// year the repair can recognise: widened, it would become a wrong date.
bool hatJahreszahl(const QString &datum)
{
    const QString jahr = getJahrTeil(datum);
    return !jahr.isEmpty() && jahr.size() <= 2 && std::all_of(jahr.cbegin(), jahr.cend(), istZiffer);
}
} // namespace

QString erweitereJahr(const QString &datum)
{
    // Without a "." or without a year there is nothing to widen: the text stays as stored.
    if (!datum.contains(u'.') || !hatJahreszahl(datum))
        return datum;
    QString jahr = getJahrTeil(datum);
    // "5" is year 05, not 205.
    if (jahr.size() == 1)
        jahr.prepend(u'0');
    return datum.left(datum.lastIndexOf(u'.') + 1) + (jahr.toInt() < 9 ? QStringLiteral("20") : QStringLiteral("19"))
           + jahr;
}

namespace {
// The date fields of one file and how its records are named in the message.
struct Datumsdatei {
    const QString &pfad;
    QList<int> felder;
    QList<int> schluessel; // key fields, joined by "-"
};

// Short years the repair leaves as stored, by the reason, each with the records (their
// keys) that hold one: listed once per start in one message, not once per date.
enum Unveraendert { OhnePunkt, OhneJahreszahl, GRUENDE };
using Unveraenderte = std::array<QStringList, GRUENDE>;

std::optional<Unveraendert> bleibtUnveraendert(const QString &datum)
{
    if (laengeJahrTeil(datum) >= 3)
        return std::nullopt;
    if (!datum.contains(u'.'))
        return OhnePunkt;
    if (!hatJahreszahl(datum))
        return OhneJahreszahl;
    return std::nullopt;
}

// Reads only the date and key fields. zuAendern: some date would change.
Dateiergebnis pruefe(const Datumsdatei &d, bool &zuAendern, Unveraenderte &unveraendert)
{
    zuAendern = false;
    return leseZeilenRoh(d.pfad, [&](QByteArrayView roh) {
        std::array<bool, GRUENDE> genannt{};
        for (int nr : d.felder) {
            const auto feld = rohFeld(roh, nr);
            if (!feld)
                continue;
            const QString datum = win1252::dekodiere(*feld);
            if (const auto grund = bleibtUnveraendert(datum); grund && !genannt[*grund]) {
                QStringList ids;
                for (int s : d.schluessel)
                    ids.append(win1252::dekodiere(rohFeld(roh, s).value_or(QByteArrayView())));
                unveraendert[*grund].append(ids.join(u'-'));
                genannt[*grund] = true;
            }
            if (erweitereJahr(datum) != datum)
                zuAendern = true;
        }
        return true;
    });
}

std::optional<QStringList> erweitere(const QString &ds, const QList<int> &felder)
{
    QString neu = ds;
    for (int nr : felder)
        if (feldHatKurzesJahr(neu, nr))
            neu = setFeld(neu, nr, erweitereJahr(getFeld(neu, nr)));
    if (neu == ds)
        return std::nullopt;
    return QStringList{neu};
}

void meldeUnveraenderte(const QList<std::pair<const Datumsdatei *, Unveraenderte>> &funde)
{
    constexpr qsizetype hoechstens = 10;
    const QString kopf[GRUENDE] = {
        QStringLiteral("Diese Datumsangaben haben keinen Punkt und bleiben, wie sie sind:"),
        QStringLiteral("Diese Datumsangaben haben keine Jahreszahl und bleiben, wie sie sind:"),
    };
    QStringList zeilen;
    for (int grund = 0; grund < GRUENDE; ++grund) {
        QStringList dateien;
        for (const auto &[datei, unveraendert] : funde) {
            const QStringList &ids = unveraendert[grund];
            if (ids.isEmpty())
                continue;
            QString zeile = QDir::toNativeSeparators(datei->pfad)
                            + (datei->schluessel.size() == 1 ? QStringLiteral(": Klient ") : QStringLiteral(": Betreuung "))
                            + ids.first(qMin(ids.size(), hoechstens)).join(QStringLiteral(", "));
            if (ids.size() > hoechstens)
                zeile += QStringLiteral(" und ") + QString::number(ids.size() - hoechstens) + QStringLiteral(" weitere");
            dateien.append(zeile);
        }
        if (!dateien.isEmpty())
            zeilen << kopf[grund] << dateien;
    }
    if (!zeilen.isEmpty())
        zeigeMeldungOhneTitel(QStringLiteral("Fehler\r") + zeilen.join(u'\r'));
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
    QList<std::pair<const Datumsdatei *, Unveraenderte>> unveraendert;
    for (const Datumsdatei &d : dateien) {
        bool zuAendern = false;
        Unveraenderte funde;
        if (!meldeDateiFehler(pruefe(d, zuAendern, funde), d.pfad))
            continue;
        unveraendert.append({&d, funde});
        if (zuAendern)
            meldeDateiFehler(schreibeUm(d.pfad, [&](const QString &ds) { return erweitere(ds, d.felder); }), d.pfad);
    }
    meldeUnveraenderte(unveraendert);
}
