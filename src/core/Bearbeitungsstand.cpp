/*
 * Keeps the open care episode's editing state in file-wide strings and moves it between whole
 * records and slices. The caller sets aktKernDS, aktBetrDS and aktDiagDS. zerlegeBetrDS then cuts
 * them into the six episode slices, the two memos, dsDiag and the two rest strings. The editing
 * windows reach a slice through scheibenText. At OK, fuegeBetrDSZusammen and fuegeDiagDSZusammen
 * join it all back behind the ids they are given, and fields the layout does not know come back
 * unchanged through the rest strings.
 */
#include "Bearbeitungsstand.h"

#include <QStringList>

#include "Zeichen.h"

QString aktKernDS;
QString aktBetrDS;
QString aktDiagDS;
QString dsBetrKopf;
QString dsBetrA;
QString dsBetrB;
QString dsBetrC;
QString dsBetrDiag;
QString dsBetrE;
QString dsDiag;
QString memoKern;
QString memoBetr;
QString dsBetrRest;
QString dsDiagRest;

void leereBearbeitungsstand()
{
    for (QString *s : {&aktKernDS, &aktBetrDS, &aktDiagDS, &dsBetrKopf, &dsBetrA, &dsBetrB,
                       &dsBetrC, &dsBetrDiag, &dsBetrE, &dsDiag, &memoKern, &memoBetr, &dsBetrRest,
                       &dsDiagRest})
        s->clear();
}

namespace {
constexpr int ANZ_FELDER_BETR = 192;
constexpr int ANZ_FELDER_DIAG = 247;
constexpr int ANZ_FELDER_KERN = 11;

// Field nr (from 1) of a record split at the separators; "" beyond its last field.
QString feld(const QStringList &felder, int nr)
{
    // Out of range gives an empty string: with three fields, nr 5 gives "", so a short record
    // reads as if padded with empty fields.
    return nr >= 1 && nr <= felder.size() ? felder[nr - 1] : QString();
}

// Fields von to bis, each followed by the separator.
QString felderMitTrenner(const QStringList &felder, int von, int bis)
{
    QString s;
    // A missing field still adds its separator, so the result always holds bis - von + 1 fields;
    // fields 3 to 5 of a two-field record give three separators.
    for (int nr = von; nr <= bis; ++nr)
        s += feld(felder, nr) + TRENNER;
    return s;
}

constexpr Scheibe betrScheiben[] = {Scheibe::BetrKopf, Scheibe::BetrA,    Scheibe::BetrB,
                                    Scheibe::BetrC,    Scheibe::BetrDiag, Scheibe::BetrE};
} // namespace

QString erstelleDefaultBetrDS()
{
    QString ds;
    for (int nr = 1; nr < ANZ_FELDER_BETR; ++nr)
        ds += betrFeld(nr).vorlage + TRENNER;
    return ds;
}

QString erstelleLeerDiagDS()
{
    return QString(ANZ_FELDER_DIAG - 1, TRENNER);
}

QString schneideScheibe(const QString &betrDS, Scheibe s)
{
    const QStringList felder = betrDS.split(TRENNER);
    if (s == Scheibe::Memo)
        return feld(felder, ANZ_FELDER_BETR);
    const ScheibenBereich b = scheibenBereich(s);
    return felderMitTrenner(felder, b.erstesFeld, b.letztesFeld);
}

QString &scheibenText(Scheibe s)
{
    switch (s) {
    case Scheibe::BetrKopf: return dsBetrKopf;
    case Scheibe::BetrA: return dsBetrA;
    case Scheibe::BetrB: return dsBetrB;
    case Scheibe::BetrC: return dsBetrC;
    case Scheibe::BetrDiag: return dsBetrDiag;
    case Scheibe::BetrE: return dsBetrE;
    case Scheibe::Memo:
    case Scheibe::Keine: break;
    }
    // Reached for Memo and Keine alike, so both name memoBetr.
    return memoBetr;
}

void zerlegeBetrDS()
{
    const QStringList betr = aktBetrDS.split(TRENNER);
    for (Scheibe s : betrScheiben) {
        const ScheibenBereich b = scheibenBereich(s);
        scheibenText(s) = felderMitTrenner(betr, b.erstesFeld, b.letztesFeld);
    }
    memoBetr = feld(betr, ANZ_FELDER_BETR);
    // Fields past the memo come only from elsewhere: they go back as they were.
    dsBetrRest = betr.size() > ANZ_FELDER_BETR ? TRENNER + betr.mid(ANZ_FELDER_BETR).join(TRENNER) : QString();
    memoKern = feld(aktKernDS.split(TRENNER), ANZ_FELDER_KERN);
    const QStringList diag = aktDiagDS.split(TRENNER);
    // Fields 1 and 2 are the ids, left out here because fuegeDiagDSZusammen puts the ids it is
    // given in front.
    dsDiag = felderMitTrenner(diag, 3, ANZ_FELDER_DIAG);
    // dsDiag ends with a separator: what follows it is the rest, as it stands.
    dsDiagRest = diag.mid(ANZ_FELDER_DIAG).join(TRENNER);
}

QString fuegeBetrDSZusammen(const QString &kernID, const QString &betrID, const QString &von,
                            const QString &bis)
{
    QString ds = kernID + TRENNER + betrID + TRENNER + von + TRENNER + bis + TRENNER;
    for (Scheibe s : betrScheiben)
        ds += scheibenText(s);
    return ds + memoBetr + dsBetrRest;
}

QString fuegeDiagDSZusammen(const QString &kernID, const QString &betrID)
{
    return kernID + TRENNER + betrID + TRENNER + dsDiag + dsDiagRest;
}
