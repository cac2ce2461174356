#include "Schritt4.h"

#include <QDir>
#include <QHash>
#include <QList>
#include <QSet>
#include <climits>
#include <optional>

#include "Importdateien.h"
#include "Itemmaps.h"
#include "Zeilenausgabe.h"
#include "core/DiagDatFelder.h"
#include "core/Optionslisten.h"
#include "core/Stringtabelle.h"
#include "core/Win1252.h"
#include "core/Zeichen.h"
#include "core/moFelder.h"

namespace {

// Column n (from 1) of a raw KDS line; empty beyond its end.
QByteArrayView rohSpalte(QByteArrayView zeile, int n)
{
    qsizetype anfang = 0;
    for (int i = 1; i < n; ++i) {
        const qsizetype p = zeile.indexOf(';', anfang);
        if (p < 0)
            return {};
        anfang = p + 1;
    }
    const qsizetype ende = zeile.indexOf(';', anfang);
    return zeile.sliced(anfang, (ende < 0 ? zeile.size() : ende) - anfang);
}

// Columns 2 and 3 as one text: the pairing key, compared exactly.
QByteArray textSchluessel(QByteArrayView zeile)
{
    QByteArray s = rohSpalte(zeile, 2).toByteArray();
    s += ';';
    s += rohSpalte(zeile, 3);
    return s;
}

// A number that counts as 0 when it is none (the members' index columns).
int zahlwert(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    int wert = 0;
    for (; i < text.size() && text[i].isDigit() && wert < 100000; ++i)
        wert = wert * 10 + text[i].digitValue();
    return wert;
}

struct Eingabezeile {
    QByteArray bytes;
    int zeilenNr; // in its file, from 1, blank lines counted
};

// Lines of a file without the blank ones.
Dateiergebnis leseNichtLeere(const QString &pfad, QList<Eingabezeile> &zeilen)
{
    int nr = 0;
    return leseZeilenRoh(pfad, [&](QByteArrayView z) {
        ++nr;
        if (!z.isEmpty())
            zeilen.append({z.toByteArray(), nr});
        return true;
    });
}

QString keineZahl(const Zeilenherkunft *herkunft, const QString &pfad, int zeilenNr, const QString &was,
                  const QString &wert)
{
    return schrittFehlerText(SCHRITT4_NAME, zeilenFehler(herkunft, pfad, zeilenNr,
                                                         was + QStringLiteral(" \"") + wert + QStringLiteral("\" ist keine Zahl.")));
}

// The identity lines of extraExp.txt by client id: the first line of each id, and where the
// first line without a numeric id lies (a look-up that reads past it fails, as a scan from
// the file's start would).
class Identitaeten {
public:
    Dateiergebnis lese(const QString &pfad, const Zeilenherkunft *herkunft)
    {
        m_pfad = pfad;
        m_herkunft = herkunft;
        QList<Eingabezeile> zeilen;
        const Dateiergebnis e = leseNichtLeere(pfad, zeilen);
        for (const Eingabezeile &z : zeilen) {
            const QString text = win1252::dekodiere(z.bytes);
            const std::optional<qint32> id = leseSchluessel(getFeld(text, 1));
            if (!id) {
                if (!m_ersteOhneZahl)
                    m_ersteOhneZahl = Fehlzeile{z.zeilenNr, getFeld(text, 1)};
            } else if (!m_zeilen.contains(*id)) {
                m_zeilen.insert(*id, {text.split(TRENNER), z.zeilenNr});
            }
        }
        return e;
    }
    // The fields of the client's line (empty when there is none), or the error text.
    std::optional<QString> suche(qint32 id, QStringList &felder) const
    {
        const auto it = m_zeilen.constFind(id);
        const int bis = it == m_zeilen.cend() ? INT_MAX : it->zeilenNr;
        if (m_ersteOhneZahl && m_ersteOhneZahl->zeilenNr < bis)
            return keineZahl(m_herkunft, m_pfad, m_ersteOhneZahl->zeilenNr, QStringLiteral("Die Klienten-ID"),
                             m_ersteOhneZahl->wert);
        felder = it == m_zeilen.cend() ? QStringList() : it->felder;
        return std::nullopt;
    }

private:
    struct Zeile {
        QStringList felder;
        int zeilenNr;
    };
    struct Fehlzeile {
        int zeilenNr;
        QString wert;
    };
    QString m_pfad;
    const Zeilenherkunft *m_herkunft = nullptr;
    QHash<qint32, Zeile> m_zeilen;
    std::optional<Fehlzeile> m_ersteOhneZahl;
};

struct Map {
    QList<Itemeintrag> eintraege;
    bool lade(qint32 kopf, int anzahl)
    {
        const QStringList liste = ladeResListe(kopf);
        if (liste.size() != anzahl)
            return false;
        for (const QString &e : liste)
            eintraege.append(leseItemeintrag(e));
        return true;
    }
};

struct Maps {
    Map betr, diag;
    bool vollstaendig = false;
};

// The item maps of the string table, read once.
const Maps &maps()
{
    static const Maps m = [] {
        Maps m;
        m.vollstaendig = m.betr.lade(BETR_ITEMMAP, 192) && m.diag.lade(DIAG_ITEMMAP, DIAG_FELDER);
        return m;
    }();
    return m;
}

// One record of a map, each field followed by the separator.
QString baueSatz(const Map &map, bool istDiag, const QList<QStringView> &kern,
                 const QList<QStringView> &diag, const QString &fallNr, const QString &betrNr)
{
    static const QString kA = optionsliste(Liste::Zuvor).eintraege.first().text;
    static const QString wahr = QStringLiteral("Wahr"), falsch = QStringLiteral("Falsch");
    QString satz;
    satz.reserve(2048);
    qsizetype letztesFeld = 0; // start of the field written last
    int hdOhne = 0, ivKonsum = 0;
    for (const Itemeintrag &e : map.eintraege) {
        const QList<QStringView> &zeile = e.quelle == 'K' ? kern : diag;
        const QStringView wert = e.quelle && e.spalte <= zeile.size() ? zeile[e.spalte - 1] : QStringView();
        qsizetype anfang = satz.size();
        switch (e.typ) {
        case Itemtyp::Option: satz += getOptionText(e, wert); break;
        case Itemtyp::Zahl:
            if (!istDiag || wert != u"0")
                satz += wert;
            break;
        case Itemtyp::Text: satz += wert; break;
        case Itemtyp::Datum:
            if (wert.isEmpty())
                satz += QStringLiteral("offen");
            else
                satz += wert;
            break;
        case Itemtyp::IdKern: satz += fallNr; break;
        case Itemtyp::IdBetr: satz += betrNr; break;
        case Itemtyp::Nation: satz += getNationName(wert.toString()); break;
        case Itemtyp::Kinder:
        case Itemtyp::Zuvor:
        case Itemtyp::Kontakte:
            if (wert.isEmpty())
                satz += kA;
            else
                satz += wert;
            break;
        case Itemtyp::HdAlter:
        case Itemtyp::Leer: break;
        case Itemtyp::Icd0000: {
            // The main-diagnosis group takes the age at first use into its field 7.
            const QString label = getOptionText(e, wert);
            if (label == u"1" && anfang > 0) {
                const QString alter = diag.size() >= 160 ? diag[159].toString() : QString();
                const qsizetype bisher = anfang - 1 - letztesFeld;
                satz.replace(letztesFeld, bisher, alter);
                anfang += alter.size() - bisher;
            }
            satz += label;
            break;
        }
        case Itemtyp::HdOhne: satz += zahlwert(wert) == hdOhne++ ? wahr : falsch; break;
        case Itemtyp::IvKonsum: satz += zahlwert(wert) == ivKonsum++ ? wahr : falsch; break;
        case Itemtyp::IcdPsy:
        case Itemtyp::IcdNeu: satz += wert.mid(1); break;
        case Itemtyp::Unbekannt: satz += u'?'; break;
        }
        satz += TRENNER;
        letztesFeld = anfang;
    }
    return satz;
}

QString geschlecht(QStringView code)
{
    for (const Option &o : optionsliste(Liste::Geschlecht).eintraege)
        if (code == QString::number(o.code))
            return o.text;
    return QStringLiteral("Fehler in Geschlecht");
}

QString kernSatz(const QString &fallNr, const QStringList &identitaet, QStringView k8)
{
    // identitaet: the fields of the client's extraExp.txt line, empty when it has none.
    QStringList f(11);
    f[1] = fallNr;
    for (int i = 2; i <= 6; ++i)
        f[i + 1] = identitaet.value(i - 1);
    f[8] = geschlecht(k8);
    // Without an identity line the birth date is not known.
    const QString gebdatum = identitaet.value(6);
    f[9] = identitaet.isEmpty() || gebdatum.compare(QLatin1String("unbekannt"), Qt::CaseInsensitive) == 0
               ? QStringLiteral("unbekannt")
               : gebdatum;
    return f.join(TRENNER);
}

struct Schluessel {
    qint32 fallNr;
    qint32 betrNr;
};

QString kanonisch(QStringView spalte)
{
    const auto id = leseSchluessel(spalte.toString());
    return id ? QString::number(*id) : spalte.toString();
}

QStringView spalteVon(const QList<QStringView> &spalten, int n)
{
    return n <= spalten.size() ? spalten[n - 1] : QStringView();
}

} // namespace

QString erstelleBetrDS(const QString &kdsKernZeile, const QString &kdsDiagZeile)
{
    const QList<QStringView> k = QStringView(kdsKernZeile).split(u';');
    const QList<QStringView> d = QStringView(kdsDiagZeile).split(u';');
    return baueSatz(maps().betr, false, k, d, kanonisch(spalteVon(k, 2)), kanonisch(spalteVon(k, 3)));
}

QString erstelleDiagDS(const QString &kdsKernZeile, const QString &kdsDiagZeile)
{
    const QList<QStringView> k = QStringView(kdsKernZeile).split(u';');
    const QList<QStringView> d = QStringView(kdsDiagZeile).split(u';');
    return baueSatz(maps().diag, true, k, d, kanonisch(spalteVon(k, 2)), kanonisch(spalteVon(k, 3)));
}

QString erstelleKernDS(const QString &kdsKernZeile, const QStringList &extraFelder)
{
    const QList<QStringView> k = QStringView(kdsKernZeile).split(u';');
    return kernSatz(kanonisch(spalteVon(k, 2)), extraFelder, spalteVon(k, 8));
}

QString kdsZuNordax(const QString &pfadKDSKern, const QString &pfadKDSDiagnose,
                    const QString &pfadKernDat, const QString &pfadBetrDat,
                    const QString &pfadDiagDat, const QString &pfadExtraExp,
                    const Zeilenherkunft *kernHerkunft, const Zeilenherkunft *betrHerkunft)
{
    if (!maps().vollstaendig)
        return schrittFehlerText(SCHRITT4_NAME,
                                 QStringLiteral("Die Item-Listen der Stringtabelle sind unvollständig."));

    QList<Eingabezeile> kern, diag;
    Dateiergebnis e = leseNichtLeere(pfadKDSKern, kern);
    if (e != Dateiergebnis::Ok)
        return schrittFehlerText(SCHRITT4_NAME, e, pfadKDSKern);
    e = leseNichtLeere(pfadKDSDiagnose, diag);
    if (e != Dateiergebnis::Ok)
        return schrittFehlerText(SCHRITT4_NAME, e, pfadKDSDiagnose);
    Identitaeten identitaeten;
    e = identitaeten.lese(pfadExtraExp, kernHerkunft);
    if (e != Dateiergebnis::Ok)
        return schrittFehlerText(SCHRITT4_NAME, e, pfadExtraExp);

    // Diagnosis lines by their key text, in file order.
    QHash<QByteArray, QList<qsizetype>> diagNachSchluessel;
    diagNachSchluessel.reserve(diag.size());
    for (qsizetype i = 0; i < diag.size(); ++i)
        diagNachSchluessel[textSchluessel(diag[i].bytes)].append(i);

    // Everything is checked before anything is written: the keys, the identity look-ups,
    // and that no key stands for two different episodes.
    QList<Schluessel> kernSchluessel;
    kernSchluessel.reserve(kern.size());
    QHash<qint64, qsizetype> ersteMitSchluessel;
    QHash<qint32, QStringList> identitaetVon;
    QStringList doppelt;
    auto meldeDoppelt = [&doppelt](qint32 fallNr, qint32 betrNr) {
        const QString name = QString::number(fallNr) + QLatin1Char('/') + QString::number(betrNr);
        if (!doppelt.contains(name))
            doppelt << name;
    };
    for (qsizetype i = 0; i < kern.size(); ++i) {
        const QByteArrayView z = kern[i].bytes;
        const auto fallNr = leseSchluessel(win1252::dekodiere(rohSpalte(z, 2)));
        if (!fallNr)
            return keineZahl(betrHerkunft, pfadKDSKern, kern[i].zeilenNr, QStringLiteral("Die Klienten-ID"),
                             win1252::dekodiere(rohSpalte(z, 2)));
        const auto betrNr = leseSchluessel(win1252::dekodiere(rohSpalte(z, 3)));
        if (!betrNr)
            return keineZahl(betrHerkunft, pfadKDSKern, kern[i].zeilenNr, QStringLiteral("Die Betreuungsnummer"),
                             win1252::dekodiere(rohSpalte(z, 3)));
        kernSchluessel.append({*fallNr, *betrNr});
        if (!identitaetVon.contains(*fallNr)) {
            QStringList felder;
            if (const auto fehler = identitaeten.suche(*fallNr, felder))
                return *fehler;
            identitaetVon.insert(*fallNr, felder);
        }
        const qint64 paar = (qint64(*fallNr) << 32) | quint32(*betrNr);
        const auto erste = ersteMitSchluessel.constFind(paar);
        if (erste == ersteMitSchluessel.cend())
            ersteMitSchluessel.insert(paar, i);
        else if (kern[*erste].bytes != kern[i].bytes)
            meldeDoppelt(*fallNr, *betrNr);
        // Identical lines give identical records, which the run's duplicate removal drops.
        const QList<qsizetype> paare = diagNachSchluessel.value(textSchluessel(z));
        for (qsizetype p : paare)
            if (diag[p].bytes != diag[paare.first()].bytes)
                meldeDoppelt(*fallNr, *betrNr);
    }
    if (!doppelt.isEmpty()) {
        constexpr qsizetype hoechstens = 20;
        QString liste = doppelt.mid(0, hoechstens).join(QStringLiteral(", "));
        if (doppelt.size() > hoechstens)
            liste += QStringLiteral(" und ") + QString::number(doppelt.size() - hoechstens) + QStringLiteral(" weitere");
        return schrittFehlerText(
            SCHRITT4_NAME,
            QStringLiteral("Verschiedene Betreuungen haben denselben Schlüssel (Klienten-ID/Betreuungsnummer): ")
                + liste + QStringLiteral(". Bitte bereinigen Sie die Betreuungsdatei des alten Programms."));
    }

    Zeilenausgabe kernAus(pfadKernDat), betrAus(pfadBetrDat), diagAus(pfadDiagDat);
    for (Zeilenausgabe *aus : {&kernAus, &betrAus, &diagAus})
        if (aus->fehler() != Dateiergebnis::Ok)
            return schrittFehlerText(SCHRITT4_NAME, aus->fehler(), aus->pfad());

    QSet<qint32> geschrieben;
    for (qsizetype i = 0; i < kern.size(); ++i) {
        const auto paare = diagNachSchluessel.constFind(textSchluessel(kern[i].bytes));
        if (paare == diagNachSchluessel.cend())
            continue;
        const QString kernText = win1252::dekodiere(kern[i].bytes);
        const QList<QStringView> kernSpalten = QStringView(kernText).split(u';');
        const QString fallNr = QString::number(kernSchluessel[i].fallNr);
        const QString betrNr = QString::number(kernSchluessel[i].betrNr);
        for (qsizetype p : *paare) {
            if (!geschrieben.contains(kernSchluessel[i].fallNr)) {
                geschrieben.insert(kernSchluessel[i].fallNr);
                kernAus.schreibe(kernSatz(fallNr, identitaetVon.value(kernSchluessel[i].fallNr), spalteVon(kernSpalten, 8)));
            }
            const QString diagText = win1252::dekodiere(diag[p].bytes);
            const QList<QStringView> diagSpalten = QStringView(diagText).split(u';');
            betrAus.schreibe(baueSatz(maps().betr, false, kernSpalten, diagSpalten, fallNr, betrNr));
            diagAus.schreibe(baueSatz(maps().diag, true, kernSpalten, diagSpalten, fallNr, betrNr));
        }
    }
    for (Zeilenausgabe *aus : {&kernAus, &betrAus, &diagAus})
        if (aus->schliesse() != Dateiergebnis::Ok)
            return schrittFehlerText(SCHRITT4_NAME, aus->fehler(), aus->pfad());
    return {};
}
