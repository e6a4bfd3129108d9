// The custom reports window driven through its commands, offscreen: the list of the active group,
// enabling by selection, the editor and exchange hooks, a run into the result grid (and a failing
// one that leaves it as it was), printing to PDF, the two exports, deleting, and the rights.
#include "TfrmRelatorios.h"

#include "Direitos.h"
#include "TQRStringgridReport.h"
#include "TWLogin.h"
#include "TWNotificador.h"
#include "TWRegistry.h"
#include "TWStringGrid.h"
#include "TestDatabase.h"
#include "TestSessao.h"
#include "WindowTestSupport.h"
#include "WReport.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

using testui::Controle;

namespace {

using testui::Messages;

// Answers the next file dialog with the file (for at most ten seconds).
void answerFileDialog(const QString& file)
{
    // The timer has no parent and lives on the heap because this function returns before any
    // dialog is open. It must be called just before the action that opens the dialog: the ticks
    // then arrive while that dialog runs its own event loop.
    auto* timer = new QTimer;
    timer->setInterval(20);
    // The count is shared through a pointer since the lambda outlives this call and holds its
    // captures as const. At 20 ms a tick, passing 500 takes about ten seconds.
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, file, ticks] {
        bool answered = false;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) {
                // typed as a user types it: selectFile would change folders, which the dialog does later
                if (auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    edit->setText(file);
                // QFileDialog declares done as protected, so it is called through QDialog, where
                // it is public. It is virtual, so the file dialog's own handling still runs.
                static_cast<QDialog*>(d)->done(QDialog::Accepted);
                answered = true;
            }
        if (answered || ++*ticks > 500) {
            timer->stop();
            // Deletion is deferred because this code runs inside the timer's own signal.
            timer->deleteLater();
        }
    });
    timer->start();
}

// Returns the text of the PDF as pdftotext writes it to standard output, which is what the final
// "-" asks for. If the program cannot start or prints nothing the result is empty, so a check for
// expected text fails instead of passing unnoticed.
QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Each test starts with two groups: the active one with three reports and two cargos rows, the
// other with a single report that must never be listed or deleted. The session is a test one that
// records which windows it was asked to open, so the hooks can be checked without those windows.
class CustomReportsWindow : public testdb::DbSuite {
protected:
    void SetUp() override
    {
        // Must come first: the inserts below already use db().
        DbSuite::SetUp();
        grupo =
            db().scalar("INSERT INTO dbo.grupos (gru_descricao) VALUES ('Empresa Teste') RETURNING gru_ind").toInt();
        outro = db().scalar("INSERT INTO dbo.grupos (gru_descricao) VALUES ('Outra') RETURNING gru_ind").toInt();
        db().exec("INSERT INTO dbo.cargos (car_grupo, car_descricao) VALUES ($1, 'Operador'), ($1, 'Conferente')",
                  {grupo});
        // made as the editor saves them: directive lines, then the query
        relatorio(grupo, "Cargos",
                  "--TITULO#Cargos da empresa#\r\n--LARGURA#200#\r\nSELECT car_descricao AS \"Cargo\" "
                  "FROM dbo.cargos WHERE car_grupo = %GRUPO% ORDER BY 1");
        // Reads as a query from the outside but deletes rows when run; it serves as the failing
        // report.
        relatorio(grupo, "Apaga", "WITH x AS (DELETE FROM dbo.cargos RETURNING 1) SELECT * FROM x");
        relatorio(grupo, "Bancos", "SELECT current_database() AS \"Banco\"");
        relatorio(outro, "De outro grupo", "SELECT 1");
        sessao.Conn = &db();
        sessao.Grupo = grupo;
        sessao.Registry = &registry;
        // Turns %GRUPO% into the active group's key. It captures this, not the value, so it reads
        // grupo when a report is run.
        placeholder = [this](const QString& s) { return QString(s).replace("%GRUPO%", QString::number(grupo)); };
        // Connected after the inserts above, and counts only announcements that name the reports
        // table.
        QObject::connect(&sessao.Notificador(), &TWNotificador::alterado,
                         [this](const QString& tabela, const QVariant&) {
                             if (tabela == "dbo.relatorios")
                                 ++atualizados;
                         });
    }
    int relatorio(int g, const QString& descricao, const QString& sql)
    {
        return db()
            .scalar(
                "INSERT INTO dbo.relatorios (rel_grupo, rel_descricao, rel_sql) VALUES ($1, $2, $3) RETURNING rel_ind",
                {g, descricao, sql})
            .toInt();
    }
    // Looks the key up by description alone, across groups, so descriptions in the fixture have to
    // stay unique.
    int chave(const QString& descricao)
    {
        return db().scalar("SELECT rel_ind FROM dbo.relatorios WHERE rel_descricao = $1", {descricao}).toInt();
    }
    // Reads the first column from top to bottom and skips blank cells, so a grid left with an
    // empty row still counts as an empty list.
    QStringList lista(const TfrmRelatorios& w)
    {
        QStringList out;
        for (int r = 0; r < Controle<TWStringGrid>(w, "sgSql")->RowCount(); ++r)
            if (!Controle<TWStringGrid>(w, "sgSql")->Cells(0, r).isEmpty())
                out << Controle<TWStringGrid>(w, "sgSql")->Cells(0, r);
        return out;
    }
    // Replaces the selection with the rows whose description is in nomes. An empty list leaves
    // nothing selected, and a name that is not in the grid is passed over silently. The buttons
    // are refreshed explicitly at the end, so the enabled states can be checked right after the
    // call.
    void selecionar(TfrmRelatorios& w, const QStringList& nomes)
    {
        Controle<TWStringGrid>(w, "sgSql")->ClearSelection();
        bool first = true;
        for (const QString& n : nomes)
            for (int r = 0; r < Controle<TWStringGrid>(w, "sgSql")->RowCount(); ++r)
                if (Controle<TWStringGrid>(w, "sgSql")->Cells(0, r) == n) {
                    if (first)
                        Controle<TWStringGrid>(w, "sgSql")->SelectRow(r);
                    else
                        Controle<TWStringGrid>(w, "sgSql")->AddRowToSelection(r);
                    first = false;
                }
        w.AtualizarBotoes();
    }

    // Members are built in this order and destroyed in reverse, so sessao, which keeps a pointer
    // to registry, goes away before it.
    testui::SettingsFolder settings;
    TWRegistry registry{QStringLiteral("Tavrino4Teste")};
    TTestSessao sessao;
    TPlaceholderRelatorio placeholder;
    int atualizados = 0;  // announcements of the reports table
    // What the window opened through the session: the editor's keys, the exchange's commands.
    QList<int> editados() const
    {
        QList<int> out;
        // Abertos and Argumentos run in parallel: the same index gives the window's name and the
        // arguments it was opened with.
        for (int i = 0; i < sessao.Abertos.size(); ++i)
            if (sessao.Abertos[i] == "AbrirRelatorioEdicao")
                out << sessao.Argumentos[i].value("chave").toInt();
        return out;
    }
    int abertos(const char* nome) const { return int(sessao.Abertos.count(QString::fromLatin1(nome))); }
    int grupo = 0, outro = 0;
};

TEST_F(CustomReportsWindow, ListEnablingAndHooks)
{
    TfrmRelatorios w(sessao, placeholder);
    w.AtualizarLista();
    EXPECT_EQ(w.windowTitle(), "Relatórios");
    EXPECT_EQ(lista(w), QStringList({"Apaga", "Bancos", "Cargos"}));  // the active group's, by description
    EXPECT_EQ(Controle<TWStringGrid>(w, "sgSql")->ColsWidth, QStringList({"100%", "0"}));
    // isHidden is used because this window is never shown, and isVisible would be false for every
    // child whatever its own state.
    EXPECT_TRUE(Controle<TWStringGrid>(w, "sgResult")->isHidden());
    // um expects the actions that need exactly one report, algum those that need at least one.
    // With Bancos and Cargos both selected, um is false and algum true, so only deleting stays
    // enabled.
    struct Case {
        QStringList selecao;
        bool um, algum;
    };
    for (const Case& c :
         QList<Case>{{{}, false, false}, {{"Bancos"}, true, true}, {{"Bancos", "Cargos"}, false, true}}) {
        selecionar(w, c.selecao);
        EXPECT_EQ(Controle<QAction>(w, "btPropriedades")->isEnabled(), c.um) << c.selecao.join(',').toStdString();
        EXPECT_EQ(Controle<QAction>(w, "btExecutar")->isEnabled(), c.um);
        EXPECT_EQ(Controle<QAction>(w, "btImprimir")->isEnabled(), c.um);
        EXPECT_EQ(Controle<QAction>(w, "btExcluir")->isEnabled(), c.algum);
        EXPECT_TRUE(Controle<QAction>(w, "btNovo")->isEnabled());
        EXPECT_TRUE(Controle<QAction>(w, "dxBarButton1")->isEnabled());
        EXPECT_FALSE(Controle<QAction>(w, "btExcel")->isEnabled());  // only after a run
        EXPECT_FALSE(Controle<QAction>(w, "btTexto")->isEnabled());
    }
    selecionar(w, {});
    Controle<QAction>(w, "btNovo")->trigger();
    Controle<QAction>(w, "btPropriedades")->trigger();  // nothing selected: nothing
    selecionar(w, {"Cargos"});
    Controle<QAction>(w, "btPropriedades")->trigger();
    Controle<QAction>(w, "dxBarButton1")->trigger();
    // A new report opens the editor with key 0, an existing one with its own key. Two entries for
    // three editor triggers show that the one without a selection opened nothing.
    EXPECT_EQ(editados(), QList<int>({0, chave("Cargos")}));
    EXPECT_EQ(abertos("AbrirRelatoriosDownload"), 1);
    // publishing is offered only on a developer machine on the maker's databases
    EXPECT_FALSE(Controle<QAction>(w, "btPublicar")->isVisible());
    Controle<QAction>(w, "btPublicar")->trigger();
    EXPECT_EQ(abertos("AbrirRelatoriosPublicar"), 0);
    // Both conditions must hold: a listed database is refused when dev is false, and a developer
    // machine is refused for an empty name or one that lacks the final digit.
    struct Pub {
        bool dev;
        const char* banco;
        bool visivel;
    };
    for (const Pub& p : QList<Pub>{{true, "horvane4", true},
                                   {true, "LUMBO7", true},
                                   {true, "horvane", false},
                                   {false, "horvane4", false},
                                   {true, "", false}})
        EXPECT_EQ(TfrmRelatorios::PublicarVisivel(p.dev, p.banco), p.visivel) << p.banco;
}

TEST_F(CustomReportsWindow, RunPrintExportAndAFailingRun)
{
    QTemporaryDir dir;
    QString pdf;
    TfrmRelatorios w(sessao, placeholder);
    // Takes the place of showing the report: the grid, title and subtitle the window hands over
    // are built into a report and saved as a PDF. The path stays empty if the window never calls
    // this.
    w.Mostrar = [&](TWStringGrid* grid, const QString& t, const QString& st) {
        TQRStringgridReport rep;
        rep.StringGrid = grid;
        rep.ReportTitle = t;
        rep.BuildReport(st);
        pdf = dir.filePath("impresso.pdf");
        rep.Report().savePdf(pdf);
    };
    w.show();
    w.AtualizarLista();
    selecionar(w, {"Cargos"});
    Controle<QAction>(w, "btExecutar")->trigger();
    EXPECT_FALSE(Controle<TWStringGrid>(w, "sgResult")->isHidden());
    EXPECT_EQ(Controle<TWStringGrid>(w, "sgResult")->Cells(0, 0), "Cargo");
    // Row 0 holds the headings. The rows were inserted as Operador, Conferente, so this order
    // comes from the query's ORDER BY.
    EXPECT_EQ(Controle<TWStringGrid>(w, "sgResult")->Cells(0, 1), "Conferente");
    EXPECT_EQ(Controle<TWStringGrid>(w, "sgResult")->Cells(0, 2), "Operador");
    // The query returns one column, so the grid carries one more than the data.
    EXPECT_EQ(Controle<TWStringGrid>(w, "sgResult")->ColCount(), 2);
    // The title comes from the report's --TITULO# line, not from its description, which is just
    // "Cargos".
    EXPECT_EQ(w.TituloResultado(), "Cargos da empresa");
    EXPECT_TRUE(Controle<QAction>(w, "btExcel")->isEnabled());
    EXPECT_TRUE(Controle<QAction>(w, "btTexto")->isEnabled());

    // the report that deletes: the server's message, the table and the result grid unchanged
    {
        Messages m;
        selecionar(w, {"Apaga"});
        Controle<QAction>(w, "btExecutar")->trigger();
        // An assert, not an expect, since the next line indexes the first text.
        ASSERT_EQ(m.texts.size(), 1);
        EXPECT_TRUE(m.texts[0].contains("read-only")) << m.texts[0].toStdString();
    }
    EXPECT_EQ(db().scalar("SELECT count(*) FROM dbo.cargos WHERE car_grupo = $1", {grupo}).toInt(), 2);
    EXPECT_EQ(Controle<TWStringGrid>(w, "sgResult")->Cells(0, 1), "Conferente");

    // printing
    selecionar(w, {"Cargos"});
    Controle<QAction>(w, "btImprimir")->trigger();
    ASSERT_FALSE(pdf.isEmpty());
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains("Cargos da empresa")) << text.toStdString();
    EXPECT_TRUE(text.contains("Operador"));

    // exports, each remembering its folder
    const QString txt = dir.filePath("cargos.txt");
    {
        Messages m;
        // Has to be armed before the trigger, which does not return until the dialog is answered.
        answerFileDialog(txt);
        Controle<QAction>(w, "btTexto")->trigger();
        EXPECT_TRUE(m.texts.isEmpty()) << m.texts.join('|').toStdString();
    }
    QFile f(txt);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString conteudo = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(conteudo.contains("Cargo") && conteudo.contains("Conferente") && conteudo.contains("Operador"));
    // The folder is stored with a trailing slash, and under a different name from the one used for
    // Excel files.
    EXPECT_EQ(registry.ReadValue("Opcoes", "Pasta arquivos texto"), dir.path() + "/");

    const QString xlsx = dir.filePath("cargos.xlsx");
    {
        Messages m;
        answerFileDialog(xlsx);
        Controle<QAction>(w, "btExcel")->trigger();
        EXPECT_TRUE(m.texts.isEmpty()) << m.texts.join('|').toStdString();
    }
    QFile x(xlsx);
    ASSERT_TRUE(x.open(QIODevice::ReadOnly));
    EXPECT_EQ(x.read(2), "PK");  // a zip: the workbook
    EXPECT_EQ(registry.ReadValue("Opcoes", "Pasta arquivos excel"), dir.path() + "/");
}

TEST_F(CustomReportsWindow, DeleteAfterTheQuestion)
{
    TfrmRelatorios w(sessao, placeholder);
    w.AtualizarLista();
    TfrmRelatorios outra(sessao, placeholder);  // another open list follows the announcement
    outra.AtualizarLista();
    {
        Messages no(QMessageBox::No);
        selecionar(w, {"Apaga", "Bancos"});
        Controle<QAction>(w, "btExcluir")->trigger();
        ASSERT_EQ(no.texts, QStringList({"Excluir os 2 registros selecionados?"}));
    }
    EXPECT_EQ(lista(w).size(), 3);
    {
        Messages yes;
        // Triggered again without selecting anew, so the refusal must have kept both rows
        // selected.
        Controle<QAction>(w, "btExcluir")->trigger();
        ASSERT_EQ(yes.texts, QStringList({"Excluir os 2 registros selecionados?"}));
    }
    EXPECT_EQ(lista(w), QStringList({"Cargos"}));
    EXPECT_EQ(lista(outra), QStringList({"Cargos"}));
    // Reads the table itself over both groups, to show that the rows are really gone and the other
    // group's report remains.
    EXPECT_EQ(db().scalar("SELECT string_agg(rel_descricao, ',' ORDER BY rel_descricao) FROM dbo.relatorios WHERE "
                          "rel_grupo IN ($1, $2)",
                          {grupo, outro})
                  .toString(),
              "Cargos,De outro grupo");
    // Two reports were deleted but one announcement is expected: it is made per deletion, not per
    // row.
    EXPECT_EQ(atualizados, 1);
    EXPECT_FALSE(Controle<QAction>(w, "btExcluir")->isEnabled());
}

TEST_F(CustomReportsWindow, OpenerChecksBothRights)
{
    TWLogin login;
    login.AddFunction(Direito::RelatoriosPersonalizados, "Relatórios Personalizados");
    login.AddFunction(Direito::ApontamentoRelatoriosPersonalizados, "Relatórios Personalizados");
    // The session keeps the address of this local object, so login has to outlive the window
    // opened below.
    sessao.LoginUsuario = &login;
    // Both functions are registered but neither is granted, so opening throws; being an
    // administrator is enough to pass.
    EXPECT_THROW(AbrirRelatorios(sessao, placeholder), WError);
    login.IsAdmin = true;
    TfrmRelatorios* w = AbrirRelatorios(sessao, placeholder);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    // The opener has already filled the list; the test does not call AtualizarLista here.
    EXPECT_EQ(lista(*w).size(), 3);
    w->close();  // frees itself
    QApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv)
{
    // Widgets need a QApplication, so it is created before any test runs and lives until they have
    // all finished.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
