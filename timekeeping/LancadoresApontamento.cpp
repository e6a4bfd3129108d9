#include "LancadoresApontamento.h"

#include "Apontamento.h"
#include "PgConnection.h"
#include "SqlHelpers.h"
#include "TWLancadores.h"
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

TListaFuncionarios funcionariosArgs(const QVariantMap& a)
{
    return a.value(QStringLiteral("funcionarios")).value<TListaFuncionarios>();
}

QList<int> ids(const TListaFuncionarios& funcionarios)
{
    QList<int> out;
    for (const TItemFuncionario& item : funcionarios)
        out << item.Id;
    return out;
}

// "dias" as the day texts ("dd/mm/yyyy") or as dates.
QList<QDate> diasArgs(const QVariantMap& a)
{
    QList<QDate> out;
    const QVariant v = a.value(QStringLiteral("dias"));
    if (v.metaType() == QMetaType::fromType<QList<QDate>>())
        return v.value<QList<QDate>>();
    if (v.metaType().id() == QMetaType::QStringList) {
        for (const QString& d : v.toStringList())
            out << QDate::fromString(d.trimmed(), QStringLiteral("dd/MM/yyyy"));
        return out;
    }
    for (const QVariant& d : v.toList())
        out << d.toDate();
    return out;
}

// The name handed in, else the stored one.
QString nomeFuncionario(TWSessao& s, const QVariantMap& a, int funcionario)
{
    if (a.contains(QStringLiteral("nome")))
        return a.value(QStringLiteral("nome")).toString();
    return QueryValue(ConexaoLancador(s),
                      QStringLiteral("SELECT btrim(func_nome) FROM dbo.funcionarios WHERE func_ind = $1"),
                      {funcionario});
}

QString nomeDepartamento(TWSessao& s, const QVariantMap& a, int departamento)
{
    if (a.contains(QStringLiteral("nome")))
        return a.value(QStringLiteral("nome")).toString();
    return QueryValue(ConexaoLancador(s), QStringLiteral("SELECT btrim(emp_nome) FROM dbo.empresas WHERE emp_ind = $1"),
                      {departamento});
}

int inteiro(const QVariantMap& a, const char* chave) { return a.value(QString::fromLatin1(chave)).toInt(); }
QDate data(const QVariantMap& a, const char* chave) { return a.value(QString::fromLatin1(chave)).toDate(); }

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

    lancadores.Registrar({S("AbrirCalendario"), {}, {}, {}, [](TWSessao&, const QVariantMap&, const L&) {
                              return MostrarJanela(new TfrmCalendario(nullptr));
                          }});

    // "novo": start a period; else open one of the started ones.
    lancadores.Registrar(
        {S("AbrirApontamentoIniciar"), {S("003.001")}, {}, {}, [](TWSessao& s, const QVariantMap& a, const L&) {
             ConexaoLancador(s);
             const bool novo = a.value(QStringLiteral("novo")).toBool();
             return TWAberto{nullptr, ExecutarApontamentoIniciar(s, {}, !novo, s.JanelaPrincipal()), {}};
         }});

    // "arquivo": a punch file whose lines are shown as samples.
    lancadores.Registrar(
        {S("AbrirConfigMarcacoes"), {S("004.001")}, {}, {}, [](TWSessao& s, const QVariantMap& a, const L&) {
             const bool ok =
                 ExecutarConfigMarcacoes(ConexaoLancador(s), s.GrupoAtivo(), s.Configuracoes(),
                                         a.value(QStringLiteral("arquivo")).toString(), s.JanelaPrincipal());
             return TWAberto{nullptr, ok, {}};
         }});

    lancadores.Registrar(
        {S("AbrirImportacaoMarcacoes"), {S("003.002")}, {}, {}, [](TWSessao& s, const QVariantMap&, const L&) {
             ConexaoLancador(s);
             TImportacaoOpcoes opcoes;
             opcoes.PastaDados = PastaDados();
             opcoes.PastaLogs = PastaLogs();
             return MostrarJanela(new TfrmImportacaoMarcacoes(s, opcoes, nullptr));
         }});

    // Justifying "dias" of "funcionarios"; excusing every discount of the open period.
    lancadores.Registrar({S("AbrirAbono"), {S("003.003")}, {}, {}, [](TWSessao& s, const QVariantMap& a, const L&) {
                              ConexaoLancador(s);
                              const TListaFuncionarios funcionarios = funcionariosArgs(a);
                              const QList<QDate> dias = diasArgs(a);
                              TfrmAbono w(s, s.JanelaPrincipal());
                              w.SetFuncionarios(ids(funcionarios), LegendaFuncionariosSelecionados(funcionarios));
                              w.SetDias(dias, SelectedDaysCaption(dias));
                              return TWAberto{nullptr, w.exec() == QDialog::Accepted, {}};
                          }});
    lancadores.Registrar({S("AbrirAbonoTudo"), {S("003.003")}, {}, {}, [](TWSessao& s, const QVariantMap& a, const L&) {
                              ConexaoLancador(s);
                              const TListaFuncionarios funcionarios = funcionariosArgs(a);
                              QStringList nomes;
                              for (const TItemFuncionario& item : funcionarios)
                                  nomes << item.Nome;
                              TfrmAbonoTudo w(s, s.JanelaPrincipal());
                              w.CarregarFuncionarios(ids(funcionarios), nomes);
                              return TWAberto{nullptr, w.exec() == QDialog::Accepted, {}};
                          }});

    // One employee's day ("funcionario", "nome", "dia").
    lancadores.Registrar(
        {S("AbrirMarcacoesDigitar"), {S("003.004")}, {}, {}, [](TWSessao& s, const QVariantMap& a, const L&) {
             ConexaoLancador(s);
             const int f = inteiro(a, "funcionario");
             auto* w = new TfrmMarcacoesDigitar(s, s.JanelaPrincipal());
             w->CarregarMarcacoes(f, nomeFuncionario(s, a, f), data(a, "dia"));
             return MostrarJanela(w);
         }});
    lancadores.Registrar(
        {S("AbrirMarcacoesDesconsiderar"), {S("003.005")}, {}, {}, [](TWSessao& s, const QVariantMap& a, const L&) {
             ConexaoLancador(s);
             const int f = inteiro(a, "funcionario");
             auto* w = new TfrmMarcacoesDesconsiderar(s, s.JanelaPrincipal());
             w->CarregarMarcacoes(f, nomeFuncionario(s, a, f), data(a, "dia"));
             return MostrarJanela(w);
         }});
    // "funcionarios" on "dias".
    lancadores.Registrar({S("AbrirExtrasDesconsiderar"), {}, {}, {}, [](TWSessao& s, const QVariantMap& a, const L&) {
                              ConexaoLancador(s);
                              const TListaFuncionarios funcionarios = funcionariosArgs(a);
                              const QList<QDate> dias = diasArgs(a);
                              auto* w = new TfrmExtrasDesconsiderar(s, s.JanelaPrincipal());
                              w->SetDias(ids(funcionarios), LegendaFuncionariosSelecionados(funcionarios), dias,
                                         SelectedDaysCaption(dias));
                              return MostrarJanela(w);
                          }});
    // A stored observation ("chave"), else a new one for "funcionarios" on "dias".
    lancadores.Registrar({S("AbrirObservacaoEdicao"), {}, {}, {}, [](TWSessao& s, const QVariantMap& a, const L&) {
                              ConexaoLancador(s);
                              auto* w = new TfrmObservacaoEdicao(s, s.JanelaPrincipal());
                              if (const int chave = inteiro(a, "chave"); chave > 0) {
                                  w->SetObservacao(chave);
                              } else {
                                  const TListaFuncionarios funcionarios = funcionariosArgs(a);
                                  const QList<QDate> dias = diasArgs(a);
                                  w->SetDias(ids(funcionarios), LegendaFuncionariosSelecionados(funcionarios), dias,
                                             SelectedDaysCaption(dias));
                              }
                              return MostrarJanela(w);
                          }});

    // The punch list: one employee's ("funcionario", "status", "dia") or the group's of a "status".
    lancadores.Registrar(
        {S("AbrirMarcacoesFuncionario"), {S("003.015")}, {}, {}, [](TWSessao& s, const QVariantMap& a, const L&) {
             const int f = inteiro(a, "funcionario");
             const int status =
                 a.contains(QStringLiteral("status")) ? inteiro(a, "status") : TfrmMarcacoes::TodasMarcacoes;
             return marcacoes(s, f, nomeFuncionario(s, a, f), status, data(a, "dia"));
         }});
    lancadores.Registrar(
        {S("AbrirMarcacoesStatus"), {S("003.015")}, {}, {}, [](TWSessao& s, const QVariantMap& a, const L&) {
             const int status =
                 a.contains(QStringLiteral("status")) ? inteiro(a, "status") : TfrmMarcacoes::TodasMarcacoes;
             return marcacoes(s, 0, QString(), status, QDate());
         }});

    // Justifications of one employee or of a department ("funcionario" or "departamento", "nome").
    lancadores.Registrar(
        {S("AbrirJustificativasFuncionario"), {S("003.014")}, {}, {}, [](TWSessao& s, const QVariantMap& a, const L&) {
             ConexaoLancador(s);
             const int f = inteiro(a, "funcionario");
             TWListWindow* w = NovaListaJustificativas(s);
             w->SetEscopoFuncionario(f, nomeFuncionario(s, a, f));
             return MostrarJanela(w);
         }});
    lancadores.Registrar(
        {S("AbrirJustificativasDepartamento"), {S("003.014")}, {}, {}, [](TWSessao& s, const QVariantMap& a, const L&) {
             ConexaoLancador(s);
             const int d = inteiro(a, "departamento");
             TWListWindow* w = NovaListaJustificativas(s);
             w->SetEscopoDepartamento(d, nomeDepartamento(s, a, d));
             return MostrarJanela(w);
         }});

    // The hour bank: an entry by hand ("funcionario", "status" 71 to 74 or 81, 0 loose; "dia"),
    // the statement of an employee, posting a balance to payroll.
    lancadores.Registrar(
        {S("AbrirBancoHorasManual"), {S("003.007")}, {}, {}, [](TWSessao& s, const QVariantMap& a, const L&) {
             ConexaoLancador(s);
             const int f = inteiro(a, "funcionario");
             if (f <= 0)
                 return TWAberto{};
             TfrmBancoHorasManual w(s, s.JanelaPrincipal());
             w.CarregarLancamento(f, data(a, "dia"), inteiro(a, "status"));
             return TWAberto{nullptr, w.exec() == QDialog::Accepted, {}};
         }});
    // Deleting entries of the statement administers the bank.
    lancadores.Registrar(
        {S("AbrirBcoHoras"), {S("003.006")}, {}, {S("003.007")}, [](TWSessao& s, const QVariantMap& a, const L& l) {
             ConexaoLancador(s);
             const int f = inteiro(a, "funcionario");
             auto* w = new TfrmBcoHoras(s);
             w->DireitoExcluir = l.DireitoExcluir;
             w->SetFuncionario(f, nomeFuncionario(s, a, f));
             return MostrarJanela(w);
         }});
    lancadores.Registrar({S("AbrirBancoHorasFolha"), {}, {}, {}, [](TWSessao& s, const QVariantMap& a, const L&) {
                              ConexaoLancador(s);
                              TfrmBancoHorasFolha w(s, s.JanelaPrincipal());
                              w.Preparar(inteiro(a, "funcionario"), data(a, "dia"));
                              return TWAberto{nullptr, w.exec() == QDialog::Accepted, {}};
                          }});
}
