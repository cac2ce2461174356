#pragma once
#include "core/Faden.h"

// While it lives, starteFaden starts `anzahl` more threads and then none, as when the system
// has none left.
class Fadengrenze {
public:
    explicit Fadengrenze(int anzahl = 0) { fadentest::erlaube(anzahl); }
    ~Fadengrenze() { fadentest::erlaube(-1); }
    Fadengrenze(const Fadengrenze &) = delete;
    Fadengrenze &operator=(const Fadengrenze &) = delete;
};
