#pragma once
#include <optional>
#include <QList>
#include <QString>
#include <array>

#include "episodes/Episodenkopf.h"
#include "widgets/Form.h"
#include "frmBetrDiagnoseCodeAuswahl.h"

class FarbButton;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class Problembereichstabelle;

// Page "Diagnose und Konsum" of the open care episode: the problem areas, the reason without
// main diagnosis, polytoxicomania, infections, intravenous use and the further ICD-10
// diagnoses. It changes only the slices dsBetrDiag and dsDiag; OK keeps the changes there,
// Exit gives both back as they were when the page opened.
class frmBetrDiagnose : public Form, public DiagnoseAuswahlZiel {
    Q_OBJECT
public:
    frmBetrDiagnose();

    void steuereNeueDiagnose(bool isZurAuswahl) override;
    // Operations on dsDiag for the problem-area dialog; they do not touch the controls.
    void schreibeGruppeInDSDiag(int diagGruppenNr, const QString &diagDSGruppe);
    void schreibeBitFeldInDSDiag(const QString &bitFeld);
    int getHDGruppenNr() const;

    void cmdOK_Click();
    void cmdExit_Click();
    void cmdMemo_Click();
    void cmdNeueDiagnose_Click();
    void cmdDiagnoseBearbeiten_Click();
    void cmdDiagnoseLoeschen_Click();

protected:
    void formActivate() override;
    void formUnload() override;
    bool eventFilter(QObject *obj, QEvent *e) override;

private:
    // Option buttons that store "Wahr" or "Falsch" each. While the buttons show what reading
    // the stored texts gave, those texts are kept as they are, whatever their spelling.
    struct Optionsgruppe {
        QGroupBox *rahmen = nullptr;
        QList<QRadioButton *> knoepfe;
        QString geladen;  // the stored fields, each followed by the separator
        QString gelesen;  // what the buttons gave right after reading them
    };
    void ladeOptionen(Optionsgruppe &gruppe, int erstesFeld);
    void waehleOption(Optionsgruppe &gruppe, int i);
    static QString wahrFalsch(const Optionsgruppe &gruppe);
    QString holeOptionen(const Optionsgruppe &gruppe) const;

    void richteFensterEin();
    void fuelleListen();
    void ladeDaten();
    QString holeDsBetrDiag() const;
    QString holeDsDiag() const;
    void sammleDaten();
    void oeffneDiagnoseErstellen();
    // The check of the further diagnoses: every box whose text changed since its last
    // accepted text. A refused text is put back and the box gets the focus again.
    bool pruefeAndereDiagnose(int i);
    bool pruefeAndereDiagnosen();
    // The name in the marked row of the table, after the check of the further diagnoses;
    // nullopt when the check refuses or no row is marked.
    std::optional<QString> markierterProblembereich();

    bool isDSGesichert = false;
    QString altDsDiag, altDsBetrDiag;
    bool isInit = false;
    bool memoAufgerufen = false;
    std::array<QString, 13> letzterGueltigerText; // 1 to 12
    int gemerkteGruppeNr = 0;

    Episodenkopf kopf;
    QComboBox *comboICDPoly;
    QComboBox *comboHIVInfekt;
    QComboBox *comboHepatB;
    QComboBox *comboHepatC;
    Problembereichstabelle *tabelle;
    FarbButton *cmdNeueDiagnose;
    FarbButton *cmdDiagnoseBearbeiten;
    FarbButton *cmdDiagnoseLoeschen;
    FarbButton *cmdIsHDGestellt;
    Optionsgruppe optHDohne;
    Optionsgruppe optIVKonsum;
    std::array<QLineEdit *, 13> tbandereDiagnose{}; // 1 to 12
    FarbButton *cmdMemo;
    FarbButton *cmdExit;
    FarbButton *cmdOK;
};
