/*
 * Builds the first socio-demographic item form. tabelleB gives the Itemformular base family status
 * and partnership at positions 1 and 2, six living-situation lists at 3 to 8, two child counts at
 * 9 and 10, and three housing lists at 11 to 13; the constructor adds their captions. The
 * living-alone answer controls the other five living-situation lists through
 * steuereLebenssituation, after each load and on each change. A hook that runs before the values
 * are fetched writes "nein" into the disabled lists.
 */
#include "frmBetrB.h"

#include <QComboBox>
#include <QLabel>

#include "core/moMain.h"
#include "widgets/Twips.h"

namespace {
constexpr int ANZ_LEBENSIT = 6;
constexpr double BREITE = 12825, HOEHE = 9000;
constexpr double X_LISTE = 4920;
constexpr double Y_FAMSTA = 1200, Y_PARTNER = 1620;
constexpr double Y_LEBENSIT = 2160, LEBENSIT_ABSTAND = 390;
constexpr double Y_KINDER = 4680, Y_WOHNUNG = 6060, ABSTAND = 420;

const char *const lebensituationen[ANZ_LEBENSIT] = {
    "Alleinlebend", "Partner/in", "Kind(ern)", "Eltern(teil)", "Sonstiger/n Bezugsperson/en",
    "Sonstiger/n Person/en"};

// Zero-based, unlike the other numbering here: comboLebensit(0) is the living-alone list.
QString lebensit(int i) { return QStringLiteral("comboLebensit(%1)").arg(i); }
// List 0 stands at 2160 and list 5 at 2160 + 5 × 390 = 4110.
double lebensitTop(int i) { return Y_LEBENSIT + i * LEBENSIT_ABSTAND; }

QList<Steuerzeile> tabelleB()
{
    QList<Steuerzeile> t = {
        {1, QStringLiteral("comboFamsta"), Steuerart::Liste, Liste::Famsta, X_LISTE, Y_FAMSTA, 3015, 315},
        {2, QStringLiteral("comboPartner"), Steuerart::Liste, Liste::Partner, X_LISTE, Y_PARTNER, 3015, 315},
        {9, QStringLiteral("comboKinder1"), Steuerart::Anzahl, Liste::Kinder, X_LISTE, Y_KINDER + 360, 900, 315},
        {10, QStringLiteral("comboKinder2"), Steuerart::Anzahl, Liste::Kinder, X_LISTE, Y_KINDER + 360 + ABSTAND,
         900, 315},
    };
    for (int i = 0; i < ANZ_LEBENSIT; ++i)
        t.append({3 + i, lebensit(i), Steuerart::Liste, Liste::KeineAngabenNeinJa, X_LISTE, lebensitTop(i), 1575, 315});
    for (int i = 1; i <= 3; ++i)
        t.append({10 + i, QStringLiteral("comboWohnung%1").arg(i), Steuerart::Liste, Liste::Wohnung, X_LISTE,
                  Y_WOHNUNG + 360 + (i - 1) * ABSTAND, 4935, 315});
    return t;
}
} // namespace

frmBetrB::frmBetrB()
    : Itemformular(QStringLiteral("frmBetrB"), QStringLiteral("Soziodemografische Daten 1"), dsBetrB, tabelleB(),
                   BREITE, HOEHE)
{
    beschriftung(QStringLiteral("lblFamsta"), QStringLiteral("Familienstand"), 240, Y_FAMSTA + 30);
    beschriftung(QStringLiteral("lblPartner"), QStringLiteral("Partnerbeziehung"), 240, Y_PARTNER + 30);

    // The two group captions share the left column. "Zusammenlebend mit:" stands level with list
    // 2, and the item captions at x 2040 sit to the right of both.
    beschriftung(QStringLiteral("lblLebenssituation"), QStringLiteral("Lebenssituation"), 240,
                 lebensitTop(0) + 30, 0, 255, GRAUBLAU);
    beschriftung(QStringLiteral("lblZusammenlebend"), QStringLiteral("Zusammenlebend mit:"), 240,
                 lebensitTop(2) + 30, 0, 255, GRAUBLAU);
    for (int i = 0; i < ANZ_LEBENSIT; ++i)
        beschriftung(QStringLiteral("lblLebensit(%1)").arg(i), QString::fromUtf8(lebensituationen[i]), 2040,
                     lebensitTop(i) + 30);

    gruppentitel(QStringLiteral("lblKinder"), QStringLiteral("Kinder:"), 240, Y_KINDER, X_LISTE + 4935);
    beschriftung(QStringLiteral("lblKinder1"), QStringLiteral("Anzahl der eigenen Kinder unter 18 Jahren"), 240,
                 Y_KINDER + 390);
    beschriftung(QStringLiteral("lblKinder2"), QStringLiteral("Anzahl der Kinder im Haushalt unter 18 Jahren"),
                 240, Y_KINDER + 390 + ABSTAND);

    gruppentitel(QStringLiteral("lblWohnung"), QStringLiteral("Wohnverhältnis"), 240, Y_WOHNUNG, X_LISTE + 4935);
    const char *const wohnungen[3] = {"Überwiegend in den letzten 6 Monaten vor Betreuungsbeginn",
                                      "Am Tag vor Betreuungsbeginn", "Am Tag nach Betreuungsende"};
    for (int i = 1; i <= 3; ++i)
        beschriftung(QStringLiteral("lblWohnung%1").arg(i), QString::fromUtf8(wohnungen[i - 1]), 240,
                     Y_WOHNUNG + 390 + (i - 1) * ABSTAND);

    binder.nachLaden = [this] { steuereLebenssituation(); };
    // A disabled list stands for "nein", also in Exit's comparison.
    binder.vorHolen = [this] {
        // Starts at 1 because list 0 is never disabled.
        for (int i = 1; i < ANZ_LEBENSIT; ++i)
            if (!combo(lebensit(i))->isEnabled())
                combo(lebensit(i))->setCurrentText(QStringLiteral("nein"));
    };
    // List 0 is connected too; a change in lists 1 to 5 only reruns the same check.
    for (int i = 0; i < ANZ_LEBENSIT; ++i)
        connect(combo(lebensit(i)), &QComboBox::currentIndexChanged, this, &frmBetrB::steuereLebenssituation);
}

void frmBetrB::steuereLebenssituation()
{
    // Only an exact "ja" disables the five lists. "nein", "k.A." or an empty text enable them
    // again with whatever values they hold, including a "nein" written before a fetch.
    const bool alleinlebend = combo(lebensit(0))->currentText() == QStringLiteral("ja");
    for (int i = 1; i < ANZ_LEBENSIT; ++i)
        combo(lebensit(i))->setEnabled(!alleinlebend);
}
