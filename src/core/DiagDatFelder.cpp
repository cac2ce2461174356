/*
 * Reads, rewrites and names the fields of the diagnosis slice, a string in which every field ends
 * with a separator. A static table gives each group number from 1 to 29 its kind and code, and
 * diagFeldName and the presence checks read it through problemgruppe. Functions that cut the slice
 * by position first pad it with vollstaendig, so a short slice still has every separator, and then
 * find fields by counting separators with nachFeld. A group counts as present when its bit in the
 * last field is set or one of its eight fields holds a value other than its no-answer value.
 */
#include "DiagDatFelder.h"

#include <array>
#include <limits>

#include "Zeichen.h"
#include "moFelder.h"
#include "moMain.h"

namespace {
// Entry 0 is a placeholder so that the table can be indexed by group number directly;
// problemgruppe only hands out entries 1 to 29.
const std::array<Problemgruppe, ANZ_DIAGGRUPPEN + 1> &gruppen()
{
    using enum Gruppenart;
    static const std::array<Problemgruppe, ANZ_DIAGGRUPPEN + 1> tabelle = {{
        {0, Substanz, 0},
        {1, Substanz, 100}, {2, Substanz, 111}, {3, Substanz, 112}, {4, Substanz, 113},
        {5, Substanz, 114}, {6, Substanz, 120}, {7, Substanz, 131}, {8, Substanz, 132},
        {9, Substanz, 133}, {10, Substanz, 141}, {11, Substanz, 142}, {12, Substanz, 151},
        {13, Substanz, 152}, {14, Substanz, 153}, {15, Substanz, 161}, {16, Substanz, 162},
        {17, Substanz, 163}, {18, Substanz, 170}, {19, Substanz, 180}, {20, Substanz, 190},
        {21, MissbrauchSpiel, 550}, {22, MissbrauchSpiel, 551}, {23, MissbrauchSpiel, 552},
        {24, MissbrauchSpiel, 631}, {25, MissbrauchSpiel, 632}, {26, MissbrauchSpiel, 633},
        {27, MissbrauchSpiel, 634}, {28, MissbrauchSpiel, 635},
        {29, Essstoerung, 500},
    }};
    return tabelle;
}

// The separators that end each field of a full slice; a shorter slice (written elsewhere)
// is padded with empty fields so that every field stays at its place.
QString vollstaendig(const QString &dsDiag)
{
    // A slice with 240 separators gets 5 more; a slice with as many or more separators comes back
    // unchanged.
    const qsizetype fehlend = DIAG_SCHEIBE_FELDER - dsDiag.count(TRENNER);
    return fehlend > 0 ? dsDiag + QString(fehlend, TRENNER) : dsDiag;
}

// Position just after the separator that ends field nr (0 for nr 0).
qsizetype nachFeld(const QString &ds, int nr)
{
    qsizetype pos = 0;
    // Each pass skips one separator, so with fields a, b and c, nr 2 returns the index of c.
    for (int i = 0; i < nr; ++i)
        pos = ds.indexOf(TRENNER, pos) + 1;
    return pos;
}
} // namespace

QString Problemgruppe::name() const { return substanzNamen[nr]; }
QString Problemgruppe::icd() const { return substanzICD[nr]; }

const Problemgruppe &problemgruppe(int g)
{
    // Index 0, and values past 29, are caught here only in debug builds.
    Q_ASSERT(g >= 1 && g <= ANZ_DIAGGRUPPEN);
    return gruppen()[g];
}

bool nutztGruppenfeld(Gruppenart art, int k)
{
    // Substance groups use all eight fields, abuse and gambling groups use all but 1 and 6, and
    // the eating-disorder group uses only 4, 5 and 8.
    switch (art) {
    case Gruppenart::Substanz:
        return true;
    case Gruppenart::MissbrauchSpiel:
        return k != Konsumart && k != RiskanterKonsum;
    case Gruppenart::Essstoerung:
        return k == ICDxxx4 || k == AlterStoerungsbeginn || k == hdKennzeichen;
    }
    return false;
}

QString diagFeldName(int nr)
{
    if (nr == 1)
        return QStringLiteral("fallnr");
    if (nr == 2)
        return QStringLiteral("betrnr");
    // Record field 3 gives i 1, which is group 1 field 1, "icd100"; record field 11 gives i 9,
    // which is group 2 (code 111) field 1, "icd111".
    const int i = nr - DIAG_SCHEIBE_VERSATZ;
    if (i >= 1 && i < DIAG_ANDERE_ERSTES) {
        const Problemgruppe &p = problemgruppe((i - 1) / GRUPPENFELDER + 1);
        const int k = (i - 1) % GRUPPENFELDER + 1;
        if (!nutztGruppenfeld(p.art, k))
            return QStringLiteral("VOID");
        // Indexed by k from 1 to 8; record field 10 is group 1 field 8, "icd100_HD".
        static const char *const suffix[] = {"", "1", "2", "3", "4", "5", "6", "_alterErstkonsum", "_HD"};
        return QStringLiteral("icd") + QString::number(p.code) + QLatin1String(suffix[k]);
    }
    if (i >= DIAG_ANDERE_ERSTES && i < DIAG_BITFELD) {
        static const char *const art[] = {"icdpsy", "icdneu", "icdand"};
        const int j = i - DIAG_ANDERE_ERSTES;
        // Four names per kind: i 233 gives j 0, "icdpsy1"; i 240 gives j 7, "icdneu4".
        return QLatin1String(art[j / 4]) + QString::number(j % 4 + 1);
    }
    // Reached for the bit field (record field 247) and for any number outside 1 to 247.
    return QString();
}

bool istKeineAngabe(int g, int k, const QString &wert)
{
    if (wert.isEmpty())
        return true;
    switch (k) {
    case RiskanterKonsum:
        return wert == QLatin1String("k.A.");
    case ICDxxx4:
        // The no-answer value of field 4 is "99" for group 24, "9" for group 29 and "0" for every
        // other group.
        return wert == QLatin1String(g == 24 ? "99" : g == 29 ? "9" : "0");
    default:
        return wert == QLatin1String("0");
    }
}

qint32 leseBitFeld(const QString &text)
{
    // The 64-bit sum is checked after each digit, so a value above 2^31-1 reads as 0 instead of
    // wrapping. "12ab" reads as 12, and "", "-5" and "abc" read as 0.
    qint64 wert = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        wert = wert * 10 + (c.unicode() - u'0');
        if (wert > std::numeric_limits<qint32>::max())
            return 0;
    }
    return qint32(wert);
}

QString bitFeldText(qint32 bitFeld)
{
    return QString::number(bitFeld);
}

qint32 getBitFeld(const QString &dsDiag)
{
    return leseBitFeld(getFeld(dsDiag, DIAG_BITFELD));
}

int getHDGruppenNr(const QString &dsDiag)
{
    // Only the first group whose field 8 is "1" counts; a later group marked the same way is
    // ignored.
    for (int g = 1; g <= ANZ_DIAGGRUPPEN; ++g)
        if (getFeld(dsDiag, gruppenFeldNr(g, hdKennzeichen)) == QLatin1String("1"))
            return g;
    return -1;
}

QString getGruppe(const QString &dsDiag, int g)
{
    const QString ds = vollstaendig(dsDiag);
    // The span starts after the field just before the group and ends after the separator of its
    // eighth field. For g 2 that is fields 9 to 16, with the final separator included.
    const qsizetype anfang = nachFeld(ds, gruppenFeldNr(g, 1) - 1);
    const qsizetype ende = nachFeld(ds, gruppenFeldNr(g, GRUPPENFELDER));
    return ds.mid(anfang, ende - anfang);
}

QString ersetzeGruppe(const QString &dsDiag, int g, const QString &gruppe)
{
    const QString ds = vollstaendig(dsDiag);
    const qsizetype anfang = nachFeld(ds, gruppenFeldNr(g, 1) - 1);
    const qsizetype ende = nachFeld(ds, gruppenFeldNr(g, GRUPPENFELDER));
    // Works on the padded slice, so a short input comes back at full length.
    return ds.left(anfang) + gruppe + ds.mid(ende);
}

QString ersetzeBitFeld(const QString &dsDiag, const QString &bitFeld)
{
    const QString ds = vollstaendig(dsDiag);
    // Keeps fields 1 to 244 with their separators and drops everything after them, then ends the
    // slice with bitFeld and one separator.
    return ds.left(nachFeld(ds, DIAG_BITFELD - 1)) + bitFeld + TRENNER;
}

bool hatGruppeDaten(const QString &dsDiag, int g)
{
    // Returns at the first field holding a value that is not its no-answer value.
    for (int k = 1; k <= GRUPPENFELDER; ++k)
        if (!istKeineAngabe(g, k, getFeld(dsDiag, gruppenFeldNr(g, k))))
            return true;
    return false;
}

bool istGruppeVorhanden(const QString &dsDiag, int g)
{
    // The bit is tested first, so the fields are only read when the bit is clear.
    return istBitGesetzt(getBitFeld(dsDiag), g) || hatGruppeDaten(dsDiag, g);
}
