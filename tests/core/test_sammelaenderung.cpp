/*
 * Tests Sammelaenderung, a change to several data files that is staged by haengeAn, ersetze and
 * kopiere and applied by uebernimm. The commit puts a checksummed journal beside the data, then
 * renames staged files into place. A start, stelleSammelaenderungWiederHer followed by
 * entferneZwischendateien, completes a change whose journal exists and clears staged leftovers.
 * Test hooks can stop a commit after a chosen step, fail a directory flush, cap file size or
 * threads, or set the umask. Each test compares a snapshot of Daten with the old or the new state,
 * and hand-written journals check that recovery refuses anything that does not fit.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <sys/stat.h>

#include "Dateigrenze.h"
#include "Fadengrenze.h"
#include "Testumgebung.h"
#include "Umaske.h"
#include "core/Datensatzspeicher.h"
#include "core/Meldung.h"
#include "core/Sammelaenderung.h"
#include "core/moBereinigeBetrOA.h"
#include "core/moBereinigeDatum.h"
#include "core/moMain.h"

namespace {
using Stand = QMap<QString, QByteArray>; // every file in Daten with its content

// The new client file differs only in client 2's status, "a" becoming "o".
const QByteArray KERN_ALT = "\xb7" "1\xb7o\xb7M\xfcller\r\n\xb7" "2\xb7" "a\xb7Schmidt\r\n";
const QByteArray KERN_NEU = "\xb7" "1\xb7o\xb7M\xfcller\r\n\xb7" "2\xb7o\xb7Schmidt\r\n";
// The episode file's last line has no line end, so BETR_NEU shows the append supplying CR LF
// before the new line.
const QByteArray BETR_ALT = "1\xb7" "1\xb7" "01.02.2020\xb7" "offen\r\n2\xb7" "1\xb7" "1.1.2020\xb7" "2.2.2020";
const QByteArray BETR_NEU = BETR_ALT + "\r\n2\xb7" "2\xb7" "03.04.2024\xb7offen\r\n";
const QByteArray DIAG_ALT = "1\xb7" "1\xb7\xb7\r\n";
// DIAG_NEU is DIAG_ALT with one line appended.
const QByteArray DIAG_NEU = DIAG_ALT + "2\xb7" "2\xb7\xb7\r\n";
} // namespace

class SammelaenderungTest : public Testumgebung {
protected:
    void SetUp() override
    {
        Testumgebung::SetUp();
        // Makes sure Daten exists before a test writes into it.
        QDir().mkpath(pfadDaten);
    }
    void TearDown() override
    {
        // Disarms the stop hook even when an assertion ended the test early, so no later test is
        // stopped by accident.
        sammelaenderungtest::brichAbBei(0);
        Testumgebung::TearDown();
    }
    // Replaces the whole content of Daten with the given files. System entries are listed as well,
    // so FIFOs and dangling links from an earlier case are removed too.
    void lege(const Stand &s)
    {
        QDir daten(pfadDaten);
        for (const QString &n : daten.entryList(QDir::Files | QDir::Hidden | QDir::System))
            daten.remove(n);
        for (auto it = s.cbegin(); it != s.cend(); ++it)
            schreibeBytes(daten.filePath(it.key()), it.value());
    }
    // Snapshot of the regular and hidden files, keyed by name, for comparing the whole directory
    // at once.
    Stand stand() const
    {
        Stand s;
        const QDir daten(pfadDaten);
        for (const QString &n : daten.entryList(QDir::Files | QDir::Hidden))
            s.insert(n, leseBytes(daten.filePath(n)));
        return s;
    }
    // What a start does first: complete or discard the journal, then remove leftovers.
    static bool starte()
    {
        // Leftovers are removed only after the journal could be completed or discarded.
        return stelleSammelaenderungWiederHer() && entferneZwischendateien();
    }
    static void schreibeJournal(const QByteArray &eintraege)
    {
        // Journal format: a header line, the entries, then an "ende" line with the SHA-1 hex of
        // everything before it.
        const QByteArray text = "Pelnodra-Journal 1\n" + eintraege;
        schreibeBytes(QDir(pfadDaten).filePath("journal.pelnodra"),
                      text + "ende " + QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex() + "\n");
    }
};

// A crash after any step of a commit, and the next start, leave the files exactly in the
// old or the new state; a half-written append is gone.
TEST_F(SammelaenderungTest, AbsturzNachJedemSchrittGibtAltenOderNeuenStand)
{
    // The .bak files give the Verwerfen case something to copy back; diagDat.bak is empty.
    const Stand alt{{"kernDat.txt", KERN_ALT}, {"betrDat.txt", BETR_ALT}, {"diagDat.txt", DIAG_ALT},
                    {"kernDat.bak", "k\r\n"}, {"betrDat.bak", "b\r\n"}, {"diagDat.bak", ""}};
    struct Fall {
        const char *name;
        std::function<void(Sammelaenderung &)> aendere;
        Stand neu;
    };
    // Expected final states: all three files changed, the data files replaced by their backups, or
    // only the append.
    Stand neueBetreuung = alt;
    neueBetreuung["kernDat.txt"] = KERN_NEU;
    neueBetreuung["betrDat.txt"] = BETR_NEU;
    neueBetreuung["diagDat.txt"] = DIAG_NEU;
    Stand zurueck = alt;
    zurueck["kernDat.txt"] = "k\r\n";
    zurueck["betrDat.txt"] = "b\r\n";
    zurueck["diagDat.txt"] = "";
    Stand anhang = alt;
    anhang["betrDat.txt"] = BETR_NEU;
    const Fall faelle[] = {
        {"neue Betreuung",
         [](Sammelaenderung &s) {
             s.haengeAn(pfadBetrDat, QStringLiteral("2·2·03.04.2024·offen"));
             s.haengeAn(pfadDiagDat, QStringLiteral("2·2··"));
             // The callback returns nullopt to keep a line and a list to replace it. Here client
             // 2's line becomes "·2·o·Schmidt" and client 1's line stays.
             s.ersetze(pfadKernDat, [](const QString &z) -> std::optional<QStringList> {
                 if (!z.startsWith(QStringLiteral("·2·")))
                     return std::nullopt;
                 return QStringList{QStringLiteral("·2·o·Schmidt")};
             });
         },
         neueBetreuung},
        {"Verwerfen",
         [](Sammelaenderung &s) {
             s.kopiere(pfadKernDatBak, pfadKernDat);
             s.kopiere(pfadBetrDatBak, pfadBetrDat);
             s.kopiere(pfadDiagDatBak, pfadDiagDat);
         },
         zurueck},
        {"ein Anhang", [](Sammelaenderung &s) { s.haengeAn(pfadBetrDat, QStringLiteral("2·2·03.04.2024·offen")); },
         anhang},
    };
    // Without a thread to spare the staged files are hashed on the caller's: the journal must
    // name the same checksums, or the start could not complete the change.
    for (const bool mitFaeden : {true, false})
    for (const Fall &f : faelle) {
        // Without threads a Fadengrenze is held for the whole case and released when the iteration
        // ends.
        std::optional<Fadengrenze> keinFaden;
        if (!mitFaeden)
            keinFaden.emplace();
        // Holds the last step after which a commit was stopped.
        int schritte = 0;
        // Each pass stops the commit one step later, until a commit runs through without reaching
        // its stop.
        for (int schritt = 1;; ++schritt) {
            SCOPED_TRACE(std::string(f.name) + (mitFaeden ? "" : ", ohne Faden") + ", Absturz nach Schritt "
                         + std::to_string(schritt));
            lege(alt);
            meldungstest::leere();
            // The Sammelaenderung's scope ends before any file is inspected, so its destructor has
            // run.
            sammelaenderungtest::brichAbBei(schritt);
            {
                Sammelaenderung s;
                f.aendere(s);
                s.uebernimm();
            }
            // Whether this pass was stopped decides both the expected state and whether the loop
            // goes on.
            const bool abgebrochen = sammelaenderungtest::abgebrochen();
            sammelaenderungtest::brichAbBei(0);
            // Whether a journal is left decides whether the start must show a message.
            const bool journal = QFile::exists(QDir(pfadDaten).filePath("journal.pelnodra"));
            // Only a stop after step 1 may leave the old state. A later stop, or a commit that ran
            // through, must give the new state.
            ASSERT_TRUE(starte());
            // The change exists from the moment its journal is in place; completing it is told.
            EXPECT_EQ(stand(), schritt == 1 && abgebrochen ? alt : f.neu);
            // A start that finds a journal says so once, as information; with no journal nothing
            // is shown.
            ASSERT_EQ(meldungstest::gezeigt().size(), journal ? 1 : 0);
            if (journal) {
                EXPECT_EQ(meldungstest::gezeigt()[0].symbol, Symbol::Information);
            }
            if (!abgebrochen)
                break;
            schritte = schritt;
            // The loop is capped at 20 steps, so a hook that never lets the commit finish fails
            // instead of running on.
            ASSERT_LT(schritt, 20);
        }
        // Each case must offer at least four points to stop at.
        EXPECT_GE(schritte, 4) << f.name;
    }
}

// A commit stopped midway within a running session leaves its journal for the next start.
// Until then every write of a data file is refused, so that none overtakes it: the start
// then completes exactly the stopped change.
TEST_F(SammelaenderungTest, OffenesJournalSperrtJedesSchreibenDerDatendateien)
{
    // Each write below would change its file: a short year, a wrong status, keys that exist.
    const QByteArray kern = "\xb7" "1\xb7" "a\xb7M\xfcller\xb7\xb7\xb7\xb7\xb7\xb7" "1.2.85\xb7\r\n"
                            "\xb7" "2\xb7\xb7Schmidt\xb7\xb7\xb7\xb7\xb7\xb7unbekannt\xb7\r\n";
    const QByteArray betr = "1\xb7" "1\xb7" "01.02.2020\xb7offen\r\n";
    const QByteArray diag = "1\xb7" "1\xb7\xb7\r\n";
    const Stand alt{{"kernDat.txt", kern}, {"betrDat.txt", betr}, {"diagDat.txt", diag},
                    {"kernDat.bak", ""}, {"betrDat.bak", ""}, {"diagDat.bak", ""}};
    lege(alt);
    // Stopped after its first rename: betrDat.txt is new, diagDat.txt not yet.
    sammelaenderungtest::brichAbBei(3);
    {
        Sammelaenderung s;
        // The single line of betrDat is replaced by one new line, and diagDat becomes empty.
        s.ersetze(pfadBetrDat, [](const QString &) { return std::optional<QStringList>(QStringList{"1·1·01.01.2021·offen"}); });
        s.ersetze(pfadDiagDat, [](const QString &) { return std::optional<QStringList>(QStringList{}); });
        s.uebernimm();
    }
    // The stop must have happened, or the cases below would test nothing.
    ASSERT_TRUE(sammelaenderungtest::abgebrochen());
    sammelaenderungtest::brichAbBei(0);
    // The interrupted state, journal included, against which each refused write is compared.
    const Stand unterbrochen = stand();
    ASSERT_NE(unterbrochen["betrDat.txt"], betr);

    struct Fall {
        const char *name;
        std::function<void()> schreibe;
        // Refers to one of the global path strings, which dateiFehlerText is later given.
        const QString &pfad;
    };
    // Write functions for each data file, both repairs included. bereinigeBetrOA would write the
    // client file, so its refusal names pfadKernDat.
    const Fall faelle[] = {
        {"ersetzeKernDS", [] { ersetzeKernDS(2, QStringLiteral("·2··Neu")); }, pfadKernDat},
        {"loescheKernDS", [] { loescheKernDS(2); }, pfadKernDat},
        {"setzeKernStatus", [] { setzeKernStatus(2, QStringLiteral("o")); }, pfadKernDat},
        {"fuegeKernDSHinzu", [] { fuegeKernDSHinzu(QStringLiteral("·3")); }, pfadKernDat},
        {"ersetzeBetrDS", [] { ersetzeBetrDS(1, 1, QStringLiteral("1·1·x")); }, pfadBetrDat},
        {"loescheBetrDS", [] { loescheBetrDS(1, 1); }, pfadBetrDat},
        {"ersetzeDiagDS", [] { ersetzeDiagDS(1, 1, QStringLiteral("1·1·d")); }, pfadDiagDat},
        {"loescheDiagDS", [] { loescheDiagDS(1, 1); }, pfadDiagDat},
        {"loescheKlientenUndBetreuungen", [] { loescheKlientenUndBetreuungen(2, {}); }, pfadKernDat},
        {"bereinigeDatum", [] { bereinigeDatum(); }, pfadKernDat},
        {"bereinigeBetrOA", [] { bereinigeBetrOA(); }, pfadKernDat},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        meldungstest::leere();
        f.schreibe();
        // Not a byte in Daten may change, journal included.
        EXPECT_EQ(stand(), unterbrochen);
        ASSERT_EQ(meldungstest::gezeigt().size(), 1);
        // One critical message per refused write, with the text made for an open change on that
        // file.
        EXPECT_EQ(meldungstest::gezeigt()[0].text, dateiFehlerText(Dateiergebnis::AenderungOffen, f.pfad));
        EXPECT_EQ(meldungstest::gezeigt()[0].symbol, Symbol::Kritisch);
    }
    EXPECT_TRUE(dateiFehlerText(Dateiergebnis::AenderungOffen, pfadKernDat)
                    .contains(QDir::toNativeSeparators(pfadKernDat)));

    // The start completes only the stopped change: betrDat gets its new line and diagDat is
    // emptied. Client 1 keeps its short year and status, as no refused write appears.
    ASSERT_TRUE(starte());
    Stand neu = alt;
    neu["betrDat.txt"] = "1\xb7" "1\xb7" "01.01.2021\xb7offen\r\n";
    neu["diagDat.txt"] = "";
    EXPECT_EQ(stand(), neu);
}

TEST_F(SammelaenderungTest, FehlgeschlageneAenderungLaesstAlleDateienStehen)
{
    // The 5000-byte line makes the episode file 5002 bytes.
    const QByteArray gross(5000, 'x');
    const Stand alt{{"kernDat.txt", KERN_ALT}, {"betrDat.txt", gross + "\r\n"}, {"diagDat.txt", DIAG_ALT}};
    lege(alt);
    {
        // Room for the journal and the staged client file, not for the appended line.
        Dateigrenze grenze(5100);
        Sammelaenderung s;
        s.ersetze(pfadKernDat, [](const QString &) { return std::optional<QStringList>(QStringList{"neu"}); });
        s.haengeAn(pfadDiagDat, QStringLiteral("2·2··"));
        // The 200-character line would push the 5002-byte episode file past the 5100-byte limit.
        s.haengeAn(pfadBetrDat, QString(200, QLatin1Char('y')));
        EXPECT_FALSE(s.uebernimm());
    }
    // All three files are as before, and no journal or staged file remains.
    EXPECT_EQ(stand(), alt);
    ASSERT_EQ(meldungstest::gezeigt().size(), 1);
    // The message names the file that could not grow and says it is unchanged.
    EXPECT_EQ(meldungstest::gezeigt()[0].text, "Die Datei " + QDir::toNativeSeparators(pfadBetrDat)
                                                   + " konnte nicht geschrieben werden. Eine Datei würde größer, "
                                                     "als das System zulässt. Sie ist unverändert.");

    // A line that cannot be stored stops the whole change before anything is written.
    meldungstest::leere();
    Sammelaenderung s;
    s.haengeAn(pfadDiagDat, QStringLiteral("2·2··"));
    // A line with a newline inside cannot be stored.
    s.haengeAn(pfadBetrDat, QStringLiteral("a\nb"));
    EXPECT_FALSE(s.uebernimm());
    EXPECT_EQ(stand(), alt);
    // The line-break error for that file is the only message, and the valid append to diagDat is
    // not written either.
    EXPECT_EQ(meldungstest::texte(), QStringList{dateiFehlerText(Dateiergebnis::Zeilenumbruch, pfadBetrDat)});
}

// The disk reports an error when Daten is flushed: before the journal is in place nothing
// has changed; after a rename the change is in place and the journal stays, so that the next
// start makes sure of it, and the message says so, not that the file is unchanged.
TEST_F(SammelaenderungTest, FehlerBeimSichernDesOrdners)
{
    const Stand alt{{"kernDat.txt", KERN_ALT}, {"betrDat.txt", BETR_ALT}, {"diagDat.txt", DIAG_ALT}};
    Stand neu = alt;
    // The callback runs for each of the two client lines and turns each into "neu", hence two
    // lines.
    neu["kernDat.txt"] = "neu\r\nneu\r\n";
    neu["betrDat.txt"] = BETR_NEU;
    neu["diagDat.txt"] = "";
    // The cause text both messages must contain for the injected EIO.
    const QString ursache = QStringLiteral(" Beim Zugriff auf den Datenträger trat ein Ein-/Ausgabefehler auf.");
    const QString kern = QDir::toNativeSeparators(pfadKernDat);
    struct Fall {
        const char *name;
        int uebergehen; // flushes that work first: the journal's is the first
        QString meldung;
        Stand danach;
    };
    // A flush failing on the journal leaves everything old. A flush failing after the first rename
    // leaves the new state, and the message promises to finish it at the next start.
    const Fall faelle[] = {
        {"Journal", 0, "Die Datei " + kern + " konnte nicht geschrieben werden." + ursache + " Sie ist unverändert.",
         alt},
        {"nach der ersten Umbenennung", 1,
         "Die Datei " + kern + " wurde geschrieben, doch der Datenträger meldete beim Sichern einen Fehler."
             + ursache + "\rDie Änderung wird beim nächsten Start des Programms abgeschlossen.",
         neu},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        lege(alt);
        meldungstest::leere();
        {
            Sammelaenderung s;
            s.haengeAn(pfadBetrDat, QStringLiteral("2·2·03.04.2024·offen"));
            s.ersetze(pfadKernDat, [](const QString &) { return std::optional<QStringList>(QStringList{"neu"}); });
            s.ersetze(pfadDiagDat, [](const QString &) { return std::optional<QStringList>(QStringList{}); });
            // One flush fails with EIO after uebergehen successful ones.
            zeilendateitest::ordnerSicherungScheitert(1, EIO, f.uebergehen);
            EXPECT_FALSE(s.uebernimm());
            // Disarmed before the Sammelaenderung goes out of scope.
            zeilendateitest::ordnerSicherungScheitert(0);
            // bleibtUnfertig is true exactly when the change is in place and its journal must
            // stay.
            EXPECT_EQ(s.bleibtUnfertig(), f.danach == neu);
        }
        EXPECT_EQ(meldungstest::texte(), QStringList{f.meldung});
        Stand jetzt = stand();
        // take removes the journal from the snapshot; it must be there exactly when the new state
        // is in place.
        EXPECT_EQ(jetzt.take("journal.pelnodra").isEmpty(), f.danach == alt);
        EXPECT_EQ(jetzt, f.danach);
        // The start leaves the data as found, and afterwards no journal remains in either case.
        ASSERT_TRUE(starte());
        EXPECT_EQ(stand(), f.danach);
    }
}

// The journal is input: it changes nothing unless everything it names fits. Only a complete
// journal is ever put under its name, so one that cannot be read completely is damage too.
TEST_F(SammelaenderungTest, JournalWirdGeprueft)
{
    const Stand alt{{"kernDat.txt", KERN_ALT}, {"betrDat.txt", BETR_ALT}, {"diagDat.txt", DIAG_ALT}};
    // An append entry: the target name, the size at which the appended bytes start, and those
    // bytes in base64. Here it adds CR LF, "neu", CR LF after BETR_ALT.
    const QByteArray anhang = "anhaengen betrDat.txt " + QByteArray::number(BETR_ALT.size()) + " "
                              + QByteArray("\r\nneu\r\n").toBase64() + "\n";
    // SHA-1 hex, as ersetze entries and the end line use it.
    const auto summe = [](const QByteArray &b) { return QCryptographicHash::hash(b, QCryptographicHash::Sha1).toHex(); };
    const QByteArray kopf = "Pelnodra-Journal 1\n";
    // The file outside Daten that the links point to.
    const QString draussen = verzeichnis() + "/draussen.txt";
    struct Fall {
        const char *name;
        QByteArray eintraege;
        std::function<void()> bereite; // files beside the journal
        QString inDerMeldung;          // empty: accepted
        std::optional<QByteArray> roh = {}; // the whole journal, as it stands
    };
    // Returns a step that writes one file into Daten.
    const auto datei = [&](const char *name, const QByteArray &inhalt) {
        return [=] { schreibeBytes(QDir(pfadDaten).filePath(name), inhalt); };
    };
    // Replaces a file in Daten by a link to an outside file holding KERN_ALT. That content matches
    // the checksums the cases use, so only the link itself can cause the refusal.
    const auto verknuepfe = [&](const char *name) {
        return [=] {
            schreibeBytes(draussen, KERN_ALT);
            QFile::remove(QDir(pfadDaten).filePath(name));
            ASSERT_TRUE(QFile::link(draussen, QDir(pfadDaten).filePath(name)));
        };
    };
    // "fremdes Ende" says the append starts three bytes before the end with "xyz", but BETR_ALT
    // ends in "020", so that file is refused. "Datei kürzer als vorher" names an offset one byte
    // past the file's end. In "umbenannte Datei" the staged file is gone, so the file in place
    // must match size and checksum.
    const Fall faelle[] = {
        {"Pfad", "anhaengen ../kernDat.txt 0 eA==\n", {}, "journal.pelnodra"},
        {"fremde Datei", "anhaengen Pelnodra.ini 0 eA==\n", {}, "journal.pelnodra"},
        {"Zwischendatei eines Pfads", "ersetze ../../x 1 00\n", {}, "journal.pelnodra"},
        {"Datei zweimal", anhang + anhang, {}, "journal.pelnodra"},
        {"ohne Endzeile", {}, {}, "journal.pelnodra", kopf + anhang},
        {"Endzeile abgeschnitten", {}, {}, "journal.pelnodra", kopf + anhang + "ende " + summe(kopf + anhang)},
        {"leer", {}, {}, "journal.pelnodra", QByteArray()},
        {"falsche Prüfsumme", {}, {}, "journal.pelnodra", kopf + anhang + "ende " + summe(kopf) + "\n"},
        {"Zeile nach dem Ende", {}, {}, "journal.pelnodra", kopf + anhang + "ende " + summe(kopf + anhang) + "\n" + anhang},
        {"fremdes Ende",
         "anhaengen betrDat.txt " + QByteArray::number(BETR_ALT.size() - 3) + " " + QByteArray("xyz").toBase64() + "\n",
         {}, "betrDat.txt"},
        {"Datei kürzer als vorher",
         "anhaengen betrDat.txt " + QByteArray::number(BETR_ALT.size() + 1) + " eA==\n", {}, "betrDat.txt"},
        {"Zwischendatei mit anderem Inhalt", "ersetze kernDat.txt 3 " + summe("abc") + "\n",
         datei("kernDat.txt.pelnodra-neu", "abd"), "kernDat.txt.pelnodra-neu"},
        // The staged file is gone: the file in place must be the staged one, not one of its size.
        {"umbenannte Datei mit anderem Inhalt",
         "ersetze kernDat.txt " + QByteArray::number(KERN_ALT.size()) + " " + summe(KERN_NEU) + "\n", {}, "kernDat.txt"},
        {"Zwischendatei ist eine Verknüpfung",
         "ersetze kernDat.txt " + QByteArray::number(KERN_ALT.size()) + " " + summe(KERN_ALT) + "\n",
         verknuepfe("kernDat.txt.pelnodra-neu"), "kernDat.txt.pelnodra-neu"},
        {"Ziel ist eine Verknüpfung",
         "ersetze kernDat.txt " + QByteArray::number(KERN_ALT.size()) + " " + summe(KERN_ALT) + "\n",
         verknuepfe("kernDat.txt"), "kernDat.txt"},
        {"Ziel eines Anhangs ist eine Verknüpfung", anhang, verknuepfe("betrDat.txt"), "betrDat.txt"},
        {"Ziel ist eine FIFO", anhang + "ersetze kernDat.txt 3 " + summe("abc") + "\n",
         [&] {
             // The FIFO takes the client file's place next to a staged file that matches its
             // entry. The valid append named before it must not be applied either.
             QFile::remove(pfadKernDat);
             ASSERT_EQ(::mkfifo(QFile::encodeName(pfadKernDat).constData(), 0600), 0);
             schreibeBytes(pfadKernDat + ".pelnodra-neu", "abc");
         },
         "kernDat.txt"},
        {"passend", anhang, {}, {}},
        {"umbenannte Datei passt",
         "ersetze kernDat.txt " + QByteArray::number(KERN_ALT.size()) + " " + summe(KERN_ALT) + "\n" + anhang, {}, {}},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        lege(alt);
        QFile::remove(draussen);
        // bereite lays out the files beside the journal before the journal is written.
        if (f.bereite)
            f.bereite();
        if (f.roh)
            schreibeBytes(QDir(pfadDaten).filePath("journal.pelnodra"), *f.roh);
        else
            schreibeJournal(f.eintraege);
        // The snapshot includes the journal, so a refused journal must stay exactly as it was.
        const Stand vorher = stand();
        meldungstest::leere();

        bool gefunden = false;
        // gefunden reports whether a journal was there at all.
        const bool ok = stelleSammelaenderungWiederHer(&gefunden);

        EXPECT_TRUE(gefunden);
        // Accepted or refused, exactly one message is shown.
        ASSERT_EQ(meldungstest::gezeigt().size(), 1);
        const Meldung &m = meldungstest::gezeigt()[0];
        if (f.inDerMeldung.isEmpty()) {
            EXPECT_TRUE(ok);
            Stand neu = alt;
            neu["betrDat.txt"] = BETR_ALT + "\r\nneu\r\n";
            // An accepted journal is applied and removed, leaving only the appended data.
            EXPECT_EQ(stand(), neu);
            continue;
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(m.symbol, Symbol::Kritisch);
        // The message must name the offending file by native path. The trailing space stops
        // "kernDat.txt" from matching inside the staged file's longer name.
        EXPECT_TRUE(m.text.contains(QDir::toNativeSeparators(QDir(pfadDaten).filePath(f.inDerMeldung)) + " "))
            << m.text.toStdString();
        // A refused journal changes nothing, itself included.
        EXPECT_EQ(stand(), vorher);
    }
}

// A journal larger than any buffer (a long memo appended when the program was killed) is
// completed like any other.
TEST_F(SammelaenderungTest, GrossesJournalWirdAbgeschlossen)
{
    // 49 MiB of memo in one line; base64 makes it a third larger, over 64 MiB.
    const QByteArray zeile = "2\xb7" "2\xb7" "03.04.2024\xb7offen\xb7" + QByteArray(49 << 20, 'm') + "\r\n";
    // The episode file already holds the first 1000 bytes of the append, as a write cut short
    // would leave it.
    lege({{"kernDat.txt", KERN_ALT}, {"betrDat.txt", BETR_ALT + ("\r\n" + zeile).left(1000)}, {"diagDat.txt", DIAG_ALT}});
    // The entry's offset is the old size, so recovery must add the rest after the bytes already
    // there.
    schreibeJournal("anhaengen betrDat.txt " + QByteArray::number(BETR_ALT.size()) + " " + ("\r\n" + zeile).toBase64()
                    + "\n");
    ASSERT_GT(QFileInfo(QDir(pfadDaten).filePath("journal.pelnodra")).size(), 64 << 20);

    EXPECT_TRUE(starte());

    // EXPECT_TRUE on the comparison keeps a failure from printing both 49 MiB values.
    EXPECT_TRUE(leseBytes(pfadBetrDat) == BETR_ALT + "\r\n" + zeile);
    EXPECT_FALSE(QFile::exists(QDir(pfadDaten).filePath("journal.pelnodra")));
    ASSERT_EQ(meldungstest::gezeigt().size(), 1);
    EXPECT_EQ(meldungstest::gezeigt()[0].symbol, Symbol::Information);
}

// A staged file, the data file it replaces, the file appended to and the source of a copy are
// never used through a link: nothing outside Daten is read or written, and no link is
// renamed into place.
TEST_F(SammelaenderungTest, VerknuepfungenWerdenNichtBenutzt)
{
    const Stand alt{{"kernDat.txt", KERN_ALT}, {"betrDat.txt", BETR_ALT}, {"diagDat.txt", DIAG_ALT}};
    const QString draussen = verzeichnis() + "/draussen.txt";
    const QByteArray fremd = "fremd\r\n";
    // The staged name of the client file.
    const QString zwischen = pfadKernDat + ".pelnodra-neu";
    const auto ersetzeKern = [](Sammelaenderung &s) {
        s.ersetze(pfadKernDat, [](const QString &) { return std::optional<QStringList>(QStringList{"neu"}); });
    };
    // Appends one short line to the episode file.
    const auto haengeAn = [](Sammelaenderung &s) { s.haengeAn(pfadBetrDat, QStringLiteral("2·2")); };
    struct Fall {
        const char *name;
        const QString &link;
        bool waehrendDerAenderung; // replaced between staging and commit
        std::function<void(Sammelaenderung &)> aendere;
    };
    // The link replaces either the staged file, after staging, or the append target, the replaced
    // file or a copy's source, before staging.
    const Fall faelle[] = {
        {"Zwischendatei", zwischen, true, ersetzeKern},
        {"Zwischendatei nach einem Anhang", zwischen, true,
         [&](Sammelaenderung &s) {
             haengeAn(s);
             ersetzeKern(s);
         }},
        {"Datei eines Anhangs", pfadBetrDat, false, haengeAn},
        {"ersetzte Datei", pfadKernDat, false, ersetzeKern},
        {"Quelle einer Kopie", pfadBetrDat, false, [](Sammelaenderung &s) { s.kopiere(pfadBetrDat, pfadBetrDatBak); }},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        lege(alt);
        schreibeBytes(draussen, fremd);
        // Replaces the named file by a link to the outside file.
        const auto verknuepfe = [&] {
            QFile::remove(f.link);
            ASSERT_TRUE(QFile::link(draussen, f.link));
        };
        if (!f.waehrendDerAenderung)
            verknuepfe();
        const Stand vorher = stand();
        meldungstest::leere();
        {
            Sammelaenderung s;
            f.aendere(s);
            // Swapped after staging, so the link is met only at commit time.
            if (f.waehrendDerAenderung)
                verknuepfe();
            EXPECT_FALSE(s.uebernimm());
        }
        // Daten is as before, the link included.
        EXPECT_EQ(stand(), vorher);
        // Nothing was written through the link.
        EXPECT_EQ(leseBytes(draussen), fremd);
        // kernDat.txt is a link only when the case made it one, so no link was renamed into its
        // place. The addresses are compared because link refers to a global path string.
        EXPECT_EQ(QFileInfo(pfadKernDat).isSymLink(), &f.link == &pfadKernDat);
        EXPECT_EQ(meldungstest::gezeigt().size(), 1);
        // The failed commit leaves no journal behind.
        EXPECT_FALSE(QFile::exists(QDir(pfadDaten).filePath("journal.pelnodra")));
    }
}

// Every way a file is replaced gives the new file the mode and, where the program may, the
// owner of the one it replaces; a file that did not exist gets 0600, whatever the umask.
TEST_F(SammelaenderungTest, ErsetzteDateiBehaeltRechteUndEigentuemer)
{
    // Permission bits and owner of one file.
    struct Art {
        mode_t modus;
        uid_t eigentuemer;
        gid_t gruppe;
        bool operator==(const Art &) const = default;
    };
    // lstat describes a link itself rather than its target; a missing file gives nullopt.
    const auto art = [](const QString &pfad) -> std::optional<Art> {
        struct stat st {};
        if (::lstat(QFile::encodeName(pfad).constData(), &st) != 0)
            return std::nullopt;
        // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type.
        return Art{st.st_mode & 07777, st.st_uid, st.st_gid};
    };
    // Copies every pair within one Sammelaenderung and commits.
    const auto kopiere = [](QList<std::pair<const QString *, const QString *>> paare) {
        Sammelaenderung s;
        for (const auto &[quelle, ziel] : paare)
            s.kopiere(*quelle, *ziel);
        return s.uebernimm();
    };
    struct Fall {
        const char *name;
        std::function<bool()> aendere;
    };
    // A rewrite through ersetzeKernDS, a backup of all three files, a restore of two of them, and
    // a change to three files at once.
    const Fall faelle[] = {
        {"Umschreibung einer Datei", [] { return ersetzeKernDS(2, QStringLiteral("·2·o·Schmidt")); }},
        {"Sicherung",
         [&] { return kopiere({{&pfadKernDat, &pfadKernDatBak}, {&pfadBetrDat, &pfadBetrDatBak}, {&pfadDiagDat, &pfadDiagDatBak}}); }},
        {"Verwerfen", [&] { return kopiere({{&pfadKernDatBak, &pfadKernDat}, {&pfadBetrDatBak, &pfadBetrDat}}); }},
        {"Änderung mehrerer Dateien",
         [] {
             Sammelaenderung s;
             s.haengeAn(pfadBetrDat, QStringLiteral("2·2"));
             s.ersetze(pfadKernDat, [](const QString &) { return std::optional<QStringList>(QStringList{"neu"}); });
             s.ersetze(pfadDiagDat, [](const QString &) { return std::optional<QStringList>(QStringList{}); });
             return s.uebernimm();
         }},
    };
    // With umask 0, a file created with an ordinary default mode would keep group and other bits,
    // so a 0600 result must be set on purpose.
    const Umaske maske(0);
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        // The three data files get different modes before each case. diagDat.bak is absent, so the
        // backup case must create it. When run as root, the client file is given owner and group
        // 65534 so that keeping the owner can be seen.
        lege({{"kernDat.txt", KERN_ALT}, {"betrDat.txt", BETR_ALT}, {"diagDat.txt", DIAG_ALT},
              {"kernDat.bak", "k\r\n"}, {"betrDat.bak", "b\r\n"}});
        ::chmod(QFile::encodeName(pfadKernDat).constData(), 0640);
        ::chmod(QFile::encodeName(pfadBetrDat).constData(), 0600);
        ::chmod(QFile::encodeName(pfadDiagDat).constData(), 0644);
        ::chmod(QFile::encodeName(pfadKernDatBak).constData(), 0600);
        ::chmod(QFile::encodeName(pfadBetrDatBak).constData(), 0660);
        // Only root may give a file away; for anyone else the owner part has nothing to show.
        if (::geteuid() == 0)
            ASSERT_EQ(::chown(QFile::encodeName(pfadKernDat).constData(), 65534, 65534), 0);
        // Mode and owner before the change, with nullopt where a file is absent.
        QMap<QString, std::optional<Art>> vorher;
        for (const QString *p : {&pfadKernDat, &pfadBetrDat, &pfadDiagDat, &pfadKernDatBak, &pfadBetrDatBak, &pfadDiagDatBak})
            vorher.insert(*p, art(*p));
        const Stand inhaltVorher = stand();

        ASSERT_TRUE(f.aendere());

        // Something must have changed, or the mode checks would prove nothing.
        EXPECT_NE(stand(), inhaltVorher);
        for (auto it = vorher.cbegin(); it != vorher.cend(); ++it) {
            const std::optional<Art> jetzt = art(it.key());
            // A file absent afterwards has nothing to check.
            if (!jetzt)
                continue;
            // A file that did not exist before, such as diagDat.bak after the backup, must be 0600
            // and belong to the effective user and group.
            const Art erwartet = it.value().value_or(Art{0600, ::geteuid(), ::getegid()});
            EXPECT_EQ(jetzt->modus, erwartet.modus) << it.key().toStdString();
            EXPECT_EQ(jetzt->eigentuemer, erwartet.eigentuemer) << it.key().toStdString();
            EXPECT_EQ(jetzt->gruppe, erwartet.gruppe) << it.key().toStdString();
        }
    }
}

TEST_F(SammelaenderungTest, NurEigeneZwischendateienWerdenEntfernt)
{
    // Names that only resemble staged files: another suffix, a random suffix, the suffix with more
    // after it, and the suffix on the .ini file, which is not one of the data files.
    const Stand fremde{{"kernDat.txt", KERN_ALT}, {"kernDat.txt.backup", "1"}, {"diagDat.txt.nGPesG", "2"},
                       {"betrDat.txt.pelnodra-neu.x", "3"}, {"Pelnodra.ini.pelnodra-neu", "4"}};
    // Staged files of a data file, a backup and the journal; these must go.
    Stand s = fremde;
    s.insert("betrDat.txt.pelnodra-neu", "5");
    s.insert("diagDat.bak.pelnodra-neu", "6");
    s.insert("journal.pelnodra.pelnodra-neu", "7");
    lege(s);
    bool gefunden = false;
    // gefunden reports that there was something to remove.
    EXPECT_TRUE(entferneZwischendateien(&gefunden));
    EXPECT_TRUE(gefunden);
    EXPECT_EQ(stand(), fremde);
    // A second call finds nothing left.
    EXPECT_TRUE(entferneZwischendateien(&gefunden));
    EXPECT_FALSE(gefunden);
}

// A journal line longer than a read block (a large append) is read whole.
TEST_F(SammelaenderungTest, LangeJournalzeileWirdGanzGelesen)
{
    lege({{"kernDat.txt", KERN_ALT}, {"betrDat.txt", BETR_ALT}, {"diagDat.txt", DIAG_ALT}});
    // Three MiB framed by CR LF, carried in a single entry line.
    const QByteArray bytes = "\r\n" + QByteArray(3 << 20, 'y') + "\r\n";
    schreibeJournal("anhaengen betrDat.txt " + QByteArray::number(BETR_ALT.size()) + " " + bytes.toBase64() + "\n");
    ASSERT_TRUE(starte());
    const Stand s = stand();
    // The appended bytes follow BETR_ALT exactly, and the journal is gone.
    EXPECT_EQ(s.value("betrDat.txt"), BETR_ALT + bytes);
    EXPECT_FALSE(s.contains("journal.pelnodra"));
}
