#include "Zeitraumuebergabe.h"

// ADAPTER: the dialog is not in this branch yet; nothing to hand over.
void uebergibZeitraum(bool, const QString &, const QString &, qint32, qint32) {}
