#include "moBereinigeBetrOA.h"
// TODO(helper): implement
void bereinigeBetrOA() {}
