/*
 * Builds a test fixture that starts the real main menu on freshly written data files and drives it
 * the way a user would. `starte` writes the three data files and then `starteRahmen` creates,
 * registers and shows an `MDIfrm`, taking the main menu from the form register into `hm`. The
 * control helpers look children up in `hm`, so they need `starte` or `starteRahmen` first. The
 * list helpers read what a view shows through its model and selection model. `kern`, `betr` and
 * `diag` build one record line each for the data files.
 */
#pragma once
#include <QHeaderView>
#include <QTest>
#include <QTreeView>

#include "Testumgebung.h"
#include "clients/Formulare.h"
#include "clients/MDIfrm.h"
#include "clients/frmHauptmenue.h"
#include "core/Meldung.h"
#include "core/Zeichen.h"
#include "core/moMain.h"
#include "widgets/FarbButton.h"
#include "widgets/Form.h"
#include "widgets/Rahmen.h"

// Runs the main menu in a real frame on a temporary database.
class Hauptmenuetest : public Testumgebung {
protected:
    void SetUp() override
    {
        Testumgebung::SetUp();
        // Registering after the base set-up lets `starteRahmen` fetch the main menu from the
        // register by its name.
        registriereFormulare();
    }
    void TearDown() override
    {
        // `beende` may already have run inside the test; `m_rahmen` is then `nullptr`, and
        // deleting `nullptr` does nothing.
        beende();
        Testumgebung::TearDown();
    }
    // Ends a run so that a table of cases can start the next one.
    void beende()
    {
        // The forms live inside the frame's sub-windows: they go first.
        Formregister::leere();
        delete m_rahmen;
        m_rahmen = nullptr;
        // `hm` pointed into the frame just deleted, so it is cleared with it; the frame is also
        // unregistered so nothing reaches the deleted window.
        hm = nullptr;
        setzeRahmen(nullptr);
        meldungstest::leere();
    }

    // Creates the data files and starts the frame, which shows the main menu.
    frmHauptmenue *starte(const QStringList &kern = {}, const QStringList &betr = {},
                          const QStringList &diag = {})
    {
        legeDatenAn(kern, betr, diag);
        return starteRahmen();
    }
    frmHauptmenue *starteRahmen()
    {
        m_rahmen = new MDIfrm;
        setzeRahmen(m_rahmen);
        m_rahmen->show();
        // The frame is shown first; the main menu is then taken from the register under its umlaut
        // name.
        hm = Formregister::get<frmHauptmenue>(QStringLiteral("frmHauptmenü"));
        return hm;
    }

    template <class T = QWidget> T *ctl(const QString &name) const
    {
        T *w = hm->findChild<T *>(name);
        // A missing control fails the test with its name, but `nullptr` still goes back to the
        // caller.
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    QTreeView *klienten() const { return ctl<QTreeView>(QStringLiteral("lvwKlienten")); }
    QTreeView *betreuungen() const { return ctl<QTreeView>(QStringLiteral("lvwBetreuungen")); }
    void klicke(const QString &button) const
    {
        QTest::mouseClick(ctl<QPushButton>(button), Qt::LeftButton);
    }
    QAction *menuepunkt(const QString &name) const
    {
        // Menu items are `QAction` children of the main menu, found by object name like the
        // controls.
        QAction *a = hm->findChild<QAction *>(name);
        EXPECT_NE(a, nullptr) << name.toStdString();
        return a;
    }
    static Form *form(const char *name) { return Formregister::vorhanden(QString::fromUtf8(name)); }
    static bool istSichtbar(const char *name)
    {
        // A form that was never created counts as not visible.
        Form *f = form(name);
        return f && f->istSichtbar();
    }

    // What a list shows, read through its view's model.
    static int anzahl(const QTreeView *liste) { return liste->model()->rowCount(); }
    static QString text(const QTreeView *liste, int zeile, int spalte)
    {
        return liste->model()->index(zeile, spalte).data().toString();
    }
    // Texts of one column, top to bottom.
    static QStringList spalte(const QTreeView *liste, int nr)
    {
        QStringList texte;
        for (int i = 0; i < anzahl(liste); ++i)
            texte.append(text(liste, i, nr));
        return texte;
    }
    // Row number of the selected row; -1 without one.
    static int ausgewaehlt(const QTreeView *liste)
    {
        const QModelIndexList auswahl = liste->selectionModel()->selectedRows();
        // Two or more selected rows also give -1.
        return auswahl.size() == 1 ? auswahl.first().row() : -1;
    }
    // The row on the screen, from the first to the last column in view.
    static QPoint mitte(const QTreeView *liste, int zeile)
    {
        const QHeaderView *kopf = liste->header();
        // Header positions are viewport coordinates, so subtracting the scroll offset gives the
        // start of the whole header and its last pixel, hence the columns at both ends.
        const int erste = kopf->logicalIndexAt(-kopf->offset());
        const int letzte = kopf->logicalIndexAt(kopf->length() - kopf->offset() - 1);
        const QAbstractItemModel *m = liste->model();
        // The union of the two cells spans the row, and its centre is the click point; with one
        // column both rectangles are the same cell.
        return (liste->visualRect(m->index(zeile, erste)) | liste->visualRect(m->index(zeile, letzte))).center();
    }
    static void klickeZeile(QTreeView *liste, int zeile, Qt::KeyboardModifiers tasten = Qt::NoModifier)
    {
        // Item rectangles are in viewport coordinates, so the click goes to the viewport, not the
        // view.
        QTest::mouseClick(liste->viewport(), Qt::LeftButton, tasten, mitte(liste, zeile));
    }

    // Record lines.
    static QString kern(int id, const QString &status = QString(),
                        const QString &nachname = QStringLiteral("Nachname"),
                        const QString &gebdatum = QStringLiteral("unbekannt"))
    {
        // Eleven fields: an empty first one, the id, status, surname, first name, street,
        // postcode, town, a details field, birth date and memo.
        return ds({QString(), QString::number(id), status, nachname, QStringLiteral("Vorname"),
                   QStringLiteral("Straße 1"), QStringLiteral("12345"), QStringLiteral("Ort"),
                   QStringLiteral("keine Angaben"), gebdatum, QStringLiteral("Memo")});
    }
    static QString betr(int idKern, int idBetr, const QString &von = QStringLiteral("01.01.2020"),
                        const QString &bis = QStringLiteral("offen"))
    {
        // 192 fields, all "k.A."; the first four carry the client id, the episode id and the
        // period, and the last is emptied.
        QStringList f(192, QStringLiteral("k.A."));
        f[0] = QString::number(idKern);
        f[1] = QString::number(idBetr);
        f[2] = von;
        f[3] = bis;
        f[191] = QString();
        return ds(f);
    }
    static QString diag(int idKern, int idBetr)
    {
        // The two ids followed by 245 separators; for example `diag(1, 1)` gives "1", "1" and 246
        // empty fields.
        return QString::number(idKern) + TRENNER + QString::number(idBetr) + TRENNER
               + QString(245, TRENNER);
    }

    MDIfrm *m_rahmen = nullptr;
    frmHauptmenue *hm = nullptr;
};
