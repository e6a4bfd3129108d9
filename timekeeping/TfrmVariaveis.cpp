#include "TfrmVariaveis.h"

#include "TWSessao.h"
#include "TWStringGrid.h"

#include <QAction>

namespace {

// Stored variables with their event and employee; the caller adds the WHERE of the list's scope.
const char* const ListaSql =
    "SELECT btrim(e.eve_descricao) AS \"Evento\", dbo.fn_zerodigit(e.eve_cod, 3) AS \"Código\", "
    "CASE WHEN v.var_mes IS NULL THEN ##Indeterminado## "
    "ELSE dbo.fn_monthname(v.var_mes) || ##/## || v.var_ano::text END AS \"Período\", "
    "btrim(v.var_hora) AS \"Horas\", replace(round(v.var_valor, 2)::text, ##.##, ##,##) AS \"Valor\", "
    "##Digitado## AS \" \", btrim(f.func_nome) AS \"Funcionário\", v.var_ind AS \"Ind*\" "
    "FROM dbo.variaveis v "
    "INNER JOIN dbo.funcionarios f ON f.func_ind = v.var_func "
    "INNER JOIN dbo.eventos e ON e.eve_ind = v.var_evento ";

}  // namespace

TfrmVariaveis::TfrmVariaveis(TWSessao& sessao, TVariaveisAcoes acoes, QWidget* parent)
    : TWListWindow(parent), m_sessao(sessao), m_acoes(std::move(acoes))
{
    TWListDescriptor d;
    d.Name = QStringLiteral("frmVariaveis");
    d.Caption = QStringLiteral("Variáveis");
    d.GridName = QStringLiteral("sgVariaveis");
    d.Conn = m_sessao.Conexao();
    d.Columns = {{QStringLiteral("Evento"), QStringLiteral("100%"), QStringLiteral("L")},
                 {QStringLiteral("Código"), QStringLiteral("60"), QStringLiteral("C")},
                 {QStringLiteral("Período"), QStringLiteral("120"), QStringLiteral("C")},
                 {QStringLiteral("Horas"), QStringLiteral("70"), QStringLiteral("C")},
                 {QStringLiteral("Valor"), QStringLiteral("90"), QStringLiteral("R")},
                 {QString(), QStringLiteral("70"), QStringLiteral("C")},
                 {QStringLiteral("Funcionário"), QStringLiteral("0"), QStringLiteral("L")},
                 {QStringLiteral("Ind*"), QStringLiteral("0"), QStringLiteral("R")}};
    d.KeyColumn = colInd;
    d.GroupColumn = colFuncionario;
    d.Table = QStringLiteral("dbo.variaveis");
    d.KeyField = QStringLiteral("var_ind");
    d.AfterDelete = m_acoes.VariaveisAlteradas;
    // Typing goes to one employee: a department list has nobody to type for.
    d.NewCaption = QStringLiteral("Digitação de Variáveis Avulsas");
    d.NewEnabled = [this] { return m_funcionario > 0 && bool(m_acoes.DigitarVariaveis); };
    d.New = [this] { m_acoes.DigitarVariaveis(m_funcionario); };
    d.PrintTitle = QStringLiteral("Variáveis");
    d.PrintSubtitle = [this] { return m_nome; };
    Configure(d);
    sgVariaveis = sgLista;
    acDigitacao = acNovo;
    acDigitacao->setObjectName(QStringLiteral("acDigitacao"));
    pmVariaveis = pmLista;
}

void TfrmVariaveis::SetFuncionario(int funcionario, const QString& nome)
{
    m_funcionario = funcionario;
    m_departamento = 0;
    m_nome = nome;
    CarregarLista();
}

void TfrmVariaveis::SetDepartamento(int departamento, const QString& nome)
{
    m_funcionario = 0;
    m_departamento = departamento;
    m_nome = nome;
    CarregarLista();
}

void TfrmVariaveis::CarregarLista()
{
    titleLabel()->setText(m_nome);
    QString sql = QString::fromUtf8(ListaSql);
    QVariantList params;
    if (m_funcionario > 0) {
        sql += QStringLiteral("WHERE f.func_ind = $1 ");
        params << m_funcionario;
    } else {
        sql += QStringLiteral("WHERE dbo.fn_departamentopertencente(f.func_empresa, $1) = 1 ");
        params << m_departamento;
    }
    sql += QStringLiteral("ORDER BY f.func_nome, e.eve_cod, v.var_ano NULLS FIRST, v.var_mes NULLS FIRST");
    SetQuery(sql, params);
    TWListWindow::CarregarLista();
}
