#include "Zeitraumuebergabe.h"

#include "core/Form.h"

// ADAPTER: the dialog is not in this branch yet; nothing to hand over.
bool uebergibZeitraum(bool, const QString &, const QString &, qint32, qint32)
{
    return Formregister::istRegistriert(QStringLiteral("frmBetreuungZeitraum"));
}
