/*
 * Builds the item form for the end of care. The five items of eintraege take positions 1 to 5, and
 * 23 referral yes/no controls in two columns take positions 6 to 28. The constructor adds their
 * captions and a quick-fill button, and makes each referral answered "ja" set the onward-referral
 * list to "ja". It also sets the tab order from the items through the referrals to the buttons.
 */
#include "frmBetrE.h"

#include <QComboBox>

#include "core/moMain.h"
#include "widgets/FarbButton.h"
#include "widgets/Formelemente.h"
#include "jovCtlJaNein.h"

namespace {
// The first 11 referrals fill the left column and the other 12 the right.
constexpr int ANZ_VERMITT = 23, ANZ_LINKS = 11;
constexpr double BREITE = 12825, HOEHE = 12030;

// Items: label column and list column.
constexpr double X_LABEL = 240, B_LABEL = 3600, X_LISTE = 3960, H_LISTE = 315;
// Referrals in two columns: label, then its yes/no control.
constexpr double Y_VERMITT = 4500, VERMITT_ABSTAND = 450, B_VERMITT_LABEL = 4560;
constexpr double X_LINKS = 240, X_RECHTS = 5760, X_JANEIN = 4680; // yes/no right of its label's left

const char *const vermittlungen[ANZ_VERMITT] = {
    "Selbsthilfegruppe",
    "Ärztliche oder psychotherapeutische Praxis",
    "Niedrigschwellige Einrichtung (Notschlafstelle, Konsumraum, Streetwork etc.)",
    "Beratungs- und/oder Behandlungsstelle, Fachambulanz",
    "Institutsambulanz",
    "Ambulant betreutes Wohnen",
    "Arbeits- und Beschäftigungsprojekt",
    "Krankenhaus / Krankenhausabteilung",
    "Teilstationäre Rehabilitationseinrichtung",
    "Stationäre Rehabilitationseinrichtung",
    "Adaptionseinrichtung",
    "Teilstationäre Einrichtung der Sozialtherapie (Tagesstätte etc.)",
    "Stationäre Einrichtung der Sozialtherapie (Wohnheim / Übergangsheim)",
    "Pflegeheim",
    "Internen oder externen Diensten zur Beratung / Behandlung im Straf- / Maßregelvollzug",
    "Sozialpsychatrischer Dienst",
    "Andere Beratungsdienste (z.B. Ehe-, Familien-, Erziehungsberatung, Schuldnerberatung etc.)",
    "Einrichtung der Jugendhilfe / Jugendamt",
    "Soziale Verwaltung (Sozialamt, Wohnungsamt, Gesundheitsamt)",
    "Arbeitsagentur / Arbeitsgemeinschaft (ARGE) / Job-Center (Fallmanager für ALG II etc.)",
    "Justizbehörden / Bewährungshilfe",
    "Kosten-, Leistungsträger",
    "Sonstige",
};

double vermittLeft(int k) { return k <= ANZ_LINKS ? X_LINKS : X_RECHTS; }
// Referral 12 restarts at the right column's top, 4500; referral 23 ends at 4500 + 11 × 450 =
// 9450.
double vermittTop(int k) { return Y_VERMITT + (k <= ANZ_LINKS ? k - 1 : k - 1 - ANZ_LINKS) * VERMITT_ABSTAND; }

// The five items above the referrals: name, list, caption, top, width.
struct Eintrag {
    const char *name;
    Liste liste;
    const char *titel;
    double top, breite;
};
// Array order gives the value positions and the tab order.
const Eintrag eintraege[] = {
    {"comboKontakte", Liste::Kontakte, "Kontaktanzahl", 1320, 1200},
    {"comboArtEnd1", Liste::ArtEnd1, "Art der Beendigung", 1800, 7200},
    {"comboArtEnd2", Liste::ArtEnd2, "Steht die vorzeitige Beendigung im Zusammenhang mit", 2280, 3600},
    {"comboProblEnde", Liste::ProblEnde, "Problematik am Tag des Betreuungsendes", 2880, 2400},
    {"comboWeiter", Liste::KeineAngabenNeinJa, "Weitervermittlung am Betreuungsende", 3480, 1695},
};

QList<Steuerzeile> tabelle()
{
    QList<Steuerzeile> t;
    int pos = 0;
    // ++pos numbers the items 1 to 5 in array order. Only the contact count becomes a count
    // control; the other four are lists.
    for (const Eintrag &e : eintraege)
        t.append({++pos, QString::fromLatin1(e.name),
                  e.liste == Liste::Kontakte ? Steuerart::Anzahl : Steuerart::Liste, e.liste, X_LISTE, e.top,
                  e.breite, H_LISTE});
    // Each yes/no control stands 4680 twips right of its caption's left edge and 45 twips below
    // its top.
    for (int k = 1; k <= ANZ_VERMITT; ++k)
        t.append({5 + k, QStringLiteral("jovJaNeinVermitt(%1)").arg(k), Steuerart::JaNein, Liste::Keine,
                  vermittLeft(k) + X_JANEIN, vermittTop(k) + 45, 600, 240});
    return t;
}
} // namespace

frmBetrE::frmBetrE()
    : Itemformular(QStringLiteral("frmBetrE"), QStringLiteral("Daten zu Bereuungsende"), dsBetrE, tabelle(),
                   BREITE, HOEHE)
{
    // mid(5) drops "combo" from the item name, so comboArtEnd1 gets the caption lblArtEnd1.
    for (const Eintrag &e : eintraege)
        beschriftung(QStringLiteral("lbl") + QString::fromLatin1(e.name).mid(5), QString::fromUtf8(e.titel),
                     X_LABEL, e.top, B_LABEL, 480);
    for (int k = 1; k <= ANZ_VERMITT; ++k)
        beschriftung(QStringLiteral("lblVermitt(%1)").arg(k), QString::fromUtf8(vermittlungen[k - 1]),
                     vermittLeft(k), vermittTop(k), B_VERMITT_LABEL - 120, VERMITT_ABSTAND);
    // The filler stands over the left column's yes/no controls, 420 twips above the first
    // referral.
    auto *fueller = neuerSchnellFueller(QStringLiteral("cmdSchnellFüller"),
                                        QStringLiteral("setzt alle \"k.A.\" auf \"nein\""),
                                        X_LINKS + X_JANEIN + 52, Y_VERMITT - 420, [this] { cmdSchnellFueller_Click(); });

    // A referral answered "ja" means the client was referred on; nothing undoes that here.
    QComboBox *comboWeiter = combo(QStringLiteral("comboWeiter"));
    // One list serves both the links and the tab order, so both cover referrals 1 to 23 in number
    // order.
    const QList<jovCtlJaNein *> vermitt = jaNeinReihe(QStringLiteral("jovJaNeinVermitt"), 1, ANZ_VERMITT);
    for (jovCtlJaNein *jn : vermitt)
        connect(jn, &jovCtlJaNein::change, this, [jn, comboWeiter] {
            if (jn->Caption() == QStringLiteral("ja"))
                comboWeiter->setCurrentText(QStringLiteral("ja"));
        });
    // Unlike frmBetrC, this form clears nothing before a load; the hook only returns whether
    // dsBetrE holds anything.
    binder.vorLaden = [] { return !dsBetrE.isEmpty(); };

    QList<QWidget *> reihe;
    for (const Eintrag &e : eintraege)
        reihe << combo(QString::fromLatin1(e.name));
    reihe << fueller;
    for (jovCtlJaNein *jn : vermitt)
        reihe << jn;
    reihe << cmdMemo << cmdExit << cmdOK;
    setzeTabReihenfolge(reihe);
}

void frmBetrE::cmdSchnellFueller_Click()
{
    // Turns every unanswered referral into "nein". This never moves the onward-referral list,
    // which reacts only to "ja".
    setzeUnbeantworteteAufNein(jaNeinReihe(QStringLiteral("jovJaNeinVermitt"), 1, ANZ_VERMITT));
}
