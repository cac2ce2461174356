/*
 * Turns the two export files from step 1 into the two old-layout comma files, driven by two
 * instruction files of 28-value records. Both instruction files are read first, then kernExp is
 * indexed by leading client number. One read of betrExp then feeds two Durchlauf objects, one per
 * instruction file, each writing one line per episode. Most columns follow their instruction: a
 * copy, an option mapping or a derived value. A few columns have fixed rules. A value holding a
 * comma, a client number that is no number or a line with too many fields stops the step; mapping
 * misses become messages.
 */
#include "Schritt2.h"

#include <QDir>
#include <QHash>
#include <cmath>

#include "Importdateien.h"
#include "Zeilenausgabe.h"
#include "core/Meldung.h"
#include "core/Rohfeld.h"
#include "core/Win1252.h"
#include "core/moFelder.h"
#include "core/moMain.h"

QStringList zerlegeAnweisungszeile(const QString &zeile)
{
    QStringList werte;
    qsizetype i = 0;
    const qsizetype n = zeile.size();
    const auto istLeer = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    // Values are comma-separated. A quoted value is taken without its quotes and without escapes;
    // an unquoted value is trimmed. For example, ` 3, "a, b" x ,wert` gives "3", "a, b" and
    // "wert", and "a," gives "a" and "".
    for (;;) {
        while (i < n && istLeer(zeile[i]))
            ++i;
        QString wert;
        if (i < n && zeile[i] == QLatin1Char('"')) {
            const qsizetype ende = zeile.indexOf(QLatin1Char('"'), i + 1);
            wert = zeile.mid(i + 1, ende < 0 ? -1 : ende - i - 1);
            i = ende < 0 ? n : ende + 1;
            // Anything between the closing quote and the next comma is dropped.
            const qsizetype komma = zeile.indexOf(QLatin1Char(','), i);
            i = komma < 0 ? n : komma;
        } else {
            const qsizetype komma = zeile.indexOf(QLatin1Char(','), i);
            const qsizetype ende = komma < 0 ? n : komma;
            wert = zeile.mid(i, ende - i).trimmed();
            i = ende;
        }
        werte.append(wert);
        if (i >= n)
            return werte;
        ++i; // the comma
    }
}

// Values are pooled across lines regardless of line breaks. Reading stops once anzahl × 28 values
// are in, and any values past them are ignored.
bool leseAnweisungen(const QString &pfad, int anzahl, QList<Anweisungssatz> &saetze, QString &fehler)
{
    constexpr int WERTE_JE_SATZ = 28;
    QStringList werte;
    const Dateiergebnis e = leseZeilen(pfad, [&](const QString &zeile) {
        if (!zeile.trimmed().isEmpty())
            werte += zerlegeAnweisungszeile(zeile);
        return werte.size() < anzahl * WERTE_JE_SATZ;
    });
    if (e != Dateiergebnis::Ok) {
        fehler = importDateiFehlerText(e, pfad);
        return false;
    }
    const QString name = QDir::toNativeSeparators(pfad);
    if (werte.size() < anzahl * WERTE_JE_SATZ) {
        fehler = QStringLiteral("Die Anweisungsdatei ") + name + QStringLiteral(" enthält nur ")
                 + QString::number(werte.size() / WERTE_JE_SATZ) + QStringLiteral(" vollständige von ")
                 + QString::number(anzahl) + QStringLiteral(" Anweisungen.");
        return false;
    }
    saetze.clear();
    for (int s = 0; s < anzahl; ++s) {
        const QStringList satz = werte.mid(s * WERTE_JE_SATZ, WERTE_JE_SATZ);
        Anweisungssatz a;
        bool ok = true;
        // An empty field number is 0, which leaves the column empty.
        a.argNr = satz[0].isEmpty() ? 0 : satz[0].toInt(&ok);
        if (!ok || a.argNr < 0 || a.argNr > MAX_EXPORTFELDER) {
            fehler = QStringLiteral("Die Anweisung ") + QString::number(s + 1) + QStringLiteral(" der Datei ")
                     + name + QStringLiteral(" nennt kein Feld von 0 bis ") + QString::number(MAX_EXPORTFELDER)
                     + QStringLiteral(": \"") + satz[0] + QStringLiteral("\".");
            return false;
        }
        a.typ = satz[1];
        // Value 2 is the type keyword, then 13 from/to pairs fill values 3 to 28.
        for (int p = 0; p < 13; ++p) {
            a.optionVon[p] = satz[2 + 2 * p];
            a.optionNach[p] = satz[3 + 2 * p];
        }
        saetze.append(a);
    }
    return true;
}

bool istDatumFrueherGleich(QByteArrayView datum1, QByteArrayView datum2)
{
    // Year as written: a year below 100 is 1966 to 2065 here, unlike the reading of a date.
    const auto zerlege = [](QByteArrayView d) -> std::optional<std::array<int, 3>> {
        int jahr = 0;
        // Accepts only dates that leseDeutschesDatum reads and that contain no '/' or ','. Either
        // date failing gives false.
        const auto datum = leseDeutschesDatum(d, &jahr);
        if (!datum || d.contains('/') || d.contains(','))
            return std::nullopt;
        // For example, "01.07.80" becomes 1980-07-01; against "15.03.2001" the comparison is true.
        // Year, month and day are compared in that order as an array.
        if (jahr < 100)
            jahr += jahr >= 66 ? 1900 : 2000;
        return std::array<int, 3>{jahr, datum->month(), datum->day()};
    };
    const auto a = zerlege(datum1), b = zerlege(datum2);
    return a && b && *a <= *b;
}

namespace {
// What step 2 takes of a client's kernExp.txt line.
struct Klientendaten {
    // Fields 7, 8 and 9 of the kernExp line.
    QByteArray jahr, geschlecht, nation;
};

enum class Typ { Wert, Option, Betend, Icdpsy, LebSit, LebSitLeer, Erstkos, Icd0000, BetDau, Unbekannt };

// An instruction with its texts as the bytes they are compared with and written as.
struct RohAnweisung {
    int argNr = 0;
    Typ typ = Typ::Unbekannt;
    std::array<QByteArray, 13> von, nach;
};

RohAnweisung alsRoh(const Anweisungssatz &a)
{
    static const QHash<QString, Typ> typen{
        {QStringLiteral("wert"), Typ::Wert},       {QStringLiteral("option"), Typ::Option},
        {QStringLiteral("betend"), Typ::Betend},   {QStringLiteral("icdpsy"), Typ::Icdpsy},
        {QStringLiteral("lebSit"), Typ::LebSit},   {QStringLiteral("lebSitLEER"), Typ::LebSitLeer},
        {QStringLiteral("erstkos"), Typ::Erstkos}, {QStringLiteral("icd0000"), Typ::Icd0000},
        {QStringLiteral("betDau"), Typ::BetDau},
    };
    RohAnweisung r;
    r.argNr = a.argNr;
    // Type keywords are case-sensitive; an unlisted keyword makes the column
    // "ANWEISUNGSDATENFEHLER!".
    r.typ = typen.value(a.typ, Typ::Unbekannt);
    for (int p = 0; p < 13; ++p) {
        // Read from a Windows-1252 file, every text has its bytes.
        r.von[p] = kodiert(a.optionVon[p]);
        r.nach[p] = kodiert(a.optionNach[p]);
    }
    return r;
}

bool istLeerOderBlank(QByteArrayView s) { return s.isEmpty() || s == " "; }

// The columns of one export line for one instruction file.
class Durchlauf {
public:
    Durchlauf(const QList<Anweisungssatz> &saetze, const QList<Anweisungssatz> &kernSaetze, bool diagnose)
        : m_diagnose(diagnose), m_beginnFeld(kernSaetze[3].argNr), m_endeFeld(kernSaetze[4].argNr)
    {
        for (const Anweisungssatz &a : saetze)
            m_saetze.append(alsRoh(a));
    }

    // Builds in aus the old-layout line of the export line zeile, split into felder (index 0
    // = field 1). hinweise receives the notices.
    void zeile(QByteArrayView exportZeile, const Rohfelder &felder, const Klientendaten *klient,
               QStringList &hinweise, Zeilenpuffer &aus)
    {
        // m_zaehler counts episode lines from 1 for the notices. The comma check and the views are
        // reset or replaced for each line.
        ++m_zaehler;
        m_kommaWert.reset();
        m_exportZeile = exportZeile;
        m_felder = &felder;
        m_hinweise = &hinweise;
        aus.leere();
        // Column 1 is always "2". The rest are columns 2 to the instruction count, each ending in
        // a comma, so the line ends with one. lebSit writes twelve comma-ended columns at once,
        // and lebSitLeer writes none.
        aus += "2,";
        for (int spalte = 2; spalte <= m_saetze.size(); ++spalte) {
            if (m_diagnose ? festeDiagSpalte(spalte, aus) : festeKernSpalte(spalte, klient, aus))
                aus += ',';
            else
                nachAnweisung(spalte, aus);
        }
    }

    // The first value of the last line that holds a comma: written into the line, it would
    // shift every later column.
    const std::optional<QString> &kommaWert() const { return m_kommaWert; }

private:
    QByteArrayView geprueft(QByteArrayView wert)
    {
        // Keeps only the first value with a comma of the line and passes every value through. The
        // caller checks the kept value after the line and stops the step.
        if (!m_kommaWert && wert.contains(','))
            m_kommaWert = win1252::dekodiere(wert);
        return wert;
    }
    QByteArrayView feld(int nr) const { return feldNr(*m_felder, nr); }

    // Appends the value of a column with a fixed rule; false for the other columns.
    bool festeKernSpalte(int spalte, const Klientendaten *k, Zeilenpuffer &aus)
    {
        // Windows-1252 bytes, because the fields are compared undecoded.
        static const QByteArray maennlich = kodiert(QStringLiteral("Männlich"));
        static const QByteArray eu = kodiert(QStringLiteral("Bürger eines EU-Landes"));
        switch (spalte) {
        case 6: {
            const QByteArrayView g = k ? QByteArrayView(k->geschlecht) : QByteArrayView();
            // Column 6: exact gender text gives 1 or 2, anything else, or no client, gives 0.
            aus += g == maennlich ? '1' : g == "Weiblich" ? '2' : '0';
            return true;
        }
        case 7: {
            const QByteArrayView jahr = k ? QByteArrayView(k->jahr) : QByteArrayView();
            // Column 7 copies field 152 only when 1 July of the birth year is on or before the
            // begin in field 3. For example, year "1980" with begin "15.03.2001" copies it; an
            // unknown, blank or missing year leaves the column empty.
            if (!istLeerOderBlank(jahr) && !istUnbekannt(jahr)
                && istDatumFrueherGleich(QByteArray("01.07.").append(jahr), feld(3)))
                aus += geprueft(feld(152));
            return true;
        }
        case 9: {
            const QByteArrayView n = k ? QByteArrayView(k->nation) : QByteArrayView();
            aus += n == "Deutsche(r)" ? '1' : n == eu ? '2' : n == "Sonstige" ? '3' : '0';
            return true;
        }
        }
        return false;
    }

    bool festeDiagSpalte(int spalte, Zeilenpuffer &aus) const
    {
        if (spalte >= 5 && spalte <= 14) {
            // Columns 5 to 14 read fields 51, 55, …, 87; column 7, for example, reads field 59.
            // Blank gives 0, "10" gives 1, and anything else gives 2.
            const QByteArrayView f = feld(51 + 4 * (spalte - 5));
            aus += istLeerOderBlank(f) ? '0' : f == "10" ? '1' : '2';
            return true;
        }
        if (spalte == 15 || spalte == 17) {
            aus += istLeerOderBlank(feld(spalte == 15 ? 91 : 123)) ? '0' : '2';
            return true;
        }
        if (spalte == 16) {
            char wert = '0';
            // Column 16 becomes 2 when any of fields 95, 99, …, 119 is not blank.
            for (int f = 95; f <= 119; f += 4)
                if (!istLeerOderBlank(feld(f)))
                    wert = '2';
            aus += wert;
            return true;
        }
        return false;
    }

    void nachAnweisung(int spalte, Zeilenpuffer &aus)
    {
        const RohAnweisung &a = m_saetze[spalte - 1];
        const auto schreibe = [&](QByteArrayView wert) {
            aus += wert;
            aus += ',';
        };
        if (a.argNr == 0)
            return schreibe({});
        const QByteArrayView wert = feld(a.argNr);
        switch (a.typ) {
        case Typ::Wert: return schreibe(geprueft(wert));
        case Typ::Option: {
            // A single blank counts as empty before matching. The first of the 13 pairs whose
            // from-text matches decides the output.
            const QByteArrayView w = wert == " " ? QByteArrayView() : wert;
            for (int p = 0; p < 13; ++p)
                if (gleich(a.von[p], w))
                    return schreibe(a.nach[p]);
            // A miss adds a notice, with "\r" between its lines, naming the line count, the column
            // and the field. The column is left empty and the step goes on.
            m_hinweise->append(QStringLiteral("Fehler in Optionsparsing ! \r") + win1252::dekodiere(m_exportZeile)
                               + QStringLiteral("\r\rakt.parseSatz: ") + QString::number(m_zaehler)
                               + QStringLiteral("\rZelk-Arg#: ") + QString::number(spalte)
                               + QStringLiteral("\rVarnel-Arg#: ") + QString::number(a.argNr)
                               + QStringLiteral("\rVarnel: '") + win1252::dekodiere(w)
                               + QStringLiteral("' nicht gefunden"));
            return schreibe({});
        }
        // "OFFEN" gives an empty column, and only other values go through the comma check.
        case Typ::Betend: return schreibe(wert == "OFFEN" ? QByteArrayView() : geprueft(wert));
        case Typ::Icdpsy:
            if (wert == ".")
                return schreibe({});
            // The value is checked before any prefix. Diagnosis columns 204 to 207 get "F" and 208
            // to 211 get "G" in front.
            geprueft(wert);
            if (m_diagnose && spalte >= 204 && spalte <= 207)
                aus += 'F';
            else if (m_diagnose && spalte >= 208 && spalte <= 211)
                aus += 'G';
            return schreibe(wert);
        case Typ::LebSit: return lebSit(wert, aus);
        case Typ::LebSitLeer: return;
        case Typ::Erstkos: {
            static constexpr std::array<std::pair<int, const char *>, 6> reihe{
                {{9, "1"}, {13, "46"}, {10, "47"}, {12, "48"}, {14, "45"}, {11, "2"}}};
            // Fields 9, 13, 10, 12, 14 and 11 are tested in that order. The first holding exactly
            // "1" decides the code, and none gives "0".
            for (const auto &[f, code] : reihe)
                if (feld(f) == "1")
                    return schreibe(code);
            return schreibe("0");
        }
        case Typ::Icd0000:
            icd0000(wert, aus);
            // icd0000 may write nothing, but the column still gets its comma here.
            aus += ',';
            return;
        case Typ::BetDau: {
            const QByteArrayView ende = feld(m_endeFeld);
            const auto b = leseDeutschesDatum(feld(m_beginnFeld)), e = leseDeutschesDatum(ende);
            if (ende != "OFFEN" && b && e)
                return schreibe(QByteArray::number(b->daysTo(*e) + 1));
            return schreibe({});
        }
        case Typ::Unbekannt: return schreibe("ANWEISUNGSDATENFEHLER!");
        }
    }

    void lebSit(QByteArrayView wert, Zeilenpuffer &aus)
    {
        std::array<char, 6> flag;
        // A given situation sets all six flags to '1' and a blank one sets them to '0'. The
        // matching flags then become '2'. A non-blank text that is not listed keeps all '1' and
        // adds a notice.
        flag.fill(istLeerOderBlank(wert) ? '0' : '1');
        if (wert == "alleinlebend")
            flag[0] = '2';
        else if (wert == "mit PartnerIn")
            flag[1] = '2';
        else if (wert == "mit Kindern")
            flag[2] = '2';
        else if (wert == "mit PartnerIn und Kind(ern)")
            flag[1] = flag[2] = '2';
        else if (wert == "mit Elternteil")
            flag[3] = '2';
        else if (wert == "mit Freunden / Bekannten")
            flag[4] = '2';
        else if (wert == "mit sonstigen Personen")
            flag[5] = '2';
        else if (!istLeerOderBlank(wert))
            m_hinweise->append(QStringLiteral("ParseFehler: lebSit"));
        // Each flag is followed by an empty column.
        for (char f : flag) {
            aus += f;
            aus += ",,";
        }
    }

    void icd0000(QByteArrayView wert, Zeilenpuffer &aus)
    {
        // The leading number is rounded to the nearest integer, so "3.0" counts as 3.
        const int n = int(std::nearbyint(leseZahlAmAnfang(wert)));
        if (n == 0) {
            aus += '0';
        } else if (n >= 1 && n <= 10) {
            // Reads the same fields as diagnosis columns 5 to 14: n = 1 reads field 51 and n = 10
            // reads field 87. For example, n = 3 with field 59 "1…" writes 121, and with field 59
            // empty it writes 12. Any other start writes nothing.
            const QByteArrayView s = feld(4 * n + 47);
            if (s.isEmpty())
                aus += QByteArray::number(n + 9);
            else if (s.startsWith('1'))
                aus += QByteArray::number((n + 9) * 10 + 1);
            else if (s.startsWith('2'))
                aus += QByteArray::number((n + 9) * 10 + 2);
        } else if (n == 11) {
            // Writes "50", followed by field 91 when that field is not blank.
            const QByteArrayView f = feld(91);
            aus += "50";
            if (!istLeerzeile(f))
                aus += geprueft(f);
        } else if (n >= 12 && n <= 19) {
            static constexpr std::array<const char *, 8> weitere{"550", "551", "552", "554",
                                                                 "555", "556", "558", "630"};
            // 12 to 19 index the table: 12 gives "550" and 19 gives "630".
            aus += weitere[n - 12];
        } else {
            // Any other number writes nothing and adds a notice.
            m_hinweise->append(QStringLiteral("ParseFehler: icd0000"));
        }
    }

    QList<RohAnweisung> m_saetze;
    bool m_diagnose;
    int m_beginnFeld, m_endeFeld;
    qint64 m_zaehler = 0;
    // These three point at the caller's line, fields and notice list, and are valid only during
    // the zeile() call that set them.
    QByteArrayView m_exportZeile;
    const Rohfelder *m_felder = nullptr;
    QStringList *m_hinweise = nullptr;
    std::optional<QString> m_kommaWert;
};

QString konvertiere(const QString &pfadKernExp, const QString &pfadBetrExp, const QString &pfadAKDSKern,
                    const QString &pfadAKDSDiagnose, const QString &pfadKernAnweisung,
                    const QString &pfadDiagAnweisung, const Zeilenherkunft *herkunft)
{
    QString fehler;
    QList<Anweisungssatz> kernSaetze, diagSaetze;
    // Both instruction files are read before anything is opened, so a bad one leaves no output
    // files.
    if (!leseAnweisungen(pfadKernAnweisung, ANZAHL_KERN_ANWEISUNGEN, kernSaetze, fehler)
        || !leseAnweisungen(pfadDiagAnweisung, ANZAHL_DIAG_ANWEISUNGEN, diagSaetze, fehler))
        return fehler;

    // The first kernExp.txt line of each leading number, as a scan from the start finds it.
    QHash<double, Klientendaten> klienten;
    // Keyed by the line's leading number as a double. Episode ids are converted to double to
    // match, and a later line with the same number is ignored.
    Dateiergebnis e = leseZeilenRoh(pfadKernExp, [&](QByteArrayView zeile) {
        const double id = leseZahlAmAnfang(zeile);
        if (!klienten.contains(id)) {
            const auto f = [&](int nr) { return rohFeld(zeile, nr).value_or(QByteArrayView()).toByteArray(); };
            klienten.insert(id, {f(7), f(8), f(9)});
        }
        return true;
    });
    if (e != Dateiergebnis::Ok)
        return importDateiFehlerText(e, pfadKernExp);

    Zeilenausgabe kern(pfadAKDSKern), diag(pfadAKDSDiagnose);
    for (Zeilenausgabe *s : {&kern, &diag})
        if (s->fehler() != Dateiergebnis::Ok)
            return importDateiFehlerText(s->fehler(), s->pfad());
    // The diagnosis pass maps the same lines with its own instructions but takes begin and end
    // from the kern ones.
    Durchlauf kernLauf(kernSaetze, kernSaetze, false), diagLauf(diagSaetze, kernSaetze, true);
    // One read serves both passes; the diagnosis pass's notices follow all of the episode
    // pass's, as two passes would show them.
    QStringList kernHinweise, diagHinweise;
    qint64 nr = 0;
    Rohfelder felder;
    Zeilenpuffer kernZeile, diagZeile;
    e = leseZeilenRoh(pfadBetrExp, [&](QByteArrayView zeile) {
        ++nr;
        zerlegeRoh(zeile, TRENN_BYTE, felder);
        if (felder.size() > MAX_EXPORTFELDER) {
            fehler = zeilenFehler(herkunft, pfadBetrExp, nr, QStringLiteral("Die Zeile hat mehr als ")
                                                       + QString::number(MAX_EXPORTFELDER) + QStringLiteral(" Felder."));
            return false;
        }
        const auto id = leseSchluessel(felder[0]);
        if (!id) {
            fehler = zeilenFehler(herkunft, pfadBetrExp, nr, QStringLiteral("Die Klientennummer \"")
                                                       + win1252::dekodiere(felder[0])
                                                       + QStringLiteral("\" ist keine Zahl."));
            return false;
        }
        // With no client found, columns 6, 7 and 9 come out as 0, empty and 0.
        const auto k = klienten.constFind(double(*id));
        kernLauf.zeile(zeile, felder, k == klienten.cend() ? nullptr : &*k, kernHinweise, kernZeile);
        diagLauf.zeile(zeile, felder, nullptr, diagHinweise, diagZeile);
        kern.schreibeRoh(kernZeile.ansicht());
        diag.schreibeRoh(diagZeile.ansicht());
        // The comma check runs after both lines have been written. The episode pass's value is
        // reported in preference to the diagnosis pass's.
        if (const auto &w = kernLauf.kommaWert() ? kernLauf.kommaWert() : diagLauf.kommaWert()) {
            fehler = zeilenFehler(herkunft, pfadBetrExp, nr, wertFehler(*w, QStringLiteral("enthält ein Komma.")));
            return false;
        }
        // Episode-pass notices are shown line by line. Diagnosis notices wait until every line has
        // been read and are shown only when no error occurred.
        for (const QString &h : std::as_const(kernHinweise))
            zeigeMeldungOhneTitel(h);
        kernHinweise.clear();
        return true;
    });
    if (e != Dateiergebnis::Ok)
        fehler = importDateiFehlerText(e, pfadBetrExp);
    if (!fehler.isEmpty())
        return fehler;
    for (const QString &h : std::as_const(diagHinweise))
        zeigeMeldungOhneTitel(h);
    for (Zeilenausgabe *s : {&kern, &diag})
        if (s->schliesse() != Dateiergebnis::Ok)
            return importDateiFehlerText(s->fehler(), s->pfad());
    return {};
}
} // namespace

QString schreibeAltKDSDateien(const QString &pfadKernExp, const QString &pfadBetrExp,
                              const QString &pfadAKDSKern, const QString &pfadAKDSDiagnose,
                              const QString &pfadKernAnweisung, const QString &pfadDiagAnweisung,
                              const Zeilenherkunft *herkunft)
{
    const QString fehler = konvertiere(pfadKernExp, pfadBetrExp, pfadAKDSKern, pfadAKDSDiagnose,
                                       pfadKernAnweisung, pfadDiagAnweisung, herkunft);
    // On failure, the step name is put in front of the message.
    return fehler.isEmpty() ? fehler : schrittFehlerText(SCHRITT2_NAME, fehler);
}

QString exportZuAltKDS(const QString &pfadKernExp, const QString &pfadBetrExp, const QString &pfadAKDSKern,
                       const QString &pfadAKDSDiagnose, const Zeilenherkunft *herkunft)
{
    // Both instruction files are taken from the program directory.
    const QDir programm(programmVerzeichnis);
    return schreibeAltKDSDateien(pfadKernExp, pfadBetrExp, pfadAKDSKern, pfadAKDSDiagnose,
                                 programm.filePath(QStringLiteral("eKernAnweisung.txt")),
                                 programm.filePath(QStringLiteral("eDiagAnweisung.txt")), herkunft);
}
