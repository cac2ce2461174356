/*
 * The main menu page lists the clients and the current client's episodes, and runs the commands
 * that add, edit and delete them, roll back the session, import, export and exit. On its first
 * activation it copies the three data files over their backup copies while a thread reads the
 * client rows and the episode index; later activations just reread both files. Betreuungsindex
 * keeps each client's episode rows as a chain of row records into one shared text buffer, so the
 * episode list is refilled for the current client, aktKernID, without reading the file. Deletions
 * refill the index and the client rows from the rows the delete hands back, and m_fuelltListen
 * keeps the selection handler quiet while the lists are being filled.
 */
#include "frmHauptmenue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <atomic>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <thread>

#include "Listenansicht.h"
#include "core/Datensatzspeicher.h"
#include "core/Faden.h"
#include "core/Meldung.h"
#include "core/Rohfeld.h"
#include "core/Sammelaenderung.h"
#include "core/Win1252.h"
#include "core/Zeichen.h"
#include "core/Zeilendatei.h"
#include "core/moFelder.h"
#include "core/moMain.h"
#include "episodes/frmBetreuungA.h"
#include "widgets/Eingabesperre.h"
#include "widgets/FarbButton.h"
#include "widgets/Formelemente.h"
#include "widgets/Platzierung.h"
#include "widgets/Rahmen.h"
#include "widgets/Twips.h"
#include "widgets/moExtras.h"
#include "frmStammdaten.h"

namespace {
// Shown after each confirmation the user declines, so every command that asks first reports that
// it changed nothing.
const QString NICHTS_VERAENDERT = QStringLiteral("Nichts wurde verändert");

// Passed for each client row both when the file is read and when a delete hands rows back, so both
// paths keep the same fields.
constexpr int KLIENTENFELDER = KernFeld::gebdatum; // the last field the client list shows
// Episode rows are cut after this field in Betreuungsindex::fuegeHinzu and listed with the same
// count, which matches the four columns of lvwBetreuungen.
constexpr int BETREUUNGSFELDER = 4;

// The rows of the client list; none when the file cannot be read. erwartet: the rows the
// list had, to make room at once.
Dateiergebnis leseKlientenzeilen(Listenzeilen &zeilen, qsizetype erwartet)
{
    // Only sizes the storage: with 0, as on the first activation, the rows simply grow as they are
    // read.
    zeilen.reserviere(erwartet);
    // Each raw line of the client file is appended as it comes.
    const Dateiergebnis e = leseZeilenRoh(pfadKernDat, [&](QByteArrayView roh) {
        zeilen.fuegeHinzu(roh, KLIENTENFELDER);
        return true;
    });
    // A partly read file is dropped whole, so the list never shows only a part of the clients.
    if (e != Dateiergebnis::Ok)
        zeilen = {};
    return e;
}

// Copies each source file over its target, all of them as one change.
bool kopiereDateien(const QList<QPair<QString, QString>> &paare, Sammelaenderung &aenderung)
{
    // Each pair only adds a copy to aenderung; nothing is final until uebernimm.
    for (const auto &[quelle, ziel] : paare)
        aenderung.kopiere(quelle, ziel);
    // Its result is what the callers keep as success, and on failure they read fehlerText and
    // bleibtUnfertig from the same aenderung, which is why the caller owns it.
    return aenderung.uebernimm(false);
}
} // namespace

// Builds every control at a fixed twips rectangle, wires the buttons and list events to their
// handlers, and creates the three menus that menues() hands to the frame.
frmHauptmenue::frmHauptmenue()
    : Form(QStringLiteral("frmHauptmenü"), Fensterart::Seite, 11010, 8865)
{
    const QColor blau(0x63, 0x63, 0xCC);
    const QColor gelb(0xFF, 0xFF, 0xC0);

    // Kept as a member because formActivate sets its text on each activation.
    lblHeader = neuesLabel(this, QStringLiteral("lblHeader"), QString(),
                           twipsRect(120, 240, 10695, 375), 13.5);
    neueLinie(this, QStringLiteral("Line1"), 240, 10800, 600, QColor(0x7F, 0x8F, 0xC2));
    neuesRechteck(this, QStringLiteral("Shape1"), twipsRect(240, 840, 9135, 4695));
    neuesRechteck(this, QStringLiteral("Shape2"), twipsRect(240, 5760, 9135, 2895));
    neuesLabel(this, QStringLiteral("Label1"), QStringLiteral("Klienten"),
               twipsRect(480, 960, 3375, 375), 13.5);
    // Each column gives a header, a width, the field of the row it shows and, for kernID, a
    // formatter that pads the ID.
    lvwKlienten = new Listenansicht(this, QStringLiteral("lvwKlienten"),
                                    twipsRect(480, 1440, 8655, 3855),
                                    {{QStringLiteral("kernID"), 700, KernFeld::kernID, &frmHauptmenue::formatiereID},
                                     {QStringLiteral("i"), 250, KernFeld::betrao},
                                     {QStringLiteral("Nachname"), 1400, KernFeld::nachname},
                                     {QStringLiteral("Vorname"), 1400, KernFeld::vorname},
                                     {QStringLiteral("Straße"), 1440, KernFeld::strasse},
                                     {QStringLiteral("PLZ"), 700, KernFeld::plz},
                                     {QStringLiteral("Ort"), 1300, KernFeld::ort},
                                     {QStringLiteral("GebDatum"), 1100, KernFeld::gebdatum}});
    neuesLabel(this, QStringLiteral("Label2"),
               QStringLiteral("Betreuungen des ausgewählten Klienten"),
               twipsRect(1680, 5880, 5175, 375), 14.25);
    // The kernID column has width 0; the commands read the episode ID from column 1.
    lvwBetreuungen = new Listenansicht(this, QStringLiteral("lvwBetreuungen"),
                                       twipsRect(1680, 6360, 5175, 2055),
                                       {{QStringLiteral("kernID"), 0},
                                        {QStringLiteral("betrID"), 1000},
                                        {QStringLiteral("von"), 1750},
                                        {QStringLiteral("bis"), 1750}});

    // Makes a coloured button, connects its click to the given member handler and returns it so
    // the caller can store it in its member.
    auto knopf = [this](const QString &name, const QString &text, const QRect &geo,
                        const QColor &farbe, void (frmHauptmenue::*handler)()) {
        FarbButton *b = neuerButton(this, name, text, geo, farbe);
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };
    cmdExit = knopf(QStringLiteral("cmdExit"), QStringLiteral("&Exit"),
                    twipsRect(9600, 840, 1215, 615), QColor(0xCC, 0x42, 0x42),
                    &frmHauptmenue::cmdExit_Click);
    cmdRollback = knopf(QStringLiteral("cmdRollback"),
                        QStringLiteral("Eingaben dieser Sitzung verwerfen"),
                        twipsRect(9600, 1560, 1215, 735), gelb, &frmHauptmenue::cmdRollback_Click);
    cmdDatenuebernahme = knopf(QStringLiteral("cmdDatenübernahme"),
                               QStringLiteral("Import der Daten aus Varnel"),
                               twipsRect(9600, 2400, 1215, 735), gelb,
                               &frmHauptmenue::cmdDatenuebernahme_Click);
    cmdKlientenHinzufuegen = knopf(QStringLiteral("cmdKlientenHinzufügen"),
                                   QStringLiteral("Klienten hinzufügen"),
                                   twipsRect(9600, 3240, 1215, 615), blau,
                                   &frmHauptmenue::cmdKlientenHinzufuegen_Click);
    cmdKlientenBearbeiten = knopf(QStringLiteral("cmdKlientenBearbeiten"),
                                  QStringLiteral("Klienten bearbeiten"),
                                  twipsRect(9600, 3960, 1215, 615), blau,
                                  &frmHauptmenue::cmdKlientenBearbeiten_Click);
    cmdKlientenLoeschen = knopf(QStringLiteral("cmdKlientenLöschen"),
                                QStringLiteral("Klienten löschen"),
                                twipsRect(9600, 4680, 1215, 615), blau,
                                &frmHauptmenue::cmdKlientenLoeschen_Click);
    cmdBetreuungHinzufuegen = knopf(QStringLiteral("cmdBetreuungHinzufügen"),
                                    QStringLiteral("Betreuung hinzufügen"),
                                    twipsRect(9600, 6360, 1215, 615), blau,
                                    &frmHauptmenue::cmdBetreuungHinzufuegen_Click);
    cmdBetreuungBearbeiten = knopf(QStringLiteral("cmdBetreuungBearbeiten"),
                                   QStringLiteral("Betreuung bearbeiten"),
                                   twipsRect(9600, 7080, 1215, 615), blau,
                                   &frmHauptmenue::cmdBetreuungBearbeiten_Click);
    cmdBetreuungLoeschen = knopf(QStringLiteral("cmdBetreuungLöschen"),
                                 QStringLiteral("Betreuung löschen"),
                                 twipsRect(9600, 7800, 1215, 615), blau,
                                 &frmHauptmenue::cmdBetreuungLoeschen_Click);
    // The command buttons come first, and formActivate gives the focus to the first of them on a
    // new opening.
    setzeTabReihenfolge({cmdKlientenHinzufuegen, cmdKlientenBearbeiten, cmdKlientenLoeschen,
                         cmdBetreuungHinzufuegen, cmdBetreuungBearbeiten, cmdBetreuungLoeschen,
                         cmdExit, lvwKlienten, lvwBetreuungen, cmdDatenuebernahme, cmdRollback});

    lvwKlienten->nurPfeiltasten = true;
    lvwKlienten->header()->setSectionsClickable(true);
    // A click on a header sorts the rows by that column through sortiereEinmal.
    connect(lvwKlienten->header(), &QHeaderView::sectionClicked, this,
            &frmHauptmenue::lvwKlienten_ColumnClick);
    // Every change of the selection (click, arrow key, drag) makes its row the current
    // client.
    connect(lvwKlienten->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &frmHauptmenue::lvwKlienten_SelectionChanged);
    // Double-clicks run the same edit commands as the buttons, with the same checks.
    lvwKlienten->beiDoppelklick = [this] { lvwKlienten_DblClick(); };
    lvwBetreuungen->beiDoppelklick = [this] { lvwBetreuungen_DblClick(); };

    // A null handler leaves the item disabled, as for Handakte.
    auto neuerMenuepunkt = [this](QMenu *menue, const QString &name, const QString &text,
                                  void (frmHauptmenue::*handler)()) {
        QAction *a = menue->addAction(text);
        a->setObjectName(name);
        // Only items with a handler get a connection.
        if (handler)
            connect(a, &QAction::triggered, this, handler);
        else
            a->setEnabled(false);
    };
    mnDatei = new QMenu(QStringLiteral("Datei"), this);
    mnDatei->setObjectName(QStringLiteral("mnDatei"));
    neuerMenuepunkt(mnDatei, QStringLiteral("mnHandakte"), QStringLiteral("Handakte"), nullptr);
    neuerMenuepunkt(mnDatei, QStringLiteral("mnExcel"), QStringLiteral("Daten > Excel"),
                    &frmHauptmenue::mnExcel_Click);
    neuerMenuepunkt(mnDatei, QStringLiteral("mnBeenden"), QStringLiteral("Beenden"),
                    &frmHauptmenue::mnBeenden_Click);
    mnExportMenue = new QMenu(QStringLiteral("Export"), this);
    mnExportMenue->setObjectName(QStringLiteral("Export"));
    neuerMenuepunkt(mnExportMenue, QStringLiteral("mnExport"), QStringLiteral("Export"),
                    &frmHauptmenue::mnExport_Click);
    mnFragezeichen = new QMenu(QStringLiteral("?"), this);
    mnFragezeichen->setObjectName(QStringLiteral("mnFragezeichen"));
    neuerMenuepunkt(mnFragezeichen, QStringLiteral("mnInfo"), QStringLiteral("Info"),
                    &frmHauptmenue::mnInfo_Click);
}

// The frame adds these to its menu bar in this order and disables them while this page is not
// active.
QList<QMenu *> frmHauptmenue::menues()
{
    return {mnDatei, mnExportMenue, mnFragezeichen};
}

// Pads the ID with zeros on the left to four digits: "7" becomes "0007", while "12345" stays as it
// is, as rightJustified does not cut.
QString frmHauptmenue::formatiereID(const QString &id)
{
    return id.rightJustified(4, QLatin1Char('0'));
}

// Activation, backup, lists

namespace {
std::atomic<int> listenwurf{0}; // tests: 1 out of memory, 2 another exception
}

// Arms a throw for the next client read only; speicher picks bad_alloc over another exception.
void hauptmenuetest::listenlesenWirft(bool speicher) { listenwurf = speicher ? 1 : 2; }

void hauptmenuetest::pruefeListenwurf()
{
    // exchange(0) disarms the request as it fires, so each request throws once; the atomic matters
    // because this runs on the reader thread.
    if (const int w = listenwurf.exchange(0); w == 1)
        throw std::bad_alloc();
    else if (w == 2)
        throw std::runtime_error("Testwurf");
}

// Places the page and sets its title each time; the backup and the threaded read happen only until
// isGesichert is set, later activations reread the lists directly.
void frmHauptmenue::formActivate()
{
    positioniereForm(this);
    setzeTitel(programmTitel + QStringLiteral(" - Hauptmenü"));
    lblHeader->setText(QStringLiteral("Hauptmenü"));
    // sichereDaten sets isGesichert, also after a failure, so the backup runs once per run.
    if (isGesichert) {
        aktualisiereListen();
    } else {
        const Laufstrecke lauf;
        // The backup waits on the disk for most of its time: the lists are read meanwhile
        // (after it, without a thread). It only reads the data files, and its messages come
        // first, as they would.
        Listenzeilen klienten;
        // Written by the reader thread and read here only after it has been joined.
        Betreuungsindex betreuungen;
        Dateiergebnis eKern, eBetr;
        // What a reading throws (memory running out) is that list's read failure, on
        // whichever thread it runs: never the end of the program.
        const auto gefangen = [](const std::function<Dateiergebnis()> &lese,
                                 const std::function<void()> &leere) -> Dateiergebnis {
            // A bad_alloc gives NichtLesbar with ENOMEM so the message can name the cause; any
            // other exception gives NichtLesbar alone, and both empty the partly filled list
            // through leere.
            try {
                return lese();
            } catch (const std::bad_alloc &) {
                leere();
                return {Dateiergebnis::NichtLesbar, ENOMEM};
            } catch (...) {
                leere();
                return Dateiergebnis::NichtLesbar;
            }
        };
        // Reads the clients first, with the test hook, then the episodes; both results are kept
        // for meldeLesefehler.
        const auto lies = [&] {
            eKern = gefangen([&] { hauptmenuetest::pruefeListenwurf(); return leseKlientenzeilen(klienten, 0); },
                             [&] { klienten = {}; });
            eBetr = gefangen([&] { return betreuungen.lies(pfadBetrDat); }, [&] { betreuungen.leere(); });
        };
        bool gelesen = false;
        {
            // If no thread could be started the returned jthread is not joinable, and the reading
            // is done below on this thread after the backup.
            const std::jthread leser = starteFaden(lies); // joined on leaving, also by an exception
            sichereDaten();
            // Taken before the jthread is joined at the end of the block, so it tells whether a
            // thread ran.
            gelesen = leser.joinable();
        }
        if (!gelesen)
            lies();
        // m_index gets the result only after the join, so the reader thread never touches the
        // member.
        m_index = std::move(betreuungen);
        meldeLesefehler(eKern, eBetr, false);
        // Only a successful client read lets zeigeListen offer the import.
        zeigeListen(std::move(klienten), eKern == Dateiergebnis::Ok);
    }
    // m_geoeffnet is cleared in formUnload, so the focus goes to the first button on each new
    // opening but not on a return from another form.
    if (!m_geoeffnet) {
        m_geoeffnet = true;
        cmdKlientenHinzufuegen->setFocus(); // the first in the tab order
    }
}

void frmHauptmenue::formUnload()
{
    m_geoeffnet = false;
    speichereRahmenPosition(this);
}

// A data file that is empty while its copy holds records may be the loss of its data: the
// copy can be the only good one left.
static bool behalteSicherungen()
{
    // Example: the client file has 0 bytes and its copy 2000: one line is listed for it, and the
    // copies are kept unless the user answers Ja.
    QStringList faelle;
    const QPair<QString, QString> paare[] = {
        {pfadKernDat, pfadKernDatBak}, {pfadBetrDat, pfadBetrDatBak}, {pfadDiagDat, pfadDiagDatBak}};
    for (const auto &[datei, kopie] : paare)
        if (QFileInfo(datei).size() == 0 && QFileInfo(kopie).size() > 0)
            faelle << QDir::toNativeSeparators(datei) + QStringLiteral(" ist leer, ")
                          + QDir::toNativeSeparators(kopie) + QStringLiteral(" enthält Daten.");
    // With no empty data file beside a filled copy the backup goes ahead without asking.
    if (faelle.isEmpty())
        return false;
    return zeigeMeldung(QStringLiteral("Die Sicherungskopien enthalten Daten, die in den Datendateien fehlen:\r")
                            + faelle.join(QLatin1Char('\r'))
                            + QStringLiteral("\rSollen die drei Sicherungskopien trotzdem durch den jetzigen "
                                             "Stand ersetzt werden ?\rBei \"Nein\" bleiben sie, wie sie sind, "
                                             "und \"Eingaben dieser Sitzung verwerfen\" holt ihre Daten zurück."),
                        Knoepfe::JaNein, Symbol::Frage, 2)
           != Antwort::Ja;
}

void frmHauptmenue::sichereDaten()
{
    // The copies are kept as they are and the rollback stays allowed, as they still hold a whole
    // set.
    if (behalteSicherungen()) {
        m_sicherungOk = true; // the kept set, whole, is what a rollback brings back
        aktKernID = 0;
        isGesichert = true;
        return;
    }
    Sammelaenderung aenderung;
    m_sicherungOk = kopiereDateien({{pfadKernDat, pfadKernDatBak},
                                    {pfadBetrDat, pfadBetrDatBak},
                                    {pfadDiagDat, pfadDiagDatBak}},
                                   aenderung);
    // A change left unfinished is reported with its own text and counts as a success, so the
    // rollback is not refused as failed.
    if (aenderung.bleibtUnfertig()) {
        zeigeMeldung(aenderung.fehlerText()
                         + QStringLiteral("\rDie Sicherung wird beim nächsten Start des Programms abgeschlossen."),
                     Knoepfe::OK, Symbol::Kritisch);
        // Not failed: a rollback is refused as every change is until then, and says why.
        m_sicherungOk = true;
    } else if (!m_sicherungOk) {
        zeigeMeldung(QStringLiteral("Die Sicherung der Daten zu Beginn dieser Sitzung ist fehlgeschlagen.\r")
                         + aenderung.fehlerText()
                         + QStringLiteral("\rDie Eingaben dieser Sitzung können nicht verworfen werden."),
                     Knoepfe::OK, Symbol::Kritisch);
    }
    // Once per run, also after a failure: a later copy would hold this run's changes.
    aktKernID = 0;
    isGesichert = true;
}

// nachVerwerfen is true only after a rollback that succeeded; the old row count sizes the new
// rows.
void frmHauptmenue::aktualisiereListen(bool nachVerwerfen)
{
    Listenzeilen klienten;
    const Dateiergebnis eKern = leseKlientenzeilen(klienten, lvwKlienten->anzahl());
    // The episode index is reread from its file each time, replacing the old one.
    meldeLesefehler(eKern, m_index.lies(pfadBetrDat), nachVerwerfen);
    zeigeListen(std::move(klienten), eKern == Dateiergebnis::Ok);
}

void frmHauptmenue::meldeLesefehler(Dateiergebnis eKern, Dateiergebnis eBetr, bool nachVerwerfen)
{
    // Outside a rollback each unreadable file is reported on its own.
    if (!nachVerwerfen) {
        meldeDateiFehler(eKern, pfadKernDat);
        meldeDateiFehler(eBetr, pfadBetrDat);
        return;
    }
    // The rollback is done: a file message alone would make it look failed.
    QString text;
    // Example: both files unreadable gives the heading followed by two lines, one per file; with
    // both read, nothing is shown.
    if (eKern != Dateiergebnis::Ok)
        text += QLatin1Char('\r') + dateiFehlerText(eKern, pfadKernDat);
    if (eBetr != Dateiergebnis::Ok)
        text += QLatin1Char('\r') + dateiFehlerText(eBetr, pfadBetrDat);
    if (!text.isEmpty())
        zeigeMeldung(QStringLiteral("Die Eingaben dieser Sitzung wurden verworfen, die Listen konnten danach aber "
                                    "nicht gelesen werden:")
                         + text,
                     Knoepfe::OK, Symbol::Kritisch);
}

// The client list is filled first because that may change aktKernID, and the episode list follows
// from the row that ends up selected.
void frmHauptmenue::zeigeListen(Listenzeilen klientenZeilen, bool kernGelesen)
{
    fuelleKlientenListe(std::move(klientenZeilen));
    // An empty list clears the current client, so the commands that need one find none.
    if (lvwKlienten->anzahl() == 0)
        aktKernID = 0;
    // A current client with no selected row no longer exists, so its episodes are not listed.
    if (aktKernID != 0 && lvwKlienten->ausgewaehlt() >= 0)
        fuelleBetreuungsListe(aktKernID);
    else
        lvwBetreuungen->modell()->setzeZeilen({});
    // The import replaces the database: it is offered only while there is no client, and
    // not when the client file could not be read.
    cmdDatenuebernahme->setVisible(kernGelesen && lvwKlienten->anzahl() == 0);
}

// The index is emptied first and refilled by the first callback with the episode rows the delete
// hands back; the second callback collects the client rows for zeigeListen.
std::optional<Listenzeilen> frmHauptmenue::loescheMitListen(
    const std::function<bool(const Zeilenblick &, const Zeilenblick &)> &loesche)
{
    m_index.leere();
    Listenzeilen klientenZeilen;
    klientenZeilen.reserviere(lvwKlienten->anzahl());
    if (!loesche([&](QByteArrayView roh) { m_index.fuegeHinzu(roh); },
                 [&](QByteArrayView roh) { klientenZeilen.fuegeHinzu(roh, KLIENTENFELDER); })) {
        // On failure the half-filled index and the client rows are replaced by rereading both
        // files, and the caller gets nothing.
        aktualisiereListen();
        return std::nullopt;
    }
    return klientenZeilen;
}

// Chains and rows are cleared together so that no chain points at a removed row.
void Betreuungsindex::leere()
{
    m_ketten.clear();
    m_zeilen.resize(0);
    m_text.resize(0);
}

// Any earlier content goes first; a failed read leaves the index empty rather than partly filled.
Dateiergebnis Betreuungsindex::lies(const QString &pfad)
{
    leere();
    const Dateiergebnis e = leseZeilenRoh(pfad, [this](QByteArrayView roh) {
        fuegeHinzu(roh);
        return true;
    });
    if (e != Dateiergebnis::Ok)
        leere();
    return e;
}

// Rows whose client key in field 1 cannot be read are skipped; the rest are stored up to the end
// of their fourth field and linked into their client's chain in file order.
void Betreuungsindex::fuegeHinzu(QByteArrayView roh)
{
    const std::optional<qint32> kernID = rohSchluessel(roh, 1);
    if (!kernID)
        return;
    const auto viertes = rohFeld(roh, BETREUUNGSFELDER);
    // A row with six fields keeps only its text up to the end of the fourth; a row with fewer than
    // four keeps all of it.
    const qsizetype laenge = viertes ? viertes->data() + viertes->size() - roh.data() : roh.size();
    const qsizetype nr = m_zeilen.size();
    m_zeilen.append({m_text.size(), laenge, -1});
    m_text.append(roh.first(laenge));
    // operator[] creates a chain for a new client; a negative erste marks it as still empty, and
    // letzte lets each append link in without walking the chain.
    Kette &kette = m_ketten[*kernID];
    if (kette.erste < 0)
        kette.erste = nr;
    else
        m_zeilen[kette.letzte].naechste = nr;
    kette.letzte = nr;
}

// Follows the chain from erste through naechste until a negative index; an unknown client gets
// value()'s default chain.
QList<QByteArrayView> Betreuungsindex::von(qint32 kernID) const
{
    QList<QByteArrayView> zeilen;
    for (qsizetype i = m_ketten.value(kernID).erste; i >= 0; i = m_zeilen[i].naechste)
        zeilen.append(QByteArrayView(m_text).sliced(m_zeilen[i].anfang, m_zeilen[i].laenge));
    return zeilen;
}

// Gives 0 when the row's key cannot be read, the same value that elsewhere means no current
// client.
qint32 frmHauptmenue::kernIdVon(int zeile) const
{
    return rohSchluessel(lvwKlienten->modell()->zeile(zeile), KernFeld::kernID).value_or(0);
}

// m_fuelltListen keeps lvwKlienten_SelectionChanged from acting while the rows are set and a row
// is chosen; zeigeListen fills the episodes afterwards.
void frmHauptmenue::fuelleKlientenListe(Listenzeilen zeilen)
{
    m_fuelltListen = true;
    lvwKlienten->modell()->setzeZeilen(std::move(zeilen));
    const int anzahl = lvwKlienten->anzahl();
    int aktuelle = -1;
    // A linear search by ID, as sorting may have moved the client's row.
    if (aktKernID != 0)
        for (int z = 0; z < anzahl; ++z)
            if (kernIdVon(z) == aktKernID) {
                aktuelle = z;
                break;
            }
    // With no current client the first row becomes current.
    if (anzahl > 0 && aktKernID == 0) {
        aktuelle = 0;
        aktKernID = kernIdVon(0);
    }
    // A current client that no longer exists (removed by a rollback) leaves no row selected.
    if (aktuelle >= 0) {
        lvwKlienten->waehle(aktuelle);
        lvwKlienten->scrollTo(lvwKlienten->modell()->index(aktuelle, 0));
    }
    m_fuelltListen = false;
}

// Builds the rows from the index without reading the file; the last episode is selected so that
// the edit and delete commands have a row to act on.
void frmHauptmenue::fuelleBetreuungsListe(qint32 kernID)
{
    Listenzeilen zeilen;
    for (QByteArrayView b : m_index.von(kernID))
        zeilen.fuegeHinzu(b, BETREUUNGSFELDER);
    lvwBetreuungen->modell()->setzeZeilen(std::move(zeilen));
    if (lvwBetreuungen->anzahl() > 0) {
        lvwBetreuungen->waehle(lvwBetreuungen->anzahl() - 1);
        lvwBetreuungen->scrollToTop();
    }
}

// Makes the row's client current and refills its episodes from the index.
void frmHauptmenue::waehleKlientenZeile(int zeile)
{
    lvwKlienten->scrollTo(lvwKlienten->modell()->index(zeile, 0));
    aktKernID = kernIdVon(zeile);
    fuelleBetreuungsListe(aktKernID);
}

// A selection that ends with no row leaves the current client and its episodes as they were.
void frmHauptmenue::lvwKlienten_SelectionChanged()
{
    if (m_fuelltListen)
        return;
    if (const int zeile = lvwKlienten->ausgewaehlt(); zeile >= 0)
        waehleKlientenZeile(zeile);
}

void frmHauptmenue::lvwKlienten_ColumnClick(int spalte)
{
    lvwKlienten->modell()->sortiereEinmal(spalte);
}

void frmHauptmenue::lvwKlienten_DblClick()
{
    cmdKlientenBearbeiten_Click();
}

void frmHauptmenue::lvwBetreuungen_DblClick()
{
    cmdBetreuungBearbeiten_Click();
}

// The menu commands use this check, as the menus can be reached while the page is hidden or
// disabled.
bool frmHauptmenue::istBedienbar() const
{
    return istSichtbar() && istAktiv();
}

// Commands

void frmHauptmenue::cmdKlientenHinzufuegen_Click()
{
    // The question comes only while there is no client, because the first client ends the offer of
    // the import in zeigeListen.
    if (lvwKlienten->anzahl() == 0) {
        const Antwort a = zeigeMeldung(
            QStringLiteral("Durch die Anlage eines Klienten in die Datenbank verlieren Sie die "
                           "Möglichkeit, die Daten aus dem 'alten' Varnel automatisch zu "
                           "übernehmen.\rWollen Sie fortfahren ?"),
            Knoepfe::JaNein, Symbol::Ausruf, 2);
        if (a != Antwort::Ja) {
            zeigeMeldung(NICHTS_VERAENDERT, Knoepfe::OK, Symbol::Keins);
            return;
        }
    }
    // Without a new ID the edit form is not opened.
    const std::optional<qint32> neueId = naechsteIdKern();
    if (!neueId)
        return;
    // The edit form gets the new ID and the add flag, and this page hides while it is shown.
    auto *stammdaten = Formregister::get<frmStammdaten>(QStringLiteral("frmStammdaten"));
    stammdaten->isHinzufuegen = true;
    stammdaten->aktKernID = *neueId;
    stammdaten->isFrmNeuAufgerufen = true;
    verstecke();
    stammdaten->zeige();
}

void frmHauptmenue::cmdKlientenBearbeiten_Click()
{
    if (lvwKlienten->anzahl() == 0) {
        zeigeMeldung(QStringLiteral("Es gibt keinen Klienten, der bearbeitet werden könnte, "
                                    "nichts wird verändert"),
                     Knoepfe::OK, Symbol::Information);
        return;
    }
    if (lvwKlienten->ausgewaehlt() < 0) // the current client no longer exists
        return;
    auto *stammdaten = Formregister::get<frmStammdaten>(QStringLiteral("frmStammdaten"));
    stammdaten->aktKernID = aktKernID;
    stammdaten->isFrmNeuAufgerufen = true;
    verstecke();
    stammdaten->zeige();
}

void frmHauptmenue::cmdKlientenLoeschen_Click()
{
    if (lvwKlienten->anzahl() == 0) {
        zeigeMeldung(QStringLiteral("Es sind keine Klienten angelegt"), Knoepfe::OK,
                     Symbol::Information);
        return;
    }
    const int zeile = lvwKlienten->ausgewaehlt();
    if (zeile < 0)
        return;
    // Column 0 shows the padded ID, as formatiereID gives it.
    const Antwort a = zeigeMeldung(QStringLiteral("Soll der Klient: ") + lvwKlienten->modell()->text(zeile, 0)
                                       + QStringLiteral("\rund alle seine Betreuungen wirklich "
                                                        "gelöscht werden ?"),
                                   Knoepfe::OKAbbrechen, Symbol::Frage, 1);
    if (a != Antwort::OK) {
        zeigeMeldung(NICHTS_VERAENDERT, Knoepfe::OK, Symbol::Information);
        return;
    }
    const Laufstrecke lauf;
    // The selected row is the current client, and its episodes are the ones listed.
    const qint32 idKern = kernIdVon(zeile);
    // The episode IDs are taken from the index before the delete, since loescheMitListen empties
    // the index; an unreadable key becomes 0.
    QList<qint32> betrIds;
    for (QByteArrayView b : m_index.von(idKern))
        betrIds.append(rohSchluessel(b, 2).value_or(0));
    // The client and its episodes go as one change, or none of them.
    std::optional<Listenzeilen> klientenZeilen =
        loescheMitListen([&](const Zeilenblick &bleibtBetr, const Zeilenblick &bleibtKern) {
            return loescheKlientenUndBetreuungen(idKern, betrIds, bleibtBetr, bleibtKern);
        });
    if (!klientenZeilen)
        return;
    // The deleted client was the current one; clearing it makes fuelleKlientenListe choose the
    // first row.
    aktKernID = 0;
    if (betrIds.isEmpty()) // the episode file was not read
        meldeDateiFehler(m_index.lies(pfadBetrDat), pfadBetrDat);
    zeigeListen(std::move(*klientenZeilen), true);
}

void frmHauptmenue::cmdBetreuungHinzufuegen_Click()
{
    if (lvwKlienten->anzahl() == 0) {
        zeigeMeldung(QStringLiteral("Bitte zuerst einen Klienten anlegen"), Knoepfe::OK,
                     Symbol::Information);
        return;
    }
    if (lvwKlienten->ausgewaehlt() < 0) // the current client no longer exists
        return;
    // The new episode ID is given for the current client.
    const std::optional<qint32> neueId = naechsteIdBetr(aktKernID);
    if (!neueId)
        return;
    auto *betreuung = Formregister::get<frmBetreuungA>(QStringLiteral("frmBetreuungA"));
    betreuung->isBetrZeitraumErstEingabe = true;
    betreuung->isFrmNeuAufgerufen = true;
    betreuung->isNeueBetreuung = true;
    betreuung->isZeitraumAngelegt = false;
    betreuung->aktKernID = aktKernID;
    betreuung->aktBetreuungID = *neueId;
    betreuung->zeige();
    verstecke();
}

void frmHauptmenue::cmdBetreuungBearbeiten_Click()
{
    if (lvwBetreuungen->anzahl() == 0) {
        zeigeMeldung(QStringLiteral("Es gibt keine Betreuung, die bearbeitet werden könnte, "
                                    "nichts wird verändert"),
                     Knoepfe::OK, Symbol::Information);
        return;
    }
    const int zeile = lvwBetreuungen->ausgewaehlt();
    if (zeile < 0)
        return;
    verstecke();
    auto *betreuung = Formregister::get<frmBetreuungA>(QStringLiteral("frmBetreuungA"));
    betreuung->isBetrZeitraumErstEingabe = false;
    betreuung->isFrmNeuAufgerufen = true;
    betreuung->isNeueBetreuung = false;
    betreuung->isZeitraumAngelegt = true;
    betreuung->aktKernID = aktKernID;
    // The episode ID comes from column 1; text that cannot be read as a key gives 0.
    betreuung->aktBetreuungID = leseSchluessel(lvwBetreuungen->modell()->text(zeile, 1)).value_or(0);
    betreuung->zeige();
}

void frmHauptmenue::cmdBetreuungLoeschen_Click()
{
    if (lvwBetreuungen->anzahl() == 0) {
        zeigeMeldung(QStringLiteral("Es gibt keine zu löschende Betreuung, nichts wird verändert"),
                     Knoepfe::OK, Symbol::Information);
        return;
    }
    const int zeile = lvwBetreuungen->ausgewaehlt();
    if (zeile < 0)
        return;
    const QString betrText = lvwBetreuungen->modell()->text(zeile, 1);
    // The client ID is shown as a plain number here, without padding.
    const Antwort a = zeigeMeldung(QStringLiteral("Soll Betreuung kernID: ") + QString::number(aktKernID)
                                       + QStringLiteral(" betrID: ") + betrText
                                       + QStringLiteral(" wirklich gelöscht werden ?"),
                                   Knoepfe::OKAbbrechen, Symbol::Frage, 1);
    if (a != Antwort::OK) {
        zeigeMeldung(NICHTS_VERAENDERT, Knoepfe::OK, Symbol::Information);
        return;
    }
    const Laufstrecke lauf;
    // 0 when the column's text cannot be read as a key.
    const qint32 idBetr = leseSchluessel(betrText).value_or(0);
    // The episode, its diagnoses and the client's new status go as one change.
    std::optional<Listenzeilen> klientenZeilen =
        loescheMitListen([&](const Zeilenblick &bleibtBetr, const Zeilenblick &bleibtKern) {
            return loescheBetreuung(aktKernID, idBetr, bleibtBetr, bleibtKern);
        });
    // On failure loescheMitListen has already reread both lists.
    if (klientenZeilen)
        zeigeListen(std::move(*klientenZeilen), true);
}

void frmHauptmenue::cmdRollback_Click()
{
    // m_sicherungOk is false only when the backup copy failed without being left unfinished.
    if (!m_sicherungOk) {
        zeigeMeldung(QStringLiteral("Die Sicherung zu Beginn dieser Sitzung ist fehlgeschlagen, "
                                    "deshalb können die Eingaben dieser Sitzung nicht verworfen "
                                    "werden.\rNichts wurde verändert"),
                     Knoepfe::OK, Symbol::Kritisch);
        return;
    }
    const Antwort a = zeigeMeldung(
        QStringLiteral("Wollen Sie wirklich die Eingaben dieser Sitzung verwerfen und die "
                       "Datenbank auf den Zustand zurücksetzen, auf dem sie vor ihrem Aufruf "
                       "war ?"),
        Knoepfe::JaNein, Symbol::Frage, 2);
    if (a != Antwort::Ja) {
        zeigeMeldung(NICHTS_VERAENDERT, Knoepfe::OK, Symbol::Keins);
        return;
    }
    const Laufstrecke lauf;
    Sammelaenderung aenderung;
    // The same pairs as in the backup, copied the other way, again as one change.
    const bool verworfen = kopiereDateien({{pfadKernDatBak, pfadKernDat},
                                           {pfadBetrDatBak, pfadBetrDat},
                                           {pfadDiagDatBak, pfadDiagDat}},
                                          aenderung);
    // Unfinished and failed rollbacks get different closing lines, both after the change's own
    // error text.
    if (!verworfen)
        zeigeMeldung(aenderung.fehlerText()
                         + (aenderung.bleibtUnfertig()
                                ? QStringLiteral("\rDie Eingaben dieser Sitzung werden beim nächsten Start des "
                                                 "Programms verworfen.")
                                : QStringLiteral("\rDie Eingaben dieser Sitzung wurden nicht verworfen.")),
                     Knoepfe::OK, Symbol::Kritisch);
    // The lists are reread either way; a successful rollback puts any read failure under its own
    // heading, so the rollback is not taken for failed.
    aktualisiereListen(verworfen);
}

void frmHauptmenue::cmdDatenuebernahme_Click()
{
    zeigeDatenUebernahme(this);
}

// Hides and closes the page, then asks the frame to end the program; the frame's close then
// accepts and emits beendet.
void frmHauptmenue::cmdExit_Click()
{
    verstecke();
    schliesse();
    if (Rahmen *r = rahmen())
        r->aufraeumen();
}

// Menu commands; the frame greys the menus while this window is hidden or disabled, and
// the commands refuse as well.

void frmHauptmenue::mnBeenden_Click()
{
    if (istBedienbar())
        cmdExit_Click();
}

void frmHauptmenue::mnExport_Click()
{
    if (!istBedienbar())
        return;
    // The page is disabled while the export form is open, so istBedienbar is false and the menu
    // commands refuse until it is enabled again.
    setzeAktiv(false);
    Formregister::form(QStringLiteral("frmExport"))->zeige();
}

void frmHauptmenue::mnExcel_Click()
{
    if (!istBedienbar())
        return;
    // From the command through the look-up, the writing and the hand-over.
    const Laufstrecke lauf;
    // The page is hidden and closed before the export form to Excel is shown.
    verstecke();
    schliesse();
    Formregister::form(QStringLiteral("frmZuExcel"))->zeige();
}

void frmHauptmenue::mnInfo_Click()
{
    // Info opens only while the page is visible and active.
    if (istBedienbar())
        Formregister::form(QStringLiteral("frmInfo"))->zeige();
}
