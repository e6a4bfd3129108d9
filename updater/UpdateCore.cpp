/*
 * Takes a signed list of program files from verification to installation in the program folder.
 * VerifyManifest accepts the list, ArchiveMatches ties an archive to its entry, ExtractArchive
 * unpacks into a staging folder, and InstallSet renames the staged files into place under a
 * journal. If that is cut short, RecoverInstalls reads the journal and completes or undoes the
 * set. What a run and its recovery share is on disk: the journal, the undo mark, and whether each
 * staged file still exists. Staging must be on the program folder's file system, since rename and
 * link do not cross one.
 */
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
#include <sys/file.h>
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

// The pointer refers into entries, so it is good until that list changes or the manifest goes
// away; null means the name is not listed.
const ManifestEntry* Manifest::find(const QString& name) const
{
    for (const ManifestEntry& e : entries)
        if (e.name == name)
            return &e;
    return nullptr;
}

// Neither a slash nor a dot passes, so such a name cannot form a path.
bool ValidAppName(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return re.match(name).hasMatch();
}

bool ValidExecutableName(const QString& name) { return ValidRelativeName(name) && !name.contains(u'/'); }

// Replaces the extension of the last path part. "bin/app.exe" gives "bin/app.zip"; in "lib.d/tool"
// the dot belongs to the folder, and in ".conf" it starts the name, so both keep their text and
// gain ".zip".
QString ArchiveName(const QString& listedName)
{
    const qsizetype slash = listedName.lastIndexOf(u'/');
    const qsizetype dot = listedName.lastIndexOf(u'.');
    if (dot > slash + 1)
        return listedName.left(dot) + QStringLiteral(".zip");
    return listedName + QStringLiteral(".zip");
}

// The digits are checked first because fromHex skips characters it cannot read instead of failing.
// 64 digits give the 32 bytes SignatureValid expects; other input gives an empty key.
QByteArray PublicKeyFromHex(const QByteArray& hex)
{
    static const QRegularExpression re(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    if (!re.match(QString::fromLatin1(hex)).hasMatch())
        return {};
    return QByteArray::fromHex(hex);
}

bool SignatureValid(const QByteArray& text, const QByteArray& signature, const QByteArray& publicKey)
{
    // The OpenSSL calls below get bare pointers with fixed lengths of 32 and 64, so shorter arrays
    // would be read past their end.
    if (publicKey.size() != 32 || signature.size() != 64)
        return false;
    EVP_PKEY* key = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                                reinterpret_cast<const unsigned char*>(publicKey.constData()), 32);
    if (!key)
        return false;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // Ed25519 hashes internally, so no digest is named. The chain stops at the first failure, and
    // both free calls run on either outcome; freeing a null context does nothing.
    bool ok = ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, key) == 1 &&
              EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(signature.constData()), 64,
                               reinterpret_cast<const unsigned char*>(text.constData()), size_t(text.size())) == 1;
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    return ok;
}

// Expects a first non-blank line "serial;7;2030-01-31" and then lines of name, size and digest.
// One bad line rejects the whole list, so a caller never gets part of it; a header without entries
// is accepted.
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
        // Fields are cut from the right, so a semicolon inside a name stays in the name for
        // validName to judge: "a;b;120;digest" gives the name "a;b". The hashAt > 0 test matters
        // because a start of -1 would make lastIndexOf search from the end again.
        const qsizetype hashAt = line.lastIndexOf(u';');
        const qsizetype sizeAt = hashAt > 0 ? line.lastIndexOf(u';', hashAt - 1) : -1;
        if (sizeAt > 0) {
            e.name = line.left(sizeAt);
            e.size = line.mid(sizeAt + 1, hashAt - sizeAt - 1).toLongLong(&okSize);
            // Lower case is what hexRe accepts and what toHex produces in ArchiveMatches, so
            // digests listed in capitals still compare equal.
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

// The order of checks matters: the signature is verified over the raw bytes before anything is
// parsed, so the serial and expiry date are read from signed text. The first failed check sets the
// message and ends the call.
std::optional<Manifest> VerifyManifest(const QByteArray& text, const QByteArray& signature, const QByteArray& publicKey,
                                       qint64 lastSerial, const QDate& today, QString* error)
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
    // The expiry day itself still counts as valid.
    if (m->expires < today) {
        setError(error, QStringLiteral("A lista de atualizações do servidor venceu em %1. Nenhum arquivo foi "
                                       "instalado.")
                            .arg(m->expires.toString(QStringLiteral("dd/MM/yyyy"))));
        return std::nullopt;
    }
    // An equal serial passes, so the list already installed can be applied again.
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
    // Comparing the size first avoids hashing a file that cannot match.
    if (!f.open(QIODevice::ReadOnly) || f.size() != entry.size) {
        setError(error, fail);
        return false;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // addData reads the open file to its end and returns false on a read error, which is refused
    // like a wrong digest.
    if (!hash.addData(&f) || hash.result().toHex() != entry.sha256) {
        setError(error, fail);
        return false;
    }
    return true;
}

// Unpacks the expected files and returns their staged paths in the order of expected, so index k
// of both lists is the same file. A single refusal ends the call, and files already written stay
// in stagingDir for the caller to remove.
std::optional<QStringList> ExtractArchive(const QString& zipPath, const QByteArray& password,
                                          const QStringList& expected, const QString& stagingDir, qint64 maxEntrySize,
                                          QString* error)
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
    // Closes the archive on each return path, including the many refusals; zip_discard does so
    // without writing any change back.
    struct Closer {
        zip_t* z;
        ~Closer() { zip_discard(z); }
    } closer{z};
    if (!password.isEmpty())
        zip_set_default_password(z, password.constData());

    // An empty slot means "not seen yet", which serves both the duplicate test in the loop and the
    // missing-file test after it.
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
        // The ".." test looks at whole path parts, so "a..b" is allowed while "a/../b" is refused.
        if (name.startsWith(u'/') || name.contains(u'\\') || name.split(u'/').contains(QStringLiteral("..")))
            return refuse(QStringLiteral("a entrada \"%1\" aponta para fora da pasta do programa.").arg(name));
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(z, zip_uint64_t(i), 0, &opsys, &attributes) == 0 &&
            opsys == ZIP_OPSYS_UNIX) {
            // Unix archivers keep the file mode in the upper 16 bits. A symbolic link or device is
            // refused here; a mode without type bits passes as an ordinary file.
            const mode_t mode = mode_t(attributes >> 16);
            if ((mode & S_IFMT) != 0 && !S_ISREG(mode))
                return refuse(QStringLiteral("a entrada \"%1\" não é um arquivo comum.").arg(name));
        }
        // An entry may carry the full expected name or just its last part: for "bin/app" both
        // "bin/app" and "app" match.
        qsizetype which = -1;
        for (qsizetype k = 0; k < expected.size(); ++k)
            if (name == expected[k] || name == QFileInfo(expected[k]).fileName())
                which = k;
        if (which < 0)
            return refuse(QStringLiteral("a entrada \"%1\" não era esperada.").arg(name));
        if (!staged[which].isEmpty())
            return refuse(QStringLiteral("a entrada \"%1\" aparece mais de uma vez.").arg(name));
        // An early refusal by the declared size. That figure can be absent or untrue, so the read
        // loop counts the real bytes as well.
        if ((st.valid & ZIP_STAT_SIZE) && qint64(st.size) > maxEntrySize)
            return refuse(QStringLiteral("a entrada \"%1\" é grande demais.").arg(name));

        // The path is built from the expected name, not from the archive's, so an entry cannot
        // choose where it is written.
        const QString out = stagingDir + u'/' + expected[which];
        if (!QDir().mkpath(QFileInfo(out).path()))
            return refuse(QStringLiteral("não foi possível preparar a pasta temporária."));
        zip_file_t* zf = zip_fopen_index(z, zip_uint64_t(i), 0);
        if (!zf)
            return refuse(QStringLiteral("a entrada \"%1\" não pôde ser aberta (senha?).").arg(name));
        // O_EXCL refuses a path that already exists and O_NOFOLLOW a symbolic link in its place.
        // The file stays private to its owner until InstallSet sets the final mode.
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
            // The limit is tested before the write, so no more than maxEntrySize bytes reach the
            // file. A short write counts as a failure.
            if (total > maxEntrySize || ::write(fd, buf, size_t(got)) != got) {
                ok = false;
                break;
            }
        }
        // A negative count is a read error; zero is the normal end of the entry.
        if (got < 0)
            ok = false;
        // The content has to be on disk before InstallSet renames the file, or a power cut could
        // leave the new name with incomplete data.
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

namespace {
// The journal of an install and the mark of its undoing, inside the staging folder ("~" never appears in a
// valid name, so neither meets a staged file).
const QString kJournal = QStringLiteral("~diario");
const QString kUndo = QStringLiteral("~desfazer");
const QString kBackupSuffix = QStringLiteral(".~anterior");

// Holding the hook in a function-local static creates it on first use, whatever the order of
// static initialisation elsewhere.
std::function<void(int)>& stepHook()
{
    static std::function<void(int)> hook;
    return hook;
}
// Called with 0 once the journal is written, then after each rename or undone file with the
// running count, so a caller can act between any two steps.
void step(int renames)
{
    if (stepHook())
        stepHook()(renames);
}

QString strerrorText() { return QString::fromLocal8Bit(std::strerror(errno)); }

// A rename is durable only once its folder is written out.
void syncFolder(const QString& folder)
{
    const int fd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Writes a neighbouring ".novo" file, flushes it and renames it over path, so a reader finds the
// old content or the complete new one, not a part. On failure the temporary file is removed and
// path keeps what it had.
bool writeDurably(const QString& path, const QByteArray& data)
{
    const QString temp = path + QStringLiteral(".novo");
    const int fd = ::open(encoded(temp).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = ::write(fd, data.constData(), size_t(data.size())) == data.size();
    ok = ::fsync(fd) == 0 && ok;
    ::close(fd);
    ok = ok && ::rename(encoded(temp).constData(), encoded(path).constData()) == 0;
    if (!ok)
        ::unlink(encoded(temp).constData());
    syncFolder(QFileInfo(path).path());
    return ok;
}

bool exists(const QString& path)
{
    // lstat does not follow links, so a link whose target is missing still counts as existing.
    struct stat st {};
    return ::lstat(encoded(path).constData(), &st) == 0;
}

// One file of a journal: whether its target existed (then its old copy is staged + kBackupSuffix).
struct JournalEntry {
    // Whether this path still exists records the progress: present means the file has not gone in,
    // gone means its rename was done. completeInstall and undo both decide by it.
    QString staged;
    QString target;
    bool hadOld = false;
    QString backup() const { return staged + kBackupSuffix; }
};

// Percent-encoding keeps a tab or line break in a path from splitting a record. A replaced target
// "/p/a" staged as "/p/s/a" becomes "1", tab, "%2Fp%2Fs%2Fa", tab, "%2Fp%2Fa".
QByteArray journalText(const QList<JournalEntry>& entries)
{
    QByteArray text;
    for (const JournalEntry& e : entries)
        text += (e.hadOld ? "1\t" : "0\t") + e.staged.toUtf8().toPercentEncoding() + '\t' +
                e.target.toUtf8().toPercentEncoding() + '\n';
    return text;
}

// The journal of stagingDir; only paths inside the staging folder and the program folder are taken.
std::optional<QList<JournalEntry>> readJournal(const QString& stagingDir, const QString& programFolder)
{
    QFile f(stagingDir + u'/' + kJournal);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The folder must end with a slash, or "/opt/app2/x" would count as inside "/opt/app". The
    // ".." test covers paths such as "/opt/app/../x", which pass the prefix test.
    auto inside = [](const QString& path, const QString& folder) {
        return path.startsWith(folder) && path.size() > folder.size() &&
               !path.split(u'/').contains(QStringLiteral(".."));
    };
    QList<JournalEntry> entries;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        const QList<QByteArray> f3 = line.split('\t');
        if (f3.size() != 3 || (f3[0] != "0" && f3[0] != "1"))
            return std::nullopt;
        JournalEntry e{QString::fromUtf8(QByteArray::fromPercentEncoding(f3[1])),
                       QString::fromUtf8(QByteArray::fromPercentEncoding(f3[2])), f3[0] == "1"};
        if (!inside(e.staged, stagingDir + u'/') || !inside(e.target, programFolder))
            return std::nullopt;
        entries << e;
    }
    return entries;
}

// Puts back every file of the set that went in (its staged copy is gone): the old copy returns, a file
// that was new is removed. Safe to repeat after a cut.
void undo(const QList<JournalEntry>& entries, int& renames)
{
    // Goes backwards, so files leave in the reverse of the order they went in.
    for (qsizetype i = entries.size() - 1; i >= 0; --i) {
        const JournalEntry& e = entries[i];
        if (exists(e.staged))
            continue;
        // On a repeated run, removing a new file that is already gone does no harm, and a missing
        // backup means the old copy was already put back.
        if (!e.hadOld)
            ::unlink(encoded(e.target).constData());
        else if (!exists(e.backup()) || ::rename(encoded(e.backup()).constData(), encoded(e.target).constData()) != 0)
            continue;
        syncFolder(QFileInfo(e.target).path());
        step(++renames);
    }
}

// Marks the set as being undone (so a cut during the undoing goes on undoing), then undoes it.
void rollBack(const QString& stagingDir, const QList<JournalEntry>& entries, int& renames)
{
    writeDurably(stagingDir + u'/' + kUndo, "1\n");
    undo(entries, renames);
}

// Renames the staged files still waiting into place, in order; on a failure the set is undone and the
// error says which file could not go in.
bool completeInstall(const QString& stagingDir, const QList<JournalEntry>& entries, int& renames, QString* why,
                     QString* failedTarget)
{
    for (const JournalEntry& e : entries) {
        // Skipping files already in place lets recovery continue a set from where it was cut.
        if (!exists(e.staged))
            continue;
        if (::rename(encoded(e.staged).constData(), encoded(e.target).constData()) != 0) {
            // The text is taken before rollBack, whose own system calls would overwrite errno.
            if (why)
                *why = strerrorText();
            if (failedTarget)
                *failedTarget = e.target;
            rollBack(stagingDir, entries, renames);
            return false;
        }
        syncFolder(QFileInfo(e.target).path());
        step(++renames);
    }
    return true;
}

void clearStaging(const QString& stagingDir, const QList<JournalEntry>& entries)
{
    // Staged files go before the undo mark. Were the mark removed first, an interruption would
    // leave RecoverInstalls a journal that looks like an install to complete, and it would rename
    // the remaining files into place.
    for (const JournalEntry& e : entries) {
        ::unlink(encoded(e.staged).constData());
        ::unlink(encoded(e.backup()).constData());
    }
    ::unlink(encoded(stagingDir + u'/' + kUndo).constData());
    ::unlink(encoded(stagingDir + u'/' + kJournal).constData());
    syncFolder(stagingDir);
}
}  // namespace

void SetInstallStepHook(std::function<void(int renames)> hook) { stepHook() = std::move(hook); }

// Installs the set as a whole: prepare modes and backups, write the journal, then rename each file
// in. A failure in preparation changes no target's content; a failed rename rolls back the ones
// before it. Either way the staged files are removed, so a retry has to stage them again.
bool InstallSet(const QString& stagingDir, const QList<StagedFile>& files, const QStringList& executables,
                QString* error, QString* failedTarget)
{
    QList<JournalEntry> entries;
    QString why, failed;
    // Before the journal nothing of the program folder changes: permissions and the old copies (a second
    // link beside each staged copy) are prepared first.
    for (const StagedFile& f : files) {
        JournalEntry e{f.staged, f.target, false};
        struct stat old {};
        e.hadOld = ::lstat(encoded(f.target).constData(), &old) == 0;
        mode_t mode = executables.contains(QFileInfo(f.target).fileName()) ? 0755 : 0644;
        // A regular file being replaced passes its own permission bits on, overriding the 0755 or
        // 0644 chosen by name.
        if (e.hadOld && S_ISREG(old.st_mode))
            mode = old.st_mode & 07777;
        ::unlink(encoded(e.backup()).constData());
        // A hard link keeps the old content reachable after the rename replaces the target's name,
        // without copying data. link fails if the backup name is taken, hence the unlink before
        // it.
        if (!QDir().mkpath(QFileInfo(f.target).path()) || ::chmod(encoded(f.staged).constData(), mode) != 0 ||
            (e.hadOld && ::link(encoded(f.target).constData(), encoded(e.backup()).constData()) != 0)) {
            why = strerrorText();
            failed = f.target;
            break;
        }
        entries << e;
    }
    bool ok = why.isEmpty();
    int renames = 0;
    if (ok) {
        // The staged names and backup links are made durable before the journal that refers to
        // them.
        for (const JournalEntry& e : entries)
            syncFolder(QFileInfo(e.staged).path());
        ok = writeDurably(stagingDir + u'/' + kJournal, journalText(entries));
        if (!ok) {
            why = strerrorText();
            failed = stagingDir;
        }
    }
    if (ok) {
        step(renames);
        ok = completeInstall(stagingDir, entries, renames, &why, &failed);
    }
    clearStaging(stagingDir, entries);
    // Preparation may stop before some files get an entry, so clearStaging does not know them;
    // this loop goes by the caller's list.
    for (const StagedFile& f : files)
        ::unlink(encoded(f.staged).constData());
    if (!ok) {
        if (failedTarget)
            *failedTarget = failed;
        setError(error, QStringLiteral("O arquivo %1 não pôde ser substituído (%2). Os arquivos anteriores "
                                       "foram mantidos.")
                            .arg(failed, why));
    }
    return ok;
}

// Locks the folder through a descriptor of its own. With wait false, a lock held elsewhere gives
// up at once and leaves m_fd at -1. O_CLOEXEC keeps a program started meanwhile from inheriting
// the descriptor and prolonging the lock.
FolderLock::FolderLock(const QString& folder, bool wait)
{
    m_fd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd >= 0 && ::flock(m_fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB) != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

// Closing the descriptor releases the flock.
FolderLock::~FolderLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// Deals with each staging folder this user can access and returns how many there were, including
// those that held downloads alone. It takes no lock itself, so the caller must hold the folder's
// lock.
int RecoverInstalls(const QString& programFolder)
{
    // The closing slash is needed both to join names below and for the prefix test in readJournal.
    QString folder = programFolder;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    int found = 0;
    const QStringList names = QDir(folder).entryList({QString::fromLatin1(StagingPrefix) + u'*'},
                                                     QDir::Dirs | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& name : names) {
        const QString staging = folder + name;
        if (::access(encoded(staging).constData(), R_OK | W_OK | X_OK) != 0)
            continue;  // another user's: only its owner can finish it
        ++found;
        const std::optional<QList<JournalEntry>> entries = readJournal(staging, folder);
        if (entries) {
            int renames = 0;
            // The mark decides the direction. If three files were going in and the cut came after
            // two, completeInstall renames just the third; with the mark present, undo takes back
            // those two.
            if (exists(staging + u'/' + kUndo))
                undo(*entries, renames);
            else
                completeInstall(staging, *entries, renames, nullptr, nullptr);
            // Done before RemoveFolder because the order of deletion matters here, and a recursive
            // removal gives no such order.
            clearStaging(staging, *entries);
        }
        // Without a journal nothing had been renamed yet: the folder only holds downloads.
        RemoveFolder(staging);
        syncFolder(folder);
    }
    return found;
}

// Returns 0 without touching anything if the folder is not writable or another process holds its
// lock, so it does not wait.
int RecoverInterruptedInstalls(const QString& programFolder)
{
    if (::access(encoded(programFolder).constData(), W_OK) != 0)
        return 0;
    const FolderLock lock(programFolder, false);
    return lock.held() ? RecoverInstalls(programFolder) : 0;
}

// A missing file is a valid state and gives true with serial 0. An unreadable file, or one without
// a positive number, gives false, so the caller can tell the two apart.
bool ReadInstalledSerial(const QString& programFolder, qint64* serial)
{
    *serial = 0;
    QFile f(QDir(programFolder).filePath(QLatin1String(InstalledSerialFile)));
    if (!f.exists())
        return true;
    bool ok = false;
    if (f.open(QIODevice::ReadOnly))
        *serial = f.read(64).trimmed().toLongLong(&ok);
    return ok && *serial > 0;
}

// Returns the serial file as one more staged file. Passed to InstallSet with the others, it is
// installed or rolled back together with them.
std::optional<StagedFile> StageInstalledSerial(const QString& stagingDir, const QString& programFolder, qint64 serial)
{
    const StagedFile f{stagingDir + QStringLiteral("/~serie"),
                       QDir(programFolder).filePath(QLatin1String(InstalledSerialFile))};
    if (!writeDurably(f.staged, QByteArray::number(serial) + '\n'))
        return std::nullopt;
    return f;
}

QString MakePrivateTempFolder(const QString& parent, const QString& prefix)
{
    // mkdtemp overwrites the six X characters in place, so it needs this writable buffer, and
    // creates the folder with access for its owner alone. An empty result means failure.
    QByteArray templ = encoded(QDir(parent).filePath(prefix + QStringLiteral("XXXXXX")));
    if (!::mkdtemp(templ.data()))
        return {};
    return QFile::decodeName(templ);
}

void RemoveFolder(const QString& path)
{
    // An empty path must stop here, because QDir takes it as the current directory and would
    // delete that. MakePrivateTempFolder returns such a path on failure.
    if (!path.isEmpty())
        QDir(path).removeRecursively();
}

}  // namespace upd
