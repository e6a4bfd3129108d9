// The new-database dialog on the test cluster: the database belongs to the daily role, only that
// role is stored, the first user and company are in it; a name in use asks for another.
#include "WindowTestSupport.h"
#include "ConnectionSettings.h"
#include "PgConnection.h"
#include "TWRegistry.h"
#include "TestDatabase.h"
#include "TfrmBancoDados.h"
#include "TfrmBancoDadosNovo.h"
#include "TfrmAviso.h"
#include "TfrmLogin.h"
#include "WDialogs.h"
#include "WErrors.h"
#include "TLinkLabel.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include <optional>

#include <unistd.h>

using testui::Controle;

namespace {

using testui::Messages;

class NewDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.emplace();
        admin.open(a);
        dropAll();
        // The program works as its daily role; it is created by the dialog when missing.
        SaveConnectionSettings(reg, server, "postgres", "pw-daily", role);
    }
    void TearDown() override
    {
        dropAll();
        admin.close();
        folder.reset();
    }
    void dropAll()
    {
        testdb::dropDatabase(name);
        admin.exec("DROP ROLE IF EXISTS " + admin.quoteIdentifier(role));
    }
    void fill(TfrmtemplateBancoDadosNovo& w, const QString& database)
    {
        Controle<QLineEdit>(w, "edDatabase")->setText(database);
        Controle<QLineEdit>(w, "edL")->setText("mestre");
        Controle<QLineEdit>(w, "edS")->setText("segredo");
        Controle<QLineEdit>(w, "edNome")->setText("Mestre de Acesso");
        Controle<QLineEdit>(w, "edAdmLogin")->setText(a.user);
        Controle<QLineEdit>(w, "edAdmSenha")->setText(a.password);
    }
    bool ok(TfrmtemplateBancoDadosNovo& w)
    {
        bool v = false;
        GuardedCall([&] { w.WButtonsDialog1Ok(v); });
        return v;
    }

    const PgConnectionParams a = testdb::adminParams();
    const QString server = a.host + ":" + QString::number(a.port);
    const QString role = "nb_daily_" + QString::number(::getpid());
    const QString name = "nb_novo_" + QString::number(::getpid());
    PgConnection admin;
    std::optional<testui::SettingsFolder> folder;
    TWRegistry reg{HorvaneRegistryRoot};
};

}  // namespace

TEST_F(NewDatabase, CreatedOwnedByTheDailyRoleWithUserAndCompany)
{
    Messages msgs;
    int restarts = 0;
    TfrmBancoDadosNovoHorvane w(reg);
    w.OnRestart = [&] { ++restarts; };
    EXPECT_EQ(w.windowTitle(), "Banco de Dados");
    EXPECT_EQ(Controle<QLineEdit>(w, "edDatabase")->maxLength(), 40);
    EXPECT_EQ(Controle<QLineEdit>(w, "edS")->echoMode(), QLineEdit::Password);
    // the company's name takes what the group's and the company's columns hold, and says so
    EXPECT_EQ(Controle<QLineEdit>(w, "edEmpresa")->maxLength(), 40);
    fill(w, name);
    Controle<QLineEdit>(w, "edEmpresa")->setText("Restaurante Sabor da Serra Ltda");
    EXPECT_EQ(Controle<QLabel>(w, "lbEmpresaLimite")->text(),
              "31 de 40 caracteres. O nome do grupo e da primeira empresa; a razão social completa, se for mais longa, "
              "é digitada depois em Empresa > Propriedades.");

    // No first: nothing happens.
    msgs.answers = {QMessageBox::No};
    EXPECT_FALSE(ok(w));
    ASSERT_EQ(msgs.texts, QStringList{"Criar o Banco de Dados e reinicializar o sistema em seguida?"});
    EXPECT_EQ(admin.scalar("SELECT count(*) FROM pg_database WHERE datname = $1", {name}).toInt(), 0);

    msgs.texts.clear();
    ASSERT_TRUE(ok(w)) << msgs.texts.join(" | ").toStdString();
    EXPECT_EQ(restarts, 1) << "restarted once, after the company";
    EXPECT_EQ(admin.scalar("SELECT pg_get_userbyid(datdba) FROM pg_database WHERE datname = $1", {name}).toString(),
              role);
    EXPECT_FALSE(admin.scalar("SELECT rolsuper OR rolcreatedb FROM pg_roles WHERE rolname = $1", {role}).toBool());

    const TConnectionSettings s = LoadConnectionSettings(reg, false);
    EXPECT_EQ(reg.ReadValue("Opcoes", "Nao Exibir aviso"), "1") << "a new database starts with the notice seen";
    EXPECT_EQ(s.server, server);
    EXPECT_EQ(s.database, name);
    EXPECT_EQ(s.user, role) << "only the daily role is stored";
    EXPECT_EQ(s.password, "pw-daily");

    PgConnection daily;
    daily.open(ServerParams({s.server, s.user, s.password, {}}, name));
    EXPECT_EQ(
        daily.scalar("SELECT count(*) FROM pg_tables WHERE schemaname = 'dbo' AND tableowner <> $1", {role}).toInt(),
        0);
    EXPECT_GT(daily.scalar("SELECT count(*) FROM pg_tables WHERE schemaname = 'dbo'").toInt(), 10);
    EXPECT_EQ(daily.scalar("SELECT count(*) FROM dbo.usuarios WHERE trim(usu_nome) = 'Mestre de Acesso'").toInt(), 1);
    EXPECT_EQ(daily.scalar("SELECT string_agg(trim(gru_descricao), ',') FROM dbo.grupos").toString(),
              "Restaurante Sabor da Serra Ltda");
    EXPECT_EQ(daily
                  .scalar("SELECT string_agg(trim(emp_nome) || '/' || trim(emp_cod) || '/' || "
                          "(emp_grupo = (SELECT min(gru_ind) FROM dbo.grupos)), ',') FROM dbo.empresas")
                  .toString(),
              "Restaurante Sabor Da Serra Ltda/1/true");
    daily.close();

    // The same name again: the rename question; a name still in use asks again; giving up creates nothing.
    msgs.texts.clear();
    SaveConnectionSettings(reg, server, "postgres", "pw-daily", role);
    TfrmtemplateBancoDadosNovo again(&reg, true);
    int asked = 0;
    again.OnAskName = [&](const QString& current) {
        ++asked;
        return asked == 1 ? current : QString();
    };
    again.OnRestart = [&] { ++restarts; };
    fill(again, name);
    EXPECT_FALSE(ok(again));
    const QString rename =
        NormalizeLineBreaks("Já existe um banco de dados com o nome " + name + "\r\rDeseja renomear o banco de dados?");
    EXPECT_EQ(msgs.texts.join(" | ").toStdString(),
              QStringList({"Criar o Banco de Dados e reinicializar o sistema em seguida?", rename, rename})
                  .join(" | ")
                  .toStdString());
    EXPECT_EQ(asked, 2);
    msgs.texts.clear();
    msgs.answers = {QMessageBox::Yes, QMessageBox::No};
    EXPECT_FALSE(ok(again));
    EXPECT_EQ(msgs.texts.size(), 2);
    EXPECT_EQ(asked, 2) << "No to renaming ends without asking";
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(LoadConnectionSettings(reg, false).database, "postgres") << "nothing stored";
}

TEST_F(NewDatabase, AStoredSuperuserIsNeverKeptForTheNewDatabase)
{
    // Settings that still hold the server's superuser, typed again as the administrator.
    SaveConnectionSettings(reg, server, "postgres", a.password, a.user);
    Messages msgs;
    TfrmtemplateBancoDadosNovo w(&reg, false);
    fill(w, name);
    EXPECT_FALSE(ok(w));
    EXPECT_TRUE(msgs.texts.last().contains(QString::fromUtf8("é administrador do servidor")))
        << msgs.texts.last().toStdString();
    EXPECT_EQ(CheckDatabase({server, a.user, a.password, {}}, name), -4) << "nothing created";
    EXPECT_EQ(LoadConnectionSettings(reg, false).database, "postgres");
}

TEST_F(NewDatabase, WithoutSettingsStoreAndFromTheSettingsWindow)
{
    Messages msgs;
    TfrmtemplateBancoDadosNovo w(nullptr, true);
    fill(w, name);
    EXPECT_FALSE(ok(w));
    EXPECT_EQ(msgs.texts, QStringList{"Registry não definido"});

    // No stored connection: nothing is created, so no administrator password is ever stored.
    msgs.texts.clear();
    TWRegistry empty{"Tervalis\\Vazio"};
    TfrmtemplateBancoDadosNovo w2(&empty, true);
    fill(w2, name);
    EXPECT_FALSE(ok(w2));
    ASSERT_EQ(msgs.texts.size(), 2);
    EXPECT_TRUE(msgs.texts[1].startsWith("Configure primeiro"));
    EXPECT_EQ(admin.scalar("SELECT count(*) FROM pg_database WHERE datname = $1", {name}).toInt(), 0);
    EXPECT_TRUE(LoadConnectionSettings(empty, false).user.isEmpty());

    TfrmBancoDadosAvancado settings(nullptr, reg, "HoraEscala", nullptr);
    ASSERT_NE(Controle<TLinkLabel>(settings, "lbNovoBanco"), nullptr);
    EXPECT_EQ(Controle<TLinkLabel>(settings, "lbNovoBanco")->text(), "Novo Banco de Dados");
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
