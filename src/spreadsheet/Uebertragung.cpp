#include "Uebertragung.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "Arbeitsmappe.h"
#include "core/BetrDatFelder.h"
#include "core/DiagDatFelder.h"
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

    m_status.zeigeStatus(QStringLiteral("suche Kern-Daten"), false);
    static const char *const kernKopf[] = {"v_Nachname", "v_Vorname", "v_Strasse", "v_PLZ",
                                           "v_Ort", "v_Geschlecht", "v_Geburtsdatum"};
    for (int i = 0; i < 7; ++i)
        blatt->setzeZelle(1, 3 + i, QLatin1String(kernKopf[i]));
    // One pass over each file; the first line of a key wins, as a search from the top would.
    std::vector<QByteArrayView> felder;
    QHash<QByteArray, QByteArrayView> kernIndex;
    for (const QByteArrayView zeile : zeilenVon(kern)) {
        teileZeile(zeile, felder);
        const QByteArray schluessel = feld(felder, KernFeld::kernID).toByteArray();
        if (!kernIndex.contains(schluessel))
            kernIndex.insert(schluessel, zeile);
    }

    m_status.zeigeStatus(QStringLiteral("suche Betreuungsdaten"), false);
    for (int i = BETR_FELD_BETRBEG; i <= zaehleFelder(betrNamen); ++i)
        blatt->setzeZelle(1, i + AUSWERTUNG_BETR_VERSATZ, getFeld(betrNamen, i));
    const auto betrSchluessel = [](const std::vector<QByteArrayView> &f) {
        return feld(f, 1).toByteArray() + char(0xB7) + feld(f, 2).toByteArray();
    };
    QHash<QByteArray, QByteArrayView> betrIndex;
    for (const QByteArrayView zeile : zeilenVon(betr)) {
        teileZeile(zeile, felder);
        const QByteArray schluessel = betrSchluessel(felder);
        if (!betrIndex.contains(schluessel))
            betrIndex.insert(schluessel, zeile);
    }

    const std::vector<QByteArrayView> diagZeilen = zeilenVon(diag);
    size_t i = 0;
    bool suchen = true; // up to the first row without a client id
    std::vector<QByteArrayView> nachschlag;
    blatt->setzeZeilen(2, [&](Zeile &z) {
        if (i >= diagZeilen.size())
            return false;
        const int r = int(i) + 2;
        teileZeile(diagZeilen[i++], felder);
        z.setze1252(1, feld(felder, 1));
        z.setze1252(2, feld(felder, 2));
        // Main diagnosis: the first group whose flag field is exactly "1".
        for (int g = 1; g <= ANZ_DIAGGRUPPEN; ++g) {
            const int f = DIAG_SCHEIBE_VERSATZ + gruppenFeldNr(g, hdKennzeichen);
            if (feld(felder, f) == QByteArrayView("1")) {
                for (int k = 1; k < hdKennzeichen; ++k)
                    z.setze1252(9 + k, feld(felder, f - hdKennzeichen + k));
                z.zelle(17) = gruppenNamen[size_t(g)];
                break;
            }
        }
        suchen = suchen && !feld(felder, 1).isEmpty();
        if (!suchen)
            return true;
        const auto k = kernIndex.constFind(feld(felder, 1).toByteArray());
        if (k != kernIndex.cend()) {
            teileZeile(*k, nachschlag);
            for (int n = KernFeld::nachname; n <= KernFeld::gebdatum; ++n)
                z.setze1252(n - 1, feld(nachschlag, n));
        }
        m_status.setzeStatus(QStringLiteral("schreibe DS #") + QString::number(r - 1));
        const auto b = betrIndex.constFind(betrSchluessel(felder));
        if (b != betrIndex.cend()) {
            teileZeile(*b, nachschlag);
            for (int n = BETR_FELD_BETRBEG; n <= int(nachschlag.size()); ++n)
                z.setze1252(n + AUSWERTUNG_BETR_VERSATZ, feld(nachschlag, n));
        }
        return true;
    });
    // The memo column goes with its name.
    blatt->loescheSpalte(anzFelderBetr + AUSWERTUNG_BETR_VERSATZ);
    blatt->setzeFett(1);
    return blatt->schreibe();
}
} // namespace

Mappenergebnis schreibeArbeitsmappe(const QString &ordner, const Kopfzeilen &kopfKern,
                                    const Kopfzeilen &kopfBetr, const Kopfzeilen &kopfDiag,
                                    const Statusanzeige &status)
{
    Mappenergebnis e;
    QByteArray kern, betr, diag;
    for (const auto &[pfad, daten] : {std::pair{pfadKernDat, &kern}, std::pair{pfadBetrDat, &betr},
                                      std::pair{pfadDiagDat, &diag}}) {
        if (leseDatei(pfad, *daten) != Dateiergebnis::Ok) {
            e.ergebnis = Dateiergebnis::NichtLesbar;
            e.pfad = pfad;
            return e;
        }
    }
    // The workbook holds health data: a folder and files for the user alone.
    const QDir dir(ordner);
    if (!dir.exists()
        && !QDir().mkdir(ordner, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        e.ergebnis = Dateiergebnis::NichtSchreibbar;
        e.pfad = ordner;
        return e;
    }
    const QString ziel = neuerDateiname(dir);
    const QString teil = dir.filePath(QLatin1Char('.') + QFileInfo(ziel).fileName() + QStringLiteral(".teil"));
    QTemporaryDir tmp(dir.filePath(QStringLiteral(".tmp-XXXXXX")));
    const int fd = ::open(QFile::encodeName(teil).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const bool angelegt = fd >= 0;
    if (angelegt)
        ::close(fd);
    bool ok = tmp.isValid() && angelegt;
    if (ok) {
        Arbeitsmappe mappe(teil, tmp.path(),
                           {QStringLiteral("Auswertung"), QStringLiteral("KernDat"),
                            QStringLiteral("BetrDat"), QStringLiteral("DiagDat")});
        Uebertragung u(status);
        ok = mappe.istOk() && u.schreibeDatenblatt(mappe, Datenblatt::Kern, kern, kopfKern)
             && u.schreibeDatenblatt(mappe, Datenblatt::Betr, betr, kopfBetr)
             && u.schreibeDatenblatt(mappe, Datenblatt::Diag, diag, kopfDiag);
        if (ok) {
            status.zeigeStatus(QString(), false);
            ok = u.erstelleAuswertung(mappe, kern, betr, diag, kopfBetr[2]);
        }
        if (ok) {
            mappe.aktiviere(mappe.blatt(QStringLiteral("Auswertung")));
            ok = mappe.schliesse();
        }
        e.gekuerzt = mappe.gekuerzteZellen();
        e.ausgelassen = mappe.ausgelasseneZellen();
    }
    if (!ok || !QFile::rename(teil, ziel)) {
        if (angelegt)
            QFile::remove(teil);
        e.ergebnis = Dateiergebnis::NichtSchreibbar;
        e.pfad = ziel;
        return e;
    }
    e.pfad = ziel;
    return e;
}
