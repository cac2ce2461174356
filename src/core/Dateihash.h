#pragma once
#include <QByteArray>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "Sha1.h"

// The SHA-1 of a file being written, taken on a thread of its own that reads back what has
// been written so far (from the page cache). Hashing costs more than writing: this way it
// runs beside the writing and the flush to disk, and needs no copy of the bytes. Without a
// thread, ergebnis() reads the file back and hashes it on the caller's thread.
class Dateihash {
public:
    // fd: the file, open for reading; it stays the caller's and must stay open until
    // ergebnis() has returned or the object is gone.
    explicit Dateihash(int fd);
    ~Dateihash(); // stops without finishing
    Dateihash(const Dateihash &) = delete;
    Dateihash &operator=(const Dateihash &) = delete;

    // The file's first `groesse` bytes are written.
    void gewachsen(qint64 groesse);
    // Once everything written is hashed: the 20 bytes of the digest, or nothing when the
    // file could not be read back. Called once, after the last write.
    std::optional<QByteArray> ergebnis();

private:
    void laufe();

    std::mutex m_sperre;
    std::condition_variable m_signal;
    qint64 m_geschrieben = 0;
    qint64 m_gehasht = 0;
    bool m_letzter = false; // nothing more is written
    bool m_halt = false;
    bool m_fehler = false;
    const int m_fd;
    // Allocated here, so that the thread allocates nothing (a thread that does gets a malloc
    // arena of its own, which stays).
    Sha1 m_summe;
    QByteArray m_puffer;
    std::jthread m_faden; // last: it stops before what it uses goes
};
