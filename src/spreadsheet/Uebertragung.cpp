#include "Uebertragung.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Arbeitsmappe.h"
#include "core/BetrDatFelder.h"
#include "core/DiagDatFelder.h"
#include "core/Zeichen.h"
#include "core/moFelder.h"
#include "core/moMain.h"

namespace {
constexpr int KOPFSPALTEN = 255;
constexpr int DIAG_TEXT_ERSTE = DIAG_ANDERE_ERSTES + DIAG_SCHEIBE_VERSATZ; // 235
constexpr int DIAG_TEXT_LETZTE = DIAG_TEXT_ERSTE + ANZ_ANDERE_DIAGNOSEN - 1; // 246
constexpr int AUSWERTUNG_BETR_VERSATZ = 15; // episode field i stands in column i + 15

enum class Datenblatt { Kern, Betr, Diag };

// Field nr (from 1) of a split line; empty beyond its last field.
QByteArrayView feld(const std::vector<QByteArrayView> &felder, int nr)
{
    return size_t(nr) <= felder.size() ? felder[size_t(nr - 1)] : QByteArrayView();
}

Dateiergebnis leseDatei(const QString &pfad, QByteArray &daten)
{
    QFile f;
    if (!oeffneDatei(f, pfad, QIODevice::ReadOnly))
        return Dateiergebnis::NichtLesbar;
    daten = f.readAll();
    return f.error() == QFileDevice::NoError ? Dateiergebnis::Ok : Dateiergebnis::NichtLesbar;
}

// Keys compare as numbers, as the record store compares them: "007" finds 7. A key that is
// no number compares as its text. Fields never hold the separator, so keys can be joined
// by it.
QByteArray schluessel(QByteArrayView feld)
{
    if (const std::optional<qint32> zahl = leseSchluessel(QString::fromLatin1(feld)))
        return QByteArray::number(*zahl);
    return feld.toByteArray();
}

// A name that no file in ordner has yet.
QString neuerDateiname(const QDir &ordner)
{
    const QString stamm = QStringLiteral("Auswertung ")
                          + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    QString name = stamm + QStringLiteral(".xlsx");
    for (int i = 2; ordner.exists(name); ++i)
        name = stamm + QStringLiteral(" (%1).xlsx").arg(i);
    return ordner.filePath(name);
}

class Uebertragung {
public:
    Uebertragung(const Statusanzeige &status) : m_status(status) {}
    bool schreibeDatenblatt(Arbeitsmappe &mappe, Datenblatt art, const QByteArray &daten,
                            const Kopfzeilen &kopf);
    bool erstelleAuswertung(Arbeitsmappe &mappe, const QByteArray &kern, const QByteArray &betr,
                            const QByteArray &diag, const QString &betrNamen);

private:
    const Statusanzeige &m_status;
};

bool Uebertragung::schreibeDatenblatt(Arbeitsmappe &mappe, Datenblatt art, const QByteArray &daten,
                                      const Kopfzeilen &kopf)
{
    static const char *const namen[] = {"KernDat", "BetrDat", "DiagDat"};
    const QString name = QLatin1String(namen[int(art)]);
    m_status.zeigeStatus(QStringLiteral("schreibe ") + name, art == Datenblatt::Kern);
    Arbeitsblatt *blatt = mappe.blatt(name);
    // A file whose first line is empty gives an empty sheet.
    const std::vector<QByteArrayView> zeilen = zeilenVon(daten);
    if (zeilen.empty() || zeilen.front().isEmpty())
        return blatt->schreibe();
    for (int r = 1; r <= 3; ++r)
        if (!kopf[size_t(r - 1)].isEmpty())
            for (int c = 1; c <= KOPFSPALTEN; ++c)
                blatt->setzeZelle(r, c, getFeld(kopf[size_t(r - 1)], c));
    blatt->setzeZeilen(4, textImport(daten));
    switch (art) {
    case Datenblatt::Kern:
        blatt->loescheSpalte(KernFeld::memoK);
        blatt->loescheSpalte(1);
        blatt->passeSpaltenbreitenAn();
        blatt->setzeFett(3);
        break;
    case Datenblatt::Betr:
        blatt->loescheSpalte(anzFelderBetr);
        blatt->passeSpaltenbreitenAn();
        blatt->setzeFett(3);
        break;
    case Datenblatt::Diag: {
        blatt->setzeTextspalten(DIAG_TEXT_ERSTE, DIAG_TEXT_LETZTE);
        // The further diagnoses are stored without their letter: F for the psychiatric and
        // G for the neurological ones, up to the first row without a client id.
        blatt->bearbeiteZeilen([weiter = true](int, Zeile &z) mutable {
            weiter = weiter && !z.zelle(1).empty();
            if (!weiter)
                return;
            for (int c = DIAG_TEXT_ERSTE; c < DIAG_TEXT_ERSTE + 8 && c <= z.anzahl(); ++c)
                if (!z.zelle(c).empty())
                    z.zelle(c).insert(z.zelle(c).begin(), c < DIAG_TEXT_ERSTE + 4 ? 'F' : 'G');
        });
        blatt->passeSpaltenbreitenAn();
        blatt->setzeFett(3);
        const int n = zaehleFelder(kopf[2]);
        blatt->loescheSpalte(n);
        for (int c = n; c >= 1; --c)
            if (getFeld(kopf[2], c) == QLatin1String("VOID"))
                blatt->loescheSpalte(c);
        break;
    }
    }
    return blatt->schreibe();
}

bool Uebertragung::erstelleAuswertung(Arbeitsmappe &mappe, const QByteArray &kern,
                                      const QByteArray &betr, const QByteArray &diag,
                                      const QString &betrNamen)
{
    Arbeitsblatt *blatt = mappe.blatt(QStringLiteral("Auswertung"));
    blatt->setzeZelle(1, 1, QStringLiteral("fallnr"));
    blatt->setzeZelle(1, 2, QStringLiteral("betrnr"));
    // Each phase does its own work under its status; the rows are streamed in the last one.
    m_status.zeigeStatus(QStringLiteral("suche Hauptdiagnose-Daten"), false);
    static const char *const gruppenKopf[] = {"ICDxxx1", "ICDxxx2", "ICDxxx3", "ICDxxx4", "ICDxxx5",
                                              "ICDxxx6", "v_AlterErstkonsum", "v_Hauptdiagnose"};
    static const char *const kommentare[] = {
        "Überwiegende Konsumart letzte 30 Tage vor BetrBeg", "# KonsumTage 30 Tage vor BetrBeg",
        "# KonsumTage 30 Tage am BetrEnd", "ICD10 4. und 5. Stelle", "Alter bei Störungsbeginn",
        "Riskanter Konsum", "Alter Erstkonsum"};
    for (int i = 0; i < 8; ++i)
        blatt->setzeZelle(1, 10 + i, QString::fromUtf8(gruppenKopf[i]));
    for (int i = 0; i < 7; ++i)
        blatt->fuegeKommentarHinzu(1, 10 + i, QString::fromUtf8(kommentare[i]));
    std::vector<std::string> gruppenNamen(ANZ_DIAGGRUPPEN + 1);
    for (int g = 1; g <= ANZ_DIAGGRUPPEN; ++g)
        gruppenNamen[size_t(g)] = substanzNamen[g].toStdString();
    const std::vector<QByteArrayView> diagZeilen = zeilenVon(diag);
    // The rows up to the first one without a client id are looked up.
    size_t gesucht = diagZeilen.size();
    // Main diagnosis of each row: the first group whose flag field is exactly "1"; 0 for none.
    std::vector<quint8> hauptgruppe(diagZeilen.size());
    std::vector<QByteArrayView> felder;
    for (size_t i = 0; i < diagZeilen.size(); ++i) {
        teileZeile(diagZeilen[i], felder);
        if (gesucht == diagZeilen.size() && feld(felder, 1).isEmpty())
            gesucht = i;
        for (int g = 1; g <= ANZ_DIAGGRUPPEN; ++g)
            if (feld(felder, DIAG_SCHEIBE_VERSATZ + gruppenFeldNr(g, hdKennzeichen)) == QByteArrayView("1")) {
                hauptgruppe[i] = quint8(g);
                break;
            }
    }

    m_status.zeigeStatus(QStringLiteral("suche Kern-Daten"), false);
    static const char *const kernKopf[] = {"v_Nachname", "v_Vorname", "v_Strasse", "v_PLZ",
                                           "v_Ort", "v_Geschlecht", "v_Geburtsdatum"};
    for (int i = 0; i < 7; ++i)
        blatt->setzeZelle(1, 3 + i, QLatin1String(kernKopf[i]));
    // One pass over each file; the first line of a key wins, as a search from the top would.
    QHash<QByteArray, QByteArrayView> kernIndex;
    for (const QByteArrayView zeile : zeilenVon(kern)) {
        teileZeile(zeile, felder);
        const QByteArray k = schluessel(feld(felder, KernFeld::kernID));
        if (!kernIndex.contains(k))
            kernIndex.insert(k, zeile);
    }
    std::vector<std::optional<QByteArrayView>> kunde(gesucht);
    for (size_t i = 0; i < gesucht; ++i) {
        teileZeile(diagZeilen[i], felder);
        const auto k = kernIndex.constFind(schluessel(feld(felder, 1)));
        if (k != kernIndex.cend())
            kunde[i] = *k;
    }

    m_status.zeigeStatus(QStringLiteral("suche Betreuungsdaten"), false);
    for (int i = BETR_FELD_BETRBEG; i <= zaehleFelder(betrNamen); ++i)
        blatt->setzeZelle(1, i + AUSWERTUNG_BETR_VERSATZ, getFeld(betrNamen, i));
    const auto betrSchluessel = [](const std::vector<QByteArrayView> &f) {
        return schluessel(feld(f, 1)) + TRENN_BYTE + schluessel(feld(f, 2));
    };
    QHash<QByteArray, QByteArrayView> betrIndex;
    for (const QByteArrayView zeile : zeilenVon(betr)) {
        teileZeile(zeile, felder);
        const QByteArray b = betrSchluessel(felder);
        if (!betrIndex.contains(b))
            betrIndex.insert(b, zeile);
    }
    size_t i = 0;
    std::vector<QByteArrayView> nachschlag;
    QString zeilenStatus;
    blatt->setzeZeilen(2, [&](Zeile &z) {
        if (i >= diagZeilen.size())
            return false;
        teileZeile(diagZeilen[i], felder);
        z.setze1252(1, feld(felder, 1));
        z.setze1252(2, feld(felder, 2));
        if (const int g = hauptgruppe[i]) {
            const int f = DIAG_SCHEIBE_VERSATZ + gruppenFeldNr(g, hdKennzeichen);
            for (int k = 1; k < hdKennzeichen; ++k)
                z.setze1252(9 + k, feld(felder, f - hdKennzeichen + k));
            z.zelle(17) = gruppenNamen[size_t(g)];
        }
        if (i < gesucht) {
            if (kunde[i]) {
                teileZeile(*kunde[i], nachschlag);
                for (int n = KernFeld::nachname; n <= KernFeld::gebdatum; ++n)
                    z.setze1252(n - 1, feld(nachschlag, n));
            }
            zeilenStatus = QStringLiteral("schreibe DS #") + QString::number(i + 1);
            m_status.setzeStatus(zeilenStatus, false);
            const auto b = betrIndex.constFind(betrSchluessel(felder));
            if (b != betrIndex.cend()) {
                teileZeile(*b, nachschlag);
                for (int n = BETR_FELD_BETRBEG; n <= int(nachschlag.size()); ++n)
                    z.setze1252(n + AUSWERTUNG_BETR_VERSATZ, feld(nachschlag, n));
            }
        }
        ++i;
        return true;
    });
    // The memo column goes with its name.
    blatt->loescheSpalte(anzFelderBetr + AUSWERTUNG_BETR_VERSATZ);
    blatt->setzeFett(1);
    const bool ok = blatt->schreibe();
    // The last count stays in view while the workbook is saved.
    if (!zeilenStatus.isEmpty())
        m_status.setzeStatus(zeilenStatus, true);
    return ok;
}
} // namespace

Mappenergebnis schreibeArbeitsmappe(const QString &ordner, const Kopfzeilen &kopfKern,
                                    const Kopfzeilen &kopfBetr, const Kopfzeilen &kopfDiag,
                                    const Statusanzeige &status)
{
    using Ort = Mappenergebnis::Fehlerort;
    Mappenergebnis e;
    const auto fehler = [&e](Ort ort, const QString &pfad, const QString &grund) {
        e.fehlerort = ort;
        e.pfad = pfad;
        e.grund = grund;
        return e;
    };
    const auto systemGrund = [] { return QString::fromLocal8Bit(std::strerror(errno)); };
    QByteArray kern, betr, diag;
    for (const auto &[pfad, daten] : {std::pair{pfadKernDat, &kern}, std::pair{pfadBetrDat, &betr},
                                      std::pair{pfadDiagDat, &diag}}) {
        if (leseDatei(pfad, *daten) != Dateiergebnis::Ok)
            return fehler(Ort::Datendatei, pfad, QString());
    }
    // The workbook holds health data: a folder and files for the user alone.
    const QDir dir(ordner);
    if (!QFileInfo(ordner).isDir() && ::mkdir(QFile::encodeName(ordner).constData(), 0700) != 0)
        return fehler(Ort::Ordner, ordner, systemGrund());
    const QString ziel = neuerDateiname(dir);
    const QString teil = dir.filePath(QLatin1Char('.') + QFileInfo(ziel).fileName() + QStringLiteral(".teil"));
    const int fd = ::open(QFile::encodeName(teil).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return fehler(Ort::Arbeitsmappe, ziel, systemGrund());
    ::close(fd);
    QString grund;
    {
        QTemporaryDir tmp(dir.filePath(QStringLiteral(".tmp-XXXXXX")));
        if (!tmp.isValid()) {
            grund = tmp.errorString();
        } else {
            Arbeitsmappe mappe(teil, tmp.path(),
                               {QStringLiteral("Auswertung"), QStringLiteral("KernDat"),
                                QStringLiteral("BetrDat"), QStringLiteral("DiagDat")});
            mappe.setzeLebenszeichen(status.halteSichtbar);
            Uebertragung u(status);
            bool ok = mappe.istOk() && u.schreibeDatenblatt(mappe, Datenblatt::Kern, kern, kopfKern)
                      && u.schreibeDatenblatt(mappe, Datenblatt::Betr, betr, kopfBetr)
                      && u.schreibeDatenblatt(mappe, Datenblatt::Diag, diag, kopfDiag);
            if (ok) {
                status.zeigeStatus(QString(), false);
                ok = u.erstelleAuswertung(mappe, kern, betr, diag, kopfBetr[2]);
            }
            if (ok) {
                mappe.aktiviere(mappe.blatt(QStringLiteral("Auswertung")));
                // The longest step of a large transfer: it gets a status of its own.
                status.setzeStatus(QStringLiteral("speichere Arbeitsmappe"), true);
                mappe.schliesse();
            }
            grund = mappe.fehler();
            e.gekuerzt = mappe.gekuerzteZellen();
            e.ausgelassen = mappe.ausgelasseneZellen();
            e.mitNul = mappe.zellenMitNul();
        }
    }
    if (grund.isEmpty() && ::rename(QFile::encodeName(teil).constData(), QFile::encodeName(ziel).constData()) != 0)
        grund = systemGrund();
    if (!grund.isEmpty()) {
        QFile::remove(teil);
        return fehler(Ort::Arbeitsmappe, ziel, grund);
    }
    e.pfad = ziel;
    return e;
}

QString mappenFehlerText(const Mappenergebnis &e)
{
    using Ort = Mappenergebnis::Fehlerort;
    const QString name = QDir::toNativeSeparators(e.pfad);
    QString grund = e.grund;
    while (grund.endsWith(QLatin1Char('.')))
        grund.chop(1);
    const QString folge = QStringLiteral(".\rEs wurde keine Arbeitsmappe angelegt; die Datendateien sind unverändert.");
    switch (e.fehlerort) {
    case Ort::Keiner:
        return {};
    case Ort::Datendatei:
        return dateiFehlerText(Dateiergebnis::NichtLesbar, e.pfad);
    case Ort::Ordner:
        return QStringLiteral("Der Ordner ") + name + QStringLiteral(" konnte nicht angelegt werden: ") + grund + folge;
    case Ort::Arbeitsmappe:
        return QStringLiteral("Die Arbeitsmappe ") + name + QStringLiteral(" konnte nicht geschrieben werden: ")
               + grund + folge;
    }
    return {};
}
