#pragma once
#include <QMap>
#include <QString>
#include <QStringList>

#include "core/Zeichen.h"

// Lines in the layout of the earlier program, written for the tests.
namespace altdaten {
// A client line: id, surname, first name, street, postcode, town, birth date, gender,
// nationality.
inline QString klient(const QString &id, const QString &nachname, const QString &vorname,
                      const QString &geburt, const QString &geschlecht = QStringLiteral("Weiblich"),
                      const QString &nation = QStringLiteral("Deutsche(r)"))
{
    return QStringList{id, nachname, vorname, QStringLiteral("Hauptstr. 1"), QStringLiteral("12345"),
                       QStringLiteral("Köln"), geburt, geschlecht, nation}
        .join(TRENNER);
}

// An episode line of 151 fields: client id, episode id, begin, end and further fields by
// number.
inline QString betreuung(const QString &kernID, const QString &betrID, const QString &beginn,
                         const QString &ende, const QMap<int, QString> &weitere = {})
{
    QStringList f(151);
    f[0] = kernID;
    f[1] = betrID;
    f[2] = beginn;
    f[3] = ende;
    for (auto it = weitere.cbegin(); it != weitere.cend(); ++it)
        f[it.key() - 1] = it.value();
    return f.join(TRENNER);
}
} // namespace altdaten
