#pragma once
#include <QString>
#include <QStringList>

#include "core/BetrDatFelder.h"
#include "core/Optionslisten.h"
#include "core/Zeichen.h"

// Record lines for the export's tests, built as the forms would write them.
namespace exportdaten {

// A valid episode: fields 5 to 24 hold their list's no-answer entry, the others their
// template value. Index 0 is field 1.
inline QStringList betrFelder(const QString &kern, const QString &betr, const QString &beginn,
                              const QString &ende)
{
    QStringList f;
    for (const BetrFeld &b : ::betrFelder())
        f << (b.nr >= 5 && b.nr <= 24 ? optionsliste(b.liste).standardText() : b.vorlage);
    f[0] = kern;
    f[1] = betr;
    f[2] = beginn;
    f[3] = ende;
    f[191] = QStringLiteral("Memo");
    return f;
}

// 247 fields, each followed by the separator; index 0 is field 1.
inline QStringList diagFelder(const QString &kern, const QString &betr)
{
    QStringList f(247);
    f[0] = kern;
    f[1] = betr;
    return f;
}

inline QString zeile(const QStringList &felder) { return felder.join(TRENNER); }
inline QString diagZeile(const QStringList &felder) { return felder.join(TRENNER) + TRENNER; }

inline QString kernZeile(const QString &id, const QString &geschlecht = QStringLiteral("weiblich"),
                         const QString &gebdatum = QStringLiteral("15.03.1970"))
{
    return zeile({QString(), id, QStringLiteral("o"), QStringLiteral("Muster"), QStringLiteral("Eva"),
                  QStringLiteral("Weg 1"), QStringLiteral("12345"), QStringLiteral("Ort"), geschlecht,
                  gebdatum, QString()});
}

// Column n (from 1) of a KDS line.
inline QString spalte(const QString &kdsZeile, int n) { return kdsZeile.split(QLatin1Char(';')).value(n - 1); }

} // namespace exportdaten
