#pragma once
#include <QString>

// The whole start-up: the data's checks and repairs, then the frame; false when the program
// must end at once.
bool Main(const QString &verzeichnis);
