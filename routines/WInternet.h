#pragma once
// HTTP(S) through libcurl: one handle per call, redirects followed only to http and https,
// certificates checked, bounded time-outs, the proxy of the environment (http_proxy, ...).
#include <QString>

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
