#pragma once
#include "widgets/Form.h"

class FarbButton;
class Mehrzeilenfeld;
class QLabel;

// Editor of the client memo and the memo of the open care episode.
class frmMemo : public Form {
    Q_OBJECT
public:
    frmMemo();

    bool isAusStamm = false;
    // The client record the client form loaded; names the client in the header while
    // isAusStamm is set (otherwise the client of the open episode, aktKernDS, is named).
    QString stammKernDS;

    // Stored form (line breaks as the pilcrow) and display form of a memo.
    static QString memoZuText(const QString &text);
    static QString textZuMemo(const QString &text);

    void formSchliessenDurchBenutzer() override { cmdExit_Click(); }

protected:
    void formActivate() override;
    void formUnload() override;

private:
    void cmdOK_Click();
    void cmdExit_Click();

    QLabel *lblHeader;
    Mehrzeilenfeld *tbMemoK;
    Mehrzeilenfeld *tbMemoB;
    FarbButton *cmdDummy;
    FarbButton *cmdOK;
    FarbButton *cmdExit;
};
