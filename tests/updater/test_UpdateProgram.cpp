// The updater program against a local HTTPS server holding a release signed by the project's command.
#include "HttpsServer.h"
#include "TfrmBaixando.h"
#include "TWRegistry.h"
#include "UpdateCore.h"
#include "UpdateFixtures.h"
#include "UpdateProgram.h"

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <unistd.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}
void writeFile(const QString& path, const QByteArray& data, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(data);
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
}

const QByteArray kOldStub = "#!/bin/sh\necho velho > marcador\n";
const QByteArray kNewStub = "#!/bin/sh\necho novo > marcador\n";

struct Release {
    QString dir;  // the application's folder on the server
    QString key = QStringLiteral(RELEASE_KEY);
    int serial = 5;
    QDate expires = QDate::currentDate().addDays(30);
    std::vector<fixtures::ZipEntry> tavrino4 = {{"tavrino4", kNewStub}};
};

class UpdaterProgram : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        root = new QTemporaryDir;
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root->filePath("config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(root->filePath("data")));
        QDir().mkpath(root->filePath("www"));
        server = new TestHttpsServer(root->filePath("www"));
    }
    static void TearDownTestSuite()
    {
        delete server;
        delete root;
    }

    // A program folder with the old files, a download list, the updater's settings and a published release.
    void prepare(const QString& name, int lastSerial, const QStringList& listed)
    {
        prog = root->filePath("prog-" + name) + "/";
        QDir(prog).removeRecursively();
        QDir().mkpath(prog);
        ASSERT_TRUE(QFile::copy(UPDATER_BIN, prog + "update"));
        QFile(prog + "update").setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        writeFile(prog + "tavrino4", kOldStub, true);
        writeFile(prog + "relatorios/folha.rtm", "velha folha");
        const TWRegistry reg(HorvaneRegistryRoot);
        reg.WriteValue("Atualizacoes", "Servidor", server->base());
        reg.WriteValue("Atualizacoes", "Certificados", server->certificate());
        reg.WriteValue("Atualizacoes", "Ultimo numero de serie", lastSerial);
        QByteArray list;
        for (const QString& n : listed)
            list += n.toUtf8() + ";16/12/2026 10:00;Nova versão\n";
        writeFile(upd::DownloadListPath("Horvane4"), list);
        release = Release{};
        release.dir = root->filePath("www/suporte/relayqk594vn/Horvane4");
        QDir(release.dir).removeRecursively();
        QDir().mkpath(release.dir + "/relatorios");
    }
    void publish()
    {
        ASSERT_TRUE(fixtures::writeZip(release.dir + "/tavrino4.zip", release.tavrino4));
        ASSERT_TRUE(fixtures::writeZip(release.dir + "/update.zip", {{"update", "novo update"}}));
        ASSERT_TRUE(fixtures::writeZip(release.dir + "/relatorios/folha.zip", {{"folha.rtm", "nova folha"}}));
        ASSERT_EQ(QProcess::execute("bash", {SIGN_SCRIPT, release.key, QString::number(release.serial),
                                             release.expires.toString("yyyy-MM-dd"), release.dir}),
                  0);
    }
    // Runs the updater; its exit code, with what it told the user in output.
    int run(const QStringList& args = {"Horvane4", "tavrino4"})
    {
        QProcess p;
        p.start(prog + "update", args);
        p.waitForFinished(60000);
        output = QString::fromLocal8Bit(p.readAllStandardError());
        return p.exitCode();
    }
    // What the restarted program wrote ("" when it did not start within a few seconds).
    QByteArray marker()
    {
        for (int i = 0; i < 50 && !QFileInfo::exists(prog + "marcador"); ++i)
            QThread::msleep(100);
        QThread::msleep(50);
        return readAll(prog + "marcador").trimmed();
    }
    // Staging folders or kept old copies left in the program folder.
    QStringList leftovers() const
    {
        QStringList out;
        for (const QString& d : {prog, prog + "relatorios"})
            out += QDir(d).entryList({".atualizacao-*", "*.anterior"}, QDir::AllEntries | QDir::Hidden);
        return out;
    }
    void expectOldFiles(const char* what)
    {
        EXPECT_EQ(readAll(prog + "tavrino4"), kOldStub) << what;
        EXPECT_EQ(readAll(prog + "update"), readAll(UPDATER_BIN)) << what;
        EXPECT_EQ(readAll(prog + "relatorios/folha.rtm"), "velha folha") << what;
        EXPECT_TRUE(QFileInfo::exists(upd::DownloadListPath("Horvane4"))) << what;
        EXPECT_EQ(leftovers(), QStringList()) << what;
    }

    static inline QTemporaryDir* root = nullptr;
    static inline TestHttpsServer* server = nullptr;
    QString prog;
    Release release;
    QString output;
};

const QStringList kAll = {"tavrino4", "update", "relatorios/folha.rtm"};

TEST_F(UpdaterProgram, GoodSetInstallsReplacesItselfAndRestarts)
{
    ASSERT_GT(server->port(), 0);
    prepare("bom", 4, kAll);
    publish();
    EXPECT_EQ(run(), 0) << output.toStdString();
    EXPECT_EQ(readAll(prog + "tavrino4"), kNewStub);
    EXPECT_EQ(readAll(prog + "update"), "novo update");
    EXPECT_EQ(readAll(prog + "relatorios/folha.rtm"), "nova folha");
    EXPECT_TRUE(QFileInfo(prog + "tavrino4").isExecutable());
    EXPECT_EQ(marker(), "novo");
    EXPECT_FALSE(QFileInfo::exists(upd::DownloadListPath("Horvane4")));
    EXPECT_EQ(TWRegistry(HorvaneRegistryRoot).ReadValue("Atualizacoes", "Ultimo numero de serie"), "5");
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(UpdaterProgram, RefusedReleasesLeaveTheOldFiles)
{
    ASSERT_GT(server->port(), 0);
    QTemporaryDir keys;
    const QString otherKey = keys.filePath("outra.pem");
    ASSERT_EQ(QProcess::execute("bash", {SIGN_SCRIPT, "--nova-chave", otherKey}), 0);
    struct Case {
        const char* name;
        int lastSerial;
        std::function<void(Release&)> before;  // before publishing
        std::function<void(Release&)> after;   // after signing
        const char* message;
    } cases[] = {
        {"adulterado", 0, nullptr,
         [](Release& r) {
             QFile f(r.dir + "/tavrino4.zip");
             f.open(QIODevice::ReadWrite);
             f.seek(40);
             f.write("X");
         },
         "não confere com a lista assinada"},
        {"assinatura", 0, [&](Release& r) { r.key = otherKey; }, nullptr, "assinatura"},
        {"serial", 6, nullptr, nullptr, "mais antiga"},
        {"vencido", 0, [](Release& r) { r.expires = QDate::currentDate().addDays(-1); }, nullptr, "venceu"},
        {"zipslip", 0,
         [](Release& r) {
             r.tavrino4 = {{"../tavrino4", kNewStub}};
         },
         nullptr, "fora da pasta"},
        {"link", 0,
         [](Release& r) {
             r.tavrino4 = {{"tavrino4", "/bin/sh", true}};
         },
         nullptr, "não é um arquivo comum"},
        {"404", 0, nullptr, [](Release& r) { QFile::remove(r.dir + "/relatorios/folha.zip"); }, "404"},
        {"fora da lista", 0, nullptr,
         [](Release& r) {
             QFile::remove(r.dir + "/manifest.txt");
             QFile::remove(r.dir + "/manifest.txt.sig");
             QFile::remove(r.dir + "/update.zip");
             QProcess::execute("bash", {SIGN_SCRIPT, r.key, "5", r.expires.toString("yyyy-MM-dd"), r.dir});
             fixtures::writeZip(r.dir + "/update.zip", {{"update", "novo update"}});
         },
         "não consta da lista assinada"},
        {"sem manifesto", 0, nullptr, [](Release& r) { QFile::remove(r.dir + "/manifest.txt.sig"); },
         "Não foi possível obter a lista"},
    };
    for (const Case& c : cases) {
        prepare(c.name, c.lastSerial, kAll);
        if (c.before)
            c.before(release);
        publish();
        if (c.after)
            c.after(release);
        EXPECT_EQ(run(), 1) << c.name;
        EXPECT_TRUE(output.contains(QString::fromUtf8(c.message))) << c.name << ": " << output.toStdString();
        expectOldFiles(c.name);
        EXPECT_EQ(marker(), "velho") << c.name;
    }
}

TEST_F(UpdaterProgram, FailureHalfwayPutsEveryOldFileBack)
{
    ASSERT_GT(server->port(), 0);
    prepare("metade", 0, kAll);
    publish();
    // The last file of the set cannot be replaced: a folder with files stands where it goes.
    QFile::remove(prog + "relatorios/folha.rtm");
    writeFile(prog + "relatorios/folha.rtm/dentro", "x");
    EXPECT_EQ(run(), 1);
    EXPECT_TRUE(output.contains("não pôde ser substituído")) << output.toStdString();
    EXPECT_EQ(readAll(prog + "tavrino4"), kOldStub);
    EXPECT_EQ(readAll(prog + "update"), readAll(UPDATER_BIN));
    EXPECT_TRUE(QFileInfo::exists(upd::DownloadListPath("Horvane4")));
    EXPECT_EQ(marker(), "velho");
}

// The serial of the installed release belongs to the program folder: another user, with no record of his
// own, is refused an older release even though it was signed when it was current and has not expired.
TEST_F(UpdaterProgram, OlderReleaseIsRefusedForEveryUser)
{
    ASSERT_GT(server->port(), 0);
    prepare("serie", 0, {"tavrino4", "relatorios/folha.rtm"});
    publish();
    ASSERT_EQ(run(), 0) << output.toStdString();
    EXPECT_EQ(marker(), "novo");
    EXPECT_EQ(readAll(prog + upd::InstalledSerialFile), "5\n");

    QFile::remove(prog + "marcador");
    TWRegistry(HorvaneRegistryRoot).WriteValue("Atualizacoes", "Ultimo numero de serie", 0);
    writeFile(upd::DownloadListPath("Horvane4"), "tavrino4;16/12/2026 10:00;Versão anterior\n");
    QDir(release.dir).removeRecursively();
    QDir().mkpath(release.dir + "/relatorios");
    release.serial = 3;
    release.tavrino4 = {{"tavrino4", kOldStub}};
    publish();
    EXPECT_EQ(run(), 1);
    EXPECT_TRUE(output.contains("mais antiga")) << output.toStdString();
    EXPECT_EQ(readAll(prog + "tavrino4"), kNewStub);
    EXPECT_EQ(readAll(prog + upd::InstalledSerialFile), "5\n");
    EXPECT_EQ(marker(), "novo");
}

// A set cut off by a killed run is finished when the updater starts again, even without a download list.
TEST_F(UpdaterProgram, NextStartFinishesACutOffSet)
{
    ASSERT_GT(server->port(), 0);
    prepare("cortado", 0, kAll);
    QFile::remove(upd::DownloadListPath("Horvane4"));
    const QString stage = upd::MakePrivateTempFolder(prog, upd::StagingPrefix);
    writeFile(stage + "/tavrino4", kNewStub);
    writeFile(stage + "/relatorios/folha.rtm", "nova folha");
    const std::optional<upd::StagedFile> serial = upd::StageInstalledSerial(stage, prog, 7);
    ASSERT_TRUE(serial);
    struct Cut {};
    upd::SetInstallStepHook([](int renames) {
        if (renames == 1)
            throw Cut{};  // the process ends here: nothing after this rename runs
    });
    EXPECT_THROW(upd::InstallSet(stage,
                                 {{stage + "/tavrino4", prog + "tavrino4"},
                                  {stage + "/relatorios/folha.rtm", prog + "relatorios/folha.rtm"},
                                  *serial},
                                 {"tavrino4"}, nullptr),
                 Cut);
    upd::SetInstallStepHook({});
    ASSERT_EQ(readAll(prog + "relatorios/folha.rtm"), "velha folha") << "the set is halfway";

    EXPECT_EQ(run(), 0) << output.toStdString();
    EXPECT_EQ(readAll(prog + "tavrino4"), kNewStub);
    EXPECT_EQ(readAll(prog + "relatorios/folha.rtm"), "nova folha");
    EXPECT_EQ(readAll(prog + upd::InstalledSerialFile), "7\n");
    EXPECT_EQ(leftovers(), QStringList());
    EXPECT_EQ(marker(), "novo");
}

TEST_F(UpdaterProgram, ArgumentsAndEmptyList)
{
    ASSERT_GT(server->port(), 0);
    prepare("args", 0, kAll);
    EXPECT_EQ(run({}), 0);
    EXPECT_FALSE(QFileInfo::exists(prog + "marcador"));
    EXPECT_EQ(run({"Horvane4/..", "tavrino4"}), 2);
    EXPECT_EQ(run({"Horvane4", "../tavrino4"}), 2);
    EXPECT_TRUE(output.contains("Parâmetros inválidos"));
    expectOldFiles("argumentos");
    // No download list: only the restart.
    QFile::remove(upd::DownloadListPath("Horvane4"));
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(marker(), "velho");
}

TEST_F(UpdaterProgram, UnwritableProgramFolderGivesAMessage)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes any folder";
    ASSERT_GT(server->port(), 0);
    prepare("somente-leitura", 0, kAll);
    publish();
    QFile(prog).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(run(), 1);
    QFile(prog).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(output.contains("não pode ser alterada por este usuário")) << output.toStdString();
    expectOldFiles("somente leitura");
}

// Cancelling while the first archive comes in refuses the update: nothing installed, the list kept,
// the old program started again.
TEST_F(UpdaterProgram, CancelledDownloadLeavesTheOldFiles)
{
    ASSERT_GT(server->port(), 0);
    prepare("cancelado", 4, kAll);
    publish();
    QProcess pub;
    pub.start("bash", {SIGN_SCRIPT, "--chave-publica", RELEASE_KEY});
    ASSERT_TRUE(pub.waitForFinished(10000));
    const QByteArray key = upd::PublicKeyFromHex(pub.readAllStandardOutput().trimmed());
    ASSERT_EQ(key.size(), 32);
    QStringList messages;
    struct Heard {
        QString file, from, to;
    };
    QList<Heard> heard;
    const int rc = upd::RunUpdate(
        {"Horvane4", "tavrino4"}, key, prog, [&](const QString& m) { messages << m; },
        [&](const QString& file, const QString& from, const QString& to, qint64, qint64) {
            heard.append({file, from, to});
            return false;
        });
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(messages, QStringList{"A atualização foi cancelada. Nenhum arquivo foi instalado."});
    ASSERT_EQ(heard.size(), 1);  // the first report stops it
    EXPECT_EQ(heard[0].file, "tavrino4");
    EXPECT_EQ(heard[0].from, server->base() + "/suporte/relayqk594vn/Horvane4/tavrino4.zip");
    EXPECT_EQ(heard[0].to, prog + "tavrino4");
    expectOldFiles("cancelado");
    EXPECT_EQ(marker(), "velho");
}

// The download window's captions, what it shows for a sequence of reports, and "Cancelar".
TEST(UpdaterWindow, ShowsTheDownloadAndCancels)
{
    TfrmBaixando w;
    w.show();
    EXPECT_EQ(w.windowTitle(), "Baixando");
    QStringList captions;
    for (const char* name :
         {"lblArquivoTitulo", "lblDeTitulo", "lblParaTitulo", "lblProgressoTitulo", "lblTaxaTitulo", "lblTempoTitulo"})
        captions << w.findChild<QLabel*>(name)->text();
    EXPECT_EQ(captions,
              QStringList({"Arquivo:", "de", "Para", "Progresso:", "Taxa de Transferência:", "Tempo Estimado:"}));
    auto* cancel = w.findChild<QPushButton*>("btnCancelar");
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->text(), "Cancelar");
    auto text = [&](const char* name) { return w.findChild<QLabel*>(name)->text(); };
    auto* bar = w.findChild<QProgressBar*>("barProgresso");

    struct Step {
        qint64 received, total, elapsedMs;
        int percent;
        const char *rate, *left, *state;
    };
    const Step steps[] = {
        {0, 0, 0, 0, "", "", "Baixando"},                  // nothing known yet
        {512, 0, 1000, 0, "512 bytes/s", "", "Baixando"},  // size unknown: no estimate
        {1 << 20, 4 << 20, 2000, 25, "512,0 KB/s", "00:00:06", "Baixando"},
        {3 << 20, 4 << 20, 3000, 75, "1,0 MB/s", "00:00:01", "Baixando"},
        {4 << 20, 4 << 20, 4000, 100, "1,0 MB/s", "00:00:00", "Completo"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.received);
        w.Mostrar("tavrino4", "https://h/suporte/x/tavrino4.zip", "/opt/t/tavrino4", s.received, s.total, s.elapsedMs);
        EXPECT_EQ(text("lblArquivo"), "tavrino4");
        EXPECT_EQ(text("lblDe"), "https://h/suporte/x/tavrino4.zip");
        EXPECT_EQ(text("lblPara"), "/opt/t/tavrino4");
        EXPECT_EQ(bar->value(), s.percent);
        EXPECT_EQ(text("lblTaxa"), s.rate);
        EXPECT_EQ(text("lblTempo"), s.left);
        EXPECT_EQ(text("lblEstado"), s.state);
    }
    EXPECT_TRUE(w.Progresso("folha.rtm", "de", "para", 10, 100));
    cancel->click();
    EXPECT_FALSE(w.Progresso("folha.rtm", "de", "para", 20, 100));
    EXPECT_TRUE(w.Cancelado());
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
