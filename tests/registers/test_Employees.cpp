// The employee window on the small company of fixture.sql: a new employee (register number, PIS
// check), one employee, several at once (only the changed controls written, to every employee),
// the schedule links merged over the listed employees, and the progress dialog of a long list.
#include "WindowTestSupport.h"
#include "CadastroFuncionarios.h"
#include "ImportacaoPlanilha.h"
#include "ControlsTestSupport.h"
#include "TWButtonsDialog.h"
#include "TWCheckBox.h"
#include "TWComboBox.h"
#include "TWComboDate.h"
#include "TWEdit.h"
#include "TWHour.h"
#include "TWFormTable.h"
#include "TWLogin.h"
#include "TWStringGrid.h"
#include "TestDatabase.h"
#include "TestSessao.h"
#include "TWNotificador.h"
#include "ItemFuncionario.h"
#include "TfrmPropFuncionario.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QWidget>

using testui::Controle;

namespace {

using testui::Messages;

class EmployeeWindow : public testdb::DbSuite {
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        if (testui::LoadCompanyFixture(db())) {
            db().exec(
                QStringLiteral("INSERT INTO dbo.grupos (gru_ind, gru_descricao) VALUES (2000, 'Vazio');"
                               "INSERT INTO dbo.empresas (emp_ind, emp_grupo, emp_cod, emp_nome) VALUES "
                               "(1001, 1000, '900.001', 'Filial'), (2000, 2000, '800', 'Outra');"
                               "INSERT INTO dbo.cargos (car_ind, car_grupo, car_descricao) VALUES (1101, 1000, "
                               "'Caixa'), (1102, 1000, 'Gerente');"
                               "UPDATE dbo.funcionarios SET func_reg = '7', func_cargo = 1101 WHERE func_ind = 1001;"
                               "UPDATE dbo.funcionarios SET func_reg = 'A-99', func_cargo = 1102 WHERE func_ind = 1002;"
                               "INSERT INTO dbo.funcionarios (func_ind, func_empresa, func_nome, func_dt_adm, "
                               "func_pwd, func_reg, func_pis, "
                               "func_marcado_exclusao) VALUES (1003, 1001, 'Carla Excluida', '2018-01-01', '', '12', "
                               "'55566677788', 1)"));
        }
        sessao.Conn = &db();
        sessao.Grupo = 1000;
        sessao.Ap1 = QDate(2019, 1, 1);
        sessao.Ap2 = QDate(2019, 1, 31);
        // the saved employees as the window announces them
        QObject::connect(&sessao.Notificador(), &TWNotificador::alterado,
                         [this](const QString& tabela, const QVariant& chave) {
                             if (tabela != QLatin1String("dbo.funcionarios"))
                                 return;
                             salvos.clear();
                             for (const QVariant& k : chave.toList())
                                 salvos << k.toInt();
                         });
    }
    int count(const QString& where)
    {
        return db().scalar(QStringLiteral("SELECT count(*) FROM dbo.funcionarios WHERE ") + where).toInt();
    }
    QString value(const QString& column, int func)
    {
        return db()
            .scalar(QStringLiteral("SELECT rtrim(%1::text) FROM dbo.funcionarios WHERE func_ind = $1").arg(column),
                    {func})
            .toString();
    }
    void ok(TfrmPropFuncionario& w) { w.buttons()->btOk()->click(); }

    TTestSessao sessao;
    QList<int> salvos;
    // The schedule windows asked for: kind, employees, and whether the assignment periods of one.
    QList<std::tuple<int, QList<int>, bool>> horarios() const
    {
        QList<std::tuple<int, QList<int>, bool>> out;
        for (int i = 0; i < sessao.Abertos.size(); ++i) {
            const QVariantMap& a = sessao.Argumentos[i];
            if (sessao.Abertos[i] == QLatin1String("AbrirHorariosPeriodos"))
                out << std::make_tuple(a.value("tipo").toInt(), QList<int>{a.value("funcionario").toInt()}, true);
            else if (sessao.Abertos[i] == QLatin1String("AbrirNovoHorarioPeriodo"))
                out << std::make_tuple(a.value("tipo").toInt(),
                                       IdsFuncionarios(a.value("funcionarios").value<TListaFuncionarios>()), false);
        }
        return out;
    }
};

TEST_F(EmployeeWindow, NextRegisterIsTheHighestNumberPlusOne)
{
    // "A-99" is no number; the employee marked as deleted still holds his number.
    EXPECT_EQ(ProximoRegistro(db(), 1000), "13");
    EXPECT_EQ(ProximoRegistro(db(), 2000), "1");
    TfrmPropFuncionario w(sessao);
    w.Abrir({}, 1001);
    EXPECT_EQ(w.windowTitle(), "Novo funcionário");
    EXPECT_EQ(Controle<TWEdit>(w, "edReg")->text(), "13");
    EXPECT_EQ(Controle<TWComboBox>(w, "edEmpresa")->value(), "1001");
    for (int n = 0; n < 8; ++n)
        EXPECT_EQ(Controle<QPushButton>(w, qPrintable(QStringLiteral("btHorario%1").arg(n)))->text(),
                  "Definir horário");
}

TEST_F(EmployeeWindow, PisNormalisationKeepsEveryDigitOfALongFormattedPis)
{
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {{"123.45678.90-1", "12345678901"}, {"0012345678901", "12345678901"}, {"000", "0"}, {"1.2-3", "123"}};
    for (const auto& c : cases)
        EXPECT_EQ(PisNormalizado(db(), QString::fromUtf8(c.typed)), QString::fromUtf8(c.stored)) << c.typed;
}

TEST_F(EmployeeWindow, NewEmployeeIsSavedWithItsPisNormalised)
{
    Messages msgs;
    TfrmPropFuncionario w(sessao);
    w.Abrir({}, 1000);
    ok(w);  // no name, no admission
    ASSERT_EQ(msgs.texts.size(), 1);
    EXPECT_TRUE(msgs.texts[0].contains("Nome")) << msgs.texts[0].toStdString();
    EXPECT_TRUE(msgs.texts[0].contains("Admissão"));
    EXPECT_TRUE(salvos.isEmpty());

    Controle<TWEdit>(w, "edNome")->setText(QStringLiteral("Débora Nova"));
    Controle<TWComboDate>(w, "edAdm")->setDate(QDate(2019, 1, 10));
    Controle<TWEdit>(w, "edPis")->setText(QStringLiteral("00.1112223-4"));
    Controle<TWComboBox>(w, "edCargo")->pickItem(1);  // Gerente
    ok(w);
    ASSERT_EQ(salvos.size(), 1);
    const int novo = salvos[0];
    EXPECT_EQ(value("func_nome", novo), "Débora Nova");
    EXPECT_EQ(value("func_reg", novo), "13");
    EXPECT_EQ(value("func_pis", novo), "11122234");
    EXPECT_EQ(value("func_cargo", novo), "1102");
    EXPECT_EQ(value("func_empresa", novo), "1000");
    EXPECT_EQ(value("func_recextra", novo), "1");
    EXPECT_EQ(value("func_bcohoras", novo), "0");
    EXPECT_EQ(value("to_char(func_valordsr, 'HH24:MI')", novo), "07:20");
    db().exec(QStringLiteral("DELETE FROM dbo.funcionarios WHERE func_ind = $1"), {novo});
}

// A new employee's DSR value is one rule on both roads that make him: the window's new employee and
// the sheet import's get the same, 7:20, and the window says what the value is and where it comes
// from. An employee opened keeps his own.
TEST_F(EmployeeWindow, NewEmployeesDsrValueIsTheSameFromTheWindowAndTheSheet)
{
    Messages msgs;
    TfrmPropFuncionario w(sessao);
    w.Abrir({}, 1000);
    EXPECT_EQ(Controle<TWHour>(w, "WHour1")->hour(), "7:20");
    const QString nota = "Um funcionário novo começa com 7:20 (as 44 horas da semana em 6 dias), também na importação "
                         "de planilha; ajuste ao valor do dia de descanso do funcionário (a sua jornada diária).";
    EXPECT_EQ(Controle<QLabel>(w, "lbValorDsrPadrao")->text(), nota);
    Controle<TWEdit>(w, "edNome")->setText(QStringLiteral("Garçom da Janela"));
    Controle<TWComboDate>(w, "edAdm")->setDate(QDate(2019, 1, 10));
    ok(w);
    ASSERT_EQ(salvos.size(), 1);
    const int janela = salvos[0];

    TOpcoesImportacaoFuncionarios o;
    o.Grupo = 1000;
    o.Empresa = 1000;
    ImportarFuncionariosPlanilha(db(), {{"Registro", "Nome"}, {"9001", "Garçom da Planilha"}}, o);
    const int planilha =
        db().scalar(QStringLiteral("SELECT func_ind FROM dbo.funcionarios WHERE func_reg = '9001'")).toInt();
    ASSERT_GT(planilha, 0);
    EXPECT_EQ(value("to_char(func_valordsr, 'HH24:MI')", janela), "07:20");
    EXPECT_EQ(value("to_char(func_valordsr, 'HH24:MI')", planilha), "07:20");

    db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_valordsr = '1900-01-01 04:00' WHERE func_ind = $1"),
              {planilha});
    TfrmPropFuncionario aberto(sessao);
    aberto.Abrir({planilha}, 1000);
    EXPECT_EQ(Controle<TWHour>(aberto, "WHour1")->hour(), "4:00");
    EXPECT_EQ(Controle<QLabel>(aberto, "lbValorDsrPadrao")->text(), nota);
    db().exec(QStringLiteral("DELETE FROM dbo.funcionarios WHERE func_ind IN ($1, $2)"), {janela, planilha});
}

TEST_F(EmployeeWindow, NewEmployeeWithAPisInUseIsRefused)
{
    struct Case {
        const char* pis;
        const char* message;
    } cases[] = {
        // Differs from Ana's only in leading zeros, dots and dashes.
        {"012345678901",
         "O Pis '012345678901' já está sendo usado por outro funcionário.\r\rVerifique no menu Tabelas/Relação de Pis"},
        {"1234567890-1",
         "O Pis '1234567890-1' já está sendo usado por outro funcionário.\r\rVerifique no menu Tabelas/Relação de Pis"},
        {"555666777-88", "O Pis '555666777-88' já está sendo usado por um funcionário excluído.\r\rVerifique no menu "
                         "Empresa/Funcionário Excluídos"},
    };
    const int antes = count(QStringLiteral("true"));
    for (const Case& c : cases) {
        Messages msgs;
        TfrmPropFuncionario w(sessao);
        w.Abrir({}, 1000);
        Controle<TWEdit>(w, "edNome")->setText(QStringLiteral("Repetido"));
        Controle<TWComboDate>(w, "edAdm")->setDate(QDate(2019, 1, 10));
        Controle<TWEdit>(w, "edPis")->setText(QString::fromUtf8(c.pis));
        ok(w);
        ASSERT_EQ(msgs.texts.size(), 1) << c.pis;
        EXPECT_EQ(msgs.texts[0], NormalizeLineBreaks(QString::fromUtf8(c.message)));
        EXPECT_EQ(msgs.icons[0], QMessageBox::Critical);
        EXPECT_EQ(count(QStringLiteral("true")), antes) << c.pis;
        EXPECT_TRUE(salvos.isEmpty());
        EXPECT_EQ(Controle<TWEdit>(w, "edNome")->text(), "Repetido");  // the window keeps what was typed
    }
    // Editing an employee does not check the PIS for another holder (Ana's, made one with a good check digit).
    db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_pis = '12345678900' WHERE func_ind = 1001"));
    TfrmPropFuncionario w(sessao);
    w.Abrir({1002});
    Controle<TWEdit>(w, "edPis")->selectAll();
    typeText(Controle<TWEdit>(w, "edPis"), QStringLiteral("12345678900"));
    ok(w);
    EXPECT_EQ(salvos, QList<int>{1002});
    EXPECT_EQ(value("func_pis", 1002), "12345678900");
    db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_pis = '98765432100' WHERE func_ind = 1002;"
                             "UPDATE dbo.funcionarios SET func_pis = '12345678901' WHERE func_ind = 1001"));
}

// The PIS check digit on every save that writes a PIS: Ok for a new employee, the save asked for by
// the schedule link, and a changed PIS of an existing employee; an unchanged one is not refused.
TEST_F(EmployeeWindow, PisCheckDigitOnEverySave)
{
    const QString wrong = QStringLiteral("O Pis \"1203456789-0\" não é válido: o dígito verificador não confere.");
    const int antes = count(QStringLiteral("true"));
    {
        Messages msgs;
        TfrmPropFuncionario w(sessao);
        w.Abrir({}, 1000);
        Controle<TWEdit>(w, "edNome")->setText(QStringLiteral("Pis Errado"));
        Controle<TWComboDate>(w, "edAdm")->setDate(QDate(2019, 1, 10));
        Controle<TWEdit>(w, "edPis")->setText(QStringLiteral("1203456789-0"));
        ok(w);
        EXPECT_EQ(msgs.texts, QStringList{wrong});
        EXPECT_EQ(count(QStringLiteral("true")), antes);
    }
    {
        Messages msgs(QMessageBox::Yes);
        TfrmPropFuncionario w(sessao);
        w.Abrir({}, 1000);
        Controle<TWEdit>(w, "edNome")->setText(QStringLiteral("Pis Errado"));
        Controle<TWComboDate>(w, "edAdm")->setDate(QDate(2019, 1, 10));
        Controle<TWEdit>(w, "edPis")->setText(QStringLiteral("1203456789-0"));
        Controle<QPushButton>(w, "btHorario0")->click();
        ASSERT_EQ(msgs.texts.size(), 2);
        EXPECT_EQ(msgs.texts[1], wrong);
        EXPECT_EQ(count(QStringLiteral("true")), antes);
        EXPECT_TRUE(horarios().isEmpty());
        EXPECT_TRUE(w.Funcionarios().isEmpty());
        // with the right digit the save goes on
        Controle<TWEdit>(w, "edPis")->setText(QStringLiteral("1203456789-9"));
        Controle<QPushButton>(w, "btHorario0")->click();
        ASSERT_EQ(w.Funcionarios().size(), 1);
        EXPECT_EQ(value("func_pis", w.Funcionarios()[0]), "12034567899");
        db().exec(QStringLiteral("DELETE FROM dbo.funcionarios WHERE func_ind = $1"), {w.Funcionarios()[0]});
    }
    {
        Messages msgs;
        TfrmPropFuncionario w(sessao);
        w.Abrir({1002});
        Controle<TWEdit>(w, "edPis")->selectAll();
        typeText(Controle<TWEdit>(w, "edPis"), QStringLiteral("1203456789-0"));
        ok(w);
        EXPECT_EQ(msgs.texts, QStringList{wrong});
        EXPECT_EQ(value("func_pis", 1002), "98765432100");
    }
    // Ana's stored PIS has a wrong digit; changing only her name does not touch it
    Messages msgs;
    TfrmPropFuncionario w(sessao);
    w.Abrir({1001});
    Controle<TWEdit>(w, "edNome")->selectAll();
    typeText(Controle<TWEdit>(w, "edNome"), QStringLiteral("Ana Teste"));
    ok(w);
    EXPECT_TRUE(msgs.texts.isEmpty());
    EXPECT_EQ(salvos, QList<int>{1001});
}

// Ok on an employee without a parameter table warns, after the other checks and before anything
// is written: the group's only table is proposed (Yes takes it, No saves without); with several
// tables No goes back to the "Apontamento" page; an employee with a table, or several employees
// whose tables differ, are saved without a word.
TEST_F(EmployeeWindow, OkWithoutAParameterTableWarnsAndProposesTheOnlyOne)
{
    const QString aviso = QString::fromUtf8(
        "O funcionário está sem tabela de parâmetros (\"Tabela de Parâmetros\", na página \"Apontamento\"): sem ela, "
        "o apontamento não aplica as regras de horas extras, noturno, DSR e banco de horas da empresa, e nada do "
        "período vai para a folha de pagamento.");
    auto novo = [&](TfrmPropFuncionario& w, const char* nome) {
        w.Abrir({}, 1000);
        Controle<TWEdit>(w, "edNome")->setText(QString::fromUtf8(nome));
        Controle<TWComboDate>(w, "edAdm")->setDate(QDate(2019, 1, 10));
    };
    struct Case {
        const char* nome;
        QMessageBox::StandardButton resposta;
        const char* tabela;  // stored; nullptr: not saved
    } umaTabela[] = {{"Helena Sim", QMessageBox::Yes, "1000"}, {"Iara Nao", QMessageBox::No, ""}};
    for (const Case& c : umaTabela) {
        Messages msgs(c.resposta);
        TfrmPropFuncionario w(sessao);
        novo(w, c.nome);
        ok(w);
        EXPECT_EQ(msgs.texts, QStringList{aviso + QString::fromUtf8("\n\nUsar a tabela \"P0\", a única do grupo? "
                                                                    "(Não: salvar sem tabela de parâmetros.)")})
            << c.nome;
        ASSERT_EQ(salvos.size(), 1) << c.nome;
        EXPECT_EQ(value("coalesce(func_tabparam::text, '')", salvos[0]), QString::fromUtf8(c.tabela)) << c.nome;
        db().exec(QStringLiteral("DELETE FROM dbo.funcionarios WHERE func_ind = $1"), {salvos[0]});
        salvos.clear();
    }
    // a required field missing: only its message, no question
    {
        Messages msgs;
        TfrmPropFuncionario w(sessao);
        w.Abrir({}, 1000);
        ok(w);
        ASSERT_EQ(msgs.texts.size(), 1);
        EXPECT_TRUE(msgs.texts[0].contains("Nome")) << msgs.texts[0].toStdString();
    }
    // several tables: No stays on the page of the table, Yes saves without one
    db().exec(QStringLiteral("INSERT INTO dbo.parametros (par_ind, par_grupo, par_descricao) VALUES (1001, 1000, "
                             "'P1')"));
    {
        Messages msgs(QMessageBox::No);
        TfrmPropFuncionario w(sessao);
        novo(w, "Joana Duas");
        w.show();
        ok(w);
        EXPECT_EQ(msgs.texts, QStringList{aviso + QString::fromUtf8("\n\nEscolha uma das 2 tabelas do grupo na página "
                                                                    "\"Apontamento\".\n\nSalvar sem tabela de "
                                                                    "parâmetros?")});
        EXPECT_TRUE(salvos.isEmpty());
        EXPECT_EQ(count(QStringLiteral("func_nome = 'Joana Duas'")), 0);
        EXPECT_EQ(Controle<QTabWidget>(w, "cxPageControl1")->currentWidget(),
                  Controle<QWidget>(w, "tabsheetApontamento"));
        msgs.answer = QMessageBox::Yes;
        ok(w);
        ASSERT_EQ(salvos.size(), 1);
        EXPECT_EQ(value("coalesce(func_tabparam::text, '')", salvos[0]), "");
        db().exec(QStringLiteral("DELETE FROM dbo.funcionarios WHERE func_ind = $1"), {salvos[0]});
    }
    // with a table, or several employees whose tables differ: no question
    db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_tabparam = 1001 WHERE func_ind = 1002"));
    for (const QList<int>& quem : {QList<int>{1001}, QList<int>{1001, 1002}}) {
        Messages msgs;
        TfrmPropFuncionario w(sessao);
        w.Abrir(quem);
        ok(w);
        EXPECT_TRUE(msgs.texts.isEmpty()) << msgs.texts.join(u'|').toStdString();
        EXPECT_EQ(salvos, quem);
    }
    // an employee saved without one is asked again on the next Ok; several are asked when none has one
    db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_tabparam = NULL WHERE func_ind = 1002"));
    {
        Messages msgs(QMessageBox::Yes);
        TfrmPropFuncionario w(sessao);
        w.Abrir({1002});
        ok(w);
        ASSERT_EQ(msgs.texts.size(), 1);
        EXPECT_TRUE(msgs.texts[0].startsWith(aviso));
        EXPECT_EQ(value("coalesce(func_tabparam::text, '')", 1002), "");
    }
    {
        Messages msgs(QMessageBox::Yes);
        TfrmPropFuncionario w(sessao);
        w.Abrir({1001, 1002});
        ok(w);
        EXPECT_TRUE(msgs.texts.isEmpty()) << msgs.texts.join(u'|').toStdString();
        db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_tabparam = NULL WHERE func_ind = 1001"));
        TfrmPropFuncionario dois(sessao);
        dois.Abrir({1001, 1002});
        ok(dois);
        ASSERT_EQ(msgs.texts.size(), 1);
        EXPECT_TRUE(msgs.texts[0].startsWith(QString::fromUtf8("Os funcionários estão sem tabela de parâmetros")))
            << msgs.texts[0].toStdString();
    }
    db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_tabparam = 1000 WHERE func_ind IN (1001, 1002);"
                             "DELETE FROM dbo.parametros WHERE par_ind = 1001"));
}

TEST_F(EmployeeWindow, OneEmployeeWritesOnlyWhatTheUserChanged)
{
    TfrmPropFuncionario w(sessao);
    w.Abrir({1001});
    EXPECT_EQ(w.windowTitle(), "Propriedades");
    EXPECT_EQ(Controle<TWEdit>(w, "edNome")->text(), "Ana Teste");
    EXPECT_EQ(Controle<TWEdit>(w, "edReg")->text(), "7");
    EXPECT_EQ(Controle<TWComboBox>(w, "edCargo")->value(), "1101");
    EXPECT_EQ(Controle<TWComboDate>(w, "edAdm")->date(), QDate(2018, 1, 1));
    EXPECT_TRUE(Controle<TWEdit>(w, "edNome")->isEnabled());
    EXPECT_TRUE(Controle<QTabWidget>(w, "cxPageControl1")
                    ->isTabVisible(
                        Controle<QTabWidget>(w, "cxPageControl1")->indexOf(Controle<QWidget>(w, "tabsheetCrachas"))));
    EXPECT_EQ(Controle<TWStringGrid>(w, "sgCrachas")->Cells(0, 1), "501");
    // Another workstation changes the work place meanwhile: the save keeps it.
    db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_localtrabalho = 'Loja 2' WHERE func_ind = 1001"));
    Controle<TWEdit>(w, "edNome")->selectAll();
    typeText(Controle<TWEdit>(w, "edNome"), QStringLiteral("Ana Maria"));
    ok(w);
    EXPECT_EQ(value("func_nome", 1001), "Ana Maria");
    EXPECT_EQ(value("func_localtrabalho", 1001), "Loja 2");
    db().exec(QStringLiteral(
        "UPDATE dbo.funcionarios SET func_nome = 'Ana Teste', func_localtrabalho = NULL WHERE func_ind = 1001"));
}

TEST_F(EmployeeWindow, SeveralEmployeesKeepWhatDiffersUnlessChanged)
{
    TfrmPropFuncionario w(sessao);
    w.Abrir({1001, 1002});
    for (QWidget* c : std::initializer_list<QWidget*>{Controle<TWEdit>(w, "edReg"), Controle<TWEdit>(w, "edNome"),
                                                      Controle<TWComboDate>(w, "edAdm"),
                                                      Controle<TWComboDate>(w, "edDem"), Controle<TWEdit>(w, "edPis")})
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    EXPECT_FALSE(Controle<QTabWidget>(w, "cxPageControl1")
                     ->isTabVisible(
                         Controle<QTabWidget>(w, "cxPageControl1")->indexOf(Controle<QWidget>(w, "tabsheetCrachas"))));
    EXPECT_EQ(Controle<TWComboBox>(w, "edCargo")->value(), "");          // different job titles: undetermined
    EXPECT_EQ(Controle<TWComboBox>(w, "edParametro")->value(), "1000");  // the same parameter table
    EXPECT_EQ(Controle<TWCheckBox>(w, "cbBcoHoras")->checkState(), Qt::Unchecked);
    QTest::mouseClick(Controle<TWCheckBox>(w, "cbBcoHoras"), Qt::LeftButton);
    ASSERT_EQ(Controle<TWCheckBox>(w, "cbBcoHoras")->checkState(), Qt::Checked);
    ok(w);
    EXPECT_EQ(salvos, (QList<int>{1001, 1002}));
    EXPECT_EQ(value("func_bcohoras", 1001), "1");
    EXPECT_EQ(value("func_bcohoras", 1002), "1");
    EXPECT_EQ(value("func_cargo", 1001), "1101");
    EXPECT_EQ(value("func_cargo", 1002), "1102");
    EXPECT_EQ(value("func_nome", 1002), "Bruno Teste");
    EXPECT_EQ(value("func_reg", 1002), "A-99");
    EXPECT_EQ(value("func_pis", 1002), "98765432100");
    db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_bcohoras = 0"));
}

TEST_F(EmployeeWindow, ScheduleLinksShowWhatTheEmployeesShare)
{
    db().exec(
        QStringLiteral("DELETE FROM dbo.hora WHERE hr_tipo > 0 OR hr_datainicial > '2018-01-01';"
                       "INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario) VALUES "
                       "(1001, 1, '2018-06-01', -990), (1002, 1, '2018-06-01', -990), (1001, 7, '2018-06-01', -999), "
                       "(1002, 0, '2019-02-01', 1002)"));
    TfrmPropFuncionario w(sessao);
    w.Abrir({1001, 1002});
    EXPECT_EQ(Controle<QPushButton>(w, "btHorario0")->text(), "S1");
    EXPECT_EQ(Controle<QLabel>(w, "lbHorario0")->text(), "01/01/2018");
    EXPECT_TRUE(Controle<QPushButton>(w, "btHorario0")->font().bold());
    EXPECT_EQ(Controle<QPushButton>(w, "btHorario1")->text(), "Folga");
    EXPECT_EQ(Controle<QPushButton>(w, "btHorario7")->text(), "??");  // only Ana has a Saturday
    EXPECT_EQ(Controle<QLabel>(w, "lbHorario7")->text(), "??");
    EXPECT_EQ(Controle<QPushButton>(w, "btHorario2")->text(), "Definir horário");
    EXPECT_FALSE(Controle<QPushButton>(w, "btHorario2")->font().bold());
    // Without an open period the in-force date is the far future: Bruno's February schedule counts.
    sessao.Ap1 = QDate();
    w.CarregarHorarios(-1);
    EXPECT_EQ(Controle<QPushButton>(w, "btHorario0")->text(), "??");
    w.CarregarHorarios(0);
    EXPECT_EQ(Controle<QPushButton>(w, "btHorario7")->text(), "DSR");
    w.CarregarHorarios(-1);
    EXPECT_EQ(Controle<QPushButton>(w, "btHorario0")->text(), "??");  // also after a refresh

    // A link that shows a schedule opens the periods of one employee, else a new assignment for all.
    Controle<QPushButton>(w, "btHorario1")->click();
    Controle<QPushButton>(w, "btHorario2")->click();
    ASSERT_EQ(horarios().size(), 2);
    EXPECT_EQ(horarios()[0], std::make_tuple(1, QList<int>{1001, 1002}, false));
    EXPECT_EQ(horarios()[1], std::make_tuple(2, QList<int>{1001, 1002}, false));
    TfrmPropFuncionario um(sessao);
    um.Abrir({1001});
    Controle<QPushButton>(um, "btHorario1")->click();
    EXPECT_EQ(horarios().last(), std::make_tuple(1, QList<int>{1001}, true));
    db().exec(QStringLiteral("DELETE FROM dbo.hora WHERE hr_tipo > 0 OR hr_datainicial > '2018-01-01'"));
}

TEST_F(EmployeeWindow, NewEmployeeIsSavedBeforeItsFirstSchedule)
{
    Messages msgs(QMessageBox::No);
    TfrmPropFuncionario w(sessao);
    w.Abrir({}, 1000);
    Controle<TWEdit>(w, "edNome")->setText(QStringLiteral("Elias Novo"));
    Controle<TWComboDate>(w, "edAdm")->setDate(QDate(2019, 1, 2));
    Controle<QPushButton>(w, "btHorario0")->click();
    ASSERT_EQ(msgs.texts.size(), 1);
    EXPECT_EQ(msgs.texts[0], "Para definir um horário é necessário salvar este funcionário.\n\nSalvar agora?");
    EXPECT_TRUE(horarios().isEmpty());
    EXPECT_EQ(count(QStringLiteral("func_nome = 'Elias Novo'")), 0);
    msgs.answer = QMessageBox::Yes;
    Controle<QPushButton>(w, "btHorario0")->click();
    ASSERT_EQ(w.Funcionarios().size(), 1);
    const int novo = w.Funcionarios()[0];
    EXPECT_EQ(value("func_nome", novo), "Elias Novo");
    ASSERT_EQ(horarios().size(), 1);
    EXPECT_EQ(horarios()[0], std::make_tuple(0, QList<int>{novo}, false));
    // Ok now updates that row: still one employee of that name.
    ok(w);
    EXPECT_EQ(count(QStringLiteral("func_nome = 'Elias Novo'")), 1);
    db().exec(QStringLiteral("DELETE FROM dbo.funcionarios WHERE func_ind = $1"), {novo});
}

// "Definir Escala" and "Definir Terminal" on a new employee ask to save it first, as the schedule
// links do, by the link and by the grid's menu; No leaves nothing saved and opens nothing.
TEST_F(EmployeeWindow, NewEmployeeIsSavedBeforeItsFirstRotationOrTerminal)
{
    struct Case {
        const char* botao;
        const char* grade;
        const char* item;
        const char* lancador;
        QString pergunta;
    } casos[] = {
        {"btDefinirEscala", "sgEscalas", "Definir Escala...", "AbrirNovoHorarioPeriodoEscala",
         QStringLiteral("Para definir uma escala é necessário salvar este funcionário.\n\nSalvar agora?")},
        {"btDefinirTerminal", "sgTerminais", "Definir Terminal...", "AbrirTerminalAssociarFuncionario",
         QStringLiteral("Para definir um terminal é necessário salvar este funcionário.\n\nSalvar agora?")},
    };
    for (const Case& c : casos) {
        auto abertos = [&] {
            QList<QList<int>> out;
            for (int i = 0; i < sessao.Abertos.size(); ++i)
                if (sessao.Abertos[i] == QLatin1String(c.lancador))
                    out << IdsFuncionarios(sessao.Argumentos[i].value("funcionarios").value<TListaFuncionarios>());
            return out;
        };
        for (const char* caminho : {"link", "menu"}) {
            SCOPED_TRACE(std::string(c.item) + " " + caminho);
            sessao.Abertos.clear();
            sessao.Argumentos.clear();
            Messages msgs(QMessageBox::No);
            TfrmPropFuncionario w(sessao);
            w.Abrir({}, 1000);
            Controle<TWEdit>(w, "edNome")->setText(QStringLiteral("Fábio Escala"));
            Controle<TWComboDate>(w, "edAdm")->setDate(QDate(2019, 1, 2));
            QAction* definir = nullptr;
            for (QAction* x : Controle<TWStringGrid>(w, c.grade)->findChild<QMenu*>()->actions())
                if (x->text() == QLatin1String(c.item))
                    definir = x;
            ASSERT_NE(definir, nullptr);
            auto clicar = [&] {
                if (QByteArray(caminho) == "link")
                    Controle<QPushButton>(w, c.botao)->click();
                else
                    definir->trigger();
            };
            clicar();
            ASSERT_EQ(msgs.texts.size(), 1);
            EXPECT_EQ(msgs.texts[0], c.pergunta);
            EXPECT_TRUE(abertos().isEmpty());
            EXPECT_EQ(count(QStringLiteral("func_nome = 'Fábio Escala'")), 0);
            msgs.answer = QMessageBox::Yes;
            clicar();
            ASSERT_EQ(w.Funcionarios().size(), 1);
            const int novo = w.Funcionarios()[0];
            EXPECT_EQ(value("func_nome", novo), "Fábio Escala");
            EXPECT_EQ(abertos(), (QList<QList<int>>{{novo}}));
            // saved once (the save and the parameter table asked): asking again opens the window
            // without a question
            EXPECT_EQ(msgs.texts.size(), 3);
            clicar();
            EXPECT_EQ(msgs.texts.size(), 3);
            EXPECT_EQ(abertos().size(), 2);
            ok(w);
            EXPECT_EQ(count(QStringLiteral("func_nome = 'Fábio Escala'")), 1);
            db().exec(QStringLiteral("DELETE FROM dbo.funcionarios WHERE func_ind = $1"), {novo});
        }
    }
}

// The save a link asks for ("Salvar agora?") is Ok's own: a new employee without a parameter table
// is asked about it there too, before anything is written. Yes to both saves him with the group's
// only table and opens the link's window; No to the table question (several tables) saves nothing,
// opens nothing and shows the page of the table.
TEST_F(EmployeeWindow, SaveAskedByALinkAsksAboutTheParameterTableAsOkDoes)
{
    const QString aviso = QString::fromUtf8("O funcionário está sem tabela de parâmetros");
    struct Case {
        const char* botao;
        const char* lancador;
    } casos[] = {
        {"btHorario0", "AbrirNovoHorarioPeriodo"},
        {"btDefinirEscala", "AbrirNovoHorarioPeriodoEscala"},
        {"btDefinirTerminal", "AbrirTerminalAssociarFuncionario"},
        {"btAssociarCracha", "AbrirCrachaNovo"},
    };
    auto novo = [&](TfrmPropFuncionario& w) {
        w.Abrir({}, 1000);
        Controle<TWEdit>(w, "edNome")->setText(QStringLiteral("Gil Tabela"));
        Controle<TWComboDate>(w, "edAdm")->setDate(QDate(2019, 1, 2));
    };
    for (const Case& c : casos) {
        SCOPED_TRACE(c.botao);
        sessao.Abertos.clear();
        Messages msgs;  // Yes to saving, Yes to the group's only table
        TfrmPropFuncionario w(sessao);
        novo(w);
        Controle<QPushButton>(w, c.botao)->click();
        ASSERT_EQ(msgs.texts.size(), 2) << msgs.texts.join(u'|').toStdString();
        EXPECT_TRUE(msgs.texts[0].endsWith(QString::fromUtf8("agora?"))) << msgs.texts[0].toStdString();
        EXPECT_TRUE(msgs.texts[1].startsWith(aviso)) << msgs.texts[1].toStdString();
        EXPECT_TRUE(msgs.texts[1].contains(QString::fromUtf8("Usar a tabela \"P0\"")));
        ASSERT_EQ(w.Funcionarios().size(), 1);
        EXPECT_EQ(value("coalesce(func_tabparam::text, '')", w.Funcionarios()[0]), "1000");
        EXPECT_EQ(sessao.Abertos, QStringList{QString::fromLatin1(c.lancador)});
        db().exec(QStringLiteral("DELETE FROM dbo.funcionarios WHERE func_ind = $1"), {w.Funcionarios()[0]});
    }
    db().exec(QStringLiteral("INSERT INTO dbo.parametros (par_ind, par_grupo, par_descricao) VALUES (1001, 1000, "
                             "'P1')"));
    {
        sessao.Abertos.clear();
        Messages msgs;
        msgs.answers = {QMessageBox::Yes, QMessageBox::No};
        TfrmPropFuncionario w(sessao);
        novo(w);
        w.show();
        Controle<QPushButton>(w, "btHorario0")->click();
        ASSERT_EQ(msgs.texts.size(), 2);
        EXPECT_TRUE(msgs.texts[1].endsWith(QString::fromUtf8("Salvar sem tabela de parâmetros?")));
        EXPECT_TRUE(w.Funcionarios().isEmpty());
        EXPECT_EQ(count(QStringLiteral("func_nome = 'Gil Tabela'")), 0);
        EXPECT_TRUE(sessao.Abertos.isEmpty());
        EXPECT_EQ(Controle<QTabWidget>(w, "cxPageControl1")->currentWidget(),
                  Controle<QWidget>(w, "tabsheetApontamento"));
    }
    db().exec(QStringLiteral("DELETE FROM dbo.parametros WHERE par_ind = 1001"));
}

// Two windows of one employee: a row deleted from a grid of one (rotation, badge, terminal) leaves
// the same grid of the other, as a row saved elsewhere shows in both.
TEST_F(EmployeeWindow, ADeleteInOneWindowsGridLeavesTheOtherWindow)
{
    db().exec(QStringLiteral(
        "INSERT INTO dbo.escalas (esc_ind, esc_grupo, esc_descricao, esc_inicio, esc_ndias) VALUES (1201, 1000, "
        "'Revezamento', '2019-01-01', 1);"
        "INSERT INTO dbo.horaescala (hre_func, hre_escala, hre_datainicial) VALUES (1001, 1201, '2019-01-01');"
        "INSERT INTO dbo.terminais (trm_ind, trm_grupo, trm_numero, trm_descricao) VALUES (1301, 1000, 1, 'Portaria');"
        "INSERT INTO dbo.terminaisfuncionarios (trmf_func, trmf_terminal) VALUES (1001, 1301)"));
    struct Restore {
        PgConnection& d;
        ~Restore()
        {
            d.exec(QStringLiteral("DELETE FROM dbo.horaescala; DELETE FROM dbo.escalas WHERE esc_ind = 1201;"
                                  "DELETE FROM dbo.terminaisfuncionarios; DELETE FROM dbo.terminais;"
                                  "DELETE FROM dbo.crachas WHERE cra_func = 1001 AND cra_numero <> 501;"
                                  "INSERT INTO dbo.crachas (cra_func, cra_numero, cra_datainicial) SELECT 1001, 501, "
                                  "'2018-01-01' WHERE NOT EXISTS (SELECT 1 FROM dbo.crachas WHERE cra_numero = 501)"));
        }
    } restore{db()};
    TWLogin login;
    login.IsAdmin = true;
    sessao.LoginUsuario = &login;
    TfrmPropFuncionario a(sessao), b(sessao);
    for (TfrmPropFuncionario* w : {&a, &b}) {
        w->Abrir({1001});
        w->CarregarCrachas();
        w->CarregarTerminais();
    }
    const struct {
        const char* grade;
        int chave;  // the key column
        const char* item;
    } grades[] = {
        {"sgEscalas", 4, "Excluir Escala"}, {"sgCrachas", 3, "Excluir"}, {"sgTerminais", 1, "Excluir Terminal"}};
    for (const auto& g : grades) {
        SCOPED_TRACE(g.grade);
        auto linhas = [&g](TfrmPropFuncionario& w, const char* nome) {
            auto* grade = Controle<TWStringGrid>(w, nome);
            int n = 0;
            for (int r = grade->FixedRows(); r < grade->RowCount(); ++r)
                n += grade->Cells(g.chave, r).trimmed().toInt() > 0;
            return n;
        };
        ASSERT_EQ(linhas(a, g.grade), 1);
        ASSERT_EQ(linhas(b, g.grade), 1);
        auto* grade = Controle<TWStringGrid>(a, g.grade);
        for (int r = grade->FixedRows(); r < grade->RowCount(); ++r)
            if (grade->Cells(g.chave, r).trimmed().toInt() > 0)
                grade->SelectRow(r);
        QAction* excluir = nullptr;
        for (QAction* x : grade->findChild<QMenu*>()->actions())
            if (x->text() == QString::fromUtf8(g.item))
                excluir = x;
        ASSERT_NE(excluir, nullptr);
        Messages m;
        excluir->trigger();
        EXPECT_EQ(m.texts, QStringList{"Excluir o registro selecionado?"});
        EXPECT_EQ(linhas(a, g.grade), 0);
        EXPECT_EQ(linhas(b, g.grade), 0) << "the other window still shows the deleted row";
    }
    sessao.LoginUsuario = nullptr;
}

TEST_F(EmployeeWindow, DismissalInTheWindowClosesTheBadges)
{
    db().exec(QStringLiteral("INSERT INTO dbo.crachas (cra_ind, cra_func, cra_numero, cra_datainicial) VALUES "
                             "(9001, 1002, 777, '2019-03-01')"));
    TfrmPropFuncionario w(sessao);
    w.Abrir({1002});
    Controle<TWComboDate>(w, "edDem")->pickDate(QDate(2019, 1, 20));
    ok(w);
    EXPECT_EQ(value("func_dt_dem::date", 1002), "2019-01-20");
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT cra_datafinal::date::text FROM dbo.crachas WHERE cra_numero = 502"))
                  .toString(),
              "2019-01-20");
    // A badge that starts after the dismissal keeps no end before its start.
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT cra_datafinal FROM dbo.crachas WHERE cra_ind = 9001")).isNull());
    db().exec(
        QStringLiteral("DELETE FROM dbo.crachas WHERE cra_ind = 9001; UPDATE dbo.crachas SET cra_datafinal = NULL;"
                       "UPDATE dbo.funcionarios SET func_dt_dem = NULL"));
}

// Badges open or ending after the dismissal end on it; one that ended before keeps its end, one
// that starts after is left alone.
TEST_F(EmployeeWindow, DismissalClosesOnlyTheBadgesThatReachIt)
{
    struct Badge {
        int key;
        const char* start;
        const char* end;
        const char* expected;
    } badges[] = {{9011, "2015-01-01", nullptr, "2019-01-20"},
                  {9012, "2015-01-01", "2027-01-01", "2019-01-20"},
                  {9013, "2015-01-01", "2018-01-01", "2018-01-01"},
                  {9014, "2019-03-01", nullptr, ""}};
    for (const Badge& b : badges)
        db().exec(
            QStringLiteral("INSERT INTO dbo.crachas (cra_ind, cra_func, cra_numero, cra_datainicial, cra_datafinal) "
                           "VALUES ($1, 1002, $1::integer, $2::timestamp, $3::timestamp)"),
            {b.key, QString::fromLatin1(b.start), b.end ? QVariant(QString::fromLatin1(b.end)) : QVariant()});
    FecharCrachasNaDemissao(db(), 1002);  // no dismissal: nothing changes
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT count(*) FROM dbo.crachas WHERE cra_ind = 9011 AND cra_datafinal IS NULL"))
            .toInt(),
        1);
    db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_dt_dem = '2019-01-20' WHERE func_ind = 1002"));
    FecharCrachasNaDemissao(db(), 1002);
    for (const Badge& b : badges)
        EXPECT_EQ(db().scalar(QStringLiteral(
                                  "SELECT coalesce(cra_datafinal::date::text, '') FROM dbo.crachas WHERE cra_ind = $1"),
                              {b.key})
                      .toString(),
                  QString::fromLatin1(b.expected))
            << b.key;
    db().exec(QStringLiteral(
        "DELETE FROM dbo.crachas WHERE cra_ind BETWEEN 9011 AND 9014; UPDATE dbo.crachas SET cra_datafinal = NULL;"
        "UPDATE dbo.funcionarios SET func_dt_dem = NULL"));
}

TEST_F(EmployeeWindow, DepartmentBoundUserPlacesEmployeesOnlyInsideHisSubtree)
{
    TWLogin login;
    login.DepartmentId = 1001;
    sessao.LoginUsuario = &login;
    TfrmPropFuncionario w(sessao);
    EXPECT_EQ(Controle<TWComboBox>(w, "edEmpresa")->itemsValues(), QStringList{"1001"});
    sessao.LoginUsuario = nullptr;
    TfrmPropFuncionario todos(sessao);
    EXPECT_EQ(Controle<TWComboBox>(todos, "edEmpresa")->itemsValues(), (QStringList{"1000", "1001"}));
    EXPECT_EQ(Controle<TWComboBox>(todos, "edEmpresa")->itemsWork(), (QStringList{"0", "1"}));
}

TEST_F(EmployeeWindow, MoreThanFiveEmployeesOpenBehindAProgressDialog)
{
    db().exec(QStringLiteral(
        "INSERT INTO dbo.funcionarios (func_ind, func_empresa, func_nome, func_dt_adm, func_pwd) "
        "SELECT g, 1000, 'Lote ' || g, '2018-01-01', '' FROM generate_series(1101, 1106) g ON CONFLICT DO NOTHING"));
    struct Case {
        QList<int> funcs;
        bool progress;
    } cases[] = {{{1101, 1102, 1103, 1104, 1105}, false}, {{1101, 1102, 1103, 1104, 1105, 1106}, true}};
    for (const Case& c : cases) {
        TfrmPropFuncionario w(sessao);
        w.Abrir(c.funcs);
        EXPECT_EQ(w.ProgressoExibido(), c.progress) << c.funcs.size();
        EXPECT_EQ(Controle<TWComboBox>(w, "edParametro")->value(), "");
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    db().exec(QStringLiteral("DELETE FROM dbo.funcionarios WHERE func_ind BETWEEN 1101 AND 1106"));
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
