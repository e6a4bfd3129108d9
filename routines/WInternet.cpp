#include "WInternet.h"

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
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
using Curl = std::unique_ptr<CURL, CurlDeleter>;

size_t appendBytes(char* data, size_t size, size_t n, void* out)
{
    static_cast<QByteArray*>(out)->append(data, qsizetype(size * n));
    return size * n;
}

size_t writeFile(char* data, size_t size, size_t n, void* out)
{
    auto* f = static_cast<QSaveFile*>(out);
    return f->write(data, qint64(size * n)) == qint64(size * n) ? size * n : 0;
}

Curl handle(const QString& url, const char* agent)
{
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
    curl_easy_setopt(c.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c.get(), CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c.get(), CURLOPT_SSL_VERIFYHOST, 2L);
    if (!g_caFile.isEmpty())
        curl_easy_setopt(c.get(), CURLOPT_CAINFO, QFile::encodeName(g_caFile).constData());
    return c;
}

long status(CURL* c)
{
    long code = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
    return code;
}

}  // namespace

void SetInternetCaFile(const QString& file) { g_caFile = file; }
QString InternetCaFile() { return g_caFile; }
void SetInternetTimeout(int seconds) { g_timeout = seconds > 0 ? seconds : 60; }

bool HttpGetText(const QString& url, QString& text)
{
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
    curl_slist_free_all(headers);
    if (rc != CURLE_OK)
        return false;
    QStringDecoder utf8(QStringDecoder::Utf8);
    text = utf8(body);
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
    if (rc != CURLE_OK || code < 200 || code > 299) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

bool UrlIsAvailable(const QString& url)
{
    Curl c = handle(url, GetInternalName().isEmpty() ? "Tavrino4" : GetInternalName().toUtf8().constData());
    if (!c)
        return false;
    QByteArray body;
    curl_easy_setopt(c.get(), CURLOPT_WRITEFUNCTION, appendBytes);
    curl_easy_setopt(c.get(), CURLOPT_WRITEDATA, &body);
    if (curl_easy_perform(c.get()) != CURLE_OK)
        return false;
    const long code = status(c.get());
    return code == 200 || code == 401;
}

bool ShowHtmlForm(const QString& caption, const QString& url)
{
    Q_UNUSED(caption);
    return OpenUrl(QUrl(url));
}
