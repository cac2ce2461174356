/*
 * Shows the problem groups 1 to ANZ_DIAGGRUPPEN as a modal list and hands the chosen group number
 * to the diagnosis form. Each activation rebuilds the rows from substanzICD and substanzNamen, so
 * row i stands for group i+1. OK, Enter or a double click returns that number, after asking first
 * if the group's bit in the bit field of dsDiag is already set. Exit returns -1. gibZurueck writes
 * the result into aktDiaggruppeNr of the form registered as "frmBetrDiagnose" before closing.
 * formUnload then enables that form and calls steuereNeueDiagnose(false) on it.
 */
#include "frmBetrDiagnoseCodeAuswahl.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>

#include "core/DiagDatFelder.h"
#include "core/Meldung.h"
#include "core/moMain.h"
#include "widgets/FarbButton.h"
#include "widgets/Formelemente.h"
#include "widgets/Platzierung.h"
#include "widgets/Twips.h"

namespace {
// Registry name under which gibZurueck and formUnload look up the form that receives the choice.
const QString DIAGNOSEFORM = QStringLiteral("frmBetrDiagnose");
}

frmBetrDiagnoseCodeAuswahl::frmBetrDiagnoseCodeAuswahl()
    : Form(QStringLiteral("frmBetrDiagnoseCodeAuswahl"), Fensterart::Modal, 7770, 9135)
{
    lblName = neuesLabel(this, QStringLiteral("lblName"), QStringLiteral("Problembereiche"),
                         twipsRect(240, 240, 6975, 375), 13.5);
    QPalette p = lblName->palette();
    p.setColor(QPalette::WindowText, QColor(0x63, 0x63, 0xCC));
    lblName->setPalette(p);

    lvwDiagCodes = new QTreeWidget(this);
    lvwDiagCodes->setObjectName(QStringLiteral("lvwDiagCodes"));
    lvwDiagCodes->setGeometry(twipsRect(240, 720, 6135, 8175));
    lvwDiagCodes->setRootIsDecorated(false);
    lvwDiagCodes->setUniformRowHeights(true);
    lvwDiagCodes->setItemsExpandable(false);
    lvwDiagCodes->setExpandsOnDoubleClick(false);
    lvwDiagCodes->setSelectionMode(QAbstractItemView::SingleSelection);
    lvwDiagCodes->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvwDiagCodes->setAllColumnsShowFocus(true);
    lvwDiagCodes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvwDiagCodes->setHeaderLabels({QStringLiteral("Code"), QStringLiteral("Name")});
    lvwDiagCodes->header()->setSectionsMovable(false);
    lvwDiagCodes->header()->setSectionsClickable(false);
    lvwDiagCodes->setColumnWidth(0, px(1000));

    cmdExit = neuerButton(this, QStringLiteral("cmdExit"), QStringLiteral("&Exit"),
                          twipsRect(6600, 7800, 975, 495), QColor(0xB9, 0x57, 0x32));
    cmdOK = neuerButton(this, QStringLiteral("cmdOK"), QStringLiteral("&OK"),
                        twipsRect(6600, 8400, 975, 495), QColor(0x7F, 0x8F, 0xC2));
    setzeTabReihenfolge({lvwDiagCodes, cmdExit, cmdOK});

    connect(cmdOK, &QPushButton::clicked, this, &frmBetrDiagnoseCodeAuswahl::cmdOK_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmBetrDiagnoseCodeAuswahl::cmdExit_Click);
    // A double click marks the row and then runs cmdOK_Click, so the check for an existing
    // diagnosis applies here as well.
    connect(lvwDiagCodes, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *zeile) {
        lvwDiagCodes->setCurrentItem(zeile);
        cmdOK_Click();
    });
}

void frmBetrDiagnoseCodeAuswahl::formActivate()
{
    ladeFormPosition(this);
    setzeTitel(programmTitel + QStringLiteral(" - Diagnose auswählen"));
    // Cleared first so that a second activation does not add the groups twice.
    lvwDiagCodes->clear();
    for (int g = 1; g <= ANZ_DIAGGRUPPEN; ++g)
        lvwDiagCodes->addTopLevelItem(new QTreeWidgetItem({substanzICD[g], substanzNamen[g]}));
    // A row is always chosen, so that OK and Enter act from the start.
    lvwDiagCodes->setCurrentItem(lvwDiagCodes->topLevelItem(0));
    lvwDiagCodes->setFocus();
}

void frmBetrDiagnoseCodeAuswahl::keyPressEvent(QKeyEvent *e)
{
    // Only keys that drueckeOKMitEnter leaves unhandled go on to the base class.
    if (!drueckeOKMitEnter(e, cmdOK))
        Form::keyPressEvent(e);
}

void frmBetrDiagnoseCodeAuswahl::cmdOK_Click()
{
    const QList<QTreeWidgetItem *> auswahl = lvwDiagCodes->selectedItems();
    if (auswahl.isEmpty())
        return;
    // The row position is turned into a 1-based group number: the third row, index 2, gives group
    // 3.
    const int g = lvwDiagCodes->indexOfTopLevelItem(auswahl.first()) + 1;
    // When the group is already diagnosed, any answer but OK shows the message and keeps the list
    // open, so another row can still be chosen.
    if (istBitGesetzt(getBitFeld(dsDiag), g)
        && zeigeMeldung(QStringLiteral("Für ") + auswahl.first()->text(1)
                            + QStringLiteral(" wurde schon eine Diagnose gestellt. Bearbeiten ?"),
                        Knoepfe::OKAbbrechen, Symbol::Frage)
               != Antwort::OK) {
        zeigeMeldung(QStringLiteral("Nichts wurde verändert"), Knoepfe::OK, Symbol::Information);
        return;
    }
    gibZurueck(g);
}

void frmBetrDiagnoseCodeAuswahl::cmdExit_Click()
{
    gibZurueck(-1);
}

void frmBetrDiagnoseCodeAuswahl::gibZurueck(int gruppe)
{
    // If no such form is registered, or it is no DiagnoseAuswahlZiel, nothing is written, but the
    // list still closes.
    if (auto *ziel = dynamic_cast<DiagnoseAuswahlZiel *>(Formregister::vorhanden(DIAGNOSEFORM)))
        ziel->aktDiaggruppeNr = gruppe;
    schliesse();
}

void frmBetrDiagnoseCodeAuswahl::formUnload()
{
    speichereFormPosition(this);
    Form *form = Formregister::vorhanden(DIAGNOSEFORM);
    if (!form)
        return;
    // The diagnosis form is enabled before its follow-up step runs.
    form->setzeAktiv(true);
    if (auto *ziel = dynamic_cast<DiagnoseAuswahlZiel *>(form))
        ziel->steuereNeueDiagnose(false);
    // The diagnosis form is active again unless the problem-area dialog has taken over.
    if (form->istAktiv() && form->istSichtbar())
        Navigation::aktiviereNachSchliessen(form);
}
