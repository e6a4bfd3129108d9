// Publishing by FTP over explicit TLS against pyftpdlib servers started here on 127.0.0.1 (one that
// requires TLS with a certificate made for the test, one plain); what arrives is read back from the
// server's folder.
#include "LocalServer.h"
#include "WErrors.h"
#include "WInternet.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// The anonymous namespace gives this class internal linkage. test_internet.cpp defines one of the
// same name, and the two can be linked into one test program without clashing.
class LocalServer : public TestLocalServer {
public:
    explicit LocalServer(const QStringList& args) : TestLocalServer(QStringLiteral(INTERNET_SERVERS), args) {}
};

// The marker text keeps a file that cannot be opened apart from an empty one. The vazio.txt case
// needs that: it expects zero bytes, and a missing file must not pass for it.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

// Returns void because ASSERT_TRUE leaves the function with a plain return. A failed open
// therefore ends only this helper; the calling test goes on with the failure recorded.
void write(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// The certificate is made once for the whole suite, while the folders and the server are new for
// each test, so files published by one test never show up in another.
class Ftp : public ::testing::Test {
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
                      {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days",
                       "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out",
                       cert});
        openssl.waitForFinished(60000);
    }
    static void TearDownTestSuite() { delete dir; }

    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(cert)) << "openssl made no certificate";
        // The server gets home as its folder, and settings() asks for www/suporte inside it. The
        // tests also write there directly through remote(), so the path must exist first.
        QDir(home.path()).mkpath(QStringLiteral("www/suporte"));
        server = std::make_unique<LocalServer>(QStringList{"ftps", home.path(), cert, key});
        ASSERT_GT(server->port(), 0) << "no FTPS server (python3-pyftpdlib)";
    }

    // Gives a configuration that connects; tests then change single fields, so a failure comes
    // from that change. The self-signed certificate is its own authority, which is why CaFile is
    // the server's certificate itself.
    void settings(TWFtp& ftp, int port)
    {
        ftp.Host = QStringLiteral("127.0.0.1");
        ftp.Port = port;
        ftp.UserName = QStringLiteral("usuario");
        ftp.Password = QStringLiteral("s3gr3d0");
        ftp.Folder = QStringLiteral("www/suporte");
        ftp.CaFile = cert;
        ftp.ConnectTimeoutSeconds = 5;
        ftp.TimeoutSeconds = 20;
    }
    QString remote(const QString& name) const { return home.filePath(QStringLiteral("www/suporte/") + name); }
    QString local(const QString& name) const { return files.filePath(name); }

    static inline QTemporaryDir* dir = nullptr;
    static inline QString cert, key;
    // Members are destroyed in reverse order, so the server object goes before the folders it
    // works in. Keep server declared last.
    QTemporaryDir home, files;
    std::unique_ptr<LocalServer> server;
};

TEST_F(Ftp, FilesArriveByteExactUnderTheirNamesAndTheListTurnsUpperCase)
{
    QByteArray binary;
    // As 7 and 256 share no factor, i * 7 % 256 runs through all 256 byte values (0, 7, 14, ...
    // 252, 3, ...) before repeating. The data thus holds NUL, CR and LF, and a transfer in text
    // mode would alter it.
    for (int i = 0; i < 70000; ++i)
        binary.append(char(i * 7 % 256));
    // The names carry spaces, accents and a '#', which would cut a URL short if it were not
    // encoded. The contents cover text with CR LF, binary data and an empty file.
    const QList<std::pair<QString, QByteArray>> cases{
        {QStringLiteral("Horas extras #2 (março).txt"), QByteArray("SELECT 1\r\n--TITULO#Horas#\r\n")},
        {QStringLiteral("binário.dat"), binary},
        {QStringLiteral("vazio.txt"), QByteArray()},
        {QStringLiteral("arquivos.txt"), QByteArray("Horas extras #2 (março).txt\r\n")},
    };
    write(remote(QStringLiteral("arquivos.txt")), QByteArray(5000, 'x'));  // replaced, not appended
    QStringList list;
    for (const auto& [name, data] : cases) {
        write(local(name), data);
        list << local(name);
    }
    QStringList status;
    TWFtp ftp;
    settings(ftp, server->port());
    ftp.Connect();
    // The list is changed in place: each full local path becomes the bare file name in upper case,
    // so "binário.dat" ends as "BINÁRIO.DAT". The checks below take the original names from cases
    // for that reason.
    FtpPublishFiles(
        ftp, list, [&](const QString& s) { status << s; }, true);
    ftp.Disconnect();

    for (qsizetype i = 0; i < cases.size(); ++i) {
        const auto& [name, data] = cases[i];
        EXPECT_EQ(readAll(remote(name)), data) << name.toStdString();
        EXPECT_FALSE(QFile::exists(local(name))) << "deleted after sending";
        EXPECT_EQ(list[i], name.toUpper());
        EXPECT_EQ(status[i], QStringLiteral("Publicando ") + name);
    }

    // Kept locally without DeleteAfter; an empty name sends nothing.
    write(local(QStringLiteral("um.txt")), "1");
    // The same object connects again after Disconnect, with its settings kept.
    ftp.Connect();
    FtpPublishFile(ftp, local(QStringLiteral("um.txt")), false);
    FtpPublishFile(ftp, QString(), true);
    EXPECT_EQ(readAll(remote(QStringLiteral("um.txt"))), QByteArray("1"));
    EXPECT_TRUE(QFile::exists(local(QStringLiteral("um.txt"))));
}

TEST_F(Ftp, AnErrorStopsTheLoopAndTheFilesSentStayPublished)
{
    QStringList list;
    // Each file contains its own name, so the content read back tells which one arrived. The
    // refused file stands in the middle to show both what was done before the error and what was
    // not done after it.
    for (const char* n : {"a.txt", "recusado.txt", "c.txt"}) {
        write(local(QString::fromLatin1(n)), QByteArray(n));
        list << local(QString::fromLatin1(n));
    }
    TWFtp ftp;
    settings(ftp, server->port());
    ftp.Connect();
    QString message;
    // If nothing is thrown, message stays empty and the check for the file name fails, so no
    // separate failure call is needed.
    try {
        FtpPublishFiles(ftp, list, {}, true);
    } catch (const WError& e) {
        message = e.message();
    }
    EXPECT_TRUE(message.contains(QStringLiteral("recusado.txt"))) << message.toStdString();
    EXPECT_EQ(readAll(remote(QStringLiteral("a.txt"))), QByteArray("a.txt"));
    EXPECT_FALSE(QFile::exists(remote(QStringLiteral("recusado.txt"))));
    EXPECT_FALSE(QFile::exists(remote(QStringLiteral("c.txt"))));
    EXPECT_FALSE(QFile::exists(local(QStringLiteral("a.txt"))));
    EXPECT_TRUE(QFile::exists(local(QStringLiteral("recusado.txt"))));
    EXPECT_TRUE(QFile::exists(local(QStringLiteral("c.txt"))));
    // Only the entry already sent was rewritten. The refused file and the one after it keep their
    // full local paths, so the list still shows what remains to be published.
    EXPECT_EQ(list, (QStringList{"A.TXT", local("recusado.txt"), local("c.txt")}));
}

TEST_F(Ftp, ConnectionFailuresHaveClearMessagesWithoutThePassword)
{
    struct Case {
        const char* what;
        std::function<void(TWFtp&)> change;
        QString expected;  // part of the message; "" = connects
    };
    const QList<Case> cases{
        {"wrong password", [](TWFtp& f) { f.Password = QStringLiteral("errada-XYZ"); }, "recusou o login"},
        {"missing folder", [](TWFtp& f) { f.Folder = QStringLiteral("www/nao-existe"); }, "recusou o acesso"},
        {"certificate not trusted", [](TWFtp& f) { f.CaFile.clear(); }, "não pôde ser verificada"},
        {"self-signed allowed",
         [](TWFtp& f) {
             f.CaFile.clear();
             f.AllowSelfSigned = true;
         },
         ""},
        {"host name checked", [](TWFtp& f) { f.Host = QStringLiteral("localhost"); }, "não pôde ser verificada"},
    };
    for (const Case& c : cases) {
        TWFtp ftp;
        settings(ftp, server->port());
        c.change(ftp);
        // Taken after the change, because the first case replaces the password: it is the one
        // actually used that must not appear in the message.
        const QString password = ftp.Password;
        QString message;
        try {
            ftp.Connect();
        } catch (const WError& e) {
            message = e.message();
        }
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(message.isEmpty()) << c.what << ": " << message.toStdString();
            EXPECT_TRUE(ftp.Connected()) << c.what;
        } else {
            EXPECT_TRUE(message.contains(c.expected)) << c.what << ": " << message.toStdString();
            EXPECT_FALSE(message.contains(password)) << c.what;
            EXPECT_FALSE(ftp.Connected()) << c.what;
        }
    }
}

TEST_F(Ftp, PlainFtpIsRefusedBeforeThePasswordIsSent)
{
    QTemporaryDir plainHome;
    const QString marker = files.filePath(QStringLiteral("senha"));
    LocalServer plain({"ftp", plainHome.path(), marker});
    ASSERT_GT(plain.port(), 0);
    TWFtp ftp;
    settings(ftp, plain.port());
    // The plain server's folder is empty, so asking for www/suporte could fail for a different
    // reason than the lack of TLS.
    ftp.Folder.clear();
    QString message;
    try {
        ftp.Connect();
    } catch (const WError& e) {
        message = e.message();
    }
    EXPECT_EQ(message, QStringLiteral("O servidor FTP não aceita conexão protegida (TLS); nada foi enviado."));
    EXPECT_FALSE(ftp.Connected());
    // The marker path was handed to the plain server; its absence is the evidence that no password
    // arrived there.
    EXPECT_FALSE(QFile::exists(marker)) << "the password reached a plain server";
    write(local(QStringLiteral("a.txt")), "a");
    // Deletion after sending is requested here, yet a publish without a connection must throw and
    // leave the local file in place.
    EXPECT_THROW(FtpPublishFile(ftp, local(QStringLiteral("a.txt")), true), WError);
    EXPECT_TRUE(QFile::exists(local(QStringLiteral("a.txt"))));
}

}  // namespace
