#pragma once
// The period ("apontamento") of the active group: computing its dates from a base day, starting or
// re-opening it, and building every day row of it for a set of employees.
// The routines take what they need from the caller (connection, group, open period, login) so
// that the main window, the tests and the benchmark all drive the same code.

#include "PgConnection.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TWLogin;
class TWSessao;

struct TApontamentoContexto {
    PgConnection* Conn = nullptr;
    int GrupoAtivo = 0;
    QDate DataAp1;  // the open period; invalid = none
    QDate DataAp2;
    // Rights, user key and the user's department; none = no rights check, user 0, every department.
    const TWLogin* Login = nullptr;
    // Shows the closing summary box of ProcessarApontamento.
    bool MostrarResumo = true;
    // Called by IniciarApontamento before the period changes (the main window re-selects its
    // department, which clears the current employee) and after it changed (reloads DataAp1/DataAp2
    // and the period label); the new dates are already in DataAp1/DataAp2 then.
    std::function<void()> AntesIniciar;
    std::function<void()> PeriodoCarregado;
};

// The connection, group, open period and login of the session, as the period routines take them.
TApontamentoContexto ContextoApontamento(const TWSessao& sessao);

struct TResultadoProcessamento {
    int Total = 0;        // employees in the list
    int Processados = 0;  // employees whose days were built
    int Erros = 0;        // employees whose build failed (each shown in a box)
    bool Cancelado = false;
};

// From the base day, month and year: the start (the day lowered up to three times until the date
// exists) and the day before the same day one month later. Both invalid when no date results.
void CalcularPeriodoApontamento(int dia, int mes, int ano, QDate& inicio, QDate& fim);

// One employee of the lists handed to ProcessarApontamento and between windows. The keys travel
// apart from the texts shown, so whatever a name or a job title holds never changes whom a
// command acts on.
struct TItemFuncionario {
    QString Nome;
    QString Cargo;
    QString DepartamentoCodigo;
    int Id = 0;
    int DepartamentoId = 0;
    QString DepartamentoNome;
    bool operator==(const TItemFuncionario&) const = default;
};
using TListaFuncionarios = QList<TItemFuncionario>;

TItemFuncionario ItemFuncionario(const QString& nome, const QString& cargo, const QString& codigoDepto, int funcionario,
                                 int departamento, const QString& nomeDepto);

// The employees processed when no list is given: of the active group, not marked for deletion,
// employed on some day of the period (dismissals inside it included), within the login's
// department and within the given one (0 = any), ordered by name.
TListaFuncionarios ListaFuncionariosApontamento(const TApontamentoContexto& ctx, int departamento);

// Builds every day row of the open period for the employees (list absent = ListaFuncionariosApontamento),
// inside one weekly-rest bracket, with the progress dialog. A long list is shared among
// connections of their own (each with its bracket) when this run owns the bracket and no
// transaction is open; results are the same. Cancel stops between employees: an employee
// interrupted by it keeps the days it had, the ones done stay done.
TResultadoProcessamento ProcessarApontamento(const TApontamentoContexto& ctx, int departamento = 0,
                                             const TListaFuncionarios* lista = nullptr);

// Starts (or re-opens, when the start month already has a period) the period of the base day,
// month and year and makes it current; with processar, then processes every employee.
TResultadoProcessamento IniciarApontamento(TApontamentoContexto& ctx, int dia, int mes, int ano, bool processar);

// Builds one day of one employee; the caller owns the weekly-rest bracket.
void CriarApontamentoDia(PgConnection& conn, int funcionario, const QDate& data);

// Runs an edit of the employees' days in one transaction: it first takes the employees' locks in
// key order (the order of every writer of day rows) and waits for locks other sessions hold at
// most a few seconds; the weekly rests it touched are settled in the same transaction. On expiry
// nothing of the edit stays and one message names who is busy.
void EditarDiasFuncionarios(PgConnection& conn, QList<int> funcionarios, const std::function<void()>& edicao);

// The summary shown at the end of processing.
QString TextoResultadoProcessamento(const TResultadoProcessamento& r);
