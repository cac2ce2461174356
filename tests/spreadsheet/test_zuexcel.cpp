#include <QDir>
#include <QKeyEvent>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWindow>
#include <cerrno>
#include <qpa/qwindowsysteminterface.h>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

#include "Mappenleser.h"
#include "clients/Hauptmenuetest.h"
#include "core/Faden.h"
#include "core/Zeilendatei.h"
#include "core/moMain.h"
#include "spreadsheet/Tabellenprogramm.h"
#include "spreadsheet/Testwurf.h"
#include "spreadsheet/Uebertragung.h"
#include "spreadsheet/frmZuExcel.h"

namespace {
// A record from its fields; the others empty. anzahl fields, the last followed by the
// separator when mitEnde.
QString satz(int anzahl, const QMap<int, QString> &felder, bool mitEnde)
{
    QStringList f(anzahl);
    for (auto it = felder.begin(); it != felder.end(); ++it)
        f[it.key() - 1] = it.value();
    return f.join(TRENNER) + (mitEnde ? QString(TRENNER) : QString());
}

// An episode whose fields 3 to 191 read "<id>:<field>", with a memo.
QString episode(const QString &kern, const QString &betr)
{
    QMap<int, QString> f{{1, kern}, {2, betr}, {192, QStringLiteral("Memo B")}};
    for (int i = 3; i <= 191; ++i)
        f[i] = kern + QLatin1Char('/') + betr + QLatin1Char(':') + QString::number(i);
    return satz(192, f, false);
}

QString diagnose(const QString &kern, const QString &betr, QMap<int, QString> f = {})
{
    f[1] = kern;
    f[2] = betr;
    return satz(247, f, true);
}

int modus(const QString &pfad)
{
    struct stat s {};
    return ::stat(QFile::encodeName(pfad).constData(), &s) == 0 ? int(s.st_mode & 0777) : -1;
}

// Record field of group field k of group g.
int gf(int g, int k) { return 2 + 8 * (g - 1) + k; }
} // namespace

// The look-up runs the desktop's xdg-mime beside the caller: a program named, none named, a
// failed query and a missing command; a slow answer is waited for in steps.
TEST(Tabellenprogramm, SucheFragtXdgMime)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct PfadZurueck {
        QByteArray alt = qgetenv("PATH");
        ~PfadZurueck() { qputenv("PATH", alt); }
    } zurueck;
    const auto mitXdgMime = [&](const QByteArray &skript) {
        const QString pfad = dir.filePath("xdg-mime");
        QFile::remove(pfad);
        if (!skript.isEmpty()) {
            QFile f(pfad);
            f.open(QIODevice::WriteOnly);
            f.write("#!/bin/sh\n" + skript + "\n");
            f.close();
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // The command alone: a missing one is not found elsewhere either.
        qputenv("PATH", QFile::encodeName(dir.path()));
    };
    const struct {
        const char *skript;
        bool vorhanden;
    } faelle[] = {
        {"[ \"$3\" = application/vnd.openxmlformats-officedocument.spreadsheetml.sheet ] && echo calc.desktop", true},
        {"echo", false},
        {"echo calc.desktop; exit 3", false},
        {"", false},
    };
    for (const auto &fall : faelle) {
        mitXdgMime(fall.skript);
        tabellenprogramm::Suche suche;
        ASSERT_TRUE(suche.warte(10000)) << fall.skript;
        EXPECT_EQ(suche.istVorhanden(), fall.vorhanden) << fall.skript;
    }
    mitXdgMime("/bin/sleep 0.5; echo calc.desktop");
    {
        tabellenprogramm::Suche suche;
        int schritte = 1;
        while (!suche.warte(50))
            ++schritte;
        EXPECT_GE(schritte, 3);
        EXPECT_TRUE(suche.istVorhanden());
    }
}

class ZuExceltest : public Hauptmenuetest {
protected:
    void SetUp() override
    {
        Hauptmenuetest::SetUp();
        tabellenprogrammtest::ein(QStringLiteral("libreoffice-calc.desktop"));
    }
    void TearDown() override
    {
        mappentest::keinWurf();
        zeilendateitest::ordnerSicherungScheitert(0);
        tabellenprogrammtest::aus();
        Hauptmenuetest::TearDown();
    }
    frmZuExcel *uebertrage()
    {
        if (!hm)
            starteRahmen();
        menuepunkt("mnExcel")->trigger();
        return Formregister::get<frmZuExcel>(QStringLiteral("frmZuExcel"));
    }
    QString ordner() const { return QDir(verzeichnis()).filePath(QStringLiteral("Auswertungen")); }
    template <class T> T *excelCtl(const char *name)
    {
        return Formregister::form(QStringLiteral("frmZuExcel"))->findChild<T *>(QString::fromUtf8(name));
    }
};

TEST_F(ZuExceltest, GanzeDatenbankMitUnbequemenDaten)
{
    QMap<int, QString> hd{{gf(6, 8), "1"}, {gf(2, 8), "1"}, {235, "10.2"}, {239, "40.1"},
                          {246, "Z99"}, {247, "12"}};
    for (int k = 1; k <= 7; ++k)
        hd[gf(2, k)] = QStringLiteral("h%1").arg(k);
    hd[gf(6, 1)] = QStringLiteral("nicht diese Gruppe");
    const QStringList kern{
        satz(11, {{2, "1"}, {3, "a"}, {4, "Müller"}, {5, "Anna"}, {6, "Weg 1; Haus \"B\", hinten"},
                  {7, "01234"}, {8, "Köln"}, {9, "weiblich"}, {10, "01.02.1960"}, {11, "Memo¶K"}}, false),
        satz(11, {{2, "1"}, {4, "Doppelt"}}, false),
        satz(11, {{2, "2"}, {4, "=SUMME(A1)"}, {5, "+49"}, {6, "@x"}, {7, "-3"}, {8, "Ort\tTab"}}, false),
    };
    const QStringList betr{episode("1", "1"), episode("1", "2"), episode("2", "1"),
                           satz(192, {{1, "1"}, {2, "1"}, {3, "doppelt"}}, false)};
    const QStringList diag{
        diagnose("1", "1", hd),
        diagnose("1", "2", {{gf(1, 8), " 1"}, {gf(3, 8), "ja"}, {236, ""}}),
        diagnose("2", "1", {{gf(21, 8), "1"}, {gf(21, 2), "5"}}),
        diagnose("3", "1"),
        diagnose("", "9", {{235, "11.0"}}),
        diagnose("1", "1", hd),
    };
    legeDatenAn(kern, betr, diag);
    const QByteArray vorher = leseBytes(pfadKernDat) + leseBytes(pfadBetrDat) + leseBytes(pfadDiagDat);
    frmZuExcel *f = uebertrage();

    // The workbook is complete under its name, for the user alone, and opened with xdg-open.
    ASSERT_FALSE(f->pfadAuswertung.isEmpty());
    EXPECT_EQ(QFileInfo(f->pfadAuswertung).absolutePath(), ordner());
    EXPECT_TRUE(QFileInfo(f->pfadAuswertung).fileName().startsWith("Auswertung "));
    EXPECT_EQ(QDir(ordner()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QFileInfo(f->pfadAuswertung).fileName()});
    EXPECT_EQ(modus(f->pfadAuswertung), 0600);
    EXPECT_EQ(modus(ordner()), 0700);
    EXPECT_EQ(tabellenprogrammtest::befehle().last(), (QStringList{"xdg-open", f->pfadAuswertung}));
    EXPECT_EQ(leseBytes(pfadKernDat) + leseBytes(pfadBetrDat) + leseBytes(pfadDiagDat), vorher);
    EXPECT_TRUE(meldungstest::gezeigt().isEmpty());
    EXPECT_EQ(excelCtl<QLabel>("lblStatus")->text(), "Fertig");
    EXPECT_EQ(excelCtl<QProgressBar>("ProgressBar1")->value(), 7);
    EXPECT_TRUE(excelCtl<QPushButton>("cmdFertig")->isVisible());

    const Mappenleser m(f->pfadAuswertung);
    ASSERT_TRUE(m.istLesbar());
    EXPECT_EQ(m.namen(), QStringList({"Auswertung", "KernDat", "BetrDat", "DiagDat"}));
    EXPECT_EQ(m.aktiv, 0);

    // KernDat: kernID to gebdatum, without the memo; texts stay texts.
    const auto &k = m.blatt("KernDat");
    EXPECT_EQ(k.spalten(1), 0);
    EXPECT_EQ(k.zeile(2), QStringList({"kernID", "", "Nachname", "Vorname", "Strasse", "PLZ", "Ort",
                                       "Geschlecht", "Geburtsdatum"}));
    EXPECT_EQ(k.zeile(3), QStringList({"kernID", "betrao", "nachname", "vorname", "strasse", "plz", "ort",
                                       "geschlecht", "gebdatum"}));
    EXPECT_TRUE(k.zeilen[3][1].fett && k.zeilen[3][9].fett);
    EXPECT_FALSE(k.zeilen[2][1].fett);
    EXPECT_EQ(k.zeile(4), QStringList({"1", "a", "Müller", "Anna", "Weg 1; Haus \"B\", hinten", "01234", "Köln",
                                       "weiblich", "01.02.1960"}));
    EXPECT_TRUE(k.zeilen[4][1].zahl);
    EXPECT_FALSE(k.zeilen[4][6].zahl);
    EXPECT_EQ(k.zeile(6), QStringList({"2", "", "=SUMME(A1)", "+49", "@x", "-3", "Ort\tTab"}));
    EXPECT_TRUE(k.zeilen[6][6].zahl);
    EXPECT_GT(k.breiten.value(5), k.breiten.value(1));

    // BetrDat: 191 columns, no memo.
    const auto &b = m.blatt("BetrDat");
    EXPECT_EQ(b.spalten(3), 191);
    EXPECT_EQ(b.text(3, 191), "Vermitt23");
    EXPECT_EQ(b.text(1, 13), "Vermittelnde Instanz");
    EXPECT_EQ(b.text(4, 191), "1/1:191");
    EXPECT_EQ(b.spalten(4), 191);
    EXPECT_TRUE(b.zeilen[3][100].fett);

    // DiagDat: no VOID and no bit-field column; F and G up to the first row without a client id.
    const auto &d = m.blatt("DiagDat");
    const QStringList namen = d.zeile(3);
    EXPECT_EQ(namen.size(), 246 - 21);
    EXPECT_FALSE(namen.contains("VOID"));
    EXPECT_EQ(namen.last(), "icdand4");
    const int psy1 = namen.indexOf("icdpsy1") + 1, psy2 = psy1 + 1, neu1 = namen.indexOf("icdneu1") + 1,
              and4 = namen.indexOf("icdand4") + 1;
    EXPECT_EQ(d.text(4, psy1), "F10.2");
    EXPECT_FALSE(d.zeilen[4][psy1].zahl);
    EXPECT_EQ(d.text(4, neu1), "G40.1");
    EXPECT_EQ(d.text(4, and4), "Z99");
    EXPECT_FALSE(d.zeilen[4].contains(psy2));
    EXPECT_EQ(d.text(8, psy1), "11.0");
    EXPECT_EQ(d.text(9, psy1), "10.2");
    EXPECT_EQ(d.spalten(4), and4);
    EXPECT_EQ(d.text(1, 3), "Alkohol");

    // Auswertung: one row per diagnosis record.
    const auto &a = m.blatt("Auswertung");
    EXPECT_EQ(a.zeilen.size(), 7);
    EXPECT_EQ(a.zeile(1).mid(0, 18),
              QStringList({"fallnr", "betrnr", "v_Nachname", "v_Vorname", "v_Strasse", "v_PLZ", "v_Ort",
                           "v_Geschlecht", "v_Geburtsdatum", "ICDxxx1", "ICDxxx2", "ICDxxx3", "ICDxxx4",
                           "ICDxxx5", "ICDxxx6", "v_AlterErstkonsum", "v_Hauptdiagnose", "BetrBeg"}));
    EXPECT_EQ(a.spalten(1), 206);
    EXPECT_EQ(a.text(1, 206), "Vermitt23");
    EXPECT_TRUE(a.zeilen[1][1].fett && a.zeilen[1][206].fett);
    EXPECT_TRUE(a.breiten.isEmpty());
    EXPECT_EQ(a.kommentare.size(), 7);
    EXPECT_EQ(a.kommentare.value("J1"), "Überwiegende Konsumart letzte 30 Tage vor BetrBeg");
    EXPECT_EQ(a.kommentare.value("M1"), "ICD10 4. und 5. Stelle");
    EXPECT_EQ(a.kommentare.value("P1"), "Alter Erstkonsum");
    EXPECT_TRUE(a.kommentareVersteckt);

    QStringList zeile2{"1", "1", "Müller", "Anna", "Weg 1; Haus \"B\", hinten", "01234", "Köln", "weiblich",
                       "01.02.1960", "h1", "h2", "h3", "h4", "h5", "h6", "h7", "Heroin"};
    for (int i = 3; i <= 191; ++i)
        zeile2 << QStringLiteral("1/1:%1").arg(i);
    EXPECT_EQ(a.zeile(2), zeile2);
    EXPECT_TRUE(a.zeilen[2][1].zahl);
    EXPECT_EQ(a.zeile(3).mid(0, 18), QStringList({"1", "2", "Müller", "Anna", "Weg 1; Haus \"B\", hinten",
                                                  "01234", "Köln", "weiblich", "01.02.1960", "", "", "", "",
                                                  "", "", "", "", "1/2:3"}));
    EXPECT_EQ(a.text(4, 3), "=SUMME(A1)");
    EXPECT_EQ(a.text(4, 11), "5");
    EXPECT_EQ(a.text(4, 17), substanzNamen[21]);
    EXPECT_EQ(a.text(4, 18), "2/1:3");
    EXPECT_EQ(a.zeile(5), QStringList({"3", "1"}));
    EXPECT_EQ(a.zeile(6), QStringList({"", "9"}));
    // After a row without a client id nothing more is looked up; the main diagnosis still is.
    EXPECT_EQ(a.zeile(7), zeile2.mid(0, 2) + QStringList(7) + zeile2.mid(9, 8));

    // Fertig brings the main menu back; the workbook stays.
    QTest::mouseClick(excelCtl<QPushButton>("cmdFertig"), Qt::LeftButton);
    EXPECT_FALSE(f->istSichtbar());
    EXPECT_TRUE(hm->istSichtbar());
    EXPECT_TRUE(QFile::exists(f->pfadAuswertung));
}

// Without a program for .xlsx: the message, the main menu, and nothing else.
TEST_F(ZuExceltest, OhneTabellenprogrammNurDieMeldung)
{
    // The look-up takes a while: the files are read meanwhile, nothing is written.
    tabellenprogrammtest::ein(QString(), 300);
    starte({kern(1)});
    frmZuExcel *f = uebertrage();
    ASSERT_EQ(meldungstest::gezeigt().size(), 1);
    const Meldung &meldung = meldungstest::gezeigt().first();
    EXPECT_EQ(meldung.text, programmTitel + " konnte Excel nicht finden.\rNichts wurde verändert");
    EXPECT_EQ(meldung.symbol, Symbol::Kritisch);
    EXPECT_EQ(f->aktDiaggruppeNr, -1);
    EXPECT_FALSE(f->istSichtbar());
    EXPECT_TRUE(hm->istSichtbar());
    EXPECT_EQ(Navigation::aktivesForm(), hm);
    EXPECT_FALSE(QFileInfo::exists(ordner()));
    EXPECT_EQ(tabellenprogrammtest::befehle().size(), 1);
    EXPECT_EQ(tabellenprogrammtest::befehle().first().mid(0, 3), QStringList({"xdg-mime", "query", "default"}));
}

TEST_F(ZuExceltest, LeereDateienGebenVierBlaetter)
{
    starte();
    frmZuExcel *f = uebertrage();
    const Mappenleser m(f->pfadAuswertung);
    EXPECT_EQ(m.namen(), QStringList({"Auswertung", "KernDat", "BetrDat", "DiagDat"}));
    for (const char *name : {"KernDat", "BetrDat", "DiagDat"})
        EXPECT_TRUE(m.blatt(name).zeilen.isEmpty()) << name;
    const auto &a = m.blatt("Auswertung");
    EXPECT_EQ(a.zeilen.keys(), QList<int>{1});
    EXPECT_EQ(a.text(1, 18), "BetrBeg");
    EXPECT_EQ(a.spalten(1), 206);
    EXPECT_EQ(excelCtl<QProgressBar>("ProgressBar1")->value(), 7);
    EXPECT_EQ(excelCtl<QLabel>("lblStatus")->text(), "Fertig");
}

// A first line that is empty leaves the sheet empty; the look-ups still find the client.
TEST_F(ZuExceltest, ErsteZeileLeerGibtLeeresBlatt)
{
    legeDatenAn({}, {}, {diagnose("1", "1")});
    schreibeZeilen1252(pfadKernDat, {QString(), kern(1, "a", "Weber")});
    frmZuExcel *f = uebertrage();
    const Mappenleser m(f->pfadAuswertung);
    EXPECT_TRUE(m.blatt("KernDat").zeilen.isEmpty());
    EXPECT_EQ(m.blatt("DiagDat").text(4, 1), "1");
    EXPECT_EQ(m.blatt("Auswertung").text(2, 3), "Weber");
}

// A data file that cannot be read: a critical message naming it, and no workbook.
TEST_F(ZuExceltest, UnlesbareDateiWirdGemeldet)
{
    starte({kern(1)});
    ASSERT_TRUE(QFile::remove(pfadBetrDat));
    ASSERT_TRUE(QDir().mkdir(pfadBetrDat));
    frmZuExcel *f = uebertrage();
    // The main menu, active again, may report the file too.
    ASSERT_GE(meldungstest::gezeigt().size(), 1);
    EXPECT_EQ(meldungstest::gezeigt().first().text, dateiFehlerText(Dateiergebnis::NichtLesbar, pfadBetrDat));
    EXPECT_EQ(meldungstest::gezeigt().first().symbol, Symbol::Kritisch);
    EXPECT_FALSE(f->istSichtbar());
    EXPECT_TRUE(hm->istSichtbar());
    EXPECT_TRUE(QDir(ordner()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(tabellenprogrammtest::befehle().size(), 1);
}

// The phases in the order of the progress bar; the rows counted up to the first row
// without a client id.
TEST_F(ZuExceltest, StatusUndFortschritt)
{
    legeDatenAn({kern(1)}, {}, {diagnose("1", "1"), diagnose("1", "2"), diagnose("", "3"), diagnose("1", "4")});
    QStringList phasen, zeilen;
    Statusanzeige status;
    status.zeigeStatus = [&](const QString &text, bool zurueck) { phasen << text + (zurueck ? "!" : ""); };
    status.setzeStatus = [&](const QString &text, bool sofort) { zeilen << text + (sofort ? "!" : ""); };
    Datenstand stand;
    ASSERT_TRUE(stand.lies().istOk());
    const Mappenergebnis e = schreibeArbeitsmappe(ordner(), stand, erstelleHeaderKernDat(),
                                                  erstelleHeaderBetrDat("excel"), erstelleHeaderDiagDat(), status);
    EXPECT_TRUE(e.istOk());
    EXPECT_EQ(phasen, QStringList({"schreibe KernDat!", "schreibe BetrDat", "schreibe DiagDat", "",
                                   "suche Hauptdiagnose-Daten", "suche Kern-Daten", "suche Betreuungsdaten"}));
    // The last count is painted at once and stays while the workbook is saved.
    EXPECT_EQ(zeilen, QStringList({"schreibe DS #1", "schreibe DS #2", "schreibe DS #2!",
                                   "speichere Arbeitsmappe!"}));
}

// What the window paints while the run holds the event loop: every phase, the last row
// count and the save, never a stale text.
TEST_F(ZuExceltest, FensterZeigtJedePhase)
{
    legeDatenAn({kern(1)}, {}, {diagnose("1", "1"), diagnose("1", "2"), diagnose("1", "3")});
    starteRahmen();
    // Painting needs a window on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(hm->window()));
    frmZuExcel *f = Formregister::get<frmZuExcel>(QStringLiteral("frmZuExcel"));
    QLabel *lbl = f->findChild<QLabel *>(QStringLiteral("lblStatus"));
    QStringList gemalt;
    struct Maler : QObject {
        QStringList &gemalt;
        explicit Maler(QStringList &g) : gemalt(g) {}
        bool eventFilter(QObject *o, QEvent *e) override
        {
            const QString text = static_cast<QLabel *>(o)->text();
            if (e->type() == QEvent::Paint && !text.isEmpty() && (gemalt.isEmpty() || gemalt.last() != text))
                gemalt << text;
            return false;
        }
    } maler(gemalt);
    lbl->installEventFilter(&maler);
    uebertrage();
    lbl->removeEventFilter(&maler);
    ASSERT_FALSE(gemalt.isEmpty());
    const QStringList erwartet{"schreibe KernDat", "schreibe BetrDat", "schreibe DiagDat",
                               "suche Hauptdiagnose-Daten", "suche Kern-Daten", "suche Betreuungsdaten",
                               "schreibe DS #3", "speichere Arbeitsmappe", "Fertig"};
    // In this order; row counts before the last may be skipped.
    qsizetype von = 0;
    for (const QString &text : erwartet) {
        const qsizetype bei = gemalt.indexOf(text, von);
        EXPECT_GE(bei, von) << text.toStdString() << " in " << gemalt.join(" | ").toStdString();
        von = bei + 1;
    }
}

// The look-up for a spreadsheet program takes a while: the window shows the first step at
// once, the bar back at its start after an earlier transfer, and keeps changing; what the
// user does meanwhile waits until the run is over.
TEST_F(ZuExceltest, WaehrendDerSucheSichtbarUndGesperrt)
{
    legeDatenAn({kern(1)}, {episode("1", "1")}, {diagnose("1", "1")});
    starteRahmen();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(hm->window()));
    frmZuExcel *f = uebertrage();
    ASSERT_EQ(excelCtl<QProgressBar>("ProgressBar1")->value(), 7);
    QTest::mouseClick(excelCtl<QPushButton>("cmdFertig"), Qt::LeftButton);
    ASSERT_TRUE(hm->istSichtbar());

    constexpr int SUCHE_MS = 1500;
    tabellenprogrammtest::ein(QStringLiteral("calc.desktop"), SUCHE_MS);
    struct Bild {
        QString text;
        int wert;
    };
    struct Beobachter : QObject {
        QList<Bild> bilder;
        QStringList zugestellt; // input and calls, with whether the run was over then
        QLabel *status = nullptr;
        QProgressBar *balken = nullptr;
        QWidget *fenster = nullptr;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (!fenster) {
                fenster = Formregister::form(QStringLiteral("frmZuExcel"));
                status = fenster->findChild<QLabel *>(QStringLiteral("lblStatus"));
                balken = fenster->findChild<QProgressBar *>(QStringLiteral("ProgressBar1"));
            }
            const bool vorbei = tabellenprogrammtest::befehle().size() == 2; // xdg-open ends the run
            if (e->type() == QEvent::Paint && (o == status || o == balken)) {
                if (bilder.isEmpty() || bilder.last().text != status->text() || bilder.last().wert != balken->value())
                    bilder.append({status->text(), balken->value()});
                // The user presses Esc and closes the window, once, while it runs; a call
                // queued meanwhile shows when the program got back to its events.
                if (bilder.size() == 3 && !vorbei) {
                    QWindow *w = fenster->window()->windowHandle();
                    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
                        w, QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                    QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::AsynchronousDelivery>(w);
                    QMetaObject::invokeMethod(
                        qApp, [this] { zugestellt << QStringLiteral("Excel %1").arg(tabellenprogrammtest::befehle().size() == 2); },
                        Qt::QueuedConnection);
                }
            }
            if ((e->type() == QEvent::KeyPress || e->type() == QEvent::Close) && o->isWidgetType())
                zugestellt << QStringLiteral("%1 %2").arg(int(e->type())).arg(vorbei);
            return false;
        }
    } beobachter;
    qApp->installEventFilter(&beobachter);
    uebertrage();
    QApplication::processEvents();
    qApp->removeEventFilter(&beobachter);

    const QList<Bild> &b = beobachter.bilder;
    ASSERT_GE(b.size(), 3);
    // At once: the first step with the bar at 0, before the look-up has answered.
    const auto erstes = std::find_if(b.begin(), b.end(), [](const Bild &x) { return !x.text.isEmpty(); });
    ASSERT_NE(erstes, b.end());
    EXPECT_EQ(erstes->text, "schreibe KernDat");
    EXPECT_EQ(erstes->wert, 0);
    // While the files are read and the look-up is awaited, the step keeps changing visibly
    // ("schreibe KernDat n %", then dots), the bar at its start.
    qsizetype wartend = 0;
    for (const Bild &x : b)
        if (x.text.startsWith("schreibe KernDat ")) {
            ++wartend;
            EXPECT_EQ(x.wert, 0) << x.text.toStdString();
        }
    EXPECT_GE(wartend, 3);
    EXPECT_EQ(b.last().text, "Fertig");
    // Nothing ran before the run was over, and what the user did meanwhile never reached a
    // window.
    EXPECT_FALSE(beobachter.zugestellt.isEmpty());
    for (const QString &z : beobachter.zugestellt)
        EXPECT_EQ(z, "Excel 1");
    EXPECT_TRUE(f->istSichtbar());
    EXPECT_TRUE(meldungstest::texte().isEmpty()) << meldungstest::texte().join(QLatin1Char('|')).toStdString();
}

// A file cut short while it is read is a read error, not a shorter snapshot; the read
// reports its progress piece by piece.
TEST_F(ZuExceltest, GekuerzteDatendateiIstLesefehler)
{
    QStringList betr;
    for (int i = 1; i <= 3000; ++i)
        betr << episode("1", QString::number(i));
    legeDatenAn({kern(1)}, betr, {diagnose("1", "1")});
    const qint64 groesse = QFileInfo(pfadBetrDat).size();
    ASSERT_GT(groesse, 4 << 20);
    Datenstand stand;
    QList<int> prozente;
    const auto weiter = [&](int prozent) {
        prozente << prozent;
        return true;
    };
    ASSERT_TRUE(stand.lies(weiter).istOk());
    EXPECT_EQ(stand.betr().size(), groesse);
    EXPECT_EQ(stand.betr(), leseBytes(pfadBetrDat));
    EXPECT_GE(prozente.size(), 3);
    EXPECT_TRUE(std::is_sorted(prozente.begin(), prozente.end()));
    EXPECT_EQ(prozente.last(), 100);

    // Cut back to a whole line once the file is open, before it is read.
    const qint64 kurz = leseBytes(pfadBetrDat).indexOf('\n', 1 << 20) + 1;
    bool gekuerzt = false;
    const Mappenergebnis e = stand.lies([&](int) {
        if (!gekuerzt && stand.betr().isEmpty() && !stand.kern().isEmpty())
            gekuerzt = QFile::resize(pfadBetrDat, kurz);
        return true;
    });
    ASSERT_TRUE(gekuerzt);
    EXPECT_EQ(e.fehlerort, Mappenergebnis::Fehlerort::Datendatei);
    EXPECT_EQ(e.pfad, pfadBetrDat);
    EXPECT_EQ(mappenFehlerText(e), dateiFehlerText(Dateiergebnis::NichtLesbar, pfadBetrDat));
}

// Rows are made and widths measured on threads beside the writer: without any thread the
// workbook reads the same, from the first row after a batch to the widths of the rows that
// get a letter before and after a row without a client id.
TEST_F(ZuExceltest, OhneThreadsDieselbeMappe)
{
    QStringList kern, betr, diag;
    for (int i = 1; i <= 700; ++i) {
        const QString id = QString::number(i);
        kern << satz(11, {{2, id}, {4, "Name " + QString(i % 37, QChar(0xE4))}}, false);
        betr << episode(id, "1");
        // Long codes in the rows without the letter only: the letter must not widen them.
        diag << diagnose(i == 400 ? QString() : id, "1",
                         {{gf(1 + i % 29, 8), "1"}, {235, i > 400 ? "1234567890123456789.2" : "10.2"}, {239, "4"}});
    }
    legeDatenAn(kern, betr, diag);
    const auto lies = [&] {
        frmZuExcel *f = uebertrage();
        EXPECT_TRUE(meldungstest::gezeigt().isEmpty());
        const QString pfad = f->pfadAuswertung;
        QTest::mouseClick(excelCtl<QPushButton>("cmdFertig"), Qt::LeftButton);
        return Mappenleser(pfad);
    };
    const Mappenleser mit = lies();
    fadentest::erlaube(0);
    const Mappenleser ohne = lies();
    fadentest::erlaube(-1);
    ASSERT_EQ(mit.namen(), ohne.namen());
    for (const QString &name : mit.namen()) {
        const auto &a = mit.blatt(name), &b = ohne.blatt(name);
        EXPECT_EQ(a.zeilen.keys(), b.zeilen.keys()) << name.toStdString();
        for (const int z : a.zeilen.keys())
            EXPECT_EQ(a.zeile(z), b.zeile(z)) << name.toStdString() << " row " << z;
        EXPECT_EQ(a.breiten, b.breiten) << name.toStdString();
    }
    const auto &d = ohne.blatt("DiagDat");
    const int psy1 = d.zeile(3).indexOf("icdpsy1") + 1;
    EXPECT_EQ(d.text(403, psy1), "10.2");
    EXPECT_EQ(d.text(404, psy1), "1234567890123456789.2");
    EXPECT_EQ(d.breiten.value(psy1), 22);
    EXPECT_EQ(mit.blatt("Auswertung").text(301, 3), "Name " + QString(300 % 37, QChar(0xE4)));
    EXPECT_EQ(mit.blatt("Auswertung").text(701, 3), "");
}

// Keys compare as numbers on both sides, as the record store compares them; the cells show
// the keys as stored.
TEST_F(ZuExceltest, SchluesselMitFuehrendenNullen)
{
    legeDatenAn({satz(11, {{2, "7"}, {4, "Sieben"}}, false), satz(11, {{2, "07"}, {4, "Doppelt"}}, false),
                 satz(11, {{2, "025"}, {4, "Fuenfundzwanzig"}}, false)},
                {episode("7", "1"), episode("025", "001"), episode("7", "01")},
                {diagnose("007", "1"), diagnose("25", "01"), diagnose("8", "1")});
    frmZuExcel *f = uebertrage();
    const Mappenleser m(f->pfadAuswertung);
    const auto &a = m.blatt("Auswertung");
    EXPECT_EQ(a.zeile(2).mid(0, 4), QStringList({"007", "1", "Sieben", ""}));
    EXPECT_FALSE(a.zeilen[2][1].zahl);
    EXPECT_EQ(a.text(2, 18), "7/1:3");
    EXPECT_EQ(a.zeile(3).mid(0, 3), QStringList({"25", "01", "Fuenfundzwanzig"}));
    EXPECT_EQ(a.text(3, 18), "025/001:3");
    EXPECT_EQ(a.zeile(4), QStringList({"8", "1"}));
}

// A NUL keeps the rest of its text; such cells are counted in the closing note.
TEST_F(ZuExceltest, NullzeichenBleibtUndWirdGezaehlt)
{
    const QString kurz = QString::fromLatin1("a\0b", 3), lang = QString::fromLatin1("ab\0cd", 5);
    legeDatenAn({satz(11, {{2, "1"}, {3, kurz}, {4, lang}, {5, "_x0041_"}}, false)}, {}, {diagnose("1", "1")});
    frmZuExcel *f = uebertrage();
    const QString hinweis = "3 Zelle(n) mit Nullzeichen als _x0000_ geschrieben";
    ASSERT_EQ(meldungstest::gezeigt().size(), 1);
    EXPECT_EQ(meldungstest::gezeigt().first().text, hinweis);
    EXPECT_EQ(excelCtl<QLabel>("lblStatus")->text(), "Fertig: " + hinweis);
    const Mappenleser m(f->pfadAuswertung);
    EXPECT_EQ(m.blatt("KernDat").zeile(4).mid(0, 4), QStringList({"1", kurz, lang, "_x0041_"}));
    EXPECT_EQ(m.blatt("Auswertung").zeile(2).mid(0, 4), QStringList({"1", "1", lang, "_x0041_"}));
}

// A failed write names what failed, then the system's cause in German; the data files stay
// as they were.
TEST_F(ZuExceltest, SchreibfehlerNennenDieUrsache)
{
    const QString folge = "\rEs wurde keine Arbeitsmappe angelegt; die Datendateien sind unverändert.";
    legeDatenAn({kern(1)}, {episode("1", "1")}, {diagnose("1", "1")});
    const QByteArray vorher = leseBytes(pfadKernDat) + leseBytes(pfadBetrDat) + leseBytes(pfadDiagDat);
    const QStringList dateien = QDir(pfadDaten).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    {
        // The folder for the workbooks is a file.
        schreibeBytes(ordner(), "kein Ordner");
        frmZuExcel *f = uebertrage();
        ASSERT_GE(meldungstest::gezeigt().size(), 1);
        EXPECT_EQ(meldungstest::gezeigt().first().text,
                  "Der Ordner " + ordner() + " konnte nicht angelegt werden. Das System meldet den Fehler EEXIST."
                      + folge);
        EXPECT_EQ(meldungstest::gezeigt().first().symbol, Symbol::Kritisch);
        EXPECT_EQ(f->aktDiaggruppeNr, -1);
        EXPECT_EQ(leseBytes(ordner()), "kein Ordner");
        QFile::remove(ordner());
    }
    {
        // The disk fills while the workbook is written (a file size limit stands in for it).
        meldungstest::leere();
        rlimit alt{};
        getrlimit(RLIMIT_FSIZE, &alt);
        rlimit klein = alt;
        klein.rlim_cur = 1024;
        const auto altesSignal = std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &klein);
        frmZuExcel *f = uebertrage();
        setrlimit(RLIMIT_FSIZE, &alt);
        std::signal(SIGXFSZ, altesSignal);
        ASSERT_GE(meldungstest::gezeigt().size(), 1);
        const QString text = meldungstest::gezeigt().first().text;
        EXPECT_TRUE(text.startsWith("Die Arbeitsmappe " + ordner() + "/Auswertung ")) << text.toStdString();
        EXPECT_TRUE(text.endsWith(".xlsx konnte nicht geschrieben werden. Eine Datei würde größer, als das System "
                                  "zulässt."
                                  + folge))
            << text.toStdString();
        EXPECT_EQ(f->aktDiaggruppeNr, -1);
        EXPECT_TRUE(QDir(ordner()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    }
    EXPECT_EQ(leseBytes(pfadKernDat) + leseBytes(pfadBetrDat) + leseBytes(pfadDiagDat), vorher);
    EXPECT_EQ(QDir(pfadDaten).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), dateien);
}

// A failure on any of the workbook's threads, and a flush of the file whose error the system
// reports once, end in the usual message with out of memory named as its cause, nothing left
// in Auswertungen and nothing opened. The row maker fails with the writer held midway through
// the other batch and with the writer waiting for it.
TEST_F(ZuExceltest, FehlerAufDenFaedenUndBeimSichernWerdenGemeldet)
{
    using mappentest::Stelle;
    QStringList kern, betr, diag;
    for (int i = 1; i <= 700; ++i) {
        const QString id = QString::number(i);
        kern << satz(11, {{2, id}, {4, "Name " + id}}, false);
        betr << episode(id, "1");
        diag << diagnose(id, "1", {{gf(2, 8), "1"}});
    }
    legeDatenAn(kern, betr, diag);
    const QByteArray vorher = leseBytes(pfadKernDat) + leseBytes(pfadBetrDat) + leseBytes(pfadDiagDat);
    const QString speicher = " Der Arbeitsspeicher reicht nicht aus.";
    const struct Fall {
        const char *name;
        std::function<void()> richteEin;
        QString ursache;
    } faelle[] = {
        {"rows, writer midway", [] { mappentest::wirf(Stelle::Zeilenbau, 300, true, 100); }, speicher},
        {"rows, writer midway, other", [] { mappentest::wirf(Stelle::Zeilenbau, 300, false, 100); }, ""},
        {"rows, writer waiting", [] { mappentest::wirf(Stelle::Zeilenbau, 0, true); }, speicher},
        {"widths", [] { mappentest::wirf(Stelle::Breitenmessung, 0, true); }, speicher},
        {"widths, other", [] { mappentest::wirf(Stelle::Breitenmessung, 0, false); }, ""},
        {"deflater", [] { mappentest::wirf(Stelle::Packer, 1, true); }, speicher},
        {"deflater, other", [] { mappentest::wirf(Stelle::Packer, 1, false); }, ""},
        {"writer", [] { mappentest::wirf(Stelle::Schreiber, 3, true); }, speicher},
        {"writer, other", [] { mappentest::wirf(Stelle::Schreiber, 3, false); }, ""},
        {"flush", [] { mappentest::sicherungMeldet(EIO); },
         " Beim Zugriff auf den Datenträger trat ein Ein-/Ausgabefehler auf."},
    };
    for (const Fall &fall : faelle) {
        SCOPED_TRACE(fall.name);
        starteRahmen();
        meldungstest::leere();
        fall.richteEin();
        frmZuExcel *f = uebertrage();
        ASSERT_GE(meldungstest::gezeigt().size(), 1);
        const Meldung &m = meldungstest::gezeigt().first();
        EXPECT_TRUE(m.text.startsWith("Die Arbeitsmappe " + ordner() + "/Auswertung ")) << m.text.toStdString();
        EXPECT_TRUE(m.text.endsWith(".xlsx konnte nicht geschrieben werden." + fall.ursache
                                    + "\rEs wurde keine Arbeitsmappe angelegt; die Datendateien sind unverändert."))
            << m.text.toStdString();
        EXPECT_EQ(m.symbol, Symbol::Kritisch);
        EXPECT_EQ(f->aktDiaggruppeNr, -1);
        EXPECT_TRUE(QDir(ordner()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
        EXPECT_EQ(tabellenprogrammtest::befehle().size(), 1);
        EXPECT_TRUE(hm->istSichtbar());
        mappentest::keinWurf();
        beende();
        tabellenprogrammtest::ein(QStringLiteral("libreoffice-calc.desktop"));
    }
    EXPECT_EQ(leseBytes(pfadKernDat) + leseBytes(pfadBetrDat) + leseBytes(pfadDiagDat), vorher);
}

// The folder's flush fails after the workbook has taken its name: it is in place and whole,
// so the user is told so, and it is opened as after any transfer.
TEST_F(ZuExceltest, OrdnerfehlerNachDemUmbenennenIstWarnung)
{
    starte({kern(1)}, {episode("1", "1")}, {diagnose("1", "1")});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(hm->window()));
    // Set once the workbook is being saved: the main menu's closing saves its place before.
    struct Beobachter : QObject {
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Paint && o->objectName() == "lblStatus" && !scharf
                && static_cast<QLabel *>(o)->text().startsWith("speichere Arbeitsmappe")) {
                zeilendateitest::ordnerSicherungScheitert(1, ENOSPC);
                scharf = true;
            }
            return false;
        }
        bool scharf = false;
    } beobachter;
    qApp->installEventFilter(&beobachter);
    frmZuExcel *f = uebertrage();
    qApp->removeEventFilter(&beobachter);
    ASSERT_TRUE(beobachter.scharf);
    ASSERT_FALSE(f->pfadAuswertung.isEmpty());
    ASSERT_EQ(meldungstest::gezeigt().size(), 1);
    EXPECT_EQ(meldungstest::gezeigt().first().text,
              "Die Arbeitsmappe " + f->pfadAuswertung
                  + " wurde angelegt, doch der Datenträger meldete beim Sichern einen Fehler."
                    " Der Datenträger ist voll.");
    EXPECT_EQ(meldungstest::gezeigt().first().symbol, Symbol::Ausruf);
    EXPECT_EQ(QDir(ordner()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QFileInfo(f->pfadAuswertung).fileName()});
    EXPECT_EQ(Mappenleser(f->pfadAuswertung).blatt("KernDat").text(4, 1), "1");
    EXPECT_EQ(tabellenprogrammtest::befehle().last(), (QStringList{"xdg-open", f->pfadAuswertung}));
    EXPECT_EQ(f->aktDiaggruppeNr, 0);
    EXPECT_EQ(excelCtl<QLabel>("lblStatus")->text(), "Fertig");
    EXPECT_TRUE(excelCtl<QPushButton>("cmdFertig")->isVisible());
}

// A cell past the format's limit is cut, and the user is told.
TEST_F(ZuExceltest, GekuerzteZelleWirdGemeldet)
{
    legeDatenAn({ds({"", "1", "", QString(40000, 'x')})});
    frmZuExcel *f = uebertrage();
    ASSERT_EQ(meldungstest::gezeigt().size(), 1);
    EXPECT_EQ(meldungstest::gezeigt().first().text, "1 Zelle(n) auf 32767 Zeichen gekürzt");
    const Mappenleser m(f->pfadAuswertung);
    EXPECT_EQ(m.blatt("KernDat").text(4, 3).size(), 32767);
    EXPECT_EQ(m.blatt("Auswertung").text(1, 1), "fallnr");
}

// What an interrupted transfer left goes at the next start and the next transfer: our own
// part files by their whole names only, a link removed as a link and never followed; a
// user's folders stay, whatever their names.
TEST_F(ZuExceltest, ResteEinesAbgebrochenenLaufsGehen)
{
    legeDatenAn({kern(1)}, {}, {diagnose("1", "1")});
    const QDir d(ordner());
    ASSERT_TRUE(QDir().mkpath(ordner()));
    const QString fremd = QDir(verzeichnis()).filePath(QStringLiteral("fremd"));
    ASSERT_TRUE(QDir().mkpath(fremd));
    schreibeBytes(fremd + "/wichtig.txt", "bleibt");
    const auto legeResteAn = [&] {
        schreibeBytes(d.filePath(".Auswertung 2024-01-02 03-04-05.xlsx.teil"), "halb");
        schreibeBytes(d.filePath(".Auswertung 2024-01-02 03-04-05 (2).xlsx.teil"), "halb");
        QFile::link(fremd + "/wichtig.txt", d.filePath(".Auswertung 2024-01-02 03-04-06.xlsx.teil"));
    };
    legeResteAn();
    const QStringList fremde{".Auswertung x.xlsx.teil", ".Auswertung 2024-01-02 03-04-05.xlsx.teil\n",
                             "Auswertung 2024-01-02 03-04-05.xlsx", "Notiz.teil", ".tmp-abcdefg"};
    for (const QString &n : fremde)
        schreibeBytes(d.filePath(n), "bleibt");
    // A user's own folders of any name, with what they hold.
    const QStringList ordnerDesNutzers{".tmp-backup", ".tmp-Fotos1", ".tmp-AbC123"};
    for (const QString &n : ordnerDesNutzers) {
        ASSERT_TRUE(d.mkdir(n));
        schreibeBytes(d.filePath(n + "/bild"), "bleibt");
    }
    ASSERT_TRUE(QFile::link(fremd, d.filePath(".tmp-XyZ789")));
    const QStringList bleiben = QStringList(fremde) << ordnerDesNutzers << ".tmp-XyZ789";
    const auto eintraege = [&] {
        QStringList e = d.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        std::sort(e.begin(), e.end());
        return e.join(" | ").toStdString();
    };
    const auto liste = [](QStringList e) {
        std::sort(e.begin(), e.end());
        return e.join(" | ").toStdString();
    };

    raeumeAuswertungenAuf(verzeichnis());
    EXPECT_EQ(eintraege(), liste(bleiben));
    for (const QString &n : ordnerDesNutzers)
        EXPECT_EQ(leseBytes(d.filePath(n + "/bild")), "bleibt") << n.toStdString();
    EXPECT_EQ(leseBytes(fremd + "/wichtig.txt"), "bleibt");

    legeResteAn();
    frmZuExcel *f = uebertrage();
    EXPECT_EQ(eintraege(), liste(QStringList(bleiben) << QFileInfo(f->pfadAuswertung).fileName()));
    EXPECT_EQ(leseBytes(fremd + "/wichtig.txt"), "bleibt");
}

// A workbook of a second that already has one gets a name of its own; nothing is replaced.
TEST_F(ZuExceltest, ZweiteMappeDerselbenSekundeBekommtEigenenNamen)
{
    legeDatenAn({kern(1)}, {}, {diagnose("1", "1")});
    ASSERT_TRUE(QDir().mkpath(ordner()));
    const QDir d(ordner());
    const QDateTime jetzt = QDateTime::currentDateTime();
    QStringList alte;
    for (int s = 0; s <= 2; ++s) {
        alte << "Auswertung " + jetzt.addSecs(s).toString("yyyy-MM-dd HH-mm-ss") + ".xlsx";
        schreibeBytes(d.filePath(alte.last()), "alt");
    }
    frmZuExcel *f = uebertrage();
    EXPECT_TRUE(meldungstest::gezeigt().isEmpty());
    EXPECT_TRUE(f->pfadAuswertung.endsWith(" (2).xlsx")) << f->pfadAuswertung.toStdString();
    for (const QString &n : alte)
        EXPECT_EQ(leseBytes(d.filePath(n)), "alt");
    EXPECT_TRUE(Mappenleser(f->pfadAuswertung).istLesbar());
}
