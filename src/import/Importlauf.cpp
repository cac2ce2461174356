#include "Importlauf.h"

#include <QCryptographicHash>
#include <QDir>
#include <QHash>
#include <QSet>

#include "Schritt1.h"
#include "Schritt2.h"
#include "Schritt3.h"
#include "Schritt4.h"
#include "Zeilenausgabe.h"
#include "core/Sammelaenderung.h"
#include "core/moFelder.h"
#include "core/moMain.h"

Importdateien::Importdateien(const QString &programmVerzeichnis)
    : verz(QDir(programmVerzeichnis).filePath(QStringLiteral("importDummyVerz")))
{
    const QDir d(verz);
    kernExp = d.filePath(QStringLiteral("kernExp.txt"));
    betrExp = d.filePath(QStringLiteral("betreuungenExp.txt"));
    extraExp = d.filePath(QStringLiteral("extraExp.txt"));
    aKDSKern = d.filePath(QStringLiteral("aKDSKern.txt"));
    aKDSDiagnose = d.filePath(QStringLiteral("aKDSDiagnose.txt"));
    kdsKern = d.filePath(QStringLiteral("KDSKern.txt"));
    kdsDiagnose = d.filePath(QStringLiteral("KDSDiagnose.txt"));
    kernDat = d.filePath(QStringLiteral("KernDat.txt"));
    betrDat = d.filePath(QStringLiteral("BetrDat.txt"));
    diagDat = d.filePath(QStringLiteral("DiagDat.txt"));
    dummyDat = d.filePath(QStringLiteral("dummyDat.txt"));
}

QStringList Importdateien::alle() const
{
    return {kernExp, betrExp, extraExp, aKDSKern, aKDSDiagnose, kdsKern, kdsDiagnose, kernDat, betrDat, diagDat, dummyDat};
}

namespace {
const QString NAME_DOPPELTE = QStringLiteral("entferne doppelte Zeilen");
const QString NAME_MARKIERE = QStringLiteral("Markiere importierte Datensätze, import: NATION und BETRGRU");
const QString NAME_STATUS = QStringLiteral("setze Klientenstatus");
const QString NAME_LISTE = QStringLiteral("schreibe importDatenListe");
const QString NAME_ABSCHLUSS = QStringLiteral("übernehme die Daten");

// Rewrites a scratch file through pfadDummy: neu gets each line and returns the line to
// write, or nullopt to drop it. "" or the error message.
QString schreibeUm(const QString &schritt, const QString &pfad, const QString &pfadDummy,
                   const std::function<std::optional<QString>(const QString &)> &neu)
{
    Zeilenausgabe aus(pfadDummy);
    const Dateiergebnis gelesen = leseZeilen(pfad, [&](const QString &zeile) {
        if (const auto z = neu(zeile))
            aus.schreibe(*z);
        return aus.fehler() == Dateiergebnis::Ok;
    });
    const Dateiergebnis geschrieben = aus.schliesse();
    if (gelesen != Dateiergebnis::Ok)
        return schrittFehlerText(schritt, gelesen, pfad);
    if (geschrieben != Dateiergebnis::Ok)
        return schrittFehlerText(schritt, geschrieben, pfadDummy);
    if (!QFile::remove(pfad) || !QFile::rename(pfadDummy, pfad))
        return schrittFehlerText(schritt, Dateiergebnis::NichtSchreibbar, pfad);
    return {};
}

// Deletes the scratch files (nothing else) and the folder when that leaves it empty.
void raeumeAuf(const Importdateien &d)
{
    for (const QString &p : d.alle())
        QFile::remove(p);
    QDir().rmdir(d.verz);
}
} // namespace

QString entferneDoppelteZeilen(const QString &pfad, const QString &pfadDummy)
{
    // A line's SHA-1 stands for the line: records are long, and a collision is out of reach.
    QSet<QByteArray> gesehen;
    return schreibeUm(NAME_DOPPELTE, pfad, pfadDummy, [&](const QString &zeile) -> std::optional<QString> {
        const QByteArray h = QCryptographicHash::hash(
            QByteArrayView(reinterpret_cast<const char *>(zeile.utf16()), zeile.size() * 2), QCryptographicHash::Sha1);
        if (gesehen.contains(h))
            return std::nullopt;
        gesehen.insert(h);
        return zeile;
    });
}

QString markiereImportierteDatensaetze(const QString &pfadBetrDat, const QString &pfadKernDatAlt,
                                       const QString &pfadDummy)
{
    // Nationality of the first earlier client line of each id.
    QHash<qint32, QString> nation;
    const Dateiergebnis e = leseZeilen(pfadKernDatAlt, [&](const QString &zeile) {
        if (const auto id = leseSchluessel(getFeld(zeile, 1)); id && !nation.contains(*id))
            nation.insert(*id, getFeld(zeile, 9));
        return true;
    });
    if (e != Dateiergebnis::Ok)
        return schrittFehlerText(NAME_MARKIERE, e, pfadKernDatAlt);
    const int anzahl = anzFelderBetr;
    return schreibeUm(NAME_MARKIERE, pfadBetrDat, pfadDummy, [&](const QString &zeile) -> std::optional<QString> {
        QStringList f = zeile.split(trenner);
        f.resize(anzahl - 1);
        const auto id = leseSchluessel(f[0]);
        if (id && nation.value(*id) == QLatin1String("Deutsche(r)"))
            f[8] = QStringLiteral("Deutschland");
        f[5] = QStringLiteral("Eigene Problematik");
        return f.join(trenner) + trenner + QStringLiteral("Importierter Datensatz");
    });
}

QString setzeKlientenStatus(const QString &pfadKernDat, const QString &pfadBetrDat, const QString &pfadDummy)
{
    QHash<QString, bool> offen; // client id -> has an open episode
    const Dateiergebnis e = leseZeilen(pfadBetrDat, [&](const QString &zeile) {
        bool &o = offen[getFeld(zeile, 1)];
        o = o || getFeld(zeile, 4) == QLatin1String("offen");
        return true;
    });
    if (e != Dateiergebnis::Ok)
        return schrittFehlerText(NAME_STATUS, e, pfadBetrDat);
    return schreibeUm(NAME_STATUS, pfadKernDat, pfadDummy, [&](const QString &zeile) -> std::optional<QString> {
        const auto o = offen.constFind(getFeld(zeile, KernFeld::kernID));
        const QString status = o == offen.cend() ? QString() : *o ? QStringLiteral("o") : QStringLiteral("a");
        return setFeld(zeile, KernFeld::betrao, status);
    });
}

QString schreibeImportDatenListe(const QString &pfadListe, const QString &pfadKernDat, const QString &pfadBetrDat,
                                 qint32 &anzahlKlienten, qint32 &anzahlBetreuungen)
{
    QHash<QString, QString> namen; // client id -> surname TAB first name, first line of an id
    anzahlKlienten = anzahlBetreuungen = 0;
    Dateiergebnis e = leseZeilen(pfadKernDat, [&](const QString &zeile) {
        const QString id = getFeld(zeile, KernFeld::kernID);
        if (!namen.contains(id))
            namen.insert(id, getFeld(zeile, KernFeld::nachname) + QLatin1Char('\t') + getFeld(zeile, KernFeld::vorname));
        ++anzahlKlienten;
        return true;
    });
    if (e != Dateiergebnis::Ok)
        return schrittFehlerText(NAME_LISTE, e, pfadKernDat);
    QStringList liste{QStringLiteral("kernID\tbetrID\tNachname\tVorname")};
    e = leseZeilen(pfadBetrDat, [&](const QString &zeile) {
        const QString id = getFeld(zeile, 1);
        liste << id + QLatin1Char('\t') + getFeld(zeile, 2) + QLatin1Char('\t') + namen.value(id);
        ++anzahlBetreuungen;
        return true;
    });
    if (e != Dateiergebnis::Ok)
        return schrittFehlerText(NAME_LISTE, e, pfadBetrDat);
    e = schreibeZeilen(pfadListe, liste);
    return e == Dateiergebnis::Ok ? QString() : schrittFehlerText(NAME_LISTE, e, pfadListe);
}

Importergebnis starteImport(const QString &pfadKernDatAlt, const QString &pfadBetrDatAlt,
                            const std::function<void(const QString &, int)> &zeige)
{
    Importergebnis erg;
    const Importdateien d(programmVerzeichnis);
    // A folder left by an interrupted run is emptied of its scratch files first.
    raeumeAuf(d);
    if (!QDir(d.verz).exists() && !QDir().mkdir(d.verz)) {
        erg.fehler = schrittFehlerText(SCHRITT1_NAME, QStringLiteral("Der Ordner ") + QDir::toNativeSeparators(d.verz)
                                                          + QStringLiteral(" konnte nicht angelegt werden."));
        return erg;
    }
    const QString bereit = QStringLiteral("Bereit");
    const auto schritt = [&](const QString &status, int fortschritt, const std::function<QString()> &lauf) {
        if (!erg.fehler.isEmpty())
            return;
        zeige(status, fortschritt);
        erg.fehler = lauf();
        if (erg.fehler.isEmpty())
            zeige(bereit, -1);
    };
    // Messages about a value name the user's file and line, not the scratch file.
    Zeilenherkunft kernHerkunft, betrHerkunft;
    schritt(SCHRITT1_NAME, 1, [&] {
        return varnelZuExport(pfadKernDatAlt, pfadBetrDatAlt, d.kernExp, d.betrExp, d.extraExp, &kernHerkunft,
                              &betrHerkunft);
    });
    schritt(SCHRITT2_NAME, 2, [&] {
        return exportZuAltKDS(d.kernExp, d.betrExp, d.aKDSKern, d.aKDSDiagnose, &betrHerkunft);
    });
    schritt(SCHRITT3_NAME, 3, [&] {
        return altKDSzuKDS(d.aKDSKern, d.aKDSDiagnose, d.kdsKern, d.kdsDiagnose, &betrHerkunft);
    });
    schritt(SCHRITT4_NAME, 4, [&] {
        return kdsZuNordax(d.kdsKern, d.kdsDiagnose, d.kernDat, d.betrDat, d.diagDat, d.extraExp, &kernHerkunft,
                           &betrHerkunft);
    });
    if (erg.fehler.isEmpty())
        zeige(bereit, 5);
    schritt(bereit, -1, [&] {
        QString f = entferneDoppelteZeilen(d.betrDat, d.dummyDat);
        return f.isEmpty() ? entferneDoppelteZeilen(d.diagDat, d.dummyDat) : f;
    });
    schritt(NAME_MARKIERE, -1, [&] { return markiereImportierteDatensaetze(d.betrDat, pfadKernDatAlt, d.dummyDat); });
    if (erg.fehler.isEmpty())
        zeige(bereit, 6);
    schritt(bereit, -1, [&] { return setzeKlientenStatus(d.kernDat, d.betrDat, d.dummyDat); });
    schritt(bereit, -1, [&] {
        return schreibeImportDatenListe(pfadImportDatenListe, d.kernDat, d.betrDat, erg.anzahlKlienten,
                                        erg.anzahlBetreuungen);
    });
    schritt(bereit, -1, [&] {
        Sammelaenderung s;
        s.kopiere(d.kernDat, pfadKernDat);
        s.kopiere(d.betrDat, pfadBetrDat);
        s.kopiere(d.diagDat, pfadDiagDat);
        if (s.uebernimm(false))
            return QString();
        QString f = schrittFehlerText(NAME_ABSCHLUSS, s.fehler(), s.fehlerPfad());
        erg.unfertig = s.bleibtUnfertig();
        return f;
    });
    raeumeAuf(d);
    return erg;
}
