/*
 * Byte-level helpers that the import steps use to read and build lines without decoding them:
 * trimming blanks, reading German dates and leading numbers, splitting a line into field views,
 * growing a line buffer, and wording line and value error messages. A date passes through
 * zerlegeDatum, which checks its shape, and then alsDatum, which expands a two-digit year and
 * checks the calendar. The views handed back by getrimmt and zerlegeRoh point into the caller's
 * bytes and live only as long as those bytes do.
 */
#include "Importdateien.h"

#include <QDir>

#include <cstring>

#include "core/Rohfeld.h"
#include "core/Win1252.h"
#include "core/Zeichen.h"
#include "core/moFelder.h"

namespace {
// Blanks as QString::trimmed() drops them, for the bytes a Windows-1252 file can hold.
bool istLeerzeichen(char c)
{
    // '\t' to '\r' covers tab, line feed, vertical tab, form feed and carriage return; 0xA0 is the
    // no-break space of Windows-1252.
    return c == ' ' || (c >= '\t' && c <= '\r') || c == char(0xA0);
}

QByteArrayView getrimmt(QByteArrayView t)
{
    qsizetype a = 0, e = t.size();
    while (a < e && istLeerzeichen(t[a]))
        ++a;
    while (e > a && istLeerzeichen(t[e - 1]))
        --e;
    // The result is a view into t; a text made only of blanks gives an empty view.
    return t.sliced(a, e - a);
}

bool istZiffer(char c) { return c >= '0' && c <= '9'; }

// Day, month and year of a text of the form d.m.yy or d.m.yyyy (one or two digits for day
// and month), blanks around it dropped; jahrStellen tells 2 or 4.
struct Datumsteile {
    int tag = 0, monat = 0, jahr = 0, jahrStellen = 0;
};
std::optional<Datumsteile> zerlegeDatum(QByteArrayView text)
{
    const QByteArrayView t = getrimmt(text);
    int teil[3] = {0, 0, 0}, stellen[3] = {0, 0, 0};
    int n = 0;
    // Digits build up the current part, and each dot moves on to the next part; a third dot or any
    // other byte fails, and a fifth digit in one part fails at once, which also keeps the sum far
    // from overflow.
    for (char c : t) {
        if (istZiffer(c)) {
            teil[n] = teil[n] * 10 + (c - '0');
            if (++stellen[n] > 4)
                return std::nullopt;
        } else if (c == '.' && n < 2) {
            ++n;
        } else {
            return std::nullopt;
        }
    }
    // Example: "5.3.70" gives parts 5, 3 and 70 with 1, 1 and 2 digits and passes; "1.1.123" fails
    // on its three-digit year, and an empty text fails because no dot was seen.
    if (n != 2 || stellen[0] < 1 || stellen[0] > 2 || stellen[1] < 1 || stellen[1] > 2
        || (stellen[2] != 2 && stellen[2] != 4))
        return std::nullopt;
    return Datumsteile{teil[0], teil[1], teil[2], stellen[2]};
}

std::optional<QDate> alsDatum(const Datumsteile &t)
{
    // Two-digit years below 30 go to the 2000s, so 29 becomes 2029 and 30 becomes 1930; a
    // four-digit year is taken as written.
    const int jahr = t.jahrStellen == 2 ? t.jahr + (t.jahr < 30 ? 2000 : 1900) : t.jahr;
    const QDate d(jahr, t.monat, t.tag);
    // QDate rejects impossible days, so "31.02.1970" gives nullopt.
    if (!d.isValid())
        return std::nullopt;
    return d;
}
} // namespace

std::optional<QDate> leseDeutschesDatum(QByteArrayView text, int *jahrWieGeschrieben)
{
    const auto t = zerlegeDatum(text);
    // The written year is reported whenever the shape parses, even when the date is impossible:
    // "31.02.70" reports 70 and returns nullopt.
    if (t && jahrWieGeschrieben)
        *jahrWieGeschrieben = t->jahr;
    return t ? alsDatum(*t) : std::nullopt;
}

std::optional<QByteArray> mitVierstelligemJahr(QByteArrayView text)
{
    const auto t = zerlegeDatum(text);
    // Four-digit years give nullopt, and so do impossible dates.
    if (!t || t->jahrStellen != 2)
        return std::nullopt;
    const auto d = alsDatum(*t);
    if (!d)
        return std::nullopt;
    // Day and month are padded: "5.3.70" becomes "05.03.1970".
    return d->toString(QStringLiteral("dd.MM.yyyy")).toLatin1();
}

double leseZahlAmAnfang(QByteArrayView text)
{
    qsizetype i = 0;
    // Only spaces and tabs are skipped here, not the wider set that istLeerzeichen accepts.
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    // anfang stays before the sign, so the sign is part of the slice; no exponent is read.
    const qsizetype anfang = i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    while (i < text.size() && istZiffer(text[i]))
        ++i;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && istZiffer(text[i]))
            ++i;
    }
    bool ok = false;
    const double wert = text.sliced(anfang, i - anfang).toByteArray().toDouble(&ok);
    return ok ? wert : 0.0;
}

// The whole text must match, so surrounding blanks make it differ.
bool istUnbekannt(QByteArrayView text)
{
    // No Windows-1252 letter folds to an ASCII one.
    return text.compare(QByteArrayView("unbekannt"), Qt::CaseInsensitive) == 0;
}

bool istLeerzeile(QByteArrayView zeile)
{
    // An empty line counts as blank.
    return getrimmt(zeile).isEmpty();
}

void zerlegeRoh(QByteArrayView zeile, char trenn, Rohfelder &felder)
{
    felder.clear();
    // Fields are short: a plain loop beats a library search per field.
    const char *p = zeile.data();
    const char *anfang = p;
    const char *ende = p + zeile.size();
    for (; p != ende; ++p)
        if (*p == trenn) {
            // Fields are views into zeile and stay valid only while its bytes do; with ';', "a;;b"
            // gives "a", "" and "b", and "a;" gives "a" and an empty last field.
            felder.append(QByteArrayView(anfang, p - anfang));
            anfang = p + 1;
        }
    // The last field is appended after the loop, so n separators always give n + 1 fields.
    felder.append(QByteArrayView(anfang, ende - anfang));
}

void Zeilenpuffer::ersetze(qsizetype von, qsizetype laenge, QByteArrayView neu)
{
    // The tail is copied out first because the appends below can reallocate m_daten or overwrite
    // it; for example, in "ab|cd|ef", von 3, laenge 2 and neu "x" give "ab|x|ef". von plus laenge
    // must not pass the current length.
    const QByteArray rest(m_daten.data() + von + laenge, m_laenge - von - laenge);
    m_laenge = von;
    *this += neu;
    *this += rest;
}

QByteArray kodiert(const QString &text)
{
    const auto bytes = win1252::kodiere(text);
    // Q_ASSERT fires only in debug builds; in other builds a text without Windows-1252 bytes falls
    // back to its Latin-1 form.
    Q_ASSERT(bytes);
    return bytes.value_or(text.toLatin1());
}

std::optional<qint32> leseSchluessel(QByteArrayView feld)
{
    // Passes the field on as a begin and end pointer pair.
    return leseSchluesselAus(feld.data(), feld.data() + feld.size());
}

bool hatZeilenumbruch(QByteArrayView text)
{
    return text.contains('\r') || text.contains('\n');
}

QString zeilenFehler(const QString &pfad, qint64 zeile, const QString &was)
{
    // Reads as: Datei <native path>, Zeile <n>: <was>.
    return QStringLiteral("Datei ") + QDir::toNativeSeparators(pfad) + QStringLiteral(", Zeile ")
           + QString::number(zeile) + QStringLiteral(": ") + was;
}

QString zeilenFehler(const Zeilenherkunft *herkunft, const QString &pfad, qint64 k, const QString &was)
{
    // k counts from 1; a k outside the recorded lines, or a missing herkunft, falls back to the
    // scratch path and k itself.
    if (herkunft && k >= 1 && k <= herkunft->zeilen.size())
        return zeilenFehler(herkunft->pfad, herkunft->zeilen[k - 1], was);
    return zeilenFehler(pfad, k, was);
}

QString wertFehler(const QString &wert, const QString &was)
{
    QString sichtbar = wert;
    // CR LF is replaced first so that the pair shows as one sign, not two; lone CR and LF follow.
    sichtbar.replace(QLatin1String("\r\n"), QString(MEMO_UMBRUCH));
    sichtbar.replace(QLatin1Char('\r'), MEMO_UMBRUCH).replace(QLatin1Char('\n'), MEMO_UMBRUCH);
    return QStringLiteral("Der Wert \"") + sichtbar + QStringLiteral("\" ") + was;
}
