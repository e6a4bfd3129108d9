// The list-window base on a small register (the job titles of a group): the commands its descriptor
// gives and their enabling by the selection, new and properties through a bound edit dialog, the
// delete with its right and question, the print preview and a reload that keeps the selection by key.
#include "TestDatabase.h"
#include "TestSessao.h"
#include "WindowTestSupport.h"

#include "BaseWindows.h"
#include "Direitos.h"
#include "TWButtonsDialog.h"
#include "TWEdit.h"
#include "TWFormTable.h"
#include "TWLancadores.h"
#include "TWListWindow.h"
#include "TWNotificador.h"
#include "TWPainelPesquisa.h"
#include "TWLogin.h"
#include "TWPreview.h"
#include "PgConnection.h"
#include "TWStringGrid.h"
#include "WErrors.h"
#include "WReport.h"
#include "ui_frmCargoEdicaoTeste.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolBar>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using testui::Messages;

class ListWindow : public testdb::DbSuite {
protected:
    static constexpr int Grupo = 7201;

    void SetUp() override
    {
        DbSuite::SetUp();
        db().exec(QStringLiteral("DELETE FROM dbo.cargos WHERE car_grupo IN (7201, 7202)"));
        db().exec(QStringLiteral("INSERT INTO dbo.grupos (gru_ind, gru_descricao) VALUES (7201, 'Um'), (7202, 'Dois') "
                                 "ON CONFLICT DO NOTHING"));
        db().exec(QStringLiteral(
            "INSERT INTO dbo.cargos (car_ind, car_grupo, car_descricao) VALUES "
            "(11, 7201, 'Zelador'), (12, 7201, 'Analista'), (13, 7201, 'Motorista'), (14, 7202, 'Outro')"));
        login.OnAccessRefused = [this](const QString& t) { refused << t; };
        RegisterLoginFuncoes(login);
        login.IsAdmin = true;
    }

    // The job-title list as a register declares it: a descriptor and nothing else.
    TWListDescriptor cargos()
    {
        TWListDescriptor d;
        d.Name = QStringLiteral("frmCargos");
        d.Caption = QStringLiteral("Cargos");
        d.GridName = QStringLiteral("sgCargos");
        d.Conn = &db();
        d.Sql = QStringLiteral(
            "SELECT car_descricao, (SELECT count(*) FROM dbo.funcionarios WHERE func_cargo = car_ind "
            "AND func_dt_dem IS NULL), car_ind FROM dbo.cargos WHERE car_grupo = $1 ORDER BY car_descricao");
        d.Params = {Grupo};
        d.Columns = {{QStringLiteral("Descrição"), QStringLiteral("100%"), QStringLiteral("L")},
                     {QStringLiteral("Funcionários"), QStringLiteral("90"), QStringLiteral("R")},
                     {QString(), QStringLiteral("0"), QStringLiteral("R")}};
        d.KeyColumn = 2;
        d.Table = QStringLiteral("dbo.cargos");
        d.KeyField = QStringLiteral("car_ind");
        d.DeleteRight = Direito::EditarCargos;
        d.Login = &login;
        d.AfterDelete = [this] { ++refreshed; };
        d.NewCaption = QStringLiteral("Novo Cargo");
        d.Edit = [this](int key) { edited << key; };
        d.PrintTitle = QStringLiteral("Cargos");
        return d;
    }

    static QStringList names(const TWStringGrid* g)
    {
        QStringList out;
        for (int r = g->FixedRows(); r < g->RowCount(); ++r)
            if (!g->Cells(2, r).isEmpty())
                out << g->Cells(0, r);
        return out;
    }
    static int rowOf(const TWStringGrid* g, const QString& name)
    {
        for (int r = g->FixedRows(); r < g->RowCount(); ++r)
            if (g->Cells(0, r) == name)
                return r;
        return -1;
    }
    static QStringList captions(const QList<QAction*>& actions)
    {
        QStringList out;
        for (const QAction* a : actions)
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    }

    TWLogin login;
    QStringList refused;
    QList<int> edited;
    int refreshed = 0;
};

TEST_F(ListWindow, CommandsFromTheDescriptor)
{
    auto* w = new TWListWindow(cargos());
    QPointer<TWListWindow> guard = w;
    w->CarregarLista();
    EXPECT_EQ(w->objectName(), "frmCargos");
    EXPECT_EQ(w->windowTitle(), "Cargos");
    EXPECT_EQ(w->titleLabel()->text(), "Cargos");
    EXPECT_EQ(w->Grid()->objectName(), "sgCargos");
    EXPECT_EQ(captions(w->toolBar()->actions()), QStringList({"Novo Cargo", "Propriedades", "Excluir", "Imprimir"}));
    EXPECT_EQ(captions(w->PopupMenu()->actions()),
              QStringList({"Novo Cargo", "-", "Propriedades", "Excluir", "Imprimir"}));
    EXPECT_EQ(QStringList({w->Grid()->Cells(0, 0), w->Grid()->Cells(1, 0), w->Grid()->Cells(2, 0)}),
              QStringList({"Descrição", "Funcionários", ""}));
    EXPECT_EQ(names(w->Grid()), QStringList({"Analista", "Motorista", "Zelador"})) << "only the group's rows, in order";
    EXPECT_EQ(w->Grid()->Cells(1, 1), "0");
    EXPECT_TRUE(w->Grid()->IsColHidden(2) || w->Grid()->ColWidths(2) == 0);

    // Properties needs exactly one row, Delete one or more.
    EXPECT_TRUE(w->Command("acNovo")->isEnabled());
    EXPECT_FALSE(w->Command("acPropriedades")->isEnabled());
    EXPECT_FALSE(w->Command("acExcluir")->isEnabled());
    w->Grid()->SelectRow(rowOf(w->Grid(), "Motorista"));
    EXPECT_TRUE(w->Command("acPropriedades")->isEnabled());
    EXPECT_TRUE(w->Command("acExcluir")->isEnabled());
    w->Grid()->AddRowToSelection(rowOf(w->Grid(), "Zelador"));
    EXPECT_FALSE(w->Command("acPropriedades")->isEnabled());
    EXPECT_TRUE(w->Command("acExcluir")->isEnabled());

    // New opens the edit launcher on a new row, Properties and the double-click on the row's key.
    w->Command("acNovo")->trigger();
    w->Grid()->SelectRow(rowOf(w->Grid(), "Analista"));
    w->Command("acPropriedades")->trigger();
    w->resize(600, 400);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    const int zelador = rowOf(w->Grid(), "Zelador");
    const QRect cell = w->Grid()->visualRect(w->Grid()->model()->index(w->Grid()->modelRow(zelador), 0));
    // The first click of a double-click selects the row, the second opens it.
    QTest::mouseClick(w->Grid()->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(w->Grid()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(edited, QList<int>({0, 12, 11}));
    EXPECT_EQ(w->SelectedKeys(), QList<int>({11}));

    // A descriptor without edit launcher, table or print title has none of those commands.
    TWListDescriptor bare = cargos();
    bare.Edit = nullptr;
    bare.Table.clear();
    bare.PrintTitle.clear();
    bare.NewCaption.clear();
    TWListWindow plain(bare);
    EXPECT_TRUE(plain.toolBar()->actions().isEmpty());
    EXPECT_EQ(plain.Command("acPropriedades"), nullptr);
    plain.resize(600, 400);
    plain.show();
    plain.CarregarLista();
    QTest::mouseClick(plain.Grid()->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(plain.Grid()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(plain.SelectedKeys(), QList<int>({11}));
    EXPECT_EQ(edited.size(), 3);

    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull()) << "list windows free themselves when closed";
}

// The job-title edit dialog as a register writes one: a .ui form on the edit-dialog base, bound to
// dbo.cargos, the group as the extra value, the refresh routine after Ok.
class TfrmCargoEdicaoTeste : public TfrmDialogoVista_Parent {
public:
    TfrmCargoEdicaoTeste(PgConnection& conn, int grupo, std::function<void()> refresh)
    {
        ui.setupUi(clientArea());
        setObjectName(QStringLiteral("frmCargoEdicaoTeste"));
        TWBindAssociateLabels(this);
        WFormTable1 = new TWFormTable(this);
        WFormTable1->setConnection(&conn);
        WFormTable1->setTable(QStringLiteral("dbo.cargos"));
        WFormTable1->setTagField(QStringLiteral("CAR_IND"));
        WFormTable1->setFields({QStringLiteral("CAR_GRUPO")});
        buttons()->OnOk = [this, grupo, refresh](bool&) {
            WFormTable1->SetFieldValue(QStringLiteral("CAR_GRUPO"), QString::number(grupo));
            WFormTable1->Save();
            refresh();
        };
    }
    Ui::frmCargoEdicaoTeste ui;
    TWFormTable* WFormTable1;
};

TEST_F(ListWindow, NewAndPropertiesThroughTheEditDialog)
{
    TWListDescriptor d = cargos();
    TWListWindow* list = nullptr;
    QString typed;  // what the user types into the dialog
    QString shown;  // what the dialog showed when it opened
    d.Edit = [&](int key) {
        TfrmCargoEdicaoTeste dialog(db(), Grupo, [&] { list->CarregarLista(); });
        dialog.WFormTable1->setIndice(key);
        shown = dialog.ui.edDescricao->text();
        QTimer::singleShot(0, [&] {
            dialog.ui.edDescricao->clear();
            QTest::keyClicks(dialog.ui.edDescricao, typed);
            dialog.buttons()->clickOk();
        });
        dialog.exec();
    };
    TWListWindow w(d);
    list = &w;
    w.CarregarLista();

    typed = QStringLiteral("Porteiro");
    w.Command("acNovo")->trigger();
    EXPECT_EQ(shown, "");
    EXPECT_EQ(names(w.Grid()), QStringList({"Analista", "Motorista", "Porteiro", "Zelador"}));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT car_grupo FROM dbo.cargos WHERE car_descricao = 'Porteiro'")).toInt(),
              Grupo);

    // Properties edits the selected row; the refresh keeps it selected under its new name.
    w.Grid()->SelectRow(rowOf(w.Grid(), "Porteiro"));
    typed = QStringLiteral("Almoxarife");
    w.Command("acPropriedades")->trigger();
    EXPECT_EQ(shown, "Porteiro");
    EXPECT_EQ(names(w.Grid()), QStringList({"Almoxarife", "Analista", "Motorista", "Zelador"}));
    EXPECT_TRUE(w.Grid()->IsRowSelected(rowOf(w.Grid(), "Almoxarife")));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM dbo.cargos WHERE car_grupo = 7201")).toInt(), 4);
}

TEST_F(ListWindow, DeleteChecksTheRightAndAsks)
{
    TWListWindow w(cargos());
    w.CarregarLista();
    w.Grid()->SelectRow(rowOf(w.Grid(), "Analista"));
    w.Grid()->AddRowToSelection(rowOf(w.Grid(), "Zelador"));
    auto count = [this] {
        return db().scalar(QStringLiteral("SELECT count(*) FROM dbo.cargos WHERE car_grupo = 7201")).toInt();
    };

    // Without the right: the refusal and nothing more, no question.
    login.IsAdmin = false;
    {
        Messages m;
        EXPECT_THROW(w.acExcluirExecute(), WAbort);
        EXPECT_TRUE(m.texts.isEmpty());
    }
    EXPECT_EQ(refused, QStringList({"Acesso Não Liberado: Tabelas: Editar Cargos"}));
    EXPECT_EQ(count(), 3);

    // A right with no login to check it refuses too.
    TWListDescriptor unchecked = cargos();
    unchecked.Login = nullptr;
    TWListWindow u(unchecked);
    u.CarregarLista();
    u.Grid()->SelectRow(rowOf(u.Grid(), "Analista"));
    EXPECT_THROW(u.acExcluirExecute(), WError);
    EXPECT_EQ(count(), 3);

    // With it: the question; No keeps the rows, Yes deletes them, reloads and runs the refresh.
    login.IsAdmin = true;
    Messages m;
    m.answers = {QMessageBox::No, QMessageBox::Yes};
    w.Command("acExcluir")->trigger();
    EXPECT_EQ(m.texts, QStringList({"Excluir os 2 registros selecionados?"}));
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(refreshed, 0);
    w.Command("acExcluir")->trigger();
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(names(w.Grid()), QStringList({"Motorista"}));
    EXPECT_EQ(refreshed, 1);
    EXPECT_FALSE(w.Command("acExcluir")->isEnabled()) << "the deleted rows are no longer selected";

    // A row the database refuses to delete keeps the others of the selection too.
    db().exec(QStringLiteral("CREATE TABLE IF NOT EXISTS cargos_em_uso (car integer REFERENCES dbo.cargos (car_ind))"));
    db().exec(QStringLiteral("INSERT INTO dbo.cargos (car_ind, car_grupo, car_descricao) VALUES (16, 7201, 'Vigia')"));
    db().exec(QStringLiteral("INSERT INTO cargos_em_uso VALUES (13)"));
    w.CarregarLista();
    w.Grid()->SelectRow(rowOf(w.Grid(), "Vigia"));
    w.Grid()->AddRowToSelection(rowOf(w.Grid(), "Motorista"));
    m.answers = {QMessageBox::Yes};
    EXPECT_THROW(w.acExcluirExecute(), PgError);
    db().exec(QStringLiteral("DELETE FROM cargos_em_uso"));
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(names(w.Grid()), QStringList({"Motorista", "Vigia"}));
    EXPECT_EQ(refreshed, 1);

    // One row: the singular question.
    w.Grid()->SelectRow(rowOf(w.Grid(), "Motorista"));
    m.answers = {QMessageBox::No};
    w.Command("acExcluir")->trigger();
    EXPECT_EQ(m.texts.last(), "Excluir o registro selecionado?");
}

TEST_F(ListWindow, ReloadKeepsTheSelectionByKey)
{
    TWListWindow w(cargos());
    w.CarregarLista();
    w.Grid()->SelectRow(rowOf(w.Grid(), "Zelador"));
    w.Grid()->AddRowToSelection(rowOf(w.Grid(), "Analista"));
    EXPECT_EQ(w.SelectedKeys(), QList<int>({11, 12}));

    // Rows move (a new row sorts first), one selected row goes away elsewhere: the others stay selected.
    db().exec(
        QStringLiteral("INSERT INTO dbo.cargos (car_ind, car_grupo, car_descricao) VALUES (15, 7201, 'Almoxarife')"));
    w.CarregarLista();
    EXPECT_EQ(names(w.Grid()), QStringList({"Almoxarife", "Analista", "Motorista", "Zelador"}));
    EXPECT_EQ(w.SelectedKeys(), QList<int>({11, 12}));
    EXPECT_TRUE(w.Grid()->IsRowSelected(rowOf(w.Grid(), "Zelador")));
    EXPECT_TRUE(w.Grid()->IsRowSelected(rowOf(w.Grid(), "Analista")));
    EXPECT_FALSE(w.Command("acPropriedades")->isEnabled());

    db().exec(QStringLiteral("DELETE FROM dbo.cargos WHERE car_ind = 11"));
    w.CarregarLista();
    EXPECT_EQ(w.SelectedKeys(), QList<int>({12}));
    EXPECT_TRUE(w.Command("acPropriedades")->isEnabled());

    // Another query for the same columns (another group): the selection cannot follow.
    w.SetQuery(w.Descriptor().Sql, {7202});
    w.CarregarLista();
    EXPECT_EQ(names(w.Grid()), QStringList({"Outro"}));
    EXPECT_TRUE(w.SelectedKeys().isEmpty());
}

// The keys are the rows' data, kept when the query filled them: Properties, the double-click, the
// reload and Delete act on the key a row was filled with, whatever its key column shows, in a list
// sorted the other way or narrowed by its search.
TEST_F(ListWindow, KeysAreTheRowsDataNotTheirTexts)
{
    bool descending = false;
    TWListDescriptor d = cargos();
    d.SearchLabel = QStringLiteral("Texto de Pesquisa (parte da descrição)");
    d.BeforeReload = [&descending](TWListWindow&, TWListDescriptor& desc) {
        desc.Sql =
            QStringLiteral("SELECT car_descricao, 0, car_ind FROM dbo.cargos WHERE car_grupo = $1 "
                           "AND ($2 = '' OR strpos(upper(car_descricao), upper($2)) > 0) ORDER BY car_descricao") +
            (descending ? QStringLiteral(" DESC") : QString());
    };
    TWListWindow w(d);
    w.show();
    w.CarregarLista();
    TWStringGrid* g = w.Grid();
    // each row's key column shows the key of the next row
    auto misname = [g] {
        QStringList shown;
        for (int r = g->FixedRows(); r < g->RowCount(); ++r)
            shown << g->Cells(2, r);
        shown.move(0, shown.size() - 1);
        for (int r = g->FixedRows(); r < g->RowCount(); ++r)
            g->setCells(2, r, shown[r - g->FixedRows()]);
    };
    ASSERT_EQ(names(g), QStringList({"Analista", "Motorista", "Zelador"}));
    misname();
    ASSERT_EQ(g->Cells(2, rowOf(g, "Analista")), "13");

    g->SelectRow(rowOf(g, "Analista"));
    EXPECT_EQ(w.SelectedKeys(), QList<int>({12}));
    w.Command("acPropriedades")->trigger();
    emit g->doubleClicked(g->model()->index(g->modelRow(rowOf(g, "Zelador")), 0));
    EXPECT_EQ(edited, QList<int>({12, 11}));

    // sorted the other way: the selected row stays the one of its key
    g->SelectRow(rowOf(g, "Analista"));
    misname();
    descending = true;
    w.CarregarLista();
    EXPECT_EQ(names(g), QStringList({"Zelador", "Motorista", "Analista"}));
    EXPECT_EQ(g->Selection(), QVector<int>({rowOf(g, "Analista")}));

    // narrowed by the search, then deleted: the row's own key
    w.Command("acPesquisar")->trigger();
    auto* ed = w.findChild<QLineEdit*>(QStringLiteral("edPesquisa"));
    ASSERT_TRUE(ed);
    ed->setText(QStringLiteral("ista"));
    QTest::keyClick(ed, Qt::Key_Return);
    EXPECT_EQ(names(g), QStringList({"Motorista", "Analista"}));
    EXPECT_EQ(g->Selection(), QVector<int>({rowOf(g, "Analista")}));
    misname();
    Messages m;
    m.answers = {QMessageBox::Yes};
    w.Command("acExcluir")->trigger();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT string_agg(car_descricao, ',' ORDER BY car_ind) FROM dbo.cargos "
                                         "WHERE car_grupo = 7201"))
                  .toString(),
              "Zelador,Motorista");
}

TEST_F(ListWindow, PrintShowsTheGridInThePreview)
{
    TWListDescriptor d = cargos();
    d.PrintSubtitle = [] { return QStringLiteral("Grupo Um"); };
    TWListWindow w(d);
    w.CarregarLista();
    QString printed;
    bool previewed = false;
    QTimer::singleShot(0, [&] {
        if (auto* p = qobject_cast<TWPreview*>(QApplication::activeModalWidget())) {
            previewed = true;
            for (const WReportPage& page : p->Report().pages)
                printed += page.texts().join(u'\n');
            p->done(0);
        }
    });
    w.show();
    w.Command("acImprimir")->trigger();
    EXPECT_TRUE(previewed);
    for (const char* t : {"Cargos", "Grupo Um", "Descrição", "Analista", "Motorista", "Zelador"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(t))) << t;
    EXPECT_FALSE(printed.contains(QStringLiteral("Outro")));
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// What lets a list be a descriptor alone: the edit right on New and Properties, extra commands with
// their right and rows, parameters read at each reload, the search text, the employee-or-department
// scope, and the reload when another window announces the table.
TEST_F(ListWindow, DescriptorCommandsRightsAndParameters)
{
    int grupo = Grupo;
    QList<QList<int>> ran;
    TWListDescriptor d = cargos();
    d.Params = {};
    d.LiveParams = [&grupo] { return QVariantList{grupo}; };
    d.EditRight = Direito::EditarCargos;
    TWListCommand copiar;
    copiar.Name = QStringLiteral("acCopiar");
    copiar.Caption = QStringLiteral("Copiar");
    copiar.Right = Direito::EditarCargos;
    copiar.Selection = TWListCommand::Rows::One;
    copiar.Run = [&ran](TWListWindow& w) { ran << w.SelectedKeys(); };
    TWListCommand exibir;
    exibir.Name = QStringLiteral("acExibir");
    exibir.Caption = QStringLiteral("Exibir");
    exibir.Toolbar = false;
    exibir.Checkable = true;
    exibir.Checked = true;
    d.Commands = {copiar, exibir};
    TWListWindow w(d);
    w.CarregarLista();
    EXPECT_EQ(names(w.Grid()), QStringList({"Analista", "Motorista", "Zelador"}));

    QAction* acCopiar = w.Command(QStringLiteral("acCopiar"));
    ASSERT_TRUE(acCopiar);
    ASSERT_TRUE(w.findChild<QAction*>(QStringLiteral("acExibir")));
    EXPECT_TRUE(w.Command(QStringLiteral("acExibir"))->isChecked());
    EXPECT_FALSE(w.toolBar()->actions().contains(w.Command(QStringLiteral("acExibir"))));
    EXPECT_TRUE(w.PopupMenu()->actions().contains(w.Command(QStringLiteral("acExibir"))));
    EXPECT_FALSE(acCopiar->isEnabled()) << "one row needed";
    w.Grid()->SelectRow(rowOf(w.Grid(), "Zelador"));
    EXPECT_TRUE(acCopiar->isEnabled());

    // Without the right neither the command nor New nor Properties runs.
    login.IsAdmin = false;
    acCopiar->trigger();
    EXPECT_THROW(w.acNovoExecute(), WAbort);
    EXPECT_THROW(w.acPropriedadesExecute(), WAbort);
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_TRUE(edited.isEmpty());
    EXPECT_EQ(refused.size(), 3);
    login.IsAdmin = true;
    acCopiar->trigger();
    w.acPropriedadesExecute();
    EXPECT_EQ(ran, QList<QList<int>>({{11}}));
    EXPECT_EQ(edited, QList<int>({11}));

    // The group is read again at the next reload.
    grupo = 7202;
    w.CarregarLista();
    EXPECT_EQ(names(w.Grid()), QStringList({"Outro"}));
}

TEST_F(ListWindow, SearchPanelBindsTheTypedText)
{
    TWListDescriptor d = cargos();
    d.Sql = QStringLiteral("SELECT car_descricao, 0, car_ind FROM dbo.cargos WHERE car_grupo = $1 "
                           "AND ($2 = '' OR strpos(upper(car_descricao), upper($2)) > 0) ORDER BY car_descricao");
    d.SearchLabel = QStringLiteral("Texto de Pesquisa (parte da descrição)");
    TWListWindow w(d);
    w.show();
    w.CarregarLista();
    ASSERT_TRUE(w.Command("acPesquisar") && w.PainelPesquisa());
    EXPECT_TRUE(w.PainelPesquisa()->isHidden());
    w.Command("acPesquisar")->trigger();
    EXPECT_TRUE(w.PainelPesquisa()->isVisible());
    auto* ed = w.findChild<QLineEdit*>(QStringLiteral("edPesquisa"));
    ASSERT_TRUE(ed);
    ed->setText(QStringLiteral("  tor "));
    QTest::keyClick(ed, Qt::Key_Return);
    EXPECT_EQ(names(w.Grid()), QStringList({"Motorista"}));
    // A quote is only text: bound, never spliced into the query.
    ed->setText(QStringLiteral("'; DELETE FROM dbo.cargos; --"));
    w.findChild<QPushButton*>(QStringLiteral("btPesquisar"))->click();
    EXPECT_TRUE(names(w.Grid()).isEmpty());
    // Closing the panel lists everything again.
    w.findChild<QPushButton*>(QStringLiteral("btFechar"))->click();
    EXPECT_FALSE(w.Command("acPesquisar")->isChecked());
    EXPECT_EQ(names(w.Grid()).size(), 3);
}

TEST_F(ListWindow, ScopeOfAnEmployeeOrADepartment)
{
    db().exec(QStringLiteral("INSERT INTO dbo.empresas (emp_ind, emp_grupo, emp_nome, emp_cod) VALUES "
                             "(7201, 7201, 'Matriz', '72'), (7202, 7201, 'Filial', '72.1') ON CONFLICT DO NOTHING"));
    db().exec(QStringLiteral("DELETE FROM dbo.funcionarios WHERE func_ind IN (72011, 72012)"));
    db().exec(QStringLiteral("INSERT INTO dbo.funcionarios (func_ind, func_empresa, func_nome, func_dt_adm) VALUES "
                             "(72011, 7201, 'Ana', '2026-01-05'), (72012, 7202, 'Bruno', '2026-01-05')"));
    TWListDescriptor d = cargos();
    d.Sql = QStringLiteral(
        "SELECT f.func_nome, $2::int, f.func_ind FROM dbo.funcionarios f WHERE {escopo} ORDER BY f.func_nome");
    d.ScopeEmployeeColumn = QStringLiteral("f.func_ind");
    d.ScopeDepartmentColumn = QStringLiteral("f.func_empresa");
    TWListWindow w(d);
    w.CarregarLista();
    EXPECT_EQ(w.Grid()->RowCount() - w.Grid()->FixedRows() <= 1, true) << "no scope yet: nothing listed";
    w.SetEscopoDepartamento(7201, QStringLiteral("Matriz"));
    EXPECT_EQ(names(w.Grid()), QStringList({"Ana", "Bruno"})) << "the department with its sub-departments";
    EXPECT_EQ(w.titleLabel()->text(), "Matriz");
    w.SetEscopoFuncionario(72012, QStringLiteral("Bruno"));
    EXPECT_EQ(names(w.Grid()), QStringList({"Bruno"}));
    EXPECT_EQ(w.EscopoFuncionario(), 72012);
    EXPECT_EQ(w.EscopoDepartamento(), 0);
}

TEST_F(ListWindow, ReloadsWhenTheTableIsAnnounced)
{
    TWNotificador notificador;
    QStringList ouvidos;
    QObject::connect(&notificador, &TWNotificador::alterado, [&ouvidos](const QString& t, const QVariant& k) {
        ouvidos << t + QLatin1Char(':') + k.toString();
    });
    TWListDescriptor d = cargos();
    d.Notifier = &notificador;
    TWListWindow w(d);
    TWListWindow outra(d);
    w.CarregarLista();
    outra.CarregarLista();
    db().exec(
        QStringLiteral("INSERT INTO dbo.cargos (car_ind, car_grupo, car_descricao) VALUES (15, 7201, 'Copeiro')"));
    notificador.Alterado(QStringLiteral("dbo.eventos"));
    EXPECT_EQ(names(w.Grid()).size(), 3) << "another table: no reload";
    notificador.Alterado(QStringLiteral("dbo.cargos"), 15);
    EXPECT_EQ(names(w.Grid()).size(), 4);

    // A delete announces the table once: the other list follows.
    outra.CarregarLista();
    w.Grid()->SelectRow(rowOf(w.Grid(), "Copeiro"));
    Messages m(QMessageBox::Yes);
    ouvidos.clear();
    w.Command("acExcluir")->trigger();
    EXPECT_EQ(ouvidos, QStringList({"dbo.cargos:15"}));
    EXPECT_EQ(names(outra.Grid()).size(), 3);
}

// The launcher registry: a name opens only when registered, and only after every one of its rights.
TEST_F(ListWindow, LauncherRegistryChecksRightsAndNames)
{
    TTestSessao sessao;
    sessao.LoginUsuario = &login;
    TWLancadores r;
    QList<int> recebidos;
    r.Registrar({QStringLiteral("AbrirCargoEdicao"),
                 {Direito::EditarCargos},
                 {},
                 {},
                 [&recebidos](TWSessao&, const TWArgumentos& a, const TWLancador& l) {
                     recebidos << a.Chave();
                     return TWAberto{nullptr, l.Nome == QLatin1String("AbrirCargoEdicao"), a.Chave()};
                 },
                 TWChaveLancador::Grupo()});
    EXPECT_THROW(r.Registrar({QStringLiteral("AbrirCargoEdicao"),
                              {},
                              {},
                              {},
                              [](TWSessao&, const TWArgumentos&, const TWLancador&) { return TWAberto{}; }}),
                 WError);
    EXPECT_THROW(r.Abrir(sessao, QStringLiteral("AbrirCargosQueNaoExiste")), WError);

    login.IsAdmin = false;
    EXPECT_THROW(r.Abrir(sessao, QStringLiteral("AbrirCargoEdicao"), {{"chave", 12}}), WAbort);
    EXPECT_EQ(refused, QStringList({"Acesso Não Liberado: Tabelas: Editar Cargos"}));
    EXPECT_TRUE(recebidos.isEmpty());
    sessao.LoginUsuario = nullptr;
    EXPECT_THROW(r.Abrir(sessao, QStringLiteral("AbrirCargoEdicao")), WError) << "no login to grant the right";

    sessao.LoginUsuario = &login;
    login.IsAdmin = true;
    const TWAberto a = r.Abrir(sessao, QStringLiteral("AbrirCargoEdicao"), {{"chave", 12}});
    EXPECT_TRUE(a.Ok);
    EXPECT_EQ(a.Valor.toInt(), 12);
    ASSERT_EQ(recebidos.size(), 1);
    EXPECT_EQ(recebidos.first(), 12);

    // a launcher that does not say what its key is takes none: a key would pass unchecked
    r.Registrar({QStringLiteral("AbrirSemChave"),
                 {},
                 {},
                 {},
                 [&recebidos](TWSessao&, const TWArgumentos& a, const TWLancador&) {
                     recebidos << a.Chave();
                     return TWAberto{nullptr, true, {}};
                 }});
    try {
        r.Abrir(sessao, QStringLiteral("AbrirSemChave"), {{"chave", 5}});
        ADD_FAILURE() << "a key reached a launcher that declared none";
    } catch (const WError& e) {
        EXPECT_EQ(e.message(), "A janela AbrirSemChave não recebe o argumento \"chave\".");
    }
    EXPECT_TRUE(r.Abrir(sessao, QStringLiteral("AbrirSemChave"), {{"chave", 0}}).Ok) << "0 is a new row, no key";
    EXPECT_EQ(recebidos, QList<int>({12, 0}));
    r.DeclararChave(QStringLiteral("AbrirSemChave"), TWChaveLancador::Grupo());
    EXPECT_TRUE(r.Abrir(sessao, QStringLiteral("AbrirSemChave"), {{"chave", 5}}).Ok);
    EXPECT_THROW(r.DeclararChave(QStringLiteral("AbrirNenhuma"), TWChaveLancador::Grupo()), WError);
}

// A launcher's inputs have one form each: a required one missing, or any one in another form, is
// refused naming the launcher and the input, and the window is not built.
TEST_F(ListWindow, LauncherArgumentsAreReadInTheirOneForm)
{
    TTestSessao sessao;
    TWLancadores r;
    int construidas = 0;
    QString lido;
    r.Registrar({QStringLiteral("AbrirDias"),
                 {},
                 {},
                 {},
                 [&](TWSessao&, const TWArgumentos& a, const TWLancador&) {
                     const QList<QDate> dias = a.Datas(QStringLiteral("dias"));
                     const int chave = a.Chave();
                     const bool copia = a.Copia();
                     const QDate dia = a.Data(QStringLiteral("dia"), QDate());
                     const QString nome = a.Texto(QStringLiteral("nome"));
                     ++construidas;
                     lido = QStringLiteral("%1 dias, chave %2, copia %3, dia %4, nome %5")
                                .arg(dias.size())
                                .arg(chave)
                                .arg(copia)
                                .arg(dia.toString(QStringLiteral("dd/MM/yyyy")), nome);
                     return TWAberto{nullptr, true, {}};
                 },
                 TWChaveLancador::Grupo()});
    const QList<QDate> dois{QDate(2019, 1, 14), QDate(2019, 1, 15)};
    const QVariant dias = QVariant::fromValue(dois);
    struct Caso {
        const char* what;
        QVariantMap args;
        QString erro;  // empty: opens
    } casos[] = {
        {"only the required input", {{"dias", dias}}, {}},
        {"all of them",
         {{"dias", dias}, {"chave", 7}, {"copia", true}, {"dia", QDate(2019, 1, 2)}, {"nome", "Ana"}},
         {}},
        {"no day is a day of no date", {{"dias", dias}, {"dia", QDate()}}, {}},
        {"the required input missing", {{"chave", 7}}, "A janela AbrirDias não recebeu o argumento \"dias\"."},
        {"days as texts",
         {{"dias", QStringList{"14/01/2019"}}},
         "A janela AbrirDias recebeu o argumento \"dias\" em outra forma: espera uma lista de datas."},
        {"days as a list of values",
         {{"dias", QVariantList{QDate(2019, 1, 14)}}},
         "A janela AbrirDias recebeu o argumento \"dias\" em outra forma: espera uma lista de datas."},
        {"a key as text",
         {{"dias", dias}, {"chave", "7"}},
         "A janela AbrirDias recebeu o argumento \"chave\" em outra forma: espera um número inteiro."},
        {"a flag as a number",
         {{"dias", dias}, {"copia", 1}},
         "A janela AbrirDias recebeu o argumento \"copia\" em outra forma: espera sim ou não."},
        {"a day as text",
         {{"dias", dias}, {"dia", "02/01/2019"}},
         "A janela AbrirDias recebeu o argumento \"dia\" em outra forma: espera uma data."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.what);
        construidas = 0;
        if (c.erro.isEmpty()) {
            EXPECT_TRUE(r.Abrir(sessao, QStringLiteral("AbrirDias"), c.args).Ok);
            EXPECT_EQ(construidas, 1);
            continue;
        }
        try {
            r.Abrir(sessao, QStringLiteral("AbrirDias"), c.args);
            ADD_FAILURE() << "not refused";
        } catch (const WError& e) {
            EXPECT_EQ(e.message(), c.erro);
        }
        EXPECT_EQ(construidas, 0);
    }
    r.Abrir(sessao, QStringLiteral("AbrirDias"),
            {{"dias", dias}, {"chave", 7}, {"copia", true}, {"dia", QDate(2019, 1, 2)}, {"nome", "Ana"}});
    EXPECT_EQ(lido, "2 dias, chave 7, copia 1, dia 02/01/2019, nome Ana");
}
