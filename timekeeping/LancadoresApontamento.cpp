#include "LancadoresApontamento.h"

#include "Apontamento.h"
#include "ArvoreDepartamentos.h"
#include "Direitos.h"
#include "ItemFuncionario.h"
#include "PgConnection.h"
#include "SqlHelpers.h"
#include "TWLancadores.h"
#include "TWLogin.h"
#include "TWSessao.h"
#include "TfrmAbono.h"
#include "TfrmApontamentoIniciar.h"
#include "TfrmBancoHorasManual.h"
#include "TfrmBcoHoras.h"
#include "TfrmConfigMarcacoes.h"
#include "TfrmEdicaoDia.h"
#include "TfrmImportacaoMarcacoes.h"
#include "TfrmJustificativas.h"
#include "TfrmMarcacoes.h"
#include "WErrors.h"
#include "WFiles.h"

#include <QDialog>

namespace {

QString nomeDepartamento(TWSessao& s, const TWArgumentos& a, int departamento)
{
    if (const QString nome = a.Texto(QStringLiteral("nome")); !nome.isEmpty())
        return nome;
    return NomeDepartamento(ConexaoLancador(s), departamento).trimmed();
}

TWAberto marcacoes(TWSessao& s, int funcionario, const QString& nome, int status, const QDate& dia)
{
    ConexaoLancador(s);
    auto* w = new TfrmMarcacoes(s);
    w->SetFiltro(funcionario, nome, status, dia);
    w->CarregarLista();
    return MostrarJanela(w);
}

}  // namespace

void RegistrarLancadoresApontamento(TWLancadores& lancadores)
{
    using L = TWLancador;
    const auto S = [](const char* s) { return QString::fromUtf8(s); };

    lancadores.Registrar({S("AbrirCalendario"), {}, {}, {}, [](TWSessao&, const TWArgumentos&, const L&) {
                              return MostrarJanela(new TfrmCalendario(nullptr));
                          }});

    // "novo": start a period; else open one of the started ones.
    lancadores.Registrar(
        {S("AbrirApontamentoIniciar"),
         {Direito::IniciarApontamentos},
         {},
         {},
         [](TWSessao& s, const TWArgumentos& a, const L&) {
             ConexaoLancador(s);
             const bool novo = a.Opcao(QStringLiteral("novo"));
             return TWAberto{nullptr, ExecutarApontamentoIniciar(s, {}, !novo, s.JanelaPrincipal()), {}};
         }});

    // "arquivo": a punch file whose lines are shown as samples.
    lancadores.Registrar({S("AbrirConfigMarcacoes"),
                          {Direito::ConfiguracaoArquivoDeMarcacoes},
                          {},
                          {},
                          [](TWSessao& s, const TWArgumentos& a, const L&) {
                              const bool ok =
                                  ExecutarConfigMarcacoes(ConexaoLancador(s), s.GrupoAtivo(), s.Configuracoes(),
                                                          a.Texto(QStringLiteral("arquivo")), s.JanelaPrincipal());
                              return TWAberto{nullptr, ok, {}};
                          }});

    lancadores.Registrar({S("AbrirImportacaoMarcacoes"),
                          {Direito::ImportarMarcacoes},
                          {},
                          {},
                          [](TWSessao& s, const TWArgumentos&, const L&) {
                              ConexaoLancador(s);
                              TImportacaoOpcoes opcoes;
                              opcoes.PastaDados = PastaDados();
                              opcoes.PastaLogs = PastaLogs();
                              return MostrarJanela(new TfrmImportacaoMarcacoes(s, opcoes, nullptr));
                          }});

    // Justifying "dias" of "funcionarios"; excusing every discount of the open period.
    lancadores.Registrar(
        {S("AbrirAbono"), {Direito::Justificar}, {}, {}, [](TWSessao& s, const TWArgumentos& a, const L&) {
             ConexaoLancador(s);
             const TListaFuncionarios funcionarios = FuncionariosArgumento(a);
             const QList<QDate> dias = a.Datas(QStringLiteral("dias"));
             TfrmAbono w(s, s.JanelaPrincipal());
             w.SetFuncionarios(IdsFuncionarios(funcionarios), LegendaFuncionariosSelecionados(funcionarios));
             w.SetDias(dias, SelectedDaysCaption(dias));
             return TWAberto{nullptr, w.exec() == QDialog::Accepted, {}};
         }});
    lancadores.Registrar(
        {S("AbrirAbonoTudo"), {Direito::Justificar}, {}, {}, [](TWSessao& s, const TWArgumentos& a, const L&) {
             ConexaoLancador(s);
             const TListaFuncionarios funcionarios = FuncionariosArgumento(a);
             QStringList nomes;
             for (const TItemFuncionario& item : funcionarios)
                 nomes << item.Nome;
             TfrmAbonoTudo w(s, s.JanelaPrincipal());
             w.CarregarFuncionarios(IdsFuncionarios(funcionarios), nomes);
             return TWAberto{nullptr, w.exec() == QDialog::Accepted, {}};
         }});

    // One employee's day ("funcionario", "nome", "dia").
    lancadores.Registrar({S("AbrirMarcacoesDigitar"),
                          {Direito::InclusaoDeMarcacoes},
                          {},
                          {},
                          [](TWSessao& s, const TWArgumentos& a, const L&) {
                              ConexaoLancador(s);
                              const int f = a.Inteiro(QStringLiteral("funcionario"));
                              const QDate dia = a.Data(QStringLiteral("dia"));
                              const QString nome = NomeFuncionarioArgumento(a, ConexaoLancador(s), f);
                              auto* w = new TfrmMarcacoesDigitar(s, s.JanelaPrincipal());
                              w->CarregarMarcacoes(f, nome, dia);
                              return MostrarJanela(w);
                          }});
    lancadores.Registrar({S("AbrirMarcacoesDesconsiderar"),
                          {Direito::DesconsiderarMarcacoes},
                          {},
                          {},
                          [](TWSessao& s, const TWArgumentos& a, const L&) {
                              ConexaoLancador(s);
                              const int f = a.Inteiro(QStringLiteral("funcionario"));
                              const QDate dia = a.Data(QStringLiteral("dia"));
                              const QString nome = NomeFuncionarioArgumento(a, ConexaoLancador(s), f);
                              auto* w = new TfrmMarcacoesDesconsiderar(s, s.JanelaPrincipal());
                              w->CarregarMarcacoes(f, nome, dia);
                              return MostrarJanela(w);
                          }});
    // "funcionarios" on "dias".
    lancadores.Registrar({S("AbrirExtrasDesconsiderar"), {}, {}, {}, [](TWSessao& s, const TWArgumentos& a, const L&) {
                              ConexaoLancador(s);
                              const TListaFuncionarios funcionarios = FuncionariosArgumento(a);
                              const QList<QDate> dias = a.Datas(QStringLiteral("dias"));
                              auto* w = new TfrmExtrasDesconsiderar(s, s.JanelaPrincipal());
                              w->SetDias(IdsFuncionarios(funcionarios), LegendaFuncionariosSelecionados(funcionarios),
                                         dias, SelectedDaysCaption(dias));
                              return MostrarJanela(w);
                          }});
    // A stored observation ("chave"), else a new one for "funcionarios" on "dias".
    lancadores.Registrar({S("AbrirObservacaoEdicao"), {}, {}, {}, [](TWSessao& s, const TWArgumentos& a, const L&) {
                              ConexaoLancador(s);
                              const int chave = a.Chave();
                              TListaFuncionarios funcionarios;
                              QList<QDate> dias;
                              if (chave <= 0) {
                                  funcionarios = FuncionariosArgumento(a);
                                  dias = a.Datas(QStringLiteral("dias"));
                              }
                              auto* w = new TfrmObservacaoEdicao(s, s.JanelaPrincipal());
                              if (chave > 0)
                                  w->SetObservacao(chave);
                              else
                                  w->SetDias(IdsFuncionarios(funcionarios),
                                             LegendaFuncionariosSelecionados(funcionarios), dias,
                                             SelectedDaysCaption(dias));
                              return MostrarJanela(w);
                          }});

    // The punch list: one employee's ("funcionario", "status", "dia") or the group's of a "status".
    lancadores.Registrar({S("AbrirMarcacoesFuncionario"),
                          {Direito::Marcacoes},
                          {},
                          {},
                          [](TWSessao& s, const TWArgumentos& a, const L&) {
                              const int f = a.Inteiro(QStringLiteral("funcionario"));
                              const int status = a.Inteiro(QStringLiteral("status"), MARCACOES_TODAS);
                              const QDate dia = a.Data(QStringLiteral("dia"), QDate());
                              return marcacoes(s, f, NomeFuncionarioArgumento(a, ConexaoLancador(s), f), status, dia);
                          }});
    lancadores.Registrar(
        {S("AbrirMarcacoesStatus"), {Direito::Marcacoes}, {}, {}, [](TWSessao& s, const TWArgumentos& a, const L&) {
             const int status = a.Inteiro(QStringLiteral("status"), MARCACOES_TODAS);
             return marcacoes(s, 0, QString(), status, QDate());
         }});

    // Justifications of one employee or of a department ("funcionario" or "departamento", "nome").
    lancadores.Registrar({S("AbrirJustificativasFuncionario"),
                          {Direito::Justificativas},
                          {},
                          {},
                          [](TWSessao& s, const TWArgumentos& a, const L&) {
                              const int f = a.Inteiro(QStringLiteral("funcionario"));
                              const QString nome = NomeFuncionarioArgumento(a, ConexaoLancador(s), f);
                              TWListWindow* w = NovaListaJustificativas(s);
                              w->SetEscopoFuncionario(f, nome);
                              return MostrarJanela(w);
                          }});
    lancadores.Registrar({S("AbrirJustificativasDepartamento"),
                          {Direito::Justificativas},
                          {},
                          {},
                          [](TWSessao& s, const TWArgumentos& a, const L&) {
                              ConexaoLancador(s);
                              const int d = a.Inteiro(QStringLiteral("departamento"));
                              const QString nome = nomeDepartamento(s, a, d);
                              TWListWindow* w = NovaListaJustificativas(s);
                              w->SetEscopoDepartamento(d, nome);
                              return MostrarJanela(w);
                          }});

    // The hour bank: an entry by hand ("funcionario", "status" 71 to 74 or 81, 0 loose; "dia"),
    // the statement of an employee, posting a balance to payroll.
    lancadores.Registrar({S("AbrirBancoHorasManual"),
                          {Direito::AdministrarBancoDeHoras},
                          {},
                          {},
                          [](TWSessao& s, const TWArgumentos& a, const L&) {
                              ConexaoLancador(s);
                              const int f = a.Inteiro(QStringLiteral("funcionario"));
                              const QDate dia = a.Data(QStringLiteral("dia"), QDate());
                              const int status = a.Inteiro(QStringLiteral("status"));
                              if (f <= 0)
                                  return TWAberto{};
                              TfrmBancoHorasManual w(s, s.JanelaPrincipal());
                              w.CarregarLancamento(f, dia, status);
                              return TWAberto{nullptr, w.exec() == QDialog::Accepted, {}};
                          }});
    // Deleting entries of the statement administers the bank.
    lancadores.Registrar({S("AbrirBcoHoras"),
                          {Direito::BancoDeHoras},
                          {},
                          {Direito::AdministrarBancoDeHoras},
                          [](TWSessao& s, const TWArgumentos& a, const L& l) {
                              const int f = a.Inteiro(QStringLiteral("funcionario"));
                              const QString nome = NomeFuncionarioArgumento(a, ConexaoLancador(s), f);
                              auto* w = new TfrmBcoHoras(s);
                              w->DireitoExcluir = l.DireitoExcluir;
                              w->SetFuncionario(f, nome);
                              return MostrarJanela(w);
                          }});
    lancadores.Registrar({S("AbrirBancoHorasFolha"), {}, {}, {}, [](TWSessao& s, const TWArgumentos& a, const L&) {
                              ConexaoLancador(s);
                              const int f = a.Inteiro(QStringLiteral("funcionario"));
                              const QDate dia = a.Data(QStringLiteral("dia"), QDate());
                              TfrmBancoHorasFolha w(s, s.JanelaPrincipal());
                              w.Preparar(f, dia);
                              return TWAberto{nullptr, w.exec() == QDialog::Accepted, {}};
                          }});
    // No window: the days a changed dismissal date moves, built again from "dia" to the period's end
    // for the registers' writer of the date (GravarDemissoes), which cannot reach the day writers
    // itself. Whoever may store the date builds its days: the employee right (the dismissal dialog,
    // the employee window) or the dismissal right alone (the inactive list's undo).
    lancadores.Registrar({S("ReconstruirDiasDemissao"), {}, {}, {}, [](TWSessao& s, const TWArgumentos& a, const L&) {
                              const TWLogin* login = s.Login();
                              if (!login)
                                  throw WError(
                                      QStringLiteral("Não há um usuário para conferir o acesso a esta janela."));
                              if (!login->HasAccess(Direito::AdministrarFuncionarios))
                                  login->CheckAccess(Direito::DemissaoDeFuncionarios);
                              ConexaoLancador(s);
                              const QList<int> ids = IdsFuncionarios(FuncionariosArgumento(a));
                              ReconstruirDiasFuncionarios(s, ids, a.Data(QStringLiteral("dia")));
                              return TWAberto{nullptr, true, {}};
                          }});

    lancadores.DeclararChave(QStringLiteral("AbrirObservacaoEdicao"),
                             TWChaveLancador::Funcionario("dbo.observacoes", "obs_ind", "obs_func"));
}
