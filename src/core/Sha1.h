#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QCryptographicHash>
#include <array>
#include <cstdint>
#include <memory>

// SHA-1 as QCryptographicHash gives it, with the processor's SHA instructions where it has
// them: every rewrite and copy of a data file hashes the whole file for its journal, and the
// portable code costs as much as writing the file. Large pieces are hashed on a thread of
// their own while the caller goes on writing.
class Sha1 {
public:
    Sha1();
    ~Sha1();
    Sha1(const Sha1 &) = delete;
    Sha1 &operator=(const Sha1 &) = delete;

    void addData(QByteArrayView bytes);
    QByteArray result() const; // the 20 bytes of the digest

private:
    struct Hintergrund;
    void rechne(QByteArrayView bytes);

    bool m_schnell;
    QCryptographicHash m_portabel{QCryptographicHash::Sha1};
    std::array<std::uint32_t, 5> m_zustand;
    std::array<unsigned char, 64> m_rest{};
    qsizetype m_restLaenge = 0;
    std::uint64_t m_laenge = 0;
    mutable std::unique_ptr<Hintergrund> m_hintergrund;
};
