#pragma once
// One employee of the lists handed between windows (and to ProcessarApontamento). The keys travel
// apart from the texts shown, so whatever a name or a job title holds never changes whom a command
// acts on. A launcher takes a list as QVariant::fromValue(TListaFuncionarios).

#include <QList>
#include <QString>
#include <QVariant>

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

// The name of the only item, else "n funcionários selecionados" (also for 0).
QString LegendaFuncionariosSelecionados(const TListaFuncionarios& list);
QList<int> IdsFuncionarios(const TListaFuncionarios& list);
class PgConnection;
// The employees by key with their names, job titles and departments; keys not found are left out.
// One outside the department the session is bound to (dbo.fn_departamento_permitido) is refused
// with "Departamento não permitido" (WAbort).
TListaFuncionarios ListaFuncionariosPorChave(PgConnection& conn, const QList<int>& funcionarios);
class TWArgumentos;
// A launcher's employees: the items of "funcionarios" (required). In the second form the list may be
// missing: then the one employee of "funcionario" by key (his item read on the connection), or none.
TListaFuncionarios FuncionariosArgumento(const TWArgumentos& args);
TListaFuncionarios FuncionariosArgumento(const TWArgumentos& args, PgConnection* conn);
// The "nome" handed to a launcher with its employee, else the stored one (trimmed); "" for no employee.
QString NomeFuncionarioArgumento(const TWArgumentos& args, PgConnection& conn, int funcionario);
