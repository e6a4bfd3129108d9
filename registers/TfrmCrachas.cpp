#include "TfrmCrachas.h"

#include "PgConnection.h"
#include "TWLogin.h"
#include "TWOpcao.h"
#include "TWRegistry.h"
#include "TWSessao.h"
#include "TWStringGrid.h"
#include "WDialogs.h"
#include "WGridSql.h"

#include <QAction>
#include <QActionGroup>
#include <QHeaderView>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace {
const TWOpcaoInt OpAgrupamentoCrachas{"Opcoes", "Agrupamento crachas", 1};
const TWOpcaoInt OpClassificacaoCrachas{"Opcoes", "Classificacao Crachas", 1};
}  // namespace

TfrmCrachas::TfrmCrachas(TWSessao& sessao, QWidget* parent) : TWListWindow(parent), m_sessao(sessao)
{
    TWListDescriptor d;
    d.Name = QStringLiteral("frmCrachas");
    d.Caption = QStringLiteral("Crachás");
    d.GridName = QStringLiteral("sgCrachas");
    d.Conn = sessao.Conexao();
    d.Columns = {{QString(), QStringLiteral("0"), QStringLiteral("L")},
                 {QStringLiteral("Funcionário"), QStringLiteral("100%"), QStringLiteral("L")},
                 {QStringLiteral("Número"), QStringLiteral("120"), QStringLiteral("R")},
                 {QStringLiteral("Data Inicial"), QStringLiteral("85"), QStringLiteral("C")},
                 {QStringLiteral("Data Final"), QStringLiteral("85"), QStringLiteral("C")},
                 {QStringLiteral("Indice*"), QStringLiteral("0"), QStringLiteral("R")},
                 {QStringLiteral("Func*"), QStringLiteral("0"), QStringLiteral("R")}};
    // Rows are chosen by employee: a row without a badge can be selected too (a new badge for him).
    d.KeyColumn = colFunc;
    d.PrintTitle = QStringLiteral("Crachás");
    d.Notifier = &sessao.Notificador();
    d.RefreshTables = {QStringLiteral("dbo.crachas")};
    Configure(d);
    resize(640, 440);

    auto acao = [this](const QString& name, const QString& caption, std::function<void()> run) {
        auto* a = new QAction(caption, this);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, [run] { GuardedCall(run); });
        return a;
    };
    auto abrirCracha = [this](int cracha, int funcionario) {
        m_sessao.Abrir(QStringLiteral("AbrirCrachaNovo"), {{QStringLiteral("chave"), cracha}, {QStringLiteral("funcionario"), funcionario}});
    };
    acNovoCracha = acao(QStringLiteral("acNovoCracha"), QStringLiteral("Novo Crachá"), [abrirCracha] { abrirCracha(0, 0); });
    acPropriedadesCracha = acao(QStringLiteral("acPropriedadesCracha"), QStringLiteral("Propriedades"), [this, abrirCracha] {
        if (sgLista->SelectedCount() == 1 && sgLista->SelectedKey(colFunc) > 0)
            abrirCracha(qMax(0, sgLista->SelectedKey(colCracha)), sgLista->SelectedKey(colFunc));
    });
    acExcluirCracha = acao(QStringLiteral("acExcluirCracha"), QStringLiteral("Excluir"), [this] { acExcluirCrachaExecute(); });
    acExibir = acao(QStringLiteral("acExibir"), QStringLiteral("Exibir Funcionários sem Crachá"), [this] { btExibirClick(); });
    QAction* primeiro = toolBar()->actions().value(0);
    toolBar()->insertActions(primeiro, {acNovoCracha, acPropriedadesCracha, acExcluirCracha, acExibir});

    auto* agrupar = new QMenu(QStringLiteral("Agrupar"), this);
    auto* grupo = new QActionGroup(this);
    acAgruparDepartamento = agrupar->addAction(QStringLiteral("Por Departamento"), this, [this] { GuardedCall([this] { SetAgrupamento(1); }); });
    acNaoAgrupar = agrupar->addAction(QStringLiteral("Não Agrupar"), this, [this] { GuardedCall([this] { SetAgrupamento(2); }); });
    for (QAction* a : {acAgruparDepartamento, acNaoAgrupar}) {
        a->setCheckable(true);
        grupo->addAction(a);
    }
    auto* botao = new QToolButton(toolBar());
    botao->setText(QStringLiteral("Agrupar"));
    botao->setMenu(agrupar);
    botao->setPopupMode(QToolButton::InstantPopup);
    toolBar()->addWidget(botao);
    pmLista->clear();
    pmLista->addAction(QStringLiteral("Novo Crachá..."), acNovoCracha, &QAction::trigger);
    pmLista->addAction(QStringLiteral("Propriedades..."), acPropriedadesCracha, &QAction::trigger);
    pmLista->addAction(acExcluirCracha);
    pmLista->addSeparator();
    pmLista->addMenu(agrupar);

    // A double-click opens the row's badge (or a new one for an employee without).
    disconnect(sgLista, &QAbstractItemView::doubleClicked, nullptr, nullptr);
    connect(sgLista, &QAbstractItemView::doubleClicked, this, [this] { acPropriedadesCracha->trigger(); });
    connect(sgLista->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section == colFuncionario || section == colNumero)
            GuardedCall([this, section] { SetClassificacao(section); });
    });
    connect(sgLista, &TWStringGrid::OnAfterSelectRow, this, [this] { atualizarComandos(); });

    if (TWRegistry* reg = m_sessao.Configuracoes()) {
        m_agrupamento = OpAgrupamentoCrachas.Ler(*reg) == 2 ? 2 : 1;
        m_classificacao = OpClassificacaoCrachas.Ler(*reg) == 2 ? 2 : 1;
    }
    (m_agrupamento == 2 ? acNaoAgrupar : acAgruparDepartamento)->setChecked(true);
    atualizarComandos();
}

void TfrmCrachas::SetAgrupamento(int agrupamento)
{
    m_agrupamento = agrupamento == 2 ? 2 : 1;
    (m_agrupamento == 2 ? acNaoAgrupar : acAgruparDepartamento)->setChecked(true);
    if (TWRegistry* reg = m_sessao.Configuracoes())
        OpAgrupamentoCrachas.Gravar(*reg, m_agrupamento);
    CarregarLista();
}

void TfrmCrachas::SetClassificacao(int coluna)
{
    m_classificacao = coluna == colNumero ? 2 : 1;
    if (TWRegistry* reg = m_sessao.Configuracoes())
        OpClassificacaoCrachas.Gravar(*reg, m_classificacao);
    CarregarLista();
}

void TfrmCrachas::btExibirClick()
{
    m_semCracha = !m_semCracha;
    acExibir->setText(m_semCracha ? QStringLiteral("Exibir Funcionários com Crachá") : QStringLiteral("Exibir Funcionários sem Crachá"));
    CarregarLista();
}

void TfrmCrachas::CarregarLista()
{
    QVariantList params{m_sessao.DepartamentoAtual()};
    QString sql = QStringLiteral(
        "SELECT rtrim(emp_nome) AS depto, rtrim(func_nome) AS funcionario, "
        "CASE WHEN cra_ind IS NULL THEN 'Sem Cracha' WHEN cra_numero_hexa = 1 THEN upper(to_hex(cra_numero)) "
        "ELSE cra_numero::text END AS numero, cra_datainicial AS d_inicial, cra_datafinal AS d_final, cra_ind, func_ind "
        "FROM dbo.funcionarios %1 JOIN dbo.crachas ON cra_func = func_ind INNER JOIN dbo.empresas ON emp_ind = func_empresa "
        "WHERE dbo.fn_departamentopertencente(func_empresa, $1) = 1 ")
                      .arg(m_semCracha ? QStringLiteral("LEFT") : QStringLiteral("INNER"));
    // A user bound to a department sees only his subtree.
    if (const TWLogin* login = m_sessao.Login(); login && login->DepartmentId > 0) {
        params << login->DepartmentId;
        sql += QStringLiteral("AND dbo.fn_departamentopertencente(func_empresa, $2) = 1 ");
    }
    if (m_semCracha)
        sql += QStringLiteral("AND cra_numero IS NULL ");
    const QString ordem = m_classificacao == 2 ? QStringLiteral("cra_numero, func_nome") : QStringLiteral("func_nome, cra_datainicial");
    sql += m_agrupamento == 1 ? QStringLiteral("ORDER BY emp_nome, ") + ordem : QStringLiteral("ORDER BY ") + ordem;
    sgLista->ColGroup = m_agrupamento == 1 ? colDepto : -1;
    sgLista->ColGroupDisplay = colFuncionario;
    titleLabel()->setText(m_semCracha ? QStringLiteral("Funcionários sem Crachá") : QStringLiteral("Crachás"));
    SetQuery(sql, params);
    TWListWindow::CarregarLista();
    atualizarComandos();
}

void TfrmCrachas::atualizarComandos()
{
    const int n = sgLista->SelectedCount();
    acPropriedadesCracha->setEnabled(n == 1 && sgLista->SelectedKey(colFunc) > 0);
    acExcluirCracha->setEnabled(!::SelectedKeys(sgLista, colCracha).isEmpty());
}

void TfrmCrachas::acExcluirCrachaExecute()
{
    PgConnection* conn = m_sessao.Conexao();
    if (!conn || ::SelectedKeys(sgLista, colCracha).isEmpty())
        return;
    if (const TWLogin* login = m_sessao.Login())
        login->CheckAccess(QStringLiteral("001.008"));
    PgTransaction tx(*conn);
    if (!DeleteSelectedGridRows(*conn, sgLista, QStringLiteral("dbo.crachas"), QString(), QStringLiteral("registros"),
                                QStringLiteral("registro"), colCracha, QStringLiteral("cra_ind")))
        return;
    tx.commit();
    CarregarLista();
}
