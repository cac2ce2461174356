/*
 * Declares the about box; closing it by the user takes the same path as its OK button, which only
 * closes it.
 */
#pragma once
#include "widgets/Form.h"

class FarbButton;
class QLabel;

// About box.
class frmInfo : public Form {
    Q_OBJECT
public:
    frmInfo();

    void formSchliessenDurchBenutzer() override { cmdOK_Click(); }

protected:
    void formActivate() override;
    void formUnload() override;

private:
    void cmdOK_Click();

    QLabel *Image1;
    QLabel *lblHeader;
    QLabel *lblText;
    FarbButton *cmdOK;
};
