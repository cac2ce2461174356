#pragma once
#include <QByteArrayView>
#include <cerrno>
#include <QFile>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "Dateihash.h"

// Line files: Windows-1252, lines ended by CR LF (a bare LF is accepted on reading;
// a final line end does not start another record).

// The outcome of a file operation. A failure the system reported carries its error number,
// so that a message can name the cause (a full disk is not a wrong file); results compare
// by their kind alone.
class Dateiergebnis {
public:
    enum class Art {
        Ok,
        NichtLesbar,     // missing or cannot be opened / read
        NichtSchreibbar, // cannot be created, written or replaced
        NichtKodierbar,  // a character has no Windows-1252 byte
        Zeilenumbruch,   // a line contains LF
        AenderungOffen,  // an interrupted change of several files waits for the next start
        Ungesichert,     // in place, but flushing its directory failed: the disk reported an error
    };
    using enum Art;
    constexpr Dateiergebnis(Art art = Ok, int fehlernummer = 0) : m_art(art), m_fehlernummer(fehlernummer) {}
    constexpr Art art() const { return m_art; }
    // errno of the failure, 0 when the system reported none.
    constexpr int fehlernummer() const { return m_fehlernummer; }
    // The new content has taken the file's name (Ok or Ungesichert).
    constexpr bool istAmOrt() const { return m_art == Ok || m_art == Ungesichert; }
    friend constexpr bool operator==(Dateiergebnis a, Dateiergebnis b) { return a.m_art == b.m_art; }

private:
    Art m_art;
    int m_fehlernummer;
};
// What the system gave as the cause of a failure, as a sentence ("Der Datenträger ist
// voll."); empty when it gave none.
QString fehlerUrsache(int fehlernummer);
// text followed by that cause, if any.
QString mitUrsache(const QString &text, int fehlernummer);

Dateiergebnis leseZeilen(const QString &pfad, QStringList &zeilen);
// Streams the lines in file order without holding the file in memory; zeile returns false
// to stop reading.
Dateiergebnis leseZeilen(const QString &pfad, const std::function<bool(const QString &)> &zeile);
Dateiergebnis leseZeilenRoh(const QString &pfad, const std::function<bool(QByteArrayView)> &zeile);
// The first anzahl fields of a raw line (split at the separator), decoded: enough to read
// keys and dates without decoding a whole record.
QString dekodiereFelder(QByteArrayView zeile, int anzahl);
// What a path names, without following a link.
enum class Dateiart { Fehlt, Datei, Andere };
Dateiart dateiart(const QString &pfad);
// Opens pfad as datei (which then has no file name) without blocking on a FIFO or device,
// and only when it is a regular file; a file in Daten is never opened through a link. Every
// line file and data file is opened this way. On failure errno holds the system's cause, 0
// for a file of another kind.
bool oeffneDatei(QFile &datei, const QString &pfad, QIODevice::OpenMode modus);
// Writes all of bytes to fd, at offset `an` or, when it is negative, at the file position, as
// often as the system takes only part of them: 0, or the system's error number (EIO when it
// wrote nothing and named no cause).
int schreibeGanz(int fd, QByteArrayView bytes, qint64 an = -1);
// Reads a file opened by oeffneDatei, from its start, in pieces. Its end is where the file
// ended when reading began: a file that ends sooner has been cut short meanwhile, and what
// was read is not its content, so that is a read error, never a shorter file.
class Dateileser {
public:
    explicit Dateileser(QFile &datei);
    // Up to max bytes into ziel: how many, 0 at the end, -1 after a failure (fehler()).
    qint64 lies(char *ziel, qint64 max);
    qint64 groesse() const { return m_groesse; } // when reading began
    Dateiergebnis fehler() const { return m_fehler; }

private:
    int m_fd;
    qint64 m_groesse = 0;
    qint64 m_gelesen = 0;
    Dateiergebnis m_fehler;
};
namespace zeilendateitest {
// Tests: reading pfad by lines fails from now on as on a damaged disk; an empty path ends it.
void lesenScheitertIn(const QString &pfad);
// Tests: after `uebergehen` flushes of a directory (synchronisiereVerzeichnis) that work, the
// next `mal` fail with fehlernummer, as when the disk reports an error after a rename.
void ordnerSicherungScheitert(int mal, int fehlernummer = EIO, int uebergehen = 0);
}
// A new content of a file, written beside it under a name of this program's own (the
// file's name followed by ZWISCHEN_ENDUNG, so that start-up knows its leftovers exactly) and
// flushed to disk before it takes the file's name in one rename. Until then, and when the
// object goes without it, the file stays as it was and the staged file is removed.
inline const QString ZWISCHEN_ENDUNG = QStringLiteral(".pelnodra-neu");
QString zwischenPfad(const QString &pfad);
class Zwischendatei {
public:
    // mitPruefsumme: pruefsumme() is wanted (a journal names the file). Hashing costs more
    // than writing the file, so a file replaced on its own goes without.
    explicit Zwischendatei(const QString &ziel, bool mitPruefsumme = true);
    ~Zwischendatei();
    Zwischendatei(const Zwischendatei &) = delete;
    Zwischendatei &operator=(const Zwischendatei &) = delete;
    // Refuses (AenderungOffen) while a journal is beside the target: staging is where every
    // commit of a file begins, so no change can overtake a pending one nor touch its staged
    // files. The new file gets the mode (and, where allowed, the owner) of the file it
    // replaces, 0600 when there is none.
    Dateiergebnis oeffne();
    // The first failure sticks: every later write, the closing and the rename fail too, so
    // that no file can take its target's name with a part of its content missing.
    bool schreibe(QByteArrayView bytes);
    // Flushes the content to disk and closes the file; with mitPruefsumme, fails too when
    // the checksum could not be taken.
    bool schliesse();
    // Renames the file closed without failure to its target and flushes the directory;
    // refuses when the staged name no longer names the file written (replaced by a link or
    // another file). True once the file has its target's name, also when the flush of the
    // directory failed after that: then fehler() is Ungesichert.
    bool ersetzeZiel();
    // The first failure so far, with the system's error number where it gave one.
    Dateiergebnis fehler() const { return m_fehler; }
    // Keeps the closed file when the object goes (a journal names it).
    void behalte() { m_behalten = true; }
    QString pfad() const { return m_pfad; }
    QString ziel() const { return m_ziel; }
    qint64 groesse() const { return m_groesse; }
    QByteArray pruefsumme() const; // hex SHA-1 of the content written, once closed

private:
    bool scheitere(int fehlernummer);

    QString m_ziel;
    QString m_pfad;
    int m_fd = -1;
    bool m_mitPruefsumme;
    std::unique_ptr<Dateihash> m_hash;
    QByteArray m_pruefsumme;
    qint64 m_groesse = 0;
    Dateiergebnis m_fehler;
    bool m_behalten = false;
    bool m_geoeffnet = false;
    bool m_geschlossen = false; // closed without failure
    // The file written, to know it again at the rename.
    quint64 m_geraet = 0;
    quint64 m_inode = 0;
};
// The journal of a change spanning several files, in the directory of the files it changes
// (see Sammelaenderung). While it is there, the change waits for the next start to complete
// it, and no other change of a file beside it may overtake it (Zwischendatei::oeffne).
inline const QString JOURNAL_NAME = QStringLiteral("journal.pelnodra");
bool aenderungOffen(const QString &pfad);
// Flushes a directory's entries (a rename or removal in it) to disk; on failure errno holds
// the cause.
bool synchronisiereVerzeichnis(const QString &verzeichnis);
bool synchronisiereVerzeichnis(int fd);
// Flushes a file's content to disk.
bool synchronisiere(QFile &datei);

// Replaces the file atomically (a staged file in the file's directory).
Dateiergebnis schreibeZeilen(const QString &pfad, const QStringList &zeilen);
// A change of a file line by line: it gets each line and returns std::nullopt to keep it
// byte-exact, or the lines to write in its place (an empty list removes it). The raw form
// gets the line as read (Windows-1252, without its line end): a caller that decides by a
// few fields (Rohfeld.h) decodes nothing of the lines it keeps.
using Aenderung = std::function<std::optional<QStringList>(const QString &)>;
using RohAenderung = std::function<std::optional<QStringList>(QByteArrayView)>;
// A rewrite in progress: the file is copied line by line, with changes, into a new file
// beside it, which replaces it in one step at uebernimm(); until then, and when the
// object goes without it, the file stays as it was. mitPruefsumme: see Zwischendatei.
class Umschreibung {
public:
    explicit Umschreibung(const QString &pfad, bool mitPruefsumme = true);
    ~Umschreibung();
    Dateiergebnis kopiere(const Aenderung &aendere);
    Dateiergebnis kopiereRoh(const RohAenderung &aendere);
    bool geaendert() const { return m_geaendert; }
    Dateiergebnis uebernimm();
    // After a change: the flushed new file, to be put in place by the caller.
    std::unique_ptr<Zwischendatei> gibZwischendatei();

private:
    QString m_pfad;
    bool m_mitPruefsumme;
    std::unique_ptr<Zwischendatei> m_datei;
    bool m_geaendert = false;
};
// kopiere() and, when a line changed, uebernimm(). *geaendert tells whether it did.
Dateiergebnis schreibeUm(const QString &pfad, const Aenderung &aendere, bool *geaendert = nullptr);
Dateiergebnis schreibeUmRoh(const QString &pfad, const RohAenderung &aendere, bool *geaendert = nullptr);

// Appends one line; ends an unterminated last line first; on failure the file is cut
// back to its old size.
Dateiergebnis haengeZeileAn(const QString &pfad, const QString &zeile);
// One line encoded as it is written, CR LF included; Zeilenumbruch (an LF) or
// NichtKodierbar when it cannot be.
Dateiergebnis kodiereZeile(const QString &zeile, QByteArray &ziel);
// The bytes that end an unterminated last line of a file whose last byte is letztes
// (nullopt for an empty file).
QByteArray zeilenendeNach(std::optional<char> letztes);

// The sentence that names the file and what failed with it, followed by the system's cause
// where it gave one; not what became of the file.
QString dateiFehlerSatz(Dateiergebnis ergebnis, const QString &pfad);
// The text of the message for a failed file operation: dateiFehlerSatz, then what became of
// the file ("Sie ist unverändert.").
QString dateiFehlerText(Dateiergebnis ergebnis, const QString &pfad);
// Shows that message (critical icon, programmTitel as caption) unless ergebnis is Ok; for
// Ungesichert it is a warning. True when the new content is in place (Dateiergebnis::istAmOrt),
// so that the caller goes on as after success.
bool meldeDateiFehler(Dateiergebnis ergebnis, const QString &pfad);
