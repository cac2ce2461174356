/*
 * Writes import scratch files through a POSIX descriptor. Each line gets CR LF and goes into a
 * buffer, which schreibeGanz writes out once it holds PUFFER bytes and again in schliesse.
 * m_fehler keeps the first failure, and every later write or flush is skipped. The free functions
 * turn a Dateiergebnis into message text: a read or write failure of a file lying directly in
 * Importdateien(programmVerzeichnis).verz is worded as the program directory plus the system's
 * cause, and every other result goes through dateiText or dateiFehlerText.
 */
#include "Zeilenausgabe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

#include "Importlauf.h"
#include "core/moMain.h"

namespace {
// Flush threshold of 1 << 20 = 1048576 bytes, checked after each appended line, so the buffer can
// pass it by up to one line.
constexpr qsizetype PUFFER = 1 << 20;
}

Zeilenausgabe::Zeilenausgabe(const QString &pfad) : m_pfad(pfad)
{
    // Private: a scratch file holds the imported records.
    m_fd = ::open(QFile::encodeName(pfad).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // The failure is recorded as NichtSchreibbar with errno; m_fd stays negative, so schliesse and
    // the destructor do not close it.
    if (m_fd < 0)
        scheitere(errno);
    m_puffer.reserve(PUFFER + 4096);
}

Zeilenausgabe::~Zeilenausgabe()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void Zeilenausgabe::scheitere(int fehlernummer)
{
    // Only the first failure is kept; later causes are dropped.
    if (m_fehler == Dateiergebnis::Ok)
        m_fehler = {Dateiergebnis::NichtSchreibbar, fehlernummer};
}

void Zeilenausgabe::schreibeRoh(QByteArrayView zeile)
{
    if (m_fehler != Dateiergebnis::Ok)
        return;
    // An embedded CR or LF would split one record into two lines of the file, so the line is
    // refused, and that failure sticks like any other.
    if (zeile.contains('\r') || zeile.contains('\n')) {
        m_fehler = Dateiergebnis::Zeilenumbruch;
        return;
    }
    m_puffer.append(zeile.data(), zeile.size());
    m_puffer.append("\r\n", 2);
    if (m_puffer.size() >= PUFFER)
        leere();
}

void Zeilenausgabe::leere()
{
    // After a failure the buffered bytes are discarded unwritten.
    if (m_fehler == Dateiergebnis::Ok)
        if (const int fehler = schreibeGanz(m_fd, m_puffer))
            scheitere(fehler);
    m_puffer.resize(0); // keeps the memory
}

Dateiergebnis Zeilenausgabe::schliesse()
{
    if (m_fehler == Dateiergebnis::Ok)
        leere();
    if (m_fd >= 0) {
        // A failing close is recorded only if nothing failed before; m_fd = -1 makes a second
        // schliesse and the destructor skip the descriptor, and a second call returns the same
        // result.
        if (::close(m_fd) != 0)
            scheitere(errno);
        m_fd = -1;
    }
    return m_fehler;
}

namespace {
// The import's own wording of dateiFehlerSatz: the message goes on to say what became of the
// data.
QString dateiText(Dateiergebnis ergebnis, const QString &pfad)
{
    const QString name = QDir::toNativeSeparators(pfad);
    switch (ergebnis.art()) {
    case Dateiergebnis::NichtKodierbar:
        return QStringLiteral("Ein Datensatz für ") + name
               + QStringLiteral(" enthält Zeichen, die nicht gespeichert werden können.");
    case Dateiergebnis::Zeilenumbruch:
        return QStringLiteral("Ein Datensatz für ") + name + QStringLiteral(" enthält einen Zeilenumbruch.");
    default:
        return dateiFehlerSatz(ergebnis, pfad);
    }
}

// A scratch file that could not be read or written: the user knows nothing of it, and the
// run removes it, so the text names the program directory and the system's cause.
std::optional<QString> zwischendateiFehlerText(Dateiergebnis ergebnis, const QString &pfad)
{
    const bool lesen = ergebnis == Dateiergebnis::NichtLesbar;
    // Any other kind, or a file outside the scratch directory, yields nullopt, so the callers fall
    // back to the general wording.
    if ((!lesen && ergebnis != Dateiergebnis::NichtSchreibbar)
        || QFileInfo(pfad).absolutePath() != QFileInfo(Importdateien(programmVerzeichnis).verz).absoluteFilePath())
        return std::nullopt;
    return mitUrsache(QStringLiteral("Die Zwischenergebnisse des Imports im Programmverzeichnis ")
                          + QDir::toNativeSeparators(programmVerzeichnis) + QStringLiteral(" konnten nicht ")
                          + (lesen ? QStringLiteral("gelesen") : QStringLiteral("geschrieben"))
                          + QStringLiteral(" werden."),
                      ergebnis.fehlernummer());
}
} // namespace

QString schrittFehlerText(const QString &schritt, const QString &was)
{
    return QStringLiteral("Import, Schritt \"") + schritt + QStringLiteral("\": ") + was;
}

QString schrittFehlerText(const QString &schritt, Dateiergebnis ergebnis, const QString &pfad)
{
    // Ok yields an empty text, so callers can take an empty result as success.
    if (ergebnis == Dateiergebnis::Ok)
        return {};
    if (const auto zwischen = zwischendateiFehlerText(ergebnis, pfad))
        return schrittFehlerText(schritt, *zwischen);
    return schrittFehlerText(schritt, dateiText(ergebnis, pfad));
}

QString importDateiFehlerText(Dateiergebnis ergebnis, const QString &pfad)
{
    // Files outside the scratch directory get dateiFehlerText's wording.
    return zwischendateiFehlerText(ergebnis, pfad).value_or(dateiFehlerText(ergebnis, pfad));
}
