// The main window's commands: the menus, tool bars and context menus with what each item runs, one
// function per menu, and the commands that open the maker's pages and documents.
#include "TfrmPrincipal.h"

#include "ComandosGrade.h"
#include "Departamentos.h"
#include "ExportacaoFolha.h"
#include "Funcionarios.h"
#include "ItemFuncionario.h"
#include "Lancadores.h"
#include "PrincipalComum.h"
#include "TDM.h"
#include "TPunchGrid.h"
#include "TWComboBox.h"
#include "TWComboDate.h"
#include "TWNotificador.h"
#include "TWSessao.h"
#include "TWStringGrid.h"
#include "WDialogs.h"
#include "WErrors.h"
#include "WFiles.h"
#include "WInternet.h"
#include "WorkingContext.h"

#include <QAction>
#include <QActionGroup>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>

using namespace principal;

namespace {
const char* const CamposFunc[] = {"Cargo",
                                  "Departamento",
                                  "Crachá",
                                  "Horário Principal",
                                  "Registro",
                                  "Admissão",
                                  "Local de Trabalho",
                                  "Data de Envio de E-mail"};

QString S(const char* s) { return QString::fromUtf8(s); }

// Launchers of the selected employees (nothing for none), of the current employee or department.
void abrirComFuncionarios(const char* name, const TListaFuncionarios& funcionarios)
{
    if (!funcionarios.isEmpty())
        SessaoAtual().Abrir(QString::fromLatin1(name),
                            {{QStringLiteral("funcionarios"), QVariant::fromValue(funcionarios)}});
}

void abrirDoFuncionario(const char* name)
{
    const TFuncionario& f = WorkingContext().FuncionarioAtual;
    SessaoAtual().Abrir(QString::fromLatin1(name),
                        {{QStringLiteral("funcionario"), f.Id}, {QStringLiteral("nome"), f.Nome}});
}

void abrirDoDepartamento(const char* name)
{
    const TDepartamento& d = WorkingContext().DepartamentoAtual;
    SessaoAtual().Abrir(QString::fromLatin1(name),
                        {{QStringLiteral("departamento"), d.Id}, {QStringLiteral("nome"), d.Nome}});
}

// A command that opens the launcher's window (its right checked there).
// A launcher of one employee or department, with its name.
void abrirFuncionario(const char* launcher, const TFuncionario& f, QVariantMap args = {})
{
    args.insert(QStringLiteral("funcionario"), f.Id);
    args.insert(QStringLiteral("nome"), f.Nome);
    SessaoAtual().Abrir(QString::fromLatin1(launcher), args);
}

void abrirDepartamento(const char* launcher, const TDepartamento& d)
{
    SessaoAtual().Abrir(QString::fromLatin1(launcher),
                        {{QStringLiteral("departamento"), d.Id}, {QStringLiteral("nome"), d.Nome}});
}

std::function<void()> lancador(const char* name)
{
    return [name = QString::fromLatin1(name)] { SessaoAtual().Abrir(name); };
}

// The dismissed or deleted employees of the department chosen in the tree.
void abrirInativos(const char* launcher)
{
    const TDepartamento& d = WorkingContext().DepartamentoAtual;
    SessaoAtual().Abrir(QString::fromLatin1(launcher),
                        {{QStringLiteral("departamento"), d.Id}, {QStringLiteral("nome"), d.Nome}});
}

// The department dialog of (or a new one below) the department chosen in the tree.
void abrirDepartamento(const char* launcher)
{
    SessaoAtual().Abrir(QString::fromLatin1(launcher),
                        {{QStringLiteral("chave"), WorkingContext().DepartamentoAtual.Id}});
}
}  // namespace

const QList<TEnderecoComando>& EnderecosComandos()
{
    static const QList<TEnderecoComando> lista{
        {"acPaginaTervalis", QStringLiteral("Página da Tervalis"), "Pagina Tervalis"},
        {"acPerguntas", QStringLiteral("Perguntas e Respostas"), "Perguntas e Respostas"},
        {"acVideo", QStringLiteral("Video Explicativo"), "Video Explicativo"},
        {"acPortaria", QStringLiteral("Portaria 1510"), "Portaria 1510"},
    };
    return lista;
}

QString EnderecoConfigurado(const TWRegistry& registry, const TEnderecoComando& e)
{
    return registry.ReadValue(QStringLiteral("Atualizacoes"), QString::fromLatin1(e.nome)).trimmed();
}

namespace {
QString textoConfiguracao(const TEnderecoComando& e)
{
    return QStringLiteral("Atualizacoes/") + QString::fromLatin1(e.nome);
}

bool enderecoWeb(const QString& endereco)
{
    const QString esquema = QUrl(endereco).scheme().toLower();
    return esquema == QLatin1String("https") || esquema == QLatin1String("http");
}
}  // namespace

void TfrmPrincipal::HabilitarEnderecos()
{
    for (const TEnderecoComando& e : EnderecosComandos())
        if (QAction* a = acao(QString::fromLatin1(e.acao)))
            Habilitar(a, !EnderecoConfigurado(WRegistry1, e).isEmpty(),
                      QStringLiteral("Endereço não configurado: defina %1 nas configurações (%2)")
                          .arg(textoConfiguracao(e), WRegistry1.FileName()));
}

void TfrmPrincipal::AbrirEndereco(const TEnderecoComando& e)
{
    const QString endereco = EnderecoConfigurado(WRegistry1, e);
    if (endereco.isEmpty()) {
        HabilitarEnderecos();
        ShowError(QStringLiteral("Endereço não configurado: defina %1 nas configurações").arg(textoConfiguracao(e)));
    }
    if (enderecoWeb(endereco)) {
        if (!ShowHtmlForm(e.legenda, endereco))
            ShowError(QStringLiteral("Não foi possível abrir o endereço ") + endereco);
        return;
    }
    // A file: by its path, a file: address, or a name in the program folder.
    QString arquivo = endereco;
    if (const QUrl url(endereco); url.isLocalFile())
        arquivo = url.toLocalFile();
    if (QFileInfo(arquivo).isRelative())
        arquivo = GetProgramFolder() + arquivo;
    if (!OpenDocument(arquivo))
        ShowError(QStringLiteral("Não foi possível abrir o arquivo ") + arquivo);
}

QAction* TfrmPrincipal::comando(QMenu* menu, const QString& name, const QString& caption, std::function<void()> run,
                                const char* direito)
{
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    if (run)
        connect(a, &QAction::triggered, this, [this, name] { GuardedCall([this, &name] { Executar(name); }); });
    else
        Habilitar(a, false, QStringLiteral("Comando não disponível nesta versão do programa"));
    a->setProperty("pronto", bool(run));
    a->setProperty("direito", QString::fromLatin1(direito));
    m_execucoes.insert(name, std::move(run));
    adicionar(menu, a);
    Acoes.insert(name, a);
    return a;
}

void TfrmPrincipal::adicionar(QMenu* menu, QAction* a)
{
    if (!menu)
        return;
    menu->addAction(a);
    menu->setToolTipsVisible(true);  // a disabled item says why
}

void TfrmPrincipal::Executar(const QString& name)
{
    const std::function<void()> run = m_execucoes.value(name);
    if (!run)
        throw WError(QStringLiteral("Comando não disponível: %1").arg(name));
    if (const QString direito = acao(name)->property("direito").toString(); !direito.isEmpty())
        WLogin1.CheckAccess(direito);
    run();
}

void TfrmPrincipal::Habilitar(QAction* a, bool on, const QString& motivo)
{
    a->setEnabled(on);
    // An empty tooltip falls back to the caption; a disabled command names what it lacks.
    a->setToolTip(on ? QString() : motivo);
}

QAction* TfrmPrincipal::acaoPorTexto(const QString& caption) const
{
    for (QAction* a : Acoes)
        if (a->text() == caption)
            return a;
    return nullptr;
}

void TfrmPrincipal::criarComandos()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("dxBarManager1"));
    m_grade->CriarComandos();
    criarMenuTabelas(bar);
    criarMenuEmpresa(bar);
    criarMenuFuncionario(bar);
    criarMenuApontamento(bar);
    criarMenuUtilitarios(bar);
    criarMenuRelatorios(bar);
    criarBarras();
    criarMenusContexto();
    m_grade->CriarMenu();
    // A submenu with nothing to show now (no custom reports, no observation for the selection) is hidden.
    for (QMenu* menu : bar->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        connect(menu, &QMenu::aboutToShow, this, [menu] { OcultarSubmenusVazios(menu); });
}

void TfrmPrincipal::criarMenuTabelas(QMenuBar* bar)
{
    QMenu* m = bar->addMenu(S("Tabelas"));
    comando(m, "acEventos", S("Eventos da Folha"), lancador("AbrirEventos"));
    comando(m, "acFaixas", S("Faixas de Cálculo"), lancador("AbrirFaixas"));
    comando(m, "acParametros", S("Parâmetros"), lancador("AbrirParametros"));
    comando(m, "acMotivos", S("Motivos de Justificativas"), lancador("AbrirMotivos"));
    comando(m, "acFeriados", S("Feriados"), lancador("AbrirFeriados"));
    comando(m, "acCrachas", S("Crachás"), lancador("AbrirCrachas"));
    comando(m, "acPis", S("Relação de PIS"), lancador("AbrirPis"));
    comando(m, "acCargos", S("Cargos"), lancador("AbrirCargos"));
    comando(m, "acExpedientes", S("Expedientes"), lancador("AbrirExpedientes"));
    comando(m, "acEscalas", S("Escalas"), lancador("AbrirEscalas"));
}

void TfrmPrincipal::criarMenuEmpresa(QMenuBar* bar)
{
    QMenu* m = bar->addMenu(S("Empresa"));
    comando(m, "acGrupos", S("Grupos de Empresas"), lancador("AbrirGrupos"));
    comando(m, "acAlterarGrupo", S("Alterar Grupo de Empresas"), [this] {
        if (SessaoAtual().Abrir(QStringLiteral("AbrirSelecaoGrupo")).Ok) {
            TrocarGrupoAtivo();
            AtualizarTudo();
        }
    });
    m->addSeparator();
    comando(m, "acNovoDepto", S("Novo Departamento"), [] { abrirDepartamento("AbrirPropEmpresaNovo"); });
    comando(m, "acPropDepto", S("Propriedades"), [] { abrirDepartamento("AbrirPropEmpresa"); });
    comando(m, "acExcluirDepto", S("Excluir"), [this] { ExcluirDepartamento(ConexaoAtual(), WLogin1); });
    m->addSeparator();
    comando(m, "acFuncDemitidos", S("Funcionários Inativos ou Demitidos..."),
            [] { abrirInativos("AbrirFuncionariosDemitidos"); });
    comando(m, "acFuncExcluidos", S("Funcionários Excluídos"), [] { abrirInativos("AbrirFuncionariosExcluidos"); });
    comando(m, "acVariaveisDepto", S("Variáveis Lançadas"), [] { abrirDoDepartamento("AbrirVariaveisDepartamento"); });
    comando(m, "acJustificativasDepto", S("Justificativas"),
            [] { abrirDepartamento("AbrirJustificativasDepartamento", WorkingContext().DepartamentoAtual); });
}

void TfrmPrincipal::criarMenuFuncionario(QMenuBar* bar)
{
    QMenu* m = bar->addMenu(S("Funcionário"));
    connect(m, &QMenu::aboutToShow, this, [this] { habilitarComandosSelecao(); });
    comando(m, "acNovoFunc", S("Novo"), [] {
        SessaoAtual().Abrir(QStringLiteral("AbrirNovoFuncionario"),
                            {{QStringLiteral("departamento"), WorkingContext().DepartamentoAtual.Id}});
    });
    comando(m, "acPropFunc", S("Propriedades"), [this] {
        SessaoAtual().Abrir(QStringLiteral("AbrirPropFuncionario"),
                            argsFuncionarios(FuncionariosSelecionados(sgFuncionarios)));
    });
    comando(
        m, "acExcluirFunc", S("Excluir"), [this] { ExcluirFuncionarios(); }, "002.002");
    comando(m, "acParametrosFunc", S("Parâmetros do Funcionário"), [this] {
        abrirComFuncionarios("AbrirParametroEdicaoFuncionario", FuncionariosSelecionados(sgFuncionarios));
    });
    QMenu* sub = m->addMenu(S("Lançamentos"));
    comando(sub, "acFerias", S("Férias"), [this] {
        SessaoAtual().Abrir(
            QStringLiteral("AbrirFeriasEdicaoLista"),
            {{QStringLiteral("funcionarios"), QVariant::fromValue(FuncionariosSelecionados(sgFuncionarios))}});
    });
    comando(sub, "acVariaveisAvulsas", S("Variáveis Avulsas"),
            [this] { abrirComFuncionarios("AbrirVariaveisDigitacao", FuncionariosSelecionados(sgFuncionarios)); });
    sub = m->addMenu(S("Observações"));
    for (const char* n : {"acObservacao", "acEditarObservacao", "acExcluirObservacao"}) {
        adicionar(sub, acao(QString::fromLatin1(n)));
        acao(QString::fromLatin1(n))->setVisible(false);
    }
    comando(m, "acAbonoTudo", S("Justificar Todo o Período"), [this] {
        const TListaFuncionarios entries = FuncionariosSelecionados(sgFuncionarios);
        if (!entries.isEmpty())
            SessaoAtual().Abrir(QStringLiteral("AbrirAbonoTudo"),
                                {{QStringLiteral("funcionarios"), QVariant::fromValue(entries)}});
    });
    adicionar(m, acao(QStringLiteral("acDesconsiderarExtras")));
    adicionar(m, acao(QStringLiteral("acDesconsiderarQualquerExtra")));
    comando(m, "acRegistro", S("Registro Eletrônico"), [] {
        SessaoAtual().Abrir(QStringLiteral("AbrirRegistro"),
                            {{QStringLiteral("funcionario"), WorkingContext().FuncionarioAtual.Id}});
    });
    comando(m, "acCalendarioHorarios", S("Calendário de Horários"),
            [this] { abrirComFuncionarios("AbrirCalendarioHorarios", FuncionariosSelecionados(sgFuncionarios)); });
    // The employee menu's own "Histórico" stays hidden; the hour-bank one below is the command.
    comando(m, "acHistorico", S("Histórico"))->setVisible(false);
    sub = m->addMenu(S("Banco de Horas"));
    comando(sub, "acBcoHoras", S("Histórico"),
            [] { abrirFuncionario("AbrirBcoHoras", WorkingContext().FuncionarioAtual); });
    comando(
        sub, "acApagarBcoAnterior", S("Apagar Lançamentos Anteriores"), [this] { ApagarBancoHoras(1); }, "003.007");
    comando(
        sub, "acApagarBcoTodos", S("Apagar Todos os Lançamentos"), [this] { ApagarBancoHoras(2); }, "003.007");
    comando(m, "acVariaveisFunc", S("Variáveis Lançadas"), [] { abrirDoFuncionario("AbrirVariaveisFuncionario"); });
    comando(m, "acJustificativasFunc", S("Justificativas"),
            [] { abrirFuncionario("AbrirJustificativasFuncionario", WorkingContext().FuncionarioAtual); });
    comando(m, "acTodasMarcacoes", S("Todas as Marcações"), [] {
        abrirFuncionario("AbrirMarcacoesFuncionario", WorkingContext().FuncionarioAtual,
                         {{QStringLiteral("status"), 100}});
    });
    comando(m, "acMarcacoesIncluidas", S("Marcações Incluídas"), [] {
        abrirFuncionario("AbrirMarcacoesFuncionario", WorkingContext().FuncionarioAtual,
                         {{QStringLiteral("status"), 101}});
    });
    comando(m, "acPesquisarFuncionario", S("Pesquisar Funcionário"))->setVisible(false);
}

void TfrmPrincipal::criarMenuApontamento(QMenuBar* bar)
{
    auto processar = [this](bool departamento) {
        ConexaoAtual();  // refuses when there is no connection
        ProcessarApontamento(SessaoAtual(), {}, departamento ? WorkingContext().DepartamentoAtual.Id : 0);
        CarregarFuncionarios();
    };

    QMenu* m = bar->addMenu(S("Apontamento"));
    comando(m, "acIniciarApontamento", S("Iniciar Novo Apontamento"), [this] {
        if (SessaoAtual().Abrir(QStringLiteral("AbrirApontamentoIniciar"), {{QStringLiteral("novo"), true}}).Ok)
            CarregarFuncionarios();
    });
    comando(m, "acAbrirApontamento", S("Abrir Apontamento"), [this] {
        if (SessaoAtual().Abrir(QStringLiteral("AbrirApontamentoIniciar"), {{QStringLiteral("novo"), false}}).Ok)
            CarregarFuncionarios();
    });
    comando(m, "acImportarMarcacoes", S("Importar Marcações"), lancador("AbrirImportacaoMarcacoes"));
    QMenu* sub = m->addMenu(S("Marcações"));
    for (const auto& [c, status] :
         std::initializer_list<std::pair<const char*, int>>{{"Todas", 100},
                                                            {"Marcações Incluídas", 101},
                                                            {"Marcações de Entrada", 1},
                                                            {"Marcações de Saída", 2},
                                                            {"Marcações Pré-Assinaladas", 6},
                                                            {"Marcações Fora de Faixa", 3},
                                                            {"Marcações de Crachás Inválidos", 4},
                                                            {"Marcações de Pis Inválidos", 8},
                                                            {"Marcações Desconsideradas", 5}})
        comando(sub, S("acMarcacoesStatus") + QString::number(sub->actions().size()), S(c), [status = status] {
            SessaoAtual().Abrir(QStringLiteral("AbrirMarcacoesStatus"), {{QStringLiteral("status"), status}});
        });
    comando(m, "acReprocessarTodos", S("Reprocessar Todos"), [processar] { processar(false); });
    comando(m, "acProcessarDepto", S("Processar Departamento"), [processar] { processar(true); });
    comando(m, "acEspelho", S("Espelho de Ponto"),
            [this] { ImprimirEspelhoPonto(FuncionariosSelecionados(sgFuncionarios)); });
    comando(
        m, "acExportarFolha", S("Exportar para Folha"),
        [this] { ExportarVariaveisFolha(SessaoAtual(), this, {}, PastaLogs()); }, "003.011");
    comando(m, "acArquivosPortaria", S("Arquivos da Portaria 1510"), lancador("AbrirArquivosPortaria"));
    sub = m->addMenu(S("Exibir"));
    QAction* a = comando(sub, "acDestacarExtras", S("Destacar Extras em Azul"), [this] {
        WorkingContext().DestacarExtras = acao("acDestacarExtras")->isChecked();
        OpDestacarExtras.Gravar(WRegistry1, WorkingContext().DestacarExtras);
        sgAponta->DestacarExtras = WorkingContext().DestacarExtras;
        sgAponta->viewport()->update();
    });
    a->setCheckable(true);
    a = comando(sub, "acDestacarAtrasos", S("Destacar Atrasos em Vermelho"), [this] {
        WorkingContext().DestacarAtrasos = acao("acDestacarAtrasos")->isChecked();
        OpDestacarAtrasos.Gravar(WRegistry1, WorkingContext().DestacarAtrasos);
        sgAponta->DestacarAtrasos = WorkingContext().DestacarAtrasos;
        sgAponta->viewport()->update();
    });
    a->setCheckable(true);
    a = comando(sub, "acExibirPreAssinaladas", S("Marcações Pré-Assinaladas"), [this] {
        ExibirPreAssinaladas = acao("acExibirPreAssinaladas")->isChecked();
        OpExibirPreAssinaladas.Gravar(WRegistry1, ExibirPreAssinaladas);
        AtualizarApontamento();
    });
    a->setCheckable(true);
    comando(m, "acEmailEnvio", S("Enviar Apontamento por E-mail"), [this] {
        SessaoAtual().Abrir(QStringLiteral("AbrirEmailEnvio"),
                            argsFuncionarios(FuncionariosSelecionados(sgFuncionarios)));
    });
}

void TfrmPrincipal::criarMenuUtilitarios(QMenuBar* bar)
{
    QMenu* m = bar->addMenu(S("Utilitários"));
    QMenu* sub = m->addMenu(S("Banco de Dados"));
    comando(sub, "acBancoNovo", S("Novo Banco de Dados"), lancador("AbrirBancoDadosNovo"));
    comando(sub, "acBancoConfiguracao", S("Configuração"), lancador("AbrirConfiguracaoBancoDados"));
    comando(sub, "acBancoExistente", S("Abrir Banco de Dados Existente"), lancador("AbrirBancoDadosExistente"));
    comando(sub, "acImportacaoPlanilha", S("Importação de Planilha..."), [this] {
        if (SessaoAtual().Abrir(QStringLiteral("AbrirImportacaoPlanilha")).Ok)
            CarregarDepartamentos();
    });
    comando(sub, "acImportacaoPlanilhaBcoHoras", S("Importação Banco de Horas..."),
            lancador("AbrirImportacaoPlanilhaBancoHoras"));
    comando(sub, "acImportacaoHorvane3", S("Importação Horvane 3"), lancador("AbrirImportacaoHorvane3"));
    comando(sub, "acImportacaoCadastro", S("Importação de Cadastro"))->setVisible(false);
    comando(m, "acCalculadora", S("Calculadora"), lancador("AbrirCalculadora"));
    comando(m, "acCalendario", S("Calendário ") + QString::number(QDate::currentDate().year()),
            lancador("AbrirCalendario"));
    m->addSeparator();
    comando(m, "acConfigMarcacoes", S("Configuração Arquivo de Marcações"), lancador("AbrirConfigMarcacoes"));
    comando(m, "acConfigVariaveis", S("Configuração Exportação de Variáveis"), lancador("AbrirConfigVariaveis"));
    comando(m, "acConfigTerminal", S("Configuração Terminal"), [this] {
        if (SessaoAtual().Abrir(QStringLiteral("AbrirConfigTerminal")).Ok)
            AtualizarBotaoTerminal();
    });
    comando(
        m, "acTerminal", S("Terminal"), [this] { AbrirTerminal(); }, "004.003")
        ->setVisible(false);
    m->addSeparator();
    comando(m, "acUsuarios", S("Usuários"), lancador("AbrirUsuarios"));
    comando(m, "acAlterarSenha", S("Alterar Senha de Usuário"), [this] { WLogin1.ChangePassword(); });
    comando(m, "acBackup", S("Backup"), lancador("AbrirBackup"));
    comando(m, "acConfigEmail", S("Configurações de E-mail"), lancador("AbrirConfigEmail"));
    comando(m, "acDadosSistema", S("Dados do Sistema"), lancador("AbrirAtualizar"));
    comando(m, "acSuporte", S("Suporte"), lancador("AbrirSuporteHorvane"));
    m->addSeparator();
    for (const TEnderecoComando& e : EnderecosComandos())
        comando(m, QString::fromLatin1(e.acao), e.legenda, [this, e] { AbrirEndereco(e); });
    connect(m, &QMenu::aboutToShow, this, [this] { HabilitarEnderecos(); });
    comando(m, "acReativarAvisos", S("Reativar Avisos Ocultos"), [this] {
        OpNaoExibirAviso.Gravar(WRegistry1, QStringLiteral("0"));
        ShowMessageFocus(QStringLiteral("Os avisos estarão habilitados na próxima inicialização do sistema"));
    });
}

void TfrmPrincipal::criarMenuRelatorios(QMenuBar* bar)
{
    // The standard reports run for the employees selected in the list (or the department).
    auto relatorio = [this](const char* name) {
        return [this, name = QString::fromLatin1(name)] {
            SessaoAtual().Abrir(name, argsFuncionarios(FuncionariosSelecionados(sgFuncionarios)));
        };
    };
    QMenu* m = bar->addMenu(S("Relatórios"));
    mnPersonalizados = m->addMenu(S("Personalizados"));
    mnPersonalizados->setObjectName(QStringLiteral("mnPersonalizados"));
    comando(m, "acRelApontamento", S("Apontamento"), relatorio("AbrirRelatorioApontamento"));
    comando(m, "acRelBancoHoras", S("Banco de Horas"), relatorio("AbrirRelatorioBancoHoras"));
    comando(m, "acRelJustificativas", S("Justificativas"), relatorio("AbrirRelatorioJustificativas"));
    comando(m, "acRelMarcacoes", S("Marcações"), relatorio("AbrirRelatorioMarcacoes"));
    comando(m, "acRelVariaveis", S("Variáveis"), relatorio("AbrirRelatorioVariaveis"));
    comando(m, "acRelRegistro", S("Registro Eletrônico"))->setVisible(false);
    comando(m, "acRelatorios", S("Relatórios Personalizados"), lancador("AbrirRelatorios"));
    comando(m, "acConfigEspelho", S("Configurar Espelho de Ponto"), lancador("AbrirConfigEspelho"));
}

void TfrmPrincipal::criarBarras()
{
    Barra1 = addToolBar(S("Barra 1"));
    Barra1->setObjectName(QStringLiteral("Barra1"));
    Barra1->setMovable(false);
    Barra1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    Barra1->addAction(acao("acEspelho"));
    Barra1->addAction(comando(nullptr, "acBarraBcoHoras", S("Banco de Horas"),
                              [] { abrirFuncionario("AbrirBcoHoras", WorkingContext().FuncionarioAtual); }));
    Barra1->addAction(acao("acJustificativasFunc"));
    for (const char* name : {"acReprocessarApontamento", "acInclusaoMarcacoes", "acDesconsiderarMarcacoes",
                             "acJustificar", "acLancarExtras", "acLancarDescontos"})
        Barra1->addAction(acao(QString::fromLatin1(name)));

    SetReadableDisabledText(Barra1);
    addToolBarBreak();
    Barra2 = addToolBar(S("Barra 2"));
    Barra2->setObjectName(QStringLiteral("Barra2"));
    Barra2->setMovable(false);
    Barra2->setToolButtonStyle(Qt::ToolButtonTextOnly);
    SetReadableDisabledText(Barra2);
    Barra2->addAction(comando(nullptr, "acCadastrarFuncionario", S("Cadastrar Funcionário"), [] {
        SessaoAtual().Abrir(QStringLiteral("AbrirNovoFuncionario"),
                            {{QStringLiteral("departamento"), WorkingContext().DepartamentoAtual.Id}});
    }));
    Barra2->addAction(acao("acRegistro"));
    auto* grupo = new QActionGroup(this);
    QAction* ap = comando(nullptr, "acModoApontamento", S("Apontamento"), [this] { ExibirFuncionario(); });
    QAction* rs = comando(nullptr, "acModoResultados", S("Resultados"), [this] { ExibirFuncionario(); });
    for (QAction* x : {ap, rs}) {
        x->setCheckable(true);
        grupo->addAction(x);
        Barra2->addAction(x);
    }
    ap->setChecked(true);
    Barra2->addSeparator();
    Barra2->addWidget(label(Barra2, "lbFuncionariosRecentes", S("Últimos Funcionários ")));
    edFuncionarios = new TWComboBox(Barra2);
    edFuncionarios->setObjectName(QStringLiteral("edFuncionarios"));
    edFuncionarios->setFixedWidth(220);
    Barra2->addWidget(edFuncionarios);
    Barra2->addWidget(label(Barra2, "lbApontamentoData", S("  Apontamento por Data ")));
    edDataAp = new TWComboDate(Barra2);
    edDataAp->setObjectName(QStringLiteral("edDataAp"));
    edDataAp->setFixedWidth(110);
    Barra2->addWidget(edDataAp);
    Barra2->addSeparator();
    Barra2->addAction(acao("acCalendario"));
    Barra2->addAction(acao("acTerminal"));
    connect(edFuncionarios, &TWComboBox::OnUserSelectItem, this,
            [this] { GuardedCall([this] { edFuncionariosChange(); }); });
    connect(edPesquisar, &TWComboBox::OnUserSelectItem, this, [this] { GuardedCall([this] { edPesquisarEnter(); }); });
    connect(edPesquisar, &TWComboEdit::OnPressEnter, this, [this] { GuardedCall([this] { edPesquisarEnter(); }); });
    connect(edDataAp, &TWComboDate::OnUserChange, this, [this] { GuardedCall([this] { edDataApChange(); }); });
}

void TfrmPrincipal::criarMenusContexto()
{
    pmDeptos = new QMenu(this);
    pmDeptos->setObjectName(QStringLiteral("pmDeptos"));
    comando(pmDeptos, "pmNovoDepto", S("Novo Departamento..."), [] { abrirDepartamento("AbrirPropEmpresaNovo"); });
    comando(pmDeptos, "pmPropDepto", S("Propriedades..."), [] { abrirDepartamento("AbrirPropEmpresa"); });
    pmDeptos->addAction(acao("acExcluirDepto"));
    QAction* atualizar = comando(pmDeptos, "acAtualizarDeptos", S("Atualizar"), [this] { CarregarDepartamentos(); });
    atualizar->setShortcut(QKeySequence(Qt::Key_F5));
    addAction(atualizar);  // F5 anywhere in the window
    pmDeptos->addAction(S("Novo Funcionário..."), this, [] {
        GuardedCall([] {
            SessaoAtual().Abrir(QStringLiteral("AbrirNovoFuncionario"),
                                {{QStringLiteral("departamento"), WorkingContext().DepartamentoAtual.Id}});
        });
    });
    connect(tvDeptos, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmDeptos->popup(tvDeptos->viewport()->mapToGlobal(p)); });

    pmFuncionarios = new QMenu(this);
    pmFuncionarios->setObjectName(QStringLiteral("pmFuncionarios"));
    pmFuncionarios->addAction(S("Novo..."), this, [] {
        GuardedCall([] {
            SessaoAtual().Abrir(QStringLiteral("AbrirNovoFuncionario"),
                                {{QStringLiteral("departamento"), WorkingContext().DepartamentoAtual.Id}});
        });
    });
    QAction* prop = pmFuncionarios->addAction(S("Propriedades..."), this, [this] {
        GuardedCall([this] {
            SessaoAtual().Abrir(QStringLiteral("AbrirPropFuncionario"),
                                argsFuncionarios(FuncionariosSelecionados(sgFuncionarios)));
        });
    });
    prop->setShortcut(QKeySequence(Qt::Key_F2));
    prop->setShortcutContext(Qt::WidgetShortcut);
    sgFuncionarios->addAction(prop);
    pmFuncionarios->addAction(acao("acExcluirFunc"));
    QAction* del = new QAction(this);
    del->setShortcut(QKeySequence(Qt::Key_Delete));
    del->setShortcutContext(Qt::WidgetShortcut);
    connect(del, &QAction::triggered, this,
            [this] { GuardedCall([this] { Executar(QStringLiteral("acExcluirFunc")); }); });
    sgFuncionarios->addAction(del);
    pmFuncionarios->addAction(S("Demissão de Funcionário..."), this, [this] {
        GuardedCall([this] {
            const QVariant lista = QVariant::fromValue(FuncionariosSelecionados(sgFuncionarios));
            if (SessaoAtual()
                    .Abrir(QStringLiteral("AbrirFuncionarioDemissao"), {{QStringLiteral("funcionarios"), lista}})
                    .Ok) {
                SessaoAtual().Notificador().Alterado(QStringLiteral("dbo.funcionarios"));
                SessaoAtual().Notificador().Alterado(QStringLiteral("dbo.aponta"));
            }
        });
    });
    QMenu* agrupar = pmFuncionarios->addMenu(S("Agrupar"));
    int i = 0;
    for (const char* c : {"Não Agrupar", "por Departamento", "por Cargo", "por Local de Trabalho"}) {
        const int n = i++;
        comando(agrupar, S("FuncAgrupamento") + QString::number(n), S(c), [this, n] {
            setAgrupamento(n);
        })->setCheckable(true);
    }
    QMenu* exibir = pmFuncionarios->addMenu(S("Exibir"));
    for (int n = 0; n < 8; ++n)
        comando(exibir, S("ExibirCampoFunc1") + QString::number(n), S(CamposFunc[n]), [this, n] {
            setCampoFunc1(n);
        })->setCheckable(true);
    exibir->addSeparator();
    comando(exibir, "acPendentesVermelho", S("Funcionários Pendentes em Vermelho"), [this] {
        setPendentesVermelho(!PendentesVermelho);
    })->setCheckable(true);
    QMenu* classif = pmFuncionarios->addMenu(S("Classificação"));
    comando(classif, "FuncClassificacao0", S("Nome"), [this] { setClassificacao(0); })->setCheckable(true);
    comando(classif, "FuncClassificacao1", S("Registro"), [this] { setClassificacao(1); })->setCheckable(true);
    QAction* all =
        comando(pmFuncionarios, "acSelecionarTudo", S("Selecionar Tudo"), [this] { sgFuncionarios->SelectAll(); });
    all->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    sgFuncionarios->addAction(all);
    connect(sgFuncionarios, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        GuardedCall([this, p] { selecionarLinhaDoClique(sgFuncionarios, p); });
        habilitarComandosSelecao();
        pmFuncionarios->popup(sgFuncionarios->viewport()->mapToGlobal(p));
    });
}

void TfrmPrincipal::OcultarSubmenusVazios(QMenu* menu)
{
    for (QAction* a : menu->actions()) {
        QMenu* sub = a->menu();
        if (!sub)
            continue;
        OcultarSubmenusVazios(sub);
        bool algum = false;
        for (QAction* x : sub->actions())
            algum = algum || (x->isVisible() && !x->isSeparator());
        a->setVisible(algum);
    }
}
