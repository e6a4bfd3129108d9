#pragma once
// HTTP(S) through libcurl: one handle per call, redirects followed only to http and https,
// certificates checked, bounded time-outs, the proxy of the environment (http_proxy, ...).
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Body of URL as text (UTF-8, else Latin-1); true when the server answered, whatever the status
// (an error page comes back as text).
bool HttpGetText(const QString& url, QString& text);
// Saves the body of URL as fileName (creating its folder); true only for a 2xx answer whose body
// was written whole. Otherwise an earlier file of that name stays as it was.
bool HttpDownloadFile(const QString& url, const QString& fileName);
// True when the server answers 200 or 401 (the address exists but asks for a login).
bool UrlIsAvailable(const QString& url);
// Opens the page in the system's browser; width, height and maximised are the browser's own.
bool ShowHtmlForm(const QString& caption, const QString& url);

// Certificate authorities file used instead of the system's (an office's own authority, tests).
void SetInternetCaFile(const QString& file);
QString InternetCaFile();
// Seconds a call may take as a whole (default 60; connecting alone 15).
void SetInternetTimeout(int seconds);

// FTP over explicit TLS (AUTH TLS) through libcurl, for publishing files: TLS required on the control and
// data connections (a server without it is refused before the login is sent), passive mode, the
// certificate and host name checked unless AllowSelfSigned, bounded time-outs. The password is kept
// only while the object lives and never reaches a message.
class TWFtp {
public:
    TWFtp();
    ~TWFtp();
    TWFtp(const TWFtp&) = delete;
    TWFtp& operator=(const TWFtp&) = delete;

    QString Host;
    int Port = 21;
    QString UserName, Password;
    QString Folder;                // the folder uploads go into, relative to the login's home ("a/b")
    QString CaFile;                // authorities to trust instead of the system's
    bool AllowSelfSigned = false;  // an office server's own certificate: not checked at all
    int ConnectTimeoutSeconds = 15;
    int TimeoutSeconds = 120;  // per file; a transfer stalled for 30 s also ends

    // Logs in and changes to Folder; WError with the client's message on failure.
    void Connect();
    bool Connected() const { return m_connected; }
    void Disconnect();
    // Uploads the local file under remoteName into Folder, replacing a file of that name; WError on failure.
    void Upload(const QString& localFile, const QString& remoteName);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    bool m_connected = false;
};

// Sends one file (nothing for an empty name).
void FtpPublishFile(TWFtp& ftp, const QString& fileName, bool deleteAfter);
// Sends the files in order, each under its own name (without folder) into the connection's folder:
// status, when set, hears "Publicando " + that name first; with deleteAfter the local file is removed
// once sent; the entry becomes the name in upper case without folder. An FTP error stops the loop and
// is raised (WError); the files already sent stay published.
void FtpPublishFiles(TWFtp& ftp, QStringList& files, const std::function<void(const QString&)>& status,
                     bool deleteAfter);
