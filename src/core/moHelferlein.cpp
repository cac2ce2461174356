#include "moHelferlein.h"

#include <QRegularExpression>
#include <tuple>

namespace {
struct Tag {
    int tag = 0, monat = 0, jahr = 0;
};

Tag zerlegeDatum(const QString &datum)
{
    const QStringList teile = datum.split(QLatin1Char('.'));
    auto teil = [&](int i) { return i < teile.size() ? teile[i].trimmed().toInt() : 0; };
    return {teil(0), teil(1), teil(2)};
}

} // namespace

bool vergleicheDatum(const QString &datum1, const QString &op, const QString &datum2)
{
    const Tag a = zerlegeDatum(datum1);
    const Tag b = zerlegeDatum(datum2);
    const auto ordnung = std::tie(a.jahr, a.monat, a.tag) <=> std::tie(b.jahr, b.monat, b.tag);
    if (op == QLatin1String(">"))
        return ordnung > 0;
    if (op == QLatin1String("<"))
        return ordnung < 0;
    if (op == QLatin1String(">="))
        return ordnung >= 0;
    if (op == QLatin1String("<="))
        return ordnung <= 0;
    return false;
}

QDate textZuDatum(const QString &text)
{
    // Counted from the end: year after the last dot, month before it, day before that;
    // anything before a third dot from the end is dropped.
    const QStringList teile = text.split(QLatin1Char('.'));
    const qsizetype n = teile.size();
    const QString jahr = teile[n - 1];
    const QString monat = n >= 2 ? teile[n - 2] : QString();
    const QString tag = n >= 3 ? teile[n - 3] : QString();
    if (jahr.isEmpty() && monat.isEmpty() && tag.isEmpty())
        return {};
    return QDate(jahr.toInt(), monat.toInt(), tag.toInt());
}

QString getVerzeichnis(const QString &pfad)
{
    // On Linux "/" alone separates folders; ":" and "\\" may be part of a name.
    const qsizetype schraegstrich = pfad.lastIndexOf(QLatin1Char('/'));
    if (schraegstrich < 0)
        return {};
    return schraegstrich == 0 ? QStringLiteral("/") : pfad.left(schraegstrich); // the root keeps its slash
}

std::optional<QDate> leseGespeichertesDatum(const QString &text)
{
    static const QRegularExpression muster(
        QStringLiteral("^([0-9]{1,2})\\.([0-9]{1,2})\\.([0-9]{4})$"));
    const QRegularExpressionMatch m = muster.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}
