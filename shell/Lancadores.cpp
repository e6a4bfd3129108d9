#include "Lancadores.h"

#include "Apontamento.h"
#include "Atualizar.h"
#include "Expedientes.h"
#include "Funcionarios.h"
#include "TDM.h"
#include "TfrmApontamentoIniciar.h"
#include "TfrmBackup.h"
#include "ConnectionSettings.h"
#include "TfrmBancoDados.h"
#include "TfrmBancoDadosNovo.h"
#include "TfrmConfigMarcacoes.h"
#include "TfrmImportacaoMarcacoes.h"
#include "TfrmPrincipal.h"
#include "TfrmConfigEspelho.h"
#include "TfrmVariaveis.h"
#include "TfrmVariaveisDigitacao.h"
#include "TfrmEscalaEdicao.h"
#include "TfrmExpedientes.h"
#include "TfrmHorarioFixo.h"
#include "TfrmHorarioVariavel.h"
#include "TfrmHMovel.h"
#include "TfrmExpedienteDefinir.h"
#include "TfrmNovoHorarioPeriodo.h"
#include "TrelEspelho.h"
#include "TWLogin.h"
#include "TWSessao.h"
#include "WDialogs.h"
#include "WErrors.h"
#include "WFiles.h"
#include "WorkingContext.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QStackedWidget>

const QMap<QString, QString>& DireitosLancadores()
{
    static const QMap<QString, QString> rights{
        {"AbrirParametros", "001.003"},
        {"AbrirParametroEdicao", "001.004"},
        {"AbrirPropFuncionario", "002.002"},  // a new employee: "002.002.001"
        {"AbrirCalendario", ""},
        {"AbrirApontamentoIniciar", "003.001"},
        {"AbrirCrachaNovo", "001.008"},
        {"AbrirConfigMarcacoes", "004.001"},
        {"AbrirImportacaoMarcacoes", "003.002"},
        {"AbrirAbono", "003.003"},
        {"AbrirAbonoTudo", "003.003"},
        {"AbrirMarcacoesDesconsiderar", "003.005"},
        {"AbrirMarcacoesDigitar", "003.004"},
        {"AbrirEventos", "001.001"},
        {"AbrirMotivos", "001.017"},
        {"AbrirCargos", "001.009"},
        {"AbrirFaixaEdicao", "001.016"},
        {"AbrirFaixas", "001.015"},
        {"AbrirPropEmpresa", "002.001"},
        {"AbrirCrachas", "001.007"},
        {"AbrirPis", "001.019"},
        {"AbrirBancoHorasManual", "003.007"},
        {"AbrirRegistro", "002.004"},
        {"AbrirAlteracaoEdicao", ""},
        {"AbrirAcidenteEdicao", ""},
        {"AbrirFeriasEdicao", "002.004"},
        {"AbrirFeriasEdicaoLista", "002.004"},
        {"AbrirAfastamentoEdicao", "002.004"},
        {"AbrirJustificativasFuncionario", "003.014"},
        {"AbrirJustificativasDepartamento", "003.014"},
        {"AbrirBcoHoras", "003.006"},
        {"AbrirVariaveisFuncionario", "003.013"},
        {"AbrirVariaveisDepartamento", "003.013"},
        {"AbrirMarcacoesFuncionario", "003.015"},
        {"AbrirMarcacoesStatus", "003.015"},
        // The database, import, support and e-mail windows carry the right their commands checked,
        // so that no caller can open them without it.
        {"AbrirBancoDadosNovo", "004.007"},
        {"AbrirEventoEdicao", "001.002"},
        {"AbrirMotivoEdicao", "001.018"},
        {"AbrirCargoEdicao", "001.010"},
        {"AbrirAtualizar", ""},
        {"AbrirFeriados", "001.005"},
        {"AbrirVariaveisDigitacao", "003.008"},
        {"AbrirImportacaoHorvane3", "004.007"},
        {"AbrirCalculadora", ""},
        {"AbrirFeriadoEdicao", ""},
        {"AbrirConfigVariaveis", "004.002"},
        {"AbrirFuncionariosDemitidos", "002.002.002"},
        {"AbrirFuncionariosExcluidos", "002.002"},
        {"AbrirGrupos", "002.005"},
        {"AbrirGrupoEdicao", ""},
        {"AbrirSelecaoGrupo", "002.005"},
        {"AbrirBancoHorasFolha", ""},
        {"AbrirConfigTerminal", "004.003"},
        {"AbrirTerminalAssociarFuncionario", ""},
        {"AbrirConfigEspelho", "003.017"},
        {"AbrirObservacaoEdicao", ""},
        {"AbrirSuporteHorvane", "004.006"},
        {"AbrirImportacaoCadastros", ""},
        {"AbrirConfigEmail", "004.005"},
        {"AbrirEmailEnvio", ""},
        {"AbrirExtrasDesconsiderar", ""},
        {"AbrirAviso", ""},
        {"AbrirImportacaoPlanilha", "004.008"},
        {"AbrirImportacaoPlanilhaBancoHoras", "004.008"},
        {"AbrirArquivosPortaria", ""},
        {"AbrirFuncionarioDemissao", ""},
        {"AbrirBackup", "004.004"},
        {"AbrirConfiguracaoBancoDados", "004.007"},
        {"AbrirBancoDadosExistente", "004.007"},
        {"AbrirEspelho", "003.017"},
        {"AbrirEspelho2", "003.017"},
        {"AbrirExpedientes", "001.011"},
        {"AbrirExpediente", "001.012"},
        {"AbrirHorarioFixo", "001.012"},
        {"AbrirHorarioVariavel", "001.012"},
        {"AbrirEscalas", "001.013"},
        {"AbrirEscala", "001.014"},
        {"AbrirNovoHorarioPeriodo", "003.012"},
        {"AbrirNovoHorarioPeriodoEscala", "003.012"},
        {"AbrirHorariosPeriodos", "003.012"},
        {"AbrirExpedienteDefinir", "003.012"},
        {"AbrirCalendarioHorarios", "003.012"},
    };
    return rights;
}

QString DireitoLancador(const QString& launcher) { return DireitosLancadores().value(launcher); }

void VerificarDireitoLancador(const TWLogin& login, const QString& launcher)
{
    const QString right = DireitoLancador(launcher);
    if (!right.isEmpty())
        login.CheckAccess(right);
}

TWLogin& LoginAtual()
{
    TfrmPrincipal* main = frmPrincipal();
    if (!main)
        throw WError(QStringLiteral("A janela principal não está aberta"));
    return main->WLogin1;
}

PgConnection& ConexaoAtual()
{
    if (!DM())
        throw WError(QStringLiteral("Sem conexão com o banco de dados"));
    return DM()->Conn;
}

const TWRegistry& RegistroAtual()
{
    TfrmPrincipal* main = frmPrincipal();
    if (!main)
        throw WError(QStringLiteral("A janela principal não está aberta"));
    return main->WRegistry1;
}

namespace {
// The running program as windows see it: the data module's connection, the main window's login and
// settings, the working context; read at each call, so a window sees the group and period of now.
class TSessaoPrograma final : public TWSessao {
public:
    PgConnection* Conexao() const override { return DM() ? &DM()->Conn : nullptr; }
    const TWLogin* Login() const override
    {
        TfrmPrincipal* main = frmPrincipal();
        return main ? &main->WLogin1 : nullptr;
    }
    int Usuario() const override
    {
        const TWLogin* login = Login();
        return login ? login->UserId : 0;
    }
    TWRegistry* Configuracoes() const override
    {
        TfrmPrincipal* main = frmPrincipal();
        return main ? &main->WRegistry1 : nullptr;
    }
    int GrupoAtivo() const override { return WorkingContext().GrupoAtivo.Id; }
    QDate DataAp1() const override { return WorkingContext().DataAp1; }
    QDate DataAp2() const override { return WorkingContext().DataAp2; }
    int FuncionarioAtual() const override { return WorkingContext().FuncionarioAtual.Id; }
    int DepartamentoAtual() const override { return WorkingContext().DepartamentoAtual.Id; }
    bool Abrir(const QString& launcher) override
    {
        const TJanelaAberta aberta = Lancar(launcher);
        return aberta.janela || aberta.ok;
    }
};
}  // namespace

TWSessao& SessaoAtual()
{
    static TSessaoPrograma sessao;
    return sessao;
}

namespace {
// A list window of its own: top-level, freed when closed.
QWidget* mostrar(QWidget* w)
{
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    w->raise();
    return w;
}

TJanelaAberta modeless(QWidget* w) { return {mostrar(w), true}; }
TJanelaAberta modal(bool ok) { return {nullptr, ok}; }

bool configMarcacoes(const QString& arquivo)
{
    return ExecutarConfigMarcacoes(ConexaoAtual(), WorkingContext().GrupoAtivo.Id, &RegistroAtual(), arquivo,
                                   MainForm());
}

QWidget* importacaoMarcacoes()
{
    TImportacaoOpcoes opcoes;
    opcoes.PastaDados = PastaDados();
    opcoes.PastaLogs = PastaLogs();
    opcoes.AbrirConfiguracao = [](const QString& arquivo) { return AbrirConfigMarcacoes(arquivo); };
    auto* w = new TfrmImportacaoMarcacoes(SessaoAtual(), opcoes, nullptr);
    // Once the import pass has filed its punches, the main window shows them (and the new totals)
    // while the summary is still open.
    QObject::connect(w->Notebook, &QStackedWidget::currentChanged, w, [w, feito = false](int) mutable {
        if (feito || !w->Importado())
            return;
        feito = true;
        if (TfrmPrincipal* main = frmPrincipal())
            GuardedCall([main] { main->AtualizarAposImportacao(); });
    });
    return w;
}

bool bancoDadosExistente()
{
    const TWRegistry& registry = RegistroAtual();
    const TConnectionSettings s = LoadConnectionSettings(registry, false);
    TOpenExisting ui;
    ui.selectFile = [] {
        return QFileDialog::getOpenFileName(MainForm(), QStringLiteral("Localização do arquivo de backup"),
                                            GetMyDocumentsFolder(),
                                            QtDialogFilter(QStringLiteral("Arquivos de Backup|*.bak|Todos os Arquivos|*.*")));
    };
    ui.ask = [](const QString& q) { return ShowQuestion(q); };
    ui.askName = [](const QString& current) {
        return QInputDialog::getText(MainForm(), QStringLiteral("Abertura de Banco de Dados"),
                                     QStringLiteral("Digite o nome do banco de dados"), QLineEdit::Normal, current)
            .trimmed();
    };
    ui.restart = [] { RestartProgram(); };
    return OpenExistingDatabase(registry, s.server, s.user, s.password, ui);
}

TExpedienteAcoes acoesExpediente()
{
    TExpedienteAcoes a;
    a.ExpedientesAlterados = [] { AtualizarJanelasExpedientes(); };
    return a;
}

QWidget* editorExpediente(const QString& tipo, int chave, bool copia)
{
    TfrmExpediente* w = nullptr;
    if (tipo == QLatin1String("V"))
        w = new TfrmHorarioVariavel(SessaoAtual(), acoesExpediente(), MainForm());
    else
        w = new TfrmHorarioFixo(SessaoAtual(), acoesExpediente(), MainForm());
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->Abrir(chave, copia);
    return w;
}

QWidget* listaExpedientes()
{
    TExpedientesAcoes a;
    a.Novo = [](const QString& tipo) { Lancar(tipo == QLatin1String("V") ? QStringLiteral("AbrirHorarioVariavel") : QStringLiteral("AbrirHorarioFixo")); };
    a.Abrir = [](int chave, bool copia) { AbrirExpediente(chave, copia); };
    a.ExpedientesAlterados = [] { AtualizarJanelasExpedientes(); };
    auto* w = new TfrmExpedientes(SessaoAtual(), a, nullptr);
    TWindowRegistry::Register(w, QStringLiteral("TfrmExpedientes"), {{QStringLiteral("CarregarLista"), [w] { w->CarregarLista(); }}});
    w->CarregarLista();
    return w;
}

QWidget* editorEscala(int chave)
{
    auto* w = new TfrmEscalaEdicao(SessaoAtual(), [] { AtualizarJanelasEscalas(); }, MainForm());
    TWindowRegistry::Register(w, QStringLiteral("TfrmEscalaEdicao"), {{QStringLiteral("CarregarDias"), [w] { w->CarregarDias(); }}});
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->Abrir(chave);
    return w;
}

QWidget* listaEscalas()
{
    auto* w = new TWListWindow(DescritorEscalas(SessaoAtual(), [](int chave) { AbrirEscala(chave); }, [] { AtualizarJanelasEscalas(); }));
    TWindowRegistry::Register(w, QStringLiteral("TfrmEscalas"), {{QStringLiteral("CarregarLista"), [w] { w->CarregarLista(); }}});
    w->CarregarLista();
    return w;
}

bool configEspelho()
{
    PgConnection& conn = ConexaoAtual();
    const int grupo = WorkingContext().GrupoAtivo.Id;
    TfrmConfigEspelho w(conn, grupo, MainForm());
    w.SetIndice(TfrmConfigEspelho::ChaveConfig(conn, grupo));
    return w.exec() == QDialog::Accepted;
}
}  // namespace

const QMap<QString, std::function<TJanelaAberta()>>& FabricasLancadores()
{
    static const QMap<QString, std::function<TJanelaAberta()>> factories{
        {"AbrirCalendario", [] { return modeless(new TfrmCalendario(nullptr)); }},
        {"AbrirImportacaoMarcacoes", [] { return modeless(importacaoMarcacoes()); }},
        {"AbrirConfigMarcacoes", [] { return modal(configMarcacoes({})); }},
        {"AbrirBackup",
         [] {
             const TWLogin& login = LoginAtual();
             ShowBackupDialog(ConexaoAtual(), RegistroAtual(), login.Server, login.Database);
             return modal(false);  // it reports no Ok
         }},
        {"AbrirConfiguracaoBancoDados",
         [] {
             ShowDatabaseSettings(&ConexaoAtual(), RegistroAtual(), QStringLiteral("HoraEscala"), nullptr);
             return modal(false);  // it reports no Ok
         }},
        {"AbrirBancoDadosNovo",
         [] {
             TfrmBancoDadosNovoHorvane w(RegistroAtual(), MainForm());
             return modal(w.exec() == QDialog::Accepted);
         }},
        {"AbrirBancoDadosExistente", [] { return modal(bancoDadosExistente()); }},
        {"AbrirConfigEspelho", [] { return modal(configEspelho()); }},
        {"AbrirExpedientes", [] { return modeless(listaExpedientes()); }},
        {"AbrirHorarioFixo", [] { return modeless(editorExpediente(QStringLiteral("F"), 0, false)); }},
        {"AbrirHorarioVariavel", [] { return modeless(editorExpediente(QStringLiteral("V"), 0, false)); }},
        {"AbrirEscalas", [] { return modeless(listaEscalas()); }},
        {"AbrirEscala", [] { return modeless(editorEscala(0)); }},
    };
    return factories;
}

TJanelaAberta Lancar(const QString& launcher)
{
    const auto factory = FabricasLancadores().constFind(launcher);
    if (factory == FabricasLancadores().cend() || !DireitosLancadores().contains(launcher))
        throw WError(QStringLiteral("Janela não disponível: %1").arg(launcher));
    VerificarDireitoLancador(LoginAtual(), launcher);
    return (*factory)();
}

QWidget* AbrirCalendario() { return Lancar(QStringLiteral("AbrirCalendario")).janela; }

QWidget* AbrirImportacaoMarcacoes() { return Lancar(QStringLiteral("AbrirImportacaoMarcacoes")).janela; }

bool AbrirConfigMarcacoes(const QString& arquivo)
{
    if (arquivo.isEmpty())
        return Lancar(QStringLiteral("AbrirConfigMarcacoes")).ok;
    VerificarDireitoLancador(LoginAtual(), QStringLiteral("AbrirConfigMarcacoes"));
    return configMarcacoes(arquivo);
}

bool AbrirApontamentoIniciar(bool novo)
{
    TWLogin& login = LoginAtual();
    VerificarDireitoLancador(login, QStringLiteral("AbrirApontamentoIniciar"));
    ConexaoAtual();  // refuses when there is no connection
    TApontamentoContexto ctx = ContextoApontamento(SessaoAtual());
    ctx.AntesIniciar = [] {
        if (TfrmPrincipal* main = frmPrincipal())
            main->tvDeptosClick();
    };
    ctx.PeriodoCarregado = [] {
        if (DM())
            DM()->LoadApontamentoPeriod();
    };
    return ExecutarApontamentoIniciar(ctx, !novo, MainForm());
}

void AbrirBackup() { Lancar(QStringLiteral("AbrirBackup")); }

void AbrirConfiguracaoBancoDados() { Lancar(QStringLiteral("AbrirConfiguracaoBancoDados")); }

bool AbrirBancoDadosNovo() { return Lancar(QStringLiteral("AbrirBancoDadosNovo")).ok; }

bool AbrirBancoDadosExistente() { return Lancar(QStringLiteral("AbrirBancoDadosExistente")).ok; }

namespace {
TVariaveisAcoes acoesVariaveis()
{
    TVariaveisAcoes ctx;
    ctx.DigitarVariaveis = [](int funcionario) {
        TListaFuncionarios list;
        DadosFuncionario(ConexaoAtual(), list, funcionario);
        if (!list.isEmpty())
            AbrirVariaveisDigitacao(list);
    };
    ctx.VariaveisAlteradas = [] { AtualizarJanelasVariaveis(); };
    return ctx;
}

TfrmVariaveis* novaListaVariaveis()
{
    auto* w = new TfrmVariaveis(SessaoAtual(), acoesVariaveis(), nullptr);
    TWindowRegistry::Register(w, QStringLiteral("TfrmVariaveis"), {{QStringLiteral("CarregarLista"), [w] { w->CarregarLista(); }}});
    return w;
}

QList<int> idsFuncionarios(const TListaFuncionarios& funcionarios)
{
    QList<int> ids;
    for (const TItemFuncionario& item : funcionarios)
        ids << item.Id;
    return ids;
}

void abrirEspelho(const QString& launcher, int tipo, const TListaFuncionarios& funcionarios, const QDate& fim, const QDate& ini)
{
    VerificarDireitoLancador(LoginAtual(), launcher);
    PgConnection& conn = ConexaoAtual();
    EspelhoConfig cfg = ReadEspelhoConfig(conn, WorkingContext().GrupoAtivo.Id);
    cfg.tipo = tipo;
    ::AbrirEspelho(conn, idsFuncionarios(funcionarios), fim, ini, cfg, MainForm());
}
}  // namespace

QWidget* AbrirVariaveisFuncionario(const TFuncionario& funcionario)
{
    VerificarDireitoLancador(LoginAtual(), QStringLiteral("AbrirVariaveisFuncionario"));
    TfrmVariaveis* w = novaListaVariaveis();
    w->SetFuncionario(funcionario.Id, funcionario.Nome);
    return mostrar(w);
}

QWidget* AbrirVariaveisDepartamento(const TDepartamento& departamento)
{
    VerificarDireitoLancador(LoginAtual(), QStringLiteral("AbrirVariaveisDepartamento"));
    TfrmVariaveis* w = novaListaVariaveis();
    w->SetDepartamento(departamento.Id, departamento.Nome);
    return mostrar(w);
}

QWidget* AbrirVariaveisDigitacao(const TListaFuncionarios& funcionarios)
{
    VerificarDireitoLancador(LoginAtual(), QStringLiteral("AbrirVariaveisDigitacao"));
    const QList<int> ids = idsFuncionarios(funcionarios);
    auto* w = new TfrmVariaveisDigitacao(SessaoAtual(), acoesVariaveis(), MainForm());
    w->SetFuncionarios(ids, LegendaFuncionariosSelecionados(funcionarios));
    return mostrar(w);
}

bool AbrirConfigEspelho() { return Lancar(QStringLiteral("AbrirConfigEspelho")).ok; }

void AbrirEspelho(const TListaFuncionarios& funcionarios, const QDate& fim, const QDate& ini)
{
    abrirEspelho(QStringLiteral("AbrirEspelho"), 1, funcionarios, fim, ini);
}

void AbrirEspelho2(const TListaFuncionarios& funcionarios, const QDate& fim, const QDate& ini)
{
    abrirEspelho(QStringLiteral("AbrirEspelho2"), 2, funcionarios, fim, ini);
}

void ImprimirEspelhoPonto(const TListaFuncionarios& funcionarios)
{
    if (funcionarios.isEmpty()) {
        ShowMessageFocus(QStringLiteral("Selecione o(s) funcionário(s) pra impressão."));
        return;
    }
    const TWorkingContext& wc = WorkingContext();
    if (ReadEspelhoConfig(ConexaoAtual(), wc.GrupoAtivo.Id).tipo == 2)
        AbrirEspelho2(funcionarios, wc.DataAp2, wc.DataAp1);
    else
        AbrirEspelho(funcionarios, wc.DataAp2, wc.DataAp1);
}

QWidget* AbrirExpediente(int chave, bool copia)
{
    VerificarDireitoLancador(LoginAtual(), QStringLiteral("AbrirExpediente"));
    const QString tipo = TipoExpediente(ConexaoAtual(), chave);
    if (tipo.isEmpty())
        throw WError(QStringLiteral("O expediente não existe mais."));
    return mostrar(editorExpediente(tipo, chave, copia));
}

QWidget* AbrirHorarioFixo(int chave, bool copia)
{
    VerificarDireitoLancador(LoginAtual(), QStringLiteral("AbrirHorarioFixo"));
    return mostrar(editorExpediente(QStringLiteral("F"), chave, copia));
}

QWidget* AbrirHorarioVariavel(int chave, bool copia)
{
    VerificarDireitoLancador(LoginAtual(), QStringLiteral("AbrirHorarioVariavel"));
    return mostrar(editorExpediente(QStringLiteral("V"), chave, copia));
}

QWidget* AbrirEscala(int chave)
{
    VerificarDireitoLancador(LoginAtual(), QStringLiteral("AbrirEscala"));
    return mostrar(editorEscala(chave));
}

QWidget* AbrirNovoHorarioPeriodo(const TListaFuncionarios& funcionarios, int tipo)
{
    VerificarDireitoLancador(LoginAtual(), QStringLiteral("AbrirNovoHorarioPeriodo"));
    auto* w = new TfrmNovoHorarioPeriodo(SessaoAtual(), [] { AtualizarJanelasHorariosFuncionario(); }, MainForm());
    TWindowRegistry::Register(w, QStringLiteral("TfrmNovoHorarioPeriodo"), {{QStringLiteral("FiltrarHorarios"), [w] { w->FiltrarHorarios(); }}});
    w->SetFuncionarios(idsFuncionarios(funcionarios), LegendaFuncionariosSelecionados(funcionarios), tipo);
    return mostrar(w);
}

QWidget* AbrirNovoHorarioPeriodoEscala(const TListaFuncionarios& funcionarios)
{
    VerificarDireitoLancador(LoginAtual(), QStringLiteral("AbrirNovoHorarioPeriodoEscala"));
    auto* w = new TfrmNovoHorarioPeriodoEscala(SessaoAtual(), [] { AtualizarJanelasEscalasFuncionario(); }, MainForm());
    w->SetFuncionarios(idsFuncionarios(funcionarios), LegendaFuncionariosSelecionados(funcionarios));
    return mostrar(w);
}

QWidget* AbrirHorariosPeriodos(int funcionario, int tipo)
{
    VerificarDireitoLancador(LoginAtual(), QStringLiteral("AbrirHorariosPeriodos"));
    const QString nome = ConexaoAtual().scalar(QStringLiteral("SELECT btrim(func_nome) FROM dbo.funcionarios WHERE func_ind = $1"),
                                               {funcionario}).toString();
    auto* w = new TWListWindow(DescritorHorariosPeriodos(
        SessaoAtual(), funcionario, nome, tipo, [](int expediente) { AbrirExpediente(expediente); },
        [funcionario, tipo] {
            TListaFuncionarios list;
            DadosFuncionario(ConexaoAtual(), list, funcionario);
            if (!list.isEmpty())
                AbrirNovoHorarioPeriodo(list, tipo);
        },
        [] { AtualizarJanelasHorariosFuncionario(); }));
    TWindowRegistry::Register(w, QStringLiteral("TfrmHorariosPeriodos"), {{QStringLiteral("CarregarLista"), [w] { w->CarregarLista(); }}});
    w->CarregarLista();
    return mostrar(w);
}

QWidget* AbrirExpedienteDefinir(const TListaFuncionarios& funcionarios, const QStringList& dias)
{
    VerificarDireitoLancador(LoginAtual(), QStringLiteral("AbrirExpedienteDefinir"));
    if (funcionarios.isEmpty() || dias.isEmpty())
        return nullptr;
    QList<QDate> datas;
    for (const QString& dia : dias)
        datas << QDate::fromString(dia, QStringLiteral("dd/MM/yyyy"));
    TExpedienteDefinirAcoes a;
    a.AbrirExpediente = [](int expediente) { AbrirExpediente(expediente); };
    a.DiasAlterados = [funcionarios] { AtualizarJanelasPrincipal(funcionarios); };
    auto* w = new TfrmExpedienteDefinir(SessaoAtual(), a, MainForm());
    w->SetDias(idsFuncionarios(funcionarios), LegendaFuncionariosSelecionados(funcionarios), datas);
    return mostrar(w);
}

QWidget* AbrirCalendarioHorarios(const TListaFuncionarios& funcionarios)
{
    VerificarDireitoLancador(LoginAtual(), QStringLiteral("AbrirCalendarioHorarios"));
    if (funcionarios.isEmpty())
        return nullptr;
    auto* w = new TfrmHMovel(SessaoAtual(), MainForm());
    w->SetFuncionarios(idsFuncionarios(funcionarios), LegendaFuncionariosSelecionados(funcionarios));
    return mostrar(w);
}
