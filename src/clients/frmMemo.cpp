#include "frmMemo.h"

frmMemo::frmMemo() : Form(QStringLiteral("frmMemo"), Fensterart::Modal, 5850, 8145) {}
