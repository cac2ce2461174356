#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

// The two KDS line layouts: Kern.txt lines of 181 columns (K1 to K181) and Diagnose.txt
// lines of 177 columns (D1 to D177), every column followed by ";", and the conversion of
// the stored display texts into KDS codes.
inline constexpr int KDS_KERN_SPALTEN = 181;
inline constexpr int KDS_DIAG_SPALTEN = 177;

// Collects the run's error messages in the order they arise, one line each: the
// message's own text, then client, episode, column and the stored value.
class Exportmeldungen {
public:
    void meldeSpalte(const QString &text, const QString &kernID, const QString &betrID,
                     const QString &spalte, const QString &wert);
    void melde(const QString &zeile) { m_zeilen.append(zeile); }
    const QStringList &zeilen() const { return m_zeilen; }

private:
    QStringList m_zeilen;
};

// kernZeile, betrZeile and diagZeile are record lines as stored; the results carry no
// line end. Both lines carry the episode line's key texts (K2/K3, D2/D3).
QString erstelleKernZeile(const QString &kernZeile, const QString &betrZeile, const QString &tsnr,
                          Exportmeldungen &meldungen);
QString erstelleDiagZeile(const QString &diagZeile, const QString &betrZeile, const QString &tsnr,
                          Exportmeldungen &meldungen);
// Both lines of one episode: the same lines and messages as erstelleKernZeile followed by
// erstelleDiagZeile.
struct KDSZeilenpaar {
    QString kern, diag;
};
KDSZeilenpaar erstelleKDSZeilen(const QString &kernZeile, const QString &betrZeile, const QString &diagZeile,
                                const QString &tsnr, Exportmeldungen &meldungen);
// The same pair as the Windows-1252 bytes written to the files, reading the episode line
// once; false when a character has no byte (it is left out).
bool erstelleKDSBytes(QStringView kernZeile, QStringView betrZeile, QStringView diagZeile, const QString &tsnr,
                      Exportmeldungen &meldungen, QByteArray &kern, QByteArray &diag);

// "k.A.", "nein", "ja" in any capitalization give "0", "1", "2"; anything else nullopt.
std::optional<QString> getJaNeinCode(const QString &text);
// The three-letter code of a nation name of the string table; "" for any other text.
QString getNationCode(const QString &name);
// Main-diagnosis code and age at first use of a diagnosis line.
QString getHDCode(const QString &diagZeile);
QString getHDAlterErstkonsum(const QString &diagZeile);

// A stored date read by its parts: day and month of one or two digits, a four-digit
// year, blanks around each part allowed; nullopt for anything else or no such day.
std::optional<QDate> leseDatum(QStringView text);
// The same on the bytes of a record line (the characters of dates are ASCII).
std::optional<QDate> leseDatum(QLatin1StringView text);
// The year of a date leseDatum reads, without making a QDate.
std::optional<int> leseJahr(QLatin1StringView text);
// "offen" in any capitalization.
bool istOffen(QStringView text);
bool istOffen(QLatin1StringView text);
