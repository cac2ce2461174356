#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// Every message box of the program goes through zeigeMeldung(). Tests switch the seam to
// scripted answers and read every message shown.
enum class Knoepfe { OK, OKAbbrechen, JaNein };
enum class Symbol { Keins, Kritisch, Frage, Ausruf, Information };
enum class Antwort { OK, Abbrechen, Ja, Nein };

struct Meldung {
    QString text;
    Knoepfe knoepfe = Knoepfe::OK;
    Symbol symbol = Symbol::Keins;
    int standardKnopf = 1;            // 1 = first button, 2 = second
    std::optional<QString> titel;     // nullopt: no caption set by the program
};

// A carriage return in text becomes a line break. titel defaults to programmTitel.
Antwort zeigeMeldung(const QString &text, Knoepfe knoepfe = Knoepfe::OK,
                     Symbol symbol = Symbol::Keins, int standardKnopf = 1);
Antwort zeigeMeldungOhneTitel(const QString &text, Knoepfe knoepfe = Knoepfe::OK,
                              Symbol symbol = Symbol::Keins, int standardKnopf = 1);
Antwort zeigeMeldung(const Meldung &m);

// Today's date (tests may fix it).
QDate heute();

// Open-file dialog; "" when cancelled.
QString waehleDatei(const QString &titel, const QString &startordner, const QString &filter);

// What puts a message or the open-file dialog before the user; the program registers the
// desktop's at start. Without one, a message is written to standard error and takes its
// default button, and the file choice is cancelled.
struct Meldungsanzeige {
    std::function<Antwort(const Meldung &)> zeige;
    std::function<QString(const QString &titel, const QString &startordner, const QString &filter)> waehleDatei;
};
void setzeMeldungsanzeige(Meldungsanzeige anzeige);

namespace meldungstest {
// Scripted mode: no real box opens; each message takes the next queued answer, or its
// default button when none is queued.
void ein();
void aus();
bool istEin();
void antworte(Antwort a);
const QList<Meldung> &gezeigt();
QStringList texte();
void leere();
void setzeHeute(const QDate &d); // null date: the real today
void setzeDateiAntwort(const QString &pfad);
}
