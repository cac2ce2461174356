// Main menu: window, activation, backup and the two lists.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <cerrno>
#include <optional>
#include <stdexcept>

#include "Hauptmenuetest.h"
#include "core/Dateigrenze.h"
#include "core/Fadengrenze.h"
#include "clients/Listenansicht.h"
#include "clients/frmStammdaten.h"
#include "episodes/frmBetreuungA.h"
#include "widgets/Meldungsfenster.h"
#include "widgets/Twips.h"

namespace {

struct Knopf {
    const char *name;
    const char *text;
    int left, top, breite, hoehe;
    QRgb farbe;
};

// Checks each command button's caption, geometry and colour, the three labels, both lists'
// geometry, the window size and the order the focus chain visits the controls in.
TEST_F(Hauptmenuetest, SteuerelementeStehenAnIhrenPlaetzen)
{
    starte();
    const Knopf knoepfe[] = {
        {"cmdExit", "&Exit", 9600, 840, 1215, 615, 0xCC4242},
        {"cmdRollback", "Eingaben dieser Sitzung verwerfen", 9600, 1560, 1215, 735, 0xFFFFC0},
        {"cmdDatenübernahme", "Import der Daten aus Varnel", 9600, 2400, 1215, 735, 0xFFFFC0},
        {"cmdKlientenHinzufügen", "Klienten hinzufügen", 9600, 3240, 1215, 615, 0x6363CC},
        {"cmdKlientenBearbeiten", "Klienten bearbeiten", 9600, 3960, 1215, 615, 0x6363CC},
        {"cmdKlientenLöschen", "Klienten löschen", 9600, 4680, 1215, 615, 0x6363CC},
        {"cmdBetreuungHinzufügen", "Betreuung hinzufügen", 9600, 6360, 1215, 615, 0x6363CC},
        {"cmdBetreuungBearbeiten", "Betreuung bearbeiten", 9600, 7080, 1215, 615, 0x6363CC},
        {"cmdBetreuungLöschen", "Betreuung löschen", 9600, 7800, 1215, 615, 0x6363CC},
    };
    for (const Knopf &k : knoepfe) {
        SCOPED_TRACE(k.name);
        // The object names hold umlauts, so they and the captions are converted from UTF-8 before
        // ctl looks the widget up by name.
        auto *b = ctl<FarbButton>(QString::fromUtf8(k.name));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->text(), QString::fromUtf8(k.text));
        EXPECT_EQ(b->geometry(), twipsRect(k.left, k.top, k.breite, k.hoehe));
        // The mask drops the alpha byte of rgb(), so only the colour channels are compared with
        // the table value.
        EXPECT_EQ(b->farbe().rgb() & 0xFFFFFF, k.farbe);
    }

    struct Beschriftung {
        const char *name, *text;
        int left, top, breite, hoehe;
        // Expected point size; sizes such as 13.5 and 14.25 are fractional, hence the double
        // comparison.
        double punkte;
    };
    const Beschriftung labels[] = {
        {"lblHeader", "Hauptmenü", 120, 240, 10695, 375, 13.5},
        {"Label1", "Klienten", 480, 960, 3375, 375, 13.5},
        {"Label2", "Betreuungen des ausgewählten Klienten", 1680, 5880, 5175, 375, 14.25},
    };
    for (const Beschriftung &l : labels) {
        SCOPED_TRACE(l.name);
        auto *label = ctl<QLabel>(QString::fromUtf8(l.name));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString::fromUtf8(l.text));
        EXPECT_EQ(label->geometry(), twipsRect(l.left, l.top, l.breite, l.hoehe));
        EXPECT_DOUBLE_EQ(label->font().pointSizeF(), l.punkte);
    }
    EXPECT_EQ(klienten()->geometry(), twipsRect(480, 1440, 8655, 3855));
    EXPECT_EQ(betreuungen()->geometry(), twipsRect(1680, 6360, 5175, 2055));
    // The window size goes through px, the same conversion the column widths in
    // ListenHabenIhreSpalten use.
    EXPECT_EQ(hm->size(), QSize(px(11010), px(8865)));

    // Tab order: the command buttons, Exit, both lists, then import and rollback.
    const QStringList reihe = {"cmdKlientenHinzufügen", "cmdKlientenBearbeiten",
                               "cmdKlientenLöschen",    "cmdBetreuungHinzufügen",
                               "cmdBetreuungBearbeiten", "cmdBetreuungLöschen",
                               "cmdExit",               "lvwKlienten",
                               "lvwBetreuungen",        "cmdDatenübernahme",
                               "cmdRollback"};
    // Collects each listed name the first time the chain reaches it, so unlisted widgets in
    // between are skipped and the result keeps the chain's order.
    QStringList gefunden;
    QWidget *w = ctl(reihe.first());
    // The focus chain is circular, so the 200-step cap ends the walk if a listed widget is never
    // reached; it stops early once all eleven are found. Starting at the first listed button, the
    // result equals reihe only if the chain meets the names in this order.
    for (int i = 0; i < 200 && gefunden.size() < reihe.size(); ++i, w = w->nextInFocusChain())
        if (reihe.contains(w->objectName()) && !gefunden.contains(w->objectName()))
            gefunden.append(w->objectName());
    EXPECT_EQ(gefunden, reihe);
}

TEST_F(Hauptmenuetest, ListenHabenIhreSpalten)
{
    starte();
    const QTreeView *k = klienten();
    const QList<QPair<QString, int>> kSpalten = {{"kernID", 700}, {"i", 250},     {"Nachname", 1400},
                                                 {"Vorname", 1400}, {"Straße", 1440}, {"PLZ", 700},
                                                 {"Ort", 1300},   {"GebDatum", 1100}};
    // Asserting the count first keeps the loop from indexing columns the model lacks.
    ASSERT_EQ(k->model()->columnCount(), kSpalten.size());
    for (int i = 0; i < kSpalten.size(); ++i) {
        EXPECT_EQ(k->model()->headerData(i, Qt::Horizontal).toString(), kSpalten[i].first);
        EXPECT_EQ(k->columnWidth(i), px(kSpalten[i].second));
        EXPECT_FALSE(k->isColumnHidden(i));
    }
    const QTreeView *b = betreuungen();
    const QStringList bKoepfe = {"kernID", "betrID", "von", "bis"};
    ASSERT_EQ(b->model()->columnCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(b->model()->headerData(i, Qt::Horizontal).toString(), bKoepfe[i]);
    // The episode list's kernID column is hidden; only the widths of betrID and von are fixed
    // here.
    EXPECT_TRUE(b->isColumnHidden(0));
    EXPECT_EQ(b->columnWidth(1), px(1000));
    EXPECT_EQ(b->columnWidth(2), px(1750));
    // Both lists are flat, select one whole row at a time and leave Qt's own sorting off; header
    // clicks sort through the model instead, as SpaltenklickSortiertEinmal shows.
    for (const QTreeView *l : {k, b}) {
        EXPECT_FALSE(l->rootIsDecorated());
        EXPECT_EQ(l->selectionMode(), QAbstractItemView::SingleSelection);
        EXPECT_EQ(l->selectionBehavior(), QAbstractItemView::SelectRows);
        EXPECT_FALSE(l->isSortingEnabled());
    }
}

TEST_F(Hauptmenuetest, MenueleisteZeigtDieMenuesDesHauptmenues)
{
    // One client is enough for the main menu to fill the frame's menu bar.
    starte({kern(1)});
    QMenuBar *leiste = m_rahmen->menuBar();
    QStringList titel;
    for (QAction *a : leiste->actions())
        titel.append(a->text());
    EXPECT_EQ(titel, QStringList({"Datei", "Export", "?"}));
    // Handakte is listed but stays disabled.
    EXPECT_FALSE(menuepunkt("mnHandakte")->isEnabled());
    EXPECT_EQ(menuepunkt("mnHandakte")->text(), "Handakte");
    EXPECT_EQ(menuepunkt("mnExcel")->text(), "Daten > Excel");
    EXPECT_EQ(menuepunkt("mnBeenden")->text(), "Beenden");
    EXPECT_EQ(menuepunkt("mnExport")->text(), "Export");
    EXPECT_EQ(menuepunkt("mnInfo")->text(), "Info");
    // None of these four items carries a keyboard shortcut.
    for (const char *name : {"mnExcel", "mnBeenden", "mnExport", "mnInfo"})
        EXPECT_TRUE(menuepunkt(name)->shortcut().isEmpty()) << name;
}

// While the main menu is disabled (export) or hidden (client form), none of its menu
// commands can be chosen, whatever way their action is triggered.
TEST_F(Hauptmenuetest, MenuebefehleSindGesperrtWennDasHauptmenueNichtBedienbarIst)
{
    starte({kern(1)});
    // Opening the export form disables the main menu while it stays visible.
    menuepunkt("mnExport")->trigger();
    ASSERT_FALSE(hm->istAktiv());
    ASSERT_TRUE(istSichtbar("frmExport"));
    // Every top-level action on the bar is disabled while the export form is open.
    for (QAction *a : m_rahmen->menuBar()->actions())
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    // The actions are triggered directly, bypassing the bar; none of them may open a form or close
    // the frame.
    menuepunkt("mnInfo")->trigger();
    menuepunkt("mnExcel")->trigger();
    menuepunkt("mnBeenden")->trigger();
    EXPECT_FALSE(istSichtbar("frmInfo"));
    EXPECT_FALSE(istSichtbar("frmZuExcel"));
    EXPECT_TRUE(hm->istSichtbar());
    EXPECT_TRUE(m_rahmen->isVisible());

    // Closing the export form with its own Exit button makes the main menu active again.
    QTest::mouseClick(form("frmExport")->findChild<QPushButton *>("cmdExit"), Qt::LeftButton);
    ASSERT_TRUE(hm->istAktiv());
    klicke("cmdKlientenBearbeiten"); // hides the main menu
    ASSERT_FALSE(hm->istSichtbar());
    // While the main menu is hidden, the frame's bar holds no actions at all.
    EXPECT_TRUE(m_rahmen->menuBar()->actions().isEmpty());
    // menuepunkt still reaches the actions after they left the bar; triggering them must neither
    // open the export form nor end the program.
    menuepunkt("mnExport")->trigger();
    menuepunkt("mnBeenden")->trigger();
    EXPECT_FALSE(istSichtbar("frmExport"));
    EXPECT_TRUE(hm->istAktiv());
    EXPECT_TRUE(m_rahmen->isVisible());
}

TEST_F(Hauptmenuetest, LeereDatenbank)
{
    // No client data is given, so every list starts empty.
    starte();
    EXPECT_EQ(hm->titel(), programmTitel + " - Hauptmenü");
    EXPECT_EQ(anzahl(klienten()), 0);
    EXPECT_EQ(anzahl(betreuungen()), 0);
    // With no client listed, the current id stays 0.
    EXPECT_EQ(hm->aktKernID, 0);
    // The import button is shown only here, with an empty client list; it is hidden once clients
    // are listed and also when the client file cannot be read.
    EXPECT_TRUE(ctl("cmdDatenübernahme")->isVisible());
    EXPECT_TRUE(meldungstest::gezeigt().isEmpty());
}

TEST_F(Hauptmenuetest, ErsteAktivierungSichertUndWaehltDenErstenKlienten)
{
    // Ids 5 and 3 stand in file order, so file order and numeric order differ.
    const QStringList k = {kern(5, "o", "Erster"), kern(3, "a", "Zweiter")};
    const QStringList b = {betr(5, 1, "01.01.2020", "31.01.2020"), betr(3, 1),
                           betr(5, 2, "01.02.2020", "offen")};
    const QStringList d = {diag(5, 1), diag(3, 1), diag(5, 2)};
    starte(k, b, d);
    // The recorded texts go into the failure output, so an unexpected message shows what it said.
    ASSERT_TRUE(meldungstest::gezeigt().isEmpty()) << meldungstest::texte().join("|").toStdString();
    EXPECT_TRUE(hm->isGesichert);
    // The first activation copies each data file byte for byte to its .bak copy.
    EXPECT_EQ(leseBytes(pfadKernDatBak), leseBytes(pfadKernDat));
    EXPECT_EQ(leseBytes(pfadBetrDatBak), leseBytes(pfadBetrDat));
    EXPECT_EQ(leseBytes(pfadDiagDatBak), leseBytes(pfadDiagDat));
    // Guards against the comparisons passing only because both files are empty.
    EXPECT_FALSE(leseBytes(pfadDiagDatBak).isEmpty());

    // The first row in file order, id 5, becomes current although 3 is smaller; only its two
    // episodes are listed, in file order.
    EXPECT_EQ(hm->aktKernID, 5);
    EXPECT_EQ(ausgewaehlt(klienten()), 0);
    EXPECT_EQ(spalte(betreuungen(), 0), QStringList({"5", "5"}));
    EXPECT_EQ(spalte(betreuungen(), 1), QStringList({"1", "2"}));
    EXPECT_EQ(spalte(betreuungen(), 2), QStringList({"01.01.2020", "01.02.2020"}));
    EXPECT_EQ(spalte(betreuungen(), 3), QStringList({"31.01.2020", "offen"}));
    // With episodes 1 and 2 listed, row 1, the last, is selected.
    EXPECT_EQ(ausgewaehlt(betreuungen()), 1);
    // Clients are listed, so the import is no longer offered.
    EXPECT_FALSE(ctl("cmdDatenübernahme")->isVisible());

    // A later activation reads the files anew but leaves the copies alone.
    schreibeZeilen1252(pfadKernDat, {kern(5, "o", "Erster"), kern(3, "a", "Zweiter"), kern(9)});
    hm->aktiviere();
    // The copy still holds the two lines from the first start: only the first activation backs up.
    EXPECT_EQ(Testumgebung::leseZeilen1252(pfadKernDatBak), k);
    // The newly added client 9 appears, its id padded to four digits.
    EXPECT_EQ(spalte(klienten(), 0), QStringList({"0005", "0003", "0009"}));
    EXPECT_EQ(hm->aktKernID, 5);
}

// Without a thread to spare the lists are read after the backup, on the window's thread.
TEST_F(Hauptmenuetest, StartOhneFadenZeigtDieListen)
{
    // While keinFaden lives, no thread is spared for the list reader, so the lists are read on the
    // window's thread.
    Fadengrenze keinFaden;
    starte({kern(1), kern(2)}, {betr(1, 1), betr(1, 2)}, {diag(1, 1)});
    EXPECT_TRUE(meldungstest::gezeigt().isEmpty()) << meldungstest::texte().join("|").toStdString();
    EXPECT_EQ(spalte(klienten(), 0), QStringList({"0001", "0002"}));
    EXPECT_EQ(spalte(betreuungen(), 1), QStringList({"1", "2"}));
    // The backup still happens on this path.
    EXPECT_EQ(leseBytes(pfadBetrDatBak), leseBytes(pfadBetrDat));
}

// What the list reader throws, on its own thread or on the window's, is the client list's read
// failure, out of memory named as its cause; the backup and the episodes go on.
TEST_F(Hauptmenuetest, AusnahmeDesListenlesersIstLesefehler)
{
    // Runs all four combinations of thread or no thread and of bad_alloc or another exception.
    for (const bool mitFaden : {true, false})
        for (const bool speicher : {true, false}) {
            SCOPED_TRACE(std::string(mitFaden ? "thread" : "no thread") + (speicher ? ", bad_alloc" : ", other"));
            // Held in an optional so the limit exists only in the no-thread passes and ends with
            // each pass.
            std::optional<Fadengrenze> keinFaden;
            if (!mitFaden)
                keinFaden.emplace();
            // Makes the next list read throw, bad_alloc when speicher is true, as the trace text
            // names it.
            hauptmenuetest::listenlesenWirft(speicher);
            starte({kern(1)}, {betr(1, 1)}, {diag(1, 1)});
            ASSERT_EQ(meldungstest::gezeigt().size(), 1);
            // The message is the client file's read failure, carrying ENOMEM for bad_alloc and 0
            // for any other exception.
            EXPECT_EQ(meldungstest::gezeigt().first().text,
                      dateiFehlerText({Dateiergebnis::NichtLesbar, speicher ? ENOMEM : 0}, pfadKernDat));
            EXPECT_EQ(meldungstest::gezeigt().first().symbol, Symbol::Kritisch);
            EXPECT_EQ(anzahl(klienten()), 0);
            // A failed read is not an empty file, so the import stays hidden.
            EXPECT_FALSE(ctl("cmdDatenübernahme")->isVisible());
            // The backup still completes and the episode file is copied.
            EXPECT_EQ(leseBytes(pfadBetrDatBak), leseBytes(pfadBetrDat));
            // Ends this pass's main menu so the next pass starts anew.
            beende();
        }
}

// A backup cut off by an exception lets it through only once the list reader has stopped.
TEST_F(Hauptmenuetest, AusnahmeInDerSicherungWartetAufDenLeser)
{
    starte({kern(1)});
    // An empty client file with a full copy makes the backup ask first.
    schreibeZeilen1252(pfadKernDat, {});
    // Clearing the flag makes the next aktiviere run the backup again.
    hm->isGesichert = false;
    // Recording is switched off here and back on at the end, so the display set next answers the
    // backup's question by throwing.
    meldungstest::aus();
    setzeMeldungsanzeige({[](const Meldung &) -> Antwort { throw std::runtime_error("abgebrochen"); }, {}});
    // The exception must come out of aktiviere; per the heading, only once the list reader has
    // stopped.
    EXPECT_THROW(hm->aktiviere(), std::runtime_error);
    // Restores the normal message display for the tests that follow.
    richteMeldungsfensterEin();
    meldungstest::ein();
}

TEST_F(Hauptmenuetest, FehlendeSicherungskopienSindKeinFehler)
{
    // The .bak copies are removed after the data is laid out, so the first start finds none.
    legeDatenAn({kern(1)}, {betr(1, 1)}, {diag(1, 1)});
    for (const QString &p : {pfadKernDatBak, pfadBetrDatBak, pfadDiagDatBak})
        QFile::remove(p);
    starteRahmen();
    EXPECT_TRUE(meldungstest::gezeigt().isEmpty());
    // The copy is created although none existed before.
    EXPECT_EQ(leseBytes(pfadBetrDatBak), leseBytes(pfadBetrDat));
}

// A backup that fails names the file, replaces none of the copies, and a later rollback
// refuses without touching the data.
TEST_F(Hauptmenuetest, FehlgeschlageneSicherungVerhindertDasVerwerfen)
{
    struct Fall {
        const char *name;
        std::function<void()> verderbe;
        QString datei;
        rlim_t grenze = 0; // a file-size limit during the backup, as a full disk
    };
    // Cases: a missing episode file, a 10-byte size limit hit while writing kernDat.bak, and
    // diagDat.bak replaced by a folder; datei is the name the first message must contain.
    const QList<Fall> faelle = {
        {"Datendatei fehlt", [] { QFile::remove(pfadBetrDat); }, "betrDat.txt"},
        {"Platte voll", [] {}, "kernDat.bak", 10},
        {"Kopie ist ein Ordner", [] { QFile::remove(pfadDiagDatBak); QDir().mkdir(pfadDiagDatBak); },
         "diagDat.bak"},
    };
    for (const Fall &fall : faelle) {
        SCOPED_TRACE(fall.name);
        legeDatenAn({kern(1)}, {betr(1, 1)}, {diag(1, 1)});
        // A known text in kernDat.bak shows afterwards whether any copy was replaced.
        schreibeBytes(pfadKernDatBak, "alt\r\n");
        fall.verderbe();
        meldungstest::leere();
        {
            // The limit lives only inside this block, so it covers the start and is lifted before
            // the checks and the rollback.
            std::optional<Dateigrenze> grenze;
            if (fall.grenze)
                grenze.emplace(fall.grenze);
            starteRahmen();
        }
        // For the size-limit case the full wording is fixed, its parts separated by carriage
        // returns.
        if (fall.grenze)
            EXPECT_EQ(meldungstest::texte().value(0),
                      "Die Sicherung der Daten zu Beginn dieser Sitzung ist fehlgeschlagen.\rDie Datei "
                          + QDir::toNativeSeparators(pfadKernDatBak)
                          + " konnte nicht geschrieben werden. Eine Datei würde größer, als das System zulässt. "
                            "Sie ist unverändert.\rDie Eingaben dieser Sitzung können nicht verworfen werden.");

        // A missing episode file brings two messages, the others one; the backup failure comes
        // first.
        ASSERT_EQ(meldungstest::gezeigt().size(), fall.datei == "betrDat.txt" ? 2 : 1)
            << meldungstest::texte().join("|").toStdString();
        const Meldung m = meldungstest::gezeigt().first();
        EXPECT_TRUE(m.text.contains(fall.datei)) << m.text.toStdString();
        EXPECT_EQ(m.symbol, Symbol::Kritisch);
        // kernDat.bak keeps its seed in every case, even where another file failed.
        EXPECT_EQ(leseBytes(pfadKernDatBak), QByteArray("alt\r\n"));
        // The flag is set even though the backup failed.
        EXPECT_TRUE(hm->isGesichert);

        const QByteArray vorher = leseBytes(pfadKernDat);
        meldungstest::leere();
        // Without a complete backup the rollback refuses with a critical message and the client
        // file keeps its bytes.
        klicke("cmdRollback");
        ASSERT_EQ(meldungstest::gezeigt().size(), 1);
        EXPECT_EQ(meldungstest::gezeigt().first().symbol, Symbol::Kritisch);
        EXPECT_EQ(leseBytes(pfadKernDat), vorher);

        beende();
    }
}

TEST_F(Hauptmenuetest, KlientenlisteZeigtDieFelderInDateireihenfolge)
{
    // The id is the second field; the first is empty.
    const QString voll = ds({"", "42", "o", "Müller", "Anna", "Weg 2", "D-1", "Stadt", "weiblich",
                             "02.03.1970", "geheim"});
    starte({kern(7), voll, kern(123), kern(12345), kern(1234)});
    // Rows keep file order, not numeric order; short ids are padded to four digits, 12345 stays as
    // it is.
    EXPECT_EQ(spalte(klienten(), 0), QStringList({"0007", "0042", "0123", "12345", "1234"}));
    QStringList texte;
    for (int i = 0; i < klienten()->model()->columnCount(); ++i)
        texte.append(text(klienten(), 1, i));
    // Eight columns from eleven fields: the ninth field, weiblich, and the last, geheim, are not
    // shown; the date is the tenth.
    EXPECT_EQ(texte, QStringList({"0042", "o", "Müller", "Anna", "Weg 2", "D-1", "Stadt", "02.03.1970"}));
}

// Lines cut short show their missing fields empty; the id is padded wherever it stands.
TEST_F(Hauptmenuetest, KurzeKlientenzeilenZeigenLeereSpalten)
{
    // Two lines cut short, one line of a single text, and a full line from kern(6).
    starte({ds({"", "5", "o"}), ds({"", "", "a", "Name"}), QStringLiteral("x"), kern(6)});
    const QList<QStringList> erwartet = {{"0005", "o", "", "", "", "", "", ""},
                                         {"0000", "a", "Name", "", "", "", "", ""},
                                         {"0000", "", "", "", "", "", "", ""}};
    for (int z = 0; z < erwartet.size(); ++z) {
        QStringList texte;
        for (int i = 0; i < klienten()->model()->columnCount(); ++i)
            texte.append(text(klienten(), z, i));
        EXPECT_EQ(texte, erwartet[z]) << z;
    }
    // The full line's last column shows unbekannt, unlike the cut lines, whose missing fields stay
    // empty.
    EXPECT_EQ(text(klienten(), 3, 7), QStringLiteral("unbekannt"));
}

// A row's texts are read from its line when asked for: each column its field, missing
// fields empty, the line cut after the last field shown; a sort moves the selected row along.
TEST(Listenmodell, SpaltenAusDerZeileUndSortierungBehaeltDieAuswahl)
{
    // Each column gives a title, a width and a field counted from 1; column a's field also goes
    // through a formatter that appends "!".
    Listenansicht liste(nullptr, QStringLiteral("l"), QRect(0, 0, 300, 100),
                        {{QStringLiteral("a"), 500, 3, [](const QString &t) { return t + QStringLiteral("!"); }},
                         {QStringLiteral("b"), 500, 1},
                         {QStringLiteral("c"), 500, 5}});
    Listenzeilen zeilen;
    // Each line is stored with 5 as the field count.
    for (const char *z : {"Zeh\xB7x\xB7\xE4rger\xB7y\xB7" "Ende\xB7geheim", "Abel\xB7x\xB7" "Bach", "zahn"})
        zeilen.fuegeHinzu(QByteArrayView(z), 5);
    // The stored line ends after its fifth field, so the sixth, geheim, is dropped.
    EXPECT_EQ(zeilen.zeile(0), QByteArrayView("Zeh\xB7x\xB7\xE4rger\xB7y\xB7" "Ende"));
    liste.modell()->setzeZeilen(std::move(zeilen));
    const auto zeile = [&](int z) {
        QStringList t;
        for (int s = 0; s < 3; ++s)
            t.append(liste.model()->index(z, s).data().toString());
        return t;
    };
    // Row 0 reads field 3 for a, with the formatter applied, field 1 for b and field 5 for c.
    EXPECT_EQ(zeile(0), QStringList({"ärger!", "Zeh", "Ende"}));
    // zahn has one field: a's empty field still goes through the formatter, giving "!", and c is
    // empty.
    EXPECT_EQ(zeile(2), QStringList({"!", "zahn", ""}));

    const auto reihe = [&] {
        QStringList t;
        for (int z = 0; z < 3; ++z)
            t.append(zeile(z)[1]);
        return t;
    };
    // Selects zahn, row 2, before sorting.
    liste.waehle(2);
    // Sorting by b: zahn moves to row 1, and both the selection and the current index follow it.
    liste.modell()->sortiereEinmal(1);
    EXPECT_EQ(reihe(), QStringList({"Abel", "zahn", "Zeh"})); // letter case aside
    EXPECT_EQ(liste.ausgewaehlt(), 1);
    EXPECT_EQ(liste.currentIndex().row(), 1);
    // Column a sorts the texts "!", "ärger!" and "Bach!", so zahn comes first and stays selected.
    liste.modell()->sortiereEinmal(0);
    EXPECT_EQ(reihe(), QStringList({"zahn", "Zeh", "Abel"})); // "ärger" before "Bach"
    EXPECT_EQ(liste.ausgewaehlt(), 0);
    // Equal texts keep the order they had before, not the file's.
    liste.modell()->sortiereEinmal(2);
    // All c texts but Zeh's Ende are empty; zahn stays before Abel as after the previous sort,
    // though the file has Abel first.
    EXPECT_EQ(reihe(), QStringList({"zahn", "Abel", "Zeh"}));
    EXPECT_EQ(liste.ausgewaehlt(), 0);
}

TEST(formatiereID, FuelltAufVierStellenAuf)
{
    // Short ids are padded with zeros to four digits, longer ones are left alone, and an empty id
    // becomes 0000.
    const QList<QPair<QString, QString>> faelle = {
        {"7", "0007"}, {"123", "0123"}, {"1234", "1234"}, {"12345", "12345"}, {"", "0000"}};
    for (const auto &[id, erwartet] : faelle)
        EXPECT_EQ(frmHauptmenue::formatiereID(id), erwartet) << id.toStdString();
}

TEST_F(Hauptmenuetest, KlickMachtDenKlientenZumAktuellen)
{
    // Client 2's episodes stand in file order 1, 4, 3, with client 1's line in between.
    starte({kern(1), kern(2), kern(3)}, {betr(2, 1), betr(1, 1), betr(2, 4), betr(2, 3)});
    klickeZeile(klienten(), 1);
    EXPECT_EQ(hm->aktKernID, 2);
    EXPECT_EQ(spalte(betreuungen(), 1), QStringList({"1", "4", "3"}));
    // The last of the three listed episodes is selected.
    EXPECT_EQ(ausgewaehlt(betreuungen()), 2);
    klickeZeile(klienten(), 2);
    EXPECT_EQ(hm->aktKernID, 3);
    // Client 3 has no episode, so the list empties.
    EXPECT_EQ(anzahl(betreuungen()), 0);
}

// Choosing a client reads no file: the lists come from the reading at activation.
TEST_F(Hauptmenuetest, AuswahlLiestKeineDatei)
{
    starte({kern(1), kern(2)}, {betr(1, 1), betr(2, 7)});
    // The data files are removed after the start, so any read would fail and show a message.
    QFile::remove(pfadKernDat);
    QFile::remove(pfadBetrDat);
    klickeZeile(klienten(), 1);
    QTest::keyClick(klienten(), Qt::Key_Up);
    klickeZeile(klienten(), 1);
    // Client 2's episode 7 comes from what was read at activation.
    EXPECT_EQ(spalte(betreuungen(), 1), QStringList({"7"}));
    EXPECT_TRUE(meldungstest::gezeigt().isEmpty());
}

TEST_F(Hauptmenuetest, PfeiltastenBewegenDieAuswahl)
{
    struct Fall {
        int start;
        Qt::Key taste;
        int ziel;
    };
    // The last two cases press at the top and bottom edges, where the selection stays put.
    const Fall faelle[] = {{0, Qt::Key_Down, 1}, {1, Qt::Key_Up, 0}, {0, Qt::Key_Up, 0}, {2, Qt::Key_Down, 2}};
    starte({kern(10), kern(20), kern(30)}, {betr(10, 1), betr(20, 2), betr(30, 3)});
    for (const Fall &f : faelle) {
        // The trace value encodes start and target as start * 100 + target.
        SCOPED_TRACE(f.start * 100 + f.ziel);
        klickeZeile(klienten(), f.start);
        QTest::keyClick(klienten(), f.taste);
        EXPECT_EQ(ausgewaehlt(klienten()), f.ziel);
        // Row r holds id (r + 1) * 10 and episode r + 1, so one check covers client and episode.
        EXPECT_EQ(hm->aktKernID, (f.ziel + 1) * 10);
        EXPECT_EQ(spalte(betreuungen(), 1), QStringList({QString::number(f.ziel + 1)}));
    }
}

TEST_F(Hauptmenuetest, AndereTastenTunNichtsInDerKlientenliste)
{
    starte({kern(1, "", "Anton"), kern(2, "", "Berta"), kern(3, "", "Cäsar")});
    // None of these keys may move the selection or change the current client.
    const Qt::Key tasten[] = {Qt::Key_Home, Qt::Key_End,   Qt::Key_PageUp, Qt::Key_PageDown,
                              Qt::Key_C,    Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter,
                              Qt::Key_Right};
    klickeZeile(klienten(), 1);
    for (Qt::Key t : tasten) {
        QTest::keyClick(klienten(), t);
        EXPECT_EQ(ausgewaehlt(klienten()), 1) << t;
        EXPECT_EQ(hm->aktKernID, 2) << t;
    }
    // Ctrl+Space neither clears the selection nor leaves the main menu.
    QTest::keyClick(klienten(), Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(ausgewaehlt(klienten()), 1);
    EXPECT_TRUE(hm->istSichtbar());
    EXPECT_TRUE(meldungstest::gezeigt().isEmpty());
}

TEST_F(Hauptmenuetest, TabUndAltKuerzelFunktionierenAusDerKlientenliste)
{
    starte({kern(1), kern(2)});
    QWidget *fenster = hm->fenster();
    // Keyboard focus moves only in the active window, so the test waits for activation.
    m_rahmen->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_rahmen));
    klienten()->setFocus();
    QTest::keyClick(klienten(), Qt::Key_Tab);
    // Tab from the client list goes to the episode list, and Backtab to cmdExit, as in the focus
    // chain checked in SteuerelementeStehenAnIhrenPlaetzen.
    EXPECT_EQ(fenster->focusWidget(), betreuungen());
    klienten()->setFocus();
    QTest::keyClick(klienten(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(fenster->focusWidget(), ctl("cmdExit"));

    // A mnemonic clicks its button a moment later.
    klienten()->setFocus();
    // Alt+E is the mnemonic of &Exit; its delayed click hides the frame, so the wait allows up to
    // 2000 ms.
    QTest::keyClick(klienten(), Qt::Key_E, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !m_rahmen->isVisible(); }, 2000));
    EXPECT_FALSE(hm->istSichtbar());
    EXPECT_FALSE(m_rahmen->isVisible());
}

// The selection is the current client: it moves with every click or drag and cannot be
// cleared.
TEST_F(Hauptmenuetest, AuswahlKannNichtAufgehobenWerden)
{
    starte({kern(1), kern(2), kern(3)}, {betr(2, 1)});
    QTreeView *liste = klienten();
    klickeZeile(liste, 1);
    ASSERT_EQ(hm->aktKernID, 2);

    // A point 5 pixels above the viewport's bottom, below the three rows, as the next line
    // asserts.
    const QPoint leer(10, liste->viewport()->height() - 5);
    ASSERT_FALSE(liste->indexAt(leer).isValid());
    // A click on empty space keeps the selection.
    QTest::mouseClick(liste->viewport(), Qt::LeftButton, Qt::NoModifier, leer);
    EXPECT_EQ(ausgewaehlt(liste), 1);
    // A Ctrl-click on the selected row does not deselect it.
    klickeZeile(liste, 1, Qt::ControlModifier);
    EXPECT_EQ(ausgewaehlt(liste), 1);
    EXPECT_EQ(hm->aktKernID, 2);
    EXPECT_EQ(spalte(betreuungen(), 1), QStringList({"1"}));

    // The same holds for the episode list.
    klickeZeile(betreuungen(), 0, Qt::ControlModifier);
    EXPECT_EQ(ausgewaehlt(betreuungen()), 0);

    // The move event carries the held left button, so the view takes press, move and release as a
    // drag from row 0 to row 2.
    QTest::mousePress(liste->viewport(), Qt::LeftButton, Qt::NoModifier, mitte(liste, 0));
    QMouseEvent ziehen(QEvent::MouseMove, mitte(liste, 2), liste->viewport()->mapToGlobal(mitte(liste, 2)),
                       Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(liste->viewport(), &ziehen);
    QTest::mouseRelease(liste->viewport(), Qt::LeftButton, Qt::NoModifier, mitte(liste, 2));
    EXPECT_EQ(ausgewaehlt(liste), 2);
    EXPECT_EQ(hm->aktKernID, 3);
}

TEST_F(Hauptmenuetest, DoppelklickOeffnetDieBearbeitung)
{
    starte({kern(1, "", "Erste"), kern(2, "", "Zweite")}, {betr(2, 5), betr(2, 6)});
    // A double click on row 1 opens the client form for client 2, filled from its line.
    QTest::mouseDClick(klienten()->viewport(), Qt::LeftButton, Qt::NoModifier, mitte(klienten(), 1));
    ASSERT_TRUE(istSichtbar("frmStammdaten"));
    EXPECT_FALSE(hm->istSichtbar());
    auto *stamm = Formregister::get<frmStammdaten>("frmStammdaten");
    EXPECT_EQ(stamm->aktKernID, 2);
    EXPECT_EQ(stamm->findChild<QLineEdit *>("tbNachname")->text(), "Zweite");
}

TEST_F(Hauptmenuetest, DoppelklickInDieBetreuungslisteOeffnetDieBetreuung)
{
    starte({kern(1), kern(2)}, {betr(2, 5), betr(2, 6)});
    klickeZeile(klienten(), 1);
    // Row 0 of client 2's episodes is episode 5.
    QTest::mouseDClick(betreuungen()->viewport(), Qt::LeftButton, Qt::NoModifier, mitte(betreuungen(), 0));
    ASSERT_TRUE(istSichtbar("frmBetreuungA"));
    EXPECT_FALSE(hm->istSichtbar());
    auto *b = Formregister::get<frmBetreuungA>("frmBetreuungA");
    EXPECT_EQ(b->aktKernID, 2);
    EXPECT_EQ(b->aktBetreuungID, 5);
    EXPECT_FALSE(b->isNeueBetreuung);
}

// In an empty list a double click does not even run the command's refusal.
TEST_F(Hauptmenuetest, DoppelklickInLeereListenTutNichts)
{
    // Without clients the double click goes to the client list; with one client and no episodes it
    // goes to the episode list.
    for (const bool mitKlient : {false, true}) {
        SCOPED_TRACE(mitKlient);
        starte(mitKlient ? QStringList({kern(1)}) : QStringList());
        QTreeView *liste = mitKlient ? betreuungen() : klienten();
        QTest::mouseDClick(liste->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
        EXPECT_TRUE(hm->istSichtbar());
        EXPECT_TRUE(meldungstest::gezeigt().isEmpty());
        // Neither form is even created.
        EXPECT_EQ(Formregister::vorhanden("frmStammdaten"), nullptr);
        EXPECT_EQ(Formregister::vorhanden("frmBetreuungA"), nullptr);
        beende();
    }
}

// A click on a column header sorts the rows once by its text; the next refresh brings
// back the file order.
TEST_F(Hauptmenuetest, SpaltenklickSortiertEinmal)
{
    // Mixed case, an umlaut and ids of different lengths show how the texts sort.
    starte({kern(2000, "", "meier"), kern(10000, "", "Adam"), kern(30, "", "Zorn"),
            kern(4, "", "Özdemir")});
    klickeZeile(klienten(), 2);
    QHeaderView *kopf = klienten()->header();
    QTest::mouseClick(kopf->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(kopf->sectionViewportPosition(2) + 5, kopf->height() / 2));
    // Case is ignored and Özdemir sorts between meier and Zorn; the selection follows Zorn to the
    // last row.
    EXPECT_EQ(spalte(klienten(), 2), QStringList({"Adam", "meier", "Özdemir", "Zorn"}));
    EXPECT_EQ(text(klienten(), ausgewaehlt(klienten()), 2), "Zorn");
    EXPECT_EQ(hm->aktKernID, 30);
    EXPECT_FALSE(klienten()->isSortingEnabled());

    QTest::mouseClick(kopf->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(kopf->sectionViewportPosition(0) + 5, kopf->height() / 2));
    // The id column sorts as text, so 10000 comes before 2000.
    EXPECT_EQ(spalte(klienten(), 0), QStringList({"0004", "0030", "10000", "2000"}));
    // Zorn, id 0030, is now row 1; Down moves to row 2, id 10000.
    QTest::keyClick(klienten(), Qt::Key_Down);
    EXPECT_EQ(hm->aktKernID, 10000);

    hm->aktiviere();
    // A new activation brings back file order, and client 10000 stays selected at row 1.
    EXPECT_EQ(spalte(klienten(), 0), QStringList({"2000", "10000", "0030", "0004"}));
    EXPECT_EQ(ausgewaehlt(klienten()), 1);
}

// The selected row moves with the sort, and the list follows it.
TEST_F(Hauptmenuetest, SortierungZeigtDieAusgewaehlteZeile)
{
    QStringList k;
    // Client i is named Name(301 - i), so sorting by name reverses file order.
    for (int i = 1; i <= 300; ++i)
        k.append(kern(i, "", QStringLiteral("Name%1").arg(301 - i, 3, 10, QLatin1Char('0'))));
    starte(k);
    const QRect sicht = klienten()->viewport()->rect();
    const auto sichtbar = [&] {
        return sicht.contains(klienten()->visualRect(klienten()->model()->index(ausgewaehlt(klienten()), 2)));
    };
    QHeaderView *kopf = klienten()->header();
    const auto sortiereNach = [&](int s) {
        QTest::mouseClick(kopf->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(kopf->sectionViewportPosition(s) + 5, kopf->height() / 2));
    };
    // Sorted by name, the list runs backwards; by id, in file order again.
    struct Fall { const char *was; int zeile, spalte, danach; };
    const Fall faelle[] = {
        {"from the top to the end", 0, 2, 299},
        {"from the end to the top", 299, 0, 0},
        {"into the middle", 100, 2, 199},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.was);
        // Scrolls the row into view first so the click can reach it.
        klienten()->scrollTo(klienten()->model()->index(f.zeile, 0));
        klickeZeile(klienten(), f.zeile);
        ASSERT_EQ(ausgewaehlt(klienten()), f.zeile);
        // In each case the view must scroll so that the moved selected row is visible again.
        sortiereNach(f.spalte);
        EXPECT_EQ(ausgewaehlt(klienten()), f.danach);
        EXPECT_TRUE(sichtbar());
    }
}

// A client the client form has just added is selected as the last row; when the current
// client no longer exists, no row is selected and no episode listed.
TEST_F(Hauptmenuetest, AktualisierungWaehltDenAktuellenOderDenErstenKlienten)
{
    starte({kern(1), kern(2)}, {betr(1, 1)});
    // Client 3 is added to the file only, as the client form would add it.
    schreibeZeilen1252(pfadKernDat, {kern(1), kern(2), kern(3)});
    hm->aktKernID = 3;
    hm->aktiviere();
    // The current client 3 is found as the last row.
    EXPECT_EQ(ausgewaehlt(klienten()), 2);
    EXPECT_EQ(anzahl(betreuungen()), 0);

    schreibeZeilen1252(pfadBetrDat, {betr(1, 1), betr(99, 1)}); // left without its client
    hm->aktKernID = 99;
    hm->aktiviere();
    // Client 99 is not in the client file: no row is selected and the id is kept.
    EXPECT_EQ(ausgewaehlt(klienten()), -1);
    EXPECT_EQ(hm->aktKernID, 99);
    // Its episode is not listed, though the episode file holds it.
    EXPECT_EQ(anzahl(betreuungen()), 0);
}

TEST_F(Hauptmenuetest, UnlesbareKlientendateiBietetDenImportNichtAn)
{
    legeDatenAn({kern(1)});
    starteRahmen();
    meldungstest::leere();
    QFile::remove(pfadKernDat);
    // A folder in place of the client file makes reading it fail.
    QDir().mkdir(pfadKernDat);
    hm->aktiviere();
    ASSERT_EQ(meldungstest::gezeigt().size(), 1);
    EXPECT_TRUE(meldungstest::gezeigt().first().text.contains("kernDat.txt"));
    EXPECT_EQ(anzahl(klienten()), 0);
    // A failed read is not an empty file, so the import stays hidden.
    EXPECT_FALSE(ctl("cmdDatenübernahme")->isVisible());
}

// Times are measured by `make bench`; this checks what a large list shows.
TEST_F(Hauptmenuetest, ZehntausendKlientenWerdenGeladen)
{
    // Ten thousand clients with two episodes each.
    QStringList k, b;
    for (int i = 1; i <= 10000; ++i) {
        k.append(kern(i, "o", QStringLiteral("Name%1").arg(i)));
        b.append(betr(i, 1));
        b.append(betr(i, 2));
    }
    legeDatenAn(k, b);
    starteRahmen();
    ASSERT_EQ(anzahl(klienten()), 10000);

    // A second activation reads all files again.
    hm->aktiviere();
    EXPECT_EQ(anzahl(klienten()), 10000);
    EXPECT_EQ(anzahl(betreuungen()), 2);
    for (int i = 0; i < 50; ++i)
        QTest::keyClick(klienten(), Qt::Key_Down);
    // Fifty presses of Down from row 0 reach row 50, client 51.
    EXPECT_EQ(hm->aktKernID, 51);
    EXPECT_EQ(spalte(betreuungen(), 0), QStringList({"51", "51"}));
}

} // namespace
