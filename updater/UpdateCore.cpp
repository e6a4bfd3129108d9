#include "UpdateCore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <openssl/evp.h>
#include <zip.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace upd {

namespace {
void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }
}  // namespace

const ManifestEntry* Manifest::find(const QString& name) const
{
    for (const ManifestEntry& e : entries)
        if (e.name == name)
            return &e;
    return nullptr;
}

bool ValidAppName(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return re.match(name).hasMatch();
}

bool ValidExecutableName(const QString& name) { return ValidRelativeName(name) && !name.contains(u'/'); }

QString ArchiveName(const QString& listedName)
{
    const qsizetype slash = listedName.lastIndexOf(u'/');
    const qsizetype dot = listedName.lastIndexOf(u'.');
    if (dot > slash + 1)
        return listedName.left(dot) + QStringLiteral(".zip");
    return listedName + QStringLiteral(".zip");
}

QByteArray PublicKeyFromHex(const QByteArray& hex)
{
    static const QRegularExpression re(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    if (!re.match(QString::fromLatin1(hex)).hasMatch())
        return {};
    return QByteArray::fromHex(hex);
}

bool SignatureValid(const QByteArray& text, const QByteArray& signature, const QByteArray& publicKey)
{
    if (publicKey.size() != 32 || signature.size() != 64)
        return false;
    EVP_PKEY* key = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                                reinterpret_cast<const unsigned char*>(publicKey.constData()), 32);
    if (!key)
        return false;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    bool ok = ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, key) == 1 &&
              EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(signature.constData()), 64,
                               reinterpret_cast<const unsigned char*>(text.constData()), size_t(text.size())) == 1;
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    return ok;
}

std::optional<Manifest> ParseManifest(const QByteArray& text, const std::function<bool(const QString&)>& validName)
{
    Manifest m;
    const QStringList lines = QString::fromUtf8(text).split(u'\n');
    bool header = false;
    static const QRegularExpression hexRe(QStringLiteral("^[0-9a-f]{64}$"));
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        if (!header) {
            const QStringList f = line.split(u';');
            bool okSerial = false;
            if (f.size() != 3 || f[0] != u"serial")
                return std::nullopt;
            m.serial = f[1].toLongLong(&okSerial);
            m.expires = QDate::fromString(f[2], QStringLiteral("yyyy-MM-dd"));
            if (!okSerial || m.serial <= 0 || !m.expires.isValid())
                return std::nullopt;
            header = true;
            continue;
        }
        bool okSize = false;
        ManifestEntry e;
        const qsizetype hashAt = line.lastIndexOf(u';');
        const qsizetype sizeAt = hashAt > 0 ? line.lastIndexOf(u';', hashAt - 1) : -1;
        if (sizeAt > 0) {
            e.name = line.left(sizeAt);
            e.size = line.mid(sizeAt + 1, hashAt - sizeAt - 1).toLongLong(&okSize);
            e.sha256 = line.mid(hashAt + 1).toLatin1().toLower();
        }
        if (!okSize || e.size < 0 || !validName(e.name) || !hexRe.match(QString::fromLatin1(e.sha256)).hasMatch())
            return std::nullopt;
        m.entries << e;
    }
    if (!header)
        return std::nullopt;
    return m;
}

std::optional<Manifest> VerifyManifest(const QByteArray& text, const QByteArray& signature,
                                       const QByteArray& publicKey, qint64 lastSerial, const QDate& today,
                                       QString* error)
{
    if (publicKey.size() != 32) {
        setError(error, QStringLiteral("Esta cópia do atualizador não tem a chave de verificação das atualizações."));
        return std::nullopt;
    }
    if (!SignatureValid(text, signature, publicKey)) {
        setError(error, QStringLiteral("A assinatura da lista de atualizações não confere. Nenhum arquivo foi "
                                       "instalado."));
        return std::nullopt;
    }
    std::optional<Manifest> m = ParseManifest(text, ValidRelativeName);
    if (!m) {
        setError(error, QStringLiteral("A lista de atualizações recebida do servidor não é válida."));
        return std::nullopt;
    }
    if (m->expires < today) {
        setError(error, QStringLiteral("A lista de atualizações do servidor venceu em %1. Nenhum arquivo foi "
                                       "instalado.")
                            .arg(m->expires.toString(QStringLiteral("dd/MM/yyyy"))));
        return std::nullopt;
    }
    if (m->serial < lastSerial) {
        setError(error, QStringLiteral("A lista de atualizações do servidor é mais antiga que a já instalada. "
                                       "Nenhum arquivo foi instalado."));
        return std::nullopt;
    }
    return m;
}

bool ArchiveMatches(const QString& path, const ManifestEntry& entry, QString* error)
{
    const QString fail = QStringLiteral("O arquivo %1 baixado não confere com a lista assinada.").arg(entry.name);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() != entry.size) {
        setError(error, fail);
        return false;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f) || hash.result().toHex() != entry.sha256) {
        setError(error, fail);
        return false;
    }
    return true;
}

std::optional<QStringList> ExtractArchive(const QString& zipPath, const QByteArray& password,
                                          const QStringList& expected, const QString& stagingDir,
                                          qint64 maxEntrySize, QString* error)
{
    const QString base = QFileInfo(zipPath).fileName();
    auto refuse = [&](const QString& why) {
        setError(error, QStringLiteral("O arquivo %1 foi recusado: %2").arg(base, why));
        return std::nullopt;
    };
    int err = 0;
    zip_t* z = zip_open(encoded(zipPath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!z)
        return refuse(QStringLiteral("não é um arquivo compactado válido."));
    struct Closer {
        zip_t* z;
        ~Closer() { zip_discard(z); }
    } closer{z};
    if (!password.isEmpty())
        zip_set_default_password(z, password.constData());

    QStringList staged(expected.size());
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            return refuse(QStringLiteral("entrada ilegível."));
        const QString name = QString::fromUtf8(st.name);
        if (name.endsWith(u'/'))
            continue;  // a folder entry: folders come from the expected names
        if (name.startsWith(u'/') || name.contains(u'\\') || name.split(u'/').contains(QStringLiteral("..")))
            return refuse(QStringLiteral("a entrada \"%1\" aponta para fora da pasta do programa.").arg(name));
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(z, zip_uint64_t(i), 0, &opsys, &attributes) == 0 &&
            opsys == ZIP_OPSYS_UNIX) {
            const mode_t mode = mode_t(attributes >> 16);
            if ((mode & S_IFMT) != 0 && !S_ISREG(mode))
                return refuse(QStringLiteral("a entrada \"%1\" não é um arquivo comum.").arg(name));
        }
        qsizetype which = -1;
        for (qsizetype k = 0; k < expected.size(); ++k)
            if (name == expected[k] || name == QFileInfo(expected[k]).fileName())
                which = k;
        if (which < 0)
            return refuse(QStringLiteral("a entrada \"%1\" não era esperada.").arg(name));
        if (!staged[which].isEmpty())
            return refuse(QStringLiteral("a entrada \"%1\" aparece mais de uma vez.").arg(name));
        if ((st.valid & ZIP_STAT_SIZE) && qint64(st.size) > maxEntrySize)
            return refuse(QStringLiteral("a entrada \"%1\" é grande demais.").arg(name));

        const QString out = stagingDir + u'/' + expected[which];
        if (!QDir().mkpath(QFileInfo(out).path()))
            return refuse(QStringLiteral("não foi possível preparar a pasta temporária."));
        zip_file_t* zf = zip_fopen_index(z, zip_uint64_t(i), 0);
        if (!zf)
            return refuse(QStringLiteral("a entrada \"%1\" não pôde ser aberta (senha?).").arg(name));
        const int fd = ::open(encoded(out).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            zip_fclose(zf);
            return refuse(QStringLiteral("não foi possível gravar na pasta temporária."));
        }
        qint64 total = 0;
        char buf[65536];
        zip_int64_t got = 0;
        bool ok = true;
        while ((got = zip_fread(zf, buf, sizeof buf)) > 0) {
            total += got;
            if (total > maxEntrySize || ::write(fd, buf, size_t(got)) != got) {
                ok = false;
                break;
            }
        }
        if (got < 0)
            ok = false;
        ok = ::fsync(fd) == 0 && ok;
        ::close(fd);
        zip_fclose(zf);
        if (!ok)
            return refuse(QStringLiteral("a entrada \"%1\" não pôde ser extraída.").arg(name));
        staged[which] = out;
    }
    for (qsizetype k = 0; k < expected.size(); ++k)
        if (staged[k].isEmpty())
            return refuse(QStringLiteral("falta o arquivo \"%1\".").arg(expected[k]));
    return staged;
}

bool InstallSet(const QList<StagedFile>& files, const QStringList& executables, QString* error, QString* failedTarget)
{
    struct Done {
        QString target;
        QString backup;  // "" when the target did not exist
    };
    QList<Done> done;
    auto rollback = [&] {
        for (qsizetype i = done.size() - 1; i >= 0; --i) {
            const Done& d = done[i];
            if (d.backup.isEmpty())
                ::unlink(encoded(d.target).constData());
            else
                ::rename(encoded(d.backup).constData(), encoded(d.target).constData());
        }
        for (const StagedFile& f : files)
            ::unlink(encoded(f.staged).constData());
    };
    for (const StagedFile& f : files) {
        const QByteArray target = encoded(f.target);
        const QByteArray staged = encoded(f.staged);
        struct stat old {};
        const bool exists = ::lstat(target.constData(), &old) == 0;
        mode_t mode = executables.contains(QFileInfo(f.target).fileName()) ? 0755 : 0644;
        if (exists && S_ISREG(old.st_mode))
            mode = old.st_mode & 07777;
        QString why;
        Done d{f.target, {}};
        if (!QDir().mkpath(QFileInfo(f.target).path()))
            why = QString::fromLocal8Bit(std::strerror(errno));
        else if (::chmod(staged.constData(), mode) != 0)
            why = QString::fromLocal8Bit(std::strerror(errno));
        else if (exists) {
            // The old copy is kept as a second link in the staging folder ("~" never appears in a valid name).
            d.backup = f.staged + QStringLiteral(".~anterior");
            ::unlink(encoded(d.backup).constData());
            if (::link(target.constData(), encoded(d.backup).constData()) != 0)
                why = QString::fromLocal8Bit(std::strerror(errno));
        }
        if (why.isEmpty() && ::rename(staged.constData(), target.constData()) != 0) {
            why = QString::fromLocal8Bit(std::strerror(errno));
            if (!d.backup.isEmpty())
                ::unlink(encoded(d.backup).constData());
        } else if (why.isEmpty()) {
            done << d;
        }
        if (!why.isEmpty()) {
            rollback();
            if (failedTarget)
                *failedTarget = f.target;
            setError(error, QStringLiteral("O arquivo %1 não pôde ser substituído (%2). Os arquivos anteriores "
                                           "foram mantidos.")
                                .arg(f.target, why));
            return false;
        }
    }
    for (const Done& d : done)
        if (!d.backup.isEmpty())
            ::unlink(encoded(d.backup).constData());
    return true;
}

QString MakePrivateTempFolder(const QString& parent, const QString& prefix)
{
    QByteArray templ = encoded(QDir(parent).filePath(prefix + QStringLiteral("XXXXXX")));
    if (!::mkdtemp(templ.data()))
        return {};
    return QFile::decodeName(templ);
}

void RemoveFolder(const QString& path)
{
    if (!path.isEmpty())
        QDir(path).removeRecursively();
}

}  // namespace upd
