#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

#include "Importdateien.h"

// Step 2 of the import: every line of betreuungenExp.txt becomes one episode line
// (aKDSKern.txt, 163 columns) and one diagnosis line (aKDSDiagnose.txt, 215 columns) of the
// old comma-separated KDS layout, column by column as the instruction files
// eKernAnweisung.txt and eDiagAnweisung.txt in the program directory say.

inline constexpr int ANZAHL_KERN_ANWEISUNGEN = 163;
inline constexpr int ANZAHL_DIAG_ANWEISUNGEN = 215;
inline constexpr int MAX_EXPORTFELDER = 153;

// One column's instruction: the field of the export line (0: the column stays empty), the
// conversion keyword and up to 13 pairs of an earlier option text and its code.
struct Anweisungssatz {
    int argNr = 0;
    QString typ;
    std::array<QString, 13> optionVon;
    std::array<QString, 13> optionNach;
};

// Reads anzahl records from an instruction file: values separated by commas or line ends,
// blanks around an unquoted value dropped, a value in double quotes taken as it stands
// (commas included). False with fehler set for a missing file, too few values or a field
// number that is not a number from 0 to 153.
bool leseAnweisungen(const QString &pfad, int anzahl, QList<Anweisungssatz> &saetze, QString &fehler);

// The values of one line of an instruction file (exposed for tests).
QStringList zerlegeAnweisungszeile(const QString &zeile);

// True when both texts are dates and the first lies on or before the second.
bool istDatumFrueherGleich(QByteArrayView datum1, QByteArrayView datum2);

inline const QString SCHRITT2_NAME = QStringLiteral("aus Varnel-Export altKDS schreiben");

// The step, with the instruction files of the program directory. herkunft: where the lines
// of betreuungenExp.txt came from, for the messages.
QString exportZuAltKDS(const QString &pfadKernExp, const QString &pfadBetrExp, const QString &pfadAKDSKern,
                       const QString &pfadAKDSDiagnose, const Zeilenherkunft *herkunft = nullptr);
// The same with given instruction files. Notices on values without a code are shown and the
// step goes on. Returns "" on success, otherwise the text of the error message (names the
// step and the file, and the line or instruction at fault). A value copied into the line that
// holds a comma stops the step: it would shift every later column.
QString schreibeAltKDSDateien(const QString &pfadKernExp, const QString &pfadBetrExp,
                              const QString &pfadAKDSKern, const QString &pfadAKDSDiagnose,
                              const QString &pfadKernAnweisung, const QString &pfadDiagAnweisung,
                              const Zeilenherkunft *herkunft = nullptr);
