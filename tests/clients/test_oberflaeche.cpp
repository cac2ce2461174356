// What every window shares: Qt's own texts, message boxes, the file dialog.
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTimer>
#include <QTreeView>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include "Hauptmenuetest.h"
#include "widgets/Mausfilter.h"
#include "widgets/Oberflaeche.h"

namespace {
// Runs f on the modal window that the code under test opens, then closes it.
template <class F> void mitModalemFenster(F f)
{
    // A timer, as the user's click comes while the box waits; not a call queued behind it.
    QTimer::singleShot(1, [f] {
        // The window is taken as the application's active modal widget; if none is up, ASSERT_NE
        // leaves the lambda without running f or closing anything.
        QWidget *w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        f(w);
        // A message box is closed through its default button, so its own answer path runs; any
        // other dialog is rejected, as if cancelled.
        if (auto *box = qobject_cast<QMessageBox *>(w))
            box->defaultButton()->click();
        else if (auto *dialog = qobject_cast<QDialog *>(w))
            dialog->reject();
    });
}

// Collects the captions of the standard context menu of a line edit, or of a spin box's inner line
// edit, cutting off any shortcut text after a tab. Only these two kinds of widget are handled.
QStringList texteDesKontextmenues(QWidget *w)
{
    QStringList texte;
    QMenu *menue = nullptr;
    if (auto *zeile = qobject_cast<QLineEdit *>(w))
        menue = zeile->createStandardContextMenu();
    else if (auto *drehfeld = qobject_cast<QAbstractSpinBox *>(w))
        menue = drehfeld->findChild<QLineEdit *>()->createStandardContextMenu();
    for (QAction *a : menue->actions())
        if (!a->isSeparator())
            texte << a->text().section(QLatin1Char('\t'), 0, 0);
    // createStandardContextMenu hands the menu to its caller, so it is deleted here.
    delete menue;
    return texte;
}

class Oberflaeche : public Hauptmenuetest {
protected:
    void TearDown() override
    {
        // Turns meldungstest back on after tests that call meldungstest::aus to get real message
        // boxes, so the next test starts with it on.
        meldungstest::ein();
        Hauptmenuetest::TearDown();
    }
};
} // namespace

// Runs without the fixture. The style and font are saved here and restored at the end, because
// richteOberflaecheEin changes them for the whole application.
TEST(Sprache, QtsEigeneTexteSindDeutsch)
{
    const QString stilVorher = QApplication::style()->name();
    const QFont schriftVorher = QApplication::font();
    richteOberflaecheEin();
    QLineEdit zeile;
    zeile.setText(QStringLiteral("x"));
    const QStringList texte = texteDesKontextmenues(&zeile);
    // On failure the captions are printed joined by bars, to show what was found instead.
    EXPECT_TRUE(texte.contains(QStringLiteral("&Rückgängig"))) << texte.join(QLatin1Char('|')).toStdString();
    for (const char *englisch : {"&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Delete", "Select All"})
        EXPECT_FALSE(texte.contains(QString::fromLatin1(englisch))) << englisch;
    // Spin box and file dialog texts are checked through translate; any result other than the
    // English source shows that a translation is installed.
    EXPECT_NE(QCoreApplication::translate("QAbstractSpinBox", "&Step up"), QStringLiteral("&Step up"));
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
    QApplication::setStyle(QStyleFactory::create(stilVorher));
    QApplication::setFont(schriftVorher);
}

TEST_F(Oberflaeche, MeldungIstBreitGenugFuerIhrenTitel)
{
    starte();
    int breite = 0, titel = 0;
    mitModalemFenster([&](QWidget *w) {
        // The box's width, and the caption's width in a bold copy of its font, are measured while
        // the box is open.
        breite = w->width();
        QFont fett = w->font();
        fett.setBold(true);
        titel = QFontMetrics(fett).horizontalAdvance(w->windowTitle());
    });
    // With meldungstest off, zeigeMeldung opens a real QMessageBox, which the timer above measures
    // and then closes.
    meldungstest::aus();
    zeigeMeldung(QStringLiteral("Kurz"));
    ASSERT_GT(titel, 0);
    // The caption, and the title bar's buttons beside it.
    EXPECT_GT(breite, titel + 60);
}

// Work that follows a question runs without drawing; the box must not stay on show over it.
TEST_F(Oberflaeche, FensterUnterDerMeldungIstNeuGezeichnetWennDieArbeitBeginnt)
{
    starte();
    // Counts paint events that reach the main menu only after a button of the box has been
    // clicked.
    struct Zaehler : QObject {
        bool boxZu = false;
        int gemalt = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint && boxZu)
                ++gemalt;
            return false;
        }
    } zaehler;
    hm->installEventFilter(&zaehler);
    mitModalemFenster([&](QWidget *w) {
        zaehler.gemalt = 0;
        // What the box covered needs drawing once it has gone.
        QObject::connect(qobject_cast<QMessageBox *>(w), &QMessageBox::buttonClicked, [&] {
            zaehler.boxZu = true;
            // update schedules a repaint; the count rises only if that paint is delivered before
            // zeigeMeldung returns, and the test requires it to.
            hm->update();
        });
    });
    meldungstest::aus();
    zeigeMeldung(QStringLiteral("Sollen die Daten gelöscht werden?"), Knoepfe::JaNein, Symbol::Frage);
    EXPECT_GT(zaehler.gemalt, 0);
}

TEST_F(Oberflaeche, DateiauswahlZeigtGroesseTypUndDatumGanz)
{
    starte();
    // The Daten folder under the test directory; the list must not stay empty, and each of its
    // rows is compared with the file on disk.
    const QString ordner = QDir(verzeichnis()).filePath(QStringLiteral("Daten"));
    bool geprueft = false;
    mitModalemFenster([&](QWidget *w) {
        // treeView is the detail view inside Qt's own, non-native file dialog; the test depends on
        // that dialog being used.
        auto *liste = w->findChild<QTreeView *>(QStringLiteral("treeView"));
        ASSERT_NE(liste, nullptr);
        ASSERT_TRUE(liste->isVisible());
        // The folder is read in the background.
        for (int i = 0; i < 200 && liste->model()->rowCount(liste->rootIndex()) == 0; ++i)
            QTest::qWait(10);
        // The folder counts as empty only after up to 200 waits of 10 ms, two seconds in all.
        ASSERT_GT(liste->model()->rowCount(liste->rootIndex()), 0);
        QApplication::processEvents();
        const QHeaderView *kopf = liste->header();
        // Columns 1 to 3 are size, type and date. Each must be shown, wider than every cell's
        // text, at least its size hint, and must end inside the viewport.
        for (int spalte = 1; spalte < 4; ++spalte) {
            SCOPED_TRACE(spalte);
            EXPECT_FALSE(kopf->isSectionHidden(spalte));
            for (int zeile = 0; zeile < liste->model()->rowCount(liste->rootIndex()); ++zeile) {
                const QString text = liste->model()->index(zeile, spalte, liste->rootIndex()).data().toString();
                EXPECT_GT(kopf->sectionSize(spalte), liste->fontMetrics().horizontalAdvance(text)) << text.toStdString();
            }
            EXPECT_GE(kopf->sectionSize(spalte), kopf->sectionSizeHint(spalte));
            EXPECT_LE(kopf->sectionViewportPosition(spalte) + kopf->sectionSize(spalte), liste->viewport()->width());
        }
        // The name column is checked against the width of kernDat.txt only.
        EXPECT_GT(kopf->sectionSize(0), liste->fontMetrics().horizontalAdvance(QStringLiteral("kernDat.txt")));
        // Dates as a German reader writes them, whatever the system's language.
        for (int zeile = 0; zeile < liste->model()->rowCount(liste->rootIndex()); ++zeile) {
            const QModelIndex name = liste->model()->index(zeile, 0, liste->rootIndex());
            const QDateTime geaendert = QFileInfo(QDir(ordner).filePath(name.data().toString())).lastModified();
            EXPECT_EQ(liste->model()->index(zeile, 3, liste->rootIndex()).data().toString(),
                      QLocale(QLocale::German, QLocale::Germany).toString(geaendert, QLocale::ShortFormat));
        }
        geprueft = true;
    });
    meldungstest::aus();
    // Rejecting the dialog makes waehleDatei return an empty string; geprueft proves that the
    // checks inside really ran.
    EXPECT_EQ(waehleDatei(QStringLiteral("Datei wählen"), ordner, QStringLiteral("Textdateien (*.txt)")), QString());
    EXPECT_TRUE(geprueft);
}

// Every caption of a command button is wholly visible, inside its focus rectangle.
TEST_F(Oberflaeche, KnopfbeschriftungenSindGanzZuSehen)
{
    // starte is given one record of each kind, and then every registered form's FarbButtons are
    // checked.
    starte({kern(1, QStringLiteral("o"))}, {betr(1, 1)}, {diag(1, 1)});
    int knoepfe = 0;
    for (const QString &name : Formregister::namen()) {
        for (const FarbButton *b : Formregister::form(name)->findChildren<FarbButton *>()) {
            SCOPED_TRACE((name + QLatin1Char(' ') + b->objectName() + QLatin1Char(' ') + b->text()).toStdString());
            ++knoepfe;
            const QRect rahmen = b->beschriftungsRahmen();
            // boundingRect gives the space the caption needs when it is wrapped and centred inside
            // rahmen in the button's caption font; that space must not leave rahmen.
            const QRect bedarf = QFontMetrics(b->beschriftungsSchrift())
                                     .boundingRect(rahmen, Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, b->text());
            EXPECT_TRUE(rahmen.contains(bedarf)) << bedarf.width() << "x" << bedarf.height() << " in "
                                                 << rahmen.width() << "x" << rahmen.height();
            // The caption area lies inside the focus rectangle narrowed by one pixel at top and
            // left, and the caption font stays at 6 points or more.
            EXPECT_TRUE(b->fokusRahmen().adjusted(1, 1, 0, 0).contains(rahmen));
            EXPECT_GE(b->beschriftungsSchrift().pointSizeF(), 6.0);
        }
    }
    // Requiring more than 50 buttons keeps the loop from passing when no forms or buttons were
    // found.
    EXPECT_GT(knoepfe, 50);
}

// Scrolling a page with the wheel must not turn the list box or date field that passes
// under the pointer; one that has the focus still takes the wheel.
TEST_F(Oberflaeche, MausradAendertNurDasFeldMitDemFokus)
{
    verwirfKlicksNachFensterwechsel(false); // the program's one mouse filter, clicks as they come
    QScrollArea seite;
    auto *inhalt = new QWidget;
    // Three fields stand 40 pixels apart in content 3000 pixels tall, shown through a 200-pixel
    // view, so the page can scroll.
    auto *liste = new QComboBox(inhalt);
    liste->addItems({QStringLiteral("k.A."), QStringLiteral("ja"), QStringLiteral("nein")});
    auto *datum = new QDateEdit(QDate(2024, 8, 1), inhalt);
    datum->move(0, 40);
    auto *anderes = new QLineEdit(inhalt);
    anderes->move(0, 80);
    inhalt->resize(200, 3000);
    seite.setWidget(inhalt);
    seite.resize(220, 200);
    seite.show();
    QApplication::setActiveWindow(&seite);
    // The focus is on the line edit, so neither the list box nor the date field has it when the
    // wheel turns over them.
    anderes->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(anderes->hasFocus());

    const auto drehe = [](QWidget *w) {
        const QPointF pos = QRectF(w->rect()).center();
        // One notch down (angle delta -120), marked spontaneous so it is handled like the user's
        // wheel; notify is used because sendEvent would clear that flag.
        QWheelEvent e(pos, w->mapToGlobal(pos), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&e);
        qApp->notify(w, &e);
    };
    drehe(liste);
    drehe(datum);
    // Both fields kept their values, and the wheel scrolled the page instead.
    EXPECT_EQ(liste->currentIndex(), 0);
    EXPECT_EQ(datum->date(), QDate(2024, 8, 1));
    EXPECT_GT(seite.verticalScrollBar()->value(), 0);

    // With the focus, the list box takes the notch and moves from k.A. to ja, index 1.
    liste->setFocus();
    drehe(liste);
    EXPECT_EQ(liste->currentIndex(), 1);
}

// The wheel over a page greyed behind a dialog inside the frame does not scroll the frame,
// which would carry the dialog away with the page.
TEST_F(Oberflaeche, GesperrteSeiteRolltNicht)
{
    verwirfKlicksNachFensterwechsel(false);
    QMdiArea rahmen;
    rahmen.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *inhalt = new QWidget;
    auto *feld = new QLineEdit(inhalt);
    inhalt->resize(300, 3000);
    // A frameless sub-window 3000 pixels tall in a 200-pixel frame gives the frame a vertical
    // scroll bar.
    QMdiSubWindow *seite = rahmen.addSubWindow(inhalt, Qt::FramelessWindowHint);
    seite->setGeometry(0, 0, 300, 3000);
    rahmen.resize(320, 200);
    rahmen.show();
    QApplication::processEvents();

    const auto drehe = [feld] {
        const QPointF pos = QRectF(feld->rect()).center();
        QWheelEvent e(pos, feld->mapToGlobal(pos), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&e);
        qApp->notify(feld, &e);
    };
    // The disabled sub-window is the greyed page: the notch leaves the frame at 0, and once the
    // page is enabled again the same notch scrolls it.
    seite->setEnabled(false);
    drehe();
    EXPECT_EQ(rahmen.verticalScrollBar()->value(), 0);
    seite->setEnabled(true);
    drehe();
    EXPECT_GT(rahmen.verticalScrollBar()->value(), 0);
}
