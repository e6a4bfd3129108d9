#include "Lancadores.h"

#include "Apontamento.h"
#include "Atualizar.h"
#include "Expedientes.h"
#include "Funcionarios.h"
#include "TDM.h"
#include "TfrmApontamentoIniciar.h"
#include "TfrmAbono.h"
#include "TfrmAtualizar.h"
#include "TfrmAviso.h"
#include "TfrmPis.h"
#include "TfrmConfigEmail.h"
#include "TfrmEmailEnvio.h"
#include "TfrmSuporte.h"
#include "TfrmImportacaoHorvane3.h"
#include "TfrmBackup.h"
#include "TfrmBancoHorasManual.h"
#include "TfrmBcoHoras.h"
#include "TfrmCalculadora.h"
#include "TfrmImportacaoPlanilha.h"
#include "ConnectionSettings.h"
#include "TfrmBancoDados.h"
#include "TfrmBancoDadosNovo.h"
#include "TfrmConfigMarcacoes.h"
#include "TfrmConfigVariaveis.h"
#include "TfrmImportacaoMarcacoes.h"
#include "TfrmLoginAllUsersForm.h"
#include "PgConnection.h"
#include "TfrmJustificativas.h"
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
#include "TfrmEdicaoDia.h"
#include "TfrmMarcacoes.h"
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
        {"AbrirCalendario", ""},
        {"AbrirApontamentoIniciar", "003.001"},
        {"AbrirConfigMarcacoes", "004.001"},
        {"AbrirImportacaoMarcacoes", "003.002"},
        {"AbrirAbono", "003.003"},
        {"AbrirAbonoTudo", "003.003"},
        {"AbrirMarcacoesDesconsiderar", "003.005"},
        {"AbrirMarcacoesDigitar", "003.004"},
        {"AbrirFaixaEdicao", "001.016"},
        {"AbrirFaixas", "001.015"},
        {"AbrirPis", "001.019"},
        {"AbrirBancoHorasManual", "003.007"},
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
        {"AbrirAtualizar", ""},
        {"AbrirVariaveisDigitacao", "003.008"},
        {"AbrirImportacaoHorvane3", "004.007"},
        {"AbrirCalculadora", ""},
        {"AbrirConfigVariaveis", "004.002"},
        {"AbrirBancoHorasFolha", ""},
        {"AbrirConfigEspelho", "003.017"},
        {"AbrirObservacaoEdicao", ""},
        {"AbrirSuporteHorvane", "004.006"},
        {"AbrirImportacaoCadastros", ""},
        {"AbrirConfigEmail", "004.005"},
        {"AbrirEmailEnvio", ""},
        {"AbrirExtrasDesconsiderar", ""},
        {"AbrirAviso", ""},
        {"AbrirArquivosPortaria", ""},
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

QString DireitoLancador(const QString& launcher)
{
    RegistrarTodosLancadores();
    if (const TWLancador* l = Lancadores().Procurar(launcher))
        return l->Direitos.join(u',');
    return DireitosLancadores().value(launcher);
}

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

}  // namespace

void TrocarGrupoAtivo()
{
    SelecionarGrupoAtivo(ConexaoAtual(), LoginAtual());
    if (DM()) {
        DM()->AfterGroupChange();
        DM()->LoadApontamentoPeriod();
    }
    if (TfrmPrincipal* main = frmPrincipal())
        main->AtualizarTudo();
}

namespace {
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
        {"AbrirConfigVariaveis", [] { return modeless(configVariaveis()); }},
        {"AbrirArquivosPortaria", [] { return modal(arquivosPortaria()); }},
        {"AbrirUsuarios", [] { AbrirUsuarios(SessaoAtual()); return modal(false); }},  // it reports no Ok
        {"AbrirParametros", [] { return modeless(listaParametros()); }},
        {"AbrirFaixas", [] { return modeless(listaFaixas()); }},
        {"AbrirExpedientes", [] { return modeless(listaExpedientes()); }},
        {"AbrirHorarioFixo", [] { return modeless(editorExpediente(QStringLiteral("F"), 0, false)); }},
        {"AbrirHorarioVariavel", [] { return modeless(editorExpediente(QStringLiteral("V"), 0, false)); }},
        {"AbrirEscalas", [] { return modeless(listaEscalas()); }},
        {"AbrirEscala", [] { return modeless(editorEscala(0)); }},
        {"AbrirCalculadora", [] { return modeless(new TfrmCalculadora(nullptr)); }},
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
    TApontamentoOpcoes opcoes;
    opcoes.AntesIniciar = [] {
        if (TfrmPrincipal* main = frmPrincipal())
            main->tvDeptosClick();
    };
    return ExecutarApontamentoIniciar(SessaoAtual(), opcoes, !novo, MainForm());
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

namespace {
// After a day edit: the main window and the open punch lists show the new day.
void aposEdicaoDia()
{
    AtualizarJanelasPrincipal();
    AtualizarJanelasMarcacoes();
}

QStringList textosDias(const QList<QDate>& dias)
{
    QStringList out;
    for (const QDate& d : dias)
        out << d.toString(QStringLiteral("dd/MM/yyyy"));
    return out;
}
}  // namespace

QWidget* AbrirMarcacoesDigitar(const TFuncionario& funcionario, const QDate& dia)
{
    VerificarDireitoLancador(LoginAtual(), QStringLiteral("AbrirMarcacoesDigitar"));
    auto* w = new TfrmMarcacoesDigitar(SessaoAtual(), MainForm());
    w->AoGravar = aposEdicaoDia;
    w->CarregarMarcacoes(funcionario.Id, funcionario.Nome, dia);
    return mostrar(w);
}

QWidget* AbrirMarcacoesDesconsiderar(const TFuncionario& funcionario, const QDate& dia)
{
    VerificarDireitoLancador(LoginAtual(), QStringLiteral("AbrirMarcacoesDesconsiderar"));
    auto* w = new TfrmMarcacoesDesconsiderar(SessaoAtual(), MainForm());
    w->AoGravar = aposEdicaoDia;
    w->CarregarMarcacoes(funcionario.Id, funcionario.Nome, dia);
    return mostrar(w);
}

QWidget* AbrirExtrasDesconsiderar(const TListaFuncionarios& funcionarios, const QList<QDate>& dias)
{
    VerificarDireitoLancador(LoginAtual(), QStringLiteral("AbrirExtrasDesconsiderar"));
    auto* w = new TfrmExtrasDesconsiderar(SessaoAtual(), MainForm());
    w->AoGravar = aposEdicaoDia;
    w->SetDias(idsFuncionarios(funcionarios), LegendaFuncionariosSelecionados(funcionarios), dias,
               SelectedDaysCaption(textosDias(dias)));
    return mostrar(w);
}

QWidget* AbrirObservacaoEdicao(int observacao, const TListaFuncionarios& funcionarios, const QList<QDate>& dias)
{
    VerificarDireitoLancador(LoginAtual(), QStringLiteral("AbrirObservacaoEdicao"));
    auto* w = new TfrmObservacaoEdicao(SessaoAtual(), MainForm());
    w->AoGravar = [] { AtualizarJanelasPrincipal(); };
    if (observacao > 0)
        w->SetObservacao(observacao);
    else
        w->SetDias(idsFuncionarios(funcionarios), LegendaFuncionariosSelecionados(funcionarios), dias,
                   SelectedDaysCaption(textosDias(dias)));
    return mostrar(w);
}

namespace {
TfrmMarcacoes* novaListaMarcacoes(const QString& launcher)
{
    VerificarDireitoLancador(LoginAtual(), launcher);
    TMarcacoesAcoes acoes;
    acoes.EscolherFuncionario = [] {
        TWComboBox lista;
        CarregarComboFuncionarios(ConexaoAtual(), LoginAtual(), &lista);
        const QString escolhido = ShowInputComboBox(
            QStringLiteral("Transferência de Marcações"), QStringLiteral("Marcações"),
            QStringLiteral("Selecione o funcionário para o qual as marcações selecionadas serão transferidas"), lista.items(),
            lista.itemsValues(), lista.itemsWork(), QString(), true);
        return escolhido.toInt();
    };
    acoes.MarcacoesAlteradas = [] {
        AtualizarJanelasPrincipal();
        AtualizarJanelasMarcacoes();
    };
    auto* w = new TfrmMarcacoes(SessaoAtual(), acoes, nullptr);
    TWindowRegistry::Register(w, QStringLiteral("TfrmMarcacoes"), {{QStringLiteral("CarregarLista"), [w] { w->CarregarLista(); }}});
    return w;
}
}  // namespace

QWidget* AbrirMarcacoesFuncionario(const TFuncionario& funcionario, int status, const QDate& dia)
{
    TfrmMarcacoes* w = novaListaMarcacoes(QStringLiteral("AbrirMarcacoesFuncionario"));
    w->SetFiltro(funcionario.Id, funcionario.Nome, status, dia);
    w->CarregarLista();
    return mostrar(w);
}

QWidget* AbrirMarcacoesStatus(int status)
{
    TfrmMarcacoes* w = novaListaMarcacoes(QStringLiteral("AbrirMarcacoesStatus"));
    w->SetFiltro(0, QString(), status, QDate());
    w->CarregarLista();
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
    acoes.AbrirCracha = [](int cracha, int funcionario) {
        SessaoAtual().Abrir(QStringLiteral("AbrirCrachaNovo"), {{QStringLiteral("chave"), cracha}, {QStringLiteral("funcionario"), funcionario}});
    };
    acoes.AbrirHorario = [](int tipo, const QList<int>& funcionarios, bool periodos) {
        if (periodos && !funcionarios.isEmpty())
            AbrirHorariosPeriodos(funcionarios.first(), tipo);
        else
            AbrirNovoHorarioPeriodo(listaFuncionarios(funcionarios), tipo);
    };
    acoes.DefinirEscala = [](const QList<int>& funcionarios) { AbrirNovoHorarioPeriodoEscala(listaFuncionarios(funcionarios)); };
    acoes.AbrirEscala = [](int escala) { AbrirEscala(escala); };
    acoes.DefinirTerminal = [](const QList<int>& funcionarios) {
        SessaoAtual().Abrir(QStringLiteral("AbrirTerminalAssociarFuncionario"),
                            {{QStringLiteral("funcionarios"), QVariant::fromValue(listaFuncionarios(funcionarios))}});
    };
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

namespace {
TfrmJustificativas* novaListaJustificativas()
{
    auto* w = new TfrmJustificativas(SessaoAtual(), [] { AtualizarJanelasPrincipal(); }, nullptr);
    TWindowRegistry::Register(w, QStringLiteral("TfrmJustificativas"), {{QStringLiteral("CarregarLista"), [w] { w->CarregarLista(); }}});
    return w;
}
}  // namespace

bool AbrirAbono(const TListaFuncionarios& funcionarios, const QStringList& dias)
{
    VerificarDireitoLancador(LoginAtual(), QStringLiteral("AbrirAbono"));
    QList<QDate> datas;
    for (const QString& d : dias)
        datas << QDate::fromString(d.trimmed(), QStringLiteral("dd/MM/yyyy"));
    TfrmAbono w(SessaoAtual(), [funcionarios] { AtualizarJanelasPrincipal(funcionarios); }, MainForm());
    w.SetFuncionarios(idsFuncionarios(funcionarios), LegendaFuncionariosSelecionados(funcionarios));
    w.SetDias(datas, SelectedDaysCaption(dias));
    return w.exec() == QDialog::Accepted;
}

bool AbrirAbonoTudo(const TListaFuncionarios& funcionarios)
{
    VerificarDireitoLancador(LoginAtual(), QStringLiteral("AbrirAbonoTudo"));
    QStringList nomes;
    for (const TItemFuncionario& item : funcionarios)
        nomes << item.Nome;
    TfrmAbonoTudo w(SessaoAtual(), [funcionarios] { AtualizarJanelasPrincipal(funcionarios); }, MainForm());
    w.CarregarFuncionarios(idsFuncionarios(funcionarios), nomes);
    return w.exec() == QDialog::Accepted;
}

QWidget* AbrirJustificativasFuncionario(const TFuncionario& funcionario)
{
    VerificarDireitoLancador(LoginAtual(), QStringLiteral("AbrirJustificativasFuncionario"));
    TfrmJustificativas* w = novaListaJustificativas();
    w->SetFuncionario(funcionario.Id, funcionario.Nome);
    return mostrar(w);
}

QWidget* AbrirJustificativasDepartamento(const TDepartamento& departamento)
{
    VerificarDireitoLancador(LoginAtual(), QStringLiteral("AbrirJustificativasDepartamento"));
    TfrmJustificativas* w = novaListaJustificativas();
    w->SetDepartamento(departamento.Id, departamento.Nome);
    return mostrar(w);
}

bool AbrirBancoHorasManual(int funcionario, int status, const QDate& dia)
{
    VerificarDireitoLancador(LoginAtual(), QStringLiteral("AbrirBancoHorasManual"));
    if (funcionario <= 0)
        return false;
    TfrmBancoHorasManual w(SessaoAtual(), [] {
        AtualizarJanelasPrincipal();
        AtualizarJanelasBcoHoras();
    }, MainForm());
    w.CarregarLancamento(funcionario, dia, status);
    return w.exec() == QDialog::Accepted;
}

QWidget* AbrirBcoHoras(const TFuncionario& funcionario)
{
    VerificarDireitoLancador(LoginAtual(), QStringLiteral("AbrirBcoHoras"));
    TBcoHorasAcoes acoes;
    acoes.LancamentoAvulso = [](int f) { AbrirBancoHorasManual(f, 0, QDate()); };
    acoes.LancarFolha = [](int f, const QDate& d) { AbrirBancoHorasFolha(f, d); };
    acoes.Alterados = [] {
        AtualizarJanelasPrincipal();
        AtualizarJanelasBcoHoras();
    };
    auto* w = new TfrmBcoHoras(SessaoAtual(), acoes, nullptr);
    TWindowRegistry::Register(w, QStringLiteral("TfrmBcoHoras"), {{QStringLiteral("CarregarExtrato"), [w] { w->CarregarExtrato(); }}});
    w->SetFuncionario(funcionario.Id, funcionario.Nome);
    return mostrar(w);
}

bool AbrirBancoHorasFolha(int funcionario, const QDate& dia)
{
    VerificarDireitoLancador(LoginAtual(), QStringLiteral("AbrirBancoHorasFolha"));
    TfrmBancoHorasFolha w(SessaoAtual(), [] { AtualizarJanelasBcoHoras(); }, MainForm());
    w.Preparar(funcionario, dia);
    return w.exec() == QDialog::Accepted;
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
