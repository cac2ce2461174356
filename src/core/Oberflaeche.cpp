/*
 * Sets the program-wide look: German number and date formatting, the Fusion style, and 8-point
 * Liberation Sans with a sans-serif fallback.
 */
#include "Oberflaeche.h"

#include <QApplication>
#include <QFont>
#include <QLocale>
#include <QStyleFactory>

void richteOberflaecheEin()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QFont schrift(QStringLiteral("Liberation Sans")); // metrics of the legacy windows' font
    schrift.setStyleHint(QFont::SansSerif);
    schrift.setPointSizeF(8);
    QApplication::setFont(schrift);
}
