/*
 * Text rules for the diagnosis form that need no widget. They check the format of the twelve
 * further-diagnosis boxes, reduce a problem-area answer to its stored form and look up a stored
 * code in an option list. The helpers in the anonymous namespace serve these three functions.
 */
#include "Diagnoseregeln.h"

#include <QRegularExpression>
#include <optional>

#include "core/Win1252.h"
#include "core/Zeichen.h"

namespace {
bool istZiffer(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// "##", "##.#" or "##.##" from position ab to the end.
bool passtZahlteil(QStringView t)
{
    // Traced: "12", "12.3" and "12.34" pass. "12." fails at the final size check, "12.345" fails
    // because its size exceeds 5, and "1" fails at once.
    if (t.size() < 2 || !istZiffer(t[0]) || !istZiffer(t[1]))
        return false;
    if (t.size() == 2)
        return true;
    if (t[2] != QLatin1Char('.') || t.size() > 5)
        return false;
    for (qsizetype i = 3; i < t.size(); ++i)
        if (!istZiffer(t[i]))
            return false;
    return t.size() > 3;
}

bool istFreiesZeichen(QChar c)
{
    // Line and paragraph separators are refused as well as control characters, and so is anything
    // win1252::kannKodieren rejects.
    return c != TRENNER && c != QLatin1Char(';') && c.category() != QChar::Other_Control
        && c != QChar::LineSeparator && c != QChar::ParagraphSeparator && win1252::kannKodieren(c);
}

QString ohneBlanks(const QString &text)
{
    qsizetype anfang = 0, ende = text.size();
    // Only the space character is trimmed; a tab or other white space stays part of the text.
    while (anfang < ende && text[anfang] == QLatin1Char(' '))
        ++anfang;
    while (ende > anfang && text[ende - 1] == QLatin1Char(' '))
        --ende;
    return text.mid(anfang, ende - anfang);
}

// The number a text begins with: its digits, and a decimal part when one follows.
std::optional<double> fuehrendeZahl(const QString &text)
{
    // Digits, then an optional dot with at least one digit: "10.2 xyz" gives 10.2, "10." gives 10,
    // and ".5" gives nothing.
    static const QRegularExpression zahl(QStringLiteral("^[0-9]+(\\.[0-9]+)?"));
    const QRegularExpressionMatch m = zahl.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(0).toDouble();
}
} // namespace

bool istAndereDiagnoseErlaubt(int box, const QString &text)
{
    if (text.isEmpty())
        return true;
    if (box <= 8)
        return passtZahlteil(text);
    // Box 9 to 12: "A11.11" passes, with 'A' as the leading character and "11.11" as the number
    // part. "11.11" alone fails: '1' is taken as the leading character and "1.11" then has no
    // second digit.
    return istFreiesZeichen(text[0]) && passtZahlteil(QStringView(text).mid(1));
}

QString reduziereAntwort(int k, const QString &text)
{
    const QString t = ohneBlanks(text);
    // Each field has its own "no answer"; the other text is an answer like any other.
    if (k == 1)
        return t == QLatin1String("keine Angaben") ? QString() : t;
    if (t == QLatin1String("k.A."))
        return {};
    // Every field other than 4, and "ja" or "nein" in field 4, is stored trimmed as it stands.
    if (k != 4 || t == QLatin1String("ja") || t == QLatin1String("nein"))
        return t;
    static const QRegularExpression ziffern(QStringLiteral("^[0-9]+"));
    const QString zahl = ziffern.match(t).captured(0);
    if (zahl.isEmpty())
        return t;
    // Written as a plain number: "08" becomes "8".
    qsizetype i = 0;
    // Leading zeros go but the last digit stays: "08" gives "8" and "00" gives "0". Text after the
    // digits, as in "10 Alkohol", is dropped.
    while (i + 1 < zahl.size() && zahl[i] == QLatin1Char('0'))
        ++i;
    return zahl.mid(i);
}

int sucheICDEintrag(const QStringList &eintraege, const QString &s)
{
    // Numbers are compared as doubles, so "10.1" finds an entry that starts "10.10". An entry that
    // does not start with a digit never matches.
    const std::optional<double> gesucht = fuehrendeZahl(ohneBlanks(s));
    if (!gesucht)
        return -1;
    for (int i = 0; i < eintraege.size(); ++i)
        if (!eintraege[i].isEmpty() && istZiffer(eintraege[i][0]) && fuehrendeZahl(eintraege[i]) == gesucht)
            return i;
    return -1;
}
