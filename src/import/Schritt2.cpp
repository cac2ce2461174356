#include "Schritt2.h"

#include <QDir>
#include <QHash>
#include <cmath>

#include "Importdateien.h"
#include "Zeilenausgabe.h"
#include "core/Meldung.h"
#include "core/moFelder.h"
#include "core/moMain.h"

QStringList zerlegeAnweisungszeile(const QString &zeile)
{
    QStringList werte;
    qsizetype i = 0;
    const qsizetype n = zeile.size();
    const auto istLeer = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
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
        fehler = dateiFehlerText(e, pfad);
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
        a.argNr = satz[0].isEmpty() ? 0 : satz[0].toInt(&ok);
        if (!ok || a.argNr < 0 || a.argNr > MAX_EXPORTFELDER) {
            fehler = QStringLiteral("Die Anweisung ") + QString::number(s + 1) + QStringLiteral(" der Datei ")
                     + name + QStringLiteral(" nennt kein Feld von 0 bis ") + QString::number(MAX_EXPORTFELDER)
                     + QStringLiteral(": \"") + satz[0] + QStringLiteral("\".");
            return false;
        }
        a.typ = satz[1];
        for (int p = 0; p < 13; ++p) {
            a.optionVon[p] = satz[2 + 2 * p];
            a.optionNach[p] = satz[3 + 2 * p];
        }
        saetze.append(a);
    }
    return true;
}

bool istDatumFrueherGleich(const QString &datum1, const QString &datum2)
{
    const auto zerlege = [](const QString &d) -> std::optional<std::array<int, 3>> {
        if (!leseDeutschesDatum(d) || d.contains(QLatin1Char('/')) || d.contains(QLatin1Char(',')))
            return std::nullopt;
        const QStringList teile = d.trimmed().split(QLatin1Char('.'));
        int jahr = teile[2].toInt();
        if (jahr < 100)
            jahr += jahr >= 66 ? 1900 : 2000;
        return std::array<int, 3>{jahr, teile[1].toInt(), teile[0].toInt()};
    };
    const auto a = zerlege(datum1), b = zerlege(datum2);
    return a && b && *a <= *b;
}

namespace {
// What step 2 takes of a client's kernExp.txt line.
struct Klientendaten {
    QString jahr, geschlecht, nation;
};

// The columns of one export line for one instruction file.
class Durchlauf {
public:
    Durchlauf(const QList<Anweisungssatz> &saetze, const QList<Anweisungssatz> &kernSaetze, bool diagnose)
        : m_saetze(saetze), m_diagnose(diagnose),
          m_beginnFeld(kernSaetze[3].argNr), m_endeFeld(kernSaetze[4].argNr) {}

    // felder: the export line split, index 0 = field 1. hinweise receives the notices.
    QString zeile(const QString &exportZeile, const QStringList &felder, const Klientendaten *klient,
                  QStringList &hinweise)
    {
        ++m_zaehler;
        m_kommaWert.reset();
        m_exportZeile = &exportZeile;
        m_felder = &felder;
        m_hinweise = &hinweise;
        QString aus = QStringLiteral("2,");
        aus.reserve(4 * m_saetze.size());
        for (int spalte = 2; spalte <= m_saetze.size(); ++spalte) {
            const std::optional<QString> fest = m_diagnose ? festeDiagSpalte(spalte) : festeKernSpalte(spalte, klient);
            if (fest)
                aus += *fest + QLatin1Char(',');
            else
                nachAnweisung(spalte, aus);
        }
        return aus;
    }

    // The first value of the last line that holds a comma: written into the line, it would
    // shift every later column.
    const std::optional<QString> &kommaWert() const { return m_kommaWert; }

private:
    const QString &geprueft(const QString &wert) const
    {
        if (!m_kommaWert && wert.contains(QLatin1Char(',')))
            m_kommaWert = wert;
        return wert;
    }
    QString feld(int nr) const { return nr >= 1 && nr <= m_felder->size() ? m_felder->at(nr - 1) : QString(); }
    static bool istLeerOderBlank(const QString &s) { return s.isEmpty() || s == QLatin1String(" "); }

    std::optional<QString> festeKernSpalte(int spalte, const Klientendaten *k) const
    {
        switch (spalte) {
        case 6: {
            const QString g = k ? k->geschlecht : QString();
            return QString::fromLatin1(g == QStringLiteral("Männlich") ? "1" : g == QStringLiteral("Weiblich") ? "2" : "0");
        }
        case 7: {
            const QString jahr = k ? k->jahr : QString();
            if (istLeerOderBlank(jahr) || istUnbekannt(jahr))
                return QString();
            return istDatumFrueherGleich(QStringLiteral("01.07.") + jahr, feld(3)) ? geprueft(feld(152)) : QString();
        }
        case 9: {
            const QString n = k ? k->nation : QString();
            return QString::fromLatin1(n == QStringLiteral("Deutsche(r)")              ? "1"
                                       : n == QStringLiteral("Bürger eines EU-Landes") ? "2"
                                       : n == QStringLiteral("Sonstige")               ? "3"
                                                                                        : "0");
        }
        }
        return std::nullopt;
    }

    std::optional<QString> festeDiagSpalte(int spalte) const
    {
        if (spalte >= 5 && spalte <= 14) {
            const QString f = feld(51 + 4 * (spalte - 5));
            return QString::fromLatin1(istLeerOderBlank(f) ? "0" : f == QLatin1String("10") ? "1" : "2");
        }
        if (spalte == 15 || spalte == 17)
            return QString::fromLatin1(istLeerOderBlank(feld(spalte == 15 ? 91 : 123)) ? "0" : "2");
        if (spalte == 16) {
            for (int f = 95; f <= 119; f += 4)
                if (!istLeerOderBlank(feld(f)))
                    return QStringLiteral("2");
            return QStringLiteral("0");
        }
        return std::nullopt;
    }

    void nachAnweisung(int spalte, QString &aus)
    {
        const Anweisungssatz &a = m_saetze[spalte - 1];
        const auto schreibe = [&](const QString &wert) { aus += wert + QLatin1Char(','); };
        if (a.argNr == 0)
            return schreibe({});
        const QString wert = feld(a.argNr);
        if (a.typ == QLatin1String("wert"))
            return schreibe(geprueft(wert));
        if (a.typ == QLatin1String("option")) {
            const QString w = wert == QLatin1String(" ") ? QString() : wert;
            for (int p = 0; p < 13; ++p)
                if (a.optionVon[p] == w)
                    return schreibe(a.optionNach[p]);
            m_hinweise->append(QStringLiteral("Fehler in Optionsparsing ! \r") + *m_exportZeile
                               + QStringLiteral("\r\rakt.parseSatz: ") + QString::number(m_zaehler)
                               + QStringLiteral("\rZelk-Arg#: ") + QString::number(spalte)
                               + QStringLiteral("\rVarnel-Arg#: ") + QString::number(a.argNr)
                               + QStringLiteral("\rVarnel: '") + w + QStringLiteral("' nicht gefunden"));
            return schreibe({});
        }
        if (a.typ == QLatin1String("betend"))
            return schreibe(wert == QLatin1String("OFFEN") ? QString() : geprueft(wert));
        if (a.typ == QLatin1String("icdpsy")) {
            if (wert == QLatin1String("."))
                return schreibe({});
            geprueft(wert);
            if (m_diagnose && spalte >= 204 && spalte <= 207)
                return schreibe(QLatin1Char('F') + wert);
            if (m_diagnose && spalte >= 208 && spalte <= 211)
                return schreibe(QLatin1Char('G') + wert);
            return schreibe(wert);
        }
        if (a.typ == QLatin1String("lebSit"))
            return lebSit(wert, aus);
        if (a.typ == QLatin1String("lebSitLEER"))
            return;
        if (a.typ == QLatin1String("erstkos")) {
            static constexpr std::array<std::pair<int, const char *>, 6> reihe{
                {{9, "1"}, {13, "46"}, {10, "47"}, {12, "48"}, {14, "45"}, {11, "2"}}};
            for (const auto &[f, code] : reihe)
                if (feld(f) == QLatin1String("1"))
                    return schreibe(QString::fromLatin1(code));
            return schreibe(QStringLiteral("0"));
        }
        if (a.typ == QLatin1String("icd0000"))
            return schreibe(icd0000(wert));
        if (a.typ == QLatin1String("betDau")) {
            const QString beginn = feld(m_beginnFeld), ende = feld(m_endeFeld);
            const auto b = leseDeutschesDatum(beginn), e = leseDeutschesDatum(ende);
            if (ende != QLatin1String("OFFEN") && b && e)
                return schreibe(QString::number(b->daysTo(*e) + 1));
            return schreibe({});
        }
        schreibe(QStringLiteral("ANWEISUNGSDATENFEHLER!"));
    }

    void lebSit(const QString &wert, QString &aus)
    {
        std::array<const char *, 6> flag;
        flag.fill(istLeerOderBlank(wert) ? "0" : "1");
        if (wert == QLatin1String("alleinlebend"))
            flag[0] = "2";
        else if (wert == QLatin1String("mit PartnerIn"))
            flag[1] = "2";
        else if (wert == QLatin1String("mit Kindern"))
            flag[2] = "2";
        else if (wert == QLatin1String("mit PartnerIn und Kind(ern)"))
            flag[1] = flag[2] = "2";
        else if (wert == QLatin1String("mit Elternteil"))
            flag[3] = "2";
        else if (wert == QLatin1String("mit Freunden / Bekannten"))
            flag[4] = "2";
        else if (wert == QLatin1String("mit sonstigen Personen"))
            flag[5] = "2";
        else if (!istLeerOderBlank(wert))
            m_hinweise->append(QStringLiteral("ParseFehler: lebSit"));
        for (const char *f : flag)
            aus += QLatin1String(f) + QStringLiteral(",,");
    }

    QString icd0000(const QString &wert)
    {
        const int n = int(std::nearbyint(leseZahlAmAnfang(wert)));
        if (n == 0)
            return QStringLiteral("0");
        if (n >= 1 && n <= 10) {
            const QString s = feld(4 * n + 47);
            if (s.isEmpty())
                return QString::number(n + 9);
            if (s.startsWith(QLatin1Char('1')))
                return QString::number((n + 9) * 10 + 1);
            if (s.startsWith(QLatin1Char('2')))
                return QString::number((n + 9) * 10 + 2);
            return {};
        }
        if (n == 11) {
            const QString f = feld(91);
            return QStringLiteral("50") + (f.trimmed().isEmpty() ? QString() : geprueft(f));
        }
        static constexpr std::array<const char *, 8> weitere{"550", "551", "552", "554", "555", "556", "558", "630"};
        if (n >= 12 && n <= 19)
            return QString::fromLatin1(weitere[n - 12]);
        m_hinweise->append(QStringLiteral("ParseFehler: icd0000"));
        return {};
    }

    const QList<Anweisungssatz> &m_saetze;
    bool m_diagnose;
    int m_beginnFeld, m_endeFeld;
    qint64 m_zaehler = 0;
    const QString *m_exportZeile = nullptr;
    const QStringList *m_felder = nullptr;
    QStringList *m_hinweise = nullptr;
    mutable std::optional<QString> m_kommaWert;
};
} // namespace

namespace {
QString konvertiere(const QString &pfadKernExp, const QString &pfadBetrExp, const QString &pfadAKDSKern,
                    const QString &pfadAKDSDiagnose, const QString &pfadKernAnweisung,
                    const QString &pfadDiagAnweisung, const Zeilenherkunft *herkunft)
{
    QString fehler;
    QList<Anweisungssatz> kernSaetze, diagSaetze;
    if (!leseAnweisungen(pfadKernAnweisung, ANZAHL_KERN_ANWEISUNGEN, kernSaetze, fehler)
        || !leseAnweisungen(pfadDiagAnweisung, ANZAHL_DIAG_ANWEISUNGEN, diagSaetze, fehler))
        return fehler;

    // The first kernExp.txt line of each leading number, as a scan from the start finds it.
    QHash<double, Klientendaten> klienten;
    Dateiergebnis e = leseZeilen(pfadKernExp, [&](const QString &zeile) {
        const double id = leseZahlAmAnfang(zeile);
        if (!klienten.contains(id))
            klienten.insert(id, {getFeld(zeile, 7), getFeld(zeile, 8), getFeld(zeile, 9)});
        return true;
    });
    if (e != Dateiergebnis::Ok)
        return dateiFehlerText(e, pfadKernExp);

    Zeilenausgabe kern(pfadAKDSKern), diag(pfadAKDSDiagnose);
    for (Zeilenausgabe *s : {&kern, &diag})
        if (s->fehler() != Dateiergebnis::Ok)
            return dateiFehlerText(s->fehler(), s->pfad());
    Durchlauf kernLauf(kernSaetze, kernSaetze, false), diagLauf(diagSaetze, kernSaetze, true);
    // One read serves both passes; the diagnosis pass's notices follow all of the episode
    // pass's, as two passes would show them.
    QStringList kernHinweise, diagHinweise;
    qint64 nr = 0;
    e = leseZeilen(pfadBetrExp, [&](const QString &zeile) {
        ++nr;
        const QStringList felder = zeile.split(trenner);
        if (felder.size() > MAX_EXPORTFELDER) {
            fehler = zeilenFehler(herkunft, pfadBetrExp, nr, QStringLiteral("Die Zeile hat mehr als ")
                                                       + QString::number(MAX_EXPORTFELDER) + QStringLiteral(" Felder."));
            return false;
        }
        const auto id = leseSchluessel(felder[0]);
        if (!id) {
            fehler = zeilenFehler(herkunft, pfadBetrExp, nr, QStringLiteral("Die Klientennummer \"") + felder[0]
                                                       + QStringLiteral("\" ist keine Zahl."));
            return false;
        }
        const auto k = klienten.constFind(double(*id));
        kern.schreibe(kernLauf.zeile(zeile, felder, k == klienten.cend() ? nullptr : &*k, kernHinweise));
        diag.schreibe(diagLauf.zeile(zeile, felder, nullptr, diagHinweise));
        if (const auto &w = kernLauf.kommaWert() ? kernLauf.kommaWert() : diagLauf.kommaWert()) {
            fehler = zeilenFehler(herkunft, pfadBetrExp, nr, wertFehler(*w, QStringLiteral("enthält ein Komma.")));
            return false;
        }
        for (const QString &h : std::as_const(kernHinweise))
            zeigeMeldungOhneTitel(h);
        kernHinweise.clear();
        return true;
    });
    if (e != Dateiergebnis::Ok)
        fehler = dateiFehlerText(e, pfadBetrExp);
    if (!fehler.isEmpty())
        return fehler;
    for (const QString &h : std::as_const(diagHinweise))
        zeigeMeldungOhneTitel(h);
    for (Zeilenausgabe *s : {&kern, &diag})
        if (s->schliesse() != Dateiergebnis::Ok)
            return dateiFehlerText(s->fehler(), s->pfad());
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
    return fehler.isEmpty() ? fehler : schrittFehlerText(SCHRITT2_NAME, fehler);
}

QString exportZuAltKDS(const QString &pfadKernExp, const QString &pfadBetrExp, const QString &pfadAKDSKern,
                       const QString &pfadAKDSDiagnose, const Zeilenherkunft *herkunft)
{
    const QDir programm(programmVerzeichnis);
    return schreibeAltKDSDateien(pfadKernExp, pfadBetrExp, pfadAKDSKern, pfadAKDSDiagnose,
                                 programm.filePath(QStringLiteral("eKernAnweisung.txt")),
                                 programm.filePath(QStringLiteral("eDiagAnweisung.txt")), herkunft);
}
