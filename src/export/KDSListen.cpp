/*
 * Fills the tables behind Codelisten::alle() once from the option-list registry: each list's
 * entries with ASCII-lowered copies, its code for empty text, and each care-episode field's list;
 * jaNeinGefaltet is the yes/no path for non-ASCII text.
 */
#include "KDSListen.h"

#include "core/BetrDatFelder.h"

Codelisten::Codelisten()
{
    for (size_t i = 0; i < m_listen.size(); ++i) {
        const Optionsliste &o = optionsliste(Liste(i));
        for (const Option &e : o.eintraege) {
            Eintrag eintrag{reinterpret_cast<const char16_t *>(e.text.utf16()), e.text.size(), e.code, e.text, {}};
            for (const QChar c : e.text) {
                eintrag.klein += klein(c.unicode());
                // One non-ASCII yes/no entry sends every jaNein call to jaNeinGefaltet.
                if (Liste(i) == Liste::JaNein && c.unicode() >= 0x80)
                    m_jaNeinAscii = false;
            }
            m_listen[i].eintraege.push_back(std::move(eintrag));
        }
        m_listen[i].leerCode = o.leerCode.value_or(KEIN_LISTENCODE);
    }
    for (const BetrFeld &f : betrFelder())
        if (f.nr < int(m_betr.size()))
            m_betr[size_t(f.nr)] = f.liste;
}

int Codelisten::jaNeinGefaltet(QStringView text) const
{
    for (const Eintrag &e : m_listen[size_t(Liste::JaNein)].eintraege)
        if (e.laenge == text.size() && e.text.compare(text, Qt::CaseInsensitive) == 0)
            return e.code;
    return KEIN_LISTENCODE;
}
