// Companies, departments and groups on the test cluster, windows offscreen: the codes of new
// departments, the required name, the group list (counts, delete refused for the active group,
// users moved to it, a new group's first department) and the group switch, which writes the user's
// group and makes the main window follow.
#include "WindowTestSupport.h"
#include "Departamentos.h"
#include "Empresas.h"
#include "Lancadores.h"
#include "TDM.h"
#include "TWButtonsDialog.h"
#include "TWComboBox.h"
#include "TWEdit.h"
#include "TWLogin.h"
#include "TWRegistry.h"
#include "TWStringGrid.h"
#include "TestDatabase.h"
#include "TestSessao.h"
#include "TfrmPrincipal.h"
#include "WErrors.h"
#include "SelecaoAtual.h"
#include "SqlHelpers.h"
#include "WorkingContext.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include <memory>
#include <QTreeWidget>

using testui::Controle;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using testui::Messages;

class Companies : public testdb::DbSuite {
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        db().exec(QStringLiteral(
            "DELETE FROM dbo.usuarios; DELETE FROM dbo.empresas; DELETE FROM dbo.grupos;"
            "INSERT INTO dbo.grupos (gru_ind, gru_descricao) VALUES (7201, 'Padaria Central'), (7202, 'Mercado Bom "
            "Preço');"
            "INSERT INTO dbo.empresas (emp_ind, emp_grupo, emp_cod, emp_nome) VALUES "
            "(7211, 7201, '001', 'Matriz'), (7212, 7201, '002', 'Filial Centro'), (7213, 7201, '002.001', 'Caixa'), "
            "(7214, 7201, '002.003', 'Estoque'), (7221, 7202, '003', 'Loja');"
            "INSERT INTO dbo.funcionarios (func_empresa, func_nome, func_dt_adm, func_dt_dem, func_pwd) VALUES "
            "(7211, 'Ana', '2020-01-02', NULL, ''), (7213, 'Bruno', '2020-01-02', '2024-01-31', ''), "
            "(7221, 'Carla', '2021-03-01', NULL, '');"
            "INSERT INTO dbo.usuarios (usu_ind, usu_login, usu_pwd, usu_nome, usu_grupo) VALUES "
            "(7231, 'MARIA', 'x', 'Maria', 7201), (7232, 'JOAO', 'x', 'João', 7202)"));
        sessao.Conn = &db();
        sessao.Grupo = 7201;
        sessao.UsuarioId = 7231;
        sessao.LoginUsuario = &login;
        login.IsAdmin = true;
    }

    QString value(const QString& sql, const QVariantList& params = {})
    {
        return db().scalar(sql, params).toString().trimmed();
    }

    static void type(QWidget* w, const QString& text)
    {
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->clear();
        // Key by key as typed; accented letters too, which keyClicks does not take.
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(w, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(w, &release);
        }
    }

    static bool ok(TfrmCadastroEdicao& w)
    {
        bool saved = false;
        try {
            w.WButtonsDialog1Ok(saved);
        } catch (const WAbort&) {
        }
        return saved;
    }

    static QStringList column(const TWStringGrid* g, int col)
    {
        QStringList out;
        for (int r = g->FixedRows(); r < g->RowCount(); ++r)
            if (!g->Cells(2, r).isEmpty())
                out << g->Cells(col, r).trimmed();
        return out;
    }

    TTestSessao sessao;
    TWLogin login;
};

TEST_F(Companies, NewDepartmentsTakeTheNextCodeBelowTheirParent)
{
    struct Case {
        const char* name;
        int parent;
        const char* typed;
        const char* code;
        const char* parentShown;  // "" = the parent caption hidden
    };
    const Case cases[] = {
        {"first child", 7211, "Padaria", "001.001", "Matriz"},
        {"after the highest child", 7212, "Depósito", "002.004", "Filial Centro"},
        {"a new top-level company", 0, "Nova Unidade", "004", ""},
    };
    int refreshed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmPropEmpresa w(sessao, [&] { ++refreshed; });
        w.SetNovoDepartamento(c.parent);
        EXPECT_EQ(w.windowTitle(), "Departamento");
        EXPECT_EQ(Controle<QLabel>(w, "lbTituloVista")->text(), "Novo Departamento");
        EXPECT_EQ(Controle<QLabel>(w, "lbDepartamentoPai")->text(), QString::fromUtf8(c.parentShown));
        EXPECT_EQ(Controle<QLabel>(w, "lbResponsavel")->isVisibleTo(&w), *c.parentShown != 0);
        type(w.findChild<TWEdit*>("edNome"), QString::fromUtf8(c.typed));
        w.findChild<TWComboBox*>("cbUF")->setValue("SP");
        EXPECT_TRUE(ok(w));
        EXPECT_EQ(value("SELECT emp_cod || '|' || emp_grupo || '|' || emp_uf FROM dbo.empresas WHERE emp_ind = $1",
                        {w.Indice()}),
                  QString::fromLatin1(c.code) + "|7201|SP");
    }
    EXPECT_EQ(refreshed, 3);
    EXPECT_EQ(CodigosUF().size(), 27);

    // the name is required; an edit keeps the code and shows the parent
    {
        Messages msgs;
        TfrmPropEmpresa w(sessao);
        w.SetNovoDepartamento(7211);
        EXPECT_FALSE(ok(w));
        EXPECT_EQ(msgs.texts, QStringList{"O seguintes campos são obrigatórios:\n\nNome da Empresa/Departamento\n"});
    }
    TfrmPropEmpresa w(sessao);
    w.SetDepartamento(7213);
    EXPECT_EQ(Controle<QLabel>(w, "lbTituloVista")->text(), "Caixa");
    EXPECT_EQ(Controle<QLabel>(w, "lbDepartamentoPai")->text(), "Filial Centro");
    EXPECT_EQ(w.Pai(), 7212);
    type(w.findChild<TWEdit*>("edCGC"), "12.345.678/0001-95");
    EXPECT_TRUE(ok(w));
    EXPECT_EQ(value("SELECT emp_cod || '|' || emp_cnpj FROM dbo.empresas WHERE emp_ind = 7213"),
              "002.001|12.345.678/0001-95");
}

// The name takes what its column holds, says how much of it is taken, and is saved whole.
TEST_F(Companies, NameTakesWhatItsColumnHoldsAndSaysSo)
{
    TfrmPropEmpresa w(sessao);
    w.SetDepartamento(7211);
    auto* nome = w.findChild<TWEdit*>("edNome");
    EXPECT_EQ(nome->maxLength(), LarguraColunaTexto(db(), "empresas", "emp_nome"));
    EXPECT_EQ(Controle<QLabel>(w, "lbNomeLimite")->text(), "6 de 100 caracteres");
    const QString longo = "Restaurante Sabor da Serra Comércio de Alimentos e Bebidas Ltda - Unidade Centro Histórico";
    type(nome, longo + " de Ouro Preto");
    EXPECT_EQ(nome->text().size(), 100) << "typing stops at the limit";
    type(nome, longo);
    EXPECT_EQ(Controle<QLabel>(w, "lbNomeLimite")->text(), QStringLiteral("%1 de 100 caracteres").arg(longo.size()));
    EXPECT_TRUE(ok(w));
    EXPECT_EQ(value("SELECT lower(emp_nome) FROM dbo.empresas WHERE emp_ind = 7211"), longo.toLower());
}

// The CNPJ is saved only with its check digits right; a clear message otherwise and nothing written.
TEST_F(Companies, CnpjCheckDigits)
{
    struct Case {
        const char* typed;
        const char* message;  // "" = saved
    };
    const Case cases[] = {
        {"45.123.456/0001-88", "O CNPJ \"45.123.456/0001-88\" não é válido: os dígitos verificadores não conferem."},
        {"11.111.111/1111-11", "O CNPJ \"11.111.111/1111-11\" não é válido: os dígitos verificadores não conferem."},
        {"45.123.456/0001", "O CNPJ \"45.123.456/0001\" deve ter 14 dígitos."},
        {"45.123.456/0001-8A", "O CNPJ \"45.123.456/0001-8A\" deve ter 14 dígitos."},
        {"45.123.456/0001-87", ""},
        {"11222333000181", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        db().exec(QStringLiteral("UPDATE dbo.empresas SET emp_cnpj = NULL WHERE emp_ind = 7212"));
        Messages msgs;
        TfrmPropEmpresa w(sessao);
        w.SetDepartamento(7212);
        type(w.findChild<TWEdit*>("edCGC"), QString::fromUtf8(c.typed));
        const bool saved = ok(w);
        EXPECT_EQ(saved, !*c.message);
        EXPECT_EQ(msgs.texts, *c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList());
        EXPECT_EQ(value("SELECT coalesce(emp_cnpj, '') FROM dbo.empresas WHERE emp_ind = 7212"),
                  *c.message ? QString() : QString::fromUtf8(c.typed));
    }
}

TEST_F(Companies, GroupListCountsDeletesAndCreates)
{
    std::unique_ptr<TWListWindow> lista(NovaListaGrupos(sessao));
    TWListWindow& w = *lista;
    w.CarregarLista();
    QAction* acExcluir = w.findChild<QAction*>("acExcluir");
    ASSERT_TRUE(acExcluir);
    EXPECT_EQ(w.windowTitle(), "Grupos");
    EXPECT_EQ(column(w.Grid(), 0), QStringList({"Mercado Bom Preço", "Padaria Central"}));
    EXPECT_EQ(column(w.Grid(), 1), QStringList({"1", "2"}));  // dismissed employees counted

    // the active group is never deleted
    {
        Messages msgs;
        w.SelectKeys({7201});
        ASSERT_TRUE(acExcluir->isEnabled());
        acExcluir->trigger();
        EXPECT_EQ(msgs.texts, QStringList{"Não é possível excluir o grupo ativo"});
        EXPECT_EQ(value("SELECT count(*) FROM dbo.grupos"), "2");
    }
    // another group goes; its users move to the active group instead of losing their accounts
    {
        Messages msgs;
        w.SelectKeys({7202});
        acExcluir->trigger();
        EXPECT_EQ(msgs.texts, QStringList{"Excluir o registro selecionado?"});
    }
    EXPECT_EQ(value("SELECT string_agg(gru_ind::text, ',') FROM dbo.grupos"), "7201");
    EXPECT_EQ(value("SELECT string_agg(usu_login || '=' || usu_grupo, ',' ORDER BY usu_ind) FROM dbo.usuarios"),
              "MARIA=7201,JOAO=7201");
    EXPECT_EQ(column(w.Grid(), 0), QStringList({"Padaria Central"}));
    // one group left: no delete
    w.SelectKeys({7201});
    EXPECT_FALSE(acExcluir->isEnabled());

    // a new group (the group dialog answers its key) gets its first department, named after it, and is selected
    const int nextKey =
        db().scalar("INSERT INTO dbo.grupos (gru_descricao) VALUES ('Oficina Rápida') RETURNING gru_ind").toInt();
    sessao.AbrirOk = true;
    sessao.AbrirValor = nextKey;
    w.Command("acNovo")->trigger();
    sessao.AbrirOk = false;
    sessao.AbrirValor = {};
    EXPECT_EQ(sessao.Abertos, QStringList{"AbrirGrupoEdicao"});
    EXPECT_EQ(value("SELECT rtrim(emp_nome) FROM dbo.empresas WHERE emp_grupo = $1", {nextKey}), "Oficina Rápida");
    EXPECT_EQ(w.SelectedKeys(), QList<int>{nextKey});
    EXPECT_TRUE(acExcluir->isEnabled());
}

TEST_F(Companies, GroupDialogTakesFortyCharactersAndNeedsAName)
{
    TfrmCadastroEdicao w(sessao, DescritorGrupoEdicao());
    w.SetIndice(0);
    EXPECT_EQ(w.windowTitle(), "Grupo");
    EXPECT_EQ(Controle<QLabel>(w, "lbTituloVista")->text(), "Novo Grupo");
    auto* nome = w.findChild<TWEdit*>("edDescricao");
    EXPECT_EQ(nome->maxLength(), 40);
    {
        Messages msgs;
        EXPECT_FALSE(ok(w));
        EXPECT_EQ(msgs.texts, QStringList{"O seguintes campos são obrigatórios:\n\nRazão Social\n"});
    }
    type(nome, "Transportes Serra Azul Ltda");
    EXPECT_TRUE(ok(w));
    EXPECT_EQ(value("SELECT gru_descricao FROM dbo.grupos WHERE gru_ind = $1", {w.Indice()}),
              "Transportes Serra Azul Ltda");
}

TEST_F(Companies, GroupChoiceWritesTheUsersGroup)
{
    int chosen = 0;
    TfrmSelecaoGrupo w(sessao, [&](int g) { chosen = g; });
    EXPECT_EQ(w.windowTitle(), "Empresas");
    EXPECT_EQ(Controle<QLabel>(w, "lbTituloVista")->text(), "Selecione a Empresa");
    ASSERT_EQ(Controle<QListWidget>(w, "lbGrupos")->count(), 2);
    EXPECT_EQ(w.GrupoEscolhido(), 7201);  // the active group preselected
    EXPECT_EQ(Controle<QListWidget>(w, "lbGrupos")->item(1)->data(Qt::UserRole + 1).toInt(), 2);
    Controle<QListWidget>(w, "lbGrupos")->setCurrentRow(0);

    // the support account has no user row to remember the choice in
    sessao.UsuarioId = 0;
    {
        Messages msgs;
        bool saved = true;
        EXPECT_THROW(w.WButtonsDialog1Ok(saved), WAbort);
        EXPECT_EQ(msgs.texts, QStringList{"Para alterar o grupo é necessário logar com um usuário válido"});
        EXPECT_EQ(chosen, 0);
    }
    sessao.UsuarioId = 7231;
    bool saved = false;
    w.WButtonsDialog1Ok(saved);
    EXPECT_TRUE(saved);
    EXPECT_EQ(chosen, 7202);
    EXPECT_EQ(value("SELECT usu_grupo FROM dbo.usuarios WHERE usu_ind = 7231"), "7202");
}

TEST_F(Companies, GroupSwitchMakesTheMainWindowFollow)
{
    testui::SettingsFolder folder;
    TWRegistry reg{HorvaneRegistryRoot};
    TDM dm{reg};
    dm.Conn.open(dbParams());
    DM() = &dm;
    WorkingContext() = TWorkingContext();
    SelecaoAtual().Limpar();
    {
        TfrmPrincipal main;
        main.Login().IsAdmin = true;
        main.Login().UserId = 7231;
        SelecionarGrupoAtivo(dm.Conn, main.Login());
        main.AtualizarTudo();
        EXPECT_EQ(WorkingContext().GrupoAtivo.Id, 7201);
        ASSERT_TRUE(main.acao("acAlterarGrupo")->isEnabled());
        for (const char* a : {"acGrupos", "acNovoDepto", "acPropDepto", "pmNovoDepto", "pmPropDepto"})
            EXPECT_TRUE(main.acao(a)->isEnabled()) << a;

        // choose the other group in the modal dialog as soon as it is up
        QTimer chooser;
        chooser.setInterval(20);
        QObject::connect(&chooser, &QTimer::timeout, [] {
            auto* d = qobject_cast<TfrmSelecaoGrupo*>(QApplication::activeModalWidget());
            if (!d)
                return;
            Controle<QListWidget>(d, "lbGrupos")->setCurrentRow(0);
            d->buttons()->clickOk();
        });
        chooser.start();
        main.acao("acAlterarGrupo")->trigger();
        chooser.stop();

        EXPECT_EQ(value("SELECT usu_grupo FROM dbo.usuarios WHERE usu_ind = 7231"), "7202");
        EXPECT_EQ(WorkingContext().GrupoAtivo.Id, 7202);
        EXPECT_EQ(main.windowTitle(), "Horvane4 - [Mercado Bom Preço]");
        ASSERT_EQ(main.findChild<QTreeWidget*>("tvDeptos")->topLevelItemCount(), 1);
        EXPECT_EQ(main.findChild<QTreeWidget*>("tvDeptos")->topLevelItem(0)->text(0), "Loja");
    }
    DM() = nullptr;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
