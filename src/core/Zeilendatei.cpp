/*
 * Reads and writes the program's line-based record files in Windows-1252. jedeZeile streams a file
 * in blocks of at least 1 MiB and hands each line without its CR, with the offset after it, to a
 * callback that the leseZeilen variants decode. Writes never touch the target directly:
 * Zwischendatei creates a private staged file beside it, writes unbuffered, fsyncs, may hash what
 * was written, and ersetzeZiel renames it over the target and flushes the directory. Umschreibung
 * and schreibeUm copy a file through a change callback and start the staged copy only at the first
 * changed line. Results are Dateiergebnis values, which the functions at the end turn into German
 * user text with the errno cause.
 */
#include "Zeilendatei.h"
#include "Zeichen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Meldung.h"
#include "Win1252.h"
#include "moMain.h"

namespace {
// The first read size and the write threshold; a line longer than the buffer makes jedeZeile
// double it.
constexpr qsizetype BLOCK = 1 << 20;
// Set by zeilendateitest::lesenScheitertIn; a read of exactly this path fails with EIO right after
// the open.
QString scheiterndeLesung; // zeilendateitest

// Compares the parent folder of pfad with Daten, both absolute, so only files directly inside
// Daten match; false while pfadDaten is empty.
bool liegtInDaten(const QString &pfad)
{
    return !pfadDaten.isEmpty()
           && QFileInfo(pfad).absolutePath() == QDir::cleanPath(QFileInfo(pfadDaten).absoluteFilePath());
}

// Lines end with CR LF or a bare LF; a CR as the file's last byte is a line end torn
// before its LF. The file is read in blocks, so memory stays small for any file size.
// zeile also gets the file offset just past the line's end.
Dateiergebnis jedeZeile(const QString &pfad,
                        const std::function<bool(QByteArrayView, qint64)> &zeile)
{
    QFile f;
    if (!oeffneDatei(f, pfad, QIODevice::ReadOnly))
        return {Dateiergebnis::NichtLesbar, errno};
    if (!scheiterndeLesung.isEmpty() && pfad == scheiterndeLesung)
        return {Dateiergebnis::NichtLesbar, EIO};
    Dateileser leser(f);
    // The bytes still to be split lie in [anfang, ende); pufferAnfang turns a buffer index into a
    // file offset, so the offset passed on is pufferAnfang + pos + 1.
    QByteArray puffer(BLOCK, Qt::Uninitialized);
    qsizetype anfang = 0, ende = 0;
    qint64 pufferAnfang = 0; // file offset of puffer[0]
    const auto ohneCR = [&](qsizetype von, qsizetype bis) {
        // Only one CR is dropped: a line ending in two CRs before its LF reaches the callback with
        // one CR.
        if (bis > von && puffer[bis - 1] == '\r')
            --bis;
        return QByteArrayView(puffer.constData() + von, bis - von);
    };
    for (;;) {
        while (anfang < ende) {
            const char *nl = static_cast<const char *>(
                memchr(puffer.constData() + anfang, '\n', size_t(ende - anfang)));
            // No LF in the rest: the unfinished line waits for more bytes.
            if (!nl)
                break;
            const qsizetype pos = nl - puffer.constData();
            // A callback returning false ends reading early with Ok.
            if (!zeile(ohneCR(anfang, pos), pufferAnfang + pos + 1))
                return Dateiergebnis::Ok;
            anfang = pos + 1;
        }
        const qsizetype rest = ende - anfang;
        // The unfinished tail moves to the front: with anfang 900 and ende 1000, 100 bytes go to
        // index 0 and pufferAnfang grows by 900, so later offsets stay file offsets.
        if (anfang > 0) {
            memmove(puffer.data(), puffer.constData() + anfang, size_t(rest));
            pufferAnfang += anfang;
            anfang = 0;
            ende = rest;
        }
        // Only a line longer than the whole buffer fills it without an LF; doubling gives it room,
        // so memory grows with the longest line, not with the file.
        if (ende == puffer.size())
            puffer.resize(puffer.size() * 2);
        const qint64 n = leser.lies(puffer.data() + ende, puffer.size() - ende);
        if (n < 0)
            return leser.fehler();
        if (n == 0)
            break;
        ende += n;
    }
    // A last line without LF is still passed on, its trailing CR dropped by ohneCR; its return
    // value is ignored since nothing follows.
    if (ende > anfang)
        zeile(ohneCR(anfang, ende), pufferAnfang + ende);
    return Dateiergebnis::Ok;
}
} // namespace

namespace {
// Tests: how many of the next flushes of a directory fail, after how many that work, and with
// what.
std::atomic<int> ordnerFehlschlaege{0};
std::atomic<int> ordnerUebergehen{0};
std::atomic<int> ordnerFehler{EIO};

// The first ordnerUebergehen calls pass, each counting it down, then ordnerFehlschlaege calls
// fail. With mal 2 and uebergehen 1: pass, fail, fail, then pass again. The first test keeps both
// counters untouched while nothing is armed.
bool ordnerSicherungScheitert()
{
    return ordnerFehlschlaege > 0 && ordnerUebergehen.fetch_sub(1) <= 0 && ordnerFehlschlaege.fetch_sub(1) > 0;
}
} // namespace

void zeilendateitest::ordnerSicherungScheitert(int mal, int fehlernummer, int uebergehen)
{
    ordnerFehler = fehlernummer;
    ordnerUebergehen = uebergehen;
    // Set last, since a positive value here is what arms the other two.
    ordnerFehlschlaege = mal;
}

void zeilendateitest::lesenScheitertIn(const QString &pfad)
{
    scheiterndeLesung = pfad;
}

// The size is taken once at construction; lies compares it with the bytes read to tell a real end
// of file from a file that got shorter while it was read.
Dateileser::Dateileser(QFile &datei) : m_fd(datei.handle())
{
    struct stat st;
    // An fstat failure is kept and reported by the first call of lies.
    if (::fstat(m_fd, &st) != 0)
        m_fehler = {Dateiergebnis::NichtLesbar, errno};
    else
        m_groesse = st.st_size;
}

qint64 Dateileser::lies(char *ziel, qint64 max)
{
    if (m_fehler != Dateiergebnis::Ok)
        return -1;
    for (;;) {
        const ssize_t n = ::read(m_fd, ziel, size_t(max));
        // A read interrupted by a signal is repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            m_fehler = {Dateiergebnis::NichtLesbar, errno};
            return -1;
        }
        // End of file before the size seen at construction is an error, so a file cut short during
        // reading never yields a truncated list.
        if (n == 0 && max > 0 && m_gelesen < m_groesse) {
            m_fehler = Dateiergebnis::NichtLesbar;
            return -1;
        }
        m_gelesen += n;
        return n;
    }
}

Dateiergebnis leseZeilenRoh(const QString &pfad, const std::function<bool(QByteArrayView)> &zeile)
{
    return jedeZeile(pfad, [&](QByteArrayView z, qint64) { return zeile(z); });
}

Dateiergebnis leseZeilen(const QString &pfad, const std::function<bool(const QString &)> &zeile)
{
    return jedeZeile(pfad, [&](QByteArrayView z, qint64) { return zeile(win1252::dekodiere(z)); });
}

Dateiergebnis leseZeilen(const QString &pfad, QStringList &zeilen)
{
    // Cleared first and again on failure, so a caller never sees a partial list.
    zeilen.clear();
    const Dateiergebnis e = jedeZeile(pfad, [&](QByteArrayView z, qint64) {
        zeilen.append(win1252::dekodiere(z));
        return true;
    });
    if (e != Dateiergebnis::Ok)
        zeilen.clear();
    return e;
}

QString dekodiereFelder(QByteArrayView zeile, int anzahl)
{
    // Scans the raw bytes for the anzahl-th separator and decodes only the part before it; with
    // fewer separators, or anzahl 0 or less, the whole line is decoded. anzahl 2 on a line of
    // three fields gives the first two with the separator between them.
    qsizetype ende = 0;
    for (int gefunden = 0; ende < zeile.size(); ++ende)
        if (zeile[ende] == TRENN_BYTE && ++gefunden == anzahl)
            break;
    return win1252::dekodiere(zeile.first(ende));
}

Dateiart dateiart(const QString &pfad)
{
    struct stat st;
    if (::lstat(QFile::encodeName(pfad).constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Dateiart::Fehlt : Dateiart::Andere;
    return S_ISREG(st.st_mode) ? Dateiart::Datei : Dateiart::Andere;
}

// With an < 0 it writes at the current position, otherwise with pwrite at an + n without moving
// it. Partial writes loop until every byte is out; it returns 0 or an errno, and a write of zero
// bytes with bytes left is reported as EIO so the loop cannot spin.
int schreibeGanz(int fd, QByteArrayView bytes, qint64 an)
{
    for (qsizetype n = 0; n < bytes.size();) {
        const char *von = bytes.data() + n;
        const size_t rest = size_t(bytes.size() - n);
        const ssize_t r = an < 0 ? ::write(fd, von, rest) : ::pwrite(fd, von, rest, off_t(an + n));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return r == 0 ? EIO : errno;
        n += r;
    }
    return 0;
}

bool oeffneDatei(QFile &datei, const QString &pfad, QIODevice::OpenMode modus)
{
    // ReadOnly alone adds no access flag, which is O_RDONLY; there is no O_CREAT, so a missing
    // file fails with ENOENT.
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    if (modus.testFlag(QIODevice::WriteOnly))
        flags |= modus.testFlag(QIODevice::ReadOnly) ? O_RDWR : O_WRONLY;
    // Links are refused only for files directly in Daten; other paths may still be opened through
    // a link.
    if (liegtInDaten(pfad))
        flags |= O_NOFOLLOW;
    const int fd = ::open(QFile::encodeName(pfad).constData(), flags);
    if (fd < 0)
        return false;
    // Non-blocking only for the opening: a FIFO must not hang the program.
    struct stat st;
    const int status = ::fcntl(fd, F_GETFL);
    // Cleared so that a refusal without an errno, such as a non-regular file, leaves 0 instead of
    // a stale value.
    errno = 0;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || status < 0
        || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0
        || !datei.open(fd, modus, QFileDevice::AutoCloseHandle)) {
        // close may change errno, so it is saved and restored for the caller.
        const int fehler = errno;
        ::close(fd);
        errno = fehler;
        return false;
    }
    return true;
}

QString zwischenPfad(const QString &pfad)
{
    return pfad + ZWISCHEN_ENDUNG;
}

// A change counts as open while any entry named like the journal exists in the folder of pfad.
bool aenderungOffen(const QString &pfad)
{
    return dateiart(QFileInfo(pfad).absoluteDir().filePath(JOURNAL_NAME)) != Dateiart::Fehlt;
}

bool synchronisiere(QFile &datei)
{
    // flush first hands QFile's buffered bytes to the descriptor, so fsync covers them.
    return datei.flush() && ::fsync(datei.handle()) == 0;
}

bool synchronisiereVerzeichnis(int fd)
{
    // Test hook: fails with the armed error number without touching the folder.
    if (ordnerSicherungScheitert()) {
        errno = ordnerFehler;
        return false;
    }
    return ::fsync(fd) == 0;
}

bool synchronisiereVerzeichnis(const QString &verzeichnis)
{
    // O_DIRECTORY refuses anything but a directory; an fsync of the folder makes a rename in it
    // durable.
    const int fd = ::open(QFile::encodeName(verzeichnis).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = synchronisiereVerzeichnis(fd);
    const int fehler = errno;
    ::close(fd);
    errno = fehler;
    return ok;
}

Zwischendatei::Zwischendatei(const QString &ziel, bool mitPruefsumme)
    : m_ziel(ziel), m_pfad(zwischenPfad(ziel)), m_mitPruefsumme(mitPruefsumme)
{
}

Zwischendatei::~Zwischendatei()
{
    // Reset first because the hash reads the file through m_fd, which is closed next.
    m_hash.reset(); // it reads the file
    if (m_fd >= 0)
        ::close(m_fd);
    // A refused one never opened: the file by its name may be a pending change's.
    if (m_behalten || !m_geoeffnet)
        return;
    ::unlink(QFile::encodeName(pfad()).constData());
}

// Only the first failure is kept, so a later close error does not hide the cause; fehlernummer 0
// records a failure without errno.
bool Zwischendatei::scheitere(int fehlernummer)
{
    if (m_fehler == Dateiergebnis::Ok)
        m_fehler = {Dateiergebnis::NichtSchreibbar, fehlernummer};
    return false;
}

Dateiergebnis Zwischendatei::oeffne()
{
    // Refused while a journal exists, before anything under the staged name is touched.
    if (aenderungOffen(m_ziel))
        return m_fehler = Dateiergebnis::AenderungOffen;
    // Set before the unlink: from here on the destructor may remove the staged name.
    m_geoeffnet = true;
    const auto fehlschlag = [this] {
        scheitere(errno);
        return m_fehler;
    };
    // Created afresh, so that nothing left under the name (a link, a FIFO) is written through.
    const QByteArray name = QFile::encodeName(pfad());
    if (::unlink(name.constData()) != 0 && errno != ENOENT)
        return fehlschlag();
    // Readable too for the checksum, which is taken from what the file holds.
    const int zugriff = m_mitPruefsumme ? O_RDWR : O_WRONLY;
    // O_EXCL after the unlink means this open creates the file itself; a name that reappears in
    // between makes it fail instead of being reused.
    m_fd = ::open(name.constData(), zugriff | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_fd < 0)
        return fehlschlag();
    mode_t modus = 0600;
    struct stat alt;
    // The staged file takes the target's permission bits, setuid and sticky bits included, so the
    // rename keeps them; a missing or non-regular target leaves 0600.
    if (::lstat(QFile::encodeName(m_ziel).constData(), &alt) == 0 && S_ISREG(alt.st_mode)) {
        modus = alt.st_mode & 07777;
        // Giving a file away needs rights the user rarely has: then it stays the user's.
        [[maybe_unused]] const int eigentuemer = ::fchown(m_fd, alt.st_uid, alt.st_gid);
    }
    struct stat neu;
    if (::fchmod(m_fd, modus) != 0 || ::fstat(m_fd, &neu) != 0)
        return fehlschlag();
    // Device and inode name this exact file, so ersetzeZiel can check that the staged name still
    // leads to it.
    m_geraet = neu.st_dev;
    m_inode = neu.st_ino;
    if (m_mitPruefsumme)
        m_hash = std::make_unique<Dateihash>(m_fd);
    return Dateiergebnis::Ok;
}

bool Zwischendatei::schreibe(QByteArrayView bytes)
{
    // After a failure every further write fails too, keeping the first error.
    if (m_fehler != Dateiergebnis::Ok || m_fd < 0)
        return scheitere(0);
    // Written straight to the file: every failed write shows at once, none is retried later.
    if (const int fehler = schreibeGanz(m_fd, bytes))
        return scheitere(fehler);
    m_groesse += bytes.size();
    if (m_hash)
        m_hash->gewachsen(m_groesse);
    return true;
}

bool Zwischendatei::schliesse()
{
    if (m_fd < 0)
        return scheitere(0);
    // fsync is skipped after a failure, but the descriptor is still closed below.
    if (m_fehler == Dateiergebnis::Ok && ::fsync(m_fd) != 0)
        scheitere(errno);
    // The hashing has gone on during the flush.
    if (m_hash) {
        // A digest is taken only from a file that was written and synced without error; otherwise
        // the hash is dropped and a failure kept.
        const auto summe = m_fehler == Dateiergebnis::Ok ? m_hash->ergebnis() : std::nullopt;
        m_hash.reset();
        if (summe)
            m_pruefsumme = summe->toHex();
        else
            scheitere(0);
    }
    if (::close(m_fd) != 0)
        scheitere(errno);
    m_fd = -1;
    // ersetzeZiel goes on only with this set; a failed close leaves no checksum behind.
    m_geschlossen = m_fehler == Dateiergebnis::Ok;
    if (!m_geschlossen)
        m_pruefsumme.clear();
    return m_geschlossen;
}

bool Zwischendatei::ersetzeZiel()
{
    if (!m_geschlossen)
        return scheitere(0);
    struct stat st;
    // The staged name must still be a regular file with the device and inode recorded in oeffne;
    // anything else found there is not renamed over the target.
    if (::lstat(QFile::encodeName(pfad()).constData(), &st) != 0 || !S_ISREG(st.st_mode)
        || st.st_dev != m_geraet || st.st_ino != m_inode)
        return scheitere(0);
    // rename replaces the target in one step, so readers see either the old or the new file.
    if (::rename(QFile::encodeName(pfad()).constData(), QFile::encodeName(m_ziel).constData()) != 0)
        return scheitere(errno);
    m_behalten = true; // it is the target now
    // The rename has happened, so true is returned; a failed folder flush is only recorded as
    // Ungesichert.
    if (!synchronisiereVerzeichnis(QFileInfo(m_ziel).absolutePath()))
        m_fehler = {Dateiergebnis::Ungesichert, errno};
    return true;
}

QByteArray Zwischendatei::pruefsumme() const
{
    // Valid only after schliesse of a file opened with a checksum; empty when closing failed.
    Q_ASSERT(m_mitPruefsumme && !m_hash);
    return m_pruefsumme;
}

// What must precede an appended line: nothing for an empty file or one ending in LF, an LF after a
// trailing CR to complete its CR LF, CR LF otherwise.
QByteArray zeilenendeNach(std::optional<char> letztes)
{
    if (!letztes || *letztes == '\n')
        return {};
    return *letztes == '\r' ? QByteArray("\n") : QByteArray("\r\n");
}

Dateiergebnis kodiereZeile(const QString &zeile, QByteArray &ziel)
{
    // Only an LF splits a record when read back. A bare CR is part of the line as read
    // (a CR right before the CR LF included) and goes back as it came.
    if (zeile.contains(QLatin1Char('\n')))
        return Dateiergebnis::Zeilenumbruch;
    // A character outside Windows-1252 fails the whole line, and nothing of it is added to ziel.
    auto bytes = win1252::kodiere(zeile);
    if (!bytes)
        return Dateiergebnis::NichtKodierbar;
    ziel += *bytes;
    ziel += "\r\n";
    return Dateiergebnis::Ok;
}

// Writes the list to a staged file and renames it over pfad; any error before the rename leaves
// the target unchanged, and the destructor removes the staged file. An empty list writes an empty
// file.
Dateiergebnis schreibeZeilen(const QString &pfad, const QStringList &zeilen)
{
    Zwischendatei f(pfad, false);
    if (const Dateiergebnis e = f.oeffne(); e != Dateiergebnis::Ok)
        return e;
    QByteArray puffer;
    puffer.reserve(2 * BLOCK);
    for (const QString &z : zeilen) {
        const Dateiergebnis e = kodiereZeile(z, puffer);
        if (e != Dateiergebnis::Ok)
            return e;
        // Written in chunks of at least 1 MiB so memory stays bounded for long lists.
        if (puffer.size() >= BLOCK) {
            if (!f.schreibe(puffer))
                return f.fehler();
            puffer.resize(0); // keeps the memory: fresh pages are costly
        }
    }
    if (f.schreibe(puffer) && f.schliesse())
        f.ersetzeZiel();
    // After a successful rename this is Ok, or Ungesichert when only the folder flush failed.
    return f.fehler();
}

Umschreibung::Umschreibung(const QString &pfad, bool mitPruefsumme) : m_pfad(pfad), m_mitPruefsumme(mitPruefsumme) {}

Umschreibung::~Umschreibung() = default;

Dateiergebnis Umschreibung::kopiere(const Aenderung &aendere)
{
    return kopiereRoh([&](QByteArrayView roh) { return aendere(win1252::dekodiere(roh)); });
}

// The callback returns nullopt to keep a line or a list of lines to put in its place, an empty
// list deleting it.
Dateiergebnis Umschreibung::kopiereRoh(const RohAenderung &aendere)
{
    // Reset so a second call starts from scratch.
    m_geaendert = false;
    m_datei.reset();
    QByteArray puffer;
    Dateiergebnis fehler = Dateiergebnis::Ok;
    const auto schreibePuffer = [&] {
        if (!m_datei->schreibe(puffer))
            fehler = m_datei->fehler();
        puffer.resize(0); // keeps the memory: fresh pages are costly
    };
    // Nothing is written until the first change: the lines before it are then copied
    // from the file in one block, or line by line when one of them lacks its CR.
    qint64 gelesenBis = 0;
    bool nurCRLF = true;
    const auto beginneKopie = [&] {
        m_datei = std::make_unique<Zwischendatei>(m_pfad, m_mitPruefsumme);
        QFile alt;
        if ((fehler = m_datei->oeffne()) != Dateiergebnis::Ok)
            return;
        if (!oeffneDatei(alt, m_pfad, QIODevice::ReadOnly)) {
            fehler = {Dateiergebnis::NichtSchreibbar, errno};
            return;
        }
        puffer.reserve(2 * BLOCK);
        // When an earlier line did not end in CR LF, a byte copy would keep that ending, so the
        // earlier lines are read again and written with CR LF.
        if (!nurCRLF) {
            const Dateiergebnis e = jedeZeile(m_pfad, [&](QByteArrayView roh, qint64 naechste) {
                // The first line past gelesenBis is the one the outer pass is handling; it and
                // later lines come from that pass.
                if (naechste > gelesenBis)
                    return false;
                puffer += roh;
                puffer += "\r\n";
                if (puffer.size() >= BLOCK)
                    schreibePuffer();
                return fehler == Dateiergebnis::Ok;
            });
            if (e != Dateiergebnis::Ok)
                fehler = e;
            return;
        }
        // All earlier lines ended in CR LF, so the first gelesenBis bytes are exactly what would
        // be written and are copied unchanged; gelesenBis of 2.5 MiB gives blocks of 1, 1 and 0.5
        // MiB.
        for (qint64 rest = gelesenBis; rest > 0 && fehler == Dateiergebnis::Ok;) {
            puffer.resize(qMin<qint64>(rest, BLOCK));
            // A short read, as from a file shortened meanwhile, fails with NichtLesbar.
            if (alt.read(puffer.data(), puffer.size()) != puffer.size())
                fehler = Dateiergebnis::NichtLesbar;
            else
                schreibePuffer();
            rest -= BLOCK;
        }
        puffer.resize(0);
    };
    const Dateiergebnis gelesen = jedeZeile(m_pfad, [&](QByteArrayView roh, qint64 naechste) {
        const auto ersatz = aendere(roh);
        // The copy begins at the first changed line, so an unchanged file is never written.
        if (ersatz && !m_datei)
            beginneKopie();
        if (m_datei && fehler == Dateiergebnis::Ok) {
            if (ersatz) {
                m_geaendert = true;
                for (const QString &z : *ersatz)
                    if ((fehler = kodiereZeile(z, puffer)) != Dateiergebnis::Ok)
                        break;
            } else {
                puffer += roh;
                puffer += "\r\n";
            }
            if (puffer.size() >= BLOCK)
                schreibePuffer();
        }
        // A line read with CR LF moves the offset by its length plus 2; a bare LF gives 1, and a
        // last line without LF 0 or 1, which switches beginneKopie to the line-by-line copy.
        if (naechste - gelesenBis != roh.size() + 2)
            nurCRLF = false;
        gelesenBis = naechste;
        return fehler == Dateiergebnis::Ok;
    });
    // The rest is written and the staged file closed only when the copy began and nothing failed.
    if (m_datei && fehler == Dateiergebnis::Ok) {
        schreibePuffer();
        if (fehler == Dateiergebnis::Ok && !m_datei->schliesse())
            fehler = m_datei->fehler();
    }
    if (gelesen != Dateiergebnis::Ok)
        fehler = gelesen;
    // On failure or without a change the staged file is dropped, which removes it; it is kept only
    // for uebernimm or gibZwischendatei.
    if (fehler != Dateiergebnis::Ok || !m_geaendert) {
        m_datei.reset();
        m_geaendert = false;
    }
    return fehler;
}

Dateiergebnis Umschreibung::uebernimm()
{
    // Takes the staged file out of the object, so a second call finds none and gives
    // NichtSchreibbar.
    const auto datei = gibZwischendatei();
    if (!datei)
        return Dateiergebnis::NichtSchreibbar;
    datei->ersetzeZiel();
    return datei->fehler();
}

std::unique_ptr<Zwischendatei> Umschreibung::gibZwischendatei()
{
    // The caller owns the staged file from here; Umschreibung no longer removes it.
    return std::move(m_datei);
}

Dateiergebnis schreibeUm(const QString &pfad, const Aenderung &aendere, bool *geaendert)
{
    return schreibeUmRoh(pfad, [&](QByteArrayView roh) { return aendere(win1252::dekodiere(roh)); }, geaendert);
}

Dateiergebnis schreibeUmRoh(const QString &pfad, const RohAenderung &aendere, bool *geaendert)
{
    Umschreibung u(pfad, false);
    Dateiergebnis e = u.kopiereRoh(aendere);
    // Renamed only when something changed; otherwise no staged file exists and the target stays as
    // it is.
    if (e == Dateiergebnis::Ok && u.geaendert())
        e = u.uebernimm();
    if (geaendert)
        *geaendert = e.istAmOrt() && u.geaendert();
    return e;
}

// Appends one line in place, without a staged file; the file's last line end is completed first,
// so the new record starts on a line of its own.
Dateiergebnis haengeZeileAn(const QString &pfad, const QString &zeile)
{
    QByteArray neu;
    const Dateiergebnis e = kodiereZeile(zeile, neu);
    if (e != Dateiergebnis::Ok)
        return e;
    // Unbuffered: a buffered QFile keeps the bytes of a failed write and writes them on
    // close, after the file has been cut back.
    QFile f;
    if (!oeffneDatei(f, pfad, QIODevice::ReadWrite | QIODevice::Unbuffered))
        return Dateiergebnis::NichtSchreibbar;
    // The size to cut back to when the write fails.
    const qint64 alteGroesse = f.size();
    if (alteGroesse > 0) {
        if (!f.seek(alteGroesse - 1))
            return Dateiergebnis::NichtSchreibbar;
        char letztes = 0;
        if (!f.getChar(&letztes))
            return Dateiergebnis::NichtSchreibbar;
        // A file ending in a CR gets an LF before the new line; one ending in any other byte gets
        // CR LF.
        neu.prepend(zeilenendeNach(letztes));
    }
    if (!f.seek(alteGroesse) || f.write(neu) != neu.size() || !f.flush()) {
        // Cuts partly written bytes off, so the file is as it was.
        f.resize(alteGroesse);
        return Dateiergebnis::NichtSchreibbar;
    }
    return Dateiergebnis::Ok;
}

QString dateiFehlerSatz(Dateiergebnis ergebnis, const QString &pfad)
{
    const QString name = QDir::toNativeSeparators(pfad);
    QString satz;
    // Each kind maps to one sentence; mitUrsache then adds the cause of the error number.
    switch (ergebnis.art()) {
    case Dateiergebnis::Ok:
        return {};
    case Dateiergebnis::NichtLesbar:
        satz = QStringLiteral("Die Datei ") + name + QStringLiteral(" konnte nicht gelesen werden.");
        break;
    case Dateiergebnis::NichtSchreibbar:
        satz = QStringLiteral("Die Datei ") + name + QStringLiteral(" konnte nicht geschrieben werden.");
        break;
    case Dateiergebnis::NichtKodierbar:
        satz = QStringLiteral("Ein Datensatz für ") + name
               + QStringLiteral(" enthält Zeichen, die nicht gespeichert werden können.");
        break;
    case Dateiergebnis::Zeilenumbruch:
        satz = QStringLiteral("Ein Datensatz für ") + name
               + QStringLiteral(" enthält einen Zeilenumbruch und wurde nicht gespeichert.");
        break;
    case Dateiergebnis::AenderungOffen:
        satz = QStringLiteral("Die Datei ") + name
               + QStringLiteral(" wurde nicht geändert: Eine unterbrochene Änderung der Daten wird erst beim "
                                "nächsten Start des Programms abgeschlossen. Bitte beenden Sie das Programm "
                                "und starten Sie es neu.");
        break;
    case Dateiergebnis::Ungesichert:
        satz = QStringLiteral("Die Datei ") + name
               + QStringLiteral(" wurde geschrieben, doch der Datenträger meldete beim Sichern einen Fehler.");
        break;
    }
    return mitUrsache(satz, ergebnis.fehlernummer());
}

QString dateiFehlerText(Dateiergebnis ergebnis, const QString &pfad)
{
    const QString satz = dateiFehlerSatz(ergebnis, pfad);
    // Only kinds where the file is known to be untouched get the sentence that it is unchanged.
    switch (ergebnis.art()) {
    case Dateiergebnis::NichtSchreibbar:
        return satz + QStringLiteral(" Sie ist unverändert.");
    case Dateiergebnis::NichtKodierbar:
    case Dateiergebnis::Zeilenumbruch:
        return satz + QStringLiteral(" Die Datei ist unverändert.");
    default:
        return satz;
    }
}

QString fehlerUrsache(int fehlernummer)
{
    // Common errnos get German texts; 0 gives none, so mitUrsache adds nothing.
    switch (fehlernummer) {
    case 0:
        return {};
    case ENOSPC:
        return QStringLiteral("Der Datenträger ist voll.");
    case EDQUOT:
        return QStringLiteral("Der Speicherplatz, der Ihnen auf dem Datenträger zusteht (Quota), ist aufgebraucht.");
    case EFBIG:
        return QStringLiteral("Eine Datei würde größer, als das System zulässt.");
    case EIO:
        return QStringLiteral("Beim Zugriff auf den Datenträger trat ein Ein-/Ausgabefehler auf.");
    case EROFS:
        return QStringLiteral("Der Datenträger ist schreibgeschützt.");
    case EACCES:
    case EPERM:
        return QStringLiteral("Der Zugriff wurde verweigert.");
    case ENOENT:
        return QStringLiteral("Die Datei oder ihr Ordner ist nicht vorhanden.");
    case ENOMEM:
        return QStringLiteral("Der Arbeitsspeicher reicht nicht aus.");
    default:
        // The system's own texts are English: its name of the error serves who helps the user.
        const char *name = ::strerrorname_np(fehlernummer);
        // A number the system has no name for is shown as the number itself.
        return QStringLiteral("Das System meldet den Fehler ")
               + (name ? QString::fromLatin1(name) : QString::number(fehlernummer)) + QLatin1Char('.');
    }
}

QString mitUrsache(const QString &text, int fehlernummer)
{
    const QString ursache = fehlerUrsache(fehlernummer);
    return ursache.isEmpty() ? text : text + QLatin1Char(' ') + ursache;
}

bool meldeDateiFehler(Dateiergebnis ergebnis, const QString &pfad)
{
    if (ergebnis == Dateiergebnis::Ok)
        return true;
    // Results that istAmOrt accepts show a warning and return true; all others show a critical
    // message and return false.
    const bool amOrt = ergebnis.istAmOrt();
    zeigeMeldung(dateiFehlerText(ergebnis, pfad), Knoepfe::OK, amOrt ? Symbol::Ausruf : Symbol::Kritisch);
    return amOrt;
}
