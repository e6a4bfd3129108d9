#include "Lancadores.h"

#include "Apontamento.h"
#include "Atualizar.h"
#include "Expedientes.h"
#include "Funcionarios.h"
#include "TDM.h"
#include "TfrmApontamentoIniciar.h"
#include "TfrmAbono.h"
#include "TfrmSuporte.h"
#include "TfrmBancoHorasManual.h"
#include "TfrmBcoHoras.h"
#include "TfrmImportacaoPlanilha.h"
#include "TfrmConfigMarcacoes.h"
#include "TfrmImportacaoMarcacoes.h"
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

#include <QStackedWidget>

#include <memory>

const QMap<QString, QString>& DireitosLancadores()
{
    static const QMap<QString, QString> rights{
        {"AbrirPropFuncionario", "002.002"},  // a new employee: "002.002.001"
        {"AbrirCalendario", ""},
        {"AbrirApontamentoIniciar", "003.001"},
        {"AbrirConfigMarcacoes", "004.001"},
        {"AbrirImportacaoMarcacoes", "003.002"},
        {"AbrirAbono", "003.003"},
        {"AbrirAbonoTudo", "003.003"},
        {"AbrirMarcacoesDesconsiderar", "003.005"},
        {"AbrirMarcacoesDigitar", "003.004"},
        {"AbrirBancoHorasManual", "003.007"},
        {"AbrirJustificativasFuncionario", "003.014"},
        {"AbrirJustificativasDepartamento", "003.014"},
        {"AbrirBcoHoras", "003.006"},
        {"AbrirMarcacoesFuncionario", "003.015"},
        {"AbrirMarcacoesStatus", "003.015"},
        {"AbrirBancoHorasFolha", ""},
        {"AbrirObservacaoEdicao", ""},
        {"AbrirExtrasDesconsiderar", ""},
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
    QObject::connect(w, &TfrmImportacaoMarcacoes::paginaAlterada, w, [w, feito = false](int) mutable {
        if (feito || !w->Importado())
            return;
        feito = true;
        if (TfrmPrincipal* main = frmPrincipal())
            GuardedCall([main] { main->AtualizarAposImportacao(); });
    });
    return w;
}

{
}

{
}

{
}

{
}

{
}

{
}

{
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
}

}  // namespace

const QMap<QString, std::function<TJanelaAberta()>>& FabricasLancadores()
{
    static const QMap<QString, std::function<TJanelaAberta()>> factories{
        {"AbrirCalendario", [] { return modeless(new TfrmCalendario(nullptr)); }},
        {"AbrirImportacaoMarcacoes", [] { return modeless(importacaoMarcacoes()); }},
        {"AbrirConfigMarcacoes", [] { return modal(configMarcacoes({})); }},
         [] {
             const bool ok = w.exec() == QDialog::Accepted;
             if (ok)
                 AtualizarJanelasDepartamentos();
             return modal(ok);
         }},
         [] {
             return modal(w.exec() == QDialog::Accepted);
         }},
         [] {
         }},
         [] {
             const bool ok = w.exec() == QDialog::Accepted;
             if (ok)
                 AtualizarJanelasDepartamentos();
             return modal(ok);
         }},
         [] {
             return modal(w.exec() == QDialog::Accepted);
         }},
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


namespace {
QList<int> idsFuncionarios(const TListaFuncionarios& funcionarios)
{
    QList<int> ids;
    for (const TItemFuncionario& item : funcionarios)
        ids << item.Id;
    return ids;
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
    acoes.DefinirTerminal = [](const QList<int>& funcionarios) {
        SessaoAtual().Abrir(QStringLiteral("AbrirTerminalAssociarFuncionario"),
                            {{QStringLiteral("funcionarios"), QVariant::fromValue(listaFuncionarios(funcionarios))}});
    };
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

