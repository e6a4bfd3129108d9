/*
 * Describes the list of stored payroll variables for the list window: one joined query, its
 * columns, the grouping by employee and a command that opens the typing dialog. The query text,
 * the column list and ColunasVariaveis share one order, so a column added or moved in one has to
 * change in all three. The session is captured by reference and must outlive the descriptor.
 */
#include "TfrmVariaveis.h"

#include "Direitos.h"
#include "TWSessao.h"

namespace {

// Stored variables with their event and employee, of the list's employee or department.
const char* const ListaSql =
    "SELECT btrim(e.eve_descricao) AS \"Evento\", dbo.fn_zerodigit(e.eve_cod, 3) AS \"Código\", "
    "CASE WHEN v.var_mes IS NULL THEN ##Indeterminado## "
    "ELSE dbo.fn_monthname(v.var_mes) || ##/## || v.var_ano::text END AS \"Período\", "
    "btrim(v.var_hora) AS \"Horas\", replace(round(v.var_valor, 2)::text, ##.##, ##,##) AS \"Valor\", "
    "##Digitado## AS \" \", btrim(f.func_nome) AS \"Funcionário\", v.var_ind AS \"Ind*\" "
    "FROM dbo.variaveis v "
    "INNER JOIN dbo.funcionarios f ON f.func_ind = v.var_func "
    "INNER JOIN dbo.eventos e ON e.eve_ind = v.var_evento "
    "WHERE {escopo} "
    "ORDER BY f.func_nome, e.eve_cod, v.var_ano NULLS FIRST, v.var_mes NULLS FIRST";

}  // namespace

TWListDescriptor DescritorVariaveis(TWSessao& sessao)
{
    TWListDescriptor d;
    d.Name = QStringLiteral("frmVariaveis");
    d.Caption = QStringLiteral("Variáveis");
    d.GridName = QStringLiteral("sgVariaveis");
    d.Conn = sessao.Conexao();
    // Within one employee and event, rows without a year or month come ahead of the dated ones
    // (NULLS FIRST); a null month is the "Indeterminado" period.
    d.Sql = QString::fromUtf8(ListaSql);
    // Both columns belong to alias f in ListaSql, the joined employee table, so renaming that
    // alias means changing them too.
    d.ScopeEmployeeColumn = QStringLiteral("f.func_ind");
    d.ScopeDepartmentColumn = QStringLiteral("f.func_empresa");
    d.Columns = {{QStringLiteral("Evento"), QStringLiteral("100%"), QStringLiteral("L")},
                 {QStringLiteral("Código"), QStringLiteral("60"), QStringLiteral("C")},
                 {QStringLiteral("Período"), QStringLiteral("120"), QStringLiteral("C")},
                 {QStringLiteral("Horas"), QStringLiteral("70"), QStringLiteral("C")},
                 {QStringLiteral("Valor"), QStringLiteral("90"), QStringLiteral("R")},
                 {QString(), QStringLiteral("70"), QStringLiteral("C")},
                 {QStringLiteral("Funcionário"), QStringLiteral("0"), QStringLiteral("L")},
                 {QStringLiteral("Ind*"), QStringLiteral("0"), QStringLiteral("R")}};
    d.KeyColumn = ColunasVariaveis::colInd;
    // Grouping relies on the query sorting by employee name first, which brings equal names
    // together.
    d.GroupColumn = ColunasVariaveis::colFuncionario;
    d.Table = QStringLiteral("dbo.variaveis");
    d.KeyField = QStringLiteral("var_ind");
    d.Login = sessao.Login();
    d.Notifier = &sessao.Notificador();
    d.PrintTitle = QStringLiteral("Variáveis");

    // Typing goes to one employee: a department list has nobody to type for.
    TWListCommand digitar;
    digitar.Name = QStringLiteral("acDigitacao");
    digitar.Caption = QStringLiteral("Digitação de Variáveis Avulsas");
    digitar.Right = Direito::LancarVariaveisAvulsas;
    digitar.Enabled = [](const TWListWindow& w) { return w.EscopoFuncionario() > 0; };
    // The scope is read when the command runs, so the dialog gets the employee the window has at
    // that moment.
    digitar.Run = [&sessao](TWListWindow& w) {
        sessao.Abrir(QStringLiteral("AbrirVariaveisDigitacao"),
                     {{QStringLiteral("funcionario"), w.EscopoFuncionario()}});
    };
    d.Commands << digitar;
    return d;
}
