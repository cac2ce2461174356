/*
 * Tests the record store over kernDat.txt, betrDat.txt and diagDat.txt. It covers looking up a
 * record by numeric key, replacing, deleting and appending lines, the highest and next ids, an
 * episode status, and changes that span two or three files. SetUp writes the fixture lines through
 * legeDatenAn, and each test then calls the store's free functions. Afterwards it compares the raw
 * file bytes, the lines decoded from Windows-1252, and the messages gathered by meldungstest.
 * meldungen() checks each message's form and empties the collection, so each check sees only the
 * messages of the calls since the last one. A failed write, an unreadable file or a record that
 * cannot be encoded must leave the bytes, and where checked the inode, as they were.
 */
#include <QDir>
#include <QFile>

#include <functional>
#include <sys/stat.h>

#include "Dateigrenze.h"
#include "Testumgebung.h"
#include "core/Datensatzspeicher.h"
#include "core/Meldung.h"
#include "core/Win1252.h"
#include "core/Zeichen.h"
#include "core/Zeilendatei.h"
#include "core/moFelder.h"
#include "core/moMain.h"

namespace {
// Returns 0 when stat fails. A changed inode shows that a file was written anew rather than left
// in place.
ino_t inode(const QString &pfad)
{
    struct stat st {};
    return ::stat(QFile::encodeName(pfad).constData(), &st) == 0 ? st.st_ino : 0;
}
} // namespace

class Datensatzspeicher : public Testumgebung {
protected:
    // Client line of 11 fields: id in field 2, name in field 4, fixed texts in fields 9 and 10.
    static QString kern(const QString &id, const QString &name)
    {
        return ds({"", id, "", name, "", "", "", "", "keine Angaben", "unbekannt", ""});
    }
    // Episode line of five fields: client id, episode id, a date, the end or "offen", and one more
    // field.
    static QString betr(const QString &idKern, const QString &idBetr, const QString &ende = "offen")
    {
        return ds({idKern, idBetr, "01.02.2020", ende, "x"});
    }
    static QString diag(const QString &idKern, const QString &idBetr)
    {
        // Diagnosis lines get a trailing separator after their three fields.
        return ds({idKern, idBetr, "d"}) + TRENNER;
    }

    // Key fields a number routine must read as numbers, and lines it must pass over.
    const QStringList kernZeilen{kern("1", "Eins"),  kern("007", "Sieben"), kern("7", "Sieben2"),
                                 kern("x", "Text"),  "",                    kern(" 5 ", "Fuenf"),
                                 kern("65537", "Gross"), kern("32768", "Grenze")};
    // "01"/"002" equals key 1-2 as a number, so 1-2 occurs twice. Lines with "x" in a key field
    // must be passed over.
    const QStringList betrZeilen{betr("1", "1"),     betr("1", "2"),   betr("2", "1"),
                                 betr("01", "002"),  betr("1", "x"),   betr("x", "2"),
                                 betr("65537", "1"), betr("1", "40000")};
    const QStringList diagZeilen{diag("1", "1"), diag("1", "2"),  diag("2", "1"),  diag("01", "002"),
                                 diag("1", "x"), diag("65537", "1"), diag("1", "40000")};

    // Every test starts from all three files holding the fixture lines.
    void SetUp() override
    {
        Testumgebung::SetUp();
        legeDatenAn(kernZeilen, betrZeilen, diagZeilen);
    }

    // Every message must be critical, OK only, with the program's caption.
    static QStringList meldungen()
    {
        for (const Meldung &m : meldungstest::gezeigt()) {
            EXPECT_EQ(m.knoepfe, Knoepfe::OK) << m.text.toStdString();
            EXPECT_EQ(m.symbol, Symbol::Kritisch) << m.text.toStdString();
            EXPECT_EQ(m.titel, std::optional<QString>(programmTitel));
        }
        // Collection is emptied here, so a later call reports only its own messages.
        QStringList t = meldungstest::texte();
        meldungstest::leere();
        return t;
    }
};

TEST_F(Datensatzspeicher, GetNimmtDenErstenTrefferUndVergleichtZahlen)
{
    struct Fall { std::function<QString()> get; QString zeile; QString meldung; };
    const Fall faelle[] = {
        {[] { return getKernDS(7); }, kern("007", "Sieben"), {}},
        {[] { return getKernDS(5); }, kern(" 5 ", "Fuenf"), {}},
        {[] { return getKernDS(65537); }, kern("65537", "Gross"), {}},
        {[] { return getKernDS(32768); }, kern("32768", "Grenze"), {}},
        {[] { return getKernDS(0); }, {}, "Fehler in getKernDS: ID 0 wurde nicht gefunden"},
        {[] { return getKernDS(2); }, {}, "Fehler in getKernDS: ID 2 wurde nicht gefunden"},
        {[] { return getBetrDS(1, 2); }, betr("1", "2"), {}},
        {[] { return getBetrDS(1, 40000); }, betr("1", "40000"), {}},
        {[] { return getBetrDS(65537, 1); }, betr("65537", "1"), {}},
        {[] { return getBetrDS(2, 2); }, {}, "Fehler in getBetrDS: ID 2-2 wurde nicht gefunden"},
        {[] { return getBetrDS(1, 0); }, {}, "Fehler in getBetrDS: ID 1-0 wurde nicht gefunden"},
        {[] { return getDiagDS(2, 1); }, diag("2", "1"), {}},
        {[] { return getDiagDS(1, 3); }, {}, "Fehler in getDiagDS: ID 1-3 wurde nicht gefunden"},
    };
    for (const Fall &f : faelle) {
        EXPECT_EQ(f.get(), f.zeile);
        EXPECT_EQ(meldungen(), f.meldung.isEmpty() ? QStringList() : QStringList{f.meldung});
    }
    // Files without lines: every lookup fails with a message.
    legeDatenAn();
    EXPECT_EQ(getKernDS(1), QString());
    EXPECT_EQ(meldungen(), QStringList{"Fehler in getKernDS: ID 1 wurde nicht gefunden"});
}

TEST_F(Datensatzspeicher, ErsetzenUndLoeschenTreffenJedeZeileDesSchluessels)
{
    const QString neu = kern("7", "Neu");
    struct Fall {
        std::function<void()> aendere;
        const QString &pfad;
        QStringList nachher;
    };
    const Fall faelle[] = {
        {[&] { ersetzeKernDS(7, neu); }, pfadKernDat,
         {kern("1", "Eins"), neu, neu, kern("x", "Text"), "", kern(" 5 ", "Fuenf"), kern("65537", "Gross"),
          kern("32768", "Grenze")}},
        {[] { loescheKernDS(7); }, pfadKernDat,
         {kern("1", "Eins"), kern("x", "Text"), "", kern(" 5 ", "Fuenf"), kern("65537", "Gross"),
          kern("32768", "Grenze")}},
        {[] { loescheKernDS(65537); }, pfadKernDat,
         {kern("1", "Eins"), kern("007", "Sieben"), kern("7", "Sieben2"), kern("x", "Text"), "",
          kern(" 5 ", "Fuenf"), kern("32768", "Grenze")}},
        {[] { ersetzeBetrDS(1, 2, "B"); }, pfadBetrDat,
         {betr("1", "1"), "B", betr("2", "1"), "B", betr("1", "x"), betr("x", "2"), betr("65537", "1"),
          betr("1", "40000")}},
        {[] { loescheBetrDS(1, 40000); }, pfadBetrDat,
         {betr("1", "1"), betr("1", "2"), betr("2", "1"), betr("01", "002"), betr("1", "x"), betr("x", "2"),
          betr("65537", "1")}},
        {[] { ersetzeDiagDS(65537, 1, "D"); }, pfadDiagDat,
         {diag("1", "1"), diag("1", "2"), diag("2", "1"), diag("01", "002"), diag("1", "x"), "D",
          diag("1", "40000")}},
        {[] { loescheDiagDS(1, 2); }, pfadDiagDat,
         {diag("1", "1"), diag("2", "1"), diag("1", "x"), diag("65537", "1"), diag("1", "40000")}},
    };
    for (const Fall &f : faelle) {
        // The files are laid down again, so each case starts from the same fixture.
        legeDatenAn(kernZeilen, betrZeilen, diagZeilen);
        f.aendere();
        EXPECT_EQ(leseZeilen1252(f.pfad), f.nachher);
        EXPECT_EQ(meldungen(), QStringList());
    }
    // After the six changes, only a .bak beside each .txt file remains in the data folder, and no
    // other file is left behind.
    EXPECT_FALSE(QFile::exists(pfadDummyFile));
    EXPECT_EQ(QDir(pfadDaten).entryList(QDir::Files),
              QStringList({"betrDat.bak", "betrDat.txt", "diagDat.bak", "diagDat.txt", "kernDat.bak",
                           "kernDat.txt"}));
}

TEST_F(Datensatzspeicher, OhneTrefferMeldungUndDateiBleibtUnangetastet)
{
    struct Fall { std::function<void()> aendere; const QString &pfad; QString meldung; };
    const Fall faelle[] = {
        {[] { ersetzeKernDS(2, "x"); }, pfadKernDat, "Achtung: ersetzeKernDS hat nicht ersetzt"},
        {[] { ersetzeBetrDS(2, 2, "x"); }, pfadBetrDat, "Achtung: ersetzeBetrDS hat nicht ersetzt"},
        {[] { ersetzeDiagDS(1, 3, "x"); }, pfadDiagDat, "Achtung: ersetzeDiagDS hat nicht ersetzt"},
        {[] { loescheKernDS(3); }, pfadKernDat, "Achtung: löscheKernDS hat DS 3 nicht gefunden und nicht ersetzt"},
        {[] { loescheBetrDS(1, 3); }, pfadBetrDat,
         "Achtung: löscheBetrDS hat DS 1-3 nicht gefunden und nicht ersetzt"},
        {[] { loescheDiagDS(3, 1); }, pfadDiagDat,
         "Achtung: löscheDiagDS hat DS 3-1 nicht gefunden und nicht ersetzt"},
    };
    for (const Fall &f : faelle) {
        // Bytes and inode together show that a call without a match neither changes nor rewrites
        // the file.
        const QByteArray vorher = leseBytes(f.pfad);
        const ino_t vorherInode = inode(f.pfad);
        f.aendere();
        EXPECT_EQ(meldungen(), QStringList{f.meldung});
        EXPECT_EQ(leseBytes(f.pfad), vorher);
        EXPECT_EQ(inode(f.pfad), vorherInode) << "rewritten: " << f.meldung.toStdString();
    }
}

TEST_F(Datensatzspeicher, AnhaengenSchreibtEineZeileAnsEnde)
{
    // The last line has no line end. The append must add one first, so the old line stays whole,
    // as the expected two lines show.
    schreibeBytes(pfadKernDat, "\xB7" "1\xB7" "a"); // last line without its line end
    fuegeKernDSHinzu(kern("2", "Bär €"));
    fuegeBetrDSHinzu(betr("1", "3"));
    fuegeDiagDSHinzu(diag("1", "3"));
    EXPECT_EQ(leseZeilen1252(pfadKernDat), QStringList({QString(TRENNER) + "1" + TRENNER + "a", kern("2", "Bär €")}));
    EXPECT_EQ(leseZeilen1252(pfadBetrDat), betrZeilen + QStringList{betr("1", "3")});
    EXPECT_EQ(leseZeilen1252(pfadDiagDat), diagZeilen + QStringList{diag("1", "3")});
    // New lines end in CRLF, after the diagnosis line's own trailing separator.
    EXPECT_TRUE(leseBytes(pfadDiagDat).endsWith("\xB7\r\n"));
    EXPECT_EQ(meldungen(), QStringList());
}

TEST_F(Datensatzspeicher, UngueltigerDatensatzWirdNieGeschrieben)
{
    struct Fall { std::function<void(const QString &)> schreibe; const QString &pfad; };
    const Fall routinen[] = {
        {fuegeKernDSHinzu, pfadKernDat},
        {[](const QString &ds) { ersetzeKernDS(1, ds); }, pfadKernDat},
        {fuegeBetrDSHinzu, pfadBetrDat},
        {[](const QString &ds) { ersetzeBetrDS(1, 1, ds); }, pfadBetrDat},
        {fuegeDiagDSHinzu, pfadDiagDat},
        {[](const QString &ds) { ersetzeDiagDS(1, 1, ds); }, pfadDiagDat},
    };
    // Line breaks inside a record, as CRLF or LF alone, and a character outside Windows-1252 must
    // each be refused before anything is written.
    const std::pair<QString, Dateiergebnis> datensaetze[] = {
        {kern("9", "Zeile\r\nZwei"), Dateiergebnis::Zeilenumbruch},
        {kern("9", "Zeile\nZwei"), Dateiergebnis::Zeilenumbruch},
        {kern("9", "Łukasz"), Dateiergebnis::NichtKodierbar},
    };
    for (const Fall &r : routinen) {
        for (const auto &[ds, ergebnis] : datensaetze) {
            const QByteArray vorher = leseBytes(r.pfad);
            r.schreibe(ds);
            // The message comes from dateiFehlerText for that file, and the file bytes stay as
            // they were.
            EXPECT_EQ(meldungen(), QStringList{dateiFehlerText(ergebnis, r.pfad)});
            EXPECT_EQ(leseBytes(r.pfad), vorher);
        }
    }
    EXPECT_TRUE(dateiFehlerText(Dateiergebnis::Zeilenumbruch, pfadBetrDat).contains("betrDat.txt"));
}

TEST_F(Datensatzspeicher, SchreibfehlerWirdGemeldetUndDieDateiBleibt)
{
    const QString lang(1000, QLatin1Char('x'));
    struct Fall { std::function<void()> schreibe; const QString &pfad; };
    const Fall faelle[] = {
        {[&] { fuegeBetrDSHinzu(betr("1", lang)); }, pfadBetrDat},
        {[&] { ersetzeKernDS(1, kern("1", lang)); }, pfadKernDat},
        {[] { loescheDiagDS(1, 1); }, pfadDiagDat},
    };
    for (const Fall &f : faelle) {
        const QByteArray vorher = leseBytes(f.pfad);
        {
            // The size limit is ten bytes, smaller than any fixture file, so each rewrite or
            // append fails. The inner block lifts the limit before the checks.
            Dateigrenze grenze(10);
            f.schreibe();
        }
        EXPECT_EQ(meldungen(), QStringList{"Die Datei " + QDir::toNativeSeparators(f.pfad)
                                           + " konnte nicht geschrieben werden. Eine Datei würde größer, als "
                                             "das System zulässt. Sie ist unverändert."});
        EXPECT_EQ(leseBytes(f.pfad), vorher);
    }
}

TEST_F(Datensatzspeicher, UnlesbareDateiWirdGemeldetUndNichtsAendertSich)
{
    // A missing file gives the same message from every call below.
    const QString fehlt = "Die Datei " + QDir::toNativeSeparators(pfadBetrDat)
                          + " konnte nicht gelesen werden. Die Datei oder ihr Ordner ist nicht vorhanden.";
    ASSERT_TRUE(fehlt.contains(QDir::toNativeSeparators(pfadBetrDat)));
    QFile::remove(pfadBetrDat);
    struct Fall { std::function<QString()> rufe; QString ergebnis; };
    const Fall faelle[] = {
        {[] { return getBetrDS(1, 1); }, {}},
        {[] { ersetzeBetrDS(1, 1, "x"); return QString(); }, {}},
        {[] { loescheBetrDS(1, 1); return QString(); }, {}},
        // Not "no episode": the caller must see that nothing could be read.
        {[] { return getMaxIdBetr(1) ? QStringLiteral("gelesen") : QString(); }, {}},
        {[] { return naechsteIdBetr(1) ? QStringLiteral("gelesen") : QString(); }, {}},
        {[] { return getBetrStatus("1").value_or("gelesen"); }, "gelesen"},
        {[] { loescheBetrUndDiagDSe(1, {1, 2}); return QString(); }, {}},
    };
    const QByteArray diagVorher = leseBytes(pfadDiagDat);
    for (const Fall &f : faelle) {
        EXPECT_EQ(f.rufe(), f.ergebnis);
        EXPECT_EQ(meldungen(), QStringList{fehlt});
        // No call creates the missing file.
        EXPECT_FALSE(QFile::exists(pfadBetrDat));
    }
    // The combined deletion leaves diagDat untouched when betrDat cannot be read.
    EXPECT_EQ(leseBytes(pfadDiagDat), diagVorher);

    // A directory in the file's place cannot be read either.
    QDir().mkpath(pfadKernDat + "_");
    QFile::remove(pfadKernDat);
    QDir().rename(pfadKernDat + "_", pfadKernDat);
    EXPECT_EQ(getMaxIdKern(), std::nullopt);
    EXPECT_EQ(naechsteIdKern(), std::nullopt);
    // One NichtLesbar message from each of the two calls.
    EXPECT_EQ(meldungen(), QStringList(2, dateiFehlerText(Dateiergebnis::NichtLesbar, pfadKernDat)));
}

TEST_F(Datensatzspeicher, HoechsteIdsUebergehenZeilenOhneZahl)
{
    EXPECT_EQ(getMaxIdKern(), 65537);
    EXPECT_EQ(getMaxIdBetr(1), 40000);
    // Client 1's keys "x" and "01"/"002" do not count; 40000 is the highest numeric one.
    EXPECT_EQ(getMaxIdBetr(2), 1);
    // A client with no episodes gives 0 and no message.
    EXPECT_EQ(getMaxIdBetr(3), 0);
    legeDatenAn({kern("x", "a"), kern("-4", "b"), ""}, {betr("5", "y")});
    // Neither "x" nor "-4" nor an empty line raises the result above 0.
    EXPECT_EQ(getMaxIdKern(), 0);
    EXPECT_EQ(getMaxIdBetr(5), 0);
    legeDatenAn();
    EXPECT_EQ(getMaxIdKern(), 0);
    EXPECT_EQ(meldungen(), QStringList());
}

// The largest key has no successor: a new id is refused, never wrapped.
TEST_F(Datensatzspeicher, NeueIdHinterDemGroesstenSchluesselWirdVerweigert)
{
    legeDatenAn({kern("2147483647", "Letzter"), kern("3", "Drei")},
                {betr("1", "2147483647"), betr("2", "2147483646"), betr("2147483647", "4")});
    // The largest id gives no value and a message. Otherwise the next id is the highest plus one
    // (4 gives 5), or 1 when there is none.
    const struct { std::function<std::optional<qint32>()> id; std::optional<qint32> erwartet; } faelle[] = {
        {naechsteIdKern, std::nullopt},
        {[] { return naechsteIdBetr(1); }, std::nullopt},
        {[] { return naechsteIdBetr(2); }, 2147483647},
        {[] { return naechsteIdBetr(2147483647); }, 5},
        {[] { return naechsteIdBetr(3); }, 1},
    };
    for (const auto &f : faelle)
        EXPECT_EQ(f.id(), f.erwartet);
    EXPECT_EQ(meldungen(),
              QStringList({"Ein neuer Klient kann nicht angelegt werden: die höchste vergebene Nummer "
                           "2147483647 ist die größte mögliche.",
                           "Eine neue Betreuung dieses Klienten kann nicht angelegt werden: die höchste "
                           "vergebene Nummer 2147483647 ist die größte mögliche."}));
}

TEST_F(Datensatzspeicher, BetrStatusVergleichtDieKlientenIdAlsText)
{
    // Client 1 has only ended episodes, client 3 has one ended and one open, and "007" has an open
    // one.
    legeDatenAn({}, {betr("1", "1", "31.12.2019"), betr("12", "1", "offen"), betr("1", "2", "31.12.2020"),
                     betr("3", "1", "30.06.2021"), betr("3", "2", "offen"), betr("007", "1", "offen")});
    const std::pair<const char *, const char *> faelle[] = {
        {"1", "a"}, {"12", "o"}, {"3", "o"}, {"4", ""}, {"7", ""}, {"007", "o"}, {"", ""},
    };
    // "1" gives "a" because all its episodes have ended; the "12" line does not count, as ids are
    // compared as whole text. "3" gives "o" because one episode is open. "7" matches nothing,
    // since "007" differs as text, and gives "".
    for (const auto &[id, status] : faelle)
        EXPECT_EQ(getBetrStatus(id), QString(status)) << id;
    EXPECT_EQ(meldungen(), QStringList());
}

// What a rewrite shows of betrDat.txt is the file as it leaves it.
TEST_F(Datensatzspeicher, ZeilenblickSiehtDieDateiNachDerAenderung)
{
    QStringList gesehen;
    const Zeilenblick blick = [&](QByteArrayView z) { gesehen.append(win1252::dekodiere(z)); };
    // Two of these changes find nothing, yet the callback must still see every line of the file as
    // it stands.
    const std::function<bool()> aenderungen[] = {
        [&] { return ersetzeBetrDS(1, 2, betr("1", "2", "31.12.2020"), blick); },
        [&] { return ersetzeBetrDS(9, 9, "x", blick); },
        [&] { return loescheBetrUndDiagDSe(1, {1, 40000}, blick); },
        [&] { return loescheBetrUndDiagDSe(1, {9}, blick); },
    };
    for (const auto &aendere : aenderungen) {
        gesehen.clear();
        EXPECT_TRUE(aendere());
        EXPECT_EQ(gesehen, leseZeilen1252(pfadBetrDat));
    }
    // Clears the no-match messages of the second and fourth change.
    meldungen();
}

// One pass over kernDat.txt gives what getKernDS, setFeld and ersetzeKernDS give together,
// the same messages included; but a file that would not change is left as it is, line ends
// and all.
TEST_F(Datensatzspeicher, SetzeKernStatusWieLesenUndErsetzen)
{
    // Client 7 has two lines ("007", "7"): both take the first one's content. Every status
    // in the fixture is "".
    const struct { qint32 id; const char *status; bool bleibt; } faelle[] = {
        {1, "o", false}, {7, "a", false}, {32768, "", true}, {99, "o", true}};
    // A line ending in LF alone, so the file bytes show whether it was written anew.
    const QByteArray lfZeile = "\xb7" "8\xb7\xb7" "Acht\n";
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.id);
        legeDatenAn(kernZeilen);
        schreibeBytes(pfadKernDat, leseBytes(pfadKernDat) + lfZeile);
        const QByteArray alt = leseBytes(pfadKernDat);
        // The reference result by the three-step route: its bytes and messages are recorded, then
        // the file is put back for the single-pass call.
        if (const QString ds = getKernDS(f.id); !ds.isEmpty())
            ersetzeKernDS(f.id, setFeld(ds, KernFeld::betrao, f.status));
        const QByteArray erwartet = f.bleibt ? alt : leseBytes(pfadKernDat);
        const QStringList meldungenErwartet = meldungen();

        schreibeBytes(pfadKernDat, alt);
        const ino_t vorher = inode(pfadKernDat);
        QStringList gesehen;
        EXPECT_TRUE(setzeKernStatus(f.id, f.status, [&](QByteArrayView z) { gesehen << win1252::dekodiere(z); }));
        EXPECT_EQ(leseBytes(pfadKernDat), erwartet);
        EXPECT_EQ(meldungen(), meldungenErwartet);
        EXPECT_EQ(gesehen, leseZeilen1252(pfadKernDat));
        // A status equal to the stored one, or a missing client, must not rewrite the file.
        if (f.bleibt) {
            EXPECT_EQ(inode(pfadKernDat), vorher);
        }
    }
}

TEST_F(Datensatzspeicher, LoescheBetrUndDiagDSeWieEinzelneLoeschungen)
{
    // diagDat lacks 1-40000 and has an extra 1-9, so the two files report differently.
    QStringList diagAnders = diagZeilen;
    diagAnders.removeLast();
    diagAnders.append(diag("1", "9"));
    // Cases: two found ids, 40000 only in betrDat, 9 only in diagDat, a duplicate with a missing
    // id, no ids, and an id in neither file.
    const QList<QList<qint32>> faelle = {{2, 1}, {40000}, {9}, {1, 3, 1}, {}, {3}};
    for (const QList<qint32> &ids : faelle) {
        legeDatenAn(kernZeilen, betrZeilen, diagAnders);
        // The reference result: one betr and one diag deletion per id, in the order given.
        for (qint32 id : ids) {
            loescheBetrDS(1, id);
            loescheDiagDS(1, id);
        }
        const QByteArray betrErwartet = leseBytes(pfadBetrDat);
        const QByteArray diagErwartet = leseBytes(pfadDiagDat);
        const QStringList meldungenErwartet = meldungen();

        legeDatenAn(kernZeilen, betrZeilen, diagAnders);
        const ino_t betrInode = inode(pfadBetrDat);
        loescheBetrUndDiagDSe(1, ids);
        EXPECT_EQ(leseBytes(pfadBetrDat), betrErwartet);
        EXPECT_EQ(leseBytes(pfadDiagDat), diagErwartet);
        EXPECT_EQ(meldungen(), meldungenErwartet);
        if (ids == QList<qint32>{3} || ids.isEmpty()) {
            EXPECT_EQ(inode(pfadBetrDat), betrInode); // nothing found, nothing rewritten
        }
    }
    legeDatenAn(kernZeilen, betrZeilen, diagAnders);
    // The first 1 deletes 1-1 from both files. Then 3 is missing and the second 1 is already gone,
    // giving two messages each, betr before diag.
    loescheBetrUndDiagDSe(1, {1, 3, 1});
    EXPECT_EQ(leseZeilen1252(pfadBetrDat),
              QStringList({betr("1", "2"), betr("2", "1"), betr("01", "002"), betr("1", "x"), betr("x", "2"),
                           betr("65537", "1"), betr("1", "40000")}));
    EXPECT_EQ(meldungen(), QStringList({"Achtung: löscheBetrDS hat DS 1-3 nicht gefunden und nicht ersetzt",
                                        "Achtung: löscheDiagDS hat DS 1-3 nicht gefunden und nicht ersetzt",
                                        "Achtung: löscheBetrDS hat DS 1-1 nicht gefunden und nicht ersetzt",
                                        "Achtung: löscheDiagDS hat DS 1-1 nicht gefunden und nicht ersetzt"}));
}

TEST_F(Datensatzspeicher, AlteKernDatBleibtBisAufDenErsetztenSatzByteGenau)
{
    QFile::remove(pfadKernDat);
    ASSERT_TRUE(QFile::copy(testdatei("kernDat_alt.txt"), pfadKernDat));
    const QByteArray alt = leseBytes(pfadKernDat);
    QList<QByteArray> zeilen = alt.split('\n');
    // Pieces split at LF, so each line keeps any CR before its LF.
    ASSERT_EQ(zeilen.size(), 5);

    const QString satz2 = getKernDS(2);
    // The old memo with curly quotes and ¶ marks reads back unchanged.
    EXPECT_TRUE(satz2.endsWith(QStringLiteral("Zitat: „geht“¶¶zweite Zeile")));
    EXPECT_EQ(getKernDS(32768).section(TRENNER, 3, 3), QStringLiteral("Groß"));

    const QString neu = ds({"", "2", "o", "Weiß", "Änne", "Am Bächle 1", "79098", "Freiburg", "weiblich",
                            "unbekannt", "Kosten 20 €¶erledigt"});
    ersetzeKernDS(2, neu);
    // Only the replaced line's bytes differ; it ends in CR before the LF like the others, and
    // every other line stays byte for byte.
    zeilen[1] = *win1252::kodiere(neu) + "\r";
    EXPECT_EQ(leseBytes(pfadKernDat), zeilen.join('\n'));
    // The highest id is still read from the old file's lines.
    EXPECT_EQ(getMaxIdKern(), 32768);
    EXPECT_EQ(meldungen(), QStringList());
}

// A bare CR read from a stored line (in field 1, past the memo, in an item, at the very end
// of a line) is part of its record: every write gives it back as it was read.
TEST_F(Datensatzspeicher, GespeicherteCRsBleibenBeimSchreiben)
{
    // CR in field 1, inside the name, and at the end of field 12, past the memo in field 11.
    const QString kernCR = ds({"\r", "1", "", "Na\rme", "", "", "", "", "keine Angaben", "unbekannt", "Memo", "extra\r"});
    QStringList felder(192, QStringLiteral("k.A."));
    felder[0] = "1";
    felder[1] = "1";
    felder[3] = "offen";
    felder[100] = "Item\r";
    felder[191] = "Memo\r";
    const QString betrCR = ds(felder);
    const QString diagCR = ds({"1", "1", "F\r10.2", ""});
    // Each line is written with CRLF, so a record ending in CR sits before CRLF in the file
    // ("extra\r\r\n").
    schreibeBytes(pfadKernDat, *win1252::kodiere(kernCR) + "\r\n" + *win1252::kodiere(kern("2", "Zwei")) + "\r\n");
    schreibeBytes(pfadBetrDat, *win1252::kodiere(betrCR) + "\r\n");
    schreibeBytes(pfadDiagDat, *win1252::kodiere(diagCR) + "\r\n");
    const QList<QByteArray> vorher = {leseBytes(pfadKernDat), leseBytes(pfadBetrDat), leseBytes(pfadDiagDat)};
    ASSERT_TRUE(vorher[0].contains("extra\r\r\n") && vorher[1].endsWith("Memo\r\r\n"));

    // The getters return the CR as part of the record, not as part of the line end.
    EXPECT_EQ(getKernDS(1), kernCR);
    EXPECT_EQ(getBetrDS(1, 1), betrCR);
    EXPECT_TRUE(ersetzeKernDS(1, getKernDS(1)));
    EXPECT_TRUE(ersetzeBetrDS(1, 1, getBetrDS(1, 1)));
    EXPECT_TRUE(ersetzeDiagDS(1, 1, getDiagDS(1, 1)));
    EXPECT_TRUE(ersetzeKernDS(2, kern("2", "Neu")));
    // Replacing client 2 changes only "Zwei"; the CRs of client 1 survive the rewrite.
    EXPECT_EQ(leseBytes(pfadKernDat), QByteArray(vorher[0]).replace("Zwei", "Neu"));
    EXPECT_EQ(leseBytes(pfadBetrDat), vorher[1]);
    EXPECT_EQ(leseBytes(pfadDiagDat), vorher[2]);

    // Appended and through the journal of a change of three files.
    felder[1] = "2";
    EXPECT_TRUE(fuegeBetrDSHinzu(ds(felder)));
    EXPECT_TRUE(fuegeDiagDSHinzu(ds({"1", "2", "\r"})));
    EXPECT_EQ(getBetrDS(1, 2), ds(felder));
    EXPECT_EQ(getDiagDS(1, 2), ds({"1", "2", "\r"}));
    // Deleting episode 1-2 restores both files exactly. Afterwards client 1's status field reads
    // "o", matching the remaining episode 1-1, which is open.
    EXPECT_TRUE(loescheBetreuung(1, 2));
    EXPECT_EQ(leseBytes(pfadBetrDat), vorher[1]);
    EXPECT_EQ(leseBytes(pfadDiagDat), vorher[2]);
    EXPECT_EQ(getKernDS(1), setFeld(kernCR, KernFeld::betrao, "o"));
    EXPECT_EQ(meldungen(), QStringList());
}
