// The custom report editor on the test cluster, driven through its controls offscreen: a new report
// saved in the group it was opened for, an existing one whose options page shows its directives and
// writes changes back, "Não agrupar", a text without SELECT, the refusals, and the SQL colouring.
#include "WindowTestSupport.h"

#include "RealceSql.h"
#include "RelatorioEdicao.h"
#include "TWButtonsDialog.h"
#include "TWCheckBox.h"
#include "TWEdit.h"
#include "TWMemo.h"
#include "TWSpinEdit.h"
#include "TestDatabase.h"
#include "TestSessao.h"
#include "TfrmRelatorioEdicao.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTreeWidget>
#include <QWidget>

using testui::Controle;

// GoogleTest finds PrintTo by argument-dependent lookup, and QString lives in the global
// namespace, so this has to stay outside the anonymous namespace below. Without it a failed
// comparison would list the string as a container of characters instead of readable text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using testui::Messages;

// A grouped report as the editor writes one, on the time-keeping tables.
const QString HorasPorDepartamento =
    QStringLiteral("--TITULO#Horas por departamento#\r\n"
                   "--LARGURA#220,70,0#\r\n"
                   "--ALINHAMENTO#L,R,-#\r\n"
                   "--COLUNAGRUPO#2#\r\n"
                   "--GRUPONREGISTROS#1#\r\n"
                   "--GRUPOQUEBRA#0#\r\n"
                   "SELECT f.func_nome AS \"Funcionário\", count(*) AS \"Dias\", e.emp_nome AS \"Departamento\"\r\n"
                   "FROM dbo.funcionarios f JOIN dbo.empresas e ON e.emp_ind = f.func_empresa\r\n"
                   "GROUP BY e.emp_nome, f.func_nome ORDER BY e.emp_nome, f.func_nome");

// GoogleTest builds a new fixture object for each test, so the save counter starts at 0 and the
// message list empty. Tests open windows through abrir, press Ok through ok, and then compare the
// row in dbo.Relatorios with what the controls held.
class ReportEditor : public testdb::DbSuite {
protected:
    // The base class comes first because db() is used right after it. The groups may already be
    // there from another test, hence ON CONFLICT DO NOTHING; the reports are deleted so that tests
    // can count rows and read the table without a WHERE.
    void SetUp() override
    {
        DbSuite::SetUp();
        db().exec(QStringLiteral("INSERT INTO dbo.grupos (gru_ind, gru_descricao) VALUES (7301, 'Metalúrgica'), "
                                 "(7302, 'Outra') ON CONFLICT DO NOTHING; DELETE FROM dbo.Relatorios"));
        // The session borrows the suite's own connection, so the editor and the checks work on the
        // same data.
        sessao.Conn = &db();
        sessao.Grupo = 7301;
    }

    // The editor as the list window opens it; counts the saves.
    QPointer<TfrmRelatorioEdicao> abrir(int chave)
    {
        // The callback captures the fixture, so an editor must not save after its test has ended.
        // A window of another class gives null from the cast; the checks here are EXPECT because
        // ASSERT cannot be used in a function that returns a value, so callers assert the pointer
        // themselves.
        auto* w = qobject_cast<TfrmRelatorioEdicao*>(AbrirRelatorioEdicao(sessao, chave, [this] { ++gravados; }));
        EXPECT_TRUE(w);
        EXPECT_TRUE(w && w->isVisible());
        return w;
    }

    // Presses Ok; true when the editor saved and closed itself (and was freed).
    static bool ok(QPointer<TfrmRelatorioEdicao>& w)
    {
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btOk")), Qt::LeftButton);
        // A window that deletes itself later is freed only when its deferred-delete event is
        // delivered. No event loop runs here, so without this line the pointer would still be set
        // after a successful save and the result would read as a refusal.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !w;
    }

    // Changing the current page emits the tab widget's currentChanged, as a click on the tab
    // would. Tests rely on the switch in both directions: the options are filled from the text on
    // the way in and written into it on the way back.
    static void pagina(TfrmRelatorioEdicao& w, QWidget* page)
    {
        Controle<QTabWidget>(w, "pcRelatorio")->setCurrentWidget(page);
    }

    // Writes the row directly, past the editor's checks, so a text can be stored with CRLF line
    // ends or in a group other than the session's. The database assigns the key, which is
    // returned.
    int inserir(int grupo, const QString& descricao, const QString& sql)
    {
        return db()
            .scalar(QStringLiteral("INSERT INTO dbo.Relatorios (REL_GRUPO, REL_DESCRICAO, REL_SQL) "
                                   "VALUES ($1, $2, $3) RETURNING REL_IND"),
                    {grupo, descricao, sql})
            .toInt();
    }

    QString sqlDe(int chave)
    {
        return db().scalar(QStringLiteral("SELECT REL_SQL FROM dbo.Relatorios WHERE REL_IND = $1"), {chave}).toString();
    }

    // Counts the rows of every group, not just those of the session's.
    int contar() { return db().scalar(QStringLiteral("SELECT count(*) FROM dbo.Relatorios")).toInt(); }

    // The text as the editor holds it: line feeds only.
    static QString lf(QString s) { return s.replace(QLatin1String("\r\n"), QLatin1String("\n")); }

    // Runs after each test, so an unexpected message box fails even a test that never looks at
    // messages.
    void TearDown() override
    {
        EXPECT_EQ(avisos.texts, QStringList());
        DbSuite::TearDown();
    }

    TTestSessao sessao;
    testui::SettingsFolder settings;
    Messages avisos;  // no message box is expected but where a test sets its own
    // Raised by the callback given in abrir and shared by all editors of one test: after two saves
    // in two windows it is 2.
    int gravados = 0;
};

TEST_F(ReportEditor, NewReportIsSavedInTheGroupItWasOpenedFor)
{
    // Key 0 opens the editor for a report that has no row yet.
    QPointer<TfrmRelatorioEdicao> w = abrir(0);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Relatório Personalizado");
    EXPECT_EQ(Controle<QLabel>(w, "lbTituloVista")->text(), "Novo Relatório");
    EXPECT_EQ(Controle<QTabWidget>(w, "pcRelatorio")->currentWidget(), Controle<QWidget>(w, "tsSql"));
    EXPECT_EQ(Controle<QTabWidget>(w, "pcRelatorio")->tabText(0), "SQL");
    EXPECT_EQ(Controle<QTabWidget>(w, "pcRelatorio")->tabText(1), "Opções");
    // The form holds two SQL controls; the plain memo stays hidden, and the tests type into and
    // read edSqlAdv.
    EXPECT_FALSE(Controle<TWMemo>(w, "edSql")->isVisible());
    EXPECT_TRUE(Controle<QPlainTextEdit>(w, "edSqlAdv")->isVisible());
    EXPECT_TRUE(IsSizeableForm(w));

    // The apostrophes here and the doubled ones in the SQL must reach the table unchanged, which
    // they would not if the values were pasted into the statement unescaped.
    QTest::keyClicks(Controle<TWEdit>(w, "edDescricao"), QStringLiteral("Horas 'extras' do setor d'Agua"));
    // Enter and Tab belong to the text, not to the dialog's buttons or focus chain
    Controle<QPlainTextEdit>(w, "edSqlAdv")->setPlainText(QStringLiteral("SELECT func_nome, 'x''y' AS z"));
    Controle<QPlainTextEdit>(w, "edSqlAdv")->setFocus();
    // setPlainText leaves the cursor at the start, so without this move the typed text would land
    // before SELECT.
    Controle<QPlainTextEdit>(w, "edSqlAdv")->moveCursor(QTextCursor::End);
    QTest::keyClick(Controle<QPlainTextEdit>(w, "edSqlAdv"), Qt::Key_Return);
    QTest::keyClick(Controle<QPlainTextEdit>(w, "edSqlAdv"), Qt::Key_Tab);
    QTest::keyClicks(Controle<QPlainTextEdit>(w, "edSqlAdv"), QStringLiteral("FROM dbo.funcionarios"));
    ASSERT_TRUE(w);
    // The pointer alone would not reveal a window that Return had closed but that was not yet
    // deleted, so visibility is checked as well.
    EXPECT_TRUE(w->isVisible());
    // A tab stop is four spaces wide in the editor's own font. The widths are floating-point
    // values, hence the small tolerance.
    EXPECT_NEAR(Controle<QPlainTextEdit>(w, "edSqlAdv")->tabStopDistance(),
                4 * QFontMetricsF(Controle<QPlainTextEdit>(w, "edSqlAdv")->font()).horizontalAdvance(u' '), 0.01);
    sessao.Grupo = 7302;  // another group chosen in the main window meanwhile
    ASSERT_TRUE(ok(w));
    EXPECT_EQ(gravados, 1);
    const PgResult r = db().exec(QStringLiteral("SELECT REL_GRUPO, REL_DESCRICAO, REL_SQL FROM dbo.Relatorios"));
    ASSERT_EQ(r.rowCount(), 1);
    // The session already says 7302 when Ok is pressed, so 7301 shows that the editor keeps the
    // group it had on opening.
    EXPECT_EQ(r.value(0, 0).toInt(), 7301);
    EXPECT_EQ(r.value(0, 1).toString(), "Horas 'extras' do setor d'Agua");
    // Return is stored as a bare line feed and Tab as a tab character; saving does not turn the
    // line ends into CRLF.
    EXPECT_EQ(r.value(0, 2).toString(), "SELECT func_nome, 'x''y' AS z\n\tFROM dbo.funcionarios");
}

// Ok is pressed while the options page is still current. No page switch writes the options into
// the text in this case, so the Ok handling has to do it before saving.
TEST_F(ReportEditor, OptionsOfANewReportAreWrittenInOrderWhenOkIsPressedOnTheirPage)
{
    QPointer<TfrmRelatorioEdicao> w = abrir(0);
    ASSERT_TRUE(w);
    QTest::keyClicks(Controle<TWEdit>(w, "edDescricao"), QStringLiteral("Funcionarios por departamento"));
    Controle<QPlainTextEdit>(w, "edSqlAdv")
        ->setPlainText(QStringLiteral("SELECT e.emp_nome, f.func_nome FROM dbo.funcionarios f"));
    // isVisible is false for any control on a page that is not shown, so the visibility checks
    // below mean something only after this switch.
    pagina(*w, Controle<QWidget>(w, "tsOpcoes"));
    EXPECT_TRUE(Controle<TWRadioButton>(w, "rbOriRetrato")->isChecked());
    EXPECT_TRUE(Controle<TWRadioButton>(w, "rbAgruparNao")->isChecked());
    EXPECT_FALSE(Controle<TWSpinEdit>(w, "edColunaAgrupar")->isVisible());
    QTest::keyClicks(Controle<TWEdit>(w, "edTitulo"), QStringLiteral("Funcionarios"));
    // The lists run parallel to the SELECT columns, which are counted from 0. Here column 0,
    // e.emp_nome, gets width 0 and alignment "-", and column 1, f.func_nome, gets 250 and "L".
    QTest::keyClicks(Controle<TWEdit>(w, "edLarguras"), QStringLiteral("0,250"));
    QTest::keyClicks(Controle<TWEdit>(w, "edAlinhamentos"), QStringLiteral("-,L"));
    // click() also emits clicked, which setChecked does not, so handlers connected to either
    // signal run as they would for a user.
    Controle<TWRadioButton>(w, "rbOriPaisagem")->click();
    Controle<TWRadioButton>(w, "rbAgruparSim")->click();
    EXPECT_TRUE(Controle<TWSpinEdit>(w, "edColunaAgrupar")->isVisible());
    EXPECT_TRUE(Controle<TWCheckBox>(w, "cbTotalizarGrupo")->isVisible());
    EXPECT_TRUE(Controle<TWCheckBox>(w, "cbGrupoQuebra")->isVisible());
    Controle<TWCheckBox>(w, "cbTotalizarGrupo")->click();
    // Opening, typing and changing pages must not touch the table; the row appears with Ok.
    const int chave0 = contar();
    EXPECT_EQ(chave0, 0);
    ASSERT_TRUE(ok(w));
    EXPECT_EQ(gravados, 1);
    // The title ends up nearest the SELECT and the group keys on top, as if each key were put
    // above the ones before it. The untouched controls are written too: the spin box gives
    // COLUNAGRUPO 0 and the unticked box GRUPOQUEBRA 0, while the ticked one gives GRUPONREGISTROS
    // 1.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT REL_SQL FROM dbo.Relatorios")).toString(),
              "--GRUPOQUEBRA#0#\n--GRUPONREGISTROS#1#\n--COLUNAGRUPO#0#\n--ORIENTACAO#paisagem#\n"
              "--ALINHAMENTO#-,L#\n--LARGURA#0,250#\n--TITULO#Funcionarios#\n"
              "SELECT e.emp_nome, f.func_nome FROM dbo.funcionarios f");
}

TEST_F(ReportEditor, ExistingReportShowsItsDirectivesAndTakesChangesBack)
{
    const int chave = inserir(7301, QStringLiteral("Horas por departamento"), HorasPorDepartamento);
    QPointer<TfrmRelatorioEdicao> w = abrir(chave);
    ASSERT_TRUE(w);
    EXPECT_EQ(Controle<QLabel>(w, "lbTituloVista")->text(), "Relatório");
    EXPECT_EQ(Controle<TWEdit>(w, "edDescricao")->text(), "Horas por departamento");
    // The stored text has CRLF but the control hands back line feeds, so comparisons with the
    // original go through lf.
    EXPECT_EQ(Controle<QPlainTextEdit>(w, "edSqlAdv")->toPlainText(), lf(HorasPorDepartamento));

    pagina(*w, Controle<QWidget>(w, "tsOpcoes"));
    EXPECT_EQ(Controle<TWEdit>(w, "edTitulo")->text(), "Horas por departamento");
    EXPECT_EQ(Controle<TWEdit>(w, "edLarguras")->text(), "220,70,0");
    EXPECT_EQ(Controle<TWEdit>(w, "edAlinhamentos")->text(), "L,R,-");
    // The text has no ORIENTACAO line, and portrait is what the page shows in that case.
    EXPECT_TRUE(Controle<TWRadioButton>(w, "rbOriRetrato")->isChecked());
    EXPECT_TRUE(Controle<TWRadioButton>(w, "rbAgruparSim")->isChecked());
    EXPECT_TRUE(Controle<TWSpinEdit>(w, "edColunaAgrupar")->isVisible());
    // Column 2, counted from 0, is the third one, "Departamento", the same one that has width 0
    // and alignment "-" in the lists.
    EXPECT_EQ(Controle<TWSpinEdit>(w, "edColunaAgrupar")->position(), 2);
    EXPECT_TRUE(Controle<TWCheckBox>(w, "cbTotalizarGrupo")->isChecked());
    EXPECT_FALSE(Controle<TWCheckBox>(w, "cbGrupoQuebra")->isChecked());

    // back on the SQL page without a change: the column stays 2 and the text as it was
    pagina(*w, Controle<QWidget>(w, "tsSql"));
    EXPECT_EQ(Controle<QPlainTextEdit>(w, "edSqlAdv")->toPlainText(), lf(HorasPorDepartamento));

    pagina(*w, Controle<QWidget>(w, "tsOpcoes"));
    // keyClicks inserts into the existing text, so the old title has to be cleared first.
    Controle<TWEdit>(w, "edTitulo")->clear();
    QTest::keyClicks(Controle<TWEdit>(w, "edTitulo"), QStringLiteral("Horas por setor"));
    Controle<TWRadioButton>(w, "rbOriPaisagem")->click();
    Controle<TWCheckBox>(w, "cbGrupoQuebra")->click();
    pagina(*w, Controle<QWidget>(w, "tsSql"));
    // The changed title leaves its old line and goes to the top, and the new ORIENTACAO line goes
    // above it, whereas GRUPOQUEBRA changes from 0 to 1 where it stands. lf has to be applied
    // first, because the line removed is matched with its bare line feed.
    const QString esperado = QStringLiteral("--ORIENTACAO#paisagem#\n--TITULO#Horas por setor#\n") +
                             lf(HorasPorDepartamento)
                                 .remove(QStringLiteral("--TITULO#Horas por departamento#\n"))
                                 .replace(QStringLiteral("--GRUPOQUEBRA#0#"), QStringLiteral("--GRUPOQUEBRA#1#"));
    EXPECT_EQ(Controle<QPlainTextEdit>(w, "edSqlAdv")->toPlainText(), esperado);
    // the write is one step the user can undo
    Controle<QPlainTextEdit>(w, "edSqlAdv")->undo();
    EXPECT_EQ(Controle<QPlainTextEdit>(w, "edSqlAdv")->toPlainText(), lf(HorasPorDepartamento));
    // Brings the changed text back after the undo, since that is what Ok has to store.
    Controle<QPlainTextEdit>(w, "edSqlAdv")->redo();
    ASSERT_TRUE(ok(w));
    EXPECT_EQ(sqlDe(chave), esperado);
    EXPECT_EQ(gravados, 1);
    // Still one row: saving an existing report updates it under its key.
    EXPECT_EQ(contar(), 1);

    // an empty title removes its line
    w = abrir(chave);
    ASSERT_TRUE(w);
    pagina(*w, Controle<QWidget>(w, "tsOpcoes"));
    EXPECT_TRUE(Controle<TWRadioButton>(w, "rbOriPaisagem")->isChecked());
    Controle<TWEdit>(w, "edTitulo")->clear();
    ASSERT_TRUE(ok(w));
    // This search would match a SUBTITULO line as well; the report used here has none.
    EXPECT_FALSE(sqlDe(chave).contains(QLatin1String("TITULO#")));
    EXPECT_EQ(gravados, 2);
}

// Choosing "Não agrupar" must delete the three group directives rather than set them to 0, and
// leave the other lines alone.
TEST_F(ReportEditor, NaoAgruparRemovesTheGroupKeysAndShowsOnReopening)
{
    // The options page has no control checked here for these two keys, so they must survive the
    // write. SUBTITULO also contains the name TITULO, which would mislead a lookup that matched
    // part of a key.
    const int chave = inserir(7301, QStringLiteral("Horas por departamento"),
                              QStringLiteral("--SUBTITULO#Janeiro#\r\n--SELECAO#todos#\r\n") + HorasPorDepartamento);
    QPointer<TfrmRelatorioEdicao> w = abrir(chave);
    ASSERT_TRUE(w);
    pagina(*w, Controle<QWidget>(w, "tsOpcoes"));
    Controle<TWRadioButton>(w, "rbAgruparNao")->click();
    EXPECT_FALSE(Controle<TWSpinEdit>(w, "edColunaAgrupar")->isVisible());
    EXPECT_FALSE(Controle<TWCheckBox>(w, "cbTotalizarGrupo")->isVisible());
    EXPECT_FALSE(Controle<TWCheckBox>(w, "cbGrupoQuebra")->isVisible());
    pagina(*w, Controle<QWidget>(w, "tsSql"));
    ASSERT_TRUE(ok(w));
    const QString salvo = sqlDe(chave);
    for (const char* key : {"COLUNAGRUPO#", "GRUPONREGISTROS#", "GRUPOQUEBRA#"})
        EXPECT_FALSE(salvo.contains(QLatin1String(key))) << key;
    // The title was not changed, so its line stays in third place instead of moving to the top.
    EXPECT_TRUE(
        salvo.startsWith(QLatin1String("--SUBTITULO#Janeiro#\n--SELECAO#todos#\n--TITULO#Horas por departamento#\n")))
        << salvo.toStdString();

    w = abrir(chave);
    ASSERT_TRUE(w);
    pagina(*w, Controle<QWidget>(w, "tsOpcoes"));
    EXPECT_TRUE(Controle<TWRadioButton>(w, "rbAgruparNao")->isChecked());
    EXPECT_FALSE(Controle<TWSpinEdit>(w, "edColunaAgrupar")->isVisible());
    EXPECT_FALSE(Controle<TWCheckBox>(w, "cbTotalizarGrupo")->isChecked());
    EXPECT_FALSE(Controle<TWCheckBox>(w, "cbGrupoQuebra")->isChecked());
    // Closing without Ok must free the window and leave the row as saved, even though the options
    // page was opened.
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);
    EXPECT_EQ(sqlDe(chave), salvo);
}

// With neither SELECT nor EXEC in the text, the chosen options are dropped. Both ways of writing
// them are tried: the switch back to the SQL page and Ok pressed on the options page.
TEST_F(ReportEditor, TextWithoutSelectOrExecIsSavedWithoutDirectives)
{
    QPointer<TfrmRelatorioEdicao> w = abrir(0);
    ASSERT_TRUE(w);
    QTest::keyClicks(Controle<TWEdit>(w, "edDescricao"), QStringLiteral("Rascunho"));
    const QString texto = QStringLiteral("-- consulta ainda por escrever\n-- horas por turno");
    Controle<QPlainTextEdit>(w, "edSqlAdv")->setPlainText(texto);
    pagina(*w, Controle<QWidget>(w, "tsOpcoes"));
    QTest::keyClicks(Controle<TWEdit>(w, "edTitulo"), QStringLiteral("Horas por turno"));
    Controle<TWRadioButton>(w, "rbOriPaisagem")->click();
    Controle<TWRadioButton>(w, "rbAgruparSim")->click();
    pagina(*w, Controle<QWidget>(w, "tsSql"));
    EXPECT_EQ(Controle<QPlainTextEdit>(w, "edSqlAdv")->toPlainText(), texto);
    pagina(*w, Controle<QWidget>(w, "tsOpcoes"));
    ASSERT_TRUE(ok(w));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT REL_SQL FROM dbo.Relatorios")).toString(), texto);
}

TEST_F(ReportEditor, RefusalsSayWhyAndSaveNothing)
{
    // The first row is the duplicate that the last case runs into. The second has its description
    // in group 7302, to show further down that the same name is accepted in 7301.
    inserir(7301, QStringLiteral("Faltas do mês"), QStringLiteral("SELECT 1"));
    inserir(7302, QStringLiteral("Horas do mês"), QStringLiteral("SELECT 1"));
    // The limits are tested at their edge: 101 characters is one over the maximum, and a
    // description or text made of blanks and line feeds counts as empty.
    struct {
        const char* nome;
        QString descricao;
        QString sql;
        QString mensagem;
    } casos[] = {
        {"empty description", QString(), QStringLiteral("SELECT 1"),
         QStringLiteral("Informe a descrição do relatório.")},
        {"blank description", QStringLiteral("   "), QStringLiteral("SELECT 1"),
         QStringLiteral("Informe a descrição do relatório.")},
        {"description over 100 characters", QString(101, QLatin1Char('a')), QStringLiteral("SELECT 1"),
         QStringLiteral("A descrição do relatório pode ter no máximo 100 caracteres.")},
        {"empty text", QStringLiteral("Horas"), QStringLiteral("\n  \n"),
         QStringLiteral("Digite o texto SQL do relatório.")},
        {"a description the group has already", QStringLiteral("Faltas do mês"), QStringLiteral("SELECT 2"),
         QStringLiteral("Já existe um relatório com a descrição \"Faltas do mês\" neste grupo.")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new list for each case takes its messages in place of the fixture's, so the expected
        // refusals do not fail TearDown.
        Messages msgs;
        QPointer<TfrmRelatorioEdicao> w = abrir(0);
        ASSERT_TRUE(w);
        Controle<TWEdit>(w, "edDescricao")->setMaxLength(200);  // what the form's own limit keeps from being typed
        Controle<TWEdit>(w, "edDescricao")->setText(c.descricao);
        Controle<QPlainTextEdit>(w, "edSqlAdv")->setPlainText(c.sql);
        // The refusal is provoked from the options page, so the check that the SQL page is current
        // afterwards proves that the editor switched back.
        pagina(*w, Controle<QWidget>(w, "tsOpcoes"));
        EXPECT_FALSE(ok(w));
        EXPECT_EQ(msgs.texts, QStringList{c.mensagem});
        EXPECT_EQ(Controle<QTabWidget>(w, "pcRelatorio")->currentWidget(), Controle<QWidget>(w, "tsSql"));
        EXPECT_TRUE(w->isVisible());
        // A refused editor stays open, so it is deleted directly before the next case.
        delete w.data();
    }
    EXPECT_EQ(contar(), 2);
    EXPECT_EQ(gravados, 0);

    // the form keeps a typed description within the column
    QPointer<TfrmRelatorioEdicao> w = abrir(0);
    ASSERT_TRUE(w);
    QTest::keyClicks(Controle<TWEdit>(w, "edDescricao"), QString(101, QLatin1Char('b')));
    // 101 characters are typed and the last is dropped; this editor still has the form's own
    // limit, unlike those in the loop.
    EXPECT_EQ(Controle<TWEdit>(w, "edDescricao")->text().size(), 100);
    // the same description in another group, and a report keeping its own, are fine
    Controle<TWEdit>(w, "edDescricao")->setText(QStringLiteral("Horas do mês"));
    Controle<QPlainTextEdit>(w, "edSqlAdv")->setPlainText(QStringLiteral("SELECT 3"));
    ASSERT_TRUE(ok(w));
    // The group is part of the condition because the row in 7302 has the same description.
    const int chave = db().scalar(QStringLiteral("SELECT REL_IND FROM dbo.Relatorios WHERE REL_GRUPO = 7301 "
                                                 "AND REL_DESCRICAO = 'Horas do mês'"))
                          .toInt();
    ASSERT_GT(chave, 0);
    w = abrir(chave);
    ASSERT_TRUE(w);
    Controle<QPlainTextEdit>(w, "edSqlAdv")->setPlainText(QStringLiteral("SELECT 4"));
    ASSERT_TRUE(ok(w));
    EXPECT_EQ(sqlDe(chave), "SELECT 4");
    EXPECT_EQ(gravados, 2);
}

// When the row to update is gone, Ok must not lose the work: the report is inserted with the
// description still in the window and the new text.
TEST_F(ReportEditor, AReportDeletedWhileEditedIsSavedAnew)
{
    const int chave = inserir(7301, QStringLiteral("Horas por departamento"), HorasPorDepartamento);
    QPointer<TfrmRelatorioEdicao> w = abrir(chave);
    ASSERT_TRUE(w);
    db().exec(QStringLiteral("DELETE FROM dbo.Relatorios"));
    Controle<QPlainTextEdit>(w, "edSqlAdv")->setPlainText(QStringLiteral("SELECT 1"));
    ASSERT_TRUE(ok(w));
    const PgResult r =
        db().exec(QStringLiteral("SELECT REL_IND, REL_GRUPO, REL_DESCRICAO, REL_SQL FROM dbo.Relatorios"));
    ASSERT_EQ(r.rowCount(), 1);
    // The database assigns the key on insertion, so the report comes back under another one.
    EXPECT_NE(r.value(0, 0).toInt(), chave);
    EXPECT_EQ(r.value(0, 1).toInt(), 7301);
    EXPECT_EQ(r.value(0, 2).toString(), "Horas por departamento");
    EXPECT_EQ(r.value(0, 3).toString(), "SELECT 1");
    EXPECT_EQ(gravados, 1);
}

TEST_F(ReportEditor, SeveralEditorsOpenAtOnceEachFreedOnClose)
{
    const int chave = inserir(7301, QStringLiteral("Horas por departamento"), HorasPorDepartamento);
    QPointer<TfrmRelatorioEdicao> a = abrir(chave);
    QPointer<TfrmRelatorioEdicao> b = abrir(0);
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(a->isModal());
    a->close();
    // The null receiver delivers the deferred deletions of all objects, so the second editor would
    // vanish here too if closing the first had queued it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(a);
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->isVisible());
    b->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(b);
    EXPECT_EQ(gravados, 0);
}

// Beside the text, the tables and columns the reports' login may read, as the server grants them:
// no secret column, no table taken from the login; a double click writes the name into the text.
TEST_F(ReportEditor, TablesAndColumnsTheReportsMayReadStandBesideTheText)
{
    const QString papel = db().scalar(QStringLiteral("SELECT usuario FROM privado.usuario_relatorios")).toString();
    ASSERT_FALSE(papel.isEmpty());
    // The role's name is an identifier and cannot be passed as a query parameter, so it is quoted
    // into the statement. The right is taken away before the editor opens and granted again at the
    // end of the test.
    db().exec(QStringLiteral("REVOKE SELECT ON dbo.apontamentomeses FROM ") + db().quoteIdentifier(papel));
    auto w = abrir(0);
    auto* arvore = Controle<QTreeWidget>(*w, "tvTabelas");
    // Tables are the top-level items, named without their schema, and columns are their children.
    // The helpers give null or an empty list for a name that is not in the tree.
    auto tabela = [&](const QString& nome) -> QTreeWidgetItem* {
        for (int i = 0; i < arvore->topLevelItemCount(); ++i)
            if (arvore->topLevelItem(i)->text(0) == nome)
                return arvore->topLevelItem(i);
        return nullptr;
    };
    auto colunas = [&](const QString& nome) {
        QStringList out;
        if (QTreeWidgetItem* t = tabela(nome))
            for (int i = 0; i < t->childCount(); ++i)
                out << t->child(i)->text(0);
        return out;
    };
    auto coluna = [&](const QString& nome, const QString& col) -> QTreeWidgetItem* {
        if (QTreeWidgetItem* t = tabela(nome))
            for (int i = 0; i < t->childCount(); ++i)
                if (t->child(i)->text(0) == col)
                    return t->child(i);
        return nullptr;
    };
    ASSERT_NE(tabela(QStringLiteral("funcionarios")), nullptr);
    EXPECT_TRUE(colunas(QStringLiteral("funcionarios")).contains(QStringLiteral("func_nome")));
    EXPECT_TRUE(colunas(QStringLiteral("usuarios")).contains(QStringLiteral("usu_nome")));
    EXPECT_NE(tabela(QStringLiteral("relatorios")), nullptr);
    EXPECT_EQ(tabela(QStringLiteral("apontamentomeses")), nullptr);
    for (const char* sigilosa : {"usuarios.usu_pwd", "usuarios.usu_email_p", "funcionarios.func_pwd",
                                 "terminais.trm_senha", "terminais.trm_pin", "crachas.cra_teclado_password"}) {
        // Splits "usuarios.usu_pwd" into table and column, the form in which the helper takes
        // them.
        const QStringList tc = QString::fromLatin1(sigilosa).split(QLatin1Char('.'));
        EXPECT_FALSE(colunas(tc[0]).contains(tc[1])) << sigilosa;
    }
    // the column's type beside its name
    QTreeWidgetItem* admissao = coluna(QStringLiteral("funcionarios"), QStringLiteral("func_dt_adm"));
    ASSERT_NE(admissao, nullptr);
    EXPECT_FALSE(admissao->text(1).isEmpty());

    // a double click writes the name at the cursor: the table with its schema
    auto* texto = Controle<QPlainTextEdit>(*w, "edSqlAdv");
    texto->setPlainText(QStringLiteral("SELECT  FROM "));
    QTextCursor c = texto->textCursor();
    // Position 7 lies between the two spaces after SELECT, so the inserted name gets one on either
    // side. textCursor returns a copy, which is why it has to be set back on the control.
    c.setPosition(7);
    texto->setTextCursor(c);
    QTreeWidgetItem* nome = coluna(QStringLiteral("funcionarios"), QStringLiteral("func_nome"));
    ASSERT_NE(nome, nullptr);
    // Emitting the signal runs the connected handler without needing the item's place on screen.
    emit arvore->itemDoubleClicked(nome, 0);
    // The cursor now stands after func_nome and has to go to the end, or the table would be
    // written before FROM.
    c = texto->textCursor();
    c.movePosition(QTextCursor::End);
    texto->setTextCursor(c);
    emit arvore->itemDoubleClicked(tabela(QStringLiteral("funcionarios")), 0);
    EXPECT_EQ(texto->toPlainText(), QStringLiteral("SELECT func_nome FROM dbo.funcionarios"));

    // the filter keeps the tables whose name or a column's matches
    Controle<QLineEdit>(*w, "edFiltroTabelas")->setText(QStringLiteral("usu_email"));
    int visiveis = 0;
    // Filtered tables stay in the tree as hidden items, so the visible ones have to be counted.
    for (int i = 0; i < arvore->topLevelItemCount(); ++i)
        visiveis += arvore->topLevelItem(i)->isHidden() ? 0 : 1;
    // "usu_email" is not part of the name "usuarios", so that table can remain only through one of
    // its columns.
    EXPECT_EQ(visiveis, 1);
    EXPECT_FALSE(tabela(QStringLiteral("usuarios"))->isHidden());
    db().exec(QStringLiteral("GRANT SELECT ON dbo.apontamentomeses TO ") + db().quoteIdentifier(papel));
    w->close();
}

TEST(ReportEditorColouring, CommentsAndKeyWords)
{
    QPlainTextEdit edit;
    // Attached before the text is set, so that the change itself triggers the colouring.
    new TRealceSql(edit.document());
    edit.setPlainText(QStringLiteral("--TITULO#Horas#\nSELECT '--x' /* um\ncomentário */ FROM t -- fim"));
    // A syntax highlighter keeps its formats in each block's layout, not in the document's
    // character formats, so they are read from there. Ranges count from the start of the block and
    // exclude their end; a position outside them gets a default format, neither green nor bold.
    auto formatAt = [&](int block, int pos) {
        const QTextBlock b = edit.document()->findBlockByNumber(block);
        for (const QTextLayout::FormatRange& r : b.layout()->formats())
            if (pos >= r.start && pos < r.start + r.length)
                return r.format;
        return QTextCharFormat();
    };
    const QColor verde(0, 128, 0);
    EXPECT_EQ(formatAt(0, 3).foreground().color(), verde);      // the directive line
    EXPECT_EQ(formatAt(1, 0).fontWeight(), int(QFont::Bold));   // SELECT
    // Position 9 is the second hyphen: the literal opens at 7, after "SELECT ".
    EXPECT_NE(formatAt(1, 9).foreground().color(), verde);      // "--" inside a literal
    EXPECT_EQ(formatAt(1, 13).foreground().color(), verde);     // the block comment
    // Blocks are highlighted one at a time, so the open comment has to be carried over from the
    // block before. It ends at position 12, and FROM starts at 14.
    EXPECT_EQ(formatAt(2, 2).foreground().color(), verde);      // its second line
    EXPECT_EQ(formatAt(2, 15).fontWeight(), int(QFont::Bold));  // FROM after it
    EXPECT_EQ(formatAt(2, 24).foreground().color(), verde);     // the closing line comment
    EXPECT_NE(formatAt(2, 19).fontWeight(), int(QFont::Bold));  // a name
}

}  // namespace

// The tests create widgets, which need a QApplication first, so the program has its own main. The
// object lives until RUN_ALL_TESTS has returned, and a failed test makes the exit code non-zero.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
