// Day labels of the timesheet and the smaller report procedures (hour-bank totals and day sums,
// justified hours, employees of a schedule) on the day-computation company: employee 1001 built
// for January 2019 without punches, so every workday is an absence unless a case says otherwise.
#include "../timekeeping/DayCalcSupport.h"

using namespace daycalc;

namespace {

class ReportProcs : public DaySuite {
protected:
    // Rows of a query, each row's columns joined by "|" (NULL as empty).
    QStringList rows(const QString& sql, const QVariantList& params = {})
    {
        const PgResult r = params.isEmpty() ? db().exec(sql) : db().exec(sql, params);
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i) {
            QStringList cols;
            for (int c = 0; c < r.columnCount(); ++c)
                cols << r.value(i, c).toString().trimmed();
            out << cols.join(u'|');
        }
        return out;
    }
    QString text(const QString& sql, const QVariantList& params = {})
    {
        const PgValue v = db().scalar(sql, params);
        return v.isNull() ? QStringLiteral("NULL") : v.toString().trimmed();
    }
};

// --- day labels ----------------------------------------------------------------------------

class DayLabels : public ReportProcs {
protected:
    void SetUp() override
    {
        ReportProcs::SetUp();
        // holidays (one by date, one recurring, one of the employee's own department; older ones of
        // another group and of another department of the group on the same days), a vacation of
        // kind "C", one of another kind, an open-ended leave
        db().exec(QStringLiteral(
            "INSERT INTO dbo.grupos (gru_ind, gru_descricao) VALUES (1001, 'Outro');"
            "INSERT INTO dbo.feriados (fer_grupo, fer_mes, fer_dia, fer_descricao) VALUES (1001, 1, 11, 'Outro "
            "padroeiro'), "
            " (1001, 1, 25, 'Aniversário de outra cidade');"
            "INSERT INTO dbo.empresas (emp_ind, emp_grupo, emp_cod, emp_nome) VALUES (1001, 1000, '901', 'Filial');"
            "INSERT INTO dbo.feriados (fer_grupo, fer_empresa, fer_data, fer_descricao) VALUES (1000, 1001, "
            "'2019-01-10', 'Feriado da filial'), "
            " (1000, 1001, '2019-01-23', 'Só da filial'), (1000, 1001, '2019-01-24', 'Outro da filial'), "
            " (1000, 1000, '2019-01-24', 'Feriado da matriz');"
            "INSERT INTO dbo.feriados (fer_grupo, fer_data, fer_descricao) VALUES (1000, '2019-01-10', 'Feriado "
            "municipal');"
            "INSERT INTO dbo.feriados (fer_grupo, fer_mes, fer_dia, fer_descricao) VALUES (1000, 1, 11, 'Padroeiro');"
            "INSERT INTO dbo.ferias (fer_func, fer_data1, fer_data2, fer_descricao_sistema, fer_descricao_espelho, "
            "fer_tipo) VALUES "
            " (1001, '2019-01-07', '2019-01-08', 'Férias', 'FÉRIAS COLETIVAS', 'C'), "
            " (1001, '2019-01-09', '2019-01-09', 'Abono', 'FÉRIAS INDENIZADAS', 'I');"
            "INSERT INTO dbo.afastamentos (afa_func, afa_data1, afa_data2, afa_descricao_espelho, "
            "afa_descricao_sistema) VALUES "
            " (1001, '2019-01-28', NULL, 'AFASTADO INSS', 'INSS')"));
        build(E1, QDate(2019, 1, 1), QDate(2019, 1, 31));
        // two treatments on an absence day, stored after the build so the day stays an absence
        db().exec(QStringLiteral("INSERT INTO dbo.justificativas (jus_func, jus_data, jus_valor, jus_descricao) VALUES "
                                 " (1001, '2019-01-02', '1900-01-01 01:00', 'Declaração');"
                                 "INSERT INTO dbo.marcacoes (mrc_grupo, mrc_func, mrc_datahora, mrc_status) VALUES "
                                 "(1000, 1001, '2019-01-02 10:00', 5)"));
        // clock punches on a workday and on a day off
        for (const char* t : {"08:00", "12:00"}) {
            importBadge(501, QDate(2019, 1, 22), QString::fromLatin1(t));
            importBadge(501, QDate(2019, 1, 26), QString::fromLatin1(t));
        }
        closeBracket();
        openBracket();
    }
    void setDay(int day, const QString& assignments)
    {
        db().exec(QStringLiteral("UPDATE dbo.calculo SET ") + assignments +
                      QStringLiteral(" WHERE cal_func = 1001 AND cal_data = make_date(2019, 1, $1)"),
                  {day});
    }
    void bank(int day, int status, const QString& descricao)
    {
        db().exec(QStringLiteral("INSERT INTO dbo.bcohoras (bco_func, bco_data, bco_valor, bco_status, bco_descricao) "
                                 "VALUES (1001, make_date(2019, 1, $1), '-1:00', $2, $3)"),
                  {day, status, descricao});
    }
    // The punches column of every line of the month, by day ("02" -> "Falta", "" for the second line).
    QMap<int, QStringList> labels()
    {
        const PgResult r = db().exec(QStringLiteral(
            "SELECT \"ESP_DIA\", \"ESP_MARCACOES\" FROM dbo.rst_espelho(1001, '2019-01-01', '2019-01-31')"));
        QMap<int, QStringList> out;
        for (int i = 0; i < r.rowCount(); ++i)
            out[r.value(i, 0).toInt()] << r.value(i, 1).toString();
        return out;
    }
};

TEST_F(DayLabels, OrderAndPrecedence)
{
    const QString dsr = QStringLiteral("cal_dsr = '1900-01-01 01:00'");
    const QString ddsr = QStringLiteral("cal_ddsr = '1900-01-01 07:20'");
    setDay(12, dsr);                                                   // day off with paid DSR
    setDay(13, ddsr);                                                  // paid and discounted DSR
    setDay(14, ddsr);                                                  // discounted DSR and an absence
    setDay(15, QStringLiteral("cal_faltahora = '1900-01-01 00:00'"));  // discount without absence hours
    bank(16, 10, QStringLiteral("Falta descontada do banco"));
    bank(17, 1, QStringLiteral("Crédito automático"));  // not an absence entry
    bank(18, 10, QStringLiteral("   "));                // no description
    bank(19, 80, QStringLiteral("Folga compensada"));
    bank(10, 80, QStringLiteral("Compensação"));  // the holiday's name comes later
    setDay(8, dsr);                               // vacation text only on an empty column
    bank(29, 10, QStringLiteral("Atestado"));     // leave text only on an empty column
    setDay(30, ddsr);
    setDay(22, dsr + QStringLiteral(", cal_faltahora = '1900-01-01 04:00'"));  // punches are never replaced
    // a vacation day of a vacation that is not of kind "C", a holiday day with only another
    // group's holiday: no text of their own
    db().exec(
        QStringLiteral("UPDATE dbo.aponta SET apo_h = CASE apo_data WHEN '2019-01-09' THEN -996 ELSE -994 END "
                       "WHERE apo_func = 1001 AND apo_data IN ('2019-01-09', '2019-01-25');"
                       "UPDATE dbo.calculo SET cal_desconto = '1900-01-01 00:00', cal_faltahora = '1900-01-01 00:00' "
                       "WHERE cal_func = 1001 AND cal_data IN ('2019-01-09', '2019-01-25')"));

    struct Case {
        int day;
        const char* label;
    } cases[] = {
        {1, "Falta"},
        {5, "Folga"},
        {6, "DSR"},
        {12, "DSR"},
        {13, "Desconto DSR"},
        {14, "Falta"},
        {15, ""},
        {16, "Falta descontada do banco"},
        {17, "Falta"},
        {18, "Falta"},
        {19, "Folga compensada"},
        {10, "Feriado municipal"},
        {11, "Padroeiro"},
        {23, "Falta"},              // only another department's holiday: a workday
        {24, "Feriado da matriz"},  // not the other department's, though older
        {25, ""},
        {7, "FÉRIAS COLETIVAS"},
        {8, "DSR"},
        {9, ""},
        {28, "AFASTADO INSS"},
        {29, "Atestado"},
        {30, "Desconto DSR"},
        {31, "AFASTADO INSS"},
        {22, "08:00  12:00"},
        {26, "08:00  12:00"},
    };
    const QMap<int, QStringList> got = labels();
    for (const Case& c : cases) {
        ASSERT_TRUE(got.contains(c.day)) << c.day;
        EXPECT_EQ(got[c.day].first(), QString::fromUtf8(c.label)) << "day " << c.day;
    }
    // a line added for a second treatment carries no label
    EXPECT_EQ(got[2], (QStringList{QStringLiteral("Falta"), QString()}));
}

// --- hour bank -----------------------------------------------------------------------------

class BankReports : public ReportProcs {
protected:
    void SetUp() override
    {
        ReportProcs::SetUp();
        db().exec(QStringLiteral(
            "INSERT INTO dbo.cargos (car_ind, car_grupo, car_descricao) VALUES (3000, 1000, 'Analista');"
            "UPDATE dbo.funcionarios SET func_reg = CASE func_ind WHEN 1001 THEN '20' ELSE '10' END, func_cargo = 3000;"
            "INSERT INTO dbo.funcionarios (func_ind, func_empresa, func_nome, func_reg, func_dt_adm, func_dt_dem, "
            "func_pwd, func_tabparam, func_valordsr) VALUES "
            " (1003, 1000, 'Carla Sem Banco', '30', '2018-01-01', NULL, '', 1000, '1900-01-01 07:20'), "
            " (1004, 1000, 'Davi Demitido', '40', '2018-01-01', '2019-01-10', '', 1000, '1900-01-01 07:20'), "
            " (1005, 1000, 'Elsa Zerada', '50', '2018-01-01', NULL, '', 1000, '1900-01-01 07:20');"
            "INSERT INTO dbo.bcohoras (bco_func, bco_data, bco_valor, bco_status, bco_descricao) VALUES "
            " (1001, '1989-12-31', '2:00', 71, 'antigo'), (1001, '1999-12-31', '9:00', 71, 'fim do século'), "
            " (1001, '2000-01-01', '1:00', 71, 'ano 2000'), (1001, '2019-01-14', '1:30', 71, 'c1'), "
            " (1001, '2019-01-14', '0:45', 72, 'c2'), (1001, '2019-01-14', '-0:20', 80, 'd1'), "
            " (1001, '2019-01-15', '-2:00', 80, 'd2'), (1001, '2019-01-15', '-1:10', 81, 'd3'), "
            " (1001, '2019-01-18', '30:00', 71, 'grande'), "
            " (1001, '2051-01-01', '5:00', 71, 'futuro'), "
            " (1002, '2019-01-14', '-1:00', 80, 'b1'), (1002, '2019-01-20', '-0:30', 80, 'b2'), "
            " (1004, '2019-01-05', '1:00', 71, 'antes da demissão'), "
            " (1005, '2019-01-14', '1:00', 71, 'mais'), (1005, '2019-01-15', '-1:00', 80, 'menos')"));
    }
    QStringList totals(const QString& args)
    {
        return rows(QStringLiteral("SELECT * FROM dbo.rst_banco_horas_totalizado(") + args + QStringLiteral(")"));
    }
};

TEST_F(BankReports, DaySums)
{
    struct Case {
        const char* day;
        const char* credits;
        const char* debits;
        int debitMinutes;
    } cases[] = {
        {"2019-01-14", "2:15", "0:20", 20},        // two credits, one debit; another employee's entry apart
        {"2019-01-14 15:30", "2:15", "0:20", 20},  // the day of a date with a time
        {"2019-01-15", "NULL", "3:10", 190},       // debits only: their absolute sum
        {"2019-01-17", "NULL", "NULL", -1},        // no entry
        {"2019-01-18", "30:00", "NULL", -1},       // hours past 24
    };
    for (const Case& c : cases) {
        const QString day = QString::fromLatin1(c.day);
        EXPECT_EQ(text(QStringLiteral("SELECT dbo.fn_get_banco_creditos_dia(1001, $1)"), {day}),
                  QString::fromLatin1(c.credits))
            << c.day;
        EXPECT_EQ(text(QStringLiteral("SELECT dbo.fn_get_banco_debitos_dia(1001, $1)"), {day}),
                  QString::fromLatin1(c.debits))
            << c.day;
        const PgValue m = db().scalar(QStringLiteral("SELECT dbo.fn_get_banco_debitos_dia_minutos(1001, $1)"), {day});
        EXPECT_EQ(m.isNull() ? -1 : m.toInt(), c.debitMinutes) << c.day;
    }
}

TEST_F(BankReports, TotalsPerEmployee)
{
    const PgResult r =
        db().exec(QStringLiteral("SELECT * FROM dbo.rst_banco_horas_totalizado(1000, '2019-01-01', '2019-01-31')"));
    QStringList names;
    for (int i = 0; i < r.columnCount(); ++i)
        names << r.columnName(i);
    EXPECT_EQ(names.join(u','), QStringLiteral("Nome,Registro,Cargo,Departamento,Créditos,Débitos,Saldo"));

    // the group's employees with entries, by name: the one dismissed before the end of the period
    // and the one without entries are left out; credits and debits that cancel out still show; an
    // employee without a job title has an empty one
    const QStringList byName{QStringLiteral("Ana Teste|20|Analista|Empresa|32:15|3:30|28:45"),
                             QStringLiteral("Bruno Teste|10|Analista|Empresa|0:00|1:30|-1:30"),
                             QStringLiteral("Elsa Zerada|50||Empresa|1:00|1:00|0:00")};
    EXPECT_EQ(totals(QStringLiteral("1000, '2019-01-01', '2019-01-31'")), byName);
    EXPECT_EQ(totals(QStringLiteral("1000, '2019-01-01', '2019-01-31', 1")), byName);
    // by registration
    EXPECT_EQ(totals(QStringLiteral("1000, '2019-01-01', '2019-01-31', 2")),
              (QStringList{byName[1], byName[0], byName[2]}));
    // the employee dismissed on the last day of the period is still in
    EXPECT_EQ(totals(QStringLiteral("1000, '2019-01-01', '2019-01-10'")),
              QStringList{QStringLiteral("Davi Demitido|40||Empresa|1:00|0:00|1:00")});
    // without a group: the caller's list, dismissed or not
    db().exec(QStringLiteral(
        "CREATE TEMP TABLE dbtfuncionarios (func integer); INSERT INTO dbtfuncionarios VALUES (1004), (1002)"));
    EXPECT_EQ(totals(QStringLiteral("NULL, '2019-01-01', '2019-01-31'")),
              (QStringList{byName[1], QStringLiteral("Davi Demitido|40||Empresa|1:00|0:00|1:00")}));
    db().exec(QStringLiteral("DROP TABLE dbtfuncionarios"));
}

TEST_F(BankReports, MissingDates)
{
    // totals: from 1/1/2000 to 31/12/2050, so the entries of 1989, 1999 and 2051 are out
    EXPECT_EQ(totals(QStringLiteral("p_grupo => 1000")).first(),
              QStringLiteral("Ana Teste|20|Analista|Empresa|33:15|3:30|29:45"));
    EXPECT_EQ(totals(QStringLiteral("p_grupo => 1000, p_datainicial => '1999-12-31'")).first(),
              QStringLiteral("Ana Teste|20|Analista|Empresa|42:15|3:30|38:45"));
    // entries: from 01/01/1990, so 1989 is the opening balance and 1999 an entry of the period;
    // 2051 stays out
    const QStringList e = rows(QStringLiteral("SELECT \"Data\"::date, \"Crédito\", \"Débito\", \"Descrição\", "
                                              "\"Saldo\" FROM dbo.rst_banco_horas_detalhado(p_func => 1001)"));
    ASSERT_EQ(e.size(), 9) << e.join(u'\n').toStdString();
    EXPECT_EQ(e.first(), QStringLiteral("1989-12-31|2:00||SALDO ANTERIOR****** (antigo)|2:00"));
    EXPECT_EQ(e[1], QStringLiteral("1999-12-31|9:00||fim do século|11:00"));
    EXPECT_EQ(e.last(), QStringLiteral("2019-01-18|30:00||grande|40:45"));
}

// --- justified hours -----------------------------------------------------------------------

TEST_F(ReportProcs, JustifiedHoursTotal)
{
    // a part-day justification, whole-day ones on four absence days and on a day off, one of
    // another employee, one the day before the period and one the day after
    db().exec(
        QStringLiteral("INSERT INTO dbo.justificativas (jus_func, jus_data, jus_valor, jus_descricao, jus_tudo) VALUES "
                       " (1001, '2019-01-03', '1900-01-01 01:30', 'Consulta médica', 0), "
                       " (1001, '2019-01-07', '1900-01-01 00:00', 'Atestado', 1), (1001, '2019-01-08', '1900-01-01 "
                       "00:00', 'Atestado', 1), "
                       " (1001, '2019-01-09', '1900-01-01 00:00', 'Atestado', 1), (1001, '2019-01-10', '1900-01-01 "
                       "00:00', 'Atestado', 1), "
                       " (1001, '2019-01-05', '1900-01-01 00:00', 'Atestado', 1), "
                       " (1002, '2019-01-03', '1900-01-01 03:00', 'Consulta médica', 0), "
                       " (1001, '2018-12-31', '1900-01-01 02:00', 'Consulta médica', 0), (1001, '2019-02-01', "
                       "'1900-01-01 02:00', 'Consulta médica', 0)"));
    build(E1, QDate(2019, 1, 1), QDate(2019, 1, 31));
    ASSERT_EQ(
        text(QStringLiteral(
            "SELECT dbo.fn_gettimefull(cal_abono) FROM dbo.calculo WHERE cal_func = 1001 AND cal_data = '2019-01-07'")),
        QStringLiteral("08:00"));

    struct Case {
        const char* d1;
        const char* d2;
        const char* list;  // nullptr = every reason
        const char* total;
    } cases[] = {
        {"2019-01-01", "2019-01-31", nullptr, "33:30"},            // 1:30 + 4 x 8:00, hours past 24
        {"2019-01-07", "2019-01-07", nullptr, "8:00"},             // a whole day counts the day's excused hours
        {"2019-01-05", "2019-01-05", nullptr, "0:00"},             // none on a day off
        {"2019-01-01", "2019-01-31", "Atestado médico", "32:00"},  // found inside a listed text
        {"2019-01-01", "2019-01-31", "Consulta médica;Atestado;", "33:30"},
        {"2019-01-01", "2019-01-31", "Férias", "0:00"},
        {"2019-01-01", "2019-01-31", "", "0:00"},
        {"2019-02-01", "2019-02-28", nullptr, "2:00"},
        {"2019-03-01", "2019-03-31", nullptr, "0:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(QStringLiteral("SELECT dbo.fn_funcionario_justificativas_total(1001, $1, $2, $3)"),
                       {QString::fromLatin1(c.d1), QString::fromLatin1(c.d2),
                        c.list ? QVariant(QString::fromUtf8(c.list)) : QVariant()}),
                  QString::fromLatin1(c.total))
            << c.d1 << " " << (c.list ? c.list : "NULL");
}

// --- employees of a schedule ---------------------------------------------------------------

TEST_F(ReportProcs, EmployeesOfASchedule)
{
    db().exec(QStringLiteral(
        "INSERT INTO dbo.funcionarios (func_ind, func_empresa, func_nome, func_dt_adm, func_dt_dem, func_pwd, "
        "func_tabparam, func_valordsr) VALUES "
        " (1003, 1000, 'Ana Teste', '2018-01-01', NULL, '', 1000, '1900-01-01 07:20'), "  // a second employee of the same name
        " (1004, 1000, 'Aaron Demitido', '2018-01-01', '2018-06-30', '', 1000, '1900-01-01 07:20');"
        "INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario) VALUES "
        " (1002, 0, '2019-01-01', 1001), "  // a later assignment of the same kind
        " (1003, 0, '2018-01-01', 1001), (1004, 0, '2018-01-01', 1001), "
        " (1001, 1, '2018-01-01', 1001), (1002, 3, '2018-01-01', 1001), (1001, 7, '2018-01-01', 1001), "
        " (1002, 7, '2018-01-01', 1002), (1003, 2, '2018-01-01', 1008)"));
    const PgResult r = db().exec(QStringLiteral("SELECT * FROM dbo.rst_expediente_funcionarios(1001)"));
    ASSERT_EQ(r.columnCount(), 2);
    EXPECT_EQ(r.columnName(0), QStringLiteral("HR_TIPO"));
    EXPECT_EQ(r.columnName(1), QStringLiteral("FUNC_NOME"));
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM dbo.rst_expediente_funcionarios(1001)")),
              (QStringList{QStringLiteral("Principal|Ana Teste"), QStringLiteral("Principal|Ana Teste"),
                           QStringLiteral("Principal|Bruno Teste"), QStringLiteral("Domingo|Ana Teste"),
                           QStringLiteral("Terça|Bruno Teste"), QStringLiteral("Sábado|Ana Teste")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM dbo.rst_expediente_funcionarios(1008)")),
              QStringList{QStringLiteral("Segunda|Ana Teste")});
    EXPECT_TRUE(rows(QStringLiteral("SELECT * FROM dbo.rst_expediente_funcionarios(1003)")).isEmpty());
}

}  // namespace
