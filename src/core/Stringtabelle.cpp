#include "Stringtabelle.h"

#include <QFile>
#include <QHash>

// Q_INIT_RESOURCE may not stand inside a namespace; the resource lives in the static core
// library, whose initialiser the linker could otherwise drop.
static void initialisiereTexte()
{
    Q_INIT_RESOURCE(pelnodra_texte);
}

namespace {
struct Tabelle {
    QHash<qint32, QString> texte;
    QString fehler; // error number as text when the resource could not be read
};

Tabelle ladeTabelle()
{
    initialisiereTexte();
    Tabelle t;
    QFile f(QStringLiteral(":/stringtabelle.txt"));
    if (!f.open(QIODevice::ReadOnly)) {
        t.fehler = QString::number(int(f.error()));
        return t;
    }
    const QString inhalt = QString::fromUtf8(f.readAll());
    for (QStringView zeile : QStringView(inhalt).split(u'\n')) {
        if (zeile.endsWith(u'\r'))
            zeile.chop(1);
        if (zeile.isEmpty() || zeile.startsWith(u'#'))
            continue;
        const qsizetype tab = zeile.indexOf(u'\t');
        bool ok = false;
        const qint32 nr = tab < 0 ? 0 : zeile.left(tab).toInt(&ok);
        if (ok && !t.texte.contains(nr))
            t.texte.insert(nr, zeile.mid(tab + 1).toString());
    }
    return t;
}

const Tabelle &tabelle()
{
    static const Tabelle t = ladeTabelle();
    return t;
}
}

QString ladeResText(qint32 id)
{
    const Tabelle &t = tabelle();
    if (!t.fehler.isEmpty())
        return t.fehler;
    return t.texte.value(id, QStringLiteral("<leer>"));
}

QStringList ladeResListe(qint32 kopf)
{
    bool ok = false;
    const qint32 anzahl = ladeResText(kopf).toInt(&ok);
    QStringList liste;
    if (!ok)
        return liste;
    for (qint32 i = 1; i <= anzahl; ++i)
        liste << ladeResText(kopf + i);
    return liste;
}
