/*
 * Tests the program's start-up: the program-wide values, the substance tables, the data-file
 * check, the instance lock and the refusals when traces of earlier data, unwritable folders, links
 * or FIFOs are found. The Start fixture adds snapshot helpers (bestand, lege), a way to hold the
 * instance lock as a second instance would, and a reader for permission bits. The tests share
 * global state: initialisiereVariablen sets the global paths, and the message log in meldungstest
 * is cleared and read by the cases. Each successful pruefeStart keeps the instance lock, so
 * freigebenInstanz has to run before the next pruefeStart in the same process or that call is
 * refused as a second instance.
 */
#include "Testumgebung.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Umaske.h"
#include "Zeitgrenze.h"

#include "core/Meldung.h"
#include "core/Startpruefungen.h"
#include "core/Zeichen.h"
#include "core/moFelder.h"
#include "core/moMain.h"

// Fixture whose helpers work on the program directory given by verzeichnis() from Testumgebung.
class Start : public Testumgebung {
protected:
    // Every file and folder below the program directory (folders end in "/") with the
    // content of each file.
    QMap<QString, QByteArray> bestand() const
    {
        // QMap keeps its keys sorted, so two snapshots compare entry by entry and keys() comes out
        // alphabetical, which is why the expected key lists below are sorted.
        QMap<QString, QByteArray> b;
        const QDir dir(verzeichnis());
        // Hidden includes dot files and Subdirectories walks the whole tree, so any stray file
        // anywhere makes a snapshot differ.
        QDirIterator it(verzeichnis(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo fi(it.next());
            // A folder gets a trailing "/" and an empty value, so a folder named like a file (for
            // example "Daten/kernDat.txt/") can never match the empty file of the same name.
            b.insert(dir.relativeFilePath(fi.filePath()) + (fi.isDir() ? "/" : ""),
                     fi.isDir() ? QByteArray() : leseBytes(fi.filePath()));
        }
        return b;
    }
    // Builds a tree from a snapshot-style map: keys ending in "/" become folders through mkpath
    // and all other keys become files with the given bytes.
    void lege(const QMap<QString, QByteArray> &b)
    {
        for (auto it = b.cbegin(); it != b.cend(); ++it) {
            const QString pfad = QDir(verzeichnis()).filePath(it.key());
            if (it.key().endsWith('/'))
                QDir().mkpath(pfad);
            else
                schreibeBytes(pfad, it.value());
        }
    }
    // Holds the instance lock as another running instance does; -1 when it could not.
    static int halteSperre()
    {
        // O_CREAT lets the lock be taken even before any start has created the lock file.
        const int fd = ::open(QFile::encodeName(instanzSperrPfad()).constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
        // flock locks belong to the open file description, so this separate open conflicts even
        // with a lock held by the same process. LOCK_NB makes a held lock fail at once instead of
        // waiting, and that descriptor is then closed.
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }
    static mode_t modus(const QString &pfad)
    {
        // Zero-initialised so that a failed lstat yields mode 0. lstat reports a link itself
        // rather than its target, and the mask drops the file-type bits.
        struct stat st {};
        ::lstat(QFile::encodeName(pfad).constData(), &st);
        return st.st_mode & 07777;
    }
};

// Checks the global names, paths and default records that initialisiereVariablen sets.
TEST_F(Start, ProgrammweiteWerte)
{
    // Both globals start non-empty so the final checks show that initialisiereVariablen clears
    // them.
    aktKernDS = memoBetr = QStringLiteral("alt");
    initialisiereVariablen(verzeichnis());

    EXPECT_EQ(programmTitel, QStringLiteral("Pelnodra v1.0.22"));
    EXPECT_EQ(trenner, QChar(0x00B7));
    const QDir d(verzeichnis());
    // Each entry pairs a global path with its name relative to the program directory; the expected
    // value is that name made absolute.
    const struct { const QString &wert; const char *pfad; } pfade[] = {
        {pfadIni, "Pelnodra.ini"}, {pfadIniDummy, "PelnohdraDummy.ini"}, {pfadDaten, "Daten"},
        {pfadKernDat, "Daten/kernDat.txt"}, {pfadBetrDat, "Daten/betrDat.txt"},
        {pfadDiagDat, "Daten/diagDat.txt"}, {pfadKernDatBak, "Daten/kernDat.bak"},
        {pfadBetrDatBak, "Daten/betrDat.bak"}, {pfadDiagDatBak, "Daten/diagDat.bak"},
        {pfadDummyFile, "dummyFile.txt"}, {pfadImportDatenListe, "importDatenListe.txt"},
    };
    for (const auto &p : pfade)
        EXPECT_EQ(p.wert, d.absoluteFilePath(p.pfad));

    // The literal holds eleven separators: eight leading ones, one between the two texts and two
    // trailing ones.
    EXPECT_EQ(defaultKernDS, QString::fromUtf8("········keine Angaben·unbekannt··"));
    EXPECT_EQ(zaehleFelder(defaultKernDS), 12);
    // An empty diagnosis record is 246 separators and nothing else.
    EXPECT_EQ(leerDiagDS, QString(246, TRENNER));
    EXPECT_EQ(zaehleFelder(defaultBetrDS), 192);
    EXPECT_TRUE(defaultBetrDS.endsWith(TRENNER));
    EXPECT_EQ(anzFelderKern, 11);
    EXPECT_EQ(anzFelderBetr, 192);
    EXPECT_TRUE(aktKernDS.isEmpty());
    EXPECT_TRUE(memoBetr.isEmpty());
}

// Index 0 is empty in both tables, so the entries run from 1 to 29. The ICD code F63.0 appears
// exactly at indexes 24 to 28.
TEST_F(Start, Substanzlisten)
{
    EXPECT_EQ(substanzNamen[0], QString());
    EXPECT_EQ(substanzICD[0], QString());
    for (int i = 1; i < 30; ++i) {
        EXPECT_FALSE(substanzNamen[i].isEmpty()) << i;
        EXPECT_EQ(substanzICD[i] == QStringLiteral("F63.0"), i >= 24 && i <= 28) << i;
    }
    EXPECT_EQ(substanzNamen[1], QStringLiteral("Alkohol"));
    EXPECT_EQ(substanzNamen[19], QStringLiteral("Flüchtige Lösungsmittel"));
    EXPECT_EQ(substanzNamen[26], QStringLiteral("Path. Glücksspiel - Großes Spiel der Spielbank"));
    EXPECT_EQ(substanzNamen[29], QStringLiteral("Essstörungen"));
    EXPECT_EQ(substanzICD[23], QStringLiteral("F55.2"));
    EXPECT_EQ(substanzICD[29], QStringLiteral("F50"));
}

// pruefeDateien creates what a first start needs and never truncates or creates a file
// when data may exist.
TEST_F(Start, DateipruefungLegtNurAnWasGefahrlosIst)
{
    // A non-empty record line in single-byte encoding, where \xb7 is the separator · and the line
    // ends in CRLF.
    const QByteArray daten = "\xb7" "1\xb7\xb7M\xfcller\r\n";
    const QStringList sechs{"Daten/kernDat.txt", "Daten/betrDat.txt", "Daten/diagDat.txt",
                            "Daten/kernDat.bak", "Daten/betrDat.bak", "Daten/diagDat.bak"};
    // For each case the table gives the tree before the call, the expected return value, the files
    // that must appear empty afterwards, and the names a failure message must contain. In "Daten
    // ohne Datendateien" kernDat.bak already exists, so sechs.mid(0, 3) + sechs.mid(4) leaves out
    // index 3. In "nur Sicherungskopien mit Daten" only the non-empty backups kernDat.bak and
    // diagDat.bak must be named.
    const struct {
        const char *name;
        QMap<QString, QByteArray> vorher;
        bool ergebnis;
        QStringList neu;          // created empty
        QStringList inDerMeldung; // a critical message names these
    } faelle[] = {
        {"leeres Programmverzeichnis", {}, true, QStringList{"Daten/"} + sechs + QStringList{"Pelnodra.ini"}, {}},
        {"Daten ohne Datendateien", {{"Daten/", {}}, {"Daten/kernDat.bak", {}}}, true,
         sechs.mid(0, 3) + sechs.mid(4) + QStringList{"Pelnodra.ini"}, {}},
        {"nur die Konfiguration fehlt",
         {{"Daten/kernDat.txt", daten}, {"Daten/betrDat.txt", daten}, {"Daten/diagDat.txt", daten},
          {"Daten/kernDat.bak", daten}},
         true, {"Pelnodra.ini"}, {}},
        {"alles vorhanden",
         {{"Daten/kernDat.txt", daten}, {"Daten/betrDat.txt", {}}, {"Daten/diagDat.txt", {}}, {"Pelnodra.ini", "[x]\r\n"}},
         true, {}, {}},
        {"eine Datendatei fehlt", {{"Daten/kernDat.txt", daten}, {"Daten/betrDat.txt", daten}}, false, {},
         {"diagDat.txt"}},
        {"zwei Datendateien fehlen", {{"Daten/kernDat.txt", daten}, {"Pelnodra.ini", "[x]\r\n"}}, false, {},
         {"betrDat.txt", "diagDat.txt"}},
        {"Datendatei nicht lesbar",
         {{"Daten/kernDat.txt/", {}}, {"Daten/betrDat.txt", daten}, {"Daten/diagDat.txt", daten}}, false, {},
         {"kernDat.txt"}},
        {"nur Sicherungskopien mit Daten",
         {{"Daten/kernDat.bak", daten}, {"Daten/betrDat.bak", {}}, {"Daten/diagDat.bak", daten}}, false, {},
         {"kernDat.bak", "diagDat.bak"}},
    };
    // Every case starts from an emptied directory and an empty message log.
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.name);
        QDir(verzeichnis()).removeRecursively();
        QDir().mkpath(verzeichnis());
        meldungstest::leere();
        lege(f.vorher);
        // The expected tree is the tree before the call plus the new empty files. Comparing whole
        // snapshots proves that no existing file changed or was truncated and that nothing else
        // was created.
        auto erwartet = bestand();
        for (const QString &n : f.neu)
            erwartet.insert(n, {});

        EXPECT_EQ(pruefeDateien(), f.ergebnis);

        EXPECT_EQ(bestand(), erwartet);
        if (f.ergebnis) {
            EXPECT_TRUE(meldungstest::gezeigt().isEmpty());
        } else {
            // ASSERT stops the case before [0] is read when the message count is wrong.
            ASSERT_EQ(meldungstest::gezeigt().size(), 1);
            const Meldung &m = meldungstest::gezeigt()[0];
            EXPECT_EQ(m.symbol, Symbol::Kritisch);
            for (const QString &datei : f.inDerMeldung)
                EXPECT_TRUE(m.text.contains(datei)) << m.text.toStdString();
        }
    }
}

// A first start in an empty directory creates the full set of files. A second start with
// old-format data then runs both repairs.
TEST_F(Start, ErsterStartUndStartMitAltdaten)
{
    EXPECT_TRUE(pruefeStart(verzeichnis()));
    EXPECT_EQ(bestand().keys(), (QStringList{"Daten/", "Daten/betrDat.bak", "Daten/betrDat.txt", "Daten/diagDat.bak",
                                             "Daten/diagDat.txt", "Daten/kernDat.bak", "Daten/kernDat.txt",
                                             "Pelnodra.ini"}));
    EXPECT_TRUE(meldungstest::gezeigt().isEmpty());
    // Releases the lock taken by the first start so the second pruefeStart is not refused as a
    // second instance.
    freigebenInstanz();

    // The start runs both repairs.
    for (const char *datei : {"kernDat.txt", "betrDat.txt"})
        schreibeBytes(QDir(pfadDaten).filePath(datei), leseBytes(testdatei(QStringLiteral("altdaten/") + datei)));
    EXPECT_TRUE(pruefeStart(verzeichnis()));
    // The repaired files must equal the expected files byte for byte.
    EXPECT_EQ(leseBytes(pfadKernDat), leseBytes(testdatei("altdaten/kernDat.erwartet.txt")));
    EXPECT_EQ(leseBytes(pfadBetrDat), leseBytes(testdatei("altdaten/betrDat.erwartet.txt")));
}

TEST_F(Start, ZweiterStartAendertNichts)
{
    legeDatenAn({QStringLiteral("·1·o·Name·····keine Angaben·3.4.05·")});
    // Takes the lock through a descriptor of its own, standing in for an instance that is already
    // running.
    const int laufendesProgramm = halteSperre();
    ASSERT_GE(laufendesProgramm, 0);
    const auto vorher = bestand();

    // Both checks must refuse while the lock is held, and the snapshot comparison shows that the
    // refused start touched nothing.
    EXPECT_FALSE(keineVorherigeInstanz());
    EXPECT_FALSE(pruefeStart(verzeichnis()));

    EXPECT_EQ(bestand(), vorher);
    ASSERT_EQ(meldungstest::gezeigt().size(), 1);
    const Meldung &m = meldungstest::gezeigt()[0];
    EXPECT_EQ(m.text, QStringLiteral("Es ist schon eine Instanz dieses Programms geöffnet"));
    EXPECT_EQ(m.knoepfe, Knoepfe::OK);
    EXPECT_EQ(m.symbol, Symbol::Information);
    EXPECT_EQ(m.titel, QStringLiteral("Pelnodra v1.0.22"));

    // Once the other instance has ended, this one starts and holds the lock itself.
    ::close(laufendesProgramm);
    // After the other holder's descriptor is closed this call succeeds and keeps the lock, so the
    // non-blocking attempt in halteSperre now fails and returns -1.
    EXPECT_TRUE(keineVorherigeInstanz());
    EXPECT_EQ(halteSperre(), -1);
}

// Whatever a killed start left in the lock file, it keeps no later start out: the lock is the
// system's, and it ends with the process that held it however that process ended.
TEST_F(Start, KeineSperreUeberlebtIhrenProzess)
{
    // Lock files left empty, holding digits, holding binary bytes or holding several lines all
    // allow a start. Each pass releases the lock again for the next one.
    for (const QByteArray &rest : {QByteArray(), QByteArray("12"), QByteArray("\0\0\xff", 3), QByteArray("1\nhost\nPelnodra\n")}) {
        SCOPED_TRACE(rest.toHex().toStdString());
        schreibeBytes(instanzSperrPfad(), rest);
        EXPECT_TRUE(keineVorherigeInstanz());
        EXPECT_TRUE(meldungstest::gezeigt().isEmpty());
        freigebenInstanz();
    }

    // Another process takes the lock and is killed while it holds it.
    int rohr[2];
    // The pipe lets the parent wait until the child really holds the lock before testing against
    // it.
    ASSERT_EQ(::pipe(rohr), 0);
    const pid_t kind = ::fork();
    ASSERT_GE(kind, 0);
    if (kind == 0) {
        ::alarm(30); // ends by itself should the test stop before it kills it
        // The child reports '1' or '0' depending on whether it got the lock, then sleeps in pause
        // until a signal ends it.
        const char bereit = halteSperre() >= 0 ? '1' : '0';
        [[maybe_unused]] const auto n = ::write(rohr[1], &bereit, 1);
        ::pause();
        _exit(0);
    }
    char bereit = 0;
    // read blocks until the child has written its one byte.
    ASSERT_EQ(::read(rohr[0], &bereit, 1), 1);
    ::close(rohr[0]);
    ::close(rohr[1]);
    EXPECT_EQ(bereit, '1');
    EXPECT_FALSE(keineVorherigeInstanz());
    // A lock refused because another process holds it must not count as a failed lock.
    EXPECT_FALSE(instanzSperreGescheitert());
    ::kill(kind, SIGKILL);
    ::waitpid(kind, nullptr, 0);
    // waitpid has already reaped the killed child, so its lock is gone and this start gets in.
    EXPECT_TRUE(keineVorherigeInstanz());
}

TEST_F(Start, JedesProgrammverzeichnisHatSeineSperre)
{
    // The lock path depends on the program directory. The form with "/./" appended must give the
    // same path as the plain directory.
    const QString eigene = instanzSperrPfad();
    QTemporaryDir anderes;
    initialisiereVariablen(anderes.path());
    EXPECT_NE(instanzSperrPfad(), eigene);
    initialisiereVariablen(verzeichnis() + QStringLiteral("/./"));
    EXPECT_EQ(instanzSperrPfad(), eigene);
}

// Whatever start-up finds that could be earlier data stops it before anything is created,
// with one critical message naming the file.
TEST_F(Start, SpurenFrueherDatenHaltenDenStartAn)
{
    // The same single-byte record line as in the file-check test.
    const QByteArray daten = "\xb7" "1\xb7\xb7M\xfcller\r\n";
    const struct {
        const char *name;
        QMap<QString, QByteArray> vorher;
        QStringList inDerMeldung;
    } faelle[] = {
        {"Namen aus Windows in anderer Schreibung",
         {{"Daten/KERNDAT.TXT", daten}, {"Daten/BetrDat.txt", daten}, {"Daten/diagDat.txt", {}}},
         {"KERNDAT.TXT", "BetrDat.txt"}},
        {"andere Schreibung neben der richtigen",
         {{"Daten/kernDat.txt", {}}, {"Daten/betrDat.txt", {}}, {"Daten/diagDat.txt", {}}, {"Daten/kerndat.bak", daten}},
         {"kerndat.bak"}},
        {"Zwischendatei der Windows-Version", {{"dummyFile.txt", daten}}, {"dummyFile.txt"}},
        {"Reparaturdatei der Windows-Version",
         {{"Daten/kernDat.txt", daten}, {"Daten/betrDat.txt", {}}, {"Daten/diagDat.txt", {}}, {"Varneldummy.txt", daten}},
         {"Varneldummy.txt"}},
        // A staged file was found, so missing data files are no new installation.
        {"übrige Zwischendatei und fehlende Datendateien", {{"Daten/kernDat.txt.pelnodra-neu", daten}},
         {"kernDat.txt", "betrDat.txt", "diagDat.txt"}},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.name);
        QDir(verzeichnis()).removeRecursively();
        QDir().mkpath(verzeichnis());
        meldungstest::leere();
        lege(f.vorher);
        auto erwartet = bestand();
        // A leftover staged file is removed by the start; every other entry must stay exactly as
        // it was.
        erwartet.remove("Daten/kernDat.txt.pelnodra-neu"); // our own leftover goes

        // pruefeStart must refuse here, and freigebenInstanz releases the lock so the next case
        // can start.
        EXPECT_FALSE(pruefeStart(verzeichnis()));
        freigebenInstanz();

        EXPECT_EQ(bestand(), erwartet);
        ASSERT_EQ(meldungstest::gezeigt().size(), 1);
        const Meldung &m = meldungstest::gezeigt()[0];
        EXPECT_EQ(m.symbol, Symbol::Kritisch);
        for (const QString &datei : f.inDerMeldung)
            EXPECT_TRUE(m.text.contains(datei)) << m.text.toStdString();
    }
}

// A first start stopped after one or two files: nothing holds data, so it is still a new
// installation.
TEST_F(Start, UnterbrochenerErsterStartWirdVollendet)
{
    lege({{"Daten/kernDat.txt", {}}, {"Daten/betrDat.txt", {}}});
    EXPECT_TRUE(pruefeStart(verzeichnis()));
    EXPECT_TRUE(meldungstest::gezeigt().isEmpty());
    EXPECT_EQ(bestand().keys(), (QStringList{"Daten/", "Daten/betrDat.bak", "Daten/betrDat.txt", "Daten/diagDat.bak",
                                             "Daten/diagDat.txt", "Daten/kernDat.bak", "Daten/kernDat.txt",
                                             "Pelnodra.ini"}));
}

// The journal is completed before the file check and the repairs see the files.
TEST_F(Start, UnterbrochenesAnhaengenWirdBeimStartAbgeschlossen)
{
    // Builds a journal that appends one record to kernDat.txt at offset alt.size(). The text has a
    // header line and an "anhaengen" line with the old size and the Base64 record, and ends with
    // "ende" followed by the SHA-1 hex of all the text before it.
    legeDatenAn({QStringLiteral("·1··Name·····keine Angaben·03.04.2005·")});
    const QByteArray alt = leseBytes(pfadKernDat);
    const QByteArray zeile = "\xb7" "2\xb7\xb7Neu\xb7\xb7\xb7\xb7\xb7keine Angaben\xb7" "05.06.1990\xb7\r\n";
    const QByteArray text = "Pelnodra-Journal 1\nanhaengen kernDat.txt " + QByteArray::number(alt.size()) + " "
                            + zeile.toBase64() + "\n";
    schreibeBytes(QDir(pfadDaten).filePath("journal.pelnodra"),
                  text + "ende " + QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex() + "\n");
    schreibeBytes(pfadKernDat, alt + zeile.left(7)); // torn by the crash
    // A half-written staged file for betrDat.txt, which the start must remove.
    schreibeBytes(QDir(pfadDaten).filePath("betrDat.txt.pelnodra-neu"), "halb");

    // The start must finish the append so kernDat.txt ends in the whole record, replacing the
    // seven torn bytes. It must show one information message naming the file, and leave only the
    // six data and backup files, with no journal and no staged file.
    EXPECT_TRUE(pruefeStart(verzeichnis()));

    EXPECT_EQ(leseBytes(pfadKernDat), alt + zeile);
    ASSERT_EQ(meldungstest::gezeigt().size(), 1);
    EXPECT_EQ(meldungstest::gezeigt()[0].symbol, Symbol::Information);
    EXPECT_TRUE(meldungstest::gezeigt()[0].text.contains("kernDat.txt"));
    EXPECT_EQ(QDir(pfadDaten).entryList(QDir::Files),
              (QStringList{"betrDat.bak", "betrDat.txt", "diagDat.bak", "diagDat.txt", "kernDat.bak", "kernDat.txt"}));
}

// A Daten that cannot be written stops the start before any change; run as an ordinary user
// in a child process, since root may write anywhere.
TEST_F(Start, NichtBeschreibbareDatenHaltenDenStartAn)
{
    // Modes per case: a folder of 0555, a file of 0444, and a folder of 0333 that is writable and
    // searchable but not readable.
    const struct {
        const char *name;
        QFileDevice::Permissions daten;
        QFileDevice::Permissions datei;
        const char *inDerMeldung;
    } faelle[] = {
        {"Ordner schreibgeschützt", QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther | QFileDevice::ExeOther,
         QFileDevice::Permissions(0666), "kann nicht geschrieben werden"},
        {"Datei schreibgeschützt", QFileDevice::Permissions(0777), QFileDevice::ReadOwner | QFileDevice::ReadOther,
         "betrDat.txt"},
        {"Ordner nicht lesbar", QFileDevice::WriteOwner | QFileDevice::WriteOther | QFileDevice::ExeOwner | QFileDevice::ExeOther,
         QFileDevice::Permissions(0666), "kann nicht gelesen werden"},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.name);
        legeDatenAn();
        // Resets the modes from the previous case before this case's restrictions are applied.
        QFile(verzeichnis()).setPermissions(QFileDevice::Permissions(0777));
        for (const QString &p : QDir(pfadDaten).entryList(QDir::Files))
            QFile(QDir(pfadDaten).filePath(p)).setPermissions(QFileDevice::Permissions(0666));
        QFile(pfadBetrDat).setPermissions(f.datei);
        QFile(pfadDaten).setPermissions(f.daten);
        const pid_t kind = fork();
        ASSERT_GE(kind, 0);
        if (kind == 0) {
            // As root the child switches to uid and gid 65534, since root passes the permission
            // checks anyway; it exits with 3 if that switch fails.
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                _exit(3);
            meldungstest::leere();
            // The child exits with 0 only when the check fails with exactly one message containing
            // the expected text.
            const bool ok = !pruefeDatenSchreibbar() && meldungstest::gezeigt().size() == 1
                            && meldungstest::gezeigt()[0].text.contains(QString::fromUtf8(f.inDerMeldung));
            _exit(ok ? 0 : 1);
        }
        int status = 0;
        waitpid(kind, &status, 0);
        // Write access to Daten is restored before the assertions so cleanup and the next case are
        // not blocked.
        QFile(pfadDaten).setPermissions(QFileDevice::Permissions(0777));
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    meldungstest::leere();
    // With the modes restored, the same check must pass.
    EXPECT_TRUE(pruefeDatenSchreibbar());
}

// Health data are private: a first start creates Daten and every file 0700/0600, whatever
// the umask.
TEST_F(Start, ErsterStartLegtPrivateDateienAn)
{
    // Three umasks. Under 0277 a file created as 0600 would end up 0400, and under 0 a default
    // creation mode would stay wide open, so the expected modes hold only if the start sets them
    // itself.
    for (const mode_t maske : {mode_t(022), mode_t(0), mode_t(0277)}) {
        SCOPED_TRACE(maske);
        QDir(verzeichnis()).removeRecursively();
        QDir().mkpath(verzeichnis());
        {
            // The surrounding block limits u to the pruefeStart call.
            const Umaske u(maske);
            ASSERT_TRUE(pruefeStart(verzeichnis()));
        }
        freigebenInstanz();
        EXPECT_EQ(modus(pfadDaten), 0700u);
        for (const QString *p : {&pfadKernDat, &pfadBetrDat, &pfadDiagDat, &pfadKernDatBak, &pfadBetrDatBak,
                                 &pfadDiagDatBak, &pfadIni})
            EXPECT_EQ(modus(*p), 0600u) << p->toStdString();
    }
}

// A link or a special file (a FIFO) under the name of a data, backup, staged or journal file
// stops the start before anything reads through it, with a message naming it; nothing
// changes, nothing outside Daten is touched, and no FIFO blocks the start.
TEST_F(Start, VerknuepfungenUndSonderdateienHaltenDenStartAn)
{
    const Zeitgrenze grenze(60);
    const QString draussen = verzeichnis() + QStringLiteral("/draussen.txt");
    const QByteArray fremd = "\xb7" "9\xb7\xb7" "Fremd\r\n";
    // Each helper returns a deferred action that places a symlink to draussen, which lies outside
    // Daten, or a FIFO under the given name. [=] copies the name and the path into the action,
    // which runs later in the loop.
    const auto verknuepfe = [&](const char *name) {
        return [=] { ASSERT_TRUE(QFile::link(draussen, QDir(pfadDaten).filePath(QLatin1String(name)))); };
    };
    const auto fifo = [&](const char *name) {
        return [=] {
            ASSERT_EQ(::mkfifo(QFile::encodeName(QDir(pfadDaten).filePath(QLatin1String(name))).constData(), 0600), 0);
        };
    };
    const struct {
        const char *name;
        std::function<void()> lege;
    } faelle[] = {
        {"kernDat.txt", verknuepfe("kernDat.txt")},
        {"betrDat.txt", fifo("betrDat.txt")},
        {"journal.pelnodra", fifo("journal.pelnodra")},
        {"journal.pelnodra", verknuepfe("journal.pelnodra")},
        {"diagDat.bak", verknuepfe("diagDat.bak")},
        {"kernDat.txt.pelnodra-neu", verknuepfe("kernDat.txt.pelnodra-neu")},
    };
    // For each case the whole tree is rebuilt with one record, the real file is replaced by the
    // link or FIFO, and the outside file is reset before the snapshot is taken.
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.name);
        QDir(verzeichnis()).removeRecursively();
        legeDatenAn({QStringLiteral("·1··Name·····keine Angaben·03.04.05·")});
        QFile::remove(QDir(pfadDaten).filePath(QLatin1String(f.name)));
        schreibeBytes(draussen, fremd);
        f.lege();
        const auto vorher = bestand();
        meldungstest::leere();

        EXPECT_FALSE(pruefeStart(verzeichnis()));
        freigebenInstanz();

        EXPECT_EQ(bestand(), vorher);
        // The outside file keeps its bytes, which shows that nothing was written through the link.
        EXPECT_EQ(leseBytes(draussen), fremd);
        ASSERT_EQ(meldungstest::gezeigt().size(), 1);
        const Meldung &m = meldungstest::gezeigt()[0];
        EXPECT_EQ(m.symbol, Symbol::Kritisch);
        // The message must contain the full native path followed by "\r", so the name matches
        // whole and is not just a prefix of a longer path.
        EXPECT_TRUE(m.text.contains(QDir::toNativeSeparators(QDir(pfadDaten).filePath(QLatin1String(f.name))) + "\r"))
            << m.text.toStdString();
    }
}
