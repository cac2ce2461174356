#include "Exportordner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString NEU = QStringLiteral(".pelnodra-neu");
const QString ALT = QStringLiteral(".pelnodra-alt");
const QString KERN = QStringLiteral("Kern.txt");
const QString DIAG = QStringLiteral("Diagnose.txt");

int s_stoerSchritt = 0;
exporttest::Stoerung s_stoerung = exporttest::Stoerung::Abbruch;
int s_schritte = 0;
bool s_gestoert = false;
bool s_abgebrochen = false;
bool s_ohneTausch = false;
int s_aenderungen = 0; // calls that changed a file or folder

// Every call that changes a file or folder asks first, so that a test can make it fail or
// stop the run there as a kill would.
bool darf()
{
    if (s_abgebrochen)
        return false;
    if (s_stoerSchritt == 0 || ++s_schritte != s_stoerSchritt)
        return true;
    s_gestoert = true;
    s_abgebrochen = s_stoerung == exporttest::Stoerung::Abbruch;
    errno = EIO;
    return false;
}

QByteArray roh(const QString &pfad) { return QFile::encodeName(pfad); }

// Without following a link: only a real folder of ours is taken apart.
bool istOrdner(const QString &pfad)
{
    struct stat st;
    return ::lstat(roh(pfad).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool gibt(const QString &pfad)
{
    struct stat st;
    return ::lstat(roh(pfad).constData(), &st) == 0;
}

bool benenneUm(const QString &von, const QString &nach, unsigned flags = 0)
{
    if (!darf())
        return false;
    if (flags == RENAME_EXCHANGE && s_ohneTausch) {
        errno = EINVAL;
        return false;
    }
    return ::renameat2(AT_FDCWD, roh(von).constData(), AT_FDCWD, roh(nach).constData(), flags) == 0
        && ++s_aenderungen;
}

// A rename that keeps an existing target; the check stands in where the file system
// cannot do it in one call (single user: nothing comes between).
bool benenneUmOhneErsetzen(const QString &von, const QString &nach)
{
    if (gibt(nach)) {
        errno = EEXIST;
        return false;
    }
    if (benenneUm(von, nach, RENAME_NOREPLACE))
        return true;
    return (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) && !s_abgebrochen && benenneUm(von, nach);
}

bool entferne(const QString &pfad) { return darf() && ::unlink(roh(pfad).constData()) == 0 && ++s_aenderungen; }
bool entferneOrdner(const QString &pfad) { return darf() && ::rmdir(roh(pfad).constData()) == 0 && ++s_aenderungen; }

QStringList eintraege(const QString &ordner)
{
    QStringList namen;
    DIR *liste = ::opendir(roh(ordner).constData());
    if (!liste)
        return namen;
    while (const dirent *e = ::readdir(liste)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            namen << QFile::decodeName(e->d_name);
    }
    ::closedir(liste);
    return namen;
}

QString in(const QString &ordner, const QString &name) { return ordner + QLatin1Char('/') + name; }

// A year folder the user replaced by a link to a folder elsewhere is changed there, and the
// link stays.
QString wirklicherOrdner(const QString &jahresordner)
{
    const QFileInfo info(jahresordner);
    return info.isSymLink() && info.isDir() ? info.canonicalFilePath() : jahresordner;
}

// An old (or unfinished staged) folder goes: its pair is removed, anything else moves back
// into the year folder. What cannot move stays, and so does the folder.
void entsorge(const QString &alt, const QString &jahresordner)
{
    if (!istOrdner(alt))
        return;
    for (const QString &name : eintraege(alt)) {
        const QString pfad = in(alt, name);
        if (name == KERN || name == DIAG)
            entferne(pfad);
        else if (istOrdner(jahresordner))
            benenneUmOhneErsetzen(pfad, in(jahresordner, name));
    }
    entferneOrdner(alt);
}

// Leftovers of the former way of replacing the pair file by file inside the year folder:
// each file was written beside it as X.pelnodra-neu, then each old one renamed to
// X.pelnodra-alt, then each new one renamed to X. When a file of the pair is gone and a new
// one waits for it, the renames had begun and every new file was complete: they are put in
// place. Otherwise the new files are unfinished and go; an old file comes back only where
// its place is empty.
void raeumeEinzeldateienAuf(const QString &jahresordner)
{
    const QString namen[] = {KERN, DIAG};
    bool fehlt = false, wartetFuerAlle = true, begonnen = false;
    for (const QString &n : namen) {
        const QString pfad = in(jahresordner, n);
        if (!gibt(pfad)) {
            fehlt = true;
            wartetFuerAlle = wartetFuerAlle && gibt(pfad + NEU);
        }
        begonnen = begonnen || gibt(pfad + ALT) || !gibt(pfad + NEU);
    }
    const bool vorwaerts = fehlt && wartetFuerAlle && begonnen;
    for (const QString &n : namen) {
        const QString pfad = in(jahresordner, n);
        if (gibt(pfad + NEU) && !(vorwaerts ? benenneUm(pfad + NEU, pfad) : entferne(pfad + NEU)))
            continue;
        if (gibt(pfad + ALT))
            gibt(pfad) ? entferne(pfad + ALT) : benenneUm(pfad + ALT, pfad);
    }
}
} // namespace

void raeumeExportAuf(const QString &ordner)
{
    const QString jahresordner = wirklicherOrdner(ordner);
    const int aenderungen = s_aenderungen;
    const QString neu = jahresordner + NEU, alt = jahresordner + ALT;
    if (istOrdner(alt)) {
        // Moved aside without an exchange: the staged folder was complete by then.
        if (!gibt(jahresordner))
            benenneUm(istOrdner(neu) ? neu : alt, jahresordner);
        if (istOrdner(alt))
            entsorge(alt, jahresordner);
    }
    entsorge(neu, jahresordner);
    if (istOrdner(jahresordner))
        raeumeEinzeldateienAuf(jahresordner);
    if (s_aenderungen != aenderungen) {
        synchronisiereVerzeichnis(jahresordner);
        synchronisiereVerzeichnis(QFileInfo(jahresordner).absolutePath());
    }
}

void raeumeExporteAuf(const QString &programmverzeichnis)
{
    const QString exporte = QDir(programmverzeichnis).filePath(QStringLiteral("Exporte"));
    if (!istOrdner(exporte))
        return;
    QSet<QString> jahre;
    for (QString name : eintraege(exporte)) {
        if (name.endsWith(NEU) || name.endsWith(ALT))
            name.chop(NEU.size());
        if (name.startsWith(QStringLiteral("DBDD")))
            jahre.insert(name);
    }
    for (const QString &jahr : std::as_const(jahre))
        raeumeExportAuf(in(exporte, jahr));
}

namespace {
// A new file of the pair, written in blocks.
class Datei {
public:
    ~Datei()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool oeffne(const QString &pfad)
    {
        m_pfad = pfad;
        m_puffer.reserve(BLOCK + 4096);
        m_fd = darf() ? ::open(roh(pfad).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666) : -1;
        return m_fd >= 0 || scheitere();
    }
    void schreibe(QByteArrayView zeile)
    {
        m_puffer.append(zeile.data(), size_t(zeile.size()));
        m_puffer += "\r\n";
        if (m_puffer.size() >= BLOCK)
            leere();
    }
    // Flushed to disk and closed.
    bool schliesse()
    {
        leere();
        if (m_ok && ::fsync(m_fd) != 0)
            scheitere();
        if (::close(m_fd) != 0)
            scheitere();
        m_fd = -1;
        return m_ok;
    }
    QString pfad() const { return m_pfad; }
    // errno of the first failure, 0 when the system gave none.
    int fehlernummer() const { return m_fehlernummer; }

private:
    // Small enough to stay in the cache and to reuse its pages.
    static constexpr size_t BLOCK = 1 << 16;
    static constexpr qint64 ANSTOSS = 1 << 20;
    void leere()
    {
        for (size_t geschrieben = 0; m_ok && geschrieben < m_puffer.size();) {
            const ssize_t n = darf() ? ::write(m_fd, m_puffer.data() + geschrieben, m_puffer.size() - geschrieben) : -1;
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                scheitere(n < 0 ? errno : 0);
            geschrieben += size_t(qMax<ssize_t>(n, 0));
        }
        m_geschrieben += qint64(m_puffer.size());
        m_puffer.clear();
        // Has the kernel start writing to disk while the run goes on, so that less is left
        // for the fsync at the end, which alone makes the file safe.
        if (m_ok && m_geschrieben - m_angestossen >= ANSTOSS) {
            ::sync_file_range(m_fd, m_angestossen, m_geschrieben - m_angestossen, SYNC_FILE_RANGE_WRITE);
            m_angestossen = m_geschrieben;
        }
    }
    // The first failure sticks.
    bool scheitere(int fehlernummer = errno)
    {
        if (m_ok)
            m_fehlernummer = fehlernummer;
        m_ok = false;
        return false;
    }
    QString m_pfad;
    int m_fd = -1;
    std::string m_puffer;
    qint64 m_geschrieben = 0, m_angestossen = 0; // bytes written; of those, sent to disk
    bool m_ok = true;
    int m_fehlernummer = 0;
};
} // namespace

struct Exportpaar::Daten {
    QString pfadKern, pfadDiag, jahresordner, gestuft;
    Datei kern, diag;
    QString fehlerPfad;
    bool uebernommen = false;

    // fehlernummer: errno of the call that failed, taken before any other call.
    Dateiergebnis fehler(const QString &pfad, int fehlernummer)
    {
        fehlerPfad = pfad;
        return {Dateiergebnis::NichtSchreibbar, fehlernummer};
    }
};

Exportpaar::Exportpaar(const QString &pfadKern, const QString &pfadDiag) : d(std::make_unique<Daten>())
{
    d->pfadKern = pfadKern;
    d->pfadDiag = pfadDiag;
    Q_ASSERT(QFileInfo(pfadDiag).absolutePath() == QFileInfo(pfadKern).absolutePath());
    d->jahresordner = wirklicherOrdner(QFileInfo(pfadKern).absolutePath());
    d->gestuft = d->jahresordner + NEU;
}

Exportpaar::~Exportpaar()
{
    if (!d->uebernommen)
        entsorge(d->gestuft, d->jahresordner);
}

Dateiergebnis Exportpaar::oeffne()
{
    raeumeExportAuf(d->jahresordner);
    // The new folder takes the year folder's permissions; a first one gets the default.
    struct stat st;
    const bool gibtJahr = ::stat(roh(d->jahresordner).constData(), &st) == 0;
    if (gibt(d->jahresordner) && !(gibtJahr && S_ISDIR(st.st_mode))) // a file, or a link to nothing
        return d->fehler(d->pfadKern, 0);
    if (!darf() || ::mkdir(roh(d->gestuft).constData(), 0777) != 0)
        return d->fehler(d->pfadKern, errno);
    if (gibtJahr && (!darf() || ::chmod(roh(d->gestuft).constData(), st.st_mode & 07777) != 0))
        return d->fehler(d->pfadKern, errno);
    if (!d->kern.oeffne(in(d->gestuft, KERN)))
        return d->fehler(d->pfadKern, d->kern.fehlernummer());
    if (!d->diag.oeffne(in(d->gestuft, DIAG)))
        return d->fehler(d->pfadDiag, d->diag.fehlernummer());
    return Dateiergebnis::Ok;
}

void Exportpaar::schreibeKern(QByteArrayView zeile) { d->kern.schreibe(zeile); }
void Exportpaar::schreibeDiag(QByteArrayView zeile) { d->diag.schreibe(zeile); }

Dateiergebnis Exportpaar::uebernimm()
{
    if (!d->kern.schliesse())
        return d->fehler(d->pfadKern, d->kern.fehlernummer());
    if (!d->diag.schliesse())
        return d->fehler(d->pfadDiag, d->diag.fehlernummer());
    if (!synchronisiereVerzeichnis(d->gestuft))
        return d->fehler(d->pfadKern, errno);
    const QString exporte = QFileInfo(d->jahresordner).absolutePath();
    QString alt;
    if (!gibt(d->jahresordner)) {
        if (!benenneUmOhneErsetzen(d->gestuft, d->jahresordner))
            return d->fehler(d->pfadKern, errno);
    } else if (benenneUm(d->gestuft, d->jahresordner, RENAME_EXCHANGE)) {
        alt = d->gestuft; // the old folder now carries the staged name
    } else {
        if (s_abgebrochen || (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP))
            return d->fehler(d->pfadKern, errno);
        alt = d->jahresordner + ALT;
        if (!benenneUm(d->jahresordner, alt))
            return d->fehler(d->pfadKern, errno);
        if (!benenneUm(d->gestuft, d->jahresordner)) {
            const int fehlernummer = errno;
            benenneUm(alt, d->jahresordner);
            return d->fehler(d->pfadKern, fehlernummer);
        }
    }
    // The new pair is in place; an old folder left by a failure here goes at the next run.
    d->uebernommen = true;
    synchronisiereVerzeichnis(exporte);
    if (!alt.isEmpty()) {
        entsorge(alt, d->jahresordner);
        synchronisiereVerzeichnis(exporte);
    }
    return Dateiergebnis::Ok;
}

QString Exportpaar::fehlerPfad() const { return d->fehlerPfad; }

namespace exporttest {
void stoereBei(int schritt, Stoerung art)
{
    s_stoerSchritt = schritt;
    s_stoerung = art;
    s_schritte = 0;
    s_gestoert = false;
    s_abgebrochen = false;
}

bool gestoert() { return s_gestoert; }

void ohneTausch(bool ohne) { s_ohneTausch = ohne; }
} // namespace exporttest
