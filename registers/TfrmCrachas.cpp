/*
 * Lists badges, or employees without one, in a list window driven by a descriptor. Before each
 * reload BeforeReload rebuilds the SQL, the grouping and the title from the checked state of the
 * window's commands and from its sort property. Commands and title clicks therefore only change
 * that state, store the choice in the settings and reload. NovaListaCrachas builds the window from
 * the descriptor and arranges the tool bar, the context menu and the sort clicks. The lambdas hold
 * the session by reference, so it must outlive the window.
 */
#include "TfrmCrachas.h"

#include "Direitos.h"
#include "PgConnection.h"
#include "TWLogin.h"
#include "TWOpcao.h"
#include "TWRegistry.h"
#include "TWSessao.h"
#include "TWStringGrid.h"
#include "WDialogs.h"
#include "WGridSql.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace {

const TWOpcaoInt OpAgrupamentoCrachas{"Opcoes", "Agrupamento crachas", 1};
const TWOpcaoInt OpClassificacaoCrachas{"Opcoes", "Classificacao Crachas", 1};

// The window's sort (1 by name, 2 by number), set by a click on a column title.
const char* const PropClassificacao = "classificacao";

// A command the window does not have counts as unchecked.
bool marcado(const TWListWindow& w, const char* name)
{
    const QAction* a = w.Command(QString::fromLatin1(name));
    return a && a->isChecked();
}

// A badge key of 0 asks for a new badge, and an employee key of 0 as well leaves the employee to
// be chosen.
void abrirCracha(TWSessao& sessao, int cracha, int funcionario)
{
    sessao.Abrir(QStringLiteral("AbrirCrachaNovo"),
                 {{QStringLiteral("chave"), cracha}, {QStringLiteral("funcionario"), funcionario}});
}

// Builds one of two exclusive choices sharing the group "agrupamento". Run stores the value for
// windows opened later, while the reload of this window reads the checked action and not the
// setting.
TWListCommand agrupamento(TWSessao& sessao, const char* name, const QString& caption, int valor, bool checked)
{
    TWListCommand c;
    c.Name = QString::fromLatin1(name);
    c.Caption = caption;
    c.Toolbar = false;
    c.Checkable = true;
    c.Group = QStringLiteral("agrupamento");
    c.Checked = checked;
    c.Run = [&sessao, valor](TWListWindow& w) {
        if (TWRegistry* reg = sessao.Configuracoes())
            OpAgrupamentoCrachas.Gravar(*reg, valor);
        w.CarregarLista();
    };
    return c;
}

}  // namespace

TWListDescriptor DescritorCrachas(TWSessao& sessao)
{
    TWListDescriptor d;
    d.Name = QStringLiteral("frmCrachas");
    d.Caption = QStringLiteral("Crachás");
    d.GridName = QStringLiteral("sgCrachas");
    d.Conn = sessao.Conexao();
    d.Login = sessao.Login();
    // The order must match both TColunaCrachas and the SELECT list in BeforeReload, because cells
    // are addressed by these positions. The columns of width 0 carry the department and the two
    // keys without showing them.
    d.Columns = {{QString(), QStringLiteral("0"), QStringLiteral("L")},
                 {QStringLiteral("Funcionário"), QStringLiteral("100%"), QStringLiteral("L")},
                 {QStringLiteral("Número"), QStringLiteral("120"), QStringLiteral("R")},
                 {QStringLiteral("Data Inicial"), QStringLiteral("85"), QStringLiteral("C")},
                 {QStringLiteral("Data Final"), QStringLiteral("85"), QStringLiteral("C")},
                 {QStringLiteral("Indice*"), QStringLiteral("0"), QStringLiteral("R")},
                 {QStringLiteral("Func*"), QStringLiteral("0"), QStringLiteral("R")}};
    // Rows are identified by employee, since one without a badge has no badge key.
    d.KeyColumn = craFunc;
    d.PrintTitle = QStringLiteral("Crachás");
    d.Notifier = &sessao.Notificador();
    d.RefreshTables = {QStringLiteral("dbo.crachas")};

    // A user bound to a department sees only his subtree.
    d.LiveParams = [&sessao] {
        // The first value feeds $1. The second is added under the same condition that puts $2 into
        // the SQL, and the two conditions must change together or the placeholders and values no
        // longer agree.
        QVariantList params{sessao.DepartamentoAtual()};
        if (const TWLogin* l = sessao.Login(); l && l->DepartmentId > 0)
            params << l->DepartmentId;
        return params;
    };
    d.BeforeReload = [&sessao](TWListWindow& w, TWListDescriptor& desc) {
        // Grouping is the default: it is dropped only when acNaoAgrupar is checked.
        const bool semCracha = marcado(w, "acExibir");
        const bool agrupado = !marcado(w, "acNaoAgrupar");
        // The LEFT join keeps employees without a badge row, whose badge columns are then NULL,
        // and the later test on cra_numero keeps only those. The INNER join lists just employees
        // with badges. A number marked hexadecimal is displayed that way, so 255 appears as FF.
        QString sql =
            QStringLiteral(
                "SELECT rtrim(emp_nome) AS depto, rtrim(func_nome) AS funcionario, "
                "CASE WHEN cra_ind IS NULL THEN 'Sem Cracha' WHEN cra_numero_hexa = 1 THEN upper(to_hex(cra_numero)) "
                "ELSE cra_numero::text END AS numero, cra_datainicial AS d_inicial, cra_datafinal AS d_final, cra_ind, "
                "func_ind "
                "FROM dbo.funcionarios %1 JOIN dbo.crachas ON cra_func = func_ind INNER JOIN dbo.empresas ON emp_ind = "
                "func_empresa "
                "WHERE dbo.fn_departamentopertencente(func_empresa, $1) = 1 ")
                .arg(semCracha ? QStringLiteral("LEFT") : QStringLiteral("INNER"));
        if (const TWLogin* l = sessao.Login(); l && l->DepartmentId > 0)
            sql += QStringLiteral("AND dbo.fn_departamentopertencente(func_empresa, $2) = 1 ");
        if (semCracha)
            sql += QStringLiteral("AND cra_numero IS NULL ");
        // The property is 0 until a title is clicked in this window, and only then does the stored
        // choice apply. Any stored value other than 2 sorts by name. After a click the window
        // keeps its own sort, whatever the setting becomes.
        int classificacao = w.property(PropClassificacao).toInt();
        if (classificacao == 0) {
            TWRegistry* reg = sessao.Configuracoes();
            classificacao = reg && OpClassificacaoCrachas.Ler(*reg) == 2 ? 2 : 1;
        }
        // Sorting uses the column cra_numero and not the text shown, so 9 comes before 10 and
        // hexadecimal badges fall in by value.
        const QString ordem =
            classificacao == 2 ? QStringLiteral("cra_numero, func_nome") : QStringLiteral("func_nome, cra_datainicial");
        // The department goes first when grouping, so that its rows are adjacent. Grouped and
        // sorted by number this gives ORDER BY emp_nome, cra_numero, func_nome.
        desc.Sql =
            sql + (agrupado ? QStringLiteral("ORDER BY emp_nome, ") + ordem : QStringLiteral("ORDER BY ") + ordem);
        desc.GroupColumn = agrupado ? craDepto : -1;
        desc.Title = semCracha ? QStringLiteral("Funcionários sem Crachá") : QStringLiteral("Crachás");
    };

    // New, Properties and Delete are the list base's, behind the badge right: a row stands for its
    // employee (so one without a badge can be chosen for a new one) and deletes its badge.
    d.NewCaption = QStringLiteral("Novo Crachá");
    d.New = [&sessao] { abrirCracha(sessao, 0, 0); };
    // qMax turns a negative key into 0, so a row without a badge opens a new one for its employee.
    d.EditRow = [&sessao](const TWListWindow& w, int row) {
        abrirCracha(sessao, qMax(0, w.Grid()->RowKey(row, craCracha)), qMax(0, w.Grid()->RowKey(row, craFunc)));
    };
    d.Table = QStringLiteral("dbo.crachas");
    d.KeyField = QStringLiteral("cra_ind");
    // Deletion needs the badge key, as the row key is the employee and would point at the wrong
    // record in dbo.crachas.
    d.DeleteKeyColumn = craCracha;
    d.EditRight = Direito::EditarCrachas;
    d.DeleteRight = d.EditRight;

    // Toggles between the badges and the employees without one.
    TWListCommand exibir;
    exibir.Name = QStringLiteral("acExibir");
    exibir.Caption = QStringLiteral("Exibir Funcionários sem Crachá");
    exibir.Checkable = true;
    // The caption names the list the next click will show, the opposite of the current one.
    exibir.CaptionNow = [](const TWListWindow& w) {
        return marcado(w, "acExibir") ? QStringLiteral("Exibir Funcionários com Crachá")
                                      : QStringLiteral("Exibir Funcionários sem Crachá");
    };
    exibir.Run = [](TWListWindow& w) { w.CarregarLista(); };

    // The stored grouping only sets which command starts out checked. Without settings the list
    // starts grouped.
    TWRegistry* reg = sessao.Configuracoes();
    const bool naoAgrupar = reg && OpAgrupamentoCrachas.Ler(*reg) == 2;
    d.Commands = {exibir,
                  agrupamento(sessao, "acAgruparDepartamento", QStringLiteral("Por Departamento"), 1, !naoAgrupar),
                  agrupamento(sessao, "acNaoAgrupar", QStringLiteral("Não Agrupar"), 2, naoAgrupar)};
    return d;
}

TWListWindow* NovaListaCrachas(TWSessao& sessao, QWidget* parent)
{
    auto* w = new TWListWindow(DescritorCrachas(sessao), parent);
    w->resize(640, 440);
    // The group column has no width of its own, so the employee column is named for the group's
    // display.
    w->Grid()->ColGroupDisplay = craFuncionario;
    QAction* exibir = w->Command(QStringLiteral("acExibir"));

    // the display toggle before Print, as the tool bar always showed it
    w->toolBar()->removeAction(exibir);
    w->toolBar()->insertAction(w->Command(QStringLiteral("acImprimir")), exibir);

    // One menu serves both the tool bar button and the context menu, so both show the same checked
    // choice.
    auto* agrupar = new QMenu(QStringLiteral("Agrupar"), w);
    agrupar->addAction(w->Command(QStringLiteral("acAgruparDepartamento")));
    agrupar->addAction(w->Command(QStringLiteral("acNaoAgrupar")));
    auto* botao = new QToolButton(w->toolBar());
    botao->setText(QStringLiteral("Agrupar"));
    botao->setMenu(agrupar);
    botao->setPopupMode(QToolButton::InstantPopup);
    w->toolBar()->addWidget(botao);
    // The base's entries are replaced. New and Properties get their own entries, with dots in the
    // text, that trigger the commands without changing the commands' captions.
    w->PopupMenu()->clear();
    w->PopupMenu()->addAction(QStringLiteral("Novo Crachá..."), w->Command(QStringLiteral("acNovo")),
                              &QAction::trigger);
    w->PopupMenu()->addAction(QStringLiteral("Propriedades..."), w->Command(QStringLiteral("acPropriedades")),
                              &QAction::trigger);
    w->PopupMenu()->addAction(w->Command(QStringLiteral("acExcluir")));
    w->PopupMenu()->addSeparator();
    w->PopupMenu()->addMenu(agrupar);

    // Clicks on titles other than employee and number are ignored. The window is the connection's
    // context object, so the handler goes away with it.
    QObject::connect(w->Grid()->horizontalHeader(), &QHeaderView::sectionClicked, w, [w, &sessao](int section) {
        if (section != craFuncionario && section != craNumero)
            return;
        GuardedCall([w, &sessao, section] {
            const int classificacao = section == craNumero ? 2 : 1;
            // Must be set before the reload, which reads it in BeforeReload.
            w->setProperty(PropClassificacao, classificacao);
            if (TWRegistry* reg = sessao.Configuracoes())
                OpClassificacaoCrachas.Gravar(*reg, classificacao);
            w->CarregarLista();
        });
    });
    return w;
}
