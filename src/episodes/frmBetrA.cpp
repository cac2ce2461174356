/*
 * Builds the item form for measures and interventions. tabelleA lists every bound control with its
 * value position, kind and twips geometry, and that list goes to the Itemformular base. The
 * constructor adds captions, row stripes, quick-fill buttons, button places, a load hook and the
 * tab order. Each row has a logical number from 1 to 18, used in names and positions, and a screen
 * place looked up in BILDSCHIRMREIHE, so layout and tab order both go through that table.
 */
#include "frmBetrA.h"

#include <QComboBox>
#include <QLabel>

#include "core/moMain.h"
#include "widgets/Anzahlbox.h"
#include "widgets/FarbButton.h"
#include "widgets/Formelemente.h"
#include "widgets/Twips.h"
#include "jovCtlJaNein.h"

namespace {
// Row 17 has only a count, so the seventeen yes/no pairs cover rows 1 to 16 and row 18.
constexpr int ANZ_MASSNAHMEN = 17; // yes/no pairs; the table has one row more
constexpr int ANZ_ZEILEN = 18;
constexpr int ANZ_KOOPER = 26;
constexpr double BREITE = 14700, HOEHE = 13080;

// Measures table: columns and rows.
constexpr double X_ZEILE = 240, B_ZEILE = 4950;
constexpr double X_ANZAHL = 5280, B_ANZAHL = 900;
constexpr double X_INTERN = 6600, X_EXTERN = 7320;
constexpr double Y_ZEILEN = 2400, ZEILENABSTAND = 330;
// Cooperation group: two columns of thirteen.
constexpr double Y_KOOPER = 8460, Y_KOOPER_ZEILEN = 8820, KOOPER_ABSTAND = 315;

// On screen the rows stand as 1, 4 to 17, 2, 3, 18 (2 and 3 beside the substitution).
constexpr int BILDSCHIRMREIHE[ANZ_ZEILEN] = {1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 2, 3, 18};

// Finds the top of logical row k from its index in BILDSCHIRMREIHE. Row 2 stands at index 15,
// giving 2400 + 15 × 330 = 7350, and row 18 at index 17 gives 8010. A k outside 1 to 18 yields 0.
double zeilenTop(int k)
{
    for (int r = 0; r < ANZ_ZEILEN; ++r)
        if (BILDSCHIRMREIHE[r] == k)
            return Y_ZEILEN + r * ZEILENABSTAND;
    return 0;
}

// Row 17 has no yes/no pair: pair j stands in row j, the seventeenth in row 18.
int zeileDesPaars(int j) { return j == ANZ_MASSNAHMEN ? ANZ_ZEILEN : j; }

double kooperLeft(int k) { return k <= 13 ? 240 : 6840; }
// The modulo restarts the rows for the right column, so partner 14 stands at 8820, like partner 1.
double kooperTop(int k) { return Y_KOOPER_ZEILEN + ((k - 1) % 13) * KOOPER_ABSTAND; }

const char *const zeilen[ANZ_ZEILEN] = {
    "Medizinische Notfallhilfe",
    "Substitutionsbehandlung (Mittelvergabe)",
    "Psychosoziale Begleitbetreuung bei Substitution",
    "Sonstige medizinische Maßnahmen",
    "Entzug / Entgiftung",
    "Ambulante Beratung",
    "Ambulante Entwöhungsbehandlung (Rehabitilation)",
    "Teilstationäre Entwöhnungsbehandlung (Rehabitilation)",
    "Stationäre Entwöhungsbehandlung (Rehabitilation)",
    "Kombinationstherapie (Rehabitilation)",
    "Adaptionsbehandlung",
    "Ambulante sozialtherapeutische Maßnahmen",
    "Teilstationäre sozialtherapeutische Maßnahmen",
    "Stationäre sozialtherapeutische Maßnahmen",
    "Psychiatrische Behandlung",
    "Psychotherapeutische Behandlung",
    "Regelmäßiger Besuch von Selbsthilfegruppe(n) - Angabe in Jahren",
    "sonstige Maßnahmen",
};

const char *const kooperationen[ANZ_KOOPER] = {
    "Familie",
    "Arbeitgeber, Betrieb, Schule",
    "Selbsthilfegruppe",
    "Ärztliche oder psychotherapeutische Praxis",
    "Niedrigschwelige Einrichtung  (Notschlafstelle, Konsumraum, Streetwork etc.)",
    "Beratungs- und/oder Behandlungsstelle, Fachambulanz",
    "Institutsambulanz",
    "Ambulantes betreutes Wohnen",
    "Arbeits- und Beschäftigungsprojekt",
    "Krankenhaus / Krankenhausabteilung",
    "Teilstationäre Rehabilitationseinrichtung",
    "Stationäre Rehabilitationseinrichtung",
    "Adaptionseinrichtung",
    "Teilstationäre Einrichtung der Sozialtherapie (Tagestätte etc.)",
    "Stationäre Einrichung der Sozialtherapie",
    "Pflegeheim",
    "Internen oder externen Diensten zur Beratung/Behandlung im Straf-/Maßregelvollzug",
    "Sozialpsychatrischer Dienst",
    "Andere Beratungsdienste (z.B. Ehe-, Familie-, Erziehungsberatung, Schuldnerberatung etc.)",
    "Einrichtung der Jugendhilfe/Jugendamt",
    "Soziale Verwaltung (Sozialamt, Wohnungsamt, Gesundheitsamt)",
    "Arbeitsagentur / Arbeitsgemeinschaft (ARGE) / Job-Center (Fallmanager für ALG II etc.)",
    "Straßenverkehrsbehörde / Führerscheinstelle",
    "Justizbehörden / Bewährungshilfe",
    "Kosten-, Leistungsträger",
    "Sonstige",
};

// Name of the count control of logical row k, shared by the table, the load hook, the quick fill
// and the tab order.
QString zuvor(int k) { return QStringLiteral("comboZuvor(%1)").arg(k); }

// Value 1 comboSubstitut, 2 comboZuvorNULL, 2 + j internal and 19 + j external care,
// 36 + k the counts, 54 + k the cooperation partners.
QList<Steuerzeile> tabelleA()
{
    // The substitution list stands to the right of row 3, 15 twips below the row's top.
    QList<Steuerzeile> t = {
        {1, QStringLiteral("comboSubstitut"), Steuerart::Liste, Liste::Substitut, 8280,
         zeilenTop(3) + 15, 3735, 315},
        {2, QStringLiteral("comboZuvorNULL"), Steuerart::Liste, Liste::KANeinJa, 3840, 1140, 1095, 315},
    };
    // Pair j takes positions 3 to 19 for internal care and 20 to 36 for external care, both at the
    // row's top plus 38. Pair 17 lands in row 18, so at 8010 + 38.
    for (int j = 1; j <= ANZ_MASSNAHMEN; ++j) {
        const double top = zeilenTop(zeileDesPaars(j)) + 38;
        t.append({2 + j, QStringLiteral("jovJaNeinMasInt(%1)").arg(j), Steuerart::JaNein, Liste::Keine,
                  X_INTERN, top, 600, 240});
        t.append({19 + j, QStringLiteral("jovJaNeinMasExt(%1)").arg(j), Steuerart::JaNein, Liste::Keine,
                  X_EXTERN, top, 600, 240});
    }
    // Every row has a count, row 17 included, at positions 37 to 54.
    for (int k = 1; k <= ANZ_ZEILEN; ++k)
        t.append({36 + k, zuvor(k), Steuerart::Anzahl, Liste::Zuvor, X_ANZAHL, zeilenTop(k), B_ANZAHL, 315});
    // Partners take positions 55 to 80. Their yes/no control stands at 6000 in the left column and
    // at 13680 in the right.
    for (int k = 1; k <= ANZ_KOOPER; ++k)
        t.append({54 + k, QStringLiteral("jovJaNeinKooper(%1)").arg(k), Steuerart::JaNein, Liste::Keine,
                  k <= 13 ? 6000.0 : 13680.0, kooperTop(k) + 30, 600, 240});
    return t;
}
} // namespace

frmBetrA::frmBetrA()
    : Itemformular(QStringLiteral("frmBetrA"), QStringLiteral("Maßnahmen und Interventionen"), dsBetrA,
                   tabelleA(), BREITE, HOEHE)
{
    const QString nachNein = QStringLiteral("setzt alle \"k.A.\" auf \"nein\"");
    beschriftung(QStringLiteral("lblZuvorNULL"), QStringLiteral("Jemals zuvor suchtbezogene Hilfe beansprucht"),
                 240, 1170);

    // Measures table: captions, quick fills over their columns, rows.
    beschriftung(QStringLiteral("lblAnzahl"), QStringLiteral("Anzahl bisheriger Maßnahmen (inkl. aktuelle)"),
                 X_ANZAHL - 300, 1410, B_ANZAHL + 600, 600, GRAUBLAU)
        ->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    beschriftung(QStringLiteral("lblArtDerBetreuung"), QStringLiteral("Art der Betreuung"), X_INTERN, 1530, 0,
                 255, GRAUBLAU);
    beschriftung(QStringLiteral("lblIntern"), QStringLiteral("intern"), X_INTERN, 1770, 600, 255, GRAUBLAU);
    beschriftung(QStringLiteral("lblExtern"), QStringLiteral("extern"), X_EXTERN, 1770, 600, 255, GRAUBLAU);
    const QString schnell = QStringLiteral("cmdSchnellFüller(%1)");
    QList<FarbButton *> schnellFueller;
    // The order of this list matters. Indexes 0 to 3 are the internal, external, cooperation and
    // count fillers, the tab order below picks them by index, and each button passes the same
    // index to cmdSchnellFueller_Click.
    schnellFueller << neuerSchnellFueller(schnell.arg(0), nachNein, X_INTERN + 52, 2040,
                                          [this] { cmdSchnellFueller_Click(0); })
                   << neuerSchnellFueller(schnell.arg(1), nachNein, X_EXTERN + 52, 2040,
                                          [this] { cmdSchnellFueller_Click(1); })
                   << neuerSchnellFueller(schnell.arg(2), nachNein, 6000, Y_KOOPER - 30,
                                          [this] { cmdSchnellFueller_Click(2); })
                   << neuerSchnellFueller(schnell.arg(3), QStringLiteral("setzt alle \"k.A.\" auf \"0\""),
                                          X_ANZAHL + 202, 2040, [this] { cmdSchnellFueller_Click(3); });
    for (int k = 1; k <= ANZ_ZEILEN; ++k)
        beschriftung(QStringLiteral("lblZuvor(%1)").arg(k), QString::fromUtf8(zeilen[k - 1]), X_ZEILE,
                     zeilenTop(k) + 30, B_ZEILE, 255);
    // Stripes go by screen place, not by row number: r = 1, 3, …, 17 marks every second place.
    // That gives nine stripes, each reaching from just left of the captions to the right edge of
    // the external column (7320 + 600).
    for (int r = 1; r < ANZ_ZEILEN; r += 2)
        neuesRechteck(this, QStringLiteral("shpZeile(%1)").arg(r),
                      twipsRect(X_ZEILE - 60, Y_ZEILEN + r * ZEILENABSTAND, X_EXTERN + 660 - X_ZEILE, ZEILENABSTAND))
            ->setStyleSheet(QStringLiteral("QFrame { border: none; background: #1B1760; }"));
    // Rows 2 and 3 belong with the substance of a substitution.
    beschriftung(QStringLiteral("lblSubstitut"), QStringLiteral("Wenn Substitution, welches Mittel"), 8280,
                 zeilenTop(2) + 30);
    // Rows 2 and 3 hold the adjacent screen places 15 and 16. One frame therefore surrounds both
    // of them and the substitution list: it starts 45 twips above row 2, is two rows plus 90 high,
    // and ends 120 twips right of the list's right edge at 12015.
    neuesRechteck(this, QStringLiteral("shpSubstitution"),
                  twipsRect(X_ZEILE - 120, zeilenTop(2) - 45, 12015 - X_ZEILE + 240, 2 * ZEILENABSTAND + 90))
        ->setStyleSheet(QStringLiteral("QFrame { border: 1px solid #8080FF; }"));

    gruppentitel(QStringLiteral("lblKooperation"), QStringLiteral("Kooperation während der Betreuung mit..."),
                 240, Y_KOOPER, BREITE - 240);
    for (int k = 1; k <= ANZ_KOOPER; ++k)
        beschriftung(QStringLiteral("lblKooper(%1)").arg(k), QString::fromUtf8(kooperationen[k - 1]),
                     kooperLeft(k), kooperTop(k) + 30, k <= 13 ? 5700 : 6780, 255);

    // The buttons stand beside the measures table, above the cooperation group.
    const double knopfLeft = BREITE - 1425;
    // Memo, Exit and OK stand one above the other, 720 twips apart, 1425 twips in from the form's
    // right edge.
    cmdMemo->setGeometry(twipsRect(knopfLeft, 5640, 1215, 615));
    cmdExit->setGeometry(twipsRect(knopfLeft, 6360, 1215, 615));
    cmdOK->setGeometry(twipsRect(knopfLeft, 7080, 1215, 615));

    // An empty stored count stays at "k.A.".
    binder.nachLaden = [this] {
        // The static_cast relies on each count control built from Steuerart::Anzahl being an
        // Anzahlbox; cmdSchnellFueller_Click relies on the same.
        for (int k = 1; k <= ANZ_ZEILEN; ++k)
            if (combo(zuvor(k))->currentText().isEmpty())
                static_cast<Anzahlbox *>(combo(zuvor(k)))->setzeText(QStringLiteral("k.A."));
    };

    // The tab order begins with the question above the table and the count filler, then the
    // internal and external fillers, before the rows.
    QList<QWidget *> reihe = {combo(QStringLiteral("comboZuvorNULL")), schnellFueller[3], schnellFueller[0],
                              schnellFueller[1]};
    // Rows follow in screen order. Each brings its count and then its pair, except row 17, which
    // has no pair, and row 3 also brings the substitution list.
    for (int k : BILDSCHIRMREIHE) {
        reihe << combo(zuvor(k));
        if (k != ANZ_MASSNAHMEN) {
            // Row 18 holds pair 17; every other row k holds pair k.
            const int j = k == ANZ_ZEILEN ? ANZ_MASSNAHMEN : k;
            reihe << jaNein(QStringLiteral("jovJaNeinMasInt(%1)").arg(j))
                  << jaNein(QStringLiteral("jovJaNeinMasExt(%1)").arg(j));
        }
        if (k == 3)
            reihe << combo(QStringLiteral("comboSubstitut"));
    }
    // After the table come the cooperation filler, the 26 partner answers in number order, and
    // then the three buttons.
    reihe << schnellFueller[2];
    for (jovCtlJaNein *jn : jaNeinReihe(QStringLiteral("jovJaNeinKooper"), 1, ANZ_KOOPER))
        reihe << jn;
    reihe << cmdMemo << cmdExit << cmdOK;
    setzeTabReihenfolge(reihe);
}

// Fills one group per button index. For 0, 1 and 2, the unanswered internal, external or
// cooperation yes/no controls become "nein". For 3, each count showing "k.A." becomes "0". Any
// other index does nothing.
void frmBetrA::cmdSchnellFueller_Click(int index)
{
    switch (index) {
    case 0:
        setzeUnbeantworteteAufNein(jaNeinReihe(QStringLiteral("jovJaNeinMasInt"), 1, ANZ_MASSNAHMEN));
        break;
    case 1:
        setzeUnbeantworteteAufNein(jaNeinReihe(QStringLiteral("jovJaNeinMasExt"), 1, ANZ_MASSNAHMEN));
        break;
    case 2:
        setzeUnbeantworteteAufNein(jaNeinReihe(QStringLiteral("jovJaNeinKooper"), 1, ANZ_KOOPER));
        break;
    case 3:
        // Only counts that show exactly "k.A." change; an entered number, 0 included, stays.
        for (int k = 1; k <= ANZ_ZEILEN; ++k)
            if (combo(zuvor(k))->currentText() == QStringLiteral("k.A."))
                static_cast<Anzahlbox *>(combo(zuvor(k)))->setzeText(QStringLiteral("0"));
        break;
    default:
        break;
    }
}
