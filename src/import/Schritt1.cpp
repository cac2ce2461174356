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
QString konvertiere(const QString &pfadKernDatAlt, const QString &pfadBetrDatAlt,
                    const QString &pfadKernExp, const QString &pfadBetrExp, const QString &pfadExtraExp)
{
    QString fehler;
    Zeilenausgabe kernExp(pfadKernExp), betrExp(pfadBetrExp), extraExp(pfadExtraExp);
    for (Zeilenausgabe *s : {&kernExp, &betrExp, &extraExp})
        if (s->fehler() != Dateiergebnis::Ok)
            return dateiFehlerText(s->fehler(), s->pfad());
    const auto lies = [&](const QString &pfad, const std::function<bool(qint64, const QString &)> &zeile) {
        qint64 nr = 0;
        const Dateiergebnis e = leseZeilen(pfad, [&](const QString &z) {
            ++nr;
            return istLeerzeile(z) || zeile(nr, z);
        });
        if (e != Dateiergebnis::Ok)
            fehler = dateiFehlerText(e, pfad);
        return fehler.isEmpty();
    };

    // Client pass. Only the first line of a client id counts: the episode pass takes the
    // first match.
    QHash<QString, Geburt> geburten;
    const bool kernOk = lies(pfadKernDatAlt, [&](qint64 nr, const QString &zeile) {
        QStringList f = zeile.split(trenner);
        f.resize(9);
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
    const bool betrOk = lies(pfadBetrDatAlt, [&](qint64 nr, const QString &zeile) {
        QString alter;
        const auto g = geburten.constFind(zeile.section(trenner, 0, 0));
        if (g != geburten.cend()) {
            if (g->unbekannt) {
                alter = QStringLiteral("unbekannt");
            } else {
                const QString beginn = zeile.section(trenner, 2, 2);
                const auto b = leseDeutschesDatum(beginn);
                if (!b) {
                    fehler = zeilenFehler(pfadBetrDatAlt, nr, QStringLiteral("Das Beginndatum \"") + beginn
                                                                  + QStringLiteral("\" ist kein Datum."));
                    return false;
                }
                alter = varnelAlter(g->datum, *b);
            }
        }
        betrExp.schreibe(zeile + trenner + alter);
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
                       const QString &pfadKernExp, const QString &pfadBetrExp, const QString &pfadExtraExp)
{
    const QString fehler = konvertiere(pfadKernDatAlt, pfadBetrDatAlt, pfadKernExp, pfadBetrExp, pfadExtraExp);
    return fehler.isEmpty() ? fehler : schrittFehlerText(SCHRITT1_NAME, fehler);
}
