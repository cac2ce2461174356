#include "frmStammdaten.h"

frmStammdaten::frmStammdaten() : Form(QStringLiteral("frmStammdaten"), Fensterart::Seite, 7185, 4785) {}
