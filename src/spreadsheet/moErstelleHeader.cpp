/*
 * Builds the three header rows of the core, treatment and diagnosis sheets as record lines for
 * Kopfzeilen, rows 1 to 3. Cells go through mitTrennern, so each cell, including the last, is
 * followed by TRENNER, and an empty list gives an empty row. For the treatment sheet's Excel
 * target, erstelleBeschriftungExcel looks each field name up in a resource list to get a caption
 * and a subcaption. The diagnosis sheet repeats one block of eight captions for every problem
 * group.
 */
#include "moErstelleHeader.h"

#include <QStringList>

#include "core/BetrDatFelder.h"
#include "core/DiagDatFelder.h"
#include "core/Stringtabelle.h"
#include "core/Zeichen.h"
#include "core/moFelder.h"
#include "core/moMain.h"

namespace {
// Resource number handed to ladeResListe for the caption list.
constexpr qint32 SPALTEN_LISTE_EXCEL = 6000;

// Each cell followed by the separator.
QString mitTrennern(const QStringList &zellen)
{
    QString zeile;
    for (const QString &z : zellen)
        zeile += z + TRENNER;
    return zeile;
}

// Captions of a problem group's eight fields in the diagnosis sheet.
const char *const gruppenBeschriftung[GRUPPENFELDER] = {
    "Überwiegende Konsumart letzte 30 Tage vor BetrBeg",
    "# KonsumTage 30 Tage vor BetrBeg",
    "# KonsumTage 30 Tage am BetrEnd",
    "ICD10-4+5",
    "Alter bei Störungsbeginn",
    "Riskanter Konsum",
    "Alter Erstkonsum",
    "Hauptdiagnose",
};
} // namespace

// Row 1 stays empty, so it is not written. Rows 2 and 3 both begin with an empty cell. Row 2 has
// eleven cells and row 3 has ten.
Kopfzeilen erstelleHeaderKernDat()
{
    // Row 2 names the memo in column 11; row 3 does not.
    return {QString(),
            mitTrennern({QString(), QStringLiteral("kernID"), QString(), QStringLiteral("Nachname"),
                         QStringLiteral("Vorname"), QStringLiteral("Strasse"), QStringLiteral("PLZ"),
                         QStringLiteral("Ort"), QStringLiteral("Geschlecht"),
                         QStringLiteral("Geburtsdatum"), QStringLiteral("memoK")}),
            mitTrennern({QString(), QStringLiteral("kernID"), QStringLiteral("betrao"),
                         QStringLiteral("nachname"), QStringLiteral("vorname"),
                         QStringLiteral("strasse"), QStringLiteral("plz"), QStringLiteral("ort"),
                         QStringLiteral("geschlecht"), QStringLiteral("gebdatum")})};
}

Kopfzeilen erstelleHeaderBetrDat(const QString &ziel)
{
    QStringList namen;
    for (const BetrFeld &f : betrFelder())
        namen << QString::fromUtf8(f.name);
    Kopfzeilen kopf;
    // join puts no separator after the last name, unlike the rows built with mitTrennern.
    kopf[2] = namen.join(TRENNER);
    if (ziel.toLower() == QLatin1String("excel")) {
        const auto [beschriftung, unterschrift] = erstelleBeschriftungExcel(kopf[2]);
        kopf[0] = beschriftung;
        kopf[1] = unterschrift;
    }
    return kopf;
}

std::array<QString, 2> erstelleBeschriftungExcel(const QString &namen)
{
    // The number of names in the row decides the number of cells in both result rows.
    const int n = zaehleFelder(namen);
    const QStringList liste = ladeResListe(SPALTEN_LISTE_EXCEL);
    std::array<QString, 2> zeilen;
    for (int i = 1; i <= n; ++i) {
        const QString name = getFeld(namen, i).toLower();
        // The first entry whose field 1 matches the name, with case ignored, wins. Its field 2 is
        // the caption and its field 3 the subcaption.
        const auto eintrag = std::find_if(liste.begin(), liste.end(), [&](const QString &e) {
            return getFeld(e, 1).toLower() == name;
        });
        if (eintrag != liste.end()) {
            zeilen[0] += getFeld(*eintrag, 2) + TRENNER;
            zeilen[1] += getFeld(*eintrag, 3) + TRENNER;
        } else {
            // Example: a name such as "Alter" with no entry gives "alter" plus TRENNER in the
            // caption row and only TRENNER in the subcaption row. The column count stays the same
            // in both rows.
            zeilen[0] += name + TRENNER;
            zeilen[1] += TRENNER;
        }
    }
    return zeilen;
}

Kopfzeilen erstelleHeaderDiagDat()
{
    QStringList zeile1{QString(), QString()};
    QStringList zeile2{QStringLiteral("KernID"), QStringLiteral("betrID")};
    // Each group takes GRUPPENFELDER columns: row 1 repeats the group's substance name over them,
    // and row 2 gives the eight captions in order. Groups are counted from 1, both here and in
    // substanzNamen.
    for (int g = 1; g <= ANZ_DIAGGRUPPEN; ++g)
        for (int k = 1; k <= GRUPPENFELDER; ++k) {
            zeile1 << substanzNamen[g];
            zeile2 << QString::fromUtf8(gruppenBeschriftung[k - 1]);
        }
    // The extra diagnoses add columns to row 2 only.
    for (int i = 1; i <= ANZ_ANDERE_DIAGNOSEN; ++i)
        zeile2 << QStringLiteral("ZusatzDiagnose ") + QString::number(i);
    QStringList zeile3;
    // Field numbers run from 1 to DIAG_FELDER - 1.
    for (int nr = 1; nr < DIAG_FELDER; ++nr)
        zeile3 << diagFeldName(nr);
    return {mitTrennern(zeile1), mitTrennern(zeile2), mitTrennern(zeile3)};
}
