/*
 * Checks that zerlegeBetrDS splits an episode line, a diagnosis line and a client line into shared
 * state (the slice texts, memoBetr, memoKern and dsDiag), and that fuegeBetrDSZusammen and
 * fuegeDiagDSZusammen rebuild the lines byte for byte from that state. Each test sets the globals
 * aktBetrDS, aktDiagDS and aktKernDS, calls zerlegeBetrDS, may change a slice or a memo, and only
 * then joins. The join takes the first four episode fields or the two diagnosis ids as arguments
 * and everything else from the shared state. The cases cover foreign texts, short lines, fresh
 * templates, and fields past the memo or past the last diagnosis group.
 */
#include <gtest/gtest.h>

#include "Testumgebung.h"
#include "core/Bearbeitungsstand.h"
#include "core/Zeichen.h"
#include "core/moFelder.h"
#include "core/moMain.h"

namespace {

class Bearbeitungsstand : public Testumgebung {};

// The slices between the four head fields and the memo; BetrKopf starts at field 5, as the
// template test shows. The first test checks every field of each slice against the source line.
constexpr Scheibe scheiben[] = {Scheibe::BetrKopf, Scheibe::BetrA,    Scheibe::BetrB,
                                Scheibe::BetrC,    Scheibe::BetrDiag, Scheibe::BetrE};

// An episode line as another program may have written it: texts that no list offers, a
// typo corrected, case changed, blanks, empty fields, a multi-line memo.
QString fremdeBetrZeile()
{
    QStringList f;
    // All 192 fields are filled first with their own number, so a field shifted by one would show
    // up in the byte comparison. Index i holds field i+1, so f[191] is the memo, field 192.
    for (int nr = 1; nr <= 192; ++nr)
        f << QStringLiteral("w%1").arg(nr);
    // The head fields keep a leading zero, a short date and upper case, none of which the join may
    // normalise.
    f[0] = QStringLiteral("07");
    f[1] = QStringLiteral("3");
    f[2] = QStringLiteral("1.8.2024");
    f[3] = QStringLiteral("OFFEN");
    f[4] = QStringLiteral("JA");
    f[5] = QStringLiteral("Eigene Problematik ");
    f[8] = QStringLiteral("Atlantis");
    f[12] = QStringLiteral("Niedrigschwellige Einrichtung (Notschlafstelle, Konsumraum, Streetwork)");
    f[15] = QStringLiteral("Ja");
    f[60] = QStringLiteral("100");
    f[104] = QString();
    f[141] = QStringLiteral("13");
    f[148] = QStringLiteral("über 50.000 €");
    f[149] = QStringLiteral("wahr");
    f[190] = QString();
    f[191] = QStringLiteral("Zeile 1") + MEMO_UMBRUCH + QStringLiteral("Zeile 2");
    // Joined without a trailing separator, so the line has exactly 192 fields.
    return f.join(TRENNER);
}

QString diagZeile(const QString &bitFeld)
{
    // Fields 3 to 246 are empty except each multiple of five, and bitFeld becomes field 247. The
    // closing TRENNER leaves an empty field 248, which dsDiag counts as its 246th field.
    QStringList f{QStringLiteral("07"), QStringLiteral("3")};
    for (int nr = 3; nr <= 246; ++nr)
        f << (nr % 5 ? QString() : QStringLiteral("d%1").arg(nr));
    f << bitFeld;
    return f.join(TRENNER) + TRENNER;
}

} // namespace

TEST_F(Bearbeitungsstand, ZerlegenUndZusammenfuegenSindByteGenau)
{
    struct Fall { QString betr; QString diag; };
    const Fall faelle[] = {
        {fremdeBetrZeile(), diagZeile(QStringLiteral("536870914"))},
        {fremdeBetrZeile().replace(QStringLiteral("Zeile 2"), QString()), diagZeile(QString())},
        {QStringLiteral("7") + TRENNER + QStringLiteral("1") + TRENNER + QStringLiteral("01.01.2020")
             + TRENNER + QStringLiteral("offen") + TRENNER + QString(20, TRENNER)
             + defaultBetrDS.section(TRENNER, 24),
         QStringLiteral("7") + TRENNER + QStringLiteral("1") + TRENNER + QString(245, TRENNER)},
    };
    for (const Fall &f : faelle) {
        // The slice ranges assume the 192-field layout, so a fixture of another length would make
        // every later check meaningless.
        ASSERT_EQ(zaehleFelder(f.betr), 192);
        aktBetrDS = f.betr;
        aktDiagDS = f.diag;
        // Two text fields and then nine separators put "Kernmemo" in field 11, where zerlegeBetrDS
        // takes memoKern from.
        aktKernDS = QStringLiteral("x") + TRENNER + QStringLiteral("07") + QString(9, TRENNER)
                    + QStringLiteral("Kernmemo");
        zerlegeBetrDS();

        for (Scheibe s : scheiben) {
            const ScheibenBereich b = scheibenBereich(s);
            const QString &ds = scheibenText(s);
            // zerlegeBetrDS and schneideScheibe must cut the raw line the same way.
            EXPECT_EQ(ds, schneideScheibe(f.betr, s));
            // One field for each number in the range, plus the empty field after the trailing
            // TRENNER. For example, fields 5-24 give 22.
            ASSERT_EQ(zaehleFelder(ds), b.letztesFeld - b.erstesFeld + 2);
            EXPECT_TRUE(ds.endsWith(TRENNER));
            // Field nr of the line is field nr - erstesFeld + 1 of the slice, so field 5 is field
            // 1 of BetrKopf.
            for (int nr = b.erstesFeld; nr <= b.letztesFeld; ++nr)
                EXPECT_EQ(getFeld(ds, nr - b.erstesFeld + 1), getFeld(f.betr, nr)) << nr;
        }
        // The memo comes from field 192 as it is, MEMO_UMBRUCH included.
        EXPECT_EQ(memoBetr, getFeld(f.betr, 192));
        EXPECT_EQ(schneideScheibe(f.betr, Scheibe::Memo), memoBetr);
        EXPECT_EQ(memoKern, QStringLiteral("Kernmemo"));
        // dsDiag holds diagnosis fields 3 to 247 shifted down by two, plus the empty field after
        // its last separator.
        ASSERT_EQ(zaehleFelder(dsDiag), 246);
        EXPECT_EQ(getFeld(dsDiag, 1), getFeld(f.diag, 3));
        EXPECT_EQ(getFeld(dsDiag, 245), getFeld(f.diag, 247));

        // Passing back the head fields as read must give the original line, including "OFFEN" and
        // "1.8.2024" unchanged.
        EXPECT_EQ(fuegeBetrDSZusammen(getFeld(f.betr, 1), getFeld(f.betr, 2), getFeld(f.betr, 3),
                                      getFeld(f.betr, 4)),
                  f.betr);
        EXPECT_EQ(fuegeDiagDSZusammen(getFeld(f.diag, 1), getFeld(f.diag, 2)), f.diag);
    }
}

TEST_F(Bearbeitungsstand, NeueBetreuungAusDenVorlagen)
{
    aktKernDS = defaultKernDS;
    aktBetrDS = defaultBetrDS;
    aktDiagDS = leerDiagDS;
    zerlegeBetrDS();
    // The episode form's own items as its freshly filled controls give them.
    dsBetrKopf = QStringLiteral("k.A.") + TRENNER
                 + QString(QStringLiteral("keine Angaben") + TRENNER).repeated(10)
                 + QString(QStringLiteral("k.A.") + TRENNER).repeated(9);

    QStringList erwartet{QStringLiteral("12"), QStringLiteral("4"), QStringLiteral("02.08.2007"),
                         QStringLiteral("offen")};
    // Appends n copies of one value; the groups below must add up to 192 fields.
    const auto mal = [&](int n, const char *wert) {
        for (int i = 0; i < n; ++i)
            erwartet << QString::fromUtf8(wert);
    };
    mal(1, "k.A."), mal(10, "keine Angaben"), mal(9, "k.A.");           // 5-24
    mal(1, "keine Angaben"), mal(1, "k.A."), mal(78, "k.A.");           // 25-104
    mal(8, "keine Angaben"), mal(2, "k.A."), mal(3, "keine Angaben");   // 105-117
    mal(24, "k.A."), mal(2, "0"), mal(6, "keine Angaben");              // 118-149
    mal(1, "Wahr"), mal(5, "Falsch"), mal(4, "keine Angaben");          // 150-159
    mal(1, "Wahr"), mal(3, "Falsch");                                   // 160-163
    mal(1, "k.A."), mal(4, "keine Angaben"), mal(23, "k.A.");           // 164-191
    // The memo of a new episode is empty.
    mal(1, "");                                                         // memo
    ASSERT_EQ(erwartet.size(), 192);

    EXPECT_EQ(fuegeBetrDSZusammen(QStringLiteral("12"), QStringLiteral("4"),
                                  QStringLiteral("02.08.2007"), QStringLiteral("offen")),
              erwartet.join(TRENNER));
    // Two ids, then 246 empty fields closed by separators: fields 3 to 248.
    EXPECT_EQ(fuegeDiagDSZusammen(QStringLiteral("12"), QStringLiteral("4")),
              QStringLiteral("12") + TRENNER + QStringLiteral("4") + QString(246, TRENNER));
    EXPECT_EQ(memoKern, QString());
}

TEST_F(Bearbeitungsstand, KurzerDatensatzGibtVollstaendigeScheiben)
{
    // A line cut short: the missing fields come back empty, the present ones unchanged.
    const QString kurz = QStringList{QStringLiteral("5"), QStringLiteral("9"), QStringLiteral("01.02.2003"),
                                     QStringLiteral("offen"), QStringLiteral("ja")}
                             .join(TRENNER);
    aktBetrDS = kurz;
    aktDiagDS = QString();
    zerlegeBetrDS();
    const QString zeile = fuegeBetrDSZusammen(QStringLiteral("5"), QStringLiteral("9"),
                                              QStringLiteral("01.02.2003"), QStringLiteral("offen"));
    EXPECT_EQ(zaehleFelder(zeile), 192);
    // The five fields read stay as they are, and 187 more separators supply fields 6 to 192 empty,
    // with no trailing separator.
    EXPECT_EQ(zeile, kurz + QString(187, TRENNER));
    // An empty diagnosis line still yields a full dsDiag of 246 empty fields.
    EXPECT_EQ(dsDiag, QString(245, TRENNER));
}

// A line with fields past the memo (written elsewhere) keeps them as they were, also when the
// memo changes; a line of 192 fields gets none.
TEST_F(Bearbeitungsstand, FelderNachDemMemoBleiben)
{
    const QString zeile = fremdeBetrZeile();
    // One empty extra field, then four extra fields with text.
    for (const QString &rest : {QString(TRENNER), TRENNER + QStringLiteral("x") + TRENNER + TRENNER + QStringLiteral("z")}) {
        SCOPED_TRACE(rest.toStdString());
        aktBetrDS = zeile + rest;
        zerlegeBetrDS();
        // The extra fields do not become part of the memo.
        EXPECT_EQ(memoBetr, getFeld(zeile, 192));
        EXPECT_EQ(fuegeBetrDSZusammen(QStringLiteral("07"), QStringLiteral("3"), QStringLiteral("1.8.2024"),
                                      QStringLiteral("OFFEN")),
                  zeile + rest);
        memoBetr = QStringLiteral("neu");
        // Only field 192 changes: fields 1-191, then the new memo, then the extra fields as they
        // were.
        EXPECT_EQ(fuegeBetrDSZusammen(QStringLiteral("07"), QStringLiteral("3"), QStringLiteral("1.8.2024"),
                                      QStringLiteral("OFFEN")),
                  zeile.section(TRENNER, 0, 190) + TRENNER + QStringLiteral("neu") + rest);
    }
    aktBetrDS = zeile;
    zerlegeBetrDS();
    // A line with no extra fields gets no trailing separator from the join.
    EXPECT_EQ(fuegeBetrDSZusammen(QStringLiteral("07"), QStringLiteral("3"), QStringLiteral("1.8.2024"),
                                  QStringLiteral("OFFEN")),
              zeile);
}

// Likewise a diagnosis line with fields past the last problem group: the form rebuilds dsDiag
// from its controls, the rest goes back as it was.
TEST_F(Bearbeitungsstand, DiagnosefelderNachDemLetztenBleiben)
{
    // Fields 3 to 247 are empty and end in a separator, so each rest becomes the content of field
    // 248 onward.
    const QString zeile = QStringLiteral("7") + TRENNER + QStringLiteral("3") + TRENNER + QString(245, TRENNER);
    aktBetrDS = QString();
    for (const QString &rest : {QString(), QStringLiteral("x"), QStringLiteral("x") + TRENNER + TRENNER + QStringLiteral("z") + TRENNER}) {
        SCOPED_TRACE(rest.toStdString());
        aktDiagDS = zeile + rest;
        zerlegeBetrDS();
        // dsDiag stops at field 247 whatever follows.
        EXPECT_EQ(dsDiag, QString(245, TRENNER));
        EXPECT_EQ(fuegeDiagDSZusammen(QStringLiteral("7"), QStringLiteral("3")), zeile + rest);
        dsDiag = QStringLiteral("neu") + QString(245, TRENNER);
        // A changed dsDiag replaces only its own fields; the rest is appended as it was read.
        EXPECT_EQ(fuegeDiagDSZusammen(QStringLiteral("7"), QStringLiteral("3")),
                  QStringLiteral("7") + TRENNER + QStringLiteral("3") + TRENNER + QStringLiteral("neu")
                      + QString(245, TRENNER) + rest);
    }
}
