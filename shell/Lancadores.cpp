#include "Lancadores.h"

#include "Apontamento.h"
#include "Atualizar.h"
#include "Expedientes.h"
#include "Funcionarios.h"
#include "TDM.h"
#include "TfrmAtualizar.h"
#include "TfrmAviso.h"
#include "TfrmPis.h"
#include "TfrmConfigEmail.h"
#include "TfrmEmailEnvio.h"
#include "TfrmSuporte.h"
#include "TfrmImportacaoHorvane3.h"
#include "TfrmBackup.h"
#include "TfrmCalculadora.h"
#include "TfrmImportacaoPlanilha.h"
#include "ConnectionSettings.h"
#include "TfrmBancoDados.h"
#include "TfrmBancoDadosNovo.h"
#include "TfrmConfigVariaveis.h"
#include "TfrmLoginAllUsersForm.h"
#include "PgConnection.h"
#include "TfrmPrincipal.h"
#include "TfrmPropFuncionario.h"
#include "TfrmFuncionarioDemissao.h"
#include "TfrmFuncionariosInativos.h"
#include "TfrmCrachaNovo.h"
#include "TfrmCrachas.h"
#include "TfrmRegistro.h"
#include "TfrmRegistroEdicoes.h"
#include "TfrmConfigEspelho.h"
#include "TfrmArquivosPortaria.h"
#include "Departamentos.h"
#include "Empresas.h"
#include "ListasCadastros.h"
#include "Terminais.h"
#include "TfrmFeriadoEdicao.h"
#include "TfrmFaixaEdicao.h"
#include "TfrmFaixas.h"
#include "TfrmParametroEdicao.h"
#include "TfrmParametros.h"
#include "TfrmVariaveis.h"
#include "TfrmVariaveisDigitacao.h"
#include "InputDialogs.h"
#include "TWComboBox.h"
#include "SqlVariables.h"
#include "TfrmEscalaEdicao.h"
#include "TfrmExpedientes.h"
#include "TfrmHorarioFixo.h"
#include "TfrmHorarioVariavel.h"
#include "TfrmHMovel.h"
#include "TfrmExpedienteDefinir.h"
#include "TfrmNovoHorarioPeriodo.h"
#include "TrelEspelho.h"
#include "TfrmRelatorioApontamento.h"
#include "TfrmRelatorioBancoHoras.h"
#include "TfrmRelatorioJustificativas.h"
#include "TfrmRelatorioMarcacoes.h"
#include "TfrmRelatorioVariaveis.h"
#include "RelatorioEdicao.h"
#include "TfrmRelatorios.h"
#include "TrocaRelatorios.h"
#include "LancadoresApontamento.h"
#include "LancadoresCadastros.h"
#include "LancadoresHorarios.h"
#include "LancadoresRelatorios.h"
#include "TWLancadores.h"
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

#include <memory>

const QMap<QString, QString>& DireitosLancadores()
{
    static const QMap<QString, QString> rights{
        {"AbrirParametros", "001.003"},
        {"AbrirParametroEdicao", "001.004"},
        {"AbrirPropFuncionario", "002.002"},  // a new employee: "002.002.001"
        {"AbrirCrachaNovo", "001.008"},
        {"AbrirEventos", "001.001"},
        {"AbrirMotivos", "001.017"},
        {"AbrirCargos", "001.009"},
        {"AbrirFaixaEdicao", "001.016"},
        {"AbrirFaixas", "001.015"},
        {"AbrirPropEmpresa", "002.001"},
        {"AbrirCrachas", "001.007"},
        {"AbrirPis", "001.019"},
        {"AbrirRegistro", "002.004"},
        {"AbrirAlteracaoEdicao", ""},
        {"AbrirAcidenteEdicao", ""},
        {"AbrirFeriasEdicao", "002.004"},
        {"AbrirFeriasEdicaoLista", "002.004"},
        {"AbrirAfastamentoEdicao", "002.004"},
        {"AbrirVariaveisFuncionario", "003.013"},
        {"AbrirVariaveisDepartamento", "003.013"},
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
        {"AbrirConfigTerminal", "004.003"},
        {"AbrirTerminalAssociarFuncionario", ""},
        {"AbrirConfigEspelho", "003.017"},
        {"AbrirSuporteHorvane", "004.006"},
        {"AbrirImportacaoCadastros", ""},
        {"AbrirConfigEmail", "004.005"},
        {"AbrirEmailEnvio", ""},
        {"AbrirAviso", ""},
        {"AbrirImportacaoPlanilha", "004.008"},
        {"AbrirImportacaoPlanilhaBancoHoras", "004.008"},
        {"AbrirArquivosPortaria", ""},
        {"AbrirFuncionarioDemissao", "002.002"},  // a dismissal changes the employee
        {"AbrirBackup", "004.004"},
        {"AbrirConfiguracaoBancoDados", "004.007"},
        {"AbrirBancoDadosExistente", "004.007"},
        {"AbrirEspelho", "003.017"},
        {"AbrirEspelho2", "003.017"},
        {"AbrirUsuarios", "002.003"},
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
        {"AbrirRelatorioApontamento", "005.001"},
        {"AbrirRelatorioBancoHoras", "005.002"},
        {"AbrirRelatorioJustificativas", "005.003"},
        {"AbrirRelatorioMarcacoes", "005.004"},
        {"AbrirRelatorioVariaveis", "005.005"},
        {"AbrirRelatorios", "005.007"},  // and "003.010", checked by AbrirRelatorios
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
    void PeriodoIniciado(const QDate& inicio, const QDate& fim) override
    {
        // the data module reads the group's period back and shows it on the main window
        if (DM()) {
            // the current employee of the old period goes: the main window shows its department again
            if (TfrmPrincipal* main = frmPrincipal())
                main->tvDeptosClick();
            DM()->LoadApontamentoPeriod();
            return;
        }
        WorkingContext().DataAp1 = inicio;
        WorkingContext().DataAp2 = fim;
    }
    int FuncionarioAtual() const override { return WorkingContext().FuncionarioAtual.Id; }
    int DepartamentoAtual() const override { return WorkingContext().DepartamentoAtual.Id; }
    TWAberto Abrir(const QString& launcher, const QVariantMap& args) override
    {
        if (Lancadores().Procurar(launcher))
            return Lancadores().Abrir(*this, launcher, args);
        if (!args.isEmpty())
            throw WError(QStringLiteral("Janela não registrada: %1").arg(launcher));
        const TJanelaAberta aberta = Lancar(launcher);
        return {aberta.janela, aberta.ok, {}};
    }
    QWidget* JanelaPrincipal() const override { return MainForm(); }
};
}  // namespace

void RegistrarLancadoresPrograma(TWLancadores& lancadores)
{
    (void)lancadores;
}

void RegistrarTodosLancadores()
{
    static const bool feito = [] {
        TWLancadores& l = Lancadores();
        RegistrarLancadoresPrograma(l);
        RegistrarLancadoresCadastros(l);
        RegistrarLancadoresHorarios(l);
        RegistrarLancadoresApontamento(l);
        RegistrarLancadoresRelatorios(l);
        return true;
    }();
    (void)feito;
}

TWSessao& SessaoAtual()
{
    RegistrarTodosLancadores();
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

// A small register's list, joined to its refresh routine under its class name.
TJanelaAberta listaCadastro(TWListWindow* w, const char* classe)
{
    TWindowRegistry::Register(w, QString::fromLatin1(classe), {{QStringLiteral("CarregarLista"), [w] { w->CarregarLista(); }}});
    w->CarregarLista();
    return modeless(w);
}

TCadastroAcoes acoesCadastro(QWidget* (*editar)(int), void (*alterados)())
{
    return {[editar](int key) { editar(key); }, alterados};
}

QWidget* edicaoCadastro(const char* launcher, TWCadastroDescriptor d)
{
    VerificarDireitoLancador(LoginAtual(), QString::fromLatin1(launcher));
    ConexaoAtual();  // refuses when there is no connection
    return new TfrmCadastroEdicao(SessaoAtual(), std::move(d), MainForm());
}

QWidget* abrirEdicao(QWidget* w, int key)
{
    static_cast<TfrmCadastroEdicao*>(w)->SetIndice(key);
    return mostrar(w);
}

bool configTerminal()
{
    TfrmCadastroEdicao w(SessaoAtual(), DescritorConfigTerminal({}), MainForm());
    w.SetIndice(ChaveConfigGrupo(ConexaoAtual(), WorkingContext().GrupoAtivo.Id));
    const bool ok = w.exec() == QDialog::Accepted;
    if (ok)
        if (TfrmPrincipal* main = frmPrincipal())
            main->AtualizarBotaoTerminal();
    return ok;
}

TGruposAcoes acoesGrupos()
{
    TGruposAcoes a;
    a.Editar = [](int grupo) { return AbrirGrupoEdicao(grupo); };
    a.GrupoCriado = [](int grupo) { CriarDepartamentoInicial(ConexaoAtual(), grupo); };
    return a;
}

// The chosen group becomes active (its USU_GRUPO already written) and the main window follows.
void trocarGrupo()
{
    SelecionarGrupoAtivo(ConexaoAtual(), LoginAtual());
    if (DM()) {
        DM()->AfterGroupChange();
        DM()->LoadApontamentoPeriod();
    }
    if (TfrmPrincipal* main = frmPrincipal())
        main->AtualizarTudo();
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

QWidget* configVariaveis()
{
    PgConnection& conn = ConexaoAtual();
    auto w = std::make_unique<TfrmConfigVariaveis>(SessaoAtual());
    w->SetIndice(TfrmConfigVariaveis::ChaveConfig(conn, WorkingContext().GrupoAtivo.Id));
    return w.release();
}

bool configEspelho()
{
    PgConnection& conn = ConexaoAtual();
    const int grupo = WorkingContext().GrupoAtivo.Id;
    TfrmConfigEspelho w(conn, grupo, MainForm());
    w.SetIndice(TfrmConfigEspelho::ChaveConfig(conn, grupo));
    return w.exec() == QDialog::Accepted;
}

// The legal files of the department chosen in the main window, with the employees the user may see.
bool arquivosPortaria()
{
    PgConnection& conn = ConexaoAtual();
    const int departamento = SessaoAtual().DepartamentoAtual();
    const int departamentoUsuario = LoginAtual().DepartmentId;
    TfrmArquivosPortaria w(SessaoAtual(), departamento, {PastaAfd(), PastaAcjef(), PastaLogs()},
                           [&conn, departamento, departamentoUsuario] {
                               InserirFuncionariosDepartamento(conn, departamento, departamentoUsuario, false, false);
                           },
                           MainForm());
    return w.exec() == QDialog::Accepted;
}

TParametrosAcoes acoesParametros()
{
    TParametrosAcoes a;
    a.Editar = [](int key) { AbrirParametroEdicao(key); };
    a.Copiar = [](int key) { AbrirParametroEdicao(key, true); };
    a.AbrirFaixa = [](int key) { AbrirFaixaEdicao(key); };
    a.AbrirFaixas = [] { Lancar(QStringLiteral("AbrirFaixas")); };
    a.Alterados = [] { AtualizarJanelasParametros(); };
    return a;
}

TFaixasAcoes acoesFaixas()
{
    TFaixasAcoes a;
    a.Editar = [](int key) { AbrirFaixaEdicao(key); };
    a.Alteradas = [] { AtualizarJanelasFaixas(); };
    return a;
}

QWidget* listaParametros()
{
    auto* w = new TfrmParametros(SessaoAtual(), acoesParametros(), nullptr);
    TWindowRegistry::Register(w, QStringLiteral("TfrmParametros"), {{QStringLiteral("CarregarLista"), [w] { w->CarregarLista(); }}});
    w->CarregarLista();
    return w;
}

QWidget* listaFaixas()
{
    auto* w = new TfrmFaixas(SessaoAtual(), acoesFaixas(), nullptr);
    TWindowRegistry::Register(w, QStringLiteral("TfrmFaixas"), {{QStringLiteral("CarregarLista"), [w] { w->CarregarLista(); }}});
    w->CarregarLista();
    return w;
}

QWidget* listaPis()
{
    auto* w = new TfrmPis(SessaoAtual(), [](int funcionario) {
        TListaFuncionarios list;
        DadosFuncionario(ConexaoAtual(), list, funcionario);
        if (!list.isEmpty())
            AbrirPropFuncionario(list);
    });
    TWindowRegistry::Register(w, QStringLiteral("TfrmPis"), {{QStringLiteral("CarregarLista"), [w] { w->CarregarLista(); }}});
    w->CarregarLista();
    return w;
}

// The employees of a standard report: the rows selected in the main window's list, or the
// department shown there with the employees the user may see.
TSelecaoRelatorio selecaoRelatorio()
{
    TSelecaoRelatorio s;
    s.Selecionados = [] {
        QList<int> ids;
        if (TfrmPrincipal* main = frmPrincipal())
            for (const TItemFuncionario& item : FuncionariosSelecionados(main->sgFuncionarios))
                ids << item.Id;
        return ids;
    };
    s.PreencherDepartamento = [](bool somenteAtivos) {
        InserirFuncionariosDepartamento(ConexaoAtual(), SessaoAtual().DepartamentoAtual(), LoginAtual().DepartmentId,
                                        false, somenteAtivos);
    };
    return s;
}

// A report dialog: modal; it stays open after each report until Cancel.
template <class Dialogo>
TJanelaAberta relatorioPadrao()
{
    ConexaoAtual();  // refuses when there is no connection
    Dialogo w(SessaoAtual(), selecaoRelatorio(), MainForm());
    return modal(w.exec() == QDialog::Accepted);
}

QWidget* listaRelatorios()
{
    TfrmRelatorios* w = AbrirRelatorios(SessaoAtual(), AcoesRelatorios(), nullptr);
    TWindowRegistry::Register(w, QStringLiteral("TfrmRelatorios"), {{QStringLiteral("AtualizarLista"), [w] { w->AtualizarLista(); }}});
    return w;
}
}  // namespace

TRelatoriosAcoes AcoesRelatorios()
{
    TRelatoriosAcoes a;
    a.Placeholder = [](const QString& sql) { return ReplaceSqlVariables(ConexaoAtual(), LoginAtual(), sql); };
    a.AposExcluir = [] { AtualizarJanelasRelatorios(); };
    a.Dono = MainForm();
    // Publishing also asks for the maker's own database; the FTP login is its real guard.
    a.Desenvolvedor = IsDevEnvironmentRunning() || qEnvironmentVariable("TAVRINO_DESENVOLVEDOR") == QLatin1String("1");
    a.Editar = [](int chave) { AbrirRelatorioEdicao(SessaoAtual(), chave, [] { AtualizarJanelasRelatorios(); }, nullptr); };
    a.LocalizarNovos = [] {
        if (BaixarRelatoriosDoSite(SessaoAtual(), MainForm()))
            AtualizarJanelasRelatorios();
    };
    a.Publicar = [] { PublicarRelatorios(SessaoAtual(), MainForm()); };
    return a;
}

const QMap<QString, std::function<TJanelaAberta()>>& FabricasLancadores()
{
    static const QMap<QString, std::function<TJanelaAberta()>> factories{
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
        {"AbrirConfigVariaveis", [] { return modeless(configVariaveis()); }},
        {"AbrirArquivosPortaria", [] { return modal(arquivosPortaria()); }},
        {"AbrirCargos",
         [] {
             return listaCadastro(new TfrmCadastros(SessaoAtual(), DescritorCargos(SessaoAtual(), acoesCadastro(AbrirCargoEdicao, AtualizarJanelasCargos))),
                                  "TfrmCargos");
         }},
        {"AbrirEventos",
         [] { return listaCadastro(new TfrmEventos(SessaoAtual(), acoesCadastro(AbrirEventoEdicao, AtualizarJanelasEventos)), "TfrmEventos"); }},
        {"AbrirMotivos",
         [] {
             return listaCadastro(new TfrmCadastros(SessaoAtual(), DescritorMotivos(SessaoAtual(), acoesCadastro(AbrirMotivoEdicao, AtualizarJanelasMotivos))),
                                  "TfrmMotivos");
         }},
        {"AbrirFeriados",
         [] {
             return listaCadastro(new TfrmCadastros(SessaoAtual(), DescritorFeriados(SessaoAtual(), acoesCadastro(AbrirFeriadoEdicao, nullptr))),
                                  "TfrmFeriados");
         }},
        {"AbrirConfigTerminal", [] { return modal(configTerminal()); }},
        {"AbrirUsuarios", [] { AbrirUsuarios(SessaoAtual()); return modal(false); }},  // it reports no Ok
        {"AbrirParametros", [] { return modeless(listaParametros()); }},
        {"AbrirFaixas", [] { return modeless(listaFaixas()); }},
        {"AbrirGrupos",
         [] {
             auto* w = new TfrmGrupos(SessaoAtual(), acoesGrupos());
             TWindowRegistry::Register(w, QStringLiteral("TfrmGrupos"), {{QStringLiteral("CarregarLista"), [w] { w->CarregarLista(); }}});
             w->CarregarLista();
             return modeless(w);
         }},
        {"AbrirSelecaoGrupo",
         [] {
             ConexaoAtual();
             TfrmSelecaoGrupo w(SessaoAtual(), [](int) { trocarGrupo(); }, MainForm());
             return modal(w.exec() == QDialog::Accepted);
         }},
        {"AbrirCrachas",
         [] {
             auto* w = new TfrmCrachas(SessaoAtual(), [](int cracha, int funcionario) { AbrirCrachaNovo(cracha, funcionario); });
             TWindowRegistry::Register(w, QStringLiteral("TfrmCrachas"), {{QStringLiteral("CarregarLista"), [w] { w->CarregarLista(); }}});
             w->CarregarLista();
             return modeless(w);
         }},
        {"AbrirExpedientes", [] { return modeless(listaExpedientes()); }},
        {"AbrirHorarioFixo", [] { return modeless(editorExpediente(QStringLiteral("F"), 0, false)); }},
        {"AbrirHorarioVariavel", [] { return modeless(editorExpediente(QStringLiteral("V"), 0, false)); }},
        {"AbrirEscalas", [] { return modeless(listaEscalas()); }},
        {"AbrirEscala", [] { return modeless(editorEscala(0)); }},
        {"AbrirCalculadora", [] { return modeless(new TfrmCalculadora(nullptr)); }},
        {"AbrirImportacaoPlanilha",
         [] {
             TfrmImportacaoPlanilha w(SessaoAtual(), MainForm());
             const bool ok = w.exec() == QDialog::Accepted;
             if (ok)
                 AtualizarJanelasDepartamentos();
             return modal(ok);
         }},
        {"AbrirImportacaoPlanilhaBancoHoras",
         [] {
             TfrmImportacaoPlanilhaBancoHoras w(SessaoAtual(), MainForm());
             return modal(w.exec() == QDialog::Accepted);
         }},
        {"AbrirAviso", [] { return modeless(new TfrmAviso(SessaoAtual())); }},
        {"AbrirSuporteHorvane",
         [] {
             const TWLogin& login = LoginAtual();
             ConexaoAtual();  // refuses when there is no connection
             TfrmSuporte w(SessaoAtual(), login.Server, login.Database, PastaLogs(), MainForm());
             w.exec();
             return modal(false);  // it reports no Ok
         }},
        {"AbrirImportacaoHorvane3",
         [] {
             TfrmImportacaoHorvane3 w(SessaoAtual(), PastaLogs(), MainForm());
             const bool ok = w.exec() == QDialog::Accepted;
             if (ok)
                 AtualizarJanelasDepartamentos();
             return modal(ok);
         }},
        {"AbrirPis", [] { return modeless(listaPis()); }},
        {"AbrirRelatorios", [] { return modeless(listaRelatorios()); }},
        {"AbrirAtualizar",
         [] {
             TfrmAtualizar w(SessaoAtual(), MainForm());
             return modal(w.exec() == QDialog::Accepted);
         }},
        {"AbrirRelatorioApontamento", [] { return relatorioPadrao<TfrmRelatorioApontamento>(); }},
        {"AbrirRelatorioBancoHoras", [] { return relatorioPadrao<TfrmRelatorioBancoHoras>(); }},
        {"AbrirRelatorioJustificativas", [] { return relatorioPadrao<TfrmRelatorioJustificativas>(); }},
        {"AbrirRelatorioMarcacoes", [] { return relatorioPadrao<TfrmRelatorioMarcacoes>(); }},
        {"AbrirRelatorioVariaveis", [] { return relatorioPadrao<TfrmRelatorioVariaveis>(); }},
        {"AbrirConfigEmail", [] {
             ConexaoAtual();
             // The settings are the logged-in user's own: without one there is nothing to edit.
             if (SessaoAtual().Usuario() <= 0)
                 ShowError(QStringLiteral("É necessário logar como um usuário válido para alterar estas configurações"));
             TfrmConfigEmail w(SessaoAtual(), MainForm());
             return modal(w.exec() == QDialog::Accepted);
         }},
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

namespace {
// The first-access wizard's connection, before anyone logged in: no user, no group, no period.
class TSessaoPrimeiroAcesso final : public TWSessao {
public:
    explicit TSessaoPrimeiroAcesso(PgConnection& conn) : m_conn(conn) {}
    PgConnection* Conexao() const override { return &m_conn; }
    const TWLogin* Login() const override { return nullptr; }
    int Usuario() const override { return 0; }
    TWRegistry* Configuracoes() const override { return nullptr; }
    int GrupoAtivo() const override { return 0; }
    QDate DataAp1() const override { return {}; }
    QDate DataAp2() const override { return {}; }
    void PeriodoIniciado(const QDate&, const QDate&) override {}
    int FuncionarioAtual() const override { return 0; }
    int DepartamentoAtual() const override { return 0; }
    TWAberto Abrir(const QString& launcher, const QVariantMap&) override
    {
        throw WError(QStringLiteral("Janela não disponível: %1").arg(launcher));
    }

private:
    PgConnection& m_conn;
};
}  // namespace

void AbrirSuportePrimeiroAcesso(PgConnection& conn, const QString& servidor, const QString& pastaLog, QWidget* parent)
{
    // Without a user there is no right to check: the connection holds only what the operator's own
    // database login grants. Once a user exists, scripts run from the logged-in program only.
    if (conn.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM dbo.usuarios)")).toBool())
        throw WError(QStringLiteral("Este banco de dados já tem usuários: entre no sistema com um usuário que tenha "
                                    "acesso ao suporte para executar scripts."));
    TSessaoPrimeiroAcesso sessao(conn);
    TfrmSuporte w(sessao, servidor, conn.databaseName(), pastaLog, parent);
    w.exec();
}

void AbrirBackup() { Lancar(QStringLiteral("AbrirBackup")); }

QWidget* AbrirConfigVariaveis() { return Lancar(QStringLiteral("AbrirConfigVariaveis")).janela; }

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

namespace {
// The employees by key as the items the launchers take.
TListaFuncionarios listaFuncionarios(const QList<int>& funcionarios)
{
    TListaFuncionarios list;
    for (int f : funcionarios)
        DadosFuncionario(ConexaoAtual(), list, f);
    return list;
}

TPropFuncionarioAcoes acoesPropFuncionario()
{
    TPropFuncionarioAcoes acoes;
    acoes.FuncionariosSalvos = [](const QList<int>& funcionarios) {
        AtualizarJanelasFuncionarios();
        const TListaFuncionarios list = listaFuncionarios(funcionarios);
        if (TfrmPrincipal* main = frmPrincipal())
            main->SelecionarFuncionarios(list);
    };
    acoes.AbrirCracha = [](int cracha, int funcionario) { AbrirCrachaNovo(cracha, funcionario); };
    acoes.AbrirHorario = [](int tipo, const QList<int>& funcionarios, bool periodos) {
        if (periodos && !funcionarios.isEmpty())
            AbrirHorariosPeriodos(funcionarios.first(), tipo);
        else
            AbrirNovoHorarioPeriodo(listaFuncionarios(funcionarios), tipo);
    };
    acoes.DefinirEscala = [](const QList<int>& funcionarios) { AbrirNovoHorarioPeriodoEscala(listaFuncionarios(funcionarios)); };
    acoes.AbrirEscala = [](int escala) { AbrirEscala(escala); };
    acoes.DefinirTerminal = [](const QList<int>& funcionarios) { AbrirTerminalAssociarFuncionario(listaFuncionarios(funcionarios)); };
    acoes.AbrirParametro = [](int parametro) { AbrirParametroEdicao(parametro); };
    return acoes;
}

QWidget* propFuncionario(const QList<int>& funcionarios, int departamento)
{
    ConexaoAtual();  // refuses when there is no connection
    auto* w = new TfrmPropFuncionario(SessaoAtual(), acoesPropFuncionario(), MainForm());
    TWindowRegistry::Register(w, QStringLiteral("TfrmPropFuncionario"),
                              {{QStringLiteral("CarregarHorarios"), [w] { w->CarregarHorarios(-1); }},
                               {QStringLiteral("CarregarEscalas"), [w] { w->CarregarEscalas(); }},
                               {QStringLiteral("CarregarCrachas"), [w] { w->CarregarCrachas(0); }},
                               {QStringLiteral("CarregarParametros"), [w] { w->CarregarParametros(); }},
                               {QStringLiteral("CarregarCargos"), [w] { w->CarregarCargos(); }}});
    w->Abrir(funcionarios, departamento);
    return mostrar(w);
}
}  // namespace

QWidget* AbrirPropFuncionario(const TListaFuncionarios& funcionarios)
{
    if (funcionarios.isEmpty())
        return nullptr;
    VerificarDireitoLancador(LoginAtual(), QStringLiteral("AbrirPropFuncionario"));
    return propFuncionario(idsFuncionarios(funcionarios), 0);
}

QWidget* AbrirNovoFuncionario(int departamento)
{
    LoginAtual().CheckAccess(QStringLiteral("002.002.001"));
    return propFuncionario({}, departamento);
}

QWidget* AbrirCargoEdicao(int cargo)
{
    return abrirEdicao(edicaoCadastro("AbrirCargoEdicao", DescritorCargoEdicao(AtualizarJanelasCargos)), cargo);
}

QWidget* AbrirEventoEdicao(int evento)
{
    return abrirEdicao(edicaoCadastro("AbrirEventoEdicao", DescritorEventoEdicao(AtualizarJanelasEventos)), evento);
}

QWidget* AbrirMotivoEdicao(int motivo)
{
    return abrirEdicao(edicaoCadastro("AbrirMotivoEdicao", DescritorMotivoEdicao(AtualizarJanelasMotivos)), motivo);
}

QWidget* AbrirFeriadoEdicao(int feriado)
{
    VerificarDireitoLancador(LoginAtual(), QStringLiteral("AbrirFeriadoEdicao"));
    ConexaoAtual();
    return abrirEdicao(new TfrmFeriadoEdicao(SessaoAtual(), AtualizarJanelasFeriados, MainForm()), feriado);
}

QWidget* AbrirTerminalAssociarFuncionario(const TListaFuncionarios& funcionarios)
{
    VerificarDireitoLancador(LoginAtual(), QStringLiteral("AbrirTerminalAssociarFuncionario"));
    ConexaoAtual();
    return mostrar(new TfrmTerminalAssociarFuncionario(SessaoAtual(), idsFuncionarios(funcionarios),
                                                       LegendaFuncionariosSelecionados(funcionarios),
                                                       AtualizarJanelasTerminaisFuncionario, MainForm()));
}

QWidget* AbrirParametroEdicao(int key, bool copia)
{
    VerificarDireitoLancador(LoginAtual(), QStringLiteral("AbrirParametroEdicao"));
    auto* w = new TfrmParametroEdicao(SessaoAtual(), acoesParametros(), MainForm());
    TWindowRegistry::Register(w, QStringLiteral("TfrmParametroEdicao"), {{QStringLiteral("CarregarFaixas"), [w] { w->CarregarFaixas(); }}});
    if (copia)
        w->SetIndiceCopia(key);
    else
        w->SetIndice(key);
    return mostrar(w);
}

QWidget* AbrirParametroEdicaoFuncionario(const TListaFuncionarios& funcionarios)
{
    if (funcionarios.isEmpty())
        return nullptr;
    const PgValue tabela = ConexaoAtual().scalar(QStringLiteral("SELECT func_tabparam FROM dbo.funcionarios WHERE func_ind = $1"),
                                                 {funcionarios.first().Id});
    if (tabela.isNull() || tabela.toInt() <= 0)
        ShowError(QStringLiteral("Tabela de Parâmetros não definida para o funcionário"));
    return AbrirParametroEdicao(tabela.toInt());
}

QWidget* AbrirFaixaEdicao(int key)
{
    VerificarDireitoLancador(LoginAtual(), QStringLiteral("AbrirFaixaEdicao"));
    auto* w = new TfrmFaixaEdicao(SessaoAtual(), [] { AtualizarJanelasFaixas(); }, MainForm());
    w->SetIndice(key);
    return mostrar(w);
}

int AbrirGrupoEdicao(int grupo)
{
    VerificarDireitoLancador(LoginAtual(), QStringLiteral("AbrirGrupoEdicao"));
    ConexaoAtual();
    TfrmCadastroEdicao w(SessaoAtual(), DescritorGrupoEdicao(), MainForm());
    w.SetIndice(grupo);
    return w.exec() == QDialog::Accepted ? w.Indice() : 0;
}

namespace {
QWidget* propEmpresa(bool novo, int departamento)
{
    if (!novo && departamento <= 0)
        return nullptr;  // no department selected
    VerificarDireitoLancador(LoginAtual(), QStringLiteral("AbrirPropEmpresa"));
    ConexaoAtual();
    auto* w = new TfrmPropEmpresa(SessaoAtual(), AtualizarJanelasDepartamentos, MainForm());
    if (novo)
        w->SetNovoDepartamento(departamento);
    else
        w->SetDepartamento(departamento);
    return mostrar(w);
}
}  // namespace

QWidget* AbrirPropEmpresa(int departamento) { return propEmpresa(false, departamento); }

QWidget* AbrirPropEmpresaNovo(int pai) { return propEmpresa(true, pai); }

bool AbrirFuncionarioDemissao(const TListaFuncionarios& funcionarios)
{
    if (funcionarios.isEmpty())
        return false;
    VerificarDireitoLancador(LoginAtual(), QStringLiteral("AbrirFuncionarioDemissao"));
    TfrmFuncionarioDemissao w(SessaoAtual(), MainForm());
    w.SetFuncionarios(idsFuncionarios(funcionarios), LegendaFuncionariosSelecionados(funcionarios));
    if (w.exec() != QDialog::Accepted)
        return false;
    AtualizarJanelasFuncionarios();
    AtualizarJanelasPrincipal();
    return true;
}

namespace {
QWidget* funcionariosInativos(const QString& launcher, TfrmFuncionariosInativos::TModo modo, const TDepartamento& departamento)
{
    VerificarDireitoLancador(LoginAtual(), launcher);
    ConexaoAtual();
    TFuncionariosInativosAcoes acoes;
    acoes.Propriedades = [](int funcionario) {
        TListaFuncionarios list;
        DadosFuncionario(ConexaoAtual(), list, funcionario);
        AbrirPropFuncionario(list);
    };
    acoes.FuncionariosAlterados = [] {
        if (TfrmPrincipal* main = frmPrincipal())
            main->CarregarFuncionarios();
    };
    auto* w = new TfrmFuncionariosInativos(SessaoAtual(), modo, departamento.Id, departamento.Nome, acoes, nullptr);
    TWindowRegistry::Register(w, QStringLiteral("TfrmFuncionariosInativos"), {{QStringLiteral("CarregarLista"), [w] { w->CarregarLista(); }}});
    w->CarregarLista();
    return mostrar(w);
}
}  // namespace

QWidget* AbrirFuncionariosDemitidos(const TDepartamento& departamento)
{
    return funcionariosInativos(QStringLiteral("AbrirFuncionariosDemitidos"), TfrmFuncionariosInativos::Demitidos, departamento);
}

QWidget* AbrirFuncionariosExcluidos(const TDepartamento& departamento)
{
    return funcionariosInativos(QStringLiteral("AbrirFuncionariosExcluidos"), TfrmFuncionariosInativos::Excluidos, departamento);
}

QWidget* AbrirCrachaNovo(int cracha, int funcionario)
{
    VerificarDireitoLancador(LoginAtual(), QStringLiteral("AbrirCrachaNovo"));
    ConexaoAtual();
    auto* w = new TfrmCrachaNovo(SessaoAtual(), MainForm());
    w->AoSalvar = [] { AtualizarJanelasCrachas(); };
    w->Abrir(cracha, funcionario);
    return mostrar(w);
}

QWidget* AbrirRegistro(const TFuncionario& funcionario)
{
    VerificarDireitoLancador(LoginAtual(), QStringLiteral("AbrirRegistro"));
    if (funcionario.Id <= 0) {
        ShowMessageFocus(QStringLiteral("Selecione um funcionário."));
        return nullptr;
    }
    ConexaoAtual();
    TRegistroAcoes acoes;
    acoes.AbrirAlteracao = [](int chave, int f) { AbrirAlteracaoEdicao(chave, f); };
    acoes.AbrirAcidente = [](int chave, int f) { AbrirAcidenteEdicao(chave, f); };
    acoes.AbrirFerias = [](int chave, int f) { AbrirFeriasEdicao(chave, f); };
    acoes.AbrirAfastamento = [](int chave, int f) { AbrirAfastamentoEdicao(chave, f); };
    acoes.FotoAlterada = [](int) { AtualizarJanelasPrincipal(); };
    auto* w = new TfrmRegistro(SessaoAtual(), acoes, nullptr);
    TWindowRegistry::Register(w, QStringLiteral("TfrmRegistro"),
                              {{QStringLiteral("CarregarAlteracoes"), [w] { w->CarregarAlteracoes(); }},
                               {QStringLiteral("CarregarAcidentes"), [w] { w->CarregarAcidentes(); }},
                               {QStringLiteral("CarregarFerias"), [w] { w->CarregarFerias(); }},
                               {QStringLiteral("CarregarAfastamentos"), [w] { w->CarregarAfastamentos(); }}});
    w->Abrir(funcionario.Id);
    return mostrar(w);
}

namespace {
template <class Dialogo>
QWidget* edicaoRegistro(const char* launcher, int chave, int funcionario, void (*atualizar)())
{
    VerificarDireitoLancador(LoginAtual(), QString::fromLatin1(launcher));
    ConexaoAtual();
    auto* w = new Dialogo(SessaoAtual(), MainForm());
    w->AoSalvar = atualizar;
    w->Abrir(chave, funcionario);
    return mostrar(w);
}
}  // namespace

QWidget* AbrirAlteracaoEdicao(int chave, int funcionario)
{
    return edicaoRegistro<TfrmAlteracaoEdicao>("AbrirAlteracaoEdicao", chave, funcionario, &AtualizarJanelasAlteracoes);
}

QWidget* AbrirAcidenteEdicao(int chave, int funcionario)
{
    return edicaoRegistro<TfrmAcidenteEdicao>("AbrirAcidenteEdicao", chave, funcionario, &AtualizarJanelasAcidentes);
}

QWidget* AbrirFeriasEdicao(int chave, int funcionario)
{
    return edicaoRegistro<TfrmFeriasEdicao>("AbrirFeriasEdicao", chave, funcionario, &AtualizarJanelasFerias);
}

QWidget* AbrirAfastamentoEdicao(int chave, int funcionario)
{
    return edicaoRegistro<TfrmAfastamentoEdicao>("AbrirAfastamentoEdicao", chave, funcionario, &AtualizarJanelasAfastamentos);
}

QWidget* AbrirFeriasEdicaoLista(const TListaFuncionarios& funcionarios)
{
    VerificarDireitoLancador(LoginAtual(), QStringLiteral("AbrirFeriasEdicaoLista"));
    if (funcionarios.isEmpty()) {
        ShowMessageFocus(QStringLiteral("Selecione o(s) funcionário(s) para lançar as férias."));
        return nullptr;
    }
    ConexaoAtual();
    auto* w = new TfrmFeriasEdicao(SessaoAtual(), MainForm());
    w->AoSalvar = [] { AtualizarJanelasFerias(); };
    w->AbrirLista(idsFuncionarios(funcionarios), LegendaFuncionariosSelecionados(funcionarios));
    return mostrar(w);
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

void AbrirRelatorioApontamento() { Lancar(QStringLiteral("AbrirRelatorioApontamento")); }
void AbrirRelatorioJustificativas() { Lancar(QStringLiteral("AbrirRelatorioJustificativas")); }
void AbrirRelatorioMarcacoes() { Lancar(QStringLiteral("AbrirRelatorioMarcacoes")); }
void AbrirRelatorioVariaveis() { Lancar(QStringLiteral("AbrirRelatorioVariaveis")); }
void AbrirRelatorioBancoHoras() { Lancar(QStringLiteral("AbrirRelatorioBancoHoras")); }
QWidget* AbrirEmailEnvio(const TListaFuncionarios& funcionarios)
{
    VerificarDireitoLancador(LoginAtual(), QStringLiteral("AbrirEmailEnvio"));
    if (funcionarios.isEmpty())
        return nullptr;
    auto* w = new TfrmEmailEnvio(SessaoAtual(), funcionarios, [](int funcionario) {
        TListaFuncionarios list;
        DadosFuncionario(ConexaoAtual(), list, funcionario);
        if (!list.isEmpty())
            AbrirPropFuncionario(list);
    }, [] { AtualizarJanelasFuncionarios(); });
    TWindowRegistry::Register(w, QStringLiteral("TfrmEmailEnvio"), {{QStringLiteral("CarregarLista"), [w] { w->CarregarLista(); }}});
    w->CarregarLista();
    return mostrar(w);
}
