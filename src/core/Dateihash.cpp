/*
 * Hashes a file while it is still being written. gewachsen raises the written size under m_sperre
 * and wakes laufe, which reads each new stretch back with pread and feeds it to m_summe. ergebnis
 * marks the last write, waits for laufe to catch up and returns the digest. The destructor instead
 * sets m_halt, so laufe leaves unfinished.
 */
#include "Dateihash.h"

#include <cerrno>
#include <unistd.h>

#include "Faden.h"

namespace {
constexpr qint64 BLOCK = 1 << 20;
}

Dateihash::Dateihash(int fd)
    : m_fd(fd), m_puffer(BLOCK, Qt::Uninitialized), m_faden(starteFaden([this] { laufe(); }))
{
}

Dateihash::~Dateihash()
{
    {
        std::lock_guard l(m_sperre);
        m_halt = true;
    }
    m_signal.notify_all();
}

void Dateihash::gewachsen(qint64 groesse)
{
    {
        std::lock_guard l(m_sperre);
        m_geschrieben = groesse;
    }
    m_signal.notify_all();
}

std::optional<QByteArray> Dateihash::ergebnis()
{
    {
        std::lock_guard l(m_sperre);
        m_letzter = true;
    }
    m_signal.notify_all();
    // Without a thread of its own, laufe runs here; m_letzter is already set, so it hashes up to
    // the written size and returns.
    if (m_faden.joinable())
        m_faden.join();
    else
        laufe();
    if (m_fehler)
        return std::nullopt;
    return m_summe.result();
}

void Dateihash::laufe()
{
    char *puffer = m_puffer.data();
    std::unique_lock l(m_sperre);
    for (;;) {
        m_signal.wait(l, [this] { return m_halt || m_letzter || m_gehasht < m_geschrieben; });
        if (m_halt)
            return;
        if (m_gehasht == m_geschrieben) // and the last write is done
            return;
        const qint64 von = m_gehasht;
        // At most one block per pass: with 3 MiB written and none hashed, this pass takes bytes 0
        // to 1 MiB.
        const qint64 bis = std::min(m_geschrieben, von + BLOCK);
        // Unlocked while reading and hashing, so gewachsen never waits on them.
        l.unlock();
        qint64 gelesen = 0;
        while (gelesen < bis - von) {
            const ssize_t n = ::pread(m_fd, puffer + gelesen, size_t(bis - von - gelesen), von + gelesen);
            if (n < 0 && errno == EINTR)
                continue;
            // A zero return is end of file before the written size and counts as a failure, like a
            // read error.
            if (n <= 0)
                break;
            gelesen += n;
        }
        if (gelesen < bis - von) {
            l.lock();
            m_fehler = true;
            return;
        }
        m_summe.addData(QByteArrayView(puffer, gelesen));
        l.lock();
        m_gehasht = bis;
    }
}
