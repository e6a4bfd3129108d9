// What a clerk meets in the main window on the test cluster: no rows of another employee or date
// left on screen, the grid and totals read again after an import, right-click selection and what
// deleting leaves, a month never started, and the database launchers. Over the small company of
// the time-keeping fixture (group 1000, department 1000, Ana 1001 and Bruno 1002, January 2019).
#include "WindowTestSupport.h"
#include "Direitos.h"
#include "Lancadores.h"
#include "TWLancadores.h"
#include "TWSessao.h"
#include "PgConnection.h"
#include "TDM.h"
#include "TPunchGrid.h"
#include "TWButtonsDialog.h"
#include "TWComboFile.h"
#include "TWStringGrid.h"
#include "TWWizard.h"
#include "TestDatabase.h"
#include "TfrmApontamentoIniciar.h"
#include "TfrmBancoDadosNovo.h"
#include "TfrmImportacaoMarcacoes.h"
#include "TfrmPrincipal.h"
#include "TfrmPropFuncionario.h"
#include "TfrmFuncionarioDemissao.h"
#include "TfrmFuncionariosInativos.h"
#include "TfrmCrachas.h"
#include "TfrmRegistro.h"
#include "TWComboDate.h"
#include "TWEdit.h"
#include "TWComboBox.h"
#include "WErrors.h"
#include "SelecaoAtual.h"
#include "WorkingContext.h"

#include <QSignalBlocker>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QMouseEvent>

using testui::Controle;

// GoogleTest finds PrintTo by argument-dependent lookup, so for QString, a global type, the
// overload must stand outside the unnamed namespace. With it a failed comparison prints the quoted
// text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

constexpr int Ana = 1001, Bruno = 1002;
// The open period. build() calculates these days and SetUp puts the same two dates in the working
// context, so the day rows and the window's period agree.
const QDate Jan1(2019, 1, 1), Jan31(2019, 1, 31);

using testui::Messages;
using testui::SettingsFolder;

// Runs `act` on the first modal window that opens (polled from the event loop), then closes it.
void onModal(const std::function<void(QWidget*)>& act)
{
    // Call this just before the step that opens the dialog. That step blocks in the dialog's own
    // event loop, where the timer keeps ticking, and the timer stays armed until some modal window
    // appears. `act` itself must accept or reject the dialog, otherwise the blocked call does not
    // return.
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            // Stopped before `act` runs, since `act` may spin the event loop and a second tick
            // would handle the same dialog again. The timer is inside its own signal here, so it
            // is released with deleteLater rather than deleted.
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start();
}

}  // namespace

// Fixture for the tests that need data: the sample company with its punches and calculated days
// emptied, January 2019 open and the department selected. Tests that need day rows call build()
// first. show() and day() then drive the window directly, while rowOf(), blank() and listRow()
// read back what it displays.
class MainUsability : public testdb::DbSuite {
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        testui::LoadCompanyFixture(db());
        // Leaves the employees but none of their punches or calculated days, so a test's absences
        // and totals come from what it builds itself. The last statement clears the mark that
        // "Excluir" sets, which would keep an employee out of the list.
        db().exec(
            "DELETE FROM dbo.aponta; DELETE FROM dbo.calculo; DELETE FROM dbo.preaponta; DELETE FROM dbo.marcacoes;"
            "DELETE FROM dbo.justificativas; DELETE FROM dbo.observacoes; DELETE FROM dbo.bcohoras;"
            "UPDATE dbo.funcionarios SET func_marcado_exclusao = 0");
        dm.Conn.open(dbParams());
        DM() = &dm;
        TWorkingContext& ctx = WorkingContext();
        // The context and the selection are shared by the whole process. Both are reset before
        // being filled, or a test that opens another month or selects an employee would pass that
        // state on to the next one.
        ctx = TWorkingContext();
        ctx.GrupoAtivo = {1000, QStringLiteral("Grupo")};
        ctx.DataAp1 = Jan1;
        ctx.DataAp2 = Jan31;
        SelecaoAtual().Limpar();
        SelecaoAtual().setDepartamento({1000, QStringLiteral("Empresa")});
    }
    void TearDown() override
    {
        // The global pointer refers to the member `dm`, which dies with the fixture object after
        // TearDown, so it is cleared while its target still exists.
        DM() = nullptr;
        DbSuite::TearDown();
    }
    // Calculates January for one employee. The four statements need the same connection, because
    // the table dropped at the end lives in pg_temp, which PostgreSQL keeps per session. The drop
    // has no IF EXISTS, so that table must be present by then, and dropping it lets a second
    // build() start from the same state as the first.
    void build(int func)
    {
        db().exec("SELECT dbo.dsr_criar_tabela()");
        db().exec("SELECT dbo.criar_apontamento(p_func => $1, p_data1 => $2, p_data2 => $3)", {func, Jan1, Jan31});
        db().exec("SELECT dbo.dsr_calcular_desconto_lote()");
        db().exec("DROP TABLE pg_temp.dbtdescdsr");
    }
    // The employee made current without the window's answer, then shown by hand (errors reach the test).
    void show(TfrmPrincipal& w, int func, const char* nome)
    {
        {
            // With the signals blocked the window does not react to the two setters, so
            // ExibirFuncionario runs once, called from here, and its exception reaches
            // EXPECT_THROW instead of passing through a signal handler. The inner braces end the
            // block before the window is asked to show anything.
            const QSignalBlocker quieto(&SelecaoAtual());
            SelecaoAtual().setDia({});
            SelecaoAtual().setFuncionario(
                {QString::fromUtf8(nome), {}, QStringLiteral("900"), func, 1000, QStringLiteral("Empresa")});
        }
        w.ExibirFuncionario();
    }
    // The day of date mode set the same way, then shown by hand.
    static void day(TfrmPrincipal& w, const QDate& d)
    {
        {
            const QSignalBlocker quieto(&SelecaoAtual());
            SelecaoAtual().setDia(d);
        }
        w.ExibirDia();
    }
    // Finds the day row of a date written dd/mm/yyyy. The row type is compared as well, so a row
    // of another kind carrying the same date is not taken for the day. Returns -1 when there is
    // none, which is why callers check for a positive row before using it.
    static int rowOf(const TPunchGrid* g, const QString& date)
    {
        for (int r = g->FixedRows(); r < g->RowCount(); ++r)
            if (g->Cells(TPunchGrid::colData, r) == date && g->RowTipo(r) == TPunchGrid::tpDia)
                return r;
        return -1;
    }
    // An emptied grid keeps exactly one row below the fixed ones, with no text in any column. A
    // grid with no row at all below the heading does not count as blank, nor does one with two
    // empty rows.
    static bool blank(const TPunchGrid* g)
    {
        if (g->RowCount() != g->FixedRows() + 1)
            return false;
        for (int c = 0; c < g->ColCount(); ++c)
            if (!g->Cells(c, g->FixedRows()).isEmpty())
                return false;
        return true;
    }
    // Reads the employee's id from column 3. Text that is not a number converts to 0 and so
    // matches neither employee. The result is a grid row, not a model row, and is -1 when the
    // employee is not listed.
    int listRow(TfrmPrincipal& w, int func)
    {
        for (int r = 0; r < w.findChild<TWStringGrid*>("sgFuncionarios")->RowCount(); ++r)
            if (w.findChild<TWStringGrid*>("sgFuncionarios")->Cells(3, r).trimmed().toInt() == func)
                return r;
        return -1;
    }

    SettingsFolder folder;
    // Members are constructed in the order declared and destroyed in reverse. `dm` is built from
    // `reg`, so `reg` has to stay above it.
    TWRegistry reg{HorvaneRegistryRoot};
    TDM dm{reg};
};

TEST_F(MainUsability, NoRowsOfAnotherEmployeeOrDateStayOnScreen)
{
    build(Ana);
    build(Bruno);
    TfrmPrincipal w;
    w.Login().IsAdmin = true;
    show(w, Ana, "Ana Teste");
    TPunchGrid* g = w.findChild<TPunchGrid*>("sgAponta");
    ASSERT_GT(rowOf(g, "02/01/2019"), 0);
    ASSERT_FALSE(w.findChild<QLabel*>("lbFaltas")->text().isEmpty());

    // the connection is gone: the next employee's name comes with an empty grid and no totals
    dm.Conn.close();
    // The name is checked after the exception, so the window must write the new heading and empty
    // the old rows before it runs the query that fails. If it cleared them afterwards, Ana's days
    // would stand under Bruno's name.
    EXPECT_THROW(show(w, Bruno, "Bruno Teste"), PgError);
    EXPECT_EQ(w.findChild<QLabel*>("lbNome")->text(), "Bruno Teste");
    EXPECT_TRUE(blank(g)) << g->Cells(TPunchGrid::colData, 1).toStdString();
    for (QLabel* l : {w.findChild<QLabel*>("lbExtras"), w.findChild<QLabel*>("lbDescontos"),
                      w.findChild<QLabel*>("lbFaltas"), w.findChild<QLabel*>("lbFuncCargo")})
        EXPECT_TRUE(l->text().isEmpty()) << l->objectName().toStdString() << ": " << l->text().toStdString();

    // date mode on a failing query, and on a date of the period without day rows
    dm.Conn.open(dbParams());
    day(w, QDate(2019, 1, 14));
    // Proves that the 14th really filled the grid in date mode. Without these two checks the blank
    // grid expected after the next failure could simply be one that was never filled.
    ASSERT_TRUE(g->DateMode());
    ASSERT_GT(g->Cells(TPunchGrid::colFunc, 1).toInt(), 0);
    dm.Conn.close();
    EXPECT_THROW(day(w, QDate(2019, 1, 15)), PgError);
    EXPECT_TRUE(blank(g));
    dm.Conn.open(dbParams());
    day(w, QDate(2019, 1, 14));
    ASSERT_FALSE(blank(g));
    // No employee is named, so the date loses the rows of both. The query for the 20th then
    // succeeds with nothing to return, which is a different path from the failed connection above.
    // The 14th was shown again just before, so there are old rows to clear.
    db().exec("DELETE FROM dbo.aponta WHERE apo_data = '2019-01-20'");
    day(w, QDate(2019, 1, 20));
    EXPECT_TRUE(blank(g)) << "no day rows: nothing of the 14th under the 20th's heading";
    EXPECT_EQ(w.findChild<QStackedWidget*>("pcPrincipal")->currentWidget(), w.findChild<QWidget*>("pnAponta"));

    // a date outside the open period says so instead of showing an empty grid
    day(w, QDate(2019, 2, 10));
    EXPECT_TRUE(blank(g));
    EXPECT_EQ(w.findChild<QStackedWidget*>("pcPrincipal")->currentWidget(), w.findChild<QTextBrowser*>("HTMLViewer1"));
    EXPECT_TRUE(w.findChild<QTextBrowser*>("HTMLViewer1")
                    ->toPlainText()
                    .contains(QString::fromUtf8(
                        "A data 10/02/2019 está fora do período de apontamento aberto (01/01/2019 a 31/01/2019)")))
        << w.findChild<QTextBrowser*>("HTMLViewer1")->toPlainText().toStdString();
}

TEST_F(MainUsability, ImportShowsTheNewPunchesAndTotalsAtOnce)
{
    build(Ana);
    build(Bruno);
    TfrmPrincipal w;
    w.Login().IsAdmin = true;
    show(w, Ana, "Ana Teste");
    TPunchGrid* g = w.findChild<TPunchGrid*>("sgAponta");
    // The count before the import, compared again at the end. With no punches in the database the
    // month is full of absences, and more than ten of them leaves room for two to disappear.
    const int faltas = w.findChild<QLabel*>("lbFaltas")->text().toInt();
    ASSERT_GT(faltas, 10);
    ASSERT_TRUE(g->FaltaColor(rowOf(g, "02/01/2019")).isValid());

    // an AFD with Ana's four punches on the 2nd and the 3rd
    QTemporaryDir dir;
    // The header record. Fields have fixed widths and no separators, so each is padded to its full
    // length: 10 + 1 + 14 + 12 + 150 + 17 + 8 + 8 + 12 = 232 characters before the line end. One
    // field cut short would shift all those after it.
    QByteArray afd = QByteArray("0000000001") + "1" + QByteArray(14, '1') + QByteArray(12, '0') +
                     QByteArray("EMPRESA TESTE").leftJustified(150, ' ') + QByteArray("00004003650000001") +
                     "01012019" + "31012019" + "010220191200" + "\r\n";
    // Sequence numbers go on from the header's 1. Two days with four times each give records 2 to
    // 9, the first being 000000002, 3, 02012019, 0800 and the twelve closing digits. The counter
    // ends at 10, so the trailer's nsr - 2 states the 8 punches.
    int nsr = 2;
    for (const char* day : {"02012019", "03012019"})
        for (const char* t : {"0800", "1200", "1300", "1700"})
            afd += QByteArray::number(nsr++).rightJustified(9, '0') + "3" + day + t + "012345678901\r\n";
    afd += QByteArray("999999999") + QByteArray("000000000") + QByteArray::number(nsr - 2).rightJustified(9, '0') +
           QByteArray("000000000").repeated(2) + "9\r\n";
    const QString path = dir.filePath(QStringLiteral("afd.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(afd);
    // Closing flushes the buffered bytes to disk before the wizard opens the path.
    f.close();

    Messages m;
    QPointer<TfrmImportacaoMarcacoes> wiz =
        qobject_cast<TfrmImportacaoMarcacoes*>(SessaoAtual().Abrir("AbrirImportacaoMarcacoes").Janela);
    ASSERT_FALSE(wiz.isNull());
    Controle<TWComboFile>(wiz, "edArquivo")->setFileName(path);
    Controle<QCheckBox>(wiz, "cbIsAfd")->setChecked(true);
    // Lets the pending layout work finish first, so the width stored next is the settled one and
    // can be compared with the width on the summary page.
    QCoreApplication::processEvents();
    const int largura = wiz->width();
    Controle<TWWizard>(wiz, "WWizard1")->btAvancar()->click();
    Controle<TWWizard>(wiz, "WWizard1")->btAvancar()->click();
    ASSERT_TRUE(wiz->Importado()) << m.texts.join(u'|').toStdString();
    EXPECT_EQ(Controle<QStackedWidget>(wiz, "Notebook")->currentIndex(), 4);
    QCoreApplication::processEvents();
    EXPECT_EQ(wiz->width(), largura) << "the window keeps its width on the summary page";

    // with the summary still open, the grid and the totals show the two worked days
    const int d2 = rowOf(g, "02/01/2019");
    ASSERT_GT(d2, 0);
    EXPECT_FALSE(g->FaltaColor(d2).isValid());
    EXPECT_FALSE(g->Cells(TPunchGrid::colMarcacao1, d2).isEmpty());
    // The 2nd and the 3rd were absences and are now worked, so a count of 22 would become 20. The
    // test does not ask the window to refresh: the import alone must make it read the grid and the
    // totals again.
    EXPECT_EQ(w.findChild<QLabel*>("lbFaltas")->text().toInt(), faltas - 2);
    Controle<TWWizard>(wiz, "WWizard1")->btConcluir()->click();
    // processEvents does not carry out deferred deletions, so they are flushed by name. The wizard
    // is then gone before the main window and the fixture's connection are destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(MainUsability, RightClickSelectsTheRowAndDeletingLeavesNothingOnScreen)
{
    TfrmPrincipal w;
    w.Login().IsAdmin = true;
    w.show();
    w.AtualizarTudo();
    QCoreApplication::processEvents();
    TWStringGrid* list = w.findChild<TWStringGrid*>("sgFuncionarios");
    // nothing selected: the commands that delete are off
    list->ClearSelection();
    for (const char* n : {"acExcluirFunc", "acApagarBcoAnterior", "acApagarBcoTodos"}) {
        // The menu is not popped up in this test. Emitting aboutToShow runs what the window does
        // when the menu opens, so the commands are judged as the user would see them.
        for (QMenu* menu : w.menuBar()->findChildren<QMenu*>())
            if (menu->title() == QString::fromUtf8("Funcionário"))
                emit menu->aboutToShow();
        EXPECT_FALSE(w.acao(n)->isEnabled()) << n;
    }

    // a right-click on Bruno's row selects it before the menu opens, and the pane shows him
    const int bruno = listRow(w, Bruno);
    ASSERT_GE(bruno, 0);
    // listRow gives a row of the grid, while visualRect needs an index of the model, hence
    // modelRow. The rectangle is in viewport coordinates, so the event goes to the viewport and
    // only its global position is mapped.
    const QRect rect = list->visualRect(list->model()->index(list->modelRow(bruno), 0));
    ASSERT_TRUE(rect.isValid());
    QContextMenuEvent e(QContextMenuEvent::Mouse, rect.center(), list->viewport()->mapToGlobal(rect.center()));
    QApplication::sendEvent(list->viewport(), &e);
    EXPECT_EQ(list->Selection(), QVector<int>{bruno});
    EXPECT_EQ(SelecaoAtual().Funcionario().Id, Bruno);
    EXPECT_EQ(w.findChild<QLabel*>("lbNome")->text(), "Bruno Teste");
    EXPECT_TRUE(w.acao("acExcluirFunc")->isEnabled());
    w.findChild<QMenu*>("pmFuncionarios")->hide();

    // "Excluir" marks him, and the right-hand pane no longer shows him
    Messages m;
    w.acao("acExcluirFunc")->trigger();
    EXPECT_EQ(m.texts.value(0), QString::fromUtf8("Excluir o funcionário Bruno Teste?"));
    // The deletion is a mark: the row stays in the table, and the query can still read it after
    // the employee has left the list.
    EXPECT_EQ(db().scalar("SELECT func_marcado_exclusao FROM dbo.funcionarios WHERE func_ind = 1002").toInt(), 1);
    EXPECT_LT(listRow(w, Bruno), 0);
    EXPECT_EQ(SelecaoAtual().Funcionario().Id, 0);
    EXPECT_TRUE(w.findChild<QWidget*>("lbTitulo")->isHidden());
    EXPECT_EQ(w.findChild<QStackedWidget*>("pcPrincipal")->currentWidget(), w.findChild<QTextBrowser*>("HTMLViewer1"));
    EXPECT_FALSE(w.acao("acExcluirFunc")->isEnabled());
    // nor do the recent employees offer him
    EXPECT_FALSE(w.findChild<TWComboBox*>("edFuncionarios")->itemsValues().contains(QString::number(Bruno)))
        << w.findChild<TWComboBox*>("edFuncionarios")->itemsValues().join(",").toStdString();
    EXPECT_FALSE(w.findChild<TWComboBox*>("edFuncionarios")->items().contains("Bruno Teste"));
    EXPECT_TRUE(w.findChild<TWComboBox*>("edFuncionarios")->text().isEmpty());
}

TEST_F(MainUsability, OpeningAMonthNeverStartedOffersToStartIt)
{
    TfrmPrincipal w;
    w.Login().IsAdmin = true;
    Messages m;
    auto openMarch = [] {
        // Armed before Abrir, which returns only when the dialog is closed. The second argument of
        // sgMesesClick counts months from zero: 2 is March here and 0 is January further down.
        onModal([](QWidget* modal) {
            auto* f = qobject_cast<TfrmApontamentoIniciar*>(modal);
            ASSERT_NE(f, nullptr);
            f->sgMesesClick(0, 2);  // March 2019
            f->buttons()->btOk()->click();
        });
        return SessaoAtual().Abrir("AbrirApontamentoIniciar").Ok;
    };
    auto march = [&] {
        return db()
            .scalar(
                "SELECT count(*) FROM dbo.apontamentomeses WHERE apom_grupo = 1000 AND apom_datainicial = '2019-03-01'")
            .toInt();
    };
    // No: nothing is opened or started
    m.answer = QMessageBox::No;
    EXPECT_FALSE(openMarch());
    ASSERT_EQ(m.texts.size(), 1);
    EXPECT_EQ(
        m.texts[0],
        QString::fromUtf8("O apontamento de 01/03/2019 a 31/03/2019 nunca foi iniciado.\n\nDeseja iniciá-lo agora?"));
    EXPECT_EQ(march(), 0);
    EXPECT_EQ(WorkingContext().DataAp1, Jan1);
    // Yes: started and processed, as "Iniciar Novo Apontamento" would
    m.answer = QMessageBox::Yes;
    m.texts.clear();
    EXPECT_TRUE(openMarch());
    EXPECT_EQ(march(), 1);
    EXPECT_EQ(WorkingContext().DataAp1, QDate(2019, 3, 1));
    EXPECT_GT(db().scalar("SELECT count(*) FROM dbo.aponta WHERE apo_func = 1001 AND apo_data BETWEEN '2019-03-01' AND "
                          "'2019-03-31'")
                  .toInt(),
              0);
    // a month already started opens without a question
    const int questions = m.texts.size();
    onModal([](QWidget* modal) {
        auto* f = qobject_cast<TfrmApontamentoIniciar*>(modal);
        ASSERT_NE(f, nullptr);
        f->sgMesesClick(0, 0);  // January
        f->buttons()->btOk()->click();
    });
    EXPECT_TRUE(SessaoAtual().Abrir("AbrirApontamentoIniciar").Ok);
    EXPECT_EQ(m.texts.size(), questions);
    EXPECT_EQ(WorkingContext().DataAp1, Jan1);
}

TEST(MainLayout, GridTitlesAndToolBarsFitTheirFont)
{
    // every total column holds its title in the header's font (a fixed 55 px cut "Desconto")
    TPunchGrid g;
    // Measured in the header's own font, which may differ from that of the cells. A title 60 px
    // wide with a margin of 4 px on each side needs a column of at least 68 px. The loop ends
    // before colSpace, so that column is not checked.
    const QFontMetrics fm(g.horizontalHeader()->font());
    const int margins = 2 * g.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, g.horizontalHeader());
    for (int c = TPunchGrid::colTrab; c < TPunchGrid::colSpace; ++c)
        EXPECT_GE(g.ColWidths(c), fm.horizontalAdvance(g.Cells(c, 0)) + margins) << g.Cells(c, 0).toStdString();
    // the main window opens wide enough for both tool bars (the screen allowing)
    SettingsFolder folder;
    TfrmPrincipal w;
    // The screen is the upper limit: a bar that asks for 1500 px on a screen of 1366 px requires a
    // window of only 1366 px.
    const int screen = w.screen()->availableGeometry().width();
    for (QToolBar* bar : {w.findChild<QToolBar*>("Barra1"), w.findChild<QToolBar*>("Barra2")})
        EXPECT_GE(w.width(), std::min(screen, bar->sizeHint().width())) << bar->objectName().toStdString();
}

TEST_F(MainUsability, EscapeClosesListWindowsF5ReloadsTheTreeAndEmptySubmenusHide)
{
    TfrmPrincipal w;
    w.Login().IsAdmin = true;
    // windows without a "Fechar" button close on Escape
    QPointer<QWidget> cal = SessaoAtual().Abrir("AbrirCalendario").Janela;
    ASSERT_FALSE(cal.isNull());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(cal, &esc);
    // Closing the window only queues its deletion. Once the queue is flushed the QPointer turns
    // null, which proves that the window was destroyed and not just hidden.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(cal.isNull());

    // F5 anywhere in the window reloads the department tree
    QAction* f5 = nullptr;
    // Found by its shortcut among the actions of the window itself. An action attached there
    // answers whichever child has the focus, which a shortcut limited to the tree would not.
    for (QAction* a : w.actions())
        if (a->shortcut() == QKeySequence(Qt::Key_F5))
            f5 = a;
    ASSERT_NE(f5, nullptr);
    auto items = [&] {
        int n = 0;
        for (QTreeWidgetItemIterator it(w.findChild<QTreeWidget*>("tvDeptos")); *it; ++it)
            ++n;
        return n;
    };
    w.AtualizarTudo();
    const int before = items();
    ASSERT_GT(before, 0);
    // Written straight to the table, without telling the window, so the extra tree item can only
    // come from F5 reading the departments again.
    db().exec("INSERT INTO dbo.empresas (emp_grupo, emp_cod, emp_nome) VALUES (1000, '977', 'Filial')");
    f5->trigger();
    EXPECT_EQ(items(), before + 1);

    // submenus with nothing to show are hidden when their menu opens
    QMenu* funcionario = nullptr;
    QMenu* relatorios = nullptr;
    for (QMenu* m : w.menuBar()->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
        if (m->title() == QString::fromUtf8("Funcionário"))
            funcionario = m;
        if (m->title() == QString::fromUtf8("Relatórios"))
            relatorios = m;
    }
    ASSERT_TRUE(funcionario && relatorios);
    emit relatorios->aboutToShow();
    EXPECT_FALSE(w.findChild<QMenu*>("mnPersonalizados")->menuAction()->isVisible());
    emit funcionario->aboutToShow();
    for (QAction* a : funcionario->actions())
        if (QMenu* sub = a->menu(); sub && sub->title() == QString::fromUtf8("Observações")) {
            EXPECT_FALSE(a->isVisible());
        }
    // The submenu follows its commands: hidden above while it has nothing to offer, it must come
    // back once one of them is visible and the menu opens again.
    w.acao("acObservacao")->setVisible(true);
    emit funcionario->aboutToShow();
    for (QAction* a : funcionario->actions())
        if (QMenu* sub = a->menu(); sub && sub->title() == QString::fromUtf8("Observações")) {
            EXPECT_TRUE(a->isVisible());
        }
}

TEST_F(MainUsability, DatabaseLaunchersOpenTheirWindows)
{
    TfrmPrincipal w;
    for (const char* nome : {"AbrirBancoDadosNovo", "AbrirBancoDadosExistente"}) {
        const TWLancador* l = Lancadores().Procurar(QString::fromLatin1(nome));
        ASSERT_NE(l, nullptr) << nome;
        EXPECT_EQ(l->Direitos, QStringList{Direito::AdministrarOBancoDeDados}) << nome;
    }
    QAction* novo = w.acao("acBancoNovo");
    QAction* existente = w.acao("acBancoExistente");
    EXPECT_TRUE(novo->isEnabled());
    EXPECT_TRUE(existente->isEnabled());

    // without the right: the refusal and no window
    Messages m;
    w.Login().IsAdmin = false;
    // QAction::trigger does nothing on a disabled action, so two messages also show that both
    // commands were still enabled and that the refusal came from running them.
    novo->trigger();
    existente->trigger();
    ASSERT_EQ(m.texts.size(), 2);
    EXPECT_TRUE(m.texts[0].startsWith(QString::fromUtf8("Acesso Não Liberado: "))) << m.texts[0].toStdString();
    m.texts.clear();

    w.Login().IsAdmin = true;
    QString seen;
    onModal([&](QWidget* modal) {
        if (auto* d = qobject_cast<TfrmBancoDadosNovoHorvane*>(modal))
            seen =
                d->windowTitle() + QLatin1Char('|') + QString::number(d->findChild<QLineEdit*>("edEmpresa") != nullptr);
        // Outside the `if`, so that an unexpected dialog is dismissed too and trigger can return.
        // `seen` then stays empty and the comparison below fails instead of the test hanging.
        qobject_cast<QDialog*>(modal)->reject();
    });
    novo->trigger();
    EXPECT_EQ(seen, "Banco de Dados|1");
    seen.clear();
    onModal([&](QWidget* modal) {
        if (auto* d = qobject_cast<QFileDialog*>(modal))
            seen = d->windowTitle();
        qobject_cast<QDialog*>(modal)->reject();
    });
    existente->trigger();
    EXPECT_EQ(seen, QString::fromUtf8("Localização do arquivo de backup"));
    EXPECT_TRUE(m.texts.isEmpty()) << "a cancelled choice ends quietly";
}

namespace {
// Takes only visible windows, because a closed one can remain among the top-level widgets until
// its deferred deletion is carried out.
QList<TfrmPropFuncionario*> employeeWindows()
{
    QList<TfrmPropFuncionario*> found;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<TfrmPropFuncionario*>(t); p && p->isVisible())
            found << p;
    return found;
}
void closeEmployeeWindows()
{
    for (TfrmPropFuncionario* p : employeeWindows())
        p->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
}  // namespace

TEST_F(MainUsability, EmployeeCommandsOpenTheEmployeeWindowBehindTheirRights)
{
    TfrmPrincipal w;
    w.Login().IsAdmin = true;
    w.show();
    w.AtualizarTudo();
    QCoreApplication::processEvents();
    QAction* cadastrar = w.acao("acCadastrarFuncionario");
    ASSERT_TRUE(cadastrar->isEnabled());
    EXPECT_TRUE(w.acao("acNovoFunc")->isEnabled());
    EXPECT_TRUE(w.acao("acPropFunc")->isEnabled());
    auto item = [](QMenu* m, const char* text) -> QAction* {
        for (QAction* a : m->actions())
            if (a->text() == QString::fromUtf8(text))
                return a;
        return nullptr;
    };
    for (auto [menu, text] : {std::pair{w.findChild<QMenu*>("pmFuncionarios"), "Novo..."},
                              {w.findChild<QMenu*>("pmFuncionarios"), "Propriedades..."},
                              {w.findChild<QMenu*>("pmDeptos"), "Novo Funcionário..."}}) {
        QAction* a = item(menu, text);
        ASSERT_NE(a, nullptr) << text;
        EXPECT_TRUE(a->isEnabled()) << text;
    }
    EXPECT_EQ(item(w.findChild<QMenu*>("pmFuncionarios"), "Propriedades...")->shortcut(), QKeySequence(Qt::Key_F2));

    // A new employee in the department shown.
    cadastrar->trigger();
    ASSERT_EQ(employeeWindows().size(), 1);
    EXPECT_EQ(employeeWindows()[0]->windowTitle(), QString::fromUtf8("Novo funcionário"));
    EXPECT_EQ(Controle<TWComboBox>(employeeWindows()[0], "edEmpresa")->value(), "1000");
    closeEmployeeWindows();

    // The header's name opens the employee shown; a save reloads the list and selects him.
    show(w, Bruno, "Bruno Teste");
    const QPointF at(5, 5);
    // A label has no click() of its own, so a click is made of a press and a release at the same
    // point. The release reports no button still held, as a real one does.
    QMouseEvent press(QEvent::MouseButtonPress, at, w.findChild<QLabel*>("lbNome")->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w.findChild<QLabel*>("lbNome")->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w.findChild<QLabel*>("lbNome"), &press);
    QApplication::sendEvent(w.findChild<QLabel*>("lbNome"), &release);
    ASSERT_EQ(employeeWindows().size(), 1);
    TfrmPropFuncionario* p = employeeWindows()[0];
    EXPECT_EQ(p->Funcionarios(), QList<int>{Bruno});
    EXPECT_EQ(Controle<TWEdit>(p, "edNome")->text(), "Bruno Teste");
    // Cleared first, so that Bruno's row being selected afterwards can only be the work of the
    // save. The row is also looked up again, since the reload may have moved it.
    w.findChild<TWStringGrid*>("sgFuncionarios")->ClearSelection();
    p->buttons()->btOk()->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(employeeWindows().isEmpty());
    const int bruno = listRow(w, Bruno);
    ASSERT_GE(bruno, 0);
    EXPECT_EQ(w.findChild<TWStringGrid*>("sgFuncionarios")->Selection(), QVector<int>{bruno});

    // "Propriedades..." on the selected rows.
    item(w.findChild<QMenu*>("pmFuncionarios"), "Propriedades...")->trigger();
    ASSERT_EQ(employeeWindows().size(), 1);
    EXPECT_EQ(employeeWindows()[0]->Funcionarios(), QList<int>{Bruno});
    closeEmployeeWindows();

    // The dismissal dialog for the selected rows, then the lists of dismissed and deleted employees.
    QAction* demissao = item(w.findChild<QMenu*>("pmFuncionarios"), "Demissão de Funcionário...");
    ASSERT_NE(demissao, nullptr);
    EXPECT_TRUE(demissao->isEnabled());
    QString heading;
    onModal([&](QWidget* modal) {
        auto* d = qobject_cast<TfrmFuncionarioDemissao*>(modal);
        ASSERT_NE(d, nullptr);
        // Read before OK is clicked, while the dialog and its label still exist.
        heading = Controle<QLabel>(d, "lbTituloVista")->text();
        Controle<TWComboDate>(d, "edData")->setDate(QDate(2019, 1, 25));
        d->buttons()->btOk()->click();
    });
    demissao->trigger();
    EXPECT_EQ(heading, "Bruno Teste");
    EXPECT_EQ(db().scalar("SELECT func_dt_dem::date::text FROM dbo.funcionarios WHERE func_ind = 1002").toString(),
              "2019-01-25");
    // Both commands open a window with the same object name. The list of dismissed employees is
    // told apart by its visible undo command, and its status counts just the one dismissed above.
    // Each window is closed within the loop so that the next pass finds only its own.
    for (const char* n : {"acFuncDemitidos", "acFuncExcluidos"}) {
        w.acao(n)->trigger();
        int found = 0;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* l = qobject_cast<TWListWindow*>(t);
                l && l->isVisible() && l->objectName() == "frmFuncionariosInativos") {
                ++found;
                if (l->Command("acDesfazerDemissao")->isVisible()) {
                    EXPECT_EQ(Controle<QLabel>(l, "lbStatus")->text(), QString::fromUtf8("1 Funcionário"));
                }
                l->close();
            }
        EXPECT_EQ(found, 1) << n;
    }
    // Takes the dismissal back directly in the table, so the steps that follow work with Bruno as
    // an active employee again.
    db().exec("UPDATE dbo.funcionarios SET func_dt_dem = NULL");
    w.acao("acCrachas")->trigger();
    int badgeLists = 0;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (auto* l = qobject_cast<TWListWindow*>(t); l && l->isVisible() && l->objectName() == "frmCrachas") {
            ++badgeLists;
            EXPECT_GT(l->Grid()->RowCount(), 1);
            l->close();
        }
    EXPECT_EQ(badgeLists, 1);
    // "Registro Eletrônico" opens the register of the employee shown.
    w.acao("acRegistro")->trigger();
    int registers = 0;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (auto* r = qobject_cast<TfrmRegistro*>(t); r && r->isVisible()) {
            ++registers;
            EXPECT_EQ(r->Funcionario(), Bruno);
            r->close();
        }
    EXPECT_EQ(registers, 1);
    // Gives "Propriedades" an employee to open, so that the missing window below is due to the
    // refused right and not to an empty selection.
    w.findChild<TWStringGrid*>("sgFuncionarios")->SelectRow(listRow(w, Bruno));

    // Without the rights: the refusal and no window.
    Messages m;
    w.Login().IsAdmin = false;
    cadastrar->trigger();
    w.acao("acPropFunc")->trigger();
    EXPECT_EQ(m.texts.size(), 2);
    EXPECT_TRUE(employeeWindows().isEmpty());
}

int main(int argc, char** argv)
{
    // Qt requires the application object before any widget is created, and the tests build theirs
    // inside RUN_ALL_TESTS. Qt also takes its own options out of argc and argv before GoogleTest
    // reads the rest.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
