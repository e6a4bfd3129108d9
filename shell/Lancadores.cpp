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
#include "TfrmEdicaoDia.h"
#include "TfrmMarcacoes.h"
#include "InputDialogs.h"
#include "TWComboBox.h"
#include "SqlVariables.h"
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
        {"AbrirImportacaoHorvane3", "004.007"},
        {"AbrirCalculadora", ""},
        {"AbrirFeriadoEdicao", ""},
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
        {"AbrirFuncionarioDemissao", "002.002"},  // a dismissal changes the employee
        {"AbrirBackup", "004.004"},
        {"AbrirConfiguracaoBancoDados", "004.007"},
        {"AbrirBancoDadosExistente", "004.007"},
        {"AbrirEspelho", "003.017"},
        {"AbrirEspelho2", "003.017"},
        {"AbrirUsuarios", "002.003"},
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
    static const QMetaObject::Connection anuncios = QObject::connect(
        &sessao.Notificador(), &TWNotificador::alterado, &sessao.Notificador(),
        [](const QString& tabela, const QVariant& chave) { GuardedCall([&] { AtualizarAoAnunciar(tabela, chave); }); });
    (void)anuncios;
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

void AbrirConfiguracaoBancoDados() { Lancar(QStringLiteral("AbrirConfiguracaoBancoDados")); }

bool AbrirBancoDadosNovo() { return Lancar(QStringLiteral("AbrirBancoDadosNovo")).ok; }

bool AbrirBancoDadosExistente() { return Lancar(QStringLiteral("AbrirBancoDadosExistente")).ok; }

namespace {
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
    acoes.AbrirCracha = [](int cracha, int funcionario) { AbrirCrachaNovo(cracha, funcionario); };
    acoes.AbrirHorario = [](int tipo, const QList<int>& funcionarios, bool periodos) {
        if (periodos && !funcionarios.isEmpty())
            SessaoAtual().Abrir(QStringLiteral("AbrirHorariosPeriodos"), {{QStringLiteral("funcionario"), funcionarios.first()}, {QStringLiteral("tipo"), tipo}});
        else
            SessaoAtual().Abrir(QStringLiteral("AbrirNovoHorarioPeriodo"),
                                {{QStringLiteral("funcionarios"), QVariant::fromValue(listaFuncionarios(funcionarios))}, {QStringLiteral("tipo"), tipo}});
    };
    acoes.DefinirEscala = [](const QList<int>& funcionarios) {
        SessaoAtual().Abrir(QStringLiteral("AbrirNovoHorarioPeriodoEscala"),
                            {{QStringLiteral("funcionarios"), QVariant::fromValue(listaFuncionarios(funcionarios))}});
    };
    acoes.AbrirEscala = [](int escala) { SessaoAtual().Abrir(QStringLiteral("AbrirEscala"), {{QStringLiteral("chave"), escala}}); };
    acoes.DefinirTerminal = [](const QList<int>& funcionarios) { AbrirTerminalAssociarFuncionario(listaFuncionarios(funcionarios)); };
    acoes.AbrirParametro = [](int parametro) { SessaoAtual().Abrir(QStringLiteral("AbrirParametroEdicao"), {{QStringLiteral("chave"), parametro}}); };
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
