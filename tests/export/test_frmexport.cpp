/*
 * Tests the export window that the main menu opens: its layout and year list, the per-year files
 * it writes, the overwrite question, collected and file errors, a size limit and progress during a
 * run. The Exportfenster fixture builds a database through Hauptmenuetest::starte, triggers the
 * mnExport menu item and fetches the form from Formregister, so oeffne (or the same steps done by
 * hand) must run before e, waehleJahr or exportiere touch ex. Messages go through meldungstest:
 * exportiere clears what was recorded and supplies the answers, and each test then reads
 * meldungstest::gezeigt() or texte() for that run only.
 */
#include "Exportdaten.h"
#include "clients/Hauptmenuetest.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>

#include "core/Dateigrenze.h"
#include "export/frmExport.h"
#include "widgets/Twips.h"

using namespace exportdaten;

namespace {
// Expected texts hold umlauts, so literals are read as UTF-8 rather than Latin-1.
QString u(const char *t) { return QString::fromUtf8(t); }

class Exportfenster : public Hauptmenuetest {
protected:
    void SetUp() override
    {
        Hauptmenuetest::SetUp();
        // A fixed today makes the year list end at 2026, so the count asserted below stays 21
        // (2006 through 2026).
        meldungstest::setzeHeute(QDate(2026, 5, 4));
    }
    // Starts on a database with two clients and opens the export from the main menu.
    void oeffne(const QStringList &diag = {diagZeile(diagFelder(u("1"), u("1"))),
                                           diagZeile(diagFelder(u("2"), u("1")))})
    {
        // Client 1's episode runs from 15.12.2007 to 10.01.2008 and client 2's is open from
        // 01.01.2008, so both reach into 2008 and neither into 2006. By default each client also
        // has one diagnosis record.
        starte({kernZeile(u("1")), kernZeile(u("2"))},
               {zeile(betrFelder(u("1"), u("1"), u("15.12.2007"), u("10.01.2008"))),
                zeile(betrFelder(u("2"), u("1"), u("01.01.2008"), u("offen")))},
               diag);
        menuepunkt("mnExport")->trigger();
        ex = Formregister::get<frmExport>(QStringLiteral("frmExport"));
        // A fatal failure here ends only oeffne; the calling test goes on with the failure
        // recorded.
        ASSERT_TRUE(ex && ex->istSichtbar());
    }
    template <class T = QWidget> T *e(const char *name) const
    {
        // Children are found by objectName. A missing one records a non-fatal failure naming it,
        // and null is returned.
        T *w = ex->findChild<T *>(u(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // The combo is not editable, so only an existing year is selected; any other text leaves the
    // selection as it was.
    void waehleJahr(const char *jahr) { e<QComboBox>("comboJahr")->setCurrentText(u(jahr)); }
    void exportiere(std::initializer_list<Antwort> antworten)
    {
        meldungstest::leere();
        for (Antwort a : antworten)
            meldungstest::antworte(a);
        QTest::mouseClick(e<QPushButton>("cmdOK"), Qt::LeftButton);
    }
    QString jahresordner(const char *jahr) const
    {
        // For example, "2008" gives Exporte/DBDD2008 under the test directory.
        return QDir(verzeichnis()).filePath(u("Exporte/DBDD") + u(jahr));
    }
    // This is the idle state after any finished or refused run: the label is reset, the progress
    // bar is hidden and the window may be closed.
    void erwarteBereit() const
    {
        EXPECT_EQ(e<QLabel>("lblMeldung")->text(), u("Bereit"));
        EXPECT_TRUE(e<QProgressBar>("ProgressBar1")->isHidden());
        EXPECT_TRUE(ex->darfBeenden);
    }
    frmExport *ex = nullptr;
};
} // namespace

TEST_F(Exportfenster, AufbauUndJahre)
{
    oeffne();
    EXPECT_EQ(ex->titel(), programmTitel);
    // Positions are given in twips and converted by twipsRect. Null texts mark widgets whose text
    // is not checked.
    const struct { const char *name; QRect geo; const char *text; } controls[] = {
        {"lblHeader", twipsRect(240, 240, 4695, 375), "Export"},
        {"lblMeldung", twipsRect(240, 720, 4695, 375), "Bereit"},
        {"Label1", twipsRect(240, 1680, 2295, 255), "Bitte Exportjahr eingeben:"},
        {"ProgressBar1", twipsRect(240, 1200, 4680, 195), nullptr},
        {"comboJahr", twipsRect(2640, 1680, 1095, 315), nullptr},
        {"cmdOK", twipsRect(5280, 960, 975, 495), "Exportieren"},
        {"cmdExit", twipsRect(5280, 1560, 975, 495), "&Exit"},
    };
    for (const auto &c : controls) {
        QWidget *w = e(c.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->geometry(), c.geo) << c.name;
        // Only labels get the text and text-colour checks, and only buttons the text check. The
        // progress bar and combo are checked for geometry alone.
        if (auto *l = qobject_cast<QLabel *>(w)) {
            EXPECT_EQ(l->text(), u(c.text));
            EXPECT_EQ(l->palette().color(QPalette::WindowText), QColor(0x63, 0x63, 0xCC)) << c.name;
        }
        if (auto *b = qobject_cast<QPushButton *>(w)) {
            EXPECT_EQ(b->text(), u(c.text));
        }
    }
    EXPECT_EQ(e<FarbButton>("cmdOK")->farbe(), QColor(0x7F, 0x8F, 0xC2));
    EXPECT_EQ(e<FarbButton>("cmdExit")->farbe(), QColor(0xCC, 0x42, 0x42));
    erwarteBereit();
    QComboBox *jahre = e<QComboBox>("comboJahr");
    EXPECT_FALSE(jahre->isEditable());
    ASSERT_EQ(jahre->count(), 21);
    EXPECT_EQ(jahre->itemText(0), u("2006"));
    EXPECT_EQ(jahre->itemText(20), u("2026"));
    EXPECT_EQ(jahre->currentText(), u("2006"));

    // Opened again, it starts over.
    waehleJahr("2010");
    // jahre still points at the same combo after reopening, so the form object is reused and its
    // selection is reset when it is shown again.
    QTest::mouseClick(e<QPushButton>("cmdExit"), Qt::LeftButton);
    menuepunkt("mnExport")->trigger();
    EXPECT_EQ(jahre->currentText(), u("2006"));
    EXPECT_EQ(jahre->count(), 21);
}

// Export a year, export it again (Cancel keeps the first export), then overwrite it.
TEST_F(Exportfenster, ExportierenUndUeberschreiben)
{
    oeffne();
    waehleJahr("2008");
    // No answers are supplied, yet the confirmation lets the run go ahead, and no overwrite
    // question comes because the folder is new.
    exportiere({});
    const QList<Meldung> erste = meldungstest::gezeigt();
    ASSERT_EQ(erste.size(), 2);
    EXPECT_EQ(erste[0].text, u("Es wird der Export der Daten für das Jahr 2008 durchgeführt."));
    EXPECT_EQ(erste[0].knoepfe, Knoepfe::OKAbbrechen);
    EXPECT_EQ(erste[0].symbol, Symbol::Keins);
    EXPECT_EQ(erste[0].standardKnopf, 1);
    EXPECT_EQ(erste[0].titel, programmTitel);
    EXPECT_EQ(erste[1].text, u("Exportierte Datensätze: 2"));
    EXPECT_EQ(erste[1].symbol, Symbol::Information);
    EXPECT_EQ(erste[1].titel, programmTitel);
    erwarteBereit();
    const QString kernTxt = jahresordner("2008") + u("/Kern.txt");
    const QByteArray kern = leseBytes(kernTxt);
    // Two records, each carrying 181 semicolons.
    EXPECT_EQ(kern.count(";"), 2 * 181);
    EXPECT_TRUE(kern.startsWith(";1;1;15.12.2007;10.01.2008;26;"));
    // One line per diagnosis record, one for each client.
    EXPECT_EQ(leseBytes(jahresordner("2008") + u("/Diagnose.txt")).count("\r\n"), 2);

    // With the episode data emptied, an overwrite would change Kern.txt, so the Cancel run below
    // must leave it byte-identical.
    schreibeBytes(pfadBetrDat, {});
    // OK passes the confirmation and Abbrechen declines the overwrite question, giving three
    // messages: confirmation, question and "nothing changed".
    exportiere({Antwort::OK, Antwort::Abbrechen});
    ASSERT_EQ(meldungstest::gezeigt().size(), 3);
    const Meldung frage = meldungstest::gezeigt()[1];
    // Message texts use \r as the line break.
    EXPECT_EQ(frage.text, u("Es gibt schon einen Export für das Jahr 2008\rÜberschreiben ?"));
    EXPECT_EQ(frage.knoepfe, Knoepfe::OKAbbrechen);
    EXPECT_EQ(frage.symbol, Symbol::Frage);
    EXPECT_EQ(meldungstest::gezeigt()[2].text, u("Nichts wurde verändert"));
    EXPECT_EQ(meldungstest::gezeigt()[2].symbol, Symbol::Information);
    EXPECT_EQ(leseBytes(kernTxt), kern);

    // Accepting both overwrites the year with zero records, so Kern.txt becomes empty while
    // Diagnose.txt is written again.
    exportiere({Antwort::OK, Antwort::OK});
    EXPECT_EQ(meldungstest::texte().last(), u("Exportierte Datensätze: 0"));
    EXPECT_EQ(leseBytes(kernTxt), QByteArray());
    EXPECT_TRUE(QFileInfo::exists(jahresordner("2008") + u("/Diagnose.txt")));

    QTest::mouseClick(e<QPushButton>("cmdExit"), Qt::LeftButton);
    EXPECT_FALSE(ex->istSichtbar());
    // Closing the export window hands activity back to the main menu.
    EXPECT_TRUE(hm->istAktiv());
}

TEST_F(Exportfenster, AbgelehntNichtsGeaendert)
{
    oeffne();
    // Declining the first confirmation shows the message with no symbol, unlike the Information
    // one after a declined overwrite, and creates no Exporte folder at all.
    exportiere({Antwort::Abbrechen});
    ASSERT_EQ(meldungstest::gezeigt().size(), 2);
    EXPECT_EQ(meldungstest::gezeigt()[1].text, u("Nichts wurde verändert"));
    EXPECT_EQ(meldungstest::gezeigt()[1].symbol, Symbol::Keins);
    EXPECT_EQ(meldungstest::gezeigt()[1].titel, programmTitel);
    EXPECT_FALSE(QFileInfo::exists(QDir(verzeichnis()).filePath(u("Exporte"))));
    erwarteBereit();
}

// The run's errors are shown once, before the count; the episode without diagnosis
// record is not counted.
TEST_F(Exportfenster, FehlermeldungenGesammeltVorDerAnzahl)
{
    // Only client 2 has a diagnosis record, so client 1's episode yields an error and is left out
    // of Kern.txt.
    oeffne({diagZeile(diagFelder(u("2"), u("1")))});
    waehleJahr("2008");
    exportiere({});
    const QList<Meldung> m = meldungstest::gezeigt();
    ASSERT_EQ(m.size(), 3);
    EXPECT_EQ(m[1].text, u("Fehler im Export: zu 1-1 wurde kein diagDS gefunden"));
    EXPECT_EQ(m[1].symbol, Symbol::Keins);
    // The collected errors are shown without a title, unlike the confirmation and the count.
    EXPECT_EQ(m[1].titel, std::nullopt);
    EXPECT_EQ(m[2].text, u("Exportierte Datensätze: 1"));
    EXPECT_EQ(leseBytes(jahresordner("2008") + u("/Kern.txt")).count("\r\n"), 1);
}

// Hundreds of collected errors scroll inside a box that stays on screen with its OK button;
// the message itself is the whole text.
TEST_F(Exportfenster, LangeFehlerlisteBleibtAufDemSchirm)
{
    QStringList zeilen;
    for (int i = 1; i <= 600; ++i)
        zeilen << u("Fehler: Klient %1, Betreuung 2, K15 \"vielleicht\"").arg(i);
    QRect box, schirm;
    bool rollt = false;
    // The zero-delay timer fires once the modal box's event loop runs. It records the box and
    // screen geometry, checks the scrolling label, then closes the box with Return.
    QTimer::singleShot(0, [&] {
        QWidget *w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        box = w->frameGeometry();
        schirm = w->screen()->availableGeometry();
        const auto *rolle = w->findChild<QScrollArea *>(u("Meldungstext"));
        const auto *text = rolle ? qobject_cast<QLabel *>(rolle->widget()) : nullptr;
        // The lines are passed joined by \r but must appear in the label joined by \n.
        rollt = text && text->text() == zeilen.join(QLatin1Char('\n'));
        QTest::keyClick(w, Qt::Key_Return);
    });
    // Between aus and ein the message is shown as a real modal box rather than recorded, which is
    // what the timer inspects.
    meldungstest::aus();
    const Antwort a = zeigeMeldungOhneTitel(zeilen.join(QLatin1Char('\r')));
    meldungstest::ein();
    EXPECT_EQ(a, Antwort::OK);
    EXPECT_TRUE(rollt);
    EXPECT_TRUE(schirm.contains(box)) << box.height() << " " << schirm.height();
}

TEST_F(Exportfenster, DateifehlerOhneAnzahl)
{
    oeffne();
    // A file where the folder belongs.
    schreibeBytes(QDir(verzeichnis()).filePath(u("Exporte")), "kein Ordner");
    exportiere({});
    ASSERT_EQ(meldungstest::gezeigt().size(), 2);
    EXPECT_EQ(meldungstest::gezeigt()[1].symbol, Symbol::Kritisch);
    EXPECT_TRUE(meldungstest::gezeigt()[1].text.contains(QDir(verzeichnis()).filePath(u("Exporte"))));
    erwarteBereit();

    // A failed first export leaves no folder behind, so the next one asks nothing; a folder
    // that holds anything stays.
    QFile::remove(QDir(verzeichnis()).filePath(u("Exporte")));
    const QByteArray diag = leseBytes(pfadDiagDat);
    // Without the diagnosis data the run fails after its folders are made, which tests what gets
    // cleaned up.
    QFile::remove(pfadDiagDat);
    for (bool mitAnderem : {false, true}) {
        if (mitAnderem)
            schreibeBytes(QDir(verzeichnis()).filePath(u("Exporte/Liesmich.txt")), "x");
        exportiere({});
        ASSERT_EQ(meldungstest::gezeigt().size(), 2);
        EXPECT_EQ(meldungstest::gezeigt()[1].symbol, Symbol::Kritisch);
        EXPECT_TRUE(meldungstest::gezeigt()[1].text.contains(pfadDiagDat));
        erwarteBereit();
        EXPECT_FALSE(QFileInfo::exists(jahresordner("2006")));
        // Exporte is removed only when the failed run left it empty; with Liesmich.txt inside it
        // stays.
        EXPECT_EQ(QFileInfo::exists(QDir(verzeichnis()).filePath(u("Exporte"))), mitAnderem);
    }
    schreibeBytes(pfadDiagDat, diag);
    // The year is still the default 2006, before both episodes, so zero records are exported. Both
    // files are still written, and no overwrite question comes because the failures left no year
    // folder.
    exportiere({});
    EXPECT_EQ(meldungstest::texte(), QStringList({u("Es wird der Export der Daten für das Jahr 2006 durchgeführt."),
                                                  u("Exportierte Datensätze: 0")}));
    EXPECT_EQ(QDir(jahresordner("2006")).entryList(QDir::Files), QStringList({u("Diagnose.txt"), u("Kern.txt")}));

    QTest::mouseClick(e<QPushButton>("cmdExit"), Qt::LeftButton);
    EXPECT_FALSE(ex->istSichtbar());
    EXPECT_TRUE(hm->istAktiv());
}

// A full disk: the message names the cause after the file that failed.
TEST_F(Exportfenster, VolleFestplatteNenntDieUrsache)
{
    oeffne();
    waehleJahr("2008");
    {
        // The limit object lives only for this block, so file writes after it are unaffected.
        Dateigrenze grenze(10);
        exportiere({});
    }
    ASSERT_EQ(meldungstest::gezeigt().size(), 2);
    EXPECT_EQ(meldungstest::texte()[1], u("Die Datei ") + QDir::toNativeSeparators(jahresordner("2008") + u("/Kern.txt"))
                                            + u(" konnte nicht geschrieben werden. Eine Datei würde größer, als das "
                                                "System zulässt. Sie ist unverändert."));
    erwarteBereit();
    // The failed write leaves no year folder behind.
    EXPECT_FALSE(QFileInfo::exists(jahresordner("2008")));
}

// While the run goes on, the window shows its progress and refuses to close.
TEST_F(Exportfenster, WaehrendDesLaufs)
{
    oeffne();
    waehleJahr("2008");
    QStringList status;
    bool immerGesperrt = true;
    // Each progress step records label text and value/maximum, checks that closing is refused and
    // the bar visible, then tries to close the window.
    QObject::connect(e<QProgressBar>("ProgressBar1"), &QProgressBar::valueChanged, ex, [&](int wert) {
        status << e<QLabel>("lblMeldung")->text() + u(" ") + QString::number(wert) + u("/")
                      + QString::number(e<QProgressBar>("ProgressBar1")->maximum());
        immerGesperrt = immerGesperrt && !ex->darfBeenden && e<QProgressBar>("ProgressBar1")->isVisible();
        // Each refused close adds one "Abbruch nicht möglich" message, hence one expected text per
        // recorded step below.
        ex->formSchliessenDurchBenutzer();
    });
    exportiere({});
    EXPECT_TRUE(immerGesperrt);
    // The count first and the last client always; client 1 only when a tenth of a second passed.
    ASSERT_GE(status.size(), 2);
    // The first step is value 0 of 2 under the creation text; the last is client 2 of 2.
    EXPECT_EQ(status.first(), u("Export wird erstellt... 0/2"));
    EXPECT_EQ(status.last(), u("Klient 2 / 2 2/2"));
    QStringList erwartet{u("Es wird der Export der Daten für das Jahr 2008 durchgeführt.")};
    for (int i = 0; i < status.size(); ++i)
        erwartet << u("Abbruch nicht möglich");
    erwartet << u("Exportierte Datensätze: 2");
    EXPECT_EQ(meldungstest::texte(), erwartet);
    EXPECT_TRUE(ex->istSichtbar());
    // The main menu stays inactive while the export window is open.
    EXPECT_FALSE(hm->istAktiv());
    erwarteBereit();
}

// A large run paints its progress a few times a second, not once per client, and ends on
// the last client.
TEST_F(Exportfenster, FortschrittGedrosselt)
{
    // Each of the 3000 clients has an open episode from 01.01.2008 and a diagnosis record, so all
    // are exported for 2008.
    const int anzahl = 3000;
    QStringList kern, betr, diag;
    for (int i = 1; i <= anzahl; ++i) {
        const QString id = QString::number(i);
        kern << kernZeile(id);
        betr << zeile(betrFelder(id, u("1"), u("01.01.2008"), u("offen")));
        diag << diagZeile(diagFelder(id, u("1")));
    }
    starte(kern, betr, diag);
    menuepunkt("mnExport")->trigger();
    // Unlike oeffne, this path does not assert that the form was found.
    ex = Formregister::get<frmExport>(QStringLiteral("frmExport"));
    waehleJahr("2008");
    auto *balken = e<QProgressBar>("ProgressBar1");
    int anzeigen = 0;
    QString zuletzt;
    QObject::connect(balken, &QProgressBar::valueChanged, ex, [&](int wert) {
        ++anzeigen;
        zuletzt = e<QLabel>("lblMeldung")->text() + u(" ") + QString::number(wert);
    });
    exportiere({});
    EXPECT_EQ(meldungstest::texte().last(), u("Exportierte Datensätze: 3000"));
    EXPECT_EQ(zuletzt, u("Klient 3000 / 3000 3000"));
    // The count, the last client, and a few steps between: never one per client.
    EXPECT_LT(anzeigen, anzahl / 10) << anzeigen;
}
