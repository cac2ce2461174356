/*
 * Checks the info window frmInfo against its expected layout, texts, picture, button colour and
 * window flags. It also checks that closing the window by OK, Esc or the window manager writes its
 * top and left to the ini file, and that reopening or reactivating puts it back there. Every test
 * gets the window through oeffne, which takes the registered form and shows it, after SetUp has
 * started the frame.
 */
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "Klientenfenster.h"
#include "clients/frmInfo.h"
#include "core/moIni.h"
#include "core/moMain.h"
#include "widgets/FarbButton.h"
#include "widgets/Twips.h"

class Info : public KlientenfensterTest {
protected:
    void SetUp() override
    {
        KlientenfensterTest::SetUp();
        // The frame is started before each test, so the checks on hauptmenue() beside the info
        // window have a main menu to look at.
        starteRahmen();
    }
    frmInfo *oeffne()
    {
        auto *info = form<frmInfo>("frmInfo");
        info->zeige();
        return info;
    }
};

TEST_F(Info, ZeigtTitelTextUndBild)
{
    frmInfo *info = oeffne();
    // Expected geometries are written in twips through twipsRect, and the window size through px;
    // only cmdOK also has its caption checked.
    pruefeSteuerelemente(info, {
        {"Image1", twipsRect(240, 240, 960, 960)},
        {"lblHeader", twipsRect(120, 360, 5535, 375)},
        {"lblText", twipsRect(960, 1080, 3255, 1335)},
        {"cmdOK", twipsRect(4800, 2040, 855, 495), "OK"},
    });
    EXPECT_EQ(info->size(), QSize(px(5895), px(2775)));
    EXPECT_EQ(info->titel(), programmTitel);
    EXPECT_TRUE(info->titel().endsWith("1.0.22"));
    EXPECT_EQ(kind<QLabel>(info, "lblHeader")->text(), programmTitel);
    // Only the first line of lblText is fixed; the lines after it may number two or three, so
    // three or four lines in all.
    const QStringList zeilen = kind<QLabel>(info, "lblText")->text().split('\n');
    EXPECT_EQ(zeilen.first(), "Pelnodra v1.0");
    EXPECT_GE(zeilen.size(), 3);
    EXPECT_LE(zeilen.size(), 4);
    const QPixmap bild = kind<QLabel>(info, "Image1")->pixmap();
    EXPECT_EQ(bild.size(), QSize(64, 64));
    // An opaque centre pixel shows that a real picture was loaded, not just an empty 64-by-64
    // pixmap.
    EXPECT_NE(bild.toImage().pixelColor(32, 32), QColor(Qt::transparent));
    EXPECT_EQ(kind<FarbButton>(info, "cmdOK")->farbe(), QColor(Qt::white));
    // The title bar has no close button, so closing goes through cmdOK, Esc or a close request, as
    // the tests below exercise.
    EXPECT_FALSE(info->fenster()->windowFlags() & Qt::WindowCloseButtonHint);
    // It stands beside the main menu, which stays usable.
    EXPECT_TRUE(hauptmenue()->istSichtbar());
    EXPECT_TRUE(hauptmenue()->istAktiv());
}

TEST_F(Info, OeffnetWoEsMitOKGeschlossenWurde)
{
    frmInfo *info = oeffne();
    EXPECT_EQ(info->top(), 0);
    EXPECT_EQ(info->left(), 0);
    info->setzeTop(450);
    info->setzeLeft(1200);
    // OK hides the window, writes the moved position under frmInfo.top and frmInfo.left, and gives
    // activation back to the main menu.
    kind<QPushButton>(info, "cmdOK")->click();
    EXPECT_FALSE(info->istSichtbar());
    EXPECT_EQ(iniZahl(getIniWert("frmInfo.top")), 450);
    EXPECT_EQ(iniZahl(getIniWert("frmInfo.left")), 1200);
    EXPECT_EQ(Navigation::aktivesForm(), hauptmenue());

    info = oeffne();
    EXPECT_EQ(info->top(), 450);
    EXPECT_EQ(info->left(), 1200);
    // Activated again after being moved, it returns to where it was closed last.
    info->setzeTop(900);
    info->aktiviere();
    EXPECT_EQ(info->top(), 450);
}

TEST_F(Info, EscUndSchliessenDesFenstersLaufenWieOK)
{
    struct Fall { const char *name; std::function<void(frmInfo *)> schliesse; };
    const Fall faelle[] = {
        {"Esc", [](frmInfo *i) { QTest::keyClick(kind<QWidget>(i, "cmdOK"), Qt::Key_Escape); }},
        {"Fensterverwaltung", [](frmInfo *i) { i->fenster()->close(); }},
    };
    // Each case sets a new top, 150 and then 300, so the ini check proves that this particular way
    // of closing wrote the value, not the case before it.
    double top = 150;
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        frmInfo *info = oeffne();
        info->setzeTop(top);
        f.schliesse(info);
        EXPECT_FALSE(info->istSichtbar());
        EXPECT_EQ(iniZahl(getIniWert("frmInfo.top")), top);
        top += 150;
    }
}
