#include "Schritt1.h"

#include <QDate>
#include <QHash>

#include "Importdateien.h"
#include "Zeilenausgabe.h"
#include "core/moMain.h"

namespace {
// What the episode pass needs of a client: its birth date, or none when it is unknown.
struct Geburt {
    bool unbekannt = false;
    QDate datum;
};
}

QString varnelAlter(const QDate &geburt, const QDate &beginn)
{
    const qint64 tage = geburt.daysTo(beginn);
    const int jahr = QDate(1899, 12, 30).addDays(tage).year();
    return QStringLiteral("%1").arg(((jahr % 100) + 100) % 100, 2, 10, QLatin1Char('0'));
}

namespace {
bool hatZeilenumbruch(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

// The first of the fields that holds a line break: no scratch line could carry it.
std::optional<QString> umbruchFehler(const QStringList &felder)
{
    for (qsizetype i = 0; i < felder.size(); ++i)
        if (hatZeilenumbruch(felder[i]))
            return wertFehler(felder[i], QStringLiteral("in Feld ") + QString::number(i + 1)
                                             + QStringLiteral(" enthält einen Zeilenumbruch."));
    return std::nullopt;
}

QString konvertiere(const QString &pfadKernDatAlt, const QString &pfadBetrDatAlt,
                    const QString &pfadKernExp, const QString &pfadBetrExp, const QString &pfadExtraExp,
                    Zeilenherkunft &kernHerkunft, Zeilenherkunft &betrHerkunft)
{
    QString fehler;
    Zeilenausgabe kernExp(pfadKernExp), betrExp(pfadBetrExp), extraExp(pfadExtraExp);
    for (Zeilenausgabe *s : {&kernExp, &betrExp, &extraExp})
        if (s->fehler() != Dateiergebnis::Ok)
            return dateiFehlerText(s->fehler(), s->pfad());
    const auto lies = [&](const QString &pfad, Zeilenherkunft &herkunft,
                          const std::function<bool(qint64, const QString &)> &zeile) {
        herkunft = {pfad, {}};
        qint64 nr = 0;
        const Dateiergebnis e = leseZeilen(pfad, [&](const QString &z) {
            ++nr;
            if (istLeerzeile(z))
                return true;
            herkunft.zeilen.append(nr);
            return zeile(nr, z);
        });
        if (e != Dateiergebnis::Ok)
            fehler = dateiFehlerText(e, pfad);
        return fehler.isEmpty();
    };

    // Client pass. Only the first line of a client id counts: the episode pass takes the
    // first match.
    QHash<QString, Geburt> geburten;
    const bool kernOk = lies(pfadKernDatAlt, kernHerkunft, [&](qint64 nr, const QString &zeile) {
        QStringList f = zeile.split(trenner);
        f.resize(9);
        if (const auto umbruch = umbruchFehler(f)) {
            fehler = zeilenFehler(pfadKernDatAlt, nr, *umbruch);
            return false;
        }
        Geburt g;
        QString jahr;
        if (istUnbekannt(f[6])) {
            // The forms and the export know the birth date "unbekannt" in this spelling only.
            f[6] = QStringLiteral("unbekannt");
            g.unbekannt = true;
            jahr = f[6];
        } else if (const auto d = leseDeutschesDatum(f[6])) {
            g.datum = *d;
            jahr = QString::number(d->year());
            f[6] = mitVierstelligemJahr(f[6]);
        } else {
            fehler = zeilenFehler(pfadKernDatAlt, nr, QStringLiteral("Das Geburtsdatum \"") + f[6]
                                                          + QStringLiteral("\" ist kein Datum."));
            return false;
        }
        if (!geburten.contains(f[0]))
            geburten.insert(f[0], g);
        kernExp.schreibe(QStringList{f[0], {}, {}, {}, {}, {}, jahr, f[7], f[8]}.join(trenner));
        extraExp.schreibe(f.join(trenner) + trenner);
        return true;
    });
    if (!kernOk)
        return fehler;

    // Episode pass: the whole line, the separator and the age text. An episode whose client
    // line is missing gets an empty age; step 2 uses the age only for clients it finds.
    // Every begin must be a date: an episode without one could never be reported.
    const bool betrOk = lies(pfadBetrDatAlt, betrHerkunft, [&](qint64 nr, const QString &zeile) {
        QStringList f = zeile.split(trenner);
        if (const auto umbruch = umbruchFehler(f)) {
            fehler = zeilenFehler(pfadBetrDatAlt, nr, *umbruch);
            return false;
        }
        const QString beginn = f.value(2);
        const auto b = leseDeutschesDatum(beginn);
        if (!b) {
            fehler = zeilenFehler(pfadBetrDatAlt, nr, QStringLiteral("Das Beginndatum \"") + beginn
                                                          + QStringLiteral("\" ist kein Datum."));
            return false;
        }
        QString alter;
        const auto g = geburten.constFind(f[0]);
        if (g != geburten.cend())
            alter = g->unbekannt ? QStringLiteral("unbekannt") : varnelAlter(g->datum, *b);
        bool verbreitert = false;
        for (qsizetype i = 2; i <= 3 && i < f.size(); ++i) {
            const QString datum = mitVierstelligemJahr(f[i]);
            verbreitert = verbreitert || datum != f[i];
            f[i] = datum;
        }
        betrExp.schreibe((verbreitert ? f.join(trenner) : zeile) + trenner + alter);
        return true;
    });
    if (!betrOk)
        return fehler;
    for (Zeilenausgabe *s : {&kernExp, &betrExp, &extraExp})
        if (s->schliesse() != Dateiergebnis::Ok)
            return dateiFehlerText(s->fehler(), s->pfad());
    return {};
}
} // namespace

QString varnelZuExport(const QString &pfadKernDatAlt, const QString &pfadBetrDatAlt,
                       const QString &pfadKernExp, const QString &pfadBetrExp, const QString &pfadExtraExp,
                       Zeilenherkunft *kernHerkunft, Zeilenherkunft *betrHerkunft)
{
    Zeilenherkunft kern, betr;
    const QString fehler = konvertiere(pfadKernDatAlt, pfadBetrDatAlt, pfadKernExp, pfadBetrExp, pfadExtraExp,
                                       kernHerkunft ? *kernHerkunft : kern, betrHerkunft ? *betrHerkunft : betr);
    return fehler.isEmpty() ? fehler : schrittFehlerText(SCHRITT1_NAME, fehler);
}
