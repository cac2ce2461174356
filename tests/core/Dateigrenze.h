#pragma once
#include <csignal>
#include <sys/resource.h>

// While it lives, every write beyond `bytes` bytes of a file fails, as on a full disk.
class Dateigrenze {
public:
    explicit Dateigrenze(rlim_t bytes)
    {
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_alt);
        rlimit neu = m_alt;
        neu.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &neu);
    }
    ~Dateigrenze()
    {
        setrlimit(RLIMIT_FSIZE, &m_alt);
        std::signal(SIGXFSZ, m_signal);
    }
    Dateigrenze(const Dateigrenze &) = delete;
    Dateigrenze &operator=(const Dateigrenze &) = delete;

private:
    rlimit m_alt{};
    void (*m_signal)(int) = nullptr;
};
