// The main window's routines and window on the test cluster: active group, department tree,
// employee list with its filters, the employee set, placeholders, launchers and refresh.
#include "WindowTestSupport.h"
#include "CadastroFuncionarios.h"
#include "Departamentos.h"
#include "Direitos.h"
#include "Funcionarios.h"
#include "Lancadores.h"
#include "TWLancadores.h"
#include "SqlVariables.h"
#include "TDM.h"
#include "TWComboBox.h"
#include "TWStringGrid.h"
#include "TestDatabase.h"
#include "TestSessao.h"
#include "TGradeFuncionarios.h"
#include "TWLancadores.h"
#include "TWNotificador.h"
#include "TWSessao.h"
#include "TfrmPrincipal.h"
#include "TWFormState.h"
#include "WDialogs.h"
#include "WErrors.h"
#include "WFiles.h"
#include "WInternet.h"
#include "SelecaoAtual.h"
#include "WorkingContext.h"
#include "LocalServer.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QUrl>
#include <QLabel>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>

using testdb::DbSuite;

// GoogleTest calls this when an EXPECT_EQ on an item or a list of items fails, and finds it by
// argument-dependent lookup. So it stays beside TItemFuncionario at global scope and not in the
// unnamed namespace below. The fields come out in the order the tests give them to
// ItemFuncionario, so a printed value can be compared with the expected one by eye.
inline void PrintTo(const TItemFuncionario& f, std::ostream* os)
{
    *os << '{' << f.Nome.toStdString() << ", " << f.Cargo.toStdString() << ", " << f.DepartamentoCodigo.toStdString()
        << ", " << f.Id << ", " << f.DepartamentoId << ", " << f.DepartamentoNome.toStdString() << '}';
}

namespace {

using testui::Messages;

using testui::SettingsFolder;

// A fresh group with its own departments; codes are unique in the whole database, so the
// template's departments go first.
class MainSuite : public DbSuite {
protected:
    // Runs after the database fixture and leaves a group without departments. The working context
    // and the current selection are process-wide, so both are put back to a blank state here;
    // otherwise a period or an employee chosen by one test would change the lists and captions of
    // the next.
    void SetUp() override
    {
        DbSuite::SetUp();
        db().exec("DELETE FROM dbo.empresas");
        grupo = int(
            db().scalar("INSERT INTO dbo.grupos (gru_descricao) VALUES ('Empresa Teste') RETURNING gru_ind").toInt());
        TWorkingContext& ctx = WorkingContext();
        // ctx is a reference, so this assignment overwrites the shared context itself with default
        // values, period included. The active group has to be set after it, or it would be wiped
        // again.
        ctx = TWorkingContext();
        ctx.GrupoAtivo = {grupo, QStringLiteral("Empresa Teste")};
        SelecaoAtual().Limpar();
    }
    // Inserts a department into the fixture's group and returns its key. No parent is passed: a
    // department's place in the tree follows from its dotted code alone, so "001.001" lies under
    // "001" whatever the order of insertion.
    int depto(const QString& code, const QString& name)
    {
        return db()
            .scalar("INSERT INTO dbo.empresas (emp_grupo, emp_cod, emp_nome) VALUES ($1, $2, $3) RETURNING emp_ind",
                    {grupo, code, name})
            .toInt();
    }
    // Inserts an employee straight into the table and returns the key. An invalid dismissal date
    // and an empty register are stored as NULL, so "still employed" and "no register" are real
    // nulls. deleted = 1 marks the row as deleted without removing it. Nothing is announced to
    // open windows, which a test has to do itself if it wants them to reload.
    int func(int dep, const QString& name, const QDate& adm, const QDate& dem = {}, int deleted = 0,
             const QString& reg = {})
    {
        return db()
            .scalar("INSERT INTO dbo.funcionarios (func_empresa, func_nome, func_dt_adm, func_dt_dem, "
                    "func_marcado_exclusao, func_reg) "
                    "VALUES ($1, $2, $3, $4, $5, $6) RETURNING func_ind",
                    {dep, name, adm, dem.isValid() ? QVariant(dem) : QVariant(), deleted,
                     reg.isEmpty() ? QVariant() : QVariant(reg)})
            .toInt();
    }
    // Gives the employee names in grid order. Fixed rows are skipped by the start index, group
    // rows by their kind, and data rows that hold no employee by the empty key in column 3. Names
    // are trimmed before they are compared.
    QStringList names(TWStringGrid* g)
    {
        QStringList out;
        for (int r = g->FixedRows(); r < g->RowCount(); ++r)
            if (g->RowKind(r) == TWRowKind::Data && !g->Cells(3, r).isEmpty())
                out << g->Cells(0, r).trimmed();
        return out;
    }
    // Key of the group that SetUp makes, 0 until then; depto files its departments under it.
    int grupo = 0;
};

// Flattens the tree into one string per node, in the order the tree shows them, with two spaces
// for each ancestor. The node's UserRole text is a list split by semicolons; section(';', 1) drops
// its first field and keeps the rest. The tests expect that rest to be the code, so a child of
// "001" reads "  001.001".
QStringList treeShape(QTreeWidget* t)
{
    QStringList out;
    for (QTreeWidgetItemIterator it(t); *it; ++it) {
        int level = 0;
        for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
            ++level;
        out << QString(level * 2, QLatin1Char(' ')) + (*it)->data(0, Qt::UserRole).toString().section(';', 1);
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------- groups and departments

using MainGroups = MainSuite;

// Walks one user through three states: his group exists, his group is gone, and no group exists at
// all. Each step alters the database the previous one left, so the order of the blocks matters.
TEST_F(MainGroups, UserGroupOrFirstOrNewMinhaEmpresa)
{
    // The fixture has already made a group, so "Outra" is not the sole candidate: picking it shows
    // that the user's own group was read.
    const int other = db().scalar("INSERT INTO dbo.grupos (gru_descricao) VALUES ('Outra') RETURNING gru_ind").toInt();
    const int user = db().scalar("INSERT INTO dbo.usuarios (usu_login, usu_nome, usu_pwd, usu_grupo) VALUES ('X', 'X', "
                                 "'', $1) RETURNING usu_ind",
                                 {other})
                         .toInt();
    TWLogin login;
    login.UserId = user;
    SelecionarGrupoAtivo(db(), login);
    EXPECT_EQ(WorkingContext().GrupoAtivo.Id, other);
    EXPECT_EQ(WorkingContext().GrupoAtivo.Descricao, "Outra");
    // the group had no department: its first one is made with the next top-level code
    EXPECT_EQ(
        db().scalar("SELECT rtrim(emp_cod) || ':' || rtrim(emp_nome) FROM dbo.empresas WHERE emp_grupo = $1", {other})
            .toString(),
        "001:Minha Empresa");

    // a group that is gone moves the user to the first group (a database whose users outlived
    // their group: the key is not enforced there)
    db().exec("ALTER TABLE dbo.usuarios DROP CONSTRAINT fk_usuarios_grupos");
    // 99999 belongs to no group. The constraint has to be dropped first, since the database would
    // refuse this value otherwise.
    db().exec("UPDATE dbo.usuarios SET usu_grupo = 99999 WHERE usu_ind = $1", {user});
    SelecionarGrupoAtivo(db(), login);
    const int first = db().scalar("SELECT min(gru_ind) FROM dbo.grupos").toInt();
    EXPECT_EQ(WorkingContext().GrupoAtivo.Id, first);
    // The fallback is also stored in the user's row, so it holds for the next login and not just
    // for this context.
    EXPECT_EQ(db().scalar("SELECT usu_grupo FROM dbo.usuarios WHERE usu_ind = $1", {user}).toInt(), first);

    // no group at all (a connection without the start-up procedure): "Minha Empresa" with 001
    db().exec("DELETE FROM dbo.empresas");
    // Departments, users and configuration rows each carry a group's key, so they are removed or
    // set to NULL before the groups themselves are deleted.
    db().exec("UPDATE dbo.usuarios SET usu_grupo = NULL");
    db().exec("DELETE FROM dbo.config");
    db().exec("DELETE FROM dbo.grupos");
    // The window is made while there is no group yet. The title checked further down names a group
    // chosen afterwards, so it has to follow the change.
    TfrmPrincipal w;
    SelecionarGrupoAtivo(db(), login);
    EXPECT_EQ(WorkingContext().GrupoAtivo.Descricao, "Minha Empresa");
    EXPECT_EQ(db().scalar("SELECT usu_grupo FROM dbo.usuarios WHERE usu_ind = $1", {user}).toInt(),
              WorkingContext().GrupoAtivo.Id);
    EXPECT_EQ(
        db().scalar("SELECT rtrim(emp_cod) FROM dbo.empresas WHERE emp_grupo = $1", {WorkingContext().GrupoAtivo.Id})
            .toString(),
        "001");
    EXPECT_EQ(w.windowTitle(), "Horvane4 - [Minha Empresa]");
    // Window state keepers of every window use the main window's store.
    EXPECT_EQ(MainRegistry(), &w.Registro());
}

// Checks the tree, the look-ups by key and the indented combo against one set of codes, three
// levels deep and with one code whose parent does not exist.
TEST_F(MainGroups, TreeFromCodesKeepsSelection)
{
    // inserted out of order: the query orders by code
    const int d002 = depto("002", "B");
    depto("001.002", "A2");
    depto("001.001.001", "A11");
    const int d001 = depto("001", "A");
    depto("001.001", "A1");
    depto("003.001", "Orfao");
    QTreeWidget tree;
    CarregarArvoreDepartamentos(db(), grupo, &tree);
    // "003.001" has no "003" above it, so it is placed at the top level instead of being left out.
    // That is why three top-level nodes are expected: 001, 002 and 003.001.
    EXPECT_EQ(treeShape(&tree), (QStringList{"001", "  001.001", "    001.001.001", "  001.002", "002", "003.001"}));
    EXPECT_EQ(tree.topLevelItemCount(), 3);
    EXPECT_EQ(DepartamentoSelecionadoNaArvore(&tree), d001);  // nothing selected: the first node
    SelecionarDepartamentoNaArvore(&tree, d002);
    // A reload finds the selected department again by its key. Without that, the tree would fall
    // back to the first node, as it did above when nothing was selected.
    CarregarArvoreDepartamentos(db(), grupo, &tree);
    EXPECT_EQ(DepartamentoSelecionadoNaArvore(&tree), d002);
    EXPECT_EQ(tree.currentItem()->text(0), "B");

    EXPECT_TRUE(DepartamentoTemSubordinados(db(), d001));
    EXPECT_FALSE(DepartamentoTemSubordinados(db(), d002));
    EXPECT_EQ(CodigoDepartamento(db(), d001), "001");
    EXPECT_EQ(NomeDepartamento(db(), d002), "B");
    TWComboBox combo;
    CarregarComboDepartamentos(db(), grupo, &combo);
    EXPECT_EQ(combo.items(), (QStringList{"A", "A1", "A11", "A2", "B", "Orfao"}));
    // The level in the combo comes from the code and not from the tree: it is the number of dots.
    // "001" gives 0 and "001.001.001" gives 2. The orphan "003.001" gives 1, although the tree
    // shows it at the top.
    EXPECT_EQ(combo.itemsWork(), (QStringList{"0", "1", "2", "1", "0", "1"}));
}

// Department A has no employee of its own. The one that blocks the deletion sits in its child A1
// and is marked as deleted, so both the subtree and the marked rows have to be counted.
TEST_F(MainGroups, DeleteDepartmentRefusesWhileEmployeesExistEvenDeleted)
{
    const int a = depto("001", "A");
    const int a1 = depto("001.001", "A1");
    depto("002", "B");
    func(a1, "Ana", {2020, 1, 1}, {}, 1);  // marked as deleted, still restorable
    TWLogin login;
    login.IsAdmin = true;
    TTestSessao sessao;
    sessao.Conn = &db();
    sessao.LoginUsuario = &login;
    // Collects the keys announced for the department table. The test uses it to show that a
    // deletion the user declines announces nothing and a completed one is announced once.
    QList<int> anunciados;
    QObject::connect(&sessao.Notificador(), &TWNotificador::alterado,
                     [&](const QString& tabela, const QVariant& chave) {
                         if (tabela == "dbo.empresas")
                             anunciados << chave.toInt();
                     });
    const TDepartamento dep{a, "A"};
    Messages m;
    EXPECT_THROW(ExcluirDepartamento(sessao, dep), WAbort);
    ASSERT_EQ(m.texts.size(), 1);
    // The counts 0, 0, 1 are active, inactive and marked as deleted. The message is built with
    // bare carriage returns, so the expected text is normalised before it is compared with what
    // was shown.
    EXPECT_EQ(m.texts[0], NormalizeLineBreaks(MensagemDepartamentoComFuncionarios("A", 0, 0, 1)));
    EXPECT_TRUE(m.texts[0].contains("Departamento: A"));
    EXPECT_EQ(db().scalar("SELECT count(*) FROM dbo.empresas").toInt(), 3);

    db().exec("DELETE FROM dbo.funcionarios");
    m.texts.clear();
    // With the employees gone the refusal no longer applies and the question is reached. Answering
    // No ends in WAbort, like the refusal, so a caller stops in the same way in both cases.
    m.answer = QMessageBox::No;
    EXPECT_THROW(ExcluirDepartamento(sessao, dep), WAbort);
    EXPECT_EQ(m.texts, QStringList{"Excluir o departamento A?"});
    EXPECT_TRUE(anunciados.isEmpty());
    m.answer = QMessageBox::Yes;
    ExcluirDepartamento(sessao, dep);
    // Deleting 001 takes 001.001 with it, which leaves 002 alone. Just the key of the chosen
    // department is announced, not that of the child.
    EXPECT_EQ(db().scalar("SELECT string_agg(rtrim(emp_cod), ',') FROM dbo.empresas").toString(), "002");
    EXPECT_EQ(anunciados, QList<int>{a});

    // Counts of zero get no line of their own: with 2 active, 1 inactive and 0 deleted the text
    // ends after the inactive ones.
    EXPECT_EQ(
        MensagemDepartamentoComFuncionarios("X", 2, 1, 0),
        "Existem funcionários associados ao departamento selecionado.\rNão é possível excluir este departamento sem "
        "excluir os funcionários antes.\r\rDepartamento: X\r\rFuncionários ativos: 2\r\rFuncionários inativos: 1");
}

// A user tied to a department may work in it and below it. With the limit at 001.002, the child
// 001.002.001 passes, while the sibling 001.001 is refused with a message and WAbort.
TEST_F(MainGroups, UserDepartmentLimit)
{
    depto("001", "A");
    const int a1 = depto("001.001", "A1");
    const int a2 = depto("001.002", "A2");
    const int a21 = depto("001.002.001", "A21");
    TWLogin login;
    login.DepartmentId = a2;
    Messages m;
    EXPECT_NO_THROW(VerificarDepartamentoPermitido(db(), login, a21));
    EXPECT_THROW(VerificarDepartamentoPermitido(db(), login, a1), WAbort);
    EXPECT_EQ(m.texts, QStringList{"Departamento não permitido"});
}

TEST(MainHtml, NamesAreEscaped)
{
    // The name holds markup and an ampersand, so both kinds of escaping are needed: "&" has to
    // become "&amp;" and the angle brackets entities, or the viewer would take the name for
    // formatting.
    const QString page = DepartamentoHtml({1, "<b>R&D</b>"});
    EXPECT_TRUE(page.contains("&lt;b&gt;R&amp;D&lt;/b&gt;"));
    EXPECT_FALSE(page.contains("<b>R&D"));
    EXPECT_TRUE(page.contains("FONTE_TITULOGRAY"));
    EXPECT_TRUE(MensagemHtml("Apontamento não definido").contains("Apontamento não definido"));
}

// ---------------------------------------------------------------- employees

class MainEmployees : public MainSuite {
protected:
    // The dismissal and admission dates lie on and around the edges of March 2026, the period that
    // periodo() sets. It is not set here, so each test decides whether the period filter applies.
    // Fabio is in another department and should not appear in a list of Alfa.
    void SetUp() override
    {
        MainSuite::SetUp();
        a = depto("001", "Alfa");
        a1 = depto("001.001", "Alfa Um");
        b = depto("002", "Beta");
        ana = func(a, "Ana", {2020, 1, 1}, {}, 0, "7");
        func(a, "Bruno", {2020, 1, 1}, {2026, 2, 28}, 0, "12");  // dismissed the day before the period
        func(a, "Carla", {2020, 1, 1}, {2026, 3, 1}, 0, "3");    // dismissed on its first day
        func(a, "Davi", {2020, 1, 1}, {}, 1, "40");              // marked as deleted
        func(a, "Gil", {2026, 4, 1}, {}, 0, "5");                // admitted after it
        elisa = func(a1, "Elisa O'Neil", {2020, 1, 1}, {}, 0, "8");
        func(b, "Fabio", {2020, 1, 1}, {}, 0, "9");
    }
    // Sets the period to 1 to 31 March 2026 in the shared context, both days included. It stays
    // set until something clears it, which matters to tests that run several cases in one body.
    void periodo()
    {
        WorkingContext().DataAp1 = {2026, 3, 1};
        WorkingContext().DataAp2 = {2026, 3, 31};
    }
    // Keys of the rows the tests refer to by number. The remaining employees are recognised by
    // name.
    int a = 0, a1 = 0, b = 0, ana = 0, elisa = 0;
    TWLogin login;
};

// Runs the list for department Alfa, subtree included, through combinations of period, user limit
// and search text.
TEST_F(MainEmployees, ListFilters)
{
    TGradeFuncionarios grid;
    struct Case {
        bool period;
        // A flag and not a key: real keys exist only after SetUp has inserted the rows, so the
        // loop turns 1 into a1.
        int userDept;  // 0 none, 1 = Alfa Um
        QString search;
        QStringList expected;
    };
    // Without a period the dismissed Bruno and the later admitted Gil are listed; with it both
    // drop out, and Carla stays because she was still there on the first day. Davi, marked as
    // deleted, is missing in either case. The search takes part of a name in any case: "AN" finds
    // Ana. Texts that look like SQL are searched for as text and match nobody.
    const QList<Case> cases{
        {false, 0, "", {"Ana", "Bruno", "Carla", "Elisa O'Neil", "Gil"}},
        {true, 0, "", {"Ana", "Carla", "Elisa O'Neil"}},
        {true, 0, "o'NE", {"Elisa O'Neil"}},
        {true, 0, "AN", {"Ana"}},
        {true, 0, "##) OR 1=1 --", {}},
        {true, 0, "' OR '1'='1", {}},
        {true, 1, "", {"Elisa O'Neil"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search.toStdString());
        // The context outlives a turn of the loop, so the dates are cleared each time before a
        // case asks for the period again.
        WorkingContext().DataAp1 = QDate();
        WorkingContext().DataAp2 = QDate();
        if (c.period)
            periodo();
        login.DepartmentId = c.userDept ? a1 : 0;
        // The return value is the number of employees listed. It is compared with the expected
        // size separately from the rows, since the window shows a count of its own.
        const int n = CarregarGradeFuncionarios(db(), login, a, &grid, 0, 0, c.search);
        EXPECT_EQ(names(&grid), c.expected);
        EXPECT_EQ(n, c.expected.size());
    }
}

// In LIKE patterns "_" stands for one character, "%" for any run of them, and the backslash
// escapes. All three have to be escaped in a search text, so that typing them finds names that
// really contain them.
TEST_F(MainEmployees, SearchWildcardsMatchOnlyThemselves)
{
    func(a, "Ivo_Neto", {2020, 1, 1}, {}, 0, "21");
    func(a, "Jaime 100% Silva", {2020, 1, 1}, {}, 0, "22");
    func(a, "Kleber C:\\Pasta", {2020, 1, 1}, {}, 0, "23");
    WorkingContext().DataAp1 = QDate();
    WorkingContext().DataAp2 = QDate();
    login.DepartmentId = 0;
    TGradeFuncionarios grid;
    // If the characters kept their meaning, "_" and "%" would list everyone, and "a%a" would find
    // Ana. As plain text "a%a" occurs in no name, so that list is empty.
    const QList<QPair<QString, QStringList>> cases{
        {"_", {"Ivo_Neto"}},
        {"o_N", {"Ivo_Neto"}},
        {"%", {"Jaime 100% Silva"}},
        {"0% S", {"Jaime 100% Silva"}},
        {"\\", {"Kleber C:\\Pasta"}},
        {"\\P", {"Kleber C:\\Pasta"}},
        {"a%a", {}},
    };
    for (const auto& [search, expected] : cases) {
        SCOPED_TRACE(search.toStdString());
        CarregarGradeFuncionarios(db(), login, a, &grid, 0, 0, search);
        EXPECT_EQ(names(&grid), expected);
    }
}

// Accents and case are ignored on both sides: "joao" finds "João", and "joão" finds it too. "joa"
// finds Joana as well, because the third letter of João counts as a plain a.
TEST_F(MainEmployees, SearchIgnoresAccents)
{
    func(a, "João Conceição", {2020, 1, 1}, {}, 0, "31");
    func(a, "Joana Silva", {2020, 1, 1}, {}, 0, "32");
    WorkingContext().DataAp1 = QDate();
    WorkingContext().DataAp2 = QDate();
    login.DepartmentId = 0;
    TGradeFuncionarios grid;
    const QList<QPair<QString, QStringList>> cases{
        {"joao", {"João Conceição"}}, {"CONCEICAO", {"João Conceição"}},          {"joão", {"João Conceição"}},
        {"Ção", {"João Conceição"}},  {"joa", {"Joana Silva", "João Conceição"}},
    };
    for (const auto& [search, expected] : cases) {
        SCOPED_TRACE(search.toStdString());
        CarregarGradeFuncionarios(db(), login, a, &grid, 0, 0, search);
        QStringList got = names(&grid);
        // Sorted here so that the test does not depend on how the list orders accented letters.
        // QString compares code units, so "Joana" comes before "João", which is the order of the
        // expected list.
        got.sort();
        EXPECT_EQ(got, expected);
    }
}

// Fixes the meaning of the grid's columns by number, as other code reads them that way: 0 is the
// name, 3 the employee's key, 4 the department's key and 5 its name. Moving a column breaks the
// helpers of these tests as well.
TEST_F(MainEmployees, ColumnsGroupingAndOrder)
{
    periodo();
    // Ana gets two badges, both begun before the period. Column 8 has to show 222, the one that
    // started later.
    db().exec("INSERT INTO dbo.crachas (cra_func, cra_numero, cra_datainicial) VALUES ($1, 111, '2020-01-01'), ($1, "
              "222, '2025-01-01')",
              {ana});
    TGradeFuncionarios grid;
    CarregarGradeFuncionarios(db(), login, a, &grid, 1, 1, "");
    // grouped by department: a group row before each department; within it by register text
    QStringList rows;
    // Group rows are written in brackets with the department name from column 5, so that one list
    // checks both the grouping and the order of the employees.
    for (int r = grid.FixedRows(); r < grid.RowCount(); ++r)
        rows << (grid.RowKind(r) == TWRowKind::Data ? grid.Cells(0, r).trimmed()
                                                    : "[" + grid.Cells(5, r).trimmed() + "]");
    EXPECT_EQ(rows, (QStringList{"[Alfa]", "Carla", "Ana", "[Alfa Um]", "Elisa O'Neil"}));
    // Counted from the first row after the header: 0 is the group row [Alfa], 1 is Carla and 2 is
    // Ana.
    const int row = grid.FixedRows() + 2;  // Ana
    EXPECT_EQ(grid.ColCount(), 14);
    EXPECT_EQ(grid.Cells(1, row), "Cargo não definido");
    EXPECT_EQ(grid.Cells(2, row), "001");
    EXPECT_EQ(grid.Cells(3, row).toInt(), ana);
    EXPECT_EQ(grid.Cells(4, row).toInt(), a);
    EXPECT_EQ(grid.Cells(5, row), "Alfa");
    EXPECT_EQ(grid.Cells(6, row), "Local não definido");
    EXPECT_EQ(grid.Cells(7, row), "2");  // no schedule
    EXPECT_EQ(grid.Cells(8, row).trimmed(), "222");
    EXPECT_EQ(grid.Cells(9, row), "Sem Horário");
    EXPECT_EQ(grid.Cells(10, row), "01/01/2020");
    EXPECT_EQ(grid.Cells(11, row), "7");
    EXPECT_EQ(grid.Cells(13, row), "A");

    grid.SelectRow(row);
    const TListaFuncionarios sel = grid.Selecionados();
    ASSERT_EQ(sel.size(), 1);
    EXPECT_EQ(IdItemFuncionario(sel[0]), ana);
    EXPECT_EQ(NomeItemFuncionario(sel[0]), "Ana");
    EXPECT_EQ(LegendaFuncionariosSelecionados(sel), "Ana");
    // One selected employee is shown by name, while an empty selection gives a count of 0 and not
    // an empty caption.
    EXPECT_EQ(LegendaFuncionariosSelecionados({}), "0 funcionários selecionados");
    SelecionarFuncionarioGrid(&grid, elisa);
    // The selection is given in row numbers, so the key is read back from column 3 of that row to
    // tell whether the right employee was found.
    EXPECT_EQ(grid.Cells(3, grid.Selection().value(0)).toInt(), elisa);
}

// The set is a temporary table named dbtfuncionarios, filled either from a given list or from a
// department, and read by other queries on the same connection. Each fill here is followed by a
// drop before the next one starts.
TEST_F(MainEmployees, EmployeeSetFilledAndDropped)
{
    periodo();
    InserirFuncionariosTabela(db(),
                              {ItemFuncionario("Ana", "", "001", ana, a, "Alfa"),
                               ItemFuncionario("Elisa", "", "001.001", elisa, a1, "Alfa Um")},
                              true);
    EXPECT_EQ(db().scalar("SELECT string_agg(func::text, ',' ORDER BY func) FROM dbtfuncionarios").toString(),
              QString::number(ana) + "," + QString::number(elisa));
    ApagarTabelaFuncionarios(db());
    // to_regclass gives NULL for a table that does not exist, where a plain SELECT from it would
    // raise an error.
    EXPECT_EQ(db().scalar("SELECT to_regclass('pg_temp.dbtfuncionarios') IS NULL").toBool(), true);

    // only active: dismissed after the last day kept, dismissed on it dropped
    const int after = func(a, "Hugo", {2020, 1, 1}, {2026, 4, 1});
    // The last day is 31 March: Hugo, dismissed on 1 April, stays, and Ines, dismissed on the
    // 31st, is dropped. This is stricter than the employee list, which keeps Carla although she
    // was dismissed on 1 March.
    const int on = func(a, "Ines", {2020, 1, 1}, {2026, 3, 31});
    InserirFuncionariosDepartamento(db(), a, 0, true, true);
    // The list is wrapped in commas and each key is looked up between commas, so that key 12 is
    // not found inside 112.
    const QString set = db().scalar("SELECT ',' || string_agg(func::text, ',') || ',' FROM dbtfuncionarios").toString();
    EXPECT_TRUE(set.contains("," + QString::number(after) + ","));
    EXPECT_FALSE(set.contains("," + QString::number(on) + ","));
    EXPECT_TRUE(set.contains("," + QString::number(elisa) + ","));  // the subtree
    ApagarTabelaFuncionarios(db());
    // With a1 as the third argument the subtree of a is narrowed to that of a1, which leaves Elisa
    // alone.
    InserirFuncionariosDepartamento(db(), a, a1, true, false);
    EXPECT_EQ(db().scalar("SELECT string_agg(func::text, ',') FROM dbtfuncionarios").toString(),
              QString::number(elisa));
    ApagarTabelaFuncionarios(db());
}

// Covers the single-value look-ups and what they give when there is nothing to find: a fixed text
// for a missing position, an invalid date for no dismissal, and -1 for an unknown PIS or badge.
TEST_F(MainEmployees, LookUps)
{
    EXPECT_EQ(NomeFuncionario(db(), ana), "Ana");
    EXPECT_EQ(CargoFuncionario(db(), ana), "Cargo não definido");
    EXPECT_EQ(AdmissaoFuncionario(db(), ana), QDate(2020, 1, 1));
    EXPECT_FALSE(DemissaoFuncionario(db(), ana).isValid());
    db().exec("UPDATE dbo.funcionarios SET func_pis = '123.45678.90-1' WHERE func_ind = $1", {ana});
    // The number is stored with points and a hyphen but asked for in digits alone, so punctuation
    // must not count in the comparison. A registered number gives 0 here, so callers cannot take 0
    // for "not found".
    EXPECT_EQ(PisCadastrado(db(), "12345678901"), 0);
    EXPECT_EQ(PisCadastrado(db(), "'; DROP TABLE dbo.funcionarios; --"), -1);
    TListaFuncionarios dados;
    DadosFuncionario(db(), dados, elisa);
    // The item leaves the position empty when the employee has none, whereas CargoFuncionario
    // gives the text "Cargo não definido" for the same employee.
    EXPECT_EQ(dados, TListaFuncionarios{ItemFuncionario("Elisa O'Neil", "", "001.001", elisa, a1, "Alfa Um")});
    db().exec("INSERT INTO dbo.crachas (cra_func, cra_numero, cra_datainicial) VALUES ($1, 555, '2020-01-01')",
              {elisa});
    // A badge is looked up for a day, since it is valid from a starting date: 555 began in 2020
    // and so belongs to Elisa on 2 March 2026.
    EXPECT_EQ(FuncionarioPorCracha(db(), {2026, 3, 2}, 555), elisa);
    EXPECT_EQ(FuncionarioPorCracha(db(), {2026, 3, 2}, 556), -1);
}

// The test session records the launchers it is asked to open, with their arguments, so the rebuild
// of days can be checked without running it.
TEST_F(MainEmployees, DismissalDateIsSetAndCleared)
{
    TTestSessao sessao;
    sessao.Conn = &db();
    DefinirDemissao(sessao, {ana}, {2026, 5, 10});
    EXPECT_EQ(DemissaoFuncionario(db(), ana), QDate(2026, 5, 10));
    DefinirDemissao(sessao, {ana}, {});
    EXPECT_FALSE(DemissaoFuncionario(db(), ana).isValid());
    // each change asks for the days it moves: from the day after the earlier date
    EXPECT_EQ(sessao.Abertos, (QStringList{"ReconstruirDiasDemissao", "ReconstruirDiasDemissao"}));
    // Index 1 is the clearing of the date. It goes from 10 May 2026 to no date, which counts as
    // later than any day, so the earlier date is 10 May and the rebuild starts on the 11th.
    EXPECT_EQ(sessao.Argumentos.value(1).value("dia").toDate(), QDate(2026, 5, 11));
}

// Checks the two recent lists, employees and free texts. Both keep ten entries with the newest in
// front.
TEST(MainRecent, AtMostTenNewestFirstNoDuplicates)
{
    TWComboBox combo;
    // After twelve employees the list runs from F12 down to F3; F1 and F2 have been pushed out.
    for (int i = 1; i <= 12; ++i)
        ComboRecentesFuncionario(&combo, {QString("F%1").arg(i), {}, "001", i, 7, "Alfa"});
    // F5 is already in the list, so it moves to the front instead of being added. The result is
    // F5, F12, F11 and so on, still ten entries, and nothing more is pushed out.
    ComboRecentesFuncionario(&combo, {"F5", {}, "001", 5, 7, "Alfa"});
    EXPECT_EQ(combo.items().size(), 10);
    EXPECT_EQ(combo.items().first(), "F5");
    EXPECT_EQ(combo.items().count("F5"), 1);
    EXPECT_EQ(combo.items().value(1), "F12");
    EXPECT_FALSE(combo.items().contains("F2"));
    EXPECT_EQ(combo.itemsWork().first(), "7") << "the department by its key";
    // Takes what stands before the first semicolon, so a name that has a semicolon itself does no
    // harm. An empty entry stays empty instead of being dropped, since the entries match the
    // employees by position.
    EXPECT_EQ(DepartamentosRecentes({"7;001;Alfa", "8", "9;002;Beta; Filial", ""}), QStringList({"7", "8", "9", ""}))
        << "an older list's \"key;code;name\" gives its key";

    TWComboBox texts;
    // Here the text being typed is the entry: ComboRecentesTexto takes what the combo currently
    // shows and puts it into its list.
    for (int i = 1; i <= 11; ++i) {
        texts.setText(QString("t%1").arg(i));
        ComboRecentesTexto(&texts);
    }
    EXPECT_EQ(texts.items().size(), 10);
    EXPECT_EQ(texts.items().first(), "t11");  // the newest stays; the oldest made room
    EXPECT_FALSE(texts.items().contains("t1"));
}

// ---------------------------------------------------------------- placeholders and settings

using MainPlaceholders = MainSuite;

// Placeholders are replaced by values from the active group, the selection, the period and the
// login. Names are matched by exact case, so %funcionario% is left as it stands.
TEST_F(MainPlaceholders, ReplacedInOrderCaseSensitive)
{
    const int d = depto("001", "D'Agua");
    const QString nome = NomeDepartamento(db(), d);  // as the register stores it
    // The rest of the test is about quoting, so it stops here if the stored name has lost its
    // quote.
    ASSERT_TRUE(nome.contains("'"));
    TWorkingContext& ctx = WorkingContext();
    SelecaoAtual().setDepartamento({d, "D'Agua"});
    SelecaoAtual().setFuncionario({"Ana", {}, "001", 42, d, "D'Agua"});
    TWLogin login;
    login.UserId = 9;
    login.DepartmentId = d;
    // Dates bring their own quotes, and an unset one becomes an empty literal ''. Names do not:
    // the SQL text supplies the quotes and the replacement doubles those inside. The selected
    // department gives its code, 001, for %DEPSELECIONADO% and its key for %DEPSELECIONADOIND%.
    EXPECT_EQ(
        ReplaceSqlVariables(db(), login,
                            "%FUNCIONARIO% %DATAINICIAL% %DATAFINAL% %GRUPO% %DEPSELECIONADO% "
                            "%DEPSELECIONADOIND% '%DEPSELECIONADONOME%' %USUARIO% '%DEPUSUARIONOME%' %funcionario%")
            .toStdString(),
        QString("42 '' '' %1 001 %2 '%3' 9 '%3' %funcionario%")
            .arg(grupo)
            .arg(d)
            .arg(QString(nome).replace("'", "''"))
            .toStdString());
    // a name with a quote stays inside its literal
    EXPECT_EQ(db().scalar(ReplaceSqlVariables(db(), login, "SELECT '%DEPSELECIONADONOME%'")).toString(), nome);
    ctx.DataAp1 = {2026, 3, 1};
    ctx.DataAp2 = {2026, 3, 31};
    // Dates are written day first, as 01/03/2026 for 1 March, so the SQL that receives them has to
    // be read with that date order.
    EXPECT_EQ(ReplacePeriodPlaceholders("%DATAAP1%-%DATAAP2%-%dataap1%"), "'01/03/2026'-'31/03/2026'-%dataap1%");

    Messages m;
    // A missing selected day is an error, unlike an unset period, which gives an empty literal.
    // The first call checks the type of the error and the second its text.
    EXPECT_THROW(ReplaceSqlVariables(db(), login, "%DATASELECIONADA%"), WError);
    try {
        ReplaceSqlVariables(db(), login, "%DATASELECIONADA%");
    } catch (const WError& e) {
        EXPECT_EQ(e.message(), "Selecione uma data na janela principal");
    }
    SelecaoAtual().setDia({2026, 3, 5});
    EXPECT_EQ(ReplaceSqlVariables(db(), login, "%DATASELECIONADA%"), "'05/03/2026'");
    login.UserId = 0;
    try {
        ReplaceSqlVariables(db(), login, "x %USUARIO%");
        // Reached when nothing was thrown. Without it the test would pass silently, since the
        // message is checked inside the catch block.
        ADD_FAILURE();
    } catch (const WError& e) {
        EXPECT_EQ(e.message(), "É necessário logar com um usuário válido.");
    }
}

// Covers configuration values with and without a row for the group, the caption of the selected
// days and the list of positions.
TEST_F(MainPlaceholders, ConfigValuesAndCaptions)
{
    EXPECT_EQ(ReadConfigValue(db(), "CFG_ESPELHO_TIPO"), "");  // the new group has no Config row
    EXPECT_EQ(GetTerminalProgramPath(db()), "");
    db().exec("INSERT INTO dbo.config (cfg_grupo, cfg_terminal_executavel_path) VALUES ($1, '/opt/t ')", {grupo});
    // The two readers treat the stored "/opt/t " differently: GetTerminalProgramPath keeps the
    // trailing blank and ReadConfigValue trims it, so one cannot simply replace the other.
    EXPECT_EQ(GetTerminalProgramPath(db()), "/opt/t ");
    EXPECT_EQ(ReadConfigValue(db(), "CFG_TERMINAL_EXECUTAVEL_PATH"), "/opt/t");
    // A setting's name that is not a plain identifier is refused with WError instead of being
    // looked up.
    EXPECT_THROW(ReadConfigValue(db(), "1; DROP TABLE x"), WError);
    EXPECT_EQ(SelectedDaysCaption({}), "");
    EXPECT_EQ(SelectedDaysCaption({QDate(2026, 3, 1)}), "01/03/2026");
    // No day gives an empty caption, one day gives its date, and several give just their number.
    EXPECT_EQ(SelectedDaysCaption({QDate(2026, 3, 1), QDate(2026, 3, 2), QDate(2026, 3, 3)}), "3 Dias Selecionados");
    db().exec("INSERT INTO dbo.cargos (car_grupo, car_descricao) VALUES ($1, 'Zelador'), ($1, 'Analista')", {grupo});
    TWComboBox combo;
    CarregarComboCargos(db(), &combo);
    // The positions come sorted by description; they were inserted the other way round.
    EXPECT_EQ(combo.items(), (QStringList{"Analista", "Zelador"}));
}

// ---------------------------------------------------------------- window, launchers, refresh

class MainWindow : public MainSuite {
protected:
    // Opens the data module's connection on the same test database and makes the module the global
    // one that windows use. The departments are deleted after the opening, not before, because
    // opening creates one whose code would clash with the "001" of the tests.
    void SetUp() override
    {
        MainSuite::SetUp();
        dm.Conn.open(dbParams());  // the start-up procedure makes a first department
        db().exec("DELETE FROM dbo.empresas");
        DM() = &dm;
    }
    // The global pointer is cleared before the fixture goes away, since dm is a member and is
    // destroyed with it.
    void TearDown() override
    {
        DM() = nullptr;
        MainSuite::TearDown();
    }
    // The order of these members matters: dm is built from reg, so reg comes before it. folder is
    // built ahead of both and outlives them, as members are destroyed in reverse.
    SettingsFolder folder;
    TWRegistry reg{HorvaneRegistryRoot};
    TDM dm{reg};
};

// An "&" in a department's or an employee's name shows as typed in the commands that carry the name
// and marks no shortcut key.
TEST_F(MainWindow, AmpersandsInNamesAreNoShortcuts)
{
    depto("001", "Ferraz & Filhos Ltda");
    TfrmPrincipal w;
    w.AtualizarTudo();
    // Qt reads a single "&" in an action's text as the mark of a shortcut key, so the name has to
    // carry "&&" there. The icon text is derived from that text with the marks taken out, which
    // gives the name as typed.
    for (const char* c : {"acNovoDepto", "acPropDepto", "acExcluirDepto", "acProcessarDepto"}) {
        const QAction* a = w.acao(c);
        EXPECT_TRUE(a->text().endsWith("Ferraz && Filhos Ltda")) << c << ": " << a->text().toStdString();
        // what a menu shows: the name as typed
        EXPECT_TRUE(a->iconText().endsWith("Ferraz & Filhos Ltda")) << c << ": " << a->iconText().toStdString();
    }
    EXPECT_EQ(w.acao("acNovoDepto")->text(), "Novo Departamento em Ferraz && Filhos Ltda");
}

// Follows one window from its defaults through choosing a department, an employee, another
// department and a recent employee. The steps build on each other, so an early failure can make
// later checks fail too.
TEST_F(MainWindow, DefaultsTreeListAndSelection)
{
    const int a = depto("001", "Alfa");
    depto("001.001", "Alfa Um");
    const int b = depto("002", "Beta");
    const int ana = func(a, "Ana", {2020, 1, 1});
    func(b, "Bia", {2020, 1, 1});
    TfrmPrincipal w;
    EXPECT_EQ(w.Opcoes().Agrupamento, 1);
    EXPECT_EQ(w.Opcoes().Classificacao, 0);
    EXPECT_EQ(w.Opcoes().CampoFunc1, 0);
    EXPECT_EQ(w.Opcoes().LarguraPainel, 260);
    EXPECT_TRUE(w.Opcoes().ExibirPreAssinaladas);
    EXPECT_FALSE(WorkingContext().DestacarExtras);
    EXPECT_EQ(w.acao("acCalendario")->text(), "Calendário " + QString::number(QDate::currentDate().year()));
    // a command whose window is not built yet is there, disabled
    ASSERT_NE(w.acaoPorTexto("Video Explicativo"), nullptr);
    // The command depends on an address under Atualizacoes, and none is stored here.
    // HabilitarEnderecos enables it once there is one.
    EXPECT_FALSE(w.acaoPorTexto("Video Explicativo")->isEnabled());
    for (const char* c : {"Iniciar Novo Apontamento", "Importar Marcações", "Backup", "Reativar Avisos Ocultos",
                          "Eventos da Folha", "Dados do Sistema", "Relação de PIS", "Suporte"})
        EXPECT_TRUE(w.acaoPorTexto(c) && w.acaoPorTexto(c)->isEnabled()) << c;

    // Loads the tree and the list. As nothing was selected, the first department becomes the
    // current one, and the captions of the commands take its name.
    w.AtualizarTudo();
    EXPECT_EQ(treeShape(w.findChild<QTreeWidget*>("tvDeptos")).join(",").toStdString(), "001,  001.001,002");
    EXPECT_EQ(SelecaoAtual().Departamento().Id, a);
    EXPECT_EQ(w.acao("acExcluirDepto")->text(), "Excluir Alfa");
    EXPECT_EQ(w.acao("acNovoDepto")->text(), "Novo Departamento em Alfa");
    EXPECT_EQ(w.acao("acProcessarDepto")->text(), "Reprocessar Alfa");
    // Ana alone is counted, because Bia belongs to Beta, which is not the current department.
    // Zero, one and several each have their own wording.
    EXPECT_EQ(w.findChild<QLabel*>("lbNFuncionarios")->text(), "1 funcionário");
    EXPECT_TRUE(w.findChild<QTextBrowser*>("HTMLViewer1")->toPlainText().contains("Alfa"));
    EXPECT_EQ(TfrmPrincipal::TextoContagem(0), "Nenhum funcionário");
    EXPECT_EQ(TfrmPrincipal::TextoContagem(3), "3 funcionários");

    // selecting the employee: the header, the recent list; no period: the message page
    int row = -1;
    // The row is searched by the key in column 3, because group rows shift the positions. Rows
    // whose cell is no number convert to 0, which is no employee's key.
    for (int r = 0; r < w.findChild<TWStringGrid*>("sgFuncionarios")->RowCount(); ++r)
        if (w.findChild<TWStringGrid*>("sgFuncionarios")->Cells(3, r).toInt() == ana)
            row = r;
    ASSERT_GE(row, 0);
    EXPECT_FALSE(w.findChild<TWStringGrid*>("sgFuncionarios")->IsRowSelectable(row - 1));  // the group row
    w.findChild<TWStringGrid*>("sgFuncionarios")->SelectRow(row);
    EXPECT_EQ(SelecaoAtual().Funcionario().Id, ana);
    EXPECT_EQ(w.findChild<QLabel*>("lbNome")->text(), "Ana");
    EXPECT_EQ(w.findChild<QLabel*>("lbFuncCargo")->text(), "Cargo não definido");
    EXPECT_TRUE(w.findChild<QTextBrowser*>("HTMLViewer1")->toPlainText().contains("Apontamento não definido"));
    EXPECT_EQ(w.findChild<TWComboBox*>("edFuncionarios")->items(), QStringList{"Ana"});

    // several selected keep the current employee
    w.findChild<TWStringGrid*>("sgFuncionarios")->AddRowToSelection(row);
    EXPECT_EQ(SelecaoAtual().Funcionario().Id, ana);

    // the department click returns to the department page
    w.findChild<QTreeWidget*>("tvDeptos")->setCurrentItem(w.findChild<QTreeWidget*>("tvDeptos")->topLevelItem(1));
    w.tvDeptosClick();
    EXPECT_EQ(SelecaoAtual().Departamento().Id, b);
    EXPECT_EQ(SelecaoAtual().Funcionario().Id, 0);
    // The last row is read because the department's group row comes first. The test on RowCount
    // keeps an empty list from being read at row -1.
    EXPECT_EQ(w.findChild<TWStringGrid*>("sgFuncionarios")->RowCount() > 0
                  ? w.findChild<TWStringGrid*>("sgFuncionarios")
                        ->Cells(0, w.findChild<TWStringGrid*>("sgFuncionarios")->RowCount() - 1)
                  : "",
              "Bia");

    // a recent employee of another department is shown although the list does not hold it
    w.findChild<TWComboBox*>("edFuncionarios")->setItemIndex(0);
    // Choosing a recent employee brings back his own department in the header, Alfa, even though
    // the list on screen is that of Beta.
    w.edFuncionariosChange();
    EXPECT_EQ(SelecaoAtual().Funcionario().Id, ana);
    EXPECT_EQ(SelecaoAtual().Funcionario().DepartamentoId, a);
    EXPECT_EQ(w.findChild<QLabel*>("lbNome")->text(), "Ana");
    EXPECT_EQ(w.findChild<QLabel*>("lbFuncDepto")->text(), "Alfa");
    EXPECT_FALSE(w.findChild<QWidget*>("lbTitulo")->isHidden());

    // options are written and read back; the spellings of one setting are one
    w.setAgrupamento(0);
    w.setCampoFunc1(3);
    reg.WriteValue("Opcoes", "Nao exibir aviso", "1");
    reg.WriteValue("Opcoes", "Aviso numero", "2");
    // Written as "Nao exibir aviso" and read as "Nao Exibir aviso": setting names are matched
    // without regard to case.
    EXPECT_EQ(reg.ReadValue("Opcoes", "Nao Exibir aviso"), "1");
}

// The first window is destroyed at the end of the inner block, so the second can know only what
// was stored in the registry.
TEST_F(MainWindow, LeftOptionsAndRecentListsPersist)
{
    {
        TfrmPrincipal w;
        w.setAgrupamento(2);
        w.setClassificacao(1);
        w.setPendentesVermelho(true);
        ComboRecentesFuncionario(w.findChild<TWComboBox*>("edFuncionarios"), {"Caio", {}, "001", 3, 7, "Alfa"});
        ComboRecentesFuncionario(w.findChild<TWComboBox*>("edFuncionarios"), {"Dora", {}, "001", 4, 7, "Alfa"});
    }
    // Newest first, with a bar after each entry, the last one included. The keys are kept in a
    // list of their own in the same order, hence "4", "3" for Dora and Caio.
    EXPECT_EQ(reg.ReadValue("Funcionarios", "FuncItems"), "Dora|Caio|");
    TfrmPrincipal w2;
    EXPECT_EQ(w2.Opcoes().Agrupamento, 2);
    EXPECT_EQ(w2.Opcoes().Classificacao, 1);
    EXPECT_TRUE(w2.Opcoes().PendentesVermelho);
    EXPECT_EQ(w2.findChild<TWComboBox*>("edFuncionarios")->itemsValues(), (QStringList{"4", "3"}));
    EXPECT_TRUE(w2.acao("FuncAgrupamento2")->isChecked());
}

// The recent employees keep each one's department by key: chosen again, the employee is the current
// one with his item as stored now, or, when he is gone, with the name kept and the department read by
// its key. A list an older version kept ("key;code;name") is read once and written back as keys.
TEST_F(MainWindow, RecentEmployeesRestoredByKeyAlsoFromAnOlderList)
{
    const int a = depto("001", "Alfa");
    const int b = depto("002", "Beta");
    const int ana = func(a, "Ana", {2020, 1, 1});
    const int bia = func(b, "Bia", {2020, 1, 1});
    const int caio = func(b, "Caio", {2020, 1, 1});
    // Caio is inserted and then deleted, so that the recent list holds a key that was real but no
    // longer has a row.
    db().exec("DELETE FROM dbo.funcionarios WHERE func_ind = $1", {caio});
    reg.WriteValue("Funcionarios", "FuncItems", "Ana|Bia|Caio|");
    // The names, keys and departments are three lists joined by position: the same index in each
    // describes one employee. Dropping an entry from one of them would shift all that follow.
    reg.WriteValue("Funcionarios", "FuncItemsValues", QString("%1|%2|%3|").arg(ana).arg(bia).arg(caio));
    // Ana's and Caio's departments as an older version wrote them, Alfa renamed since
    reg.WriteValue("Funcionarios", "FuncItemsWork", QString("%1;001;Alfa|%2|%2;002;Beta|").arg(a).arg(b));
    db().exec("UPDATE dbo.empresas SET emp_nome = 'Alfa Nova' WHERE emp_ind = $1", {a});

    TfrmPrincipal w;
    EXPECT_EQ(reg.ReadList("Funcionarios", "FuncItemsWork", '|'),
              QStringList({QString::number(a), QString::number(b), QString::number(b)}))
        << "written back as keys when the window reads them";
    w.AtualizarTudo();
    TWComboBox* recentes = w.findChild<TWComboBox*>("edFuncionarios");
    // "Alfa Nova" can only come from the database, since the stored list still says Alfa. Caio
    // keeps his name from the list and his key, and his department is read by its key.
    const struct {
        int item;
        TItemFuncionario atual;
    } casos[] = {
        {0, {"Ana", "", "001", ana, a, "Alfa Nova"}},
        {1, {"Bia", "", "002", bia, b, "Beta"}},
        {2, {"Caio", "", "002", caio, b, "Beta"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.atual.Nome.toStdString());
        recentes->setItemIndex(c.item);
        w.edFuncionariosChange();
        EXPECT_EQ(SelecaoAtual().Funcionario(), c.atual);
        EXPECT_EQ(SessaoAtual().FuncionarioAtual(), c.atual.Id);
        EXPECT_EQ(w.findChild<QLabel*>("lbNome")->text(), c.atual.Nome);
        EXPECT_EQ(w.findChild<QLabel*>("lbFuncDepto")->text(), c.atual.DepartamentoNome);
    }
}

// The notice number decides whether the stored "do not show" flag still counts. FormShow is called
// directly, so the window need not be on screen.
TEST_F(MainWindow, NoticeNumberBelowTwoResetsHidden)
{
    reg.WriteValue("Opcoes", "Nao exibir aviso", "1");
    TfrmPrincipal w;
    w.FormShow();
    // No notice number is stored yet, which counts as below 2: the flag is set back to "0" and the
    // notice timer starts.
    EXPECT_EQ(reg.ReadValue("Opcoes", "Nao Exibir aviso"), "0");
    EXPECT_TRUE(w.findChild<QTimer*>("timerAviso")->isActive());
    reg.WriteValue("Opcoes", "Aviso numero", "2");
    // With the number at 2 the flag is respected, so the second window leaves its timer stopped.
    reg.WriteValue("Opcoes", "Nao Exibir aviso", "1");
    TfrmPrincipal w2;
    w2.FormShow();
    EXPECT_FALSE(w2.findChild<QTimer*>("timerAviso")->isActive());
}

// Each date is mentioned only if it falls within the period, both ends included. 1 March and 31
// March are named, while an admission in 2020 and a dismissal on 2 April leave the text empty.
TEST(MainAdmDem, Texts)
{
    const QDate p1(2026, 3, 1), p2(2026, 3, 31);
    EXPECT_EQ(TfrmPrincipal::TextoAdmDem({2020, 1, 1}, {2026, 4, 2}, p1, p2), "");
    EXPECT_EQ(TfrmPrincipal::TextoAdmDem({2026, 3, 1}, {2026, 4, 2}, p1, p2), "admitido em 01/03/2026");
    EXPECT_EQ(TfrmPrincipal::TextoAdmDem({2026, 3, 2}, {2026, 3, 31}, p1, p2),
              "admitido em 02/03/2026 demitido em 31/03/2026");
}

// Compares the right registered for each launcher with a table written out here, then opens some
// of them with and without rights. An empty right means that the launcher is open to everyone.
TEST_F(MainWindow, LaunchersCheckTheirRight)
{
    // the right of each launcher, as one table
    const QList<std::pair<QString, QString>> rights{
        {"AbrirParametros", Direito::Parametros},
        {"AbrirApontamentoIniciar", Direito::IniciarApontamentos},
        {"AbrirImportacaoMarcacoes", Direito::ImportarMarcacoes},
        {"AbrirCalendario", ""},
        {"AbrirSelecaoGrupo", Direito::GruposDeEmpresas},
        {"AbrirConfigTerminal", Direito::Terminal},
        {"AbrirConfigEmail", Direito::ConfiguracoesDeEmail},
        {"AbrirSuporteHorvane", Direito::Suporte},
        {"AbrirImportacaoPlanilha", Direito::ImportacaoDePlanilha},
        {"AbrirFuncionariosDemitidos", Direito::DemissaoDeFuncionarios},
        {"AbrirConfigEspelho", Direito::EspelhoDePonto},
        {"AbrirBackup", Direito::Backup},
    };
    // the launchers keep their rights in the registry
    for (const auto& [launcher, right] : rights)
        EXPECT_EQ(DireitoLancador(launcher), right) << launcher.toStdString();

    TfrmPrincipal w;
    Messages m;
    w.Login().IsAdmin = false;
    // The number of top-level windows is taken before the refusals and compared after, to show
    // that the right is checked before a window is made.
    const int before = QApplication::topLevelWidgets().size();
    EXPECT_THROW(SessaoAtual().Abrir("AbrirImportacaoMarcacoes"), WAbort);
    ASSERT_EQ(m.texts.size(), 1);
    EXPECT_TRUE(m.texts[0].startsWith("Acesso Não Liberado: ")) << m.texts[0].toStdString();
    EXPECT_EQ(QApplication::topLevelWidgets().size(), before);  // no window made
    // Arguments make no difference to the check: the launcher is refused in the same way with
    // them.
    EXPECT_THROW(SessaoAtual().Abrir("AbrirApontamentoIniciar", {{"novo", true}}), WAbort);

    w.Login().IsAdmin = true;
    QWidget* win = SessaoAtual().Abrir("AbrirImportacaoMarcacoes").Janela;
    ASSERT_NE(win, nullptr);
    EXPECT_TRUE(win->isVisible());
    win->close();
    QWidget* cal = SessaoAtual().Abrir("AbrirCalendario").Janela;  // no right of its own
    ASSERT_NE(cal, nullptr);
    cal->close();
    // No event loop runs here, so windows that delete themselves after closing would wait for one.
    // Sending the posted deletions now destroys them while the main window still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Opens a list of launchers, some with modeless windows and some with modal ones, and then repeats
// those that have a right without it.
TEST_F(MainWindow, LauncherTableOpensEachWindowOnlyWithItsRight)
{
    TfrmPrincipal w;
    Messages m;
    w.Login().IsAdmin = true;
    // the e-mail settings are a logged-in user's own
    w.Login().UserId = db().scalar("INSERT INTO dbo.usuarios (usu_grupo, usu_login, usu_nome, usu_pwd) VALUES ($1, "
                                   "'ana', 'Ana', '') RETURNING usu_ind",
                                   {grupo})
                           .toInt();
    // A modal window is recorded and cancelled as soon as it is up.
    QString modal;
    QTimer closer;
    closer.setInterval(20);
    // Opening a modal window blocks inside its own event loop, and this timer is what ends it: it
    // fires in that loop every 20 ms. Without it the test would hang. The class name of the first
    // window is kept, so that one opened later does not overwrite it.
    QObject::connect(&closer, &QTimer::timeout, [&modal] {
        QWidget* d = QApplication::activeModalWidget();
        if (!d)
            return;
        if (modal.isEmpty())
            modal = QString::fromLatin1(d->metaObject()->className());
        if (auto* dialog = qobject_cast<QDialog*>(d))
            dialog->reject();
        else
            d->close();
    });
    closer.start();

    // the main window's commands that open a window without inputs
    const QStringList names{"AbrirCalendario",     "AbrirImportacaoMarcacoes",
                            "AbrirEventos",        "AbrirMotivos",
                            "AbrirCargos",         "AbrirFeriados",
                            "AbrirCrachas",        "AbrirPis",
                            "AbrirFaixas",         "AbrirParametros",
                            "AbrirExpedientes",    "AbrirEscalas",
                            "AbrirGrupos",         "AbrirCalculadora",
                            "AbrirConfigMarcacoes"};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(Lancadores().Procurar(name));
        modal.clear();
        const TWAberto aberta = SessaoAtual().Abrir(name);
        // A window in the result means a modeless one that is still open and has to be closed
        // here. None means that a modal one has already come and gone, so the proof is the name
        // the timer recorded and the cancelled result.
        if (aberta.Janela) {
            EXPECT_TRUE(aberta.Janela->isVisible());
            EXPECT_TRUE(aberta.Janela->isWindow());
            aberta.Janela->close();
        } else {
            EXPECT_FALSE(modal.isEmpty());  // a modal window was shown
            EXPECT_FALSE(aberta.Ok);        // and it was cancelled
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    closer.stop();

    // a name without a window, or unknown, is refused
    for (const QString& name : {QStringLiteral("AbrirNada"), QString()})
        EXPECT_THROW(SessaoAtual().Abrir(name), WError) << name.toStdString();

    // without the right: the refusal and no window
    w.Login().IsAdmin = false;
    const int before = QApplication::topLevelWidgets().size();
    for (const QString& name : names) {
        // Launchers without a right of their own, such as the calendar, would open here instead of
        // refusing.
        if (DireitoLancador(name).isEmpty())
            continue;
        // Cleared on each turn, so that a size of 1 means one refusal for this launcher.
        m.texts.clear();
        EXPECT_THROW(SessaoAtual().Abrir(name), WAbort) << name.toStdString();
        ASSERT_EQ(m.texts.size(), 1) << name.toStdString();
        EXPECT_TRUE(m.texts[0].startsWith("Acesso Não Liberado: ")) << m.texts[0].toStdString();
    }
    EXPECT_EQ(QApplication::topLevelWidgets().size(), before);
}

// Rows inserted by the fixture reach the window only through the notifier: the count and the tree
// change after the announcement for their table, with no call to AtualizarTudo.
TEST_F(MainWindow, RefreshReloadsOpenWindows)
{
    const int a = depto("001", "Alfa");
    func(a, "Ana", {2020, 1, 1});
    TfrmPrincipal w;
    w.AtualizarTudo();
    EXPECT_EQ(w.findChild<QLabel*>("lbNFuncionarios")->text(), "1 funcionário");
    // what the main window shows follows the announcements of its tables
    func(a, "Caio", {2020, 1, 1});
    SessaoAtual().Notificador().Alterado("dbo.funcionarios");
    EXPECT_EQ(w.findChild<QLabel*>("lbNFuncionarios")->text(), "2 funcionários");
    depto("003", "Gama");
    SessaoAtual().Notificador().Alterado("dbo.empresas", 0);
    // Two top-level departments are expected, 001 and the new 003; the tree does not need 002 to
    // exist.
    EXPECT_EQ(w.findChild<QTreeWidget*>("tvDeptos")->topLevelItemCount(), 2);
}

// Every command of the window that is disabled says why in its tooltip.
void expectDisabledSayWhy(const TfrmPrincipal& w, const char* where)
{
    for (QAction* a : w.findChildren<QAction*>()) {
        // Enabled, hidden and captionless actions and separators are passed over, as a user cannot
        // wonder why they are disabled.
        if (a->isEnabled() || !a->isVisible() || a->isSeparator() || a->text().isEmpty())
            continue;
        const QString why = a->toolTip();
        // When no tooltip is set, QAction gives its text without the "&" marks. A tooltip equal to
        // the caption therefore counts as no explanation.
        EXPECT_FALSE(why.isEmpty() || why == QString(a->text()).remove(u'&'))
            << where << ": " << a->text().toStdString();
    }
}

// Checks the explanations twice, once before anything is loaded and once with an employee
// selected, because different commands are disabled in each state.
TEST_F(MainWindow, NoCommandIsDisabledWithoutSayingWhy)
{
    const int a = depto("001", "Alfa");
    const int ana = func(a, "Ana", {2020, 1, 1});
    TfrmPrincipal w;
    expectDisabledSayWhy(w, "at start");
    EXPECT_EQ(w.acao("acExcluirFunc")->toolTip(), "Selecione um ou mais funcionários na lista");
    EXPECT_EQ(w.acao("acRegistro")->toolTip(), "Selecione um funcionário na lista");
    // the menus show the tooltips of their items
    for (QMenu* m : w.menuBar()->findChildren<QMenu*>()) {
        if (!m->actions().isEmpty()) {
            EXPECT_TRUE(m->toolTipsVisible()) << m->title().toStdString();
        }
    }

    w.AtualizarTudo();
    for (int r = 0; r < w.findChild<TWStringGrid*>("sgFuncionarios")->RowCount(); ++r)
        if (w.findChild<TWStringGrid*>("sgFuncionarios")->Cells(3, r).toInt() == ana)
            w.findChild<TWStringGrid*>("sgFuncionarios")->SelectRow(r);
    ASSERT_EQ(SelecaoAtual().Funcionario().Id, ana);
    EXPECT_TRUE(w.acao("acRegistro")->isEnabled());
    // The reason has to go away once the command is enabled, or it would tell the user to select
    // what is already selected.
    EXPECT_TRUE(w.acao("acRegistro")->toolTip() == "Registro Eletrônico")
        << "enabled: the tooltip is the caption again";
    EXPECT_TRUE(w.acao("acExcluirFunc")->isEnabled());
    expectDisabledSayWhy(w, "with an employee");
}

// Runs the commands that open an address against a local HTTPS server and a file on disk. Each is
// checked unset, then set, and the document once more after its path points nowhere.
TEST_F(MainWindow, AddressCommandsOpenTheirSettingOrSayWhichToSet)
{
    QTemporaryDir dir;
    const QString documento = dir.filePath("portaria 1510.pdf");
    {
        QFile f(documento);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n% Portaria 1510\n");
    }
    const QString cert = dir.filePath("cert.pem"), key = dir.filePath("key.pem");
    {
        // Makes a self-signed certificate and its key for the local server, which needs the
        // openssl program on the path. The address is listed as an alternative name, because
        // clients check the host against it. The files must be complete before the server starts.
        QProcess openssl;
        openssl.setStandardOutputFile(QProcess::nullDevice());
        openssl.setStandardErrorFile(QProcess::nullDevice());
        openssl.start("openssl",
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
                       "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost", "-keyout", key, "-out", cert});
        openssl.waitForFinished(60000);
    }
    TestLocalServer https(QStringLiteral(INTERNET_SERVERS), {"https", cert, key});
    ASSERT_GT(https.port(), 0);
    const QString pagina = QStringLiteral("https://127.0.0.1:%1/ok").arg(https.port());
    // The certificate is signed by no known authority, so the client is told to accept this file.
    // Without it the page could not be fetched.
    SetInternetCaFile(cert);
    // What the desktop would show: the page fetched, or the file read.
    QStringList abertos;
    // Takes the place of the desktop and records the address together with the text found there,
    // so the test sees that the target could really be read. Returning false reports a failed
    // opening. It refers to the local list abertos, so it is removed before the test ends.
    SetOpenUrlHandler([&abertos](const QUrl& url) {
        QString texto;
        if (url.isLocalFile()) {
            QFile f(url.toLocalFile());
            if (!f.open(QIODevice::ReadOnly))
                return false;
            texto = QString::fromUtf8(f.readAll());
        } else if (!HttpGetText(url.toString(), texto)) {
            return false;
        }
        abertos << url.toString() + " -> " + texto.trimmed();
        return true;
    });

    // The caption and the name of the setting are kept apart because they can differ in wording
    // and accents. valor is what is stored, and aberto is the line the handler should record.
    struct Caso {
        const char* caption;
        const char* setting;
        QString valor, aberto;
    };
    const QList<Caso> casos{
        {"Página da Tervalis", "Pagina Tervalis", pagina, pagina + " -> relatório ok"},
        {"Perguntas e Respostas", "Perguntas e Respostas", pagina, pagina + " -> relatório ok"},
        {"Video Explicativo", "Video Explicativo", pagina, pagina + " -> relatório ok"},
        {"Portaria 1510", "Portaria 1510", documento,
         QUrl::fromLocalFile(documento).toString() + " -> %PDF-1.4\n% Portaria 1510"},
    };
    Messages m;
    TfrmPrincipal w;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caption);
        QAction* a = w.acaoPorTexto(QString::fromUtf8(c.caption));
        ASSERT_NE(a, nullptr);
        // unset: disabled, the tooltip names the setting
        EXPECT_FALSE(a->isEnabled());
        EXPECT_TRUE(a->toolTip().contains(QStringLiteral("Atualizacoes/") + c.setting)) << a->toolTip().toStdString();
        // set: enabled when the menu opens again, and it opens the address
        reg.WriteValue("Atualizacoes", QString::fromLatin1(c.setting), c.valor);
        // Called here in place of opening the menu, which is when the stored addresses are looked
        // at again.
        w.HabilitarEnderecos();
        EXPECT_TRUE(a->isEnabled());
        EXPECT_TRUE(a->toolTip() == a->text());
        abertos.clear();
        a->trigger();
        EXPECT_EQ(abertos, QStringList{c.aberto});
        EXPECT_TRUE(m.texts.isEmpty()) << m.texts.join("|").toStdString();
    }
    // a document that is gone says so
    reg.WriteValue("Atualizacoes", "Portaria 1510", dir.filePath("outra.pdf"));
    // The path is changed without calling HabilitarEnderecos, so the command is still enabled and
    // has to read the setting when triggered. The file was never made, and the user gets a message
    // instead.
    w.acaoPorTexto("Portaria 1510")->trigger();
    ASSERT_EQ(m.texts.size(), 1);
    EXPECT_TRUE(m.texts[0].contains("não foi encontrado")) << m.texts[0].toStdString();
    // Both settings are process-wide and would otherwise stay in force for the tests that follow.
    SetOpenUrlHandler({});
    SetInternetCaFile({});
}

// The e-mail settings belong to the logged-in user, so having the right is not enough. The login
// is an administrator without a user key, which leaves the missing user as the one cause of the
// refusal.
TEST_F(MainWindow, EmailSettingsWithoutAUserSayLogInBeforeTheWindowOpens)
{
    TfrmPrincipal w;
    Messages m;
    w.Login().IsAdmin = true;
    w.Login().UserId = 0;
    const int before = QApplication::topLevelWidgets().size();
    bool abriu = false;
    QTimer closer;
    closer.setInterval(20);
    // Notes that a modal window appeared and closes it, so that a window opened by mistake fails
    // the test instead of blocking it.
    QObject::connect(&closer, &QTimer::timeout, [&abriu] {
        if (QWidget* d = QApplication::activeModalWidget()) {
            abriu = true;
            d->close();
        }
    });
    closer.start();
    w.acaoPorTexto("Configurações de E-mail")->trigger();
    ASSERT_EQ(m.texts.size(), 1);
    EXPECT_EQ(m.texts[0], "É necessário logar como um usuário válido para alterar estas configurações");
    EXPECT_FALSE(abriu);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), before);

    // with a user the window opens
    const int usuario = db().scalar("INSERT INTO dbo.usuarios (usu_grupo, usu_login, usu_nome, usu_pwd) VALUES ($1, "
                                    "'bia', 'Bia', '') RETURNING usu_ind",
                                    {grupo})
                            .toInt();
    // The key has to be that of a real row, inserted just above. The trigger then opens the
    // window, and the timer closes it again and sets abriu.
    w.Login().UserId = usuario;
    m.texts.clear();
    w.acaoPorTexto("Configurações de E-mail")->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(abriu) << m.texts.join("|").toStdString();
    closer.stop();
}

// The first window is closed and destroyed before the second is made, so its size and place can
// only come from the stored state. Both are compared without the window frame, as geometry()
// leaves it out.
TEST_F(MainWindow, SizeAndPlaceAreKeptAcrossStarts)
{
    {
        TfrmPrincipal w;
        w.show();
        w.setGeometry(60, 50, 700, 500);
        w.close();
    }
    TfrmPrincipal w2;
    w2.show();
    EXPECT_EQ(w2.size(), QSize(700, 500));
    EXPECT_EQ(w2.geometry().topLeft(), QPoint(60, 50));
}

// Uses names that look like HTML. The label must hold the text unchanged and must also be set to
// show it as plain text.
TEST_F(MainWindow, NamesWithMarkupShowAsTyped)
{
    const QString deptName = QStringLiteral("<font color=\"white\">Alfa</font>");
    const QString empName = QStringLiteral("<b>Ana</b> <i>Souza</i>");
    const int a = depto("001", deptName);
    const int ana = func(a, empName, {2020, 1, 1});
    TfrmPrincipal w;
    w.AtualizarTudo();
    int row = -1;
    for (int r = 0; r < w.findChild<TWStringGrid*>("sgFuncionarios")->RowCount(); ++r)
        if (w.findChild<TWStringGrid*>("sgFuncionarios")->Cells(3, r).toInt() == ana)
            row = r;
    ASSERT_GE(row, 0);
    w.findChild<TWStringGrid*>("sgFuncionarios")->SelectRow(row);
    ASSERT_EQ(w.findChild<QLabel*>("lbNome")->text(), empName);
    ASSERT_EQ(w.findChild<QLabel*>("lbFuncDepto")->text().toLower(),
              deptName.toLower());  // stored capitalised word by word
    for (const QLabel* l : w.findChildren<QLabel*>()) {
        // A QLabel left on automatic format would render such a text as HTML. The loop goes
        // through all labels of the window, so a label added later is covered as soon as it shows
        // one of these names.
        if (Qt::mightBeRichText(l->text())) {
            EXPECT_EQ(l->textFormat(), Qt::PlainText) << qPrintable(l->objectName()) << ": " << qPrintable(l->text());
        }
    }
}

int main(int argc, char** argv)
{
    // Widgets need the application object, so it is made before any test runs and lives until the
    // last one has finished. It takes Qt's own options from the command line before GoogleTest
    // reads the rest.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
