/*
 * Tests Zeitraumpruefung, which is built from a client's other periods and the id of the edited
 * one. pruefeVon tells whether a begin day is free, and pruefeEnde whether the whole period from
 * that begin is free. schlageVonVor proposes a begin. Periods include both end days, an end of
 * nullopt runs on for ever, and the row with the own id is ignored. Hand-made tables come first,
 * then a random comparison with a day-by-day count, then leseZeitraeume, which reads one client's
 * periods from the episode file.
 */
#include <QFile>
#include <QRegularExpression>
#include <random>

#include "Testumgebung.h"
#include "core/moMain.h"
#include "episodes/Zeitraumpruefung.h"

namespace {
// value() throws on an empty optional, so every date text handed in here must parse.
QDate datum(const char *text) { return leseGespeichertesDatum(QString::fromLatin1(text)).value(); }

std::optional<QDate> ende(const char *text)
{
    // A text equal to ENDE_OFFEN becomes an open end; any other text must be a valid date.
    if (QString::fromLatin1(text) == ENDE_OFFEN)
        return std::nullopt;
    return datum(text);
}

// "id:von-bis", the end a date or "offen".
QList<Zeitraum> zeitraeume(std::initializer_list<const char *> zeilen)
{
    QList<Zeitraum> liste;
    for (const char *zeile : zeilen) {
        // Dates use dots, so splitting on ':' or '-' gives three parts; for example,
        // "1:01.03.2007-31.03.2007" gives id 1, begin 01.03.2007 and end 31.03.2007.
        const QStringList teile = QString::fromLatin1(zeile).split(QRegularExpression("[:-]"));
        liste.append({teile[0].toInt(), datum(teile[1].toLatin1()), ende(teile[2].toLatin1())});
    }
    return liste;
}
} // namespace

TEST(Zeitraumpruefung, Faelle)
{
    struct Fall {
        const char *name;
        std::initializer_list<const char *> andere;
        std::optional<qint32> eigene;
        const char *von, *bis;
        bool vonGilt, endeGilt; // endeGilt only matters when the begin holds
    };
    // Both ends count as taken days. "endet am ersten Tag" ends on 01.03.2007, the other period's
    // first day, and is refused. "Tag davor, offen" has a free begin, but its open end runs into
    // March.
    const Fall faelle[] = {
        {"ohne andere", {}, {}, "15.07.2008", "offen", true, true},
        {"ohne andere, Ende gleich Beginn", {}, {}, "15.07.2008", "15.07.2008", true, true},
        {"ohne andere, Ende vor Beginn", {}, {}, "15.07.2008", "14.07.2008", true, false},
        {"am ersten Tag", {"1:01.03.2007-31.03.2007"}, {}, "01.03.2007", "offen", false, false},
        {"mitten drin", {"1:01.03.2007-31.03.2007"}, {}, "15.03.2007", "offen", false, false},
        {"am letzten Tag", {"1:01.03.2007-31.03.2007"}, {}, "31.03.2007", "offen", false, false},
        {"Tag davor, offen", {"1:01.03.2007-31.03.2007"}, {}, "28.02.2007", "offen", true, false},
        {"Tag danach, offen", {"1:01.03.2007-31.03.2007"}, {}, "01.04.2007", "offen", true, true},
        {"endet am Tag davor", {"1:01.03.2007-31.03.2007"}, {}, "15.02.2007", "28.02.2007", true, true},
        {"endet am ersten Tag", {"1:01.03.2007-31.03.2007"}, {}, "15.02.2007", "01.03.2007", true, false},
        {"umschliesst", {"1:01.03.2007-31.03.2007"}, {}, "15.02.2007", "15.04.2007", true, false},
        {"in offenem", {"1:01.03.2007-offen"}, {}, "01.03.2007", "offen", false, false},
        {"lange nach offenem", {"1:01.03.2007-offen"}, {}, "01.01.2010", "offen", false, false},
        {"vor offenem, endet davor", {"1:01.03.2007-offen"}, {}, "15.02.2007", "20.02.2007", true, true},
        {"vor offenem, selbst offen", {"1:01.03.2007-offen"}, {}, "15.02.2007", "offen", true, false},
        {"eigener unverändert", {"5:01.03.2007-31.03.2007", "6:01.05.2007-31.05.2007"}, 5, "01.03.2007", "31.03.2007", true, true},
        {"eigenes Ende in späteren", {"5:01.03.2007-31.03.2007", "6:01.05.2007-31.05.2007"}, 5, "01.03.2007", "01.05.2007", true, false},
        {"eigener offen vor späterem", {"5:01.03.2007-31.03.2007", "6:01.05.2007-31.05.2007"}, 5, "01.03.2007", "offen", true, false},
        // Another period with the same begin still counts: the own row is the one with the id.
        {"gleicher Beginn, andere ID", {"5:01.03.2007-31.03.2007", "7:01.03.2007-02.03.2007"}, 5, "01.03.2007", "31.03.2007", false, false},
        {"gleicher Beginn, späterer Beginn", {"5:01.03.2007-31.03.2007", "7:01.03.2007-02.03.2007"}, 5, "03.03.2007", "31.03.2007", true, true},
        {"neuer Zeitraum ohne eigene Zeile", {"5:01.03.2007-31.03.2007"}, {}, "01.03.2007", "31.03.2007", false, false},
    };
    for (const Fall &f : faelle) {
        // Each case builds a new checker, so the own id only leaves out the row with that id in
        // this case's list.
        const Zeitraumpruefung p(zeitraeume(f.andere), f.eigene);
        EXPECT_EQ(p.pruefeVon(datum(f.von)), f.vonGilt) << f.name;
        // pruefeEnde is only asked when the begin holds, as the field comment requires.
        if (f.vonGilt)
            EXPECT_EQ(p.pruefeEnde(datum(f.von), ende(f.bis)), f.endeGilt) << f.name;
    }
}

TEST(Zeitraumpruefung, Vorschlag)
{
    struct Fall {
        const char *name;
        std::initializer_list<const char *> andere;
        const char *heute, *erwartet;
    };
    // The proposal steps back from today past taken days. In "zwei Schritte", 15.07 lies in the
    // open period, 31.05 in the next one, and 30.04.2008 is free. With a one-day gap, 31.05 is
    // free.
    const Fall faelle[] = {
        {"frei", {}, "15.07.2008", "15.07.2008"},
        {"frei nach Ende", {"1:01.05.2008-14.07.2008"}, "15.07.2008", "15.07.2008"},
        {"zwei Schritte", {"1:01.06.2008-offen", "2:01.05.2008-31.05.2008"}, "15.07.2008", "30.04.2008"},
        {"Lücke von einem Tag", {"1:01.06.2008-offen", "2:01.05.2008-30.05.2008"}, "15.07.2008", "31.05.2008"},
        {"heute als letzter Tag", {"1:01.07.2008-15.07.2008"}, "15.07.2008", "30.06.2008"},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(Zeitraumpruefung(zeitraeume(f.andere), {}).schlageVonVor(datum(f.heute)), datum(f.erwartet))
            << f.name;
}

// Against a day-by-day look at random periods: a period is accepted exactly when it shares
// no day with another one (an open period reaching on for ever), and the proposal is the
// latest free day at or before today.
TEST(Zeitraumpruefung, StimmtMitTagFuerTagUeberein)
{
    // A fixed seed makes all 20000 runs the same on each start, so a failing run number can be
    // replayed.
    std::mt19937 zufall(20240615);
    const QDate start(2007, 1, 1);
    const int tage = 40;
    const QDate jenseits = start.addDays(tage + 1); // stands for "for ever"
    auto tag = [&](int a, int b) { return start.addDays(std::uniform_int_distribution<int>(a, b)(zufall)); };
    auto liegtIn = [&](const QDate &d, const QDate &von, const std::optional<QDate> &bis) {
        return von <= d && d <= bis.value_or(jenseits);
    };

    for (int lauf = 0; lauf < 20000; ++lauf) {
        QList<Zeitraum> liste;
        const int anzahl = std::uniform_int_distribution<int>(0, 4)(zufall);
        for (int i = 1; i <= anzahl; ++i) {
            const QDate von = tag(0, tage - 1);
            std::optional<QDate> bis;
            // One period in four, on average, stays open.
            if (std::uniform_int_distribution<int>(0, 3)(zufall) > 0)
                bis = std::min(von.addDays(std::uniform_int_distribution<int>(0, 10)(zufall)), start.addDays(tage));
            liste.append({i, von, bis});
        }
        // Sorted by begin, with equal begins kept in their order, the same order leseZeitraeume
        // gives in the last test.
        std::stable_sort(liste.begin(), liste.end(), [](const Zeitraum &a, const Zeitraum &b) { return a.von < b.von; });
        std::optional<qint32> eigene;
        // Half the time one of the existing ids becomes the own one, which must then be skipped.
        if (anzahl > 0 && std::uniform_int_distribution<int>(0, 1)(zufall))
            eigene = std::uniform_int_distribution<int>(1, anzahl)(zufall);
        const Zeitraumpruefung p(liste, eigene);

        // The candidate may begin on day 40 and may end before it begins.
        const QDate von = tag(0, tage);
        std::optional<QDate> bis;
        if (std::uniform_int_distribution<int>(0, 3)(zufall) > 0)
            bis = tag(0, tage);
        // An end before the begin is refused outright. Otherwise each day up to and including "for
        // ever" is checked against each row except the own one.
        bool frei = !bis || *bis >= von;
        for (QDate d = start; frei && d <= jenseits; d = d.addDays(1))
            for (const Zeitraum &z : liste)
                if (z.betrID != eigene && liegtIn(d, von, bis) && liegtIn(d, z.von, z.bis))
                    frei = false;
        // The full acceptance is the begin check and the end check together, and it must equal the
        // brute-force result.
        ASSERT_EQ(p.pruefeVon(von) && p.pruefeEnde(von, bis), frei) << "Lauf " << lauf;

        const QDate heute = tag(0, tage);
        auto belegt = [&](const QDate &d) {
            return std::any_of(liste.begin(), liste.end(), [&](const Zeitraum &z) {
                return z.betrID != eigene && liegtIn(d, z.von, z.bis);
            });
        };
        // Every period starts on or after start, so stepping back always reaches a free day and
        // the loop ends.
        QDate erwartet = heute;
        while (belegt(erwartet))
            erwartet = erwartet.addDays(-1);
        ASSERT_EQ(p.schlageVonVor(heute), erwartet) << "Lauf " << lauf;
    }
}

class Zeitraeumelesen : public Testumgebung {};

// Reads fields client id, episode id, begin and end. "07" counts as client 7, and "OFFEN" counts
// as open. A line whose begin or end is not a real day, or that is too short, is dropped. A line
// whose episode id is not a number is kept without an id.
TEST_F(Zeitraeumelesen, NurLesbareZeitraeumeDesKlientenNachBeginn)
{
    legeDatenAn({}, {
        ds({"7", "1", "01.05.2008", "31.05.2008", "x"}),
        ds({"8", "2", "01.01.2008", "offen", "x"}),         // another client
        ds({"07", "3", "1.3.2008", "offen", "x"}),          // the same client, written otherwise
        ds({"7", "4", "unbekannt", "31.12.2008", "x"}),     // not a date: left out
        ds({"7", "5", "01.02.2008", "31.02.2008", "x"}),    // no such day: left out
        ds({"sieben", "6", "01.01.2008", "02.01.2008"}),
        ds({"7", "x", "01.05.2008", "02.05.2008"}),          // same begin, after the first
        "7",                                                  // too short
        ds({"7", "9", "01.01.2009", "OFFEN", "x"}),         // open in another letter case
    });
    QList<Zeitraum> liste;
    ASSERT_EQ(leseZeitraeume(pfadBetrDat, 7, liste), Dateiergebnis::Ok);
    // Four lines remain for client 7, ordered by begin: 3 (01.03.2008), then 1 and the line "x"
    // (both 01.05.2008, in file order), then 9 (2009).
    ASSERT_EQ(liste.size(), 4);
    EXPECT_EQ(liste[3].betrID, 9);
    EXPECT_FALSE(liste[3].bis.has_value());
    EXPECT_EQ(liste[0].betrID, 3);
    EXPECT_EQ(liste[0].von, QDate(2008, 3, 1));
    EXPECT_FALSE(liste[0].bis.has_value());
    EXPECT_EQ(liste[1].betrID, 1);
    EXPECT_EQ(liste[1].bis, QDate(2008, 5, 31));
    EXPECT_FALSE(liste[2].betrID.has_value());

    QFile::remove(pfadBetrDat);
    // Without the file the result is NichtLesbar.
    EXPECT_EQ(leseZeitraeume(pfadBetrDat, 7, liste), Dateiergebnis::NichtLesbar);
}
