#include "KDSListen.h"

#include "core/BetrDatFelder.h"

std::optional<int> listenCode(Liste liste, const QString &text)
{
    return optionsliste(liste).code(text);
}

std::optional<int> betrListenCode(int feldNr, const QString &text)
{
    return listenCode(betrFeld(feldNr).liste, text);
}

std::optional<int> jaNeinCode(const QString &text)
{
    for (const Option &o : optionsliste(Liste::JaNein).eintraege)
        if (o.text.compare(text, Qt::CaseInsensitive) == 0)
            return o.code;
    return std::nullopt;
}

bool istEintragsZahl(Liste liste, int v)
{
    const QList<Option> &eintraege = optionsliste(liste).eintraege;
    for (qsizetype i = 1; i < eintraege.size(); ++i)
        if (eintraege[i].code == v)
            return true;
    return false;
}
