#pragma once
#include <QByteArrayView>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// Line files: Windows-1252, lines ended by CR LF (a bare LF is accepted on reading;
// a final line end does not start another record).
enum class Dateiergebnis {
    Ok,
    NichtLesbar,     // missing or cannot be opened / read
    NichtSchreibbar, // cannot be created, written or replaced
    NichtKodierbar,  // a character has no Windows-1252 byte
    Zeilenumbruch,   // a line contains CR or LF
};

Dateiergebnis leseZeilen(const QString &pfad, QStringList &zeilen);
// Streams the lines in file order without holding the file in memory; zeile returns false
// to stop reading.
Dateiergebnis leseZeilen(const QString &pfad, const std::function<bool(const QString &)> &zeile);
Dateiergebnis leseZeilenRoh(const QString &pfad, const std::function<bool(QByteArrayView)> &zeile);
// The first anzahl fields of a raw line (split at the separator), decoded: enough to read
// keys and dates without decoding a whole record.
QString dekodiereFelder(QByteArrayView zeile, int anzahl);
// Replaces the file atomically (QSaveFile in the file's directory).
Dateiergebnis schreibeZeilen(const QString &pfad, const QStringList &zeilen);
// A rewrite in progress: the file is copied line by line, with changes, into a new file
// beside it, which replaces it in one step at uebernimm(); until then, and when the
// object goes without it, the file stays as it was.
class Umschreibung {
public:
    explicit Umschreibung(const QString &pfad);
    ~Umschreibung();
    // aendere gets each line and returns std::nullopt to keep it byte-exact, or the lines
    // to write in its place (an empty list removes it).
    Dateiergebnis kopiere(const std::function<std::optional<QStringList>(const QString &)> &aendere);
    bool geaendert() const { return m_geaendert; }
    Dateiergebnis uebernimm();

private:
    QString m_pfad;
    std::unique_ptr<QSaveFile> m_datei;
    bool m_geaendert = false;
};
// kopiere() and, when a line changed, uebernimm(). *geaendert tells whether it did.
Dateiergebnis schreibeUm(const QString &pfad,
                         const std::function<std::optional<QStringList>(const QString &)> &aendere,
                         bool *geaendert = nullptr);

// Appends one line; ends an unterminated last line first; on failure the file is cut
// back to its old size.
Dateiergebnis haengeZeileAn(const QString &pfad, const QString &zeile);

// The text of a critical message for a failed file operation; names the file.
QString dateiFehlerText(Dateiergebnis ergebnis, const QString &pfad);
// Shows that message (critical icon, programmTitel as caption) unless ergebnis is Ok;
// returns ergebnis == Ok.
bool meldeDateiFehler(Dateiergebnis ergebnis, const QString &pfad);
