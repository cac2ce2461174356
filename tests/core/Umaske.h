#pragma once
#include <sys/stat.h>

// While it lives, files are created under the given umask.
class Umaske {
public:
    explicit Umaske(mode_t maske) : m_alt(::umask(maske)) {}
    ~Umaske() { ::umask(m_alt); }
    Umaske(const Umaske &) = delete;
    Umaske &operator=(const Umaske &) = delete;

private:
    mode_t m_alt;
};
