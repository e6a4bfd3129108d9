#pragma once
// The updater's run: reads the download list that the main program left, fetches the signed manifest and
// the listed archives, checks and installs them as one set and starts the main program again.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace upd {

// Settings of the updater (section "Atualizacoes" of the per-user store), with their defaults.
struct UpdateSettings {
    QString server;         // "Servidor": the support host, "https://..."
    QString folder;         // "Pasta": the update folder on that host
    QString caFile;         // "Certificados": trusted certificates, "" for the system's
    QByteArray password;    // "Senha dos arquivos": the archives' zip password (compatibility, not secret)
    qint64 lastSerial = 0;  // "Ultimo numero de serie": the newest manifest installed
    static UpdateSettings Read();
};
void StoreLastSerial(qint64 serial);

// The address of a file of the application's update folder.
QString UpdateFileUrl(const UpdateSettings& s, const QString& appName, const QString& file);
// The download list shared with the main program: <data folder>/<maker word>/<appName>/download.temp.
QString DownloadListPath(const QString& appName);

using TMessageFunc = std::function<void(const QString& text)>;
// Hears the download of each archive: the listed file, the address it comes from, the local file it goes
// to, the bytes received and the expected total (0 while unknown). Returning false cancels the update.
using TDownloadProgress =
    std::function<bool(const QString& file, const QString& from, const QString& to, qint64 received, qint64 total)>;

// args: AppName, AppExecutavel. programFolder holds both programs (ends with "/"); updaterPath is the
// updater's own file. Returns the exit code; every refusal reaches message in Portuguese.
int RunUpdate(const QStringList& args, const QByteArray& publicKey, const QString& programFolder,
              const TMessageFunc& message, const TDownloadProgress& progress = {});

}  // namespace upd
