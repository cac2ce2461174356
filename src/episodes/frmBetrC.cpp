/*
 * Builds the second socio-demographic item form, centred on two columns of twelve sources of
 * living: before the begin and after the end. Each column is a Hauptquelle made of its yes/no
 * controls, a bound frame control whose property "wert" holds the main source's number ("0" for
 * none), and twelve option buttons inside that frame. The buttons show and set "wert" only through
 * waehle, waehleAb and leere. The load hooks clear both columns before a load and check the stored
 * number's button after it.
 */
#include "frmBetrC.h"

#include <QComboBox>
#include <QMouseEvent>
#include <QRadioButton>
#include <functional>

#include "core/moMain.h"
#include "widgets/FarbButton.h"
#include "widgets/Formelemente.h"
#include "widgets/Twips.h"
#include "jovCtlJaNein.h"

namespace {
constexpr int ANZ_QUELLEN = 12;
constexpr double BREITE = 12825, HOEHE = 12030;

// Sources of living: label column, then before (yes/no, option) and after (yes/no, option).
constexpr double X_ZEILE = 240, B_ZEILE = 5160;
constexpr double X_VOR = 5520, X_NACH = 7920, X_OPTION = 1200; // option column right of its yes/no
constexpr double Y_ZEILEN = 3120, ZEILENABSTAND = 390, B_OPTION = 285;
// Lists: label column and list column.
constexpr double B_LISTENLABEL = 3600, X_LISTE = 3960, B_LISTE = 7200, H_LISTE = 315;

// Value written to "wert" when no main source is chosen.
const QString KEINE_WAHL = QStringLiteral("0");

const char *const quellen[ANZ_QUELLEN] = {
    "Lehn, Gehalt, Einkünfte aus freiberuflicher Tätigkeit",
    "Ausbildungsbeihilfe, Unterhalt",
    "Gelegenheitsjobs, unregelmäßige Einkünfte",
    "Krankengeld, Übergangsgeld",
    "Leistungen der Pflegeversicherung",
    "Rente, Pension",
    "Arbeitslosengeld I (SGB III 117)",
    "Arbeitslosengeld II (SGB II 19) / Sozialgeld (SGB II 28)",
    "Sozialhilfe (u.a. staatliche Leistungen, z.B. AsylbLG)",
    "Angehörige",
    "Vermögen",
    "Sonstiges (z.B. Betteln)",
};

// One-based: source 1 stands at 3120 and source 12 at 3120 + 11 × 390 = 7410.
double zeilenTop(int i) { return Y_ZEILEN + (i - 1) * ZEILENABSTAND; }

QList<Steuerzeile> tabelle()
{
    QList<Steuerzeile> t;
    // Sources take positions 1 to 12 before the begin and 13 to 24 after the end.
    for (int i = 1; i <= ANZ_QUELLEN; ++i) {
        t.append({i, QStringLiteral("jovJaNeinLebuntv(%1)").arg(i), Steuerart::JaNein, Liste::Keine,
                  X_VOR, zeilenTop(i) + 45, 600, 240});
        t.append({ANZ_QUELLEN + i, QStringLiteral("jovJaNeinLebuntn(%1)").arg(i), Steuerart::JaNein,
                  Liste::Keine, X_NACH, zeilenTop(i) + 45, 600, 240});
    }
    // The frames of the two option groups, each as high as the table.
    const double hoehe = ANZ_QUELLEN * ZEILENABSTAND;
    // Each frame is 12 × 390 = 4680 twips high, one option per row, and stands 1200 twips right of
    // its yes/no column.
    t.append({25, QStringLiteral("fraLebunterV"), Steuerart::Eigen, Liste::Keine, X_VOR + X_OPTION, Y_ZEILEN,
              B_OPTION, hoehe});
    t.append({26, QStringLiteral("fraLebunterN"), Steuerart::Eigen, Liste::Keine, X_NACH + X_OPTION, Y_ZEILEN,
              B_OPTION, hoehe});
    const auto liste = [](int pos, const char *name, Liste l, double top, double breite = B_LISTE) {
        return Steuerzeile{pos, QString::fromLatin1(name), Steuerart::Liste, l, X_LISTE, top, breite, H_LISTE};
    };
    // The lists take positions 27 to 32; only the debts list is narrower.
    t << liste(27, "comboSchule", Liste::Schule, 8040) << liste(28, "comboAusbild", Liste::Ausbild, 8580)
      << liste(29, "comboErwerb1", Liste::Erwerb, 9540) << liste(30, "comboErwerb2", Liste::Erwerb, 10020)
      << liste(31, "comboErwerb3", Liste::Erwerb, 10500)
      << liste(32, "comboSchulden", Liste::Schulden, 11100, 2400);
    return t;
}

// An option button of a main-source group. A click chooses it and never clears it; a double
// click clears it, which an exclusive button group would undo at once.
class Hauptquellenknopf : public QRadioButton {
public:
    using QRadioButton::QRadioButton;
    std::function<void()> doppelklick;

protected:
    // Clicking a checked button leaves it checked, so a choice is cleared only by a double click,
    // a changed yes/no answer or leere.
    void nextCheckState() override { setChecked(true); }
    void mouseDoubleClickEvent(QMouseEvent *e) override
    {
        e->accept();
        if (e->button() == Qt::LeftButton && doppelklick)
            doppelklick();
    }
};

// The number of the option a stored value names; 0 for "0" and for any other text.
int optionsnummer(const QString &wert)
{
    // Only the plain digits of 1 to 12 count. "3" gives 3, while "03" fails the round trip through
    // QString::number and "13" is out of range; both give 0.
    bool zahl = false;
    const int n = wert.toInt(&zahl);
    return zahl && n >= 1 && n <= ANZ_QUELLEN && QString::number(n) == wert ? n : 0;
}
} // namespace

frmBetrC::frmBetrC()
    : Itemformular(QStringLiteral("frmBetrC"), QStringLiteral("Soziodemografische Daten 2"), dsBetrC,
                   tabelle(), BREITE, HOEHE)
{
    gruppentitel(QStringLiteral("lblLebensunterhalt"), QStringLiteral("Lebensunterhalt"), X_ZEILE, 1200,
                 BREITE - 1665);
    beschriftung(QStringLiteral("lblVor"), QStringLiteral("in der Woche VOR BetreuungsBEGINN"), X_VOR, 1620,
                 2040, 480);
    beschriftung(QStringLiteral("lblNach"), QStringLiteral("in der Woche NACH BetreuungsENDE"), X_NACH, 1620,
                 2040, 480);
    int n = 0;
    for (double x : {X_VOR, X_NACH}) {
        ++n;
        beschriftung(QStringLiteral("lblLebensunterhalt(%1)").arg(n), QStringLiteral("Lebens- unterhalt"), x,
                     2160, 1080, 480, GRAUBLAU);
        beschriftung(QStringLiteral("lblHauptlebensunterhalt(%1)").arg(n),
                     QStringLiteral("Haupt- lebens- unterhalt"), x + X_OPTION - 120, 2160, 1080, 720, GRAUBLAU);
    }
    for (int i = 1; i <= ANZ_QUELLEN; ++i)
        beschriftung(QStringLiteral("lblLebUnt(%1)").arg(i), QString::fromUtf8(quellen[i - 1]), X_ZEILE,
                     zeilenTop(i), B_ZEILE, ZEILENABSTAND);

    beschriftung(QStringLiteral("lblSchule"), QStringLiteral("Höchster bisher erreichter allgemeiner Schulabschluss"),
                 X_ZEILE, 8040, B_LISTENLABEL, 480);
    beschriftung(QStringLiteral("lblAusbild"), QStringLiteral("Höchster Ausbildungsabschluss"), X_ZEILE, 8580,
                 B_LISTENLABEL, 480);
    gruppentitel(QStringLiteral("lblErwerbssituation"), QStringLiteral("Erwerbssituation"), X_ZEILE, 9060,
                 X_LISTE + B_LISTE);
    beschriftung(QStringLiteral("lblErwerb(1)"), QStringLiteral("Überwiegend die letzten 6 Monate vor Betreuungsbeginn"),
                 X_ZEILE, 9540, B_LISTENLABEL, 480);
    beschriftung(QStringLiteral("lblErwerb(2)"), QStringLiteral("Am Tag vor Betreuungsbeginn"), X_ZEILE, 10020,
                 B_LISTENLABEL, 480);
    beschriftung(QStringLiteral("lblErwerb(3)"), QStringLiteral("Am Tag nach Betreuungsende"), X_ZEILE, 10500,
                 B_LISTENLABEL, 480);
    beschriftung(QStringLiteral("lblSchulden"), QStringLiteral("Problematische Schulden"), X_ZEILE, 11100,
                 B_LISTENLABEL, 480);

    const QString tipp = QStringLiteral("setzt alle \"k.A.\" auf \"nein\"");
    auto *fuellerVor = neuerSchnellFueller(QStringLiteral("cmdSchnellFüller(0)"), tipp, X_VOR + 52, 2700,
                                           [this] { cmdSchnellFueller_Click(0); });
    auto *fuellerNach = neuerSchnellFueller(QStringLiteral("cmdSchnellFüller(1)"), tipp, X_NACH + 52, 2700,
                                            [this] { cmdSchnellFueller_Click(1); });

    // V and N end the frame names, and the yes/no names use the lower-case letter, as in
    // jovJaNeinLebuntv.
    const std::pair<Hauptquelle *, QString> spalten[] = {{&vor, QStringLiteral("V")}, {&nach, QStringLiteral("N")}};
    for (const auto &[h, s] : spalten) {
        h->rahmen = binder.steuerelement(QStringLiteral("fraLebunter") + s);
        h->jaNein = jaNeinReihe(QStringLiteral("jovJaNeinLebunt") + s.toLower(), 1, ANZ_QUELLEN);
        for (int i = 1; i <= ANZ_QUELLEN; ++i) {
            // The buttons are children of the frame, so their geometry counts from its top: row i
            // stands (i − 1) × 390 + 30 twips down.
            auto *opt = new Hauptquellenknopf(h->rahmen);
            opt->setObjectName(QStringLiteral("optLebunter%1(%2)").arg(s).arg(i));
            opt->setGeometry(twipsRect(0, (i - 1) * ZEILENABSTAND + 30, B_OPTION, 285));
            // Auto-exclusivity is off so that a button can be unchecked on its own; waehle keeps
            // at most one button checked per column.
            opt->setAutoExclusive(false);
            h->optionen.append(opt);
            // The lambdas keep a reference to the member vor or nach, which lives as long as the
            // form and its connections.
            Hauptquelle &spalte = *h;
            connect(opt, &QAbstractButton::clicked, this, [this, &spalte, i] { waehle(spalte, i); });
            opt->doppelklick = [this, &spalte, i] { waehleAb(spalte, i); };
            // Answering a chosen main source's row with anything but "ja" clears the main source.
            // The "ja" that waehle sets itself passes this test.
            connect(h->jaNein[i - 1], &jovCtlJaNein::change, this, [this, &spalte, i] {
                if (spalte.optionen[i - 1]->isChecked() && spalte.jaNein[i - 1]->Caption() != QStringLiteral("ja"))
                    waehleAb(spalte, i);
            });
        }
    }

    // Clearing before the load keeps one record's main source from staying visible for a record
    // that stores none.
    binder.vorLaden = [this] {
        leere(vor);
        leere(nach);
        return !dsBetrC.isEmpty();
    };
    binder.nachLaden = [this] {
        ladeHauptquelle(vor);
        ladeHauptquelle(nach);
    };

    // The tab order walks each column row by row, each yes/no answer before its option, then the
    // lists and the buttons.
    QList<QWidget *> reihe = {fuellerVor};
    for (int i = 0; i < ANZ_QUELLEN; ++i)
        reihe << vor.jaNein[i] << vor.optionen[i];
    reihe << fuellerNach;
    for (int i = 0; i < ANZ_QUELLEN; ++i)
        reihe << nach.jaNein[i] << nach.optionen[i];
    for (const char *name : {"comboSchule", "comboAusbild", "comboErwerb1", "comboErwerb2", "comboErwerb3",
                             "comboSchulden"})
        reihe << combo(QString::fromLatin1(name));
    reihe << cmdMemo << cmdExit << cmdOK;
    setzeTabReihenfolge(reihe);
}

// Checks only option i, stores i as text in "wert" and answers row i "ja"; choosing source 4
// stores "4".
void frmBetrC::waehle(Hauptquelle &h, int i)
{
    for (int k = 1; k <= ANZ_QUELLEN; ++k)
        h.optionen[k - 1]->setChecked(k == i);
    h.rahmen->setProperty("wert", QString::number(i));
    // Its row's yes/no answer follows; the previous main source keeps its answer.
    h.jaNein[i - 1]->setCaption(QStringLiteral("ja"));
}

void frmBetrC::waehleAb(Hauptquelle &h, int i)
{
    // A double click on a button that is not chosen leaves the column's choice untouched.
    if (!h.optionen[i - 1]->isChecked())
        return;
    h.optionen[i - 1]->setChecked(false);
    // The row's yes/no answer is kept; only "wert" and the button change.
    h.rahmen->setProperty("wert", KEINE_WAHL);
}

void frmBetrC::leere(Hauptquelle &h)
{
    for (QRadioButton *opt : h.optionen)
        opt->setChecked(false);
    h.rahmen->setProperty("wert", KEINE_WAHL);
}

// With n = 0 nothing is called, so the buttons stay as vorLaden cleared them.
void frmBetrC::ladeHauptquelle(Hauptquelle &h)
{
    // A stored text that names no option stays as it is until the user chooses in the group.
    if (const int n = optionsnummer(h.rahmen->property("wert").toString()))
        waehle(h, n);
}

void frmBetrC::cmdSchnellFueller_Click(int index)
{
    // Index 0 fills the column before the begin; any other index fills the column after the end.
    setzeUnbeantworteteAufNein((index == 0 ? vor : nach).jaNein);
}
