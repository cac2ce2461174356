/*
 * Implements the all-or-nothing change of the data files. The staging calls fill Daten with staged
 * files and pending appends, and only the first error is kept. uebernimm measures each append
 * target and builds a journal: a header, one line per entry, and an end line carrying the SHA-1 of
 * all lines before it. It puts the journal in place, then appends, renames and removes the
 * journal. At start, stelleSammelaenderungWiederHer parses that journal through leseJournal and
 * checks every target before it redoes anything. File-wide counters let a test stop any commit at
 * a numbered step.
 */
#include "Sammelaenderung.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <sys/stat.h>
#include <vector>

#include "Meldung.h"
#include "Sha1.h"
#include "Win1252.h"
#include "moMain.h"

namespace {
// The first line of every journal. leseJournal rejects a journal unless its first line is exactly
// these bytes, LF included, and the line is part of the checksum.
const QByteArray KOPF = "Pelnodra-Journal 1\n";
const QString ENDE_DES_STARTS = QStringLiteral("Das Programm wird beendet.");

QString journalPfad()
{
    return QDir(pfadDaten).filePath(JOURNAL_NAME);
}

// The files a commit may change, by name: the journal names nothing else.
QStringList datendateien()
{
    return {pfadKernDat, pfadBetrDat, pfadDiagDat, pfadKernDatBak, pfadBetrDatBak, pfadDiagDatBak};
}

// These are bare file names. The journal stores only names, and leseJournal accepts only these,
// joining them back onto pfadDaten.
QStringList datennamen()
{
    QStringList namen;
    for (const QString &p : datendateien())
        namen << QFileInfo(p).fileName();
    return namen;
}

QString nativ(const QString &pfad)
{
    return QDir::toNativeSeparators(pfad);
}

// This is the simulated crash state, shared by every commit. abbruchBei 0 means off. schrittZahl
// counts steps since brichAbBei. istAbgebrochen is what abgebrochen() reports.
int abbruchBei = 0;
int schrittZahl = 0;
bool istAbgebrochen = false;

// False when a test's simulated crash happens at this step.
bool schritt()
{
    // Example: after brichAbBei(3), the third call returns false. Later calls count on to 4, 5 and
    // so on, never equal 3 again, and pass.
    if (abbruchBei == 0 || ++schrittZahl != abbruchBei)
        return true;
    istAbgebrochen = true;
    return false;
}

// lstat is used, not stat, so a symbolic link yields nullopt rather than the size of its target.
// Anything that is not a regular file does the same.
std::optional<qint64> groesseVon(const QString &pfad)
{
    struct stat st;
    if (::lstat(QFile::encodeName(pfad).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return st.st_size;
}

// Gives lowercase hex text, the form the journal stores and compares.
QByteArray pruefsumme(QByteArrayView bytes)
{
    return Sha1::hash(bytes).toHex();
}

// Cuts a file back to its old size, flushed.
bool kuerze(const QString &pfad, qint64 groesse)
{
    // resize drops everything after the old size; the flush makes the cut last across a crash.
    QFile f;
    return oeffneDatei(f, pfad, QIODevice::ReadWrite | QIODevice::Unbuffered) && f.resize(groesse)
           && synchronisiere(f);
}

bool entferne(const QString &pfad)
{
    // The directory is synced as well, since removing a file changes the directory's entries.
    return QFile::remove(pfad) && synchronisiereVerzeichnis(QFileInfo(pfad).absolutePath());
}

// Reads f to its end in blocks of 1 MiB, whatever its size; block returns false to stop.
// The failure of a read, or Ok (also when block stopped).
Dateiergebnis jederBlock(QFile &f, const std::function<bool(QByteArrayView)> &block)
{
    Dateileser leser(f);
    QByteArray puffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = leser.lies(puffer.data(), puffer.size());
        if (n < 0)
            return leser.fehler();
        // A read of 0 bytes is end of file. When block returns false, reading ends with Ok, so a
        // caller that stops early must record why itself, as leseJournal does with lesbar.
        if (n == 0 || !block(QByteArrayView(puffer.constData(), n)))
            return Dateiergebnis::Ok;
    }
}

// Hashes block by block, so a large staged file is never held whole. It returns nullopt when the
// open or a read fails, and nullopt never equals a journal checksum.
std::optional<QByteArray> pruefsummeDatei(const QString &pfad)
{
    QFile f;
    if (!oeffneDatei(f, pfad, QIODevice::ReadOnly))
        return std::nullopt;
    Sha1 h;
    const Dateiergebnis gelesen = jederBlock(f, [&](QByteArrayView block) {
        h.addData(block);
        return true;
    });
    if (gelesen != Dateiergebnis::Ok)
        return std::nullopt;
    return h.result().toHex();
}

// One change a journal describes.
struct Eintrag {
    // True for an "ersetze" line, false for an "anhaengen" line.
    bool ersetzen;
    // Full path under pfadDaten, built from the name in the journal.
    QString ziel;
    // For a replacement, the size of the staged file. For an append, the target's size before the
    // append.
    qint64 groesse;
    QByteArray wert; // checksum of the staged file, or the bytes to append
};

// Unlesbar means the journal could not be opened or read; Beschaedigt means it was read but is not
// a valid complete journal.
enum class Journallesung { Ok, Unlesbar, Beschaedigt };

// Reads a journal in blocks, whatever its size: only the bytes to append are kept. A journal
// is put under its name only once it is complete, so one that does not end with its checked
// end line is damaged.
Journallesung leseJournal(const QString &pfad, std::vector<Eintrag> &eintraege)
{
    QFile f;
    if (!oeffneDatei(f, pfad, QIODevice::ReadOnly))
        return Journallesung::Unlesbar;
    const QStringList namen = datennamen();
    QStringList gesehen;
    Sha1 summe;
    bool kopf = false, ende = false;
    // z is one line with its LF.
    const auto nimm = [&](QByteArrayView z) {
        // Once the valid end line is seen, any further line makes the journal damaged.
        if (ende)
            return false;
        // The end line is not added to the sum, so its checksum covers the header and every entry
        // line. Before the header, an "ende " line falls through and fails the header test. A
        // mismatch leaves ende false and stops reading as damaged.
        if (z.startsWith("ende ") && kopf) {
            ende = z.sliced(5).chopped(1) == summe.result().toHex();
            return ende;
        }
        summe.addData(z);
        // Only the first line is compared with KOPF; it must match byte for byte.
        if (!kopf)
            return kopf = z == KOPF;
        QByteArrayView t[4];
        QByteArrayView rest = z.chopped(1);
        // Splits the line into exactly four space-separated tokens: kind, name, size, and value
        // (hex checksum or Base64). Fewer spaces fail here, and more spaces fail on the test of
        // t[3].
        for (int i = 0; i < 3; ++i) {
            const qsizetype leer = rest.indexOf(' ');
            if (leer < 0)
                return false;
            t[i] = rest.first(leer);
            rest = rest.sliced(leer + 1);
        }
        t[3] = rest;
        if (t[3].contains(' ') || (t[0] != "ersetze" && t[0] != "anhaengen"))
            return false;
        const QString name = QString::fromLatin1(t[1]);
        bool zahl = false;
        const qint64 groesse = t[2].toByteArray().toLongLong(&zahl);
        // Each allowed name may appear once. A repeated or unknown name, a size that is not a
        // number, or a negative size damages the journal.
        if (!namen.contains(name) || gesehen.contains(name) || !zahl || groesse < 0)
            return false;
        gesehen << name;
        Eintrag e{t[0] == "ersetze", QDir(pfadDaten).filePath(name), groesse, t[3].toByteArray()};
        if (!e.ersetzen) {
            // Append bytes are stored in Base64 so that any bytes fit on one line. Any decoding
            // error damages the journal.
            auto bytes = QByteArray::fromBase64Encoding(std::move(e.wert), QByteArray::AbortOnBase64DecodingErrors);
            if (!bytes)
                return false;
            e.wert = std::move(*bytes);
        }
        eintraege.push_back(std::move(e));
        return true;
    };
    QByteArray zeile; // a line that runs across blocks
    bool lesbar = true;
    // Splits blocks into lines. A piece without LF is carried in zeile until the block that holds
    // its LF. A line complete within one block is passed on without copying.
    const Dateiergebnis gelesen = jederBlock(f, [&](QByteArrayView block) {
        while (!block.isEmpty()) {
            const qsizetype lf = block.indexOf('\n');
            const QByteArrayView stueck = block.first(lf < 0 ? block.size() : lf + 1);
            block = block.sliced(stueck.size());
            if (lf < 0) {
                zeile += stueck;
            } else if (zeile.isEmpty()) {
                if (!nimm(stueck))
                    return lesbar = false;
            } else {
                zeile += stueck;
                if (!nimm(zeile))
                    return lesbar = false;
                zeile.clear();
            }
        }
        return true;
    });
    if (!lesbar)
        return Journallesung::Beschaedigt;
    if (gelesen != Dateiergebnis::Ok)
        return Journallesung::Unlesbar;
    // A leftover zeile is a last line without LF, meaning the journal was cut short, so it is
    // damaged. So is a journal without a valid end line, an empty file included.
    return ende && zeile.isEmpty() ? Journallesung::Ok : Journallesung::Beschaedigt;
}
} // namespace

struct Sammelaenderung::Daten {
    struct Anhang {
        QString pfad;
        QByteArray bytes;
        qint64 alteGroesse = 0;
    };
    // Staged files in the order they were staged; uebernimm renames them in this order.
    std::vector<std::unique_ptr<Zwischendatei>> ersetzungen;
    std::vector<Anhang> anhaenge; // one per file
    // Only the first error is kept. Once it is set, every later staging call does nothing and
    // uebernimm fails at once.
    Dateiergebnis fehler = Dateiergebnis::Ok;
    QString fehlerPfad;
    // Set when a test's simulated crash stops the commit; the destructor then calls behalte on
    // every staged file.
    bool abgestuerzt = false;
    bool unfertig = false; // the journal stays for the next start

    void setzeFehler(Dateiergebnis e, const QString &pfad)
    {
        if (fehler != Dateiergebnis::Ok)
            return;
        fehler = e;
        fehlerPfad = pfad;
    }
    bool wirdErsetzt(const QString &pfad) const
    {
        for (const auto &z : ersetzungen)
            if (z->ziel() == pfad)
                return true;
        return false;
    }
    Anhang *anhang(const QString &pfad)
    {
        for (Anhang &a : anhaenge)
            if (a.pfad == pfad)
                return &a;
        return nullptr;
    }
    // A file this commit may take on in the given way; a misuse is a fault of the caller
    // and fails the whole commit.
    bool darf(const QString &pfad, bool ersetzen)
    {
        if (fehler != Dateiergebnis::Ok)
            return false;
        // The file must be one of datendateien, and nothing may follow a rewrite or copy of the
        // same file. A file that already has appends cannot be replaced, but it may take more
        // appends. Q_ASSERT catches misuse in debug builds; otherwise the error is recorded below.
        const bool ok = datendateien().contains(pfad) && !wirdErsetzt(pfad) && !(ersetzen && anhang(pfad));
        Q_ASSERT(ok);
        // Only a file can be replaced or appended to: a link would lead out of Daten, and a
        // rename over anything else would fail midway.
        if (!ok || dateiart(pfad) == Dateiart::Andere)
            setzeFehler(Dateiergebnis::NichtSchreibbar, pfad);
        return fehler == Dateiergebnis::Ok;
    }
};

Sammelaenderung::Sammelaenderung() : d(std::make_unique<Daten>()) {}

Sammelaenderung::~Sammelaenderung()
{
    // After a simulated crash the staged files are handed to behalte, so the state looks like that
    // of a killed process.
    if (d->abgestuerzt)
        for (auto &z : d->ersetzungen)
            z->behalte();
}

bool Sammelaenderung::bleibtUnfertig() const
{
    return d->unfertig;
}

QString Sammelaenderung::fehlerText() const
{
    return d->unfertig ? dateiFehlerSatz(d->fehler, d->fehlerPfad) : dateiFehlerText(d->fehler, d->fehlerPfad);
}

Dateiergebnis Sammelaenderung::fehler() const
{
    return d->fehler;
}

QString Sammelaenderung::fehlerPfad() const
{
    return d->fehlerPfad;
}

bool Sammelaenderung::ersetze(const QString &pfad, const Aenderung &aendere)
{
    return ersetzeRoh(pfad, [&](QByteArrayView roh) { return aendere(win1252::dekodiere(roh)); });
}

bool Sammelaenderung::ersetzeRoh(const QString &pfad, const RohAenderung &aendere)
{
    if (!d->darf(pfad, true))
        return false;
    // Umschreibung runs aendere over each raw line into a staged file; a copy or write failure is
    // recorded against pfad.
    Umschreibung u(pfad);
    const Dateiergebnis e = u.kopiereRoh(aendere);
    if (e != Dateiergebnis::Ok) {
        d->setzeFehler(e, pfad);
        return false;
    }
    // An unchanged file returns false without error and is not added to ersetzungen.
    if (!u.geaendert())
        return false;
    d->ersetzungen.push_back(u.gibZwischendatei());
    return true;
}

void Sammelaenderung::kopiere(const QString &quelle, const QString &ziel)
{
    if (!d->darf(ziel, true))
        return;
    QFile ein;
    if (!oeffneDatei(ein, quelle, QIODevice::ReadOnly))
        return d->setzeFehler({Dateiergebnis::NichtLesbar, errno}, quelle);
    auto aus = std::make_unique<Zwischendatei>(ziel);
    if (const Dateiergebnis e = aus->oeffne(); e != Dateiergebnis::Ok)
        return d->setzeFehler(e, ziel);
    const Dateiergebnis gelesen = jederBlock(ein, [&](QByteArrayView block) { return aus->schreibe(block); });
    if (gelesen != Dateiergebnis::Ok)
        return d->setzeFehler(gelesen, quelle);
    if (!aus->schliesse())
        return d->setzeFehler(aus->fehler(), ziel);
    d->ersetzungen.push_back(std::move(aus));
}

void Sammelaenderung::haengeAn(const QString &pfad, const QString &zeile)
{
    if (!d->darf(pfad, false))
        return;
    QByteArray bytes;
    // Encoding happens at staging, so a line that cannot be encoded fails before any commit
    // begins.
    const Dateiergebnis e = kodiereZeile(zeile, bytes);
    if (e != Dateiergebnis::Ok)
        return d->setzeFehler(e, pfad);
    // Lines for one file gather in one Anhang in call order, so each file gets a single append and
    // a single journal line.
    if (Daten::Anhang *a = d->anhang(pfad))
        a->bytes += bytes;
    else
        d->anhaenge.push_back({pfad, bytes});
}

bool Sammelaenderung::uebernimm(bool melden)
{
    Daten &s = *d;
    const auto scheitere = [&](Dateiergebnis e, const QString &pfad) {
        s.setzeFehler(e, pfad);
        if (melden)
            meldeDateiFehler(s.fehler, s.fehlerPfad);
        return false;
    };
    const auto stuerzeAb = [&] {
        s.abgestuerzt = true;
        return false;
    };
    // Reset so that abgebrochen() reports only this commit.
    istAbgebrochen = false;
    if (s.fehler != Dateiergebnis::Ok)
        return scheitere(s.fehler, s.fehlerPfad);
    // With nothing staged the commit succeeds and no journal is written.
    if (s.ersetzungen.empty() && s.anhaenge.empty())
        return true;

    // Measures each append target now. The old size goes into the journal and is where appending,
    // undoing and recovery start. zeilenendeNach gets the last byte, or nullopt for an empty file.
    // Its result is put before the new lines, so an unterminated last line is ended first.
    for (Daten::Anhang &a : s.anhaenge) {
        QFile f;
        if (!oeffneDatei(f, a.pfad, QIODevice::ReadOnly))
            return scheitere({Dateiergebnis::NichtSchreibbar, errno}, a.pfad);
        a.alteGroesse = f.size();
        std::optional<char> letztes;
        char c = 0;
        if (a.alteGroesse > 0 && (!f.seek(a.alteGroesse - 1) || !f.getChar(&c)))
            return scheitere(Dateiergebnis::NichtLesbar, a.pfad);
        if (a.alteGroesse > 0)
            letztes = c;
        a.bytes.prepend(zeilenendeNach(letztes));
    }

    // Lines are built in this order: KOPF, one "ersetze" line per staged file (name, staged size,
    // hex SHA-1), one "anhaengen" line per file (name, old size, Base64 bytes), then the end line,
    // whose SHA-1 leseJournal recomputes.
    QByteArray text = KOPF;
    for (const auto &z : s.ersetzungen)
        text += "ersetze " + QFile::encodeName(QFileInfo(z->ziel()).fileName()) + ' '
                + QByteArray::number(z->groesse()) + ' ' + z->pruefsumme() + '\n';
    for (const Daten::Anhang &a : s.anhaenge)
        text += "anhaengen " + QFile::encodeName(QFileInfo(a.pfad).fileName()) + ' '
                + QByteArray::number(a.alteGroesse) + ' ' + a.bytes.toBase64() + '\n';
    text += "ende " + pruefsumme(text) + '\n';
    // Without its journal the change has not begun: the message names a file it would change.
    // A journal still there belongs to a change the next start completes: its staging
    // refuses this one's as it refuses every other.
    const QString ersteDatei = s.ersetzungen.empty() ? s.anhaenge.front().pfad : s.ersetzungen.front()->ziel();
    Zwischendatei journal(journalPfad(), false);
    if (const Dateiergebnis e = journal.oeffne(); e != Dateiergebnis::Ok)
        return scheitere(e, ersteDatei);
    if (!journal.schreibe(text) || !journal.schliesse())
        return scheitere(journal.fehler(), ersteDatei);
    // Step 1: the journal is written but not yet in place; behalte is called on it, as a killed
    // process would leave it.
    if (!schritt()) {
        journal.behalte();
        return stuerzeAb();
    }
    if (!journal.ersetzeZiel() || journal.fehler() != Dateiergebnis::Ok) {
        // Possibly in place but not on disk: take it back, nothing has changed yet.
        const int fehlernummer = journal.fehler().fehlernummer();
        QFile::remove(journalPfad());
        return scheitere({Dateiergebnis::NichtSchreibbar, fehlernummer}, ersteDatei);
    }
    // Step 2: the journal is in place, but nothing else has changed.
    if (!schritt())
        return stuerzeAb();

    // Undoes the appends so far; with the journal gone nothing has changed.
    const auto nimmZurueck = [&](size_t anzahl) {
        bool ok = true;
        for (size_t i = 0; i < anzahl; ++i)
            ok = kuerze(s.anhaenge[i].pfad, s.anhaenge[i].alteGroesse) && ok;
        return ok && entferne(journalPfad());
    };
    // Ok, or the failure with the error number of the call that failed, taken at once.
    const auto haengeAnDatei = [&](const Daten::Anhang &a, bool &absturz) -> Dateiergebnis {
        const auto fehlschlag = [] { return Dateiergebnis(Dateiergebnis::NichtSchreibbar, errno); };
        QFile f;
        if (!oeffneDatei(f, a.pfad, QIODevice::ReadWrite | QIODevice::Unbuffered) || !f.seek(a.alteGroesse))
            return fehlschlag();
        // Writing in two halves gives the crash test a step with a partly written append, which
        // recovery must complete from the journal.
        const qsizetype haelfte = a.bytes.size() / 2;
        if (f.write(a.bytes.constData(), haelfte) != haelfte)
            return fehlschlag();
        if (!schritt()) {
            absturz = true;
            return Dateiergebnis::NichtSchreibbar;
        }
        const qsizetype rest = a.bytes.size() - haelfte;
        if (f.write(a.bytes.constData() + haelfte, rest) != rest || !synchronisiere(f))
            return fehlschlag();
        return Dateiergebnis::Ok;
    };
    // The journal stays: the next start completes the change.
    const auto bleibtUnfertig = [&](Dateiergebnis e, const QString &pfad) {
        s.setzeFehler(e, pfad);
        s.unfertig = true;
        if (melden)
            zeigeMeldung(fehlerText()
                             + QStringLiteral("\rDie Änderung wird beim nächsten Start des Programms abgeschlossen."),
                         Knoepfe::OK, Symbol::Kritisch);
        return false;
    };
    // When append i fails, files 0 to i are cut back, since i may be partly written. If that and
    // the journal removal succeed, nothing has changed; otherwise the change stays unfinished.
    for (size_t i = 0; i < s.anhaenge.size(); ++i) {
        bool absturz = false;
        if (const Dateiergebnis e = haengeAnDatei(s.anhaenge[i], absturz); e != Dateiergebnis::Ok) {
            if (absturz)
                return stuerzeAb();
            if (nimmZurueck(i + 1))
                return scheitere(e, s.anhaenge[i].pfad);
            return bleibtUnfertig(e, s.anhaenge[i].pfad);
        }
        if (!schritt())
            return stuerzeAb();
    }
    for (size_t i = 0; i < s.ersetzungen.size(); ++i) {
        Zwischendatei &z = *s.ersetzungen[i];
        if (!z.ersetzeZiel()) {
            // Before the first rename the appends can be taken back; after it, only the
            // journal can complete the change.
            if (i == 0 && dateiart(z.pfad()) != Dateiart::Fehlt && nimmZurueck(s.anhaenge.size()))
                return scheitere(z.fehler(), z.ziel());
            // Every staged file, this one included, gets behalte, so the next start can finish the
            // renames from the journal.
            for (auto &rest : s.ersetzungen)
                rest->behalte();
            return bleibtUnfertig(z.fehler(), z.ziel());
        }
        // In place but perhaps not on disk: the others follow, so that what the program
        // shows now is what the next start makes sure of from the journal.
        if (z.fehler() != Dateiergebnis::Ok)
            s.setzeFehler(z.fehler(), z.ziel());
        if (!schritt())
            return stuerzeAb();
    }
    // A rename that reported an error after landing leaves the journal in place for the next
    // start.
    if (s.fehler != Dateiergebnis::Ok)
        return bleibtUnfertig(s.fehler, s.fehlerPfad);
    // Should the removal fail, the next start finds the change complete and removes it.
    entferne(journalPfad());
    // Last step: the journal is removed.
    schritt();
    return true;
}

bool stelleSammelaenderungWiederHer(bool *gefunden)
{
    // Returns true when there is no journal or after a complete redo; false means the start must
    // stop.
    if (gefunden)
        *gefunden = false;
    const QString pfad = journalPfad();
    if (dateiart(pfad) == Dateiart::Fehlt)
        return true;
    if (gefunden)
        *gefunden = true;
    const auto halt = [&](const QString &text) {
        zeigeMeldung(text + QLatin1Char('\r') + ENDE_DES_STARTS, Knoepfe::OK, Symbol::Kritisch);
        return false;
    };
    const auto keineDatei = [&](const QString &datei) {
        return halt(QStringLiteral("Die Datei ") + nativ(datei)
                    + QStringLiteral(" ist eine Verknüpfung oder keine gewöhnliche Datei."));
    };
    // A journal that is a link or special file is refused without being read.
    if (dateiart(pfad) == Dateiart::Andere)
        return keineDatei(pfad);
    std::vector<Eintrag> eintraege;
    switch (leseJournal(pfad, eintraege)) {
    case Journallesung::Ok:
        break;
    case Journallesung::Unlesbar:
        return halt(dateiFehlerText(Dateiergebnis::NichtLesbar, pfad));
    case Journallesung::Beschaedigt:
        return halt(QStringLiteral("Die Datei ") + nativ(pfad)
                    + QStringLiteral(" beschreibt eine unterbrochene Änderung der Datendateien, "
                                     "ist aber beschädigt."));
    }

    // Everything is checked before anything changes.
    const auto passtNicht = [&](const QString &datei) {
        return halt(QStringLiteral("Die Datei ") + nativ(datei)
                    + QStringLiteral(" passt nicht zu der unterbrochenen Änderung, die in ")
                    + nativ(pfad) + QStringLiteral(" beschrieben ist."));
    };
    for (const Eintrag &e : eintraege) {
        if (dateiart(e.ziel) == Dateiart::Andere)
            return keineDatei(e.ziel);
        const auto groesse = groesseVon(e.ziel);
        // For a replacement, the staged file must match size and checksum, or the target must if
        // the rename already happened.
        if (e.ersetzen) {
            const QString zwischen = zwischenPfad(e.ziel);
            switch (dateiart(zwischen)) {
            case Dateiart::Andere:
                return keineDatei(zwischen);
            case Dateiart::Datei:
                if (groesseVon(zwischen) != e.groesse || pruefsummeDatei(zwischen) != e.wert)
                    return passtNicht(zwischen);
                break;
            case Dateiart::Fehlt:
                // Renamed already: the file in place must be the one staged.
                if (groesse != e.groesse || pruefsummeDatei(e.ziel) != e.wert)
                    return passtNicht(e.ziel);
                break;
            }
            continue;
        }
        // Only the bytes of this append may follow the old size.
        if (!groesse || *groesse < e.groesse || *groesse > e.groesse + e.wert.size())
            return passtNicht(e.ziel);
        QFile z;
        if (!oeffneDatei(z, e.ziel, QIODevice::ReadOnly) || !z.seek(e.groesse)
            || z.readAll() != QByteArrayView(e.wert).first(*groesse - e.groesse))
            return passtNicht(e.ziel);
    }
    // Redo: staged files still present are renamed. Append targets are cut to the old size and all
    // their bytes written again, so a partial append becomes complete.
    QStringList dateien;
    for (const Eintrag &e : eintraege) {
        dateien << nativ(e.ziel);
        if (e.ersetzen) {
            const QString zwischen = zwischenPfad(e.ziel);
            if (dateiart(zwischen) == Dateiart::Datei
                && (::rename(QFile::encodeName(zwischen).constData(), QFile::encodeName(e.ziel).constData()) != 0
                    || !synchronisiereVerzeichnis(pfadDaten)))
                return halt(dateiFehlerText(Dateiergebnis::NichtSchreibbar, e.ziel));
            continue;
        }
        QFile z;
        if (!oeffneDatei(z, e.ziel, QIODevice::ReadWrite | QIODevice::Unbuffered) || !z.resize(e.groesse)
            || !z.seek(e.groesse) || z.write(e.wert) != e.wert.size() || !synchronisiere(z))
            return halt(dateiFehlerText(Dateiergebnis::NichtSchreibbar, e.ziel));
    }
    // The journal goes only after every entry succeeded. Running the redo again is harmless:
    // renamed targets and fully appended files pass the checks above.
    if (!entferne(pfad))
        return halt(QStringLiteral("Die Datei ") + nativ(pfad) + QStringLiteral(" konnte nicht entfernt werden."));
    zeigeMeldung(QStringLiteral("Eine Änderung der Daten war beim letzten Mal unterbrochen worden. "
                                "Sie wurde jetzt abgeschlossen in:\r")
                     + dateien.join(QLatin1Char('\r')),
                 Knoepfe::OK, Symbol::Information);
    return true;
}

bool entferneZwischendateien(bool *gefunden)
{
    if (gefunden)
        *gefunden = false;
    // Candidates are the names of the six data files and the journal, each with ZWISCHEN_ENDUNG.
    // Any other entry in Daten is left alone.
    QStringList eigene = datennamen() << JOURNAL_NAME;
    for (QString &name : eigene)
        name += ZWISCHEN_ENDUNG;
    const QDir daten(pfadDaten);
    // Hidden and system entries are listed too, so a leftover is found whatever its attributes.
    for (const QString &name : daten.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (!eigene.contains(name))
            continue;
        if (gefunden)
            *gefunden = true;
        if (!QFile::remove(daten.filePath(name))) {
            zeigeMeldung(QStringLiteral("Die Datei ") + nativ(daten.filePath(name))
                             + QStringLiteral(" ist von einer unterbrochenen Änderung übrig, konnte aber "
                                              "nicht entfernt werden.\r")
                             + ENDE_DES_STARTS,
                         Knoepfe::OK, Symbol::Kritisch);
            return false;
        }
    }
    synchronisiereVerzeichnis(pfadDaten);
    return true;
}

namespace sammelaenderungtest {
// Resets the count, so steps are numbered from this call across all later commits.
void brichAbBei(int schritt)
{
    abbruchBei = schritt;
    schrittZahl = 0;
    istAbgebrochen = false;
}

bool abgebrochen()
{
    return istAbgebrochen;
}
} // namespace sammelaenderungtest
