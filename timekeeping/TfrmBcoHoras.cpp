/*
 * Lists one employee's hour-bank entries in a grid and runs the commands on the selected ones.
 * SetFuncionario keeps the employee; CarregarExtrato chooses the period, sets the query and has
 * the base list window fill the grid. A load or a change of selection ends in AtualizarComandos,
 * which enables the commands by what is selected. Loose entries and posting to payroll open
 * through the session's launchers; a new description is written and patched into the grid, while a
 * deletion is announced to the session's notifier.
 */
#include "TfrmBcoHoras.h"

#include "BancoHoras.h"
#include "InputDialogs.h"
#include "TWComboDate.h"
#include "TWLogin.h"
#include "TWSessao.h"
#include "TWStringGrid.h"
#include "WDialogs.h"
#include "WErrors.h"
#include "WGridSql.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

TfrmBcoHoras::TfrmBcoHoras(TWSessao& sessao, QWidget* parent) : TWListWindow(parent), m_sessao(sessao)
{
    TWListDescriptor d;
    d.Name = QStringLiteral("frmBcoHoras");
    d.Caption = QStringLiteral("Banco de Horas");
    d.GridName = QStringLiteral("sgBanco");
    d.Conn = m_sessao.Conexao();
    // The order is that of the Cols enum and of the SELECT list in CarregarExtrato; a column added
    // or moved in one must follow in the others, or the key and the date would be read from the
    // wrong cells.
    d.Columns = {{QStringLiteral("Func*"), QStringLiteral("0"), QStringLiteral("L")},
                 {QStringLiteral("Data"), QStringLiteral("90"), QStringLiteral("C")},
                 {QStringLiteral("Crédito"), QStringLiteral("110"), QStringLiteral("C")},
                 {QStringLiteral("Débito"), QStringLiteral("80"), QStringLiteral("C")},
                 {QStringLiteral("Descrição"), QStringLiteral("100%"), QStringLiteral("L")},
                 {QStringLiteral("Saldo"), QStringLiteral("80"), QStringLiteral("C")},
                 {QStringLiteral("Status*"), QStringLiteral("0"), QStringLiteral("R")},
                 {QStringLiteral("Ind*"), QStringLiteral("0"), QStringLiteral("R")}};
    d.KeyColumn = colInd;
    d.DataColumns = {colData};
    d.GroupColumn = colFuncionario;
    d.PrintTitle = QStringLiteral("Banco de Horas");
    // Read through a lambda because the name is still empty here and changes with each
    // SetFuncionario.
    d.PrintSubtitle = [this] { return m_nome; };
    d.Notifier = &m_sessao.Notificador();
    d.RefreshTables = {QStringLiteral("dbo.bcohoras")};
    Configure(d);
    sgBanco = Grid();

    auto acao = [this](const char* name, const QString& caption, auto run) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, run);
        return a;
    };
    acLancamentoAvulso = acao("acLancamentoAvulso", QStringLiteral("Lançamento Avulso"), [this] {
        if (m_funcionario > 0)
            GuardedCall([this] {
                m_sessao.Abrir(QStringLiteral("AbrirBancoHorasManual"), {{QStringLiteral("funcionario"), m_funcionario},
                                                                         {QStringLiteral("status"), BCO_AVULSO}});
            });
    });
    acLancarFolha = acao("acLancarFolha", QStringLiteral("Lançar Saldo em Folha"), [this] { acLancarFolhaExecute(); });
    acEditarDescricao =
        acao("acEditarDescricao", QStringLiteral("Editar Descrição..."), [this] { acEditarDescricaoExecute(); });
    acExcluirLancamentos = acao("acExcluir", QStringLiteral("Excluir"), [this] { acExcluirLancamentosExecute(); });
    acExcluirLancamentos->setShortcut(QKeySequence::Delete);
    acExcluirLancamentos->setShortcutContext(Qt::WindowShortcut);
    // A shortcut fires only through a widget that holds its action, so the window itself takes it
    // and Delete does not hang on the toolbar or the menu.
    addAction(acExcluirLancamentos);
    acPesquisar = acao("acPesquisar", QStringLiteral("Pesquisar"), [this] { acPesquisarExecute(); });
    QAction* imprimir = Command(QStringLiteral("acImprimir"));
    QMenu* pmLista = PopupMenu();
    for (QAction* a : {acLancamentoAvulso, acLancarFolha, acEditarDescricao, acExcluirLancamentos, acPesquisar})
        toolBar()->insertAction(imprimir, a);
    for (QAction* a : {acLancamentoAvulso, acLancarFolha, acEditarDescricao, acExcluirLancamentos})
        pmLista->insertAction(imprimir, a);
    pmLista->insertSeparator(imprimir);

    // the search panel above the grid, hidden until "Pesquisar"
    pnPesquisa = new QWidget(clientArea());
    pnPesquisa->setObjectName(QStringLiteral("pnPesquisa"));
    auto* lay = new QHBoxLayout(pnPesquisa);
    lay->setContentsMargins(8, 4, 8, 4);
    edData1 = new TWComboDate(pnPesquisa);
    edData1->setObjectName(QStringLiteral("edData1"));
    edData2 = new TWComboDate(pnPesquisa);
    edData2->setObjectName(QStringLiteral("edData2"));
    btPesquisar = new QPushButton(QStringLiteral("Pesquisar"), pnPesquisa);
    btPesquisar->setObjectName(QStringLiteral("btPesquisar"));
    lay->addWidget(new QLabel(QStringLiteral("Data Inicial"), pnPesquisa));
    lay->addWidget(edData1);
    lay->addWidget(new QLabel(QStringLiteral("Data Final"), pnPesquisa));
    lay->addWidget(edData2);
    lay->addWidget(btPesquisar);
    lay->addStretch();
    static_cast<QVBoxLayout*>(clientArea()->layout())->insertWidget(0, pnPesquisa);
    pnPesquisa->hide();
    // The boxes start with the session's open period, so the first search covers the same days
    // until the user changes them.
    edData1->setDate(m_sessao.DataAp1());
    edData2->setDate(m_sessao.DataAp2());
    connect(btPesquisar, &QPushButton::clicked, this, [this] { CarregarExtrato(); });
    connect(sgBanco, &TWStringGrid::OnAfterSelectRow, this, [this](int) { AtualizarComandos(); });
    connect(PopupMenu(), &QMenu::aboutToShow, this, [this] { AtualizarComandos(); });
    AtualizarComandos();
}

// The employee must be stored before the load, which takes both the title and the query's third
// parameter from the members.
void TfrmBcoHoras::SetFuncionario(int funcionario, const QString& nome)
{
    m_funcionario = funcionario;
    m_nome = nome;
    CarregarExtrato();
}

void TfrmBcoHoras::CarregarExtrato()
{
    titleLabel()->setText(m_nome);
    QDate d1, d2;
    // isVisibleTo tells whether the panel is meant to be shown even while the window itself is not
    // on screen yet; isVisible would then be false.
    if (pnPesquisa->isVisibleTo(this)) {
        // Each box falls back alone: with only 01/03/2024 as the start, the end becomes
        // 31/12/2050.
        d1 = edData1->date().isValid() ? edData1->date() : QDate(2000, 1, 1);
        d2 = edData2->date().isValid() ? edData2->date() : QDate(2050, 12, 31);
    } else {
        d1 = m_sessao.DataAp1();
        d2 = m_sessao.DataAp2();
    }
    SetQuery(
        QStringLiteral(
            "SELECT \"Nome\", \"Data\"::date AS d_data, \"Crédito\", \"Débito\", \"Descrição\", \"Saldo\", \"Status\", "
            "\"BCO_IND\" FROM dbo.rst_banco_horas_detalhado(p_datainicial => $1, p_datafinal => $2, p_func => $3)"),
        {d1.isValid() ? QVariant(d1) : QVariant(), d2.isValid() ? QVariant(d2) : QVariant(), m_funcionario});
    // The base's version is named outright because CarregarLista is overridden here to call this
    // method: a plain call would recurse without end.
    TWListWindow::CarregarLista();
    AtualizarComandos();
}

// Leaves out group rows and rows whose key is not positive, so the commands for a single entry get
// a row that stands for a stored one.
QList<int> TfrmBcoHoras::linhasSelecionadas() const
{
    QList<int> rows;
    for (int r : sgBanco->Selection())
        if (sgBanco->RowKind(r) == TWRowKind::Data && sgBanco->RowKey(r, colInd) > 0)
            rows << r;
    return rows;
}

void TfrmBcoHoras::AtualizarComandos()
{
    const int n = linhasSelecionadas().size();
    acLancarFolha->setEnabled(n == 1);
    acEditarDescricao->setEnabled(n == 1);
    acExcluirLancamentos->setEnabled(n > 0);
    acLancamentoAvulso->setEnabled(m_funcionario > 0);
}

// Opening the panel loads nothing; its search button does. Closing it reloads at once, and since
// the panel is then hidden the open period applies again.
void TfrmBcoHoras::acPesquisarExecute()
{
    pnPesquisa->setVisible(!pnPesquisa->isVisibleTo(this));
    if (!pnPesquisa->isVisibleTo(this))
        CarregarExtrato();
}

void TfrmBcoHoras::acLancarFolhaExecute()
{
    const QList<int> rows = linhasSelecionadas();
    if (rows.size() != 1)
        return;
    const QDate dia = sgBanco->RowData(rows.first(), colData).toDate();
    m_sessao.Abrir(QStringLiteral("AbrirBancoHorasFolha"),
                   {{QStringLiteral("funcionario"), m_funcionario}, {QStringLiteral("dia"), dia}});
}

void TfrmBcoHoras::acEditarDescricaoExecute()
{
    const QList<int> rows = linhasSelecionadas();
    if (rows.size() != 1 || !m_sessao.Conexao())
        return;
    const int row = rows.first();
    const QString atual = sgBanco->Cells(colDescricao, row);
    const QString texto =
        (PerguntarDescricao
             ? PerguntarDescricao(atual)
             : ShowInputBox(QStringLiteral("Banco de Horas"),
                            QStringLiteral("Informe a nova descriçao para o lançamento no banco de horas"), atual))
            .trimmed();
    if (texto.isEmpty())
        return;
    // only the chosen entry, by its key
    EditarDescricaoLancamento(*m_sessao.Conexao(), sgBanco->RowKey(row, colInd), texto);
    // Reached only when the update did not throw. The cell is patched without a reload and shows
    // at most 80 characters: of a 95-character text, the first 80.
    sgBanco->setCells(colDescricao, row, texto.left(80));
    sgBanco->viewport()->update();
}

// The right is checked before the question, so a user without it is not asked, and nothing is
// deleted before the answer. The result of CheckAccess is not used, so it can refuse only by
// throwing.
void TfrmBcoHoras::acExcluirLancamentosExecute()
{
    const QList<int> keys = SelectedKeys();
    if (keys.isEmpty())
        return;
    if (!DireitoExcluir.isEmpty()) {
        // a right with nobody to grant it refuses
        const TWLogin* login = m_sessao.Login();
        if (!login)
            throw WError(QStringLiteral("Não há um usuário para conferir o acesso a este comando."));
        login->CheckAccess(DireitoExcluir);
    }
    if (!ShowQuestion(keys.size() == 1 ? QStringLiteral("Excluir o registro selecionado?")
                                       : QStringLiteral("Excluir os %1 registros selecionados?").arg(keys.size())))
        return;
    ExcluirLancamentosBanco(m_sessao, keys);
    // Announced after the deletion, so that lists refreshed by this table, this window's among
    // them, read what is left; when the deletion throws, nothing is announced.
    m_sessao.Notificador().Alterado(QStringLiteral("dbo.bcohoras"));
}
