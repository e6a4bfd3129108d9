// HTTP(S) routines and the SMTP sender against servers started here on 127.0.0.1: an aiosmtpd
// sink (plain, and STARTTLS with a certificate made for the test) and an HTTPS server. The sink
// parses each message with Python's e-mail package, so headers and MIME are read by a real reader.
#include "LocalServer.h"
#include "TWSendEmail.h"
#include "WErrors.h"
#include "WInternet.h"
#include "WUpdateRoutines.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>

#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

class LocalServer : public TestLocalServer {
public:
    // The first argument chooses the server ("smtp" or "https"); the rest are its own options,
    // such as the folder for received mail or the certificate and key.
    explicit LocalServer(const QStringList& args) : TestLocalServer(QStringLiteral(INTERNET_SERVERS), args) {}
};

// A port on which nobody listens.
int closedPort()
{
    // The address is zeroed, so the port is 0 and the kernel picks a free one, which getsockname
    // reads back. The socket never listens and is closed before returning, so connecting to that
    // number is refused at once instead of waiting for a time-out.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

// One certificate serves the whole suite, as making an RSA key takes time; the mail folder is
// replaced before each test.
class Internet : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        cert = dir->filePath(QStringLiteral("cert.pem"));
        key = dir->filePath(QStringLiteral("key.pem"));
        QProcess openssl;
        openssl.setStandardOutputFile(QProcess::nullDevice());
        openssl.setStandardErrorFile(QProcess::nullDevice());
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
                       "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost", "-keyout", key, "-out", cert});
        openssl.waitForFinished(60000);
    }
    static void TearDownTestSuite() { delete dir; }

    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(cert)) << "openssl made no certificate";
        // A new folder for each test lets message numbers start at 1 and receivedCount() start at
        // 0.
        mail.reset(new QTemporaryDir);
    }

    // Reads the sink's report on message n, counted from 1. A missing file gives an empty object,
    // whose fields read as false, 0 or empty text. Checks that expect such values would then pass
    // with no mail at all, so assert first that the object is not empty.
    QJsonObject received(int n)
    {
        QFile f(mail->filePath(QString::number(n) + QStringLiteral(".json")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(f.readAll()).object();
    }
    int receivedCount() { return QDir(mail->path()).entryList({QStringLiteral("*.eml")}).size(); }

    // Fills in what a plain connection needs and leaves encryption, user and password at their
    // defaults. The accents and the dash in the name and subject make the headers need encoding.
    void settings(TWSendEmail& e, int port)
    {
        e.Host = QStringLiteral("127.0.0.1");
        e.Port = QString::number(port);
        e.FromAddress = QStringLiteral("ponto@empresa.com.br");
        e.FromName = QStringLiteral("Departamento Pessoal São João");
        e.Subject = QStringLiteral("Envio de Apontamento — março");
    }

    static inline QTemporaryDir* dir = nullptr;
    static inline QString cert, key;
    std::unique_ptr<QTemporaryDir> mail;
};

TEST_F(Internet, MessageAsAMailReaderSeesIt)
{
    LocalServer smtp({QStringLiteral("smtp"), mail->path()});
    ASSERT_GT(smtp.port(), 0);
    const QString pdf = mail->filePath(QStringLiteral("espelho ação.pdf"));
    // The length is given because the NUL in the middle would otherwise end the data: 9 bytes up
    // to the line feed, 4 escaped ones, then a space and "fim", 17 in all. The space after \xe9
    // also matters, since a following 'f' would be read as part of the hexadecimal escape.
    QByteArray bytes("%PDF-1.4\n\0\x01\xff\xe9 fim", 17);
    {
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    TWSendEmail e;
    settings(e, smtp.port());
    // The second line starts with a dot, which SMTP requires to be doubled on the wire so that it
    // cannot be taken for the end of the message. The reader must get it back as a single dot.
    e.Template = {QStringLiteral("<p>Olá %NOME%, segue o espelho de março.</p>"), QStringLiteral(". linha com ponto"),
                  QStringLiteral("%SEMVALOR%fim")};
    e.BodyType = TBodyType::btHtml;
    e.Names = {QStringLiteral("%NOME%"), QStringLiteral("%SEMVALOR%")};
    // Values is shorter than Names on purpose: a name without a value is replaced by empty text,
    // so "%SEMVALOR%fim" becomes "fim".
    e.Values = {QStringLiteral("Ana Júlia")};
    e.Connect();
    // The arguments are To, Cc, Bcc and the attachment's path. To holds two addresses, one with a
    // display name, in a single text separated by a comma.
    const TEmailReply r = e.Send(QStringLiteral("Ana Júlia <ana@example.com>, bruno@example.com"),
                                 QStringLiteral("chefe@example.com"), QStringLiteral("rh@example.com"), pdf);
    EXPECT_TRUE(r.Accepted()) << r.Code << ' ' << r.Text.toStdString();
    EXPECT_EQ(r.Code, 250);
    EXPECT_EQ(r.Text, QStringLiteral("250 2.0.0 Mensagem aceita"));
    const QJsonObject m = received(1);
    ASSERT_FALSE(m.isEmpty());
    EXPECT_EQ(m[u"subject"].toString(), QStringLiteral("Envio de Apontamento — março"));
    EXPECT_EQ(m[u"header_from"].toString(), QStringLiteral("Departamento Pessoal São João <ponto@empresa.com.br>"));
    EXPECT_EQ(m[u"to"].toString(), QStringLiteral("Ana Júlia <ana@example.com>, bruno@example.com"));
    EXPECT_EQ(m[u"cc"].toString(), QStringLiteral("chefe@example.com"));
    EXPECT_FALSE(m[u"bcc_header"].toBool());  // the blind copy is only in the envelope
    // Two in To, one in Cc and one in Bcc: the envelope must list all four, although the headers
    // show only three.
    EXPECT_EQ(m[u"rcpt"].toArray().size(), 4);
    EXPECT_EQ(m[u"from"].toString(), QStringLiteral("ponto@empresa.com.br"));
    EXPECT_EQ(m[u"receipt"].toString(), QStringLiteral("<ponto@empresa.com.br>"));
    EXPECT_FALSE(m[u"auth"].toBool());
    // SMTP lines end in CR LF, so the template lines have to be joined that way; a lone line feed
    // anywhere in the message sets this flag.
    EXPECT_FALSE(m[u"bare_lf"].toBool());
    EXPECT_EQ(m[u"defects"].toInt(), 0);
    EXPECT_EQ(m[u"body_type"].toString(), QStringLiteral("text/html"));
    EXPECT_EQ(m[u"body"].toString(),
              QStringLiteral("<p>Olá Ana Júlia, segue o espelho de março.</p>\r\n. linha com ponto\r\nfim"));
    const QJsonArray att = m[u"attachments"].toArray();
    ASSERT_EQ(att.size(), 1);
    EXPECT_EQ(att[0][u"name"].toString(), QStringLiteral("espelho ação.pdf"));
    EXPECT_EQ(att[0][u"type"].toString(), QStringLiteral("application/pdf"));
    // Compared as hexadecimal because the report is JSON text, which cannot hold arbitrary bytes
    // such as 0xFF as they are.
    EXPECT_EQ(att[0][u"hex"].toString(), QString::fromLatin1(bytes.toHex()));

    // only To: one text part, plain text as asked
    e.BodyType = TBodyType::btText;
    // Sent on the connection already open, so the sink numbers it 2. Without an attachment the
    // message must not be wrapped in a multipart container, hence the single entry in parts.
    EXPECT_TRUE(e.Send(QStringLiteral("ana@example.com")).Accepted());
    const QJsonObject m2 = received(2);
    EXPECT_EQ(m2[u"parts"].toArray(), QJsonArray{QStringLiteral("text/plain")});
    EXPECT_EQ(m2[u"cc"].toString(), QString());
}

TEST_F(Internet, FailuresAreNeverAcceptance)
{
    LocalServer smtp({QStringLiteral("smtp"), mail->path()});
    ASSERT_GT(smtp.port(), 0);
    TWSendEmail e;
    settings(e, smtp.port());
    e.Template = {QStringLiteral("x")};
    e.Connect();
    // a refused recipient: the server's reply, nothing delivered
    const TEmailReply refused = e.Send(QStringLiteral("recusado@example.com"));
    EXPECT_FALSE(refused.Accepted());
    // Failures come in two forms: a refusal by the server is returned as a reply with its code,
    // while input that must not be sent at all throws WError.
    EXPECT_EQ(refused.Code, 550);
    EXPECT_TRUE(refused.Text.contains(QStringLiteral("Destinatario recusado"))) << refused.Text.toStdString();
    // a line break in an address or the subject would add headers: refused before sending
    EXPECT_THROW(e.Send(QStringLiteral("ana@example.com\r\nBcc: x@example.com")), WError);
    e.Subject = QStringLiteral("Oi\r\nBcc: x@example.com");
    EXPECT_THROW(e.Send(QStringLiteral("ana@example.com")), WError);
    // Covers the three attempts above together: the refused recipient, the address with a line
    // break and the subject with one.
    EXPECT_EQ(receivedCount(), 0);
    // the same connection still sends
    e.Subject = QStringLiteral("Oi");
    // Neither the 550 nor the two exceptions may leave the session half way through a message, or
    // this send would fail.
    EXPECT_TRUE(e.Send(QStringLiteral("ana@example.com")).Accepted());
    EXPECT_EQ(receivedCount(), 1);

    // Each case breaks one thing in settings that otherwise connect. The message is only the
    // beginning of the expected text, since what follows can vary with the cause.
    struct Case {
        const char* name;
        std::function<void(TWSendEmail&)> change;
        const char* message;
    } cases[] = {
        {"no_port", [](TWSendEmail& x) { x.Port.clear(); }, "Configurações para envio de e-mail não definidas"},
        {"no_sender", [](TWSendEmail& x) { x.FromAddress = QStringLiteral(" "); },
         "Configurações para envio de e-mail não definidas"},
        {"no_sender_name", [](TWSendEmail& x) { x.FromName.clear(); },
         "Configurações para envio de e-mail não definidas"},
        {"server_down", [](TWSendEmail& x) { x.Port = QString::number(closedPort()); },
         "Não foi possível conectar ao servidor de e-mail"},
        // the plain sink offers no STARTTLS: required TLS fails instead of sending in clear
        {"tls_not_offered", [](TWSendEmail& x) { x.CriptographMethod = TMetodoCriptografia::mcTLS; },
         "Não foi possível conectar"},
        {"login_without_tls",
         [](TWSendEmail& x) {
             x.UserName = QStringLiteral("usuario");
             x.Password = QStringLiteral("s3gr3d0");
         },
         "O servidor de e-mail pede usuário e senha"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TWSendEmail x;
        // A new sender for each case, so no earlier change carries over; change must run after
        // settings, which would overwrite it.
        settings(x, smtp.port());
        c.change(x);
        try {
            x.Connect();
            // Records the failure without leaving the test, so the check on Conected() and the
            // remaining cases still run.
            ADD_FAILURE() << "connected";
        } catch (const WError& err) {
            EXPECT_TRUE(err.message().startsWith(QString::fromUtf8(c.message))) << err.message().toStdString();
            // This has force in the "login_without_tls" case, the only one here that sets a
            // password.
            EXPECT_FALSE(err.message().contains(QStringLiteral("s3gr3d0")));
        }
        EXPECT_FALSE(x.Conected());
    }
}

TEST_F(Internet, StartTlsVerifiesTheCertificateAndLogsIn)
{
    LocalServer smtp({QStringLiteral("smtp"), mail->path(), QStringLiteral("--starttls"), cert, key});
    ASSERT_GT(smtp.port(), 0);
    // Sets everything except how the certificate is to be trusted. Each block below adds only that
    // choice, so the blocks differ in nothing else.
    const auto sender = [&](TWSendEmail& e) {
        settings(e, smtp.port());
        e.CriptographMethod = TMetodoCriptografia::mcTLS;
        e.UserName = QStringLiteral("usuario");
        e.Password = QStringLiteral("s3gr3d0");
        e.Template = {QStringLiteral("corpo")};
    };
    {
        // a certificate no authority signed is refused
        TWSendEmail e;
        sender(e);
        EXPECT_THROW(e.Connect(), WError);
    }
    {
        TWSendEmail e;
        sender(e);
        // A self-signed certificate verifies when it is itself given as the authority.
        e.CaFile = cert;
        e.Connect();
        EXPECT_TRUE(e.Send(QStringLiteral("ana@example.com")).Accepted());
        // Number 1, because the block before never got as far as sending. The flag shows that the
        // login took place before the message was accepted.
        EXPECT_TRUE(received(1)[u"auth"].toBool());
    }
    {
        // the office's own certificate, allowed by its setting
        TWSendEmail e;
        sender(e);
        e.AllowSelfSigned = true;
        e.Connect();
        EXPECT_TRUE(e.Send(QStringLiteral("ana@example.com")).Accepted());
    }
    {
        TWSendEmail e;
        sender(e);
        e.CaFile = cert;
        // The certificate is accepted here, so the failure comes from the login, and the rejected
        // password must stay out of the error text.
        e.Password = QStringLiteral("errada");
        try {
            e.Connect();
            ADD_FAILURE() << "logged in";
        } catch (const WError& err) {
            EXPECT_FALSE(err.message().contains(QStringLiteral("errada")));
        }
    }
    // One from the block with CaFile and one from the block with AllowSelfSigned; the two failed
    // connections delivered nothing.
    EXPECT_EQ(receivedCount(), 2);
}

TEST_F(Internet, HttpRoutines)
{
    LocalServer web({QStringLiteral("https"), cert, key});
    ASSERT_GT(web.port(), 0);
    const QString base = QStringLiteral("https://127.0.0.1:%1").arg(web.port());
    const QString down = QStringLiteral("https://127.0.0.1:%1/ok").arg(closedPort());
    QString text;
    // without the test's authority the certificate is refused
    SetInternetCaFile(QString());
    EXPECT_FALSE(HttpGetText(base + QStringLiteral("/ok"), text));
    // The setting is global and stays in force for the calls that follow, so the test clears it
    // again on its last line.
    SetInternetCaFile(cert);
    EXPECT_TRUE(HttpGetText(base + QStringLiteral("/ok"), text));
    EXPECT_EQ(text, QStringLiteral("relatório ok"));
    // The result says whether an answer came, not whether it was a success: an error page counts
    // as true and its text is handed over.
    EXPECT_TRUE(HttpGetText(base + QStringLiteral("/404"), text));
    EXPECT_EQ(text, QStringLiteral("página não encontrada"));
    EXPECT_TRUE(HttpGetText(base + QStringLiteral("/redir"), text));
    EXPECT_EQ(text, QStringLiteral("relatório ok"));
    EXPECT_FALSE(HttpGetText(base + QStringLiteral("/ftp"), text));  // redirects stay on http and https
    EXPECT_FALSE(HttpGetText(down, text));
    // An earlier call had filled text, so being empty here shows that a failed request clears it
    // instead of leaving an old page behind.
    EXPECT_EQ(text, QString());

    EXPECT_TRUE(UrlIsAvailable(base + QStringLiteral("/ok")));
    // A page that asks for a login does exist, so 401 counts as available while 404 does not. This
    // is stricter than HttpGetText, which returns true for both a found page and a 404.
    EXPECT_TRUE(UrlIsAvailable(base + QStringLiteral("/401")));
    EXPECT_FALSE(UrlIsAvailable(base + QStringLiteral("/404")));
    EXPECT_FALSE(UrlIsAvailable(down));

    QTemporaryDir d;
    // Neither sub nor pasta exists yet; the download has to create the folders.
    const QString file = d.filePath(QStringLiteral("sub/pasta/modelo.txt"));
    EXPECT_TRUE(HttpDownloadFile(base + QStringLiteral("/ok"), file));
    // Opens the file again at each call, so it shows what is on disk at that moment. The marker
    // tells a deleted file from an empty one.
    const auto content = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
    };
    EXPECT_EQ(content(), QStringLiteral("relatório ok"));
    // an error page or an unreachable server leaves the earlier file as it was
    EXPECT_FALSE(HttpDownloadFile(base + QStringLiteral("/404"), file));
    EXPECT_FALSE(HttpDownloadFile(down, file));
    EXPECT_EQ(content(), QStringLiteral("relatório ok"));
    SetInternetCaFile(QString());
}

// A download that fails says why in Portuguese: the server's name not found, the connection
// refused, no answer in time, a certificate that does not verify, an answer other than 200. libcurl's
// own words go only to the downloads' run log, with the address.
TEST_F(Internet, FailedDownloadsSayWhyInPortuguese)
{
    LocalServer web({QStringLiteral("https"), cert, key});
    ASSERT_GT(web.port(), 0);
    QTemporaryDir logs;
    // Also a global setting. It is cleared at the end, before logs goes out of scope and takes its
    // folder with it.
    SetInternetLogFolder(logs.path());
    // a server that takes the connection and never answers
    const int mute = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(bind(mute, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // accept is never called. The kernel completes the TCP connection and keeps it in the backlog,
    // so the client gets connected, starts TLS and waits for an answer that does not come. That
    // gives a time-out, where a closed port would give a refusal.
    ASSERT_EQ(listen(mute, 4), 0);
    getsockname(mute, reinterpret_cast<sockaddr*>(&a), &len);
    const int mutePort = ntohs(a.sin_port);

    // Each case has its own authority file, because the "certificate" case must reach the working
    // server without one. The .invalid ending is reserved and never resolves, so the first case
    // does not depend on which names exist.
    struct Case {
        const char* what;
        QString url, ca, error;
    } cases[] = {
        {"name not found", "https://servidor-que-nao-existe.invalid/modelo.xlsx", cert,
         "o nome do servidor servidor-que-nao-existe.invalid não foi encontrado (verifique a conexão com a internet "
         "e o endereço do servidor)"},
        {"connection refused", QStringLiteral("https://127.0.0.1:%1/modelo.xlsx").arg(closedPort()), cert,
         "o servidor 127.0.0.1 recusou a conexão ou não pôde ser alcançado"},
        {"time-out", QStringLiteral("https://127.0.0.1:%1/modelo.xlsx").arg(mutePort), cert,
         "o servidor 127.0.0.1 não respondeu a tempo"},
        {"certificate", QStringLiteral("https://127.0.0.1:%1/ok").arg(web.port()), QString(),
         "o certificado do servidor 127.0.0.1 não pôde ser verificado: a conexão protegida foi recusada"},
        {"not found on the server", QStringLiteral("https://127.0.0.1:%1/404").arg(web.port()), cert,
         "o servidor respondeu 404"},
    };
    for (const Case& c : cases) {
        QByteArray body;
        const TFetchResult r = HttpsGet(c.url, c.ca, &body, {}, 2, 2);
        EXPECT_FALSE(r.ok) << c.what;
        // The whole text is compared, host name included, as this is what the user reads.
        EXPECT_EQ(r.error, c.error) << c.what;
        // An empty detail would make the log check below pass on the address alone.
        EXPECT_FALSE(r.detail.isEmpty()) << c.what;
        ASSERT_FALSE(r.log.isEmpty()) << c.what;
        QFile f(r.log);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.what;
        const QString log = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(log.contains(c.url + QStringLiteral(": ") + r.detail)) << c.what << ": " << log.toStdString();
        EXPECT_FALSE(log.contains(c.error)) << "the log keeps the technical text";
    }
    // Closed only after the loop: the time-out case needs the socket listening while it runs.
    close(mute);
    SetInternetLogFolder(QString());
}

// Every header takes its text on one line: a line break in any field would add headers of its own, and a
// NUL would reach the header raw (and end the text libcurl reads).
TEST(EmailMessage, LineBreaksInHeaderFieldsAreRefused)
{
    TEmailMessage m;
    m.FromAddress = QStringLiteral("rh@example.com");
    m.FromName = QStringLiteral("RH");
    m.To = {QStringLiteral("ana@example.com")};
    m.Subject = QStringLiteral("Marcações");
    // Shows that the message is valid as it stands, so the exception below can only come from the
    // MessageId.
    EXPECT_NO_THROW(TWSendEmail::BuildMessage(m));
    m.MessageId = QStringLiteral("1@example.com>\r\nBcc: x@example.com");
    EXPECT_THROW(TWSendEmail::BuildMessage(m), WError);

    // A text of one character whose code is 0, not an empty text.
    const QString nul(QChar(0));
    // One setter for each header field, so that the same bad values can be put into all of them.
    const QList<std::pair<const char*, std::function<void(TEmailMessage&, const QString&)>>> fields{
        {"To", [](TEmailMessage& e, const QString& v) { e.To = {v}; }},
        {"Cc", [](TEmailMessage& e, const QString& v) { e.Cc = {v}; }},
        {"From", [](TEmailMessage& e, const QString& v) { e.FromAddress = v; }},
        {"From name", [](TEmailMessage& e, const QString& v) { e.FromName = v; }},
        {"Subject", [](TEmailMessage& e, const QString& v) { e.Subject = v; }},
    };
    // Five fields with three characters each, 15 messages. CR and LF are tried separately because
    // either one alone must be refused, not just the pair.
    for (const auto& [field, set] : fields)
        for (const QString& bad : {QStringLiteral("\r"), QStringLiteral("\n"), nul}) {
            // Built anew each time; a bad value left in another field would cause the exception
            // and hide that the field under test was accepted.
            TEmailMessage e;
            e.FromAddress = QStringLiteral("rh@example.com");
            e.FromName = QStringLiteral("RH");
            e.To = {QStringLiteral("ana@example.com")};
            e.Subject = QStringLiteral("Marcações");
            set(e, QStringLiteral("ana@example.com") + bad + QStringLiteral("Bcc: x@example.com"));
            try {
                const QByteArray out = TWSendEmail::BuildMessage(e);
                ADD_FAILURE() << field << " took a character " << int(bad[0].unicode()) << ":\n"
                              << out.left(400).constData();
            } catch (const WError& err) {
                // The error text must not repeat the NUL, which would cut the message short
                // wherever it is handled as a C string.
                EXPECT_FALSE(err.message().contains(QChar(0))) << field;
            }
        }
    // Sending refuses it before any connection is tried.
    TWSendEmail s;
    // Connect was never called and no server is set, so the start of the message is checked to
    // tell this refusal from a failure to connect.
    for (const QString& to : {QStringLiteral("ana@example.com") + nul + QStringLiteral("x"),
                              QStringLiteral("ana@example.com\nBcc: x@example.com")}) {
        try {
            s.Send(to, {}, {});
            ADD_FAILURE() << "sent";
        } catch (const WError& err) {
            EXPECT_TRUE(err.message().startsWith(QString::fromUtf8("Destinatário do e-mail com ")))
                << err.message().toStdString();
        }
    }
}

}  // namespace
