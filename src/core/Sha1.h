#pragma once
#include <QByteArray>
#include <QByteArrayView>

typedef struct evp_md_ctx_st EVP_MD_CTX;

// SHA-1 of the journal's checksums, from libcrypto (which uses the processor's SHA
// instructions where it has them): every rewrite and copy of a data file hashes the whole
// file beside writing it.
class Sha1 {
public:
    Sha1();
    ~Sha1();
    Sha1(const Sha1 &) = delete;
    Sha1 &operator=(const Sha1 &) = delete;

    void addData(QByteArrayView bytes);
    QByteArray result() const; // the 20 bytes of the digest of what was added so far

    static QByteArray hash(QByteArrayView bytes);

private:
    EVP_MD_CTX *m_ctx;
};
