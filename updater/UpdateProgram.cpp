/*
 * Drives one update run from the download list to the restart of the main program. Settings and
 * the signed manifest come first, then each listed archive is downloaded, checked against its
 * manifest entry and unpacked into a staging folder, and only when every file is staged does one
 * install put the whole set in place. Until that install nothing in the program folder is
 * replaced, except by the recovery of an earlier set. The folder lock is taken before the recovery
 * and held until the run returns, and a refusal after the arguments are accepted still tries to
 * start the main program.
 */
#include "UpdateProgram.h"

#include "TWRegistry.h"
#include "UpdateCore.h"
#include "WFiles.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QProcess>

#include <algorithm>

#include <unistd.h>

namespace upd {

namespace {
const QString kSection = QStringLiteral("Atualizacoes");
// Limit for one unpacked entry, in bytes: 512 shifted left by 20 bits is 536,870,912. It applies
// to each entry, not to the whole set.
constexpr qint64 kMaxEntry = 512ll << 20;
}  // namespace

UpdateSettings UpdateSettings::Read()
{
    const TWRegistry reg(HorvaneRegistryRoot);
    UpdateSettings s;
    s.server = reg.ReadValue(kSection, QStringLiteral("Servidor"), UpdateServerDefault, true);
    s.folder = reg.ReadValue(kSection, QStringLiteral("Pasta"), QStringLiteral("relayqk594vn"), true);
    s.caFile = reg.ReadValue(kSection, QStringLiteral("Certificados"));
    s.password =
        reg.ReadValue(kSection, QStringLiteral("Senha dos arquivos"), QStringLiteral("Kfpe71ru38w6458cy3&5"), true)
            .toUtf8();
    // Text that is not a number turns into 0 here, so the serial kept in the program folder then
    // decides alone.
    s.lastSerial = reg.ReadValue(kSection, QStringLiteral("Ultimo numero de serie"), QStringLiteral("0")).toLongLong();
    return s;
}

void StoreLastSerial(qint64 serial)
{
    TWRegistry(HorvaneRegistryRoot).WriteValue(kSection, QStringLiteral("Ultimo numero de serie"), serial);
}

QString UpdateFileUrl(const UpdateSettings& s, const QString& appName, const QString& file)
{
    QString server = s.server;
    // Every trailing slash goes, since the path added below begins with its own; a setting that
    // ends in "//" gives the same address as one without.
    while (server.endsWith(u'/'))
        server.chop(1);
    return server + QStringLiteral("/suporte/") + s.folder + u'/' + appName + u'/' + file;
}

QString DownloadListPath(const QString& appName) { return UpdateDownloadListPath(appName); }

namespace {
QStringList readListedNames(const QString& path)
{
    QStringList names;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return names;
    // Trimming also drops the "\r" of lines written with CR LF. A list that cannot be opened gives
    // no names, which the caller treats as nothing to install.
    for (const QByteArray& raw : f.readAll().split('\n')) {
        QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty())
            continue;
        // Only the text before the first ";" counts, so "bin\app.exe;x" gives "bin/app.exe".
        // Slashes are unified before the duplicate test, so both spellings of one path are kept
        // once, at the place of the first.
        const QString name = line.section(u';', 0, 0).replace(u'\\', u'/');
        if (!names.contains(name))
            names << name;
    }
    return names;
}

void restart(const QString& programFolder, const QString& exe, const TMessageFunc& message)
{
    const QString path = programFolder + exe;
    if (!QFileInfo(path).isFile())
        return;
    // Detached, so the program keeps running after the updater exits; the program folder becomes
    // its working directory.
    if (!QProcess::startDetached(path, {}, programFolder))
        message(QStringLiteral("Não foi possível iniciar o programa %1.").arg(path));
}
}  // namespace

int RunUpdate(const QStringList& args, const QByteArray& publicKey, const QString& programFolder,
              const TMessageFunc& message, const TDownloadProgress& progress)
{
    if (args.isEmpty() || args[0].isEmpty())
        return 0;
    const QString appName = args[0];
    // value() gives an empty string when the second argument is absent, where args[1] would be out
    // of range.
    const QString exe = args.value(1);
    if (!ValidAppName(appName) || !ValidExecutableName(exe)) {
        message(QStringLiteral("Parâmetros inválidos para o atualizador."));
        // No restart here: exe has not passed its check, so it must not be launched.
        return 2;
    }
    // A set cut off by an earlier run is finished first, so the folder holds one whole release.
    const bool writable = ::access(QFile::encodeName(programFolder).constData(), W_OK) == 0;
    // Does not wait for another install. It is declared before the cleanup object below and so
    // destroyed after it: the staging folder is removed while the lock is still held.
    const FolderLock lock(programFolder, false);
    if (writable && lock.held())
        RecoverInstalls(programFolder);
    const QString listPath = DownloadListPath(appName);
    const QStringList names = readListedNames(listPath);
    // Comes before the refusals for a read-only or busy folder, so a start with nothing to install
    // just launches the program.
    if (names.isEmpty()) {
        restart(programFolder, exe, message);
        return 0;
    }
    auto fail = [&](const QString& text) {
        message(text);
        restart(programFolder, exe, message);
        return 1;
    };
    if (!writable)
        return fail(QStringLiteral("A pasta do programa (%1) não pode ser alterada por este usuário. Peça ao "
                                   "administrador do computador que instale a atualização.")
                        .arg(programFolder));
    if (!lock.held())
        return fail(QStringLiteral("Outra atualização está sendo instalada na pasta do programa. Nenhum arquivo foi "
                                   "instalado."));
    for (const QString& n : names)
        if (!ValidRelativeName(n))
            return fail(QStringLiteral("A lista de arquivos a atualizar contém um nome inválido: \"%1\".").arg(n));

    const UpdateSettings s = UpdateSettings::Read();
    QByteArray manifestText, signature;
    const TFetchResult m1 = HttpsGet(UpdateFileUrl(s, appName, QStringLiteral("manifest.txt")), s.caFile, &manifestText,
                                     {}, 10, 30, 1 << 20);
    // The signature is requested only once the manifest has arrived; otherwise m2 copies m1, so
    // m2.error holds the right reason in both cases.
    const TFetchResult m2 = m1.ok ? HttpsGet(UpdateFileUrl(s, appName, QStringLiteral("manifest.txt.sig")), s.caFile,
                                             &signature, {}, 10, 30, 4096)
                                  : m1;
    if (!m1.ok || !m2.ok)
        return fail(QStringLiteral("Não foi possível obter a lista de atualizações do servidor (%1).").arg(m2.error));
    // The files are shared by every user of the folder, so is the serial of the release they are; the
    // user's own record only adds what this user saw installed.
    qint64 installed = 0;
    if (!ReadInstalledSerial(programFolder, &installed))
        return fail(QStringLiteral("O número de série da versão instalada (%1) não pôde ser lido. Nenhum arquivo foi "
                                   "instalado.")
                        .arg(programFolder + QLatin1String(InstalledSerialFile)));
    QString error;
    // The higher serial is the floor: with 41 in the user's record and 43 in the folder, a
    // manifest numbered 42 is refused.
    const std::optional<Manifest> manifest = VerifyManifest(
        manifestText, signature, publicKey, std::max(s.lastSerial, installed), QDate::currentDate(), &error);
    if (!manifest)
        return fail(error);

    const QString downloads = MakePrivateTempFolder(GetTempFolder(), QStringLiteral("atualizacao-"));
    // Staged inside the program folder because InstallSet works by rename, which needs the same
    // file system; the downloads can live elsewhere.
    const QString staging = MakePrivateTempFolder(programFolder, QLatin1String(StagingPrefix));
    struct Cleanup {
        QString a, b;
        ~Cleanup()
        {
            RemoveFolder(a);
            RemoveFolder(b);
        }
    } cleanup{downloads, staging};
    if (downloads.isEmpty() || staging.isEmpty())
        return fail(QStringLiteral("Não foi possível criar as pastas temporárias da atualização."));

    QList<StagedFile> set;
    for (const QString& name : names) {
        const QString archive = ArchiveName(name);
        const ManifestEntry* entry = manifest->find(archive);
        if (!entry)
            return fail(QStringLiteral("O arquivo %1 não consta da lista assinada do servidor. Nenhum arquivo foi "
                                       "instalado.")
                            .arg(name));
        // Numbered by position (0.zip, 1.zip), so a listed name with a subfolder needs none here,
        // and "a.exe" and "a.dll", which both map to a.zip, do not collide.
        const QString local = downloads + u'/' + QString::number(set.size()) + QStringLiteral(".zip");
        const QString url = UpdateFileUrl(s, appName, archive);
        TFetchProgress heard;
        if (progress)
            heard = [&](qint64 received, qint64 total) {
                return progress(name, url, programFolder + name, received, total);
            };
        const TFetchResult r = HttpsGet(url, s.caFile, nullptr, local, 10, 600, entry->size + 1, heard);
        if (r.cancelled)
            return fail(QStringLiteral("A atualização foi cancelada. Nenhum arquivo foi instalado."));
        if (!r.ok)
            return fail(QStringLiteral("Não foi possível baixar o arquivo %1 (%2). Nenhum arquivo foi instalado.")
                            .arg(archive, r.error));
        // Must precede the extraction, so that only bytes matching the signed size and hash are
        // ever unpacked.
        if (!ArchiveMatches(local, *entry, &error))
            return fail(error + QStringLiteral(" Nenhum arquivo foi instalado."));
        const std::optional<QStringList> staged = ExtractArchive(local, s.password, {name}, staging, kMaxEntry, &error);
        if (!staged)
            return fail(error + QStringLiteral(" Nenhum arquivo foi instalado."));
        set << StagedFile{staged->first(), programFolder + name};
    }
    // The serial travels as one more file of the set, so it is replaced or rolled back together
    // with the release it describes.
    const std::optional<StagedFile> serialFile = StageInstalledSerial(staging, programFolder, manifest->serial);
    if (!serialFile)
        return fail(
            QStringLiteral("Não foi possível preparar os arquivos da atualização. Nenhum arquivo foi instalado."));
    set << *serialFile;
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // The two names are those that get execute permission when the file is new in the folder.
    if (!InstallSet(staging, set, {exe, self}, &error))
        return fail(error);
    // Reached only after the whole set is in place. The list is deleted last: after a failure it
    // remains, and the next run tries the same names again.
    StoreLastSerial(manifest->serial);
    QFile::remove(listPath);
    restart(programFolder, exe, message);
    return 0;
}

}  // namespace upd
