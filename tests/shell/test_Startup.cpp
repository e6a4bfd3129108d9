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
    struct Case {
        const char* state;
        const char* in;
        const char* out;
    } cases[] = {
        {"42P01", "relation \"Funcionarios\" does not exist", "Nome de objeto inválido: relation \"funcionarios\" does not exist"},
        {"42703", "column \"X\" does not exist", "Nome de campo inválido: column \"x\" does not exist"},
        {"28P01", "password authentication failed for user \"ana\"",
         "Falha de logon do usuário: password authentication failed for user \"ana\""},
        {"55006", "database \"h\" is being accessed by other users",
         "Não foi possível obter acesso exclusivo. Motivo: Banco de dados em uso: database \"h\" is being accessed by other users"},
        {"23505", "duplicate key value", "duplicate key value"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TraduzirExcecao(QString::fromUtf8(c.in), c.state), QString::fromUtf8(c.out)) << c.state;
        try {
            throw PgError(QString::fromUtf8(c.in), c.state);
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

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
