// The small registers of a group on the test cluster, their windows offscreen: job titles, payroll
// events and reasons (new, edit, required description, delete), holidays (kinds, copies for the
// departments below, the day checked against the month), the events' order kept in the settings and
// the terminals (one assignment row, the configuration program per group).
#include "WindowTestSupport.h"
#include "Direitos.h"
#include "LancadoresCadastros.h"
#include "ListasCadastros.h"
#include "Terminais.h"
#include "TWButtonsDialog.h"
#include "TWComboBox.h"
#include "TWComboDate.h"
#include "TWComboFile.h"
#include "TWEdit.h"
#include "TWFormTable.h"
#include "TWListBox.h"
#include "TWLogin.h"
#include "TWRegistry.h"
#include "TWSpinEdit.h"
#include "TWStringGrid.h"
#include "TestDatabase.h"
#include "TestSessao.h"
#include "TWNotificador.h"
#include "TfrmFeriadoEdicao.h"
#include "WErrors.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>

#include <functional>
#include <memory>

using testui::Controle;

// GoogleTest looks up PrintTo through the argument's namespace, so this overload stands in the
// global namespace beside QString; inside the unnamed namespace below, the lookup would miss it
// and a failed comparison would not print readable text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using testui::Messages;

// Shared state of the tests: one session and one login, which the windows reach by reference or
// pointer, set to group 7101 as administrator. Several tests count a whole table without a group
// filter, so each test deletes the rows it added before it ends.
class SmallRegisters : public testdb::DbSuite {
protected:
    // The base class runs first, because the inserts below already use db().
    void SetUp() override
    {
        DbSuite::SetUp();
        // A function-local static is initialised once per process, so the launchers are registered
        // a single time although SetUp runs before each test. The comma expression only turns the
        // call into a value to store.
        static const bool registrados = (RegistrarLancadoresCadastros(Lancadores()), true);
        (void)registrados;
        // The codes matter to the holiday test: 710.001 and 710.002 lie below 710, while 7100
        // merely starts with the same digits. Group 7102 supplies rows that must stay out of the
        // lists. ON CONFLICT DO NOTHING lets the same insert run again for the next test.
        db().exec(QStringLiteral(
            "INSERT INTO dbo.grupos (gru_ind, gru_descricao) VALUES (7101, 'Padaria Central'), (7102, 'Outra') ON "
            "CONFLICT DO NOTHING;"
            "INSERT INTO dbo.empresas (emp_ind, emp_grupo, emp_cod, emp_nome) VALUES "
            "(7111, 7101, '710', 'Matriz'), (7112, 7101, '710.001', 'Padaria'), (7113, 7101, '710.002', "
            "'Confeitaria'), "
            "(7114, 7101, '7100', 'Depósito'), (7121, 7102, '720', 'Outra Matriz') ON CONFLICT DO NOTHING"));
        sessao.Conn = &db();
        sessao.Grupo = 7101;
        sessao.LoginUsuario = &login;
        // As administrator the tests need no rights set up; the one about the edit right switches
        // this off for its refusals.
        login.IsAdmin = true;
    }

    // One stored column per row of a query, joined by "|".
    QString rows(const QString& sql, const QVariantList& params = {})
    {
        const PgResult r = db().exec(sql, params);
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i) {
            QStringList cells;
            for (int c = 0; c < r.columnCount(); ++c)
                cells << r.value(i, c).toString().trimmed();
            // Cells are joined by a comma and rows by a bar. A NULL becomes empty text, so a
            // holiday without a date reads "Natal,25,12,,7111,7101".
            out << cells.join(u',');
        }
        return out.join(u'|');
    }

    // Reads one column below the fixed rows, in display order. A row counts only when its last
    // column has text, so a blank row in an empty grid yields an empty list instead of one empty
    // entry.
    static QStringList column(const TWStringGrid* g, int col)
    {
        QStringList out;
        for (int r = g->FixedRows(); r < g->RowCount(); ++r)
            if (!g->Cells(g->ColCount() - 1, r).isEmpty())
                out << g->Cells(col, r).trimmed();
        return out;
    }

    // Enters text through key events, so the widget's own input handling runs. Only a QLineEdit is
    // cleared first; in another kind of widget the text meets whatever is already there.
    static void type(QWidget* w, const QString& text)
    {
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->clear();
        // The two encodings give equal bytes only for pure ASCII. In "balcão" the ã is one byte in
        // Latin-1 and two in UTF-8, so that text takes the loop below.
        if (text.toLatin1() == text.toUtf8()) {
            QTest::keyClicks(w, text);
            return;
        }
        // Key by key as typed; accented letters too, which keyClicks does not take.
        for (const QChar ch : text) {
            // The character travels in the event's text and the key code stays unknown. sendEvent
            // delivers at once, so the widget has handled each letter before the next is sent.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(w, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(w, &release);
        }
    }

    // Calls the OK handler directly and returns its out parameter. WAbort is swallowed because it
    // is how a refused save ends, leaving false; another exception, such as a database error,
    // still escapes and fails the test.
    static bool ok(TfrmCadastroEdicao& w)
    {
        bool saved = false;
        try {
            w.WButtonsDialog1Ok(saved);
        } catch (const WAbort&) {
        }
        return saved;
    }

    TTestSessao sessao;
    TWLogin login;
};

// Job titles, events and reasons: new, edit, required description, delete, each in its group.
TEST_F(SmallRegisters, EachRegisterNewEditRequiredDelete)
{
    // What differs between the three registers; the loop below builds its SQL, expected launchers
    // and expected headings from these fields, so a further register needs only another entry.
    struct Case {
        const char* name;
        // Takes the callback that the dialog runs after a successful save; the loop passes one
        // that counts its calls.
        std::function<TWCadastroDescriptor(std::function<void()>)> dialog;
        // Returns a window the caller owns; the loop puts it in a unique_ptr.
        std::function<TWListWindow*()> list;
        const char* launcher;
        const char* table;
        // Start of the column names: "car" becomes car_ind, car_grupo and car_descricao.
        const char* prefix;
        QString heading;
        std::function<void(TfrmCadastroEdicao&)> more;  // the other required fields of a new row
    };
    auto cargos = [this] { return new TWListWindow(DescritorCargos(sessao)); };
    auto motivos = [this] { return new TWListWindow(DescritorMotivos(sessao)); };
    auto eventos = [this] { return NovaListaEventos(sessao); };
    const Case cases[] = {
        {"job titles", DescritorCargoEdicao, cargos, "AbrirCargoEdicao", "dbo.cargos", "car", "Novo Cargo", {}},
        {"reasons", DescritorMotivoEdicao, motivos, "AbrirMotivoEdicao", "dbo.motivos", "mot", "Novo Motivo", {}},
        {"events", DescritorEventoEdicao, eventos, "AbrirEventoEdicao", "dbo.eventos", "eve", "Novo Evento",
         [](TfrmCadastroEdicao& w) {
             // These are filled in the blank-description step too, so that the description is the
             // only field left for the message to name.
             type(w.findChild<TWEdit*>("edCodigo"), "120");
             type(w.findChild<TWEdit*>("edPorcentagem"), "50");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString t = QString::fromLatin1(c.table), p = QString::fromLatin1(c.prefix);
        int refreshed = 0;
        QStringList announced;
        // Context of the connection below. It is destroyed at the end of each pass, before the
        // list the lambda writes to, so a later pass cannot call a lambda whose references have
        // gone.
        QObject ctx;
        QObject::connect(
            &sessao.Notificador(), &TWNotificador::alterado, &ctx,
            [&announced](const QString& table, const QVariant& key) { announced << table + "=" + key.toString(); });
        auto dialog = [&] { return std::make_unique<TfrmCadastroEdicao>(sessao, c.dialog([&] { ++refreshed; })); };

        // a blank description is refused by name and saves nothing
        {
            Messages msgs;
            auto w = dialog();
            // Key 0 starts a new row; another key loads the stored one, as the edit step does.
            w->SetIndice(0);
            EXPECT_EQ(Controle<QLabel>(w, "lbTituloVista")->text(), c.heading);
            if (c.more)
                c.more(*w);
            EXPECT_FALSE(ok(*w));
            ASSERT_EQ(msgs.texts.size(), 1);
            EXPECT_EQ(msgs.texts[0], "O seguintes campos são obrigatórios:\n\nDescrição\n");
            EXPECT_EQ(db().scalar("SELECT count(*) FROM " + t + " WHERE " + p + "_grupo = 7101").toInt(), 0);
        }
        // new: stored in the active group
        int key = 0;
        {
            auto w = dialog();
            w->SetIndice(0);
            if (c.more)
                c.more(*w);
            type(w->findChild<TWEdit*>("edDescricao"), "Atendente de balcão");
            EXPECT_TRUE(ok(*w));
            // After the save the dialog holds the key of the inserted row, which the edit,
            // selection and delete steps go on using.
            key = w->Indice();
            EXPECT_GT(key, 0);
            // Still 1 although a save was tried before: the refused one did not run the callback.
            EXPECT_EQ(refreshed, 1);
            EXPECT_EQ(announced, QStringList{t + "=" + QString::number(key)}) << "the save announces its table";
            EXPECT_EQ(
                rows("SELECT " + p + "_descricao, " + p + "_grupo FROM " + t + " WHERE " + p + "_ind = $1", {key}),
                "Atendente de balcão,7101");
        }
        // edit: the heading shows the row, the change is written
        {
            auto w = dialog();
            w->SetIndice(key);
            EXPECT_EQ(Controle<QLabel>(w, "lbTituloVista")->text(), "Atendente de balcão");
            type(w->findChild<TWEdit*>("edDescricao"), "Balconista");
            EXPECT_TRUE(ok(*w));
            EXPECT_EQ(rows("SELECT " + p + "_descricao FROM " + t + " WHERE " + p + "_ind = $1", {key}), "Balconista");
        }
        // another group's row is not listed; delete the selected row after the question
        db().exec("INSERT INTO " + t + " (" + p + "_grupo, " + p + "_descricao" + (p == "eve" ? ", eve_cod" : "") +
                  ") VALUES (7102, 'De outro grupo'" + (p == "eve" ? ", 1" : "") + ")");
        // The session is shared by all three passes, so the openings recorded in the previous one
        // are dropped before this list is tried.
        sessao.Abertos.clear();
        sessao.Argumentos.clear();
        std::unique_ptr<TWListWindow> list(c.list());
        list->CarregarLista();
        // The events list shows the code in column 0 and the description in column 1; the other
        // two lists start with the description.
        const int descr = p == "eve" ? 1 : 0;
        EXPECT_EQ(column(list->Grid(), descr), QStringList{"Balconista"});
        list->SelectKeys({key});
        ASSERT_TRUE(list->Command("acPropriedades")->isEnabled());
        // With the launchers not switched on, the session only records the name and arguments, so
        // no dialog opens here. Properties passes the selected key and New passes 0.
        list->Command("acPropriedades")->trigger();
        list->Command("acNovo")->trigger();
        EXPECT_EQ(sessao.Abertos, QStringList({c.launcher, c.launcher}));
        ASSERT_EQ(sessao.Argumentos.size(), 2);
        EXPECT_EQ(sessao.Argumentos[0].value("chave").toInt(), key);
        EXPECT_EQ(sessao.Argumentos[1].value("chave").toInt(), 0);
        // Drops the announcements of the insert and the edit, so the count below covers the delete
        // alone.
        announced.clear();
        {
            Messages msgs;
            list->Command("acExcluir")->trigger();
            EXPECT_EQ(msgs.texts, QStringList{"Excluir o registro selecionado?"});
        }
        EXPECT_EQ(announced.size(), 1);
        EXPECT_TRUE(announced.value(0).startsWith(t + "="));
        // The test does not load the list again after the delete, so the command itself must have
        // refreshed the grid.
        EXPECT_TRUE(column(list->Grid(), descr).isEmpty());
        // Counts across all groups: the one row left is that of group 7102, which the delete must
        // not touch.
        EXPECT_EQ(db().scalar("SELECT count(*) FROM " + t).toInt(), 1);
        db().exec("DELETE FROM " + t);
    }
}

// Three employees hold Padeiro and 2 is expected: Bruno has a dismissal date and is left out,
// while Carla, with func_marcado_exclusao at 1, still counts. Caixa has Davi alone.
TEST_F(SmallRegisters, JobTitleCountLeavesOutDismissed)
{
    db().exec(QStringLiteral(
        "INSERT INTO dbo.cargos (car_ind, car_grupo, car_descricao) VALUES (7131, 7101, 'Padeiro'), (7132, 7101, "
        "'Caixa');"
        "INSERT INTO dbo.funcionarios (func_empresa, func_nome, func_dt_adm, func_dt_dem, func_pwd, func_cargo, "
        "func_marcado_exclusao) VALUES "
        "(7112, 'Ana', '2020-01-02', NULL, '', 7131, 0), (7112, 'Bruno', '2020-01-02', '2024-05-31', '', 7131, 0), "
        "(7112, 'Carla', '2020-01-02', NULL, '', 7131, 1), (7113, 'Davi', '2020-01-02', NULL, '', 7132, 0)"));
    TWListWindow list(DescritorCargos(sessao));
    list.CarregarLista();
    EXPECT_EQ(column(list.Grid(), 0), QStringList({"Caixa", "Padeiro"}));
    EXPECT_EQ(column(list.Grid(), 1), QStringList({"1", "2"}));
    // a list left open across a group switch reloads the new group's rows
    db().exec(QStringLiteral("INSERT INTO dbo.cargos (car_grupo, car_descricao) VALUES (7102, 'Motorista')"));
    // The window was built while the group was 7101, so the new rows appear only if the group is
    // read from the session at each load and not kept from construction.
    sessao.Grupo = 7102;
    list.CarregarLista();
    EXPECT_EQ(column(list.Grid(), 0), QStringList{"Motorista"});
    sessao.Grupo = 7101;
    db().exec(QStringLiteral("DELETE FROM dbo.funcionarios; DELETE FROM dbo.cargos"));
}

// Follows one holiday through its life: created for a department and copied to those below it,
// refused with an impossible day, turned from fixed to movable, then shown in the list. The steps
// build on each other through the key in natal and the three stored rows.
TEST_F(SmallRegisters, HolidaysByKindAndDepartment)
{
    int refreshed = 0;
    // a new fixed holiday for a department with two below it: three rows, one transaction
    int natal = 0;
    {
        TfrmFeriadoEdicao w(sessao, [&] { ++refreshed; });
        w.SetIndice(0);
        EXPECT_EQ(w.windowTitle(), "Feriados");
        EXPECT_EQ(Controle<QLabel>(w, "lbTituloVista")->text(), "Novo Feriado");
        EXPECT_TRUE(Controle<QRadioButton>(w, "rbDataFixa")->isChecked());
        EXPECT_TRUE(Controle<QWidget>(w, "pnDataFixa")->isEnabled());
        EXPECT_FALSE(Controle<QWidget>(w, "pnDataMovel")->isEnabled());
        // The items count from 0, so December is item 11, whereas the value set below is the month
        // number 12.
        EXPECT_EQ(Controle<TWComboBox>(w, "edMes")->items().value(11), "Dezembro");
        // the whole group, then the departments by code (the neighbour "7100" is no sub-department)
        EXPECT_EQ(Controle<TWComboBox>(w, "edEmpresa")->itemsValues(),
                  QStringList({"", "7111", "7112", "7113", "7114"}));
        type(Controle<TWEdit>(w, "edDescricao"), "Natal");
        Controle<TWComboBox>(w, "edMes")->SetValueAsInteger(12);
        Controle<TWSpinEdit>(w, "edDia")->setPosition(25);
        Controle<TWComboBox>(w, "edEmpresa")->SetValueAsInteger(7111);
        EXPECT_TRUE(ok(w));
        // Of the three rows written, this is the key of the one for the chosen department 7111, as
        // the edit step confirms.
        natal = w.Indice();
        // One call for the whole save, not one for each copy.
        EXPECT_EQ(refreshed, 1);
    }
    EXPECT_EQ(rows("SELECT fer_descricao, fer_dia, fer_mes, fer_data, fer_empresa, fer_grupo FROM dbo.feriados ORDER "
                   "BY fer_ind"),
              "Natal,25,12,,7111,7101|Natal,25,12,,7112,7101|Natal,25,12,,7113,7101");

    // the day is checked against the month; nothing is written
    {
        Messages msgs;
        TfrmFeriadoEdicao w(sessao);
        w.SetIndice(0);
        type(Controle<TWEdit>(w, "edDescricao"), "Inválido");
        Controle<TWComboBox>(w, "edMes")->SetValueAsInteger(2);
        // The spin box is given 30 whatever the month, so the check has to come from the save:
        // February never has that day.
        Controle<TWSpinEdit>(w, "edDia")->setPosition(30);
        EXPECT_FALSE(ok(w));
        EXPECT_EQ(msgs.texts, QStringList{"O dia 30 não existe em Fevereiro."});
        EXPECT_EQ(db().scalar("SELECT count(*) FROM dbo.feriados").toInt(), 3);
    }
    // editing never copies; fixed to movable writes the date only
    {
        TfrmFeriadoEdicao w(sessao);
        // Department 7111 has two others below it, so a save that copied on edit as well would
        // show up as more than three rows.
        w.SetIndice(natal);
        EXPECT_EQ(Controle<QLabel>(w, "lbTituloVista")->text(), "Natal");
        EXPECT_TRUE(Controle<QRadioButton>(w, "rbDataFixa")->isChecked());
        EXPECT_EQ(Controle<TWComboBox>(w, "edEmpresa")->GetValueAsInteger(), 7111);
        Controle<QRadioButton>(w, "rbDataMovel")->click();
        EXPECT_FALSE(Controle<QWidget>(w, "pnDataFixa")->isEnabled());
        EXPECT_TRUE(Controle<QWidget>(w, "pnDataMovel")->isEnabled());
        // Typed as day, month and year; the query below reads it back as 2026-12-24, next to the
        // old day 25 and month 12, which stay stored.
        type(Controle<TWComboDate>(w, "edData"), "24/12/2026");
        EXPECT_TRUE(ok(w));
    }
    EXPECT_EQ(rows("SELECT fer_dia, fer_mes, to_char(fer_data, 'YYYY-MM-DD'), fer_empresa FROM dbo.feriados WHERE "
                   "fer_ind = $1",
                   {natal}),
              "25,12,2026-12-24,7111");
    EXPECT_EQ(db().scalar("SELECT count(*) FROM dbo.feriados").toInt(), 3);
    // read back as movable
    {
        TfrmFeriadoEdicao w(sessao);
        w.SetIndice(natal);
        // The row now holds both a day with month and a date, and the date decides the kind.
        EXPECT_TRUE(Controle<QRadioButton>(w, "rbDataMovel")->isChecked());
    }

    // the list: the group's holidays by month, day and date, the department after the description
    db().exec(QStringLiteral("INSERT INTO dbo.feriados (fer_grupo, fer_descricao, fer_dia, fer_mes) VALUES "
                             "(7101, 'Confraternização Universal', 1, 1), (7102, 'De outro grupo', 2, 2)"));
    TWListWindow list(DescritorFeriados(sessao));
    list.CarregarLista();
    // January comes first. The three Natal rows share day 25 and month 12, and the one with a date
    // precedes the two without. A holiday of the whole group has no department in brackets, and
    // the row of group 7102 is absent.
    EXPECT_EQ(column(list.Grid(), 0),
              QStringList({"Confraternização Universal", "Natal (Matriz)", "Natal (Padaria)", "Natal (Confeitaria)"}));
    // Only the row turned movable fills this column; the fixed ones leave it empty.
    EXPECT_EQ(column(list.Grid(), 1), QStringList({"", "24/12/2026", "", ""}));
    EXPECT_EQ(list.PopupMenu()->actions().first()->text(), "Novo Feriado");
    db().exec(QStringLiteral("DELETE FROM dbo.feriados"));
}

// The view right opens the holiday list; New and Properties need "Editar Feriados" as Delete does.
TEST_F(SmallRegisters, HolidayListEditsOnlyWithTheEditRight)
{
    db().exec(QStringLiteral("INSERT INTO dbo.feriados (fer_ind, fer_grupo, fer_descricao, fer_dia, fer_mes) VALUES "
                             "(7161, 7101, 'Tiradentes', 21, 4)"));
    QStringList refused;
    // The hook gathers the refusal texts in a local list, so the test can check which right was
    // asked for.
    login.OnAccessRefused = [&refused](const QString& t) { refused << t; };
    RegisterLoginFuncoes(login);
    TWListWindow list(DescritorFeriados(sessao));
    list.CarregarLista();
    list.SelectKeys({7161});
    // Taken away only now, after loading and selecting, so the refusals below come from the
    // commands themselves.
    login.IsAdmin = false;
    // Called directly instead of through the action, because an exception should not pass through
    // Qt's signal delivery on its way to EXPECT_THROW.
    EXPECT_THROW(list.acNovoExecute(), WAbort);
    EXPECT_THROW(list.acPropriedadesExecute(), WAbort);
    EXPECT_TRUE(sessao.Abertos.isEmpty());
    EXPECT_EQ(refused, QStringList({"Acesso Não Liberado: Tabelas: Editar Feriados",
                                    "Acesso Não Liberado: Tabelas: Editar Feriados"}));
    // and the edit launcher asks for the same right
    sessao.UsarLancadores = true;
    // Without a connection the refusal has to come before the launcher touches the database; a
    // query made first would fail in another way than WAbort.
    sessao.Conn = nullptr;
    EXPECT_THROW(sessao.Abrir(QStringLiteral("AbrirFeriadoEdicao"), {{"chave", 0}}), WAbort);
    EXPECT_EQ(refused.size(), 3);
    // Back to recording only, with the connection restored, so that the administrator's Properties
    // below is noted and opens no window.
    sessao.UsarLancadores = false;
    sessao.Conn = &db();
    sessao.Abertos.clear();
    sessao.Argumentos.clear();
    login.IsAdmin = true;
    list.Command("acPropriedades")->trigger();
    EXPECT_EQ(sessao.Abertos, QStringList{"AbrirFeriadoEdicao"});
    EXPECT_EQ(sessao.Argumentos.value(0).value("chave").toInt(), 7161);
    db().exec(QStringLiteral("DELETE FROM dbo.feriados"));
}

// By name: the list and the edit dialog open through the registry; the dialog's save reloads the list.
TEST_F(SmallRegisters, OpenByNameAndTheSaveReloadsTheList)
{
    // From here Abrir really runs the launchers registered in SetUp and returns the window,
    // instead of just noting the call.
    sessao.UsarLancadores = true;
    db().exec(QStringLiteral("INSERT INTO dbo.cargos (car_grupo, car_descricao) VALUES (7101, 'Padeiro')"));
    const TWAberto lista = sessao.Abrir(QStringLiteral("AbrirCargos"), {});
    auto* list = qobject_cast<TWListWindow*>(lista.Janela);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->objectName(), "frmCargos");
    EXPECT_EQ(column(list->Grid(), 0), QStringList{"Padeiro"});

    const TWAberto novo = sessao.Abrir(QStringLiteral("AbrirCargoEdicao"), {{"chave", 0}});
    auto* dialog = qobject_cast<TfrmCadastroEdicao*>(novo.Janela);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(Controle<QLabel>(dialog, "lbTituloVista")->text(), "Novo Cargo");
    type(dialog->findChild<TWEdit*>("edDescricao"), "Confeiteiro");
    EXPECT_TRUE(ok(*dialog));
    // Nothing in the test reloads the list between the save and this check, so the new title can
    // only have arrived through the dialog's save. It is also sorted into place before Padeiro.
    EXPECT_EQ(column(list->Grid(), 0), QStringList({"Confeiteiro", "Padeiro"}));

    // An unknown name is an error, not a silent null window.
    EXPECT_THROW(sessao.Abrir(QStringLiteral("AbrirCargosQueNaoExiste"), {}), WError);
    sessao.UsarLancadores = false;
    dialog->close();
    list->close();
    // A window that deletes itself on close does so by a deferred event, and no event loop runs
    // here to deliver it. Flushing the events now destroys the windows while the session they
    // refer to still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    db().exec(QStringLiteral("DELETE FROM dbo.cargos"));
}

// The restart is played by a second window and a second registry object over the same stored
// settings. The order chosen by a title click in the first must be there when the second loads,
// without another click.
TEST_F(SmallRegisters, EventOrderSurvivesARestart)
{
    // Created before the registry, so that the settings are read and written in the test's folder.
    testui::SettingsFolder folder;
    TWRegistry registry{HorvaneRegistryRoot};
    sessao.Registry = &registry;
    db().exec(QStringLiteral("INSERT INTO dbo.eventos (eve_grupo, eve_cod, eve_descricao) VALUES "
                             "(7101, 90, 'ATRASOS'), (7101, 5, 'PREMIO'), (7101, 20, 'DSR')"));
    {
        std::unique_ptr<TWListWindow> w(NovaListaEventos(sessao));
        w->CarregarLista();
        EXPECT_EQ(column(w->Grid(), 1), QStringList({"ATRASOS", "DSR", "PREMIO"}));
        // Stands for a left click on the title of the code column. Codes show three digits, so 5
        // appears as "005", and the order changes from description to code.
        emit w->Grid()->OnClickTitle(0, Qt::LeftButton);
        EXPECT_EQ(column(w->Grid(), 0), QStringList({"005", "020", "090"}));
    }
    {
        // The first registry object is still alive at this point, so the order must already have
        // reached the stored settings without waiting for its destruction.
        TWRegistry again{HorvaneRegistryRoot};
        sessao.Registry = &again;
        std::unique_ptr<TWListWindow> w(NovaListaEventos(sessao));
        w->CarregarLista();
        EXPECT_EQ(column(w->Grid(), 0), QStringList({"005", "020", "090"}));
        EXPECT_EQ(w->Command("acImprimir")->text(), "Imprimir");
        // A click on the other title brings back the order by description, so the stored choice is
        // not fixed for good.
        emit w->Grid()->OnClickTitle(1, Qt::LeftButton);
        EXPECT_EQ(column(w->Grid(), 1), QStringList({"ATRASOS", "DSR", "PREMIO"}));
    }
    db().exec(QStringLiteral("DELETE FROM dbo.eventos"));
}

TEST_F(SmallRegisters, TerminalsAssignedOnceAndProgramPerGroup)
{
    db().exec(QStringLiteral(
        "INSERT INTO dbo.terminais (trm_ind, trm_grupo, trm_numero, trm_descricao) VALUES (7141, 7101, 1, 'Portaria'), "
        "(7142, 7101, 2, 'Fábrica'), (7143, 7102, 1, 'Outro');"
        "INSERT INTO dbo.funcionarios (func_ind, func_empresa, func_nome, func_dt_adm, func_pwd) VALUES "
        "(7151, 7112, 'Ana', '2020-01-02', ''), (7152, 7112, 'Bruno', '2020-01-02', '')"));
    int refreshed = 0;
    // The first pass ticks Portaria alone, the second ticks Portaria again together with Fábrica.
    // The repeated pair must not be stored twice: two employees times two terminals give 4 rows,
    // where plain inserts would give 2 + 4 = 6.
    for (int pass = 0; pass < 2; ++pass) {
        TfrmTerminalAssociarFuncionario w(sessao, {7151, 7152}, QStringLiteral("2 funcionários selecionados"),
                                          [&] { ++refreshed; });
        EXPECT_EQ(w.windowTitle(), "Associar Terminal");
        EXPECT_EQ(Controle<QLabel>(w, "lbTituloVista")->text(), "2 funcionários selecionados");
        // Only the two terminals of group 7101 are offered, sorted by description, so Fábrica is
        // item 0 and Portaria item 1 although Portaria has the lower number.
        ASSERT_EQ(Controle<TWCheckListBox>(w, "lbTerminais")->count(), 2);
        EXPECT_EQ(Controle<TWCheckListBox>(w, "lbTerminais")->item(0)->text(), "Fábrica");
        Controle<TWCheckListBox>(w, "lbTerminais")->setChecked(1, true);  // Portaria
        if (pass == 1)
            Controle<TWCheckListBox>(w, "lbTerminais")->setChecked(0, true);
        bool saved = false;
        w.WButtonsDialog1Ok(saved);
        EXPECT_TRUE(saved);
    }
    EXPECT_EQ(refreshed, 2);
    EXPECT_EQ(rows("SELECT trmf_func, trmf_terminal FROM dbo.terminaisfuncionarios ORDER BY 1, 2"),
              "7151,7141|7151,7142|7152,7141|7152,7142");

    // the configuration program: one Config row of the active group
    db().exec(QStringLiteral("DELETE FROM dbo.config WHERE cfg_grupo IN (7101, 7102)"));
    // No row exists before the first pass, so that one creates the group's row and the second
    // changes it. The key is asked for again each time, to reach the row just saved.
    for (const char* path : {"/opt/relogio/configurar", "/opt/relogio/novo"}) {
        TfrmCadastroEdicao w(sessao, DescritorConfigTerminal([&] { ++refreshed; }));
        w.SetIndice(ChaveConfigGrupo(db(), 7101));
        EXPECT_EQ(Controle<QLabel>(w, "lbTituloVista")->text(), "Configuração do Terminal");
        type(w.findChild<TWComboFile*>("edTerminalExecutavel"), QString::fromLatin1(path));
        EXPECT_TRUE(ok(w));
    }
    // A single row with the second path shows that the later save replaced the earlier one, and
    // that group 7102 got no row.
    EXPECT_EQ(rows("SELECT cfg_grupo, cfg_terminal_executavel_path FROM dbo.config WHERE cfg_grupo IN (7101, 7102)"),
              "7101,/opt/relogio/novo");
    // The assignment rows go first, as they point to the employees and terminals deleted after
    // them.
    db().exec(QStringLiteral(
        "DELETE FROM dbo.terminaisfuncionarios; DELETE FROM dbo.funcionarios; DELETE FROM dbo.terminais"));
}

}  // namespace

int main(int argc, char** argv)
{
    // Widgets need a QApplication, so it is built before the tests run and lives until they have
    // finished. It takes its own options from the arguments before GoogleTest reads the rest.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
