/*
 * Runs the page "Diagnose und Konsum", which edits two separator-joined records. dsBetrDiag holds
 * two option groups and four lists; dsDiag holds the problem groups, twelve further diagnoses and
 * a bit field. formActivate takes a snapshot once per opening, then (except just after the memo)
 * ladeDaten fills the controls, and sammleDaten writes them back. OK keeps the collected records
 * and Exit restores the snapshot, both returning to the episode form. Each command first checks
 * the twelve diagnosis boxes.
 */
#include "frmBetrDiagnose.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "Diagnoseregeln.h"
#include "Problembereichstabelle.h"
#include "core/DiagDatFelder.h"
#include "core/Meldung.h"
#include "core/Optionslisten.h"
#include "core/Zeichen.h"
#include "core/moFelder.h"
#include "core/moMain.h"
#include "widgets/Eingabefilter.h"
#include "widgets/FarbButton.h"
#include "widgets/Formelemente.h"
#include "widgets/Platzierung.h"
#include "widgets/Twips.h"
#include "widgets/moExtras.h"
#include "frmBetrDiagnoseErstellen.h"

namespace {
// The Formregister name of the form that OK and Exit return to.
const QString EPISODENFORM = QStringLiteral("frmBetreuungA");
// The stored text of a selected option button; reading accepts it in any case.
const QString WAHR = QStringLiteral("Wahr");
const QString FALSCH = QStringLiteral("Falsch");
const QString NICHTS_VERAENDERT = QStringLiteral("Nichts wurde verändert");

constexpr QColor RAHMEN{0x00, 0x00, 0x4A};
using namespace episodenfarbe;

// dsBetrDiag: 1-6 optHDohne, 7-10 the four lists, 11-14 optIVKonsum.
constexpr int FELD_HDOHNE = 1, FELD_ICDPOLY = 7, FELD_IVKONSUM = 11;

// Every list is 315 twips high and shows at most 20 entries when it is open.
QComboBox *neueListe(QWidget *eltern, const QString &name, double left, double top, double breite)
{
    auto *c = new QComboBox(eltern);
    c->setObjectName(name);
    c->setGeometry(twipsRect(left, top, breite, 315));
    c->setMaxVisibleItems(20);
    return c;
}

// Option button whose caption wraps over several lines inside its fixed place; the whole
// place takes the click.
class Optionsknopf : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    // The style draws the indicator with an empty caption. The caption is then drawn word-wrapped
    // in the contents rectangle, in the palette's text colour for the enabled or disabled state.
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter p(this);
        QStyleOptionButton opt;
        initStyleOption(&opt);
        const QString text = opt.text;
        opt.text.clear();
        p.drawControl(QStyle::CE_RadioButton, opt);
        opt.text = text;
        const QRect r = style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, this);
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text);
    }
    // Any point in the button's rectangle counts as a hit, including the wrapped lines of text.
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
};

// A drop-down list shows its stored text; a text that is no entry is shown as an extra
// entry, so that it is kept unless the user chooses another one.
void zeigeListenText(QComboBox *c, Liste liste, const QString &text)
{
    // Extra entries left by an earlier call are removed first, so at most one extra remains.
    // Loading "x" and then "y" leaves only "y" after the list's entries.
    const int anzahl = int(optionsliste(liste).eintraege.size());
    while (c->count() > anzahl)
        c->removeItem(c->count() - 1);
    // The match is exact and case-sensitive, so "Ja" and "ja" are different entries.
    int i = c->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i < 0) {
        c->addItem(text);
        i = c->count() - 1;
    }
    c->setCurrentIndex(i);
}

void fuelleListe(QComboBox *c, Liste liste)
{
    const Optionsliste &l = optionsliste(liste);
    c->clear();
    c->addItems(l.texte());
    // The entries are replaced and the list's standard entry is selected.
    c->setCurrentIndex(int(l.standard));
}

} // namespace

frmBetrDiagnose::frmBetrDiagnose()
    : Form(QStringLiteral("frmBetrDiagnose"), Fensterart::Seite, 14700, 13080)
{
    kopf = Episodenkopf::baue(this, QStringLiteral("Diagnose und Konsum"), twipsRect(5520, 240, 6735, 375));

    beschriftung(this, QStringLiteral("lblICDPoly"), QStringLiteral("Politoxikomanie"), 240, 1080, HELLBLAU);
    comboICDPoly = neueListe(this, QStringLiteral("comboICDPoly"), 1560, 1080, 1575);

    tabelle = new Problembereichstabelle(this);
    cmdNeueDiagnose = neuerButton(this, QStringLiteral("cmdNeueDiagnose"), QStringLiteral("neuer Problembereich"),
                                  twipsRect(13200, 3840, 1215, 615), GRAUBLAU);
    cmdDiagnoseBearbeiten = neuerButton(this, QStringLiteral("cmdDiagnoseBearbeiten"),
                                        QStringLiteral("Problembereich bearbeiten"),
                                        twipsRect(13200, 4560, 1215, 615), GRAUBLAU);
    cmdDiagnoseLoeschen = neuerButton(this, QStringLiteral("cmdDiagnoseLöschen"),
                                      QStringLiteral("Problembereich löschen"),
                                      twipsRect(13200, 5280, 1215, 615), QColor(0xFF, 0x80, 0x80));

    // Option groups: frame, then its buttons in columns of (top to bottom) three or two.
    const auto baueGruppe = [this](Optionsgruppe &g, const QString &name, const QString &knopfName,
                                   const QString &titel, const QRect &geo, Liste liste, double spaltenBreite,
                                   double zeilenHoehe, int proSpalte) {
        // The palette gives the frame its dark background and light title, and autoFillBackground
        // makes that background paint.
        g.rahmen = new QGroupBox(titel, this);
        g.rahmen->setObjectName(name);
        g.rahmen->setGeometry(geo);
        QPalette pr = g.rahmen->palette();
        pr.setColor(QPalette::Window, RAHMEN);
        pr.setColor(QPalette::WindowText, HELLBLAU);
        g.rahmen->setPalette(pr);
        g.rahmen->setAutoFillBackground(true);
        const QStringList texte = optionsliste(liste).texte();
        for (int i = 0; i < texte.size(); ++i) {
            auto *b = new Optionsknopf(texte[i], g.rahmen);
            b->setObjectName(QStringLiteral("%1(%2)").arg(knopfName).arg(i));
            // Buttons fill the columns from top to bottom. With proSpalte 3 and a column width of
            // 3495, button 4 lands in column 1, row 1, at x = 120 + 3615 = 3735 and y = 300 + 600
            // = 900 twips inside the frame.
            b->setGeometry(twipsRect(120 + (i / proSpalte) * (spaltenBreite + 120), 300 + (i % proSpalte) * zeilenHoehe,
                                     spaltenBreite, zeilenHoehe));
            faerbeText(b, WEISS);
            g.knoepfe.append(b);
        }
    };
    baueGruppe(optHDohne, QStringLiteral("frameHDohne"), QStringLiteral("optHDohne"),
               QStringLiteral("Grund, warum keine Hauptdiagnose gestellt wurde"),
               twipsRect(240, 7440, 7335, 2295), Liste::HDohne, 3495, 600, 3);
    // Lies over the reason buttons, raised on top, and is shown only while a main diagnosis
    // exists. It takes no focus, so tabbing passes it by.
    cmdIsHDGestellt = neuerButton(this, QStringLiteral("cmdIsHDGestellt"),
                                  QStringLiteral("eine Hauptdiagnose wurde gestellt"),
                                  twipsRect(360, 7680, 7095, 1935), KOPF);
    cmdIsHDGestellt->setFocusPolicy(Qt::NoFocus);
    cmdIsHDGestellt->raise();
    cmdIsHDGestellt->hide();

    beschriftung(this, QStringLiteral("Label3"), QStringLiteral("Infektionsstatus"), 8640, 7560, HELLBLAU);
    beschriftung(this, QStringLiteral("lblHIVInfekt"), QStringLiteral("HIV-Infektionsstatus"), 8640, 8040,
                 WEISS, 1620, 450);
    comboHIVInfekt = neueListe(this, QStringLiteral("comboHIVInfekt"), 10320, 8040, 2415);
    beschriftung(this, QStringLiteral("lblHepatB"), QStringLiteral("Hepatitis B - Infektionsstatus"), 8640,
                 8520, WEISS, 1620, 450);
    comboHepatB = neueListe(this, QStringLiteral("comboHepatB"), 10320, 8520, 2415);
    beschriftung(this, QStringLiteral("lblHepatC"), QStringLiteral("Hepatitis C - Infektionsstatus"), 8640,
                 9000, WEISS, 1620, 450);
    comboHepatC = neueListe(this, QStringLiteral("comboHepatC"), 10320, 9000, 2415);

    baueGruppe(optIVKonsum, QStringLiteral("frameivKonsum"), QStringLiteral("optIVKonsum"),
               QStringLiteral("I.v. Konsum"), twipsRect(8400, 9840, 4455, 1815), Liste::IVKonsum, 2040, 720, 2);

    beschriftung(this, QStringLiteral("Label4"), QStringLiteral("Weitere ICD-10-Diagnosen"), 360, 10080, HELLBLAU);
    const char *spalten[] = {"Psychiatrische Diagnosen", "Neurologische Diagnosen", "Andere wichtige Diagnosen"};
    for (int s = 0; s < 3; ++s)
        beschriftung(this, QStringLiteral("lblSpalte(%1)").arg(s), QString::fromUtf8(spalten[s]),
                     720 + 1800 * s, 10440, WEISS, 1740, 480);
    // Boxes 1-4 form column 0 with an "F" label, 5-8 column 1 with a "G" label, and 9-12 column 2
    // with no letter. Box 6, for example, is in column 1 at top 10920 + 480 = 11400.
    for (int i = 1; i <= 12; ++i) {
        const int spalte = (i - 1) / 4;
        const double top = 10920 + 480 * ((i - 1) % 4);
        if (spalte < 2)
            beschriftung(this, QStringLiteral("lblICDBuchstabe(%1)").arg(i),
                         spalte == 0 ? QStringLiteral("F") : QStringLiteral("G"), 840 + 1800 * spalte, top, WEISS);
        auto *tb = new QLineEdit(this);
        tb->setObjectName(QStringLiteral("tbandereDiagnose(%1)").arg(i));
        tb->setGeometry(twipsRect(960 + 1800 * spalte, top, 735, 285));
        begrenzeAufWin1252(tb);
        // The form filters these boxes for FocusOut so that it can check each one when the user
        // leaves it.
        tb->installEventFilter(this);
        tbandereDiagnose[i] = tb;
    }

    cmdMemo = neuerButton(this, QStringLiteral("cmdMemo"), QStringLiteral("&Memo"),
                          twipsRect(13200, 9720, 1215, 615), QColor(0x80, 0x80, 0x80));
    cmdExit = neuerButton(this, QStringLiteral("cmdExit"), QStringLiteral("&Exit"),
                          twipsRect(13200, 10440, 1215, 615), QColor(0xCC, 0x42, 0x42));
    cmdOK = neuerButton(this, QStringLiteral("cmdOK"), QStringLiteral("&OK"),
                        twipsRect(13200, 11160, 1215, 615), GRAUBLAU);

    // The tab order follows the layout: the Politoxikomanie list, the three area buttons, the
    // reason buttons, the infection lists, the i.v. buttons, the twelve boxes, then Memo, Exit and
    // OK.
    QList<QWidget *> reihe{comboICDPoly, cmdNeueDiagnose, cmdDiagnoseBearbeiten, cmdDiagnoseLoeschen};
    for (QRadioButton *b : optHDohne.knoepfe)
        reihe << b;
    reihe << comboHIVInfekt << comboHepatB << comboHepatC;
    for (QRadioButton *b : optIVKonsum.knoepfe)
        reihe << b;
    for (int i = 1; i <= 12; ++i)
        reihe << tbandereDiagnose[i];
    reihe << cmdMemo << cmdExit << cmdOK;
    setzeTabReihenfolge(reihe);

    connect(cmdOK, &QPushButton::clicked, this, &frmBetrDiagnose::cmdOK_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmBetrDiagnose::cmdExit_Click);
    connect(cmdMemo, &QPushButton::clicked, this, &frmBetrDiagnose::cmdMemo_Click);
    connect(cmdNeueDiagnose, &QPushButton::clicked, this, &frmBetrDiagnose::cmdNeueDiagnose_Click);
    connect(cmdDiagnoseBearbeiten, &QPushButton::clicked, this, &frmBetrDiagnose::cmdDiagnoseBearbeiten_Click);
    connect(cmdDiagnoseLoeschen, &QPushButton::clicked, this, &frmBetrDiagnose::cmdDiagnoseLoeschen_Click);
    // A double click in the grid takes the same path as the edit button.
    connect(tabelle, &Problembereichstabelle::bearbeiteZeile, this, &frmBetrDiagnose::cmdDiagnoseBearbeiten_Click);
}

// Public operations on dsDiag

void frmBetrDiagnose::schreibeGruppeInDSDiag(int diagGruppenNr, const QString &diagDSGruppe)
{
    // dsDiag is replaced with the new group slice; the table is not refreshed here.
    dsDiag = ersetzeGruppe(dsDiag, diagGruppenNr, diagDSGruppe);
}

void frmBetrDiagnose::schreibeBitFeldInDSDiag(const QString &bitFeld)
{
    dsDiag = ersetzeBitFeld(dsDiag, bitFeld);
}

int frmBetrDiagnose::getHDGruppenNr() const
{
    return ::getHDGruppenNr(dsDiag);
}

// Activation and loading

void frmBetrDiagnose::formActivate()
{
    // The snapshot is taken only when isDSGesichert is false, which OK and Exit set again.
    // Re-activating after the memo or a dialog keeps it, so Exit can still go back to the state at
    // opening.
    if (!isDSGesichert) {
        altDsDiag = dsDiag;
        altDsBetrDiag = dsBetrDiag;
        isDSGesichert = true;
    }
    positioniereForm(this);
    // The lists are refilled and the scroll bar reset only while isInit is false, which OK and
    // Exit set again.
    if (!isInit) {
        setzeTitel(programmTitel);
        kopf.lblHeader->setText(QStringLiteral("Diagnose und Konsum"));
        richteFensterEin();
        fuelleListen();
        comboICDPoly->setFocus();
    }
    // Back from the memo, the controls keep what was typed: cmdMemo_Click does not collect it into
    // the records, so a reload would discard it.
    if (memoAufgerufen) {
        memoAufgerufen = false;
        return;
    }
    // Every other activation reloads all controls from the two records, so anything typed but not
    // collected by sammleDaten is lost here.
    ladeDaten();
}

void frmBetrDiagnose::richteFensterEin()
{
    kopf.zeige();
    tabelle->richteScrollLeisteEin();
    isInit = true;
}

void frmBetrDiagnose::fuelleListen()
{
    fuelleListe(comboICDPoly, Liste::KeineAngabenJaNein);
    fuelleListe(comboHIVInfekt, Liste::Infektionsstatus);
    fuelleListe(comboHepatB, Liste::Infektionsstatus);
    fuelleListe(comboHepatC, Liste::HepatC);
}

void frmBetrDiagnose::ladeDaten()
{
    ladeOptionen(optHDohne, FELD_HDOHNE);
    // Fields 7 to 10 of dsBetrDiag go to the four lists in order: Politoxikomanie, HIV, hepatitis
    // B, hepatitis C.
    zeigeListenText(comboICDPoly, Liste::KeineAngabenJaNein, getFeld(dsBetrDiag, FELD_ICDPOLY));
    zeigeListenText(comboHIVInfekt, Liste::Infektionsstatus, getFeld(dsBetrDiag, FELD_ICDPOLY + 1));
    zeigeListenText(comboHepatB, Liste::Infektionsstatus, getFeld(dsBetrDiag, FELD_ICDPOLY + 2));
    zeigeListenText(comboHepatC, Liste::HepatC, getFeld(dsBetrDiag, FELD_ICDPOLY + 3));
    ladeOptionen(optIVKonsum, FELD_IVKONSUM);
    const QStringList felder = dsDiag.split(TRENNER);
    for (int i = 1; i <= 12; ++i) {
        // Box i gets dsDiag field DIAG_ANDERE_ERSTES + i - 1, read zero-based from the split list;
        // value() yields "" past the end.
        const QString text = felder.value(DIAG_ANDERE_ERSTES - 1 + i - 1);
        tbandereDiagnose[i]->setText(text);
        // The loaded text becomes the last valid one, so pruefeAndereDiagnose accepts it unchanged
        // even when it breaks the format.
        letzterGueltigerText[i] = text;
    }
    tabelle->zeigeDiagnosen(dsDiag);

    // A main diagnosis covers the reasons why there is none, for the mouse and the keyboard.
    const bool hd = getHDGruppenNr() != -1;
    cmdIsHDGestellt->setVisible(hd);
    for (QRadioButton *b : optHDohne.knoepfe)
        b->setEnabled(!hd);
    // With a main diagnosis the first reason button is forced on, whatever was stored.
    if (hd)
        waehleOption(optHDohne, 0);
}

void frmBetrDiagnose::ladeOptionen(Optionsgruppe &gruppe, int erstesFeld)
{
    // geladen keeps the stored texts as read, and gelesen the Wahr/Falsch form of the buttons just
    // after loading; holeOptionen compares against gelesen.
    gruppe.geladen.clear();
    waehleOption(gruppe, -1);
    for (int i = 0; i < gruppe.knoepfe.size(); ++i) {
        const QString wert = getFeld(dsBetrDiag, erstesFeld + i);
        gruppe.geladen += wert + TRENNER;
        // Selecting a button clears the others; "Falsch" leaves a button cleared.
        if (wert.compare(WAHR, Qt::CaseInsensitive) == 0)
            gruppe.knoepfe[i]->setChecked(true);
    }
    // Example: a stored "wahr" checks the button and gives "Wahr" in gelesen. If the group is
    // untouched, holeOptionen still writes back "wahr".
    gruppe.gelesen = wahrFalsch(gruppe);
}

void frmBetrDiagnose::waehleOption(Optionsgruppe &gruppe, int i)
{
    for (int k = 0; k < gruppe.knoepfe.size(); ++k) {
        QRadioButton *b = gruppe.knoepfe[k];
        // A checked auto-exclusive radio button ignores being unchecked, so exclusivity is
        // switched off around setChecked; that lets i = -1 clear the whole group.
        b->setAutoExclusive(false);
        b->setChecked(k == i);
        b->setAutoExclusive(true);
    }
}

QString frmBetrDiagnose::wahrFalsch(const Optionsgruppe &gruppe)
{
    QString s;
    // One text per button, each followed by the separator: "Falsch", separator, "Wahr", separator,
    // and so on.
    for (const QRadioButton *b : gruppe.knoepfe)
        s += (b->isChecked() ? WAHR : FALSCH) + TRENNER;
    return s;
}

QString frmBetrDiagnose::holeOptionen(const Optionsgruppe &gruppe) const
{
    const QString s = wahrFalsch(gruppe);
    // Unchanged since reading: the stored texts, so that an untouched page changes nothing.
    return s == gruppe.gelesen ? gruppe.geladen : s;
}

QString frmBetrDiagnose::holeDsBetrDiag() const
{
    QString s = holeOptionen(optHDohne);
    // currentText also returns an extra entry added by zeigeListenText, so an unknown stored text
    // is written back unchanged.
    for (const QComboBox *c : {comboICDPoly, comboHIVInfekt, comboHepatB, comboHepatC})
        s += c->currentText() + TRENNER;
    return s + holeOptionen(optIVKonsum);
}

QString frmBetrDiagnose::holeDsDiag() const
{
    // Rebuilds dsDiag from the current record, with the twelve boxes' texts in place of the stored
    // ones.
    const QStringList felder = dsDiag.split(TRENNER);
    QString s;
    for (int f = 1; f < DIAG_ANDERE_ERSTES; ++f)
        s += felder.value(f - 1) + TRENNER;
    for (int i = 1; i <= 12; ++i)
        s += tbandereDiagnose[i]->text() + TRENNER;
    return s + felder.value(DIAG_BITFELD - 1) + TRENNER;
}

void frmBetrDiagnose::sammleDaten()
{
    // Both records are rebuilt from the controls, replacing what dsBetrDiag and dsDiag held.
    dsBetrDiag = holeDsBetrDiag();
    dsDiag = holeDsDiag();
}

// Further diagnoses

bool frmBetrDiagnose::pruefeAndereDiagnose(int i)
{
    QLineEdit *tb = tbandereDiagnose[i];
    const QString text = tb->text();
    // A loaded text stays as it is, whatever it holds, until the user changes it.
    if (text == letzterGueltigerText[i])
        return true;
    // An accepted text becomes the new restore point for this box.
    if (istAndereDiagnoseErlaubt(i, text)) {
        letzterGueltigerText[i] = text;
        return true;
    }
    const QString zurueck = QStringLiteral("\rEingabe wird zurückgesetzt");
    QString meldung;
    // The message depends on the box: 1-4 take F codes and 5-8 G codes, their letter shown as a
    // label, while 9-12 take a character plus the number.
    if (i <= 4)
        meldung = QStringLiteral("In diesem Feld ist nur folgendes Format erlaubt: ##.##\r"
                                 "(Das 'F' wird automatisch hinzugefügt)") + zurueck;
    else if (i <= 8)
        meldung = QStringLiteral("In diesem Feld ist nur folgendes Format erlaubt: ##.##\r"
                                 "(Das 'G' wird automatisch hinzugefügt)") + zurueck;
    else
        meldung = QStringLiteral("In diesem Feld ist nur folgendes Format erlaubt: A11.11") + zurueck;
    zeigeMeldung(meldung, Knoepfe::OK, Symbol::Information);
    // The box goes back to its last accepted text and takes the focus, and the false return stops
    // the caller.
    tb->setText(letzterGueltigerText[i]);
    tb->setFocus();
    return false;
}

bool frmBetrDiagnose::pruefeAndereDiagnosen()
{
    // Stops at the first box that fails, so each command shows at most one message.
    for (int i = 1; i <= 12; ++i)
        if (!pruefeAndereDiagnose(i))
            return false;
    return true;
}

bool frmBetrDiagnose::eventFilter(QObject *obj, QEvent *e)
{
    // Only a loss of focus is handled here; every other event goes on to Form::eventFilter.
    if (e->type() != QEvent::FocusOut)
        return Form::eventFilter(obj, e);
    const Qt::FocusReason grund = static_cast<QFocusEvent *>(e)->reason();
    // Leaving for another window (a message box, another program) is no leaving of the box.
    if (grund == Qt::ActiveWindowFocusReason || grund == Qt::PopupFocusReason)
        return false;
    // A click on a command: the command checks every box itself before it runs.
    QWidget *neu = QApplication::focusWidget();
    // Those buttons can be clicked while any box has the focus, and each runs
    // pruefeAndereDiagnosen itself, so the box is not checked twice.
    if (grund == Qt::MouseFocusReason)
        for (QWidget *befehl : {cmdNeueDiagnose, cmdDiagnoseBearbeiten, cmdDiagnoseLoeschen, cmdMemo, cmdExit, cmdOK})
            if (neu == befehl)
                return false;
    // The check is queued to run after Qt has finished moving the focus; the FocusOut event itself
    // is never consumed.
    for (int i = 1; i <= 12; ++i)
        if (obj == tbandereDiagnose[i])
            // After the focus has settled, so that the box can take it back.
            QMetaObject::invokeMethod(this, [this, i] { pruefeAndereDiagnose(i); }, Qt::QueuedConnection);
    return false;
}

// Commands

void frmBetrDiagnose::cmdOK_Click()
{
    if (!pruefeAndereDiagnosen())
        return;
    // With isInit false, the next opening refills the lists and resets the scroll bar.
    isInit = false;
    sammleDaten();
    // With isDSGesichert false, the next opening takes a new snapshot.
    isDSGesichert = false;
    schliesse(Formregister::form(EPISODENFORM));
}

void frmBetrDiagnose::cmdExit_Click()
{
    if (!pruefeAndereDiagnosen())
        return;
    // Compares the controls, as they would be collected, with the snapshot, so an untouched page
    // closes without asking. holeOptionen returning the loaded texts keeps option groups from
    // looking changed.
    if ((holeDsDiag() != altDsDiag || holeDsBetrDiag() != altDsBetrDiag)
        && zeigeMeldung(QStringLiteral("Sollen alle Veränderungen, die nach Aufruf dieses Fensters "
                                       "vorgenommen wurden, verworfen werden ?"),
                        Knoepfe::OKAbbrechen, Symbol::Frage)
               != Antwort::OK)
        return;
    isInit = false;
    // Both records go back to the snapshot, which also undoes groups deleted on this page.
    dsBetrDiag = altDsBetrDiag;
    dsDiag = altDsDiag;
    isDSGesichert = false;
    schliesse(Formregister::form(EPISODENFORM));
}

void frmBetrDiagnose::cmdMemo_Click()
{
    if (!pruefeAndereDiagnosen())
        return;
    // The flag makes the next formActivate skip the reload.
    memoAufgerufen = true;
    zeigeMemo(this);
}

void frmBetrDiagnose::cmdNeueDiagnose_Click()
{
    if (!pruefeAndereDiagnosen())
        return;
    steuereNeueDiagnose(true);
}

// With false, an aktDiaggruppeNr of -1 restores the number remembered at the last call with true;
// any other value opens the create dialog.
void frmBetrDiagnose::steuereNeueDiagnose(bool isZurAuswahl)
{
    if (isZurAuswahl) {
        gemerkteGruppeNr = aktDiaggruppeNr;
        // What was typed here must survive the list and its reload.
        sammleDaten();
        zeigeDiagnoseCodeAuswahl(this);
        return;
    }
    if (aktDiaggruppeNr == -1) {
        aktDiaggruppeNr = gemerkteGruppeNr;
        return;
    }
    oeffneDiagnoseErstellen();
}

void frmBetrDiagnose::oeffneDiagnoseErstellen()
{
    // Only group numbers 1 to ANZ_DIAGGRUPPEN open the dialog.
    if (aktDiaggruppeNr < 1 || aktDiaggruppeNr > ANZ_DIAGGRUPPEN)
        return;
    // Collects first, so that the dialog and the reload after it see the typed values.
    sammleDaten();
    auto *dialog = Formregister::get<frmBetrDiagnoseErstellen>(QStringLiteral("frmBetrDiagnoseErstellen"));
    // When the registry returns null, nothing opens.
    if (!dialog)
        return;
    dialog->aktDiaggruppeNr = aktDiaggruppeNr;
    zeigeDiagnoseErstellen(this);
}

std::optional<QString> frmBetrDiagnose::markierterProblembereich()
{
    if (!pruefeAndereDiagnosen())
        return std::nullopt;
    const int zeile = tabelle->getMarkierteZeile();
    if (zeile < 0)
        return std::nullopt;
    // Column 0 of the row holds the group name, as zeigeDiagnosen put it there.
    return tabelle->zelle(zeile, 0)->text();
}

void frmBetrDiagnose::cmdDiagnoseBearbeiten_Click()
{
    const auto name = markierterProblembereich();
    if (!name)
        return;
    // The group is found by comparing its name with substanzNamen, where index g is the group
    // number; a name that matches none does nothing.
    for (int g = 1; g <= ANZ_DIAGGRUPPEN; ++g)
        if (substanzNamen[g] == *name) {
            aktDiaggruppeNr = g;
            oeffneDiagnoseErstellen();
            return;
        }
}

void frmBetrDiagnose::cmdDiagnoseLoeschen_Click()
{
    const auto name = markierterProblembereich();
    if (!name)
        return;
    // Declining shows a second note and leaves dsDiag unchanged.
    if (zeigeMeldung(QStringLiteral("Eintrag: ") + *name + QStringLiteral(" wird gelöscht"), Knoepfe::OKAbbrechen)
        != Antwort::OK) {
        zeigeMeldung(NICHTS_VERAENDERT, Knoepfe::OK, Symbol::Information);
        return;
    }
    for (int g = 1; g <= ANZ_DIAGGRUPPEN; ++g)
        if (substanzNamen[g] == *name) {
            // Clears the group's bit and writes GRUPPENFELDER empty fields over its slice.
            schreibeBitFeldInDSDiag(bitFeldText(loescheBit(getBitFeld(dsDiag), g)));
            schreibeGruppeInDSDiag(g, QString(GRUPPENFELDER, TRENNER));
            break;
        }
    // The table is refreshed even when no group name matched.
    tabelle->zeigeDiagnosen(dsDiag);
}

void frmBetrDiagnose::formUnload()
{
    // Only the frame position is saved on unload; the records stay as the last command left them.
    speichereRahmenPosition(this);
}
