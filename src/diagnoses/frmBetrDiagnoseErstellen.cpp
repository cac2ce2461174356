/*
 * Edits the answers of one problem group, aktDiaggruppeNr, inside the slice dsDiag. On activation
 * the slice is split into the fields before the group, the group's GRUPPENFELDER fields and the
 * fields after it. The questions are then shown and filled according to the group's Gruppenart,
 * and the stored answers are loaded into them. OK checks the count boxes and rebuilds the group
 * from the answers and the main-diagnosis flag. It splices the group back, takes the flag from a
 * former main diagnosis in another group and sets the group's bit. dsDiag is written only there,
 * so Exit just closes.
 */
#include "frmBetrDiagnoseErstellen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "Diagnoseregeln.h"
#include "core/DiagDatFelder.h"
#include "core/Meldung.h"
#include "core/Optionslisten.h"
#include "core/Zeichen.h"
#include "core/moFelder.h"
#include "core/moMain.h"
#include "episodes/Episodenkopf.h"
#include "widgets/Anzahlbox.h"
#include "widgets/FarbButton.h"
#include "widgets/Formelemente.h"
#include "widgets/Platzierung.h"
#include "widgets/Twips.h"
#include "widgets/moExtras.h"
#include "widgets/moHelferleinListen.h"

namespace {
using episodenfarbe::GRAUBLAU;
using episodenfarbe::HINTERGRUND;
using episodenfarbe::WEISS;

// Layout of one question in twips, as passed to twipsRect.
struct Frage {
    const char *text;
    double left, top, breite, hoehe;       // label
    double cLeft, cTop, cBreite;           // answer box, 315 high
};
// Questions 1 to 7 (index 0 unused).
constexpr Frage fragen[8] = {
    {},
    {"Überwiegende Konsumart in den letzten 30 Tagen vor Betreuungsbeginn:", 480, 1320, 6960, 255, 480, 1680, 7815},
    {"Anzahl Konsumtage in den letzten 30 Tagen vor Betreuungsbeginn:", 480, 2280, 2280, 735, 2880, 2520, 855},
    {"Anzahl Konsumtage in den letzten 30 Tagen vor Betreuungsende:", 5040, 2280, 2280, 735, 7440, 2520, 855},
    {"ICD10-Diagnose (Stelle 4+5):", 480, 3240, 3600, 255, 480, 3600, 7815},
    {"Alter bei Störungsbeginn:", 480, 4320, 2280, 255, 3000, 4320, 855},
    {"Riskanter Konsum:", 480, 4800, 2280, 255, 3000, 4800, 1455},
    {"Alter Erstkonsum:", 480, 5280, 2280, 255, 3000, 5280, 855},
};

// These questions use an Anzahlbox, and pruefeAntworten checks exactly these four.
bool istAnzahlFrage(int n) { return n == 2 || n == 3 || n == 5 || n == 7; }

void faerbe(QWidget *w, QPalette::ColorRole rolle, const QColor &farbe)
{
    QPalette p = w->palette();
    p.setColor(rolle, farbe);
    w->setPalette(p);
}

// Fills the box from the option list and preselects its standard entry.
void fuelle(QComboBox *c, Liste liste)
{
    const Optionsliste &l = optionsliste(liste);
    c->addItems(l.texte());
    c->setCurrentIndex(int(l.standard));
}

// A drop-down list shows a stored text that is no entry as an extra entry, so that it is kept.
void zeigeText(QComboBox *c, const QString &text)
{
    // The match is exact and case-sensitive, so a stored "Ja" next to an entry "ja" becomes an
    // extra entry; such entries last until bereiteFragenVor clears the box.
    int i = c->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i < 0) {
        c->addItem(text);
        i = c->count() - 1;
    }
    c->setCurrentIndex(i);
}

// g must lie in 1 to ANZ_DIAGGRUPPEN, as formActivate ensures.
QString gruppenName(int g) { return substanzNamen[g]; }
} // namespace

frmBetrDiagnoseErstellen::frmBetrDiagnoseErstellen()
    : Form(QStringLiteral("frmBetrDiagnoseErstellen"), Fensterart::DialogImRahmen, 8790, 6285)
{
    faerbe(this, QPalette::Window, HINTERGRUND);
    setAutoFillBackground(true);
    // Two frames: one around the problem line, one around the questions.
    for (const QRect &r : {twipsRect(240, 240, 8295, 735), twipsRect(240, 1080, 8295, 4935)})
        faerbe(neuesRechteck(this, QString(), r), QPalette::WindowText, GRAUBLAU);

    lblFrage[0] = neuesLabel(this, QStringLiteral("lblFrage(0)"), QStringLiteral("Problem:"),
                             twipsRect(480, 480, 840, 255));
    faerbe(lblFrage[0], QPalette::WindowText, GRAUBLAU);
    // Taller than drawn, within the problem line's frame: the long names take two lines.
    lblAntwort = neuesLabel(this, QStringLiteral("lblAntwort"), {}, twipsRect(1440, 300, 4455, 615), 12);
    lblAntwort->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    faerbe(lblAntwort, QPalette::WindowText, WEISS);
    cbHD = new QCheckBox(QStringLiteral("Hauptdiagnose"), this);
    cbHD->setObjectName(QStringLiteral("cbHD"));
    cbHD->setGeometry(twipsRect(6000, 360, 2295, 510));
    cbHD->setBackgroundRole(QPalette::Window);
    cbHD->setForegroundRole(QPalette::WindowText);
    faerbe(cbHD, QPalette::Window, QColor(0x00, 0x00, 0x4A));
    faerbe(cbHD, QPalette::WindowText, WEISS);
    cbHD->setAutoFillBackground(true);

    // Tab order: the flag box, answers 1 to 7, Exit, OK.
    QList<QWidget *> reihe{cbHD};
    for (int n = 1; n <= 7; ++n) {
        const Frage &f = fragen[n];
        lblFrage[n] = neuesLabel(this, QStringLiteral("lblFrage(%1)").arg(n), QString::fromUtf8(f.text),
                                 twipsRect(f.left, f.top, f.breite, f.hoehe));
        faerbe(lblFrage[n], QPalette::WindowText, WEISS);
        QComboBox *c = istAnzahlFrage(n) ? new Anzahlbox(this) : new QComboBox(this);
        c->setObjectName(QStringLiteral("comboAntwort(%1)").arg(n));
        c->setGeometry(twipsRect(f.cLeft, f.cTop, f.cBreite, 315));
        c->setMaxVisibleItems(20);
        comboAntwort[n] = c;
        reihe << c;
    }
    cmdExit = neuerButton(this, QStringLiteral("cmdExit"), QStringLiteral("&Exit"),
                          twipsRect(7320, 4560, 975, 495), QColor(0xCC, 0x42, 0x42));
    cmdOK = neuerButton(this, QStringLiteral("cmdOK"), QStringLiteral("&OK"),
                        twipsRect(7320, 5160, 975, 495), GRAUBLAU);
    reihe << cmdExit << cmdOK;
    setzeTabReihenfolge(reihe);

    connect(cbHD, &QCheckBox::toggled, this, &frmBetrDiagnoseErstellen::cbHD_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmBetrDiagnoseErstellen::cmdOK_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmBetrDiagnoseErstellen::cmdExit_Click);
}

void frmBetrDiagnoseErstellen::formActivate()
{
    ladeFormPosition(this);
    // Any number outside the groups, such as -1 or 0, ends the dialog before any field is read or
    // written.
    if (aktDiaggruppeNr < 1 || aktDiaggruppeNr > ANZ_DIAGGRUPPEN) {
        schliesse(); // no such group: the caller gets its window back
        return;
    }
    setzeTitel(programmTitel + QStringLiteral(" - Diagnose erstellen"));
    // Taken before any editing, so pruefeHD and cmdOK_Click compare against the main diagnosis as
    // stored when the dialog opened.
    hdGruppeAlt = getHDGruppenNr(dsDiag);
    // Order matters: ladeAntworten reads dsGruppe from this split and relies on the lists and
    // visibility that bereiteFragenVor sets up.
    zerlegeDiagDS();
    bereiteFragenVor();
    ladeAntworten();
    // Focus goes to the first visible answer: 1 for substances, 2 for abuse or gambling, 4 for
    // eating disorders.
    for (int n = 1; n <= 7; ++n)
        if (!comboAntwort[n]->isHidden()) {
            comboAntwort[n]->setFocus();
            break;
        }
}

void frmBetrDiagnoseErstellen::zerlegeDiagDS()
{
    // For group 2 the group begins after separator GRUPPENFELDER and ends after separator
    // 2*GRUPPENFELDER; for group 1 no separator matches startFeld-1, so gruppeAb stays 0.
    const int startFeld = (aktDiaggruppeNr - 1) * GRUPPENFELDER + 1;
    QString ds = dsDiag;
    // Missing trailing fields are appended as empty ones so that both separators are found; a
    // longer text is left as it is.
    const qsizetype fehlend = DIAG_SCHEIBE_FELDER - ds.count(TRENNER);
    if (fehlend > 0)
        ds += QString(fehlend, TRENNER);
    qsizetype gruppeAb = 0, hintenAb = ds.size();
    int trenner = 0;
    for (qsizetype i = 0; i < ds.size(); ++i) {
        if (ds[i] != TRENNER)
            continue;
        ++trenner;
        if (trenner == startFeld - 1)
            gruppeAb = i + 1;
        if (trenner == startFeld + GRUPPENFELDER - 1) {
            hintenAb = i + 1;
            break;
        }
    }
    // Each part keeps its trailing separators, so dsVorne + dsGruppe + dsHinten gives the padded
    // text back unchanged.
    dsVorne = ds.left(gruppeAb);
    dsGruppe = ds.mid(gruppeAb, hintenAb - gruppeAb);
    dsHinten = ds.mid(hintenAb);
}

void frmBetrDiagnoseErstellen::zeigeFrage(int n, bool sichtbar)
{
    lblFrage[n]->setVisible(sichtbar);
    comboAntwort[n]->setVisible(sichtbar);
}

void frmBetrDiagnoseErstellen::bereiteFragenVor()
{
    const int g = aktDiaggruppeNr;
    const Gruppenart art = problemgruppe(g).art;
    lblAntwort->setText(gruppenName(g));
    for (int n = 1; n <= 7; ++n) {
        comboAntwort[n]->clear();
        // Questions 1 and 6 start hidden and are shown only for substance groups.
        zeigeFrage(n, n != 1 && n != 6);
    }
    // The count and age lists are filled for every kind, even where the switch hides them.
    fuelle(comboAntwort[2], Liste::Konsumtage);
    fuelle(comboAntwort[3], Liste::Konsumtage);
    fuelle(comboAntwort[5], Liste::Lebensalter);
    fuelle(comboAntwort[7], Liste::Lebensalter);
    // Only question 4 changes its list with the kind; eating disorders keep just questions 4 and 5
    // visible.
    switch (art) {
    case Gruppenart::Substanz:
        zeigeFrage(1, true);
        fuelle(comboAntwort[1], Liste::Konsumart);
        fuelle(comboAntwort[4], Liste::Abhaengigkeit);
        zeigeFrage(6, true);
        fuelle(comboAntwort[6], Liste::RiskanterKonsum);
        break;
    case Gruppenart::MissbrauchSpiel:
        fuelle(comboAntwort[4], Liste::Missbrauch);
        break;
    case Gruppenart::Essstoerung:
        for (int n : {1, 2, 3, 6, 7})
            zeigeFrage(n, false);
        fuelle(comboAntwort[4], Liste::Essstoerung);
        break;
    }
}

void frmBetrDiagnoseErstellen::ladeAntworten()
{
    for (int n = 1; n <= 7; ++n) {
        // An empty or hidden field leaves the box at the standard entry that bereiteFragenVor
        // chose.
        const QString s = getFeld(dsGruppe, n).trimmed();
        QComboBox *c = comboAntwort[n];
        if (s.isEmpty() || c->isHidden())
            continue;
        // Answer 4, unless it is "ja", "nein" or "k.A.", is looked up among the entries with
        // sucheICDEintrag; with no match the standard entry stays.
        if (n == 4 && s != QLatin1String("ja") && s != QLatin1String("nein") && s != QLatin1String("k.A.")) {
            QStringList eintraege;
            for (int i = 0; i < c->count(); ++i)
                eintraege << c->itemText(i);
            const int i = sucheICDEintrag(eintraege, s);
            if (i >= 0)
                c->setCurrentIndex(i);
        } else if (auto *anzahl = qobject_cast<Anzahlbox *>(c)) {
            anzahl->setzeText(s);
        } else {
            zeigeText(c, s);
        }
    }
    // The reset to unticked must not run the main-diagnosis check, so it happens with
    // ignoriereHDKlick set.
    ignoriereHDKlick = true;
    cbHD->setChecked(false);
    ignoriereHDKlick = false;
    // Any flag text other than empty or "0" counts as a main diagnosis.
    const QString hd = getFeld(dsGruppe, hdKennzeichen);
    // Ticked as by the user, so that the check of another main diagnosis runs.
    if (!hd.isEmpty() && hd != QLatin1String("0"))
        cbHD->setChecked(true);
}

QString frmBetrDiagnoseErstellen::holeGruppenDS() const
{
    QString s;
    // Seven answers, each shortened by reduziereAntwort, then "1" or nothing for the flag, each
    // followed by TRENNER.
    for (int n = 1; n <= 7; ++n)
        s += reduziereAntwort(n, comboAntwort[n]->currentText()) + TRENNER;
    return s + (cbHD->isChecked() ? QStringLiteral("1") : QString()) + TRENNER;
}

bool frmBetrDiagnoseErstellen::pruefeAntworten()
{
    // Hidden boxes too: they hold "k.A." then.
    for (int n : {2, 3, 5, 7})
        if (!pruefeCombo(comboAntwort[n]))
            return false;
    return true;
}

void frmBetrDiagnoseErstellen::cbHD_Click()
{
    if (!ignoriereHDKlick)
        pruefeHD();
}

void frmBetrDiagnoseErstellen::pruefeHD()
{
    // Set for the whole check, so that unticking the box after a refusal does not start the check
    // again.
    ignoriereHDKlick = true;
    const int g = aktDiaggruppeNr;
    // Only relevant when another group held the main diagnosis: ticking asks whether to replace
    // it, and any answer but Ja unticks the box.
    if (hdGruppeAlt >= 1 && hdGruppeAlt != g) {
        if (cbHD->isChecked()) {
            if (zeigeMeldung(QStringLiteral("Es wurde schon ") + gruppenName(hdGruppeAlt)
                                 + QStringLiteral(" als Hauptdiagnose gestellt.\rSoll nun stattdessen ")
                                 + gruppenName(g) + QStringLiteral(" als Hauptdiagnose gestellt werden ?"),
                             Knoepfe::JaNein, Symbol::Keins)
                != Antwort::Ja)
                cbHD->setChecked(false);
        } else {
            // Unticking only informs: cmdOK_Click clears the former group's flag only when this
            // group's flag is set.
            zeigeMeldung(gruppenName(hdGruppeAlt) + QStringLiteral(" wird wieder als Hauptdiagnose gesetzt"),
                         Knoepfe::OK, Symbol::Information);
        }
    }
    ignoriereHDKlick = false;
}

void frmBetrDiagnoseErstellen::cmdOK_Click()
{
    if (!pruefeAntworten())
        return;
    const int g = aktDiaggruppeNr;
    const QString gruppe = holeGruppenDS();
    // The edited group replaces its old fields between the untouched parts before and after it.
    dsDiag = dsVorne + gruppe + dsHinten;
    // Example: group 2 held the flag and group 5 is saved with the box ticked, so group 2's flag
    // field is emptied.
    if (getFeld(gruppe, hdKennzeichen) == QLatin1String("1") && hdGruppeAlt >= 1 && hdGruppeAlt != g) {
        // The former main diagnosis keeps its answers and loses its flag.
        QStringList alt = getGruppe(dsDiag, hdGruppeAlt).split(TRENNER);
        alt[hdKennzeichen - 1].clear();
        dsDiag = ersetzeGruppe(dsDiag, hdGruppeAlt, alt.join(TRENNER));
    }
    // The group's bit is set on every OK; this is the bit the problem-group list checks before
    // offering a group again.
    dsDiag = ersetzeBitFeld(dsDiag, bitFeldText(setzeBit(getBitFeld(dsDiag), g)));
    schliesse();
}

void frmBetrDiagnoseErstellen::cmdExit_Click()
{
    // OK closes with dsDiag as it was; Abbrechen keeps the dialog open with the edits in the
    // boxes.
    if (zeigeMeldung(QStringLiteral("Es werden alle Veränderungen verworfen, die nach Aufruf dieses "
                                    "Fensters vorgenommen wurden"),
                     Knoepfe::OKAbbrechen, Symbol::Keins)
        == Antwort::OK) {
        schliesse();
        return;
    }
    zeigeMeldung(QStringLiteral("Níchts wurde verändert"), Knoepfe::OK, Symbol::Information);
}

void frmBetrDiagnoseErstellen::formUnload()
{
    speichereFormPosition(this);
    // Hands control back to the window that opened this dialog.
    reaktiviereAufrufer();
}
