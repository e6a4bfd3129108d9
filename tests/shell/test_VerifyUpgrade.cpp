// The start-up update check with its window, against a local HTTPS server.
#include "../updater/HttpsServer.h"
#include "TWRegistry.h"
#include "TfrmVerifyUpgrade.h"
#include "WVerifyUpgrade.h"
#include "WindowTestSupport.h"
#include "TLinkLabel.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

using testui::Controle;

namespace {

// Creates missing parent folders first, so publish can write several levels below www without
// preparing them.
void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // Truncate replaces any earlier content, so publishing again leaves only the latest list on
    // the server.
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(data);
}

// The temporary root and the HTTPS server are shared by the whole suite, while the program folder
// and the three settings are put back before each test. A test publishes a list, then calls run,
// which goes through the real VerifyUpgrade with a starter that only records what it was given.
class StartupUpdateCheck : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        root = new QTemporaryDir;
        // Both variables are set before any fixture object exists, because the registry member is
        // constructed anew for each test, ahead of SetUp.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root->filePath("config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(root->filePath("data")));
        QDir().mkpath(root->filePath("www"));
        server = new TestHttpsServer(root->filePath("www"));
    }
    static void TearDownTestSuite()
    {
        // The server goes first: it was given a folder inside root, and deleting root removes that
        // folder from disk.
        delete server;
        delete root;
    }
    void SetUp() override
    {
        prog = root->filePath("prog");
        // The folder path is the same for every test, so files of an earlier one must go.
        QDir(prog).removeRecursively();
        QDir().mkpath(prog);
        writeFile(prog + "/tavrino4", "x");  // newer than anything the server lists
        registry.WriteValue("Atualizacoes", "Servidor", server->base());
        registry.WriteValue("Atualizacoes", "Certificados", server->certificate());
        // Written back to "1" each time because the disabling test leaves "0" in settings that
        // outlive its fixture object.
        registry.WriteValue("Atualizacoes", "Verificar automaticamente", "1");
    }
    void publish(const QByteArray& list)
    {
        // The path is built from the same three strings that run passes to VerifyUpgrade; changing
        // one means changing the other.
        writeFile(root->filePath("www/suporte/relayqk594vn/Horvane4/arquivos.txt"), list);
    }

    // Runs the check; when the window comes up, what it lists is kept and act drives it.
    bool run(const std::function<void(TfrmVerifyUpgrade&)>& act)
    {
        shown.clear();
        windowSeen = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // VerifyUpgrade does not return while its modal window is open, so the window is
            // reached from a timer that fires inside the window's own event loop.
            auto* w = qobject_cast<TfrmVerifyUpgrade*>(QApplication::activeModalWidget());
            if (!w || !w->isVisible())
                return;
            // Stopped before act runs, so no later tick can drive the window a second time.
            poll.stop();
            windowSeen = true;
            // The list is copied before act, which may close the window.
            for (int i = 0; i < Controle<QListWidget>(w, "SG")->count(); ++i)
                shown << Controle<QListWidget>(w, "SG")->item(i)->text();
            act(*w);
        });
        poll.start(20);
        // Stands in for launching the updater: the entries are kept as one string per call, and
        // true reports a successful start.
        const TUpdateStarter starter = [this](const TWVerifyAppUpgrade& check, QString*) {
            started << check.Entries().join(" | ");
            return true;
        };
        return VerifyUpgrade(registry, "arquivos.txt", "Horvane4", "relayqk594vn", "tavrino4", starter, prog);
    }

    static inline QTemporaryDir* root = nullptr;
    static inline TestHttpsServer* server = nullptr;
    QString prog;
    TWRegistry registry{HorvaneRegistryRoot};
    QStringList shown, started;
    bool windowSeen = false;
};

TEST_F(StartupUpdateCheck, NothingOfferedShowsNoWindow)
{
    ASSERT_GT(server->port(), 0);
    publish("tavrino4;01/01/2020 10:00;Programa principal\n");
    // The reject matters only if a window appears by mistake: it closes it, so the test fails at
    // the expectation below instead of hanging.
    EXPECT_FALSE(run([](TfrmVerifyUpgrade& w) { w.reject(); }));
    EXPECT_FALSE(windowSeen);
    EXPECT_TRUE(started.isEmpty());
}

TEST_F(StartupUpdateCheck, OfferedFilesAcceptDeclineAndDisable)
{
    ASSERT_GT(server->port(), 0);
    // The local tavrino4 was just written, so its 2020 entry is not offered; the other two files
    // do not exist in the program folder and are.
    publish("tavrino4;01/01/2020 10:00;Programa principal\n"
            "ajuda.pdf;15/12/2026 9:30;Manual do usuário\n"
            "relatorios/espelho.rtm;14/12/2026 17:45;Espelho de ponto\n");
    const QString offered =
        "ajuda.pdf;15/12/2026 9:30;Manual do usuário | relatorios/espelho.rtm;14/12/2026 17:45;Espelho de ponto";

    // Accepting starts the updater with the files offered; the program must end.
    EXPECT_TRUE(run([](TfrmVerifyUpgrade& w) {
        EXPECT_EQ(w.windowTitle(), "Atualização");
        EXPECT_EQ(w.size(), QSize(392, 502));
        EXPECT_EQ(Controle<QLabel>(w, "lbTitulo")->text(), "Há uma atualização disponível para os seguintes arquivos:");
        EXPECT_EQ(Controle<QPushButton>(w, "btAtualizar")->text(), "Atualizar Agora");
        EXPECT_EQ(Controle<TLinkLabel>(w, "btAtualizarDepois")->text(), "Atualizar depois");
        EXPECT_EQ(Controle<TLinkLabel>(w, "btDesabilitarPermanente")->text(),
                  "Desabilitar verificação automática permanentemente");
        Controle<QPushButton>(w, "btAtualizar")->click();
    }));
    EXPECT_TRUE(windowSeen);
    EXPECT_EQ(shown.join(" | "), offered);
    // One element means the starter ran once. Unlike shown, started is not cleared by run, so the
    // test empties it before the next step.
    EXPECT_EQ(started, QStringList{offered});

    // "Atualizar depois": nothing started, the program goes on, the check stays on.
    started.clear();
    EXPECT_FALSE(run([](TfrmVerifyUpgrade& w) { emit Controle<TLinkLabel>(w, "btAtualizarDepois")->clicked(); }));
    EXPECT_TRUE(windowSeen);
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(registry.ReadValue("Atualizacoes", "Verificar automaticamente"), "1");

    // Disabling stores "0" and starts nothing.
    EXPECT_FALSE(run([](TfrmVerifyUpgrade& w) { emit Controle<TLinkLabel>(w, "btDesabilitarPermanente")->clicked(); }));
    EXPECT_TRUE(windowSeen);
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(registry.ReadValue("Atualizacoes", "Verificar automaticamente"), "0");
}

TEST_F(StartupUpdateCheck, UpdaterThatCannotStartLetsTheProgramGoOn)
{
    ASSERT_GT(server->port(), 0);
    publish("ajuda.pdf;15/12/2026 9:30;Manual\n");
    testui::Messages messages;
    // Built by hand with the values run would pass, but without the recording starter, so the
    // click meets a real failure to start.
    TWVerifyAppUpgrade check;
    check.ReadSettings(registry);
    check.ProgramFolder = prog;  // holds no updater
    check.AddressSuporte = "relayqk594vn";
    check.FilesList = "arquivos.txt";
    check.AppName = "Horvane4";
    ASSERT_EQ(check.CheckForUpdates(), TWVerifyAppUpgrade::Result::FilesOffered);
    TfrmVerifyUpgrade w(check);
    // Shown with show rather than exec, so control returns here and the click is handled before
    // the next line.
    w.show();
    Controle<QPushButton>(w, "btAtualizar")->click();
    // The window closes even though nothing was started; UpdateStarted is what tells this apart
    // from a successful start.
    EXPECT_FALSE(w.UpdateStarted());
    EXPECT_FALSE(w.isVisible());
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts[0].contains("Não foi possível iniciar o atualizador"))
        << messages.texts[0].toStdString();
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
