#include "moBereinigeDatum.h"
// TODO(helper): implement
void bereinigeDatum() {}
