#pragma once
#include <QApplication>
#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <functional>

#include "Testumgebung.h"
#include "clients/Formulare.h"
#include "clients/MDIfrm.h"
#include "clients/frmHauptmenue.h"
#include "clients/frmMemo.h"
#include "widgets/Form.h"
#include "widgets/Rahmen.h"

// A real frame with the main menu shown, as after start-up, for the windows of the client
// folder.
class KlientenfensterTest : public Testumgebung {
protected:
    void SetUp() override
    {
        Testumgebung::SetUp();
        registriereFormulare();
    }
    void TearDown() override
    {
        Testumgebung::TearDown(); // the forms go first: their windows live in the frame
        delete m_rahmen;
        setzeRahmen(nullptr);
        m_rahmen = nullptr;
    }

    void starteRahmen(const QStringList &kern = {})
    {
        legeDatenAn(kern);
        m_rahmen = new MDIfrm;
        setzeRahmen(m_rahmen);
        m_rahmen->show();
        QApplication::processEvents();
    }

    template <class T> static T *form(const char *name)
    {
        return Formregister::get<T>(QString::fromUtf8(name));
    }
    static frmHauptmenue *hauptmenue() { return form<frmHauptmenue>("frmHauptmenü"); }
    static frmMemo *memo() { return form<frmMemo>("frmMemo"); }
    template <class T> static T *kind(QWidget *w, const char *name)
    {
        T *k = w->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(k, nullptr) << name;
        return k;
    }

    // Place and caption of each control.
    struct Steuerelement {
        const char *name;
        QRect geo;
        const char *text = nullptr;
    };
    static void pruefeSteuerelemente(QWidget *form, std::initializer_list<Steuerelement> liste)
    {
        for (const Steuerelement &s : liste) {
            QWidget *w = kind<QWidget>(form, s.name);
            if (!w)
                continue;
            EXPECT_EQ(w->geometry(), s.geo) << s.name;
            if (!s.text)
                continue;
            QString text;
            if (auto *l = qobject_cast<QLabel *>(w))
                text = l->text();
            else if (auto *b = qobject_cast<QAbstractButton *>(w))
                text = b->text();
            EXPECT_EQ(text, QString::fromUtf8(s.text)) << s.name;
        }
    }

    // The order in which Tab reaches the named controls, starting at the first of them.
    static QStringList tabReihe(QWidget *form, const QStringList &namen)
    {
        QWidget *start = form->findChild<QWidget *>(namen.value(0));
        QStringList reihe;
        QWidget *w = start;
        do {
            if ((w->focusPolicy() & Qt::TabFocus) && namen.contains(w->objectName())
                && !reihe.contains(w->objectName()))
                reihe.append(w->objectName());
            w = w->nextInFocusChain();
        } while (w && w != start);
        return reihe;
    }

    // Runs schritt inside the memo editor once it is open (it is modal); when schritt
    // leaves it open, it is taken down so that the test cannot hang.
    static void imMemo(std::function<void(frmMemo *)> schritt, bool *offenGeblieben = nullptr)
    {
        QTimer::singleShot(0, [schritt, offenGeblieben] {
            frmMemo *m = memo();
            EXPECT_TRUE(m->istSichtbar());
            schritt(m);
            const bool offen = m->istSichtbar();
            if (offenGeblieben)
                *offenGeblieben = offen;
            if (offen)
                static_cast<QDialog *>(m->fenster())->done(0);
        });
    }

    MDIfrm *m_rahmen = nullptr;
};
