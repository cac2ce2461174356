#include "moBereinigeBetrOA.h"

#include <QHash>
#include <QStringList>

#include "BetrDatFelder.h"
#include "Zeilendatei.h"
#include "moFelder.h"
#include "moMain.h"

// Reports nothing: a file that cannot be read or written leaves kernDat.txt as it was.
void bereinigeBetrOA()
{
    QStringList kern, betr;
    if (leseZeilen(pfadKernDat, kern) != Dateiergebnis::Ok
        || leseZeilen(pfadBetrDat, betr) != Dateiergebnis::Ok)
        return;

    // Status by client id: 'o' once any episode is open, else 'a'.
    QHash<qint32, QChar> status;
    for (const QString &ds : std::as_const(betr)) {
        const auto kernID = leseSchluessel(getFeld(ds, 1));
        if (!kernID)
            continue;
        QChar &s = status[*kernID];
        if (s != u'o')
            s = getFeld(ds, BETR_FELD_BETREND) == QLatin1String("offen") ? u'o' : u'a';
    }

    bool geaendert = false;
    for (QString &ds : kern) {
        const auto kernID = leseSchluessel(getFeld(ds, KernFeld::kernID));
        if (!kernID || zaehleFelder(ds) < KernFeld::betrao)
            continue;
        const auto s = status.constFind(*kernID);
        const QString neu = s == status.cend() ? QString() : QString(*s);
        if (getFeld(ds, KernFeld::betrao) != neu) {
            ds = setFeld(ds, KernFeld::betrao, neu);
            geaendert = true;
        }
    }
    if (geaendert)
        schreibeZeilen(pfadKernDat, kern);
}
