#include "KDSListen.h"

#include "core/BetrDatFelder.h"

std::optional<int> listenCode(Liste liste, QStringView text)
{
    // As Optionsliste::code, without making a string of every field.
    const Optionsliste &l = optionsliste(liste);
    for (const Option &o : l.eintraege)
        if (o.text == text)
            return o.code;
    if (text.isEmpty())
        return l.leerCode;
    return std::nullopt;
}

std::optional<int> betrListenCode(int feldNr, QStringView text)
{
    return listenCode(betrFeld(feldNr).liste, text);
}

std::optional<int> jaNeinCode(QStringView text)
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
