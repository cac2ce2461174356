/*
 * Converts the earlier program's client and episode files into three scratch files in two passes
 * over raw bytes. The client pass checks and normalises each birth date and keeps the first birth
 * date per client id. It writes a reduced line to kernExp and the whole line to extraExp. The
 * episode pass needs that table to append each episode's age text to its line in betrExp. Blank
 * lines are skipped but still counted, so error line numbers and the recorded Zeilenherkunft refer
 * to the source files. The first error stops the run, and varnelZuExport prefixes it with the step
 * name.
 */
#include "Schritt1.h"

#include <QDate>
#include <QHash>

#include "Importdateien.h"
#include "Zeilenausgabe.h"
#include "core/Win1252.h"
#include "core/moMain.h"

namespace {
// What the episode pass needs of a client: its birth date, or none when it is unknown.
struct Geburt {
    // Set when the birth date reads as unknown; datum then stays a null date.
    bool unbekannt = false;
    QDate datum;
};
}

QString varnelAlter(const QDate &geburt, const QDate &beginn)
{
    // For example, birth 01.01.1980 and begin 01.01.2020 are 14610 days apart. 30.12.1899 plus
    // 14610 days is 31.12.1939, which gives "39".
    const qint64 tage = geburt.daysTo(beginn);
    const int jahr = QDate(1899, 12, 30).addDays(tage).year();
    // The double modulo keeps the text in 00 to 99 even for a negative year, such as one from a
    // begin before the birth.
    return QStringLiteral("%1").arg(((jahr % 100) + 100) % 100, 2, 10, QLatin1Char('0'));
}

namespace {
// The first of the fields that holds a line break: no scratch line could carry it.
std::optional<QString> umbruchFehler(const Rohfelder &felder, int anzahl)
{
    // Looks at most at the first anzahl fields. The message names the field counted from 1.
    for (int i = 0; i < anzahl && i < felder.size(); ++i)
        if (hatZeilenumbruch(felder[i]))
            return wertFehler(win1252::dekodiere(felder[i]), QStringLiteral("in Feld ") + QString::number(i + 1)
                                                                 + QStringLiteral(" enthält einen Zeilenumbruch."));
    return std::nullopt;
}

// Joins the fields with TRENN_BYTE and adds no trailing separator.
void haengeAn(Zeilenpuffer &zeile, const Rohfelder &felder)
{
    for (qsizetype i = 0; i < felder.size(); ++i) {
        if (i > 0)
            zeile += TRENN_BYTE;
        zeile += felder[i];
    }
}

QString konvertiere(const QString &pfadKernDatAlt, const QString &pfadBetrDatAlt,
                    const QString &pfadKernExp, const QString &pfadBetrExp, const QString &pfadExtraExp,
                    Zeilenherkunft &kernHerkunft, Zeilenherkunft &betrHerkunft)
{
    QString fehler;
    // All three outputs are opened before any input is read, so a failure to create one returns
    // before a line is read.
    Zeilenausgabe kernExp(pfadKernExp), betrExp(pfadBetrExp), extraExp(pfadExtraExp);
    for (Zeilenausgabe *s : {&kernExp, &betrExp, &extraExp})
        if (s->fehler() != Dateiergebnis::Ok)
            return importDateiFehlerText(s->fehler(), s->pfad());
    // Numbers every physical line, blank ones included, and records the number of each non-blank
    // line in herkunft. The callback returning false stops the read. The result is true only while
    // fehler is empty, so a line error and a read error both end the pass.
    const auto lies = [&](const QString &pfad, Zeilenherkunft &herkunft,
                          const std::function<bool(qint64, QByteArrayView)> &zeile) {
        herkunft = {pfad, {}};
        qint64 nr = 0;
        const Dateiergebnis e = leseZeilenRoh(pfad, [&](QByteArrayView z) {
            ++nr;
            if (istLeerzeile(z))
                return true;
            herkunft.zeilen.append(nr);
            return zeile(nr, z);
        });
        if (e != Dateiergebnis::Ok)
            fehler = importDateiFehlerText(e, pfad);
        return fehler.isEmpty();
    };

    // Client pass. Only the first line of a client id counts: the episode pass takes the
    // first match.
    QHash<QByteArray, Geburt> geburten;
    Rohfelder f;
    Zeilenpuffer aus;
    const bool kernOk = lies(pfadKernDatAlt, kernHerkunft, [&](qint64 nr, QByteArrayView zeile) {
        zerlegeRoh(zeile, TRENN_BYTE, f);
        // Further fields are dropped, missing ones read as empty.
        while (f.size() < 9)
            f.append(QByteArrayView());
        // Exactly nine fields from here on, so f[6] to f[8] always exist.
        f.resize(9);
        if (const auto umbruch = umbruchFehler(f, 9)) {
            fehler = zeilenFehler(pfadKernDatAlt, nr, *umbruch);
            return false;
        }
        Geburt g;
        // Declared outside the branch because f[6] may then view vierstellig's bytes, which must
        // live until the line has been written.
        QByteArray jahr, vierstellig;
        if (istUnbekannt(f[6])) {
            // The forms and the export know the birth date "unbekannt" in this spelling only.
            f[6] = "unbekannt";
            g.unbekannt = true;
            jahr = "unbekannt";
        } else if (const auto d = leseDeutschesDatum(f[6])) {
            g.datum = *d;
            jahr = QByteArray::number(d->year());
            if (auto neu = mitVierstelligemJahr(f[6])) {
                vierstellig = *neu;
                // The four-digit form reaches only extraExp; kernExp receives only the year.
                f[6] = vierstellig;
            }
        } else {
            fehler = zeilenFehler(pfadKernDatAlt, nr, QStringLiteral("Das Geburtsdatum \"") + win1252::dekodiere(f[6])
                                                          + QStringLiteral("\" ist kein Datum."));
            return false;
        }
        const QByteArray id = f[0].toByteArray();
        // A later line with the same id is still written out, but its birth date is not used for
        // the episodes.
        if (!geburten.contains(id))
            geburten.insert(id, g);
        aus.leere();
        // kernExp line: id, five empty fields, then year, f[7] and f[8] as fields 7 to 9. Step 2
        // reads fields 7, 8 and 9 of this line.
        aus += id;
        for (int i = 0; i < 6; ++i)
            aus += TRENN_BYTE;
        aus += jahr;
        aus += TRENN_BYTE;
        aus += f[7];
        aus += TRENN_BYTE;
        aus += f[8];
        kernExp.schreibeRoh(aus.ansicht());
        aus.leere();
        // extraExp receives all nine fields and a trailing separator.
        haengeAn(aus, f);
        aus += TRENN_BYTE;
        extraExp.schreibeRoh(aus.ansicht());
        return true;
    });
    if (!kernOk)
        return fehler;

    // Episode pass: the whole line, the separator and the age text. An episode whose client
    // line is missing gets an empty age; step 2 uses the age only for clients it finds.
    // Every begin must be a date: an episode without one could never be reported.
    const bool betrOk = lies(pfadBetrDatAlt, betrHerkunft, [&](qint64 nr, QByteArrayView zeile) {
        zerlegeRoh(zeile, TRENN_BYTE, f);
        // The whole line is tested first, so umbruchFehler then finds the field and its
        // dereference has a result.
        if (hatZeilenumbruch(zeile)) {
            fehler = zeilenFehler(pfadBetrDatAlt, nr, *umbruchFehler(f, int(f.size())));
            return false;
        }
        // Field numbers count from 1: the begin is field 3 (f[2]) and the end is field 4 (f[3]).
        const QByteArrayView beginn = feldNr(f, 3);
        const auto b = leseDeutschesDatum(beginn);
        if (!b) {
            fehler = zeilenFehler(pfadBetrDatAlt, nr, QStringLiteral("Das Beginndatum \"") + win1252::dekodiere(beginn)
                                                          + QStringLiteral("\" ist kein Datum."));
            return false;
        }
        const auto g = geburten.constFind(f[0].toByteArray());
        const auto neuerBeginn = mitVierstelligemJahr(beginn);
        const auto neuesEnde = mitVierstelligemJahr(feldNr(f, 4));
        // The line is rebuilt from its fields only when a date changed; otherwise its raw bytes
        // are copied unchanged.
        if (neuerBeginn || neuesEnde) {
            if (neuerBeginn)
                f[2] = *neuerBeginn;
            if (neuesEnde)
                f[3] = *neuesEnde;
            aus.leere();
            haengeAn(aus, f);
        } else {
            aus.leere();
            aus += zeile;
        }
        aus += TRENN_BYTE;
        // With no client line, nothing follows the appended separator, so the age field is empty.
        if (g != geburten.cend())
            aus += g->unbekannt ? QByteArray("unbekannt") : kodiert(varnelAlter(g->datum, *b));
        betrExp.schreibeRoh(aus.ansicht());
        return true;
    });
    if (!betrOk)
        return fehler;
    // Each output is closed and checked in turn, so a write failure is reported here.
    for (Zeilenausgabe *s : {&kernExp, &betrExp, &extraExp})
        if (s->schliesse() != Dateiergebnis::Ok)
            return importDateiFehlerText(s->fehler(), s->pfad());
    return {};
}
} // namespace

QString varnelZuExport(const QString &pfadKernDatAlt, const QString &pfadBetrDatAlt,
                       const QString &pfadKernExp, const QString &pfadBetrExp, const QString &pfadExtraExp,
                       Zeilenherkunft *kernHerkunft, Zeilenherkunft *betrHerkunft)
{
    // Local records receive the line origins when the caller passes none, so konvertiere always
    // has a place to fill.
    Zeilenherkunft kern, betr;
    const QString fehler = konvertiere(pfadKernDatAlt, pfadBetrDatAlt, pfadKernExp, pfadBetrExp, pfadExtraExp,
                                       kernHerkunft ? *kernHerkunft : kern, betrHerkunft ? *betrHerkunft : betr);
    return fehler.isEmpty() ? fehler : schrittFehlerText(SCHRITT1_NAME, fehler);
}
