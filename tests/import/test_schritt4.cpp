/*
 * Tests step 4, kdsZuNordax, which pairs KDSKern.txt lines with KDSDiagnose.txt lines that have
 * the same client id and episode number in columns 2 and 3. Using identity data from extraExp.txt,
 * it writes KernDat.txt once per client, and BetrDat.txt and DiagDat.txt once per pair. The
 * Schritt4 fixture writes the three input files and runs the step, while kern, diag and extra
 * build input lines. Errors must be found before any output is written. The last test checks the
 * step against schritt4Zeilenweise, a plain rescan built on erstelleKernDS, erstelleBetrDS and
 * erstelleDiagDS, over seeded random data.
 */
#include <QDir>
#include <QRandomGenerator>
#include <map>

#include "Testumgebung.h"
#include "core/DiagDatFelder.h"
#include "core/Zeichen.h"
#include "core/Zeilendatei.h"
#include "core/moFelder.h"
#include "export/KDSZeilen.h"
#include "import/Schritt4.h"

namespace {
QString u(const char *t) { return QString::fromUtf8(t); }

// A KDS line of n columns with the given ones set, the others empty.
QString kdsZeile(int anzahl, const std::map<int, QString> &spalten)
{
    QStringList s(anzahl);
    for (const auto &[n, w] : spalten)
        s[n - 1] = w;
    // Every column, the last included, is followed by a semicolon.
    return s.join(u';') + u';';
}

QString kern(const QString &fall, const QString &betr, std::map<int, QString> spalten = {})
{
    // Columns 2 and 3 always come from fall and betr, overriding any entry for them in spalten,
    // which is taken by value.
    spalten[2] = fall;
    spalten[3] = betr;
    return kdsZeile(KDS_KERN_SPALTEN, spalten);
}

QString diag(const QString &fall, const QString &betr, std::map<int, QString> spalten = {})
{
    spalten[2] = fall;
    spalten[3] = betr;
    return kdsZeile(KDS_DIAG_SPALTEN, spalten);
}

// An extraExp.txt line: nine fields, each followed by the separator.
QString extra(const QString &id, const QString &nachname, const QString &gebdatum = u("15.03.1970"))
{
    // The first field is the id that is looked up; the second and seventh fields vary between
    // calls and reappear in KernDat fields 4 and 10.
    return QStringList{id, nachname, u("Anna"), u("Weg 1"), u("12345"), u("Ort"), gebdatum, u("Weiblich"),
                       u("Deutsche(r)")}
               .join(TRENNER)
           + TRENNER;
}

class Schritt4 : public Testumgebung {
protected:
    QString pfad(const char *name) const { return verzeichnis() + u'/' + QLatin1String(name); }
    QString lauf(const QStringList &kdsKern, const QStringList &kdsDiag, const QStringList &extraExp)
    {
        schreibeZeilen1252(pfad("KDSKern.txt"), kdsKern);
        schreibeZeilen1252(pfad("KDSDiagnose.txt"), kdsDiag);
        schreibeZeilen1252(pfad("extraExp.txt"), extraExp);
        return kdsZuNordax(pfad("KDSKern.txt"), pfad("KDSDiagnose.txt"), pfad("KernDat.txt"), pfad("BetrDat.txt"),
                           pfad("DiagDat.txt"), pfad("extraExp.txt"));
    }
    QStringList kernDat() const { return leseZeilen1252(pfad("KernDat.txt")); }
    QStringList betrDat() const { return leseZeilen1252(pfad("BetrDat.txt")); }
    QStringList diagDat() const { return leseZeilen1252(pfad("DiagDat.txt")); }
};

// DiagDat field number of entry k in diagnosis group g.
int gruppenfeld(int g, int k) { return DIAG_SCHEIBE_VERSATZ + gruppenFeldNr(g, k); }
} // namespace

TEST_F(Schritt4, EinPaarWirdZuDreiDatensaetzen)
{
    // Both lines use id 07 and episode 2; the outputs write the id as 7.
    ASSERT_EQ(lauf({kern(u("07"), u("2"),
                         {{5, u("31.01.2007")}, {8, u("2")}, {10, u("9")}, {54, u("DEU")}, {78, u("0")},
                          {14, u("6")}})},
                   {diag(u("07"), u("2"),
                         {{8, u("0")}, {159, u("101")}, {160, u("33")}, {161, u("2")}, {162, u("F32.1")},
                          {170, u("X12")}})},
                   {extra(u("7"), u("Müller"))}),
              QString());

    ASSERT_EQ(kernDat().size(), 1);
    const QString k = kernDat().first();
    // KernDat takes the identity fields, column 8 code 2 as weiblich, and the birth date from the
    // identity line.
    EXPECT_EQ(k, ds({QString(), u("7"), QString(), u("Müller"), u("Anna"), u("Weg 1"), u("12345"), u("Ort"),
                     u("weiblich"), u("15.03.1970"), QString()}));

    ASSERT_EQ(betrDat().size(), 1);
    const QString b = betrDat().first();
    // BetrDat has 192 fields, each followed by TRENNER.
    EXPECT_EQ(b.count(TRENNER), 192);
    EXPECT_TRUE(b.endsWith(TRENNER));
    const std::map<int, QString> betrErwartet{
        {1, u("7")},
        {2, u("2")},
        {3, u("offen")},
        {4, u("31.01.2007")},
        {6, u("keine Angaben")},
        {7, u("'9' nicht gefunden")},
        {9, u("Deutschland")},
        {13, u("Niedrigschwellige Einrichtung (Notschlafstelle, Konstumraum, Streetwork)")},
        {61, u("k.A.")},
        {142, u("0")},
        {150, u("Falsch")},
        {152, u("Wahr")},
        {155, u("Falsch")},
        {160, u("Wahr")},
        {161, u("Falsch")},
        {164, u("k.A.")},
        {192, u("?")},
    };
    // Field 4 takes the end date from column 5, and the value 9 in column 10 becomes the text '9'
    // nicht gefunden in field 7.
    for (const auto &[nr, w] : betrErwartet)
        EXPECT_EQ(getFeld(b, nr), w) << "BetrDat field " << nr;

    ASSERT_EQ(diagDat().size(), 1);
    const QString d = diagDat().first();
    EXPECT_EQ(d.count(TRENNER), DIAG_FELDER);
    // Column 162 F32.1 loses its leading F in field 235, column 170 lands in field 243, and column
    // 160 appears as entry 7 of group 1.
    const std::map<int, QString> diagErwartet{
        {1, u("7")},
        {2, u("2")},
        {gruppenfeld(1, 5), QString()},
        {gruppenfeld(1, 7), u("33")},
        {gruppenfeld(1, 8), u("1")},
        {gruppenfeld(2, 7), QString()},
        {gruppenfeld(2, 8), u("0")},
        {gruppenfeld(29, 8), u("0")},
        {235, u("32.1")},
        {239, QString()},
        {243, u("X12")},
        {247, QString()},
    };
    for (const auto &[nr, w] : diagErwartet)
        EXPECT_EQ(getFeld(d, nr), w) << "DiagDat field " << nr;
}

TEST_F(Schritt4, KlientenUndIhreIdentitaet)
{
    // Client 9 has no diagnosis line and gets no record at all; client 11 has no identity line, so
    // it gets empty identity fields, a gender error text for code 7 and an unknown birth date.
    ASSERT_EQ(lauf({kern(u("7"), u("1"), {{8, u("1")}}),   // no diagnosis line
                    kern(u("9"), u("1")),                   // no diagnosis line: not imported
                    kern(u("7"), u("2"), {{8, u("2")}}),
                    kern(u("11"), u("1"), {{8, u("7")}}),   // no identity line
                    kern(u("7"), u("3"), {{8, u("1")}}),
                    kern(u("12"), u("1"))},
                   {diag(u("12"), u("1")), diag(u("7"), u("3")), diag(u("11"), u("1")), diag(u("7"), u("2"))},
                   {extra(u("9"), u("Neun")), extra(u("12"), u("Zwölf"), u("UNBEKANNT")), extra(u("7"), u("Sieben")),
                    extra(u("7"), u("Zweite Zeile"))}),
              QString());
    const QStringList k = kernDat();
    ASSERT_EQ(k.size(), 3);
    // One record per client, with the gender of its first episode that has a diagnosis line.
    EXPECT_EQ(getFeld(k[0], 2), u("7"));
    // The first identity line of client 7 wins over the later one.
    EXPECT_EQ(getFeld(k[0], 4), u("Sieben"));
    // Episode 2 is client 7's first episode with a diagnosis line, and its column 8 is 2.
    EXPECT_EQ(getFeld(k[0], 9), u("weiblich"));
    EXPECT_EQ(k[1], ds({QString(), u("11"), QString(), QString(), QString(), QString(), QString(), QString(),
                        u("Fehler in Geschlecht"), u("unbekannt"), QString()}));
    EXPECT_EQ(getFeld(k[2], 4), u("Zwölf"));
    // UNBEKANNT in the identity file becomes unbekannt.
    EXPECT_EQ(getFeld(k[2], 10), u("unbekannt"));
    QStringList schluessel;
    for (const QString &b : betrDat())
        schluessel << getFeld(b, 1) + u'/' + getFeld(b, 2);
    // BetrDat follows the order of KDSKern.txt, not that of KDSDiagnose.txt, which lists the pairs
    // differently.
    EXPECT_EQ(schluessel, (QStringList{u("7/2"), u("11/1"), u("7/3"), u("12/1")}));
    EXPECT_EQ(diagDat().size(), 4);
}

// Identical lines pair with each other; the run's duplicate removal drops the copies.
TEST_F(Schritt4, GleicheZeilenGebenGleicheDatensaetze)
{
    const QString k = kern(u("7"), u("1"), {{8, u("2")}});
    const QString d = diag(u("7"), u("1"));
    // Two equal core lines and two equal diagnosis lines, with a blank line between them, pair
    // each with each: 2 × 2 = 4 BetrDat records, three of them copies.
    ASSERT_EQ(lauf({k, k}, {d, QString(), d}, {extra(u("7"), u("Sieben"))}), QString());
    EXPECT_EQ(kernDat().size(), 1);
    ASSERT_EQ(betrDat().size(), 4);
    EXPECT_EQ(betrDat().removeDuplicates(), 3);
}

TEST_F(Schritt4, FehlerVorDemSchreiben)
{
    const QString ok = kern(u("7"), u("1"));
    struct Fall {
        const char *name;
        QStringList kern, diag, extra;
        QStringList genannt; // texts the message must hold
    };
    const QString kernPfad = QDir::toNativeSeparators(pfad("KDSKern.txt"));
    const QString extraPfad = QDir::toNativeSeparators(pfad("extraExp.txt"));
    const Fall faelle[] = {
        {"client id no number", {ok, QString(), kern(u("x7"), u("1"))}, {}, {}, {kernPfad, u("Zeile 3"), u("x7")}},
        {"episode no number", {kern(u("7"), u(""))}, {}, {}, {kernPfad, u("Zeile 1"), u("Betreuungsnummer")}},
        {"id beyond 32 bits", {kern(u("2147483648"), u("1"))}, {}, {}, {kernPfad, u("2147483648")}},
        {"identity read past a line without id",
         {ok},
         {},
         {extra(u("3"), u("Drei")), extra(u("?"), u("Kaputt")), extra(u("7"), u("Sieben"))},
         {extraPfad, u("Zeile 2")}},
        {"identity missing, a line without id", {ok}, {}, {extra(u("abc"), u("Kaputt"))}, {extraPfad, u("Zeile 1")}},
        {"two episodes, one key",
         {kern(u("7"), u("2"), {{8, u("1")}}), kern(u("9"), u("1")), kern(u("07"), u("2"), {{8, u("1")}}),
          kern(u("7"), u("2"), {{8, u("2")}})},
         {diag(u("7"), u("2")), diag(u("9"), u("1")), diag(u("9"), u("1"), {{159, u("101")}})},
         {},
         {u("7/2"), u("9/1")}},
    };
    // The outputs are pre-filled before every case, and each failing run must leave all three
    // untouched.
    for (const Fall &f : faelle) {
        for (const char *aus : {"KernDat.txt", "BetrDat.txt", "DiagDat.txt"})
            schreibeBytes(pfad(aus), "alt\r\n");
        const QString fehler = lauf(f.kern, f.diag, f.extra);
        EXPECT_TRUE(fehler.contains(SCHRITT4_NAME)) << f.name << ": " << fehler.toStdString();
        for (const QString &t : f.genannt)
            EXPECT_TRUE(fehler.contains(t)) << f.name << ": " << fehler.toStdString() << " lacks " << t.toStdString();
        for (const char *aus : {"KernDat.txt", "BetrDat.txt", "DiagDat.txt"})
            EXPECT_EQ(leseBytes(pfad(aus)), QByteArray("alt\r\n")) << f.name;
    }
    // A line without id after the client's own line is never read.
    EXPECT_EQ(lauf({ok}, {}, {extra(u("7"), u("Sieben")), extra(u("?"), u("Kaputt"))}), QString());
}

TEST_F(Schritt4, DateifehlerNennenDieDatei)
{
    const QString k = pfad("KDSKern.txt"), d = pfad("KDSDiagnose.txt"), e = pfad("extraExp.txt");
    schreibeZeilen1252(k, {kern(u("7"), u("1"))});
    schreibeZeilen1252(d, {diag(u("7"), u("1"))});
    schreibeZeilen1252(e, {});
    QDir().mkpath(pfad("ordner"));
    struct Fall {
        QString kern, diag, extra, betrDat, genannt;
    };
    const Fall faelle[] = {
        {pfad("fehlt.txt"), d, e, pfad("BetrDat.txt"), pfad("fehlt.txt")},
        {k, pfad("fehlt.txt"), e, pfad("BetrDat.txt"), pfad("fehlt.txt")},
        {k, d, pfad("fehlt.txt"), pfad("BetrDat.txt"), pfad("fehlt.txt")},
        {k, d, e, pfad("ordner"), pfad("ordner")},
    };
    for (const Fall &f : faelle) {
        // Any missing input, or a directory given as BetrDat.txt, must give an error naming that
        // path and the step.
        const QString fehler =
            kdsZuNordax(f.kern, f.diag, pfad("KernDat.txt"), f.betrDat, pfad("DiagDat.txt"), f.extra);
        EXPECT_TRUE(fehler.contains(QDir::toNativeSeparators(f.genannt)) && fehler.contains(SCHRITT4_NAME))
            << fehler.toStdString();
    }
}

namespace {
QStringList zeilenVon(const QString &pfad)
{
    QStringList z;
    // A failed read is recorded as a test failure, and the list is returned as it is.
    EXPECT_EQ(leseZeilen(pfad, z), Dateiergebnis::Ok);
    return z;
}

// The step as a plain scan: for every KDSKern.txt line the identity file and the diagnosis
// file are read again from their start.
void schritt4Zeilenweise(const QString &pfadKern, const QString &pfadDiag, const QString &pfadExtra,
                         QStringList &kernDat, QStringList &betrDat, QStringList &diagDat)
{
    // getroffen lists the clients already looked up, in the order they were met, parallel to
    // identitaet; geschrieben lists the clients whose KernDat record has been written.
    QList<qint32> getroffen, geschrieben;
    QList<QStringList> identitaet;
    for (const QString &k : zeilenVon(pfadKern)) {
        if (k.isEmpty())
            continue;
        // The id is parsed, so 7 and 07 are the same client; the optional is dereferenced because
        // the generated ids are all numbers.
        const qint32 fall = *leseSchluessel(getFeldMitTrenner(k, 2, u';'));
        if (!getroffen.contains(fall)) {
            getroffen << fall;
            QStringList gefunden;
            // The identity file is scanned from its start and the first non-empty line with the
            // same parsed id is taken; if none is found the list stays empty.
            for (const QString &e : zeilenVon(pfadExtra))
                if (!e.isEmpty() && leseSchluessel(getFeld(e, 1)) == fall) {
                    gefunden = e.split(TRENNER);
                    break;
                }
            identitaet << gefunden;
        }
        for (const QString &d : zeilenVon(pfadDiag)) {
            // Pairing here compares the text of columns 2 and 3; the random data spells each
            // episode's id the same way in both files.
            if (d.isEmpty() || getFeldMitTrenner(d, 2, u';') != getFeldMitTrenner(k, 2, u';')
                || getFeldMitTrenner(d, 3, u';') != getFeldMitTrenner(k, 3, u';'))
                continue;
            // The KernDat record is written on a client's first pair, so a client without any pair
            // gets none.
            if (!geschrieben.contains(fall)) {
                geschrieben << fall;
                kernDat << erstelleKernDS(k, identitaet[getroffen.indexOf(fall)]);
            }
            // Every matching diagnosis line adds one BetrDat and one DiagDat record, so duplicate
            // lines multiply.
            betrDat << erstelleBetrDS(k, d);
            diagDat << erstelleDiagDS(k, d);
        }
    }
}
} // namespace

TEST_F(Schritt4, GleichesErgebnisWieZeilenweise)
{
    // The fixed seed 12 makes the data the same on every run.
    QRandomGenerator zufall(12);
    const auto wahl = [&](std::initializer_list<const char *> werte) {
        // Picks one of the given texts with equal chance.
        return u(werte.begin()[zufall.bounded(int(werte.size()))]);
    };
    QStringList kdsKern, kdsDiag, extraExp;
    for (int klient = 1; klient <= 120; ++klient) {
        if (klient % 7 != 0) // some clients have no identity line
            extraExp << extra(QString::number(klient), u("Name%1").arg(klient),
                              klient % 5 ? u("01.01.1960") : u("Unbekannt"));
        // Every eleventh client gets a second identity line, which must be ignored.
        if (klient % 11 == 0)
            extraExp << extra(QString::number(klient), u("Späterer Eintrag"));
        // Zero to three episodes per client.
        const int episoden = zufall.bounded(4);
        for (int e = 1; e <= episoden; ++e) {
            // The same id written with and without leading zero.
            const QString id = e == 2 ? u("0") + QString::number(klient) : QString::number(klient);
            std::map<int, QString> k{{4, u("01.02.2007")}, {5, wahl({"", "30.06.2008"})}, {8, wahl({"0", "1", "2", "5"})},
                                     {54, wahl({"", "DEU", "ABC"})}, {52, wahl({"", "3"})}};
            // Columns with recoded values get a code, FEHLER or an empty text at random.
            for (int s : {9, 10, 13, 14, 24, 44, 60, 63, 155, 181})
                k[s] = wahl({"0", "1", "2", "3", "FEHLER", ""});
            std::map<int, QString> d{{159, wahl({"0", "101", "112", "131", "550", "630", "508"})},
                                     {160, wahl({"", "17"})}, {161, wahl({"0", "3", ""})},
                                     {162, wahl({"", "F10.2"})}, {174, wahl({"0", "2", "9"})}};
            // Groups 1, 4, 7, 10, 13, 16 and 19 get random entries in their columns 6g-2 and 6g+1.
            for (int g = 1; g <= 20; g += 3) {
                d[6 * g - 2] = wahl({"0", "1", "5"});
                d[6 * g + 1] = wahl({"0", "10", "26"});
            }
            const QString kz = kern(id, QString::number(e), k);
            kdsKern << kz;
            // About one episode in ten is written twice, followed by a blank line.
            if (zufall.bounded(10) == 0)
                kdsKern << kz << QString(); // an identical copy, and a blank line
            if (zufall.bounded(6) != 0) // some episodes have no diagnosis line
                kdsDiag << diag(id, QString::number(e), d);
        }
    }
    // The diagnosis file in another order than the episode file.
    std::reverse(kdsDiag.begin(), kdsDiag.end());

    ASSERT_EQ(lauf(kdsKern, kdsDiag, extraExp), QString());
    QStringList k, b, d;
    schritt4Zeilenweise(pfad("KDSKern.txt"), pfad("KDSDiagnose.txt"), pfad("extraExp.txt"), k, b, d);
    // More than 100 pairs make sure the comparison covers enough data.
    ASSERT_GT(b.size(), 100);
    // The step's outputs must equal the rescan's line for line, in the same order.
    EXPECT_EQ(kernDat(), k);
    EXPECT_EQ(betrDat(), b);
    EXPECT_EQ(diagDat(), d);
}
