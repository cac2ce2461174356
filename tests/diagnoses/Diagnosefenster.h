#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "clients/Klientenfenster.h"
#include "core/Bearbeitungsstand.h"
#include "core/DiagDatFelder.h"
#include "core/Meldung.h"
#include "core/Zeichen.h"
#include "core/moFelder.h"
#include "core/moMain.h"
#include "diagnoses/Problembereichstabelle.h"
#include "diagnoses/frmBetrDiagnose.h"
#include "diagnoses/frmBetrDiagnoseCodeAuswahl.h"
#include "diagnoses/frmBetrDiagnoseErstellen.h"
#include "episodes/frmBetreuungA.h"
#include "widgets/moExtras.h"

// The diagnosis form shown in a real frame over a new episode's slices, as the care-episode
// form leaves them.
class DiagnosefensterTest : public KlientenfensterTest {
protected:
    void SetUp() override
    {
        KlientenfensterTest::SetUp();
        starteRahmen();
        // The episode form the diagnosis form returns to holds an episode with its period.
        KlientenfensterTest::form<frmBetreuungA>("frmBetreuungA")->isZeitraumAngelegt = true;
        aktKernDS = ds({"", "1", "", "Muster", "Erika", "", "", "", "", "", ""});
        dsBetrDiag = schneideScheibe(defaultBetrDS, Scheibe::BetrDiag);
        dsDiag = leer();
        // The episode form takes the page back as after loading an episode.
        Formregister::get<frmBetreuungA>(QStringLiteral("frmBetreuungA"))->isZeitraumAngelegt = true;
    }

    static QString leer() { return QString(DIAG_SCHEIBE_FELDER, TRENNER); }
    // Eight group fields, each followed by the separator.
    static QString gruppe(const QStringList &felder)
    {
        QString s;
        for (int k = 0; k < GRUPPENFELDER; ++k)
            s += felder.value(k) + TRENNER;
        return s;
    }
    static QStringList felderVon(const QString &dsDiag, int g)
    {
        QStringList f = getGruppe(dsDiag, g).split(TRENNER);
        f.removeLast();
        return f;
    }
    // dsDiag with the given groups and bit field.
    static QString diag(std::initializer_list<std::pair<int, QStringList>> gruppen, const QString &bitFeld = {})
    {
        QString s = leer();
        for (const auto &[g, felder] : gruppen)
            s = ersetzeGruppe(s, g, gruppe(felder));
        return ersetzeBitFeld(s, bitFeld);
    }

    static frmBetrDiagnose *form() { return KlientenfensterTest::form<frmBetrDiagnose>("frmBetrDiagnose"); }
    static frmBetrDiagnoseErstellen *dialog()
    {
        return KlientenfensterTest::form<frmBetrDiagnoseErstellen>("frmBetrDiagnoseErstellen");
    }
    static frmBetrDiagnoseCodeAuswahl *liste()
    {
        return KlientenfensterTest::form<frmBetrDiagnoseCodeAuswahl>("frmBetrDiagnoseCodeAuswahl");
    }
    static QComboBox *antwort(int n)
    {
        return kind<QComboBox>(dialog(), QStringLiteral("comboAntwort(%1)").arg(n).toLatin1().constData());
    }
    static QCheckBox *cbHD() { return kind<QCheckBox>(dialog(), "cbHD"); }
    // By the exact name, umlauts included.
    template <class T = QWidget> static T *element(const QString &name)
    {
        T *k = form()->findChild<T *>(name);
        EXPECT_NE(k, nullptr) << name.toStdString();
        return k;
    }
    static QLineEdit *tb(int i) { return element<QLineEdit>(QStringLiteral("tbandereDiagnose(%1)").arg(i)); }
    static QRadioButton *hdOhne(int i) { return element<QRadioButton>(QStringLiteral("optHDohne(%1)").arg(i)); }
    static QRadioButton *ivKonsum(int i) { return element<QRadioButton>(QStringLiteral("optIVKonsum(%1)").arg(i)); }
    static Problembereichstabelle *tabelle() { return element<Problembereichstabelle>("Problembereichstabelle"); }
    static void klicke(QWidget *f, const char *name) { kind<QPushButton>(f, name)->click(); }

    // The diagnosis form as the care-episode form shows it.
    void zeigeForm()
    {
        form()->zeige();
        QApplication::processEvents();
    }
    // The problem-area dialog for group g, opened from the diagnosis form.
    frmBetrDiagnoseErstellen *oeffneDialog(int g)
    {
        zeigeForm();
        dialog()->aktDiaggruppeNr = g;
        zeigeDiagnoseErstellen(form());
        return dialog();
    }
    // Runs schritt inside the modal problem-area list once it is open; takes it down when
    // schritt leaves it open, so that no test hangs.
    static void inListe(std::function<void(frmBetrDiagnoseCodeAuswahl *)> schritt)
    {
        QTimer::singleShot(0, [schritt] {
            frmBetrDiagnoseCodeAuswahl *l = liste();
            EXPECT_TRUE(l->istSichtbar());
            schritt(l);
            if (l->istSichtbar())
                static_cast<QDialog *>(l->fenster())->done(0);
        });
    }
    static void waehleGruppe(frmBetrDiagnoseCodeAuswahl *l, int g)
    {
        auto *lv = kind<QTreeWidget>(l, "lvwDiagCodes");
        lv->setCurrentItem(lv->topLevelItem(g - 1));
    }
};
