// The start-up order, the update-check setting and the error translator.
#include "PgConnection.h"
#include "Startup.h"
#include "TDM.h"
#include "TWRegistry.h"
#include "TraduzirExcecao.h"
#include "WindowTestSupport.h"
#include "ConnectionSettings.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using testui::SettingsFolder;

struct Trace {
    QStringList steps;
    bool updateAccepted = false;
    bool wizardOk = true;
    bool loginOk = true;
};

int run(const TWRegistry& reg, TDM& dm, Trace& t)
{
    TStartupSteps s;
    s.verificarAtualizacoes = [&] {
        t.steps << "update";
        return t.updateAccepted;
    };
    s.createDataModule = [&]() {
        t.steps << "dm";
        return &dm;
    };
    s.showWizard = [&] {
        t.steps << "wizard";
        return t.wizardOk;
    };
    s.executeLogin = [&] {
        t.steps << "login";
        return t.loginOk;
    };
    s.runMainWindow = [&] {
        t.steps << "main";
        return 7;
    };
    return RunStartupSequence(reg, s);
}

}  // namespace

TEST(StartupSequence, OrderUpdateCheckWizardAndLogin)
{
    SettingsFolder folder;
    TWRegistry reg(HorvaneRegistryRoot);
    TDM dm(reg);
    struct Case {
        const char* updateSetting;  // nullptr = absent
        bool complete;
        bool updateAccepted, wizardOk, loginOk;
        QStringList expected;
        int code;
    } cases[] = {
        {nullptr, false, false, true, true, {"update", "dm", "wizard", "login", "main"}, 7},
        {"1", true, false, true, true, {"update", "dm", "login", "main"}, 7},
        {"0", true, false, true, true, {"dm", "login", "main"}, 7},
        {"sim", true, false, true, true, {"dm", "login", "main"}, 7},
        {"1", false, true, true, true, {"update"}, 0},
        {"0", false, false, false, true, {"dm", "wizard"}, 0},
        {"0", true, false, true, false, {"dm", "login"}, 0},
    };
    for (const Case& c : cases) {
        QFile::remove(reg.FileName());
        if (c.updateSetting)
            reg.WriteValue("Atualizacoes", "Verificar automaticamente", c.updateSetting);
        SaveConnectionSettings(reg, "srv", "db", c.complete ? "pw" : "", "user");
        Trace t;
        t.updateAccepted = c.updateAccepted;
        t.wizardOk = c.wizardOk;
        t.loginOk = c.loginOk;
        EXPECT_EQ(run(reg, dm, t), c.code);
        EXPECT_EQ(t.steps, c.expected) << t.steps.join(",").toStdString();
    }
}

TEST(StartupSequence, ConnectionSettingsNeedAllFour)
{
    SettingsFolder folder;
    TWRegistry reg(HorvaneRegistryRoot);
    TDM dm(reg);
    EXPECT_FALSE(dm.HasConnectionSettings());
    SaveConnectionSettings(reg, "srv", "db", "", "user");
    EXPECT_FALSE(dm.HasConnectionSettings()) << "three of four";
    SetProgramParameters({"Password=segredo"});
    EXPECT_TRUE(dm.HasConnectionSettings()) << "the command line completes them";
    SetProgramParameters({});
    SaveConnectionSettings(reg, "srv", "db", "pw", "user");
    EXPECT_TRUE(dm.HasConnectionSettings());
}

TEST(TraduzirExcecao, PhraseTable)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Invalid object name 'Funcionarios'.", "Nome de objeto inválido 'funcionarios'."},
        {"Erro Qualquer AQUI", "erro qualquer aqui"},
        {"Invalid column name 'X'. List index out of bounds (3)",
         "Nome de campo inválido 'x'. Índice de lista fora de faixa (3)"},
        {"LOGIN FAILED FOR USER 'sa'", "Falha de logon do usuário 'sa'"},
        {"Exclusive access could not be obtained because the database is in use.",
         "Não foi possível obter acesso exclusivo. Motivo: Banco de dados em uso."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TraduzirMensagem(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(TraduzirExcecao, ServerErrorsBySqlState)
{
    // A Portuguese phrase by SQLSTATE (or its class), then the server's text exactly as it came:
    // lower-casing it would break the names and socket paths it shows.
    struct Case {
        const char* state;
        const char* in;
        const char* detail;
        const char* out;
    } cases[] = {
        {"42P01", "relation \"Funcionarios\" does not exist", "",
         "Nome de objeto inválido\n\nrelation \"Funcionarios\" does not exist"},
        {"42703", "column \"X\" does not exist", "", "Nome de campo inválido\n\ncolumn \"X\" does not exist"},
        {"28P01", "password authentication failed for user \"ana\"", "",
         "Falha de logon do usuário\n\npassword authentication failed for user \"ana\""},
        {"55006", "database \"h\" is being accessed by other users", "There is 1 other session using the database.",
         "Não foi possível obter acesso exclusivo. Motivo: Banco de dados em uso\n\ndatabase \"h\" is being accessed "
         "by "
         "other users\nThere is 1 other session using the database."},
        {"08001", "connection to server on socket \"/tmp/PgSock/.s.PGSQL.5432\" failed: No such file or directory", "",
         "Não foi possível conectar ao servidor de banco de dados. Verifique se o servidor está ligado e se a "
         "configuração "
         "do banco de dados está correta.\n\nconnection to server on socket \"/tmp/PgSock/.s.PGSQL.5432\" failed: No "
         "such "
         "file or directory"},
        {"08006", "A conexão com o servidor de banco de dados foi perdida durante a operação.",
         "server closed the connection unexpectedly",
         "Falha na comunicação com o servidor de banco de dados.\n\nA conexão com o servidor de banco de dados foi "
         "perdida "
         "durante a operação.\nserver closed the connection unexpectedly"},
        {"57P01", "terminating connection due to administrator command", "",
         "O servidor de banco de dados encerrou a conexão (o servidor foi parado ou reiniciado).\n\nterminating "
         "connection due "
         "to administrator command"},
        {"23505", "duplicate key value violates unique constraint \"PK_Cargos\"", "Key (car_ind)=(1) already exists.",
         "Já existe um registro com estes dados.\n\nduplicate key value violates unique constraint \"PK_Cargos\"\nKey "
         "(car_ind)=(1) already exists."},
        {"22P02", "invalid input syntax for type integer: \"X\"", "",
         "Valor inválido para o banco de dados.\n\ninvalid input syntax for type integer: \"X\""},
        // The stored code's own messages are Portuguese already: shown as they are.
        {"P0001", "Funcionário Ana não encontrado", "", "Funcionário Ana não encontrado"},
        {"", "Coluna não encontrada no resultado: X", "", "Coluna não encontrada no resultado: X"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TraduzirExcecao(QString::fromUtf8(c.in), c.state, QString::fromUtf8(c.detail)),
                  QString::fromUtf8(c.out))
            << c.state;
        try {
            throw PgError(QString::fromUtf8(c.in), c.state, QString::fromUtf8(c.detail));
        } catch (const PgError& e) {
            EXPECT_EQ(TraduzirExcecaoAtual(e.message()), QString::fromUtf8(c.out));
        }
    }
    try {
        throw WError("Invalid object name X");
    } catch (const WError& e) {
        EXPECT_EQ(TraduzirExcecaoAtual(e.message()), QString::fromUtf8("Nome de objeto inválido x"));
    }
}

TEST(TraduzirExcecao, FailedConnectionKeepsTheSocketPathAsWritten)
{
    // No server behind this socket folder: libpq's English text stays below the Portuguese phrase, case and all.
    PgConnectionParams p;
    p.host = QStringLiteral("/tmp/Tavrino_NoServer_Here");
    p.port = 5999;
    p.database = QStringLiteral("Horvane4");
    p.user = QStringLiteral("ninguem");
    PgConnection c;
    try {
        c.open(p);
        FAIL() << "nothing listens there";
    } catch (const PgError& e) {
        EXPECT_EQ(e.sqlState(), "08001");
        const QString shown = TraduzirExcecaoAtual(e.message());
        EXPECT_TRUE(shown.startsWith(QString::fromUtf8("Não foi possível conectar ao servidor de banco de dados.")))
            << shown.toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("/tmp/Tavrino_NoServer_Here/.s.PGSQL.5999"))) << shown.toStdString();
    }
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
