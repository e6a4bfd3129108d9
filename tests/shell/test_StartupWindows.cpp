// The data module's connection, the login window, the first-user dialog and the first-access
// wizard, driven headless against the test cluster.
#include "WindowTestSupport.h"
#include "ConnectionSettings.h"
#include "CryptText.h"
#include "Passwords.h"
#include "TDM.h"
#include "TWButtonsDialog.h"
#include "TWLogin.h"
#include "TWRegistry.h"
#include "TWWizard.h"
#include "TestDatabase.h"
#include "TfrmAssistenteConfig.h"
#include "TfrmAviso.h"
#include "TfrmLogin.h"
#include "TfrmUsuarioNovo.h"
#include "UserRoutines.h"
#include "WDialogs.h"
#include "WorkingContext.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include "TWEdit.h"
#include "TLinkLabel.h"
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QLabel>
#include <QWidget>

#include <unistd.h>

using testui::Controle;

using testdb::DbSuite;

namespace {

using testui::SettingsFolder;

QString serverText(const PgConnectionParams& p) { return p.host + ":" + QString::number(p.port); }

using testui::Messages;

class Startup : public DbSuite {
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        db().exec("DELETE FROM dbo.usuariosfuncoes; DELETE FROM dbo.usuarios");
        const PgConnectionParams& p = dbParams();
        SaveConnectionSettings(reg, serverText(p), p.database, p.password, p.user);
        login.Connection = &dm.Conn;
        login.FailureDelayMs = 0;
    }
    SettingsFolder folder;
    TWRegistry reg{HorvaneRegistryRoot};
    TDM dm{reg};
    TWLogin login;
};

}  // namespace

TEST_F(Startup, EveryConnectionUpgradesAndInitializes)
{
    db().exec("DELETE FROM dbo.empresas; DELETE FROM dbo.config; DELETE FROM dbo.grupos");
    WorkingContext().ExpedienteOpcoesLidas = false;
    ASSERT_EQ(ConnectFromSettings(dm.Conn, reg, nullptr, true), 0) << LastConnectError().toStdString();
    EXPECT_TRUE(WorkingContext().ExpedienteOpcoesLidas);
    EXPECT_EQ(WorkingContext().TipoExibicaoExpediente, 0);
    EXPECT_EQ(dm.Conn.scalar("SELECT count(*) FROM dbo.grupos").toInt(), 1) << "the start-up procedure ran";

    const int g = dm.Conn.scalar("SELECT gru_ind FROM dbo.grupos").toInt();
    WorkingContext().GrupoAtivo.Id = g;
    QString label;
    dm.OnPeriodLabel = [&](const QString& t) { label = t; };
    EXPECT_EQ(dm.LoadApontamentoPeriod(), "Nenhum Apontamento Definido");
    EXPECT_FALSE(WorkingContext().DataAp1.isValid());
    const int ap =
        dm.Conn
            .scalar(
                "INSERT INTO dbo.apontamentomeses (apom_grupo, apom_datainicial, apom_datafinal, apom_iniciado_em, "
                "apom_iniciado_por) VALUES ($1, '2024-03-01', '2024-03-31', LOCALTIMESTAMP(0), 0) RETURNING apom_ind",
                {g})
            .toInt();
    dm.Conn.exec("UPDATE dbo.config SET cfg_apontamentomes = $1 WHERE cfg_grupo = $2", {ap, g});
    EXPECT_EQ(dm.LoadApontamentoPeriod(), "01/03/2024   31/03/2024");
    EXPECT_EQ(label, "01/03/2024   31/03/2024");
    EXPECT_EQ(WorkingContext().DataAp2, QDate(2024, 3, 31));

    // A failing step fails the connection.
    dm.Conn.exec("ALTER FUNCTION dbo.inicializar() RENAME TO inicializar_fora");
    dm.Conn.close();
    EXPECT_EQ(ConnectFromSettings(dm.Conn, reg, nullptr, true), -2);
    EXPECT_FALSE(dm.Conn.isOpen());
    db().exec("ALTER FUNCTION dbo.inicializar_fora() RENAME TO inicializar");
}

TEST_F(Startup, LoginWindowFirstUserThenLogin)
{
    Messages msgs;
    TfrmLogin frm(dm.Conn, reg, login);
    bool asked = false;
    frm.OnFirstUser = [&](PgConnection& c) {
        asked = true;
        TfrmUsuarioNovo dlg(c);
        dlg.buttons()->clickOk();  // empty: refused, stays open
        EXPECT_EQ(msgs.texts.value(0), "Informe o Login e Senha para continuar");
        Controle<TWEdit>(dlg, "edLogin")->setText("CHEFE");
        Controle<TWEdit>(dlg, "edSenha")->setText("1234");
        Controle<TWEdit>(dlg, "edNome")->setText("Chefe");
        dlg.buttons()->clickOk();
        EXPECT_GT(dlg.NewUserId, 0);
        return dlg.result() == QDialog::Accepted;
    };
    frm.Timer1Timer();
    EXPECT_TRUE(asked);
    EXPECT_EQ(Controle<QStackedWidget>(frm, "Notebook1")->currentWidget(), Controle<QWidget>(frm, "Login"));
    EXPECT_EQ(Controle<TLinkLabel>(frm, "btConfigurar")->text(),
              QString::fromUtf8("Configurar Conexão com o Banco de Dados"));
    EXPECT_EQ(login.Database, dbParams().database);

    msgs.texts.clear();
    frm.EnterPressed();
    EXPECT_EQ(msgs.texts, QStringList({"Informe o Login e Senha para continuar"}));
    Controle<QLineEdit>(frm, "edLogin")->setText("chefe");
    Controle<QLineEdit>(frm, "edSenha")->setText("errada");
    frm.EnterPressed();
    EXPECT_EQ(msgs.texts.value(1), QString::fromUtf8("Login ou Senha inválidos"));
    EXPECT_NE(frm.result(), QDialog::Accepted);
    Controle<QLineEdit>(frm, "edSenha")->setText("1234");
    frm.EnterPressed();
    EXPECT_EQ(frm.result(), QDialog::Accepted);
    EXPECT_TRUE(login.IsAdmin) << "the first user is unrestricted";
    EXPECT_EQ(login.UserName, "Chefe");
}

TEST_F(Startup, LoginWindowFailuresEndOrOfferSettings)
{
    Messages msgs;
    {
        // No user and the first-user dialog cancelled: the program is to end.
        TfrmLogin frm(dm.Conn, reg, login);
        frm.OnFirstUser = [](PgConnection&) { return false; };
        EXPECT_FALSE(frm.ConnectAndPrepare());
        EXPECT_TRUE(frm.quitRequested());
    }
    const PgConnectionParams& p = dbParams();
    SaveConnectionSettings(reg, serverText(p), p.database, "wrong-password", p.user);
    QStringList shown;
    SetShowErrorHook([&](const QString& m) { shown << m; });
    TfrmLogin frm(dm.Conn, reg, login);
    frm.Timer1Timer();
    SetShowErrorHook({});
    EXPECT_EQ(Controle<QStackedWidget>(frm, "Notebook1")->currentWidget(), Controle<QWidget>(frm, "Conectando"));
    EXPECT_EQ(Controle<QLabel>(frm, "lbMensagem")->text(), "Ocorreu um erro no acesso ao banco de dados");
    EXPECT_EQ(Controle<TLinkLabel>(frm, "btLink")->text(),
              QString::fromUtf8("Clique aqui para rever as configurações de acesso ao banco de dados"));
    EXPECT_FALSE(frm.quitRequested());
    EXPECT_EQ(shown.size(), 1);
}

TEST_F(Startup, WizardCreatesRoleDatabaseUserAndCompany)
{
    Messages msgs;
    const PgConnectionParams admin = testdb::adminParams();
    const QString dbName = "wizard_" + QString::number(::getpid());
    const QString role = "horvane_w" + QString::number(::getpid());
    testdb::dropDatabase(dbName);
    {
        PgConnection a;
        a.open(admin);
        a.exec("DROP ROLE IF EXISTS " + a.quoteIdentifier(role));
    }
    SettingsFolder fresh;
    TWRegistry reg2(HorvaneRegistryRoot);
    TDM dm2(reg2);
    {
        TfrmAssistenteConfig w(dm2, reg2);
        EXPECT_TRUE(w.MustShow);
        // the scripts' steps show what happens, not which table a script is at
        static_cast<TScriptProgress&>(w).showStep("BcoHoras");
        EXPECT_EQ(Controle<QLabel>(w, "lbStatus")->text(), "Criando tabelas...");
        static_cast<TScriptProgress&>(w).showStatus("Criando banco de dados x");
        EXPECT_EQ(Controle<QLabel>(w, "lbStatus")->text(), "Criando banco de dados x");
        EXPECT_EQ(Controle<QComboBox>(w, "edDatabase")->currentText(), "horvane4");
        EXPECT_TRUE(Controle<QLineEdit>(w, "edSenha")->text().isEmpty()) << "no password preset";
        Controle<QLineEdit>(w, "edServidor")->setText(serverText(admin));
        Controle<QLineEdit>(w, "edLogin")->setText(admin.user);
        Controle<QLineEdit>(w, "edSenha")->setText(admin.password);
        Controle<QComboBox>(w, "edDatabase")->setEditText(dbName);
        Controle<QLineEdit>(w, "edUsuarioPrograma")->setText(role);
        Controle<QLineEdit>(w, "edSenhaPrograma")->setText("");
        Controle<TWWizard>(w, "WWizard1")->btAvancar()->click();
        EXPECT_EQ(Controle<TWWizard>(w, "WWizard1")->Page(), 0) << "the program's password is required";
        Controle<QLineEdit>(w, "edSenhaPrograma")->setText("diaria;'x");
        Controle<TWWizard>(w, "WWizard1")->btAvancar()->click();
        ASSERT_EQ(Controle<TWWizard>(w, "WWizard1")->Page(), 1) << msgs.texts.join("|").toStdString();
        EXPECT_TRUE(
            msgs.texts.contains("O banco de dados " + dbName + QString::fromUtf8(" não existe. Deseja cria-lo?")));
        Controle<QLineEdit>(w, "edNovoLogin")->setText("dono");
        Controle<QLineEdit>(w, "edNovaSenha")->setText("d0n0");
        Controle<QLineEdit>(w, "edNovoNome")->setText("Dono");
        Controle<TWWizard>(w, "WWizard1")->btAvancar()->click();
        ASSERT_EQ(Controle<TWWizard>(w, "WWizard1")->Page(), 2);
        EXPECT_EQ(Controle<QLineEdit>(w, "edEmpresa")->maxLength(), 40);
        Controle<QLineEdit>(w, "edEmpresa")->setText("Restaurante Sabor da Serra Ltda");
        EXPECT_TRUE(Controle<QLabel>(w, "lbEmpresaLimite")->text().startsWith("31 de 40 caracteres. O nome do grupo"))
            << Controle<QLabel>(w, "lbEmpresaLimite")->text().toStdString();
        Controle<TWWizard>(w, "WWizard1")->btAvancar()->click();
        ASSERT_EQ(Controle<TWWizard>(w, "WWizard1")->Page(), 3);
        // without the spreadsheet import here, its button says where it is
        EXPECT_FALSE(Controle<QPushButton>(w, "btPlanilha")->isEnabled());
        EXPECT_TRUE(
            Controle<QPushButton>(w, "btPlanilha")->toolTip().contains(QString::fromUtf8("Importação de Planilha")))
            << Controle<QPushButton>(w, "btPlanilha")->toolTip().toStdString();
        Controle<TWWizard>(w, "WWizard1")->btAvancar()->click();
        ASSERT_EQ(Controle<TWWizard>(w, "WWizard1")->Page(), 4);
        Controle<TWWizard>(w, "WWizard1")->btConcluir()->click();
    }
    const TConnectionSettings s = LoadConnectionSettings(reg2, false);
    EXPECT_EQ(reg2.ReadValue("Opcoes", "Nao Exibir aviso"), "1") << "a new database starts with the notice seen";
    EXPECT_EQ(s.user, role) << "only the program's own role is stored";
    EXPECT_EQ(s.password, "diaria;'x");
    EXPECT_EQ(s.database, dbName);
    {
        PgConnection c;
        c.open(ServerParams(s.login(), dbName));
        EXPECT_FALSE(c.scalar("SELECT rolsuper OR rolcreatedb FROM pg_roles WHERE rolname = current_user").toBool());
        EXPECT_EQ(
            c.scalar("SELECT pg_get_userbyid(datdba) FROM pg_database WHERE datname = current_database()").toString(),
            role);
        EXPECT_EQ(
            c.scalar("SELECT count(*) FROM dbo.grupos WHERE rtrim(gru_descricao) = 'Restaurante Sabor da Serra Ltda'")
                .toInt(),
            1);
        EXPECT_EQ(CountUsers(c), 1);
        TWLogin l;
        l.Connection = &c;
        EXPECT_TRUE(l.Login("DONO", "d0n0"));
    }
    {
        // Users exist: straight to the conclusion.
        SettingsFolder other;
        TWRegistry reg3(HorvaneRegistryRoot);
        TDM dm3(reg3);
        TfrmAssistenteConfig w(dm3, reg3);
        Controle<QLineEdit>(w, "edServidor")->setText(serverText(admin));
        Controle<QLineEdit>(w, "edLogin")->setText(admin.user);
        Controle<QLineEdit>(w, "edSenha")->setText(admin.password);
        Controle<QComboBox>(w, "edDatabase")->setEditText(dbName);
        Controle<QLineEdit>(w, "edUsuarioPrograma")->setText(role);
        Controle<QLineEdit>(w, "edSenhaPrograma")->setText("not-its-password");
        Controle<TWWizard>(w, "WWizard1")->btAvancar()->click();
        EXPECT_EQ(Controle<TWWizard>(w, "WWizard1")->Page(), 0) << "an existing role keeps its password";
        Controle<QLineEdit>(w, "edSenhaPrograma")->setText("diaria;'x");
        Controle<TWWizard>(w, "WWizard1")->btAvancar()->click();
        EXPECT_EQ(Controle<TWWizard>(w, "WWizard1")->Page(), 4);
    }
    {
        // An unreachable server keeps the page with the message.
        SettingsFolder other;
        TWRegistry reg4(HorvaneRegistryRoot);
        TDM dm4(reg4);
        TfrmAssistenteConfig w(dm4, reg4);
        Controle<QLineEdit>(w, "edServidor")->setText("/nonexistent-socket-folder");
        msgs.texts.clear();
        Controle<TWWizard>(w, "WWizard1")->btAvancar()->click();
        EXPECT_EQ(Controle<TWWizard>(w, "WWizard1")->Page(), 0);
        ASSERT_FALSE(msgs.texts.isEmpty());
        EXPECT_TRUE(msgs.texts.last().startsWith(QString::fromUtf8("Servidor PostgreSQL não encontrado ou com erro")));
    }
    testdb::dropDatabase(dbName);
    PgConnection a;
    a.open(admin);
    a.exec("DROP ROLE IF EXISTS " + a.quoteIdentifier(role));
}

// The wizard's TLS fields: a network server is proposed with its certificate checked and the CA file
// asked before anything connects; what Concluir stores.
TEST_F(Startup, WizardAsksTheCaFileOfANetworkServer)
{
    Messages msgs;
    SettingsFolder fresh;
    TWRegistry reg2(HorvaneRegistryRoot);
    TDM dm2(reg2);
    TfrmAssistenteConfig w(dm2, reg2);
    auto* servidor = Controle<QLineEdit>(w, "edServidor");
    auto* modo = Controle<QComboBox>(w, "cbSeguranca");
    auto* certificado = Controle<QLineEdit>(w, "edCertificadoCA");
    EXPECT_EQ(modo->currentData().toString(), "prefer") << "the proposed server is this machine's socket";
    EXPECT_FALSE(certificado->isEnabled());

    servidor->setText("192.168.0.10");
    EXPECT_EQ(modo->currentData().toString(), "verify-full");
    EXPECT_TRUE(certificado->isEnabled());
    Controle<QLineEdit>(w, "edSenha")->setText("x");
    Controle<QLineEdit>(w, "edSenhaPrograma")->setText("y");
    Controle<TWWizard>(w, "WWizard1")->btAvancar()->click();
    EXPECT_EQ(Controle<TWWizard>(w, "WWizard1")->Page(), 0);
    ASSERT_EQ(msgs.texts.size(), 1) << msgs.texts.join("|").toStdString();
    EXPECT_TRUE(msgs.texts[0].startsWith(QString::fromUtf8("Informe em \"Certificado da CA\"")))
        << "no connection tried: " << msgs.texts[0].toStdString();

    // An unchecked choice for it is asked; No stays on the page without connecting.
    modo->setCurrentIndex(modo->findData("disable"));
    msgs.texts.clear();
    msgs.answer = QMessageBox::No;
    Controle<TWWizard>(w, "WWizard1")->btAvancar()->click();
    EXPECT_EQ(Controle<TWWizard>(w, "WWizard1")->Page(), 0);
    ASSERT_EQ(msgs.texts.size(), 1) << msgs.texts.join("|").toStdString();
    EXPECT_TRUE(msgs.texts[0].contains("Deseja continuar assim mesmo?")) << msgs.texts[0].toStdString();

    // Stored as shown: the chosen mode and the CA file; the server's default is stored empty.
    modo->setCurrentIndex(modo->findData("verify-full"));
    certificado->setText("/etc/tavrino/ca.crt");
    w.Finished();
    EXPECT_EQ(LoadConnectionSettings(reg2, false).sslMode, "") << "verify-full is this server's default";
    EXPECT_EQ(LoadConnectionSettings(reg2, false).sslRootCert, "/etc/tavrino/ca.crt");
    EXPECT_EQ(ServerParams(LoadConnectionSettings(reg2, false).login()).sslMode, "verify-full");
    modo->setCurrentIndex(modo->findData("verify-ca"));
    w.Finished();
    EXPECT_EQ(LoadConnectionSettings(reg2, false).sslMode, "verify-ca");
    // stored with its server: another one named on the command line gets its own default
    EXPECT_EQ(StoredSslMode(reg2, "192.168.0.10"), "verify-ca");
    EXPECT_EQ(StoredSslMode(reg2, "192.168.0.11"), "");

    // A list of servers is refused on its field before anything connects.
    servidor->setText("/run/postgresql,192.168.0.10");
    msgs.texts.clear();
    Controle<TWWizard>(w, "WWizard1")->btAvancar()->click();
    EXPECT_EQ(Controle<TWWizard>(w, "WWizard1")->Page(), 0);
    ASSERT_EQ(msgs.texts.size(), 1) << msgs.texts.join("|").toStdString();
    EXPECT_TRUE(msgs.texts[0].contains(QString::fromUtf8("Informe um só servidor"))) << msgs.texts[0].toStdString();
    // So is an empty one, which libpq would take for its own socket folder or for PGHOST.
    servidor->clear();
    msgs.texts.clear();
    Controle<TWWizard>(w, "WWizard1")->btAvancar()->click();
    EXPECT_EQ(Controle<TWWizard>(w, "WWizard1")->Page(), 0);
    ASSERT_EQ(msgs.texts.size(), 1) << msgs.texts.join("|").toStdString();
    EXPECT_TRUE(msgs.texts[0].startsWith(QString::fromUtf8("Servidor não informado."))) << msgs.texts[0].toStdString();
    servidor->setText("192.168.0.10");

    // The connection window hands the wizard its server with the TLS chosen there.
    w.SetConexao({"/run/postgresql", "u", "p", "require", "/x/ca.crt"}, "db");
    EXPECT_EQ(modo->currentData().toString(), "require");
    EXPECT_EQ(certificado->text(), "/x/ca.crt");
    w.SetConexao({"servidor.escritorio", "u", "p", "", ""}, "db");
    EXPECT_EQ(modo->currentData().toString(), "verify-full");
}

namespace {
// Acts on the login window once it shows its login page (ExecuteLogin runs it modally).
void whenLoginPage(const std::function<void(TfrmLogin*)>& act)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        auto* frm = qobject_cast<TfrmLogin*>(QApplication::activeModalWidget());
        if (frm && Controle<QStackedWidget>(frm, "Notebook1")->currentWidget() == Controle<QWidget>(frm, "Login")) {
            poll->stop();
            poll->deleteLater();
            act(frm);
        }
    });
    poll->start(50);
}
}  // namespace

TEST_F(Startup, LastLoginRememberedUnlessUnremembered)
{
    Messages msgs;
    InsertUser(db(), "CHEFE", "1", "Chefe");
    InsertUser(db(), "MOVRA4826", "2", "Suporte local");
    reg.WriteValue("Opcoes", "Ultimo Login", CryptText("CHEFE", 3));
    bool prefilled = false;
    whenLoginPage([&](TfrmLogin* frm) {
        prefilled = Controle<QLineEdit>(frm, "edLogin")->text() == "CHEFE" &&
                    frm->focusWidget() == Controle<QLineEdit>(frm, "edSenha");
        Controle<QLineEdit>(frm, "edLogin")->setText("chefe");
        Controle<QLineEdit>(frm, "edSenha")->setText("1");
        frm->EnterPressed();
    });
    ASSERT_TRUE(ExecuteLogin(dm, reg, "MOVRA4826", nullptr, "HoraEscala", login));
    EXPECT_TRUE(prefilled);
    EXPECT_EQ(CryptText(reg.ReadValue("Opcoes", "Ultimo Login"), -3), "chefe");
    EXPECT_EQ(dm.CurrentStatusLabel(), nullptr) << "the upgrade no longer writes into the closed window";

    whenLoginPage([&](TfrmLogin* frm) {
        Controle<QLineEdit>(frm, "edLogin")->setText("movra4826");
        Controle<QLineEdit>(frm, "edSenha")->setText("2");
        frm->EnterPressed();
    });
    ASSERT_TRUE(ExecuteLogin(dm, reg, "MOVRA4826", nullptr, "HoraEscala", login));
    EXPECT_EQ(CryptText(reg.ReadValue("Opcoes", "Ultimo Login"), -3), "chefe")
        << "the unremembered login is not stored";

    // Cancelled: false, nothing stored.
    whenLoginPage([&](TfrmLogin* frm) { frm->reject(); });
    EXPECT_FALSE(ExecuteLogin(dm, reg, "MOVRA4826", nullptr, "HoraEscala", login));
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
