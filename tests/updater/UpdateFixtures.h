/*
 * Builds the raw material of the updater tests in memory and on disk: archives with contents that
 * ordinary zip tools would avoid, and throwaway keys with matching signatures. Entry names are
 * written unchecked, so a test can put "../x" or an absolute path into an archive. A key pair
 * lives as long as its object, and two objects give unrelated keys.
 */
#pragma once
// Small fixtures of the updater tests: zip archives written with libzip, Ed25519 keys and signatures.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <openssl/evp.h>
#include <zip.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include <vector>

namespace fixtures {

struct ZipEntry {
    QString name;
    QByteArray data;
    // When set, data is the target of the link instead of file content.
    bool symlink = false;
};

inline bool writeZip(const QString& path, const std::vector<ZipEntry>& entries)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return false;
    for (const ZipEntry& e : entries) {
        // libzip keeps the buffer until zip_close: hand it a copy it frees itself
        void* copy = std::malloc(size_t(e.data.size()) + 1);
        // The spare byte allocated above keeps the request above zero for an empty entry; it is
        // not counted in the entry's size.
        std::memcpy(copy, e.data.constData(), size_t(e.data.size()));
        zip_source_t* src = zip_source_buffer(z, copy, zip_uint64_t(e.data.size()), 1);
        const zip_int64_t i = zip_file_add(z, e.name.toUtf8().constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (i < 0)
            return false;
        const mode_t mode = e.symlink ? (S_IFLNK | 0777) : (S_IFREG | 0644);
        // Unix tools keep the file mode in the upper 16 bits of the attributes, hence the shift.
        zip_file_set_external_attributes(z, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, zip_uint32_t(mode) << 16);
    }
    return zip_close(z) == 0;
}

struct KeyPair {
    EVP_PKEY* key = nullptr;
    KeyPair() { key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"); }
    ~KeyPair() { EVP_PKEY_free(key); }
    // Copying is disabled because two owners would free the same key twice.
    KeyPair(const KeyPair&) = delete;
    KeyPair& operator=(const KeyPair&) = delete;
    QByteArray publicKey() const
    {
        QByteArray raw(32, 0);
        size_t n = 32;
        EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char*>(raw.data()), &n);
        return raw;
    }
    QByteArray sign(const QByteArray& text) const
    {
        QByteArray sig(64, 0);
        size_t n = 64;
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        // Ed25519 hashes internally, so no digest is named and the text is signed in one call.
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key);
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &n,
                       reinterpret_cast<const unsigned char*>(text.constData()), size_t(text.size()));
        EVP_MD_CTX_free(ctx);
        return sig;
    }
};

}  // namespace fixtures
