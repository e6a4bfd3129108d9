/*
 * Checks file names and fetches files over HTTPS with libcurl, turning a failed transfer into a
 * Portuguese message plus a log entry. HttpsGet sets up one transfer whose bytes pass through
 * writeBody into a Sink, which leads to memory or to an open descriptor and enforces the size
 * limit. When the transfer ends, the HTTP status, libcurl's code and the sink's own failure flag
 * together decide the outcome: causa words it and registrar logs it. The log folder is the one
 * state kept between calls, so it has to be set before a fetch whose failure should be logged
 * there.
 */
#include "WUpdateRoutines.h"

#include "TWLog.h"
#include "WFiles.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <curl/curl.h>

#include <fcntl.h>
#include <unistd.h>

namespace {
QByteArray encoded(const QString& path) { return QFile::encodeName(path); }
}  // namespace

// Splitting on "/" keeps empty parts, so "a//b" and "a/" are refused for an empty segment and
// "a/../b" for its middle one. A backslash is outside the permitted characters, so callers must
// turn it into "/" first. The limit of 255 counts the whole name, not each segment.
bool ValidRelativeName(const QString& name)
{
    static const QRegularExpression segment(QStringLiteral("^[A-Za-z0-9._-]+$"));
    if (name.isEmpty() || name.size() > 255 || name.startsWith(u'/'))
        return false;
    for (const QString& s : name.split(u'/')) {
        if (s.isEmpty() || s == u"." || s == u".." || !segment.match(s).hasMatch())
            return false;
    }
    return true;
}

namespace {
// Destination and running count of one transfer. A descriptor of 0 or more takes precedence over
// body; with neither, the bytes are counted and dropped. The descriptor is opened and closed by
// HttpsGet, not here.
struct Sink {
    QByteArray* body = nullptr;
    int fd = -1;
    qint64 total = 0;
    qint64 max = 0;
    bool failed = false;
};

// libcurl calls this for each piece received. Returning a number other than the bytes offered
// makes it stop with CURLE_WRITE_ERROR, which is how both the size limit and a failed write end
// the transfer.
size_t writeBody(char* data, size_t size, size_t count, void* user)
{
    auto* s = static_cast<Sink*>(user);
    const size_t n = size * count;
    // Counted before the test, so after a refusal total stays above max and HttpsGet can tell an
    // oversized file from a failed write. With max 100, a total of exactly 100 passes and 101
    // stops the transfer before that piece is stored.
    s->total += qint64(n);
    if (s->total > s->max) {
        s->failed = true;
        return 0;
    }
    if (s->fd >= 0) {
        if (::write(s->fd, data, n) != ssize_t(n)) {
            s->failed = true;
            return 0;
        }
    } else if (s->body) {
        s->body->append(data, qsizetype(n));
    }
    return n;
}

// A nonzero return makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK, which HttpsGet
// reports as a cancellation.
int transferInfo(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t)
{
    const auto* progress = static_cast<const TFetchProgress*>(user);
    return (*progress)(qint64(dlnow), qint64(dltotal)) ? 0 : 1;
}

// A static inside a function is built on first use, so the folder can be set during program start
// whatever the initialization order of other files.
QString& internetLogFolder()
{
    static QString folder;
    return folder;
}

// What went wrong, as the user can act on it; libcurl's words stay for the log.
QString causa(CURLcode code, const QString& host, bool tooLarge)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("o nome do servidor %1 não foi encontrado (verifique a conexão com a internet e o "
                              "endereço do servidor)")
            .arg(host);
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QStringLiteral("o nome do servidor proxy não foi encontrado (verifique a configuração de proxy)");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("o servidor %1 recusou a conexão ou não pôde ser alcançado").arg(host);
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("o servidor %1 não respondeu a tempo").arg(host);
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CRL_BADFILE:
        return QStringLiteral("o certificado do servidor %1 não pôde ser verificado: a conexão protegida foi recusada")
            .arg(host);
    case CURLE_SSL_CONNECT_ERROR:
        return QStringLiteral("a conexão protegida (TLS) com o servidor %1 falhou").arg(host);
    case CURLE_UNSUPPORTED_PROTOCOL:
        return QStringLiteral("o endereço não usa HTTPS");
    case CURLE_URL_MALFORMAT:
        return QStringLiteral("o endereço do servidor não é válido");
    case CURLE_WRITE_ERROR:
        return tooLarge ? QStringLiteral("o arquivo recebido passa do tamanho esperado")
                        : QStringLiteral("o arquivo recebido não pôde ser gravado");
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return QStringLiteral("a conexão com o servidor %1 caiu durante a transferência").arg(host);
    default:
        return QStringLiteral("falha de rede ao falar com o servidor %1").arg(host);
    }
}

// The failure, with libcurl's words, in the downloads' run log of the day.
QString registrar(const QString& url, const QString& detail)
{
    TWLog log;
    if (!internetLogFolder().isEmpty())
        log.setDirectory(internetLogFolder());
    log.setPrefixoFile(QStringLiteral("Internet "));
    log.setIncludeHour(false);
    log.Add(url + QStringLiteral(": ") + detail);
    try {
        log.Save();
    } catch (const std::exception&) {
        return {};  // a log that cannot be written does not hide the failure itself
    }
    return log.FileName();
}
}  // namespace

void SetInternetLogFolder(const QString& folder) { internetLogFolder() = folder; }

// Both outputs may hold part of the data after a failure, so the caller must test ok before using
// them. Failures before the transfer starts, and a cancellation, return without a log entry.
TFetchResult HttpsGet(const QString& url, const QString& caFile, QByteArray* body, const QString& toFile,
                      long connectTimeout, long totalTimeout, qint64 maxBytes, const TFetchProgress& progress)
{
    TFetchResult r;
    Sink sink;
    sink.body = body;
    sink.max = maxBytes;
    if (body)
        body->clear();
    if (!toFile.isEmpty()) {
        // O_NOFOLLOW makes the open fail if the last part of the path is a symbolic link, and
        // O_CLOEXEC keeps the descriptor out of programs started meanwhile. Mode 0600 applies only
        // when the file is created; an existing one is emptied and keeps its mode.
        sink.fd = ::open(encoded(toFile).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (sink.fd < 0) {
            r.error = QStringLiteral("não foi possível criar o arquivo temporário");
            return r;
        }
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        if (sink.fd >= 0)
            ::close(sink.fd);
        r.error = QStringLiteral("falha ao iniciar a conexão");
        return r;
    }
    const QByteArray u = url.toUtf8();
    const QByteArray ca = encoded(caFile);
    // Zeroed so that an empty first character later means libcurl wrote no text of its own.
    char message[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_URL, u.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to carry the host's name; the peer check above covers
    // only the chain of trust.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, connectTimeout);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, totalTimeout);
    // Keeps libcurl from using signals for its time-outs, which matters when the program has
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // A redirect is not followed: a 301 ends the transfer with that status and is reported below
    // as a failure.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);  // an error page is never taken for the file
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
    if (progress) {
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, transferInfo);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &progress);
        // libcurl leaves progress reporting off by default, so without this the callback would not
        // be called.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    }
    const CURLcode code = curl_easy_perform(curl);
    // Must be read before the cleanup, which frees the handle. It stays 0 when no HTTP response
    // arrived.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
    curl_easy_cleanup(curl);
    if (sink.fd >= 0) {
        // Delayed write errors can surface only here, after libcurl has already reported success,
        // so they are added to the sink's flag.
        if (::fsync(sink.fd) != 0)
            sink.failed = true;
        ::close(sink.fd);
    }
    if (code == CURLE_ABORTED_BY_CALLBACK) {
        r.cancelled = true;
        r.error = QStringLiteral("cancelado pelo usuário");
        return r;
    }
    // Tested before the curl code because FAILONERROR turns a 404 into a curl error too, and the
    // status number tells the user more. Status 0 falls through to the network causes, and so does
    // a 200 whose body was cut off.
    if (r.status != 0 && r.status != 200) {
        r.error = QStringLiteral("o servidor respondeu %1").arg(r.status);
        r.detail = QStringLiteral("HTTP %1").arg(r.status);
    } else if (code != CURLE_OK || sink.failed) {
        const bool tooLarge = sink.total > sink.max;
        // If only fsync failed, code is still CURLE_OK; it is replaced so that causa and the
        // detail text describe a write failure.
        const CURLcode why = code == CURLE_OK ? CURLE_WRITE_ERROR : code;
        r.error = causa(why, QUrl(url).host(), tooLarge);
        r.detail = QStringLiteral("%1 (%2)").arg(message[0] ? QString::fromUtf8(message).trimmed()
                                                            : QString::fromUtf8(curl_easy_strerror(why)),
                                                 QString::number(int(why)));
    } else {
        r.ok = true;
        return r;
    }
    r.log = registrar(url, r.detail);
    return r;
}

// No separator is added after the data folder, so GetAppDataFolder has to return it with one at
// the end.
QString UpdateDownloadListPath(const QString& appName)
{
    return GetAppDataFolder() + GetCompanyFirstWord() + u'/' + appName + QStringLiteral("/download.temp");
}
