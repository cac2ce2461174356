#pragma once
#include <QColor>
#include <QList>
#include <QString>
#include <functional>

#include "Episodenkopf.h"
#include "Formbinder.h"
#include "widgets/Form.h"

class FarbButton;
class QComboBox;
class QLabel;
class jovCtlJaNein;

// Page that edits one slice of the open care episode topic by topic. The controls of the
// slice come from a table (Formbinder); the form adds its labels, its quick fills and its
// own rules on the binder's hooks. Activation loads the slice, OK checks the editable count
// boxes and replaces the slice, Exit asks before it drops a change; both give the
// care-episode form back. No item form writes a data file.
class Itemformular : public Form {
    Q_OBJECT
public:
    // kopfzeile: the text of lblHeader; scheibe: the variable of the editing state that holds
    // the form's slice; breite/hoehe in twips.
    Itemformular(const QString &name, const QString &kopfzeile, QString &scheibe,
                 QList<Steuerzeile> tabelle, double breite, double hoehe);

    void cmdOK_Click();
    void cmdExit_Click();
    void cmdMemo_Click();

    // Colours of the item forms.
    static constexpr QColor HINTERGRUND = episodenfarbe::HINTERGRUND;
    static constexpr QColor KOPF = episodenfarbe::KOPF;
    static constexpr QColor GRAUBLAU = episodenfarbe::GRAUBLAU;
    static constexpr QColor HELLBLAU = episodenfarbe::HELLBLAU;
    static constexpr QColor GELB = episodenfarbe::GELB;
    static constexpr QColor WEISS = episodenfarbe::WEISS;

protected:
    void formActivate() override;
    void formUnload() override;

    // Checks the editable count boxes in table order; stops at the first that fails.
    bool pruefeEingaben();

    // A label in one of the form's colours; breite 0 sizes it to its text on one line.
    QLabel *beschriftung(const QString &name, const QString &text, double left, double top,
                         double breite = 0, double hoehe = 255, const QColor &farbe = HELLBLAU);
    // A group caption with a line under it from left to right.
    QLabel *gruppentitel(const QString &name, const QString &text, double left, double top,
                         double right);
    // Quick-fill button "!" with its tooltip; it only changes controls.
    FarbButton *neuerSchnellFueller(const QString &name, const QString &tooltip, double left,
                                    double top, std::function<void()> aktion);
    // Every yes/no control that does not show "ja" shows "nein".
    static void setzeUnbeantworteteAufNein(const QList<jovCtlJaNein *> &reihe);

    QComboBox *combo(const QString &name) const { return binder.combo(name); }
    jovCtlJaNein *jaNein(const QString &name) const;
    // The yes/no controls "basis(von)" to "basis(bis)".
    QList<jovCtlJaNein *> jaNeinReihe(const QString &basis, int von, int bis) const;

    Formbinder binder;
    Episodenkopf kopf;
    FarbButton *cmdMemo;
    FarbButton *cmdExit;
    FarbButton *cmdOK;

private:
    void schliesseFormular();

    QString &m_scheibe;
    QString m_kopfzeile;
    bool memoAufgerufen = false;
};
