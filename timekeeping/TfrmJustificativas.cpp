#include "TfrmJustificativas.h"

#include "Justificativas.h"
#include "TWSessao.h"
#include "TWStringGrid.h"
#include "WDialogs.h"
#include "WGridSql.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QToolBar>

#include <memory>

namespace {

// The justifications with their employee and who justified, of the scope and period. The value of
// a whole-discount justification is the day's calculated justified time.
const char* const ListaSql =
    "SELECT btrim(f.func_nome) AS \"Funcionário*\", left(btrim(j.jus_descricao), 100) AS \"Descrição\", "
    "to_char(j.jus_data, ##DD/MM/YYYY##) AS \"Data\", "
    "CASE WHEN j.jus_tudo = 1 THEN (SELECT dbo.fn_gettimefull(c.cal_abono) FROM dbo.calculo c "
    "WHERE c.cal_func = f.func_ind AND c.cal_data = j.jus_data::date) ELSE dbo.fn_gettimefull(j.jus_valor) END AS "
    "\"Valor\", "
    "dbo.fn_gettimefull(j.jus_valornoturno) AS \"Noturno\", btrim(u.usu_nome) AS \"Responsável\", j.jus_ind AS "
    "\"Ind*\", "
    "btrim(j.jus_arquivo_nome) AS \"TemArquivo*\" "
    "FROM dbo.justificativas j INNER JOIN dbo.funcionarios f ON f.func_ind = j.jus_func "
    "LEFT JOIN dbo.usuarios u ON u.usu_ind = j.jus_abonadopor "
    "WHERE {escopo} AND j.jus_data::date BETWEEN $2 AND $3 ORDER BY f.func_nome, f.func_ind, j.jus_data";

constexpr int AlturaComArquivo = 47;

bool temArquivo(const TWStringGrid* g, int row)
{
    return row >= g->FixedRows() && g->RowKind(row) == TWRowKind::Data &&
           !g->Cells(jusArquivo, row).trimmed().isEmpty();
}

// The row of the first selected key.
int linhaPrimeira(const TWListWindow& w)
{
    const QList<int> keys = w.SelectedKeys();
    if (keys.isEmpty())
        return -1;
    for (int r : w.Grid()->Selection())
        if (w.Grid()->RowKey(r, jusInd) == keys.first())
            return r;
    return -1;
}

}  // namespace

TWListDescriptor DescritorJustificativas(TWSessao& sessao)
{
    TWListDescriptor d;
    d.Name = QStringLiteral("frmJustificativas");
    d.Caption = QStringLiteral("Justificativas");
    d.GridName = QStringLiteral("sgJustificativas");
    d.Conn = sessao.Conexao();
    d.Login = sessao.Login();
    d.Sql = QString::fromUtf8(ListaSql);
    d.ScopeEmployeeColumn = QStringLiteral("f.func_ind");
    d.ScopeDepartmentColumn = QStringLiteral("f.func_empresa");
    d.LiveParams = [&sessao] {
        const QDate d1 = sessao.DataAp1(), d2 = sessao.DataAp2();
        return QVariantList{d1.isValid() ? d1 : QDate(1900, 1, 1), d2.isValid() ? d2 : QDate(2100, 12, 31)};
    };
    d.Columns = {{QStringLiteral("Funcionário*"), QStringLiteral("0"), QStringLiteral("L")},
                 {QStringLiteral("Descrição"), QStringLiteral("100%"), QStringLiteral("L")},
                 {QStringLiteral("Data"), QStringLiteral("90"), QStringLiteral("C")},
                 {QStringLiteral("Valor"), QStringLiteral("70"), QStringLiteral("C")},
                 {QStringLiteral("Noturno"), QStringLiteral("70"), QStringLiteral("C")},
                 {QStringLiteral("Responsável"), QStringLiteral("140"), QStringLiteral("L")},
                 {QStringLiteral("Ind*"), QStringLiteral("0"), QStringLiteral("R")},
                 {QStringLiteral("TemArquivo*"), QStringLiteral("0"), QStringLiteral("L")}};
    d.KeyColumn = jusInd;
    d.GroupColumn = jusFuncionario;
    d.RowHeight = [](const TWListWindow& w, int row) { return temArquivo(w.Grid(), row) ? AlturaComArquivo : 0; };
    d.Notifier = &sessao.Notificador();
    d.RefreshTables = {QStringLiteral("dbo.justificativas")};
    d.PrintTitle = QStringLiteral("Justificativas");

    TWListCommand abrir;
    abrir.Name = QStringLiteral("acAbrirArquivo");
    abrir.Caption = QStringLiteral("Abrir Arquivo...");
    abrir.Selection = TWListCommand::Rows::Some;
    abrir.Toolbar = false;
    // shown only for a row with a file
    abrir.Enabled = [](const TWListWindow& w) {
        const bool arquivo = temArquivo(w.Grid(), linhaPrimeira(w));
        if (QAction* a = w.Command(QStringLiteral("acAbrirArquivo")))
            a->setVisible(arquivo);
        return arquivo;
    };
    abrir.Run = [&sessao](TWListWindow& w) {
        const QList<int> keys = w.SelectedKeys();
        if (!keys.isEmpty() && sessao.Conexao())
            AbrirArquivoJustificativa(*sessao.Conexao(), keys.first());
    };
    TWListCommand excluir;
    excluir.Name = QStringLiteral("acExcluir");
    excluir.Caption = QStringLiteral("Excluir");
    excluir.Selection = TWListCommand::Rows::Some;
    // each day recalculated; the lists reload when they hear of it
    excluir.Run = [&sessao](TWListWindow& w) {
        const QList<int> keys = w.SelectedKeys();
        if (!ShowQuestion(SelectionQuestion(QStringLiteral("Excluir"), keys.size(), QStringLiteral("registros"),
                                            QStringLiteral("registro"))))
            return;
        ExcluirJustificativasDias(sessao, keys);
        sessao.Notificador().Alterado(QStringLiteral("dbo.justificativas"));
    };
    d.Commands = {abrir, excluir};
    return d;
}

TWListWindow* NovaListaJustificativas(TWSessao& sessao, QWidget* parent)
{
    TWListDescriptor d = DescritorJustificativas(sessao);
    auto janela = std::make_shared<QPointer<TWListWindow>>();
    d.PrintSubtitle = [janela] { return *janela ? (*janela)->titleLabel()->text() : QString(); };
    auto* w = new TWListWindow(d, parent);
    *janela = w;
    TWStringGrid* g = w->Grid();

    // Delete and Open File first, as the menu and tool bar always showed them
    QAction* abrir = w->Command(QStringLiteral("acAbrirArquivo"));
    QAction* excluir = w->Command(QStringLiteral("acExcluir"));
    excluir->setShortcut(QKeySequence::Delete);
    excluir->setShortcutContext(Qt::WindowShortcut);
    w->addAction(excluir);
    for (QAction* a : w->PopupMenu()->actions())
        if (a->isSeparator())
            w->PopupMenu()->removeAction(a);
    QAction* primeira = w->PopupMenu()->actions().value(0);
    w->PopupMenu()->insertAction(primeira, abrir);
    w->PopupMenu()->insertAction(primeira, excluir);
    w->PopupMenu()->insertSeparator(primeira);
    w->toolBar()->insertAction(w->toolBar()->actions().value(0), excluir);
    QObject::connect(w->PopupMenu(), &QMenu::aboutToShow, w, [w] { w->UpdateActions(); });

    // the attached file's picture and name under the description
    g->OnDrawCellFinalize = [g](QPainter* p, int col, int row, QRect& rect) {
        if (col != jusDescricao || !temArquivo(g, row))
            return;
        const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
        icon.paint(p, QRect(rect.left() + 4, rect.top() + 23, 16, 16));
        p->drawText(QRect(rect.left() + 23, rect.top() + 24, rect.width() - 24, 18), Qt::AlignLeft | Qt::AlignVCenter,
                    g->Cells(jusArquivo, row).trimmed());
    };
    return w;
}
