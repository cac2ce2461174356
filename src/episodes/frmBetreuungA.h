#pragma once
#include <QList>

#include "Formbinder.h"
#include "widgets/Form.h"

class FarbButton;
class QComboBox;
class QLabel;
class jovCtlJaNein;

// Page of one care episode: its period, its twenty own items, the way to the item forms,
// the diagnosis form and the memo editor; its OK writes the whole episode.
class frmBetreuungA : public Form {
    Q_OBJECT
public:
    frmBetreuungA();

    // Set by the main menu before it shows the form.
    qint32 aktKernID = 0;
    qint32 aktBetreuungID = 0;
    bool isNeueBetreuung = false;
    bool isFrmNeuAufgerufen = false;
    bool isZeitraumAngelegt = false;
    bool isBetrZeitraumErstEingabe = false;
    // The period; set by loading an existing episode and by the care-period dialog's OK.
    QString aktVon;
    QString aktBis;

    void cmdOK_Click();
    void cmdExit_Click();
    void cmdBearbeiteZeitraum_Click();
    void cmdSchnellFueller_Click();
    void cmdMemo_Click();
    void cmdBetrE_Click();

protected:
    void formActivate() override;
    void formUnload() override;

private:
    void ladeBetreuung();
    void leereSteuerelemente();
    void steuereAngehoerige();
    void bearbeiteZeitraum();
    void zeigeUnterseite(const QString &name);
    void schliesseBetreuung();

    bool memoAufgerufen = false;
    bool zeitraumAufgerufen = false;

    Formbinder binder;
    QLabel *lblName;
    QLabel *lblHeader;
    QLabel *lblBetrBeg;
    QLabel *lblBetrEnd;
    QComboBox *comboBetrGru;
    QComboBox *comboAngeho;
    QComboBox *comboProblem;
    FarbButton *cmdIsEigeneProblematik;
    QList<jovCtlJaNein *> jovJaNeinKosten;
};
