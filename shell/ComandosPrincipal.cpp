// The main window's commands: the menus, tool bars and context menus with what each item runs, one
// function per menu, and the commands that open the maker's pages and documents.
#include "TfrmPrincipal.h"

#include "CadastroFuncionarios.h"
#include "Comandos.h"
#include "ComandosGrade.h"
#include "Departamentos.h"
#include "Direitos.h"
#include "ExportacaoFolha.h"
#include "Funcionarios.h"
#include "ItemFuncionario.h"
#include "Lancadores.h"
#include "PrincipalComum.h"
#include "SelecaoAtual.h"
#include "StatusPonto.h"
#include "TDM.h"
#include "TGradeFuncionarios.h"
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

// Launchers of the selected employees (nothing for none).
void abrirComFuncionarios(const char* name, const TListaFuncionarios& funcionarios)
{
    if (!funcionarios.isEmpty())
        SessaoAtual().Abrir(QString::fromLatin1(name),
                            {{QStringLiteral("funcionarios"), QVariant::fromValue(funcionarios)}});
}

// The inputs of a launcher for what is chosen now: the current employee with his name, the department
// of the tree with its name, that department as the key of its dialog, or as the place of a new employee.
QVariantMap doFuncionario(QVariantMap args = {})
{
    const TItemFuncionario& f = SelecaoAtual().Funcionario();
    args.insert(QStringLiteral("funcionario"), f.Id);
    args.insert(QStringLiteral("nome"), f.Nome);
    return args;
}

QVariantMap doDepartamento()
{
    const TDepartamento& d = SelecaoAtual().Departamento();
    return {{QStringLiteral("departamento"), d.Id}, {QStringLiteral("nome"), d.Nome}};
}

QVariantMap chaveDoDepartamento() { return {{QStringLiteral("chave"), SelecaoAtual().Departamento().Id}}; }

QVariantMap noDepartamento() { return {{QStringLiteral("departamento"), SelecaoAtual().Departamento().Id}}; }

// The punch grid's context menu by command name: "-" a separator, ">" a submenu (its object name, "|",
// its caption) that runs to "<".
const char* const MenuAponta[] = {"acApJustificar",
                                  "acApAbrirExpediente",
                                  "acApDefinirAlternativo",
                                  "acApExcluirAlternativo",
                                  "-",
                                  "acApIrPara",
                                  "acApMarcarApontado",
                                  "acApDesmarcarApontado",
                                  "acApMarcarAteHoje",
                                  "-",
                                  "acApAbrirAnexo",
                                  "acApExcluirJustificativa",
                                  "-",
                                  "acApMarcacoesDia",
                                  "acApInclusaoMarcacoes",
                                  "acApDesconsiderarMarcacoes",
                                  ">mnApMarcacoesAutomaticas|Marcações Automáticas",
                                  "acApAutomaticaPadrao",
                                  "acApAutomaticaPersonalizada",
                                  "<",
                                  "acApEditarJustificativaMarcacao",
                                  ">mnApBancoHoras|Banco de Horas",
                                  "acApDesconsiderarBanco",
                                  "acApLancarTudo",
                                  "-",
                                  "acApBancoExtras",
                                  "acApBancoExtrasN",
                                  "acApBancoExtrasF",
                                  "acApBancoExtrasNF",
                                  "acApBancoDescontos",
                                  "<",
                                  "-",
                                  "acApColunas"};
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
            HabilitarComando(a, !EnderecoConfigurado(m_registro, e).isEmpty(),
                             QStringLiteral("Endereço não configurado: defina %1 nas configurações (%2)")
                                 .arg(textoConfiguracao(e), m_registro.FileName()));
}

void TfrmPrincipal::AbrirEndereco(const TEnderecoComando& e)
{
    const QString endereco = EnderecoConfigurado(m_registro, e);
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
                                const char* direito, const char* lancador)
{
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    if (run)
        connect(a, &QAction::triggered, this, [this, name] { GuardedCall([this, &name] { Executar(name); }); });
    else
        HabilitarComando(a, false, QStringLiteral("Comando não disponível nesta versão do programa"));
    DefinirComando(a, bool(run), QString::fromLatin1(direito), QString::fromLatin1(lancador));
    m_execucoes.insert(name, std::move(run));
    adicionar(menu, a);
    m_acoes.insert(name, a);
    return a;
}

QAction* TfrmPrincipal::janela(QMenu* menu, const QString& name, const QString& caption, const char* lancador,
                               std::function<QVariantMap()> args)
{
    return comando(
        menu, name, caption,
        [launcher = QString::fromLatin1(lancador), args = std::move(args)] {
            SessaoAtual().Abrir(launcher, args ? args() : QVariantMap());
        },
        "", lancador);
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
    if (m_grade->Executar(name))
        return;
    const std::function<void()> run = m_execucoes.value(name);
    if (!run)
        throw WError(QStringLiteral("Comando não disponível: %1").arg(name));
    VerificarDireitosComando(m_login, acao(name));
    if (m_login.DepartmentId > 0) {
        // what the command may reach (the employee shown, those selected, the department of the tree)
        // lies in the user's subtree, whatever the command does with it
        QList<int> ids = IdsFuncionarios(sgFuncionarios->Selecionados());
        ids << SelecaoAtual().Funcionario().Id;
        ids.removeIf([](int f) { return f <= 0; });
        VerificarFuncionariosPermitidos(ConexaoAtual(), m_login.DepartmentId, ids);
        if (const int d = SelecaoAtual().Departamento().Id; d > 0)
            VerificarDepartamentoPermitido(ConexaoAtual(), m_login, d);
    }
    run();
}

QAction* TfrmPrincipal::acaoPorTexto(const QString& caption) const
{
    for (QAction* a : std::as_const(m_acoes))
        if (a->text() == caption)
            return a;
    return nullptr;
}

void TfrmPrincipal::criarComandos()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("dxBarManager1"));
    // the punch grid's commands are its handler's; the window places them by name
    for (QAction* a : m_grade->Acoes())
        m_acoes.insert(a->objectName(), a);
    criarMenuTabelas(bar);
    criarMenuEmpresa(bar);
    criarMenuFuncionario(bar);
    criarMenuApontamento(bar);
    criarMenuUtilitarios(bar);
    criarMenuRelatorios(bar);
    criarBarras();
    criarMenusContexto();
    criarMenuAponta();
    // A submenu with nothing to show now (no custom reports, no observation for the selection) is hidden.
    for (QMenu* menu : bar->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        connect(menu, &QMenu::aboutToShow, this, [menu] { OcultarSubmenusVazios(menu); });
}

void TfrmPrincipal::criarMenuTabelas(QMenuBar* bar)
{
    QMenu* m = bar->addMenu(S("Tabelas"));
    janela(m, "acEventos", S("Eventos da Folha"), "AbrirEventos");
    janela(m, "acFaixas", S("Faixas de Cálculo"), "AbrirFaixas");
    janela(m, "acParametros", S("Parâmetros"), "AbrirParametros");
    janela(m, "acMotivos", S("Motivos de Justificativas"), "AbrirMotivos");
    janela(m, "acFeriados", S("Feriados"), "AbrirFeriados");
    janela(m, "acCrachas", S("Crachás"), "AbrirCrachas");
    janela(m, "acPis", S("Relação de PIS"), "AbrirPis");
    janela(m, "acCargos", S("Cargos"), "AbrirCargos");
    janela(m, "acExpedientes", S("Expedientes"), "AbrirExpedientes");
    janela(m, "acEscalas", S("Escalas"), "AbrirEscalas");
}

void TfrmPrincipal::criarMenuEmpresa(QMenuBar* bar)
{
    QMenu* m = bar->addMenu(S("Empresa"));
    janela(m, "acGrupos", S("Grupos de Empresas"), "AbrirGrupos");
    comando(
        m, "acAlterarGrupo", S("Alterar Grupo de Empresas"),
        [this] {
            if (SessaoAtual().Abrir(QStringLiteral("AbrirSelecaoGrupo")).Ok) {
                TrocarGrupoAtivo();
                AtualizarTudo();
            }
        },
        "", "AbrirSelecaoGrupo");
    m->addSeparator();
    janela(m, "acNovoDepto", S("Novo Departamento"), "AbrirPropEmpresaNovo", chaveDoDepartamento);
    janela(m, "acPropDepto", S("Propriedades"), "AbrirPropEmpresa", chaveDoDepartamento);
    comando(
        m, "acExcluirDepto", S("Excluir"), [] { ExcluirDepartamento(SessaoAtual(), SelecaoAtual().Departamento()); },
        Direito::AdministrarDepartamentos);
    m->addSeparator();
    janela(m, "acFuncDemitidos", S("Funcionários Inativos ou Demitidos..."), "AbrirFuncionariosDemitidos",
           doDepartamento);
    janela(m, "acFuncExcluidos", S("Funcionários Excluídos"), "AbrirFuncionariosExcluidos", doDepartamento);
    janela(m, "acVariaveisDepto", S("Variáveis Lançadas"), "AbrirVariaveisDepartamento", doDepartamento);
    janela(m, "acJustificativasDepto", S("Justificativas"), "AbrirJustificativasDepartamento", doDepartamento);
}

void TfrmPrincipal::criarMenuFuncionario(QMenuBar* bar)
{
    auto selecionados = [this] { return argsFuncionarios(sgFuncionarios->Selecionados()); };
    QMenu* m = bar->addMenu(S("Funcionário"));
    connect(m, &QMenu::aboutToShow, this, [this] { habilitarComandosSelecao(); });
    janela(m, "acNovoFunc", S("Novo"), "AbrirNovoFuncionario", noDepartamento);
    janela(m, "acPropFunc", S("Propriedades"), "AbrirPropFuncionario", selecionados);
    comando(
        m, "acExcluirFunc", S("Excluir"), [this] { ExcluirFuncionarios(); }, Direito::AdministrarFuncionarios);
    comando(
        m, "acParametrosFunc", S("Parâmetros do Funcionário"),
        [this] { abrirComFuncionarios("AbrirParametroEdicaoFuncionario", sgFuncionarios->Selecionados()); }, "",
        "AbrirParametroEdicaoFuncionario");
    QMenu* sub = m->addMenu(S("Lançamentos"));
    janela(sub, "acFerias", S("Férias"), "AbrirFeriasEdicaoLista", selecionados);
    comando(
        sub, "acVariaveisAvulsas", S("Variáveis Avulsas"),
        [this] { abrirComFuncionarios("AbrirVariaveisDigitacao", sgFuncionarios->Selecionados()); }, "",
        "AbrirVariaveisDigitacao");
    sub = m->addMenu(S("Observações"));
    for (const char* n : {"acObservacao", "acEditarObservacao", "acExcluirObservacao"}) {
        adicionar(sub, acao(QString::fromLatin1(n)));
        acao(QString::fromLatin1(n))->setVisible(false);
    }
    comando(
        m, "acAbonoTudo", S("Justificar Todo o Período"),
        [this] { abrirComFuncionarios("AbrirAbonoTudo", sgFuncionarios->Selecionados()); }, "", "AbrirAbonoTudo");
    adicionar(m, acao(QStringLiteral("acDesconsiderarExtras")));
    adicionar(m, acao(QStringLiteral("acDesconsiderarQualquerExtra")));
    janela(m, "acRegistro", S("Registro Eletrônico"), "AbrirRegistro", [] {
        return QVariantMap{{QStringLiteral("funcionario"), SelecaoAtual().Funcionario().Id}};
    });
    comando(
        m, "acCalendarioHorarios", S("Calendário de Horários"),
        [this] { abrirComFuncionarios("AbrirCalendarioHorarios", sgFuncionarios->Selecionados()); }, "",
        "AbrirCalendarioHorarios");
    // The employee menu's own "Histórico" stays hidden; the hour-bank one below is the command.
    comando(m, "acHistorico", S("Histórico"))->setVisible(false);
    sub = m->addMenu(S("Banco de Horas"));
    janela(sub, "acBcoHoras", S("Histórico"), "AbrirBcoHoras", [] { return doFuncionario(); });
    comando(
        sub, "acApagarBcoAnterior", S("Apagar Lançamentos Anteriores"), [this] { ApagarBancoHoras(1); },
        Direito::AdministrarBancoDeHoras);
    comando(
        sub, "acApagarBcoTodos", S("Apagar Todos os Lançamentos"), [this] { ApagarBancoHoras(2); },
        Direito::AdministrarBancoDeHoras);
    janela(m, "acVariaveisFunc", S("Variáveis Lançadas"), "AbrirVariaveisFuncionario", [] { return doFuncionario(); });
    janela(m, "acJustificativasFunc", S("Justificativas"), "AbrirJustificativasFuncionario",
           [] { return doFuncionario(); });
    janela(m, "acTodasMarcacoes", S("Todas as Marcações"), "AbrirMarcacoesFuncionario", [] {
        return doFuncionario({{QStringLiteral("status"), MARCACOES_TODAS}});
    });
    janela(m, "acMarcacoesIncluidas", S("Marcações Incluídas"), "AbrirMarcacoesFuncionario", [] {
        return doFuncionario({{QStringLiteral("status"), MARCACOES_INCLUIDAS}});
    });
    comando(m, "acPesquisarFuncionario", S("Pesquisar Funcionário"))->setVisible(false);
}

void TfrmPrincipal::criarMenuApontamento(QMenuBar* bar)
{
    auto processar = [this](bool departamento) {
        ConexaoAtual();  // refuses when there is no connection
        ProcessarApontamento(SessaoAtual(), {}, departamento ? SelecaoAtual().Departamento().Id : 0);
        CarregarFuncionarios();
    };

    QMenu* m = bar->addMenu(S("Apontamento"));
    comando(
        m, "acIniciarApontamento", S("Iniciar Novo Apontamento"),
        [this] {
            if (SessaoAtual().Abrir(QStringLiteral("AbrirApontamentoIniciar"), {{QStringLiteral("novo"), true}}).Ok)
                CarregarFuncionarios();
        },
        "", "AbrirApontamentoIniciar");
    comando(
        m, "acAbrirApontamento", S("Abrir Apontamento"),
        [this] {
            if (SessaoAtual().Abrir(QStringLiteral("AbrirApontamentoIniciar"), {{QStringLiteral("novo"), false}}).Ok)
                CarregarFuncionarios();
        },
        "", "AbrirApontamentoIniciar");
    janela(m, "acImportarMarcacoes", S("Importar Marcações"), "AbrirImportacaoMarcacoes");
    QMenu* sub = m->addMenu(S("Marcações"));
    for (const auto& [c, status] : std::initializer_list<std::pair<const char*, int>>{
             {"Todas", MARCACOES_TODAS},
             {"Marcações Incluídas", MARCACOES_INCLUIDAS},
             {"Marcações de Entrada", MARCACAO_STATUS_ENTRADA_OK},
             {"Marcações de Saída", MARCACAO_STATUS_SAIDA_OK},
             {"Marcações Pré-Assinaladas", MARCACAO_STATUS_PREASSINALADO},
             {"Marcações Fora de Faixa", MARCACAO_STATUS_FORA_FAIXA},
             {"Marcações de Crachás Inválidos", MARCACAO_STATUS_CRACHA_INVALIDO},
             {"Marcações de Pis Inválidos", MARCACAO_STATUS_PIS_INVALIDO},
             {"Marcações Desconsideradas", MARCACAO_STATUS_DESCONSIDERADO}})
        janela(sub, S("acMarcacoesStatus") + QString::number(sub->actions().size()), S(c), "AbrirMarcacoesStatus",
               [status = status] {
                   return QVariantMap{{QStringLiteral("status"), status}};
               });
    // processing a period is the period processing's right
    comando(
        m, "acReprocessarTodos", S("Reprocessar Todos"), [processar] { processar(false); },
        Direito::ReprocessarApontamento);
    comando(
        m, "acProcessarDepto", S("Processar Departamento"), [processar] { processar(true); },
        Direito::ReprocessarApontamento);
    comando(
        m, "acEspelho", S("Espelho de Ponto"), [this] { ImprimirEspelhoPonto(sgFuncionarios->Selecionados()); }, "",
        "AbrirEspelho");
    comando(
        m, "acExportarFolha", S("Exportar para Folha"),
        [this] { ExportarVariaveisFolha(SessaoAtual(), this, {}, PastaLogs()); },
        Direito::ExportarParaFolhaDePagamento);
    janela(m, "acArquivosPortaria", S("Arquivos da Portaria 1510"), "AbrirArquivosPortaria");
    sub = m->addMenu(S("Exibir"));
    QAction* a = comando(sub, "acDestacarExtras", S("Destacar Extras em Azul"), [this] {
        WorkingContext().DestacarExtras = acao("acDestacarExtras")->isChecked();
        OpDestacarExtras.Gravar(m_registro, WorkingContext().DestacarExtras);
        sgAponta->DestacarExtras = WorkingContext().DestacarExtras;
        sgAponta->viewport()->update();
    });
    a->setCheckable(true);
    a = comando(sub, "acDestacarAtrasos", S("Destacar Atrasos em Vermelho"), [this] {
        WorkingContext().DestacarAtrasos = acao("acDestacarAtrasos")->isChecked();
        OpDestacarAtrasos.Gravar(m_registro, WorkingContext().DestacarAtrasos);
        sgAponta->DestacarAtrasos = WorkingContext().DestacarAtrasos;
        sgAponta->viewport()->update();
    });
    a->setCheckable(true);
    a = comando(sub, "acExibirPreAssinaladas", S("Marcações Pré-Assinaladas"), [this] {
        m_opcoes.ExibirPreAssinaladas = acao("acExibirPreAssinaladas")->isChecked();
        OpExibirPreAssinaladas.Gravar(m_registro, m_opcoes.ExibirPreAssinaladas);
        AtualizarApontamento();
    });
    a->setCheckable(true);
    janela(m, "acEmailEnvio", S("Enviar Apontamento por E-mail"), "AbrirEmailEnvio",
           [this] { return argsFuncionarios(sgFuncionarios->Selecionados()); });
}

void TfrmPrincipal::criarMenuUtilitarios(QMenuBar* bar)
{
    QMenu* m = bar->addMenu(S("Utilitários"));
    QMenu* sub = m->addMenu(S("Banco de Dados"));
    janela(sub, "acBancoNovo", S("Novo Banco de Dados"), "AbrirBancoDadosNovo");
    janela(sub, "acBancoConfiguracao", S("Configuração"), "AbrirConfiguracaoBancoDados");
    janela(sub, "acBancoExistente", S("Abrir Banco de Dados Existente"), "AbrirBancoDadosExistente");
    comando(
        sub, "acImportacaoPlanilha", S("Importação de Planilha..."),
        [this] {
            if (SessaoAtual().Abrir(QStringLiteral("AbrirImportacaoPlanilha")).Ok)
                CarregarDepartamentos();
        },
        "", "AbrirImportacaoPlanilha");
    janela(sub, "acImportacaoPlanilhaBcoHoras", S("Importação Banco de Horas..."), "AbrirImportacaoPlanilhaBancoHoras");
    janela(sub, "acImportacaoHorvane3", S("Importação Horvane 3"), "AbrirImportacaoHorvane3");
    comando(sub, "acImportacaoCadastro", S("Importação de Cadastro"))->setVisible(false);
    janela(m, "acCalculadora", S("Calculadora"), "AbrirCalculadora");
    janela(m, "acCalendario", S("Calendário ") + QString::number(QDate::currentDate().year()), "AbrirCalendario");
    m->addSeparator();
    janela(m, "acConfigMarcacoes", S("Configuração Arquivo de Marcações"), "AbrirConfigMarcacoes");
    janela(m, "acConfigVariaveis", S("Configuração Exportação de Variáveis"), "AbrirConfigVariaveis");
    comando(
        m, "acConfigTerminal", S("Configuração Terminal"),
        [this] {
            if (SessaoAtual().Abrir(QStringLiteral("AbrirConfigTerminal")).Ok)
                AtualizarBotaoTerminal();
        },
        "", "AbrirConfigTerminal");
    comando(
        m, "acTerminal", S("Terminal"), [this] { AbrirTerminal(); }, Direito::Terminal)
        ->setVisible(false);
    m->addSeparator();
    janela(m, "acUsuarios", S("Usuários"), "AbrirUsuarios");
    comando(m, "acAlterarSenha", S("Alterar Senha de Usuário"), [this] { m_login.ChangePassword(); });
    janela(m, "acBackup", S("Backup"), "AbrirBackup");
    janela(m, "acConfigEmail", S("Configurações de E-mail"), "AbrirConfigEmail");
    janela(m, "acDadosSistema", S("Dados do Sistema"), "AbrirAtualizar");
    janela(m, "acSuporte", S("Suporte"), "AbrirSuporteHorvane");
    m->addSeparator();
    for (const TEnderecoComando& e : EnderecosComandos())
        comando(m, QString::fromLatin1(e.acao), e.legenda, [this, e] { AbrirEndereco(e); });
    connect(m, &QMenu::aboutToShow, this, [this] { HabilitarEnderecos(); });
    comando(m, "acReativarAvisos", S("Reativar Avisos Ocultos"), [this] {
        OpNaoExibirAviso.Gravar(m_registro, QStringLiteral("0"));
        ShowMessageFocus(QStringLiteral("Os avisos estarão habilitados na próxima inicialização do sistema"));
    });
}

void TfrmPrincipal::criarMenuRelatorios(QMenuBar* bar)
{
    // The standard reports run for the employees selected in the list (or the department).
    auto selecionados = [this] { return argsFuncionarios(sgFuncionarios->Selecionados()); };
    QMenu* m = bar->addMenu(S("Relatórios"));
    mnPersonalizados = m->addMenu(S("Personalizados"));
    mnPersonalizados->setObjectName(QStringLiteral("mnPersonalizados"));
    janela(m, "acRelApontamento", S("Apontamento"), "AbrirRelatorioApontamento", selecionados);
    janela(m, "acRelBancoHoras", S("Banco de Horas"), "AbrirRelatorioBancoHoras", selecionados);
    janela(m, "acRelJustificativas", S("Justificativas"), "AbrirRelatorioJustificativas", selecionados);
    janela(m, "acRelMarcacoes", S("Marcações"), "AbrirRelatorioMarcacoes", selecionados);
    janela(m, "acRelVariaveis", S("Variáveis"), "AbrirRelatorioVariaveis", selecionados);
    comando(m, "acRelRegistro", S("Registro Eletrônico"))->setVisible(false);
    janela(m, "acRelatorios", S("Relatórios Personalizados"), "AbrirRelatorios");
    janela(m, "acConfigEspelho", S("Configurar Espelho de Ponto"), "AbrirConfigEspelho");
}

void TfrmPrincipal::criarBarras()
{
    Barra1 = addToolBar(S("Barra 1"));
    Barra1->setObjectName(QStringLiteral("Barra1"));
    Barra1->setMovable(false);
    Barra1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    Barra1->addAction(acao("acEspelho"));
    Barra1->addAction(
        janela(nullptr, "acBarraBcoHoras", S("Banco de Horas"), "AbrirBcoHoras", [] { return doFuncionario(); }));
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
    Barra2->addAction(
        janela(nullptr, "acCadastrarFuncionario", S("Cadastrar Funcionário"), "AbrirNovoFuncionario", noDepartamento));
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
    janela(pmDeptos, "pmNovoDepto", S("Novo Departamento..."), "AbrirPropEmpresaNovo", chaveDoDepartamento);
    janela(pmDeptos, "pmPropDepto", S("Propriedades..."), "AbrirPropEmpresa", chaveDoDepartamento);
    pmDeptos->addAction(acao("acExcluirDepto"));
    QAction* atualizar = comando(pmDeptos, "acAtualizarDeptos", S("Atualizar"), [this] { CarregarDepartamentos(); });
    atualizar->setShortcut(QKeySequence(Qt::Key_F5));
    addAction(atualizar);  // F5 anywhere in the window
    janela(pmDeptos, "pmNovoFuncDepto", S("Novo Funcionário..."), "AbrirNovoFuncionario", noDepartamento);
    connect(tvDeptos, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmDeptos->popup(tvDeptos->viewport()->mapToGlobal(p)); });

    pmFuncionarios = new QMenu(this);
    pmFuncionarios->setObjectName(QStringLiteral("pmFuncionarios"));
    janela(pmFuncionarios, "pmNovoFunc", S("Novo..."), "AbrirNovoFuncionario", noDepartamento);
    QAction* prop = janela(pmFuncionarios, "pmPropFunc", S("Propriedades..."), "AbrirPropFuncionario",
                           [this] { return argsFuncionarios(sgFuncionarios->Selecionados()); });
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
    comando(
        pmFuncionarios, "pmDemissaoFunc", S("Demissão de Funcionário..."),
        [this] {
            const QVariant lista = QVariant::fromValue(sgFuncionarios->Selecionados());
            if (SessaoAtual()
                    .Abrir(QStringLiteral("AbrirFuncionarioDemissao"), {{QStringLiteral("funcionarios"), lista}})
                    .Ok) {
                SessaoAtual().Notificador().Alterado(QStringLiteral("dbo.funcionarios"));
                SessaoAtual().Notificador().Alterado(QStringLiteral("dbo.aponta"));
            }
        },
        "", "AbrirFuncionarioDemissao");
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
        setPendentesVermelho(!m_opcoes.PendentesVermelho);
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

void TfrmPrincipal::criarMenuAponta()
{
    // what only the window's view does: go to the row's employee, choose the grid's columns
    comando(nullptr, "acApIrPara", S("Ir para"), [this] {
        const TSelecao s = Selecao();
        if (s.ModoData && !s.Selecionadas.isEmpty())
            IrPara(s.Primeira().Linha.Funcionario, s.Primeira().Linha.Data);
    });
    comando(nullptr, "acApColunas", S("Visualização de Colunas..."),
            [this] { sgAponta->ChooseColumns(QStringLiteral("Visualização de Colunas")); });
    pmAponta = new QMenu(this);
    pmAponta->setObjectName(QStringLiteral("pmAponta"));
    QMenu* m = pmAponta;
    for (const char* item : MenuAponta) {
        const QString nome = QString::fromUtf8(item);
        if (nome == QLatin1String("-")) {
            m->addSeparator();
        } else if (nome.startsWith(QLatin1Char('>'))) {
            m = pmAponta->addMenu(nome.section(QLatin1Char('|'), 1));
            m->setObjectName(nome.mid(1).section(QLatin1Char('|'), 0, 0));
            m_acoes.insert(m->objectName(), m->menuAction());
        } else if (nome == QLatin1String("<")) {
            m = pmAponta;
        } else {
            adicionar(m, acao(nome));
        }
    }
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
