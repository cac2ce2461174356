/*
 * Runs the takeover of the earlier program's client and episode files. A private scratch folder
 * under the program directory holds every intermediate file, and four numbered conversion steps
 * turn the earlier files into the program's three data files. Later passes drop duplicate lines,
 * mark imported episodes, set each client's status and write the import list. Every pass returns
 * an empty string or its error text, and starteImport's schritt wrapper skips every later pass
 * once one has failed; the final copy onto the live data files goes through a Sammelaenderung, and
 * the scratch files are removed before and after a run.
 */
#include "Importlauf.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Schritt1.h"
#include "Schritt2.h"
#include "Schritt3.h"
#include "Schritt4.h"
#include "Zeilenausgabe.h"
#include "core/Rohfeld.h"
#include "core/Sammelaenderung.h"
#include "core/Win1252.h"
#include "core/moFelder.h"
#include "core/moMain.h"

// All eleven scratch paths lie in importDummyVerz inside the program directory.
Importdateien::Importdateien(const QString &programmVerzeichnis)
    : verz(QDir(programmVerzeichnis).filePath(QStringLiteral("importDummyVerz")))
{
    const QDir d(verz);
    kernExp = d.filePath(QStringLiteral("kernExp.txt"));
    betrExp = d.filePath(QStringLiteral("betreuungenExp.txt"));
    extraExp = d.filePath(QStringLiteral("extraExp.txt"));
    aKDSKern = d.filePath(QStringLiteral("aKDSKern.txt"));
    aKDSDiagnose = d.filePath(QStringLiteral("aKDSDiagnose.txt"));
    kdsKern = d.filePath(QStringLiteral("KDSKern.txt"));
    kdsDiagnose = d.filePath(QStringLiteral("KDSDiagnose.txt"));
    kernDat = d.filePath(QStringLiteral("KernDat.txt"));
    betrDat = d.filePath(QStringLiteral("BetrDat.txt"));
    diagDat = d.filePath(QStringLiteral("DiagDat.txt"));
    dummyDat = d.filePath(QStringLiteral("dummyDat.txt"));
}

QStringList Importdateien::alle() const
{
    // These eleven names are the only files that raeumeAuf deletes.
    return {kernExp, betrExp, extraExp, aKDSKern, aKDSDiagnose, kdsKern, kdsDiagnose, kernDat, betrDat, diagDat, dummyDat};
}

namespace {
const QString NAME_DOPPELTE = QStringLiteral("entferne doppelte Zeilen");
const QString NAME_MARKIERE = QStringLiteral("Markiere importierte Datensätze, import: NATION und BETRGRU");
const QString NAME_STATUS = QStringLiteral("setze Klientenstatus");
const QString NAME_LISTE = QStringLiteral("schreibe importDatenListe");
const QString NAME_ABSCHLUSS = QStringLiteral("übernehme die Daten");

// Rewrites a scratch file through pfadDummy: neu gets each line as read and writes the line
// to keep into its second argument, or returns false to drop it. "" or the error message.
QString schreibeUm(const QString &schritt, const QString &pfad, const QString &pfadDummy,
                   const std::function<bool(QByteArrayView, Zeilenpuffer &)> &neu)
{
    // pfadDummy is overwritten on each call; the later passes of a run all use the same dummy
    // file, one after another.
    Zeilenausgabe aus(pfadDummy);
    Zeilenpuffer zeile;
    const Dateiergebnis gelesen = leseZeilenRoh(pfad, [&](QByteArrayView alt) {
        zeile.leere();
        if (neu(alt, zeile))
            aus.schreibeRoh(zeile.ansicht());
        // Returning false stops the read as soon as a write has failed.
        return aus.fehler() == Dateiergebnis::Ok;
    });
    const Dateiergebnis geschrieben = aus.schliesse();
    // A read error is reported before a write error, each naming the file it concerns.
    if (gelesen != Dateiergebnis::Ok)
        return schrittFehlerText(schritt, gelesen, pfad);
    if (geschrieben != Dateiergebnis::Ok)
        return schrittFehlerText(schritt, geschrieben, pfadDummy);
    // rename replaces pfad with the rewritten file in one step; on failure errno is reported
    // against pfad.
    if (::rename(QFile::encodeName(pfadDummy).constData(), QFile::encodeName(pfad).constData()) != 0)
        return schrittFehlerText(schritt, {Dateiergebnis::NichtSchreibbar, errno}, pfad);
    return {};
}

// Deletes the scratch files (nothing else) and the folder when that leaves it empty. The
// names are removed inside the folder as it was opened, never through a link.
void raeumeAuf(const Importdateien &d)
{
    const QByteArray verz = QFile::encodeName(d.verz);
    // With O_NOFOLLOW the open fails when the folder name is a link, and a missing folder simply
    // ends the cleanup.
    const int fd = ::open(verz.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    for (const QString &p : d.alle())
        ::unlinkat(fd, QFile::encodeName(QFileInfo(p).fileName()).constData(), 0);
    ::close(fd);
    ::rmdir(verz.constData());
}

// The scratch folder, private: created 0700, or a folder that is left over (holding files
// of others) made so. A link of that name is refused. 0 or the system's error number.
int legeScratchOrdnerAn(const QString &verz)
{
    const QByteArray v = QFile::encodeName(verz);
    // An existing name is accepted here and checked by the open below.
    if (::mkdir(v.constData(), 0700) != 0 && errno != EEXIST)
        return errno;
    // A link fails on O_NOFOLLOW and a plain file fails on O_DIRECTORY, and both return errno.
    const int fd = ::open(v.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno;
    // fchmod works on the opened folder itself, so a folder left over from before is made private
    // too; errno is read before close, which could change it.
    const int privat = ::fchmod(fd, 0700) == 0 ? 0 : errno;
    ::close(fd);
    return privat;
}
} // namespace

void raeumeImportAuf(const QString &programmVerzeichnis)
{
    raeumeAuf(Importdateien(programmVerzeichnis));
    // The list of a run killed before its rename holds client names: a file or link of exactly
    // its staged name goes; a folder of that name is not ours.
    const QByteArray liste =
        QFile::encodeName(zwischenPfad(QDir(programmVerzeichnis).filePath(QStringLiteral("importDatenListe.txt"))));
    struct stat st;
    // lstat looks at the name itself, so a link is judged and removed as a link, never through to
    // its target.
    if (::lstat(liste.constData(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
        ::unlink(liste.constData());
}

QString entferneDoppelteZeilen(const QString &pfad, const QString &pfadDummy)
{
    // Two differently seeded 64-bit hashes stand for the line, as a cryptographic hash once
    // did at many times the cost: among the records of one database a collision is out of
    // reach, and the file is read once.
    QSet<std::pair<size_t, size_t>> gesehen;
    return schreibeUm(NAME_DOPPELTE, pfad, pfadDummy, [&](QByteArrayView zeile, Zeilenpuffer &neu) {
        // Two hashes of the same bytes under different seeds form the key; the first line with
        // each key is kept and later ones are dropped, in file order.
        const std::pair<size_t, size_t> h{qHash(zeile, 0), qHash(zeile, 0x9E3779B97F4A7C15ull)};
        if (gesehen.contains(h))
            return false;
        gesehen.insert(h);
        neu += zeile;
        return true;
    });
}

QString markiereImportierteDatensaetze(const QString &pfadBetrDat, const QString &pfadKernDatAlt,
                                       const QString &pfadDummy)
{
    // Nationality of the first earlier client line of each id.
    QHash<qint32, QByteArray> nation;
    // Only the first line of an id sets its nationality; lines whose first field is not a key are
    // passed over.
    const Dateiergebnis e = leseZeilenRoh(pfadKernDatAlt, [&](QByteArrayView zeile) {
        const auto id = leseSchluessel(rohFeld(zeile, 1).value_or(QByteArrayView()));
        if (id && !nation.contains(*id))
            nation.insert(*id, rohFeld(zeile, 9).value_or(QByteArrayView()).toByteArray());
        return true;
    });
    if (e != Dateiergebnis::Ok)
        return schrittFehlerText(NAME_MARKIERE, e, pfadKernDatAlt);
    const int anzahl = anzFelderBetr;
    // Static, so the views that f holds into it stay valid across lines and calls.
    static const QByteArray problematik = kodiert(QStringLiteral("Eigene Problematik"));
    Rohfelder f;
    return schreibeUm(NAME_MARKIERE, pfadBetrDat, pfadDummy, [&](QByteArrayView zeile, Zeilenpuffer &neu) {
        zerlegeRoh(zeile, TRENN_BYTE, f);
        // Each line is brought to exactly anzahl - 1 fields, padded with empty ones or cut, so the
        // marker appended below is always field anzahl; fields 6 and 9 (indices 5 and 8) are
        // written below, which needs anzahl of at least 10.
        while (f.size() < anzahl - 1)
            f.append(QByteArrayView());
        f.resize(anzahl - 1);
        const auto id = leseSchluessel(f[0]);
        // An id missing from nation gives an empty value, so only clients marked Deutsche(r) in
        // the earlier file get Deutschland in field 9.
        if (id && nation.value(*id) == "Deutsche(r)")
            f[8] = "Deutschland";
        // Field 6 is overwritten on every line.
        f[5] = problematik;
        for (QByteArrayView feld : f) {
            neu += feld;
            neu += TRENN_BYTE;
        }
        neu += "Importierter Datensatz";
        return true;
    });
}

QString setzeKlientenStatus(const QString &pfadKernDat, const QString &pfadBetrDat, const QString &pfadDummy)
{
    QHash<QByteArray, bool> offen; // client id -> has an open episode
    const Dateiergebnis e = leseZeilenRoh(pfadBetrDat, [&](QByteArrayView zeile) {
        // operator[] enters each client id with false when it is first seen; any of its lines
        // whose field 4 is exactly offen turns it true, and nothing turns it back.
        bool &o = offen[rohFeld(zeile, 1).value_or(QByteArrayView()).toByteArray()];
        o = o || rohFeld(zeile, 4) == QByteArrayView("offen");
        return true;
    });
    if (e != Dateiergebnis::Ok)
        return schrittFehlerText(NAME_STATUS, e, pfadBetrDat);
    return schreibeUm(NAME_STATUS, pfadKernDat, pfadDummy, [&](QByteArrayView zeile, Zeilenpuffer &neu) {
        const auto o = offen.constFind(rohFeld(zeile, KernFeld::kernID).value_or(QByteArrayView()).toByteArray());
        // Example: a client with one offen and one closed episode gets o, one with only closed
        // episodes gets a, and one with no episode gets an empty status.
        const QByteArrayView status = o == offen.cend() ? "" : *o ? "o" : "a";
        neu += zeile;
        // rohFeld's view points into zeile, so its offset there is also its offset in neu, which
        // starts as a copy of zeile; a line without that field stays as read.
        if (const auto feld = rohFeld(zeile, KernFeld::betrao))
            neu.ersetze(feld->data() - zeile.data(), feld->size(), status);
        return true;
    });
}

QString schreibeImportDatenListe(const QString &pfadListe, const QString &pfadKernDat, const QString &pfadBetrDat,
                                 qint32 &anzahlKlienten, qint32 &anzahlBetreuungen, QString *warnung)
{
    QHash<QString, QString> namen; // client id -> surname TAB first name, first line of an id
    anzahlKlienten = anzahlBetreuungen = 0;
    // The names come from the first line of each id, but every line adds one to anzahlKlienten.
    Dateiergebnis e = leseZeilen(pfadKernDat, [&](const QString &zeile) {
        const QString id = getFeld(zeile, KernFeld::kernID);
        if (!namen.contains(id))
            namen.insert(id, getFeld(zeile, KernFeld::nachname) + QLatin1Char('\t') + getFeld(zeile, KernFeld::vorname));
        ++anzahlKlienten;
        return true;
    });
    if (e != Dateiergebnis::Ok)
        return schrittFehlerText(NAME_LISTE, e, pfadKernDat);
    // The header row of the tab-separated list.
    QStringList liste{QStringLiteral("kernID\tbetrID\tNachname\tVorname")};
    e = leseZeilenRoh(pfadBetrDat, [&](QByteArrayView zeile) {
        const QString id = win1252::dekodiere(rohFeld(zeile, 1).value_or(QByteArrayView()));
        liste << id + QLatin1Char('\t') + win1252::dekodiere(rohFeld(zeile, 2).value_or(QByteArrayView()))
                     + QLatin1Char('\t') + namen.value(id);
        ++anzahlBetreuungen;
        return true;
    });
    if (e != Dateiergebnis::Ok)
        return schrittFehlerText(NAME_LISTE, e, pfadBetrDat);
    e = schreibeZeilen(pfadListe, liste);
    // Only a result for which istAmOrt is false fails the pass; any other result that is not Ok is
    // kept in warnung when the caller gave one.
    if (!e.istAmOrt())
        return schrittFehlerText(NAME_LISTE, e, pfadListe);
    if (e != Dateiergebnis::Ok && warnung)
        *warnung = dateiFehlerText(e, pfadListe);
    return {};
}

Importergebnis starteImport(const QString &pfadKernDatAlt, const QString &pfadBetrDatAlt,
                            const std::function<void(const QString &, int)> &zeige)
{
    Importergebnis erg;
    const Importdateien d(programmVerzeichnis);
    // A folder left by an interrupted run is emptied of its scratch files first.
    raeumeAuf(d);
    // A failure to make the folder is reported as a step-1 error with its cause, and the run ends
    // before any step.
    if (const int fehlernummer = legeScratchOrdnerAn(d.verz)) {
        erg.fehler = schrittFehlerText(SCHRITT1_NAME, mitUrsache(QStringLiteral("Der Ordner ")
                                                                     + QDir::toNativeSeparators(d.verz)
                                                                     + QStringLiteral(" konnte nicht angelegt werden."),
                                                                 fehlernummer));
        return erg;
    }
    const QString bereit = QStringLiteral("Bereit");
    // Each pass shows its status and progress number, runs, and on success shows Bereit with -1;
    // once erg.fehler holds text, every later call returns at once.
    const auto schritt = [&](const QString &status, int fortschritt, const std::function<QString()> &lauf) {
        if (!erg.fehler.isEmpty())
            return;
        zeige(status, fortschritt);
        erg.fehler = lauf();
        if (erg.fehler.isEmpty())
            zeige(bereit, -1);
    };
    // Messages about a value name the user's file and line, not the scratch file.
    Zeilenherkunft kernHerkunft, betrHerkunft;
    // Step 1 fills both Zeilenherkunft lists, which the later steps read to name the user's lines.
    schritt(SCHRITT1_NAME, 1, [&] {
        return varnelZuExport(pfadKernDatAlt, pfadBetrDatAlt, d.kernExp, d.betrExp, d.extraExp, &kernHerkunft,
                              &betrHerkunft);
    });
    schritt(SCHRITT2_NAME, 2, [&] {
        return exportZuAltKDS(d.kernExp, d.betrExp, d.aKDSKern, d.aKDSDiagnose, &betrHerkunft);
    });
    schritt(SCHRITT3_NAME, 3, [&] {
        return altKDSzuKDS(d.aKDSKern, d.aKDSDiagnose, d.kdsKern, d.kdsDiagnose, &betrHerkunft);
    });
    schritt(SCHRITT4_NAME, 4, [&] {
        return kdsZuNordax(d.kdsKern, d.kdsDiagnose, d.kernDat, d.betrDat, d.diagDat, d.extraExp, &kernHerkunft,
                           &betrHerkunft);
    });
    // The progress values 5 and 6 are shown between passes, and only while no pass has failed.
    if (erg.fehler.isEmpty())
        zeige(bereit, 5);
    schritt(bereit, -1, [&] {
        // Episodes are deduplicated before diagnoses, and an error in the first skips the second.
        QString f = entferneDoppelteZeilen(d.betrDat, d.dummyDat);
        return f.isEmpty() ? entferneDoppelteZeilen(d.diagDat, d.dummyDat) : f;
    });
    schritt(NAME_MARKIERE, -1, [&] { return markiereImportierteDatensaetze(d.betrDat, pfadKernDatAlt, d.dummyDat); });
    if (erg.fehler.isEmpty())
        zeige(bereit, 6);
    schritt(bereit, -1, [&] { return setzeKlientenStatus(d.kernDat, d.betrDat, d.dummyDat); });
    schritt(bereit, -1, [&] {
        return schreibeImportDatenListe(pfadImportDatenListe, d.kernDat, d.betrDat, erg.anzahlKlienten,
                                        erg.anzahlBetreuungen, &erg.warnung);
    });
    // The three result files are copied onto the program's data files together; when taking them
    // over fails, the error names the file and unfertig is set from bleibtUnfertig.
    schritt(bereit, -1, [&] {
        Sammelaenderung s;
        s.kopiere(d.kernDat, pfadKernDat);
        s.kopiere(d.betrDat, pfadBetrDat);
        s.kopiere(d.diagDat, pfadDiagDat);
        if (s.uebernimm(false))
            return QString();
        QString f = schrittFehlerText(NAME_ABSCHLUSS, s.fehler(), s.fehlerPfad());
        erg.unfertig = s.bleibtUnfertig();
        return f;
    });
    // Reached after every pass, failed or not, so the scratch files are removed either way.
    raeumeAuf(d);
    return erg;
}
