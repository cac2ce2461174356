#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// A small workbook of our own over libxlsxwriter in constant-memory mode: the rows of a
// sheet are streamed to the file in order, so a sheet of millions of cells never sits in
// memory. What a spreadsheet application would do to cells already written (deleting
// columns, fitting widths, rewriting cells) is declared before a sheet is written and
// applied while its rows pass: deletions as a column map, clean-ups as a row hook.
//
// Every cell is a text or a number, never a formula: only a canonical integer
// (0|-?[1-9][0-9]{0,14}) outside the text columns becomes a number. A text reads back as
// it was given, NUL and literal _xHHHH_ included.

// One row while it is streamed: cells from column 1 as UTF-8, "" for a blank cell. The
// strings keep their capacity from row to row.
class Zeile {
public:
    void leere() { m_anzahl = 0; }
    int anzahl() const { return m_anzahl; }
    // Column spalte (from 1); the row grows to it, with blank cells in between.
    std::string &zelle(int spalte);
    const std::string &zelle(int spalte) const;
    // Sets column spalte from Windows-1252 bytes.
    void setze1252(int spalte, QByteArrayView bytes);

private:
    std::vector<std::string> m_zellen;
    int m_anzahl = 0;
};

// The lines of a file read whole (Windows-1252, lines ended by CR LF or LF, a final line
// end starting no further line), as views into daten.
std::vector<QByteArrayView> zeilenVon(const QByteArray &daten);
// The fields of a line, split at the separator only; tabs, semicolons, commas and quotes
// are ordinary characters.
void teileZeile(QByteArrayView zeile, std::vector<QByteArrayView> &felder);

// Fills the next row (handed over empty); false when there is none.
using Zeilenquelle = std::function<bool(Zeile &)>;

// The text import of record lines: one row per line, one cell per field.
Zeilenquelle textImport(QByteArray daten);

class Arbeitsmappe;

class Arbeitsblatt {
public:
    QString name() const { return m_name; }
    // Cells written before the streamed rows (header rows), in columns before any deletion.
    void setzeZelle(int zeile, int spalte, const QString &wert);
    void fuegeKommentarHinzu(int zeile, int spalte, const QString &text); // hidden
    void setzeFett(int zeile);
    // Cells of these columns (numbered before any deletion) stay text whatever they hold.
    void setzeTextspalten(int von, int bis);
    // The rows from zeile on; their column c is column c before any deletion.
    void setzeZeilen(int zeile, Zeilenquelle quelle);
    // Each streamed row passes the hook (with its row number) before it is written.
    void bearbeiteZeilen(std::function<void(int, Zeile &)> hook);
    // Deletes the column that stands at spalte now; the columns right of it move left.
    void loescheSpalte(int spalte);
    // Every column as wide as its longest text.
    void passeSpaltenbreitenAn() { m_breitenAnpassen = true; }
    // Streams the sheet to the file; once. False after an error (see Arbeitsmappe::fehler).
    bool schreibe();
    bool istGeschrieben() const { return m_geschrieben; }

private:
    friend class Arbeitsmappe;
    Arbeitsblatt(Arbeitsmappe *mappe, lxw_worksheet *blatt, const QString &name);
    int zielSpalte(int quelle) const;
    bool schreibeZeile(int zeile, const Zeile &z);
    bool pruefe(int fehler);

    Arbeitsmappe *m_mappe;
    lxw_worksheet *m_blatt;
    QString m_name;
    std::map<int, std::map<int, QString>> m_zellen;
    std::map<std::pair<int, int>, QString> m_kommentare;
    std::set<int> m_fett;
    std::vector<bool> m_textspalte;
    std::vector<int> m_geloescht; // source columns, ascending
    int m_ersteZeile = 0;
    Zeilenquelle m_quelle;
    std::function<void(int, Zeile &)> m_hook;
    bool m_breitenAnpassen = false;
    std::vector<int> m_breiten; // by target column: longest text in characters
    std::string m_kodiert;
    bool m_geschrieben = false;
};

class Arbeitsmappe {
public:
    // The sheets in their final order (libxlsxwriter cannot reorder them). The workbook is
    // written to pfad at schliesse(); libxlsxwriter's temporary files go to tmpVerzeichnis.
    Arbeitsmappe(const QString &pfad, const QString &tmpVerzeichnis, const QStringList &blaetter);
    ~Arbeitsmappe();
    Arbeitsmappe(const Arbeitsmappe &) = delete;
    Arbeitsmappe &operator=(const Arbeitsmappe &) = delete;

    bool istOk() const { return m_fehler.isEmpty(); }
    QString fehler() const { return m_fehler; }
    Arbeitsblatt *blatt(const QString &name);
    void aktiviere(Arbeitsblatt *blatt);
    // Called every thousand rows or so and, while the file is closed, every tenth of a
    // second: the caller's window stays painted while the work holds the event loop.
    void setzeLebenszeichen(std::function<void()> lebenszeichen) { m_lebenszeichen = std::move(lebenszeichen); }
    // Writes the sheets not yet written and closes the file; false after any error, with
    // the system's reason in fehler().
    bool schliesse();
    // Cells cut to the format's 32,767 characters, fields past its last column.
    int gekuerzteZellen() const { return m_gekuerzt; }
    int ausgelasseneZellen() const { return m_ausgelassen; }
    // Cells holding a NUL (written as the format's mask _x0000_).
    int zellenMitNul() const { return m_mitNul; }

private:
    friend class Arbeitsblatt;
    lxw_workbook *m_mappe = nullptr;
    lxw_format *m_fett = nullptr;
    std::vector<std::unique_ptr<Arbeitsblatt>> m_blaetter;
    QByteArray m_tmp;
    QString m_fehler;
    std::function<void()> m_lebenszeichen;
    int m_gekuerzt = 0;
    int m_ausgelassen = 0;
    int m_mitNul = 0;
};
