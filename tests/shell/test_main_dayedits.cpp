// The main window's day-edit commands open their windows on the selected day, and its "Resultados"
// mode shows the employee's results page.
#include "WindowTestSupport.h"
#include "TDM.h"
#include "TPunchGrid.h"
#include "TWStringGrid.h"
#include "TestDatabase.h"
#include "TWButtonsDialog.h"
#include "TWComboBox.h"
#include "TfrmEdicaoDia.h"
#include "TfrmExpedienteDefinir.h"
#include "TfrmMarcacoes.h"
#include "TfrmPrincipal.h"
#include "TWCheckBox.h"
#include "TWRegistry.h"
#include "SelecaoAtual.h"
#include "WorkingContext.h"

#include <QSignalBlocker>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QToolTip>
#include <QHelpEvent>

using testui::Controle;

namespace {
// The open period handed to the working context. SetUp builds the timesheet over the same range
// written as SQL literals, so the two have to change together.
const QDate Jan1(2019, 1, 1), Jan31(2019, 1, 31);

// Finds the open window of type W by scanning the application's top-level widgets, and returns
// null when none is visible. The visibility test matters because a closed window can stay in that
// list until its deferred deletion runs. The pointer is borrowed, so don't delete it.
template <class W> W* aberta()
{
    for (QWidget* t : QApplication::topLevelWidgets())
        if (auto* w = qobject_cast<W*>(t); w && w->isVisible())
            return w;
    return nullptr;
}
}  // namespace

// Fixture that prepares one employee's January before a window exists. It seeds punches, builds
// the timesheet, and points the shared state (DM(), WorkingContext(), SelecaoAtual()) at this
// data. A test then creates the main window, calls selecionarDia, and triggers commands that act
// on the selected row.
class MainDayEdits : public testdb::DbSuite {
protected:
    // Order matters here: the base class opens the database first, the tables are emptied before
    // the punches go in, and the punches go in before the timesheet is built from them.
    void SetUp() override
    {
        DbSuite::SetUp();
        testui::LoadCompanyFixture(db());
        db().exec(
            "DELETE FROM dbo.aponta; DELETE FROM dbo.calculo; DELETE FROM dbo.preaponta; DELETE FROM dbo.marcacoes;"
            "DELETE FROM dbo.observacoes");
        dm.Conn.open(dbParams());
        // DM() is a process-wide pointer to a member of this fixture, so TearDown has to clear it
        // before the member dies.
        DM() = &dm;
        TWorkingContext& ctx = WorkingContext();
        // The context and the selection outlive a single test, so both are reset before being
        // filled; otherwise a day or employee left by the previous test would carry over.
        ctx = TWorkingContext();
        ctx.GrupoAtivo = {1000, QStringLiteral("Grupo")};
        ctx.DataAp1 = Jan1;
        ctx.DataAp2 = Jan31;
        SelecaoAtual().Limpar();
        SelecaoAtual().setDepartamento({1000, QStringLiteral("Empresa")});
        for (const char* h : {"08:00", "12:00", "13:00", "17:00"})
            db().exec("SELECT * FROM dbo.importar_marcacao(p_func => 1001, p_data => '14/01/2019', p_hora => $1, "
                      "p_digitado => 1, "
                      "p_calcular => 0)",
                      {QString::fromLatin1(h)});
        // These four statements must run on one connection, because a pg_temp table belongs to its
        // session. The DROP has no IF EXISTS, so it fails if the table is not there, and it leaves
        // the session ready for another build.
        db().exec("SELECT dbo.dsr_criar_tabela()");
        db().exec("SELECT dbo.criar_apontamento(p_func => 1001, p_data1 => '2019-01-01', p_data2 => '2019-01-31')");
        db().exec("SELECT dbo.dsr_calcular_desconto_lote()");
        db().exec("DROP TABLE pg_temp.dbtdescdsr");
    }
    // Ana's period in the window, the day's row the only one selected.
    void selecionarDia(TfrmPrincipal& w, const char* dia)
    {
        w.Login().IsAdmin = true;
        {
            // made current without the window's answer, then shown by hand
            const QSignalBlocker quieto(&SelecaoAtual());
            // An empty day takes the selection out of date mode, so the grid lists the employee's
            // period instead of one day's employees.
            SelecaoAtual().setDia({});
            SelecaoAtual().setFuncionario(
                {QStringLiteral("Ana Teste"), {}, QStringLiteral("900"), 1001, 1000, QStringLiteral("Empresa")});
        }
        w.ExibirFuncionario();
        TPunchGrid* g = w.findChild<TPunchGrid*>("sgAponta");
        int row = -1;
        // The date text alone is not enough: detail rows of a day can carry the same date, so the
        // row type must be tpDia as well.
        for (int r = g->FixedRows(); r < g->RowCount(); ++r)
            if (g->Cells(TPunchGrid::colData, r) == QLatin1String(dia) && g->RowTipo(r) == TPunchGrid::tpDia)
                row = r;
        // A fatal assertion leaves just this helper, which is why the tests wrap the call in
        // ASSERT_NO_FATAL_FAILURE; without that they would go on with no row selected.
        ASSERT_GT(row, 0);
        g->ClearSelection();
        g->AddRowToSelection(row);
    }
    void TearDown() override
    {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (!qobject_cast<TfrmPrincipal*>(t))
                t->close();
        // Deletions asked for with deleteLater wait for an event loop, and none is running here.
        // Sending them by hand destroys the closed windows while the data module is still
        // reachable through DM().
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DM() = nullptr;
        DbSuite::TearDown();
    }
    testui::SettingsFolder settings;
    TWRegistry reg{HorvaneRegistryRoot};
    // Built from reg, so it must stay declared after it: members are constructed in declaration
    // order and destroyed in reverse.
    TDM dm{reg};
};

TEST_F(MainDayEdits, CommandsOpenTheirWindowsAndResultsModeShowsThePage)
{
    TfrmPrincipal w;
    ASSERT_NO_FATAL_FAILURE(selecionarDia(w, "14/01/2019"));

    // "pronto" is a dynamic property; on an action that never set it, property() gives an invalid
    // value that reads as false, so a command not yet marked fails here by name.
    for (const char* name :
         {"acApInclusaoMarcacoes", "acApDesconsiderarMarcacoes", "acInclusaoMarcacoes", "acDesconsiderarMarcacoes",
          "acObservacao", "acDesconsiderarExtras", "acApMarcacoesDia", "acApAutomaticaPadrao", "acTodasMarcacoes"})
        EXPECT_TRUE(w.acao(QString::fromLatin1(name))->property("pronto").toBool()) << name;

    w.acao("acApInclusaoMarcacoes")->trigger();
    auto* digitar = aberta<TfrmMarcacoesDigitar>();
    ASSERT_TRUE(digitar);
    EXPECT_EQ(Controle<QLabel>(digitar, "lbTituloVista")->text(), QStringLiteral("Ana Teste"));
    EXPECT_EQ(testui::Controle<QLabel>(digitar, "lbData")->text(), QStringLiteral("14/01/2019"));
    digitar->close();

    w.acao("acDesconsiderarMarcacoes")->trigger();
    auto* desc = aberta<TfrmMarcacoesDesconsiderar>();
    ASSERT_TRUE(desc);
    // The first of the four punches seeded on the 14th, shown with its day and time.
    EXPECT_EQ(Controle<TWCheckBox>(desc, "cbMarcacao1")->text(), QStringLiteral("14/01/2019 08:00"));
    desc->close();

    w.acao("acObservacao")->trigger();
    auto* obs = aberta<TfrmObservacaoEdicao>();
    ASSERT_TRUE(obs);
    EXPECT_EQ(testui::Controle<QLabel>(obs, "lbData")->text(), QStringLiteral("14/01/2019"));
    obs->close();

    w.acao("acApMarcacoesDia")->trigger();
    auto* lista = aberta<TfrmMarcacoes>();
    ASSERT_TRUE(lista);
    EXPECT_EQ(lista->titleLabel()->text(), QStringLiteral("Ana Teste 14/01/2019"));
    lista->close();

    // "Resultados": the page of the period in place of the grid
    w.acao("acModoResultados")->setChecked(true);
    w.acao("acModoResultados")->trigger();
    EXPECT_EQ(w.findChild<QStackedWidget*>("pcPrincipal")->currentWidget(), w.findChild<QTextBrowser*>("HTMLViewer1"));
    const QString text = w.findChild<QTextBrowser*>("HTMLViewer1")->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("Resultados"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Horas Trabalhadas"))) << text.toStdString();
    w.acao("acModoApontamento")->setChecked(true);
    w.acao("acModoApontamento")->trigger();
    EXPECT_EQ(w.findChild<QStackedWidget*>("pcPrincipal")->currentWidget()->objectName(), QStringLiteral("pnAponta"));
}

// Clock punches on Saturday 12/01, a day off: the day's punch list says what counts them, and the
// grid's command of that name, with the schedule worked and "Hora Extra em Folga/Feriado", files
// them as overtime of a day off.
TEST_F(MainDayEdits, DayOffPunchesCountThroughTheAlternativeScheduleTheirReasonNames)
{
    const QDate sat(2019, 1, 12);
    // Imported by PIS number instead of by employee key. That sets mrc_pis, which later queries
    // use to tell these two punches from the four typed on the 14th.
    for (const char* h : {"08:00", "12:10"})
        db().exec("SELECT * FROM dbo.importar_marcacao(p_grupo => 1000, p_pis => '12345678901', p_data => "
                  "'12/01/2019', p_hora => $1)",
                  {QString::fromLatin1(h)});
    ASSERT_EQ(db().scalar("SELECT count(*) FROM dbo.marcacoes WHERE mrc_pis IS NOT NULL AND mrc_status = 3").toInt(),
              2);
    TfrmPrincipal w;
    ASSERT_NO_FATAL_FAILURE(selecionarDia(w, "12/01/2019"));

    // the reason of each punch in the day's list
    w.acao("acApMarcacoesDia")->trigger();
    auto* lista = aberta<TfrmMarcacoes>();
    ASSERT_TRUE(lista);
    QStringList motivos;
    // Rows with a blank key column are not punches and are left out, so the two imported punches
    // should give exactly two reasons.
    for (int r = lista->Grid()->FixedRows(); r < lista->Grid()->RowCount(); ++r)
        if (!lista->Grid()->Cells(TfrmMarcacoes::colInd, r).trimmed().isEmpty())
            motivos << lista->Grid()->Cells(TfrmMarcacoes::colMotivo, r).trimmed();
    const QString command = QStringLiteral("Definir Expediente Alternativo...");
    const QString overtime = QStringLiteral("Hora Extra em Folga/Feriado");
    ASSERT_EQ(motivos.size(), 2);
    for (const QString& m : motivos) {
        // The quotation marks are part of the match: the reason has to quote the command's caption
        // and the option's caption letter for letter, and both are compared with the real controls
        // further down.
        EXPECT_TRUE(m.contains(u'"' + command + u'"')) << m.toStdString();
        EXPECT_TRUE(m.contains(u'"' + overtime + u'"')) << m.toStdString();
    }
    // a reason wider than its column is read whole in the cell's tip
    QModelIndex cell;
    for (int r = 0; r < lista->Grid()->model()->rowCount() && !cell.isValid(); ++r) {
        const QModelIndex i = lista->Grid()->model()->index(r, TfrmMarcacoes::colMotivo);
        if (!i.data().toString().trimmed().isEmpty())
            cell = i;
    }
    ASSERT_TRUE(cell.isValid());
    lista->show();
    const QPoint at = lista->Grid()->visualRect(cell).center();
    // The event is sent straight to the viewport, where an item view receives its tips, with the
    // same point in local and global coordinates. sendEvent returns after handling, so the tip's
    // text can be read at once.
    QHelpEvent tip(QEvent::ToolTip, at, lista->Grid()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(lista->Grid()->viewport(), &tip);
    EXPECT_EQ(QToolTip::text(), motivos.first());
    lista->close();

    // the command it names, in the grid, with that caption
    QAction* definir = w.acao("acApDefinirAlternativo");
    EXPECT_EQ(definir->text(), command);
    definir->trigger();
    auto* dia = aberta<TfrmExpedienteDefinir>();
    ASSERT_TRUE(dia);
    Controle<TWComboBox>(dia, "edHorario")->setValue(QStringLiteral("1001"));
    auto* feriado = Controle<QAbstractButton>(dia, "rbHoraExtraFeriado");
    EXPECT_EQ(feriado->text(), overtime);
    feriado->setChecked(true);
    // In place before the click, so that a message raised while the dialog saves is recorded and
    // fails the check below.
    testui::Messages m;
    dia->findChild<TWButtonsDialog*>()->btOk()->click();
    EXPECT_TRUE(m.texts.isEmpty()) << m.texts.join(u'|').toStdString();
    // Folds time and status of both punches into one string, so a wrong order, a missing punch or
    // a status still at 3 shows in a single comparison.
    EXPECT_EQ(db().scalar("SELECT string_agg(to_char(mrc_datahora, 'HH24:MI') || '=' || mrc_status, ' ' ORDER BY "
                          "mrc_datahora) FROM dbo.marcacoes WHERE mrc_pis IS NOT NULL")
                  .toString(),
              QStringLiteral("08:00=1 12:10=2"));
    // From 08:00 to 12:10 is 4 h 10 min, that is 4 * 60 + 10 = 250 minutes of overtime on the day
    // off.
    EXPECT_EQ(db().scalar("SELECT dbo.sdt_minutes(cal_extraf) FROM dbo.calculo WHERE cal_func = 1001 AND cal_data = $1",
                          {sat})
                  .toInt(),
              4 * 60 + 10);
}

int main(int argc, char** argv)
{
    // Must exist before a test creates its first widget, since Qt refuses widgets without an
    // application object.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
