#include "TfrmVariaveis.h"

#include "PgConnection.h"
#include "TQRStringgridReport.h"
#include "TWStringGrid.h"
#include "WGridSql.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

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

TfrmVariaveis::TfrmVariaveis(const TVariaveisContexto& ctx, QWidget* parent) : TfrmTemplateJanelas(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmVariaveis"));
    setWindowTitle(QStringLiteral("Variáveis"));

    acDigitacao = new QAction(QStringLiteral("Digitação de Variáveis Avulsas"), this);
    acDigitacao->setObjectName(QStringLiteral("acDigitacao"));
    acExcluir = new QAction(QStringLiteral("Excluir"), this);
    acExcluir->setObjectName(QStringLiteral("acExcluir"));
    acExcluir->setShortcut(QKeySequence::Delete);
    acExcluir->setShortcutContext(Qt::WindowShortcut);
    acImprimir = new QAction(QStringLiteral("Imprimir"), this);
    acImprimir->setObjectName(QStringLiteral("acImprimir"));
    addAction(acExcluir);
    for (QAction* a : {acDigitacao, acExcluir, acImprimir})
        toolBar()->addAction(a);
    connect(acDigitacao, &QAction::triggered, this, [this] { acDigitacaoExecute(); });
    connect(acExcluir, &QAction::triggered, this, [this] { acExcluirExecute(); });
    connect(acImprimir, &QAction::triggered, this, [this] { acImprimirExecute(); });

    auto* lay = new QVBoxLayout(clientArea());
    lay->setContentsMargins(0, 0, 0, 0);
    sgVariaveis = new TWStringGrid(clientArea());
    sgVariaveis->setObjectName(QStringLiteral("sgVariaveis"));
    sgVariaveis->ColGroup = colFuncionario;
    sgVariaveis->ColIndice = colInd;
    lay->addWidget(sgVariaveis);

    pmVariaveis = new QMenu(this);
    pmVariaveis->setObjectName(QStringLiteral("pmVariaveis"));
    pmVariaveis->addAction(acDigitacao);
    pmVariaveis->addSeparator();
    pmVariaveis->addAction(acExcluir);
    pmVariaveis->addAction(acImprimir);
    sgVariaveis->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(sgVariaveis, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmVariaveis->popup(sgVariaveis->viewport()->mapToGlobal(p)); });
    atualizarAcoes();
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

void TfrmVariaveis::atualizarAcoes()
{
    // Typing goes to one employee: a department list has nobody to type for.
    acDigitacao->setEnabled(m_funcionario > 0 && bool(m_ctx.DigitarVariaveis));
}

void TfrmVariaveis::CarregarLista()
{
    titleLabel()->setText(m_nome);
    atualizarAcoes();
    if (!m_ctx.Conn)
        return;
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
    FillGridFromSql(*m_ctx.Conn, sql, sgVariaveis, QStringLiteral("L,C,C,C,R,C,L,R"),
                    QStringLiteral("100%,60,120,70,90,70,0,0"), true, true, true, params);
    sgVariaveis->setCells(colDigitado, 0, QString());  // the column has no title
}

void TfrmVariaveis::acDigitacaoExecute()
{
    if (m_funcionario > 0 && m_ctx.DigitarVariaveis)
        m_ctx.DigitarVariaveis(m_funcionario);
}

void TfrmVariaveis::acExcluirExecute()
{
    if (!m_ctx.Conn)
        return;
    if (!DeleteSelectedGridRows(*m_ctx.Conn, sgVariaveis, QStringLiteral("dbo.variaveis"), QString(),
                                QStringLiteral("registros"), QStringLiteral("registro"), colInd,
                                QStringLiteral("var_ind")))
        return;
    CarregarLista();
    if (m_ctx.VariaveisAlteradas)
        m_ctx.VariaveisAlteradas();
}

void TfrmVariaveis::acImprimirExecute()
{
    ImprimirGrade(sgVariaveis, QStringLiteral("Variáveis"), m_nome, this);
}
