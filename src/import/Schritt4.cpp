/*
 * Builds the three output files of the last step from the semicolon-separated KDS episode and
 * diagnosis files and the client identity lines of extraExp.txt. kdsZuNordax reads all inputs into
 * memory and indexes diagnosis lines by the text of columns 2 and 3. It checks every episode key,
 * identity look-up and duplicate key before opening any output. It then writes one client record
 * the first time a client has a paired episode, and per diagnosis line one record from each of the
 * two item maps, which maps() loads once from the string table and baueSatz fills. The erstelle*DS
 * functions build single records from text lines with the same code.
 */
#include "Schritt4.h"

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
#include "core/Rohfeld.h"
#include "core/Stringtabelle.h"
#include "core/Win1252.h"
#include "core/Zeichen.h"
#include "core/moFelder.h"

namespace {

// Column n (from 1) of a raw KDS line; empty beyond its end.
QByteArrayView rohSpalte(QByteArrayView zeile, int n)
{
    // Walks n-1 separators without splitting the whole line: for "a;b;c", n = 2 gives "b", n = 3
    // gives "c" and n = 4 gives empty.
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
    // The key is raw text, not numbers, so the columns "12" and " 12" make different keys.
    QByteArray s = rohSpalte(zeile, 2).toByteArray();
    s += ';';
    s += rohSpalte(zeile, 3);
    return s;
}

// A number that counts as 0 when it is none (the members' index columns).
int zahlwert(QByteArrayView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    int wert = 0;
    // Reads digits until the first non-digit or until the value reaches 100000, which keeps it
    // from overflowing. " 7x" gives 7, "abc" and "" give 0, and "1234567" gives 123456.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && wert < 100000; ++i)
        wert = wert * 10 + (text[i] - '0');
    return wert;
}

struct Eingabezeile {
    QByteArray bytes;
    int zeilenNr; // in its file, from 1, blank lines counted
};

// Lines of a file without the blank ones.
Dateiergebnis leseNichtLeere(const QString &pfad, QList<Eingabezeile> &zeilen)
{
    // nr counts blank lines too, so zeilenNr stays the real line number for messages.
    int nr = 0;
    return leseZeilenRoh(pfad, [&](QByteArrayView z) {
        ++nr;
        if (!z.isEmpty())
            zeilen.append({z.toByteArray(), nr});
        // Always returns true, so every line is read; lines read before a read error stay in the
        // list, and the caller checks the result.
        return true;
    });
}

QString keineZahl(const Zeilenherkunft *herkunft, const QString &pfad, int zeilenNr, const QString &was,
                  const QString &wert)
{
    const QString text = was + QStringLiteral(" \"") + wert + QStringLiteral("\" ist keine Zahl.");
    return schrittFehlerText(SCHRITT4_NAME, zeilenFehler(herkunft, pfad, zeilenNr, text));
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
            // A line without field 1 gives an empty view, which is handled like any other
            // non-number.
            const QByteArrayView feld1 = rohFeld(z.bytes, 1).value_or(QByteArrayView());
            const std::optional<qint32> id = leseSchluessel(feld1);
            if (!id) {
                // Only the first line without a numeric id is kept; later ones never reach a
                // message.
                if (!m_ersteOhneZahl)
                    m_ersteOhneZahl = Fehlzeile{z.zeilenNr, win1252::dekodiere(feld1)};
            } else if (!m_zeilen.contains(*id)) {
                m_zeilen.insert(*id, z);
            }
        }
        return e;
    }
    // The client's line (nullopt when there is none) or the error text.
    std::optional<QString> suche(qint32 id, std::optional<QByteArray> &zeile) const
    {
        const auto it = m_zeilen.constFind(id);
        const int bis = it == m_zeilen.cend() ? INT_MAX : it->zeilenNr;
        if (m_ersteOhneZahl && m_ersteOhneZahl->zeilenNr < bis)
            return keineZahl(m_herkunft, m_pfad, m_ersteOhneZahl->zeilenNr, QStringLiteral("Die Klienten-ID"),
                             m_ersteOhneZahl->wert);
        // zeile is set only on this path, when no error is returned.
        zeile = it == m_zeilen.cend() ? std::nullopt : std::optional<QByteArray>(it->bytes);
        return std::nullopt;
    }

private:
    struct Fehlzeile {
        int zeilenNr;
        QString wert;
    };
    QString m_pfad;
    const Zeilenherkunft *m_herkunft = nullptr;
    QHash<qint32, Eingabezeile> m_zeilen;
    std::optional<Fehlzeile> m_ersteOhneZahl;
};

// A map entry ready for the bytes of a KDS column: its pairs up to the first "<sonst>",
// codes and labels in Windows-1252.
struct RohEintrag {
    // 'K' takes the value from the episode line, any other non-zero byte takes it from the
    // diagnosis line, and 0 gives an empty value.
    char quelle = 0;
    int spalte = 0;
    Itemtyp typ = Itemtyp::Unbekannt;
    struct Paar {
        QByteArray code, label;
        bool sonst = false, alsText = false; // "<sonst>"; its label "<text>"
    };
    QList<Paar> paare;
};

struct Map {
    QList<RohEintrag> eintraege;
    bool lade(qint32 kopf, int anzahl)
    {
        const QStringList liste = ladeResListe(kopf);
        // A list of the wrong length makes the whole map fail rather than misalign its entries.
        if (liste.size() != anzahl)
            return false;
        for (const QString &text : liste) {
            const Itemeintrag e = leseItemeintrag(text);
            RohEintrag r{e.quelle, e.spalte, e.typ, {}};
            // The look-up of getOptionText: code fields 4, 6, ..., 58, the first match counts.
            for (int code = 3; code < ITEMMAP_FELDER - 1; code += 2) {
                const QString c = e.felder.value(code);
                const QString label = e.felder.value(code - 1);
                RohEintrag::Paar p;
                // A "<sonst>" pair matches any value and ends the list, so pairs after it are
                // never stored.
                p.sonst = c == QLatin1String("<sonst>");
                p.alsText = p.sonst && label == QLatin1String("<text>");
                p.code = kodiert(c);
                // A "<leer>" label writes nothing into the field.
                p.label = label == QLatin1String("<leer>") ? QByteArray() : kodiert(label);
                r.paare.append(p);
                if (p.sonst)
                    break;
            }
            eintraege.append(r);
        }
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
        // Loaded once on first use. && leaves the diagnosis map unloaded when the episode map
        // fails, and vollstaendig false stops the whole step.
        m.vollstaendig = m.betr.lade(BETR_ITEMMAP, 192) && m.diag.lade(DIAG_ITEMMAP, DIAG_FELDER);
        return m;
    }();
    return m;
}

void haengeOptionAn(Zeilenpuffer &satz, const RohEintrag &e, QByteArrayView wert)
{
    // The first pair whose code equals the value, or the first "<sonst>", decides; a "<sonst>"
    // labelled "<text>" writes the value itself.
    for (const RohEintrag::Paar &p : e.paare)
        if (p.sonst || gleich(p.code, wert)) {
            if (p.alsText)
                satz += wert;
            else
                satz += p.label;
            return;
        }
    // Without a matching pair or a "<sonst>", the field holds the quoted value with a notice, and
    // the step goes on.
    satz += '\'';
    satz += wert;
    satz += "' nicht gefunden";
}

void haengeNationAn(Zeilenpuffer &satz, QByteArrayView code)
{
    // The first entry of the nation option list stands for an empty code.
    static const QByteArray keineAngaben = kodiert(optionsliste(Liste::Nation).eintraege.first().text);
    static const QHash<QByteArray, QByteArray> namen = [] {
        QHash<QByteArray, QByteArray> h;
        // Each entry of resource list 1000 gives a code from its first three characters and a name
        // from its fifth character on; the first entry for a code wins.
        for (const QString &e : ladeResListe(1000)) {
            const QByteArray code = kodiert(e.left(3));
            if (!h.contains(code))
                h.insert(code, kodiert(e.mid(4)));
        }
        return h;
    }();
    if (code.isEmpty()) {
        satz += keineAngaben;
        return;
    }
    const auto it = namen.constFind(code.toByteArray());
    if (it != namen.cend()) {
        satz += *it;
        return;
    }
    // An unknown code becomes notice text in the field, not an error.
    satz += "konnte Nationencode ";
    satz += code;
    satz += " nicht zuordnen";
}

struct Schluessel {
    qint32 fallNr;
    qint32 betrNr;
};

// One record of a map, each field followed by the separator, appended to satz.
void baueSatz(Zeilenpuffer &satz, const Map &map, bool istDiag, const Rohfelder &kern, const Rohfelder &diag,
              QByteArrayView fallNr, QByteArrayView betrNr)
{
    static const QByteArray kA = kodiert(optionsliste(Liste::Zuvor).eintraege.first().text);
    // satz may already hold earlier text, so satzAnfang marks where this record starts;
    // letztesFeld lets the Icd0000 case reach back into the field before it.
    const qsizetype satzAnfang = satz.size();
    qsizetype letztesFeld = satzAnfang; // start of the field written last
    // Counters per record: the n-th HdOhne entry, counted from 0, compares its value with n, and
    // IvKonsum works the same way.
    int hdOhne = 0, ivKonsum = 0;
    for (const RohEintrag &e : map.eintraege) {
        const Rohfelder &zeile = e.quelle == 'K' ? kern : diag;
        const QByteArrayView wert = e.quelle ? feldNr(zeile, e.spalte) : QByteArrayView();
        qsizetype anfang = satz.size();
        switch (e.typ) {
        case Itemtyp::Option: haengeOptionAn(satz, e, wert); break;
        case Itemtyp::Zahl:
            // Only the diagnosis map drops a value of exactly "0"; "00" is still written.
            if (!istDiag || wert != "0")
                satz += wert;
            break;
        case Itemtyp::Text: satz += wert; break;
        case Itemtyp::Datum:
            if (wert.isEmpty())
                satz += "offen";
            else
                satz += wert;
            break;
        case Itemtyp::IdKern: satz += fallNr; break;
        case Itemtyp::IdBetr: satz += betrNr; break;
        case Itemtyp::Nation: haengeNationAn(satz, wert); break;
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
            haengeOptionAn(satz, e, wert);
            // When the option text just written is exactly "1" and a field precedes it in this
            // record, that previous field's text is replaced by diagnosis column 160.
            if (satz.ansicht().sliced(anfang) == "1" && anfang > satzAnfang) {
                const QByteArrayView alter = feldNr(diag, 160);
                // The length of the previous field without its separator. With the previous field
                // at 10 to 12 and its separator at 13, anfang 14 gives 3; an age of "27" replaces
                // it and moves anfang to 13.
                const qsizetype bisher = anfang - 1 - letztesFeld;
                satz.ersetze(letztesFeld, bisher, alter);
                // anfang must follow the shift so that letztesFeld points at this field's real
                // start.
                anfang += alter.size() - bisher;
            }
            break;
        }
        // Example: the third HdOhne entry of a record gives "Wahr" only when its value reads as 2.
        case Itemtyp::HdOhne: satz += zahlwert(wert) == hdOhne++ ? "Wahr" : "Falsch"; break;
        case Itemtyp::IvKonsum: satz += zahlwert(wert) == ivKonsum++ ? "Wahr" : "Falsch"; break;
        case Itemtyp::IcdPsy:
        case Itemtyp::IcdNeu:
            // Writes the code without its first character.
            if (!wert.isEmpty())
                satz += wert.sliced(1);
            break;
        case Itemtyp::Unbekannt: satz += '?'; break;
        }
        // Every field, the last one included, ends with the separator.
        satz += TRENN_BYTE;
        letztesFeld = anfang;
    }
}

QByteArray geschlecht(QByteArrayView code)
{
    // Compares exactly with the decimal form of each option's code, so " 1" or "01" gives the
    // error text.
    for (const Option &o : optionsliste(Liste::Geschlecht).eintraege)
        if (code == QByteArray::number(o.code))
            return kodiert(o.text);
    return "Fehler in Geschlecht";
}

// identitaet: the fields of the client's extraExp.txt line, empty when it has none.
void baueKernSatz(Zeilenpuffer &satz, QByteArrayView fallNr, const Rohfelder &identitaet, QByteArrayView k8)
{
    // Field layout: empty, fallNr, empty, identity fields 2 to 6, sex and birth date, each
    // followed by the separator. Identity field 1 is replaced by fallNr.
    satz += TRENN_BYTE;
    satz += fallNr;
    satz += TRENN_BYTE;
    for (int i = 2; i <= 6; ++i) {
        satz += TRENN_BYTE;
        satz += feldNr(identitaet, i);
    }
    satz += TRENN_BYTE;
    satz += geschlecht(k8);
    satz += TRENN_BYTE;
    // Without an identity line the birth date is not known.
    const QByteArrayView gebdatum = feldNr(identitaet, 7);
    // The empty identity is checked on its own, so a missing line gives "unbekannt" whatever
    // istUnbekannt makes of an empty field.
    if (identitaet.isEmpty() || istUnbekannt(gebdatum))
        satz += "unbekannt";
    else
        satz += gebdatum;
    satz += TRENN_BYTE;
}

QByteArray kanonisch(QByteArrayView spalte)
{
    const auto id = leseSchluessel(spalte);
    // A numeric key is rewritten in decimal form, as kdsZuNordax writes it; anything else is kept
    // as it stands.
    return id ? QByteArray::number(*id) : spalte.toByteArray();
}

// The bytes of a text given to the public functions: a text without them gives its lossy
// Latin-1 form, as nothing of it can be written anyway.
QByteArray alsBytes(const QString &text)
{
    return win1252::kodiere(text).value_or(text.toLatin1());
}

// A record of a map from a pair of lines given as text.
QString erstelleDS(const Map &map, bool istDiag, const QString &kdsKernZeile, const QString &kdsDiagZeile)
{
    const QByteArray kb = alsBytes(kdsKernZeile), db = alsBytes(kdsDiagZeile);
    Rohfelder k, d;
    zerlegeRoh(kb, ';', k);
    zerlegeRoh(db, ';', d);
    Zeilenpuffer satz;
    baueSatz(satz, map, istDiag, k, d, kanonisch(feldNr(k, 2)), kanonisch(feldNr(k, 3)));
    return win1252::dekodiere(satz.ansicht());
}

} // namespace

QString erstelleBetrDS(const QString &kdsKernZeile, const QString &kdsDiagZeile)
{
    return erstelleDS(maps().betr, false, kdsKernZeile, kdsDiagZeile);
}

QString erstelleDiagDS(const QString &kdsKernZeile, const QString &kdsDiagZeile)
{
    return erstelleDS(maps().diag, true, kdsKernZeile, kdsDiagZeile);
}

QString erstelleKernDS(const QString &kdsKernZeile, const QStringList &extraFelder)
{
    const QByteArray kb = alsBytes(kdsKernZeile);
    // The fields are joined and split again, so they go through the same byte encoding and feldNr
    // look-up as an extraExp.txt line.
    const QByteArray extra = alsBytes(extraFelder.join(TRENNER));
    Rohfelder k, identitaet;
    zerlegeRoh(kb, ';', k);
    // An empty list leaves the identity empty, which gives "unbekannt" as the birth date.
    if (!extraFelder.isEmpty())
        zerlegeRoh(extra, TRENN_BYTE, identitaet);
    Zeilenpuffer satz;
    baueKernSatz(satz, kanonisch(feldNr(k, 2)), identitaet, feldNr(k, 8));
    return win1252::dekodiere(satz.ansicht());
}

QString kdsZuNordax(const QString &pfadKDSKern, const QString &pfadKDSDiagnose,
                    const QString &pfadKernDat, const QString &pfadBetrDat,
                    const QString &pfadDiagDat, const QString &pfadExtraExp,
                    const Zeilenherkunft *kernHerkunft, const Zeilenherkunft *betrHerkunft)
{
    // Checked before any file is read.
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
    // Each key lists its diagnosis line indexes in file order, which is also the order their
    // records are written.
    diagNachSchluessel.reserve(diag.size());
    for (qsizetype i = 0; i < diag.size(); ++i)
        diagNachSchluessel[textSchluessel(diag[i].bytes)].append(i);

    // Everything is checked before anything is written: the keys, the identity look-ups,
    // and that no key stands for two different episodes.
    QList<Schluessel> kernSchluessel;
    kernSchluessel.reserve(kern.size());
    QHash<qint64, qsizetype> ersteMitSchluessel;
    QHash<qint32, std::optional<QByteArray>> identitaetVon;
    QStringList doppelt;
    auto meldeDoppelt = [&doppelt](qint32 fallNr, qint32 betrNr) {
        const QString name = QString::number(fallNr) + QLatin1Char('/') + QString::number(betrNr);
        if (!doppelt.contains(name))
            doppelt << name;
    };
    // Every episode line must carry numeric ids; the first failure ends the step and names its
    // line.
    for (qsizetype i = 0; i < kern.size(); ++i) {
        const QByteArrayView z = kern[i].bytes;
        const auto fallNr = leseSchluessel(rohSpalte(z, 2));
        if (!fallNr)
            return keineZahl(betrHerkunft, pfadKDSKern, kern[i].zeilenNr, QStringLiteral("Die Klienten-ID"),
                             win1252::dekodiere(rohSpalte(z, 2)));
        const auto betrNr = leseSchluessel(rohSpalte(z, 3));
        if (!betrNr)
            return keineZahl(betrHerkunft, pfadKDSKern, kern[i].zeilenNr, QStringLiteral("Die Betreuungsnummer"),
                             win1252::dekodiere(rohSpalte(z, 3)));
        kernSchluessel.append({*fallNr, *betrNr});
        // Each client is looked up once. A missing identity line is cached as nullopt and is not
        // an error.
        if (!identitaetVon.contains(*fallNr)) {
            std::optional<QByteArray> zeile;
            if (const auto fehler = identitaeten.suche(*fallNr, zeile))
                return *fehler;
            identitaetVon.insert(*fallNr, zeile);
        }
        // Packs both ids into one number; the quint32 cast keeps a negative betrNr from filling
        // the upper half with ones.
        const qint64 paar = (qint64(*fallNr) << 32) | quint32(*betrNr);
        const auto erste = ersteMitSchluessel.constFind(paar);
        // A repeated key counts as a conflict only when its line differs from the first line with
        // that key.
        if (erste == ersteMitSchluessel.cend())
            ersteMitSchluessel.insert(paar, i);
        else if (kern[*erste].bytes != kern[i].bytes)
            meldeDoppelt(*fallNr, *betrNr);
        // Identical lines give identical records, which the run's duplicate removal drops.
        if (const auto paare = diagNachSchluessel.constFind(textSchluessel(z)); paare != diagNachSchluessel.cend())
            for (qsizetype p : *paare)
                if (diag[p].bytes != diag[paare->first()].bytes)
                    meldeDoppelt(*fallNr, *betrNr);
    }
    // Example: with 23 conflicting keys, the first 20 are listed and " und 3 weitere" is added.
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

    // Outputs are opened only after every check has passed, so a rejected input never opens them.
    Zeilenausgabe kernAus(pfadKernDat), betrAus(pfadBetrDat), diagAus(pfadDiagDat);
    for (Zeilenausgabe *aus : {&kernAus, &betrAus, &diagAus})
        if (aus->fehler() != Dateiergebnis::Ok)
            return schrittFehlerText(SCHRITT4_NAME, aus->fehler(), aus->pfad());

    // Clients whose record is already written; a client gets one record even when it has several
    // episodes.
    QSet<qint32> geschrieben;
    Rohfelder kernSpalten, diagSpalten, identitaet;
    Zeilenpuffer satz;
    for (qsizetype i = 0; i < kern.size(); ++i) {
        const auto paare = diagNachSchluessel.constFind(textSchluessel(kern[i].bytes));
        // Episode lines without a diagnosis line produce no records at all, not even the client
        // record.
        if (paare == diagNachSchluessel.cend())
            continue;
        zerlegeRoh(kern[i].bytes, ';', kernSpalten);
        const QByteArray fallNr = QByteArray::number(kernSchluessel[i].fallNr);
        const QByteArray betrNr = QByteArray::number(kernSchluessel[i].betrNr);
        for (qsizetype p : *paare) {
            // The client record is written just before that client's first pair of records.
            if (!geschrieben.contains(kernSchluessel[i].fallNr)) {
                geschrieben.insert(kernSchluessel[i].fallNr);
                // The check loop inserted every client id into identitaetVon, so this find always
                // hits.
                const std::optional<QByteArray> &extra = *identitaetVon.constFind(kernSchluessel[i].fallNr);
                // Cleared first so a client without an identity line does not inherit the previous
                // client's fields.
                identitaet.clear();
                if (extra)
                    zerlegeRoh(*extra, TRENN_BYTE, identitaet);
                satz.leere();
                baueKernSatz(satz, fallNr, identitaet, feldNr(kernSpalten, 8));
                kernAus.schreibeRoh(satz.ansicht());
            }
            // Each diagnosis line with the key gives one record from each map, built from the same
            // pair of split lines.
            zerlegeRoh(diag[p].bytes, ';', diagSpalten);
            satz.leere();
            baueSatz(satz, maps().betr, false, kernSpalten, diagSpalten, fallNr, betrNr);
            betrAus.schreibeRoh(satz.ansicht());
            satz.leere();
            baueSatz(satz, maps().diag, true, kernSpalten, diagSpalten, fallNr, betrNr);
            diagAus.schreibeRoh(satz.ansicht());
        }
    }
    // The outputs are closed in order, and the first failure is returned.
    for (Zeilenausgabe *aus : {&kernAus, &betrAus, &diagAus})
        if (aus->schliesse() != Dateiergebnis::Ok)
            return schrittFehlerText(SCHRITT4_NAME, aus->fehler(), aus->pfad());
    return {};
}
