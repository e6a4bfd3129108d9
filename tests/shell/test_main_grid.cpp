// The main window's punch grid on the test cluster: captions that follow the selection, the
// context menu's right and visibility rules, and what its commands and the plain-SQL commands of
// the main window do to the database. Over the small company of the time-keeping fixture (group
// 1000, department 1000, Ana 1001 and Bruno 1002 on schedule 001, period January 2019).
#include "WindowTestSupport.h"
#include "Direitos.h"
#include "Funcionarios.h"
#include "TDM.h"
#include "TPunchGrid.h"
#include "Passwords.h"
#include "TWStringGrid.h"
#include "TestDatabase.h"
#include "TfrmPrincipal.h"
#include "Lancadores.h"
#include "TWSessao.h"
#include "ComandosGrade.h"
#include "WDialogs.h"
#include "WErrors.h"
#include "SelecaoAtual.h"
#include "TWComboBox.h"
#include "WorkingContext.h"

#include <QSignalBlocker>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <chrono>
#include <functional>
#include <condition_variable>
#include <mutex>
#include <thread>

// Drives the main window against a database session and checks the outcome in the tables, in the
// reloaded grid and in the captured message texts. The fixture owns the data module behind DM()
// and resets WorkingContext() and SelecaoAtual(), state that the windows and the tests share. Rows
// are seeded and built before an employee is shown, because the grid displays what was read at
// that moment. Commands run either by name through Executar or through their QAction. Since a
// command can reload the grid and move its rows, the tests look rows up again by date and row
// type.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// googletest finds PrintTo through argument-dependent lookup, so this stands outside the unnamed
// namespace below. Without it, a failed comparison of two employees would print raw bytes instead
// of their fields.
inline void PrintTo(const TItemFuncionario& f, std::ostream* os)
{
    *os << '{' << f.Nome.toStdString() << ", " << f.Cargo.toStdString() << ", " << f.DepartamentoCodigo.toStdString()
        << ", " << f.Id << ", " << f.DepartamentoId << ", " << f.DepartamentoNome.toStdString() << '}';
}

namespace {

// Employee keys of the company fixture. Many SQL texts below write 1001 and 1002 literally, so
// changing a value here is not enough.
constexpr int Ana = 1001, Bruno = 1002;
const QDate Jan1(2019, 1, 1), Jan31(2019, 1, 31);

using testui::Messages;

using testui::SettingsFolder;

// Day-first text for the import function's date parameter: 2019-01-14 becomes "14/01/2019".
QString dayText(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

}  // namespace

// Fixture with two employees and no timesheet data of its own: a test chooses what to seed through
// month(), typePunches and build, then creates its window. The helpers for rows and menus read the
// grid afresh at each call, so they stay right after a reload.
class MainGrid : public testdb::DbSuite {
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        testui::LoadCompanyFixture(db());
        // Emptied after the company is loaded, so the exact counts in the tests cover just the
        // rows they seed. The deletion mark is cleared because one test sets it on Bruno, and a
        // marked employee is missing from the list.
        db().exec(
            "DELETE FROM dbo.aponta; DELETE FROM dbo.calculo; DELETE FROM dbo.preaponta; DELETE FROM dbo.marcacoes;"
            "DELETE FROM dbo.justificativas; DELETE FROM dbo.observacoes; DELETE FROM dbo.hmovel; DELETE FROM "
            "dbo.bcohoras;"
            "UPDATE dbo.funcionarios SET func_marcado_exclusao = 0");
        dm.Conn.open(dbParams());
        DM() = &dm;
        TWorkingContext& ctx = WorkingContext();
        // Replaces the whole context before filling it, because one test sets DataAp1 to a null
        // date and others depend on the open period.
        ctx = TWorkingContext();
        ctx.GrupoAtivo = {1000, QStringLiteral("Grupo")};
        ctx.DataAp1 = Jan1;
        ctx.DataAp2 = Jan31;
        SelecaoAtual().Limpar();
        SelecaoAtual().setDepartamento({1000, QStringLiteral("Empresa")});
    }
    void TearDown() override
    {
        // Cleared while dm still exists; the member is destroyed after TearDown, and the pointer
        // would otherwise dangle between tests.
        DM() = nullptr;
        DbSuite::TearDown();
    }

    // Files the space-separated times one by one, as typed punches. Nothing is built from them
    // here, so call build afterwards, or reprocess, before expecting them in the grid.
    void typePunches(int func, const QDate& day, const QString& punches)
    {
        for (const QString& p : punches.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            db().exec("SELECT * FROM dbo.importar_marcacao(p_func => $1, p_data => $2, p_hora => $3, p_digitado => 1, "
                      "p_calcular => 0)",
                      {func, dayText(day), p});
    }
    // Builds one employee's timesheet from d1 to d2, both included. It must follow the inserts it
    // is meant to reflect, and it can be repeated for a single day after a later change.
    void build(int func, const QDate& d1, const QDate& d2)
    {
        db().exec("SELECT dbo.dsr_criar_tabela()");
        db().exec("SELECT dbo.criar_apontamento(p_func => $1, p_data1 => $2, p_data2 => $3)", {func, d1, d2});
        db().exec("SELECT dbo.dsr_calcular_desconto_lote()");
        // The working table is temporary and belongs to this session, so it is dropped here to let
        // the next build create it again. Some tests also check that the commands themselves leave
        // none behind.
        db().exec("DROP TABLE pg_temp.dbtdescdsr");
    }
    // Ana's January: punches on the 14th and 15th, an observation on the 16th, a justification on the 17th.
    void month()
    {
        typePunches(Ana, QDate(2019, 1, 14), "08:00 12:00 13:00 17:00");
        // Starts at 08:30, half an hour after the 14th's first punch, which gives the result panel
        // a deduction to show.
        typePunches(Ana, QDate(2019, 1, 15), "08:30 12:00 13:00 17:00");
        db().exec(
            "INSERT INTO dbo.observacoes (obs_func, obs_data, obs_descricao) VALUES (1001, '2019-01-16', 'Consulta')");
        db().exec("INSERT INTO dbo.justificativas (jus_func, jus_data, jus_descricao) VALUES (1001, '2019-01-17', "
                  "'Atestado')");
        build(Ana, Jan1, Jan31);
        // Bruno gets a timesheet without any punch, so that he too has a row when the grid shows
        // one day for all employees.
        build(Bruno, Jan1, Jan31);
    }
    void showAna(TfrmPrincipal& w)
    {
        {
            // made current without the window's answer, then shown by hand
            const QSignalBlocker quieto(&SelecaoAtual());
            // Setting an empty day leaves date mode. The signals are blocked for both setters, so
            // the window sees one finished selection through the call below instead of two partial
            // ones.
            SelecaoAtual().setDia({});
            SelecaoAtual().setFuncionario(
                {QStringLiteral("Ana Teste"), {}, QStringLiteral("900"), Ana, 1000, QStringLiteral("Empresa")});
        }
        w.ExibirFuncionario();
    }
    // Finds the nth row with this date and type, counting from 0, or -1. The decrement comes last
    // in the condition, so it runs for matching rows alone: with nth = 1 the first match compares
    // 1 and lowers it, and the second compares 0 and is returned.
    int rowOf(const TPunchGrid* g, const QString& date, int tipo, int nth = 0)
    {
        for (int r = g->FixedRows(); r < g->RowCount(); ++r)
            if (g->Cells(TPunchGrid::colData, r) == date && g->RowTipo(r) == tipo && nth-- == 0)
                return r;
        return -1;
    }
    // Replaces the selection, adding rows one at a time. The window reacts to the added rows, so
    // captions can be read right after this call.
    void select(TPunchGrid* g, std::initializer_list<int> rows)
    {
        g->ClearSelection();
        for (int r : rows)
            g->AddRowToSelection(r);
    }
    // Finds an employee by the key in column 3 and returns -1 when the list does not show him.
    // Starting at row 0 does no harm, since a title that is not a number converts to 0.
    int listRow(TfrmPrincipal& w, int func)
    {
        for (int r = 0; r < w.findChild<TWStringGrid*>("sgFuncionarios")->RowCount(); ++r)
            if (w.findChild<TWStringGrid*>("sgFuncionarios")->Cells(3, r).trimmed().toInt() == func)
                return r;
        return -1;
    }
    // The pmAponta items shown for the selection, by object name without "acAp".
    QStringList shown(TfrmPrincipal& w)
    {
        // Visibility is worked out when the menu is prepared, so without this call the loop would
        // read the state left by an earlier selection.
        w.pmApontaPrepare();
        QStringList out;
        for (const char* n :
             {"acApJustificar", "acApAbrirExpediente", "acApDefinirAlternativo", "acApExcluirAlternativo", "acApIrPara",
              "acApMarcarApontado", "acApDesmarcarApontado", "acApMarcarAteHoje", "acApAbrirAnexo",
              "acApExcluirJustificativa", "acApInclusaoMarcacoes", "acApDesconsiderarMarcacoes", "mnApBancoHoras"})
            if (w.acao(QString::fromLatin1(n))->isVisible())
                out << QString::fromLatin1(n).mid(4);
        // Names come back in the order of the array above, not in menu order, and expected lists
        // must follow it. Cutting four letters turns "acApJustificar" into "Justificar" and
        // "mnApBancoHoras" into "BancoHoras".
        return out;
    }
    // Reads one number with the test's own connection, apart from the window's. A NULL converts to
    // 0.
    int count(const char* sql, const QVariantList& params = {}) { return db().scalar(sql, params).toInt(); }

    SettingsFolder folder;
    TWRegistry reg{HorvaneRegistryRoot};
    // Takes reg in its constructor, so the order of these two members is fixed.
    TDM dm{reg};
};

// Walks one window through several selections and reads the action captions after each, then
// compares the result panel with the database and ends in date mode, where the same actions take
// other captions.
TEST_F(MainGrid, CaptionsFollowTheSelectionAndTheResultPanelShowsThePeriod)
{
    month();
    TfrmPrincipal w;
    w.Login().IsAdmin = true;
    showAna(w);
    TPunchGrid* g = w.findChild<TPunchGrid*>("sgAponta");
    ASSERT_FALSE(g->DateMode());
    const int d14 = rowOf(g, "14/01/2019", TPunchGrid::tpDia), d15 = rowOf(g, "15/01/2019", TPunchGrid::tpDia);
    const int obs = rowOf(g, "16/01/2019", TPunchGrid::tpObservacao);
    ASSERT_GT(d14, 0);
    ASSERT_GT(obs, 0);
    QAction* aObs = w.acao("acObservacao");
    QAction* aExtras = w.acao("acDesconsiderarExtras");
    // Nothing is selected yet, so the action has no day to name and stays hidden.
    EXPECT_FALSE(aObs->isVisible());

    // the selection's days: one day, several days (a day's detail rows count once), none
    select(g, {d14});
    EXPECT_EQ(aObs->text(), "Para 14/01/2019");
    EXPECT_EQ(aExtras->text(), "Desconsiderar Horas Extras em 14/01/2019");
    EXPECT_TRUE(aObs->isVisible() && aExtras->isVisible());
    // Three rows but two days: d14 + 1 is a detail row of the 14th, so the caption has to count
    // distinct dates, not rows.
    select(g, {d14, d14 + 1, d15});
    EXPECT_EQ(aObs->text(), "Para 2 Dias Selecionados");
    EXPECT_EQ(aExtras->text(), "Desconsiderar Horas Extras em 2 Dias Selecionados");
    EXPECT_FALSE(w.acao("acExcluirObservacao")->isVisible());
    g->ClearSelection();
    // Called by hand after clearing, so the captions are worked out again for an empty selection.
    w.sgApontaAfterSelectRow();
    EXPECT_FALSE(aObs->isVisible());
    EXPECT_FALSE(aExtras->isVisible());

    // observation rows: delete for any of them, edit for exactly one
    select(g, {obs});
    EXPECT_TRUE(w.acao("acExcluirObservacao")->isVisible());
    EXPECT_TRUE(w.acao("acEditarObservacao")->isVisible());
    // One observation and one day row: deleting is still offered because an observation is among
    // the rows, while editing needs the observation to stand alone.
    select(g, {obs, d14});
    EXPECT_TRUE(w.acao("acExcluirObservacao")->isVisible());
    EXPECT_FALSE(w.acao("acEditarObservacao")->isVisible());

    // the result panel reads the period's summary of the current employee
    const PgResult r = db().exec(
        "SELECT trim(extras), trim(descontos), faltas FROM dbo.resultados_resumo(1001, '2019-01-01', '2019-01-31')");
    EXPECT_EQ(w.findChild<QLabel*>("lbDescontos")->text(), r.value(0, 1).toString());
    EXPECT_EQ(w.findChild<QLabel*>("lbExtras")->text(), r.value(0, 0).toString());
    EXPECT_EQ(w.findChild<QLabel*>("lbFaltas")->text(), r.value(0, 2).toString());
    // Keeps the comparisons above from passing on two zeros. January 2019 has 23 weekdays and two
    // of them have punches, so more than 10 leaves room for the justified day and holidays.
    EXPECT_GT(w.findChild<QLabel*>("lbFaltas")->text().toInt(), 10);  // January's workdays without punches
    EXPECT_NE(w.findChild<QLabel*>("lbDescontos")->text(), "0:00");   // the 15th's half hour

    // date mode: the day as caption, the first selected row's employee becomes the current one
    SelecaoAtual().setDia(QDate(2019, 1, 14));
    ASSERT_TRUE(g->DateMode());
    EXPECT_EQ(aObs->text(), "14/01/2019");
    EXPECT_EQ(aExtras->text(), "14/01/2019");
    int bruno = -1;
    // The bruno < 0 test keeps the first of his rows; without it the loop would end on the last.
    for (int r2 = g->FixedRows(); r2 < g->RowCount(); ++r2)
        if (g->Cells(TPunchGrid::colFunc, r2).toInt() == Bruno && bruno < 0)
            bruno = r2;
    ASSERT_GT(bruno, 0);
    select(g, {bruno});
    EXPECT_EQ(SelecaoAtual().Funcionario().Id, Bruno);
    EXPECT_EQ(SelecaoAtual().Funcionario().Nome, "Bruno Teste");
}

// Date mode: the row chosen makes its employee the current one with the whole of his item, whether
// the employee list shows him (his row's item) or not (read by his key); the day stays, and the
// session and the commands see him.
TEST_F(MainGrid, DateModeRowMakesItsEmployeeCurrentWithHisWholeItem)
{
    // A second department and a job title give Bruno values that differ from Ana's, so a field
    // that was left over or left out shows in the comparison of the whole item.
    const int filial = db().scalar("INSERT INTO dbo.empresas (emp_grupo, emp_cod, emp_nome) "
                                   "VALUES (1000, '900.001', 'Filial') RETURNING emp_ind")
                           .toInt();
    const int cargo =
        db().scalar("INSERT INTO dbo.cargos (car_grupo, car_descricao) VALUES (1000, 'Operador') RETURNING car_ind")
            .toInt();
    db().exec("UPDATE dbo.funcionarios SET func_empresa = $1, func_cargo = $2 WHERE func_ind = $3",
              {filial, cargo, Bruno});
    month();
    const TItemFuncionario bruno{"Bruno Teste", "Operador", "900.001", Bruno, filial, "Filial"};
    TfrmPrincipal w;
    w.Login().IsAdmin = true;
    // Fills the employee list, which the first pass needs as the source of Bruno's item.
    w.AtualizarTudo();
    TPunchGrid* g = w.findChild<TPunchGrid*>("sgAponta");
    for (const bool listado : {true, false}) {
        SCOPED_TRACE(listado ? "listed" : "not listed");
        // Ana's period first
        w.findChild<TWStringGrid*>("sgFuncionarios")->SelectRow(listRow(w, Ana));
        ASSERT_EQ(SelecaoAtual().Funcionario().Id, Ana);
        ASSERT_FALSE(SelecaoAtual().ModoData());
        if (!listado) {
            // The search leaves just the employees matching "Ana", so in this pass Bruno has a row
            // in the grid but none in the list.
            w.findChild<TWComboBox*>("edPesquisar")->setText("Ana");
            w.edPesquisarEnter();
            ASSERT_LT(listRow(w, Bruno), 0);
        }
        SelecaoAtual().setDia(QDate(2019, 1, 14));
        ASSERT_TRUE(g->DateMode());
        int row = -1;
        for (int r = g->FixedRows(); r < g->RowCount() && row < 0; ++r)
            if (g->Funcionario(r) == Bruno)
                row = r;
        ASSERT_GT(row, 0);
        select(g, {row});
        EXPECT_EQ(SelecaoAtual().Funcionario(), bruno);
        EXPECT_EQ(SelecaoAtual().Dia(), QDate(2019, 1, 14));
        EXPECT_TRUE(g->DateMode());
        // The shared selection, the session and the window's own selection must agree on the
        // employee, because commands and other windows may read any of the three.
        EXPECT_EQ(SessaoAtual().FuncionarioAtual(), Bruno);
        EXPECT_EQ(w.Selecao().Atual, bruno);
    }
}

TEST_F(MainGrid, ContextMenuNeedsItsRightAndShowsItemsForTheSelection)
{
    month();
    // Added after month() has built January, so that one day is built again below; until then its
    // row would still show the main schedule.
    db().exec("INSERT INTO dbo.hmovel (hrm_func, hrm_data, hrm_horario) VALUES (1001, '2019-01-21', 1001)");
    // The file name is what makes the open-attachment item appear for the justification row.
    db().exec("UPDATE dbo.justificativas SET jus_arquivo_nome = 'atestado.pdf'");
    build(Ana, QDate(2019, 1, 21), QDate(2019, 1, 21));
    TfrmPrincipal w;
    showAna(w);
    TPunchGrid* g = w.findChild<TPunchGrid*>("sgAponta");

    // without `Direito::MenuDeContexto`: the refusal and no menu
    {
        Messages m;
        w.Login().IsAdmin = false;
        // A refusal works in two steps: the message is shown, then WAbort ends the command.
        // Messages records the text, so the test can check both.
        EXPECT_THROW(w.pmApontaAbrir(QPoint(10, 10)), WAbort);
        ASSERT_EQ(m.texts.size(), 1);
        EXPECT_TRUE(m.texts[0].startsWith("Acesso Não Liberado")) << m.texts[0].toStdString();
        EXPECT_FALSE(w.findChild<QMenu*>("pmAponta")->isVisible());
    }
    w.Login().IsAdmin = true;
    EXPECT_TRUE(w.pmApontaAbrir(QPoint(10, 10)));
    EXPECT_TRUE(w.findChild<QMenu*>("pmAponta")->isVisible());
    // The popup is closed again so that it does not stay open over the checks that follow.
    w.findChild<QMenu*>("pmAponta")->hide();

    const int d14 = rowOf(g, "14/01/2019", TPunchGrid::tpDia), d16 = rowOf(g, "16/01/2019", TPunchGrid::tpDia);
    const int d21 = rowOf(g, "21/01/2019", TPunchGrid::tpDia), sab = rowOf(g, "19/01/2019", TPunchGrid::tpDia);
    const int jus = rowOf(g, "17/01/2019", TPunchGrid::tpJustificativa);
    const int obs = rowOf(g, "16/01/2019", TPunchGrid::tpObservacao);
    ASSERT_TRUE(d14 > 0 && d16 > 0 && d21 > 0 && sab > 0 && jus > 0 && obs > 0);
    // The day type reads "2" on an alternative schedule; the same cell returns to "1" once the
    // schedule is deleted.
    EXPECT_EQ(g->Cells(TPunchGrid::colTipoExpediente, d21).trimmed(), "2");

    // One selection and the menu items it should show, in the order shown() reports them. The
    // cases build on each other: adding the 16th to the 14th drops "AbrirExpediente", which needs
    // a single day, but keeps "DesconsiderarMarcacoes" because one of the days has punches.
    struct Case {
        const char* what;
        QList<int> rows;
        QString expected;
    } cases[] = {
        {"nothing", {}, "MarcarAteHoje"},
        {"a punched day",
         {d14},
         "Justificar,AbrirExpediente,DefinirAlternativo,MarcarApontado,DesmarcarApontado,MarcarAteHoje,"
         "InclusaoMarcacoes,DesconsiderarMarcacoes,mnApBancoHoras"},
        {"a day without punches",
         {d16},
         "Justificar,AbrirExpediente,DefinirAlternativo,MarcarApontado,DesmarcarApontado,"
         "MarcarAteHoje,InclusaoMarcacoes,mnApBancoHoras"},
        {"two days",
         {d14, d16},
         "Justificar,DefinirAlternativo,MarcarApontado,DesmarcarApontado,MarcarAteHoje,"
         "DesconsiderarMarcacoes,mnApBancoHoras"},
        {"an alternative schedule",
         {d21},
         "Justificar,AbrirExpediente,DefinirAlternativo,ExcluirAlternativo,MarcarApontado,"
         "DesmarcarApontado,MarcarAteHoje,InclusaoMarcacoes,mnApBancoHoras"},
        {"a day off", {sab}, "DefinirAlternativo,MarcarApontado,DesmarcarApontado,MarcarAteHoje,mnApBancoHoras"},
        {"a justification with a file",
         {jus},
         "DefinirAlternativo,MarcarApontado,DesmarcarApontado,MarcarAteHoje,AbrirAnexo,"
         "ExcluirJustificativa,mnApBancoHoras"},
        {"a justification and an observation",
         {jus, obs},
         "DefinirAlternativo,MarcarApontado,DesmarcarApontado,MarcarAteHoje,"
         "mnApBancoHoras"},
    };
    for (const Case& c : cases) {
        g->ClearSelection();
        for (int r : c.rows)
            g->AddRowToSelection(r);
        // shown() has already cut "mnAp" from the hour-bank item, so the expected text is brought
        // to the same form: "mnApBancoHoras" becomes "BancoHoras".
        EXPECT_EQ(shown(w).join(','), c.expected.split(',').join(',').replace("mnApBancoHoras", "BancoHoras"))
            << c.what;
    }
    select(g, {d14});
    w.pmApontaPrepare();
    EXPECT_EQ(w.acao("acApAbrirExpediente")->text(), "Abrir Expediente 001...");

    // date mode: "Ir para" the first selected employee, no "until today"
    SelecaoAtual().setDia(QDate(2019, 1, 14));
    // The first row below the titles is Ana's in date mode, and the caption checked below depends
    // on that.
    int first = g->FixedRows();
    select(g, {first});
    EXPECT_EQ(shown(w).join(','),
              "Justificar,AbrirExpediente,DefinirAlternativo,IrPara,MarcarApontado,DesmarcarApontado,"
              "InclusaoMarcacoes,DesconsiderarMarcacoes,BancoHoras");
    EXPECT_EQ(w.acao("acApIrPara")->text(), "Ir para Ana Teste");
    // every item of the menu has its window now
    for (const char* n : {"acApDefinirAlternativo", "acApJustificar", "acJustificar", "acJustificativasFunc",
                          "acBarraBcoHoras", "acLancarExtras", "acLancarDescontos", "acApLancarTudo",
                          "acApDesconsiderarBanco", "acApBancoExtras", "acApBancoDescontos"})
        EXPECT_TRUE(w.acao(QString::fromLatin1(n))->isEnabled()) << n;
    EXPECT_TRUE(w.acao("acApIrPara")->isEnabled());
}

// The commands' rights are data of the command table: each is checked before its command runs, by
// the action and by name, and a login without it is refused with the login's box.
TEST_F(MainGrid, CommandsCheckTheRightOfTheirTable)
{
    month();
    TfrmPrincipal w;
    showAna(w);
    // Pairs each command with the right its action carries in the "direito" property. Several
    // commands share one right, so a change to a right has to be followed in several rows.
    const QList<std::pair<const char*, const char*>> direitos{
        {"acApMarcarApontado", Direito::MarcarComoApontado},
        {"acApDesmarcarApontado", Direito::MarcarComoApontado},
        {"acApMarcarAteHoje", Direito::MarcarComoApontado},
        {"acApAutomaticaPadrao", Direito::InclusaoDeMarcacoes},
        {"acApAutomaticaPersonalizada", Direito::InclusaoDeMarcacoes},
        {"acApDesconsiderarBanco", Direito::AdministrarBancoDeHoras},
        {"acApLancarTudo", Direito::AdministrarBancoDeHoras},
        {"acDesconsiderarExtras", Direito::DesconsiderarHorasExtras},
        {"acDesconsiderarQualquerExtra", Direito::DesconsiderarHorasExtras},
        {"acApagarBcoAnterior", Direito::AdministrarBancoDeHoras},
        {"acApagarBcoTodos", Direito::AdministrarBancoDeHoras},
        {"acExcluirFunc", Direito::AdministrarFuncionarios},
        {"acExportarFolha", Direito::ExportarParaFolhaDePagamento},
        {"acTerminal", Direito::Terminal},
        {"acApJustificar", ""},
        {"acApColunas", ""}};
    w.Login().IsAdmin = false;
    // A day is selected so that the grid's commands have something to act on, and a refusal can
    // come from the missing right and not from an empty selection.
    select(w.findChild<TPunchGrid*>("sgAponta"),
           {rowOf(w.findChild<TPunchGrid*>("sgAponta"), "14/01/2019", TPunchGrid::tpDia)});
    for (const auto& [nome, direito] : direitos) {
        SCOPED_TRACE(nome);
        ASSERT_NE(w.acao(nome), nullptr);
        EXPECT_EQ(w.acao(nome)->property("direito").toString(), direito);
        if (!*direito)
            continue;
        Messages m;
        EXPECT_THROW(w.Executar(nome), WAbort);
        ASSERT_EQ(m.texts.size(), 1);
        EXPECT_EQ(m.texts[0], w.Login().RefusalText(direito));
        // trigger() does nothing on a disabled action, so no second message would arrive and the
        // check below would fail for a reason unrelated to rights.
        if (!w.acao(nome)->isEnabled())
            continue;  // the list's commands wait for a selected employee
        m.texts.clear();
        w.acao(nome)->trigger();  // the menu's way: the same refusal, silently ended
        EXPECT_EQ(m.texts, QStringList{w.Login().RefusalText(direito)});
    }
    // After all the refusals no day is closed, so the right was checked before the command touched
    // the database.
    EXPECT_EQ(count("SELECT count(*) FROM dbo.calculo WHERE cal_apontado = 1"), 0);
    // An unknown name is a programming error and is reported as WError, in contrast to the WAbort
    // of a refused command.
    EXPECT_THROW(w.Executar("acNenhum"), WError);
}

// Runs the grid's commands one after another on a single window, checking the table first and the
// reloaded grid after. The steps depend on each other, so inserting one can shift the counts and
// message positions expected later.
TEST_F(MainGrid, GridCommandsChangeTheDatabase)
{
    month();
    // Schedule 1002 differs from Ana's main one, 1001, so the apo_h check after the deletion can
    // tell whether the day was really rebuilt.
    db().exec("INSERT INTO dbo.hmovel (hrm_func, hrm_data, hrm_horario) VALUES (1001, '2019-01-21', 1002)");
    build(Ana, QDate(2019, 1, 21), QDate(2019, 1, 21));
    build(Ana, QDate(2018, 12, 31), QDate(2018, 12, 31));  // a day of the previous period
    TfrmPrincipal w;
    w.Login().IsAdmin = true;
    showAna(w);
    TPunchGrid* g = w.findChild<TPunchGrid*>("sgAponta");
    Messages m;

    // the alternative schedule: No keeps it, Yes deletes it and rebuilds the day on the main one
    select(g, {rowOf(g, "21/01/2019", TPunchGrid::tpDia)});
    m.answer = QMessageBox::No;
    w.Executar("acApExcluirAlternativo");
    // The question is recorded even when the answer is No, and the count of 1 below shows that the
    // answer was obeyed.
    EXPECT_EQ(m.texts.value(0), "Excluir o expediente alternativo dos dias selecionados?");
    EXPECT_EQ(count("SELECT count(*) FROM dbo.hmovel"), 1);
    m.answer = QMessageBox::Yes;
    w.Executar("acApExcluirAlternativo");
    EXPECT_EQ(count("SELECT count(*) FROM dbo.hmovel"), 0);
    EXPECT_EQ(count("SELECT apo_h FROM dbo.aponta WHERE apo_func = 1001 AND apo_data = '2019-01-21'"), 1001);
    EXPECT_EQ(g->Cells(TPunchGrid::colTipoExpediente, rowOf(g, "21/01/2019", TPunchGrid::tpDia)).trimmed(), "1");
    // pg_tables also lists temporary tables of other sessions, so a working table left on the
    // window's own connection would be seen from here.
    EXPECT_EQ(count("SELECT count(*) FROM pg_tables WHERE tablename = 'dbtdescdsr'"), 0);

    // closing days: the selected ones (a month heading is no day of its own), then opening them
    const int head = rowOf(g, "31/12/2018", TPunchGrid::tpMes);
    ASSERT_GT(head, 0);
    // Three rows that stand for one day: the month heading contributes none, although it carries
    // the date 31/12/2018, and the punch row repeats the 14th. Hence the single closed day
    // expected below.
    select(g, {head, rowOf(g, "14/01/2019", TPunchGrid::tpDia), rowOf(g, "14/01/2019", TPunchGrid::tpOcorrencia)});
    w.Executar("acApMarcarApontado");
    EXPECT_EQ(count("SELECT count(*) FROM dbo.calculo WHERE cal_func = 1001 AND cal_apontado = 1"), 1);
    EXPECT_EQ(count("SELECT cal_apontado FROM dbo.calculo WHERE cal_func = 1001 AND cal_data = '2019-01-14'"), 1);
    EXPECT_EQ(g->Cells(TPunchGrid::colApontado, rowOf(g, "14/01/2019", TPunchGrid::tpDia)).trimmed(), "1");
    select(g, {rowOf(g, "14/01/2019", TPunchGrid::tpDia)});
    w.Executar("acApDesmarcarApontado");
    EXPECT_EQ(count("SELECT count(*) FROM dbo.calculo WHERE cal_apontado = 1"), 0);
    // until today: every day of the grid, none of the previous period
    w.Executar("acApMarcarAteHoje");
    // Compares the closed days with the calculated days of January, and the next check demands
    // more than 25, so the equality cannot hold merely because both are 0.
    EXPECT_EQ(count("SELECT count(*) FROM dbo.calculo WHERE cal_func = 1001 AND cal_apontado = 1"),
              count("SELECT count(*) FROM dbo.calculo WHERE cal_func = 1001 AND cal_data BETWEEN '2019-01-01' AND "
                    "'2019-01-31'"));
    EXPECT_GT(count("SELECT count(*) FROM dbo.calculo WHERE cal_func = 1001 AND cal_apontado = 1"), 25);
    EXPECT_EQ(count("SELECT cal_apontado FROM dbo.calculo WHERE cal_func = 1001 AND cal_data = '2018-12-31'"), 0);
    // Opens the days again directly in the table, giving the rights check below a known start of
    // zero.
    db().exec("UPDATE dbo.calculo SET cal_apontado = 0");
    {
        w.Login().IsAdmin = false;
        // m keeps collecting through the whole test, so the position of the next message is noted
        // before it arrives.
        const int before = m.texts.size();
        EXPECT_THROW(w.Executar("acApMarcarApontado"), WAbort);
        EXPECT_THROW(w.Executar("acApMarcarAteHoje"), WAbort);
        EXPECT_TRUE(m.texts.value(before).startsWith("Acesso Não Liberado"));
        EXPECT_EQ(count("SELECT count(*) FROM dbo.calculo WHERE cal_apontado = 1"), 0);
        w.Login().IsAdmin = true;
    }

    // a punch's note: only punch rows change, though a justification's key may be a punch's key too
    const int shared = count("SELECT min(mrc_ind) FROM dbo.marcacoes");
    db().exec("UPDATE dbo.justificativas SET jus_ind = $1", {shared});
    // NULL is read as "-", so a note that changed from NULL to an empty text would still be
    // noticed.
    const QString sharedObs =
        db().scalar("SELECT coalesce(mrc_obs, '-') FROM dbo.marcacoes WHERE mrc_ind = $1", {shared}).toString();
    // The justification's key was changed behind the window, so the grid has to read it again
    // before its key column is used.
    w.AtualizarApontamento();
    const int p1 = rowOf(g, "15/01/2019", TPunchGrid::tpOcorrencia),
              jus = rowOf(g, "17/01/2019", TPunchGrid::tpJustificativa);
    ASSERT_TRUE(p1 > 0 && jus > 0);
    const int punch = g->Cells(TPunchGrid::colOcorrenciaInd, p1).toInt();
    ASSERT_NE(punch, shared);
    EXPECT_EQ(g->Cells(TPunchGrid::colOcorrenciaInd, jus).toInt(), shared);
    QStringList asked;
    // Takes the place of the input prompt: it notes the caption, message and proposed text, and
    // its return value counts as what the user typed.
    w.Grade().PerguntarTexto = [&](const QString& caption, const QString& msg, const QString& def) {
        asked << caption << msg << def;
        return QStringLiteral("Esqueceu o crachá");
    };
    select(g, {p1});
    w.Executar("acApEditarJustificativaMarcacao");
    EXPECT_EQ(asked.value(0), "Alteração de Justificativa");
    EXPECT_EQ(asked.value(1), "Informe a nova descrição para a marcação do dia 15/01/2019");
    EXPECT_EQ(db().scalar("SELECT mrc_obs FROM dbo.marcacoes WHERE mrc_ind = $1", {punch}).toString(),
              "Esqueceu o crachá");
    EXPECT_EQ(g->Cells(TPunchGrid::colOcorrenciaObs, p1), "Esqueceu o crachá");
    asked.clear();
    // A punch and a justification together. The message now speaks of the selected dates, and the
    // text proposed is the punch's present note.
    select(g, {p1, jus});
    w.Grade().PerguntarTexto = [&](const QString&, const QString& msg, const QString& def) {
        asked << msg << def;
        return QStringLiteral("Outra");
    };
    w.Executar("acApEditarJustificativaMarcacao");
    EXPECT_EQ(asked.value(0), "Informe a nova descrição para as datas selecionadas");
    EXPECT_EQ(asked.value(1), "Esqueceu o crachá");
    EXPECT_EQ(db().scalar("SELECT mrc_obs FROM dbo.marcacoes WHERE mrc_ind = $1", {punch}).toString(), "Outra");
    // The punch that shares the justification's number keeps its note, so the command told the
    // rows apart by type and not by key alone.
    EXPECT_EQ(db().scalar("SELECT coalesce(mrc_obs, '-') FROM dbo.marcacoes WHERE mrc_ind = $1", {shared}).toString(),
              sharedObs);
    EXPECT_EQ(g->Cells(TPunchGrid::colOcorrenciaObs, jus), "Atestado");
    w.Grade().PerguntarTexto = [](const QString&, const QString&, const QString&) { return QString(); };  // cancelled
    select(g, {p1});
    w.Executar("acApEditarJustificativaMarcacao");
    EXPECT_EQ(db().scalar("SELECT mrc_obs FROM dbo.marcacoes WHERE mrc_ind = $1", {punch}).toString(), "Outra");

    // the justification and the observation rows
    m.texts.clear();
    select(g, {rowOf(g, "17/01/2019", TPunchGrid::tpJustificativa)});
    w.Executar("acApExcluirJustificativa");
    EXPECT_EQ(m.texts.value(0), "Excluir a justificativa selecionada?");
    EXPECT_EQ(count("SELECT count(*) FROM dbo.justificativas"), 0);
    EXPECT_LT(rowOf(g, "17/01/2019", TPunchGrid::tpJustificativa), 0);
    select(g, {rowOf(g, "16/01/2019", TPunchGrid::tpObservacao)});
    w.Executar("acExcluirObservacao");
    EXPECT_EQ(m.texts.value(1), "Excluir o registro selecionado?");
    EXPECT_EQ(count("SELECT count(*) FROM dbo.observacoes"), 0);
    EXPECT_LT(rowOf(g, "16/01/2019", TPunchGrid::tpObservacao), 0);
}

// The rows keep their employee, day and detail key beside the texts drawn: the commands act on those
// even when the texts say otherwise.
TEST_F(MainGrid, GridCommandsReadTheRowsKeysNotTheirTexts)
{
    // The month gives the grid exactly one justification, so its key can be read without a filter
    // further down.
    month();
    TfrmPrincipal w;
    w.Login().IsAdmin = true;
    showAna(w);
    TPunchGrid* g = w.findChild<TPunchGrid*>("sgAponta");
    const int d14 = rowOf(g, "14/01/2019", TPunchGrid::tpDia),
              jus = rowOf(g, "17/01/2019", TPunchGrid::tpJustificativa);
    ASSERT_TRUE(d14 > 0 && jus > 0);
    EXPECT_EQ(g->Funcionario(d14), Ana);
    EXPECT_EQ(g->Data(d14), QDate(2019, 1, 14));
    EXPECT_EQ(g->Ocorrencia(jus), count("SELECT jus_ind FROM dbo.justificativas"));
    EXPECT_EQ(g->Linha(0).Funcionario, 0);  // the title row stands for nobody
    // The drawn employee, date and detail key are replaced by believable wrong values. A command
    // reading the texts would close Bruno's 1st of January instead of Ana's 14th.
    for (int r : {d14, jus}) {
        g->setCells(TPunchGrid::colFunc, r, QString::number(Bruno));
        g->setCells(TPunchGrid::colData, r, "01/01/2019");
        g->setCells(TPunchGrid::colOcorrenciaInd, r, "0");
    }
    select(g, {d14});
    EXPECT_EQ(w.Selecao().Dias(), QList<QDate>{QDate(2019, 1, 14)});
    EXPECT_EQ(w.Selecao().PrimeiroDia(), QDate(2019, 1, 14));
    w.Executar("acApMarcarApontado");
    EXPECT_EQ(count("SELECT count(*) FROM dbo.calculo WHERE cal_apontado = 1"), 1);
    EXPECT_EQ(count("SELECT cal_apontado FROM dbo.calculo WHERE cal_func = 1001 AND cal_data = '2019-01-14'"), 1);
    Messages m;
    // The row can be found by its date again because closing the day reloaded the grid and
    // restored the texts; its key text is then falsified once more.
    select(g, {rowOf(g, "17/01/2019", TPunchGrid::tpJustificativa)});
    for (int r : g->Selection())
        g->setCells(TPunchGrid::colOcorrenciaInd, r, "0");
    w.Executar("acApExcluirJustificativa");
    EXPECT_EQ(count("SELECT count(*) FROM dbo.justificativas"), 0);

    // date mode: the employees of the selected rows
    SelecaoAtual().setDia(QDate(2019, 1, 14));
    ASSERT_TRUE(g->DateMode());
    int bruno = -1;
    for (int r = g->FixedRows(); r < g->RowCount(); ++r)
        if (g->Funcionario(r) == Bruno && bruno < 0)
            bruno = r;
    ASSERT_GT(bruno, 0);
    // The cell now says Ana while the row's key still says Bruno, so the list returned below shows
    // which of the two is used.
    g->setCells(TPunchGrid::colFunc, bruno, QString::number(Ana));
    select(g, {bruno});
    // Turns the selected rows into the employees a command will act on. One row must give one
    // complete item, including the name.
    const TListaFuncionarios sel = w.Grade().FuncionariosComando(w.Selecao());
    ASSERT_EQ(sel.size(), 1);
    EXPECT_EQ(sel.first().Id, Bruno);
    EXPECT_EQ(sel.first().Nome, "Bruno Teste");
}

// What the grid and the list delete is announced: an open justification list and an open hour-bank
// statement of the employee follow, while the main window keeps what it shows.
TEST_F(MainGrid, GridAndListDeletesReachTheOtherOpenWindows)
{
    month();
    // One hour-bank entry, so the open statement starts with a single data row and falls to none
    // after the deletion.
    db().exec(
        "INSERT INTO dbo.bcohoras (bco_func, bco_data, bco_valor, bco_status) VALUES (1001, '2019-01-10', '2:00', "
        "71)");
    TfrmPrincipal w;
    w.Login().IsAdmin = true;
    w.AtualizarTudo();
    showAna(w);
    TPunchGrid* g = w.findChild<TPunchGrid*>("sgAponta");
    const QVariantMap ana{{"funcionario", Ana}, {"nome", QStringLiteral("Ana Teste")}};
    // QPointer becomes null if a window destroys itself, so the assertion below would catch one
    // that did not stay open.
    QPointer<QWidget> justificativas = SessaoAtual().Abrir("AbrirJustificativasFuncionario", ana).Janela;
    QPointer<QWidget> banco = SessaoAtual().Abrir("AbrirBcoHoras", ana).Janela;
    ASSERT_TRUE(justificativas && banco);
    // Counts real entries in a window's grid: rows marked as data with a positive key in the given
    // column. Headings, totals and the blank row of an empty list are left out.
    auto linhas = [](QWidget* janela, const char* grade, int chave) {
        auto* l = janela->findChild<TWStringGrid*>(grade);
        int n = 0;
        for (int r = l->FixedRows(); r < l->RowCount(); ++r)
            n += l->RowKind(r) == TWRowKind::Data && l->Cells(chave, r).trimmed().toInt() > 0;
        return n;
    };
    const int jusCol = justificativas->findChild<TWStringGrid*>("sgJustificativas")->ColIndice;
    EXPECT_EQ(linhas(justificativas, "sgJustificativas", jusCol), 1);
    EXPECT_EQ(linhas(banco, "sgBanco", 7), 1);

    Messages m;
    select(g, {rowOf(g, "17/01/2019", TPunchGrid::tpJustificativa)});
    w.Executar("acApExcluirJustificativa");
    EXPECT_EQ(count("SELECT count(*) FROM dbo.justificativas"), 0);
    // Nothing here asks the list to reload, so a count of 0 means that it reacted to the
    // announcement.
    EXPECT_EQ(linhas(justificativas, "sgJustificativas", jusCol), 0) << "the open list still shows it";

    // The hour-bank command works on the employees selected in the list, not on the row selected
    // in the grid.
    w.findChild<TWStringGrid*>("sgFuncionarios")->SelectRow(listRow(w, Ana));
    w.Executar("acApagarBcoTodos");
    EXPECT_EQ(count("SELECT count(*) FROM dbo.bcohoras WHERE bco_func = 1001"), 0);
    EXPECT_EQ(linhas(banco, "sgBanco", 7), 0) << "the open statement still shows it";
    for (QWidget* x : {justificativas.data(), banco.data()})
        x->close();
    // Finishes the deferred deletions of the two windows now, before TearDown takes away the data
    // module.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(MainGrid, HourBankAndEmployeeDeletionWorkOnTheSelectedEmployees)
{
    // Both employees get an entry before the period and one inside it, two each. Bruno's count of
    // 2 is then the control that shows the commands stayed with the selected employee.
    for (int f : {Ana, Bruno})
        db().exec("INSERT INTO dbo.bcohoras (bco_func, bco_data, bco_valor, bco_status) VALUES "
                  "($1, '2018-12-10', '1:00', 71), ($1, '2019-01-10', '2:00', 71)",
                  {f});
    TfrmPrincipal w;
    w.Login().IsAdmin = true;
    w.AtualizarTudo();
    Messages m;
    // the timesheet asks for employees first
    w.acao("acEspelho")->trigger();
    EXPECT_EQ(m.texts.value(0), "Selecione o(s) funcionário(s) pra impressão.");
    m.texts.clear();
    const int ana = listRow(w, Ana);
    ASSERT_GE(ana, 0);
    w.findChild<TWStringGrid*>("sgFuncionarios")->SelectRow(ana);

    // before the open period: Ana's December entry only
    w.Executar("acApagarBcoAnterior");
    EXPECT_EQ(m.texts.value(0), "Excluir o banco de horas anterior à 01/01/2019 dos funcionários selecionados?");
    EXPECT_EQ(count("SELECT count(*) FROM dbo.bcohoras WHERE bco_func = 1001"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.bcohoras WHERE bco_func = 1002"), 2);
    // without an open period nothing lies before the limit
    WorkingContext().DataAp1 = QDate();
    db().exec(
        "INSERT INTO dbo.bcohoras (bco_func, bco_data, bco_valor, bco_status) VALUES (1001, '1900-01-01', '1:00', 71)");
    w.Executar("acApagarBcoAnterior");
    EXPECT_EQ(m.texts.value(1), "Excluir o banco de horas anterior à 30/12/1899 dos funcionários selecionados?");
    EXPECT_EQ(count("SELECT count(*) FROM dbo.bcohoras WHERE bco_func = 1001"), 2);
    // all of it; No changes nothing
    m.answer = QMessageBox::No;
    // The question differs from the one with a limit, and a No must leave both entries in place.
    w.Executar("acApagarBcoTodos");
    EXPECT_EQ(m.texts.value(2), "Excluir todo o banco de horas dos funcionários selecionados?");
    EXPECT_EQ(count("SELECT count(*) FROM dbo.bcohoras WHERE bco_func = 1001"), 2);
    m.answer = QMessageBox::Yes;
    w.Executar("acApagarBcoTodos");
    EXPECT_EQ(count("SELECT count(*) FROM dbo.bcohoras WHERE bco_func = 1001"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.bcohoras WHERE bco_func = 1002"), 2);

    // the rights: the hour bank's administration, and the employees' for deleting them
    w.Login().IsAdmin = false;
    // Refused before anything is deleted; Bruno's two entries are counted again below.
    EXPECT_THROW(w.Executar("acApagarBcoTodos"), WAbort);
    EXPECT_THROW(w.Executar("acExcluirFunc"), WAbort);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.bcohoras WHERE bco_func = 1002"), 2);
    w.Login().IsAdmin = true;

    // deleting marks the employee and the list forgets him
    m.texts.clear();
    w.findChild<TWStringGrid*>("sgFuncionarios")->SelectRow(listRow(w, Bruno));
    w.Executar("acExcluirFunc");
    EXPECT_EQ(m.texts.value(0), "Excluir o funcionário Bruno Teste?");  // he is named
    // The row stays in the table with its mark set to 1, so records that refer to the employee
    // remain valid; the list simply stops showing him.
    EXPECT_EQ(count("SELECT func_marcado_exclusao FROM dbo.funcionarios WHERE func_ind = 1002"), 1);
    EXPECT_LT(listRow(w, Bruno), 0);
    EXPECT_EQ(w.findChild<QLabel*>("lbNFuncionarios")->text(), "1 funcionário");
}

// Follows a user's path through date mode: search, jump to an employee's month, reprocess, then
// change display options. Bruno stays the current employee from the jump on, and the reprocessing
// step relies on it.
TEST_F(MainGrid, DateModeSearchGoToReprocessAndDisplayOptions)
{
    month();
    TfrmPrincipal w;
    w.Login().IsAdmin = true;
    w.AtualizarTudo();
    SelecaoAtual().setDia(QDate(2019, 1, 14));
    TPunchGrid* g = w.findChild<TPunchGrid*>("sgAponta");
    ASSERT_TRUE(g->DateMode());
    EXPECT_FALSE(w.findChild<QWidget*>("pnPesquisarFuncData")->isHidden());

    // the search bar: the next row holding the name, case aside; from the top again
    w.findChild<QLineEdit*>("edPesquisarFuncData")->setText("bruno");
    w.LocalizarFuncData(false);
    ASSERT_EQ(g->SelectedCount(), 1);
    const int bruno = g->Selection().first();
    EXPECT_EQ(g->Cells(TPunchGrid::colNome, bruno), "Bruno Teste");
    // Matches both names, but the search continues after the selected row, and Bruno's is the
    // last. Finding nothing leaves the selection where it was.
    w.findChild<QLineEdit*>("edPesquisarFuncData")->setText("TESTE");
    w.LocalizarFuncData(false);
    EXPECT_EQ(g->Selection().value(0), bruno);  // nothing after Bruno's only row
    // Searches from the first row instead, so the same text now reaches Ana.
    w.findChild<QPushButton*>("btLocalizarInicio")->click();
    EXPECT_EQ(g->Cells(TPunchGrid::colNome, g->Selection().value(0)), "Ana Teste");
    EXPECT_EQ(g->Selection().value(0), g->FixedRows());

    // "Ir para": the employee's month with the day selected
    select(g, {bruno});
    // Leaves date mode but keeps the day: the month of the row's employee is shown with the 14th
    // selected in it.
    w.Executar("acApIrPara");
    EXPECT_FALSE(g->DateMode());
    EXPECT_EQ(SelecaoAtual().Funcionario().Id, Bruno);
    EXPECT_FALSE(SelecaoAtual().ModoData());
    ASSERT_EQ(g->SelectedCount(), 1);
    EXPECT_EQ(g->Cells(TPunchGrid::colData, g->Selection().first()), "14/01/2019");
    EXPECT_EQ(g->Cells(TPunchGrid::colFunc, g->Selection().first()).toInt(), Bruno);

    // reprocessing the selected employee files a punch typed since
    Messages m;
    // Typed after the timesheet was built, so the cell stays blank until the reprocessing files
    // it. That makes the change between the two checks the command's work.
    typePunches(Bruno, QDate(2019, 1, 22), "08:00 12:00 13:00 17:00");
    EXPECT_EQ(g->Cells(TPunchGrid::colMarcacao1, rowOf(g, "22/01/2019", TPunchGrid::tpDia)), "");
    w.acao("acReprocessarApontamento")->trigger();
    EXPECT_EQ(g->Cells(TPunchGrid::colMarcacao1, rowOf(g, "22/01/2019", TPunchGrid::tpDia)), "08:00");

    // display options: stored, handed to the grid
    w.acao("acDestacarExtras")->trigger();
    EXPECT_TRUE(g->DestacarExtras);
    EXPECT_EQ(reg.ReadValue("Opcoes", "Apontamento destacar extras"), "1");
    const int before = g->RowCount();
    // The option starts switched on, so one trigger stores "0".
    w.acao("acExibirPreAssinaladas")->trigger();
    EXPECT_EQ(reg.ReadValue("Visualizacao", "Exibir marcacoes preassinaladas"), "0");
    EXPECT_EQ(g->RowCount(), before);  // no pre-assigned punches here; the grid was reloaded

    // the column chooser keeps the user's choice
    QTimer::singleShot(0, [] {
        QWidget* dlg = QApplication::activeModalWidget();
        // A fatal assertion leaves just this lambda, not the test.
        ASSERT_NE(dlg, nullptr);
        auto* list = dlg->findChild<QListWidget*>("lbColunas");
        ASSERT_EQ(list->count(), 15);
        EXPECT_EQ(list->item(0)->text(), "Trab");
        list->item(0)->setCheckState(Qt::Unchecked);
        dlg->findChild<QPushButton*>("btOk")->click();
    });
    w.acao("acApColunas")->trigger();
    EXPECT_EQ(g->ColWidths(TPunchGrid::colTrab), 0);
    // The first column was unchecked, so the stored list begins at the one after it.
    EXPECT_TRUE(reg.ReadValue("Colunas\\Apontamento", "Colunas exibicao").startsWith("17;18;"));
    // A second window shows that the choice is read back from the settings, not merely kept in the
    // first grid.
    TfrmPrincipal w2;
    EXPECT_EQ(w2.findChild<TPunchGrid*>("sgAponta")->ColWidths(TPunchGrid::colTrab), 0);
    // The neighbouring column must keep the width of a freshly made grid, so hiding one column has
    // not shifted the others.
    EXPECT_EQ(w2.findChild<TPunchGrid*>("sgAponta")->ColWidths(TPunchGrid::colTrab + 1),
              TPunchGrid().ColWidths(TPunchGrid::colTrab + 1));
    EXPECT_GE(w2.findChild<TPunchGrid*>("sgAponta")->ColWidths(TPunchGrid::colTrab + 1), 55);
}

// Texts holding ";" (name, job title, department name) never change which employee a command of
// the employee list acts on.
TEST_F(MainGrid, CommandsActOnTheSelectedEmployeeWhateverItsTexts)
{
    // Puts the fixture's texts back when the test ends, even through a failed assertion, because
    // the destructor runs on every return. The employee's job title is cleared before the titles
    // are deleted, so no row still refers to them.
    struct Restore {
        PgConnection& d;
        ~Restore()
        {
            d.exec("UPDATE dbo.funcionarios SET func_nome = 'Ana Teste', func_cargo = NULL WHERE func_ind = 1001;"
                   "UPDATE dbo.empresas SET emp_nome = 'Empresa' WHERE emp_ind = 1000;"
                   "DELETE FROM dbo.cargos WHERE car_grupo = 1000");
        }
    } restore{db()};
    const int cargo =
        db().scalar("INSERT INTO dbo.cargos (car_grupo, car_descricao) VALUES (1000, 'Aux.; Administrativo') "
                    "RETURNING car_ind")
            .toInt();
    db().exec("UPDATE dbo.funcionarios SET func_nome = 'Ana; Teste', func_cargo = $1 WHERE func_ind = 1001", {cargo});
    db().exec("UPDATE dbo.empresas SET emp_nome = 'Empresa; Sede' WHERE emp_ind = 1000");
    // Both employees get an entry, so a command that misread the key would show by deleting
    // Bruno's or by leaving Ana's.
    for (int f : {Ana, Bruno})
        db().exec("INSERT INTO dbo.bcohoras (bco_func, bco_data, bco_valor, bco_status) VALUES ($1, '2019-01-10', "
                  "'2:00', 71)",
                  {f});
    TfrmPrincipal w;
    w.Login().IsAdmin = true;
    w.AtualizarTudo();
    Messages m;
    const int ana = listRow(w, Ana);
    ASSERT_GE(ana, 0);
    w.findChild<TWStringGrid*>("sgFuncionarios")->SelectRow(ana);
    // The title arrives whole in its own column, semicolon included, and has not spilled into the
    // key column.
    ASSERT_EQ(w.findChild<TWStringGrid*>("sgFuncionarios")->Cells(1, ana), "Aux.; Administrativo");

    w.Executar("acApagarBcoTodos");
    EXPECT_EQ(count("SELECT count(*) FROM dbo.bcohoras WHERE bco_func = 1001"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.bcohoras WHERE bco_func = 1002"), 1);

    w.findChild<TWStringGrid*>("sgFuncionarios")->SelectRow(ana);
    w.acao("acReprocessarApontamento")->trigger();
    // This test builds nothing beforehand, so the 31 rows, one for each day of January, come from
    // this command. Bruno's zero below shows that it ran for the selected employee alone.
    EXPECT_EQ(count("SELECT count(*) FROM dbo.aponta WHERE apo_func = 1001"), 31);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.aponta WHERE apo_func = 1002"), 0);
    EXPECT_EQ(m.texts.value(1), "Apontamento processado: 1 funcionário(s).") << m.texts.join('|').toStdString();
}

// A day edit behind rows another session holds (an import or a period build of the same employee)
// waits a few seconds, then says who is busy and leaves every selected day as it was.
TEST_F(MainGrid, DayEditBehindAnotherSessionStopsWithAMessageAndChangesNothing)
{
    month();
    TfrmPrincipal w;
    w.Login().IsAdmin = true;
    showAna(w);
    TPunchGrid* g = w.findChild<TPunchGrid*>("sgAponta");
    // Schedules for the 14th and the 16th, of which just the second day is locked. They also give
    // the deletion case two rows to leave untouched.
    db().exec("INSERT INTO dbo.hmovel (hrm_func, hrm_data, hrm_horario) VALUES (1001, '2019-01-14', 1002), (1001, "
              "'2019-01-16', 1002)");
    // the other session holds the day row of the 16th and the justification of the 17th; it lets go
    // after 60 s at the latest
    PgConnection other;
    other.open(dbParams());
    other.begin();
    other.exec("SELECT 1 FROM dbo.calculo WHERE cal_func = 1001 AND cal_data = '2019-01-16' FOR UPDATE");
    other.exec("SELECT 1 FROM dbo.justificativas WHERE jus_func = 1001 FOR UPDATE");
    std::mutex mx;
    std::condition_variable cv;
    bool done = false;
    // Keeps the locks until release() is called or 60 seconds pass. The predicate covers both a
    // spurious wake-up and a signal given before the wait began.
    std::thread holder([&] {
        std::unique_lock<std::mutex> lock(mx);
        cv.wait_for(lock, std::chrono::seconds(60), [&] { return done; });
        other.rollback();
    });
    // Can be called twice, once at the end of the test and once from the guard: after the first
    // join the thread is no longer joinable. The flag is set under the mutex so the waiting thread
    // cannot miss it.
    const auto release = [&] {
        {
            std::lock_guard<std::mutex> lock(mx);
            done = true;
        }
        cv.notify_all();
        if (holder.joinable())
            holder.join();
    };
    // Declared after the thread, so it is destroyed first and joins it when an assertion ends the
    // test early. Destroying a joinable std::thread would end the whole program.
    struct Release {
        std::function<void()> f;
        ~Release() { f(); }
    } atEnd{release};

    const QString busy =
        "Os dias de Ana Teste estão em uso por outra sessão (processamento do apontamento ou importação "
        "de marcações em andamento). Nada foi alterado; tente novamente em instantes.";
    // One command, the rows it acts on, and a count that must be the same afterwards. In the first
    // two cases the 14th is free and the 16th is held, so an unchanged count means the free day
    // was not changed by itself.
    const struct {
        const char* what;
        std::function<void()> run;
        QList<int> rows;
        const char* unchanged;
        int expected;
    } cases[] = {
        {"closing the days",
         [&] { w.Executar("acApMarcarApontado"); },
         {rowOf(g, "14/01/2019", TPunchGrid::tpDia), rowOf(g, "16/01/2019", TPunchGrid::tpDia)},
         "SELECT count(*) FROM dbo.calculo WHERE cal_apontado = 1",
         0},
        {"deleting the alternative schedules",
         [&] { w.Executar("acApExcluirAlternativo"); },
         {rowOf(g, "14/01/2019", TPunchGrid::tpDia), rowOf(g, "16/01/2019", TPunchGrid::tpDia)},
         "SELECT count(*) FROM dbo.hmovel WHERE hrm_func = 1001",
         2},
        {"deleting a justification",
         [&] { w.Executar("acApExcluirJustificativa"); },
         {rowOf(g, "17/01/2019", TPunchGrid::tpJustificativa)},
         "SELECT count(*) FROM dbo.justificativas WHERE jus_func = 1001",
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g->ClearSelection();
        for (int r : c.rows) {
            ASSERT_GE(r, 0);
            g->AddRowToSelection(r);
        }
        Messages m;
        QElapsedTimer clock;
        clock.start();
        EXPECT_THROW(c.run(), WAbort);
        // Well below the 60 seconds of the holder, so the command gave up by its own time limit
        // and did not simply wait for the locks to go.
        EXPECT_LT(clock.elapsed(), 15000);
        EXPECT_EQ(m.texts.value(m.texts.size() - 1), busy) << m.texts.join('|').toStdString();
        // A plain SELECT is not held back by the other session's row locks, so the count can be
        // read while they are still in place.
        EXPECT_EQ(count(c.unchanged), c.expected);
    }
    release();
    EXPECT_EQ(count("SELECT count(*) FROM pg_tables WHERE tablename = 'dbtdescdsr'"), 0);
}

// Tries four paths in turn: a missing file, a file without execute permission, a bare name and a
// full path to a script. The message positions 0 to 2 belong to the first three, and a start adds
// none.
TEST_F(MainGrid, TerminalStartsOnlyAProgramNamedInFull)
{
    TfrmPrincipal w;
    w.Login().IsAdmin = true;
    w.Login().UserId = 7;
    QTemporaryDir dir;
    const QString out = dir.path() + "/args.txt";
    const QString prog = dir.path() + "/terminal.sh";
    {
        QFile f(prog);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script writes to a temporary name and renames it when finished, so once args.txt
        // exists its content is complete.
        f.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1.tmp' && mv '%1.tmp' '%1'\n").arg(out).toUtf8());
        f.close();
        // Execute permission is what separates this script from leia.txt, which exists but is
        // given none.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile t(dir.path() + "/leia.txt");
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    }
    auto set = [&](const QString& p) {
        db().exec("UPDATE dbo.config SET cfg_terminal_executavel_path = $1 WHERE cfg_grupo = 1000", {p});
    };
    Messages m;
    set(dir.path() + "/nada.exe");
    w.AtualizarBotaoTerminal();
    EXPECT_TRUE(w.acao("acTerminal")->isVisible());
    w.Executar("acTerminal");
    EXPECT_EQ(m.texts.value(0), "O arquivo " + dir.path() + "/nada.exe não foi encontrado");
    set(dir.path() + "/leia.txt");  // there, but no program
    w.Executar("acTerminal");
    EXPECT_TRUE(m.texts.value(1).endsWith("não é um programa executável informado com o caminho completo"));
    const QString cwd = QDir::currentPath();
    // Makes the bare name resolvable from the current folder, so the refusal comes from the form
    // of the path and not from a missing file. The old folder is restored right after the command.
    QDir::setCurrent(dir.path());
    set("terminal.sh");  // found only from the folder this workstation happens to be in
    w.Executar("acTerminal");
    QDir::setCurrent(cwd);
    EXPECT_TRUE(m.texts.value(2).startsWith("O arquivo terminal.sh não é um programa executável"));
    // Checked after the three refusals and before the valid start, since the file would be there
    // afterwards.
    EXPECT_FALSE(QFile::exists(out));

    set(prog);
    w.Executar("acTerminal");
    EXPECT_EQ(m.texts.size(), 3);
    // The program runs on its own after the command returns, so its output is awaited for up to
    // 100 * 50 ms = 5 seconds.
    for (int i = 0; i < 100 && !QFile::exists(out); ++i)
        QThread::msleep(50);
    QFile r(out);
    ASSERT_TRUE(r.open(QIODevice::ReadOnly));
    // The program receives one argument made from the logged-in user's number, 7 here.
    EXPECT_EQ(QString::fromUtf8(r.readAll()).trimmed(), "USUARIO:7");

    w.Login().IsAdmin = false;
    EXPECT_THROW(w.Executar("acTerminal"), WAbort);
    set(QString());
    // The button does not watch the table, so its visibility has to be refreshed after the path
    // changes.
    w.AtualizarBotaoTerminal();
    EXPECT_FALSE(w.acao("acTerminal")->isVisible());
}

TEST_F(MainGrid, SupportAccountIsNeverTakenFromTheUsersSettings)
{
    // Anyone may write their own settings file; the support account must stay off.
    reg.WriteValue("Suporte", "SupportLogin", "INTRUSO");
    reg.WriteValue("Suporte", "SupportPassword", HashPassword("invasor", 1000));
    TfrmPrincipal w;
    EXPECT_TRUE(w.Login().SupportPassword.isEmpty());
    EXPECT_EQ(w.Login().SupportLogin, "MOVRA4826");
    // The login gets a working connection, so the False below comes from the check of the account
    // and not from the lack of a database.
    w.Login().Connection = &db();
    EXPECT_FALSE(w.Login().Login("INTRUSO", "invasor"));
}

int main(int argc, char** argv)
{
    // Comes before googletest's own start because it takes Qt's options out of argc and argv, and
    // because the tests create widgets.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
