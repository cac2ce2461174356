/*
 * Edits a client's master data: a new record built from defaultKernDS, or the line of pfadKernDat
 * whose id is aktKernID. formActivate fills the form only while isFrmNeuAufgerufen is set and then
 * clears it, so a later activation keeps the entries. getFrmData keeps the loaded line as alterDS
 * and its fields as geladeneFelder; erstelleKernDS writes the widgets over those fields, so fields
 * the form does not show are kept. The birth date is a picker, a cover meaning unknown, or stored
 * text no picker date can show. OK writes the record and returns to the main menu; Exit asks
 * before discarding.
 */
#include "core/moHelferlein.h"
#include "frmStammdaten.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <optional>

#include "core/Datensatzspeicher.h"
#include "core/Meldung.h"
#include "core/Optionslisten.h"
#include "core/Zeilendatei.h"
#include "core/moFelder.h"
#include "core/moMain.h"
#include "widgets/Datumsfeld.h"
#include "widgets/Eingabefilter.h"
#include "widgets/Eingabesperre.h"
#include "widgets/FarbButton.h"
#include "widgets/Formelemente.h"
#include "widgets/Platzierung.h"
#include "widgets/Twips.h"
#include "widgets/moExtras.h"
#include "frmHauptmenue.h"
#include "frmMemo.h"

namespace {
// Stored in the birth-date field for an unknown date; read back in getFrmData and written by
// erstelleKernDS.
const QString UNBEKANNT = QStringLiteral("unbekannt");
const QString COVER_TEXT = QStringLiteral("<Unbekannt> (Datum ?)");
// The picker's range and the range leseGebdatum accepts are the same, so every date that is read
// can be shown.
const QDate ERSTES_DATUM(1601, 1, 1);
const QDate LETZTES_DATUM(9999, 12, 31);

// A birth date as the form writes it, or with one-digit day or month; anything else
// (another layout, an impossible day, a year outside the picker's range) is not a date
// the picker can show.
std::optional<QDate> leseGebdatum(const QString &text)
{
    const auto d = leseGespeichertesDatum(text);
    // A date that parses but lies before 1601-01-01 falls out here and is kept as unreadable text.
    if (!d || *d < ERSTES_DATUM || *d > LETZTES_DATUM)
        return std::nullopt;
    return d;
}

QLineEdit *neuesTextfeld(QWidget *eltern, const QString &name, const QRect &geo)
{
    auto *tb = new QLineEdit(eltern);
    tb->setObjectName(name);
    tb->setGeometry(geo);
    begrenzeAufWin1252(tb);
    return tb;
}
} // namespace

frmStammdaten::frmStammdaten()
    : Form(QStringLiteral("frmStammdaten"), Fensterart::Seite, 7185, 4785)
{
    neuesRechteck(this, QStringLiteral("Shape1"), twipsRect(240, 840, 5655, 2175));
    neuesRechteck(this, QStringLiteral("Shape2"), twipsRect(240, 3240, 5655, 1335));
    lblHeader = neuesLabel(this, QStringLiteral("lblHeader"), {}, twipsRect(600, 240, 6495, 375), 13.5);
    neueLinie(this, QStringLiteral("Line1"), 240, 7080, 600, QColor(0x7F, 0x8F, 0xC2));

    neuesLabel(this, QStringLiteral("Label1"), QStringLiteral("Vorname:"), twipsRect(480, 1080, 1200, 255));
    tbVorname = neuesTextfeld(this, QStringLiteral("tbVorname"), twipsRect(1800, 1035, 3855, 360));
    neuesLabel(this, QStringLiteral("Label2"), QStringLiteral("Nachname:"), twipsRect(480, 1560, 1200, 255));
    tbNachname = neuesTextfeld(this, QStringLiteral("tbNachname"), twipsRect(1800, 1515, 3855, 360));
    neuesLabel(this, QStringLiteral("Label12"), QStringLiteral("Straße:"), twipsRect(480, 2040, 1200, 255));
    tbStrasse = neuesTextfeld(this, QStringLiteral("tbStrasse"), twipsRect(1800, 1995, 3855, 360));
    neuesLabel(this, QStringLiteral("Label7"), QStringLiteral("PLZ:"), twipsRect(480, 2520, 1200, 255));
    tbPLZ = neuesTextfeld(this, QStringLiteral("tbPLZ"), twipsRect(1800, 2520, 855, 315));
    neuesLabel(this, QStringLiteral("Label11"), QStringLiteral("Ort:"), twipsRect(2760, 2520, 360, 255));
    tbOrt = neuesTextfeld(this, QStringLiteral("tbOrt"), twipsRect(3240, 2520, 2415, 315));

    neuesLabel(this, QStringLiteral("Label10"), QStringLiteral("Geschlecht:"), twipsRect(480, 3480, 1200, 255));
    comboGeschlecht = new QComboBox(this);
    comboGeschlecht->setObjectName(QStringLiteral("comboGeschlecht"));
    comboGeschlecht->setGeometry(twipsRect(1800, 3480, 1935, 315));

    neuesLabel(this, QStringLiteral("Label13"), QStringLiteral("Geburtsdatum:"), twipsRect(360, 3960, 1320, 255));
    DTPickerGeburtsdatum = new Datumsfeld(this);
    DTPickerGeburtsdatum->setObjectName(QStringLiteral("DTPickerGeburtsdatum"));
    DTPickerGeburtsdatum->setGeometry(twipsRect(1800, 3960, 1575, 375));
    DTPickerGeburtsdatum->setzeBereich(ERSTES_DATUM, LETZTES_DATUM);
    // The cover lies over the picker.
    cmdGebUnbekannt = neuerButton(this, QStringLiteral("cmdGebUnbekannt"), COVER_TEXT,
                                  twipsRect(1800, 3960, 1935, 495), QColor(0x80, 0x80, 0xFF));
    cmdGebUnbekanntEintragen =
        neuerButton(this, QStringLiteral("cmdGebUnbekanntEintragen"), QStringLiteral("<unbekannt> eintragen"),
                    twipsRect(3480, 3960, 1575, 495), QColor(0xC0, 0xC0, 0xFF));

    cmdMemo = neuerButton(this, QStringLiteral("cmdMemo"), QStringLiteral("&Memo"),
                          twipsRect(6120, 2880, 855, 495), QColor(0x80, 0x80, 0x80));
    cmdExit = neuerButton(this, QStringLiteral("cmdExit"), QStringLiteral("&Exit"),
                          twipsRect(6120, 3480, 855, 495), QColor(0xB3, 0x2D, 0x29));
    cmdOK = neuerButton(this, QStringLiteral("cmdOK"), QStringLiteral("&OK"),
                        twipsRect(6120, 4080, 855, 495), QColor(0x63, 0x63, 0xCC));

    // The cover and the picker share a place and only one of them is shown, so the Tab order holds
    // just one of them at a time.
    setzeTabReihenfolge({tbVorname, tbNachname, tbStrasse, tbPLZ, tbOrt, comboGeschlecht,
                         cmdGebUnbekannt, DTPickerGeburtsdatum, cmdGebUnbekanntEintragen, cmdMemo,
                         cmdExit, cmdOK});

    connect(cmdOK, &QPushButton::clicked, this, &frmStammdaten::cmdOK_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmStammdaten::cmdExit_Click);
    connect(cmdGebUnbekannt, &QPushButton::clicked, this, &frmStammdaten::cmdGebUnbekannt_Click);
    connect(cmdGebUnbekanntEintragen, &QPushButton::clicked, this,
            &frmStammdaten::cmdGebUnbekanntEintragen_Click);
    connect(cmdMemo, &QPushButton::clicked, this, &frmStammdaten::cmdMemo_Click);

    // The form starts with the cover shown until a record is loaded.
    zeigeDatumswahl(false);
}

void frmStammdaten::formActivate()
{
    positioniereForm(this);
    if (!isFrmNeuAufgerufen)
        return;
    setzeTitel(programmTitel + QStringLiteral(" - Stammdaten"));
    // Refilled each time, so an extra gender that getFrmData added for the previous record is
    // gone.
    fuelleComboGeschlecht();
    lblHeader->setText(isHinzufuegen ? QStringLiteral("neuer Klient")
                                     : QStringLiteral("Klientendaten bearbeiten"));
    getFrmData();
    isFrmNeuAufgerufen = false;
}

void frmStammdaten::formUnload()
{
    speichereRahmenPosition(this);
}

void frmStammdaten::fuelleComboGeschlecht()
{
    comboGeschlecht->clear();
    comboGeschlecht->addItems(optionsliste(Liste::Geschlecht).texte());
}

void frmStammdaten::getFrmData()
{
    // Everything is reset first, so a failed read or a missing id leaves an empty form rather than
    // the previous client.
    for (QLineEdit *tb : {tbNachname, tbVorname, tbStrasse, tbPLZ, tbOrt})
        tb->clear();
    comboGeschlecht->setCurrentIndex(0);
    gebdatumUnlesbar.reset();
    // Today is the date the picker shows when the user lifts the cover of a record with no
    // readable date.
    DTPickerGeburtsdatum->setzeDatum(heute());
    zeigeDatumswahl(false);
    alterDS.clear();
    geladeneFelder.clear();
    leseFehler = Dateiergebnis::Ok;
    memoKern.clear();
    // Only the client memo belongs to this form; the memo box hides the episode box in stamm mode,
    // and this text goes back unchanged.
    memoBetr = QStringLiteral("dieses Feld ist nur da, um auf Betreuungsebene Memos einzutragen. "
                              "Hier ist es ohne Sinn");

    QString ds;
    if (isHinzufuegen) {
        ds = defaultKernDS;
    } else {
        QStringList zeilen;
        // Kept, so cmdOK_Click refuses to write after a failed read.
        leseFehler = leseZeilen(pfadKernDat, zeilen);
        if (!meldeDateiFehler(leseFehler, pfadKernDat))
            return;
        bool gefunden = false;
        for (const QString &zeile : zeilen) {
            // The first line whose id field matches wins; later duplicates are ignored.
            if (leseSchluessel(getFeld(zeile, KernFeld::kernID)) == aktKernID) {
                ds = zeile;
                gefunden = true;
                break;
            }
        }
        if (!gefunden) {
            zeigeMeldung(QStringLiteral("getFrmData aus frmStammdaten konnte ID nicht finden"),
                         Knoepfe::OK, Symbol::Kritisch);
            return;
        }
    }

    tbNachname->setText(getFeld(ds, KernFeld::nachname));
    tbVorname->setText(getFeld(ds, KernFeld::vorname));
    tbStrasse->setText(getFeld(ds, KernFeld::strasse));
    tbPLZ->setText(getFeld(ds, KernFeld::plz));
    tbOrt->setText(getFeld(ds, KernFeld::ort));

    // A gender outside the list stays as stored, as an extra entry the user can leave.
    const QString geschlecht = getFeld(ds, KernFeld::geschlecht);
    int index = comboGeschlecht->findText(geschlecht, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) {
        // Example: a stored "x" that is not in the list is appended as the last item and selected,
        // so saving without touching the combo keeps "x".
        comboGeschlecht->addItem(geschlecht);
        index = comboGeschlecht->count() - 1;
    }
    comboGeschlecht->setCurrentIndex(index);

    const QString gebdatum = getFeld(ds, KernFeld::gebdatum);
    // Three cases: unknown shows the cover with its text, a readable date shows the picker, and
    // anything else shows the stored text on the cover.
    if (gebdatum == UNBEKANNT) {
        zeigeDatumswahl(false);
    } else if (const auto datum = leseGebdatum(gebdatum)) {
        DTPickerGeburtsdatum->setzeDatum(*datum);
        zeigeDatumswahl(true);
    } else {
        gebdatumUnlesbar = gebdatum;
        zeigeDatumswahl(false);
    }

    alterDS = ds;
    if (!isHinzufuegen) {
        // Example: a line with two fields fewer than anzFelderKern gets two empty strings, so
        // erstelleKernDS can set every field by its KernFeld position. A new record leaves the
        // list empty.
        geladeneFelder = ds.split(trenner);
        while (geladeneFelder.size() < anzFelderKern)
            geladeneFelder.append(QString());
    }
    // The memo is read from the last of the anzFelderKern fields.
    memoKern = getFeld(ds, anzFelderKern);
    tbVorname->setFocus();
}

void frmStammdaten::zeigeDatumswahl(bool sichtbar)
{
    // The picker is hidden rather than covered, so that Tab cannot reach it either.
    DTPickerGeburtsdatum->setVisible(sichtbar);
    cmdGebUnbekannt->setVisible(!sichtbar);
    cmdGebUnbekannt->raise();
    // '&' is doubled so that the button shows it literally instead of taking it as a shortcut
    // mark.
    cmdGebUnbekannt->setText(gebdatumUnlesbar
                                 ? QString(*gebdatumUnlesbar).replace(QLatin1Char('&'), QStringLiteral("&&"))
                                 : COVER_TEXT);
    // The button is shown while the picker or unreadable text is on screen, so either can be
    // replaced by unknown; on the plain unknown cover it has nothing to do.
    cmdGebUnbekanntEintragen->setVisible(sichtbar || gebdatumUnlesbar.has_value());
}

QString frmStammdaten::erstelleKernDS() const
{
    QString gebdatum;
    // isHidden rather than isVisible: isVisible is false for every child while the form itself is
    // not shown, which would wrongly pick the cover.
    if (!cmdGebUnbekannt->isHidden())
        gebdatum = gebdatumUnlesbar.value_or(UNBEKANNT);
    else
        gebdatum = DTPickerGeburtsdatum->datumText();
    // A new record gets a fresh list of anzFelderKern empty fields with only the id set; KernFeld
    // positions count from 1, hence the - 1.
    QStringList felder = geladeneFelder;
    if (felder.isEmpty()) {
        felder = QStringList(anzFelderKern);
        felder[KernFeld::kernID - 1] = QString::number(aktKernID);
    }
    // Typed text passes through ersetzeTrenner; the memo needs no such step, since frmMemo refuses
    // it when it holds trenner.
    felder[KernFeld::nachname - 1] = ersetzeTrenner(tbNachname->text());
    felder[KernFeld::vorname - 1] = ersetzeTrenner(tbVorname->text());
    felder[KernFeld::strasse - 1] = ersetzeTrenner(tbStrasse->text());
    felder[KernFeld::plz - 1] = ersetzeTrenner(tbPLZ->text());
    felder[KernFeld::ort - 1] = ersetzeTrenner(tbOrt->text());
    felder[KernFeld::geschlecht - 1] = comboGeschlecht->currentText();
    felder[KernFeld::gebdatum - 1] = gebdatum;
    felder[KernFeld::memoK - 1] = memoKern;
    return felder.join(trenner);
}

void frmStammdaten::cmdGebUnbekannt_Click()
{
    // Lifting the cover drops any unreadable text; the picker then shows the loaded date or today.
    gebdatumUnlesbar.reset();
    zeigeDatumswahl(true);
}

void frmStammdaten::cmdGebUnbekanntEintragen_Click()
{
    gebdatumUnlesbar.reset();
    // Half-typed picker text is discarded, so it cannot count as a change later.
    DTPickerGeburtsdatum->verwirfEingabe();
    zeigeDatumswahl(false);
}

void frmStammdaten::cmdMemo_Click()
{
    auto *memo = Formregister::get<frmMemo>(QStringLiteral("frmMemo"));
    if (!memo)
        return;
    // Tells the memo box to name the client from stammKernDS and hide the episode memo; for a new
    // client alterDS is defaultKernDS.
    memo->isAusStamm = true;
    memo->stammKernDS = alterDS;
    zeigeMemo(this);
}

void frmStammdaten::cmdOK_Click()
{
    // The picker is checked only while it is shown; an entry it rejects keeps the form open.
    if (cmdGebUnbekannt->isHidden() && !DTPickerGeburtsdatum->pruefeEingabe())
        return;
    const QString ds = erstelleKernDS();
    // The warning comes only when the date differs from the loaded one, so a future date already
    // stored does not ask again.
    if (cmdGebUnbekannt->isHidden()
        && getFeld(ds, KernFeld::gebdatum) != getFeld(alterDS, KernFeld::gebdatum)
        && DTPickerGeburtsdatum->date() > heute()) {
        if (zeigeMeldung(QStringLiteral("Geburtsdatum liegt in der Zukunft. Fortfahren ?"),
                         Knoepfe::OKAbbrechen, Symbol::Frage, 1)
            != Antwort::OK)
            return;
    }
    const Laufstrecke lauf;
    auto *hauptmenue = Formregister::get<frmHauptmenue>(QStringLiteral("frmHauptmenü"));
    // After a failed read nothing is written, so an edit of a file that was never read cannot
    // overwrite it.
    if (leseFehler != Dateiergebnis::Ok) {
        meldeDateiFehler(leseFehler, pfadKernDat);
        return;
    }
    // A record that could not be written keeps the form open with everything entered.
    if (isHinzufuegen) {
        if (!fuegeKernDSHinzu(ds))
            return;
        // The main menu's current client becomes the one just added.
        if (hauptmenue)
            hauptmenue->aktKernID = aktKernID;
    } else if (!ersetzeKernDS(aktKernID, ds)) {
        return;
    }
    isHinzufuegen = false;
    schliesse(hauptmenue);
}

void frmStammdaten::cmdExit_Click()
{
    // A typed birth date that names no date is a change too.
    const bool datumOffen = cmdGebUnbekannt->isHidden() && !DTPickerGeburtsdatum->uebernimmEingabe();
    // A loaded record counts with the empty fields it lacked, as the form would write it.
    const QString geladen = geladeneFelder.isEmpty() ? alterDS : geladeneFelder.join(trenner);
    // Unchanged data closes at once; otherwise any answer but OK keeps the form open.
    if ((datumOffen || erstelleKernDS() != geladen)
        && zeigeMeldung(QStringLiteral("Veränderungen in diesem Fenster verwerfen ?"),
                        Knoepfe::OKAbbrechen, Symbol::Frage, 1)
               != Antwort::OK)
        return;
    isHinzufuegen = false;
    schliesse(Formregister::get<frmHauptmenue>(QStringLiteral("frmHauptmenü")));
}
