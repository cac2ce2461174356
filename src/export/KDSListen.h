#pragma once
#include <QString>
#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/Optionslisten.h"

// The code lists side by side, for look-ups the line builders inline: a line reads about
// 160 coded columns. The look-ups answer in a plain int, KEIN_LISTENCODE for none, as a
// std::optional<int> returned through a call is stored byte by byte and read back whole,
// which stalls the caller.
inline constexpr int KEIN_LISTENCODE = std::numeric_limits<int>::min();
class Codelisten {
public:
    static const Codelisten &alle()
    {
        static const Codelisten listen;
        return listen;
    }

    // As listenCode, betrListenCode and jaNeinCode.
    int code(Liste liste, QStringView text) const
    {
        const Codeliste &l = m_listen[size_t(liste)];
        for (const Eintrag &e : l.eintraege)
            if (e.laenge == text.size() && std::equal(text.begin(), text.end(), e.zeichen))
                return e.code;
        return text.isEmpty() ? l.leerCode : KEIN_LISTENCODE;
    }
    int betrCode(int feldNr, QStringView text) const
    {
        Q_ASSERT(feldNr >= 1 && feldNr < int(m_betr.size()));
        return code(m_betr[size_t(feldNr)], text);
    }
    int jaNein(QStringView text) const
    {
        if (!m_jaNeinAscii)
            return jaNeinGefaltet(text);
        for (const Eintrag &e : m_listen[size_t(Liste::JaNein)].eintraege) {
            if (e.laenge != text.size())
                continue;
            qsizetype i = 0;
            for (; i < text.size(); ++i) {
                const char16_t c = text[i].unicode();
                // Earlier entries differ in ASCII, which Qt's folding keeps apart as well.
                if (c >= 0x80)
                    return jaNeinGefaltet(text);
                if (klein(c) != e.klein[i])
                    break;
            }
            if (i == text.size())
                return e.code;
        }
        return KEIN_LISTENCODE;
    }
    // Whether v is the code of an entry other than the first.
    bool istEintragsZahl(Liste liste, int v) const
    {
        const std::vector<Eintrag> &e = m_listen[size_t(liste)].eintraege;
        return std::any_of(e.begin() + std::min<size_t>(1, e.size()), e.end(),
                           [v](const Eintrag &x) { return x.code == v; });
    }

private:
    Codelisten();
    static char16_t klein(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c; }
    // Each entry in turn compared by Qt's case folding.
    int jaNeinGefaltet(QStringView text) const;

    struct Eintrag {
        const char16_t *zeichen; // of the registry's text, which text below keeps
        qsizetype laenge;
        int code;
        QString text;
        std::u16string klein; // ASCII letters lowered
    };
    struct Codeliste {
        std::vector<Eintrag> eintraege;
        int leerCode;
    };
    std::array<Codeliste, size_t(Liste::Geschlecht) + 1> m_listen;
    std::array<Liste, 193> m_betr{}; // the list of each care-episode field
    bool m_jaNeinAscii = true;       // every yes/no entry is ASCII
};

// KDS codes of stored option texts, from the option-list registry. A text is looked up
// exactly as stored; std::nullopt when it is no entry of its list.
inline std::optional<int> alsCode(int roh) { return roh == KEIN_LISTENCODE ? std::nullopt : std::optional<int>(roh); }
inline std::optional<int> listenCode(Liste liste, QStringView text)
{
    return alsCode(Codelisten::alle().code(liste, text));
}
// The list of the care-episode field nr.
inline std::optional<int> betrListenCode(int feldNr, QStringView text)
{
    return alsCode(Codelisten::alle().betrCode(feldNr, text));
}
// The yes/no entries compared in any capitalization ("JA" is "ja").
inline std::optional<int> jaNeinCode(QStringView text) { return alsCode(Codelisten::alle().jaNein(text)); }
// Whether v is the leading number of an entry other than "k.A." (group field 4).
inline bool istEintragsZahl(Liste liste, int v) { return Codelisten::alle().istEintragsZahl(liste, v); }
