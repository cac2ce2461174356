#include "moBereinigeBetrOA.h"

#include <QHash>
#include <QStringList>

#include "BetrDatFelder.h"
#include "Zeilendatei.h"
#include "moFelder.h"
#include "moMain.h"

// Reports nothing but a pending change of several files: a file that cannot be read or
// written leaves kernDat.txt as it was.
void bereinigeBetrOA()
{
    // Status by client id: 'o' once any episode is open, else 'a'.
    QHash<qint32, QChar> status;
    const Dateiergebnis gelesen = leseZeilenRoh(pfadBetrDat, [&](QByteArrayView roh) {
        const QString ds = dekodiereFelder(roh, BETR_FELD_BETREND);
        if (const auto kernID = leseSchluessel(getFeld(ds, 1))) {
            QChar &s = status[*kernID];
            if (s != u'o')
                s = istEndeOffen(getFeld(ds, BETR_FELD_BETREND)) ? u'o' : u'a';
        }
        return true;
    });
    if (gelesen != Dateiergebnis::Ok)
        return;

    const Dateiergebnis e = schreibeUm(pfadKernDat, [&](const QString &ds) -> std::optional<QStringList> {
        const auto kernID = leseSchluessel(getFeld(ds, KernFeld::kernID));
        if (!kernID || zaehleFelder(ds) < KernFeld::betrao)
            return std::nullopt;
        const auto s = status.constFind(*kernID);
        const QString neu = s == status.cend() ? QString() : QString(*s);
        if (getFeld(ds, KernFeld::betrao) == neu)
            return std::nullopt;
        return QStringList{setFeld(ds, KernFeld::betrao, neu)};
    });
    // Unlike a file fault, this one the user must know: the data wait for the next start.
    if (e == Dateiergebnis::AenderungOffen)
        meldeDateiFehler(e, pfadKernDat);
}
