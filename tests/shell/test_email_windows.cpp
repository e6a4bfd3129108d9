// The e-mail settings window (scrambled login and password that come back, the port, the own
// certificate choice) and the list of messages to send, whose send runs against an aiosmtpd sink
// on 127.0.0.1.
#include "LocalServer.h"
#include "CryptText.h"
#include "EmailApontamento.h"
#include "TWButtonsDialog.h"
#include "TWRegistry.h"
#include "TWSendEmail.h"
#include "TWStringGrid.h"
#include "TestDatabase.h"
#include "TestSessao.h"
#include "TfrmConfigEmail.h"
#include "TWNotificador.h"
#include "TfrmEmailEnvio.h"
#include "WErrors.h"
#include "WindowTestSupport.h"
#include "TLinkLabel.h"
#include "TWCheckBox.h"
#include "TWEdit.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QCheckBox>
#include <QLabel>

#include <memory>

using testui::Controle;

using testdb::DbSuite;
using testui::Messages;
using testui::SettingsFolder;

namespace {

// The local SMTP server, keeping what it receives in dir.
struct Sink : TestLocalServer {
    // Starts the server script in its smtp role with the folder for received messages. The base is
    // built before the member, so its port can already be read here; the call is qualified because
    // the member of the same name hides the base's method.
    explicit Sink(const QString& dir)
        : TestLocalServer(QStringLiteral(INTERNET_SERVERS), {QStringLiteral("smtp"), dir}),
          port(TestLocalServer::port())
    {}
    const int port;
};

// Gives a test its own group, department and user, and a session tied to the suite's connection
// and this fixture's registry.
class EmailWindows : public DbSuite {
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        // Static, so the count goes on across the tests of the run and codes and logins do not
        // repeat: the first set-up inserts 871 and rh1, the second 872 and rh2.
        static int n = 0;
        ++n;
        grupo =
            db().scalar("INSERT INTO dbo.grupos (gru_descricao) VALUES ('Padaria Central') RETURNING gru_ind").toInt();
        depto =
            db().scalar(
                    "INSERT INTO dbo.empresas (emp_grupo, emp_cod, emp_nome) VALUES ($1, $2, 'Loja') RETURNING emp_ind",
                    {grupo, QString::number(870 + n)})
                .toInt();
        usuario =
            db().scalar(
                    "INSERT INTO dbo.usuarios (usu_login, usu_pwd, usu_grupo) VALUES ($1, 'x', $2) RETURNING usu_ind",
                    {QStringLiteral("rh%1").arg(n), grupo})
                .toInt();
        sessao.Conn = &db();
        sessao.Registry = &reg;
        sessao.Grupo = grupo;
        sessao.UsuarioId = usuario;
        sessao.Ap1 = QDate(2019, 1, 1);
        sessao.Ap2 = QDate(2019, 1, 31);
    }
    // Inserts an employee of the fixture's department and returns the key. An empty address is
    // stored as NULL through nullif, which is how a test gets an employee without e-mail.
    int func(const QString& nome, const QString& email)
    {
        return db()
            .scalar("INSERT INTO dbo.funcionarios (func_empresa, func_nome, func_dt_adm, func_email) "
                    "VALUES ($1, $2, '2018-01-02', nullif($3, '')) RETURNING func_ind",
                    {depto, nome, email})
            .toInt();
    }
    // Reads the row afresh at each call. The tests pick columns by position, so the order matters:
    // 0 host, 1 port, 2 address, 3 sender name, 4 login, 5 password, 6 encryption.
    PgResult linhaUsuario()
    {
        return db().exec(
            "SELECT usu_email_host, usu_email_porta, usu_email, usu_email_remetente, usu_email_u, usu_email_p, "
            "usu_email_criptografia FROM dbo.usuarios WHERE usu_ind = $1",
            {usuario});
    }
    // Declared before the registry so that it is constructed first and destroyed after it.
    SettingsFolder folder;
    TWRegistry reg{HorvaneRegistryRoot};
    TTestSessao sessao;
    int grupo = 0, depto = 0, usuario = 0;
};

TEST_F(EmailWindows, SettingsAreStoredScrambledAndComeBack)
{
    // A space, accented letters, an at sign and a quote: characters that a slip in quoting or
    // encoding would damage on the way to the database and back.
    const QString senha = QStringLiteral("S3nh@ ção'x");
    {
        // The inner scope destroys this window before the second one is built, so what the second
        // shows cannot come from the first one's fields.
        TfrmConfigEmail w(sessao);
        EXPECT_EQ(w.windowTitle(), "E-mail");
        EXPECT_TRUE(Controle<TWRadioButton>(w, "rbNenhum")->isChecked());  // nothing stored yet
        EXPECT_EQ(Controle<TWEdit>(w, "edEmailPorta")->maxLength(), 5);
        EXPECT_EQ(Controle<TWEdit>(w, "edEmailSenha")->echoMode(), QLineEdit::Password);
        Controle<TWEdit>(w, "edEmailHost")->setText("smtp.padaria.com.br");
        // Emitting the signal stands in for a mouse click. The 25 it fills in is then replaced by
        // 587, so the stored port can be told from the default.
        emit Controle<TLinkLabel>(w, "lbPortaPadrao")->clicked();
        EXPECT_EQ(Controle<TWEdit>(w, "edEmailPorta")->text(), "25");
        Controle<TWEdit>(w, "edEmailPorta")->setText("587");
        Controle<TWEdit>(w, "edEmailEndereco")->setText("rh@padaria.com.br");
        Controle<TWEdit>(w, "edEmailRemetente")->setText("Departamento Pessoal");
        Controle<TWEdit>(w, "edEmailUsuario")->setText("rh@padaria.com.br");
        Controle<TWEdit>(w, "edEmailSenha")->setText(senha);
        Controle<TWRadioButton>(w, "rbTLS")->setChecked(true);
        w.buttons()->clickOk();
        EXPECT_EQ(w.result(), QDialog::Accepted);
    }
    const PgResult r = linhaUsuario();
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(0, 0).toString(), "smtp.padaria.com.br");
    EXPECT_EQ(r.value(0, 1).toInt(), 587);
    EXPECT_EQ(r.value(0, 2).toString().trimmed(), "rh@padaria.com.br");
    EXPECT_EQ(r.value(0, 3).toString(), "Departamento Pessoal");
    // login and password never stored as typed: scrambled with the sender's factors
    EXPECT_NE(r.value(0, 4).toString(), "rh@padaria.com.br");
    // The expected text comes from the same scrambling function, so this pins the factors, 1 for
    // the login and 2 for the password, and not the scrambling itself.
    EXPECT_EQ(r.value(0, 4).toString(), CryptText("rh@padaria.com.br", 1));
    EXPECT_FALSE(r.value(0, 5).toString().contains(senha));
    EXPECT_EQ(r.value(0, 5).toString(), CryptText(senha, 2));
    // TLS is stored as 2; further down, the choice of no encryption is stored as 0.
    EXPECT_EQ(r.value(0, 6).toInt(), 2);

    // opened again, the window shows what was typed; the sender reads the same
    TfrmConfigEmail again(sessao);
    EXPECT_EQ(Controle<TWEdit>(again, "edEmailSenha")->text(), senha);
    EXPECT_EQ(Controle<TWEdit>(again, "edEmailUsuario")->text(), "rh@padaria.com.br");
    EXPECT_EQ(Controle<TWEdit>(again, "edEmailPorta")->text(), "587");
    EXPECT_TRUE(Controle<TWRadioButton>(again, "rbTLS")->isChecked());
    // Goes round the window: the sender's own set-up reads the user's row from the database and
    // must arrive at the plain login and password.
    TWSendEmail email;
    ConfigurarEmailUsuario(db(), usuario, email);
    EXPECT_EQ(email.Password, senha);
    EXPECT_EQ(email.UserName, "rh@padaria.com.br");
    EXPECT_EQ(email.Port, "587");
    EXPECT_TRUE(email.CriptographMethod == TMetodoCriptografia::mcTLS);

    // emptied fields are saved empty
    Controle<TWEdit>(again, "edEmailSenha")->clear();
    Controle<TWRadioButton>(again, "rbNenhum")->setChecked(true);
    again.buttons()->clickOk();
    // An emptied password reads back as NULL, not as the scrambled form of an empty text.
    EXPECT_TRUE(linhaUsuario().value(0, 5).isNull());
    EXPECT_EQ(linhaUsuario().value(0, 6).toInt(), 0);
}

TEST_F(EmailWindows, PortOutOfRangeSavesNothingAndTheOwnCertificateIsStatedPlainly)
{
    TfrmConfigEmail w(sessao);
    // A child widget counts as visible only once its window is shown, so without this the check
    // that the warning appears would fail.
    w.show();
    EXPECT_FALSE(Controle<QCheckBox>(w, "ckCertificadoProprio")->isChecked());
    EXPECT_FALSE(Controle<QLabel>(w, "lbAvisoCertificado")->isVisible());
    Controle<TWEdit>(w, "edEmailHost")->setText("smtp.padaria.com.br");
    // Five digits pass the field's length limit of 5, yet 70000 is above 65535, so the refusal has
    // to come from the range check on OK.
    Controle<TWEdit>(w, "edEmailPorta")->setText("70000");
    Controle<QCheckBox>(w, "ckCertificadoProprio")->setChecked(true);
    EXPECT_TRUE(Controle<QLabel>(w, "lbAvisoCertificado")->isVisible());
    EXPECT_TRUE(Controle<QLabel>(w, "lbAvisoCertificado")->text().contains("não será verificado"));
    try {
        w.buttons()->clickOk();
        ADD_FAILURE() << "no refusal";
    } catch (const WError& e) {
        EXPECT_EQ(e.message(), "Porta inválida: informe um número de 1 a 65535.");
    }
    // The host was valid, but it must not be stored while the port is refused; the certificate
    // choice, read from the registry and not from the user's row, must stay unset too.
    EXPECT_TRUE(linhaUsuario().value(0, 0).isNull());  // nothing saved
    EXPECT_FALSE(OpEmailCertificadoProprio.Ler(reg));
    // The same window is corrected and confirmed again: a refusal must leave it usable.
    Controle<TWEdit>(w, "edEmailPorta")->setText("465");
    w.buttons()->clickOk();
    EXPECT_TRUE(OpEmailCertificadoProprio.Ler(reg));
    TfrmConfigEmail again(sessao);
    again.show();
    EXPECT_TRUE(Controle<QCheckBox>(again, "ckCertificadoProprio")->isChecked());
    EXPECT_TRUE(Controle<QLabel>(again, "lbAvisoCertificado")->isVisible());

    // without a logged-in user there is no row to keep them in
    TTestSessao semUsuario = sessao;
    // The copy keeps the connection and registry pointers and differs in the user key alone, so
    // the refusal can be put down to the missing user. The window can still be built; it is OK
    // that throws.
    semUsuario.UsuarioId = 0;
    TfrmConfigEmail none(semUsuario);
    EXPECT_THROW(none.buttons()->clickOk(), WError);
}

// Adds what a send needs: the message template, a running server, three employees, one of them
// without an address, and a user whose settings point at that server.
class EmailList : public EmailWindows {
protected:
    void SetUp() override
    {
        EmailWindows::SetUp();
        // the template where the program looks for it
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        // Qt derives this folder from XDG_DATA_HOME, so the variable has to be set first.
        const QString pasta = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QDir().mkpath(pasta);
        // QFile::copy does not overwrite: it returns false when the target exists, and the
        // assertion below would fail.
        QFile::remove(QDir(pasta).filePath("emailponto.htm"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(EMAIL_TEMPLATE), QDir(pasta).filePath("emailponto.htm")));
        // Started before the user's row is updated, because the port written there is the one the
        // server got.
        sink = std::make_unique<Sink>(mail.path());
        ASSERT_GT(sink->port, 0);
        ana = func("Ana Souza", "ana@example.com");
        bruno = func("Bruno Lima", "bruno@example.com");
        carla = func("Carla Dias", "");
        // Carla, who has no address, goes first: the run has to get past her to reach the other
        // two. The expected grid rows follow this order, not the alphabet.
        for (int f : {carla, ana, bruno})
            lista << TItemFuncionario{QString(), QString(), QString(), f, depto, QString()};
        db().exec("UPDATE dbo.usuarios SET usu_email_host = '127.0.0.1', usu_email_porta = $2, usu_email = "
                  "'rh@padaria.com.br', "
                  "usu_email_remetente = 'Departamento Pessoal', usu_email_criptografia = 0 WHERE usu_ind = $1",
                  {usuario, sink->port});
    }
    void TearDown() override
    {
        // Ends the server while its mail folder still exists. The variable is cleared next because
        // the environment belongs to the whole process and would go on naming a folder deleted
        // with this fixture.
        sink.reset();
        qunsetenv("XDG_DATA_HOME");
        EmailWindows::TearDown();
    }
    // Joins the first three columns of each data row. The status is cut to 10 characters, so "Não
    // enviado" becomes "Não enviad" and whatever follows "Enviado em" stays out of the comparison.
    QStringList linhas(TWStringGrid* g)
    {
        QStringList out;
        for (int r = g->FixedRows(); r < g->RowCount(); ++r)
            out << g->Cells(0, r).trimmed() + "|" + g->Cells(1, r).trimmed() + "|" + g->Cells(2, r).trimmed().left(10);
        return out;
    }
    int recebidos() { return int(QDir(mail.path()).entryList({QStringLiteral("*.eml")}).size()); }

    QTemporaryDir data, mail;
    std::unique_ptr<Sink> sink;
    int ana = 0, bruno = 0, carla = 0;
    TListaFuncionarios lista;
};

TEST_F(EmailList, SendsToTheListedAndShowsWhoGotIt)
{
    int atualizados = 0;  // announcements of the employees' table
    // Two messages go out, yet the count must end at 1: the table's change is announced once for
    // the run, not per message.
    QObject::connect(&sessao.Notificador(), &TWNotificador::alterado, [&](const QString& tabela, const QVariant&) {
        if (tabela == "dbo.funcionarios")
            ++atualizados;
    });
    std::unique_ptr<TWListWindow> janela(NovaListaEmailEnvio(sessao, lista));
    TWListWindow& w = *janela;
    EXPECT_EQ(w.windowTitle(), "Apontamento");
    EXPECT_EQ(w.Grid()->objectName(), "sgFuncs");
    EXPECT_EQ(linhas(w.Grid()),
              (QStringList{"Carla Dias|E-mail não cadastrado|Não enviad", "Ana Souza|ana@example.com|Não enviad",
                           "Bruno Lima|bruno@example.com|Não enviad"}));
    // One past the first data row is Ana, the second in the list, so the key handed to the
    // employee window must be hers.
    w.Grid()->SelectRow(w.Grid()->FixedRows() + 1);
    w.Command("acPropriedades")->trigger();
    ASSERT_EQ(sessao.Abertos, QStringList{"AbrirPropFuncionario"});
    const TListaFuncionarios abertos = sessao.Argumentos[0].value("funcionarios").value<TListaFuncionarios>();
    ASSERT_EQ(abertos.size(), 1);
    EXPECT_EQ(abertos[0].Id, ana);

    // Has to exist before the send is triggered, so that the closing message is collected.
    Messages m;
    QAction* acEnviar = w.findChild<QAction*>("acEnviar");
    ASSERT_TRUE(acEnviar && acEnviar->isEnabled());
    acEnviar->trigger();
    ASSERT_EQ(m.texts.size(), 1);
    EXPECT_TRUE(m.texts[0].startsWith("2 e-mail(s) enviado(s).")) << m.texts[0].toStdString();
    EXPECT_TRUE(m.texts[0].contains("E-mail não cadastrado: Carla Dias")) << m.texts[0].toStdString();
    EXPECT_EQ(recebidos(), 2);
    EXPECT_EQ(atualizados, 1);
    EXPECT_EQ(linhas(w.Grid()),
              (QStringList{"Carla Dias|E-mail não cadastrado|Não enviad", "Ana Souza|ana@example.com|Enviado em",
                           "Bruno Lima|bruno@example.com|Enviado em"}));
    EXPECT_EQ(OpEmailInterrompido.Ler(reg), "");  // the run ended: nothing to resume
}

TEST_F(EmailList, MissingSettingsStopBeforeAnyMessage)
{
    // Each pass clears one column, and the update at the end of the loop restores both, so the
    // second pass lacks the address but has its port again.
    for (const char* coluna : {"usu_email_porta", "usu_email"}) {
        SCOPED_TRACE(coluna);
        // The column name is put into the text because SQL parameters can carry values, not
        // identifiers; the names come from the fixed list above.
        db().exec(
            QStringLiteral("UPDATE dbo.usuarios SET %1 = NULL WHERE usu_ind = $1").arg(QString::fromLatin1(coluna)),
            {usuario});
        std::unique_ptr<TWListWindow> w(NovaListaEmailEnvio(sessao, lista));
        Messages m;
        w->findChild<QAction*>("acEnviar")->trigger();
        ASSERT_FALSE(m.texts.isEmpty());
        EXPECT_EQ(m.texts.last(), "Configurações para envio de e-mail não definidas");
        EXPECT_EQ(recebidos(), 0);
        // No message at the server is not enough: no employee may be marked as sent either.
        EXPECT_EQ(db().scalar("SELECT count(*) FROM dbo.funcionarios WHERE func_empresa = $1 AND func_email_enviadoem "
                              "IS NOT NULL",
                              {depto})
                      .toInt(),
                  0);
        db().exec("UPDATE dbo.usuarios SET usu_email_porta = $2, usu_email = 'rh@padaria.com.br' WHERE usu_ind = $1",
                  {usuario, sink->port});
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Qt needs the application object before any widget is created, so it is built before the
    // tests run.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
