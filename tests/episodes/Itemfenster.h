#pragma once
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <map>

#include "clients/Klientenfenster.h"
#include "core/Bearbeitungsstand.h"
#include "core/Meldung.h"
#include "core/Zeichen.h"
#include "core/moMain.h"
#include "episodes/frmBetreuungA.h"
#include "episodes/jovCtlJaNein.h"

// An item form in a real frame over a loaded episode, opened from the care-episode form as
// the user opens it: the episode form hidden, the item form shown.
class ItemfensterTest : public KlientenfensterTest {
protected:
    void SetUp() override
    {
        KlientenfensterTest::SetUp();
        starteRahmen();
        aktKernDS = ds({"", "1", "", "Muster", "Erika", "", "", "", "", "", ""});
        aktBetrDS = defaultBetrDS;
        zerlegeBetrDS();
        frmBetreuungA *b = episode();
        b->isZeitraumAngelegt = true;
        b->isFrmNeuAufgerufen = false;
        b->aktVon = QStringLiteral("02.08.2007");
        b->aktBis = QStringLiteral("offen");
    }

    static frmBetreuungA *episode() { return form<frmBetreuungA>("frmBetreuungA"); }
    static Form *item(const QString &name) { return Formregister::form(name); }
    static void oeffne(const QString &name)
    {
        episode()->verstecke();
        item(name)->zeige();
        QApplication::processEvents();
    }
    template <class T = QWidget> static T *element(const QString &formName, const QString &name)
    {
        T *w = item(formName)->findChild<T *>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    static void klicke(const QString &formName, const QString &name)
    {
        element<QPushButton>(formName, name)->click();
        QApplication::processEvents();
    }

    // A slice: the template's values with the given ones (position from 1) replaced.
    static QString scheibe(Scheibe s, const std::map<int, QString> &werte)
    {
        QStringList w = schneideScheibe(defaultBetrDS, s).split(TRENNER);
        w.removeLast();
        for (const auto &[pos, wert] : werte)
            w[pos - 1] = wert;
        return w.join(TRENNER) + TRENNER;
    }
    // The value a control shows.
    static QString zeigt(const QString &formName, const QString &name)
    {
        QWidget *w = element(formName, name);
        if (auto *jn = qobject_cast<jovCtlJaNein *>(w))
            return jn->Caption();
        if (auto *c = qobject_cast<QComboBox *>(w))
            return c->currentText();
        return {};
    }
};
