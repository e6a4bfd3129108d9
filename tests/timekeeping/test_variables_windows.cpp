// The payroll variables windows on the small company of fixture.sql: typing for a list of
// employees, the all-or-nothing save, the list of one employee or a department, and the
// launchers' rights.
#include "WindowTestSupport.h"
#include "Direitos.h"
#include "Lancadores.h"
#include "TDM.h"
#include "TWButtonsDialog.h"
#include "TWCheckBox.h"
#include "TWComboBox.h"
#include "TWComboCalc.h"
#include "TWHour.h"
#include "TWLogin.h"
#include "TWRegistry.h"
#include "TWPreview.h"
#include "TWStringGrid.h"
#include "TestDatabase.h"
#include "TestSessao.h"
#include "TfrmPrincipal.h"
#include "TfrmVariaveis.h"
#include "TfrmVariaveisDigitacao.h"
#include "WDialogs.h"
#include "WErrors.h"
#include "SelecaoAtual.h"
#include "WorkingContext.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using testui::Controle;

// GoogleTest finds this overload through QString's own namespace, the global one, so it has to
// stay outside the anonymous namespace. With it a failed comparison shows the text itself.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using testui::Messages;

// Each test starts with an empty dbo.variaveis and a session set to January 2019 and user 7. Tests
// act on the windows, then compare the table through stored(), the grid through rows() and the
// announced writes through refreshed.
class VariablesWindows : public testdb::DbSuite {
protected:
    void SetUp() override
    {
        // The base class goes first because the lines below already use db().
        DbSuite::SetUp();
        // These rows carry fixed ids, so they are inserted only when the loader returns true and
        // not for each test.
        if (testui::LoadCompanyFixture(db())) {
            db().exec(QStringLiteral("INSERT INTO dbo.eventos (eve_ind, eve_grupo, eve_cod, eve_descricao) VALUES "
                                     "(2020, 1000, 20, 'ATRASOS'), (2050, 1000, 50, 'DSR'), (2090, 1000, 90, 'PREMIO');"
                                     "INSERT INTO dbo.empresas (emp_ind, emp_grupo, emp_cod, emp_nome) VALUES (1001, "
                                     "1000, '900.001', 'Filial');"
                                     "INSERT INTO dbo.funcionarios (func_ind, func_empresa, func_nome, func_dt_adm, "
                                     "func_pwd, func_tabparam) "
                                     "VALUES (1003, 1001, 'Carla Filial', '2018-01-01', '', 1000), (1004, 1000, 'Davi "
                                     "Saiu', '2018-01-01', '', 1000)"));
        }
        // Runs on each set-up, since stored() reads the whole table and rows of an earlier test
        // would show up in its result.
        db().exec(QStringLiteral("DELETE FROM dbo.variaveis"));
        sessao.Conn = &db();
        sessao.Grupo = 1000;
        // The month of this date is the period the typing window writes: 2019-01-01 is stored as
        // month 1, year 2019, which stored() prints as "1/2019".
        sessao.Ap1 = QDate(2019, 1, 1);
        // Ends up in var_lancadopor, the "by 7" of the expected strings.
        sessao.UsuarioId = 7;
        login.IsAdmin = true;
        // The session only points at login. Members are destroyed in reverse order of declaration,
        // so login, declared first, outlives the session.
        sessao.LoginUsuario = &login;
        // Counts the notifications that name dbo.variaveis and ignores other tables. The tests use
        // it to check that one save or one deletion is announced once, however many rows it
        // touched.
        QObject::connect(&sessao.Notificador(), &TWNotificador::alterado,
                         [this](const QString& tabela, const QVariant&) {
                             if (tabela == QLatin1String("dbo.variaveis"))
                                 ++refreshed;
                         });
    }

    // Writes the table as one sorted line, e.g. "1001:2020=101:30@1/2019 by 7". concat() skips
    // NULLs, so the column that is filled, hours or value, follows the "=". The "||" operator
    // yields NULL when the month is NULL, which the inner coalesce turns into "I"; the outer one
    // turns an empty table into an empty string.
    QString stored()
    {
        return db()
            .scalar(QStringLiteral(
                "SELECT coalesce(string_agg(concat(var_func, ':', var_evento, '=', btrim(var_hora), var_valor, '@', "
                "coalesce(var_mes || '/' || var_ano, 'I'), ' by ', var_lancadopor), ' ' "
                "ORDER BY var_func, var_evento, var_mes), '') FROM dbo.variaveis"))
            .toString();
    }

    // Rows of the list as "Evento|Código|Período|Horas|Valor|Digitado", group rows as "# name".
    static QStringList rows(const TWStringGrid* g)
    {
        QStringList out;
        // Starting after the fixed rows keeps the column titles out of the result.
        for (int r = g->FixedRows(); r < g->RowCount(); ++r) {
            // Group rows are tested before the key check below, so that they are listed whether or
            // not they carry a key. Their text sits in the employee column.
            if (g->RowKind(r) == TWRowKind::Group) {
                out << QStringLiteral("# ") + g->Cells(ColunasVariaveis::colFuncionario, r);
                continue;
            }
            // A row without a key holds no variable, so blank grid lines do not count and an empty
            // list gives an empty result.
            if (g->Cells(ColunasVariaveis::colInd, r).isEmpty())
                continue;
            QStringList cells;
            for (int c = 0; c <= ColunasVariaveis::colDigitado; ++c)
                cells << g->Cells(c, r);
            out << cells.join(u'|');
        }
        return out;
    }

    TWLogin login;
    TTestSessao sessao;
    // Raised by the handler connected in SetUp(); rows inserted by direct SQL do not raise it.
    int refreshed = 0;
};

// Two employees and three distinct events must give six stored rows, whatever the number of lines
// filled in.
TEST_F(VariablesWindows, TypingStoresEveryRowForEveryEmployeeExactly)
{
    TfrmVariaveisDigitacao w(sessao);
    EXPECT_EQ(w.windowTitle(), "Digitação de Variáveis");
    EXPECT_EQ(Controle<QGroupBox>(w, "gbPeriodo")->title(), "Período de Aplicação");
    EXPECT_TRUE(Controle<TWRadioButton>(w, "rbApenasPeriodo")->isChecked());
    // The lines are numbered from 1, and each one must offer the same events, with the code padded
    // to three digits: 20 appears as "020".
    for (int n = 1; n <= TfrmVariaveisDigitacao::Linhas; ++n)
        EXPECT_EQ(Controle<TWComboBox>(w, QStringLiteral("edEvento%1").arg(n))->items(),
                  QStringList({"020 - ATRASOS", "050 - DSR", "090 - PREMIO"}))
            << n;
    w.SetFuncionarios({1001, 1002}, QStringLiteral("2 funcionários selecionados"));
    EXPECT_EQ(Controle<QLabel>(w, "lbTituloVista")->text(), "2 funcionários selecionados");
    w.show();

    // a value typed with the decimal comma, an hour, an event with nothing (value 0), an hour
    // without event (skipped); an hour of "0:00" stores the value
    Controle<TWComboBox>(w, "edEvento1")->SetValueAsInteger(2090);
    // The field is emptied first so that the typed keys are its whole content.
    Controle<TWComboCalc>(w, "edValor1")->clear();
    // Real key strokes exercise the Brazilian format: the dot groups thousands and the comma
    // starts the decimals, so this is stored as 1234.5600.
    QTest::keyClicks(Controle<TWComboCalc>(w, "edValor1"), QStringLiteral("1.234,56"));
    Controle<TWComboBox>(w, "edEvento2")->SetValueAsInteger(2020);
    Controle<TWHour>(w, "edHora2")->setHour(QStringLiteral("101:30"));
    Controle<TWComboBox>(w, "edEvento5")->SetValueAsInteger(2050);
    Controle<TWHour>(w, "edHora7")->setHour(QStringLiteral("3:00"));
    Controle<TWComboBox>(w, "edEvento10")->SetValueAsInteger(2050);
    // "0:00" counts as no hours. If it were taken as hours, the 0,07 typed beside it would be
    // missing from the stored row.
    Controle<TWHour>(w, "edHora10")->setHour(QStringLiteral("0:00"));
    Controle<TWComboCalc>(w, "edValor10")->clear();
    QTest::keyClicks(Controle<TWComboCalc>(w, "edValor10"), QStringLiteral("0,07"));
    w.buttons()->clickOk();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // The same three rows are expected for both employees, ordered by employee and then by event
    // id, not by the line they were typed on.
    EXPECT_EQ(stored(), "1001:2020=101:30@1/2019 by 7 1001:2050=0.0700@1/2019 by 7 1001:2090=1234.5600@1/2019 by 7 "
                        "1002:2020=101:30@1/2019 by 7 1002:2050=0.0700@1/2019 by 7 1002:2090=1234.5600@1/2019 by 7");
    // Six rows written by one save give a single notification.
    EXPECT_EQ(refreshed, 1);

    // "Indeterminado" stores no period
    TfrmVariaveisDigitacao w2(sessao);
    w2.SetFuncionarios({1002}, QStringLiteral("Bruno Teste"));
    // The first window showed that "rbApenasPeriodo" is the initial choice, so this one has to be
    // picked explicitly.
    Controle<TWRadioButton>(w2, "rbIndeterminado")->setChecked(true);
    Controle<TWComboBox>(w2, "edEvento1")->SetValueAsInteger(2020);
    Controle<TWHour>(w2, "edHora1")->setHour(QStringLiteral("0:45"));
    Controle<TWComboBox>(w2, "edEvento2")->SetValueAsInteger(2020);
    Controle<TWHour>(w2, "edHora2")->setHour(QStringLiteral("1:15"));
    w2.buttons()->clickOk();
    // both rows of the same event land in the one row of every period
    EXPECT_EQ(db().scalar(QStringLiteral(
                              "SELECT string_agg(concat(btrim(var_hora), var_mes, var_ano), ' ') FROM dbo.variaveis "
                              "WHERE var_func = 1002 AND var_mes IS NULL"))
                  .toString(),
              "2:00");
}

TEST_F(VariablesWindows, SameEventAddsUpAndAFailureSavesNothing)
{
    // Seeds a row by user 1 for the period the window will write, so the save has to add to an
    // existing row instead of inserting a second one.
    db().exec(
        QStringLiteral("INSERT INTO dbo.variaveis (var_func, var_evento, var_valor, var_mes, var_ano, var_lancadopor) "
                       "VALUES (1001, 2090, 100, 1, 2019, 1)"));
    {
        // the same event twice in one typing and once already stored: one row holding the sum
        TfrmVariaveisDigitacao w(sessao);
        w.SetFuncionarios({1001}, QStringLiteral("Ana Teste"));
        Controle<TWComboBox>(w, "edEvento1")->SetValueAsInteger(2090);
        // setValue() takes ten-thousandths, so 105000 stands for 10,5000.
        Controle<TWComboCalc>(w, "edValor1")->setValue(105000);  // 10,50
        Controle<TWComboBox>(w, "edEvento2")->SetValueAsInteger(2090);
        Controle<TWComboCalc>(w, "edValor2")->setValue(25);  // 0,0025
        w.buttons()->clickOk();
        // 100 + 10.5 + 0.0025 = 110.5025. The user of the row changes from 1 to 7, the one who
        // saved last.
        EXPECT_EQ(stored(), "1001:2090=110.5025@1/2019 by 7");
    }
    // Both refusals below must leave the table exactly like this.
    const QString before = stored();
    {
        // an employee removed meanwhile: nothing of the typing is stored, the dialog stays open
        Messages m;
        TfrmVariaveisDigitacao w(sessao);
        // Employee 1001 exists and 999999 does not. With the valid one in the list, a save that
        // stopped halfway would change stored().
        w.SetFuncionarios({1001, 999999}, QStringLiteral("2 funcionários selecionados"));
        Controle<TWComboBox>(w, "edEvento1")->SetValueAsInteger(2090);
        Controle<TWComboCalc>(w, "edValor1")->setValue(10000);
        Controle<TWComboBox>(w, "edEvento2")->SetValueAsInteger(2050);
        Controle<TWHour>(w, "edHora2")->setHour(QStringLiteral("1:00"));
        // A refused save leaves the click handler as a WAbort exception, after its message was
        // shown; the dialog's result is then still not Accepted.
        EXPECT_THROW(w.buttons()->clickOk(), WAbort);
        EXPECT_NE(w.result(), QDialog::Accepted);
        ASSERT_EQ(m.texts.size(), 1);
        EXPECT_EQ(m.texts[0], "As variáveis não foram gravadas; nenhuma delas foi salva.\n\n"
                              "Um funcionário ou evento informado não existe mais.");
        EXPECT_EQ(stored(), before);
    }
    {
        // "Apenas neste período" without an open period is refused before anything is written
        Messages m;
        // The period is removed from a copy, so the fixture's own session keeps January 2019.
        TTestSessao semPeriodo = sessao;
        semPeriodo.Ap1 = QDate();
        TfrmVariaveisDigitacao w(semPeriodo);
        w.SetFuncionarios({1001}, QStringLiteral("Ana Teste"));
        // The period choice is left alone, because "Apenas neste período" is already the initial
        // one.
        Controle<TWComboBox>(w, "edEvento1")->SetValueAsInteger(2020);
        Controle<TWHour>(w, "edHora1")->setHour(QStringLiteral("1:00"));
        EXPECT_THROW(w.buttons()->clickOk(), WAbort);
        ASSERT_EQ(m.texts.size(), 1);
        EXPECT_TRUE(m.texts[0].startsWith("Não há um apontamento aberto")) << m.texts[0].toStdString();
        EXPECT_EQ(stored(), before);
    }
}

TEST_F(VariablesWindows, ListOfAnEmployeeOrADepartment)
{
    // Employee 1001 gets an open-ended row, one of December 2018 and one of January 2019, to show
    // that the list does not filter by the session's period. Employees 1002 and 1003 have one row
    // each for the department part; 1003 belongs to company 1001.
    db().exec(QStringLiteral("INSERT INTO dbo.variaveis (var_func, var_evento, var_hora, var_valor, var_mes, var_ano, "
                             "var_lancadopor) VALUES "
                             "(1001, 2090, NULL, 12.5, 1, 2019, 1), (1001, 2020, '2:30', NULL, NULL, NULL, 1), (1001, "
                             "2020, '1:00', NULL, 12, 2018, 1), "
                             "(1002, 2050, '7:20', NULL, 2, 2019, 1), (1003, 2090, NULL, 1000, NULL, NULL, 1)"));
    // as its launcher builds it: the name is the print's subtitle
    TWListDescriptor d = DescritorVariaveis(sessao);
    d.PrintSubtitle = [] { return QStringLiteral("Ana Teste"); };
    // Created with new and without an owner because the window deletes itself on closing. The
    // QPointer below turns null when that happens, which the end of the test checks.
    auto* w = new TWListWindow(d);
    QPointer<TWListWindow> guard = w;
    QAction* digitacao = w->Command(QStringLiteral("acDigitacao"));
    ASSERT_NE(digitacao, nullptr);
    TWStringGrid* grade = w->findChild<TWStringGrid*>(QStringLiteral("sgVariaveis"));
    // The grid found by its object name has to be the one the window works with, since the checks
    // below read it directly.
    ASSERT_EQ(grade, w->Grid());
    EXPECT_EQ(w->windowTitle(), "Variáveis");
    w->SetEscopoFuncionario(1001, QStringLiteral("Ana Teste"));
    EXPECT_EQ(w->titleLabel()->text(), "Ana Teste");
    QStringList titles;
    for (int c = 0; c <= ColunasVariaveis::colFuncionario; ++c)
        titles << grade->Cells(c, 0);
    // The sixth column has no title on purpose of the check: it is the one whose cells read
    // "Digitado".
    EXPECT_EQ(titles, QStringList({"Evento", "Código", "Período", "Horas", "Valor", "", "Funcionário"}));
    // every stored row, whatever its period, by event code
    EXPECT_EQ(rows(grade),
              QStringList({"# Ana Teste", "ATRASOS|020|Indeterminado|2:30||Digitado",
                           "ATRASOS|020|Dezembro/2018|1:00||Digitado", "PREMIO|090|Janeiro/2019||12,50|Digitado"}));
    EXPECT_TRUE(digitacao->isEnabled());
    digitacao->trigger();
    // The test session records the launcher's name and arguments, so the command is checked
    // without a typing window.
    EXPECT_EQ(sessao.Abertos, QStringList{"AbrirVariaveisDigitacao"});
    EXPECT_EQ(sessao.Argumentos.value(0).value("funcionario").toInt(), 1001);

    // the department takes its sub-departments; one group per employee, by name; no typing
    w->SetEscopoDepartamento(1000, QStringLiteral("Empresa"));
    // Typing needs a chosen employee, so the command goes off as soon as the scope is a
    // department.
    EXPECT_FALSE(digitacao->isEnabled());
    // The filter keeps the group rows only. Davi has no variables in this test and therefore gets
    // no group.
    EXPECT_EQ(rows(grade).filter(QStringLiteral("# ")),
              QStringList({"# Ana Teste", "# Bruno Teste", "# Carla Filial"}));
    EXPECT_TRUE(rows(grade).contains("PREMIO|090|Indeterminado||1000,00|Digitado"));

    // Excluir asks, deletes the selected rows by key and reloads
    w->SetEscopoFuncionario(1001, QStringLiteral("Ana Teste"));
    // Row 0 holds the titles and row 1 the group "Ana Teste", so rows 2 and 3 are the two ATRASOS
    // entries and PREMIO in row 4 stays.
    grade->SelectRow(2);
    grade->AddRowToSelection(3);
    {
        Messages m;
        // Answering No must leave the three rows of the employee in the table, and the selection
        // in place for the second attempt.
        m.answer = QMessageBox::No;
        w->Command("acExcluir")->trigger();
        EXPECT_EQ(m.texts, QStringList({"Excluir os 2 registros selecionados?"}));
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM dbo.variaveis WHERE var_func = 1001")).toInt(), 3);
        m.answer = QMessageBox::Yes;
        w->Command("acExcluir")->trigger();
    }
    EXPECT_EQ(rows(grade), QStringList({"# Ana Teste", "PREMIO|090|Janeiro/2019||12,50|Digitado"}));
    // The refused attempt announces nothing, and the deletion of two rows counts as one write.
    EXPECT_EQ(refreshed, 1);

    // Imprimir: the grid in the preview, titled "Variáveis" with the employee
    QString printed;
    // Scheduled before the command is triggered, because the preview is modal and the test cannot
    // go on until it closes. The timer fires inside the preview's event loop, collects the page
    // texts and closes it.
    QTimer::singleShot(0, [&] {
        // If some other window or none is active, printed stays empty and the checks after the
        // command fail.
        if (auto* p = qobject_cast<TWPreview*>(QApplication::activeModalWidget())) {
            for (const WReportPage& page : p->Report().pages)
                printed += page.texts().join(u'\n');
            p->done(0);
        }
    });
    w->show();
    w->Command("acImprimir")->trigger();
    for (const char* t : {"Variáveis", "Ana Teste", "PREMIO", "Janeiro/2019", "12,50"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(t))) << t;
    w->close();
    // No event loop runs here, so the deletion that close() posted has to be delivered by hand
    // before guard is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

// The launchers over the main window: each checks its right first; granted, the list reloads when
// variables are written.
class VariablesLaunchers : public VariablesWindows {
protected:
    void SetUp() override
    {
        VariablesWindows::SetUp();
        // The order matters: the settings folder exists before the registry is opened, and the
        // data module is built on that registry.
        folder = std::make_unique<testui::SettingsFolder>();
        reg = std::make_unique<TWRegistry>(HorvaneRegistryRoot);
        dm = std::make_unique<TDM>(*reg);
        // The launchers work through the data module's own connection, opened on the same test
        // database that db() reads.
        dm->Conn.open(dbParams());
        DM() = dm.get();
        TWorkingContext& wc = WorkingContext();
        // The working context is global and outlives a test, so it is reset before the values of
        // this test are set.
        wc = TWorkingContext();
        SelecaoAtual().Limpar();
        wc.GrupoAtivo = {1000, QStringLiteral("Grupo")};
        wc.DataAp1 = QDate(2019, 1, 1);
        wc.DataAp2 = QDate(2019, 1, 31);
    }
    void TearDown() override
    {
        // The global pointer is cleared before the data module is freed, so it never points at a
        // deleted object. The rest goes in reverse order of creation, because the module was built
        // with a reference to the registry.
        DM() = nullptr;
        dm.reset();
        reg.reset();
        folder.reset();
        VariablesWindows::TearDown();
    }
    // Declared in order of creation, so that implicit destruction would also release the data
    // module before the registry.
    std::unique_ptr<testui::SettingsFolder> folder;
    std::unique_ptr<TWRegistry> reg;
    std::unique_ptr<TDM> dm;
};

TEST_F(VariablesLaunchers, RefuseWithoutTheRightAndRegisterTheList)
{
    // This is the program's own session, not the fixture's sessao: here the launchers really open
    // windows.
    TWSessao& programa = SessaoAtual();
    // Both lists share one right, while typing has its own.
    const char* const direitos[][2] = {{"AbrirVariaveisFuncionario", Direito::VariaveisLancadas},
                                       {"AbrirVariaveisDepartamento", Direito::VariaveisLancadas},
                                       {"AbrirVariaveisDigitacao", Direito::LancarVariaveisAvulsas}};
    for (const auto& d : direitos) {
        const TWLancador* l = Lancadores().Procurar(QLatin1String(d[0]));
        ASSERT_NE(l, nullptr) << d[0];
        EXPECT_EQ(l->Direitos, QStringList{QLatin1String(d[1])}) << d[0];
    }
    TfrmPrincipal main;
    TItemFuncionario ana;
    ana.Id = 1001;
    ana.Nome = QStringLiteral("Ana Teste");
    const TDepartamento empresa{1000, QStringLiteral("Empresa")};
    const TListaFuncionarios entries{
        ItemFuncionario(QStringLiteral("Ana Teste"), {}, QStringLiteral("900"), 1001, 1000, {})};
    {
        Messages m;
        // Without administrator status, and with no rights granted in this test, the three
        // launchers have to refuse.
        main.Login().IsAdmin = false;
        // Compared again after the refusals, to show that none of them left a window behind, not
        // even a hidden one.
        const int before = QApplication::topLevelWidgets().size();
        EXPECT_THROW(programa.Abrir("AbrirVariaveisFuncionario", {{"funcionario", ana.Id}, {"nome", ana.Nome}}),
                     WAbort);
        EXPECT_THROW(
            programa.Abrir("AbrirVariaveisDepartamento", {{"departamento", empresa.Id}, {"nome", empresa.Nome}}),
            WAbort);
        EXPECT_THROW(programa.Abrir("AbrirVariaveisDigitacao", {{"funcionarios", QVariant::fromValue(entries)}}),
                     WAbort);
        EXPECT_EQ(m.texts.size(), 3);
        for (const QString& t : m.texts)
            EXPECT_TRUE(t.startsWith("Acesso Não Liberado: ")) << t.toStdString();
        EXPECT_EQ(QApplication::topLevelWidgets().size(), before);
    }
    main.Login().IsAdmin = true;
    // The save further down is expected to store this user id in var_lancadopor.
    main.Login().UserId = 7;
    // Only the id is passed, without "nome"; the title checked below shows that the launcher finds
    // the name by itself.
    QPointer<QWidget> list = programa.Abrir("AbrirVariaveisFuncionario", {{"funcionario", ana.Id}}).Janela;
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->isVisible());
    auto* lw = qobject_cast<TWListWindow*>(list.data());
    ASSERT_NE(lw, nullptr);
    EXPECT_EQ(lw->titleLabel()->text(), "Ana Teste");
    EXPECT_EQ(rows(lw->Grid()), QStringList());

    // the typing dialog of the list's employee: saving reloads the open list
    lw->Command("acDigitacao")->trigger();
    QPointer<TfrmVariaveisDigitacao> typing;
    // The command does not return the dialog it opens, so it is looked up among the visible
    // top-level windows.
    for (QWidget* t : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<TfrmVariaveisDigitacao*>(t); d && d->isVisible())
            typing = d;
    ASSERT_TRUE(typing);
    EXPECT_EQ(typing->Funcionarios(), QList<int>({1001}));
    EXPECT_EQ(Controle<QLabel>(typing, "lbTituloVista")->text(), "Ana Teste");
    Controle<TWComboBox>(typing, "edEvento1")->SetValueAsInteger(2090);
    // 20000 ten-thousandths are 2,00, as the reloaded list shows it.
    Controle<TWComboCalc>(typing, "edValor1")->setValue(20000);
    typing->buttons()->clickOk();
    // The test never reloads the list itself; the new row can only appear because the save made
    // the open list read the table again.
    EXPECT_EQ(rows(lw->Grid()), QStringList({"# Ana Teste", "PREMIO|090|Janeiro/2019||2,00|Digitado"}));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT var_lancadopor FROM dbo.variaveis")).toInt(), 7);

    list->close();
    typing->close();
    // Delivers the posted deletions while the main window and the data module still exist; both go
    // away after this test body.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(list.isNull());
}

}  // namespace

int main(int argc, char** argv)
{
    // Has to exist before a test creates a widget. It also takes Qt's own options out of the
    // arguments before GoogleTest reads the rest.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
