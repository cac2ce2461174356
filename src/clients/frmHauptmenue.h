#pragma once
#include <QHash>
#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

#include "core/Datensatzspeicher.h"
#include "core/Zeilendatei.h"
#include "widgets/Form.h"

class FarbButton;
class Listenansicht;
class Listenzeilen;
class QAction;
class QLabel;
class QMenu;

// The episodes of every client from one reading of betrDat.txt, in file order, so that
// choosing a client reads no file. Only the first four fields of a line are kept, the ones
// the episode list shows, and nothing of them is decoded before its client is shown.
class Betreuungsindex {
public:
    // Keeps the memory for the next reading.
    void leere();
    void fuegeHinzu(QByteArrayView zeile);
    // Every line of the file; empty when it cannot be read.
    Dateiergebnis lies(const QString &pfad);
    // The client's lines, in file order.
    QList<QByteArrayView> von(qint32 kernID) const;

private:
    // naechste: the client's next line in m_zeilen, or -1.
    struct Zeile {
        qsizetype anfang, laenge, naechste;
    };
    struct Kette {
        qsizetype erste = -1, letzte = -1;
    };
    QHash<qint32, Kette> m_ketten;
    QList<Zeile> m_zeilen;
    QByteArray m_text;
};

// The hub of the program: lists every client and the care episodes of the current one;
// every other window returns here.
class frmHauptmenue : public Form {
    Q_OBJECT
public:
    frmHauptmenue();

    qint32 aktKernID = 0;   // the current client; 0 before one has been chosen
    bool isGesichert = false;

    QList<QMenu *> menues() override;

    void cmdKlientenHinzufuegen_Click();
    void cmdKlientenBearbeiten_Click();
    void cmdKlientenLoeschen_Click();
    void cmdBetreuungHinzufuegen_Click();
    void cmdBetreuungBearbeiten_Click();
    void cmdBetreuungLoeschen_Click();
    void cmdRollback_Click();
    void cmdDatenuebernahme_Click();
    void cmdExit_Click();
    void mnBeenden_Click();
    void mnExport_Click();
    void mnExcel_Click();
    void mnInfo_Click();

    static QString formatiereID(const QString &id);

protected:
    void formActivate() override;
    void formUnload() override;

private:
    void sichereDaten();
    // Reads both files anew and shows them. nachVerwerfen: right after the session's entries
    // were discarded, which the message about a file that cannot be read then says.
    void aktualisiereListen(bool nachVerwerfen = false);
    void meldeLesefehler(Dateiergebnis eKern, Dateiergebnis eBetr, bool nachVerwerfen);
    // Shows klientenZeilen (kernDat.txt as read; kernGelesen: it could be read) and m_index.
    void zeigeListen(Listenzeilen klientenZeilen, bool kernGelesen);
    // Runs a deletion whose own passes over the files give the lists: the episode lines that
    // stay fill m_index, the client lines that stay the client rows. When it fails, both
    // files are read anew and shown; nullopt then.
    std::optional<Listenzeilen> loescheMitListen(
        const std::function<bool(const Zeilenblick &bleibtBetr, const Zeilenblick &bleibtKern)> &loesche);
    void fuelleKlientenListe(Listenzeilen zeilen);
    void fuelleBetreuungsListe(qint32 kernID);
    // The client id of a row of the client list; 0 when its id field is not a number.
    qint32 kernIdVon(int zeile) const;
    void waehleKlientenZeile(int zeile);
    void lvwKlienten_SelectionChanged();
    void lvwKlienten_ColumnClick(int spalte);
    void lvwKlienten_DblClick();
    void lvwBetreuungen_DblClick();
    bool istBedienbar() const;

    QLabel *lblHeader;
    Listenansicht *lvwKlienten;
    Listenansicht *lvwBetreuungen;
    FarbButton *cmdExit;
    FarbButton *cmdRollback;
    FarbButton *cmdDatenuebernahme;
    FarbButton *cmdKlientenHinzufuegen;
    FarbButton *cmdKlientenBearbeiten;
    FarbButton *cmdKlientenLoeschen;
    FarbButton *cmdBetreuungHinzufuegen;
    FarbButton *cmdBetreuungBearbeiten;
    FarbButton *cmdBetreuungLoeschen;
    QMenu *mnDatei;
    QMenu *mnExportMenue;
    QMenu *mnFragezeichen;

    Betreuungsindex m_index;
    bool m_sicherungOk = false;  // this run's backup copies are complete
    bool m_fuelltListen = false; // selection changes come from the refresh itself
    bool m_geoeffnet = false;    // shown since its last closing: the focus stays where it was
};

namespace hauptmenuetest {
// Tests: the next reading of the client list at the start of a session throws, std::bad_alloc
// when speicher, else another exception.
void listenlesenWirft(bool speicher);
void pruefeListenwurf(); // throws when set, once
}
