#include "TfrmJustificativas.h"

#include "Justificativas.h"
#include "WGridSql.h"
#include "TWSessao.h"
#include "TWStringGrid.h"
#include "WDialogs.h"
#include "WErrors.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QToolBar>

namespace {

// The justifications with their employee and who justified; the caller adds the scope. The value
// of a whole-discount justification is the day's calculated justified time.
const char* const ListaSql =
    "SELECT btrim(f.func_nome) AS \"Funcionário*\", left(btrim(j.jus_descricao), 100) AS \"Descrição\", "
    "to_char(j.jus_data, ##DD/MM/YYYY##) AS \"Data\", "
    "CASE WHEN j.jus_tudo = 1 THEN (SELECT dbo.fn_gettimefull(c.cal_abono) FROM dbo.calculo c "
    "WHERE c.cal_func = f.func_ind AND c.cal_data = j.jus_data::date) ELSE dbo.fn_gettimefull(j.jus_valor) END AS \"Valor\", "
    "dbo.fn_gettimefull(j.jus_valornoturno) AS \"Noturno\", btrim(u.usu_nome) AS \"Responsável\", j.jus_ind AS \"Ind*\", "
    "btrim(j.jus_arquivo_nome) AS \"TemArquivo*\" "
    "FROM dbo.justificativas j INNER JOIN dbo.funcionarios f ON f.func_ind = j.jus_func "
    "LEFT JOIN dbo.usuarios u ON u.usu_ind = j.jus_abonadopor ";

constexpr int AlturaComArquivo = 47;

}  // namespace

TfrmJustificativas::TfrmJustificativas(TWSessao& sessao, QWidget* parent)
    : TWListWindow(parent), m_sessao(sessao)
{
    TWListDescriptor d;
    d.Name = QStringLiteral("frmJustificativas");
    d.Caption = QStringLiteral("Justificativas");
    d.GridName = QStringLiteral("sgJustificativas");
    d.Conn = m_sessao.Conexao();
    d.Columns = {{QStringLiteral("Funcionário*"), QStringLiteral("0"), QStringLiteral("L")},
                 {QStringLiteral("Descrição"), QStringLiteral("100%"), QStringLiteral("L")},
                 {QStringLiteral("Data"), QStringLiteral("90"), QStringLiteral("C")},
                 {QStringLiteral("Valor"), QStringLiteral("70"), QStringLiteral("C")},
                 {QStringLiteral("Noturno"), QStringLiteral("70"), QStringLiteral("C")},
                 {QStringLiteral("Responsável"), QStringLiteral("140"), QStringLiteral("L")},
                 {QStringLiteral("Ind*"), QStringLiteral("0"), QStringLiteral("R")},
                 {QStringLiteral("TemArquivo*"), QStringLiteral("0"), QStringLiteral("L")}};
    d.KeyColumn = colInd;
    d.GroupColumn = colFuncionario;
    d.PrintTitle = QStringLiteral("Justificativas");
    d.PrintSubtitle = [this] { return m_nome; };
    d.Notifier = &m_sessao.Notificador();
    d.RefreshTables = {QStringLiteral("dbo.justificativas")};
    Configure(d);
    sgJustificativas = sgLista;
    pmJustificativas = pmLista;

    acAbrirArquivo = new QAction(QStringLiteral("Abrir Arquivo..."), this);
    acAbrirArquivo->setObjectName(QStringLiteral("acAbrirArquivo"));
    connect(acAbrirArquivo, &QAction::triggered, this, [this] { acAbrirArquivoExecute(); });
    acExcluirJustificativas = new QAction(QStringLiteral("Excluir"), this);
    acExcluirJustificativas->setObjectName(QStringLiteral("acExcluir"));
    acExcluirJustificativas->setShortcut(QKeySequence::Delete);
    acExcluirJustificativas->setShortcutContext(Qt::WindowShortcut);
    addAction(acExcluirJustificativas);
    connect(acExcluirJustificativas, &QAction::triggered, this, [this] { acExcluirJustificativasExecute(); });
    QAction* first = pmLista->actions().value(0);
    pmLista->insertAction(first, acAbrirArquivo);
    pmLista->insertAction(first, acExcluirJustificativas);
    pmLista->insertSeparator(first);
    toolBar()->insertAction(toolBar()->actions().value(0), acExcluirJustificativas);
    connect(pmLista, &QMenu::aboutToShow, this, [this] { AtualizarComandos(); });
    connect(sgLista, &TWStringGrid::OnAfterSelectRow, this, [this](int) { AtualizarComandos(); });

    // the attached file's picture and name under the description
    sgLista->OnDrawCellFinalize = [this](QPainter* p, int col, int row, QRect& rect) {
        if (col != colDescricao || row < sgLista->FixedRows() || sgLista->RowKind(row) != TWRowKind::Data)
            return;
        const QString arquivo = sgLista->Cells(colArquivo, row).trimmed();
        if (arquivo.isEmpty())
            return;
        const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
        icon.paint(p, QRect(rect.left() + 4, rect.top() + 23, 16, 16));
        p->drawText(QRect(rect.left() + 23, rect.top() + 24, rect.width() - 24, 18), Qt::AlignLeft | Qt::AlignVCenter, arquivo);
    };
}

void TfrmJustificativas::SetFuncionario(int funcionario, const QString& nome)
{
    m_funcionario = funcionario;
    m_departamento = 0;
    m_nome = nome;
    CarregarLista();
}

void TfrmJustificativas::SetDepartamento(int departamento, const QString& nome)
{
    m_funcionario = 0;
    m_departamento = departamento;
    m_nome = nome;
    CarregarLista();
}

void TfrmJustificativas::CarregarLista()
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
    const QDate d1 = m_sessao.DataAp1(), d2 = m_sessao.DataAp2();
    sql += QStringLiteral("AND j.jus_data::date BETWEEN $2 AND $3 ORDER BY f.func_nome, f.func_ind, j.jus_data");
    params << (d1.isValid() ? d1 : QDate(1900, 1, 1)) << (d2.isValid() ? d2 : QDate(2100, 12, 31));
    SetQuery(sql, params);
    TWListWindow::CarregarLista();
    for (int r = sgLista->FixedRows(); r < sgLista->RowCount(); ++r)
        if (sgLista->RowKind(r) == TWRowKind::Data && !sgLista->Cells(colArquivo, r).trimmed().isEmpty())
            sgLista->setRowHeights(r, AlturaComArquivo);
    AtualizarComandos();
}

void TfrmJustificativas::AtualizarComandos()
{
    const QList<int> keys = SelectedKeys();
    bool arquivo = false;
    if (!keys.isEmpty()) {
        const QVector<int>& sel = sgLista->Selection();
        for (int r : sel)
            if (sgLista->Cells(colInd, r).trimmed().toInt() == keys.first())
                arquivo = !sgLista->Cells(colArquivo, r).trimmed().isEmpty();
    }
    acAbrirArquivo->setVisible(arquivo);
    acExcluirJustificativas->setEnabled(!keys.isEmpty());
}

void TfrmJustificativas::acAbrirArquivoExecute()
{
    const QList<int> keys = SelectedKeys();
    if (keys.isEmpty() || !m_sessao.Conexao())
        return;
    AbrirArquivoJustificativa(*m_sessao.Conexao(), keys.first());
}

void TfrmJustificativas::acExcluirJustificativasExecute()
{
    const QList<int> keys = SelectedKeys();
    if (keys.isEmpty())
        return;
    if (!ShowQuestion(SelectionQuestion(QStringLiteral("Excluir"), keys.size(), QStringLiteral("registros"), QStringLiteral("registro"))))
        return;
    ExcluirJustificativasDias(m_sessao, keys);
    m_sessao.Notificador().Alterado(QStringLiteral("dbo.justificativas"));
}
