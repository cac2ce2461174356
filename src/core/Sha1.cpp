#include "Sha1.h"

#include <openssl/evp.h>

#include <cstdlib>

namespace {
const EVP_MD *sha1()
{
    // Fetched once: a fetch per hash would look the algorithm up again each time.
    static EVP_MD *md = EVP_MD_fetch(nullptr, "SHA1", nullptr);
    if (!md)
        std::abort(); // libcrypto without SHA-1: no journal could be written or checked
    return md;
}

void pruefe(int ok)
{
    if (ok != 1)
        std::abort();
}
} // namespace

Sha1::Sha1() : m_ctx(EVP_MD_CTX_new())
{
    if (!m_ctx)
        std::abort();
    pruefe(EVP_DigestInit_ex(m_ctx, sha1(), nullptr));
}

Sha1::~Sha1()
{
    EVP_MD_CTX_free(m_ctx);
}

void Sha1::addData(QByteArrayView bytes)
{
    if (!bytes.isEmpty())
        pruefe(EVP_DigestUpdate(m_ctx, bytes.data(), size_t(bytes.size())));
}

QByteArray Sha1::result() const
{
    // On a copy, so that more can be added after.
    EVP_MD_CTX *kopie = EVP_MD_CTX_new();
    if (!kopie)
        std::abort();
    pruefe(EVP_MD_CTX_copy_ex(kopie, m_ctx));
    QByteArray digest(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int laenge = 0;
    pruefe(EVP_DigestFinal_ex(kopie, reinterpret_cast<unsigned char *>(digest.data()), &laenge));
    EVP_MD_CTX_free(kopie);
    digest.truncate(int(laenge));
    return digest;
}

QByteArray Sha1::hash(QByteArrayView bytes)
{
    Sha1 h;
    h.addData(bytes);
    return h.result();
}
