#include "Oberflaeche.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyleFactory>
#include <QTranslator>

void richteOberflaecheEin()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QFont schrift(QStringLiteral("Liberation Sans")); // metrics of the legacy windows' font
    schrift.setStyleHint(QFont::SansSerif);
    schrift.setPointSizeF(8);
    QApplication::setFont(schrift);
    // Qt's own texts (context menus, the file dialog) in German, from the system's
    // translations of Qt.
    static QTranslator *qtTexte = nullptr;
    if (!qtTexte) {
        qtTexte = new QTranslator(qApp);
        if (qtTexte->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(qtTexte);
    }
}
