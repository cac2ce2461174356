/*
 * Builds the two item maps that tell, field by field, how BetrDat and DiagDat records map to
 * source columns and KDS codes, and reads such entries back for look-ups. erstelleBetrItemMap
 * turns each field of betrFelder() into one entry by its kind and option list. erstelleDiagItemMap
 * adds two id entries, eight entries per problem group, twelve ICD and text entries and a closing
 * empty one. Every entry passes through eintrag, which pads it to ITEMMAP_FELDER fields so that
 * the label and code positions line up for getOptionText. leseItemeintrag parses an entry's source
 * column and keyword; getNationName resolves codes through resource list 1000, which it loads
 * once.
 */
#include "Itemmaps.h"

#include <QHash>
#include <algorithm>

#include "core/BetrDatFelder.h"
#include "core/DiagDatFelder.h"
#include "core/Optionslisten.h"
#include "core/Stringtabelle.h"
#include "core/Zeichen.h"

namespace {

// The three markers that getOptionText treats specially; LEER also serves as the type keyword of
// the entries that have no column.
const QString LEER = QStringLiteral("<leer>");
const QString SONST = QStringLiteral("<sonst>");
const QString TEXT = QStringLiteral("<text>");

// An entry: source, keyword, then labels/codes or hint texts from field 3 on, padded to
// 59 fields.
QString eintrag(const QString &quelle, const QString &typ, const QStringList &paare = {})
{
    // At most 56 pair fields fit after source and keyword, so in debug builds at least the last
    // field is always left empty.
    Q_ASSERT(paare.size() <= ITEMMAP_FELDER - 3);
    QStringList felder{quelle, typ};
    felder += paare;
    // Padding keeps every entry at 59 fields. For example, eintrag("", "idKern") gives the two
    // named fields plus 57 empty ones, joined by 58 separators.
    while (felder.size() < ITEMMAP_FELDER)
        felder.append(QString());
    return felder.join(TRENNER);
}

// For example, spalte('D', 159) gives "D159", the form leseItemeintrag parses back into quelle 'D'
// and spalte 159.
QString spalte(char art, int nr) { return QLatin1Char(art) + QString::number(nr); }

void haengePaarAn(QStringList &paare, const QString &label, const QString &code)
{
    paare << label << code;
}

void haengePaarAn(QStringList &paare, const QString &label, std::optional<int> code)
{
    // A list entry without a code gets an empty code field.
    paare << label << (code ? QString::number(*code) : QString());
}

// The entries of a list as label/code pairs in the order of their codes, as the export's
// code lists give them ("k.A." 0, "nein" 1, "ja" 2 whatever order a control shows).
QStringList nachCode(Liste liste)
{
    // The entries are copied because they are sorted here; stable_sort keeps registry order among
    // entries with equal codes.
    QList<Option> eintraege = optionsliste(liste).eintraege;
    std::stable_sort(eintraege.begin(), eintraege.end(),
                     [](const Option &a, const Option &b) { return a.code < b.code; });
    QStringList paare;
    for (const Option &o : eintraege)
        haengePaarAn(paare, o.text, o.code);
    return paare;
}

// The codes of a list's entries, each as its own label (group fields that store the code).
QStringList codesAlsLabel(Liste liste, qsizetype ab)
{
    const QList<Option> &eintraege = optionsliste(liste).eintraege;
    QStringList paare;
    // Starts at index ab, so ab = 1 skips the list's first entry. For example, code 11 yields the
    // pair "11"/"11", so the stored text is the code itself.
    for (qsizetype i = ab; i < eintraege.size(); ++i)
        haengePaarAn(paare, QString::number(eintraege[i].code), eintraege[i].code);
    return paare;
}

// The list's first entry, whose text these entries use as the text for no answer.
const Option &erster(Liste liste) { return optionsliste(liste).eintraege.first(); }

// Fields of a fixed kind get their own keyword and hint texts and return early; the list kinds
// fall through to an "option" entry built from the field's option list.
QString betrEintrag(const BetrFeld &f)
{
    const QString quelle = QString::fromLatin1(f.kds);
    switch (f.art) {
    case Feldart::Id:
        // Field 1 is the client id; any other Id field is the episode id. Neither has a source
        // column.
        return eintrag(QString(), f.nr == 1 ? QStringLiteral("idKern") : QStringLiteral("idBetr"));
    case Feldart::Datum:
        return eintrag(quelle, QStringLiteral("datum"), {QStringLiteral("<NN.NN.NNNN>")});
    case Feldart::DatumOderOffen:
        return eintrag(quelle, QStringLiteral("datum"),
                       {QStringLiteral("<NN.NN.NNNN>"), QString(), QStringLiteral("<offen>")});
    case Feldart::Nation:
        return eintrag(quelle, QStringLiteral("nation"),
                       {erster(f.liste).text, LEER, QStringLiteral("<XXX> ")});
    case Feldart::Anzahl: {
        const QString kA = erster(f.liste).text;
        // Kinder pairs the first entry's text with that entry's own code; Kontakte leaves its code
        // empty.
        if (f.liste == Liste::Kinder)
            return eintrag(quelle, QStringLiteral("kinder"),
                           {kA, QString::number(erster(f.liste).code), QStringLiteral("<0..98>"),
                            QStringLiteral("<0..N>")});
        if (f.liste == Liste::Kontakte)
            return eintrag(quelle, QStringLiteral("kontakte"),
                           {kA, QString(), QStringLiteral("<1-999>"), QStringLiteral("<N>")});
        // Every other count field reads code "0" as the first entry's text.
        return eintrag(quelle, QStringLiteral("zuvor"),
                       {kA, QStringLiteral("0"), QStringLiteral("<0..N>"), QStringLiteral("<0..N>")});
    }
    case Feldart::Haupteinkommen:
        return eintrag(quelle, QStringLiteral("zahl"), {QStringLiteral("<1-12>")});
    case Feldart::WahrFalsch:
        // The keyword is chosen by the field name's prefix "HDohne"; every other true/false field
        // becomes "ivKonsum".
        return eintrag(quelle,
                       QString::fromLatin1(f.name).startsWith(QLatin1String("HDohne"))
                           ? QStringLiteral("hdOhne")
                           : QStringLiteral("ivKonsum"),
                       {QStringLiteral("<WAHR, FALSCH>")});
    case Feldart::Memo:
        // Empty source and empty keyword; leseItemeintrag reads this entry as Itemtyp::Unbekannt.
        return eintrag(QString(), QString());
    case Feldart::Liste:
    case Feldart::KANeinJa:
    case Feldart::KeineAngabenNeinJa:
    case Feldart::KeineAngabenJaNein:
    case Feldart::JaNein:
        break;
    }
    QStringList paare;
    // Field 6 also takes an empty column, which the old layout never fills, as no answer.
    if (f.liste == Liste::BetrGru)
        haengePaarAn(paare, erster(f.liste).text, QString());
    paare += nachCode(f.liste);
    // With BetrGru the empty code comes first, so getOptionText finds it before any pair from the
    // list.
    return eintrag(quelle, QStringLiteral("option"), paare);
}

// Label "1" marks the main-diagnosis group: one group of each ICD family carries its codes,
// the others of the family list them with "0".
QStringList hauptdiagnosePaare(int g)
{
    QStringList paare;
    const Problemgruppe &gruppe = problemgruppe(g);
    if (gruppe.art == Gruppenart::Substanz) {
        static const QList<int> markiert{1, 2, 6, 8, 10, 12, 15, 18, 19, 20};
        const QString label = markiert.contains(g) ? QStringLiteral("1") : QStringLiteral("0");
        // For example, a group code of 35 gives family "3"; with the first digits 1 and 2
        // collected below, the pairs get codes "31" and "32".
        const QString familie = QString::number(gruppe.code / 10);
        QStringList ziffern; // first digits of the dependence codes: 1x, 2x
        for (const Option &o : optionsliste(Liste::Abhaengigkeit).eintraege) {
            const QString z = QString::number(o.code).left(1);
            if (o.code > 0 && !ziffern.contains(z))
                ziffern << z;
        }
        for (const QString &z : ziffern)
            haengePaarAn(paare, label, familie + z);
        // Only the marked groups also carry the bare family code.
        if (markiert.contains(g))
            haengePaarAn(paare, label, familie);
    } else if (gruppe.art == Gruppenart::MissbrauchSpiel) {
        // Groups up to 23 carry their own code. Later groups use the code with its last digit set
        // to 0 (code 67 gives "60"), labelled "1" only for group 24.
        if (g <= 23)
            haengePaarAn(paare, QStringLiteral("1"), QString::number(gruppe.code));
        else // the gambling groups share one code; the first carries it
            haengePaarAn(paare, g == 24 ? QStringLiteral("1") : QStringLiteral("0"),
                         QString::number(gruppe.code / 10 * 10));
    } else {
        const QString familie = QString::number(gruppe.code / 10);
        const QList<Option> &eintraege = optionsliste(Liste::Essstoerung).eintraege;
        // One code per eating-disorder entry from the second on, then the bare family, all
        // labelled "1".
        for (qsizetype i = 1; i < eintraege.size(); ++i)
            haengePaarAn(paare, QStringLiteral("1"), familie + QString::number(eintraege[i].code));
        haengePaarAn(paare, QStringLiteral("1"), familie);
    }
    // "<sonst>" matches every value, and getOptionText returns on the first match, so this pair
    // must stay last. Any code not listed before it reads as "0".
    haengePaarAn(paare, QStringLiteral("0"), SONST);
    return paare;
}

// "<leer>" with a list's code for the empty text, then the list (C, G).
QStringList leerDavor(Liste liste)
{
    QStringList paare;
    haengePaarAn(paare, LEER, optionsliste(liste).leerCode);
    return paare + nachCode(liste);
}

// Always returns eight entries per group in the same order, so the DiagDat field positions are the
// same for every kind of group. Fields that a kind lacks get the empty "<leer>" entry.
QStringList gruppenEintraege(int g)
{
    const QString zahl = QStringLiteral("zahl");
    const QString option = QStringLiteral("option");
    const QString nichts = eintrag(QString(), LEER);
    QStringList hdAlterPaare;
    // Age code "0" reads as the first age text. Any other code is returned as itself through
    // TEXT/SONST, for example "17" stays "17".
    haengePaarAn(hdAlterPaare, erster(Liste::Lebensalter).text, QStringLiteral("0"));
    haengePaarAn(hdAlterPaare, TEXT, SONST);
    const QString hdAlter = eintrag(spalte('D', 160), QStringLiteral("hdAlter"), hdAlterPaare);
    const QString hd = eintrag(spalte('D', 159), QStringLiteral("icd0000"), hauptdiagnosePaare(g));

    const Problemgruppe &gruppe = problemgruppe(g);
    if (gruppe.art == Gruppenart::Substanz) {
        // Six consecutive columns per substance group: group 1 uses D4 to D9, group 2 uses D10 to
        // D15.
        const int d = 6 * g - 2;
        // The first pair maps the value "<leer>" to the empty text; then each dependence code
        // stands for itself.
        QStringList abhaengigkeit{LEER, LEER};
        abhaengigkeit += codesAlsLabel(Liste::Abhaengigkeit, 0);
        // Risky use: "0" is stored as "k.A.", so "k.A." comes first.
        const QList<Option> &risiko = optionsliste(Liste::RiskanterKonsum).eintraege;
        QStringList riskant;
        haengePaarAn(riskant, risiko.first().text, risiko.first().code);
        haengePaarAn(riskant, LEER, optionsliste(Liste::RiskanterKonsum).leerCode);
        for (qsizetype i = 1; i < risiko.size(); ++i)
            haengePaarAn(riskant, risiko[i].text, risiko[i].code);
        return {eintrag(spalte('D', d), option, leerDavor(Liste::Konsumart)),
                eintrag(spalte('D', d + 1), zahl), eintrag(spalte('D', d + 2), zahl),
                eintrag(spalte('D', d + 3), option, abhaengigkeit),
                eintrag(spalte('D', d + 4), zahl),
                eintrag(spalte('D', d + 5), option, riskant), hdAlter, hd};
    }
    if (gruppe.art == Gruppenart::MissbrauchSpiel) {
        // Four columns per group from group 21 on: group 21 uses D125 to D128, group 22 uses D129
        // to D132.
        const int d = 125 + 4 * (g - 21);
        return {nichts, eintrag(spalte('D', d), zahl), eintrag(spalte('D', d + 1), zahl),
                eintrag(spalte('D', d + 2), option, leerDavor(Liste::Missbrauch)),
                eintrag(spalte('D', d + 3), zahl), nichts, hdAlter, hd};
    }
    // All groups of the remaining kind share the columns D157 and D158.
    QStringList essstoerung;
    haengePaarAn(essstoerung, LEER, optionsliste(Liste::Essstoerung).leerCode);
    essstoerung += codesAlsLabel(Liste::Essstoerung, 1);
    return {nichts, nichts, nichts, eintrag(spalte('D', 157), option, essstoerung),
            eintrag(spalte('D', 158), zahl), nichts, hdAlter, hd};
}

} // namespace

QStringList erstelleBetrItemMap()
{
    QStringList map;
    // One entry per record field, in the order of betrFelder().
    for (const BetrFeld &f : betrFelder())
        map << betrEintrag(f);
    return map;
}

QStringList erstelleDiagItemMap()
{
    QStringList map{eintrag(QString(), QStringLiteral("idKern")),
                    eintrag(QString(), QStringLiteral("idBetr"))};
    // The entry count, 2 + 8 per group + 12 + 1, must equal DIAG_FELDER; the assert below checks
    // this only in debug builds.
    for (int g = 1; g <= ANZ_DIAGGRUPPEN; ++g)
        map += gruppenEintraege(g);
    for (int i = 0; i < 4; ++i)
        map << eintrag(spalte('D', 162 + i), QStringLiteral("icdPsy"), {QStringLiteral("<##.##>")});
    for (int i = 0; i < 4; ++i)
        map << eintrag(spalte('D', 166 + i), QStringLiteral("icdNeu"), {QStringLiteral("<##.##>")});
    for (int i = 0; i < 4; ++i)
        map << eintrag(spalte('D', 170 + i), QStringLiteral("text"), {QStringLiteral("<?##.##>")});
    map << eintrag(QString(), LEER);
    Q_ASSERT(map.size() == DIAG_FELDER);
    return map;
}

Itemeintrag leseItemeintrag(const QString &text)
{
    Itemeintrag e;
    e.felder = text.split(TRENNER);
    const QString quelle = e.felder.value(0);
    bool ok = false;
    // A source is taken only when it is K or D followed by a positive number. "K13" gives 'K' and
    // 13, while "", "K0" or "X3" leave quelle 0 and spalte 0.
    const int nr = quelle.mid(1).toInt(&ok);
    if (ok && nr > 0 && (quelle.startsWith(QLatin1Char('K')) || quelle.startsWith(QLatin1Char('D')))) {
        e.quelle = quelle[0].toLatin1();
        e.spalte = nr;
    }
    static const QHash<QString, Itemtyp> typen{
        {QStringLiteral("option"), Itemtyp::Option},     {QStringLiteral("zahl"), Itemtyp::Zahl},
        {QStringLiteral("text"), Itemtyp::Text},         {QStringLiteral("datum"), Itemtyp::Datum},
        {QStringLiteral("idKern"), Itemtyp::IdKern},     {QStringLiteral("idBetr"), Itemtyp::IdBetr},
        {QStringLiteral("nation"), Itemtyp::Nation},     {QStringLiteral("kinder"), Itemtyp::Kinder},
        {QStringLiteral("zuvor"), Itemtyp::Zuvor},       {QStringLiteral("kontakte"), Itemtyp::Kontakte},
        {QStringLiteral("hdAlter"), Itemtyp::HdAlter},   {QStringLiteral("icd0000"), Itemtyp::Icd0000},
        {QStringLiteral("hdOhne"), Itemtyp::HdOhne},     {QStringLiteral("ivKonsum"), Itemtyp::IvKonsum},
        {QStringLiteral("icdPsy"), Itemtyp::IcdPsy},     {QStringLiteral("icdNeu"), Itemtyp::IcdNeu},
        {LEER, Itemtyp::Leer},
    };
    // The keyword is looked up exactly, with case. An unlisted or empty keyword gives Unbekannt.
    e.typ = typen.value(e.felder.value(1), Itemtyp::Unbekannt);
    return e;
}

QString getOptionText(const Itemeintrag &e, QStringView wert)
{
    // Code fields 4, 6, ..., 58; a field beyond the entry's end reads as empty.
    for (int code = 3; code < ITEMMAP_FELDER - 1; code += 2) {
        const QString &c = code < e.felder.size() ? e.felder[code] : QString();
        const bool sonst = c == SONST;
        if (sonst || c == wert) {
            const QString &label = e.felder[code - 1];
            // "<sonst>" with label "<text>" passes the value through unchanged; a "<leer>" label
            // yields the empty string.
            if (sonst && label == TEXT)
                return wert.toString();
            return label == LEER ? QString() : label;
        }
    }
    // No match gives, for example, "'99' nicht gefunden".
    return QLatin1Char('\'') + wert.toString() + QStringLiteral("' nicht gefunden");
}

QString getOptionText(const QString &eintrag, const QString &wert)
{
    return getOptionText(leseItemeintrag(eintrag), wert);
}

QString getNationName(const QString &code)
{
    if (code.isEmpty())
        return optionsliste(Liste::Nation).eintraege.first().text;
    // Built once, on the first call with a non-empty code. Each resource line gives its first
    // three characters as key and the text from the fifth character on as name; the first line
    // with a key wins.
    static const QHash<QString, QString> namen = [] {
        QHash<QString, QString> h;
        for (const QString &e : ladeResListe(1000))
            if (!h.contains(e.left(3)))
                h.insert(e.left(3), e.mid(4));
        return h;
    }();
    const auto it = namen.constFind(code);
    if (it != namen.cend())
        return *it;
    return QStringLiteral("konnte Nationencode ") + code + QStringLiteral(" nicht zuordnen");
}
