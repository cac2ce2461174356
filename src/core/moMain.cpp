/*
 * Holds the program-wide state and fills it. initialisiereVariablen derives every file path from
 * one program directory, fills the two 30-entry substance tables, builds the default client record
 * and gets the default and empty records from their builders, sets the two field counts and
 * empties the editing state. Until it has run, every path, table and default record is an empty
 * QString and both counts are 0. A second call with another directory overwrites them all.
 */
#include "moMain.h"

#include <QDir>

#include "Bearbeitungsstand.h"
#include "Zeichen.h"

QString programmTitel;
QChar trenner;
QString programmVerzeichnis;
QString pfadIni;
QString pfadIniDummy;
QString pfadDaten;
QString pfadKernDat;
QString pfadBetrDat;
QString pfadDiagDat;
QString pfadKernDatBak;
QString pfadBetrDatBak;
QString pfadDiagDatBak;
QString pfadDummyFile;
QString pfadImportDatenListe;
// Index i of both arrays is the same entry: substanzNamen[i] is the shown name and substanzICD[i]
// its code.
std::array<QString, 30> substanzNamen;
std::array<QString, 30> substanzICD;
QString defaultKernDS;
QString defaultBetrDS;
QString leerDiagDS;
// Zero until initialisiereVariablen sets them to 11 and 192.
int anzFelderKern = 0;
int anzFelderBetr = 0;

QString programmVersion()
{
    return QStringLiteral("%1.%2.%3")
        .arg(PELNODRA_VERSION_MAJOR)
        .arg(PELNODRA_VERSION_MINOR)
        .arg(PELNODRA_VERSION_PATCH);
}

QString titelAusVersion()
{
    return QStringLiteral("Pelnodra v") + programmVersion();
}

// Only programmVerzeichnis is made absolute. The file paths are joined onto the directory as
// given, so a relative argument gives relative paths. The data files and their .bak copies go into
// the Daten subfolder.
void initialisiereVariablen(const QString &verzeichnis)
{
    const QDir dir(verzeichnis);
    programmVerzeichnis = dir.absolutePath();
    programmTitel = titelAusVersion();
    trenner = TRENNER;
    pfadIni = dir.filePath(QStringLiteral("Pelnodra.ini"));
    pfadIniDummy = dir.filePath(QStringLiteral("PelnohdraDummy.ini"));
    pfadDaten = dir.filePath(QStringLiteral("Daten"));
    const QDir daten(pfadDaten);
    pfadKernDat = daten.filePath(QStringLiteral("kernDat.txt"));
    pfadBetrDat = daten.filePath(QStringLiteral("betrDat.txt"));
    pfadDiagDat = daten.filePath(QStringLiteral("diagDat.txt"));
    pfadKernDatBak = daten.filePath(QStringLiteral("kernDat.bak"));
    pfadBetrDatBak = daten.filePath(QStringLiteral("betrDat.bak"));
    pfadDiagDatBak = daten.filePath(QStringLiteral("diagDat.bak"));
    pfadDummyFile = dir.filePath(QStringLiteral("dummyFile.txt"));
    pfadImportDatenListe = dir.filePath(QStringLiteral("importDatenListe.txt"));
    erstelleSubstanzListen();

    // Traced: 8 separators leave fields 1 to 8 empty, field 9 (geschlecht) is "keine Angaben",
    // field 10 (gebdatum) is "unbekannt" and field 11 (memoK) is empty. That is 11 separators, one
    // after each of the anzFelderKern fields.
    defaultKernDS = QString(8, TRENNER) + QStringLiteral("keine Angaben") + TRENNER
                    + QStringLiteral("unbekannt") + TRENNER + TRENNER;
    defaultBetrDS = erstelleDefaultBetrDS();
    leerDiagDS = erstelleLeerDiagDS();
    anzFelderKern = 11;
    anzFelderBetr = 192;

    leereBearbeitungsstand();
}

void erstelleSubstanzListen()
{
    // Row i holds the name and ICD code of substance index i. Several names share one code: rows 2
    // to 5 all map to F11, and rows 24 to 28 all map to F63.0.
    static const char *const namen[30][2] = {
        {"", ""},
        {"Alkohol", "F10"},
        {"Heroin", "F11"},
        {"Methadon", "F11"},
        {"Buprenorphin", "F11"},
        {"andere opiathaltige Mittel", "F11"},
        {"Cannabis", "F12"},
        {"Barbiturate", "F13"},
        {"Benzodiazepine", "F13"},
        {"andere Sedativa/Hypnotika", "F13"},
        {"Kokain", "F14"},
        {"Crack", "F14"},
        {"Amphetamine", "F15"},
        {"MDMA und verwandte Substanzen (Ecstasy)", "F15"},
        {"andere Stimulantien", "F15"},
        {"LSD", "F16"},
        {"Mescalin", "F16"},
        {"sonstige Halluzinogene", "F16"},
        {"Tabak", "F17"},
        {"Flüchtige Lösungsmittel", "F18"},
        {"andere psychotrope Substanzen", "F19"},
        {"Missbrauch von Antidepressiva", "F55.0"},
        {"Missbrauch von Laxantien", "F55.1"},
        {"Missbrauch von Analgetika", "F55.2"},
        {"Path. Glücksspiel - Geldspielautomaten in Spielhallen etc.", "F63.0"},
        {"Path. Glücksspiel - Kleines Spiel der Spielbank", "F63.0"},
        {"Path. Glücksspiel - Großes Spiel der Spielbank", "F63.0"},
        {"Path. Glücksspiel - Wetten", "F63.0"},
        {"Path. Glücksspiel - Andere", "F63.0"},
        {"Essstörungen", "F50"},
    };
    // Each literal is decoded as UTF-8, which the names with umlauts need, such as row 19.
    for (int i = 0; i < 30; ++i) {
        substanzNamen[i] = QString::fromUtf8(namen[i][0]);
        substanzICD[i] = QString::fromUtf8(namen[i][1]);
    }
}
