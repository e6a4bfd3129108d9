#pragma once
// One e-mail at a time over SMTP through libcurl: smtp:// with required STARTTLS, or smtps:// for
// SSL on port 465; TLS 1.2 or later, the server certificate checked unless AllowSelfSigned. The
// message is built here as RFC 5322/2045-2047 MIME (encoded words, base64 parts, CR LF).
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

enum class TMetodoCriptografia { mcNone = 0, mcSSL = 1, mcTLS = 2 };
enum class TBodyType { btText, btHtml };

struct TEmailReply {
    long Code = 0;  // last SMTP reply code; 0 when the server never answered
    QString Text;   // its text, or the transfer's error
    bool Accepted() const { return Code == 250 && Ok; }
    bool Ok = false;
};

struct TEmailMessage {
    QString FromAddress, FromName, Subject;
    QStringList To, Cc;  // header addresses; blind copies never reach the headers
    TBodyType BodyType = TBodyType::btText;
    QString Body;
    QStringList Attachments;  // file paths
    QDateTime Date;
    QString MessageId;
    bool ReadReceipt = true;
};

class TWSendEmail {
public:
    TWSendEmail();
    ~TWSendEmail();
    TWSendEmail(const TWSendEmail&) = delete;
    TWSendEmail& operator=(const TWSendEmail&) = delete;

    QString Host, Port, FromAddress, FromName, UserName, Password;
    TMetodoCriptografia CriptographMethod = TMetodoCriptografia::mcNone;
    QString Subject;
    TBodyType BodyType = TBodyType::btText;
    bool AllowSelfSigned = false;  // an office server's own certificate: not checked at all
    QString CaFile;                // authorities to trust instead of the system's
    int TimeoutSeconds = 30;

    QStringList Template;  // body lines
    QStringList Names, Values;

    // Loads the file (UTF-8, else Windows-1252) as the template and sets an HTML body; WError when unreadable.
    void setHtmlFile(const QString& fileName);
    // Checks the settings, then opens the connection and logs in (one NOOP); WError on failure.
    void Connect();
    bool Conected() const { return m_connected; }
    void Disconnect();
    // Sends one message; never raises for the transfer: the reply tells. WError for an address or
    // subject with a line break or an unreadable attachment (nothing sent then).
    TEmailReply Send(const QString& to, const QString& cc = QString(), const QString& bcc = QString(),
                     const QString& attachment1 = QString(), const QString& attachment2 = QString());

    // The pieces, for tests and other senders.
    static QStringList SplitAddresses(const QString& list);  // "a@x, B <b@y>; c@z" -> the three, as written
    static QString BareAddress(const QString& address);      // "B <b@y>" -> "b@y"
    static QByteArray EncodeWord(const QString& text);       // RFC 2047 B-encoding when not plain ASCII
    static QByteArray BuildMessage(const TEmailMessage& m);  // WError for unreadable attachments
    static QString ContentTypeFor(const QString& fileName);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    bool m_connected = false;
};
