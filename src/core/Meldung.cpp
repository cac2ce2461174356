/*
 * Sends every message and file choice down one of three paths: the scripted test state, the
 * registered Meldungsanzeige, or a fallback that writes to standard error and takes the default
 * button. Both the test state and the display are function-local statics, created on first use and
 * shared by every caller. The meldungstest functions switch the test state on and off, feed it and
 * empty it.
 */
#include "Meldung.h"

#include <cstdio>

#include "moMain.h"

namespace {
struct Testzustand {
    bool ein = false;
    QList<Antwort> antworten;
    QList<Meldung> gezeigt;
    QDate heute;
    QList<QString> dateien;
};
Testzustand &tz()
{
    static Testzustand z;
    return z;
}

// Only standardKnopf 2 picks the second button; any other value picks the first, so OKAbbrechen
// with 3 answers OK.
Antwort standardAntwort(const Meldung &m)
{
    switch (m.knoepfe) {
    case Knoepfe::OK: return Antwort::OK;
    case Knoepfe::OKAbbrechen: return m.standardKnopf == 2 ? Antwort::Abbrechen : Antwort::OK;
    case Knoepfe::JaNein: return m.standardKnopf == 2 ? Antwort::Nein : Antwort::Ja;
    }
    return Antwort::OK;
}

Meldungsanzeige &anzeige()
{
    static Meldungsanzeige a;
    return a;
}
} // namespace

void setzeMeldungsanzeige(Meldungsanzeige a) { anzeige() = std::move(a); }

Antwort zeigeMeldung(const Meldung &m)
{
    if (tz().ein) {
        tz().gezeigt.append(m);
        // Every message is recorded, and queued answers are used one per message in order; once
        // the queue is empty, the default button answers.
        return tz().antworten.isEmpty() ? standardAntwort(m) : tz().antworten.takeFirst();
    }
    if (anzeige().zeige)
        return anzeige().zeige(m);
    std::fprintf(stderr, "%s\n", qPrintable(m.text));
    return standardAntwort(m);
}

Antwort zeigeMeldung(const QString &text, Knoepfe knoepfe, Symbol symbol, int standardKnopf)
{
    return zeigeMeldung(Meldung{text, knoepfe, symbol, standardKnopf, programmTitel});
}

Antwort zeigeMeldungOhneTitel(const QString &text, Knoepfe knoepfe, Symbol symbol, int standardKnopf)
{
    return zeigeMeldung(Meldung{text, knoepfe, symbol, standardKnopf, std::nullopt});
}

QDate heute()
{
    // A fixed valid date wins, and setting a null date brings back the real today.
    if (tz().heute.isValid())
        return tz().heute;
    return QDate::currentDate();
}

QString waehleDatei(const QString &titel, const QString &startordner, const QString &filter)
{
    if (tz().ein)
        return tz().dateien.isEmpty() ? QString() : tz().dateien.takeFirst();
    if (anzeige().waehleDatei)
        return anzeige().waehleDatei(titel, startordner, filter);
    return {};
}

namespace meldungstest {
void ein() { tz().ein = true; }
void aus() { tz().ein = false; }
bool istEin() { return tz().ein; }
void antworte(Antwort a) { tz().antworten.append(a); }
const QList<Meldung> &gezeigt() { return tz().gezeigt; }
QStringList texte()
{
    QStringList t;
    for (const Meldung &m : tz().gezeigt)
        t.append(m.text);
    return t;
}
// Leaves scripted mode and the fixed date as they are.
void leere()
{
    tz().antworten.clear();
    tz().gezeigt.clear();
    tz().dateien.clear();
}
void setzeHeute(const QDate &d) { tz().heute = d; }
void setzeDateiAntwort(const QString &pfad) { tz().dateien.append(pfad); }
} // namespace meldungstest
