#include "TWListWindow.h"

#include "PgConnection.h"
#include "TQRStringgridReport.h"
#include "TWLogin.h"
#include "TWStringGrid.h"
#include "SqlHelpers.h"
#include "WDialogs.h"
#include "WErrors.h"
#include "WGridSql.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

#include <optional>

TWListWindow::TWListWindow(const TWListDescriptor& descriptor, QWidget* parent) : TWListWindow(parent)
{
    Configure(descriptor);
}

TWListWindow::TWListWindow(QWidget* parent) : TfrmTemplateJanelas(parent)
{
    auto* lay = new QVBoxLayout(clientArea());
    lay->setContentsMargins(0, 0, 0, 0);
    sgLista = new TWStringGrid(clientArea());
    lay->addWidget(sgLista);
    pmLista = new QMenu(this);
    sgLista->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(sgLista, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmLista->popup(sgLista->viewport()->mapToGlobal(p)); });
    connect(sgLista, &TWStringGrid::OnAfterSelectRow, this, [this] { UpdateActions(); });
    connect(sgLista, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { rowDoubleClicked(sgLista->gridRow(index.row())); });
}

QAction* TWListWindow::command(const QString& name, const QString& caption, void (TWListWindow::*run)())
{
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    toolBar()->addAction(a);
    connect(a, &QAction::triggered, this, [this, run] { (this->*run)(); });
    return a;
}

void TWListWindow::Configure(const TWListDescriptor& descriptor)
{
    m_d = descriptor;
    setObjectName(m_d.Name);
    setWindowTitle(m_d.Caption);
    titleLabel()->setText(m_d.Title.isEmpty() ? m_d.Caption : m_d.Title);
    sgLista->setObjectName(m_d.GridName);
    sgLista->ColIndice = m_d.KeyColumn;
    sgLista->ColGroup = m_d.GroupColumn;
    pmLista->setObjectName(QStringLiteral("pm") + m_d.GridName.mid(2));

    if (!m_d.NewCaption.isEmpty())
        acNovo = command(QStringLiteral("acNovo"), m_d.NewCaption, &TWListWindow::acNovoExecute);
    if (m_d.Edit)
        acPropriedades = command(QStringLiteral("acPropriedades"), QStringLiteral("Propriedades"), &TWListWindow::acPropriedadesExecute);
    if (!m_d.Table.isEmpty()) {
        acExcluir = command(QStringLiteral("acExcluir"), QStringLiteral("Excluir"), &TWListWindow::acExcluirExecute);
        acExcluir->setShortcut(QKeySequence::Delete);
        acExcluir->setShortcutContext(Qt::WindowShortcut);
        addAction(acExcluir);
    }
    if (!m_d.PrintTitle.isEmpty())
        acImprimir = command(QStringLiteral("acImprimir"), QStringLiteral("Imprimir"), &TWListWindow::acImprimirExecute);

    if (acNovo) {
        pmLista->addAction(acNovo);
        if (acPropriedades || acExcluir || acImprimir)
            pmLista->addSeparator();
    }
    for (QAction* a : {acPropriedades, acExcluir, acImprimir})
        if (a)
            pmLista->addAction(a);
    UpdateActions();
}

void TWListWindow::SetQuery(const QString& sql, const QVariantList& params)
{
    m_d.Sql = sql;
    m_d.Params = params;
}

void TWListWindow::CarregarLista()
{
    const QList<int> kept = SelectedKeys();
    if (m_d.Conn && !m_d.Sql.isEmpty()) {
        QStringList widths, alignments;
        for (const TWListColumn& c : m_d.Columns) {
            widths << c.Width;
            alignments << c.Alignment;
        }
        FillGridFromSql(*m_d.Conn, m_d.Sql, sgLista, alignments.join(u','), widths.join(u','), true, true, true, m_d.Params);
        if (sgLista->FixedRows() > 0)
            for (int c = 0; c < m_d.Columns.size() && c < sgLista->ColCount(); ++c)
                sgLista->setCells(c, 0, m_d.Columns[c].Title);
        SelectKeys(kept);
    }
    UpdateActions();
}

QList<int> TWListWindow::SelectedKeys() const { return m_d.KeyColumn < 0 ? QList<int>() : ::SelectedKeys(sgLista, m_d.KeyColumn); }

void TWListWindow::SelectKeys(const QList<int>& keys)
{
    if (m_d.KeyColumn < 0)
        return;
    bool first = true;
    for (int key : keys) {
        for (int r = sgLista->FixedRows(); r < sgLista->RowCount(); ++r) {
            if (sgLista->RowKind(r) != TWRowKind::Data || sgLista->Cells(m_d.KeyColumn, r).trimmed().toInt() != key)
                continue;
            if (first)
                sgLista->SelectRow(r);
            else
                sgLista->AddRowToSelection(r);
            first = false;
            break;
        }
    }
}

void TWListWindow::UpdateActions()
{
    const int n = SelectedKeys().size();
    if (acNovo)
        acNovo->setEnabled(!m_d.NewEnabled || m_d.NewEnabled());
    if (acPropriedades)
        acPropriedades->setEnabled(n == 1);
    if (acExcluir)
        acExcluir->setEnabled(n > 0);
}

void TWListWindow::acNovoExecute()
{
    if (m_d.NewEnabled && !m_d.NewEnabled())
        return;
    if (m_d.New)
        m_d.New();
    else if (m_d.Edit)
        m_d.Edit(0);
}

void TWListWindow::acPropriedadesExecute()
{
    const QList<int> keys = SelectedKeys();
    if (m_d.Edit && !keys.isEmpty())
        m_d.Edit(keys.first());
}

void TWListWindow::rowDoubleClicked(int row)
{
    if (!m_d.Edit || m_d.KeyColumn < 0 || row < sgLista->FixedRows() || sgLista->RowKind(row) != TWRowKind::Data)
        return;
    const int key = sgLista->Cells(m_d.KeyColumn, row).trimmed().toInt();
    if (key <= 0)
        return;
    sgLista->SelectRow(row);
    m_d.Edit(key);
}

void TWListWindow::acExcluirExecute()
{
    const QList<int> keys = SelectedKeys();
    if (!m_d.Conn || m_d.Table.isEmpty() || keys.isEmpty())
        return;
    if (!m_d.DeleteRight.isEmpty()) {
        // A right with nobody to grant it refuses: the delete never runs unchecked.
        if (!m_d.Login)
            throw WError(QStringLiteral("Não há um usuário para conferir o direito de exclusão."));
        m_d.Login->CheckAccess(m_d.DeleteRight);
    }
    if (m_d.BeforeDelete)
        m_d.BeforeDelete(keys);
    if (!ShowQuestion(SelectionQuestion(QStringLiteral("Excluir"), keys.size(), m_d.PluralName, m_d.SingularName)))
        return;
    {
        // All the selected rows or none: a row the database refuses leaves the others in place.
        PgConnection& conn = *m_d.Conn;
        std::optional<PgTransaction> t;
        if (!conn.inTransaction())
            t.emplace(conn);
        for (int k : keys)
            DeleteRecord(conn, m_d.Table, m_d.KeyField, k);
        if (t)
            t->commit();
    }
    CarregarLista();
    if (m_d.AfterDelete)
        m_d.AfterDelete();
}

void TWListWindow::acImprimirExecute()
{
    ImprimirGrade(sgLista, m_d.PrintTitle, m_d.PrintSubtitle ? m_d.PrintSubtitle() : QString(), this);
}
