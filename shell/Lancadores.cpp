#include "Lancadores.h"
#include "Departamentos.h"

#include "Apontamento.h"
#include "Direitos.h"
#include "Funcionarios.h"
#include "ItemFuncionario.h"
#include "LancadoresApontamento.h"
#include "LancadoresCadastros.h"
#include "LancadoresHorarios.h"
#include "LancadoresRelatorios.h"
#include "PgConnection.h"
#include "SelecaoAtual.h"
#include "TDM.h"
#include "TWLancadores.h"
#include "TWLogin.h"
#include "TWRegistry.h"
#include "TWSessao.h"
#include "TfrmPropFuncionario.h"
#include "TfrmSuporte.h"
#include "WDialogs.h"
#include "WErrors.h"
#include "WorkingContext.h"

#include <memory>

QString DireitoLancador(const QString& launcher)
{
    RegistrarTodosLancadores();
    const TWLancador* l = Lancadores().Procurar(launcher);
    return l ? l->Direitos.join(u',') : QString();
}

PgConnection& ConexaoAtual()
{
    if (!DM())
        throw WError(QStringLiteral("Sem conexão com o banco de dados"));
    return DM()->Conn;
}

namespace {
// The running program as windows see it: the data module's connection, the login component and the
// settings store it owns (the main window takes them from here), the working context and what the
// user is looking at (SelecaoAtual()); read at each call, so a window sees the group and period of now.
class TSessaoPrograma final : public TWSessao {
public:
    PgConnection* Conexao() const override { return DM() ? &DM()->Conn : nullptr; }
    const TWLogin* Login() const override { return &m_login; }
    int Usuario() const override { return m_login.UserId; }
    TWRegistry* Configuracoes() const override { return &m_registro; }
    TWLogin& LoginPrograma() const { return m_login; }
    int GrupoAtivo() const override { return WorkingContext().GrupoAtivo.Id; }
    QDate DataAp1() const override { return WorkingContext().DataAp1; }
    QDate DataAp2() const override { return WorkingContext().DataAp2; }
    void PeriodoIniciado(const QDate& inicio, const QDate& fim) override
    {
        // the data module reads the group's period back and shows it on the main window
        if (DM()) {
            // the current employee of the old period goes: the main window shows its department again
            Notificador().Alterado(QStringLiteral("dbo.apontamentomeses"));
            DM()->LoadApontamentoPeriod();
            return;
        }
        WorkingContext().DataAp1 = inicio;
        WorkingContext().DataAp2 = fim;
    }
    // what the user is looking at in the main window
    int FuncionarioAtual() const override { return SelecaoAtual().Funcionario().Id; }
    int DepartamentoAtual() const override { return SelecaoAtual().Departamento().Id; }
    TWAberto Abrir(const QString& launcher, const QVariantMap& args) override
    {
        return Lancadores().Abrir(*this, launcher, args);
    }
    QWidget* JanelaPrincipal() const override { return MainForm(); }

private:
    mutable TWRegistry m_registro{HorvaneRegistryRoot};
    mutable TWLogin m_login;
};

TSessaoPrograma& sessaoPrograma()
{
    RegistrarTodosLancadores();
    static TSessaoPrograma sessao;
    return sessao;
}
}  // namespace

TWLogin& LoginAtual() { return sessaoPrograma().LoginPrograma(); }

TWRegistry& RegistroAtual() { return *sessaoPrograma().Configuracoes(); }

namespace {
QWidget* propFuncionario(const QList<int>& funcionarios, int departamento)
{
    ConexaoAtual();  // refuses when there is no connection
    // a refused opening leaves no window behind
    auto w = std::make_unique<TfrmPropFuncionario>(SessaoAtual(), MainForm());
    w->Abrir(funcionarios, departamento);
    return MostrarJanela(w.release()).Janela;
}

// The employee window: the listed employees (`Direito::AdministrarFuncionarios`; nothing for an empty
// list) or a new employee in the department (`Direito::CadastrarNovosFuncionarios`).
void registrarFuncionario(TWLancadores& l)
{
    l.Registrar({QStringLiteral("AbrirPropFuncionario"),
                 {Direito::AdministrarFuncionarios},
                 {},
                 {},
                 [](TWSessao&, const TWArgumentos& args, const TWLancador&) -> TWAberto {
                     const TListaFuncionarios funcionarios = FuncionariosArgumento(args);
                     if (funcionarios.isEmpty())
                         return {};
                     return {propFuncionario(IdsFuncionarios(funcionarios), 0), true, {}};
                 }});
    l.Registrar({QStringLiteral("AbrirNovoFuncionario"),
                 {Direito::CadastrarNovosFuncionarios},
                 {},
                 {},
                 [](TWSessao&, const TWArgumentos& args, const TWLancador&) -> TWAberto {
                     return {propFuncionario({}, args.Inteiro(QStringLiteral("departamento"))), true, {}};
                 }});
}
}  // namespace

void RegistrarTodosLancadores()
{
    static const bool feito = [] {
        TWLancadores& l = Lancadores();
        RegistrarLancadoresPrograma(l);
        registrarFuncionario(l);
        RegistrarLancadoresCadastros(l);
        RegistrarLancadoresHorarios(l);
        RegistrarLancadoresApontamento(l);
        RegistrarLancadoresRelatorios(l);
        return true;
    }();
    (void)feito;
}

TWSessao& SessaoAtual() { return sessaoPrograma(); }

void TrocarGrupoAtivo()
{
    SelecionarGrupoAtivo(ConexaoAtual(), LoginAtual());
    if (DM()) {
        DM()->AfterGroupChange();
        DM()->LoadApontamentoPeriod();
    }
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
