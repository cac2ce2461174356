#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "core/Zeichen.h"

// Shared pieces of the import's conversion steps. The steps keep lines as the bytes of their
// files (Windows-1252): the separator, the comma and the semicolon are single bytes, so a
// line is split and joined without decoding it, and only the fields a step must show as text
// are decoded.

// A date in the day.month.year form of the German locale ("15.03.1970", "5.3.70"; a two-digit
// year is 1930 to 2029); nullopt for anything else. jahrWieGeschrieben: the year's number as
// it stands in the text.
std::optional<QDate> leseDeutschesDatum(QByteArrayView text, int *jahrWieGeschrieben = nullptr);

// A date with a two-digit year in the 02.08.2007 form, read as leseDeutschesDatum reads it
// (stored as it stood, the start-up repair would put it in another century); std::nullopt
// for any other text, which stays as it stands.
std::optional<QByteArray> mitVierstelligemJahr(QByteArrayView text);

// The numeric value of the start of a text, up to the first character that is no part of a
// number (leading blanks skipped; 0 when there is none), as the legacy Val() read it.
double leseZahlAmAnfang(QByteArrayView text);

// "unbekannt" in any letter case.
bool istUnbekannt(QByteArrayView text);

// A line that holds nothing but blanks: the earlier files' blank lines are skipped.
bool istLeerzeile(QByteArrayView zeile);

using Rohfelder = QVarLengthArray<QByteArrayView, 256>;
// A line under construction. Lines are built a few bytes at a time, so appending is kept to a
// capacity check and a copy.
class Zeilenpuffer {
public:
    Zeilenpuffer &operator+=(QByteArrayView v)
    {
        const qsizetype n = v.size();
        if (m_laenge + n > qsizetype(m_daten.size()))
            wachse(n);
        if (n > 0)
            std::memcpy(m_daten.data() + m_laenge, v.data(), size_t(n));
        m_laenge += n;
        return *this;
    }
    Zeilenpuffer &operator+=(char c)
    {
        if (m_laenge + 1 > qsizetype(m_daten.size()))
            wachse(1);
        m_daten[size_t(m_laenge++)] = c;
        return *this;
    }
    void leere() { m_laenge = 0; }
    qsizetype size() const { return m_laenge; }
    QByteArrayView ansicht() const { return QByteArrayView(m_daten.data(), m_laenge); }
    // Bytes from von on, laenge of them, replaced by neu.
    void ersetze(qsizetype von, qsizetype laenge, QByteArrayView neu);

private:
    void wachse(qsizetype n)
    {
        m_daten.resize(size_t(std::max<qsizetype>(2 * qsizetype(m_daten.size()), m_laenge + n + 4096)));
    }
    std::vector<char> m_daten;
    qsizetype m_laenge = 0;
};

// Every field of a line (an empty line has one empty field).
void zerlegeRoh(QByteArrayView zeile, char trenn, Rohfelder &felder);
// Field nr (from 1); empty beyond the last.
inline QByteArrayView feldNr(const Rohfelder &felder, int nr)
{
    return nr >= 1 && nr <= felder.size() ? felder[nr - 1] : QByteArrayView();
}
// Exact comparison for the short codes that the steps look up by the thousand: the size and
// the first byte decide most comparisons without a library call.
inline bool gleich(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size()
           && (a.isEmpty() || (a[0] == b[0] && std::memcmp(a.data(), b.data(), size_t(a.size())) == 0));
}

// A text of the program's own in Windows-1252 (every such text has its bytes).
QByteArray kodiert(const QString &text);
// A key as the record files read it (leseSchluessel) from the field's bytes.
std::optional<qint32> leseSchluessel(QByteArrayView feld);
bool hatZeilenumbruch(QByteArrayView text);

// The import's file failure text: which file, which line, what is wrong with it.
QString zeilenFehler(const QString &pfad, qint64 zeile, const QString &was);

// Where the lines of the scratch files came from: the k-th line of every scratch file made
// from one of the earlier program's files stems from that file's k-th non-blank line. A
// message about a value names the user's file and the line as the user sees it there, not
// a scratch file that the run removes.
struct Zeilenherkunft {
    QString pfad;         // the earlier program's file
    QList<qint64> zeilen; // its line number (from 1, blank lines counted) of each scratch line
};
// zeilenFehler for line k of a scratch file: the user's file and line when herkunft knows
// them, otherwise the scratch file itself (a step run on its own).
QString zeilenFehler(const Zeilenherkunft *herkunft, const QString &pfad, qint64 k, const QString &was);

// A value that cannot go into the line it is written into: the value is shown with a line
// break as the memo's line-break sign, so the message keeps its layout.
QString wertFehler(const QString &wert, const QString &was);
