#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QCryptographicHash>
#include <array>
#include <cstdint>

// SHA-1 as QCryptographicHash gives it, with the processor's SHA instructions where it has
// them: every rewrite and copy of a data file hashes the whole file for its journal, and the
// portable code costs as much as writing the file.
class Sha1 {
public:
    Sha1();
    void addData(QByteArrayView bytes);
    QByteArray result() const; // the 20 bytes of the digest

private:
    bool m_schnell;
    QCryptographicHash m_portabel{QCryptographicHash::Sha1};
    std::array<std::uint32_t, 5> m_zustand;
    std::array<unsigned char, 64> m_rest{};
    qsizetype m_restLaenge = 0;
    std::uint64_t m_laenge = 0;
};
