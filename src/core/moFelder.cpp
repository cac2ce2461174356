#include "moFelder.h"

#include <limits>

#include "Zeichen.h"

// Start of field nr (after its (nr-1)-th separator), or -1 when ds has fewer fields.
static qsizetype feldAnfang(QStringView ds, int nr, QChar t)
{
    qsizetype pos = 0;
    for (int i = 1; i < nr; ++i) {
        const qsizetype s = ds.indexOf(t, pos);
        if (s < 0)
            return -1;
        pos = s + 1;
    }
    return pos;
}

QString getFeldMitTrenner(const QString &ds, int nr, QChar trennzeichen)
{
    if (nr < 1 || ds.isEmpty())
        return {};
    const qsizetype anfang = feldAnfang(ds, nr, trennzeichen);
    if (anfang < 0)
        return {};
    qsizetype ende = ds.indexOf(trennzeichen, anfang);
    if (ende < 0)
        ende = ds.size();
    return ds.mid(anfang, ende - anfang);
}

QString getFeld(const QString &ds, int nr)
{
    return getFeldMitTrenner(ds, nr, TRENNER);
}

QString setFeld(const QString &ds, int nr, const QString &wert)
{
    if (nr < 1)
        return ds;
    const qsizetype anfang = feldAnfang(ds, nr, TRENNER);
    if (anfang < 0)
        return ds;
    qsizetype ende = ds.indexOf(TRENNER, anfang);
    if (ende < 0)
        ende = ds.size();
    return ds.left(anfang) + wert + ds.mid(ende);
}

int zaehleFelder(const QString &ds)
{
    return ds.isEmpty() ? 0 : int(ds.count(TRENNER)) + 1;
}

QString ersetzeTrenner(const QString &text)
{
    QString t = text;
    return t.replace(TRENNER, TRENNER_ERSATZ);
}

std::optional<qint32> leseSchluessel(const QString &feld)
{
    QStringView s = QStringView(feld).trimmed();
    bool negativ = false;
    if (!s.isEmpty() && (s.front() == u'+' || s.front() == u'-')) {
        negativ = s.front() == u'-';
        s = s.mid(1);
    }
    if (s.isEmpty() || s.size() > 10)
        return std::nullopt;
    qint64 wert = 0;
    for (QChar c : s) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        wert = wert * 10 + (c.unicode() - u'0');
    }
    if (negativ)
        wert = -wert;
    if (wert < std::numeric_limits<qint32>::min() || wert > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(wert);
}
