/*
 * Tests the data-import window opened from the main menu, using the earlier program's files from
 * Importtest. The cases cover choosing the two input files through the file dialog, a successful
 * run and its status line, a failed run that leaves the data files byte-identical, and a disk
 * error on saving the list file that only adds a warning. The window's widgets are found by object
 * name and clicked directly.
 */
#include "Importtest.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

#include "core/Zeilendatei.h"
#include "import/frmDatenUebernahme.h"

namespace {
QString u(const char *t) { return QString::fromUtf8(t); }

class Importfenster : public Importtest {
protected:
    frmDatenUebernahme *fenster = nullptr;
    // Starts the main frame, clicks the menu's import button and fetches the window from the form
    // register. The main menu must be hidden while the window shows.
    void oeffne()
    {
        starteRahmen();
        klicke(u("cmdDatenübernahme"));
        fenster = Formregister::get<frmDatenUebernahme>(u("frmDatenÜbernahme"));
        ASSERT_TRUE(fenster && fenster->istSichtbar());
        EXPECT_FALSE(hm->istSichtbar());
    }
    // Looks up a child of the window by object name. A missing child fails the check with its
    // name, and the null pointer is still returned.
    template <class T = QWidget> T *e(const char *name) const
    {
        T *w = fenster->findChild<T *>(u(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void klickeImFenster(const char *name) { QTest::mouseClick(e<QPushButton>(name), Qt::LeftButton); }
    QString status() const { return e<QLabel>("lblStatus")->text(); }
};
} // namespace

TEST_F(Importfenster, DateiwahlUndErfolgreicherImport)
{
    oeffne();
    EXPECT_EQ(e<QLabel>("lblHeader")->text(), u("Datenübernahme"));
    EXPECT_EQ(status(), "Bereit");
    EXPECT_EQ(e<QProgressBar>("ProgressBar1")->value(), 6);
    EXPECT_FALSE(e("cmdBeiDerArbeit")->isVisible());

    // OK without both files only asks for them and must not create the scratch folder.
    klickeImFenster("cmdOK");
    EXPECT_EQ(meldungstest::texte(), QStringList({u("Bitte zunächst kernDat.txt und betreuungenDat.txt aussuchen")}));
    EXPECT_FALSE(QDir(scratch()).exists());

    // A cancelled dialog changes nothing; the first one opens in the program directory.
    klickeImFenster("cmdGetKernDat");
    EXPECT_EQ(e<QLineEdit>("tbKernDatAlt")->text(), "");
    EXPECT_EQ(fenster->letztesVerz, verzeichnis());
    // The preset answer is what the next file dialog returns, so each click chooses that file.
    // letztesVerz then follows the chosen file's folder.
    meldungstest::setzeDateiAntwort(kernAlt);
    klickeImFenster("cmdGetKernDat");
    meldungstest::setzeDateiAntwort(betrAlt);
    klickeImFenster("cmdGetBetreuungenDat");
    EXPECT_EQ(e<QLineEdit>("tbKernDatAlt")->text(), kernAlt);
    EXPECT_EQ(e<QLineEdit>("tbBetrDatAlt")->text(), betrAlt);
    EXPECT_EQ(fenster->letztesVerz, pfad("Varnel"));

    meldungstest::leere();
    klickeImFenster("cmdOK");
    EXPECT_TRUE(meldungstest::gezeigt().isEmpty()) << meldungstest::texte().join('\n').toStdString();
    // Counts 4 clients and 5 episodes: the client without episodes is left out and the doubled
    // episode counts once.
    EXPECT_EQ(status(), "Import erfolgreich. #Klienten: 4, #Betreuungen: 5");
    EXPECT_FALSE(e("cmdOK")->isEnabled());
    EXPECT_FALSE(e("cmdBeiDerArbeit")->isVisible());

    // Exit gives the main menu back with the imported clients; the import is no longer offered.
    klickeImFenster("cmdExit");
    EXPECT_FALSE(fenster->istSichtbar());
    EXPECT_TRUE(hm->istSichtbar());
    EXPECT_TRUE(hm->istAktiv());
    EXPECT_EQ(anzahl(klienten()), 4);
    EXPECT_FALSE(ctl(u("cmdDatenübernahme"))->isVisible());
}

TEST_F(Importfenster, FehlgeschlagenerImport)
{
    // Without this instruction file the run fails, and the message must name the file.
    QFile::remove(pfad("eKernAnweisung.txt"));
    const QList<QByteArray> vorher = daten();
    oeffne();
    e<QLineEdit>("tbKernDatAlt")->setText(kernAlt);
    e<QLineEdit>("tbBetrDatAlt")->setText(betrAlt);
    klickeImFenster("cmdOK");
    ASSERT_EQ(meldungstest::gezeigt().size(), 1);
    const Meldung m = meldungstest::gezeigt().front();
    EXPECT_EQ(m.symbol, Symbol::Kritisch);
    // The four lines of the message are joined by carriage returns; the third line is not checked.
    const QStringList zeilen = m.text.split('\r');
    ASSERT_EQ(zeilen.size(), 4);
    EXPECT_EQ(zeilen[0], u("Bei der Übernahme der Daten trat ein Fehler auf."));
    EXPECT_TRUE(zeilen[1].contains("eKernAnweisung.txt")) << zeilen[1].toStdString();
    EXPECT_EQ(zeilen[3], u("Es wurden keine Daten übernommen."));
    EXPECT_EQ(daten(), vorher);
    EXPECT_EQ(status(), "Bereit");
    EXPECT_EQ(e<QProgressBar>("ProgressBar1")->value(), 6);
    EXPECT_TRUE(e("cmdOK")->isEnabled());
    EXPECT_EQ(e<QLineEdit>("tbKernDatAlt")->text(), kernAlt);

    // Opening the window again starts with empty boxes.
    klickeImFenster("cmdExit");
    klicke(u("cmdDatenübernahme"));
    EXPECT_EQ(e<QLineEdit>("tbKernDatAlt")->text(), "");
    EXPECT_EQ(fenster->letztesVerz, "");
}

// The disk reports an error when the program folder is flushed after the list file took its
// name: the list is there, the import goes on and succeeds, and a warning says what happened.
TEST_F(Importfenster, FehlerBeimSichernDerListe)
{
    oeffne();
    e<QLineEdit>("tbKernDatAlt")->setText(kernAlt);
    e<QLineEdit>("tbBetrDatAlt")->setText(betrAlt);
    meldungstest::leere();
    // Makes the folder flush fail with EIO for this click only. Passing 0 right after turns the
    // failure off again.
    zeilendateitest::ordnerSicherungScheitert(1, EIO);
    klickeImFenster("cmdOK");
    zeilendateitest::ordnerSicherungScheitert(0);
    ASSERT_EQ(meldungstest::gezeigt().size(), 1);
    EXPECT_EQ(meldungstest::gezeigt()[0].symbol, Symbol::Ausruf);
    EXPECT_EQ(meldungstest::texte()[0],
              "Die Datei " + QDir::toNativeSeparators(pfadImportDatenListe)
                  + u(" wurde geschrieben, doch der Datenträger meldete beim Sichern einen Fehler. Beim Zugriff "
                      "auf den Datenträger trat ein Ein-/Ausgabefehler auf."));
    EXPECT_EQ(status(), "Import erfolgreich. #Klienten: 4, #Betreuungen: 5");
    // The list file holds its header line and the five imported episodes.
    EXPECT_EQ(leseZeilen1252(pfadImportDatenListe).size(), 6);
    EXPECT_EQ(leseZeilen1252(pfadKernDat).size(), 4);
}
