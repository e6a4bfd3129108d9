#pragma once
// The period ("apontamento") of the active group: computing its dates from a base day, starting or
// re-opening it, and building every day row of it for a set of employees.
// The routines take the session (connection, group, open period, login) so that the main window,
// the tests and the benchmark all drive the same code.

#include "ItemFuncionario.h"
#include "PgConnection.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TWLogin;
class TWSessao;

// What the period routines take beside the session.
struct TApontamentoOpcoes {
    // Shows the closing summary box of ProcessarApontamento, with what the payroll of the period
    // will lack (AvisosApontamento).
    bool MostrarResumo = true;
    // The most connections ProcessarApontamento shares a long list among; 0 = one per core, up to 8.
    int Conexoes = 0;
    // Called by IniciarApontamento before the period changes (the main window re-selects its
    // department, which clears the current employee) and after the session was told of the new
    // period (TWSessao::PeriodoIniciado).
    std::function<void()> AntesIniciar;
    std::function<void()> PeriodoCarregado;
};

struct TResultadoProcessamento {
    int Total = 0;        // employees in the list
    int Processados = 0;  // employees whose days were built
    int Erros = 0;        // employees whose build failed (each shown in a box)
    // employees left as they were because another session held their days past the lock's
    // time-out (an import, an edit of days): named once, in the summary
    QStringList Ocupados;
    bool Cancelado = false;
    QStringList Avisos;  // AvisosApontamento of the employees built, when the summary is shown
};

// From the base day, month and year: the start (the day lowered up to three times until the date
// exists) and the day before the same day one month later. Both invalid when no date results.
void CalcularPeriodoApontamento(int dia, int mes, int ano, QDate& inicio, QDate& fim);

// "" for none, the day for one, "n Dias Selecionados" for more.
QString SelectedDaysCaption(const QList<QDate>& days);

TItemFuncionario ItemFuncionario(const QString& nome, const QString& cargo, const QString& codigoDepto, int funcionario,
                                 int departamento, const QString& nomeDepto);

// The employees processed when no list is given: of the active group, not marked for deletion,
// employed on some day of the period (dismissals inside it included), within the login's
// department and within the given one (0 = any), ordered by name.
TListaFuncionarios ListaFuncionariosApontamento(const TWSessao& sessao, int departamento);

// Builds every day row of the open period for the employees (list absent = ListaFuncionariosApontamento),
// inside one weekly-rest bracket, with the progress dialog. A long list is shared among
// connections of their own (each with its bracket) when this run owns the bracket and no
// transaction is open; results are the same. Cancel stops between employees: an employee
// interrupted by it keeps the days it had, the ones done stay done. The connection, group, period
// and login are read from the session once, at the start: the whole run builds that period.
TResultadoProcessamento ProcessarApontamento(const TWSessao& sessao, const TApontamentoOpcoes& opcoes = {},
                                             int departamento = 0, const TListaFuncionarios* lista = nullptr);

// Starts (or re-opens, when the start month already has a period) the period of the base day,
// month and year, makes it current and tells the session (PeriodoIniciado); with processar, then
// processes every employee over the new period.
TResultadoProcessamento IniciarApontamento(TWSessao& sessao, const TApontamentoOpcoes& opcoes, int dia, int mes,
                                           int ano, bool processar);

// Builds one day of one employee; the caller owns the weekly-rest bracket.
void CriarApontamentoDia(PgConnection& conn, int funcionario, const QDate& data);

// Builds the employees' days of the open period again from the day on (the period's start when
// earlier), inside a weekly-rest bracket, through EditarDiasFuncionarios: what a changed dismissal
// date asks for, as the build keeps no day after a dismissal and makes again those a dismissal
// undone gives back. Inside the caller's transaction that transaction decides.
void ReconstruirDiasFuncionarios(const TWSessao& sessao, const QList<int>& funcionarios, const QDate& desde);

// Runs an edit of the employees' days in one transaction: it first takes the employees' locks in
// key order (the order of every writer of day rows) and waits for locks other sessions hold at
// most a few seconds; the weekly rests it touched are settled in the same transaction. On expiry
// nothing of the edit stays and one message names who is busy.
void EditarDiasFuncionarios(PgConnection& conn, QList<int> funcionarios, const std::function<void()>& edicao);

// The employees of rows of a table of employees' rows, found by the rows' keys (table, key column
// and employee column are the program's own names): what an edit by row keys locks, each once.
QList<int> FuncionariosDasLinhas(PgConnection& conn, const QString& tabela, const QString& chave,
                                 const QString& colunaFuncionario, const QList<int>& chaves);

// What the payroll of the period will lack for these employees (of one group), one text each: their
// hours that reach no payroll event, the punches of the period filed into no day (outside every
// band of their days) and the variables the group's payroll layout writes without their number.
QStringList AvisosApontamento(PgConnection& conn, const QList<int>& funcionarios, const QDate& inicio,
                              const QDate& fim);

// The summary shown at the end of processing: the counts, then the first notices.
QString TextoResultadoProcessamento(const TResultadoProcessamento& r);
