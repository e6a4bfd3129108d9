#pragma once
// What the main program and the updater share about update files: the rule for the names they may
// carry and the HTTPS fetch of the support server.
#include <QByteArray>
#include <QString>

#include <functional>

// A file name relative to the program folder: segments of [A-Za-z0-9._-] joined by "/", no empty,
// "." or ".." segment, not absolute.
bool ValidRelativeName(const QString& name);
// A GET over HTTPS with certificate checks (caFile: a bundle of trusted certificates, "" for the
// system's), connect and total time-outs in seconds. Only status 200 counts; the body goes to body or,
// when toFile is set, to that file (created 0600, never following a link).
// progress, when set, hears the bytes received and the expected total (0 while unknown) as the body
// arrives; returning false stops the transfer, and the fetch then fails with cancelled set.
// A failure's error says in Portuguese what went wrong (the server's name not found, the
// connection refused, no answer in time, a certificate that does not verify, ...); libcurl's own
// words go to detail and, with the address, to the run log of the downloads (log: its file).
struct TFetchResult {
    bool ok = false;
    bool cancelled = false;
    long status = 0;
    QString error;
    QString detail;
    QString log;
};
using TFetchProgress = std::function<bool(qint64 received, qint64 total)>;
// The folder of the downloads' run log ("Internet" and the day); empty = the private temporary folder.
void SetInternetLogFolder(const QString& folder);
TFetchResult HttpsGet(const QString& url, const QString& caFile, QByteArray* body, const QString& toFile = {},
                      long connectTimeout = 10, long totalTimeout = 120, qint64 maxBytes = 256ll << 20,
                      const TFetchProgress& progress = {});

// The download list that the update check leaves for the updater:
// <data folder>/<maker's first word>/<appName>/download.temp.
QString UpdateDownloadListPath(const QString& appName);
// The support host of the update files when the setting "Atualizacoes"\"Servidor" is empty.
inline const QString UpdateServerDefault = QStringLiteral("https://suporte.tervalis.com.br");
