/*
 * Checks that the import steps give the same results as a reference that the test builds by
 * scanning the input lines one by one. The fixture makes random clients and episodes from a fixed
 * seed, with repeated, missing and zero-padded ids. The first test runs varnelZuExport and then
 * schreibeAltKDSDateien, and compares each episode's age field and the gender code in a.txt. The
 * second test runs entferneDoppelteZeilen, setzeKlientenStatus and schreibeImportDatenListe in
 * that order on one pair of files. It then compares the deduplicated lines, the client status, the
 * list and both counts.
 */
#include "Altdaten.h"
#include "Testumgebung.h"

#include <QDir>
#include <QRandomGenerator>

#include "core/moFelder.h"
#include "import/Importlauf.h"
#include "import/Schritt1.h"
#include "import/Schritt2.h"

QString echteAnweisungen(const QString &name);

using namespace altdaten;

// The steps look up through indexes built in one pass; on a generated data set with repeated
// and missing ids they give what a plain scan from the start of the file gives.
namespace {
class Indizes : public Testumgebung {
protected:
    QString pfad(const QString &name) const { return QDir(verzeichnis()).filePath(name); }
    // The fixed seed makes every run generate the same data, so a failing index can be reproduced.
    QRandomGenerator zufall{4711};
    // bounded(1, 60) yields 1 to 59, so 80 clients must repeat some id, and 400 episodes can point
    // at ids with no client line.
    QString id() { return QString::number(zufall.bounded(1, 60)); }
};
} // namespace

TEST_F(Indizes, Schritt1Und2WieZeilenweiseSuche)
{
    const QStringList geschlecht{"Weiblich", QString::fromUtf8("Männlich"), "?"};
    QStringList kern, betr;
    for (int i = 0; i < 80; ++i) {
        // About one birth in five is "unbekannt"; the others fall within 15000 days after
        // 01.01.1950.
        const QString geburt = zufall.bounded(5) == 0 ? "unbekannt" : QDate(1950, 1, 1).addDays(zufall.bounded(15000)).toString("dd.MM.yyyy");
        // About one id in four gets a leading "0", e.g. "07". It equals "7" as a number but not as
        // text, which is why step 1 is checked by text and step 2 by number.
        kern << klient(zufall.bounded(4) == 0 ? "0" + id() : id(), "N", "V", geburt, geschlecht[zufall.bounded(3)]);
    }
    for (int i = 0; i < 400; ++i)
        betr << betreuung(zufall.bounded(4) == 0 ? "0" + id() : id(), "1",
                          QDate(1990, 1, 1).addDays(zufall.bounded(9000)).toString("dd.MM.yyyy"), "");
    schreibeZeilen1252(pfad("k.txt"), kern);
    schreibeZeilen1252(pfad("b.txt"), betr);
    ASSERT_EQ(varnelZuExport(pfad("k.txt"), pfad("b.txt"), pfad("kernExp.txt"), pfad("betrExp.txt"), pfad("extra.txt")), "");
    ASSERT_EQ(schreibeAltKDSDateien(pfad("kernExp.txt"), pfad("betrExp.txt"), pfad("a.txt"), pfad("d.txt"),
                                    echteAnweisungen("eKernAnweisung.txt"), echteAnweisungen("eDiagAnweisung.txt")),
              "");
    const QStringList betrExp = leseZeilen1252(pfad("betrExp.txt"));
    const QStringList kernExp = leseZeilen1252(pfad("kernExp.txt"));
    const QStringList aKern = leseZeilen1252(pfad("a.txt"));
    // One output line per input episode, in input order, so index i pairs them.
    ASSERT_EQ(betrExp.size(), betr.size());
    for (int i = 0; i < betr.size(); ++i) {
        // Step 1: the first client line with the same id text.
        QString alter;
        // If no client line has the id, alter stays empty and the field is expected empty.
        for (const QString &k : kern)
            if (getFeld(k, 1) == getFeld(betr[i], 1)) {
                alter = getFeld(k, 7) == "unbekannt"
                            ? "unbekannt"
                            : varnelAlter(QDate::fromString(getFeld(k, 7), "dd.MM.yyyy"),
                                          QDate::fromString(getFeld(betr[i], 3), "dd.MM.yyyy"));
                break;
            }
        EXPECT_EQ(getFeld(betrExp[i], 152), alter) << i;
        // Step 2: the first kernExp.txt line with the same number.
        QString g = "0";
        for (const QString &k : kernExp)
            if (getFeld(k, 1).toInt() == getFeld(betr[i], 1).toInt()) {
                // "Weiblich" maps to 2 and "Männlich" to 1; "?" and any other text map to 0.
                g = getFeld(k, 8) == "Weiblich" ? "2" : getFeld(k, 8) == QString::fromUtf8("Männlich") ? "1" : "0";
                break;
            }
        // section(',', 5, 5) takes the comma field at index 5 of a.txt line i.
        EXPECT_EQ(aKern[i].section(',', 5, 5), g) << i;
    }
}

TEST_F(Indizes, SpaetereSchritteWieZeilenweiseSuche)
{
    QStringList kern, betr;
    for (int i = 0; i < 60; ++i)
        kern << ds({"", id(), "", "N" + QString::number(i), "V", "", "", "", "", "", ""});
    for (int i = 0; i < 300; ++i) {
        // 192 empty fields: field 1 holds the id, field 2 holds 1 to 3, and field 4 is "offen"
        // about one time in three. With so few values, identical lines are likely.
        QStringList f(192);
        f[0] = id();
        f[1] = QString::number(zufall.bounded(1, 4));
        f[3] = zufall.bounded(3) == 0 ? "offen" : "01.01.2000";
        betr << f.join(TRENNER) + TRENNER;
    }
    schreibeZeilen1252(pfad("K.txt"), kern);
    schreibeZeilen1252(pfad("B.txt"), betr);
    ASSERT_EQ(entferneDoppelteZeilen(pfad("B.txt"), pfad("dummy.txt")), "");
    ASSERT_EQ(setzeKlientenStatus(pfad("K.txt"), pfad("B.txt"), pfad("dummy.txt")), "");
    qint32 anzahlK = 0, anzahlB = 0;
    ASSERT_EQ(schreibeImportDatenListe(pfad("liste.txt"), pfad("K.txt"), pfad("B.txt"), anzahlK, anzahlB), "");

    // Reference deduplication keeps the first copy of each line and the original order.
    QStringList ohneDoppelte;
    for (const QString &b : betr)
        if (!ohneDoppelte.contains(b))
            ohneDoppelte << b;
    EXPECT_EQ(leseZeilen1252(pfad("B.txt")), ohneDoppelte);
    const QStringList neuKern = leseZeilen1252(pfad("K.txt"));
    for (int i = 0; i < kern.size(); ++i) {
        QString status;
        // Reference status: "o" if any episode of the id is open, otherwise "a" if any episode
        // exists, otherwise empty. For example, a closed and then an open episode give "a" and
        // then "o", and a later closed one keeps "o".
        for (const QString &b : ohneDoppelte)
            if (getFeld(b, 1) == getFeld(kern[i], 2))
                status = getFeld(b, 4) == "offen" ? "o" : status.isEmpty() ? "a" : status;
        EXPECT_EQ(getFeld(neuKern[i], 3), status) << i;
    }
    // Expected list: a tab-separated header, then one line per remaining episode.
    QStringList liste{"kernID\tbetrID\tNachname\tVorname"};
    for (const QString &b : ohneDoppelte) {
        QString namen;
        // Names come from the first client line with the id; with none, the line ends in a tab.
        for (const QString &k : kern)
            if (getFeld(k, 2) == getFeld(b, 1)) {
                namen = getFeld(k, 4) + "\t" + getFeld(k, 5);
                break;
            }
        liste << getFeld(b, 1) + "\t" + getFeld(b, 2) + "\t" + namen;
    }
    EXPECT_EQ(leseZeilen1252(pfad("liste.txt")), liste);
    // anzahlK counts every client line; anzahlB counts the episodes left after deduplication.
    EXPECT_EQ(anzahlK, kern.size());
    EXPECT_EQ(anzahlB, ohneDoppelte.size());
}
