#include "LancadoresHorarios.h"

#include "Apontamento.h"
#include "ArvoreDepartamentos.h"
#include "Direitos.h"
#include "ItemFuncionario.h"
#include "Expedientes.h"
#include "PgConnection.h"
#include "TWLancadores.h"
#include "TWListWindow.h"
#include "TWSessao.h"
#include "TfrmConfigVariaveis.h"
#include "TfrmEscalaEdicao.h"
#include "TfrmExpedienteDefinir.h"
#include "TfrmExpedientes.h"
#include "TfrmFaixaEdicao.h"
#include "TfrmFaixas.h"
#include "TfrmHMovel.h"
#include "TfrmHorarioFixo.h"
#include "TfrmHorarioVariavel.h"
#include "TfrmNovoHorarioPeriodo.h"
#include "TfrmParametroEdicao.h"
#include "TfrmParametros.h"
#include "TfrmVariaveis.h"
#include "TfrmVariaveisDigitacao.h"
#include "WDialogs.h"
#include "WErrors.h"

namespace {
// A list of the registry: the launcher's rights on its commands, reloaded when its tables change.
TWAberto lista(TWSessao& sessao, TWListDescriptor d, const TWLancador& l)
{
    d.EditRight = l.DireitoEditar;
    d.DeleteRight = l.DireitoExcluir;
    d.Notifier = &sessao.Notificador();
    auto* w = new TWListWindow(d);
    w->CarregarLista();
    return MostrarJanela(w);
}

// The employees of the inputs: "funcionarios" (the items), else the one "funcionario".
struct TFuncionariosArgs {
    QList<int> Ids;
    QString Legenda;
};

TFuncionariosArgs funcionarios(TWSessao& sessao, const TWArgumentos& args)
{
    const TListaFuncionarios lista = FuncionariosArgumento(args, sessao.Conexao());
    return {IdsFuncionarios(lista), LegendaFuncionariosSelecionados(lista)};
}

// The fixed ('F') or variable ('V') editor on a schedule (0 = a new one).
TWAberto editorExpediente(TWSessao& sessao, const QString& tipo, int chave, bool copia)
{
    TfrmExpediente* w = nullptr;
    if (tipo == QLatin1String("V"))
        w = new TfrmHorarioVariavel(sessao, sessao.JanelaPrincipal());
    else
        w = new TfrmHorarioFixo(sessao, sessao.JanelaPrincipal());
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->Abrir(chave, copia);
    return MostrarJanela(w);
}

TWAberto parametroEdicao(TWSessao& sessao, int chave, bool copia)
{
    auto* w = new TfrmParametroEdicao(sessao, sessao.JanelaPrincipal());
    w->setAttribute(Qt::WA_DeleteOnClose);
    if (copia)
        w->SetIndiceCopia(chave);
    else
        w->SetIndice(chave);
    return MostrarJanela(w);
}

// The payroll variables of one employee or of a department; the name is the title and the print's subtitle.
TWAberto variaveis(TWSessao& sessao, const TWArgumentos& args, const TWLancador& l, bool departamento)
{
    const int key = args.Inteiro(departamento ? QStringLiteral("departamento") : QStringLiteral("funcionario"), 0);
    QString nome = args.Texto(QStringLiteral("nome"));
    if (nome.isEmpty() && key > 0)
        nome = departamento ? NomeDepartamento(ConexaoLancador(sessao), key).trimmed()
                            : NomeFuncionarioArgumento(args, ConexaoLancador(sessao), key);
    TWListDescriptor d = DescritorVariaveis(sessao);
    d.EditRight = l.DireitoEditar;
    d.DeleteRight = l.DireitoExcluir;
    d.PrintSubtitle = [nome] { return nome; };
    auto* w = new TWListWindow(d);
    if (departamento)
        w->SetEscopoDepartamento(key, nome);
    else
        w->SetEscopoFuncionario(key, nome);
    return MostrarJanela(w);
}
}  // namespace

void RegistrarLancadoresHorarios(TWLancadores& lancadores)
{
    // Parameter tables: the list, a table by key ("copia": a new one copied from it), the table of
    // the first employee listed.
    lancadores.Registrar(
        {QStringLiteral("AbrirParametros"),
         {Direito::Parametros},
         Direito::EditarParametros,
         Direito::EditarParametros,
         [](TWSessao& s, const TWArgumentos&, const TWLancador& l) { return lista(s, DescritorParametros(s), l); }});
    lancadores.Registrar({QStringLiteral("AbrirParametroEdicao"),
                          {Direito::EditarParametros},
                          {},
                          {},
                          [](TWSessao& s, const TWArgumentos& a, const TWLancador&) {
                              return parametroEdicao(s, a.Chave(), a.Copia());
                          }});
    lancadores.Registrar({QStringLiteral("AbrirParametroEdicaoFuncionario"),
                          {Direito::EditarParametros},
                          {},
                          {},
                          [](TWSessao& s, const TWArgumentos& a, const TWLancador&) {
                              const TFuncionariosArgs f = funcionarios(s, a);
                              if (f.Ids.isEmpty())
                                  return TWAberto{};
                              const PgValue tabela = ConexaoLancador(s).scalar(
                                  QStringLiteral("SELECT func_tabparam FROM dbo.funcionarios WHERE func_ind = $1"),
                                  {f.Ids.first()});
                              if (tabela.isNull() || tabela.toInt() <= 0)
                                  ShowError(QStringLiteral("Tabela de Parâmetros não definida para o funcionário"));
                              return parametroEdicao(s, tabela.toInt(), false);
                          }});

    // Overtime band tables.
    lancadores.Registrar(
        {QStringLiteral("AbrirFaixas"),
         {Direito::FaixasDeCalculo},
         Direito::EditarFaixasDeCalculo,
         Direito::EditarFaixasDeCalculo,
         [](TWSessao& s, const TWArgumentos&, const TWLancador& l) { return lista(s, DescritorFaixas(s), l); }});
    lancadores.Registrar({QStringLiteral("AbrirFaixaEdicao"),
                          {Direito::EditarFaixasDeCalculo},
                          {},
                          {},
                          [](TWSessao& s, const TWArgumentos& a, const TWLancador&) {
                              const int chave = a.Chave();
                              auto* w = new TfrmFaixaEdicao(s, s.JanelaPrincipal());
                              w->setAttribute(Qt::WA_DeleteOnClose);
                              w->SetIndice(chave);
                              return MostrarJanela(w);
                          }});

    // Payroll variables: the stored ones of an employee or a department; typing for employees; the
    // group's payroll file layout.
    lancadores.Registrar(
        {QStringLiteral("AbrirVariaveisFuncionario"),
         {Direito::VariaveisLancadas},
         {},
         {},
         [](TWSessao& s, const TWArgumentos& a, const TWLancador& l) { return variaveis(s, a, l, false); }});
    lancadores.Registrar(
        {QStringLiteral("AbrirVariaveisDepartamento"),
         {Direito::VariaveisLancadas},
         {},
         {},
         [](TWSessao& s, const TWArgumentos& a, const TWLancador& l) { return variaveis(s, a, l, true); }});
    lancadores.Registrar({QStringLiteral("AbrirVariaveisDigitacao"),
                          {Direito::LancarVariaveisAvulsas},
                          {},
                          {},
                          [](TWSessao& s, const TWArgumentos& a, const TWLancador&) {
                              const TFuncionariosArgs f = funcionarios(s, a);
                              auto* w = new TfrmVariaveisDigitacao(s, s.JanelaPrincipal());
                              w->setAttribute(Qt::WA_DeleteOnClose);
                              w->SetFuncionarios(f.Ids, f.Legenda);
                              return MostrarJanela(w);
                          }});
    lancadores.Registrar({QStringLiteral("AbrirConfigVariaveis"),
                          {Direito::ConfiguracaoExportacaoDeVariaveis},
                          {},
                          {},
                          [](TWSessao& s, const TWArgumentos&, const TWLancador&) {
                              PgConnection& conn = ConexaoLancador(s);
                              auto* w = new TfrmConfigVariaveis(s);
                              w->setAttribute(Qt::WA_DeleteOnClose);
                              w->SetIndice(TfrmConfigVariaveis::ChaveConfig(conn, s.GrupoAtivo()));
                              return MostrarJanela(w);
                          }});

    // Schedules: the list; a schedule by key in the editor of its kind (0 = a new fixed one); the
    // fixed and variable editors themselves.
    lancadores.Registrar({QStringLiteral("AbrirExpedientes"),
                          {Direito::Expedientes},
                          Direito::EditarExpedientes,
                          Direito::EditarExpedientes,
                          [](TWSessao& s, const TWArgumentos&, const TWLancador& l) {
                              auto* w = new TfrmExpedientes(s);
                              w->CarregarLista();
                              return MostrarJanela(w);
                          }});
    lancadores.Registrar({QStringLiteral("AbrirExpediente"),
                          {Direito::EditarExpedientes},
                          {},
                          {},
                          [](TWSessao& s, const TWArgumentos& a, const TWLancador&) {
                              if (a.Chave() <= 0)
                                  return editorExpediente(s, QStringLiteral("F"), 0, false);
                              const QString tipo = TipoExpediente(ConexaoLancador(s), a.Chave());
                              if (tipo.isEmpty())
                                  throw WError(QStringLiteral("O expediente não existe mais."));
                              return editorExpediente(s, tipo, a.Chave(), a.Copia());
                          }});
    lancadores.Registrar({QStringLiteral("AbrirHorarioFixo"),
                          {Direito::EditarExpedientes},
                          {},
                          {},
                          [](TWSessao& s, const TWArgumentos& a, const TWLancador&) {
                              return editorExpediente(s, QStringLiteral("F"), a.Chave(), a.Copia());
                          }});
    lancadores.Registrar({QStringLiteral("AbrirHorarioVariavel"),
                          {Direito::EditarExpedientes},
                          {},
                          {},
                          [](TWSessao& s, const TWArgumentos& a, const TWLancador&) {
                              return editorExpediente(s, QStringLiteral("V"), a.Chave(), a.Copia());
                          }});

    // Rotations: the list and the editor (0 = a new rotation).
    lancadores.Registrar(
        {QStringLiteral("AbrirEscalas"),
         {Direito::Escalas},
         Direito::EditarEscalas,
         Direito::EditarEscalas,
         [](TWSessao& s, const TWArgumentos&, const TWLancador& l) { return lista(s, DescritorEscalas(s), l); }});
    lancadores.Registrar({QStringLiteral("AbrirEscala"),
                          {Direito::EditarEscalas},
                          {},
                          {},
                          [](TWSessao& s, const TWArgumentos& a, const TWLancador&) {
                              const int chave = a.Chave();
                              auto* w = new TfrmEscalaEdicao(s, s.JanelaPrincipal());
                              w->setAttribute(Qt::WA_DeleteOnClose);
                              w->Abrir(chave);
                              return MostrarJanela(w);
                          }});

    // Assignments: a schedule of a kind ("tipo" 0 main, 1 to 7 a weekday) from a date, a rotation
    // for a period, the history of one employee's assignments of a kind.
    lancadores.Registrar({QStringLiteral("AbrirNovoHorarioPeriodo"),
                          {Direito::AtribuirHorariosAosFuncionarios},
                          {},
                          {},
                          [](TWSessao& s, const TWArgumentos& a, const TWLancador&) {
                              const TFuncionariosArgs f = funcionarios(s, a);
                              const int tipo = a.Inteiro(QStringLiteral("tipo"), 0);
                              auto* w = new TfrmNovoHorarioPeriodo(s, s.JanelaPrincipal());
                              w->setAttribute(Qt::WA_DeleteOnClose);
                              w->SetFuncionarios(f.Ids, f.Legenda, tipo);
                              return MostrarJanela(w);
                          }});
    lancadores.Registrar({QStringLiteral("AbrirNovoHorarioPeriodoEscala"),
                          {Direito::AtribuirHorariosAosFuncionarios},
                          {},
                          {},
                          [](TWSessao& s, const TWArgumentos& a, const TWLancador&) {
                              const TFuncionariosArgs f = funcionarios(s, a);
                              auto* w = new TfrmNovoHorarioPeriodoEscala(s, s.JanelaPrincipal());
                              w->setAttribute(Qt::WA_DeleteOnClose);
                              w->SetFuncionarios(f.Ids, f.Legenda);
                              return MostrarJanela(w);
                          }});
    lancadores.Registrar({QStringLiteral("AbrirHorariosPeriodos"),
                          {Direito::AtribuirHorariosAosFuncionarios},
                          Direito::AtribuirHorariosAosFuncionarios,
                          Direito::AtribuirHorariosAosFuncionarios,
                          [](TWSessao& s, const TWArgumentos& a, const TWLancador& l) {
                              const int f = a.Inteiro(QStringLiteral("funcionario"), 0);
                              const int tipo = a.Inteiro(QStringLiteral("tipo"), 0);
                              const QString nome = NomeFuncionarioArgumento(a, ConexaoLancador(s), f);
                              return lista(s, DescritorHorariosPeriodos(s, f, nome, tipo), l);
                          }});

    // Per-day schedules: one definition for employees on days (rebuilt at once); the calendar.
    lancadores.Registrar({QStringLiteral("AbrirExpedienteDefinir"),
                          {Direito::AtribuirHorariosAosFuncionarios},
                          {},
                          {},
                          [](TWSessao& s, const TWArgumentos& a, const TWLancador&) {
                              const TFuncionariosArgs f = funcionarios(s, a);
                              const QList<QDate> dias = a.Datas(QStringLiteral("dias"), {});
                              auto* w = new TfrmExpedienteDefinir(s, s.JanelaPrincipal());
                              w->setAttribute(Qt::WA_DeleteOnClose);
                              w->SetDias(f.Ids, f.Legenda, dias);
                              return MostrarJanela(w);
                          }});
    lancadores.Registrar({QStringLiteral("AbrirCalendarioHorarios"),
                          {Direito::AtribuirHorariosAosFuncionarios},
                          {},
                          {},
                          [](TWSessao& s, const TWArgumentos& a, const TWLancador&) {
                              const TFuncionariosArgs f = funcionarios(s, a);
                              auto* w = new TfrmHMovel(s, s.JanelaPrincipal());
                              w->setAttribute(Qt::WA_DeleteOnClose);
                              w->SetFuncionarios(f.Ids, f.Legenda);
                              return MostrarJanela(w);
                          }});

    // the parameter tables, bands, schedules and rotations are the group's registers
    for (const char* n : {"AbrirParametroEdicao", "AbrirFaixaEdicao", "AbrirExpediente", "AbrirHorarioFixo",
                          "AbrirHorarioVariavel", "AbrirEscala"})
        lancadores.DeclararChave(QString::fromLatin1(n), TWChaveLancador::Grupo());
}
