/*
 * Builds a register's list window from a descriptor and runs its commands. Configure copies the
 * descriptor, creates only the actions it asks for, fills the menu and links the notifier.
 * CarregarLista then lets the descriptor's hook adjust the copy, binds the scope, parameters and
 * search text, fills the grid and restores the selection by key. Selection changes and reloads
 * both end in UpdateActions, which sets what can run. Commands check their right before they act,
 * and a delete reloads this window before it announces the table to others.
 */
#include "TWListWindow.h"

#include "PgConnection.h"
#include "TQRStringgridReport.h"
#include "TWLogin.h"
#include "TWNotificador.h"
#include "TWPainelPesquisa.h"
#include "TWStringGrid.h"
#include "SqlHelpers.h"
#include "WDialogs.h"
#include "WErrors.h"
#include "WGridSql.h"

#include <QAction>
#include <QActionGroup>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

#include <optional>

TWListWindow::TWListWindow(const TWListDescriptor& descriptor, QWidget* parent) : TWListWindow(parent)
{
    Configure(descriptor);
}

// Builds only what needs no descriptor: the grid, its menu and their signals. The window has no
// commands and no query until Configure runs.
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
    // The view reports its own row number; gridRow turns it into the grid's numbering, which the
    // rest of this class uses.
    connect(sgLista, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { rowDoubleClicked(sgLista->gridRow(index.row())); });
}

// The object name given here is what Command() searches for. The window owns the action, so the
// toolbar and the menu can both show it.
QAction* TWListWindow::command(const QString& name, const QString& caption, void (TWListWindow::*run)())
{
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    toolBar()->addAction(a);
    connect(a, &QAction::triggered, this, [this, run] { (this->*run)(); });
    return a;
}

// Meant to run once per window: it creates actions and connections without removing earlier ones.
void TWListWindow::Configure(const TWListDescriptor& descriptor)
{
    m_d = descriptor;
    setObjectName(m_d.Name);
    setWindowTitle(m_d.Caption);
    titleLabel()->setText(m_d.Title.isEmpty() ? m_d.Caption : m_d.Title);
    sgLista->setObjectName(m_d.GridName);
    sgLista->ColIndice = m_d.KeyColumn;
    sgLista->ColGroup = m_d.GroupColumn;
    keepColumns();
    // Swaps the two-letter prefix of the grid's name: "sgLista" gives "pmLista".
    pmLista->setObjectName(QStringLiteral("pm") + m_d.GridName.mid(2));

    if (!m_d.NewCaption.isEmpty())
        acNovo = command(QStringLiteral("acNovo"), m_d.NewCaption, &TWListWindow::acNovoExecute);
    if (!m_d.SearchLabel.isEmpty()) {
        acPesquisar = new QAction(QStringLiteral("Pesquisar"), this);
        acPesquisar->setObjectName(QStringLiteral("acPesquisar"));
        acPesquisar->setCheckable(true);
        toolBar()->addAction(acPesquisar);
        m_pesquisa = new TWPainelPesquisa(m_d.SearchLabel, clientArea());
        // The cast relies on the constructor having given clientArea() a QVBoxLayout. Position 0
        // puts the panel above the grid.
        static_cast<QVBoxLayout*>(clientArea()->layout())->insertWidget(0, m_pesquisa);
        m_pesquisa->hide();
        // triggered, unlike toggled, does not fire on setChecked. The panel's fechado handler can
        // therefore uncheck the action without running this lambda and loading the list twice.
        connect(acPesquisar, &QAction::triggered, this, [this](bool on) {
            m_pesquisa->setVisible(on);
            if (on)
                m_pesquisa->FocarTexto();
            else
                CarregarLista();
        });
        connect(m_pesquisa, &TWPainelPesquisa::pesquisar, this, [this] { GuardedCall([this] { CarregarLista(); }); });
        connect(m_pesquisa, &TWPainelPesquisa::fechado, this, [this] {
            acPesquisar->setChecked(false);
            GuardedCall([this] { CarregarLista(); });
        });
    }
    if (m_d.Edit || m_d.EditRow)
        acPropriedades = command(QStringLiteral("acPropriedades"), QStringLiteral("Propriedades"),
                                 &TWListWindow::acPropriedadesExecute);
    if (!m_d.Table.isEmpty()) {
        acExcluir = command(QStringLiteral("acExcluir"), QStringLiteral("Excluir"), &TWListWindow::acExcluirExecute);
        acExcluir->setShortcut(QKeySequence::Delete);
        acExcluir->setShortcutContext(Qt::WindowShortcut);
        addAction(acExcluir);
    }
    if (!m_d.PrintTitle.isEmpty())
        acImprimir =
            command(QStringLiteral("acImprimir"), QStringLiteral("Imprimir"), &TWListWindow::acImprimirExecute);

    if (acNovo) {
        pmLista->addAction(acNovo);
        // The separator is added only when a standard command follows it.
        if (acPropriedades || acExcluir || acImprimir)
            pmLista->addSeparator();
    }
    for (QAction* a : {acPropriedades, acExcluir, acImprimir})
        if (a)
            pmLista->addAction(a);

    // m_commands must stay parallel to m_d.Commands, since the handlers and UpdateActions use one
    // index for both. A BeforeReload hook that changes the descriptor must leave the number and
    // order of Commands alone.
    QMap<QString, QActionGroup*> groups;
    for (int i = 0; i < m_d.Commands.size(); ++i) {
        const TWListCommand& c = m_d.Commands[i];
        auto* a = new QAction(c.Caption, this);
        a->setObjectName(c.Name);
        if (c.Checkable) {
            a->setCheckable(true);
            a->setChecked(c.Checked);
            if (!c.Group.isEmpty()) {
                // The reference points into the map, so the first command of a group creates the
                // QActionGroup and later ones join it. A QActionGroup is exclusive by default:
                // checking one action unchecks the others.
                QActionGroup*& g = groups[c.Group];
                if (!g)
                    g = new QActionGroup(this);
                g->addAction(a);
            }
        }
        if (c.Toolbar)
            toolBar()->addAction(a);
        // The first extra command gets a separator even when it asks for none, to set it apart
        // from the standard commands above.
        if (c.Separator || i == 0)
            pmLista->addSeparator();
        pmLista->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] { GuardedCall([this, i] { runCommand(i); }); });
        m_commands << a;
    }

    if (m_d.Notifier) {
        // The table names are fixed here and captured by value; a later change to RefreshTables in
        // m_d does not alter what the window listens to.
        const QStringList tables = m_d.RefreshTables.isEmpty() ? QStringList{m_d.Table} : m_d.RefreshTables;
        connect(m_d.Notifier, &TWNotificador::alterado, this, [this, tables](const QString& table, const QVariant&) {
            if (!m_anunciando && tables.contains(table))
                GuardedCall([this] { CarregarLista(); });
        });
    }
    // Nothing is selected yet, so this gives each command its opening state and caption.
    UpdateActions();
}

// The descriptor's commands are searched first, so one that reuses a standard name such as
// "acNovo" is the one returned.
QAction* TWListWindow::Command(const QString& name) const
{
    for (QAction* a : m_commands)
        if (a->objectName() == name)
            return a;
    for (QAction* a : {acNovo, acPropriedades, acExcluir, acImprimir, acPesquisar})
        if (a && a->objectName() == name)
            return a;
    return nullptr;
}

// The right is checked before Run, and a refusal thrown by checkRight leaves through the
// GuardedCall set up in Configure, so Run is not reached.
void TWListWindow::runCommand(int index)
{
    const TWListCommand& c = m_d.Commands[index];
    QAction* a = m_commands[index];
    if (!a->isEnabled() || !c.Run)
        return;
    checkRight(c.Right);
    c.Run(*this);
}

void TWListWindow::checkRight(const QString& right) const
{
    if (right.isEmpty())
        return;
    // A right with nobody to grant it refuses: the command never runs unchecked.
    if (!m_d.Login)
        throw WError(QStringLiteral("Não há um usuário para conferir o acesso a este comando."));
    // The result is not looked at here: a refusal can stop the caller only by an exception.
    m_d.Login->CheckAccess(right);
}

// The two scopes exclude each other, so setting one zeroes the other. The name goes straight to
// the title band and not into m_d.Title; a reload keeps it unless the BeforeReload hook changes
// Title.
void TWListWindow::SetEscopoFuncionario(int funcionario, const QString& nome)
{
    m_funcionario = funcionario;
    m_departamento = 0;
    titleLabel()->setText(nome);
    CarregarLista();
}

void TWListWindow::SetEscopoDepartamento(int departamento, const QString& nome)
{
    m_funcionario = 0;
    m_departamento = departamento;
    titleLabel()->setText(nome);
    CarregarLista();
}

// An employee scope wins when m_funcionario is above 0; otherwise the department form is used. The
// id itself never enters the text: it stays $1, which BoundParams must supply first.
QString TWListWindow::boundSql() const
{
    if (m_d.ScopeEmployeeColumn.isEmpty() && m_d.ScopeDepartmentColumn.isEmpty())
        return m_d.Sql;
    QString sql = m_d.Sql;
    const QString condition =
        m_funcionario > 0 ? m_d.ScopeEmployeeColumn + QStringLiteral(" = $1")
                          : QStringLiteral("dbo.fn_departamentopertencente(%1, $1) = 1").arg(m_d.ScopeDepartmentColumn);
    return sql.replace(QStringLiteral("{escopo}"), condition);
}

// The order here must match the placeholders in the query. With employee 7 in scope, Params {2024}
// and "ana" typed, the result is $1 = 7, $2 = 2024, $3 = "ana".
QVariantList TWListWindow::BoundParams() const
{
    QVariantList params;
    if (!m_d.ScopeEmployeeColumn.isEmpty() || !m_d.ScopeDepartmentColumn.isEmpty())
        params << (m_funcionario > 0 ? m_funcionario : m_departamento);
    params << (m_d.LiveParams ? m_d.LiveParams() : m_d.Params);
    // Bound whenever the panel exists, even hidden or empty, so that the number of parameters
    // always fits the query.
    if (m_pesquisa)
        params << m_pesquisa->Texto();
    return params;
}

// Does not reload; the caller follows with CarregarLista. When LiveParams is set it still takes
// precedence over the params given here.
void TWListWindow::SetQuery(const QString& sql, const QVariantList& params)
{
    m_d.Sql = sql;
    m_d.Params = params;
}

void TWListWindow::CarregarLista()
{
    if (m_d.BeforeReload) {
        const QString title = m_d.Title;
        // The hook receives m_d by reference and may replace BeforeReload itself, so a copy is
        // called to keep the running function alive.
        const auto hook = m_d.BeforeReload;
        hook(*this, m_d);
        // Group and data columns are applied again before the fill, because the hook may have
        // changed them.
        sgLista->ColGroup = m_d.GroupColumn;
        keepColumns();
        if (m_d.Title != title)
            titleLabel()->setText(m_d.Title.isEmpty() ? m_d.Caption : m_d.Title);
    }
    // Taken before the fill replaces the rows; SelectKeys needs them afterwards.
    const QList<int> kept = SelectedKeys();
    const bool scoped = !m_d.ScopeEmployeeColumn.isEmpty() || !m_d.ScopeDepartmentColumn.isEmpty();
    // A scoped list with neither an employee nor a department chosen is not queried, and the grid
    // keeps what it shows.
    if (m_d.Conn && !m_d.Sql.isEmpty() && (!scoped || m_funcionario > 0 || m_departamento > 0)) {
        // Widths and alignments go to the fill as comma-separated texts in column order: widths
        // "100%", "60" and "0" become "100%,60,0".
        QStringList widths, alignments;
        for (const TWListColumn& c : m_d.Columns) {
            widths << c.Width;
            alignments << c.Alignment;
        }
        FillGridFromSql(*m_d.Conn, boundSql(), sgLista, alignments.join(u','), widths.join(u','), true, true, true,
                        BoundParams());
        // Replaces the titles the fill wrote. Both limits are tested because the descriptor may
        // list more or fewer columns than the query returns.
        if (sgLista->FixedRows() > 0)
            for (int c = 0; c < m_d.Columns.size() && c < sgLista->ColCount(); ++c)
                sgLista->setCells(c, 0, m_d.Columns[c].Title);
        if (m_d.RowHeight)
            for (int r = sgLista->FixedRows(); r < sgLista->RowCount(); ++r)
                if (const int h = m_d.RowHeight(*this, r); h > 0)
                    sgLista->setRowHeights(r, h);
        SelectKeys(kept);
    }
    // Runs even when nothing was loaded, since the hook may have changed what the commands depend
    // on.
    UpdateActions();
}

void TWListWindow::keepColumns()
{
    // the fill keeps these columns' values beside the cells; every key is read from there
    QList<int> cols;
    // Unset columns (-1) and repeats are dropped: KeyColumn 2, DeleteKeyColumn -1 and DataColumns
    // {4, 2} give {2, 4}.
    for (int c : QList<int>{m_d.KeyColumn, m_d.DeleteKeyColumn} + m_d.DataColumns)
        if (c >= 0 && !cols.contains(c))
            cols << c;
    sgLista->ColsData = cols;
}

QList<int> TWListWindow::SelectedKeys() const
{
    // The leading :: selects the free function; without it the member of the same name would hide
    // it. With no key column the result is empty, which disables the commands that need a row.
    return m_d.KeyColumn < 0 ? QList<int>() : ::SelectedKeys(sgLista, m_d.KeyColumn);
}

QList<int> TWListWindow::DeleteKeys() const
{
    return m_d.DeleteKeyColumn < 0 ? SelectedKeys() : ::SelectedKeys(sgLista, m_d.DeleteKeyColumn);
}

// The first key found starts a new selection and the later ones extend it. With {5, 9, 12} and 5
// no longer listed, 9 goes through SelectRow and 12 through AddRowToSelection. If no key is found
// the selection is not touched.
void TWListWindow::SelectKeys(const QList<int>& keys)
{
    if (m_d.KeyColumn < 0)
        return;
    bool first = true;
    for (int key : keys) {
        for (int r = sgLista->FixedRows(); r < sgLista->RowCount(); ++r) {
            if (sgLista->RowKind(r) != TWRowKind::Data || sgLista->RowKey(r, m_d.KeyColumn) != key)
                continue;
            if (first)
                sgLista->SelectRow(r);
            else
                sgLista->AddRowToSelection(r);
            first = false;
            // Only the first data row with a key is selected, even if the key appears again
            // further down.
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
    // Asks DeleteKeys and not n, because with a separate DeleteKeyColumn a selected row can have a
    // key to edit but none to delete.
    if (acExcluir)
        acExcluir->setEnabled(!DeleteKeys().isEmpty());
    for (int i = 0; i < m_commands.size(); ++i) {
        const TWListCommand& c = m_d.Commands[i];
        const bool rows = c.Selection == TWListCommand::Rows::Any ||
                          (c.Selection == TWListCommand::Rows::One && n == 1) ||
                          (c.Selection == TWListCommand::Rows::Some && n > 0);
        // Enabled is asked only once the row rule holds, so for Rows::One it can count on exactly
        // one selected key.
        const bool enabled = rows && (!c.Enabled || c.Enabled(*this));
        m_commands[i]->setEnabled(enabled);
        if (c.HideWhenDisabled)
            m_commands[i]->setVisible(enabled);
        if (c.CaptionNow)
            m_commands[i]->setText(c.CaptionNow(*this));
    }
}

void TWListWindow::acNovoExecute()
{
    // Tested again because the method is public and can be called without going through the
    // action's enabled state.
    if (m_d.NewEnabled && !m_d.NewEnabled())
        return;
    checkRight(m_d.EditRight);
    if (m_d.New)
        m_d.New();
    else if (m_d.Edit)
        m_d.Edit(0);
}

void TWListWindow::acPropriedadesExecute()
{
    const QList<int> keys = SelectedKeys();
    if (m_d.EditRow && !keys.isEmpty()) {
        checkRight(m_d.EditRight);
        // The selection can include rows without a key, such as group rows, so the row that
        // belongs to the first key is searched for and not assumed to be the first one.
        for (int row : sgLista->Selection())
            if (sgLista->RowKey(row, m_d.KeyColumn) == keys.first()) {
                m_d.EditRow(*this, row);
                return;
            }
    } else if (m_d.Edit && !keys.isEmpty()) {
        checkRight(m_d.EditRight);
        m_d.Edit(keys.first());
    }
}

// Opens the same editor as Properties but works on the clicked row. Title rows, group rows and
// rows whose key is not above 0 are ignored.
void TWListWindow::rowDoubleClicked(int row)
{
    if ((!m_d.Edit && !m_d.EditRow) || m_d.KeyColumn < 0 || row < sgLista->FixedRows() ||
        sgLista->RowKind(row) != TWRowKind::Data)
        return;
    const int key = sgLista->RowKey(row, m_d.KeyColumn);
    if (key <= 0)
        return;
    // Selects the row before the editor opens, so that an EditRow hook reading the window's
    // selection finds this row.
    sgLista->SelectRow(row);
    checkRight(m_d.EditRight);
    if (m_d.EditRow)
        m_d.EditRow(*this, row);
    else
        m_d.Edit(key);
}

// The keys are read once at the start, so the check, the question, the delete and the announcement
// all work on the same rows.
void TWListWindow::acExcluirExecute()
{
    const QList<int> keys = DeleteKeys();
    if (!m_d.Conn || m_d.Table.isEmpty() || keys.isEmpty())
        return;
    if (!m_d.DeleteRight.isEmpty() && !m_d.Login)
        throw WError(QStringLiteral("Não há um usuário para conferir o direito de exclusão."));
    checkRight(m_d.DeleteRight);
    // A throw from this hook ends the delete before the user is asked anything.
    if (m_d.BeforeDelete)
        m_d.BeforeDelete(keys);
    if (!ShowQuestion(SelectionQuestion(QStringLiteral("Excluir"), keys.size(), m_d.PluralName, m_d.SingularName)))
        return;
    {
        // All the selected rows or none: a row the database refuses leaves the others in place.
        PgConnection& conn = *m_d.Conn;
        // Starts a transaction only when the connection has none. Inside a caller's transaction
        // the deletes join it, and the commit is left to that caller.
        std::optional<PgTransaction> t;
        if (!conn.inTransaction())
            t.emplace(conn);
        for (int k : keys)
            DeleteRecord(conn, m_d.Table, m_d.KeyField, k);
        if (t)
            t->commit();
    }
    CarregarLista();
    if (m_d.Notifier) {
        // the others showing the table reload; this one just did
        m_anunciando = true;
        // One deleted row is announced with its key, several with a null QVariant, as the signal
        // carries a single key.
        m_d.Notifier->Alterado(m_d.Table, keys.size() == 1 ? QVariant(keys.first()) : QVariant());
        m_anunciando = false;
    }
    if (m_d.AfterDelete)
        m_d.AfterDelete();
}

void TWListWindow::acImprimirExecute()
{
    ImprimirGrade(sgLista, m_d.PrintTitle, m_d.PrintSubtitle ? m_d.PrintSubtitle() : QString(), this);
}
