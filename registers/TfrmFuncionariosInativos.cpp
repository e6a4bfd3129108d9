#include "TfrmFuncionariosInativos.h"

#include "Direitos.h"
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

#include <QAbstractItemModel>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const TWOpcaoInt OpAgrupamentoInativos{"Opcoes", "Funcionarios inativos e excluidos agrupamento", 0};

const char* const ListaSql =
    "SELECT rtrim(emp_nome) AS depto, rtrim(func_nome) AS nome, rtrim(car_descricao) AS cargo, "
    "func_dt_adm AS d_admissao, func_dt_dem AS d_demissao, func_ind "
    "FROM dbo.funcionarios INNER JOIN dbo.empresas ON emp_ind = func_empresa "
    "LEFT JOIN dbo.cargos ON car_ind = func_cargo "
    "WHERE dbo.fn_departamentopertencente(func_empresa, $1) = 1 ";

bool naoAgrupar(const TWListWindow& w)
{
    const QAction* a = w.Command(QStringLiteral("acNaoAgrupar"));
    return a && a->isChecked();
}

void recarregar(TWSessao& sessao, TWListWindow& w)
{
    w.CarregarLista();
    sessao.Notificador().Alterado(QStringLiteral("dbo.funcionarios"));
}

TWListCommand comando(const char* name, const QString& caption, std::function<void(TWListWindow& w)> run)
{
    TWListCommand c;
    c.Name = QString::fromLatin1(name);
    c.Caption = caption;
    c.Selection = TWListCommand::Rows::Some;
    c.Toolbar = false;
    c.Run = std::move(run);
    return c;
}

TWListCommand agrupamento(TWSessao& sessao, const char* name, const QString& caption, int valor, bool marcado)
{
    TWListCommand c;
    c.Name = QString::fromLatin1(name);
    c.Caption = caption;
    c.Toolbar = false;
    c.Checkable = true;
    c.Group = QStringLiteral("agrupamento");
    c.Checked = marcado;
    c.Run = [&sessao, valor](TWListWindow& w) {
        if (TWRegistry* reg = sessao.Configuracoes())
            OpAgrupamentoInativos.Gravar(*reg, valor);
        w.CarregarLista();
    };
    return c;
}

}  // namespace

TWListDescriptor DescritorFuncionariosInativos(TWSessao& sessao, TModoInativos modo, int departamento,
                                               const QString& nomeDepartamento)
{
    TWListDescriptor d;
    d.Name = QStringLiteral("frmFuncionariosInativos");
    d.Caption = QStringLiteral("Funcionários");
    d.Title = (modo == InativosExcluidos ? QStringLiteral("Funcionários Excluidos em ")
                                         : QStringLiteral("Funcionários Inativos em ")) +
              nomeDepartamento;
    d.GridName = QStringLiteral("sgFuncionarios");
    d.Conn = sessao.Conexao();
    d.Login = sessao.Login();
    d.Columns = {{QStringLiteral("Depto*"), QStringLiteral("0"), QStringLiteral("L")},
                 {QStringLiteral("Nome"), QStringLiteral("100%"), QStringLiteral("L")},
                 {QStringLiteral("Cargo"), QStringLiteral("160"), QStringLiteral("L")},
                 {QStringLiteral("Admissão"), QStringLiteral("80"), QStringLiteral("C")},
                 {QStringLiteral("Demissão"), QStringLiteral("80"), QStringLiteral("C")},
                 {QString(), QStringLiteral("0"), QStringLiteral("R")}};
    d.KeyColumn = inaChave;

    // A user bound to a department sees only his subtree.
    d.LiveParams = [&sessao, departamento] {
        QVariantList params{departamento};
        if (const TWLogin* l = sessao.Login(); l && l->DepartmentId > 0)
            params << l->DepartmentId;
        return params;
    };
    d.BeforeReload = [&sessao, modo](TWListWindow& w, TWListDescriptor& desc) {
        QString sql = QString::fromUtf8(ListaSql);
        if (const TWLogin* l = sessao.Login(); l && l->DepartmentId > 0)
            sql += QStringLiteral("AND dbo.fn_departamentopertencente(func_empresa, $2) = 1 ");
        sql += modo == InativosExcluidos ? QStringLiteral("AND func_marcado_exclusao = 1 ")
                                         : QStringLiteral("AND func_dt_dem IS NOT NULL ");
        const bool agrupado = !naoAgrupar(w);
        desc.Sql =
            sql + (agrupado ? QStringLiteral("ORDER BY emp_nome, func_nome") : QStringLiteral("ORDER BY func_nome"));
        desc.GroupColumn = agrupado ? inaDepto : -1;
    };
    d.Edit = [&sessao](int key) {
        TItemFuncionario item;
        item.Id = key;
        if (PgConnection* conn = sessao.Conexao())
            item.Nome =
                conn->scalar(QStringLiteral("SELECT rtrim(func_nome) FROM dbo.funcionarios WHERE func_ind = $1"), {key})
                    .toString();
        sessao.Abrir(QStringLiteral("AbrirPropFuncionario"),
                     {{QStringLiteral("funcionarios"), QVariant::fromValue(TListaFuncionarios{item})}});
    };
    d.Notifier = &sessao.Notificador();
    d.RefreshTables = {QStringLiteral("dbo.funcionarios")};

    TWListCommand desfazer =
        comando("acDesfazerDemissao", QStringLiteral("Desfazer Demissão..."), [&sessao](TWListWindow& w) {
            if (!sessao.Conexao())
                return;
            bool diasMovidos = false;
            if (!UndoDismissalSelected(w.Grid(), inaChave, [&](const QList<int>& keys) {
                    diasMovidos = DefinirDemissao(sessao, keys, QDate());
                }))
                return;
            recarregar(sessao, w);
            if (diasMovidos)
                sessao.Notificador().Alterado(QStringLiteral("dbo.aponta"));
        });
    TWListCommand restaurar =
        comando("acRestaurar", QStringLiteral("Restaurar Funcionário..."), [&sessao](TWListWindow& w) {
            PgConnection* conn = sessao.Conexao();
            if (!conn)
                return;
            PgTransaction tx(*conn);
            if (!MarkSelectedGridRows(*conn, w.Grid(), QStringLiteral("dbo.funcionarios"), 0,
                                      QStringLiteral("registros"), QStringLiteral("registro"), inaChave,
                                      QStringLiteral("func_marcado_exclusao"), QStringLiteral("func_ind")))
                return;
            tx.commit();
            recarregar(sessao, w);
        });
    TWListCommand excluir = comando("acExcluir", QStringLiteral("Excluir"), [&sessao](TWListWindow& w) {
        PgConnection* conn = sessao.Conexao();
        if (!conn)
            return;
        if (const TWLogin* l = sessao.Login())
            l->CheckAccess(Direito::AdministrarFuncionarios);
        const QList<int> keys = w.SelectedKeys();
        if (keys.isEmpty())
            return;
        if (!ShowQuestion(SelectionQuestion(QStringLiteral("Excluir"), keys.size(), QStringLiteral("registros"),
                                            QStringLiteral("registro"))))
            return;
        try {
            ExcluirFuncionariosDefinitivamente(*conn, keys);
        } catch (const PgError& e) {
            ShowError(QStringLiteral("Nenhum funcionário foi excluído: o banco de dados recusou a exclusão.\n\n") +
                      e.message());
        }
        recarregar(sessao, w);
    });
    // what each list is for, on its toolbar as well as on the pop-up menu
    desfazer.Toolbar = true;
    restaurar.Toolbar = true;
    excluir.Toolbar = true;

    int agrupar = 0;  // 0 by department, 1 none
    if (TWRegistry* reg = sessao.Configuracoes())
        agrupar = OpAgrupamentoInativos.Ler(*reg) == 1 ? 1 : 0;
    d.Commands = {desfazer, restaurar, excluir,
                  agrupamento(sessao, "acAgruparDepartamento", QStringLiteral("Departamento"), 0, agrupar == 0),
                  agrupamento(sessao, "acNaoAgrupar", QStringLiteral("Não Agrupar"), 1, agrupar == 1)};
    return d;
}

TWListWindow* NovaListaFuncionariosInativos(TWSessao& sessao, TModoInativos modo, int departamento,
                                            const QString& nomeDepartamento, QWidget* parent)
{
    auto* w = new TWListWindow(DescritorFuncionariosInativos(sessao, modo, departamento, nomeDepartamento), parent);
    w->resize(640, 420);
    w->Grid()->ColGroupDisplay = inaNome;
    w->Command(QStringLiteral("acDesfazerDemissao"))->setVisible(modo == InativosDemitidos);
    w->Command(QStringLiteral("acRestaurar"))->setVisible(modo == InativosExcluidos);

    // the grouping in its own menu, on the pop-up and behind a tool button
    auto* agrupar = new QMenu(QStringLiteral("Agrupar por"), w);
    for (const char* name : {"acAgruparDepartamento", "acNaoAgrupar"}) {
        QAction* a = w->Command(QString::fromLatin1(name));
        w->PopupMenu()->removeAction(a);
        agrupar->addAction(a);
    }
    w->PopupMenu()->addMenu(agrupar);
    auto* botao = new QToolButton(w->toolBar());
    botao->setText(QStringLiteral("Agrupar por"));
    botao->setMenu(agrupar);
    botao->setPopupMode(QToolButton::InstantPopup);
    w->toolBar()->addWidget(botao);

    auto* lbStatus = new QLabel(w->clientArea());
    lbStatus->setObjectName(QStringLiteral("lbStatus"));
    lbStatus->setTextFormat(Qt::PlainText);
    lbStatus->setContentsMargins(4, 2, 4, 2);
    if (auto* lay = qobject_cast<QVBoxLayout*>(w->clientArea()->layout()))
        lay->addWidget(lbStatus);
    // counted after each fill of the grid
    TWStringGrid* g = w->Grid();
    auto contar = [g, lbStatus] {
        int n = 0;
        for (int r = g->FixedRows(); r < g->RowCount(); ++r)
            if (g->RowKind(r) == TWRowKind::Data && g->RowKey(r, inaChave) > 0)
                ++n;
        lbStatus->setText(n == 0   ? QStringLiteral("Nenhum Funcionário")
                          : n == 1 ? QStringLiteral("1 Funcionário")
                                   : QStringLiteral("%1 Funcionários").arg(n));
    };
    QObject::connect(g->model(), &QAbstractItemModel::modelReset, lbStatus, contar);
    contar();
    return w;
}
