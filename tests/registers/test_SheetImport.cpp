// Spreadsheet imports on the test cluster: a staff sheet written with libxlsxwriter read through the
// spreadsheet reader into a grid and imported (employees, departments, titles, badges, weekly
// schedules), a bad line that leaves nothing behind, and hour-bank balances.
#include "Documentos.h"
#include "SqlHelpers.h"
#include "ImportacaoPlanilha.h"
#include "TWButtonsDialog.h"
#include "TWLogin.h"
#include "TWRegistry.h"
#include "TestSessao.h"
#include "TfrmImportacaoPlanilha.h"
#include "WindowTestSupport.h"
#include "TWStringGrid.h"
#include "TestDatabase.h"
#include "WErrors.h"
#include "WFiles.h"
#include "WPlanilha.h"
#include "LocalServer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QFile>
#include <QImage>
#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <memory>

#include <xlsxwriter.h>

using testui::Controle;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

QString errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const WError& e) {
        return e.message();
    }
    return QString();
}

class SheetImport : public testdb::DbSuite {
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        db().exec(QStringLiteral(
            "DELETE FROM dbo.bcohoras; DELETE FROM dbo.crachas; DELETE FROM dbo.hora; DELETE FROM dbo.funcionarios;"
            "DELETE FROM dbo.empresas WHERE emp_grupo = 1000 AND emp_ind <> 1000; DELETE FROM dbo.cargos WHERE "
            "car_grupo = 1000;"
            "INSERT INTO dbo.grupos (gru_ind, gru_descricao) VALUES (1000, 'Matriz') ON CONFLICT DO NOTHING;"
            "INSERT INTO dbo.empresas (emp_ind, emp_grupo, emp_cod, emp_nome, emp_cnpj) VALUES "
            "(1000, 1000, '001', 'Metalúrgica Horizonte', '11222333000181') ON CONFLICT DO NOTHING;"
            "INSERT INTO dbo.parametros (par_ind, par_grupo, par_descricao) VALUES (1000, 1000, 'Padrão') "
            "ON CONFLICT DO NOTHING;"));
    }

    void TearDown() override
    {
        db().exec(QStringLiteral("DROP TRIGGER IF EXISTS tk_test_falha ON dbo.funcionarios"));
        DbSuite::TearDown();
    }

    int count(const QString& sql) { return db().scalar(sql).toInt(); }

    // The server fails the employee of the staff sheet's line `bad` (the check has nothing against it).
    void failTheBadLine()
    {
        db().exec(QStringLiteral(
            "CREATE OR REPLACE FUNCTION pg_temp.tk_test_falha() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
            "IF NEW.func_nome = 'funcionário que o servidor recusa' THEN RAISE EXCEPTION 'falha de teste'; END IF; "
            "RETURN NEW; END $$;"
            "CREATE TRIGGER tk_test_falha BEFORE INSERT ON dbo.funcionarios FOR EACH ROW "
            "EXECUTE FUNCTION pg_temp.tk_test_falha()"));
    }

    // The staff sheet: a title line and n employees; line `bad` (1-based sheet line) gets the name
    // failTheBadLine fails.
    QString staffSheet(int n, int bad = 0)
    {
        const QString file = dir.filePath(QStringLiteral("funcionarios.xlsx"));
        lxw_workbook* wb = workbook_new(QFile::encodeName(file).constData());
        lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
        lxw_format* date = workbook_add_format(wb);
        format_set_num_format(date, "dd/mm/yyyy");
        lxw_format* time = workbook_add_format(wb);
        format_set_num_format(time, "hh:mm");
        const char* titles[] = {"Registro", "Nome",    "Cargo",   "Departamento", "CNPJ",    "Admissão", "PIS",
                                "Crachá",   "Ent1",    "Sai1",    "Ent2",         "Sai2",    "SabEnt1",  "SabSai1",
                                "SabEnt2",  "SabSai2", "DomEnt1", "DomSai1",      "DomEnt2", "DomSai2"};
        for (int c = 0; c < 20; ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c), titles[c], nullptr);
        for (int i = 1; i <= n; ++i) {
            const lxw_row_t r = lxw_row_t(i);
            worksheet_write_number(ws, r, 0, 100 + i, nullptr);
            const QByteArray name = i + 1 == bad ? QByteArray("funcionário que o servidor recusa")
                                                 : QByteArray("funcionário ") + QByteArray::number(i);
            worksheet_write_string(ws, r, 1, name.constData(), nullptr);
            worksheet_write_string(ws, r, 2, i % 2 ? "Operador" : "Soldador", nullptr);
            worksheet_write_string(ws, r, 3, i % 3 ? "Produção" : "Expedição", nullptr);
            worksheet_write_number(ws, r, 5, 43831 + i, date);
            worksheet_write_string(ws, r, 6, pis(i).toLatin1().constData(), nullptr);
            worksheet_write_string(ws, r, 7, QByteArray::number(0x1A + i, 16).toUpper().constData(), nullptr);
            // Times as Excel times, as plain fractions of a day and as texts.
            worksheet_write_number(ws, r, 8, 8.0 / 24, time);
            worksheet_write_number(ws, r, 9, 0.5, nullptr);
            worksheet_write_string(ws, r, 10, "13:00", nullptr);
            worksheet_write_number(ws, r, 11, 17.0 / 24 + 48.0 / 1440, time);
            if (i % 2) {
                worksheet_write_string(ws, r, 12, "08:00", nullptr);
                worksheet_write_string(ws, r, 13, "12:00", nullptr);
            }
        }
        EXPECT_EQ(workbook_close(wb), LXW_NO_ERROR);
        return file;
    }

    QVector<QStringList> readIntoGrid(const QString& file)
    {
        TWStringGrid grid;
        LerPlanilhaExcel(grid, file);
        ReescreverHorasPlanilha(grid);
        return LinhasDaGrade(grid);
    }

    // A PIS with its check digit.
    static QString pis(int n) { return PisComDigito(QString::number(1200000000LL + n)); }

    TOpcoesImportacaoFuncionarios options()
    {
        TOpcoesImportacaoFuncionarios o;
        o.Grupo = 1000;
        o.Empresa = 1000;
        o.Hexadecimal = true;
        return o;
    }

    QTemporaryDir dir;
};

TEST_F(SheetImport, StaffSheetCreatesEmployeesDepartmentsTitlesBadgesAndSchedules)
{
    const QVector<QStringList> rows = readIntoGrid(staffSheet(12));
    ASSERT_EQ(rows.size(), 15);            // title, 12 employees, two empty rows
    EXPECT_EQ(rows[1].value(8), "08:00");  // an Excel time
    EXPECT_EQ(rows[1].value(9), "12:00");  // a fraction of a day in a plain cell, rewritten
    EXPECT_EQ(rows[1].value(11), "17:48");
    EXPECT_EQ(rows[0].value(9), "Sai1");  // the title line is left alone

    int steps = 0;
    const TResultadoPlanilha r = ImportarFuncionariosPlanilha(db(), rows, options(), [&](int, int) { ++steps; });
    EXPECT_EQ(r.Importadas, 12);
    EXPECT_EQ(steps, 14);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.funcionarios"), 12);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.empresas WHERE emp_grupo = 1000 AND rtrim(emp_nome) IN ('Produção', "
                    "'Expedição')"),
              2);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.cargos WHERE car_grupo = 1000 AND rtrim(car_descricao) IN ('Operador', "
                    "'Soldador')"),
              2);
    PgResult f = db().exec(QStringLiteral(
        "SELECT rtrim(f.func_nome), f.func_dt_adm::date::text, rtrim(f.func_pis), c.cra_numero, rtrim(e.emp_nome) "
        "FROM dbo.funcionarios f JOIN dbo.empresas e ON e.emp_ind = f.func_empresa "
        "LEFT JOIN dbo.crachas c ON c.cra_func = f.func_ind WHERE rtrim(f.func_reg) = '101'"));
    ASSERT_EQ(f.rowCount(), 1);
    EXPECT_EQ(f.value(0, 0).toString(), QString::fromUtf8("funcionário 1"));  // the name as the sheet has it
    EXPECT_EQ(f.value(0, 1).toString(), "2020-01-02");
    EXPECT_EQ(f.value(0, 2).toString(), pis(1));
    EXPECT_EQ(f.value(0, 3).toInt(), 0x1B);  // "1B" in hexadecimal
    EXPECT_EQ(f.value(0, 4).toString(), QString::fromUtf8("Produção"));
    // Weekday schedules for all, Saturday for the odd lines.
    EXPECT_EQ(count("SELECT count(*) FROM dbo.hora WHERE hr_tipo = 0"), 12);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.hora WHERE hr_tipo = 7"), 6);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.crachas"), 12);

    // Again, with existing registers ignored: nothing new.
    EXPECT_EQ(ImportarFuncionariosPlanilha(db(), rows, options()).Importadas, 12);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.funcionarios"), 12);
}

TEST_F(SheetImport, BadgesRegistersAndDatesOfARow)
{
    const QStringList title{"Registro"};
    struct {
        const char* badge;
        bool hex;
        QVariant expected;
    } badges[] = {
        {"1A", true, 26},        {"0", true, QVariant()},  {"ZZ", true, QVariant()},
        {"", false, QVariant()}, {"0", false, QVariant()}, {"4711", false, 4711},
    };
    int reg = 500;
    for (const auto& b : badges) {
        auto o = options();
        o.Hexadecimal = b.hex;
        const QString r = QString::number(++reg);
        ImportarFuncionariosPlanilha(db(), {title, {r, "Ana", "", "", "", "", pis(1), QString::fromLatin1(b.badge)}},
                                     o);
        const PgValue v =
            db().scalar(QStringLiteral("SELECT c.cra_numero FROM dbo.funcionarios f LEFT JOIN dbo.crachas c "
                                       "ON c.cra_func = f.func_ind WHERE rtrim(f.func_reg) = $1"),
                        {r});
        EXPECT_EQ(v.isNull() ? QVariant() : QVariant(v.toInt()), b.expected) << b.badge;
    }
    // A row without register is skipped; a row without admission date gets 01/01/2000.
    ImportarFuncionariosPlanilha(db(), {title, {"", "Sem registro"}, {"600", "Bia"}}, options());
    EXPECT_EQ(count("SELECT count(*) FROM dbo.funcionarios WHERE rtrim(func_nome) = 'Sem Registro'"), 0);
    EXPECT_EQ(
        db().scalar("SELECT func_dt_adm::date::text FROM dbo.funcionarios WHERE rtrim(func_reg) = '600'").toString(),
        "2000-01-01");
    // Line 1 is imported when the import starts at row 0.
    auto o = options();
    o.LinhaInicial = 0;
    ImportarFuncionariosPlanilha(db(), {{"700", "Caio"}}, o);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.funcionarios WHERE rtrim(func_reg) = '700'"), 1);

    const int before = count("SELECT count(*) FROM dbo.funcionarios");
    // Refused by the layout check before anything is sent, naming the cell.
    struct {
        QStringList row;
        const char* error;
    } bad[] = {
        {{"801", "Duda", "", "", "", "31/02/2020"},
         "F3 traz \"31/02/2020\", mas a coluna F deve trazer a data de admissão (dd/mm/aaaa)"},
        {{"802", "Edu", "", "", "", "2020-01-05"},
         "F3 traz \"2020-01-05\", mas a coluna F deve trazer a data de admissão (dd/mm/aaaa)"},
        {{"803", "Fábio", "", "", "", "", "", "12a"}, "H3 traz \"12a\", mas a coluna H deve trazer o número do crachá"},
    };
    for (const auto& b : bad) {
        o = options();
        o.Hexadecimal = false;
        EXPECT_EQ(errorOf([&] {
                      ImportarFuncionariosPlanilha(db(), {title, {"800", "Gil"}, b.row}, o);
                  }),
                  QStringLiteral("A planilha não está no formato da importação: a célula ") +
                      QString::fromUtf8(b.error) + QStringLiteral(". Nada foi importado."));
    }
    EXPECT_EQ(count("SELECT count(*) FROM dbo.funcionarios"), before);
}

TEST_F(SheetImport, AFailingTenthLineLeavesNothing)
{
    failTheBadLine();
    const QVector<QStringList> rows = readIntoGrid(staffSheet(12, 10));
    const QString err = errorOf([&] { ImportarFuncionariosPlanilha(db(), rows, options()); });
    EXPECT_TRUE(err.endsWith(QStringLiteral("\n\nLinha: \n10\n\nNome: \nfuncionário que o servidor recusa")))
        << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("falha de teste"))) << err.toStdString();
    EXPECT_EQ(count("SELECT count(*) FROM dbo.funcionarios"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.hora"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.crachas"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.empresas WHERE rtrim(emp_nome) = 'Produção'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.cargos WHERE rtrim(car_descricao) = 'Operador'"), 0);
}

TEST_F(SheetImport, TwoWorkstationsWithTheSameSheetTakeTurns)
{
    const QVector<QStringList> rows{{"Registro"},
                                    {"901", "Ana Souza", "Operador", "Filial Norte"},
                                    {"902", "Bia Lima", "Operador", "Filial Norte"}};
    PgConnection first, second;
    first.open(dbParams());
    second.open(dbParams());
    second.exec("SET statement_timeout = '25s'");  // a wait without a bound ends the test instead of hanging it
    // The first workstation's import is still open when the second one stores the same sheet.
    first.exec("BEGIN");
    EXPECT_EQ(ImportarFuncionariosPlanilha(first, rows, options()).Importadas, 2);
    QElapsedTimer t;
    t.start();
    const QString err = errorOf([&] { ImportarFuncionariosPlanilha(second, rows, options()); });
    EXPECT_LT(t.elapsed(), 15000);
    EXPECT_EQ(err,
              QString::fromUtf8("O funcionário Ana Souza está sendo importado ou cadastrado por outra sessão neste "
                                "momento (outra estação importando a mesma planilha?). Nada foi importado; tente "
                                "novamente em instantes.\n\nLinha: \n2\n\nNome: \nAna Souza"));
    // Once the first is done, the second finds the employees and the department it made.
    first.exec("COMMIT");
    EXPECT_EQ(errorOf([&] { ImportarFuncionariosPlanilha(second, rows, options()); }), QString());
    EXPECT_EQ(count("SELECT count(*) FROM dbo.funcionarios WHERE rtrim(func_reg) IN ('901', '902')"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.empresas WHERE rtrim(emp_nome) = 'Filial Norte'"), 1);
}

TEST_F(SheetImport, HourBankBalances)
{
    ImportarFuncionariosPlanilha(
        db(), {{"Registro"}, {"1", "Ana", "", "", "", "", pis(11)}, {"2", "Bia", "", "", "", "", pis(22)}}, options());
    TOpcoesImportacaoBancoHoras o;
    o.Grupo = 1000;
    o.Depto = 1000;
    o.Data = QDate(2024, 3, 1);
    o.Descricao = QString::fromUtf8("Lançamento importado");

    // By PIS, then a line with a register and no PIS after one with a PIS; no balance or no key: skipped;
    // an unknown employee is listed.
    const QVector<QStringList> rows{{"Registro", "PIS", "Nome", "Saldo"},
                                    {"", pis(11), "Ana", "-2:30"},
                                    {"2", "", "Bia", "10:15"},
                                    {"1", "", "Ana", ""},
                                    {"", "", "Ninguém", "1:00"},
                                    {"99", "", "Zé", "1:00"}};
    const TResultadoPlanilha r = ImportarBancoHorasPlanilha(db(), rows, o);
    EXPECT_EQ(r.Importadas, 2);
    EXPECT_EQ(r.NaoEncontradas, QList<int>{6});
    EXPECT_EQ(
        db().scalar(
                "SELECT string_agg(rtrim(f.func_reg) || '=' || rtrim(b.bco_valor) || '/' || b.bco_data::date || '/' || "
                "b.bco_descricao, ', ' ORDER BY f.func_reg) FROM dbo.bcohoras b "
                "JOIN dbo.funcionarios f ON f.func_ind = b.bco_func")
            .toString(),
        QString::fromUtf8("1=-2:30/2024-03-01/Lançamento importado, 2=10:15/2024-03-01/Lançamento importado"));

    // The same employee and day twice, and a zero balance, are refused by the server: the whole import rolls back.
    EXPECT_TRUE(errorOf([&] {
                    ImportarBancoHorasPlanilha(db(), {{"t"}, {"1", "", "Ana", "1:00"}}, o);
                }).endsWith(QStringLiteral("\n\nLinha: \n2\n\nNome: \nAna")));
    o.Data = QDate(2024, 4, 1);
    const QString err = errorOf([&] {
        ImportarBancoHorasPlanilha(db(), {{"t"}, {"1", "", "Ana", "1:00"}, {"2", "", "Bia", "0:00"}}, o);
    });
    EXPECT_TRUE(err.endsWith(QStringLiteral("\n\nLinha: \n3\n\nNome: \nBia"))) << err.toStdString();
    EXPECT_EQ(count("SELECT count(*) FROM dbo.bcohoras"), 2);

    o.Data = QDate();
    EXPECT_EQ(errorOf([&] { ImportarBancoHorasPlanilha(db(), rows, o); }),
              QString::fromUtf8("Informe a data do lançamento"));
    o.Data = QDate(2024, 3, 1);
    o.Descricao = QStringLiteral("  ");
    EXPECT_EQ(errorOf([&] { ImportarBancoHorasPlanilha(db(), rows, o); }),
              QString::fromUtf8("Informe a descrição do lançamento"));
    EXPECT_EQ(count("SELECT count(*) FROM dbo.bcohoras"), 2);

    // The statement of a later period opens with the imported balance, described as typed.
    EXPECT_EQ(db().scalar("SELECT string_agg(concat_ws('|', \"Crédito\", \"Débito\", \"Descrição\"), ', ') "
                          "FROM dbo.funcionarios f, dbo.rst_banco_horas_detalhado(p_func => f.func_ind, "
                          "p_datainicial => '2024-04-01', p_datafinal => '2024-04-30') WHERE rtrim(f.func_reg) = '1'")
                  .toString(),
              QString::fromUtf8("2:30|SALDO ANTERIOR****** (Lançamento importado)"));
}

TEST_F(SheetImport, SupportAccountAndDefaultGroupAndCompany)
{
    TWLogin login;
    login.SupportUserName = QStringLiteral("Suporte");
    login.UserName = QStringLiteral("Suporte");
    EXPECT_EQ(errorOf([&] { VerificarUsuarioImportacao(&login); }),
              QString::fromUtf8("Para importar é necessário logar com um usuário válido."));
    login.UserName = QStringLiteral("Maria");
    EXPECT_EQ(errorOf([&] { VerificarUsuarioImportacao(&login); }), "");
    EXPECT_EQ(GrupoImportacao(db(), 0), db().scalar("SELECT min(gru_ind) FROM dbo.grupos").toInt());
    EXPECT_EQ(GrupoImportacao(db(), 1000), 1000);
    EXPECT_EQ(DepartamentoImportacao(db(), 1000, 0), 1000);
    EXPECT_EQ(DepartamentoImportacao(db(), 1000, 77), 77);
}

TEST_F(SheetImport, WindowsLoadTheSheetAndImportOnOk)
{
    testui::SettingsFolder settings;
    testui::Messages messages(QMessageBox::Yes);  // the preview question is confirmed
    TWRegistry registry{QStringLiteral("Tavrino4Teste")};
    TWLogin login;
    login.SupportUserName = QStringLiteral("Suporte");
    login.UserName = QStringLiteral("Maria");
    TTestSessao sessao;
    sessao.Conn = &db();
    sessao.Grupo = 1000;
    sessao.LoginUsuario = &login;
    sessao.Registry = &registry;
    failTheBadLine();
    const QString file = staffSheet(12, 10);
    const QString previa = QString::fromUtf8(
        "A importação vai gravar:\n- 12 funcionário(s) novo(s);\n- 2 departamento(s) novo(s): Produção, Expedição;\n"
        "- 2 cargo(s) novo(s): Operador, Soldador.\n\nDeseja importar?");
    {
        TfrmImportacaoPlanilha w(sessao);
        EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Importação"));
        EXPECT_EQ(Controle<QLabel>(w, "lbEmpresaNome")->text(), QString::fromUtf8("Metalúrgica Horizonte"));
        // the columns the sheet must hold, in order, with the form of each: no template needed
        w.show();
        const QLabel* colunas = Controle<QLabel>(w, "lbColunas");
        EXPECT_TRUE(colunas->isVisible());
        EXPECT_EQ(colunas->text(), ColunasPlanilha(TModeloPlanilha::Funcionarios));
        qsizetype at = 0;
        for (const char* c :
             {"A registro", "B nome", "C cargo", "D departamento (o nome)", "E CNPJ", "F admissão (dd/mm/aaaa)",
              "G PIS (11 dígitos)", "H crachá", "I a L: entrada, saída, entrada e saída de segunda a sexta (hh:mm)",
              "M a P: as de sábado", "Q a T: as de domingo"}) {
            const qsizetype next = colunas->text().indexOf(QString::fromUtf8(c), at);
            EXPECT_GT(next, at - 1) << c;
            at = std::max(at, next);
        }
        EXPECT_GE(colunas->geometry().top(), Controle<QWidget>(w, "cbGerarRegistros")->geometry().bottom());
        EXPECT_LE(colunas->geometry().bottom(), Controle<QWidget>(w, "sgPlanilha")->geometry().top());
        ASSERT_TRUE(w.CarregarArquivo(file));
        EXPECT_EQ(Controle<TWStringGrid>(w, "sgPlanilha")->RowCount(), 15);
        EXPECT_EQ(Controle<TWStringGrid>(w, "sgPlanilha")->Cells(9, 1), "12:00");
        Controle<QCheckBox>(w, "cbHexadecimal")->setChecked(true);
        w.buttons()->btOk()->click();  // line 10 fails: nothing imported, the window stays
        ASSERT_EQ(messages.texts.size(), 2);
        EXPECT_EQ(messages.texts[0], previa);
        EXPECT_TRUE(messages.texts[1].contains(QStringLiteral("Linha: \n10"))) << messages.texts[1].toStdString();
        EXPECT_EQ(count("SELECT count(*) FROM dbo.funcionarios"), 0);
        EXPECT_NE(w.result(), QDialog::Accepted);
        Controle<TWStringGrid>(w, "sgPlanilha")->setCells(1, 9, QStringLiteral("Nome Curto"));
        // Declined: nothing is stored and the window stays.
        messages.answers = {QMessageBox::No};
        w.buttons()->btOk()->click();
        EXPECT_EQ(messages.texts.value(2), previa);
        EXPECT_EQ(count("SELECT count(*) FROM dbo.funcionarios"), 0);
        EXPECT_NE(w.result(), QDialog::Accepted);
        w.buttons()->btOk()->click();
        EXPECT_EQ(count("SELECT count(*) FROM dbo.funcionarios"), 12);
        EXPECT_EQ(w.result(), QDialog::Accepted);
        EXPECT_EQ(messages.texts.value(4), QString::fromUtf8("Importação concluída: 12 linha(s) importada(s)."));
        messages.texts.clear();
    }
    // The file, the line and the hexadecimal choice are remembered: the next window loads the sheet.
    {
        TfrmImportacaoPlanilha w(sessao);
        EXPECT_EQ(Controle<QLineEdit>(w, "edArquivo")->text(), file);
        EXPECT_TRUE(Controle<QCheckBox>(w, "cbHexadecimal")->isChecked());
        EXPECT_EQ(Controle<TWStringGrid>(w, "sgPlanilha")->RowCount(), 15);
    }
    // The support account imports nothing.
    login.UserName = QStringLiteral("Suporte");
    {
        TfrmImportacaoPlanilhaBancoHoras w(sessao);
        EXPECT_EQ(Controle<QLineEdit>(w, "edDescricao")->text(), QString::fromUtf8("Lançamento importado"));
        // balances go to the employees of the whole group, whatever department is current
        EXPECT_EQ(Controle<QLabel>(w, "lbEmpresa")->text(), QString::fromUtf8("Funcionários"));
        EXPECT_EQ(Controle<QLabel>(w, "lbEmpresaNome")->text(), QString::fromUtf8("de todo o grupo Matriz"));
        EXPECT_EQ(Controle<QLabel>(w, "lbColunas")->text(),
                  QString::fromUtf8("Colunas da planilha, da coluna A em diante: A registro; B PIS (11 dígitos); C "
                                    "nome; D saldo (hh:mm, com \"-\" antes de um saldo negativo)."));
        w.buttons()->btOk()->click();
        EXPECT_EQ(messages.texts.value(0),
                  QString::fromUtf8("Para importar é necessário logar com um usuário válido."));
        login.UserName = QStringLiteral("Maria");
        Controle<QLineEdit>(w, "edDescricao")->clear();
        w.buttons()->btOk()->click();
        EXPECT_EQ(messages.texts.value(1), QString::fromUtf8("Informe a descrição do lançamento"));
    }
}

TEST_F(SheetImport, DefaultRegistersReplaceOnlyTheActiveGroupInTheImportTransaction)
{
    // Group 1000 (active) and group 1001 each hold registers of their own and an employee on their parameter table.
    db().exec(QStringLiteral(
        "INSERT INTO dbo.grupos (gru_ind, gru_descricao) VALUES (1001, 'Filial') ON CONFLICT DO NOTHING;"
        "INSERT INTO dbo.empresas (emp_ind, emp_grupo, emp_cod, emp_nome) VALUES (1001, 1001, '901', 'Filial Sul') "
        "ON CONFLICT DO NOTHING;"
        "INSERT INTO dbo.parametros (par_ind, par_grupo, par_descricao) VALUES (1001, 1001, 'Filial') ON CONFLICT DO "
        "NOTHING;"));
    for (int g : {1000, 1001})
        for (const char* sql :
             {"INSERT INTO dbo.eventos (eve_grupo, eve_cod, eve_descricao) VALUES ($1, 77, 'Próprio')",
              "INSERT INTO dbo.motivos (mot_grupo, mot_descricao) VALUES ($1, 'Próprio')",
              "INSERT INTO dbo.feriados (fer_grupo, fer_dia, fer_mes, fer_descricao) VALUES ($1, 3, 3, 'Próprio')",
              "INSERT INTO dbo.faixas (fai_grupo, fai_descricao) VALUES ($1, 'Própria')"})
            db().exec(QString::fromUtf8(sql), {g});
    ImportarFuncionariosPlanilha(db(), {{"Registro"}, {"1", "Ana", "", "", "", "", pis(11)}}, options());
    TOpcoesImportacaoFuncionarios outro = options();
    outro.Grupo = outro.Empresa = 1001;
    ImportarFuncionariosPlanilha(db(), {{"Registro"}, {"5", "Edu", "", "", "", "", pis(55)}}, outro);
    const QString registrosDoGrupo =
        QStringLiteral("SELECT (SELECT count(*) FROM dbo.eventos WHERE eve_grupo = $1) || '/' || "
                       "(SELECT count(*) FROM dbo.faixas WHERE fai_grupo = $1) || '/' || "
                       "(SELECT count(*) FROM dbo.feriados WHERE fer_grupo = $1) || '/' || "
                       "(SELECT count(*) FROM dbo.parametros WHERE par_grupo = $1) || '/' || "
                       "(SELECT count(*) FROM dbo.motivos WHERE mot_grupo = $1) || '/' || "
                       "(SELECT count(*) FROM dbo.eventos WHERE eve_grupo = $1 AND eve_cod = 77)");
    EXPECT_EQ(db().scalar(registrosDoGrupo, {1000}).toString(), "1/1/1/1/1/1");

    // A line that fails leaves the group's registers as they were.
    TOpcoesImportacaoFuncionarios o = options();
    o.GerarRegistros = true;
    o.PeriodoInicial = QDate(2027, 1, 21);
    o.PeriodoFinal = QDate(2027, 2, 20);
    EXPECT_FALSE(errorOf([&] {
                     ImportarFuncionariosPlanilha(db(), {{"Registro"}, {"2", QString(60, u'x')}}, o);
                 }).isEmpty());
    EXPECT_EQ(db().scalar(registrosDoGrupo, {1000}).toString(), "1/1/1/1/1/1");
    EXPECT_EQ(count("SELECT count(*) FROM dbo.funcionarios WHERE rtrim(func_reg) = '2'"), 0);

    // The load and the import commit together: the default set replaces the active group's registers only.
    const TResultadoPlanilha r =
        ImportarFuncionariosPlanilha(db(), {{"Registro"}, {"2", "Bia", "", "", "", "", pis(22)}}, o);
    EXPECT_EQ(r.Importadas, 1);
    EXPECT_EQ(db().scalar(registrosDoGrupo, {1000}).toString(), "16/2/13/1/41/0");
    EXPECT_EQ(db().scalar(registrosDoGrupo, {1001}).toString(), "1/1/1/1/1/1");
    EXPECT_EQ(count("SELECT count(*) FROM dbo.funcionarios f WHERE f.func_tabparam = 1001 AND rtrim(f.func_reg) = '5'"),
              1);

    // References between the new rows point at the group's own new rows; both employees of the group use the new table.
    EXPECT_EQ(
        db().scalar(QStringLiteral(
                        "SELECT string_agg(rtrim(fa.fai_descricao) || ':' || e1.eve_cod || ',' || "
                        "coalesce(e2.eve_cod::text, '-'), '; ' "
                        "ORDER BY fa.fai_ind) FROM dbo.faixas fa JOIN dbo.eventos e1 ON e1.eve_ind = fa.fai_evento1 "
                        "AND e1.eve_grupo = 1000 LEFT JOIN dbo.eventos e2 ON e2.eve_ind = fa.fai_evento2 AND "
                        "e2.eve_grupo = 1000 "
                        "WHERE fa.fai_grupo = 1000"))
            .toString(),
        QStringLiteral("Extras Seg a Sexta:1,7; Extras Dom e Feriado:8,-"));
    EXPECT_EQ(
        db()
            .scalar(QStringLiteral(
                "SELECT rtrim(p.par_descricao) || ' ' || trab.eve_cod || ' ' || dsr.eve_cod || ' ' || "
                "rtrim(f1.fai_descricao) "
                "|| ' / ' || rtrim(f2.fai_descricao) || ' ' || rtrim(p.par_valor_dsr_feriado) FROM dbo.parametros p "
                "JOIN dbo.eventos trab ON trab.eve_ind = p.par_eventotrab AND trab.eve_grupo = 1000 "
                "JOIN dbo.eventos dsr ON dsr.eve_ind = p.par_eventodsr AND dsr.eve_grupo = 1000 "
                "JOIN dbo.faixas f1 ON f1.fai_ind = p.par_extras_faixa AND f1.fai_grupo = 1000 "
                "JOIN dbo.faixas f2 ON f2.fai_ind = p.par_extrasf_faixa AND f2.fai_grupo = 1000 "
                "WHERE p.par_grupo = 1000"))
            .toString(),
        QStringLiteral("SINDICATO 9 10 Extras Seg a Sexta / Extras Dom e Feriado 07:20"));
    EXPECT_EQ(count("SELECT count(*) FROM dbo.funcionarios f JOIN dbo.parametros p ON p.par_ind = f.func_tabparam "
                    "WHERE p.par_grupo = 1000 AND rtrim(f.func_reg) IN ('1', '2')"),
              2);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fer_data::date::text FROM dbo.feriados WHERE fer_grupo = 1000 "
                                         "AND fer_descricao = 'Carnaval'"))
                  .toString(),
              "2027-02-09");

    db().exec(QStringLiteral(
        "DELETE FROM dbo.funcionarios; DELETE FROM dbo.eventos WHERE eve_grupo IN (1000, 1001);"
        "DELETE FROM dbo.motivos WHERE mot_grupo IN (1000, 1001); DELETE FROM dbo.feriados WHERE fer_grupo IN (1000, "
        "1001);"
        "DELETE FROM dbo.faixas WHERE fai_grupo IN (1000, 1001); DELETE FROM dbo.parametros WHERE par_grupo IN (1000, "
        "1001);"
        "DELETE FROM dbo.empresas WHERE emp_grupo = 1001; DELETE FROM dbo.grupos WHERE gru_ind = 1001;"));
}

// The default holidays: the national ones of fixed date, 20/11 among them, and the movable ones (from
// Easter) of every year the open period touches; this year's when no period is open.
TEST_F(SheetImport, DefaultHolidaysAreTheNationalOnesAndTheMovableOnesOfTheOpenPeriod)
{
    const QString fixos = QStringLiteral(
        "01/01 Confraternização Universal, 21/04 Tiradentes, 01/05 Dia do Trabalho, 07/09 Independência, "
        "12/10 Nossa Sra. Aparecida, 02/11 Finados, 15/11 Proclamação da República, 20/11 Consciência Negra, "
        "25/12 Natal");
    const QString moveis2025 =
        QStringLiteral("04/03/2025 Carnaval, 18/04/2025 Paixão, 20/04/2025 Páscoa, 19/06/2025 Corpus Christi");
    const QString moveis2026 =
        QStringLiteral("17/02/2026 Carnaval, 03/04/2026 Paixão, 05/04/2026 Páscoa, 04/06/2026 Corpus Christi");
    const QString moveis2027 =
        QStringLiteral("09/02/2027 Carnaval, 26/03/2027 Paixão, 28/03/2027 Páscoa, 27/05/2027 Corpus Christi");
    const struct {
        QDate inicio, fim;
        QString moveis;
    } cases[] = {{QDate(2027, 1, 21), QDate(2027, 2, 20), moveis2027},
                 {QDate(2026, 1, 1), QDate(2026, 1, 31), moveis2026},
                 {QDate(2025, 12, 16), QDate(2026, 1, 15), moveis2025 + QStringLiteral(", ") + moveis2026}};
    const QString lista = QStringLiteral(
        "SELECT string_agg(CASE WHEN fer_data IS NULL THEN lpad(fer_dia::text, 2, '0') || '/' || "
        "lpad(fer_mes::text, 2, '0') ELSE to_char(fer_data, 'DD/MM/YYYY') END || ' ' || rtrim(fer_descricao), ', ' "
        "ORDER BY fer_data IS NOT NULL, fer_data, fer_mes, fer_dia) FROM dbo.feriados WHERE fer_grupo = 1000 "
        "AND fer_empresa IS NULL");
    for (const auto& c : cases) {
        GerarRegistrosPadrao(db(), 1000, c.inicio, c.fim);
        EXPECT_EQ(db().scalar(lista).toString(), fixos + QStringLiteral(", ") + c.moveis)
            << c.inicio.toString().toStdString();
    }
    GerarRegistrosPadrao(db(), 1000, QDate(), QDate());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT string_agg(DISTINCT extract(year FROM fer_data)::text, ',') || ' ' || "
                                         "count(fer_data) FROM dbo.feriados WHERE fer_grupo = 1000"))
                  .toString(),
              QStringLiteral("%1 4").arg(QDate::currentDate().year()));

    // the import window hands in the session's open period
    testui::SettingsFolder settings;
    testui::Messages messages(QMessageBox::Yes);
    TWRegistry registry{QStringLiteral("Tavrino4Teste")};
    TWLogin login;
    login.UserName = QStringLiteral("Maria");
    TTestSessao sessao;
    sessao.Conn = &db();
    sessao.Grupo = 1000;
    sessao.LoginUsuario = &login;
    sessao.Registry = &registry;
    sessao.Ap1 = QDate(2027, 1, 21);
    sessao.Ap2 = QDate(2027, 2, 20);
    {
        TfrmImportacaoPlanilha w(sessao);
        ASSERT_TRUE(w.CarregarArquivo(staffSheet(1)));
        Controle<QCheckBox>(w, "cbHexadecimal")->setChecked(true);
        Controle<QCheckBox>(w, "cbGerarRegistros")->setChecked(true);
        w.buttons()->btOk()->click();
        EXPECT_EQ(w.result(), QDialog::Accepted) << messages.texts.join(u'\n').toStdString();
    }
    EXPECT_EQ(db().scalar(lista).toString(), fixos + QStringLiteral(", ") + moveis2027);
    db().exec(QStringLiteral("DELETE FROM dbo.hora; DELETE FROM dbo.crachas; DELETE FROM dbo.funcionarios"));
    db().exec(
        QStringLiteral("DELETE FROM dbo.eventos WHERE eve_grupo = 1000; DELETE FROM dbo.motivos WHERE mot_grupo = 1000;"
                       "DELETE FROM dbo.feriados WHERE fer_grupo = 1000; DELETE FROM dbo.faixas WHERE fai_grupo = 1000;"
                       "DELETE FROM dbo.parametros WHERE par_grupo = 1000"));
}

TEST_F(SheetImport, RowsAboveTheStartLineAreSilver)
{
    testui::SettingsFolder settings;
    TWRegistry registry{QStringLiteral("Tavrino4Teste")};
    TTestSessao sessao;
    sessao.Conn = &db();
    sessao.Grupo = 1000;
    sessao.Registry = &registry;
    const QString file = staffSheet(6);
    const QColor silver(0xC0, 0xC0, 0xC0);
    auto rowColours = [&](TWStringGrid* g) {
        const QImage img = g->viewport()->grab().toImage();
        QString out;
        for (int row = 0; row < 5; ++row) {
            const QRect r = g->visualRect(g->model()->index(row, 0));  // past the short text: background only
            out += img.pixelColor(r.right() - 3, r.top() + 2) == silver ? u'S' : u'.';
        }
        return out;
    };
    TfrmImportacaoPlanilha w(sessao);
    TfrmImportacaoPlanilhaBancoHoras b(sessao);
    ASSERT_TRUE(w.CarregarArquivo(file));
    ASSERT_TRUE(b.CarregarArquivo(file));
    w.show();
    b.show();
    for (auto [grid, apartir] :
         {std::pair{Controle<TWStringGrid>(w, "sgPlanilha"), Controle<QSpinBox>(w, "cbApartir")},
          std::pair{Controle<TWStringGrid>(b, "sgPlanilha"), Controle<QSpinBox>(b, "cbApartir")}}) {
        for (auto [linha, esperado] : {std::pair{1, "S...."}, std::pair{3, "SSS.."}, std::pair{1, "S...."}}) {
            apartir->setValue(linha);
            QApplication::processEvents();
            EXPECT_EQ(rowColours(grid), QString::fromLatin1(esperado)) << linha;
        }
    }
}

// "Importar Apartir da Linha" counts from the title line (1 is the first line after it): the window
// says so and which sheet lines the number leaves out, draws them in silver (a selected one too),
// warns before the import of an employee it would leave out, and the summary names every line the
// import left out and why.
TEST_F(SheetImport, TheStartLineSaysWhatItCountsAndTheSummaryNamesTheLinesLeftOut)
{
    testui::SettingsFolder settings;
    testui::Messages messages(QMessageBox::Yes);
    TWRegistry registry{QStringLiteral("Tavrino4Teste")};
    TWLogin login;
    TTestSessao sessao;
    sessao.Conn = &db();
    sessao.Grupo = 1000;
    sessao.LoginUsuario = &login;
    sessao.Registry = &registry;
    TfrmImportacaoPlanilha w(sessao);
    ASSERT_TRUE(w.CarregarArquivo(staffSheet(6)));
    Controle<QCheckBox>(w, "cbHexadecimal")->setChecked(true);
    w.show();
    QSpinBox* apartir = Controle<QSpinBox>(w, "cbApartir");
    QLabel* info = Controle<QLabel>(w, "lbApartirInfo");
    EXPECT_TRUE(info->isVisible());
    apartir->setValue(1);
    EXPECT_EQ(info->text(), QString::fromUtf8("Conta a partir dos títulos (1 = a primeira linha depois deles): com 1, "
                                              "importa da linha 2 da planilha em diante; a linha 1 (em cinza) fica "
                                              "de fora."));
    apartir->setValue(2);
    EXPECT_EQ(info->text(), QString::fromUtf8("Conta a partir dos títulos (1 = a primeira linha depois deles): com 2, "
                                              "importa da linha 3 da planilha em diante; as linhas 1 a 2 (em cinza) "
                                              "ficam de fora."));
    // the first employee's line, selected, is still drawn as left out
    TWStringGrid* grid = Controle<TWStringGrid>(w, "sgPlanilha");
    grid->SelectRow(1);
    ASSERT_TRUE(grid->IsRowSelected(1));
    QApplication::processEvents();
    const QImage img = grid->viewport()->grab().toImage();
    for (int row : {0, 1}) {
        const QRect r = grid->visualRect(grid->model()->index(row, 0));
        EXPECT_EQ(img.pixelColor(r.right() - 3, r.top() + 2), QColor(0xC0, 0xC0, 0xC0)) << row;
    }
    grid->setCells(0, 4, QString());  // the fourth employee without a register
    w.buttons()->btOk()->click();
    ASSERT_EQ(messages.texts.size(), 2) << messages.texts.join(u'|').toStdString();
    EXPECT_TRUE(messages.texts[0].endsWith(QString::fromUtf8(
        "Atenção: Linha 2 da planilha fica acima da linha de início e não será importada (registro 101, funcionário "
        "1): para importá-la, use \"Importar Apartir da Linha\" = 1.\n\nDeseja importar?")))
        << messages.texts[0].toStdString();
    EXPECT_EQ(messages.texts[1],
              QString::fromUtf8("Importação concluída: 4 linha(s) importada(s).\n\nLinhas da planilha não importadas:\n"
                                "- linha 2: acima da linha de início, com dados (registro 101, funcionário 1): para "
                                "importá-la, use \"Importar Apartir da Linha\" = 1;\n- linha 5: sem registro na coluna "
                                "A."));
    EXPECT_EQ(count("SELECT count(*) FROM dbo.funcionarios"), 4);

    // The hour-bank import names its lines the same way, from its own columns.
    TOpcoesImportacaoBancoHoras o;
    o.Grupo = 1000;
    o.Depto = 1000;
    o.Data = QDate(2024, 3, 1);
    o.Descricao = QString::fromUtf8("Lançamento importado");
    o.LinhaInicial = 3;
    const QVector<QStringList> rows{{"Saldos de março"},
                                    {"Registro", "PIS", "Nome", "Saldo"},
                                    {"102", "", "funcionário 2", "-2:30"},
                                    {"103", "", "funcionário 3", ""},
                                    {"", "", "Ninguém", "1:00"},
                                    {},
                                    {"106", "", "funcionário 6", "1:00"}};
    const TResultadoPlanilha r = ImportarBancoHorasPlanilha(db(), rows, o);
    EXPECT_EQ(r.Importadas, 1);
    EXPECT_EQ(
        TextoLinhasDeFora(r.DeFora, TModeloPlanilha::BancoHoras),
        QString::fromUtf8("Linhas da planilha não importadas:\n- linhas 1 e 2: títulos, acima da linha de "
                          "início;\n- linha 3: acima da linha de início, com dados (registro 102, funcionário 2): "
                          "para importá-la, use \"Importar Apartir da Linha\" = 2;\n- linhas 4 e 5: sem saldo "
                          "na coluna D, ou sem registro (A) e sem PIS (B)."));
}

// An employee list of the custom reports exported by the program's grid export: the name first and the
// department's key where the import expects its name. Without the layout check this sheet imported its
// four lines with registers that are names and departments named "2" to "5".
QString ownEmployeeExport(const QString& file)
{
    TWStringGrid grid;
    const QStringList titles{"Nome", "Registro", "Cargo", "Departamento", "CNPJ", "Admissão", "PIS", "Crachá"};
    const QList<QStringList> rows{
        {"Ana Souza", "101", "Operador", "2", "11222333000181", "02/03/2020", "12345678901", "1234"},
        {"Bruno Lima", "102", "Soldador", "3", "11222333000181", "01/06/2021", "10987654321", ""},
        {"Carla Dias", "103", "Operador", "4", "11222333000181", "10/01/2022", "12000000003", "5678"},
        {"Davi Rocha", "104", "Operador", "5", "11222333000181", "15/02/2023", "12000000004", "9012"}};
    grid.setColCount(int(titles.size()));
    grid.setRowCount(int(rows.size()) + 1);
    for (int c = 0; c < titles.size(); ++c)
        grid.setCells(c, 0, titles[c]);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < titles.size(); ++c)
            grid.setCells(c, r + 1, rows[r][c]);
    GravarGradeExcel(grid, file);
    return file;
}

TEST_F(SheetImport, SheetsThatDoNotReadAsTheLayoutAreRefusedAndStoreNothing)
{
    const QVector<QStringList> exportRows =
        readIntoGrid(ownEmployeeExport(dir.filePath(QStringLiteral("funcionarios_grade.xlsx"))));
    ASSERT_EQ(exportRows.value(1).value(3), "2");
    const QStringList title{"Registro", "Nome", "Cargo", "Departamento", "CNPJ", "Admissão", "PIS", "Crachá", "Ent1"};
    const QString prefix = QString::fromUtf8("A planilha não está no formato da importação: a célula ");
    const QString suffix = QStringLiteral(". Nada foi importado.");
    const QString control = QString::fromUtf8(" traz uma quebra de linha, tabulação ou outro caractere de controle, "
                                              "que desalinharia os arquivos do ponto e da "
                                              "folha. Corrija a célula na planilha; nada foi importado.");
    struct Case {
        const char* what;
        QVector<QStringList> rows;
        int start;
        QString error;
    };
    const Case cases[] = {
        {"own grid export", exportRows, 1,
         prefix + QString::fromUtf8("A1 traz o título \"Nome\", mas a coluna A deve trazer o registro do funcionário") +
             suffix},
        {"own grid export without its title line", exportRows, 2,
         prefix + QString::fromUtf8("D3 traz \"3\", mas a coluna D deve trazer o nome do departamento (não o código)") +
             suffix},
        {"titles of other columns",
         {{"Nome", "Registro"}, {"101", "Ana"}},
         1,
         prefix + QString::fromUtf8("A1 traz o título \"Nome\", mas a coluna A deve trazer o registro do funcionário") +
             suffix},
        {"department code",
         {title, {"101", "Ana", "Operador", "001.002"}},
         1,
         prefix +
             QString::fromUtf8(
                 "D2 traz \"001.002\", mas a coluna D deve trazer o nome do departamento (não o código)") +
             suffix},
        {"date column without a date",
         {title, {"101", "Ana", "", "Produção", "", "Produção"}},
         1,
         prefix +
             QString::fromUtf8("F2 traz \"Produção\", mas a coluna F deve trazer a data de admissão (dd/mm/aaaa)") +
             suffix},
        {"PIS column without a PIS",
         {title, {"101", "Ana", "", "", "", "02/03/2020", "02/03/2020"}},
         1,
         prefix +
             QString::fromUtf8(
                 "G2 traz \"02/03/2020\", mas a coluna G deve trazer o PIS (só números, até 11 dígitos)") +
             suffix},
        {"PIS too long",
         {title, {"101", "Ana"}, {"102", "Bia", "", "", "", "", "120.00000.00-11"}},
         1,
         prefix +
             QString::fromUtf8(
                 "G3 traz \"120.00000.00-11\", mas a coluna G deve trazer o PIS (só números, até 11 dígitos)") +
             suffix},
        {"PIS with a wrong check digit",
         {title, {"101", "Ana"}, {"102", "Bia", "", "", "", "", "120.00000.00-1"}},
         1,
         QString::fromUtf8("A célula G3 (linha 3, coluna G, o PIS) não foi aceita: O Pis \"120.00000.00-1\" não é "
                           "válido: o dígito verificador não confere. Corrija a célula na planilha; nada foi "
                           "importado.")},
        {"time column without a time",
         {title, {"101", "Ana", "", "", "", "", "", "", "8h"}},
         1,
         prefix +
             QString::fromUtf8("I2 traz \"8h\", mas a coluna I deve trazer o 1º horário de segunda a sexta (hh:mm)") +
             suffix},
        {"line break in the register (Alt+Enter)",
         {title, {"10001\n99", "Ana"}},
         1,
         QString::fromUtf8("A célula A2 (linha 2, coluna A: o registro do funcionário)") + control},
        {"tab in the name",
         {title, {"101", "Ana\tSouza"}},
         1,
         QString::fromUtf8("A célula B2 (linha 2, coluna B: o nome do funcionário)") + control},
        {"carriage return in the department",
         {title, {"101", "Ana"}, {"102", "Bia", "", "Produção\rSul"}},
         1,
         QString::fromUtf8("A célula D3 (linha 3, coluna D: o nome do departamento (não o código))") + control},
    };
    for (const Case& c : cases) {
        auto o = options();
        o.LinhaInicial = c.start;
        EXPECT_EQ(errorOf([&] { ImportarFuncionariosPlanilha(db(), c.rows, o); }), c.error) << c.what;
        EXPECT_EQ(errorOf([&] { VerificarPlanilhaFuncionarios(c.rows, o); }), c.error) << c.what;
    }
    EXPECT_EQ(count("SELECT count(*) FROM dbo.funcionarios"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.empresas WHERE emp_grupo = 1000"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.cargos WHERE car_grupo = 1000"), 0);

    // The hour-bank import checks its own layout the same way.
    TOpcoesImportacaoBancoHoras b;
    b.Grupo = b.Depto = 1000;
    b.Data = QDate(2024, 3, 1);
    b.Descricao = QStringLiteral("Saldo");
    const QStringList bankTitle{"Registro", "PIS", "Nome", "Saldo"};
    const Case bank[] = {
        {"own grid export", exportRows, 1,
         prefix + QString::fromUtf8("A1 traz o título \"Nome\", mas a coluna A deve trazer o registro do funcionário") +
             suffix},
        {"balance as a number",
         {bankTitle, {"101", "", "Ana", "1,5"}},
         1,
         prefix +
             QString::fromUtf8(
                 "D2 traz \"1,5\", mas a coluna D deve trazer o saldo em horas (hh:mm, com \"-\" antes de um "
                 "saldo negativo)") +
             suffix},
        {"PIS column with names",
         {bankTitle, {"", "Ana Souza", "Ana", "1:00"}},
         1,
         prefix +
             QString::fromUtf8("B2 traz \"Ana Souza\", mas a coluna B deve trazer o PIS (só números, até 11 dígitos)") +
             suffix},
        {"PIS with a wrong check digit",
         {bankTitle, {"", "12000000001", "Ana", "1:00"}},
         1,
         QString::fromUtf8("A célula B2 (linha 2, coluna B, o PIS) não foi aceita: O Pis \"12000000001\" não é "
                           "válido: o dígito verificador não confere. Corrija a célula na planilha; nada foi "
                           "importado.")},
        {"line break in the register",
         {bankTitle, {"101\n2", "", "Ana", "1:00"}},
         1,
         QString::fromUtf8("A célula A2 (linha 2, coluna A: o registro do funcionário)") + control},
    };
    for (const Case& c : bank) {
        b.LinhaInicial = c.start;
        EXPECT_EQ(errorOf([&] { ImportarBancoHorasPlanilha(db(), c.rows, b); }), c.error) << c.what;
    }
    EXPECT_EQ(count("SELECT count(*) FROM dbo.bcohoras"), 0);

    // Titles and cells that do fit pass: other words for the same columns, empty cells, "24:00", a punctuated PIS.
    auto o = options();
    EXPECT_EQ(errorOf([&] {
                  VerificarPlanilhaFuncionarios(
                      {{"Código", "Funcionário", "Nome do Cargo", "Nome da Empresa"}, {"101", "Ana"}}, o);
              }),
              QString());
    EXPECT_EQ(errorOf([&] {
                  VerificarPlanilhaFuncionarios(
                      {{"Matrícula", "Nome do Funcionário", "Função", "Setor", "CNPJ", "Data de Admissão", "PIS/PASEP",
                        "Cartão", "Entrada", "Saída", "Horário 3", "", "SabEnt1"},
                       {"101", "Ana", "", "", "", "", "120.00000.00-4", "", "8:00", "24:00"},
                       {"", "sem registro: não é lida", "", "2", "", "x"}},
                      o);
              }),
              QString());
}

// A text longer than the register's column holds (register, name, job title, department, CNPJ)
// is refused by the check with the cell, its length and the limit, before anything is imported; one
// as long as the column passes.
TEST_F(SheetImport, TextsLongerThanTheirColumnsAreRefusedNotCut)
{
    const struct {
        int col;
        const char* tabela;
        const char* coluna;
        const char* espera;
    } cases[] = {
        {0, "funcionarios", "func_reg", "o registro do funcionário"},
        {1, "funcionarios", "func_nome", "o nome do funcionário"},
        {2, "cargos", "car_descricao", "o cargo"},
        {3, "empresas", "emp_nome", "o nome do departamento (não o código)"},
        {4, "empresas", "emp_cnpj", "o CNPJ do departamento"},
    };
    const QStringList title{"Registro", "Nome", "Cargo", "Departamento", "CNPJ"};
    const auto o = options();
    for (const auto& c : cases) {
        const int largura = LarguraColunaTexto(db(), QString::fromLatin1(c.tabela), QString::fromLatin1(c.coluna));
        ASSERT_GT(largura, 0) << c.coluna;
        auto linha = [&](int n) {
            QStringList l{"101", "Ana", "", "", ""};
            l[c.col] = QString(n, u'X');
            return QVector<QStringList>{title, l};
        };
        EXPECT_EQ(errorOf([&] { VerificarPlanilhaFuncionarios(linha(largura), o); }), QString()) << c.coluna;
        const QString erro =
            QStringLiteral("A célula %1 (linha 2, coluna %2: %3) tem %4 caracteres, e o cadastro "
                           "guarda até %5. Abrevie o texto na planilha; nada foi importado.")
                .arg(QChar(u'A' + c.col) + QStringLiteral("2"), QChar(u'A' + c.col), QString::fromUtf8(c.espera))
                .arg(largura + 1)
                .arg(largura);
        EXPECT_EQ(errorOf([&] { ImportarFuncionariosPlanilha(db(), linha(largura + 1), o); }), erro) << c.coluna;
    }
    EXPECT_EQ(count("SELECT count(*) FROM dbo.funcionarios"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.empresas WHERE emp_grupo = 1000"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.cargos WHERE car_grupo = 1000"), 0);
}

TEST_F(SheetImport, PreviewCountsWhatTheImportWillCreate)
{
    ImportarFuncionariosPlanilha(db(), {{"Registro"}, {"101", "Ana", "Operador", "Produção"}}, options());
    const QStringList title{"Registro", "Nome", "Cargo", "Departamento"};
    // 101 exists; 102 and 103 are new (103 twice); "Produção" and "operador" exist; "Expedição" is new, in two spellings.
    const QVector<QStringList> rows{title,
                                    {"101", "Ana", "Operador", "Produção"},
                                    {"102", "Bia", "Soldador", "Expedição"},
                                    {"103", "Caio", "operador", "EXPEDIÇÃO"},
                                    {"", "sem registro", "Gerente", "Diretoria"},
                                    {"103", "Caio", "", "Expedição"}};
    TPreviaFuncionarios p = PreviaImportacaoFuncionarios(db(), rows, options());
    EXPECT_EQ(p.Novos, 2);
    EXPECT_EQ(p.Existentes, 1);
    EXPECT_EQ(p.NovosDepartamentos, QStringList{QString::fromUtf8("Expedição")});
    EXPECT_EQ(p.NovosCargos, QStringList{QStringLiteral("Soldador")});
    EXPECT_EQ(TextoPreviaFuncionarios(p, true),
              QString::fromUtf8(
                  "A importação vai gravar:\n- 2 funcionário(s) novo(s);\n- 1 funcionário(s) já cadastrado(s) "
                  "atualizado(s): os dados ficam como estão e cada um recebe só os horários e o crachá que ainda não "
                  "tiver;\n- 1 departamento(s) novo(s): Expedição;\n- 1 cargo(s) novo(s): Soldador.\n\n"
                  "Os eventos, faixas, feriados, parâmetros e motivos do grupo serão substituídos pelos padrões.\n\n"
                  "Deseja importar?"));
    // Every row inserts when existing registers are not ignored.
    auto todos = options();
    todos.IgnorarRepetidos = false;
    EXPECT_EQ(PreviaImportacaoFuncionarios(db(), rows, todos).Novos, 4);
    EXPECT_EQ(PreviaImportacaoFuncionarios(db(), rows, todos).Existentes, 0);

    // The import then does what the preview said.
    const int funcionarios = count("SELECT count(*) FROM dbo.funcionarios");
    const int departamentos = count("SELECT count(*) FROM dbo.empresas WHERE emp_grupo = 1000");
    const int cargos = count("SELECT count(*) FROM dbo.cargos WHERE car_grupo = 1000 AND rtrim(car_descricao) <> ''");
    ImportarFuncionariosPlanilha(db(), rows, options());
    EXPECT_EQ(count("SELECT count(*) FROM dbo.funcionarios"), funcionarios + p.Novos);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.empresas WHERE emp_grupo = 1000"),
              departamentos + int(p.NovosDepartamentos.size()));
    EXPECT_EQ(count("SELECT count(*) FROM dbo.cargos WHERE car_grupo = 1000 AND rtrim(car_descricao) <> ''"),
              cargos + int(p.NovosCargos.size()));
    p = PreviaImportacaoFuncionarios(db(), rows, options());
    EXPECT_EQ(p.Novos, 0);
    EXPECT_EQ(p.Existentes, 3);
    EXPECT_TRUE(p.NovosDepartamentos.isEmpty() && p.NovosCargos.isEmpty());
}

// A session bound to a department (Produção, below the company; Administrativo beside it): the preview
// counts only the lines the import will write, names the lines of a department outside and of a
// register found only outside, and the import writes just those it said.
TEST_F(SheetImport, ABoundSessionsPreviewCountsOnlyTheLinesItWillWrite)
{
    db().exec("INSERT INTO dbo.empresas (emp_ind, emp_grupo, emp_cod, emp_nome) VALUES "
              "(1001, 1000, '001.001', 'Produção'), (1002, 1000, '001.002', 'Administrativo');"
              "INSERT INTO dbo.funcionarios (func_empresa, func_nome, func_dt_adm, func_reg) VALUES "
              "(1002, 'Antiga', '2020-01-01', '201')");
    db().setSessionSetting("tavrino.departamento", "1001");
    struct Desvincular {
        PgConnection& c;
        ~Desvincular() { c.setSessionSetting("tavrino.departamento", QString()); }
    } desvincular{db()};
    const QVector<QStringList> rows{{"Registro", "Nome", "Cargo", "Departamento"},
                                    {"301", "Nova", "Operador", "Produção"},
                                    {"302", "Outra", "Soldador", "administrativo"},
                                    {"201", "Antiga", "", "Produção"},
                                    {"303", "Terceira", "Gerente", "Expedição"}};
    auto o = options();
    o.Empresa = 1001;
    const TPreviaFuncionarios p = PreviaImportacaoFuncionarios(db(), rows, o);
    EXPECT_EQ(p.Novos, 2);
    EXPECT_EQ(p.Existentes, 0);
    EXPECT_EQ(p.Recusados, 1);
    EXPECT_EQ(p.DepartamentosDeFora, QStringList{"administrativo"});
    EXPECT_EQ(p.LinhasDeFora, 1);
    EXPECT_EQ(p.NovosDepartamentos, QStringList{QString::fromUtf8("Expedição")});
    EXPECT_EQ(p.NovosCargos, (QStringList{"Operador", "Gerente"}));
    EXPECT_EQ(TextoPreviaFuncionarios(p, false),
              QString::fromUtf8("A importação vai gravar:\n- 2 funcionário(s) novo(s);\n- 1 departamento(s) novo(s): "
                                "Expedição;\n- 2 cargo(s) novo(s): Operador, Gerente;\n- nada para 1 registro(s) de "
                                "funcionário(s) de departamentos que o usuário não pode ver: as linhas deles são "
                                "recusadas;\n- nada nos departamentos que o usuário não pode ver (administrativo): as "
                                "1 linha(s) deles são recusadas.\n\nDeseja importar?"));
    const int funcionarios = count("SELECT count(*) FROM dbo.funcionarios");
    const int cargos = count("SELECT count(*) FROM dbo.cargos WHERE car_grupo = 1000 AND rtrim(car_descricao) <> ''");
    const TResultadoPlanilha r = ImportarFuncionariosPlanilha(db(), rows, o);
    EXPECT_EQ(r.Importadas, 2);
    EXPECT_EQ(r.Recusadas, (QList<int>{3, 4}));
    EXPECT_EQ(count("SELECT count(*) FROM dbo.funcionarios"), funcionarios + p.Novos);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.cargos WHERE car_grupo = 1000 AND rtrim(car_descricao) <> ''"),
              cargos + int(p.NovosCargos.size()));
    EXPECT_EQ(db().scalar("SELECT rtrim(e.emp_cod) FROM dbo.empresas e WHERE e.emp_nome = 'Expedição'").toString(),
              "001.001.001");
    EXPECT_EQ(db().scalar("SELECT rtrim(func_nome) FROM dbo.funcionarios WHERE func_reg = '201'").toString(), "Antiga");
}

TEST_F(SheetImport, TheOwnGridExportIsRefusedByTheWindow)
{
    testui::SettingsFolder settings;
    testui::Messages messages(QMessageBox::Yes);
    TWRegistry registry{QStringLiteral("Tavrino4Teste")};
    TTestSessao sessao;
    sessao.Conn = &db();
    sessao.Grupo = 1000;
    sessao.Registry = &registry;
    TfrmImportacaoPlanilha w(sessao);
    ASSERT_TRUE(w.CarregarArquivo(ownEmployeeExport(dir.filePath(QStringLiteral("grade.xlsx")))));
    w.buttons()->btOk()->click();
    ASSERT_EQ(messages.texts.size(), 1);  // no question: the sheet is refused first
    EXPECT_TRUE(messages.texts[0].contains(QStringLiteral("A1"))) << messages.texts[0].toStdString();
    EXPECT_EQ(messages.icons.value(0), QMessageBox::Critical);
    EXPECT_NE(w.result(), QDialog::Accepted);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.funcionarios"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.empresas WHERE emp_grupo = 1000"), 1);
}

// ---- template download, against a local HTTPS server

class SheetTemplate : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        certs = new QTemporaryDir;
        for (const char* name : {"servidor", "outro"}) {
            QProcess openssl;
            openssl.setStandardOutputFile(QProcess::nullDevice());
            openssl.setStandardErrorFile(QProcess::nullDevice());
            openssl.start(QStringLiteral("openssl"),
                          {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
                           "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost", "-keyout",
                           certs->filePath(QString::fromLatin1(name) + ".key"), "-out",
                           certs->filePath(QString::fromLatin1(name) + ".pem")});
            openssl.waitForFinished(60000);
        }
    }
    static void TearDownTestSuite() { delete certs; }
    static QString cert(const char* name) { return certs->filePath(QString::fromLatin1(name) + ".pem"); }
    static QString key(const char* name) { return certs->filePath(QString::fromLatin1(name) + ".key"); }

    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(cert("servidor"))) << "openssl made no certificate";
        // The site holds the employee template (a workbook) and, as the hour-bank template, a page that is no workbook.
        const QString folder = site.filePath(QStringLiteral("suporte/arquivos/implantacao"));
        QDir().mkpath(folder);
        lxw_workbook* wb = workbook_new(QFile::encodeName(folder + "/modeloimplantacao.xlsx").constData());
        lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
        worksheet_write_string(ws, 0, 0, "Registro", nullptr);
        worksheet_write_string(ws, 0, 1, "Nome", nullptr);
        ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
        QFile page(folder + "/ModeloBancoHoras.xlsx");
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write("<html>manutencao</html>");
        page.close();
        server = std::make_unique<TestLocalServer>(
            QStringLiteral(INTERNET_SERVERS), QStringList{"https", cert("servidor"), key("servidor"), site.path()});
        ASSERT_GT(server->port(), 0);
        base = QStringLiteral("https://127.0.0.1:%1").arg(server->port());
    }

    static QByteArray bytes(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    static QTemporaryDir* certs;
    QTemporaryDir site, home;
    std::unique_ptr<TestLocalServer> server;
    QString base;
};
QTemporaryDir* SheetTemplate::certs = nullptr;

TEST_F(SheetTemplate, DownloadsOnlyAWholeWorkbookFromAVerifiedServer)
{
    EXPECT_EQ(EnderecoPlanilhaModelo(base + "/", TModeloPlanilha::Funcionarios),
              base + "/suporte/arquivos/implantacao/modeloimplantacao.xlsx");
    EXPECT_EQ(EnderecoPlanilhaModelo(base, TModeloPlanilha::BancoHoras),
              base + "/suporte/arquivos/implantacao/ModeloBancoHoras.xlsx");
    const QString target = home.filePath(QStringLiteral("Documentos/Horvane/Arquivos/ModeloImplantacao.xlsx"));
    BaixarPlanilhaModelo(base, cert("servidor"), TModeloPlanilha::Funcionarios, target);
    const QByteArray good = bytes(site.filePath(QStringLiteral("suporte/arquivos/implantacao/modeloimplantacao.xlsx")));
    EXPECT_EQ(bytes(target), good);
    EXPECT_EQ(LerPlanilha(target).Celula(1, 0), "Nome");

    const QString url = base + "/suporte/arquivos/implantacao/modeloimplantacao.xlsx";
    struct Case {
        const char* what;
        QString servidor, ca;
        TModeloPlanilha modelo;
        QString error;  // the message begins so
    } cases[] = {
        {"404", base + "/vazio", cert("servidor"), TModeloPlanilha::Funcionarios,
         QString::fromUtf8("Não foi possível baixar a planilha modelo de ") + base +
             "/vazio/suporte/arquivos/implantacao/modeloimplantacao.xlsx: o servidor respondeu 404."},
        // the cause in Portuguese (libcurl's words only in the downloads' log)
        {"certificate of another server", base, cert("outro"), TModeloPlanilha::Funcionarios,
         QString::fromUtf8("Não foi possível baixar a planilha modelo de ") + url +
             QString::fromUtf8(": o certificado do servidor 127.0.0.1 não pôde ser verificado: a conexão protegida foi "
                               "recusada.")},
        {"system authorities only", base, QString(), TModeloPlanilha::Funcionarios,
         QString::fromUtf8("Não foi possível baixar a planilha modelo de ") + url +
             QString::fromUtf8(": o certificado do servidor 127.0.0.1 não pôde ser verificado: a conexão protegida foi "
                               "recusada.")},
        {"name not found", "https://suporte-que-nao-existe.invalid", cert("servidor"), TModeloPlanilha::Funcionarios,
         QString::fromUtf8(
             "Não foi possível baixar a planilha modelo de https://suporte-que-nao-existe.invalid/suporte/"
             "arquivos/implantacao/modeloimplantacao.xlsx: o nome do servidor "
             "suporte-que-nao-existe.invalid não foi encontrado (verifique a conexão com a internet e o "
             "endereço do servidor).")},
        {"not a workbook", base, cert("servidor"), TModeloPlanilha::BancoHoras,
         QString::fromUtf8("O arquivo recebido de ") + base +
             QString::fromUtf8(
                 "/suporte/arquivos/implantacao/ModeloBancoHoras.xlsx não é uma planilha do Excel: a planilha "
                 "modelo não foi gravada.")},
        {"plain HTTP", "http://127.0.0.1:" + QString::number(server->port()), cert("servidor"),
         TModeloPlanilha::Funcionarios,
         QString::fromUtf8("O endereço do servidor de suporte (http://127.0.0.1:") + QString::number(server->port()) +
             QString::fromUtf8(") não usa HTTPS: a planilha modelo não foi baixada.")},
    };
    for (const Case& c : cases) {
        const QString err = errorOf([&] { BaixarPlanilhaModelo(c.servidor, c.ca, c.modelo, target); });
        EXPECT_TRUE(err.startsWith(c.error)) << c.what << ": " << err.toStdString();
        EXPECT_EQ(bytes(target), good) << c.what;  // the earlier file stays as it was
        EXPECT_EQ(QDir(QFileInfo(target).path()).entryList(QDir::Files), QStringList{"ModeloImplantacao.xlsx"})
            << c.what;
    }
}

TEST_F(SheetTemplate, TheLinkSavesIntoTheDocumentsFolderAndOpensOrSaysWhere)
{
    testui::SettingsFolder settings;
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    TWRegistry registry{QStringLiteral("Tavrino4Teste")};
    registry.WriteValue(QStringLiteral("Atualizacoes"), QStringLiteral("Servidor"), base);
    registry.WriteValue(QStringLiteral("Atualizacoes"), QStringLiteral("Certificados"), cert("servidor"));
    TTestSessao sessao;
    sessao.Registry = &registry;
    const QString saved = ArquivoPlanilhaModelo(TModeloPlanilha::Funcionarios);
    EXPECT_TRUE(saved.startsWith(home.path() + "/")) << saved.toStdString();
    EXPECT_TRUE(saved.endsWith("/Horvane/Arquivos/ModeloImplantacao.xlsx")) << saved.toStdString();

    testui::Messages messages(QMessageBox::Ok);
    QList<QUrl> opened;
    bool desktopOpens = true;
    SetOpenUrlHandler([&](const QUrl& u) {
        opened << u;
        return desktopOpens;
    });
    {
        TfrmImportacaoPlanilha w(sessao);
        EXPECT_TRUE(Controle<QLabel>(w, "lbBaixarModelo")->text().contains(QStringLiteral("Baixar Planilha Modelo")));
        emit Controle<QLabel>(w, "lbBaixarModelo")->linkActivated(QStringLiteral("modelo"));
        EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(saved)});
        EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(" | ").toStdString();
        EXPECT_EQ(LerPlanilha(saved).Celula(0, 0), "Registro");
        // Without a desktop viewer the message says where the file is.
        desktopOpens = false;
        emit Controle<QLabel>(w, "lbBaixarModelo")->linkActivated(QStringLiteral("modelo"));
        EXPECT_EQ(messages.texts.value(0), QString::fromUtf8("A planilha modelo foi salva em:\n") + saved);
    }
    {
        // The hour-bank window's template is a page on this site: refused, nothing saved or opened.
        TfrmImportacaoPlanilhaBancoHoras w(sessao);
        EXPECT_FALSE(w.BaixarModelo());
        EXPECT_TRUE(messages.texts.value(1).contains(QString::fromUtf8("não é uma planilha do Excel")))
            << messages.texts.value(1).toStdString();
        EXPECT_EQ(messages.icons.value(1), QMessageBox::Critical);
        EXPECT_FALSE(QFile::exists(ArquivoPlanilhaModelo(TModeloPlanilha::BancoHoras)));
        EXPECT_EQ(opened.size(), 2);
    }
    SetOpenUrlHandler({});
    qputenv("HOME", oldHome);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
