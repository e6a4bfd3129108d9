#include "TfrmPis.h"

#include "Apontamento.h"
#include "Funcionarios.h"
#include "TWSessao.h"

TWListDescriptor DescritorPis(TWSessao& sessao)
{
    TWListDescriptor d;
    d.Name = QStringLiteral("frmPis");
    d.Caption = QStringLiteral("Tabelas");
    d.Title = QStringLiteral("Relação de Pis");
    d.GridName = QStringLiteral("sgPis");
    d.Conn = sessao.Conexao();
    d.Login = sessao.Login();
    // The search text is bound and looked for as a plain substring (no pattern characters).
    d.Sql = QStringLiteral(
        "SELECT rtrim(func_nome) || CASE WHEN func_marcado_exclusao = 1 THEN ' [Excluído]' ELSE '' END, "
        "rtrim(func_pis), func_ind FROM dbo.funcionarios INNER JOIN dbo.empresas ON emp_ind = func_empresa "
        "WHERE emp_grupo = $1 AND ($2 = '' OR strpos(upper(func_nome), upper($2)) > 0 OR strpos(coalesce(func_pis, "
        "''), $2) > 0) "
        "ORDER BY func_nome");
    d.LiveParams = [&sessao] { return QVariantList{sessao.GrupoAtivo()}; };
    d.SearchLabel = QStringLiteral("Texto de Pesquisa (pis ou parte do nome do funcionário)");
    d.Columns = {{QStringLiteral("Funcionário"), QStringLiteral("100%"), QStringLiteral("L")},
                 {QStringLiteral("Pis"), QStringLiteral("130"), QStringLiteral("L")},
                 {QString(), QStringLiteral("0"), QStringLiteral("R")}};
    d.KeyColumn = 2;
    d.Notifier = &sessao.Notificador();
    d.RefreshTables = {QStringLiteral("dbo.funcionarios")};
    d.Edit = [&sessao](int funcionario) {
        if (!sessao.Conexao())
            return;
        TListaFuncionarios lista;
        DadosFuncionario(*sessao.Conexao(), lista, funcionario);
        if (!lista.isEmpty())
            sessao.Abrir(QStringLiteral("AbrirPropFuncionario"),
                         {{QStringLiteral("funcionarios"), QVariant::fromValue(lista)}});
    };
    return d;
}
