#pragma once
#include <unistd.h>

// While it lives, a test that blocks for good (on a FIFO, say) is ended by SIGALRM after
// the given seconds instead of hanging the run.
class Zeitgrenze {
public:
    explicit Zeitgrenze(unsigned sekunden) { ::alarm(sekunden); }
    ~Zeitgrenze() { ::alarm(0); }
    Zeitgrenze(const Zeitgrenze &) = delete;
    Zeitgrenze &operator=(const Zeitgrenze &) = delete;
};
