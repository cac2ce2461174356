#pragma once
#include <QList>

#include "Itemformular.h"

class QRadioButton;

// Item form "Soziodemografische Daten 2": sources of living before the begin and after the
// end with the main source of each, school and vocational qualifications, employment and
// debts (dsBetrC).
class frmBetrC : public Itemformular {
    Q_OBJECT
public:
    frmBetrC();

    void cmdSchnellFueller_Click(int index);

private:
    // One time of the sources of living: twelve yes/no controls and the main source among them.
    struct Hauptquelle {
        QWidget *rahmen = nullptr; // holds the stored value in its property "wert"
        QList<QRadioButton *> optionen;
        QList<jovCtlJaNein *> jaNein;
    };

    void waehle(Hauptquelle &h, int i);
    void waehleAb(Hauptquelle &h, int i);
    void leere(Hauptquelle &h);
    void ladeHauptquelle(Hauptquelle &h);

    Hauptquelle vor;
    Hauptquelle nach;
};
