#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QRandomGenerator>

#include "core/Sha1.h"

// The journal's checksums must not depend on how a file was fed in.
TEST(Sha1, GleichDemPortablenInJederStueckelung)
{
    QByteArray daten(1000003, Qt::Uninitialized);
    QRandomGenerator zufall(7);
    for (char &c : daten)
        c = char(zufall.bounded(256));
    // Lengths around the block and padding bounds; pieces that split blocks unevenly; a
    // digest taken midway does not disturb the rest.
    const qsizetype laengen[] = {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 128, 1000, 1000003};
    const qsizetype stuecke[] = {1, 7, 64, 100, 65536, 270000, 2000000};
    for (qsizetype laenge : laengen) {
        const QByteArrayView teil = QByteArrayView(daten).first(laenge);
        const QByteArray erwartet = QCryptographicHash::hash(teil, QCryptographicHash::Sha1);
        for (qsizetype stueck : stuecke) {
            Sha1 h;
            for (qsizetype i = 0; i < laenge; i += stueck) {
                h.addData(teil.sliced(i, std::min(stueck, laenge - i)));
                if (i == 0)
                    (void)h.result();
            }
            EXPECT_EQ(h.result().toHex(), erwartet.toHex()) << laenge << " in " << stueck;
        }
    }
    Sha1 abc;
    abc.addData("abc");
    EXPECT_EQ(abc.result().toHex(), "a9993e364706816aba3e25717850c26c9cd0d89d");
}
