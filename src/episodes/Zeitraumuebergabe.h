#pragma once
#include <QString>

// ADAPTER until the care-period dialog frmBetreuungZeitraum is merged: hands the episode's
// period to the dialog's public variables (isNeuerZeitraum, datVon and datBis for an
// existing episode, aktKernID, aktBetrID) before it opens. False while there is no dialog.
bool uebergibZeitraum(bool isNeu, const QString &von, const QString &bis, qint32 kernID, qint32 betrID);
