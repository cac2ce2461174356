#pragma once
#include "core/Form.h"

class FarbButton;

// Page of one care episode. Until it is built, it only gives the main menu back.
class frmBetreuungA : public Form {
    Q_OBJECT
public:
    frmBetreuungA();

    bool isBetrZeitraumErstEingabe = false;
    bool isFrmNeuAufgerufen = false;
    bool isNeueBetreuung = false;
    bool isZeitraumAngelegt = false;
    qint32 aktKernID = 0;
    qint32 aktBetreuungID = 0;

    void cmdExit_Click();

protected:
    void formActivate() override;
    void formUnload() override;

private:
    FarbButton *cmdExit;
};
