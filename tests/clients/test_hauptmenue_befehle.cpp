// Main menu: the commands of its buttons and menus.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>

#include "Hauptmenuetest.h"
#include "clients/frmStammdaten.h"
#include "core/Dateigrenze.h"
#include "core/moFelder.h"
#include "core/moIni.h"
#include "core/Sammelaenderung.h"
#include "core/Zeilendatei.h"
#include "episodes/frmBetreuungA.h"
#include "spreadsheet/Tabellenprogramm.h"

namespace {

// The notice that several commands add after a refusal or a "no". The tests expect it with
// Symbol::Information after declined deletions and with Symbol::Keins after the declined
// first-client question and rollback.
const QString NICHTS = QStringLiteral("Nichts wurde verändert");

// Looks the form up under its registered name on each call, so a test sees the instance that the
// last command opened, not one kept from earlier.
frmStammdaten *stammdaten() { return Formregister::get<frmStammdaten>(QStringLiteral("frmStammdaten")); }
frmBetreuungA *betreuungsform() { return Formregister::get<frmBetreuungA>(QStringLiteral("frmBetreuungA")); }

// Checks all five fields of one shown message. standard defaults to 1; the yes/no questions below
// pass 2.
void erwarteMeldung(const Meldung &m, const QString &text, Knoepfe knoepfe, Symbol symbol,
                    int standard = 1)
{
    EXPECT_EQ(m.text, text);
    EXPECT_EQ(m.knoepfe, knoepfe);
    EXPECT_EQ(m.symbol, symbol);
    EXPECT_EQ(m.standardKnopf, standard);
    // Compared as an optional, so a message shown without any title fails instead of matching.
    EXPECT_EQ(m.titel, std::optional<QString>(programmTitel));
}

// Every refusal of an empty list shows its notice and leaves windows and files alone.
TEST_F(Hauptmenuetest, BefehleMitLeererListeWeisenAb)
{
    struct Fall {
        const char *knopf;
        const char *text;
        bool mitKlient; // one client without episodes
    };
    // One case per command that needs something to work on. The client commands run on an empty
    // list, and the episode commands on one client that has no episodes.
    const Fall faelle[] = {
        {"cmdKlientenBearbeiten", "Es gibt keinen Klienten, der bearbeitet werden könnte, nichts wird verändert", false},
        {"cmdKlientenLöschen", "Es sind keine Klienten angelegt", false},
        {"cmdBetreuungHinzufügen", "Bitte zuerst einen Klienten anlegen", false},
        {"cmdBetreuungBearbeiten", "Es gibt keine Betreuung, die bearbeitet werden könnte, nichts wird verändert", true},
        {"cmdBetreuungLöschen", "Es gibt keine zu löschende Betreuung, nichts wird verändert", true},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.knopf);
        // Each case writes its own data and starts a fresh run, so no case sees the files or
        // windows of the one before.
        legeDatenAn(f.mitKlient ? QStringList({kern(1)}) : QStringList());
        starteRahmen();
        // Taken after the start, so the check below compares with what the start itself left, not
        // with the lines given to legeDatenAn.
        const QByteArray kernVorher = leseBytes(pfadKernDat);
        klicke(QString::fromUtf8(f.knopf));
        // The refusal is the only message: nothing asks first and nothing follows it.
        ASSERT_EQ(meldungstest::gezeigt().size(), 1);
        erwarteMeldung(meldungstest::gezeigt().first(), QString::fromUtf8(f.text), Knoepfe::OK,
                       Symbol::Information);
        EXPECT_TRUE(hm->istSichtbar());
        // No registered instance of either form means the command stopped before it built one.
        EXPECT_EQ(Formregister::vorhanden("frmStammdaten"), nullptr);
        EXPECT_EQ(Formregister::vorhanden("frmBetreuungA"), nullptr);
        EXPECT_EQ(leseBytes(pfadKernDat), kernVorher);
        beende();
    }
}

// With no clients at all, adding one first asks a question. "No" is followed by the notice and
// stays in the menu; "yes" opens the client form in add mode.
TEST_F(Hauptmenuetest, ErsterKlientFragtVorher)
{
    // \r is the line break inside message texts, here and in the other expected texts below.
    const QString frage = QStringLiteral(
        "Durch die Anlage eines Klienten in die Datenbank verlieren Sie die Möglichkeit, die Daten "
        "aus dem 'alten' Varnel automatisch zu übernehmen.\rWollen Sie fortfahren ?");
    starte();
    meldungstest::antworte(Antwort::Nein);
    klicke("cmdKlientenHinzufügen");
    ASSERT_EQ(meldungstest::gezeigt().size(), 2);
    erwarteMeldung(meldungstest::gezeigt()[0], frage, Knoepfe::JaNein, Symbol::Ausruf, 2);
    erwarteMeldung(meldungstest::gezeigt()[1], NICHTS, Knoepfe::OK, Symbol::Keins);
    EXPECT_TRUE(hm->istSichtbar());
    EXPECT_EQ(Formregister::vorhanden("frmStammdaten"), nullptr);

    meldungstest::leere();
    meldungstest::antworte(Antwort::Ja);
    klicke("cmdKlientenHinzufügen");
    // After "yes" only the question was shown; no notice follows it.
    ASSERT_EQ(meldungstest::gezeigt().size(), 1);
    EXPECT_FALSE(hm->istSichtbar());
    ASSERT_TRUE(istSichtbar("frmStammdaten"));
    EXPECT_TRUE(stammdaten()->isHinzufuegen);
    EXPECT_EQ(stammdaten()->findChild<QLabel *>("lblHeader")->text(), "neuer Klient");
    // With an empty client list the new id is 1.
    EXPECT_EQ(stammdaten()->aktKernID, 1);
}

TEST_F(Hauptmenuetest, NeuerKlientBekommtDieHoechsteIdPlusEins)
{
    // The ids are out of file order, so the new id proves the rule: the highest (7) plus one gives
    // 8, not the count plus one (4) or the last plus one (6).
    starte({kern(3), kern(7), kern(5)});
    klicke("cmdKlientenHinzufügen");
    // Clients exist, so the first-client question is not asked.
    EXPECT_TRUE(meldungstest::gezeigt().isEmpty());
    EXPECT_EQ(stammdaten()->aktKernID, 8);
    EXPECT_TRUE(stammdaten()->isHinzufuegen);
    EXPECT_FALSE(hm->istSichtbar());
}

// The client form opens on the current client and gives the main menu back with it.
TEST_F(Hauptmenuetest, KlientenBearbeitenUebergibtDenAktuellenKlienten)
{
    // Rows follow the file order 3, 7, 5, so row 1 is client 7, the only one with an episode. That
    // episode lets the check after the return show the menu reloaded for client 7.
    starte({kern(3, "", "Drei"), kern(7, "", "Sieben"), kern(5, "", "Fünf")}, {betr(7, 1)});
    klickeZeile(klienten(), 1);
    klicke("cmdKlientenBearbeiten");
    EXPECT_EQ(stammdaten()->aktKernID, 7);
    EXPECT_FALSE(stammdaten()->isHinzufuegen);
    EXPECT_EQ(stammdaten()->findChild<QLabel *>("lblHeader")->text(), "Klientendaten bearbeiten");
    EXPECT_EQ(stammdaten()->findChild<QLineEdit *>("tbNachname")->text(), "Sieben");
    EXPECT_FALSE(hm->istSichtbar());
    EXPECT_TRUE(istSichtbar("frmStammdaten"));
    EXPECT_TRUE(meldungstest::gezeigt().isEmpty());

    // Leaves the form with its exit button, without saving.
    QTest::mouseClick(stammdaten()->findChild<QPushButton *>("cmdExit"), Qt::LeftButton);
    EXPECT_TRUE(hm->istSichtbar());
    EXPECT_EQ(hm->aktKernID, 7);
    // Row 1 is selected again, and column 1 of the episode list (the episode id) shows client 7's
    // episode 1.
    EXPECT_EQ(ausgewaehlt(klienten()), 1);
    EXPECT_EQ(spalte(betreuungen(), 1), QStringList({"1"}));
}

TEST_F(Hauptmenuetest, NeuerKlientStehtAusgewaehltAmEnde)
{
    // Client 3 is current and has an episode; the new client gets 3 + 1 = 4.
    starte({kern(3), kern(1)}, {betr(3, 1)});
    klicke("cmdKlientenHinzufügen");
    stammdaten()->findChild<QLineEdit *>("tbNachname")->setText("Neu");
    QTest::mouseClick(stammdaten()->findChild<QPushButton *>("cmdOK"), Qt::LeftButton);
    ASSERT_TRUE(hm->istSichtbar());
    // The new client is appended at the end, not sorted in; ids show zero-padded to four digits.
    EXPECT_EQ(spalte(klienten(), 0), QStringList({"0003", "0001", "0004"}));
    EXPECT_EQ(ausgewaehlt(klienten()), 2);
    EXPECT_EQ(hm->aktKernID, 4);
    // The new client is current and has no episodes, so the episode list is empty.
    EXPECT_EQ(anzahl(betreuungen()), 0);
}

// Deleting a client removes its episode, diagnosis and client records and nothing of
// other clients, also where their episode ids are the same.
TEST_F(Hauptmenuetest, KlientLoeschenEntferntAllSeineDatensaetze)
{
    // Client 7's episodes are interleaved with those of clients 1 and 70, and ids 1 and 3 recur
    // across clients. Deletion must match the client id exactly, so 7 must not catch 70.
    const QStringList k = {kern(1), kern(7), kern(70)};
    const QStringList b = {betr(7, 1), betr(1, 1), betr(7, 2), betr(70, 3), betr(7, 3)};
    const QStringList d = {diag(7, 1), diag(1, 1), diag(7, 2), diag(70, 3), diag(7, 3)};
    starte(k, b, d);
    klickeZeile(klienten(), 1);

    // Cancelling the question deletes nothing; the notice follows it.
    meldungstest::antworte(Antwort::Abbrechen);
    klicke("cmdKlientenLöschen");
    ASSERT_EQ(meldungstest::gezeigt().size(), 2);
    erwarteMeldung(meldungstest::gezeigt()[0],
                   "Soll der Klient: 0007\rund alle seine Betreuungen wirklich gelöscht werden ?",
                   Knoepfe::OKAbbrechen, Symbol::Frage, 1);
    erwarteMeldung(meldungstest::gezeigt()[1], NICHTS, Knoepfe::OK, Symbol::Information);
    EXPECT_EQ(leseZeilen1252(pfadKernDat), k);
    EXPECT_EQ(leseZeilen1252(pfadBetrDat), b);
    EXPECT_EQ(hm->aktKernID, 7);

    meldungstest::leere();
    // This time the question is confirmed: the records are removed and no further message appears.
    klicke("cmdKlientenLöschen");
    EXPECT_EQ(meldungstest::gezeigt().size(), 1); // the question only
    EXPECT_EQ(leseZeilen1252(pfadKernDat), QStringList({kern(1), kern(70)}));
    EXPECT_EQ(leseZeilen1252(pfadBetrDat), QStringList({betr(1, 1), betr(70, 3)}));
    EXPECT_EQ(leseZeilen1252(pfadDiagDat), QStringList({diag(1, 1), diag(70, 3)}));
    // The first remaining client (id 1, row 0) becomes current, and its episode 1 is listed.
    EXPECT_EQ(hm->aktKernID, 1);
    EXPECT_EQ(ausgewaehlt(klienten()), 0);
    EXPECT_EQ(spalte(betreuungen(), 1), QStringList({"1"}));
}

// A client without episodes leaves the episode file as it is; the next client's episodes
// are listed all the same.
TEST_F(Hauptmenuetest, KlientOhneBetreuungenGeloeschtZeigtDieDesNaechsten)
{
    // Client 1 has no episodes and is current because it is in the first row.
    starte({kern(1), kern(2)}, {betr(2, 5), betr(2, 6)}, {diag(2, 5), diag(2, 6)});
    ASSERT_EQ(hm->aktKernID, 1);
    klicke("cmdKlientenLöschen");
    EXPECT_EQ(leseZeilen1252(pfadKernDat), QStringList({kern(2)}));
    EXPECT_EQ(hm->aktKernID, 2);
    // Client 2's episodes 5 and 6 are listed, with the second of the two rows selected.
    EXPECT_EQ(spalte(betreuungen(), 1), QStringList({"5", "6"}));
    EXPECT_EQ(ausgewaehlt(betreuungen()), 1);
}

TEST_F(Hauptmenuetest, LetzterKlientGeloeschtBietetDenImportWiederAn)
{
    // The import button stays hidden while any client exists.
    starte({kern(4)}, {betr(4, 1)}, {diag(4, 1)});
    ASSERT_FALSE(ctl("cmdDatenübernahme")->isVisible());
    klicke("cmdKlientenLöschen");
    EXPECT_TRUE(leseZeilen1252(pfadKernDat).isEmpty());
    EXPECT_TRUE(leseZeilen1252(pfadBetrDat).isEmpty());
    EXPECT_TRUE(leseZeilen1252(pfadDiagDat).isEmpty());
    EXPECT_EQ(anzahl(klienten()), 0);
    EXPECT_EQ(anzahl(betreuungen()), 0);
    // With no client left, the current id is 0.
    EXPECT_EQ(hm->aktKernID, 0);
    EXPECT_TRUE(ctl("cmdDatenübernahme")->isVisible());
    // Only the confirmation question was shown.
    EXPECT_EQ(meldungstest::gezeigt().size(), 1);
}

TEST_F(Hauptmenuetest, NeueBetreuungZaehltNurDieBetreuungenDesKlienten)
{
    // Client 1 has episode 9, but client 2's highest is 2, so the new id is 2 + 1 = 3. The highest
    // is taken over the current client's episodes only.
    starte({kern(1), kern(2)}, {betr(1, 9), betr(2, 2), betr(2, 1)});
    klickeZeile(klienten(), 1);
    klicke("cmdBetreuungHinzufügen");
    frmBetreuungA *b = betreuungsform();
    EXPECT_FALSE(b->isBetrZeitraumErstEingabe); // its activation opened the period dialog
    EXPECT_TRUE(b->isFrmNeuAufgerufen);
    EXPECT_TRUE(b->isNeueBetreuung);
    EXPECT_FALSE(b->isZeitraumAngelegt);
    EXPECT_EQ(b->aktKernID, 2);
    // Highest episode id of client 2 (2) plus one.
    EXPECT_EQ(b->aktBetreuungID, 3);
    EXPECT_TRUE(b->istSichtbar());
    EXPECT_FALSE(hm->istSichtbar());
    EXPECT_EQ(Navigation::aktuelleSeite(), b);
}

TEST_F(Hauptmenuetest, ErsteBetreuungBekommtDieIdEins)
{
    // Client 2 has no episodes, so it gets 1 although client 1 already uses 9.
    starte({kern(1), kern(2)}, {betr(1, 9)});
    klickeZeile(klienten(), 1);
    klicke("cmdBetreuungHinzufügen");
    EXPECT_EQ(betreuungsform()->aktBetreuungID, 1);
}

// A new id needs the highest one: when its file cannot be read, or no id follows it, the
// command stops with a message and opens nothing.
TEST_F(Hauptmenuetest, OhneNeueIdOeffnetSichKeinFormular)
{
    // An id already at the qint32 maximum leaves no next id.
    constexpr int groesste = std::numeric_limits<qint32>::max();
    struct Fall {
        const char *name;
        const char *knopf;
        QStringList kern, betr;
        const QString *unlesbar; // made unreadable after the start
        const char *meldung;     // part of the message
    };
    // For each add command there are two cases: the highest id is already at the maximum, or the
    // file it is read from cannot be read.
    const Fall faelle[] = {
        {"Klient, größte Id", "cmdKlientenHinzufügen", {kern(groesste)}, {}, nullptr, "Ein neuer Klient"},
        {"Klient, unlesbar", "cmdKlientenHinzufügen", {kern(1)}, {}, &pfadKernDat, "kernDat.txt"},
        {"Betreuung, größte Id", "cmdBetreuungHinzufügen", {kern(1)}, {betr(1, groesste)}, nullptr,
         "Eine neue Betreuung"},
        {"Betreuung, unlesbar", "cmdBetreuungHinzufügen", {kern(1)}, {betr(1, 3)}, &pfadBetrDat, "betrDat.txt"},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        starte(f.kern, f.betr);
        if (f.unlesbar) {
            // Replaces the file with a directory of the same path. The start has already loaded
            // the lists, so only the command's own read fails.
            QFile::remove(*f.unlesbar);
            QDir().mkdir(*f.unlesbar);
        }
        klicke(QString::fromUtf8(f.knopf));
        ASSERT_EQ(meldungstest::gezeigt().size(), 1);
        // A single critical message, which names the cause or the file.
        EXPECT_EQ(meldungstest::gezeigt()[0].symbol, Symbol::Kritisch);
        EXPECT_TRUE(meldungstest::gezeigt()[0].text.contains(QString::fromUtf8(f.meldung)));
        EXPECT_TRUE(hm->istSichtbar());
        EXPECT_FALSE(istSichtbar("frmStammdaten"));
        EXPECT_FALSE(istSichtbar("frmBetreuungA"));
        // The directory is removed so the next case can write the file again. In the other cases
        // the client file must be unchanged: no record was appended past the maximum.
        if (f.unlesbar)
            QDir(*f.unlesbar).removeRecursively();
        else
            EXPECT_EQ(leseZeilen1252(pfadKernDat), f.kern);
        beende();
    }
}

TEST_F(Hauptmenuetest, BetreuungBearbeitenUebergibtDieAusgewaehlteBetreuung)
{
    // Client 2's episodes 4 and 8 are listed in file order, so row 0 is episode 4.
    starte({kern(1), kern(2)}, {betr(2, 4), betr(2, 8), betr(1, 1)});
    klickeZeile(klienten(), 1);
    klickeZeile(betreuungen(), 0);
    klicke("cmdBetreuungBearbeiten");
    frmBetreuungA *b = betreuungsform();
    EXPECT_FALSE(b->isBetrZeitraumErstEingabe);
    EXPECT_FALSE(b->isFrmNeuAufgerufen); // its activation loaded the episode
    EXPECT_FALSE(b->isNeueBetreuung);
    // Editing marks the period as existing; for a new episode it is still missing.
    EXPECT_TRUE(b->isZeitraumAngelegt);
    EXPECT_EQ(b->aktKernID, 2);
    EXPECT_EQ(b->aktBetreuungID, 4);
    EXPECT_TRUE(b->istSichtbar());
    EXPECT_FALSE(hm->istSichtbar());
}

// The care-episode page gives the main menu back, which reads its lists anew.
TEST_F(Hauptmenuetest, BetreuungsseiteGibtDasHauptmenueZurueck)
{
    starte({kern(1), kern(2)}, {betr(2, 4)});
    klickeZeile(klienten(), 1);
    klicke("cmdBetreuungBearbeiten");
    // The episode file is rewritten while the page is open. Episode 5 in the list after the exit
    // shows the menu rereads the file on return.
    schreibeZeilen1252(pfadBetrDat, {betr(2, 4), betr(2, 5)});
    QTest::mouseClick(betreuungsform()->findChild<QPushButton *>("cmdExit"), Qt::LeftButton);
    EXPECT_FALSE(betreuungsform()->istSichtbar());
    EXPECT_TRUE(hm->istSichtbar());
    EXPECT_EQ(Navigation::aktuelleSeite(), hm);
    EXPECT_EQ(hm->aktKernID, 2);
    EXPECT_EQ(spalte(betreuungen(), 1), QStringList({"4", "5"}));
    // Leaving the page stores its position in the ini.
    EXPECT_FALSE(getIniWert("frmBetreuungA.top").isEmpty());
}

TEST_F(Hauptmenuetest, BetreuungLoeschenFragtUndSetztDenStatusNeu)
{
    struct Fall {
        const char *name;
        QStringList betr;
        int loeschen; // row of the episode list
        QString status;
    };
    // In each case one of client 7's episodes is deleted, and the expected status is what client
    // 7's remaining episodes give. In the first case row 1 (betr(7, 2), without dates) goes,
    // leaving only the dated episode 1, so the status goes from "o" to "a".
    const QList<Fall> faelle = {
        {"die einzige offene", {betr(7, 1, "01.01.2019", "31.12.2019"), betr(7, 2)}, 1, "a"},
        {"die letzte", {betr(7, 1, "01.01.2019", "31.12.2019")}, 0, ""},
        {"eine von zwei offenen", {betr(7, 1), betr(7, 2)}, 0, "o"},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        QStringList d;
        for (const QString &b : f.betr)
            d.append(diag(7, getFeld(b, 2).toInt()));
        // Client 3's episode 2 comes after client 7's, with id 2 also used by client 7. The checks
        // below show it untouched.
        legeDatenAn({kern(3, "a"), kern(7, "o")}, f.betr + QStringList({betr(3, 2, "01.01.2019", "02.02.2019")}),
                    d);
        starteRahmen();
        klickeZeile(klienten(), 1);
        klickeZeile(betreuungen(), f.loeschen);
        // Read from the list before the deletion, for the expected question and for checking the
        // diagnosis is gone.
        const QString betrID = spalte(betreuungen(), 1)[f.loeschen];

        meldungstest::antworte(Antwort::Abbrechen);
        klicke("cmdBetreuungLöschen");
        ASSERT_EQ(meldungstest::gezeigt().size(), 2);
        erwarteMeldung(meldungstest::gezeigt()[0],
                       "Soll Betreuung kernID: 7 betrID: " + betrID + " wirklich gelöscht werden ?",
                       Knoepfe::OKAbbrechen, Symbol::Frage, 1);
        erwarteMeldung(meldungstest::gezeigt()[1], NICHTS, Knoepfe::OK, Symbol::Information);
        // The + 1 is client 3's episode.
        EXPECT_EQ(leseZeilen1252(pfadBetrDat).size(), f.betr.size() + 1);

        meldungstest::leere();
        klicke("cmdBetreuungLöschen");
        EXPECT_EQ(meldungstest::gezeigt().size(), 1);
        QStringList bleibt = f.betr;
        bleibt.removeAt(f.loeschen);
        EXPECT_EQ(leseZeilen1252(pfadBetrDat), bleibt + QStringList({betr(3, 2, "01.01.2019", "02.02.2019")}));
        // Diagnoses exist only for client 7's episodes, so their count equals the episodes left.
        EXPECT_EQ(leseZeilen1252(pfadDiagDat).size(), bleibt.size());
        EXPECT_FALSE(leseZeilen1252(pfadDiagDat).contains(diag(7, betrID.toInt())));
        // The new status is written into client 7's record and shown in column 1 of its row.
        EXPECT_EQ(leseZeilen1252(pfadKernDat), QStringList({kern(3, "a"), kern(7, f.status)}));
        EXPECT_EQ(text(klienten(), 1, 1), f.status);
        EXPECT_EQ(hm->aktKernID, 7);
        EXPECT_EQ(anzahl(betreuungen()), bleibt.size());

        beende();
    }
}

// The rollback returns to the data of the run's start, as often as it is asked for; the
// current client that it removed leaves no row selected and no episode listed.
TEST_F(Hauptmenuetest, VerwerfenKehrtZumStandBeimStartZurueck)
{
    const QStringList k = {kern(1), kern(2)};
    const QStringList b = {betr(1, 1)};
    const QStringList d = {diag(1, 1)};
    starte(k, b, d);
    const QString frage = QStringLiteral(
        "Wollen Sie wirklich die Eingaben dieser Sitzung verwerfen und die Datenbank auf den Zustand "
        "zurücksetzen, auf dem sie vor ihrem Aufruf war ?");
    for (int runde = 0; runde < 2; ++runde) {
        SCOPED_TRACE(runde);
        // These writes stand for this run's changes: client 3 with an episode and a diagnosis,
        // added after the start's backup of k, b and d.
        schreibeZeilen1252(pfadKernDat, k + QStringList({kern(3)}));
        schreibeZeilen1252(pfadBetrDat, b + QStringList({betr(3, 1)}));
        schreibeZeilen1252(pfadDiagDat, d + QStringList({diag(3, 1)}));
        // Client 3 is made current and the menu activated, so its row (2) is selected before the
        // rollback removes it.
        hm->aktKernID = 3;
        hm->aktiviere();
        ASSERT_EQ(ausgewaehlt(klienten()), 2);

        meldungstest::leere();
        meldungstest::antworte(Antwort::Nein);
        klicke("cmdRollback");
        ASSERT_EQ(meldungstest::gezeigt().size(), 2);
        erwarteMeldung(meldungstest::gezeigt()[0], frage, Knoepfe::JaNein, Symbol::Frage, 2);
        erwarteMeldung(meldungstest::gezeigt()[1], NICHTS, Knoepfe::OK, Symbol::Keins);
        // After "no" the three clients are still there.
        EXPECT_EQ(leseZeilen1252(pfadKernDat).size(), 3);

        meldungstest::leere();
        meldungstest::antworte(Antwort::Ja);
        klicke("cmdRollback");
        EXPECT_EQ(meldungstest::gezeigt().size(), 1);
        EXPECT_EQ(leseZeilen1252(pfadKernDat), k);
        EXPECT_EQ(leseZeilen1252(pfadBetrDat), b);
        EXPECT_EQ(leseZeilen1252(pfadDiagDat), d);
        // The copy still holds the start's data, which lets the second round roll back to the same
        // state.
        EXPECT_EQ(leseZeilen1252(pfadKernDatBak), k);
        EXPECT_EQ(spalte(klienten(), 0), QStringList({"0001", "0002"}));
        // The current id stays 3 though that client is gone; no row is selected and no episodes
        // are listed.
        EXPECT_EQ(hm->aktKernID, 3);
        EXPECT_EQ(ausgewaehlt(klienten()), -1);
        EXPECT_EQ(anzahl(betreuungen()), 0);
        // Nothing works on the client that is gone.
        meldungstest::leere();
        // With no current client these commands show nothing and open nothing.
        klicke("cmdKlientenBearbeiten");
        klicke("cmdBetreuungHinzufügen");
        EXPECT_TRUE(meldungstest::gezeigt().isEmpty());
        EXPECT_TRUE(hm->istSichtbar());
    }
    // A click makes a client current again.
    klickeZeile(klienten(), 0);
    // Row 0 is client 1, whose episode 1 is listed again.
    EXPECT_EQ(hm->aktKernID, 1);
    EXPECT_EQ(spalte(betreuungen(), 1), QStringList({"1"}));
}

TEST_F(Hauptmenuetest, VerwerfenLaesstAktuellenKlientenStehen)
{
    // Nothing changed since the start, so client 2 still exists after the rollback.
    starte({kern(1), kern(2)});
    klickeZeile(klienten(), 1);
    meldungstest::antworte(Antwort::Ja);
    // Rolling back does not move the selection off a client that still exists.
    klicke("cmdRollback");
    EXPECT_EQ(meldungstest::gezeigt().size(), 1);
    EXPECT_EQ(hm->aktKernID, 2);
    EXPECT_EQ(ausgewaehlt(klienten()), 1);
}

// A rollback that has been done says so also when the lists cannot be read afterwards, in
// one message that names the file.
TEST_F(Hauptmenuetest, VerwerfenMitUnlesbarerListeSagtDassVerworfenWurde)
{
    starte({kern(1)}, {betr(1, 1)});
    // An episode added after the start, which the rollback must drop.
    schreibeZeilen1252(pfadBetrDat, {betr(1, 1), betr(1, 2)});
    // Sets the read failure for the episode file and clears it on scope exit, also when an ASSERT
    // returns early.
    struct Lesen {
        Lesen() { zeilendateitest::lesenScheitertIn(pfadBetrDat); }
        ~Lesen() { zeilendateitest::lesenScheitertIn({}); }
    } scheitert;
    meldungstest::leere();
    meldungstest::antworte(Antwort::Ja);
    klicke("cmdRollback");
    ASSERT_EQ(meldungstest::gezeigt().size(), 2);
    // The second message; the first is the question.
    erwarteMeldung(meldungstest::gezeigt()[1],
                   QStringLiteral("Die Eingaben dieser Sitzung wurden verworfen, die Listen konnten danach aber "
                                  "nicht gelesen werden:\rDie Datei ")
                       + QDir::toNativeSeparators(pfadBetrDat)
                       + QStringLiteral(" konnte nicht gelesen werden. Beim Zugriff auf den Datenträger trat ein "
                                        "Ein-/Ausgabefehler auf."),
                   Knoepfe::OK, Symbol::Kritisch);
    // The file itself was restored to one episode. The client list was read, but the episode list
    // stays empty.
    EXPECT_EQ(leseZeilen1252(pfadBetrDat), QStringList({betr(1, 1)}));
    EXPECT_EQ(anzahl(klienten()), 1);
    EXPECT_EQ(anzahl(betreuungen()), 0);
}

// A copy that has gone missing since the start, or a disk too full for the copies: the
// rollback names the file and changes no data file, also not those whose copies were fine.
TEST_F(Hauptmenuetest, VerwerfenOhneVollstaendigeKopienAendertNichts)
{
    struct Fall {
        const char *name;
        bool kopieFehlt;
        const QString &datei;
        QString ursache; // named after the sentence that names the failure
    };
    // The diagnosis copy is deleted after the start, or the data files are rewritten under a size
    // limit. Each case expects a different file to be named.
    const Fall faelle[] = {
        {"Kopie fehlt", true, pfadDiagDatBak,
         " konnte nicht gelesen werden. Die Datei oder ihr Ordner ist nicht vorhanden."},
        {"Platte voll", false, pfadBetrDat,
         " konnte nicht geschrieben werden. Eine Datei würde größer, als das System zulässt. Sie ist unverändert."}};
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        // kernDat is small enough to copy, betrDat is not.
        starte({kern(1)}, {betr(1, 1)}, {diag(1, 1)});
        schreibeZeilen1252(pfadKernDat, {kern(1), kern(2)});
        schreibeZeilen1252(pfadBetrDat, {betr(1, 1), betr(2, 1)});
        const QByteArray kernVorher = leseBytes(pfadKernDat);
        const QByteArray betrVorher = leseBytes(pfadBetrDat);
        if (f.kopieFehlt)
            QFile::remove(pfadDiagDatBak);
        meldungstest::antworte(Antwort::Ja);
        {
            // The limit, kernDat.bak's size plus 10 bytes, holds only within this block, so the
            // checks and beende below write without it.
            std::optional<Dateigrenze> grenze;
            if (!f.kopieFehlt)
                grenze.emplace(leseBytes(pfadKernDatBak).size() + 10);
            klicke("cmdRollback");
        }
        ASSERT_EQ(meldungstest::gezeigt().size(), 2);
        const Meldung m = meldungstest::gezeigt()[1];
        EXPECT_EQ(m.symbol, Symbol::Kritisch);
        EXPECT_EQ(m.text, "Die Datei " + QDir::toNativeSeparators(f.datei) + f.ursache
                              + "\rDie Eingaben dieser Sitzung wurden nicht verworfen.");
        // Neither data file changed, though the client file alone would have been restored.
        EXPECT_EQ(leseBytes(pfadKernDat), kernVorher);
        EXPECT_EQ(leseBytes(pfadBetrDat), betrVorher);
        EXPECT_EQ(anzahl(klienten()), 2);
        // Six files are the three data files and their copies; five when the diagnosis copy was
        // removed. No other file is left in the folder.
        EXPECT_EQ(QDir(pfadDaten).entryList(QDir::Files).size(), f.kopieFehlt ? 5 : 6);
        beende();
    }
}

// The disk reports an error when Daten is flushed after the first rename: the change is in
// place and is said to be. A single file rewritten goes on as a success after a warning; a
// change of several files keeps its journal, and the message says that the next start
// completes it, never that the file is unchanged.
TEST_F(Hauptmenuetest, FehlerBeimSichernNachDerUmbenennung)
{
    // The cause sentence that ends each expected message, after the file's name.
    const QString ursache = QStringLiteral(" Beim Zugriff auf den Datenträger trat ein Ein-/Ausgabefehler auf.");
    // Flushes that work before the failing one: a journal's comes first.
    const auto scheitertNach = [](int uebergehen) { zeilendateitest::ordnerSicherungScheitert(1, EIO, uebergehen); };
    // Starts and then appends client 3 to the client file after the start's backup. The rollback
    // then has something to discard, and each case starts with three clients.
    const auto zuerst = [&] {
        starte({kern(1, "o"), kern(2)}, {betr(1, 1)}, {diag(1, 1)});
        schreibeZeilen1252(pfadKernDat, {kern(1, "o"), kern(2), kern(3)}); // after the backup
    };
    struct Fall {
        const char *name;
        std::function<void()> tue;
        const QString &datei; // named in the message
        QString folge;        // what the message says after the cause; empty: a warning only
        QStringList kern;     // kernDat.txt afterwards
    };
    // Saving one client rewrites one file and writes no journal, so its failure is set at the
    // first flush and gives only a warning. The multi-file changes let one flush through first.
    const Fall faelle[] = {
        {"Klient speichern",
         [&] {
             zuerst();
             klicke("cmdKlientenBearbeiten");
             stammdaten()->findChild<QLineEdit *>("tbNachname")->setText("Neu");
             scheitertNach(0);
             QTest::mouseClick(stammdaten()->findChild<QPushButton *>("cmdOK"), Qt::LeftButton);
         },
         pfadKernDat, {}, {kern(1, "o", "Neu"), kern(2), kern(3)}},
        {"Klient löschen",
         [&] {
             zuerst();
             meldungstest::antworte(Antwort::OK);
             scheitertNach(1);
             klicke("cmdKlientenLöschen");
         },
         pfadBetrDat, "Die Änderung wird beim nächsten Start des Programms abgeschlossen.", {kern(2), kern(3)}},
        {"Betreuung löschen",
         [&] {
             zuerst();
             meldungstest::antworte(Antwort::OK);
             scheitertNach(1);
             klicke("cmdBetreuungLöschen");
         },
         pfadBetrDat, "Die Änderung wird beim nächsten Start des Programms abgeschlossen.",
         {kern(1), kern(2), kern(3)}},
        {"Eingaben verwerfen",
         [&] {
             zuerst();
             meldungstest::antworte(Antwort::Ja);
             scheitertNach(1);
             klicke("cmdRollback");
         },
         pfadKernDat, "Die Eingaben dieser Sitzung werden beim nächsten Start des Programms verworfen.",
         {kern(1, "o"), kern(2)}},
        {"Sicherung",
         [&] {
             // The failure is set before the start, so it hits the backup the start makes; the
             // message names the client file's copy.
             scheitertNach(1);
             starte({kern(1, "o"), kern(2)}, {betr(1, 1)}, {diag(1, 1)});
         },
         pfadKernDatBak, "Die Sicherung wird beim nächsten Start des Programms abgeschlossen.",
         {kern(1, "o"), kern(2)}},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        f.tue();
        // Switched off right after the action, so the checks and beende flush normally.
        zeilendateitest::ordnerSicherungScheitert(0);
        const QString text = "Die Datei " + QDir::toNativeSeparators(f.datei)
                             + " wurde geschrieben, doch der Datenträger meldete beim Sichern einen Fehler." + ursache;
        ASSERT_FALSE(meldungstest::gezeigt().isEmpty());
        const Meldung m = meldungstest::gezeigt().last();
        EXPECT_EQ(m.text, f.folge.isEmpty() ? text : text + "\r" + f.folge);
        EXPECT_EQ(m.symbol, f.folge.isEmpty() ? Symbol::Ausruf : Symbol::Kritisch);
        // The backup case is checked on the copy, the other cases on the client file.
        const QString &kernDatei = f.datei == pfadKernDatBak ? pfadKernDatBak : pfadKernDat;
        EXPECT_EQ(leseZeilen1252(kernDatei), f.kern);
        // The journal exists exactly in the cases whose message promises completion at the next
        // start.
        EXPECT_EQ(QFile::exists(QDir(pfadDaten).filePath("journal.pelnodra")), !f.folge.isEmpty());
        // The window goes on as after the change: the main menu shows what is in place.
        EXPECT_TRUE(hm->istSichtbar());
        EXPECT_FALSE(istSichtbar("frmStammdaten"));
        EXPECT_EQ(anzahl(klienten()), f.kern.size());
        beende();
        // The next start finds the change complete as it stands.
        ASSERT_TRUE(stelleSammelaenderungWiederHer());
        EXPECT_EQ(leseZeilen1252(kernDatei), f.kern);
        // Cleared so the next case sees only its own messages.
        meldungstest::leere();
    }
}

// When the episodes of a client cannot be deleted, the client stays with them.
TEST_F(Hauptmenuetest, KlientBleibtWennSeineBetreuungenNichtGeloeschtWerdenKoennen)
{
    const QStringList k = {kern(1), kern(2)};
    const QStringList b = {betr(1, 1), betr(1, 2), betr(2, 1)};
    starte(k, b, {diag(1, 1), diag(1, 2), diag(2, 1)});
    {
        // The 100-byte limit holds only during the click. The critical message names the episode
        // file.
        Dateigrenze grenze(100);
        klicke("cmdKlientenLöschen");
    }
    ASSERT_EQ(meldungstest::gezeigt().size(), 2);
    EXPECT_EQ(meldungstest::gezeigt()[1].symbol, Symbol::Kritisch);
    EXPECT_EQ(meldungstest::texte()[1], "Die Datei " + QDir::toNativeSeparators(pfadBetrDat)
                                            + " konnte nicht geschrieben werden. Eine Datei würde größer, als das "
                                              "System zulässt. Sie ist unverändert.");
    EXPECT_EQ(leseZeilen1252(pfadKernDat), k);
    EXPECT_EQ(leseZeilen1252(pfadBetrDat), b);
    // Client 1 stays current with both of its episodes listed.
    EXPECT_EQ(hm->aktKernID, 1);
    EXPECT_EQ(anzahl(betreuungen()), 2);
}

TEST_F(Hauptmenuetest, ExportSperrtDasHauptmenueBisZuSeinemExit)
{
    starte({kern(1)});
    // Export keeps the main menu visible but inactive until its exit.
    menuepunkt("mnExport")->trigger();
    EXPECT_TRUE(hm->istSichtbar());
    EXPECT_FALSE(hm->istAktiv());
    ASSERT_TRUE(istSichtbar("frmExport"));
    EXPECT_EQ(form("frmExport")->titel(), programmTitel);

    // Written while the export is open; two clients listed after the exit show the menu rereads
    // the file.
    schreibeZeilen1252(pfadKernDat, {kern(1), kern(2)});
    QTest::mouseClick(form("frmExport")->findChild<QPushButton *>("cmdExit"), Qt::LeftButton);
    EXPECT_FALSE(istSichtbar("frmExport"));
    EXPECT_TRUE(hm->istAktiv());
    EXPECT_EQ(Navigation::aktivesForm(), hm);
    EXPECT_EQ(anzahl(klienten()), 2);
    // Each menu action is enabled again after the export closes.
    for (QAction *a : m_rahmen->menuBar()->actions())
        EXPECT_TRUE(a->isEnabled());
    EXPECT_FALSE(getIniWert("frmExport.top").isEmpty());
}

TEST_F(Hauptmenuetest, InfoLaesstDasHauptmenueBedienbar)
{
    starte({kern(1)});
    // Info opens next to the main menu, which stays active.
    menuepunkt("mnInfo")->trigger();
    EXPECT_TRUE(istSichtbar("frmInfo"));
    EXPECT_TRUE(hm->istSichtbar());
    EXPECT_TRUE(hm->istAktiv());
}

// The transfer closes the main menu and brings it back; the backup is not repeated.
TEST_F(Hauptmenuetest, ExcelSchliesstDasHauptmenueUndZeigtEsWieder)
{
    // Sets the spreadsheet program for the transfer and switches it off after the menu item, so
    // later tests are not affected.
    tabellenprogrammtest::ein(QStringLiteral("calc.desktop"));
    starte({kern(1)});
    menuepunkt("mnExcel")->trigger();
    tabellenprogrammtest::aus();
    EXPECT_FALSE(hm->istSichtbar());
    ASSERT_TRUE(istSichtbar("frmZuExcel"));
    EXPECT_FALSE(getIniWert("frmHauptmenü.top").isEmpty());
    // The menu bar has no actions while the transfer form is shown; three are back afterwards.
    EXPECT_TRUE(m_rahmen->menuBar()->actions().isEmpty());

    schreibeZeilen1252(pfadKernDat, {kern(1), kern(2)});
    QTest::mouseClick(form("frmZuExcel")->findChild<QPushButton *>("cmdFertig"), Qt::LeftButton);
    EXPECT_FALSE(istSichtbar("frmZuExcel"));
    EXPECT_TRUE(hm->istSichtbar());
    EXPECT_EQ(Navigation::aktivesForm(), hm);
    EXPECT_EQ(anzahl(klienten()), 2);
    // The copy still holds only client 1 though the file now has two: returning from the transfer
    // made no new backup.
    EXPECT_EQ(leseZeilen1252(pfadKernDatBak), QStringList({kern(1)}));
    EXPECT_EQ(m_rahmen->menuBar()->actions().size(), 3);
}

TEST_F(Hauptmenuetest, ImportVerstecktDasHauptmenueUndGibtEsZurueck)
{
    // No data, so the import button is shown.
    starte();
    klicke("cmdDatenübernahme");
    EXPECT_FALSE(hm->istSichtbar());
    ASSERT_TRUE(istSichtbar("frmDatenÜbernahme"));
    EXPECT_EQ(Navigation::aktuelleSeite(), form("frmDatenÜbernahme"));

    schreibeZeilen1252(pfadKernDat, {kern(1)});
    QTest::mouseClick(form("frmDatenÜbernahme")->findChild<QPushButton *>("cmdExit"), Qt::LeftButton);
    EXPECT_FALSE(istSichtbar("frmDatenÜbernahme"));
    EXPECT_TRUE(hm->istSichtbar());
    EXPECT_TRUE(hm->istAktiv());
    EXPECT_EQ(Navigation::aktuelleSeite(), hm);
    EXPECT_EQ(anzahl(klienten()), 1);
    // Once a client exists after the import, the button is hidden.
    EXPECT_FALSE(ctl("cmdDatenübernahme")->isVisible());
    EXPECT_FALSE(getIniWert("frmDatenÜbernahme.top").isEmpty());
}

TEST_F(Hauptmenuetest, ExitUndBeendenSpeichernDieRahmenpositionUndEnden)
{
    // The exit button and the quit menu item each must save the frame's position and end without a
    // message.
    for (const bool ueberMenue : {false, true}) {
        SCOPED_TRACE(ueberMenue);
        starte({kern(1)});
        m_rahmen->move(90, 60);
        if (ueberMenue)
            menuepunkt("mnBeenden")->trigger();
        else
            klicke("cmdExit");
        EXPECT_FALSE(hm->istSichtbar());
        EXPECT_FALSE(m_rahmen->isVisible());
        EXPECT_TRUE(meldungstest::gezeigt().isEmpty());
        const QStringList ini = leseZeilen1252(pfadIni);
        // The ini holds exactly two lines, top first, then left.
        ASSERT_EQ(ini.size(), 2);
        EXPECT_TRUE(ini[0].startsWith("frmHauptmenü.top = ")) << ini[0].toStdString();
        EXPECT_TRUE(ini[1].startsWith("frmHauptmenü.left = ")) << ini[1].toStdString();
        // The stored left value equals the frame's left after the move.
        EXPECT_EQ(getIniWert("frmHauptmenü.left").toDouble(), m_rahmen->left());
        beende();
    }
}

} // namespace
