#pragma once
#include "widgets/Form.h"

class FarbButton;

// A page opened from the care-episode form that is not built yet: it shows its header and
// gives the care-episode form back with Exit, as the finished page will.
class Platzhalterseite : public Form {
    Q_OBJECT
public:
    Platzhalterseite(const QString &name, const QString &kopfzeile, double breite, double hoehe);

    void cmdExit_Click();

protected:
    void formActivate() override;
    void formUnload() override;

private:
    FarbButton *cmdExit;
};
