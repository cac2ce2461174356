/*
 * Checks the item maps that the import uses to turn KDS codes back into record texts. The stored
 * string table is compared with the lists built from the field registry. getOptionText and
 * getNationName are checked against fixed cases, including unknown and empty codes. The
 * main-diagnosis code is checked to mark exactly one group of the right ICD family. Episode and
 * diagnosis records are exported to KDS lines with erstelleKernZeile and erstelleDiagZeile, then
 * rebuilt with erstelleBetrDS and erstelleDiagDS and compared field by field.
 */
#include <QRandomGenerator>

#include "Testumgebung.h"
#include "core/BetrDatFelder.h"
#include "core/DiagDatFelder.h"
#include "core/Optionslisten.h"
#include "core/Stringtabelle.h"
#include "core/Zeichen.h"
#include "core/moFelder.h"
#include "core/moMain.h"
#include "export/Exportdaten.h"
#include "export/KDSZeilen.h"
#include "import/Itemmaps.h"
#include "import/Schritt4.h"

namespace {
QString u(const char *t) { return QString::fromUtf8(t); }
// Field entries follow the head entry, so field n sits at BETR_ITEMMAP + n; the head itself holds
// the field count, checked at the end of the first test.
QString betrEintrag(int feld) { return ladeResText(BETR_ITEMMAP + feld); }
QString diagEintrag(int feld) { return ladeResText(DIAG_ITEMMAP + feld); }
// Record field of field k of problem group g.
int gruppenfeld(int g, int k) { return DIAG_SCHEIBE_VERSATZ + gruppenFeldNr(g, k); }
} // namespace

using Itemmaps = Testumgebung;

// The string table holds exactly the maps built from the registry and the record layouts.
TEST_F(Itemmaps, StringtabelleGleichDenErzeugtenListen)
{
    const struct {
        int kopf;
        QStringList erwartet;
    } listen[] = {{BETR_ITEMMAP, erstelleBetrItemMap()}, {DIAG_ITEMMAP, erstelleDiagItemMap()}};
    for (const auto &l : listen) {
        // tabelle[i] is entry kopf + i + 1, which is how the failure message numbers it.
        const QStringList tabelle = ladeResListe(l.kopf);
        ASSERT_EQ(tabelle.size(), l.erwartet.size()) << l.kopf;
        for (qsizetype i = 0; i < tabelle.size(); ++i) {
            EXPECT_EQ(tabelle[i], l.erwartet[i]) << "entry " << l.kopf + i + 1;
            // Every entry has ITEMMAP_FELDER fields, so it holds one separator fewer.
            EXPECT_EQ(tabelle[i].count(TRENNER), ITEMMAP_FELDER - 1) << "entry " << l.kopf + i + 1;
        }
    }
    // The head entries hold the field counts, 192 for episodes and 247 for diagnoses.
    EXPECT_EQ(ladeResText(BETR_ITEMMAP), QStringLiteral("192"));
    EXPECT_EQ(ladeResText(DIAG_ITEMMAP), QStringLiteral("247"));
}

TEST_F(Itemmaps, NachschlagenVonCodes)
{
    struct Fall {
        QString eintrag;
        const char *wert;
        QString erwartet;
    };
    // The expected texts show the rules. An unknown code gives "'x' nicht gefunden". An empty code
    // gives "keine Angaben" or an empty text, depending on the field. Some group field 4 entries
    // pass numbers through unchanged. Field 8 answers "1" or "0" for a main-diagnosis code.
    const Fall faelle[] = {
        {betrEintrag(13), "6", u("Niedrigschwellige Einrichtung (Notschlafstelle, Konstumraum, Streetwork)")},
        {betrEintrag(13), "28", u("'28' nicht gefunden")},
        {betrEintrag(13), "FEHLER", u("'FEHLER' nicht gefunden")},
        {betrEintrag(6), "", u("keine Angaben")},
        {betrEintrag(6), "1", u("Eigene Problematik")},
        {betrEintrag(7), "", QString()},
        {betrEintrag(7), "9", u("'9' nicht gefunden")},
        {betrEintrag(149), "2", u("bis 10.000 €")},
        {betrEintrag(16), "2", u("ja")},
        {betrEintrag(156), "1", u("nein")},
        {betrEintrag(157), "", QString()},
        {betrEintrag(159), "4", u("Status unbekannt")},
        {diagEintrag(gruppenfeld(1, 1)), "0", QString()},
        {diagEintrag(gruppenfeld(1, 1)), "5", u("Andere Arten")},
        {diagEintrag(gruppenfeld(1, 4)), "0", u("0")},
        {diagEintrag(gruppenfeld(1, 4)), "24", u("24")},
        {diagEintrag(gruppenfeld(1, 6)), "0", u("k.A.")},
        {diagEintrag(gruppenfeld(1, 6)), "2", u("ja")},
        {diagEintrag(gruppenfeld(21, 4)), "0", QString()},
        {diagEintrag(gruppenfeld(21, 4)), "1", u("nein")},
        {diagEintrag(gruppenfeld(29, 4)), "9", QString()},
        {diagEintrag(gruppenfeld(29, 4)), "8", u("8")},
        {diagEintrag(gruppenfeld(2, 8)), "112", u("1")},
        {diagEintrag(gruppenfeld(3, 8)), "112", u("0")},
        {diagEintrag(gruppenfeld(29, 8)), "50", u("1")},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(getOptionText(f.eintrag, u(f.wert)), f.erwartet) << f.eintrag.left(60).toStdString() << " / " << f.wert;
    // Code "554" marks no group as main diagnosis.
    for (int g = 1; g <= ANZ_DIAGGRUPPEN; ++g)
        EXPECT_EQ(getOptionText(diagEintrag(gruppenfeld(g, 8)), u("554")), u("0")) << "group " << g;
}

TEST_F(Itemmaps, Nationen)
{
    // Known three-letter codes give a name, "YYY" gives "staatenlos", empty gives "keine Angaben",
    // and any other code, even two letters, gives a message naming it.
    EXPECT_EQ(getNationName(u("DEU")), u("Deutschland"));
    EXPECT_EQ(getNationName(u("YYY")), u("staatenlos"));
    EXPECT_EQ(getNationName(QString()), u("keine Angaben"));
    EXPECT_EQ(getNationName(u("ABC")), u("konnte Nationencode ABC nicht zuordnen"));
    EXPECT_EQ(getNationName(u("DE")), u("konnte Nationencode DE nicht zuordnen"));
}

// Whatever main diagnosis the export codes, the import marks exactly one group of the same
// ICD family with it.
TEST_F(Itemmaps, HauptdiagnoseTrifftGenauEineGruppeDerFamilie)
{
    // Field-4 values to try for each group kind. Substance groups take numbers, MissbrauchSpiel
    // groups take ja/nein, and Essstoerung falls through to the last list.
    const auto werte = [](int g) -> QList<const char *> {
        switch (problemgruppe(g).art) {
        case Gruppenart::Substanz: return {"", "10", "20", "26"};
        case Gruppenart::MissbrauchSpiel: return {"", "ja", "nein"};
        case Gruppenart::Essstoerung: break;
        }
        return {"", "0", "8"};
    };
    for (int g = 1; g <= ANZ_DIAGGRUPPEN; ++g) {
        for (const char *feld4 : werte(g)) {
            QStringList diag = exportdaten::diagFelder(u("7"), u("2"));
            // gruppenfeld gives a 1-based record field, the list is 0-based, hence the - 1.
            diag[gruppenfeld(g, 4) - 1] = u(feld4);
            // Field 8 set to "1" makes group g the main diagnosis that getHDCode encodes.
            diag[gruppenfeld(g, 8) - 1] = u("1");
            const QString code = getHDCode(exportdaten::diagZeile(diag));
            QList<int> markiert;
            // Every group's field-8 map is asked whether the code marks it; exactly one may answer
            // "1".
            for (int h = 1; h <= ANZ_DIAGGRUPPEN; ++h)
                if (getOptionText(diagEintrag(gruppenfeld(h, 8)), code) == u"1")
                    markiert << h;
            ASSERT_EQ(markiert.size(), 1) << "group " << g << ", field 4 '" << feld4 << "', code " << code.toStdString();
            // The marked group may differ from g but must share its substanzICD entry.
            EXPECT_EQ(substanzICD[markiert.first()], substanzICD[g]) << "group " << g << ", code " << code.toStdString();
        }
    }
}

// Records written by the forms, exported to KDS lines and imported again, give back every
// item: the maps agree with the registry and the export's code lists.
TEST_F(Itemmaps, BetreuungUeberKDSZeilenZurueck)
{
    QRandomGenerator zufall(4711);
    // Picks a random option text from index ab onward; for the Kinder list ab is 1, so its first
    // entry is never chosen.
    const auto eintrag = [&](Liste l, qsizetype ab = 0) {
        const QList<Option> &e = optionsliste(l).eintraege;
        return e[ab + zufall.bounded(int(e.size() - ab))].text;
    };
    for (int runde = 0; runde < 40; ++runde) {
        QStringList betr;
        // hdOhne (0 to 5) and ivKonsum (0 to 3) choose the single "Wahr" field in each yes/no
        // block.
        const int hdOhne = zufall.bounded(6), ivKonsum = zufall.bounded(4);
        for (const BetrFeld &f : betrFelder()) {
            QString w;
            switch (f.art) {
            // Field 1 is the client id "7"; the other id field gets "12".
            case Feldart::Id: w = f.nr == 1 ? u("7") : u("12"); break;
            case Feldart::Datum: w = u("03.02.2007"); break;
            // Rounds alternate between an open and a closed end.
            case Feldart::DatumOderOffen: w = runde % 2 ? u("offen") : u("31.12.2007"); break;
            case Feldart::Anzahl: w = eintrag(f.liste, f.liste == Liste::Kinder ? 1 : 0); break;
            case Feldart::Haupteinkommen: w = QString::number(zufall.bounded(13)); break;
            case Feldart::WahrFalsch: {
                // Fields up to 155 get index nr - 150 and later ones nr - 160. With hdOhne = 2,
                // for example, field 152 becomes "Wahr" and the rest of its block "Falsch".
                const int index = f.nr <= 155 ? f.nr - 150 : f.nr - 160;
                w = index == (f.nr <= 155 ? hdOhne : ivKonsum) ? u("Wahr") : u("Falsch");
                break;
            }
            case Feldart::Memo: break;
            default: w = eintrag(f.liste);
            }
            betr << w;
        }
        Exportmeldungen meldungen;
        const QString kern = exportdaten::kernZeile(u("7"));
        const QString diag = exportdaten::diagZeile(exportdaten::diagFelder(u("7"), u("12")));
        // Both KDS lines come from the same episode line; any message in meldungen fails the
        // round.
        const QString kdsKern = erstelleKernZeile(kern, betr.join(TRENNER), QString(), meldungen);
        const QString kdsDiag = erstelleDiagZeile(diag, betr.join(TRENNER), QString(), meldungen);
        ASSERT_TRUE(meldungen.zeilen().isEmpty()) << meldungen.zeilen().join(u'\n').toStdString();
        const QString zurueck = erstelleBetrDS(kdsKern, kdsDiag);
        // Fields 1 to 191 are compared; betr is 0-based, hence nr - 1.
        for (int nr = 1; nr < 192; ++nr)
            EXPECT_EQ(getFeld(zurueck, nr), betr[nr - 1]) << "field " << nr << " " << betrFeld(nr).name;
    }
}

TEST_F(Itemmaps, DiagnoseUeberKDSZeilenZurueck)
{
    QStringList diag = exportdaten::diagFelder(u("7"), u("12"));
    // Fills fields 1 to 8 of group g; value() gives an empty text past the end of werte.
    const auto setze = [&](int g, QStringList werte) {
        for (int k = 1; k <= 8; ++k)
            diag[gruppenfeld(g, k) - 1] = werte.value(k - 1);
    };
    // The main diagnosis keeps its age at first use; the other groups have none in the lines.
    setze(1, {u("Injektion"), u("5"), u("3"), u("20"), u("18"), u("ja"), u("17"), u("1")});
    setze(2, {u("Rauchen/Inhalieren/Schnüffeln"), u("30"), u("1"), u("10"), u("20"), u("nein"), QString(), u("0")});
    setze(21, {QString(), u("4"), u("2"), u("ja"), u("30"), QString(), QString(), u("0")});
    setze(29, {QString(), QString(), QString(), u("2"), u("15"), QString(), QString(), u("0")});
    // Indexes 234, 238 and 242 are record fields 235, 239 and 243, covered by the loop further
    // down.
    diag[234] = u("10.2");
    diag[238] = u("40.1");
    diag[242] = u("X12");
    const QString betr = exportdaten::zeile(exportdaten::betrFelder(u("7"), u("12"), u("03.02.2007"), u("offen")));
    Exportmeldungen meldungen;
    const QString kdsKern = erstelleKernZeile(exportdaten::kernZeile(u("7")), betr, QString(), meldungen);
    const QString kdsDiag = erstelleDiagZeile(exportdaten::diagZeile(diag), betr, QString(), meldungen);
    ASSERT_TRUE(meldungen.zeilen().isEmpty());
    const QString zurueck = erstelleDiagDS(kdsKern, kdsDiag);
    // A rebuilt record has DIAG_FELDER separators.
    EXPECT_EQ(zurueck.count(TRENNER), DIAG_FELDER);
    for (int g : {1, 2, 21, 29})
        for (int k = 1; k <= 8; ++k)
            EXPECT_EQ(getFeld(zurueck, gruppenfeld(g, k)), diag[gruppenfeld(g, k) - 1]) << "group " << g << " field " << k;
    // Only group 1 has field 8 set, so every other group must come back "0".
    for (int g = 2; g <= ANZ_DIAGGRUPPEN; ++g)
        EXPECT_EQ(getFeld(zurueck, gruppenfeld(g, 8)), u("0")) << "group " << g;
    for (int nr = 1; nr <= 2; ++nr)
        EXPECT_EQ(getFeld(zurueck, nr), diag[nr - 1]);
    for (int nr = 235; nr <= 246; ++nr)
        EXPECT_EQ(getFeld(zurueck, nr), diag[nr - 1]) << "field " << nr;
    // Field 247 is expected to come back empty.
    EXPECT_EQ(getFeld(zurueck, 247), QString());
}
