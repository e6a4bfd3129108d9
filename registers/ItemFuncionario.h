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
TListaFuncionarios ListaFuncionariosPorChave(PgConnection& conn, const QList<int>& funcionarios);
// The launcher's "funcionarios" argument.
TListaFuncionarios ListaFuncionariosArgumento(const QVariant& valor);
