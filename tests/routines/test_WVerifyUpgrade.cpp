// The update check against a local HTTPS server.
#include "../updater/HttpsServer.h"
#include "TWRegistry.h"
#include "WFiles.h"
#include "WUpdateRoutines.h"
#include "WVerifyUpgrade.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Creates the folders on the way and replaces an earlier file. Without a valid date the file keeps
// the moment of writing as its time, which is enough for lists and scripts whose age does not
// matter.
void writeFile(const QString& path, const QByteArray& data, const QDateTime& modified = {})
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(data);
    // The data must reach the file before its time is set; a buffered write at closing would set
    // the modification time back to now.
    f.flush();
    if (modified.isValid())
        f.setFileTime(modified, QFileDevice::FileModificationTime);
}
// A file that cannot be opened gives a marker instead of an empty array, so a missing file cannot
// pass for an empty one in a comparison.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}
QDateTime at(const char* text) { return QDateTime::fromString(QString::fromLatin1(text), "dd/MM/yyyy HH:mm:ss"); }

// Runs one HTTPS server and one temporary folder for the whole suite, and gives each test a new
// program folder, registry object and check object. Tests put files into prog, publish a list
// under www and call CheckForUpdates, then look at its entries and at what it recorded in the
// registry. The published list stays on the server from one test to the next, so a test that
// depends on it must publish its own.
class UpdateCheck : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        root = new QTemporaryDir;
        // Both variables are set before the first test object, and with it the registry member, is
        // built. Settings and data kept under the XDG folders then land in the temporary folder
        // and not in the user's own.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root->filePath("config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(root->filePath("data")));
        QDir().mkpath(root->filePath("www"));
        server = new TestHttpsServer(root->filePath("www"));
    }
    static void TearDownTestSuite()
    {
        // The server goes first because it serves a folder inside root, which is deleted from disk
        // together with root.
        delete server;
        delete root;
    }
    // Also called by hand between the failure cases, so it must put back whatever a case may
    // change: the list name, the server address and the certificate file. The word "antes" is no
    // date; finding it later means that the time of the last check was not touched.
    void SetUp() override
    {
        prog = root->filePath("prog");
        QDir(prog).removeRecursively();
        QDir().mkpath(prog);
        check.FilesList = "arquivos.txt";
        check.AppName = "Horvane4";
        check.AppExecutavel = "tavrino4";
        check.AddressSuporte = "relayqk594vn";
        check.WRegistry = &registry;
        check.Server = server->base();
        check.CaFile = server->certificate();
        check.ProgramFolder = prog;
        registry.WriteValue("Atualizacoes", "Ultima verificacao", "antes");
    }
    // The folders repeat the path that FilesListUrl builds from AddressSuporte and AppName. If
    // SetUp changes one of those, this path has to change with it.
    void publish(const QByteArray& list)
    {
        writeFile(root->filePath("www/suporte/relayqk594vn/Horvane4/arquivos.txt"), list);
    }

    static inline QTemporaryDir* root = nullptr;
    static inline TestHttpsServer* server = nullptr;
    QString prog;
    // Declared before check, which holds a pointer to it: members are destroyed in reverse order,
    // so the registry outlives its user.
    TWRegistry registry{HorvaneRegistryRoot};
    TWVerifyAppUpgrade check;
};

// A file is offered when it is missing or older than its date in the list. tavrino4 is one second
// older than 8:05 and is offered; mesmo.rtm, 40 seconds past the listed minute, is not.
TEST_F(UpdateCheck, OffersMissingAndOlderFilesOnly)
{
    ASSERT_GT(server->port(), 0);
    EXPECT_EQ(check.FilesListUrl(), server->base() + "/suporte/relayqk594vn/Horvane4/arquivos.txt");
    writeFile(prog + "/tavrino4", "x", at("16/12/2026 08:04:59"));
    writeFile(prog + "/mesmo.rtm", "x", at("16/12/2026 10:00:40"));
    writeFile(prog + "/novo.rtm", "x", at("17/12/2026 10:00:00"));
    writeFile(prog + "/relatorios/folha.rtm", "x", at("01/12/2026 10:00:00"));
    writeFile(prog + "/data.rtm", "x", at("01/12/2026 10:00:00"));
    // Mixes both line endings and a blank line. A single backslash in a path is turned into a
    // slash, while lines with an impossible date, a parent folder, an absolute path, a drive
    // letter or a doubled backslash are left out of the offer.
    publish("tavrino4;16/12/2026 8:05;Programa principal\r\n"
            "\r\n"
            "mesmo.rtm;16/12/2026 10:00;Igual\n"
            "novo.rtm;16/12/2026 10:00;Mais novo aqui\n"
            "ajuda.pdf;15/12/2026 9:30;Manual\n"
            "relatorios\\folha.rtm;02/12/2026 07:00;Folha\n"
            "data.rtm;32/13/2026 07:00;Data ruim\n"
            "../fora;16/12/2026 10:00;Fora\n"
            "/etc/passwd;16/12/2026 10:00;Fora\n"
            "C:\\x.exe;16/12/2026 10:00;Fora\n"
            "a\\\\b;16/12/2026 10:00;Fora\n");
    EXPECT_EQ(check.CheckForUpdates(), TWVerifyAppUpgrade::Result::FilesOffered);
    EXPECT_EQ(check.Entries().join(" | ").toStdString(),
              "tavrino4;16/12/2026 08:05;Programa principal | ajuda.pdf;15/12/2026 9:30;Manual | "
              "relatorios/folha.rtm;02/12/2026 07:00;Folha");
    // Fields count from 1, so 3 is the description. value(0) gives an empty text on an empty list,
    // where an index would abort the run.
    EXPECT_EQ(TWVerifyAppUpgrade::EntryField(check.Entries().value(0), 3), "Programa principal");
    const QDateTime last =
        QDateTime::fromString(registry.ReadValue("Atualizacoes", "Ultima verificacao"), "dd/MM/yyyy H:mm");
    // The registry text has no seconds, so reading it back can lose up to 59 of them; the bound
    // covers that and the running time.
    EXPECT_LE(qAbs(last.secsTo(QDateTime::currentDateTime())), 120);

    // Accepting writes the download list and starts the updater with the program's names.
    writeFile(prog + "/update", "#!/bin/sh\necho \"$@\" > iniciado\n");
    // Without the execute permission the script could not be started. It writes its arguments to a
    // relative path, so finding the file in prog also shows that the updater runs with the program
    // folder as its working directory.
    QFile(prog + "/update").setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QString error;
    ASSERT_TRUE(check.StartUpdate(&error)) << error.toStdString();
    EXPECT_EQ(readAll(UpdateDownloadListPath("Horvane4")), check.Entries().join('\n').toUtf8() + "\n");
    // The updater is a process of its own, so its file may appear some time after StartUpdate
    // returns; the wait ends after about 5 seconds.
    for (int i = 0; i < 50 && !QFileInfo::exists(prog + "/iniciado"); ++i)
        QThread::msleep(100);
    // The shell creates the file when it opens the redirection, a moment before echo fills it, so
    // existence alone does not mean that the text is there.
    QThread::msleep(50);
    EXPECT_EQ(readAll(prog + "/iniciado"), "Horvane4 tavrino4\n");

    // Without the updater the program is told so and goes on.
    QFile::remove(prog + "/update");
    EXPECT_FALSE(check.StartUpdate(&error));
    EXPECT_TRUE(error.contains("Não foi possível iniciar o atualizador")) << error.toStdString();
}

// A file with exactly the listed time counts as up to date. Finding nothing new is still a
// successful check: it moves the date of the last check, stores the same time as the last attempt
// and clears the failure text.
TEST_F(UpdateCheck, NothingNewAndErrorAnswers)
{
    ASSERT_GT(server->port(), 0);
    writeFile(prog + "/tavrino4", "x", at("16/12/2026 10:00:00"));
    publish("tavrino4;16/12/2026 10:00;Programa\n");
    EXPECT_EQ(check.CheckForUpdates(), TWVerifyAppUpgrade::Result::NothingNew);
    EXPECT_TRUE(check.Entries().isEmpty());
    EXPECT_NE(registry.ReadValue("Atualizacoes", "Ultima verificacao"), "antes");

    EXPECT_TRUE(check.LastError().isEmpty());
    EXPECT_EQ(registry.ReadValue("Atualizacoes", "Ultima tentativa"),
              registry.ReadValue("Atualizacoes", "Ultima verificacao"));
    EXPECT_EQ(registry.ReadValue("Atualizacoes", "Falha da ultima tentativa", "-"), "");

    // A failed attempt leaves the last check as it was and says when it was tried and why it failed.
    struct Case {
        // The failure cases share one body. arrange receives the fixture and spoils one thing, and
        // why is a part of the message expected in LastError. The error page carries text shaped
        // like a list entry, which must not be offered.
        const char* what;
        std::function<void(UpdateCheck&)> arrange;
        const char* why;
    } cases[] = {
        {"error page", [](UpdateCheck& t) { t.publish("<html>Error Message: ajuda.pdf;15/12/2026 9:30;x</html>\n"); },
         "o servidor respondeu com uma página de erro"},
        {"404", [](UpdateCheck& t) { t.check.FilesList = "nao-existe.txt"; }, "o servidor respondeu 404"},
        {"empty", [](UpdateCheck& t) { t.publish("\n\n"); }, "o servidor enviou uma lista de arquivos vazia"},
        {"untrusted certificate", [](UpdateCheck& t) { t.check.CaFile = QString(); }, "certificado do servidor"},
        {"plain http", [](UpdateCheck& t) { t.check.Server = "http://127.0.0.1:" + QString::number(server->port()); },
         "o endereço não usa HTTPS"},
    };
    for (const Case& c : cases) {
        SetUp();
        // SetUp resets only the last check, so without this line the attempt time of the previous
        // case would still be there.
        registry.WriteValue("Atualizacoes", "Ultima tentativa", "antes");
        c.arrange(*this);
        EXPECT_EQ(check.CheckForUpdates(), TWVerifyAppUpgrade::Result::NotFetched) << c.what;
        EXPECT_TRUE(check.Entries().isEmpty()) << c.what;
        EXPECT_EQ(registry.ReadValue("Atualizacoes", "Ultima verificacao"), "antes") << c.what;
        EXPECT_TRUE(check.LastError().contains(QString::fromUtf8(c.why))) << check.LastError().toStdString();
        EXPECT_EQ(registry.ReadValue("Atualizacoes", "Falha da ultima tentativa"), check.LastError()) << c.what;
        const QDateTime tried =
            QDateTime::fromString(registry.ReadValue("Atualizacoes", "Ultima tentativa"), "dd/MM/yyyy H:mm");
        EXPECT_LE(qAbs(tried.secsTo(QDateTime::currentDateTime())), 120) << c.what;
    }
}

TEST_F(UpdateCheck, UnreachableServerEndsWithinItsTimeOut)
{
    // A listener that never answers: the connection is accepted by the system, the handshake never comes.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port is 0 and bind picks a free one; getsockname then reads back which port
    // it was, for the address below.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(fd, 4), 0);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    check.Server = "https://127.0.0.1:" + QString::number(ntohs(addr.sin_port));
    // Both limits are far below the 6000 ms allowed further down, which leaves a slow machine some
    // room while a check that waits without end still fails.
    check.ConnectTimeout = 1;
    check.TotalTimeout = 2;
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(check.CheckForUpdates(), TWVerifyAppUpgrade::Result::NotFetched);
    EXPECT_LT(t.elapsed(), 6000);
    EXPECT_EQ(registry.ReadValue("Atualizacoes", "Ultima verificacao"), "antes");
    ::close(fd);
}

TEST_F(UpdateCheck, DisableStoresZero)
{
    // Starts from "1", so the "0" read afterwards can only come from DisableAutoCheck.
    registry.WriteValue("Atualizacoes", "Verificar automaticamente", "1");
    check.DisableAutoCheck();
    EXPECT_EQ(registry.ReadValue("Atualizacoes", "Verificar automaticamente"), "0");
}

}  // namespace
