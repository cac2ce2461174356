#pragma once
#include <QString>
#include <QStringList>
#include <functional>

// The import run without its window: the four conversion steps in the scratch folder
// importDummyVerz, the clean-up and marking of the converted records, the list file, and
// the replacement of the three data files in Daten as one journalled change. Until that
// last step nothing in Daten changes; afterwards, also after a failure, the scratch files
// are deleted (only they) and the folder is removed when it is empty. The folder is private
// (0700) and so are the scratch files (0600): they hold every imported record.

struct Importdateien {
    explicit Importdateien(const QString &programmVerzeichnis);
    QString verz;
    QString kernExp, betrExp, extraExp, aKDSKern, aKDSDiagnose, kdsKern, kdsDiagnose, kernDat, betrDat, diagDat,
        dummyDat;
    QStringList alle() const;
};

struct Importergebnis {
    QString fehler; // empty: the data files have been replaced
    qint32 anzahlKlienten = 0;
    qint32 anzahlBetreuungen = 0;
    bool unfertig = false; // the disk failed while Daten was changed: the next start completes it
    QString warnung;       // the list file is in place, but the disk reported an error
};

// What an import that was cut off left in the program directory: the scratch files in
// importDummyVerz go, by their own names and without following a link (a link by such a
// name goes itself), and the folder when that leaves it empty. A folder of that name that
// is a link is left alone. The staged list file (importDatenListe.txt.pelnodra-neu) goes
// too, when it is a file or a link. Runs at the program's start, under the instance lock; the
// scratch files go before every import as well.
void raeumeImportAuf(const QString &programmVerzeichnis);

// zeige(status, fortschritt) is called before and after each step; fortschritt -1 keeps the
// progress as it is.
Importergebnis starteImport(const QString &pfadKernDatAlt, const QString &pfadBetrDatAlt,
                            const std::function<void(const QString &, int)> &zeige);

// The steps after step 4, each over the scratch files; "" or the error message.
// Drops every line equal to an earlier one, keeping the order.
QString entferneDoppelteZeilen(const QString &pfad, const QString &pfadDummy);
// Nation "Deutschland" for clients with nationality "Deutsche(r)" in the earlier client file
// (ids compared as numbers), the problem group "Eigene Problematik" and the import memo.
QString markiereImportierteDatensaetze(const QString &pfadBetrDat, const QString &pfadKernDatAlt,
                                       const QString &pfadDummy);
// Each client's status from the episodes: "o" with an open one, "a" with only closed ones.
QString setzeKlientenStatus(const QString &pfadKernDat, const QString &pfadBetrDat, const QString &pfadDummy);
// importDatenListe.txt: client id, episode id, surname, first name per episode; counts the lines.
// A list in place of which the disk reported an error after all is no failure: *warnung says so.
QString schreibeImportDatenListe(const QString &pfadListe, const QString &pfadKernDat, const QString &pfadBetrDat,
                                 qint32 &anzahlKlienten, qint32 &anzahlBetreuungen, QString *warnung = nullptr);
