#include "Importdateien.h"

#include <QDir>
#include <QRegularExpression>

#include "core/Zeichen.h"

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

QString mitVierstelligemJahr(const QString &text)
{
    const auto d = leseDeutschesDatum(text);
    const QString t = text.trimmed();
    if (!d || t.size() - t.lastIndexOf(QLatin1Char('.')) - 1 != 2)
        return text;
    return d->toString(QStringLiteral("dd.MM.yyyy"));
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

QString zeilenFehler(const Zeilenherkunft *herkunft, const QString &pfad, qint64 k, const QString &was)
{
    if (herkunft && k >= 1 && k <= herkunft->zeilen.size())
        return zeilenFehler(herkunft->pfad, herkunft->zeilen[k - 1], was);
    return zeilenFehler(pfad, k, was);
}

QString wertFehler(const QString &wert, const QString &was)
{
    QString sichtbar = wert;
    sichtbar.replace(QLatin1String("\r\n"), QString(MEMO_UMBRUCH));
    sichtbar.replace(QLatin1Char('\r'), MEMO_UMBRUCH).replace(QLatin1Char('\n'), MEMO_UMBRUCH);
    return QStringLiteral("Der Wert \"") + sichtbar + QStringLiteral("\" ") + was;
}
