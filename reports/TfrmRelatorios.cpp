/*
 * Lists the custom reports of the session's active group, runs the selected one into a grid, and
 * prints, exports or deletes. The selected keys in sgSql drive the window: AtualizarBotoes enables
 * the commands from their number, and the handlers read the key or the description from the same
 * selection. Deletions are announced through the session's notifier, and the window answers that
 * same notice by reloading its list. The editor and the report exchange are opened by name through
 * the session. AbrirRelatorios checks the rights, then creates, fills and shows the window.
 */
#include "TfrmRelatorios.h"
#include "ui_TfrmRelatorios.h"

#include "Direitos.h"
#include "PgConnection.h"
#include "SqlHelpers.h"
#include "TWLogin.h"
#include "TWSessao.h"
#include "TWStringGrid.h"
#include "TWNotificador.h"
#include "WErrors.h"
#include "WDialogs.h"
#include "WGraphics.h"
#include "WGridSql.h"
#include "WPlanilha.h"

#include <QAction>
#include <QSplitter>
#include <QToolBar>

#include <optional>

namespace {
const QString TabelaRelatorios = QStringLiteral("dbo.relatorios");
}  // namespace

TfrmRelatorios::TfrmRelatorios(TWSessao& sessao, TPlaceholderRelatorio placeholder, QWidget* parent)
    : TfrmTemplateJanelas(parent), m_sessao(sessao), m_placeholder(std::move(placeholder))
{
    // Publishing also asks for the maker's own database; the FTP login is its real guard.
    m_desenvolvedor = IsDevEnvironmentRunning() || qEnvironmentVariable("TAVRINO_DESENVOLVEDOR") == QLatin1String("1");
    ui.setupUi(clientArea());
    setObjectName(QStringLiteral("frmRelatorios"));
    setWindowTitle(QStringLiteral("Relatórios"));
    titleLabel()->setText(QStringLiteral("Relatórios"));
    resize(1000, 600);  // room for the nine commands
    for (QAction* a : {ui.btNovo, ui.btPropriedades, ui.btExcluir, ui.btExecutar, ui.btImprimir, ui.btExcel, ui.btTexto,
                       ui.dxBarButton1, ui.btPublicar})
        toolBar()->addAction(a);

    ui.sgSql->setFixedRows(0);
    ui.sgSql->setColCount(2);
    // Column 0 shows the description over the full width; column 1 holds the key rel_ind at width
    // 0. SelectedKeys and RowKey read column 1, so the order of the columns in AtualizarLista's
    // SELECT must match.
    ui.sgSql->ColsWidth = {QStringLiteral("100%"), QStringLiteral("0")};
    ui.sgSql->ColIndice = 1;
    ui.sgSql->ColsData = {1};
    ui.sgSql->SaveColumns = false;
    ui.sgSql->ApplyColsWidth();
    ui.sgResult->SaveColumns = false;
    ui.sgResult->AdjustLastCol = false;  // the widths are the report's own
    ui.sgResult->hide();

    connect(ui.sgSql, &TWStringGrid::OnAfterSelectRow, this, [this] { AtualizarBotoes(); });
    connect(ui.sgSql, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // The view's row is turned into a grid row first. A row whose key is not above 0 holds no
        // report, so a double click there runs nothing.
        const int row = ui.sgSql->gridRow(index.row());
        if (ui.sgSql->RowKey(row, 1) <= 0)
            return;
        ui.sgSql->SelectRow(row);
        GuardedCall([this] { btExecutarClick(); });
    });
    // Connects an action to a member function. The handler runs inside GuardedCall, so the click
    // functions need no error handling of their own.
    auto ligar = [this](QAction* a, void (TfrmRelatorios::*run)()) {
        connect(a, &QAction::triggered, this, [this, run] { GuardedCall([this, run] { (this->*run)(); }); });
    };
    ligar(ui.btNovo, &TfrmRelatorios::btNovoClick);
    ligar(ui.btPropriedades, &TfrmRelatorios::btPropriedadesClick);
    ligar(ui.btExcluir, &TfrmRelatorios::btExcluirClick);
    ligar(ui.btExecutar, &TfrmRelatorios::btExecutarClick);
    ligar(ui.btImprimir, &TfrmRelatorios::btImprimirClick);
    ligar(ui.btExcel, &TfrmRelatorios::btExcelClick);
    ligar(ui.btTexto, &TfrmRelatorios::btTextoClick);
    ligar(ui.btPublicar, &TfrmRelatorios::btPublicarClick);
    ligar(ui.dxBarButton1, &TfrmRelatorios::dxBarButton1Click);

    PgConnection* conn = m_sessao.Conexao();
    ui.btPublicar->setVisible(PublicarVisivel(m_desenvolvedor, conn ? conn->databaseName() : QString()));
    // Notices about other tables are ignored. The key sent along is not used, as the list is
    // reloaded whole whichever report changed.
    connect(&m_sessao.Notificador(), &TWNotificador::alterado, this, [this](const QString& tabela, const QVariant&) {
        if (tabela == TabelaRelatorios)
            GuardedCall([this] { AtualizarLista(); });
    });
    // There is nothing to export before the first run; btExecutarClick enables both commands.
    ui.btExcel->setEnabled(false);
    ui.btTexto->setEnabled(false);
    AtualizarBotoes();
}

bool TfrmRelatorios::PublicarVisivel(bool desenvolvedor, const QString& banco)
{
    // Lower case on both sides makes the comparison ignore the case of the database name. Without
    // a connection the constructor passes an empty name, which matches neither.
    const QString b = banco.toLower();
    return desenvolvedor && (b == QLatin1String("horvane4") || b == QLatin1String("lumbo7"));
}

void TfrmRelatorios::AtualizarLista()
{
    PgConnection* conn = m_sessao.Conexao();
    if (!conn)
        return;
    // Selection is remembered by key, not by row, because the reload may move, add or remove rows.
    // A key that is gone is just not selected again.
    const QList<int> kept = SelectedKeys(ui.sgSql, 1);
    FillGridFromSql(
        *conn,
        QStringLiteral("SELECT rel_descricao, rel_ind FROM dbo.relatorios WHERE rel_grupo = $1 ORDER BY rel_descricao"),
        ui.sgSql, QString(), QStringLiteral("100%,0"), false, true, true, {m_sessao.GrupoAtivo()});
    bool first = true;
    for (int key : kept)
        for (int r = ui.sgSql->FixedRows(); r < ui.sgSql->RowCount(); ++r)
            if (ui.sgSql->RowKey(r, 1) == key) {
                // The first match replaces the grid's selection and the later ones are added to
                // it. With keys 4 and 9 kept, the row of 4 goes through SelectRow and the row of 9
                // through AddRowToSelection.
                if (first)
                    ui.sgSql->SelectRow(r);
                else
                    ui.sgSql->AddRowToSelection(r);
                first = false;
                break;
            }
    AtualizarBotoes();
}

void TfrmRelatorios::AtualizarBotoes()
{
    // Editing, running and printing work on exactly one report, while deleting takes one or more.
    const int n = SelectedKeys(ui.sgSql, 1).size();
    ui.btPropriedades->setEnabled(n == 1);
    ui.btExecutar->setEnabled(n == 1);
    ui.btImprimir->setEnabled(n == 1);
    ui.btExcluir->setEnabled(n >= 1);
}

QString TfrmRelatorios::DescricaoSelecionada() const
{
    // The text is empty unless exactly one report is selected; the run and print commands take an
    // empty text as nothing to do.
    return SelectedKeys(ui.sgSql, 1).size() == 1 ? ui.sgSql->SelectedCell(0) : QString();
}

int TfrmRelatorios::ChaveSelecionada() const
{
    const QList<int> keys = SelectedKeys(ui.sgSql, 1);
    // Returns 0 for no selection and for several, which btPropriedadesClick takes as nothing to
    // open. It must not reach the editor command, where btNovoClick passes 0 for a new report.
    return keys.size() == 1 ? keys.first() : 0;
}

void TfrmRelatorios::btNovoClick()
{
    m_sessao.Abrir(QStringLiteral("AbrirRelatorioEdicao"), {{QStringLiteral("chave"), 0}});
}

void TfrmRelatorios::btPropriedadesClick()
{
    const int key = ChaveSelecionada();
    if (key > 0)
        m_sessao.Abrir(QStringLiteral("AbrirRelatorioEdicao"), {{QStringLiteral("chave"), key}});
}

void TfrmRelatorios::btExcluirClick()
{
    PgConnection* conn = m_sessao.Conexao();
    const QList<int> keys = SelectedKeys(ui.sgSql, 1);
    if (!conn || keys.isEmpty())
        return;
    if (!ShowQuestion(SelectionQuestion(QStringLiteral("Excluir"), keys.size(), QStringLiteral("registros"),
                                        QStringLiteral("registro"))))
        return;
    {
        // All the selected reports or none.
        std::optional<PgTransaction> t;
        // When the connection is already inside a transaction the deletions join it, and
        // committing is left to whoever began it. Otherwise one is begun here and committed after
        // the last deletion, so an error midway leaves it uncommitted.
        if (!conn->inTransaction())
            t.emplace(*conn);
        for (int k : keys)
            DeleteRecord(*conn, QStringLiteral("dbo.relatorios"), QStringLiteral("rel_ind"), k);
        if (t)
            t->commit();
    }
    // this window reloads with the others that show the reports
    m_sessao.Notificador().Alterado(TabelaRelatorios, keys.size() == 1 ? QVariant(keys.first()) : QVariant());
}

void TfrmRelatorios::btExecutarClick()
{
    PgConnection* conn = m_sessao.Conexao();
    const QString descricao = DescricaoSelecionada();
    if (!conn || descricao.isEmpty())
        return;
    if (!m_splitterPosto) {
        // The result takes the lower part of the window, the list keeps 20 pixels over it at least.
        const int total = ui.Splitter1->height();
        // The list gets a third and the result the rest, each at least 20: a height of 90 gives 30
        // and 60, a height of 45 gives 20 and 30. This is done on the first run alone, so a
        // position the user has dragged is kept.
        ui.Splitter1->setSizes({std::max(20, total / 3), std::max(20, total - total / 3)});
        m_splitterPosto = true;
    }
    ui.sgResult->show();
    QString subtitulo;
    // The report is looked up by group and description, not by key. The call also sets m_titulo,
    // which TituloResultado returns; the subtitle is not kept.
    PreencherGradeRelatorio(*conn, ui.sgResult, m_sessao.GrupoAtivo(), descricao, m_placeholder, m_titulo, subtitulo);
    ui.btExcel->setEnabled(true);
    ui.btTexto->setEnabled(true);
}

void TfrmRelatorios::btImprimirClick()
{
    PgConnection* conn = m_sessao.Conexao();
    const QString descricao = DescricaoSelecionada();
    if (!conn || descricao.isEmpty())
        return;
    // The session's main window is preferred as the parent; this window stands in when there is
    // none.
    QWidget* dono = m_sessao.JanelaPrincipal();
    ImprimirRelatorioPersonalizado(*conn, dono ? dono : this, m_sessao.GrupoAtivo(), descricao, m_placeholder, Mostrar);
}

void TfrmRelatorios::btExcelClick()
{
    ExportarGradeExcel(*ui.sgResult, m_sessao.Configuracoes(), QStringLiteral("Opcoes"),
                       QStringLiteral("Pasta arquivos excel"));
}

void TfrmRelatorios::btTextoClick()
{
    GridExportToText(ui.sgResult, m_sessao.Configuracoes(), QStringLiteral("Opcoes"),
                     QStringLiteral("Pasta arquivos texto"));
}

void TfrmRelatorios::btPublicarClick()
{
    if (ui.btPublicar->isVisible())
        m_sessao.Abrir(QStringLiteral("AbrirRelatoriosPublicar"));
}

void TfrmRelatorios::dxBarButton1Click() { m_sessao.Abrir(QStringLiteral("AbrirRelatoriosDownload")); }

TfrmRelatorios* AbrirRelatorios(TWSessao& sessao, TPlaceholderRelatorio placeholder, QWidget* parent)
{
    // The checks come before the window is created, so a refusal leaves nothing to clean up.
    // Without a login in the session no right is checked.
    if (const TWLogin* login = sessao.Login()) {
        login->CheckAccess(Direito::RelatoriosPersonalizados);
        login->CheckAccess(Direito::ApontamentoRelatoriosPersonalizados);
    }
    auto* w = new TfrmRelatorios(sessao, std::move(placeholder), parent);
    w->AtualizarLista();
    w->show();
    return w;
}
