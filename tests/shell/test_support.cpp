// The support window on the test cluster: scripts run batch by batch in one transaction after a
// confirmation naming server and database, a failing batch leaves nothing behind and shows the
// server's message, each run goes to the run log, and only the right (or a database without any
// user, from the first-access wizard) opens the window.
#include "WindowTestSupport.h"
#include "Lancadores.h"
#include "TDM.h"
#include "TWLogin.h"
#include "TWRegistry.h"
#include "TestDatabase.h"
#include "TestSessao.h"
#include "TfrmPrincipal.h"
#include "TfrmSuporte.h"
#include "UserRoutines.h"
#include "UsuarioRelatorios.h"
#include "WErrors.h"
#include "SelecaoAtual.h"
#include "WorkingContext.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>

using testui::Controle;

using testdb::DbSuite;
using testui::Messages;
using testui::SettingsFolder;

namespace {

// Each test starts with no program user and no dbo.notas_suporte, under the login TECNICO. The
// tests put a script in the window's mmSql memo, call the action methods directly, and compare
// three traces of a run: the mmResult memo, the log file and the database itself. Message boxes
// are caught by a Messages object, and modal windows are closed by a timer set beforehand.
class Support : public DbSuite {
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        // The database is kept between tests. A user left by another test would close the
        // first-access way in, and a left-over table would make a declined script look as if it
        // had run.
        db().exec("DELETE FROM dbo.usuariosfuncoes; DELETE FROM dbo.usuarios");
        db().exec("DROP TABLE IF EXISTS dbo.notas_suporte");
        login.LoginName = "TECNICO";
        sessao.Conn = &db();
        sessao.Registry = &reg;
        sessao.LoginUsuario = &login;
    }
    // Gives the text of the log the window last named in ArquivoLog, or an empty string when the
    // file cannot be opened, as before any run.
    QString logText(const TfrmSuporte& w)
    {
        QFile f(w.ArquivoLog);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Closes the modal window that the next exec() shows, and tells which it was.
    void closeNextModal(QString* name)
    {
        QTimer::singleShot(0, [name] {
            if (QWidget* d = QApplication::activeModalWidget()) {
                *name = d->objectName();
                d->close();
            }
        });
    }
    SettingsFolder folder;
    TWRegistry reg{HorvaneRegistryRoot};
    // Logs and saved scripts go here; the folder is removed with its contents when the fixture is
    // destroyed.
    QTemporaryDir logs;
    TWLogin login;
    TTestSessao sessao;
};

}  // namespace

TEST_F(Support, ScriptRunsAllBatchesInOneTransactionOrLeavesNothing)
{
    struct Caso {
        const char* nome;
        QString script;
        bool ok;
        QString resultado;  // part of the result memo's last line
        int notas;          // rows of dbo.notas_suporte afterwards (-1: no such table)
    };
    // In the first case each batch adds one row, which makes 2. In the second the first batch is
    // sound by itself, but the failure of the next must undo it too. PostgreSQL rolls back CREATE
    // TABLE with the rest, so the table is missing and the count is -1.
    const QList<Caso> casos{
        {"two batches",
         "CREATE TABLE dbo.notas_suporte (n int);\nINSERT INTO dbo.notas_suporte VALUES (1);\nGO\n"
         "INSERT INTO dbo.notas_suporte VALUES (2)\nGO\n",
         true, "Script executado com sucesso", 2},
        {"second batch fails",
         "CREATE TABLE dbo.notas_suporte (n int);\nINSERT INTO dbo.notas_suporte VALUES (1);\nGO\n"
         "INSERT INTO dbo.tabela_inexistente VALUES (2)\nGO\n",
         false, "tabela_inexistente", -1},
    };
    for (const Caso& c : casos) {
        // The first case commits its table, and the next script's CREATE TABLE would fail on it.
        db().exec("DROP TABLE IF EXISTS dbo.notas_suporte");
        Messages m;
        TfrmSuporte w(sessao, "servidor-rh", "ponto_loja", logs.path());
        Controle<QPlainTextEdit>(w, "mmSql")->setPlainText(c.script);
        EXPECT_EQ(w.acExecutarExecute(), c.ok) << c.nome;
        // One message in both cases, the confirmation: a failure is told in the result memo, not
        // in a second box.
        ASSERT_EQ(m.texts.size(), 1) << c.nome;
        EXPECT_TRUE(m.texts[0].contains("servidor-rh") && m.texts[0].contains("ponto_loja"))
            << m.texts[0].toStdString();
        EXPECT_FALSE(Controle<QPlainTextEdit>(w, "mmResult")->isHidden());
        const QStringList linhas = Controle<QPlainTextEdit>(w, "mmResult")->toPlainText().split('\n');
        EXPECT_TRUE(linhas.last().contains(c.resultado))
            << c.nome << ": " << Controle<QPlainTextEdit>(w, "mmResult")->toPlainText().toStdString();
        // to_regclass gives NULL for an unknown table instead of an error, so the count below runs
        // only when the table exists. A count on a missing table would fail.
        const bool existe = db().scalar("SELECT to_regclass('dbo.notas_suporte') IS NOT NULL").toBool();
        EXPECT_EQ(existe ? db().scalar("SELECT count(*) FROM dbo.notas_suporte").toInt() : -1, c.notas) << c.nome;
        const QString log = logText(w);
        EXPECT_TRUE(log.contains("TECNICO") && log.contains("servidor-rh") && log.contains("ponto_loja"))
            << log.toStdString();
        // The first batch is in the log even when it was rolled back: the log tells what was run,
        // not what stayed.
        EXPECT_TRUE(log.contains("INSERT INTO dbo.notas_suporte VALUES (1)")) << log.toStdString();
        EXPECT_TRUE(log.contains("Resultado: ") && log.contains(c.resultado)) << log.toStdString();
    }
}

// After a No the database is untouched, the result memo stays hidden and no log file is named.
TEST_F(Support, DeclinedConfirmationRunsNothing)
{
    Messages m(QMessageBox::No);
    TfrmSuporte w(sessao, "servidor-rh", "ponto_loja", logs.path());
    Controle<QPlainTextEdit>(w, "mmSql")->setPlainText("CREATE TABLE dbo.notas_suporte (n int)\nGO\n");
    EXPECT_FALSE(w.acExecutarExecute());
    EXPECT_FALSE(db().scalar("SELECT to_regclass('dbo.notas_suporte') IS NOT NULL").toBool());
    EXPECT_TRUE(Controle<QPlainTextEdit>(w, "mmResult")->isHidden());
    EXPECT_TRUE(w.ArquivoLog.isEmpty());
}

TEST_F(Support, FilesFindAndGeneratedScriptWithoutUsers)
{
    // Gives the generated script a user to leave out; with an empty table the check at the end
    // would prove little.
    InsertUser(db(), "admin", "Adm!2026", "Administrador");
    TfrmSuporte w(sessao, "srv", "db", logs.path());
    const QString arquivo = logs.path() + "/caso.script";
    Controle<QPlainTextEdit>(w, "mmSql")->setPlainText("SELECT 1\nGO\nselect func_nome FROM dbo.funcionarios\nGO\n");
    // The two hooks answer in place of the file dialogs. Saving stores the whole path in the
    // settings, and opening then hands the folder of that path to its hook.
    w.OnEscolherArquivoSalvar = [&](const QString&) { return arquivo; };
    w.acSalvarExecute();
    EXPECT_EQ(reg.ReadValue("Suporte", "Arquivo de suporte"), arquivo);
    // Empties the memo, so the text found after opening can only have come from the file.
    w.acNovoExecute();
    EXPECT_TRUE(Controle<QPlainTextEdit>(w, "mmSql")->toPlainText().isEmpty());
    QString pasta;
    w.OnEscolherArquivoAbrir = [&](const QString& p) {
        pasta = p;
        return arquivo;
    };
    w.acAbrirExecute();
    EXPECT_EQ(pasta, logs.path());  // the folder of the last file
    EXPECT_TRUE(Controle<QPlainTextEdit>(w, "mmSql")->toPlainText().startsWith("SELECT 1\nGO"));

    // find: without regard to case, after the selection, none past the last
    EXPECT_TRUE(w.Localizar("SELECT"));
    EXPECT_EQ(Controle<QPlainTextEdit>(w, "mmSql")->textCursor().selectionStart(), 0);
    EXPECT_TRUE(w.Localizar("select"));
    EXPECT_EQ(Controle<QPlainTextEdit>(w, "mmSql")->textCursor().selectionStart(), 12);
    EXPECT_FALSE(w.Localizar("select"));

    Messages m;
    w.acGerarBancoExecute();
    const QString script = Controle<QPlainTextEdit>(w, "mmSql")->toPlainText();
    EXPECT_TRUE(script.startsWith("--Script gerado em")) << script.left(80).toStdString();
    EXPECT_TRUE(script.contains("funcionarios", Qt::CaseInsensitive));
    // The ban covers the whole script, header included. A header that speaks of "usuários" still
    // passes, because ignoring case does not make ú equal to u.
    EXPECT_FALSE(script.contains("usuarios", Qt::CaseInsensitive));  // no password of any kind goes out
    ASSERT_EQ(m.texts.size(), 1);
    EXPECT_TRUE(m.texts[0].contains("dados pessoais"));
}

// The generated scripts carry no column of the program's secret list (employees' and badges' keyboard
// passwords among them), and their header says what was left out.
TEST_F(Support, GeneratedScriptsHoldNoSecretColumn)
{
    const int grupo =
        db().scalar("INSERT INTO dbo.grupos (gru_descricao) VALUES ('Segredos') RETURNING gru_ind").toInt();
    const int empresa = db().scalar("INSERT INTO dbo.empresas (emp_grupo, emp_cod, emp_nome) VALUES ($1, '77', "
                                    "'Loja') RETURNING emp_ind",
                                    {grupo})
                            .toInt();
    // The two passwords are distinct texts, so finding either one in a script shows that its
    // column was written out.
    const int func = db().scalar("INSERT INTO dbo.funcionarios (func_empresa, func_nome, func_dt_adm, func_pwd) "
                                 "VALUES ($1, 'Ana Segredo', '2024-01-02', 'SENHAFUNC1') RETURNING func_ind",
                                 {empresa})
                         .toInt();
    db().exec("INSERT INTO dbo.crachas (cra_func, cra_numero, cra_datainicial, cra_teclado_password) "
              "VALUES ($1, 9876, '2024-01-02', 'TECLA42')",
              {func});
    sessao.Grupo = grupo;
    sessao.Ap1 = QDate(2024, 3, 1);
    sessao.Ap2 = QDate(2024, 3, 31);
    TfrmSuporte w(sessao, "srv", "db", logs.path());
    Messages m;
    QStringList scripts;
    w.acGerarBancoExecute();
    // Both generators write to the same memo, so the first script is copied before the second
    // replaces it.
    scripts << Controle<QPlainTextEdit>(w, "mmSql")->toPlainText();
    w.acScriptPersonalizadoExecute(true);
    w.btGerarScriptClick();  // "Gerar Script", the employee's time data not asked for
    scripts << Controle<QPlainTextEdit>(w, "mmSql")->toPlainText();
    for (const QString& script : scripts) {
        // Without this check a script that had lost the employee altogether would pass the
        // password checks.
        EXPECT_TRUE(script.contains("Ana Segredo")) << "the employee's row is there";
        for (const char* segredo : {"SENHAFUNC1", "TECLA42"})
            EXPECT_FALSE(script.contains(segredo)) << segredo;
        const QStringList linhas = script.split('\n');
        ASSERT_GE(linhas.size(), 3);
        EXPECT_TRUE(linhas[0].startsWith("--Script gerado em"));
        const QString cabecalho = linhas.mid(0, 4).join('\n');
        EXPECT_TRUE(cabecalho.contains(QString::fromUtf8("Não incluídos: os usuários do programa")))
            << cabecalho.toStdString();
        EXPECT_TRUE(cabecalho.contains(QString::fromUtf8("Colunas sigilosas não incluídas (senhas e PIN): ")))
            << cabecalho.toStdString();
        // Goes by the program's own list, so a column added there is checked here too. The header
        // has to name a column only when the script inserts into its table; the " (" after the
        // name keeps a longer table name from matching.
        for (const TColunaSigilosa& c : ColunasSigilosas()) {
            const bool naTabela = script.contains("INSERT INTO dbo." + c.Tabela + " (", Qt::CaseInsensitive);
            if (naTabela) {
                EXPECT_TRUE(cabecalho.contains(c.Tabela + "." + c.Coluna)) << c.Coluna.toStdString();
            }
            for (const QString& l : linhas) {
                // Only INSERT lines are searched, as the header names these columns on purpose.
                if (l.startsWith("INSERT INTO")) {
                    EXPECT_FALSE(l.contains(c.Coluna, Qt::CaseInsensitive)) << l.left(120).toStdString();
                }
            }
        }
    }
}

// Two ways in: through the session, where the login's right decides, and through the first-access
// call, where it matters whether any user exists. A refusal in the first is a message and WAbort,
// in the second a WError.
TEST_F(Support, OpensOnlyWithTheRightOrFromAFirstAccessWithoutUsers)
{
    TDM dm{reg};
    // The main window works through dm, which gets a connection of its own to the same test
    // database.
    dm.Conn.open(dbParams());
    DM() = &dm;
    WorkingContext() = TWorkingContext();
    SelecaoAtual().Limpar();
    {
        TfrmPrincipal w;
        Messages m;
        w.Login().IsAdmin = false;
        EXPECT_THROW(SessaoAtual().Abrir("AbrirSuporteHorvane"), WAbort);
        ASSERT_EQ(m.texts.size(), 1);
        EXPECT_TRUE(m.texts[0].startsWith("Acesso Não Liberado: ")) << m.texts[0].toStdString();

        w.Login().IsAdmin = true;
        QString aberta;
        // Set before Abrir, which does not return until the support window is closed.
        closeNextModal(&aberta);
        SessaoAtual().Abrir("AbrirSuporteHorvane");
        EXPECT_EQ(aberta, "frmSuporte");
    }
    DM() = nullptr;

    // the wizard's way in: only while the database has no user
    QString aberta;
    closeNextModal(&aberta);
    // DM() is already null here, so this way in has to manage with the connection, server name and
    // log folder it is given.
    AbrirSuportePrimeiroAcesso(db(), "srv", logs.path());
    EXPECT_EQ(aberta, "frmSuporte");
    InsertUser(db(), "admin", "Adm!2026", "Administrador");
    // Cleared so that the name left by the first opening is not taken for a second one.
    aberta.clear();
    EXPECT_THROW(AbrirSuportePrimeiroAcesso(db(), "srv", logs.path()), WError);
    // Gives a timer still waiting its turn, so that a window opened in spite of the error could
    // still be noticed.
    QApplication::processEvents();
    EXPECT_TRUE(aberta.isEmpty());
}

int main(int argc, char** argv)
{
    // Declared before the tests run and destroyed after them, so it outlives every window they
    // create.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
