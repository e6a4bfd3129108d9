#include "ItemFuncionario.h"

#include "PgConnection.h"
#include "TWLancadores.h"
#include "WDialogs.h"
#include "WErrors.h"

QString LegendaFuncionariosSelecionados(const TListaFuncionarios& list)
{
    if (list.size() == 1)
        return list.first().Nome;
    return QString::number(list.size()) + QStringLiteral(" funcionários selecionados");
}

QList<int> IdsFuncionarios(const TListaFuncionarios& list)
{
    QList<int> ids;
    for (const TItemFuncionario& item : list)
        ids << item.Id;
    return ids;
}

namespace {
const char* const FormaFuncionarios = "uma lista de funcionários";
}

TListaFuncionarios FuncionariosArgumento(const TWArgumentos& args)
{
    return args.Valor<TListaFuncionarios>(QStringLiteral("funcionarios"), FormaFuncionarios);
}

TListaFuncionarios FuncionariosArgumento(const TWArgumentos& args, PgConnection* conn)
{
    if (args.Tem(QStringLiteral("funcionarios")) || !args.Tem(QStringLiteral("funcionario")))
        return args.Valor<TListaFuncionarios>(QStringLiteral("funcionarios"), FormaFuncionarios, {});
    const int funcionario = args.Inteiro(QStringLiteral("funcionario"));
    if (funcionario <= 0)
        return {};
    if (!conn)
        throw WError(QStringLiteral("Sem conexão com o banco de dados"));
    return ListaFuncionariosPorChave(*conn, {funcionario});
}

QString NomeFuncionarioArgumento(const TWArgumentos& args, PgConnection& conn, int funcionario)
{
    if (const QString nome = args.Texto(QStringLiteral("nome")); !nome.isEmpty() || funcionario <= 0)
        return nome;
    return conn
        .scalar(QStringLiteral("SELECT btrim(func_nome) FROM dbo.funcionarios WHERE func_ind = $1"), {funcionario})
        .toString();
}

TListaFuncionarios ListaFuncionariosPorChave(PgConnection& conn, const QList<int>& funcionarios)
{
    TListaFuncionarios list;
    for (int f : funcionarios) {
        PgResult r = conn.exec(
            QStringLiteral("SELECT rtrim(func_nome), coalesce(rtrim(car_descricao), ''), rtrim(emp_cod), func_ind, "
                           "func_empresa, rtrim(emp_nome), dbo.fn_departamento_permitido(func_empresa) "
                           "FROM dbo.funcionarios "
                           "INNER JOIN dbo.empresas ON emp_ind = func_empresa "
                           "LEFT JOIN dbo.cargos ON car_ind = func_cargo WHERE func_ind = $1"),
            {f});
        if (r.isEmpty())
            continue;
        // an employee outside the department the session is bound to is not looked up
        if (!r.value(0, 6).toBool())
            ShowError(QStringLiteral("Departamento não permitido"));
        list << TItemFuncionario{r.value(0, 0).toString().trimmed(),
                                 r.value(0, 1).toString().trimmed(),
                                 r.value(0, 2).toString().trimmed(),
                                 r.value(0, 3).toInt(),
                                 r.value(0, 4).toInt(),
                                 r.value(0, 5).toString().trimmed()};
    }
    return list;
}
