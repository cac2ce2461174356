#include <QComboBox>

#include "clients/Hauptmenuetest.h"
#include "core/Win1252.h"
#include "core/moFelder.h"
#include "episodes/frmBetreuungA.h"

// Bytes a stored line brings along (a bare CR in any field, one at the very end of a line
// included) do not stand in the way of saving the client's episodes: they go back as read.
class BetreuungGespeicherteBytes : public Hauptmenuetest {};

TEST_F(BetreuungGespeicherteBytes, BlankesCRInDenZeilenHindertDasSpeichernNicht)
{
    const QString T(TRENNER);
    const QString kernCR = "\r" + T + "7" + T + "o" + T + "Na\rme" + T + "Vorname" + QString(5, TRENNER) + "unbekannt" + T
                           + "Memo" + T + "extra\r";
    QStringList felder = defaultBetrDS.split(TRENNER);
    ASSERT_EQ(felder.size(), 192);
    felder[0] = "7";
    felder[1] = "1";
    felder[2] = "01.01.2020";
    felder[3] = "offen";
    // Fields 5 to 24 as the form writes them, so that only the change below shows.
    for (int nr = 5; nr <= 24; ++nr)
        felder[nr - 1] = nr >= 6 && nr <= 15 ? QStringLiteral("keine Angaben") : QStringLiteral("k.A.");
    felder[100] = "Item\r";
    felder[191] = "erste¶zwei\rte\r";
    const QString diagCR = "7" + T + "1" + T + "F\r10" + QString(245, TRENNER);
    const auto bytes = [](const QString &zeile) { return *win1252::kodiere(zeile) + "\r\n"; };
    starte({kernCR}, {felder.join(TRENNER)}, {diagCR});
    ASSERT_TRUE(leseBytes(pfadKernDat).endsWith("extra\r\r\n"));

    klickeZeile(betreuungen(), 0);
    klicke(QStringLiteral("cmdBetreuungBearbeiten"));
    auto *form = Formregister::get<frmBetreuungA>(QStringLiteral("frmBetreuungA"));
    ASSERT_TRUE(form->istAktiv());
    form->findChild<QComboBox *>(QStringLiteral("comboWieder"))->setCurrentText(QStringLiteral("ja"));
    QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);

    EXPECT_TRUE(meldungstest::texte().isEmpty()) << meldungstest::texte().join("|").toStdString();
    EXPECT_FALSE(form->istSichtbar());
    felder[4] = QStringLiteral("ja");
    EXPECT_EQ(leseBytes(pfadBetrDat), bytes(felder.join(TRENNER)));
    EXPECT_EQ(leseBytes(pfadKernDat), bytes(kernCR));
    EXPECT_EQ(leseBytes(pfadDiagDat), bytes(diagCR));
}
