#include <QFontMetrics>
#include <QStyleOptionComboBox>

#include "Itemfenster.h"

namespace {
// The part of a label that its text takes.
QRect textFlaeche(const QLabel *l)
{
    if (l->wordWrap())
        return QRect(l->pos(), QSize(l->width(), l->heightForWidth(l->width())));
    return QRect(l->pos(), l->sizeHint());
}
} // namespace

class ItemformenLayout : public ItemfensterTest, public ::testing::WithParamInterface<const char *> {
protected:
    void SetUp() override
    {
        m_schrift = QApplication::font();
        QFont f(QStringLiteral("Liberation Sans")); // as the program sets it
        f.setPointSizeF(8);
        QApplication::setFont(f);
        ItemfensterTest::SetUp();
    }
    void TearDown() override
    {
        ItemfensterTest::TearDown();
        QApplication::setFont(m_schrift);
    }
    QFont m_schrift;
};

// Every label shows its whole text inside the window, and no text runs into a control or
// another label.
TEST_P(ItemformenLayout, TexteSindGanzLesbar)
{
    const QString name = QString::fromLatin1(GetParam());
    oeffne(name);
    QWidget *form = item(name);
    // The episode form's cover lies over the relatives' lists on purpose.
    if (QWidget *deckel = form->findChild<QWidget *>(QStringLiteral("cmdIsEigeneProblematik")))
        deckel->hide();
    QList<QWidget *> teile;
    for (QWidget *w : form->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!w->isHidden() && qstrcmp(w->metaObject()->className(), "QFrame") != 0)
            teile.append(w);
    for (QWidget *w : teile) {
        const auto *l = qobject_cast<QLabel *>(w);
        const QRect r = l ? textFlaeche(l) : w->geometry();
        EXPECT_TRUE(form->rect().contains(r)) << w->objectName().toStdString();
        if (!l)
            continue;
        if (l->wordWrap()) {
            EXPECT_LE(r.height(), l->height()) << "cut: " << l->objectName().toStdString();
        }
        for (QWidget *anderer : teile) {
            if (anderer == w)
                continue;
            const auto *al = qobject_cast<QLabel *>(anderer);
            const QRect ar = al ? textFlaeche(al) : anderer->geometry();
            EXPECT_FALSE(r.intersects(ar))
                << l->objectName().toStdString() << " runs into " << anderer->objectName().toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AB, ItemformenLayout, ::testing::Values("frmBetrA", "frmBetrB", "frmBetrC", "frmBetrE",
                                                                  "frmBetreuungA"));

// The period in the diagnosis form's header stands clear of its captions.
class DiagnoseKopf : public ItemformenLayout {};

TEST_F(DiagnoseKopf, ZeitraumStehtFreiVonDenBeschriftungen)
{
    oeffne(QStringLiteral("frmBetrDiagnose"));
    for (const auto &[text, wert] : {std::pair{"Label1", "lblBetrBeg"}, std::pair{"Label2", "lblBetrEnd"}}) {
        const auto *l = element<QLabel>(QStringLiteral("frmBetrDiagnose"), QString::fromLatin1(text));
        EXPECT_FALSE(textFlaeche(l).intersects(element(QStringLiteral("frmBetrDiagnose"), QString::fromLatin1(wert))->geometry()))
            << text;
    }
}

// A list shows each of its entries whole when it is chosen.
TEST_P(ItemformenLayout, ListenZeigenJedenEintragGanz)
{
    const QString name = QString::fromLatin1(GetParam());
    episode()->isFrmNeuAufgerufen = true; // the episode page fills its lists as for a new episode
    episode()->isNeueBetreuung = true;
    oeffne(name);
    for (const QComboBox *c : item(name)->findChildren<QComboBox *>()) {
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        const int platz =
            c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c).width();
        EXPECT_GT(c->count(), 0) << c->objectName().toStdString();
        for (int i = 0; i < c->count(); ++i)
            EXPECT_LE(c->fontMetrics().horizontalAdvance(c->itemText(i)), platz)
                << c->objectName().toStdString() << ": " << c->itemText(i).toStdString();
    }
}
