#pragma once
#include <QHash>
#include <QList>
#include <QStringList>

#include "widgets/Form.h"

class FarbButton;
class Listenansicht;
class Listenzeilen;
class QAction;
class QLabel;
class QMenu;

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
    // Columns 1 to 4 of an episode line as read (a span of m_betreuungsText), as the episode
    // list shows them; naechste: the client's next episode in m_betreuungsZeilen, or -1.
    struct Betreuungszeile {
        qsizetype anfang, laenge, naechste;
    };
    // A client's first and last episode in m_betreuungsZeilen.
    struct Betreuungskette {
        qsizetype erste = -1, letzte = -1;
    };

    void sichereDaten();
    // betreuungenIndiziert: m_betreuungen was just built from a rewrite of betrDat.txt;
    // klientenZeilen: the rows of the client list, made from the lines of kernDat.txt that a
    // rewrite of it just saw; the list takes them over.
    void aktualisiereListen(bool betreuungenIndiziert = false, Listenzeilen *klientenZeilen = nullptr);
    void fuelleKlientenListe(Listenzeilen zeilen);
    void fuelleBetreuungsListe(qint32 kernID);
    void leereBetreuungen();
    void indiziereBetreuungen();
    void indiziereBetreuung(QByteArrayView roh);
    // The indexed episode lines of a client, in file order.
    QList<QByteArrayView> betreuungenVon(qint32 kernID) const;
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

    // Built from one reading of betrDat.txt per refresh: the episodes of each client,
    // in file order, so that choosing a client reads no file. Nothing of it is decoded
    // before its client is shown.
    QHash<qint32, Betreuungskette> m_betreuungen;
    QList<Betreuungszeile> m_betreuungsZeilen;
    QByteArray m_betreuungsText;
    bool m_sicherungOk = false;  // this run's backup copies are complete
    bool m_fuelltListen = false; // selection changes come from the refresh itself
    bool m_geoeffnet = false;    // shown since its last closing: the focus stays where it was
};
