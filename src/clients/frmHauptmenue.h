#pragma once
#include <QHash>
#include <QList>
#include <QStringList>

#include "core/Form.h"

class FarbButton;
class Listenansicht;
class QAction;
class QLabel;
class QMenu;
class QTreeWidgetItem;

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
    // Columns 1 to 4 of an episode line, as the episode list shows them.
    struct Betreuungszeile {
        QString kernID, betrID, von, bis;
    };

    void sichereDaten();
    // betreuungenIndiziert: m_betreuungen was just built from a rewrite of betrDat.txt;
    // kernZeilen: the lines of kernDat.txt, just seen by a rewrite of it (their first fields
    // suffice).
    void aktualisiereListen(bool betreuungenIndiziert = false, const QStringList *kernZeilen = nullptr);
    void fuelleKlientenListe(const QStringList &kernZeilen);
    void fuelleBetreuungsListe(qint32 kernID);
    void indiziereBetreuungen();
    void indiziereBetreuung(const QString &ds);
    void waehleKlientenZeile(QTreeWidgetItem *zeile);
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
    // in file order, so that choosing a client reads no file.
    QHash<qint32, QList<Betreuungszeile>> m_betreuungen;
    bool m_sicherungOk = false;  // this run's backup copies are complete
    bool m_fuelltListen = false; // selection changes come from the refresh itself
    bool m_geoeffnet = false;    // shown since its last closing: the focus stays where it was
};
