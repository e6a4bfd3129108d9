#include "TfrmRelatorios.h"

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
    for (QAction* a : {btNovo, btPropriedades, btExcluir, btExecutar, btImprimir, btExcel, btTexto, dxBarButton1, btPublicar})
        toolBar()->addAction(a);

    sgSql->setFixedRows(0);
    sgSql->setColCount(2);
    sgSql->ColsWidth = {QStringLiteral("100%"), QStringLiteral("0")};
    sgSql->ColIndice = 1;
    sgSql->SaveColumns = false;
    sgSql->ApplyColsWidth();
    sgResult->SaveColumns = false;
    sgResult->AdjustLastCol = false;  // the widths are the report's own
    sgResult->hide();

    connect(sgSql, &TWStringGrid::OnAfterSelectRow, this, [this] { AtualizarBotoes(); });
    connect(sgSql, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        const int row = sgSql->gridRow(index.row());
        if (sgSql->Cells(1, row).trimmed().toInt() <= 0)
            return;
        sgSql->SelectRow(row);
        GuardedCall([this] { btExecutarClick(); });
    });
    auto ligar = [this](QAction* a, void (TfrmRelatorios::*run)()) {
        connect(a, &QAction::triggered, this, [this, run] { GuardedCall([this, run] { (this->*run)(); }); });
    };
    ligar(btNovo, &TfrmRelatorios::btNovoClick);
    ligar(btPropriedades, &TfrmRelatorios::btPropriedadesClick);
    ligar(btExcluir, &TfrmRelatorios::btExcluirClick);
    ligar(btExecutar, &TfrmRelatorios::btExecutarClick);
    ligar(btImprimir, &TfrmRelatorios::btImprimirClick);
    ligar(btExcel, &TfrmRelatorios::btExcelClick);
    ligar(btTexto, &TfrmRelatorios::btTextoClick);
    ligar(btPublicar, &TfrmRelatorios::btPublicarClick);
    ligar(dxBarButton1, &TfrmRelatorios::dxBarButton1Click);

    PgConnection* conn = m_sessao.Conexao();
    btPublicar->setVisible(PublicarVisivel(m_desenvolvedor, conn ? conn->databaseName() : QString()));
    connect(&m_sessao.Notificador(), &TWNotificador::alterado, this, [this](const QString& tabela, const QVariant&) {
        if (tabela == TabelaRelatorios)
            GuardedCall([this] { AtualizarLista(); });
    });
    btExcel->setEnabled(false);
    btTexto->setEnabled(false);
    AtualizarBotoes();
}

bool TfrmRelatorios::PublicarVisivel(bool desenvolvedor, const QString& banco)
{
    const QString b = banco.toLower();
    return desenvolvedor && (b == QLatin1String("horvane4") || b == QLatin1String("lumbo7"));
}

void TfrmRelatorios::AtualizarLista()
{
    PgConnection* conn = m_sessao.Conexao();
    if (!conn)
        return;
    const QList<int> kept = SelectedKeys(sgSql, 1);
    FillGridFromSql(*conn,
                    QStringLiteral("SELECT rel_descricao, rel_ind FROM dbo.relatorios WHERE rel_grupo = $1 ORDER BY rel_descricao"),
                    sgSql, QString(), QStringLiteral("100%,0"), false, true, true, {m_sessao.GrupoAtivo()});
    bool first = true;
    for (int key : kept)
        for (int r = sgSql->FixedRows(); r < sgSql->RowCount(); ++r)
            if (sgSql->Cells(1, r).trimmed().toInt() == key) {
                if (first)
                    sgSql->SelectRow(r);
                else
                    sgSql->AddRowToSelection(r);
                first = false;
                break;
            }
    AtualizarBotoes();
}

void TfrmRelatorios::AtualizarBotoes()
{
    const int n = SelectedKeys(sgSql, 1).size();
    btPropriedades->setEnabled(n == 1);
    btExecutar->setEnabled(n == 1);
    btImprimir->setEnabled(n == 1);
    btExcluir->setEnabled(n >= 1);
}

QString TfrmRelatorios::DescricaoSelecionada() const
{
    return SelectedKeys(sgSql, 1).size() == 1 ? sgSql->SelectedCell(0) : QString();
}

int TfrmRelatorios::ChaveSelecionada() const
{
    const QList<int> keys = SelectedKeys(sgSql, 1);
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
    const QList<int> keys = SelectedKeys(sgSql, 1);
    if (!conn || keys.isEmpty())
        return;
    if (!ShowQuestion(SelectionQuestion(QStringLiteral("Excluir"), keys.size(), QStringLiteral("registros"),
                                        QStringLiteral("registro"))))
        return;
    {
        // All the selected reports or none.
        std::optional<PgTransaction> t;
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
        const int total = Splitter1->height();
        Splitter1->setSizes({std::max(20, total / 3), std::max(20, total - total / 3)});
        m_splitterPosto = true;
    }
    sgResult->show();
    QString subtitulo;
    PreencherGradeRelatorio(*conn, sgResult, m_sessao.GrupoAtivo(), descricao, m_placeholder, m_titulo, subtitulo);
    btExcel->setEnabled(true);
    btTexto->setEnabled(true);
}

void TfrmRelatorios::btImprimirClick()
{
    PgConnection* conn = m_sessao.Conexao();
    const QString descricao = DescricaoSelecionada();
    if (!conn || descricao.isEmpty())
        return;
    QWidget* dono = m_sessao.JanelaPrincipal();
    ImprimirRelatorioPersonalizado(*conn, dono ? dono : this, m_sessao.GrupoAtivo(), descricao, m_placeholder, Mostrar);
}

void TfrmRelatorios::btExcelClick()
{
    ExportarGradeExcel(*sgResult, m_sessao.Configuracoes(), QStringLiteral("Opcoes"), QStringLiteral("Pasta arquivos excel"));
}

void TfrmRelatorios::btTextoClick()
{
    GridExportToText(sgResult, m_sessao.Configuracoes(), QStringLiteral("Opcoes"), QStringLiteral("Pasta arquivos texto"));
}

void TfrmRelatorios::btPublicarClick()
{
    if (btPublicar->isVisible())
        m_sessao.Abrir(QStringLiteral("AbrirRelatoriosPublicar"));
}

void TfrmRelatorios::dxBarButton1Click()
{
    m_sessao.Abrir(QStringLiteral("AbrirRelatoriosDownload"));
}

TfrmRelatorios* AbrirRelatorios(TWSessao& sessao, TPlaceholderRelatorio placeholder, QWidget* parent)
{
    if (const TWLogin* login = sessao.Login()) {
        login->CheckAccess(QStringLiteral("005.007"));
        login->CheckAccess(QStringLiteral("003.010"));
    }
    auto* w = new TfrmRelatorios(sessao, std::move(placeholder), parent);
    w->AtualizarLista();
    w->show();
    return w;
}
