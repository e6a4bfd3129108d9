// The updater's checks: the manifest (signed here with a key of this process, so the parse, the expiry
// and the serial are reached; the same text under another signature must be refused) and the extraction
// of an archive. The input is the manifest text, a line "#ZIP#", then the archive's bytes. Oracle of the
// extraction: only expected names come out, each a plain file inside the staging folder, no link, and a
// refused archive leaves nothing outside it.

#include "FuzzSupport.h"
#include "UpdateCore.h"

#include <QDate>
#include <QDirIterator>
#include <QFileInfo>

#include <openssl/evp.h>

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
struct Signer {
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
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
        if (EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key) != 1 ||
            EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &n,
                           reinterpret_cast<const unsigned char*>(text.constData()), size_t(text.size())) != 1)
            std::abort();
        EVP_MD_CTX_free(ctx);
        return sig;
    }
};

const QStringList kExpected = {QStringLiteral("tavrino4"), QStringLiteral("relatorios/folha.rtm")};

void checkExtraction(const QString& zip, const QString& work)
{
    const QString staging = upd::MakePrivateTempFolder(work, QStringLiteral("staging-"));
    if (staging.isEmpty())
        std::abort();
    QString error;
    const std::optional<QStringList> staged =
        upd::ExtractArchive(zip, QByteArrayLiteral("senha"), kExpected, staging, 1 << 20, &error);
    QDirIterator it(staging, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = path.mid(staging.size() + 1);
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || S_ISLNK(st.st_mode))
            __builtin_trap();
        if (S_ISDIR(st.st_mode)) {
            if (relative != QLatin1String("relatorios"))
                __builtin_trap();
            continue;
        }
        if (!S_ISREG(st.st_mode) || !kExpected.contains(relative))
            __builtin_trap();
        if (!QFileInfo(path).canonicalFilePath().startsWith(QFileInfo(staging).canonicalFilePath() + u'/'))
            __builtin_trap();
    }
    if (staged) {
        if (staged->size() != kExpected.size())
            __builtin_trap();
        for (qsizetype i = 0; i < kExpected.size(); ++i)
            if ((*staged)[i] != staging + u'/' + kExpected[i] || !QFileInfo((*staged)[i]).isFile())
                __builtin_trap();
    } else if (error.isEmpty()) {
        __builtin_trap();
    }
    upd::RemoveFolder(staging);
    // Nothing but the scratch input may stay beside the staging folder.
    for (const QString& name :
         QDir(work).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System))
        if (name != QLatin1String("arquivo.zip"))
            __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const Signer signer;
    static const QByteArray publicKey = signer.publicKey();
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    static const QByteArray separator = "\n#ZIP#\n";
    const qsizetype cut = input.indexOf(separator);
    const QByteArray manifest = cut < 0 ? input : input.left(cut);
    const QByteArray archive = cut < 0 ? QByteArray() : input.mid(cut + separator.size());

    const QDate today(2026, 12, 16);
    QString error;
    const std::optional<upd::Manifest> m =
        upd::VerifyManifest(manifest, signer.sign(manifest), publicKey, 3, today, &error);
    if (m) {
        if (m->serial < 3 || m->expires < today)
            __builtin_trap();
        for (const upd::ManifestEntry& e : m->entries)
            if (!ValidRelativeName(e.name) || e.size < 0 || e.sha256.size() != 64 || m->find(e.name) == nullptr)
                __builtin_trap();
    } else if (error.isEmpty()) {
        __builtin_trap();
    }
    if (upd::VerifyManifest(manifest, signer.sign(manifest + ' '), publicKey, 0, today, &error))
        __builtin_trap();  // a signature of other bytes never passes

    if (!archive.isEmpty()) {
        const QString zip = fuzz::ScratchFile(reinterpret_cast<const uint8_t*>(archive.constData()),
                                              size_t(archive.size()), "arquivo.zip");
        checkExtraction(zip, QFileInfo(zip).path());
        if (m)
            for (const upd::ManifestEntry& e : m->entries)
                (void)upd::ArchiveMatches(zip, e, &error);
    }
    return 0;
}
