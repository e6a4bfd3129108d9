/*
 * Fetches pages and files over HTTP and publishes files over FTP, both through libcurl. An HTTP
 * call builds its own handle with handle(), adds a receiver for the body, performs the transfer
 * and lets the handle go on return. FTP instead keeps one handle from Connect to Disconnect, and
 * Upload works on it. The CA file and time-out set for HTTP are shared by its calls and read when
 * a handle is built; TWFtp uses its own fields. HTTP functions report failure as false, FTP steps
 * raise WError.
 */
#include "WInternet.h"

#include "WErrors.h"
#include "WFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QUrl>

#include <curl/curl.h>

#include <memory>

namespace {

QString g_caFile;
long g_timeout = 60;

struct CurlDeleter {
    // Runs on every way out of a function that owns a Curl, including a thrown WError.
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
using Curl = std::unique_ptr<CURL, CurlDeleter>;

// libcurl hands over a block without a terminating zero, so the length is passed along. Returning
// fewer bytes than received would abort the transfer.
size_t appendBytes(char* data, size_t size, size_t n, void* out)
{
    static_cast<QByteArray*>(out)->append(data, qsizetype(size * n));
    return size * n;
}

size_t writeFile(char* data, size_t size, size_t n, void* out)
{
    auto* f = static_cast<QSaveFile*>(out);
    // A short write, such as on a full disk, returns 0; libcurl then ends with an error and
    // HttpDownloadFile discards the file.
    return f->write(data, qint64(size * n)) == qint64(size * n) ? size * n : 0;
}

// Gives an empty pointer when libcurl cannot start, which callers must test before setting
// options.
Curl handle(const QString& url, const char* agent)
{
    // Runs once, on the first call; the result is remembered, so a failed start is not tried
    // again.
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!ready)
        return {};
    Curl c(curl_easy_init());
    if (!c)
        return c;
    const QByteArray u = url.toUtf8();
    curl_easy_setopt(c.get(), CURLOPT_URL, u.constData());  // copied by libcurl
    curl_easy_setopt(c.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c.get(), CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c.get(), CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(c.get(), CURLOPT_USERAGENT, agent);
    curl_easy_setopt(c.get(), CURLOPT_CONNECTTIMEOUT, 15L);
    curl_easy_setopt(c.get(), CURLOPT_TIMEOUT, g_timeout);
    // Keeps libcurl from using signals for its time-outs, which would disturb a program with
    // several threads.
    curl_easy_setopt(c.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c.get(), CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 demands that the certificate carries the host name of the URL.
    curl_easy_setopt(c.get(), CURLOPT_SSL_VERIFYHOST, 2L);
    // The encoded name is a temporary that ends with the statement; libcurl has copied the text by
    // then.
    if (!g_caFile.isEmpty())
        curl_easy_setopt(c.get(), CURLOPT_CAINFO, QFile::encodeName(g_caFile).constData());
    return c;
}

// Call after the transfer and while the handle lives; the code stays 0 when no answer arrived.
long status(CURL* c)
{
    long code = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
    return code;
}

}  // namespace

void SetInternetCaFile(const QString& file) { g_caFile = file; }
QString InternetCaFile() { return g_caFile; }
// libcurl takes 0 as "no limit", so zero and negative values fall back to 60 seconds.
void SetInternetTimeout(int seconds) { g_timeout = seconds > 0 ? seconds : 60; }

bool HttpGetText(const QString& url, QString& text)
{
    // Cleared first, so a failed call leaves an empty text and not an earlier page.
    text.clear();
    Curl c = handle(url, "MyApp");
    if (!c)
        return false;
    QByteArray body;
    curl_slist* headers = curl_slist_append(nullptr, "Cache-Control: no-cache");
    curl_easy_setopt(c.get(), CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(c.get(), CURLOPT_WRITEFUNCTION, appendBytes);
    curl_easy_setopt(c.get(), CURLOPT_WRITEDATA, &body);
    const CURLcode rc = curl_easy_perform(c.get());
    // libcurl does not copy the header list, so it may be freed only after the transfer.
    curl_slist_free_all(headers);
    if (rc != CURLE_OK)
        return false;
    QStringDecoder utf8(QStringDecoder::Utf8);
    text = utf8(body);
    // The decoder knows of an error only once the body has been decoded. One invalid sequence
    // makes the whole body be read again as Latin-1, which accepts any byte.
    if (utf8.hasError())
        text = QString::fromLatin1(body);
    return true;
}

bool HttpDownloadFile(const QString& url, const QString& fileName)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    Curl c = handle(url, "MyApp");
    if (!c)
        return false;
    // QSaveFile writes to a temporary file and puts it in place of the target in commit(), so an
    // interrupted download does not touch an existing file.
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    curl_slist* headers = curl_slist_append(nullptr, "Cache-Control: no-cache");
    curl_easy_setopt(c.get(), CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(c.get(), CURLOPT_WRITEFUNCTION, writeFile);
    curl_easy_setopt(c.get(), CURLOPT_WRITEDATA, &f);
    const CURLcode rc = curl_easy_perform(c.get());
    curl_slist_free_all(headers);
    const long code = status(c.get());
    // A 404 page is a completed transfer for libcurl (CURLE_OK), so the status must be tested too,
    // or the error page would be saved as the file.
    if (rc != CURLE_OK || code < 200 || code > 299) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

bool UrlIsAvailable(const QString& url)
{
    // The temporary bytes of the name live until handle() has returned, and libcurl copies the
    // agent text.
    Curl c = handle(url, GetInternalName().isEmpty() ? "Tavrino4" : GetInternalName().toUtf8().constData());
    if (!c)
        return false;
    // The page is collected and dropped: without a receiver libcurl would write it to standard
    // output.
    QByteArray body;
    curl_easy_setopt(c.get(), CURLOPT_WRITEFUNCTION, appendBytes);
    curl_easy_setopt(c.get(), CURLOPT_WRITEDATA, &body);
    if (curl_easy_perform(c.get()) != CURLE_OK)
        return false;
    // Redirects have been followed by now, so this is the status of the last address.
    const long code = status(c.get());
    return code == 200 || code == 401;
}

bool ShowHtmlForm(const QString& caption, const QString& url)
{
    Q_UNUSED(caption);
    return OpenUrl(QUrl(url));
}

// ---- FTP over explicit TLS ----

struct TWFtp::Impl {
    // Filled only after Connect has succeeded; empty otherwise.
    Curl curl;
    QByteArray user, password;
    // libcurl writes its message here during a transfer, so the buffer must outlive the handle.
    // Inside Impl its address stays fixed.
    char error[CURL_ERROR_SIZE] = {0};
};

namespace {

// 0 at the end of the file finishes the upload. A read error aborts it, so that a file cut short
// does not count as sent.
size_t readFile(char* buffer, size_t size, size_t n, void* in)
{
    const qint64 got = static_cast<QFile*>(in)->read(buffer, qint64(size * n));
    return got < 0 ? CURL_READFUNC_ABORT : size_t(got);
}

// Swallows the folder listing of Connect, which would otherwise go to standard output.
size_t discard(char*, size_t size, size_t n, void*) { return size * n; }

// Encodes segment by segment so that the slashes remain: "/a b//c/" becomes "a%20b/c/". An empty
// folder gives "", the folder the login starts in.
QString folderPath(const QString& folder)
{
    QString path;
    for (const QString& segment : folder.split(u'/', Qt::SkipEmptyParts))
        path += QString::fromLatin1(QUrl::toPercentEncoding(segment)) + u'/';
    return path;
}

// The Portuguese message of a failed step; the server's or libcurl's own words follow.
QString ftpMessage(CURLcode rc, const char* detail, const QString& what)
{
    // Both callers empty the buffer before a transfer, so text in it belongs to this failure;
    // without any, libcurl's general wording for the code is used.
    const QString why = detail && detail[0] ? QString::fromUtf8(detail) : QString::fromUtf8(curl_easy_strerror(rc));
    switch (rc) {
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("O servidor FTP não aceita conexão protegida (TLS); nada foi enviado.");
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CONNECT_ERROR:
        return QStringLiteral("A conexão protegida com o servidor FTP não pôde ser verificada (%1).").arg(why);
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("O servidor FTP recusou o login ou a senha.");
    case CURLE_REMOTE_ACCESS_DENIED:
        return QStringLiteral("O servidor FTP recusou o acesso a %1 (%2).").arg(what, why);
    case CURLE_UPLOAD_FAILED:
        return QStringLiteral("O servidor FTP recusou o arquivo %1 (%2).").arg(what, why);
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("O servidor FTP não respondeu a tempo (%1).").arg(what);
    default:
        return QStringLiteral("Erro de FTP em %1: %2").arg(what, why);
    }
}

}  // namespace

TWFtp::TWFtp() : d(new Impl) {}

// Defined here because deleting Impl needs its full definition, which the header lacks.
TWFtp::~TWFtp() { Disconnect(); }

// Starts with Disconnect, so a second call replaces the session. Options set here stay on the
// handle for later uploads, but Upload reads Host, Port and Folder again, so they should not
// change in between.
void TWFtp::Connect()
{
    Disconnect();
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    Curl c(ready ? curl_easy_init() : nullptr);
    if (!c)
        throw WError(QStringLiteral("Não foi possível iniciar a conexão FTP."));
    d->user = UserName.toUtf8();
    d->password = Password.toUtf8();
    d->error[0] = 0;
    CURL* h = c.get();
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "ftp");
    // Makes TLS a condition: a server that refuses it ends the attempt with CURLE_USE_SSL_FAILED,
    // which ftpMessage words separately.
    curl_easy_setopt(h, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(h, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
    // Sets the lowest version accepted; newer ones may still be agreed.
    curl_easy_setopt(h, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, AllowSelfSigned ? 0L : 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, AllowSelfSigned ? 0L : 2L);
    if (!CaFile.isEmpty())
        curl_easy_setopt(h, CURLOPT_CAINFO, QFile::encodeName(CaFile).constData());
    curl_easy_setopt(h, CURLOPT_USERNAME, d->user.constData());
    curl_easy_setopt(h, CURLOPT_PASSWORD, d->password.constData());
    curl_easy_setopt(h, CURLOPT_FTP_USE_EPSV, 1L);  // passive
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, long(ConnectTimeoutSeconds));
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, 30L);
    // Together with the next option: below 1 byte per second for 30 seconds counts as stalled.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 30L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, long(TimeoutSeconds));
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, d->error);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, discard);
    // Log in, change to the folder and list its names: the login, the folder and a protected data
    // connection are all checked before anything is sent.
    const QString url = QStringLiteral("ftp://%1:%2/").arg(Host).arg(Port) + folderPath(Folder);
    curl_easy_setopt(h, CURLOPT_URL, url.toUtf8().constData());
    curl_easy_setopt(h, CURLOPT_DIRLISTONLY, 1L);
    const CURLcode rc = curl_easy_perform(h);
    curl_easy_setopt(h, CURLOPT_DIRLISTONLY, 0L);
    // The handle still belongs to the local c, so the throw closes it and Connected() stays false.
    if (rc != CURLE_OK) {
        const QString message = ftpMessage(rc, d->error, QStringLiteral("pasta \"%1\"").arg(Folder));
        Disconnect();
        throw WError(message);
    }
    d->curl = std::move(c);
    m_connected = true;
}

// May be called at any time, also twice or without a connection; Connect and the destructor rely
// on this.
void TWFtp::Disconnect()
{
    d->curl.reset();  // QUIT and close
    d->password.fill('\0');
    d->password.clear();
    m_connected = false;
}

void TWFtp::Upload(const QString& localFile, const QString& remoteName)
{
    if (!m_connected)
        throw WError(QStringLiteral("A conexão FTP não está aberta."));
    QFile f(localFile);
    if (!f.open(QIODevice::ReadOnly))
        throw WError(QStringLiteral("O arquivo %1 não pôde ser lido.").arg(localFile));
    CURL* h = d->curl.get();
    d->error[0] = 0;
    // The name is encoded because a character such as "#" would otherwise end the path of the URL:
    // "lote #1.txt" becomes "lote%20%231.txt".
    const QString url = QStringLiteral("ftp://%1:%2/").arg(Host).arg(Port) + folderPath(Folder) +
                        QString::fromLatin1(QUrl::toPercentEncoding(remoteName));
    curl_easy_setopt(h, CURLOPT_URL, url.toUtf8().constData());
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_APPEND, 0L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, readFile);
    curl_easy_setopt(h, CURLOPT_READDATA, &f);
    // Announcing the size lets libcurl report an upload that sent a different number of bytes.
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, curl_off_t(f.size()));
    const CURLcode rc = curl_easy_perform(h);
    curl_easy_setopt(h, CURLOPT_UPLOAD, 0L);
    // f ends with this function while the handle lives on, so the pointer is taken back before an
    // error can be raised.
    curl_easy_setopt(h, CURLOPT_READDATA, nullptr);
    if (rc != CURLE_OK)
        throw WError(ftpMessage(rc, d->error, remoteName));
}

void FtpPublishFile(TWFtp& ftp, const QString& fileName, bool deleteAfter)
{
    if (fileName.isEmpty())
        return;
    // Works on a list of its own, so the caller's name is not changed to upper case.
    QStringList files{fileName};
    FtpPublishFiles(ftp, files, {}, deleteAfter);
}

void FtpPublishFiles(TWFtp& ftp, QStringList& files, const std::function<void(const QString&)>& status,
                     bool deleteAfter)
{
    for (QString& file : files) {
        const QString name = QFileInfo(file).fileName();
        if (status)
            status(QStringLiteral("Publicando ") + name);
        // Raises on failure, so the removal and the renaming below happen only for a file that was
        // sent.
        ftp.Upload(file, name);
        if (deleteAfter)
            QFile::remove(file);
        // Comes last because sending and removing need the full path. "/x/lote.txt" is sent as
        // "lote.txt" and listed as "LOTE.TXT"; after an error, the failed and later entries still
        // hold their paths.
        file = name.toUpper();
    }
}
