// The main window as a restricted user logs in to it: a command he has no right to is disabled and
// names the right it needs (before any click), the department tree offers only the departments he may
// open, and a department deleted or renamed leaves nothing of its old self in the right-hand pane.
#include "WindowTestSupport.h"
#include "CryptText.h"
#include "Direitos.h"
#include "Passwords.h"
#include "TDM.h"
#include "TWLogin.h"
#include "TWNotificador.h"
#include "TWRegistry.h"
#include "TWSessao.h"
#include "Lancadores.h"
#include "TestDatabase.h"
#include "TfrmArquivosPortaria.h"
#include "TfrmPrincipal.h"
#include "WErrors.h"
#include "SelecaoAtual.h"
#include "WorkingContext.h"

#include <QAction>
#include <QApplication>
#include <QSet>
#include <QTextBrowser>
#include <QTreeWidget>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using testdb::DbSuite;
using testui::Messages;
using testui::SettingsFolder;

namespace {

QStringList treeShape(QTreeWidget* t)
{
    QStringList out;
    for (QTreeWidgetItemIterator it(t); *it; ++it) {
        int level = 0;
        for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
            ++level;
        out << QString(level * 2, QLatin1Char(' ')) + (*it)->text(0);
    }
    return out;
}

// A company of two branches, one with a department of its own, and another company; a clerk of the
// first branch ("Loja") who logs in to the main window.
class MainRights : public DbSuite {
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        dm.Conn.open(dbParams());
        DM() = &dm;
        db().exec("DELETE FROM dbo.usuariosfuncoes; DELETE FROM dbo.usuarios; DELETE FROM dbo.empresas");
        grupo =
            db().scalar("INSERT INTO dbo.grupos (gru_descricao) VALUES ('Comercial Ltda') RETURNING gru_ind").toInt();
        depto("001", "Comercial Ltda");
        loja = depto("001.001", "Loja");
        caixa = depto("001.001.001", "Caixa");
        depto("001.002", "Fábrica");
        depto("002", "Outra Empresa");
        WorkingContext() = TWorkingContext();
        SelecaoAtual().Limpar();
        w = std::make_unique<TfrmPrincipal>();
        w->Login().Connection = &dm.Conn;
        todos = w->Login().FunctionIds();
    }
    void TearDown() override
    {
        w.reset();
        DM() = nullptr;
        DbSuite::TearDown();
    }
    int depto(const char* codigo, const char* nome)
    {
        return db()
            .scalar("INSERT INTO dbo.empresas (emp_grupo, emp_cod, emp_nome) VALUES ($1, $2, $3) RETURNING emp_ind",
                    {grupo, QString::fromUtf8(codigo), QString::fromUtf8(nome)})
            .toInt();
    }
    // The clerk, bound to the department (0: every one) with exactly these rights, logs in and the
    // window shows itself as after the login window.
    void entrar(int departamento, const QStringList& direitos)
    {
        db().exec("DELETE FROM dbo.usuariosfuncoes; DELETE FROM dbo.usuarios");
        const int usuario = db().scalar("INSERT INTO dbo.usuarios (usu_grupo, usu_login, usu_nome, usu_pwd, usu_depto) "
                                        "VALUES ($1, $2, 'Operador', $3, $4) RETURNING usu_ind",
                                        {grupo, LoginKey("OPERADOR"), HashPassword("senha", 1000),
                                         departamento ? QVariant(QString::number(departamento)) : QVariant()})
                                .toInt();
        for (const QString& d : direitos)
            db().exec("INSERT INTO dbo.usuariosfuncoes (usuf_usuario, usuf_funcao) VALUES ($1, $2)",
                      {usuario, CryptText(d, 3)});
        ASSERT_TRUE(w->Login().Login("operador", "senha"));
        ASSERT_FALSE(w->Login().IsAdmin);
        w->AtualizarTudo();
    }
    QStringList sem(const QString& direito) const
    {
        QStringList d = todos;
        d.removeAll(direito);
        return d;
    }
    QString pagina() const { return w->findChild<QTextBrowser*>("HTMLViewer1")->toPlainText(); }
    QTreeWidget* arvore() const { return w->findChild<QTreeWidget*>("tvDeptos"); }

    SettingsFolder folder;
    TWRegistry reg{HorvaneRegistryRoot};
    TDM dm{reg};
    std::unique_ptr<TfrmPrincipal> w;
    QStringList todos;
    int grupo = 0, loja = 0, caixa = 0;
};

}  // namespace

// Every right of the catalogue guards what it names. A road of the table is a command of the main
// window (off before anything is clicked, its tooltip the refusal the click would give, and refused
// when run anyway; the right of the window it opens counts as its own), a launcher that only other
// windows open, or a step inside a window. A right with no road fails the test.
TEST_F(MainRights, EveryRightOfTheCatalogueRefusesItsRoadsWithoutIt)
{
    struct Caminho {
        const char* direito;
        const char* nome;                             // "ac...", "pm...": a command; "Abrir...": a launcher
        std::function<void(TfrmPrincipal&)> passo{};  // else a step of a window
    };
    const auto portaria = [](TfrmPrincipal&) {
        TfrmArquivosPortaria janela(SessaoAtual(), 0, {}, [] {});
        janela.Gerar();
    };
    const QList<Caminho> caminhos{
        {Direito::Eventos, "acEventos"},
        {Direito::EditarEventos, "AbrirEventoEdicao"},
        {Direito::Motivos, "acMotivos"},
        {Direito::EditarMotivos, "AbrirMotivoEdicao"},
        {Direito::Parametros, "acParametros"},
        {Direito::EditarParametros, "acParametrosFunc"},
        {Direito::Feriados, "acFeriados"},
        {Direito::EditarFeriados, "AbrirFeriadoEdicao"},
        {Direito::Crachas, "acCrachas"},
        {Direito::RelacaoDePis, "acPis"},
        {Direito::EditarCrachas, "AbrirCrachaNovo"},
        {Direito::Cargos, "acCargos"},
        {Direito::EditarCargos, "AbrirCargoEdicao"},
        {Direito::Expedientes, "acExpedientes"},
        {Direito::EditarExpedientes, "acApAbrirExpediente"},
        {Direito::Escalas, "acEscalas"},
        {Direito::EditarEscalas, "AbrirEscala"},
        {Direito::FaixasDeCalculo, "acFaixas"},
        {Direito::EditarFaixasDeCalculo, "AbrirFaixaEdicao"},
        {Direito::AdministrarDepartamentos, "acExcluirDepto"},
        {Direito::AdministrarDepartamentos, "acPropDepto"},
        {Direito::AdministrarDepartamentos, "pmNovoDepto"},
        {Direito::AdministrarFuncionarios, "acPropFunc"},
        {Direito::AdministrarFuncionarios, "acExcluirFunc"},
        {Direito::AdministrarFuncionarios, "acFuncExcluidos"},
        {Direito::CadastrarNovosFuncionarios, "acNovoFunc"},
        {Direito::DemissaoDeFuncionarios, "acFuncDemitidos"},
        {Direito::AdministrarUsuarios, "acUsuarios"},
        {Direito::RegistroEletronico, "acRegistro"},
        {Direito::RegistroEletronico, "acFerias"},
        {Direito::GruposDeEmpresas, "acGrupos"},
        {Direito::GruposDeEmpresas, "acAlterarGrupo"},
        {Direito::IniciarApontamentos, "acIniciarApontamento"},
        {Direito::ImportarMarcacoes, "acImportarMarcacoes"},
        {Direito::Justificar, "acApJustificar"},
        {Direito::Justificar, "acJustificar"},
        {Direito::InclusaoDeMarcacoes, "acApInclusaoMarcacoes"},
        {Direito::DesconsiderarMarcacoes, "acDesconsiderarMarcacoes"},
        {Direito::BancoDeHoras, "acBcoHoras"},
        {Direito::AdministrarBancoDeHoras, "acLancarExtras"},
        {Direito::LancarVariaveisAvulsas, "acVariaveisAvulsas"},
        {Direito::ApontamentoRelatoriosPersonalizados, "acRelatorios"},
        {Direito::ExportarParaFolhaDePagamento, "acExportarFolha"},
        {Direito::AtribuirHorariosAosFuncionarios, "acCalendarioHorarios"},
        {Direito::VariaveisLancadas, "acVariaveisFunc"},
        {Direito::Justificativas, "acJustificativasFunc"},
        {Direito::Marcacoes, "acTodasMarcacoes"},
        {Direito::ReprocessarApontamento, "acProcessarDepto"},
        {Direito::ReprocessarApontamento, "acReprocessarTodos"},
        {Direito::ReprocessarApontamento, "acReprocessarApontamento"},
        {Direito::EspelhoDePonto, "acEspelho"},
        {Direito::GerarAfd, "Gerar (Arquivos da Portaria 1510)", portaria},
        {Direito::MenuDeContexto, "menu de contexto da grade",
         [](TfrmPrincipal& w) { w.pmApontaAbrir(QPoint(10, 10)); }},
        {Direito::DesconsiderarHorasExtras, "acDesconsiderarExtras"},
        {Direito::EnvioDeEmailsDeApontamento, "acEmailEnvio"},
        {Direito::MarcarComoApontado, "acApMarcarApontado"},
        {Direito::ConfiguracaoArquivoDeMarcacoes, "acConfigMarcacoes"},
        {Direito::ConfiguracaoExportacaoDeVariaveis, "acConfigVariaveis"},
        {Direito::Terminal, "acConfigTerminal"},
        {Direito::Backup, "acBackup"},
        {Direito::ConfiguracoesDeEmail, "acConfigEmail"},
        {Direito::Suporte, "acSuporte"},
        {Direito::AdministrarOBancoDeDados, "acBancoNovo"},
        {Direito::AdministrarOBancoDeDados, "acImportacaoHorvane3"},
        {Direito::ImportacaoDePlanilha, "acImportacaoPlanilha"},
        {Direito::RelatorioDeApontamento, "acRelApontamento"},
        {Direito::RelatorioDeBancoDeHoras, "acRelBancoHoras"},
        {Direito::RelatorioDeJustificativas, "acRelJustificativas"},
        {Direito::RelatorioDeMarcacoes, "acRelMarcacoes"},
        {Direito::RelatorioDeVariaveis, "acRelVariaveis"},
        {Direito::RelatoriosPersonalizados, "acRelatorios"},
        {Direito::ImportacaoDePlanilha, "acImportacaoPlanilhaBcoHoras"},
        {Direito::AdministrarFuncionarios, "pmDemissaoFunc"},
    };
    // the report of the electronic register is not in this program: nothing to guard
    const QSet<QString> semCaminho{Direito::RelatorioDeRegistroEletronico};

    QSet<QString> guardados;
    for (const Caminho& c : caminhos) {
        const QString direito = QString::fromLatin1(c.direito), nome = QString::fromUtf8(c.nome);
        SCOPED_TRACE((direito + " " + nome).toStdString());
        guardados << direito;
        entrar(loja, sem(direito));
        const QString recusa = w->Login().RefusalText(direito);
        Messages m;
        if (c.passo) {
            EXPECT_THROW(c.passo(*w), WAbort);
        } else if (nome.startsWith("Abrir")) {
            EXPECT_THROW(SessaoAtual().Abrir(nome, {{"chave", 0}}), WAbort);
        } else {
            QAction* a = w->acao(nome);
            ASSERT_NE(a, nullptr);
            EXPECT_FALSE(a->isEnabled());
            EXPECT_EQ(a->toolTip(), recusa);
            EXPECT_THROW(w->Executar(nome), WAbort);  // and run anyway, still refused
        }
        EXPECT_EQ(m.texts, QStringList{recusa});
    }
    for (const TLoginFuncao& f : LoginFuncoes) {
        const QString codigo = QString::fromLatin1(f.codigo);
        if (codigo.contains(u'.') && !semCaminho.contains(codigo)) {
            EXPECT_TRUE(guardados.contains(codigo)) << f.codigo << " " << f.descricao << ": no road in the table";
        }
    }

    // with every right the commands are on (those waiting for an employee or hidden until the grid
    // has a selection aside)
    entrar(loja, todos);
    for (const Caminho& c : caminhos) {
        QAction* a = c.passo ? nullptr : w->acao(QString::fromLatin1(c.nome));
        if (!a)
            continue;
        EXPECT_TRUE(a->isEnabled() || !a->isVisible() || a->toolTip().startsWith("Selecione um"))
            << c.nome << ": " << a->toolTip().toStdString();
        EXPECT_FALSE(a->toolTip().startsWith("Acesso Não Liberado")) << c.nome;
    }

    // "Reprocessar <department>": the clerk's own department, and refused before the click
    entrar(loja, sem(Direito::ReprocessarApontamento));
    EXPECT_EQ(w->acao("acProcessarDepto")->text(), "Reprocessar Loja");
    EXPECT_FALSE(w->acao("acProcessarDepto")->isEnabled());
    EXPECT_TRUE(w->acao("acImportarMarcacoes")->isEnabled());
}

// A clerk bound to a department sees that department and what lies below it, nothing above or beside
// it: the tree starts at his department, which is the one shown.
TEST_F(MainRights, TreeShowsOnlyTheDepartmentsTheUserMayOpen)
{
    entrar(loja, todos);
    EXPECT_EQ(treeShape(arvore()), (QStringList{"Loja", "  Caixa"}));
    EXPECT_EQ(SelecaoAtual().Departamento().Id, loja);
    EXPECT_TRUE(pagina().contains("Loja"));
    EXPECT_EQ(w->acao("acProcessarDepto")->text(), "Reprocessar Loja");
    // a rebuild (F5) keeps to it
    w->Executar("acAtualizarDeptos");
    EXPECT_EQ(treeShape(arvore()), (QStringList{"Loja", "  Caixa"}));

    // a user bound to no department sees the whole group
    entrar(0, todos);
    EXPECT_EQ(treeShape(arvore()),
              (QStringList{"Comercial Ltda", "  Loja", "    Caixa", "  Fábrica", "Outra Empresa"}));
}

// Deleting the department shown: the tree and the right-hand pane move to a department that exists,
// and no command keeps its name; renaming the one shown renames the page and the commands.
TEST_F(MainRights, DeletedOrRenamedDepartmentLeavesTheRightPane)
{
    entrar(loja, todos);
    QTreeWidgetItem* item = arvore()->findItems("Caixa", Qt::MatchExactly | Qt::MatchRecursive).value(0);
    ASSERT_NE(item, nullptr);
    arvore()->setCurrentItem(item);
    w->tvDeptosClick();
    ASSERT_EQ(SelecaoAtual().Departamento().Id, caixa);
    ASSERT_TRUE(pagina().contains("Caixa"));

    Messages m;  // "Excluir o departamento Caixa?" answered Yes
    w->Executar("acExcluirDepto");
    EXPECT_EQ(m.texts, QStringList{"Excluir o departamento Caixa?"});
    EXPECT_EQ(db().scalar("SELECT count(*) FROM dbo.empresas WHERE emp_ind = $1", {caixa}).toInt(), 0);
    EXPECT_EQ(treeShape(arvore()), QStringList{"Loja"});
    EXPECT_EQ(SelecaoAtual().Departamento().Id, loja);
    EXPECT_FALSE(pagina().contains("Caixa")) << pagina().toStdString();
    EXPECT_TRUE(pagina().contains("Loja"));
    for (const char* c : {"acNovoDepto", "acPropDepto", "acExcluirDepto", "acProcessarDepto"})
        EXPECT_FALSE(w->acao(c)->text().contains("Caixa")) << c;

    // another window renamed the department shown
    db().exec("UPDATE dbo.empresas SET emp_nome = 'Loja Centro' WHERE emp_ind = $1", {loja});
    SessaoAtual().Notificador().Alterado("dbo.empresas", loja);
    EXPECT_EQ(SelecaoAtual().Departamento().Nome, "Loja Centro");
    EXPECT_TRUE(pagina().contains("Loja Centro"));
    EXPECT_EQ(w->acao("acExcluirDepto")->text(), "Excluir Loja Centro");
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
