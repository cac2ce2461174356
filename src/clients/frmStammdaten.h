#pragma once
#include <QStringList>
#include <optional>

#include "core/Zeilendatei.h"
#include "widgets/Form.h"

class FarbButton;
class QComboBox;
class Datumsfeld;
class QLabel;
class QLineEdit;

// Master data of one client.
class frmStammdaten : public Form {
    Q_OBJECT
public:
    frmStammdaten();

    qint32 aktKernID = 0;
    bool isHinzufuegen = false;
    bool isFrmNeuAufgerufen = false;

protected:
    void formActivate() override;
    void formUnload() override;

private:
    void cmdOK_Click();
    void cmdExit_Click();
    void cmdGebUnbekannt_Click();
    void cmdGebUnbekanntEintragen_Click();
    void cmdMemo_Click();
    void fuelleComboGeschlecht();
    void getFrmData();
    QString erstelleKernDS() const;
    // Shows the picker (true) or the cover over it (false).
    void zeigeDatumswahl(bool sichtbar);

    QLabel *lblHeader;
    QLineEdit *tbVorname;
    QLineEdit *tbNachname;
    QLineEdit *tbStrasse;
    QLineEdit *tbPLZ;
    QLineEdit *tbOrt;
    QComboBox *comboGeschlecht;
    Datumsfeld *DTPickerGeburtsdatum;
    FarbButton *cmdGebUnbekannt;
    FarbButton *cmdGebUnbekanntEintragen;
    FarbButton *cmdMemo;
    FarbButton *cmdExit;
    FarbButton *cmdOK;

    QString alterDS;
    // The fields of the loaded record, at least anzFelderKern of them; empty for a new
    // client. The record the form writes is these fields with the ones it edits replaced, so
    // that what it does not edit (the id as stored, field 1, fields past the memo) goes back
    // as it was.
    QStringList geladeneFelder;
    // Why the client file could not be read (Ok when it could): the blank form must not
    // overwrite the record.
    Dateiergebnis leseFehler;
    // A stored birth date the picker cannot show: it stands on the cover and goes back into
    // the record unchanged until the user picks a date or "unbekannt".
    std::optional<QString> gebdatumUnlesbar;
};
