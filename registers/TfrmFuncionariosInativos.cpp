#include "TfrmFuncionariosInativos.h"

#include "ItemFuncionario.h"

#include "CadastroFuncionarios.h"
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
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const TWOpcaoInt OpAgrupamentoInativos{"Opcoes", "Funcionarios inativos e excluidos agrupamento", 0};
}  // namespace

TfrmFuncionariosInativos::TfrmFuncionariosInativos(TWSessao& sessao, TModo modo, int departamento,
                                                   const QString& nomeDepartamento, QWidget* parent)
    : TWListWindow(parent), m_sessao(sessao), m_modo(modo), m_departamento(departamento)
{
    TWListDescriptor d;
    d.Name = QStringLiteral("frmFuncionariosInativos");
    d.Caption = QStringLiteral("Funcionários");
    d.Title = (modo == Excluidos ? QStringLiteral("Funcionários Excluidos em ") : QStringLiteral("Funcionários Inativos em ")) +
              nomeDepartamento;
    d.GridName = QStringLiteral("sgFuncionarios");
    d.Conn = sessao.Conexao();
    d.Columns = {{QStringLiteral("Depto*"), QStringLiteral("0"), QStringLiteral("L")},
                 {QStringLiteral("Nome"), QStringLiteral("100%"), QStringLiteral("L")},
                 {QStringLiteral("Cargo"), QStringLiteral("160"), QStringLiteral("L")},
                 {QStringLiteral("Admissão"), QStringLiteral("80"), QStringLiteral("C")},
                 {QStringLiteral("Demissão"), QStringLiteral("80"), QStringLiteral("C")},
                 {QString(), QStringLiteral("0"), QStringLiteral("R")}};
    d.KeyColumn = colChave;
    d.Edit = [this](int key) {
        TItemFuncionario item;
        item.Id = key;
        for (int r = sgLista->FixedRows(); r < sgLista->RowCount(); ++r)
            if (sgLista->Cells(colChave, r).trimmed().toInt() == key)
                item.Nome = sgLista->Cells(colNome, r).trimmed();
        m_sessao.Abrir(QStringLiteral("AbrirPropFuncionario"),
                       {{QStringLiteral("funcionarios"), QVariant::fromValue(TListaFuncionarios{item})}});
    };
    d.Notifier = &sessao.Notificador();
    d.RefreshTables = {QStringLiteral("dbo.funcionarios")};
    Configure(d);
    resize(640, 420);

    auto acao = [this](const QString& name, const QString& caption, void (TfrmFuncionariosInativos::*run)()) {
        auto* a = new QAction(caption, this);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, [this, run] { GuardedCall([this, run] { (this->*run)(); }); });
        return a;
    };
    acExcluirDefinitivo = acao(QStringLiteral("acExcluir"), QStringLiteral("Excluir"), &TfrmFuncionariosInativos::acExcluirDefinitivoExecute);
    acDesfazerDemissao = acao(QStringLiteral("acDesfazerDemissao"), QStringLiteral("Desfazer Demissão..."),
                              &TfrmFuncionariosInativos::acDesfazerDemissaoExecute);
    acRestaurar = acao(QStringLiteral("acRestaurar"), QStringLiteral("Restaurar Funcionário..."), &TfrmFuncionariosInativos::acRestaurarExecute);
    acDesfazerDemissao->setVisible(modo == Demitidos);
    acRestaurar->setVisible(modo == Excluidos);
    toolBar()->addAction(acExcluirDefinitivo);

    auto* agrupar = new QMenu(QStringLiteral("Agrupar por"), this);
    auto* grupo = new QActionGroup(this);
    acAgruparDepartamento = agrupar->addAction(QStringLiteral("Departamento"), this, [this] { GuardedCall([this] { SetAgrupamento(0); }); });
    acNaoAgrupar = agrupar->addAction(QStringLiteral("Não Agrupar"), this, [this] { GuardedCall([this] { SetAgrupamento(1); }); });
    for (QAction* a : {acAgruparDepartamento, acNaoAgrupar}) {
        a->setCheckable(true);
        grupo->addAction(a);
    }
    auto* botao = new QToolButton(toolBar());
    botao->setText(QStringLiteral("Agrupar por"));
    botao->setMenu(agrupar);
    botao->setPopupMode(QToolButton::InstantPopup);
    toolBar()->addWidget(botao);
    pmLista->addSeparator();
    pmLista->addAction(acDesfazerDemissao);
    pmLista->addAction(acRestaurar);
    pmLista->addAction(acExcluirDefinitivo);
    pmLista->addMenu(agrupar);

    lbStatus = new QLabel(clientArea());
    lbStatus->setObjectName(QStringLiteral("lbStatus"));
    lbStatus->setTextFormat(Qt::PlainText);
    lbStatus->setContentsMargins(4, 2, 4, 2);
    if (auto* lay = qobject_cast<QVBoxLayout*>(clientArea()->layout()))
        lay->addWidget(lbStatus);

    if (TWRegistry* reg = m_sessao.Configuracoes())
        m_agrupamento = OpAgrupamentoInativos.Ler(*reg) == 1 ? 1 : 0;
    (m_agrupamento == 1 ? acNaoAgrupar : acAgruparDepartamento)->setChecked(true);
    connect(sgLista, &TWStringGrid::OnAfterSelectRow, this, [this] { atualizarComandos(); });
    atualizarComandos();
}

void TfrmFuncionariosInativos::SetAgrupamento(int agrupamento)
{
    m_agrupamento = agrupamento == 1 ? 1 : 0;
    (m_agrupamento == 1 ? acNaoAgrupar : acAgruparDepartamento)->setChecked(true);
    if (TWRegistry* reg = m_sessao.Configuracoes())
        OpAgrupamentoInativos.Gravar(*reg, m_agrupamento);
    CarregarLista();
}

void TfrmFuncionariosInativos::CarregarLista()
{
    QVariantList params{m_departamento};
    QString sql = QStringLiteral("SELECT rtrim(emp_nome) AS depto, rtrim(func_nome) AS nome, rtrim(car_descricao) AS cargo, "
                                 "func_dt_adm AS d_admissao, func_dt_dem AS d_demissao, func_ind "
                                 "FROM dbo.funcionarios INNER JOIN dbo.empresas ON emp_ind = func_empresa "
                                 "LEFT JOIN dbo.cargos ON car_ind = func_cargo "
                                 "WHERE dbo.fn_departamentopertencente(func_empresa, $1) = 1 ");
    if (const TWLogin* login = m_sessao.Login(); login && login->DepartmentId > 0) {
        params << login->DepartmentId;
        sql += QStringLiteral("AND dbo.fn_departamentopertencente(func_empresa, $2) = 1 ");
    }
    sql += m_modo == Excluidos ? QStringLiteral("AND func_marcado_exclusao = 1 ") : QStringLiteral("AND func_dt_dem IS NOT NULL ");
    sql += m_agrupamento == 0 ? QStringLiteral("ORDER BY emp_nome, func_nome") : QStringLiteral("ORDER BY func_nome");
    sgLista->ColGroup = m_agrupamento == 0 ? colDepto : -1;
    sgLista->ColGroupDisplay = colNome;
    SetQuery(sql, params);
    TWListWindow::CarregarLista();
    int n = 0;
    for (int r = sgLista->FixedRows(); r < sgLista->RowCount(); ++r)
        if (sgLista->RowKind(r) == TWRowKind::Data && sgLista->Cells(colChave, r).trimmed().toInt() > 0)
            ++n;
    lbStatus->setText(n == 0 ? QStringLiteral("Nenhum Funcionário")
                      : n == 1 ? QStringLiteral("1 Funcionário")
                               : QStringLiteral("%1 Funcionários").arg(n));
    atualizarComandos();
}

void TfrmFuncionariosInativos::atualizarComandos()
{
    const bool algum = !SelectedKeys().isEmpty();
    acExcluirDefinitivo->setEnabled(algum);
    acDesfazerDemissao->setEnabled(algum);
    acRestaurar->setEnabled(algum);
}

void TfrmFuncionariosInativos::acExcluirDefinitivoExecute()
{
    PgConnection* conn = m_sessao.Conexao();
    if (!conn)
        return;
    if (const TWLogin* login = m_sessao.Login())
        login->CheckAccess(QStringLiteral("002.002"));
    const QList<int> keys = SelectedKeys();
    if (keys.isEmpty())
        return;
    if (!ShowQuestion(SelectionQuestion(QStringLiteral("Excluir"), keys.size(), QStringLiteral("registros"), QStringLiteral("registro"))))
        return;
    try {
        ExcluirFuncionariosDefinitivamente(*conn, keys);
    } catch (const PgError& e) {
        ShowError(QStringLiteral("Nenhum funcionário foi excluído: o banco de dados recusou a exclusão.\n\n") + e.message());
    }
    CarregarLista();
    m_sessao.Notificador().Alterado(QStringLiteral("dbo.funcionarios"));
}

void TfrmFuncionariosInativos::acDesfazerDemissaoExecute()
{
    PgConnection* conn = m_sessao.Conexao();
    if (!conn)
        return;
    PgTransaction tx(*conn);
    if (!UndoDismissalSelected(*conn, sgLista, colChave))
        return;
    tx.commit();
    CarregarLista();
    m_sessao.Notificador().Alterado(QStringLiteral("dbo.funcionarios"));
}

void TfrmFuncionariosInativos::acRestaurarExecute()
{
    PgConnection* conn = m_sessao.Conexao();
    if (!conn)
        return;
    PgTransaction tx(*conn);
    if (!MarkSelectedGridRows(*conn, sgLista, QStringLiteral("dbo.funcionarios"), 0, QStringLiteral("registros"),
                              QStringLiteral("registro"), colChave, QStringLiteral("func_marcado_exclusao"), QStringLiteral("func_ind")))
        return;
    tx.commit();
    CarregarLista();
    m_sessao.Notificador().Alterado(QStringLiteral("dbo.funcionarios"));
}
