#include "WUpdateRoutines.h"

#include "WFiles.h"

#include <QFile>
#include <QRegularExpression>

#include <curl/curl.h>

#include <fcntl.h>
#include <unistd.h>

namespace {
QByteArray encoded(const QString& path) { return QFile::encodeName(path); }
}  // namespace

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
struct Sink {
    QByteArray* body = nullptr;
    int fd = -1;
    qint64 total = 0;
    qint64 max = 0;
    bool failed = false;
};

size_t writeBody(char* data, size_t size, size_t count, void* user)
{
    auto* s = static_cast<Sink*>(user);
    const size_t n = size * count;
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

int transferInfo(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t)
{
    const auto* progress = static_cast<const TFetchProgress*>(user);
    return (*progress)(qint64(dlnow), qint64(dltotal)) ? 0 : 1;
}
}  // namespace

FetchResult HttpsGet(const QString& url, const QString& caFile, QByteArray* body, const QString& toFile,
                     long connectTimeout, long totalTimeout, qint64 maxBytes, const TFetchProgress& progress)
{
    FetchResult r;
    Sink sink;
    sink.body = body;
    sink.max = maxBytes;
    if (body)
        body->clear();
    if (!toFile.isEmpty()) {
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
    char message[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_URL, u.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, connectTimeout);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, totalTimeout);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);  // an error page is never taken for the file
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
    if (progress) {
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, transferInfo);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &progress);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    }
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
    curl_easy_cleanup(curl);
    if (sink.fd >= 0) {
        if (::fsync(sink.fd) != 0)
            sink.failed = true;
        ::close(sink.fd);
    }
    if (code == CURLE_ABORTED_BY_CALLBACK) {
        r.cancelled = true;
        r.error = QStringLiteral("cancelado pelo usuário");
    } else if (r.status != 0 && r.status != 200)
        r.error = QStringLiteral("o servidor respondeu %1").arg(r.status);
    else if (code != CURLE_OK || sink.failed)
        r.error = message[0] ? QString::fromUtf8(message) : QString::fromUtf8(curl_easy_strerror(code));
    else
        r.ok = true;
    return r;
}

QString UpdateDownloadListPath(const QString& appName)
{
    return GetAppDataFolder() + GetCompanyFirstWord() + u'/' + appName + QStringLiteral("/download.temp");
}
