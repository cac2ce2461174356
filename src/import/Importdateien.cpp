#include "Importdateien.h"

#include <QDir>
#include <QRegularExpression>

std::optional<QDate> leseDeutschesDatum(const QString &text)
{
    static const QRegularExpression muster(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4}|\\d{2})$"));
    const QRegularExpressionMatch m = muster.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    int jahr = m.captured(3).toInt();
    if (m.capturedLength(3) == 2)
        jahr += jahr < 30 ? 2000 : 1900;
    const QDate d(jahr, m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

double leseZahlAmAnfang(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    const qsizetype anfang = i;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        ++i;
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128)
        ++i;
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128)
            ++i;
    }
    bool ok = false;
    const double wert = QStringView(text).mid(anfang, i - anfang).toDouble(&ok);
    return ok ? wert : 0.0;
}

bool istUnbekannt(const QString &text)
{
    return text.compare(QLatin1String("unbekannt"), Qt::CaseInsensitive) == 0;
}

bool istLeerzeile(const QString &zeile)
{
    return zeile.trimmed().isEmpty();
}

QString zeilenFehler(const QString &pfad, qint64 zeile, const QString &was)
{
    return QStringLiteral("Datei ") + QDir::toNativeSeparators(pfad) + QStringLiteral(", Zeile ")
           + QString::number(zeile) + QStringLiteral(": ") + was;
}
