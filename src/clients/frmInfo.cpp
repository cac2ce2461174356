#include "frmInfo.h"

frmInfo::frmInfo() : Form(QStringLiteral("frmInfo"), Fensterart::DialogImRahmen, 5895, 2775) {}
