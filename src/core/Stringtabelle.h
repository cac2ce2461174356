#pragma once
#include <QString>

// Texts of the program's string table by number; "<leer>" for a number without text.
QString ladeResText(qint32 id);

// A list of the table: the head entry holds the count, the entries follow it.
#include <QStringList>
QStringList ladeResListe(qint32 kopf);
