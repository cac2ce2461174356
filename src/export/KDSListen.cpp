#include "KDSListen.h"

#include <array>

#include "core/BetrDatFelder.h"

namespace {
// The registry's lists by id, looked up once: a line reads about 160 coded columns.
const Optionsliste &liste(Liste id)
{
    static const auto listen = [] {
        std::array<const Optionsliste *, int(Liste::Geschlecht) + 1> l{};
        for (int i = 0; i < int(l.size()); ++i)
            l[i] = &optionsliste(Liste(i));
        return l;
    }();
    return *listen[int(id)];
}

bool gleich(const QString &eintrag, QStringView text)
{
    return eintrag.size() == text.size()
        && std::equal(text.begin(), text.end(), eintrag.constBegin());
}

char16_t klein(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c; }

// Case-insensitive equality as QString::compare has it; ASCII is compared here, anything
// else by Qt's case folding.
bool gleichOhneGross(const QString &eintrag, QStringView text)
{
    if (eintrag.size() != text.size()) // case folding keeps the length
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t a = eintrag[i].unicode(), b = text[i].unicode();
        if (a >= 0x80 || b >= 0x80)
            return eintrag.compare(text, Qt::CaseInsensitive) == 0;
        if (klein(a) != klein(b))
            return false;
    }
    return true;
}
} // namespace

int listenCodeRoh(Liste id, QStringView text)
{
    // As Optionsliste::code, without making a string of every field.
    const Optionsliste &l = liste(id);
    for (const Option &o : l.eintraege)
        if (gleich(o.text, text))
            return o.code;
    if (text.isEmpty() && l.leerCode)
        return *l.leerCode;
    return KEIN_LISTENCODE;
}

int betrListenCodeRoh(int feldNr, QStringView text)
{
    static const auto listen = [] {
        std::array<Liste, 193> l{};
        for (const BetrFeld &f : betrFelder())
            if (f.nr < int(l.size()))
                l[f.nr] = f.liste;
        return l;
    }();
    Q_ASSERT(feldNr >= 1 && feldNr < int(listen.size()));
    return listenCodeRoh(listen[feldNr], text);
}

int jaNeinCodeRoh(QStringView text)
{
    for (const Option &o : liste(Liste::JaNein).eintraege)
        if (gleichOhneGross(o.text, text))
            return o.code;
    return KEIN_LISTENCODE;
}

bool istEintragsZahl(Liste id, int v)
{
    const QList<Option> &eintraege = liste(id).eintraege;
    for (qsizetype i = 1; i < eintraege.size(); ++i)
        if (eintraege[i].code == v)
            return true;
    return false;
}
