/*
 * Tests the problem-area grid on its own, placed on a bare form of the page's size. It checks the
 * drawn layout, which groups fill the rows, what each row reads, the selection colours, double
 * click and scrolling. zeigeDiagnosen fills the rows from a dsDiag slice built by the local diag
 * and bits helpers. zelle(row, column) gives one cell's label, holeZeile gives one row as text,
 * and getMarkierteZeile gives the selected row. The scroll bar's value is in twips and moves the
 * inner frame within the outer one.
 */
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QTest>

#include "Testumgebung.h"
#include "core/DiagDatFelder.h"
#include "core/Zeichen.h"
#include "core/moFelder.h"
#include "core/moMain.h"
#include "diagnoses/Problembereichstabelle.h"
#include "widgets/Twips.h"

namespace {
// An empty dsDiag with some group fields set: {g, k, value}.
struct Wert { int g; int k; const char *wert; };
// Starts from DIAG_SCHEIBE_FELDER empty fields, each followed by TRENNER. It sets each value at
// gruppenFeldNr(g, k), then writes the bit field last, which stays empty unless given.
QString diag(std::initializer_list<Wert> werte, const QString &bitFeld = {})
{
    QString ds(DIAG_SCHEIBE_FELDER, TRENNER);
    for (const Wert &w : werte)
        ds = setFeld(ds, gruppenFeldNr(w.g, w.k), QString::fromUtf8(w.wert));
    return setFeld(ds, DIAG_BITFELD, bitFeld);
}

QString bits(std::initializer_list<int> gruppen)
{
    // Each listed group sets its own bit; the text form is what the slice's bit field holds.
    qint32 b = 0;
    for (int g : gruppen)
        b = setzeBit(b, g);
    return bitFeldText(b);
}
} // namespace

class Tabelle : public Testumgebung {
protected:
    void SetUp() override
    {
        Testumgebung::SetUp();
        // Same size as the diagnosis page, so twips positions can be compared against the form.
        form.resize(px(14700), px(13080));
        tabelle = new Problembereichstabelle(&form);
        form.show();
    }

    // The name shown in each row, "" for a blank one.
    QStringList namen() const
    {
        QStringList n;
        for (int z = 0; z < Problembereichstabelle::ZEILEN; ++z)
            n << tabelle->zelle(z, 0)->text();
        return n;
    }
    QStringList erwarteteNamen(const std::vector<int> &gruppen) const
    {
        QStringList n;
        // Group 0 stands for a blank row, as row 0 is when there is no main diagnosis; blanks pad
        // the list to ZEILEN.
        for (int g : gruppen)
            n << (g > 0 ? substanzNamen[g] : QString());
        while (n.size() < Problembereichstabelle::ZEILEN)
            n << QString();
        return n;
    }
    void klicke(int zeile, int spalte = 0) { QTest::mouseClick(tabelle->zelle(zeile, spalte), Qt::LeftButton); }

    QWidget form;
    Problembereichstabelle *tabelle = nullptr;
};

TEST_F(Tabelle, AufbauWieGezeichnet)
{
    // frameHinten is the visible window; frameVorne is the taller grid that moves inside it.
    QWidget *hinten = form.findChild<QWidget *>("frameHinten");
    QWidget *vorne = form.findChild<QWidget *>("frameVorne");
    ASSERT_TRUE(hinten && vorne);
    EXPECT_EQ(QRect(hinten->mapTo(&form, QPoint()), hinten->size()), twipsRect(240, 2880, 12255, 4320));
    EXPECT_EQ(vorne->geometry(), twipsRect(0, 0, 12255, 19500));
    EXPECT_EQ(hinten->palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xFF));
    EXPECT_EQ(vorne->palette().color(QPalette::Window), QColor(0x00, 0x00, 0x80));
    QScrollBar *leiste = tabelle->scrollLeiste();
    EXPECT_EQ(leiste->objectName(), "VScroll1");
    EXPECT_EQ(QRect(leiste->mapTo(&form, QPoint()), leiste->size()), twipsRect(12600, 2880, 255, 4335));

    // Cells: column arrays named by row, in their columns and rows.
    struct Zelle { const char *name; QRect geo; };
    // Each row r from 1 up starts at 1320 + (r − 1) × 600 twips, e.g. row 10 at 6720 and row 29 at
    // 18120. Row 0 sits higher, at 360, below the "Hauptdiagnose" caption, with the "Diagnosen"
    // caption at 1080 before row 1.
    const Zelle zellen[] = {
        {"lblProblem(0)", twipsRect(120, 360, 3735, 495)},
        {"lblKonsumart(1)", twipsRect(3960, 1320, 2655, 495)},
        {"lblKonsumtageBeg(2)", twipsRect(6720, 1920, 615, 495)},
        {"lblKonsumtageEnd(3)", twipsRect(7440, 2520, 615, 495)},
        {"lblICDxxx4(10)", twipsRect(8400, 6720, 615, 495)},
        {"lblAlterStörungsbeginn(29)", twipsRect(9360, 18120, 615, 495)},
        {"lblRiskanterKonsum(30)", twipsRect(10320, 18720, 615, 495)},
        {"lblAlterErstkonsum(30)", twipsRect(11280, 18720, 615, 495)},
    };
    for (const Zelle &z : zellen) {
        auto *l = vorne->findChild<QLabel *>(QString::fromUtf8(z.name));
        ASSERT_TRUE(l) << z.name;
        EXPECT_EQ(l->geometry(), z.geo) << z.name;
        EXPECT_EQ(l->palette().color(QPalette::WindowText), QColor(Qt::white)) << z.name;
    }
    // Eight column arrays over rows 0 to 30 give 8 × 31 = 248 numbered labels.
    EXPECT_EQ(vorne->findChildren<QLabel *>(QRegularExpression("\\(\\d+\\)$")).size(), 248);

    // Headings on the form, above the grid, and the captions inside it.
    struct Text { QWidget *eltern; const char *text; int links; int oben; };
    const Text texte[] = {
        {&form, "ICD-10-Diagnosen", 480, 1680}, {&form, "Problem", 360, 2400},
        {&form, "Überwiegende Konsumart", 4200, 2400}, {&form, "Anzahl Konsumtage", 6960, 1560},
        {&form, "letzte 30 Tage ...", 7080, 1800}, {&form, "...vor BetrBeg", 6960, 2160},
        {&form, "...am BetrEnd", 7680, 2160}, {&form, "ICD10 Stelle", 8640, 2040},
        {&form, "4 und 5", 8640, 2400}, {&form, "Alter bei Störungs- beginn", 9480, 2040},
        {&form, "Riskanter Konsum", 10440, 2160}, {&form, "Alter Erst- konsum", 11520, 2040},
        {vorne, "Hauptdiagnose", 120, 120}, {vorne, "Diagnosen", 120, 1080},
    };
    for (const Text &t : texte) {
        const QLabel *gefunden = nullptr;
        // Only direct children are searched, so each caption is found on the widget it must belong
        // to.
        for (const QLabel *l : t.eltern->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
            if (l->text() == QString::fromUtf8(t.text))
                gefunden = l;
        ASSERT_TRUE(gefunden) << t.text;
        EXPECT_EQ(gefunden->pos(), QPoint(px(t.links), px(t.oben))) << t.text;
        // No heading reaches below 2880 twips, the top of the grid window.
        EXPECT_LE(gefunden->geometry().bottom(), px(2880)) << t.text;
    }
}

TEST_F(Tabelle, ZeilenAusDemDatensatz)
{
    struct Fall { const char *fall; QString ds; std::vector<int> zeilen; };
    // Without a main diagnosis, row g holds group g; with group 12 flagged, 12 moves to row 0 and
    // the rest keep ascending order.
    std::vector<int> alle(30, 0), ohne12 = {12};
    for (int g = 1; g <= 29; ++g)
        alle[g] = g;
    for (int g = 1; g <= 29; ++g)
        if (g != 12)
            ohne12.push_back(g);
    QString alleDa = diag({}, "1073741822");
    // Rows are the main-diagnosis group, or a blank row 0, followed by the other groups in
    // ascending number. Bits {1, 12, 29} with 12 flagged therefore read 12, 1, 29, and group 7,
    // with data but no bit, still gets a row.
    const Fall faelle[] = {
        {"new episode", diag({}), {0}},
        {"main diagnosis in 12, groups 1, 12, 29", diag({{12, 8, "1"}}, bits({1, 12, 29})), {12, 1, 29}},
        {"29 groups, no main diagnosis", alleDa, alle},
        {"29 groups, main diagnosis 12", setFeld(alleDa, gruppenFeldNr(12, 8), "1"), ohne12},
        {"imported: data without bit", diag({{7, 4, "21"}, {24, 4, "99"}}), {0, 7}},
        {"main diagnosis only through its flag", diag({{29, 8, "1"}}), {29}},
    };
    for (const Fall &f : faelle) {
        tabelle->zeigeDiagnosen(f.ds);
        EXPECT_EQ(namen(), erwarteteNamen(f.zeilen)) << f.fall;
    }
}

TEST_F(Tabelle, ZellenZeigenNameUndGruppenfelder1Bis7)
{
    const QString ds = diag({{3, 1, "intravenös"}, {3, 2, "12"}, {3, 3, "0"}, {3, 4, "24"}, {3, 5, "17"},
                             {3, 6, "ja"}, {3, 7, "15"}, {3, 8, "1"}, {5, 1, ""}},
                            bits({5}));
    tabelle->zeigeDiagnosen(ds);
    const QString t = QString(TRENNER);
    // A row reads the name and group fields 1 to 7, each followed by TRENNER; field 8, the flag,
    // is not shown.
    EXPECT_EQ(tabelle->holeZeile(0), substanzNamen[3] + t + "intravenös" + t + "12" + t + "0" + t + "24" + t
                                         + "17" + t + "ja" + t + "15" + t);
    // A group whose bit is set but whose fields are empty shows only its name.
    EXPECT_EQ(tabelle->holeZeile(1), substanzNamen[5] + QString(8, TRENNER));
    EXPECT_EQ(tabelle->holeZeile(2), QString(8, TRENNER));
    // A refill with fewer groups blanks the rows that are left.
    tabelle->zeigeDiagnosen(diag({}));
    EXPECT_EQ(tabelle->holeZeile(0), QString(8, TRENNER));
    EXPECT_EQ(tabelle->holeZeile(1), QString(8, TRENNER));
}

TEST_F(Tabelle, AuswahlNurInDenZeilenfarben)
{
    // Column 7, the last one, is sampled; its background colour shows the row's state.
    const auto farbeVon = [this](int z) { return tabelle->zelle(z, 7)->palette().color(QPalette::Window); };
    QString ds = diag({}, "1073741822");
    tabelle->zeigeDiagnosen(ds);
    EXPECT_EQ(tabelle->getMarkierteZeile(), -1);
    // Row 0 has its own colour, distinct from the other rows.
    EXPECT_EQ(farbeVon(0), Problembereichstabelle::FARBE_ZEILE0);
    EXPECT_EQ(farbeVon(1), Problembereichstabelle::FARBE_ZEILE);

    // Without a main diagnosis row 0 is blank and a click on it selects nothing.
    klicke(0);
    EXPECT_EQ(tabelle->getMarkierteZeile(), -1);
    // A click in any column of a filled row selects it and colours it FARBE_MARKIERT.
    klicke(20, 5);
    EXPECT_EQ(tabelle->getMarkierteZeile(), 20);
    EXPECT_EQ(farbeVon(20), Problembereichstabelle::FARBE_MARKIERT);
    klicke(3, 7);
    EXPECT_EQ(tabelle->getMarkierteZeile(), 3);
    // Selecting another row gives the previous one back its plain colour.
    EXPECT_EQ(farbeVon(20), Problembereichstabelle::FARBE_ZEILE);
    // Row 30 is blank with 29 groups: the selection stays.
    klicke(30);
    EXPECT_EQ(tabelle->getMarkierteZeile(), 3);
    // Clicking a blank cell of a filled row selects it.
    tabelle->zeigeDiagnosen(diag({{1, 8, "1"}}, bits({5, 9})));
    // Refilling drops the selection.
    EXPECT_EQ(tabelle->getMarkierteZeile(), -1);
    klicke(2, 4);
    EXPECT_EQ(tabelle->getMarkierteZeile(), 2);
    klicke(0, 6);
    EXPECT_EQ(tabelle->getMarkierteZeile(), 0);
    EXPECT_EQ(farbeVon(2), Problembereichstabelle::FARBE_ZEILE);
    // A right click is no click.
    QTest::mouseClick(tabelle->zelle(1, 0), Qt::RightButton);
    EXPECT_EQ(tabelle->getMarkierteZeile(), 0);
}

TEST_F(Tabelle, DoppelklickMarkiertUndBearbeitet)
{
    QSignalSpy bearbeiten(tabelle, &Problembereichstabelle::bearbeiteZeile);
    tabelle->zeigeDiagnosen(diag({}, bits({4, 6})));
    QTest::mouseDClick(tabelle->zelle(2, 3), Qt::LeftButton);
    EXPECT_EQ(tabelle->getMarkierteZeile(), 2);
    ASSERT_EQ(bearbeiten.size(), 1);
    // bearbeiteZeile carries the row as its first argument.
    EXPECT_EQ(bearbeiten.at(0).at(0).toInt(), 2);
    // A blank row selects nothing; the edit that follows acts on the row selected before.
    klicke(1);
    QTest::mouseDClick(tabelle->zelle(9, 0), Qt::LeftButton);
    EXPECT_EQ(tabelle->getMarkierteZeile(), 1);
    EXPECT_EQ(bearbeiten.size(), 2);
}

TEST_F(Tabelle, ScrollLeiste)
{
    QScrollBar *leiste = tabelle->scrollLeiste();
    QWidget *hinten = form.findChild<QWidget *>("frameHinten");
    QWidget *vorne = form.findChild<QWidget *>("frameVorne");
    // Values are in twips; range and steps are set before any rows are filled.
    EXPECT_EQ(leiste->minimum(), 0);
    EXPECT_EQ(leiste->maximum(), 15181);
    EXPECT_EQ(leiste->pageStep(), 4550);
    EXPECT_EQ(leiste->singleStep(), 650);
    EXPECT_EQ(leiste->value(), 0);

    // At the maximum the last rows, row 30 included, lie inside the visible window.
    tabelle->zeigeDiagnosen(diag({}, "1073741822"));
    leiste->setValue(leiste->maximum());
    // The inner frame moves up by the value converted to pixels.
    EXPECT_EQ(vorne->y(), -px(15181));
    const QRect fenster = hinten->rect();
    QLabel *zeile30 = tabelle->zelle(30, 7);
    EXPECT_TRUE(fenster.contains(QRect(zeile30->mapTo(hinten, QPoint()), zeile30->size())));
    // At the maximum, row 1 lies fully above the window.
    EXPECT_FALSE(fenster.intersects(QRect(tabelle->zelle(1, 0)->mapTo(hinten, QPoint()), zeile30->size())));

    // A reload within the opening keeps the position; a new opening starts at the top.
    leiste->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(leiste->value(), 15181 - 4550);
    tabelle->zeigeDiagnosen(diag({}));
    EXPECT_EQ(leiste->value(), 15181 - 4550);
    EXPECT_EQ(vorne->y(), -px(15181 - 4550));
    tabelle->richteScrollLeisteEin();
    EXPECT_EQ(leiste->value(), 0);
    EXPECT_EQ(vorne->y(), 0);
}

// The wheel over a row turns the grid as over the scroll bar, both ways.
TEST_F(Tabelle, MausradUeberDenZeilen)
{
    QScrollBar *leiste = tabelle->scrollLeiste();
    const auto dreheUeber = [](QWidget *w, int grad) {
        const QPointF innen(w->width() / 2.0, w->height() / 2.0);
        // angleDelta counts eighths of a degree, so 15 degrees gives 120, one wheel notch; a
        // negative value turns downward and raises the scroll value.
        QWheelEvent rad(innen, w->mapToGlobal(innen), QPoint(), QPoint(0, grad * 8), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
        // As the window system delivers it: only such a wheel event travels up from the cell.
        QSpontaneKeyEvent::setSpontaneous(&rad);
        qApp->notify(w, &rad);
    };
    // Three groups fill rows 1 to 3; row 5 is blank.
    tabelle->zeigeDiagnosen(diag({}, bits({1, 2, 3})));
    dreheUeber(tabelle->zelle(1, 0), -15);
    const int nachUnten = leiste->value();
    EXPECT_GT(nachUnten, 0);
    dreheUeber(leiste, -15); // the same step as over the scroll bar
    EXPECT_EQ(leiste->value(), 2 * nachUnten);
    dreheUeber(tabelle->zelle(5, 3), 15); // a blank row too
    // Turning 15 degrees up undoes one of the two downward steps.
    EXPECT_EQ(leiste->value(), nachUnten);
}
