/*
 * Runs the start-up sequence that pruefeStart drives: it takes a per-directory instance lock with
 * flock, sets up the variables, then checks that the Daten folder and its data, backup, staged and
 * journal files can be listed, written and are regular files. The recovery steps and the case and
 * leftover checks follow, and empty data files are created only when nothing suggests earlier
 * data. Each check shows a critical message and returns false at the first problem, so pruefeStart
 * ends before anything is changed. The lock descriptor and its failure flag are file-level state
 * shared by keineVorherigeInstanz, instanzSperreGescheitert and freigebenInstanz.
 */
#include "Startpruefungen.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Meldung.h"
#include "Sammelaenderung.h"
#include "Zeichen.h"
#include "Zeilendatei.h"
#include "moBereinigeBetrOA.h"
#include "moBereinigeDatum.h"
#include "moMain.h"

// The lock is the kernel's flock on this descriptor: the system drops it when the process
// ends however it ends, so no leftover file can keep a later start out.
static int instanzSperre = -1;

// Builds the lock path from the runtime directory (the temp directory when there is none) and the
// first 24 hex digits of the SHA-256 of the program directory's canonical path. Two starts on the
// same directory, even through different symlinked paths, meet on one file, while other
// directories get their own. The absolute path stands in when canonicalFilePath gives an empty
// string, as it does for a path that does not exist.
QString instanzSperrPfad()
{
    QString ort = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (ort.isEmpty())
        ort = QDir::tempPath();
    QString kanonisch = QFileInfo(programmVerzeichnis).canonicalFilePath();
    if (kanonisch.isEmpty())
        kanonisch = QFileInfo(programmVerzeichnis).absoluteFilePath();
    const QByteArray hash =
        QCryptographicHash::hash(kanonisch.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    return QDir(ort).filePath(QStringLiteral("pelnodra-") + QString::fromLatin1(hash) + QStringLiteral(".lock"));
}

// Set only when the lock failed for a reason other than another holder; pruefeStart reads it to
// know the reason was already shown.
static bool sperreGescheitert = false;

bool keineVorherigeInstanz()
{
    // Reset on every call, so a failure reported earlier does not outlive a later attempt.
    sperreGescheitert = false;
    // A lock this process already holds counts as success; flock locks belong to the open file
    // description, so a second open and flock here would conflict with the first.
    if (instanzSperre >= 0)
        return true;
    const QString pfad = instanzSperrPfad();
    // O_NOFOLLOW keeps a symlink at that name from redirecting the create, and O_NONBLOCK keeps a
    // FIFO there from hanging the open; the mode 0600 applies only when the file is created.
    const int fd = ::open(QFile::encodeName(pfad).constData(),
                          O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
    // Saved at once because close and the message code below may change errno.
    int fehler = errno;
    if (fd >= 0) {
        // LOCK_NB makes a lock held elsewhere fail with EWOULDBLOCK instead of waiting for it.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // The descriptor stays open as long as the lock is wanted; closing it releases the
            // lock.
            instanzSperre = fd;
            return true;
        }
        fehler = errno;
        ::close(fd);
        // Only a lock held by another instance is the quiet case, where the caller shows its note;
        // any other flock error goes on to the message below.
        if (fehler == EWOULDBLOCK)
            return false;
    }
    // Without the lock a second instance could not be kept out: end, but say why.
    sperreGescheitert = true;
    // The folder's existence is tested before errno, so a missing folder gives the first text
    // whatever errno holds.
    const QFileInfo ordner(QFileInfo(pfad).absolutePath());
    QString grund;
    if (!ordner.isDir())
        grund = QStringLiteral("Der Ordner %1 ist nicht vorhanden.");
    else if (fehler == EACCES || fehler == EPERM || fehler == EROFS)
        grund = QStringLiteral("Im Ordner %1 fehlt die Schreibberechtigung.");
    else
        grund = QStringLiteral("Im Ordner %1 kann keine Datei angelegt werden.");
    zeigeMeldung(Meldung{QStringLiteral("Die Sperrdatei, die einen zweiten Start dieses Programms "
                                        "verhindert, kann nicht angelegt werden:\r")
                             + QDir::toNativeSeparators(pfad) + QLatin1Char('\r')
                             + grund.arg(QDir::toNativeSeparators(ordner.filePath()))
                             + QStringLiteral("\rDas Programm wird beendet."),
                         Knoepfe::OK, Symbol::Kritisch, 1, titelAusVersion()});
    return false;
}

bool instanzSperreGescheitert()
{
    return sperreGescheitert;
}

// Closing the descriptor drops the flock; -1 lets a later keineVorherigeInstanz take a fresh lock.
void freigebenInstanz()
{
    if (instanzSperre >= 0)
        ::close(instanzSperre);
    instanzSperre = -1;
}

// QFileInfo gives size 0 also for a file that does not exist, so a missing file counts as empty
// here.
static bool istLeer(const QString &pfad)
{
    return QFileInfo(pfad).size() == 0;
}

// Health data: private whatever the umask.
static bool erzeugeLeer(const QString &pfad)
{
    // Anything already at the path counts as done, so an existing file is never truncated.
    if (dateiart(pfad) != Dateiart::Fehlt)
        return true;
    // O_EXCL fails rather than reuse a file that appeared between the check and the open.
    const int fd = ::open(QFile::encodeName(pfad).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // fchmod after creation because the mode passed to open is reduced by the umask.
    const bool ok = ::fchmod(fd, 0600) == 0;
    return ::close(fd) == 0 && ok;
}

static bool erzeugeDaten()
{
    if (QFileInfo(pfadDaten).isDir())
        return true;
    const QByteArray name = QFile::encodeName(pfadDaten);
    // mkpath creates the program directory with its parents; Daten is made with mkdir and chmod so
    // it ends as 0700 whatever the umask, and mkdir fails when another entry already has that
    // name.
    return QDir().mkpath(programmVerzeichnis) && ::mkdir(name.constData(), 0700) == 0
           && ::chmod(name.constData(), 0700) == 0;
}

namespace {
const QString ENDE_OHNE_AENDERUNG = QStringLiteral("Das Programm wird beendet, ohne etwas zu verändern.");

// Lets a check end with return halt(...): shows the text with the sentence that nothing is changed
// and returns false.
bool halt(const QString &text)
{
    zeigeMeldung(text + QLatin1Char('\r') + ENDE_OHNE_AENDERUNG, Knoepfe::OK, Symbol::Kritisch);
    return false;
}

QStringList datenUndSicherungen()
{
    return {pfadKernDat, pfadBetrDat, pfadDiagDat, pfadKernDatBak, pfadBetrDatBak, pfadDiagDatBak};
}

bool kannGeschriebenWerden(const QString &pfad)
{
    return ::access(QFile::encodeName(pfad).constData(), W_OK) == 0;
}
} // namespace

bool pruefeDatenSchreibbar()
{
    const QFileInfo daten(pfadDaten);
    if (!daten.exists())
        return true; // a first start creates it
    const QString name = QDir::toNativeSeparators(pfadDaten);
    // opendir proves the folder can be listed; a non-directory at that path gives a null handle
    // and the same message.
    DIR *liste = daten.isDir() ? ::opendir(QFile::encodeName(pfadDaten).constData()) : nullptr;
    if (!liste)
        return halt(QStringLiteral("Der Ordner ") + name + QStringLiteral(" kann nicht gelesen werden."));
    ::closedir(liste);
    // A change that spans files needs to create, rename and remove files in Daten.
    if (!kannGeschriebenWerden(pfadDaten) || ::access(QFile::encodeName(pfadDaten).constData(), X_OK) != 0)
        return halt(QStringLiteral("In den Ordner ") + name
                    + QStringLiteral(" kann nicht geschrieben werden. Das Programm braucht Schreibrechte "
                                     "für diesen Ordner und seine Dateien."));
    // All unwritable files are collected so a single message names every one of them.
    QStringList gesperrt;
    for (const QString &p : datenUndSicherungen())
        if (QFileInfo::exists(p) && !kannGeschriebenWerden(p))
            gesperrt << QDir::toNativeSeparators(p);
    if (!gesperrt.isEmpty())
        return halt(QStringLiteral("Diese Dateien können nicht geschrieben werden:\r")
                    + gesperrt.join(QLatin1Char('\r')));
    return true;
}

bool pruefeDateiarten()
{
    QStringList namen;
    // Each data and backup path is checked together with its staged name, and the journal with its
    // own staged name.
    for (const QString &p : datenUndSicherungen())
        namen << p << zwischenPfad(p);
    const QString journal = QDir(pfadDaten).filePath(JOURNAL_NAME);
    namen << journal << zwischenPfad(journal);
    QStringList andere;
    for (const QString &p : namen)
        if (dateiart(p) == Dateiart::Andere)
            andere << QDir::toNativeSeparators(p);
    if (andere.isEmpty())
        return true;
    return halt(QStringLiteral("Diese Dateien sind Verknüpfungen oder keine gewöhnlichen Dateien:\r")
                + andere.join(QLatin1Char('\r'))
                + QStringLiteral("\rDas Programm liest und schreibt hier nur gewöhnliche Dateien. Bitte "
                                 "ersetzen Sie sie durch die Dateien selbst."));
}

bool pruefeGrossKleinschreibung()
{
    QStringList namen;
    for (const QString &p : datenUndSicherungen())
        namen << QFileInfo(p).fileName();
    QStringList falsch;
    // Hidden and system entries are listed too; exact names are skipped first, so only an entry
    // that differs from a data or backup name by letter case alone is reported, with the right
    // name beside it.
    for (const QString &eintrag : QDir(pfadDaten).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                            | QDir::NoDotAndDotDot)) {
        if (namen.contains(eintrag))
            continue;
        for (const QString &n : namen)
            if (eintrag.compare(n, Qt::CaseInsensitive) == 0)
                falsch << QDir::toNativeSeparators(QDir(pfadDaten).filePath(eintrag)) + QStringLiteral(" (richtig: ")
                              + n + QLatin1Char(')');
    }
    if (falsch.isEmpty())
        return true;
    return halt(QStringLiteral("Diese Dateien unterscheiden sich von den Datendateien nur in der Groß- und "
                               "Kleinschreibung ihres Namens:\r")
                + falsch.join(QLatin1Char('\r'))
                + QStringLiteral("\rBitte benennen Sie sie um, so wie angegeben."));
}

bool pruefeAltlasten()
{
    QStringList reste;
    for (const char *name : {"dummyFile.txt", "Varneldummy.txt"}) {
        const QString p = QDir(programmVerzeichnis).filePath(QLatin1String(name));
        // The symlink test is needed because QFileInfo::exists follows links and gives false for a
        // link whose target is gone.
        if (QFileInfo::exists(p) || QFileInfo(p).isSymLink())
            reste << QDir::toNativeSeparators(p);
    }
    if (reste.isEmpty())
        return true;
    return halt(QStringLiteral("Diese Dateien stammen von einer unterbrochenen Änderung durch die "
                               "Windows-Version des Programms:\r")
                + reste.join(QLatin1Char('\r'))
                + QStringLiteral("\rSie können die einzige vollständige Kopie einer Datendatei sein. Bitte "
                                 "prüfen und sichern Sie sie und entfernen Sie sie dann aus dem Programmordner."));
}

bool pruefeDateien(bool neuinstallationMoeglich)
{
    const QStringList daten = {pfadKernDat, pfadBetrDat, pfadDiagDat};
    const QStringList baks = {pfadKernDatBak, pfadBetrDatBak, pfadDiagDatBak};

    QStringList fehlend, unlesbar;
    // Missing files are skipped before this test, so two missing files and one empty file leave it
    // true, while one file with content makes it false.
    bool alleLeer = true;
    for (const QString &p : daten) {
        if (!QFileInfo::exists(p)) {
            fehlend << QDir::toNativeSeparators(p);
            continue;
        }
        QFile f;
        // Opened only to prove it can be read; the QFile closes it at the end of the iteration.
        if (!oeffneDatei(f, p, QIODevice::ReadOnly))
            unlesbar << QDir::toNativeSeparators(p);
        alleLeer = alleLeer && istLeer(p);
    }
    // Unreadable files end the start before missing ones are looked at.
    if (!unlesbar.isEmpty())
        return halt(QStringLiteral("Diese Datendateien können nicht gelesen werden:\r")
                    + unlesbar.join(QLatin1Char('\r')));
    if (!fehlend.isEmpty()) {
        QStringList volleBaks;
        for (const QString &b : baks)
            if (QFileInfo::exists(b) && !istLeer(b))
                volleBaks << QDir::toNativeSeparators(b);
        // Only where no data exists anywhere is this a new installation, also one whose
        // first start was interrupted while it created the files.
        if (!neuinstallationMoeglich || !alleLeer)
            return halt(QStringLiteral("Diese Datendateien fehlen:\r") + fehlend.join(QLatin1Char('\r')));
        // A backup with content shows that data existed, so nothing is created and the user learns
        // which backups hold it.
        if (!volleBaks.isEmpty())
            return halt(QStringLiteral("Die Datendateien fehlen oder sind leer, ihre Sicherungskopien "
                                       "enthalten aber Daten:\r")
                        + volleBaks.join(QLatin1Char('\r')));
        // erzeugeLeer comes before && ok, so every file is attempted after a failure too and one
        // message covers all.
        bool ok = erzeugeDaten();
        for (const QString &p : daten + baks)
            ok = erzeugeLeer(p) && ok;
        if (!ok) {
            zeigeMeldung(QStringLiteral("Die Datendateien konnten in ") + QDir::toNativeSeparators(pfadDaten)
                             + QStringLiteral(" nicht angelegt werden."),
                         Knoepfe::OK, Symbol::Kritisch);
            return false;
        }
    }
    // The ini file is created empty whenever it is missing, also outside a new installation.
    if (!QFileInfo::exists(pfadIni) && !erzeugeLeer(pfadIni)) {
        zeigeMeldung(QStringLiteral("Die Datei ") + QDir::toNativeSeparators(pfadIni)
                         + QStringLiteral(" konnte nicht angelegt werden."),
                     Knoepfe::OK, Symbol::Kritisch);
        return false;
    }
    return true;
}

bool pruefeStart(const QString &verzeichnis)
{
    // Set before locking because instanzSperrPfad derives the lock path from it.
    programmVerzeichnis = QDir(verzeichnis).absolutePath();
    if (!keineVorherigeInstanz()) {
        // When locking failed for another reason, keineVorherigeInstanz has already shown its own
        // message.
        if (!instanzSperreGescheitert())
            zeigeMeldung(Meldung{QStringLiteral("Es ist schon eine Instanz dieses Programms geöffnet"),
                                 Knoepfe::OK, Symbol::Information, 1, titelAusVersion()});
        return false;
    }
    initialisiereVariablen(verzeichnis);
    bool journal = false, reste = false;
    // Order matters: access and file kinds are checked before the recovery steps run, and an
    // interrupted change is finished and leftover staged files are removed before pruefeDateien
    // decides about a new installation; a journal or leftovers found mean earlier data, so it may
    // not create files.
    if (!pruefeDatenSchreibbar() || !pruefeDateiarten() || !stelleSammelaenderungWiederHer(&journal)
        || !entferneZwischendateien(&reste) || !pruefeGrossKleinschreibung() || !pruefeAltlasten()
        || !pruefeDateien(!journal && !reste))
        return false;
    // The cleanups run only after every check has passed.
    bereinigeDatum();
    bereinigeBetrOA();
    return true;
}
