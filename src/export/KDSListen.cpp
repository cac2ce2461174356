#include "KDSListen.h"

std::optional<int> betrListenCode(int, const QString &) { return std::nullopt; }
std::optional<int> geschlechtCode(const QString &) { return std::nullopt; }
std::optional<int> jaNeinCode(const QString &) { return std::nullopt; }
std::optional<int> konsumartCode(const QString &) { return std::nullopt; }
std::optional<int> riskanterKonsumCode(const QString &) { return std::nullopt; }
bool istAbhaengigkeitsCode(int) { return false; }
bool istEssstoerungsCode(int) { return false; }
