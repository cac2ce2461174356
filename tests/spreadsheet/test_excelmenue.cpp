#include <QLabel>
#include <QMenu>

#include "clients/Hauptmenuetest.h"
#include "core/Meldung.h"
#include "spreadsheet/Tabellenprogramm.h"

namespace {
// Records what is drawn of the transfer's window, whether the menu still showed then, and
// whether the program had looked for a spreadsheet program by then.
class Zeichnung : public QObject {
public:
    explicit Zeichnung(QMenu *menue) : m_menue(menue) { qApp->installEventFilter(this); }
    ~Zeichnung() override { qApp->removeEventFilter(this); }
    struct Bild {
        QString text;
        bool menueOffen;
        qsizetype befehle;
    };
    QList<Bild> bilder;

protected:
    bool eventFilter(QObject *obj, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && obj->objectName() == QStringLiteral("lblText")
            && obj->parent() && obj->parent()->objectName() == QStringLiteral("frmZuExcel"))
            bilder.append({static_cast<QLabel *>(obj)->text(), m_menue->isVisible(),
                           tabellenprogrammtest::befehle().size()});
        return false;
    }

private:
    QMenu *m_menue;
};
} // namespace

class Excelmenue : public Hauptmenuetest {
protected:
    void TearDown() override
    {
        tabellenprogrammtest::aus();
        Hauptmenuetest::TearDown();
    }
};

// Looking for a spreadsheet program holds the event loop: the menu that chose the transfer
// is gone and the transfer's window is drawn before that, not after.
TEST_F(Excelmenue, MenueGeschlossenUndFensterGezeichnetVorDerSuche)
{
    tabellenprogrammtest::ein(QString()); // none: the look-up is followed by the message alone
    starte({kern(1)});
    QApplication::processEvents();
    QAction *excel = menuepunkt(QStringLiteral("mnExcel"));
    auto *menue = hm->findChild<QMenu *>(QStringLiteral("mnDatei"));
    ASSERT_NE(menue, nullptr);
    menue->popup(m_rahmen->mapToGlobal(QPoint(10, 10)));
    QApplication::processEvents();
    ASSERT_TRUE(menue->isVisible());
    menue->setActiveAction(excel);

    Zeichnung zeichnung(menue);
    QTest::keyClick(menue, Qt::Key_Return);
    EXPECT_EQ(tabellenprogrammtest::befehle().size(), 1);
    ASSERT_EQ(meldungstest::gezeigt().size(), 1);
    ASSERT_FALSE(zeichnung.bilder.isEmpty());
    const Zeichnung::Bild &erstes = zeichnung.bilder.first();
    EXPECT_EQ(erstes.text, QStringLiteral("bei der Arbeit... (bitte warten)"));
    EXPECT_FALSE(erstes.menueOffen);
    EXPECT_EQ(erstes.befehle, 0);
}
