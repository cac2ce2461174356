/*
 * Turns a form's control table into widgets and moves one slice, a text of values each followed by
 * TRENNER, between those widgets and the caller. The constructor sorts the table by position and
 * creates one widget per row, so table index i, widget index i and slice position i+1 line up
 * while positions run from 1 without gaps. fuelleListen resets the widgets, ladeDaten splits the
 * slice into them, and holeDaten joins their values back. The hooks vorLaden, nachLaden and
 * vorHolen let a form add its rules around loading and collecting.
 */
#include "Formbinder.h"

#include <QComboBox>
#include <algorithm>

#include "core/Zeichen.h"
#include "widgets/Anzahlbox.h"
#include "widgets/Twips.h"
#include "jovCtlJaNein.h"

namespace {
bool istJaNeinListe(Liste l) { return l == Liste::KANeinJa || l == Liste::KeineAngabenNeinJa; }

// The entry of texte that equals text in another letter case; "" when none does or text
// is one of them as it stands.
QString inAndererSchreibung(const QStringList &texte, const QString &text)
{
    if (texte.contains(text))
        return {};
    for (const QString &t : texte)
        if (t.compare(text, Qt::CaseInsensitive) == 0)
            return t;
    return {};
}
} // namespace

Formbinder::Formbinder(QWidget *form, QList<Steuerzeile> tabelle) : m_tabelle(std::move(tabelle))
{
    // holeDaten walks the widgets by index, so sorting here is what makes it write the values in
    // slice order.
    std::sort(m_tabelle.begin(), m_tabelle.end(),
              [](const Steuerzeile &a, const Steuerzeile &b) { return a.position < b.position; });
    for (const Steuerzeile &z : m_tabelle) {
        QWidget *w;
        if (z.art == Steuerart::JaNein) {
            w = new jovCtlJaNein(form);
        } else if (z.art == Steuerart::Eigen) {
            w = new QWidget(form);
        } else if (z.art == Steuerart::Anzahl) {
            w = new Anzahlbox(form);
        } else {
            auto *combo = new QComboBox(form);
            combo->setMaxVisibleItems(20);
            w = combo;
        }
        w->setObjectName(z.name);
        w->setGeometry(twipsRect(z.left, z.top, z.breite, z.hoehe));
        m_steuerelemente.append(w);
    }
    // One Gelesen per widget at the same index, so wertFuerScheibe can find a control's mark by i.
    m_gelesen.resize(m_steuerelemente.size());
}

QWidget *Formbinder::steuerelement(const QString &name) const
{
    for (QWidget *w : m_steuerelemente)
        if (w->objectName() == name)
            return w;
    return nullptr;
}

QComboBox *Formbinder::combo(const QString &name) const
{
    return qobject_cast<QComboBox *>(steuerelement(name));
}

void Formbinder::fuelleListen()
{
    for (qsizetype i = 0; i < m_tabelle.size(); ++i) {
        if (auto *combo = qobject_cast<QComboBox *>(m_steuerelemente[i])) {
            const Optionsliste &liste = optionsliste(m_tabelle[i].liste);
            combo->clear();
            combo->addItems(liste.texte());
            combo->setCurrentIndex(int(liste.standard));
        } else if (auto *jn = qobject_cast<jovCtlJaNein *>(m_steuerelemente[i])) {
            jn->setzeZurueck();
        }
    }
}

void Formbinder::ladeDaten(const QString &scheibe)
{
    // Cleared first, so a mark left by an earlier slice never replaces a value of this one.
    m_gelesen.fill(Gelesen());
    // If vorLaden refuses, the controls keep what fuelleListen or the previous load left, yet
    // nachLaden still runs.
    if (!vorLaden || vorLaden()) {
        const QStringList werte = scheibe.split(TRENNER);
        for (qsizetype i = 0; i < m_tabelle.size(); ++i) {
            const qsizetype k = m_tabelle[i].position - 1;
            // A slice with fewer values than the table loads the remaining controls with empty
            // text.
            const QString wert = k < werte.size() ? werte[k] : QString();
            if (auto *jn = qobject_cast<jovCtlJaNein *>(m_steuerelemente[i])) {
                jn->ladeWert(wert);
                continue;
            }
            if (m_tabelle[i].art == Steuerart::Eigen) {
                m_steuerelemente[i]->setProperty("wert", wert);
                continue;
            }
            if (auto *anzahl = qobject_cast<Anzahlbox *>(m_steuerelemente[i])) {
                anzahl->setzeText(wert);
                continue;
            }
            // Every row not handled above was created as a QComboBox in the constructor.
            auto *combo = static_cast<QComboBox *>(m_steuerelemente[i]);
            const QString antwort = isJaNeinInJederSchreibung && istJaNeinListe(m_tabelle[i].liste)
                                        ? inAndererSchreibung(optionsliste(m_tabelle[i].liste).texte(), wert)
                                        : QString();
            const QString text = antwort.isEmpty() ? wert : antwort;
            // The lookup is exact and case-sensitive; a text that is no entry is appended and
            // selected, so holeDaten gives it back unchanged.
            int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
            if (index < 0) {
                combo->addItem(text);
                index = combo->count() - 1;
            }
            combo->setCurrentIndex(index);
            // The answer reading gave, not what the list shows afterwards: a form's rule that
            // changes it while the slice loads makes a change like the user's.
            if (!antwort.isEmpty())
                m_gelesen[i] = {wert, antwort};
        }
    }
    if (nachLaden)
        nachLaden();
}

QString Formbinder::wert(const QWidget *steuerelement)
{
    if (auto *jn = qobject_cast<const jovCtlJaNein *>(steuerelement))
        return jn->Caption();
    if (auto *combo = qobject_cast<const QComboBox *>(steuerelement))
        return combo->currentText();
    return steuerelement->property("wert").toString();
}

QString Formbinder::holeDaten()
{
    if (vorHolen)
        vorHolen();
    QString scheibe;
    for (qsizetype i = 0; i < m_steuerelemente.size(); ++i)
        scheibe += wertFuerScheibe(i) + TRENNER;
    return scheibe;
}

QString Formbinder::wertFuerScheibe(qsizetype i) const
{
    if (auto *jn = qobject_cast<const jovCtlJaNein *>(m_steuerelemente[i]))
        return jn->holeWert();
    const QString w = wert(m_steuerelemente[i]);
    const Gelesen &g = m_gelesen[i];
    // Example: a stored "Nein" was loaded as "nein"; if the list still shows "nein" when the slice
    // is collected, "Nein" is written, but if the user chose "ja", "ja" is written.
    return !g.gezeigt.isEmpty() && w == g.gezeigt ? g.gespeichert : w;
}
