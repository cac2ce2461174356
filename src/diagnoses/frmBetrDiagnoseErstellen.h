#pragma once
#include <QString>
#include <array>

#include "widgets/Form.h"

class Anzahlbox;
class FarbButton;
class QCheckBox;
class QComboBox;
class QLabel;

// Dialog in which one problem area of the open episode is created or edited: the eight
// group fields of group aktDiaggruppeNr in dsDiag, and whether it is the main diagnosis.
// Which questions it asks depends on the kind of group. Only OK changes dsDiag.
class frmBetrDiagnoseErstellen : public Form {
    Q_OBJECT
public:
    frmBetrDiagnoseErstellen();

    // Set by the caller before the dialog is shown: 1 to 29.
    int aktDiaggruppeNr = 0;

    void cmdOK_Click();
    void cmdExit_Click();
    void formSchliessenDurchBenutzer() override { cmdExit_Click(); }

protected:
    void formActivate() override;
    void formUnload() override;

private:
    void zerlegeDiagDS();
    void bereiteFragenVor();
    void ladeAntworten();
    QString holeGruppenDS() const;
    bool pruefeAntworten();
    void cbHD_Click();
    void pruefeHD();
    void zeigeFrage(int n, bool sichtbar);

    QString dsVorne, dsGruppe, dsHinten;
    int hdGruppeAlt = -1;
    bool ignoriereHDKlick = false;

    std::array<QLabel *, 8> lblFrage{};        // 0 to 7
    QLabel *lblAntwort;
    QCheckBox *cbHD;
    std::array<QComboBox *, 8> comboAntwort{}; // 1 to 7; 2, 3, 5 and 7 are count boxes
    FarbButton *cmdExit;
    FarbButton *cmdOK;
};
