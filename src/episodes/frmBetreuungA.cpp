/*
 * Builds the main page of one care episode and binds its eleven lists and nine cost flags through
 * a Formbinder. Each activation checks a set of flags in order: open the period dialog on first
 * entry, close when no period exists, skip everything after the memo, take over a period the
 * dialog returned, then load. Loading happens once per opening, because ladeBetreuung clears
 * isFrmNeuAufgerufen, so returning from an item page keeps what is on screen. OK passes the bound
 * items and the period shown in the labels to schreibeBetreuung. Exit discards them after a
 * confirmation.
 */
#include "frmBetreuungA.h"

#include <QComboBox>
#include <QLabel>

#include "Betreuungsspeicher.h"
#include "core/Bearbeitungsstand.h"
#include "core/Datensatzspeicher.h"
#include "core/Meldung.h"
#include "core/Zeichen.h"
#include "core/moFelder.h"
#include "core/moMain.h"
#include "widgets/Eingabesperre.h"
#include "widgets/FarbButton.h"
#include "widgets/Formelemente.h"
#include "widgets/Platzierung.h"
#include "widgets/Twips.h"
#include "widgets/moExtras.h"
#include "frmBetreuungZeitraum.h"
#include "jovCtlJaNein.h"

namespace {
// The relatives' two lists are uncovered and their choices kept only while the care reason shows
// exactly this text; any other text, an empty one included, covers them.
const QString UMFELD = QStringLiteral("Problematik von Personen im sozialen Umfeld");
const QString KEINE_ANGABEN = QStringLiteral("keine Angaben");
const QString KA = QStringLiteral("k.A.");
constexpr double LISTE_HOEHE = 315;
// Sizes the caption table and every loop that creates, fetches or walks the cost flags.
constexpr int ANZ_KOSTEN = 9;

const char *const kostentraeger[ANZ_KOSTEN] = {
    "Pauschal / institutionell finanziert (z.B. OGD)", "Selbstzahler", "Rentenversicherung",
    "Krankenversicherung", "Sozialhilfe", "Jugendhilfe", "Arbeitsagenturen, Jobcenter",
    "Pflegeversicherung", "Sonstiges"};

// Top edge in twips of cost row i, counted from 1 and 360 apart: row 1 lies at 8520 and row 9 at
// 8520 + 8 × 360 = 11400. Caption and flag share it, so they sit on one line.
double kostenTop(int i) { return 8520 + 360 * (i - 1); }

// Each row gives number, object name, kind, list, then left, top, width and height in twips. The
// flags follow as numbers 12 to 20 named jovJaNeinKosten(1) to (9), and the constructor fetches
// them again by those names.
QList<Steuerzeile> kopfTabelle()
{
    QList<Steuerzeile> t = {
        {1, QStringLiteral("comboWieder"), Steuerart::Liste, Liste::KANeinJa, 4200, 7200, 1335, LISTE_HOEHE},
        {2, QStringLiteral("comboBetrGru"), Steuerart::Liste, Liste::BetrGru, 2760, 2040, 4095, LISTE_HOEHE},
        {3, QStringLiteral("comboAngeho"), Steuerart::Liste, Liste::Angeho, 4320, 3000, 1935, LISTE_HOEHE},
        {4, QStringLiteral("comboProblem"), Steuerart::Liste, Liste::Problem, 4320, 3480, 1935, LISTE_HOEHE},
        {5, QStringLiteral("comboNation"), Steuerart::Liste, Liste::Nation, 4200, 4440, 2655, LISTE_HOEHE},
        {6, QStringLiteral("comboSprache"), Steuerart::Liste, Liste::KeineAngabenNeinJa, 4200, 5040, 1695, LISTE_HOEHE},
        {7, QStringLiteral("comboMigrant1"), Steuerart::Liste, Liste::KeineAngabenNeinJa, 4200, 5640, 1695, LISTE_HOEHE},
        {8, QStringLiteral("comboMigrant2"), Steuerart::Liste, Liste::KeineAngabenNeinJa, 4200, 6240, 1695, LISTE_HOEHE},
        // Wider than drawn, so that the longest entries show whole.
        {9, QStringLiteral("comboVermitt"), Steuerart::Liste, Liste::Vermitt, 5160, 8280, 6015, LISTE_HOEHE},
        {10, QStringLiteral("comboAuflagen1"), Steuerart::Liste, Liste::Auflagen1, 5160, 9360, 4095, LISTE_HOEHE},
        {11, QStringLiteral("comboAuflagen2"), Steuerart::Liste, Liste::Auflagen2, 5160, 10200, 4095, LISTE_HOEHE},
    };
    for (int i = 1; i <= ANZ_KOSTEN; ++i)
        t.append({11 + i, QStringLiteral("jovJaNeinKosten(%1)").arg(i), Steuerart::JaNein, Liste::Keine,
                  3720, kostenTop(i), 600, 240});
    return t;
}

// Looked up by registered name each time the page closes.
Form *hauptmenue() { return Formregister::form(QStringLiteral("frmHauptmenü")); }
} // namespace

// Creates every control at fixed twips positions, with the bound ones coming from kopfTabelle
// through binder. It fetches the bound controls it needs by name, lays the cover over the
// relatives' lists, sets the tab order and wires hooks and buttons. The final leereSteuerelemente
// starts the page empty and covered.
frmBetreuungA::frmBetreuungA()
    : Form(QStringLiteral("frmBetreuungA"), Fensterart::Seite, 12825, 12030),
      binder(this, kopfTabelle())
{
    const QColor knopf(0x80, 0x80, 0xFF);
    lblName = neuesLabel(this, QStringLiteral("lblName"), {}, twipsRect(240, 240, 5415, 375), 9.75);
    lblHeader = neuesLabel(this, QStringLiteral("lblHeader"), QStringLiteral("Betreuung Hauptseite"),
                           twipsRect(9120, 240, 3495, 375), 13.5);
    neuesLabel(this, QStringLiteral("Label1"), QStringLiteral("Beginn"), twipsRect(240, 960, 975, 255));
    neuesLabel(this, QStringLiteral("Label2"), QStringLiteral("Ende"), twipsRect(1440, 960, 975, 255));
    lblBetrBeg = neuesLabel(this, QStringLiteral("lblBetrBeg"), {}, twipsRect(240, 1200, 975, 255));
    lblBetrEnd = neuesLabel(this, QStringLiteral("lblBetrEnd"), {}, twipsRect(1440, 1200, 975, 255));
    auto *cmdBearbeiteZeitraum = neuerButton(this, QStringLiteral("cmdBearbeiteZeitraum"),
                                             QStringLiteral("bearbeite Zeitraum"),
                                             twipsRect(2640, 960, 1215, 495), knopf);

    neuesLabel(this, QStringLiteral("Label3"), QStringLiteral("Betreuungsgrund"), twipsRect(360, 2040, 2280, 255));
    neuesLabel(this, QStringLiteral("Label14"), QStringLiteral("Angehöriger kommt als"),
               twipsRect(360, 3000, 3840, 255));
    neuesLabel(this, QStringLiteral("Label13"),
               QStringLiteral("(Vorrangiges) Suchtproblem aus Sicht des Angehörigen"),
               twipsRect(360, 3360, 3840, 495));
    neuesLabel(this, QStringLiteral("Label10"), QStringLiteral("Aktuelle Staatsangehörigkeit des Klienten"),
               twipsRect(360, 4440, 3720, 255));
    neuesLabel(this, QStringLiteral("Label9"), QStringLiteral("Klient ist der deutschen Sprache mächtig"),
               twipsRect(360, 5040, 3720, 255));
    neuesLabel(this, QStringLiteral("Label8"), QStringLiteral("Klient ist selbst migriert"),
               twipsRect(360, 5640, 3720, 255));
    neuesLabel(this, QStringLiteral("Label7"), QStringLiteral("Klient ist als Kind von Migranten geboren"),
               twipsRect(360, 6240, 3720, 255));
    neuesLabel(this, QStringLiteral("Label11"), QStringLiteral("Wiederaufnahme in dieser Einrichtung"),
               twipsRect(480, 7200, 3600, 255));
    neuesLabel(this, QStringLiteral("Label6"), QStringLiteral("Kosten-/Leistungsträger"),
               twipsRect(480, 8040, 3120, 255));
    auto *cmdSchnellFueller = neuerButton(this, QStringLiteral("cmdSchnellFüller"), QStringLiteral("!"),
                                          twipsRect(3720, 8040, 615, 375), QColor(0xC0, 0xC0, 0xFF));
    cmdSchnellFueller->setToolTip(QStringLiteral("setzt alle \"k.A.\" auf \"nein\""));
    // From 360 like the other captions: at 480 the first bearer's caption ran under its control.
    for (int i = 1; i <= ANZ_KOSTEN; ++i)
        neuesLabel(this, QStringLiteral("lblKosten(%1)").arg(i), QString::fromUtf8(kostentraeger[i - 1]),
                   twipsRect(360, kostenTop(i), 3360, 255))
            ->setWordWrap(false);
    neuesLabel(this, QStringLiteral("lblVermitt"), QStringLiteral("Vermittelnde Instanz:"),
               twipsRect(5160, 8040, 5535, 255));
    neuesLabel(this, QStringLiteral("Label5"),
               QStringLiteral("Auflagen durch Gerichtsbeschluss zur Abwendung freiheitsbeschränkender Folgen"),
               twipsRect(5160, 8880, 5535, 495));
    neuesLabel(this, QStringLiteral("Label4"), QStringLiteral("Weitere Auflagen durch"),
               twipsRect(5160, 9960, 3615, 255));

    auto *cmdBetrA = neuerButton(this, QStringLiteral("cmdBetrA"), QStringLiteral("Maßnahmen und Interventionen"),
                                 twipsRect(11400, 2880, 1215, 735), knopf);
    auto *cmdBetrB = neuerButton(this, QStringLiteral("cmdBetrB"), QStringLiteral("Soziodemo- grafische Daten 1"),
                                 twipsRect(11400, 3720, 1215, 735), knopf);
    auto *cmdBetrC = neuerButton(this, QStringLiteral("cmdBetrC"), QStringLiteral("Soziodemo- grafische Daten 2"),
                                 twipsRect(11400, 4560, 1215, 735), knopf);
    auto *cmdBetrDiagnose = neuerButton(this, QStringLiteral("cmdBetrDiagnose"), QStringLiteral("Diagnose und Konsum"),
                                        twipsRect(11400, 5400, 1215, 735), knopf);
    auto *cmdBetrE = neuerButton(this, QStringLiteral("cmdBetrE"), QStringLiteral("Daten zu Betreuungs- ende"),
                                 twipsRect(11400, 6240, 1215, 735), knopf);
    auto *cmdMemo = neuerButton(this, QStringLiteral("cmdMemo"), QStringLiteral("&Memo"),
                                twipsRect(11400, 9720, 1215, 615), QColor(0x80, 0x80, 0x80));
    auto *cmdExit = neuerButton(this, QStringLiteral("cmdExit"), QStringLiteral("&Exit"),
                                twipsRect(11400, 10440, 1215, 615), QColor(0xB3, 0x2D, 0x29));
    auto *cmdOK = neuerButton(this, QStringLiteral("cmdOK"), QStringLiteral("&OK"),
                              twipsRect(11400, 11160, 1215, 615), QColor(0x63, 0x63, 0xCC));

    // Kept as members because steuereAngehoerige and the vorHolen hook use them; the other lists
    // are fetched only for the tab order.
    comboBetrGru = binder.combo(QStringLiteral("comboBetrGru"));
    comboAngeho = binder.combo(QStringLiteral("comboAngeho"));
    comboProblem = binder.combo(QStringLiteral("comboProblem"));
    // The static_cast takes each JaNein row of kopfTabelle to be a jovCtlJaNein. The list keeps
    // the order 1 to 9.
    for (int i = 1; i <= ANZ_KOSTEN; ++i)
        jovJaNeinKosten.append(
            static_cast<jovCtlJaNein *>(binder.steuerelement(QStringLiteral("jovJaNeinKosten(%1)").arg(i))));

    // The cover lies over the relatives' two lists and their labels.
    cmdIsEigeneProblematik = neuerButton(this, QStringLiteral("cmdIsEigeneProblematik"), {},
                                         twipsRect(360, 2880, 6615, 975), QColor(0x13, 0x0F, 0x48));
    // Without focus and raised above the lists, the cover hides them and cannot be tabbed to.
    cmdIsEigeneProblematik->setFocusPolicy(Qt::NoFocus);
    cmdIsEigeneProblematik->raise();

    auto combo = [this](const char *name) { return binder.combo(QString::fromLatin1(name)); };
    // Order runs from the period button through the head lists, the quick filler, the nine flags
    // and the lower lists, then down the right column to OK.
    QList<QWidget *> reihe = {cmdBearbeiteZeitraum, comboBetrGru, comboAngeho, comboProblem,
                              combo("comboNation"), combo("comboSprache"), combo("comboMigrant1"),
                              combo("comboMigrant2"), combo("comboWieder"), cmdSchnellFueller};
    for (jovCtlJaNein *jn : jovJaNeinKosten)
        reihe.append(jn);
    reihe << combo("comboVermitt") << combo("comboAuflagen1") << combo("comboAuflagen2") << cmdBetrA
          << cmdBetrB << cmdBetrC << cmdBetrDiagnose << cmdBetrE << cmdMemo << cmdExit << cmdOK;
    setzeTabReihenfolge(reihe);

    // For a new episode the binder is told false here.
    binder.vorLaden = [this] { return !isNeueBetreuung; };
    binder.nachLaden = [this] { steuereAngehoerige(); };
    // While the lists are covered, their values are forced to "keine Angaben" before collection.
    // This way a choice made under UMFELD is not written once another reason is chosen.
    binder.vorHolen = [this] {
        if (comboBetrGru->currentText() != UMFELD) {
            comboAngeho->setCurrentText(KEINE_ANGABEN);
            comboProblem->setCurrentText(KEINE_ANGABEN);
        }
    };

    // Every change of the care reason covers or uncovers the relatives' lists at once.
    connect(comboBetrGru, &QComboBox::currentTextChanged, this, &frmBetreuungA::steuereAngehoerige);
    connect(cmdBearbeiteZeitraum, &QPushButton::clicked, this, &frmBetreuungA::cmdBearbeiteZeitraum_Click);
    connect(cmdSchnellFueller, &QPushButton::clicked, this, &frmBetreuungA::cmdSchnellFueller_Click);
    connect(cmdBetrA, &QPushButton::clicked, this, [this] { zeigeUnterseite(QStringLiteral("frmBetrA")); });
    connect(cmdBetrB, &QPushButton::clicked, this, [this] { zeigeUnterseite(QStringLiteral("frmBetrB")); });
    connect(cmdBetrC, &QPushButton::clicked, this, [this] { zeigeUnterseite(QStringLiteral("frmBetrC")); });
    connect(cmdBetrDiagnose, &QPushButton::clicked, this,
            [this] { zeigeUnterseite(QStringLiteral("frmBetrDiagnose")); });
    connect(cmdBetrE, &QPushButton::clicked, this, &frmBetreuungA::cmdBetrE_Click);
    connect(cmdMemo, &QPushButton::clicked, this, &frmBetreuungA::cmdMemo_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmBetreuungA::cmdExit_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmBetreuungA::cmdOK_Click);

    leereSteuerelemente();
}

// Runs on every activation, including the return from the period dialog, the memo and the item
// pages. Example: with isBetrZeitraumErstEingabe set, the page clears and opens the dialog. After
// its OK, the next activation finds isZeitraumAngelegt and zeitraumAufgerufen true, shows the
// period and loads.
void frmBetreuungA::formActivate()
{
    positioniereForm(this);
    setzeTitel(programmTitel);
    if (isBetrZeitraumErstEingabe) {
        // Cleared before the dialog opens, so the activation after it goes on to the other checks.
        isBetrZeitraumErstEingabe = false;
        // Nothing of the episode is loaded yet; the page must not show the previous one.
        leereSteuerelemente();
        bearbeiteZeitraum();
        return;
    }
    // The dialog's Exit hands nothing back, so this flag keeps its earlier value; if that is
    // false, the page closes without writing.
    if (!isZeitraumAngelegt) {
        zeigeMeldung(QStringLiteral("Es wurde keine Betreuung angelegt, nichts wurde verändert"));
        schliesseBetreuung();
        return;
    }
    // After the memo editor, nothing is reloaded or relabelled.
    if (memoAufgerufen) {
        memoAufgerufen = false;
        return;
    }
    // The period dialog set aktVon and aktBis on OK. The labels matter because cmdOK_Click writes
    // the period from them.
    if (zeitraumAufgerufen) {
        lblBetrBeg->setText(aktVon);
        lblBetrEnd->setText(aktBis);
        zeitraumAufgerufen = false;
    }
    ladeBetreuung();
}

// Empties the name and period labels, clears the entries of every bound list and resets every
// flag. The final steuereAngehoerige sees an empty care reason and covers the relatives' lists.
void frmBetreuungA::leereSteuerelemente()
{
    lblName->clear();
    lblBetrBeg->clear();
    lblBetrEnd->clear();
    for (QWidget *w : binder.steuerelemente()) {
        if (auto *c = qobject_cast<QComboBox *>(w))
            c->clear();
        else if (auto *jn = qobject_cast<jovCtlJaNein *>(w))
            jn->setzeZurueck();
    }
    steuereAngehoerige();
}

// Does its work only while isFrmNeuAufgerufen is set; otherwise it just resets the header. A new
// episode takes the default records and keeps the period from the dialog. An existing one reads
// its records and takes aktVon and aktBis from the stored fields before the labels show them. The
// lists are filled before the head data goes into them.
void frmBetreuungA::ladeBetreuung()
{
    lblHeader->setText(QStringLiteral("Betreuung Hauptseite"));
    if (!isFrmNeuAufgerufen)
        return;
    aktKernDS = getKernDS(aktKernID);
    if (isNeueBetreuung) {
        aktBetrDS = defaultBetrDS;
        aktDiagDS = leerDiagDS;
    } else {
        aktBetrDS = getBetrDS(aktKernID, aktBetreuungID);
        aktDiagDS = getDiagDS(aktKernID, aktBetreuungID);
        aktVon = getFeld(aktBetrDS, BETR_FELD_BETRBEG);
        aktBis = getFeld(aktBetrDS, BETR_FELD_BETREND);
    }
    lblBetrBeg->setText(aktVon);
    lblBetrEnd->setText(aktBis);
    binder.fuelleListen();
    zerlegeBetrDS();
    lblName->setText(getFeld(aktKernDS, KernFeld::nachname) + QStringLiteral(", ")
                     + getFeld(aktKernDS, KernFeld::vorname));
    binder.ladeDaten(dsBetrKopf);
    isFrmNeuAufgerufen = false;
}

void frmBetreuungA::steuereAngehoerige()
{
    const bool verdeckt = comboBetrGru->currentText() != UMFELD;
    cmdIsEigeneProblematik->setVisible(verdeckt);
    // Covered lists are out of reach of the keyboard as well.
    comboAngeho->setEnabled(!verdeckt);
    comboProblem->setEnabled(!verdeckt);
}

// Does nothing if no dialog is registered. A new episode passes no dates and id 0, so the dialog
// proposes a begin and compares the new period with every stored one. An existing episode passes
// its period and id.
void frmBetreuungA::bearbeiteZeitraum()
{
    auto *dialog = Formregister::get<frmBetreuungZeitraum>(QStringLiteral("frmBetreuungZeitraum"));
    if (!dialog)
        return;
    dialog->isNeuerZeitraum = isNeueBetreuung;
    if (!isNeueBetreuung) {
        dialog->datVon = aktVon;
        dialog->datBis = aktBis;
    }
    dialog->aktKernID = aktKernID;
    dialog->aktBetrID = isNeueBetreuung ? 0 : aktBetreuungID;
    // Set before the dialog shows, so the following activation copies the returned period into the
    // labels.
    zeitraumAufgerufen = true;
    zeigeBetreuungZeitraum(this);
}

void frmBetreuungA::cmdBearbeiteZeitraum_Click()
{
    bearbeiteZeitraum();
}

// Changes only the nine cost flags, and only those whose caption is exactly "k.A."; the others
// keep their value.
void frmBetreuungA::cmdSchnellFueller_Click()
{
    for (jovCtlJaNein *jn : jovJaNeinKosten)
        if (jn->Caption() == KA)
            jn->setCaption(QStringLiteral("nein"));
}

// If the item page is not registered, this page stays shown; otherwise this page hides before the
// other appears.
void frmBetreuungA::zeigeUnterseite(const QString &name)
{
    Form *seite = Formregister::form(name);
    if (!seite)
        return;
    verstecke();
    seite->zeige();
}

void frmBetreuungA::cmdBetrE_Click()
{
    // The end-of-care form opens only for a closed end; an open aktBis shows a note instead.
    if (istEndeOffen(aktBis)) {
        zeigeMeldung(QStringLiteral("Das Betreuungsende ist offen, bitte erst einen Zeitpunkt fürs "
                                    "Betreuungsende eintragen"),
                     Knoepfe::OK, Symbol::Information);
        return;
    }
    zeigeUnterseite(QStringLiteral("frmBetrE"));
}

void frmBetreuungA::cmdMemo_Click()
{
    // Makes the activation after the memo editor return early.
    memoAufgerufen = true;
    zeigeMemo(this);
}

// Collects the head items into dsBetrKopf and builds the write request: the episode record from
// the ids and the period labels, the diagnosis record, and a function that builds the client line.
// The page closes only when schreibeBetreuung reports success.
void frmBetreuungA::cmdOK_Click()
{
    const Laufstrecke lauf;
    dsBetrKopf = binder.holeDaten();
    Betreuungsschreibung b;
    b.idKern = aktKernID;
    b.idBetr = aktBetreuungID;
    b.isNeu = isNeueBetreuung;
    b.betrDS = fuegeBetrDSZusammen(QString::number(aktKernID), QString::number(aktBetreuungID),
                                   lblBetrBeg->text(), lblBetrEnd->text());
    b.diagDS = fuegeDiagDSZusammen(QString::number(aktKernID), QString::number(aktBetreuungID));
    // The client line as loaded, with its status and memo; fields past the memo stay.
    b.kernDS = [](const QString &status) {
        // aktKernDS and memoKern are read when the function is called, not when it is built.
        QStringList felder = aktKernDS.split(TRENNER);
        // Example: a line of 5 fields with anzFelderKern 8 gets three empty fields, so both writes
        // below stay in range.
        while (felder.size() < anzFelderKern)
            felder.append(QString());
        // KernFeld::betrao counts from 1, hence the minus one.
        felder[KernFeld::betrao - 1] = status;
        felder[anzFelderKern - 1] = memoKern;
        return felder.join(TRENNER);
    };
    // A failed write keeps the page open with every edit.
    if (!schreibeBetreuung(b))
        return;
    schliesseBetreuung();
}

// Only the answer OK closes; cancelling keeps the page and every edit, and this path writes
// nothing.
void frmBetreuungA::cmdExit_Click()
{
    if (zeigeMeldung(QStringLiteral("Es werden alle Veränderungen, die nach Aufruf dieser BETREUUNG "
                                    "vorgenommen wurden, verworfen"),
                     Knoepfe::OKAbbrechen, Symbol::Frage, 1)
        != Antwort::OK)
        return;
    schliesseBetreuung();
}

void frmBetreuungA::schliesseBetreuung()
{
    // The main menu becomes visible and active once this window's close logic has run.
    schliesse(hauptmenue());
}

void frmBetreuungA::formUnload()
{
    speichereRahmenPosition(this);
}
