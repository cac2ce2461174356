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
#include <string_view>
#include <vector>

class Zippaket;
class GeteilteTexte;
class XmlPuffer;

// A small workbook writer of our own for the one shape the transfer writes (Office Open
// XML, SpreadsheetML): each sheet's XML is streamed, row by row, into the deflater of the
// zip file, so a sheet of millions of cells never sits in memory and nothing goes to a
// temporary file. What a spreadsheet application would do to cells already written
// (deleting columns, fitting widths, rewriting cells) is declared before a sheet is written
// and applied while its rows pass: deletions as a column map, clean-ups in the row source.
//
// Every cell is a text or a number, never a formula: only a canonical integer
// (0|-?[1-9][0-9]{0,14}) outside the text columns becomes a number. A text reads back as
// it was given, NUL and literal _xHHHH_ included.

// One row while it is streamed: cells from column 1 as UTF-8, "" for a blank cell. A field
// of plain ASCII stays a view into its record line (which must outlive the row's use);
// any other text is held by the row, in buffers that keep their capacity from row to row.
class Zeile {
public:
    void leere() { m_anzahl = 0; }
    int anzahl() const { return m_anzahl; }
    // Column spalte (from 1); "" beyond the last.
    std::string_view text(int spalte) const
    {
        if (spalte < 1 || spalte > m_anzahl)
            return {};
        const Zelle &z = m_zellen[size_t(spalte - 1)];
        return z.istEigen ? std::string_view(z.eigen) : z.ansicht;
    }
    // Sets column spalte; the row grows to it, with blank cells in between.
    void setze(int spalte, std::string_view utf8);
    // Sets column spalte from Windows-1252 bytes.
    void setze1252(int spalte, QByteArrayView bytes);
    // Sets the row from a record line: one cell per field, split at the separator only.
    void setzeFelder1252(QByteArrayView zeile);

private:
    struct Zelle {
        std::string_view ansicht;
        std::string eigen;
        bool istEigen = false;
    };
    Zelle &zelle(int spalte);
    void setze1252(Zelle &z, const char *von, const char *bis);
    std::vector<Zelle> m_zellen;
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
// A new source of the same rows from the first: a sheet whose widths are fitted reads its
// rows twice.
using Zeilenfabrik = std::function<Zeilenquelle()>;

// The text import of record lines: one row per line, one cell per field.
Zeilenfabrik textImport(QByteArray daten);
// The longest field of each column of the record lines, in characters (a Windows-1252 byte
// is one), by column from 1; breiten grows as needed. zusatz gives the characters a cell
// gains in the rows (line index, column), for a source that adds to the fields.
void messeFeldbreiten(const QByteArray &daten, std::vector<int> &breiten,
                      const std::function<int(size_t, int)> &zusatz = {});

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
    // The rows from zeile on; their column c is column c before any deletion. anzahl, the
    // number of rows expected, only measures the progress.
    void setzeZeilen(int zeile, Zeilenfabrik fabrik, qsizetype anzahl = 0);
    // Deletes the column that stands at spalte now; the columns right of it move left.
    void loescheSpalte(int spalte);
    // Every column as wide as its longest text.
    void passeSpaltenbreitenAn() { m_breitenAnpassen = true; }
    // Measures the longest text of each source column of the streamed rows (in characters,
    // by column from 1) faster than a pass over the rows would; without it the rows pass
    // twice.
    using Breitenmessung = std::function<void(std::vector<int> &breiten)>;
    void setzeBreitenmessung(Breitenmessung messung) { m_messung = std::move(messung); }
    // Streams the sheet into the file; once. False after an error (see Arbeitsmappe::fehler).
    bool schreibe();
    bool istGeschrieben() const { return m_geschrieben; }

private:
    friend class Arbeitsmappe;
    Arbeitsblatt(Arbeitsmappe *mappe, int nr, const QString &name);
    int zielSpalte(int quelle) const;
    std::vector<std::pair<int, Zeile>> kopfzeilen() const;
    void messeAlleBreiten(const std::vector<std::pair<int, Zeile>> &kopf);
    void messeBreiten(const Zeile &z);
    std::string anfangXml() const;
    bool schreibeZeilen(XmlPuffer &xml);
    bool schreibeZeile(int zeile, const Zeile &z, XmlPuffer &xml);
    bool meldeZuGross();
    void weiter(); // one row measured or written

    Arbeitsmappe *m_mappe;
    int m_nr; // from 1, in the workbook's order
    QString m_name;
    std::map<int, std::map<int, QString>> m_zellen;
    std::map<std::pair<int, int>, QString> m_kommentare;
    std::set<int> m_fett;
    std::vector<bool> m_textspalte;
    std::vector<int> m_geloescht; // source columns, ascending
    std::vector<int> m_ziel;      // target column by source column
    std::vector<int> m_letzterString; // by source column: the shared string it held last, -1 for none
    int m_ersteZeile = 0;
    Zeilenfabrik m_fabrik;
    qsizetype m_anzahl = 0;
    qsizetype m_schritt = 0, m_schritte = 1; // rows measured and written, of all to do
    bool m_breitenAnpassen = false;
    Breitenmessung m_messung;
    std::vector<int> m_breiten; // by target column: longest text in characters
    std::string m_kodiert;
    bool m_geschrieben = false;
};

// Closes its file descriptor when it goes.
class Deskriptor {
public:
    explicit Deskriptor(int fd = -1) : m_fd(fd) {}
    ~Deskriptor() { schliesse(); }
    Deskriptor(const Deskriptor &) = delete;
    Deskriptor &operator=(const Deskriptor &) = delete;
    int fd() const { return m_fd; }
    // 0, or the system's reason why the close failed.
    int schliesse();

private:
    int m_fd;
};

class Arbeitsmappe {
public:
    // The sheets in their order; the first is active unless aktiviere() names another. The
    // file at pfad is created (0600) or emptied at once and written as the sheets are.
    Arbeitsmappe(const QString &pfad, const QStringList &blaetter);
    // The same through fd, an empty file opened for writing, which the workbook closes.
    Arbeitsmappe(int fd, const QStringList &blaetter);
    ~Arbeitsmappe();
    Arbeitsmappe(const Arbeitsmappe &) = delete;
    Arbeitsmappe &operator=(const Arbeitsmappe &) = delete;

    bool istOk() const { return !m_gescheitert; }
    // Why it failed: the system's cause in German, or the workbook's own reason; empty when
    // neither is known.
    QString fehler() const;
    // errno of a failure the system reported, 0 otherwise.
    int fehlernummer() const { return m_fehlernummer; }
    Arbeitsblatt *blatt(const QString &name);
    void aktiviere(Arbeitsblatt *blatt);
    // Called every thousand rows or so and, while the workers are waited for, every 50 ms:
    // the caller's window stays painted while the work holds the event loop.
    void setzeLebenszeichen(std::function<void()> lebenszeichen);
    // How far the current step is, in per cent: a sheet's rows while it is written, the
    // saving while schliesse() runs. Called when the value changes.
    void setzeFortschritt(std::function<void(int prozent)> fortschritt) { m_fortschritt = std::move(fortschritt); }
    // Writes the sheets not yet written and the other parts, flushes the file to the disk
    // and closes it; false after any error (see fehler()).
    bool schliesse();
    // Cells cut to the format's 32,767 characters, fields past its last column.
    int gekuerzteZellen() const { return m_gekuerzt; }
    int ausgelasseneZellen() const { return m_ausgelassen; }
    // Cells holding a NUL (written as the format's mask _x0000_).
    int zellenMitNul() const { return m_mitNul; }

private:
    friend class Arbeitsblatt;
    void legeAn(const QStringList &blaetter);
    void schreibeTeil(const std::string &name, std::string &&xml);
    void schreibeGeteilteTexte();
    void schreibeKommentare(const Arbeitsblatt &b, int k);
    std::string inhaltstypen(bool mitStrings) const;
    std::string mappenXml() const;
    std::string mappenBeziehungen(bool mitStrings) const;
    bool pruefeZip();
    void meldeFortschritt(int prozent);
    bool sichere();
    bool scheitere(int fehlernummer, const QString &grund = {}); // keeps the first failure; false

    Deskriptor m_fd; // before the zip, which writes to it until it goes
    std::unique_ptr<Zippaket> m_zip;
    std::unique_ptr<GeteilteTexte> m_strings;
    std::vector<std::unique_ptr<Arbeitsblatt>> m_blaetter;
    int m_aktiv = 0;
    bool m_gescheitert = false;
    int m_fehlernummer = 0;
    QString m_grund;
    std::function<void()> m_lebenszeichen;
    std::function<void(int)> m_fortschritt;
    int m_prozent = -1;
    int m_gekuerzt = 0;
    int m_ausgelassen = 0;
    int m_mitNul = 0;
};
