// The payroll text file of the small company of fixture.sql: the golden file of a whole layout,
// the field rules one by one, and the export command (atomic file, run log, question).
#include "DayCalcSupport.h"
#include "ExportacaoFolha.h"
#include "TestSessao.h"
#include "WDialogs.h"
#include "WErrors.h"
#include "WFiles.h"

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace daycalc;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class Payroll : public DaySuite {
protected:
    void SetUp() override
    {
        DaySuite::SetUp();
        db().exec(QStringLiteral(
            "INSERT INTO dbo.eventos (eve_ind, eve_grupo, eve_cod, eve_descricao, eve_porcentagem) VALUES "
            "(2010, 1000, 10, 'TRABALHADAS', NULL), (2020, 1000, 20, 'ATRASOS', NULL), (2030, 1000, 30, 'DESC DSR', NULL), "
            "(2040, 1000, 40, 'FALTAS', NULL), (2060, 1000, 60, 'NOTURNO', 20), "
            "(2071, 1000, 71, 'EXTRA 50%', 50), (2072, 1000, 72, 'EXTRA 60%', 60), (2073, 1000, 73, 'EXTRA 100%', 100), "
            "(2090, 1000, 90, 'PREMIO', NULL);"
            "INSERT INTO dbo.faixas (fai_ind, fai_grupo, fai_descricao, fai_ate1, fai_ate2, fai_ate3, fai_evento1, fai_evento2, fai_evento3) "
            "VALUES (3000, 1000, 'F', '2:00', '2:00', '1:00', 2071, 2072, 2073);"
            "UPDATE dbo.parametros SET par_tipo_lancamento_trab = 'M', par_eventotrab = 2010, par_eventoatr = 2020, "
            " par_eventoddsr = 2030, par_eventofaltas = 2040, par_tipolancamentofaltas = 'D', "
            " par_eventonot1 = 2060, par_extras_faixa = 3000, par_tipo_faixa_extra = 'M' WHERE par_ind = 1000;"
            // a parameter table that posts nothing
            "INSERT INTO dbo.parametros (par_ind, par_grupo, par_descricao) VALUES (1001, 1000, 'Sem eventos');"
            "UPDATE dbo.empresas SET emp_codfolha = '77' WHERE emp_ind = 1000;"
            "UPDATE dbo.funcionarios SET func_reg = '123' WHERE func_ind = 1001;"
            "UPDATE dbo.funcionarios SET func_reg = '4567' WHERE func_ind = 1002;"
            "INSERT INTO dbo.funcionarios (func_ind, func_empresa, func_nome, func_dt_adm, func_pwd, func_tabparam, func_reg) "
            "VALUES (1003, 1000, 'Carla Sem Variáveis', '2018-01-01', '', 1001, '999');"
            // the whole layout; its columns are listed with the expected file
            "INSERT INTO dbo.configvariaveis (lva_grupo, lva_iniemp, lva_tamemp, lva_aliemp, lva_zeremp, "
            " lva_inireg, lva_tamreg, lva_alireg, lva_zerreg, lva_inieve, lva_tameve, lva_alieve, lva_zereve, "
            " lva_inihoras, lva_tamhoras, lva_alihoras, lva_zerhoras, lva_inivalor, lva_tamvalor, lva_alivalor, lva_zervalor, "
            " lva_decimal, lva_horfordec, lva_semprepreencherzeros, "
            " lva_iniinfovalor, lva_taminfovalor, lva_infovalhoras, lva_infovaldeci, lva_infovaldias, "
            " lva_inimov1, lva_tammov1, lva_inimov2, lva_tammov2, lva_formatodatamov, "
            " lva_inifixo1, lva_tamfixo1, lva_fixo1cont, lva_inifixo2, lva_tamfixo2, lva_fixo2cont, "
            " lva_falta_inifixo1, lva_falta_tamfixo1, lva_falta_fixo1cont, lva_falta_inidata, lva_falta_tamdata, "
            " lva_falta_formato, lva_falta_inifixo2, lva_falta_tamfixo2, lva_falta_fixo2cont) VALUES "
            "(1000, 1, 4, 'D', 1,  5, 6, 'D', 1,  11, 4, 'E', 0,  15, 6, 'D', 1,  21, 9, 'D', 1,  ',', 1, 1, "
            " 30, 2, 'H', 'V', 'D',  32, 6, 38, 6, 'AAAAMM',  44, 5, 'FOLHA', 49, 3, 'ÇÃO', "
            " 1, 2, 'FA', 3, 8, 'DDMMAAAA', 11, 3, '040')"));
    }

    void day(int func, int d, const QString& values)
    {
        QStringList cols{QStringLiteral("cal_func"), QStringLiteral("cal_data")};
        QStringList vals{QString::number(func), QStringLiteral("'2019-01-%1'").arg(d, 2, 10, QLatin1Char('0'))};
        for (const QString& kv : values.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const int eq = kv.indexOf(QLatin1Char('='));
            cols << QStringLiteral("cal_") + kv.left(eq).toLower();
            vals << QStringLiteral("dbo.sdt_from_minutes(dbo.fn_hourlongtominute('%1'))").arg(kv.mid(eq + 1));
        }
        db().exec(QStringLiteral("INSERT INTO dbo.calculo (%1) VALUES (%2)").arg(cols.join(u','), vals.join(u',')));
    }

    // Lines and warnings of one employee, "|" between lines.
    std::pair<QString, QString> employee(int func)
    {
        const PgResult r = db().exec(QStringLiteral("SELECT \"TVAR_LINHA\", \"TVAR_AVISO\" FROM dbo.rst_variaveis_texto("
                                                    "p_func => $1, p_datainicial => '2019-01-01', p_datafinal => '2019-01-31')"),
                                     {func});
        QStringList lines, warnings;
        for (int i = 0; i < r.rowCount(); ++i) {
            if (!r.value(i, 0).isNull())
                lines << r.value(i, 0).toString();
            if (!r.value(i, 1).isNull())
                warnings << r.value(i, 1).toString();
        }
        return {lines.join(u'|'), warnings.join(u'|')};
    }

    void goldenMonth()
    {
        day(E1, 2, "DESCONTO=0:30 NOTURNO=1:00 ABONO_NOTURNO=0:10");
        day(E1, 3, "DESCONTO=8:00 FALTAHORA=8:00");
        day(E1, 4, "EXTRA=3:00 DDSR=7:20");
        day(E1, 5, "EXTRA=3:30");
        db().exec(QStringLiteral(
            "INSERT INTO dbo.variaveis (var_func, var_evento, var_hora, var_valor, var_mes, var_ano, var_lancadopor) VALUES "
            "(1001, 2090, NULL, 1234567.89, 1, 2019, 1), (1002, 2090, '-1:00', NULL, 1, 2019, 1)"));
    }
};

TEST_F(Payroll, GoldenFileOfTheDepartment)
{
    goldenMonth();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("folha.txt"));
    const TArquivoFolha r = GerarArquivoVariaveisFolha(db(), 1000, QDate(2019, 1, 1), QDate(2019, 1, 31), file);
    EXPECT_EQ(readAll(file), readAll(QStringLiteral(TK_PAYROLL_EXPECTED)));
    EXPECT_EQ(r.Linhas, 12);
    // the prize does not fit its field of 9: cut, and said so
    ASSERT_EQ(r.Avisos.size(), 1) << r.Avisos.join(u'\n').toStdString();
    EXPECT_EQ(r.Avisos[0], QStringLiteral("Funcionário 123 (Ana Teste), evento 90: Valor \"1234567,89\" cortado para "
                                          "\"234567,89\" (tamanho 9)"));
}

// A field holding a control character is never written: Bruno's register with a line break leaves
// his lines out, each said with his name and the field; Ana's lines are written as before.
TEST_F(Payroll, ControlCharactersLeaveTheEmployeeOut)
{
    goldenMonth();
    db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_reg = E'45\\r\\n67' WHERE func_ind = 1002"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("folha.txt"));
    const TArquivoFolha r = GerarArquivoVariaveisFolha(db(), 1000, QDate(2019, 1, 1), QDate(2019, 1, 31), file);
    const QByteArray bytes = readAll(file);
    QByteArray ana = readAll(QStringLiteral(TK_PAYROLL_EXPECTED));
    ana.truncate(ana.indexOf("\r\nFA03012019040\r\n") + 17);
    EXPECT_EQ(bytes, ana);
    for (const QByteArray& l : bytes.split('\n'))
        EXPECT_EQ(l.size(), l.isEmpty() ? 0 : l.indexOf('\r') + 1) << l.toStdString();
    EXPECT_EQ(r.Linhas, 10);
    ASSERT_GE(r.Avisos.size(), 2);
    EXPECT_EQ(r.Avisos[1], QStringLiteral("Funcionário 45  67 (Bruno Teste), evento 10: Registro com caractere de controle: "
                                          "linha não gerada"));
}

TEST_F(Payroll, OneEmployeeGetsTheLinesOfTheDepartmentFile)
{
    goldenMonth();
    // Ana's lines of the department's file, her absence-date line included
    QStringList expected = QString::fromLatin1(readAll(QStringLiteral(TK_PAYROLL_EXPECTED))).split(QStringLiteral("\r\n"));
    expected = expected.mid(0, 10);
    ASSERT_EQ(expected.last(), QStringLiteral("FA03012019040"));
    EXPECT_EQ(employee(E1).first, expected.join(u'|'));
}

TEST_F(Payroll, FieldRules)
{
    // only a typed 8:30 of event 90 for Ana
    db().exec(QStringLiteral(
        "UPDATE dbo.funcionarios SET func_tabparam = 1001 WHERE func_ind = 1001;"
        "INSERT INTO dbo.variaveis (var_func, var_evento, var_hora, var_mes, var_ano, var_lancadopor) "
        "VALUES (1001, 2090, '8:30', 1, 2019, 1)"));
    const char* base =
        "UPDATE dbo.configvariaveis SET lva_iniemp = 0, lva_inireg = 0, lva_inivalor = 0, lva_iniinfovalor = 0, "
        "lva_inimov1 = 0, lva_inimov2 = 0, lva_inifixo1 = 0, lva_inifixo2 = 0, lva_semprepreencherzeros = 0, "
        "lva_inieve = 1, lva_tameve = 4, lva_alieve = 'D', lva_zereve = 1, "
        "lva_inihoras = 5, lva_tamhoras = 5, lva_alihoras = 'D', lva_zerhoras = 0, lva_fixo1cont = 'X'";
    struct Case {
        const char* name;
        const char* change;
        const char* line;
        const char* warning;
    } cases[] = {
        {"event_right_with_zeros", "", "0090 8,50", ""},
        {"event_right_with_blanks", "lva_zereve = 0", "  90 8,50", ""},
        // a short left-aligned text keeps its field: the hours stay in their columns
        {"event_left_keeps_the_columns", "lva_alieve = 'E'", "90   8,50", ""},
        {"hours_in_minutes", "lva_horasemminutos = 1", "0090  510", ""},
        {"hours_with_empty_separator", "lva_horfordec = 0, lva_separadorhoras = NULL", "0090  830", ""},
        {"hours_with_separator", "lva_horfordec = 0, lva_separadorhoras = ':'", "0090 8:30", ""},
        {"hours_left_aligned", "lva_alihoras = 'E', lva_inifixo1 = 10, lva_tamfixo1 = 1", "00908,50 X", ""},
        {"hours_into_the_value_field", "lva_inihoras = 0, lva_inivalor = 5, lva_tamvalor = 6, lva_alivalor = 'D', lva_zervalor = 1",
         "0090008,50", ""},
        {"hours_cut_keep_the_right_end", "lva_tamhoras = 3", "0090,50",
         "Funcionário 123 (Ana Teste), evento 90: Horas \"8,50\" cortado para \",50\" (tamanho 3)"},
        {"field_past_the_line", "lva_inifixo1 = 201, lva_tamfixo1 = 1", "0090 8,50",
         "Funcionário 123 (Ana Teste), evento 90: Fixo 1 \"X\" não escrito: o campo começa na coluna 201, depois do fim da linha (200)"},
        {"field_across_the_end", "lva_inifixo1 = 199, lva_tamfixo1 = 5, lva_fixo1cont = 'ABCDE'",
         "0090 8,50~AB",
         "Funcionário 123 (Ana Teste), evento 90: Fixo 1 \"ABCDE\" cortado para \"AB\": a linha termina na coluna 200"},
        {"movement_year_and_month", "lva_inihoras = 0, lva_inimov1 = 5, lva_tammov1 = 6, lva_inimov2 = 11, lva_tammov2 = 6, "
                                    "lva_formatodatamov = 'aaaamm'", "0090201901201901", ""},
        {"movement_other_format", "lva_inihoras = 0, lva_inimov1 = 5, lva_tammov1 = 10, lva_formatodatamov = 'X'",
         "009001/01/2019", ""},
        {"kind_zero_padded", "lva_inihoras = 0, lva_iniinfovalor = 5, lva_taminfovalor = 3, lva_infovalhoras = 'H'", "009000H", ""},
        {"nothing_configured", "lva_inieve = 0, lva_inihoras = 0", "",
         "Funcionário 123 (Ana Teste), evento 90: linha vazia na configuração do grupo: não gerada"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(QStringLiteral("SAVEPOINT c"));
        db().exec(QString::fromUtf8(base));
        if (*c.change)
            db().exec(QStringLiteral("UPDATE dbo.configvariaveis SET ") + QString::fromUtf8(c.change));
        const auto [lines, warnings] = employee(E1);
        // "~" stands for the blanks up to column 198
        EXPECT_EQ(lines, QString::fromUtf8(c.line).replace(u'~', QString(189, u' ')));
        EXPECT_EQ(warnings, QString::fromUtf8(c.warning));
        db().exec(QStringLiteral("ROLLBACK TO SAVEPOINT c"));
    }
}

TEST_F(Payroll, NoLayoutAndEmployeesWithoutVariables)
{
    goldenMonth();
    // Carla's parameter table posts nothing: no line, no warning
    EXPECT_EQ(employee(1003), std::make_pair(QString(), QString()));
    db().exec(QStringLiteral("DELETE FROM dbo.configvariaveis"));
    EXPECT_EQ(employee(E1), std::make_pair(QString(), QStringLiteral("O grupo não tem configuração de exportação de "
                                                                     "variáveis: nenhuma linha gerada.")));
}

TEST_F(Payroll, ExportCommandWritesOrKeepsTheOldFile)
{
    goldenMonth();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("folha.txt"));
    TTestSessao s;
    s.Conn = &db();
    s.Departamento = 1000;
    s.Ap1 = QDate(2019, 1, 1);
    s.Ap2 = QDate(2019, 1, 31);
    QStringList questions;
    SetQuestionHandler([&](const QString& caption, const QString& q) {
        questions << caption + u':' + q;
        return false;
    });
    QStringList messages;
    SetMessageHook([&](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
        messages << text;
        return QMessageBox::Ok;
    });

    ExportarVariaveisFolha(s, nullptr, [&](const QString&) { return file; });
    EXPECT_EQ(readAll(file), readAll(QStringLiteral(TK_PAYROLL_EXPECTED)));
    ASSERT_EQ(questions.size(), 2);
    EXPECT_TRUE(questions[0].startsWith(QStringLiteral("Log:1 aviso(s) na exportação"))) << questions[0].toStdString();
    EXPECT_EQ(questions[1], QStringLiteral("Aviso:O arquivo ") + QDir::toNativeSeparators(file) +
                                QStringLiteral(" foi gerado com sucesso.\r\rDeseja visualiza-lo?"));

    // a generation that fails leaves the earlier file whole and asks nothing
    questions.clear();
    db().exec(QStringLiteral("SAVEPOINT f"));
    db().exec(QStringLiteral("ALTER FUNCTION dbo.rst_variaveis_texto(integer, integer, timestamp, timestamp) RENAME TO sem_texto"));
    EXPECT_THROW(ExportarVariaveisFolha(s, nullptr, [&](const QString&) { return file; }), WAbort);
    db().exec(QStringLiteral("ROLLBACK TO SAVEPOINT f"));
    EXPECT_EQ(readAll(file), readAll(QStringLiteral(TK_PAYROLL_EXPECTED)));
    EXPECT_TRUE(questions.isEmpty());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Erro na geração do arquivo ") + QDir::toNativeSeparators(file)))
        << messages[0].toStdString();
    SetQuestionHandler({});
    SetMessageHook({});
}

}  // namespace
