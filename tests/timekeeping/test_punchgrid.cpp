// The punch grid's rows on the server: one employee's month (rst_apontamento), one day of a
// department (rst_apontamento_data) and the result panel's figures (resultados_resumo), over the
// small company of fixture.sql with its January 2019 period.
#include "DayCalcSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace daycalc;

namespace {

const QDate Jan1(2019, 1, 1), Jan31(2019, 1, 31);

// Column positions the grid relies on.
enum Col {
    Data = 0,
    Nome = 1,
    Func = 2,
    Descricao = 3,
    H1 = 4,
    M1 = 8,
    M2 = 9,
    Trab = 16,
    Atrb = 18,
    Atraso = 23,
    Abono = 24,
    Credito = 28,
    Debito = 29,
    Saldo = 30,
    Hcod = 32,
    IntInd = 33,
    Tipo = 34,
    TipoExp = 35,
    OcInd = 36,
    OcMarc = 37,
    OcStatus = 38,
    OcObs = 39,
    Apontado = 40,
    Arquivo = 49
};

}  // namespace

class PunchGrid : public DaySuite {
protected:
    PgResult month(int func, const QDate& d1, const QDate& d2, int pre = 1)
    {
        return db().exec(QStringLiteral("SELECT * FROM dbo.rst_apontamento(p_func => $1, p_datainicial => $2, "
                                        "p_datafinal => $3, p_exibir_pre_assinalados => $4)"),
                         {func, d1, d2, pre});
    }
    PgResult day(const QDate& d, int depto = 1000)
    {
        return db().exec(QStringLiteral("SELECT * FROM dbo.rst_apontamento_data(p_data => $1, p_depto => $2)"),
                         {d, depto});
    }
    // "dd/MM kind" of every row.
    static QStringList kinds(const PgResult& r)
    {
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i)
            out << QStringLiteral("%1 %2").arg(r.value(i, Data).toDate().toString(QStringLiteral("dd/MM")),
                                               r.value(i, Tipo).toString());
        return out;
    }
    static int rowOf(const PgResult& r, const QDate& d, int kind, int nth = 0)
    {
        for (int i = 0; i < r.rowCount(); ++i)
            if (r.value(i, Data).toDate() == d && r.value(i, Tipo).toInt() == kind && nth-- == 0)
                return i;
        return -1;
    }
    // The listed columns of one row, "|"-separated, NULL as "-".
    static QString cells(const PgResult& r, int row, std::initializer_list<int> cols)
    {
        if (row < 0)
            return QStringLiteral("(no row)");
        QStringList out;
        for (int c : cols)
            out << (r.value(row, c).isNull() ? QStringLiteral("-") : r.value(row, c).toString());
        return out.join(QLatin1Char('|'));
    }
    void workdays(int func, const QDate& from, const QDate& to, const QString& punches)
    {
        for (QDate d = from; d <= to; d = d.addDays(1))
            if (d.dayOfWeek() <= 5)
                typePunches(func, d, punches);
    }
};

// The employee's month: the heading first, a day row a day, week totals on the Sundays only,
// punches typed by hand listed after their day, and the totals summed in minutes.
TEST_F(PunchGrid, EmployeeMonthRowsAndWeekTotals)
{
    workdays(E1, QDate(2019, 1, 7), QDate(2019, 1, 11), QStringLiteral("08:00 12:00 13:00 17:00"));
    typePunches(E1, QDate(2019, 1, 14), QStringLiteral("08:30 12:00 13:00 18:15"));
    build(E1, Jan1, Jan31);
    closeBracket();

    const PgResult r = month(E1, Jan1, Jan31);
    ASSERT_EQ(r.columnCount(), 50);
    const QStringList k = kinds(r);
    ASSERT_FALSE(k.isEmpty());
    EXPECT_EQ(k.first(), QStringLiteral("31/12 20"));
    EXPECT_EQ(cells(r, 0, {Descricao, Nome, Func}), QStringLiteral("Janeiro 2019|Ana Teste|1001"));
    EXPECT_EQ(k.filter(QRegularExpression(QStringLiteral(" 1$"))).size(), 31);
    EXPECT_EQ(k.filter(QRegularExpression(QStringLiteral(" 5$"))),
              (QStringList{"06/01 5", "13/01 5", "20/01 5", "27/01 5"}));
    // rows come by date, then kind; each typed punch is a kind 3 row of its day in punch order
    QStringList week2;
    for (const QString& s : k)
        if (s.startsWith(QStringLiteral("13/01")) || s.startsWith(QStringLiteral("14/01")))
            week2 << s;
    EXPECT_EQ(week2, (QStringList{"13/01 1", "13/01 5", "14/01 1", "14/01 3", "14/01 3", "14/01 3", "14/01 3"}));
    EXPECT_EQ(cells(r, rowOf(r, QDate(2019, 1, 14), 3, 0), {OcMarc, OcStatus, OcInd}).section(QLatin1Char('|'), 0, 1),
              QStringLiteral("08:30|1"));
    EXPECT_EQ(cells(r, rowOf(r, QDate(2019, 1, 14), 3, 3), {OcMarc}), QStringLiteral("18:15"));

    // a day row: schedule, punches, durations ("" for zero), code, kind of schedule
    EXPECT_EQ(cells(r, rowOf(r, QDate(2019, 1, 7), 1),
                    {Descricao, H1, 5, 6, 7, M1, M2, 10, 11, 12, Trab, Atrb, Atraso, Hcod, IntInd, TipoExp}),
              QStringLiteral("|08:00|12:00|13:00|17:00|08:00|12:00|13:00|17:00|-|8:00|8:00|-|1    |1001|1"));
    // the week 07-13: five days of 8:00
    EXPECT_EQ(cells(r, rowOf(r, QDate(2019, 1, 13), 5), {Trab, Atrb, Atraso, Descricao, M1}),
              QStringLiteral("40:00|40:00|-|-|-"));
    // the week 14-20: the sums agree with the day rows, minute by minute
    const QString dayRow14 = cells(r, rowOf(r, QDate(2019, 1, 14), 1), {Trab, 19, Atraso});
    const QString total20 = cells(r, rowOf(r, QDate(2019, 1, 20), 5), {Trab, 19, Atraso});
    const PgResult sums = db().exec(
        QStringLiteral("SELECT dbo.fn_minutetohourlong(sum(dbo.sdt_minutes(cal_trab))), "
                       "dbo.fn_minutetohourlong(sum(dbo.sdt_minutes(cal_extra))), "
                       "       dbo.fn_minutetohourlong(sum(dbo.sdt_minutes(cal_desconto))) "
                       "FROM dbo.calculo WHERE cal_func = 1001 AND cal_data BETWEEN '2019-01-14' AND '2019-01-20'"));
    EXPECT_EQ(total20, QStringLiteral("%1|%2|%3")
                           .arg(sums.value(0, 0).toString(), sums.value(0, 1).toString(), sums.value(0, 2).toString()));
    EXPECT_NE(dayRow14, QStringLiteral("-|-|-"));
    // 28-31 January stand after the last Sunday: no total
    EXPECT_EQ(rowOf(r, QDate(2019, 1, 31), 5), -1);
    EXPECT_EQ(k.last(), QStringLiteral("31/01 1"));

    // a day without its calculation empties its week's hours, not the other weeks'
    db().exec(QStringLiteral("DELETE FROM dbo.calculo WHERE cal_func = 1001 AND cal_data = '2019-01-09'"));
    const PgResult r2 = month(E1, Jan1, Jan31);
    EXPECT_EQ(cells(r2, rowOf(r2, QDate(2019, 1, 13), 5), {Trab, Atrb}), QStringLiteral("-|-"));
    EXPECT_EQ(cells(r2, rowOf(r2, QDate(2019, 1, 20), 5), {Trab}), total20.section(QLatin1Char('|'), 0, 0));
}

// Headings of a range over two months; admission and dismissal inside the range; observations
// with their first line; an unknown employee has no rows at all.
TEST_F(PunchGrid, HeadingsAdmissionDismissalObservations)
{
    db().exec(QStringLiteral(
        "UPDATE dbo.funcionarios SET func_dt_adm = '2019-01-20', func_dt_dem = '2019-02-05' WHERE func_ind = 1001;"
        "INSERT INTO dbo.observacoes (obs_func, obs_data, obs_descricao) VALUES "
        " (1001, '2019-01-22', E'Primeira linha\\r\\nsegunda linha'), (1001, '2019-01-23', 'Uma linha só'),"
        " (1001, '2019-03-01', 'Fora do intervalo');"));
    const PgResult r = month(E1, QDate(2019, 1, 16), QDate(2019, 2, 15));
    EXPECT_EQ(kinds(r), (QStringList{"15/01 20", "20/01 0", "22/01 7", "23/01 7", "31/01 20", "05/02 9"}));
    EXPECT_EQ(cells(r, 0, {Descricao}), QStringLiteral("Janeiro 2019"));
    EXPECT_EQ(cells(r, 4, {Descricao}), QStringLiteral("Fevereiro 2019"));
    EXPECT_EQ(cells(r, 1, {Descricao}), QStringLiteral("Admissão"));
    EXPECT_EQ(cells(r, 5, {Descricao}), QStringLiteral("Demissão"));
    EXPECT_EQ(cells(r, 2, {OcObs}), QStringLiteral("Primeira linha"));
    EXPECT_EQ(cells(r, 3, {OcObs}), QStringLiteral("Uma linha só"));
    EXPECT_FALSE(r.value(2, OcInd).isNull());

    // one month: one heading; admission and dismissal outside the range give no row
    EXPECT_EQ(kinds(month(E1, QDate(2019, 3, 2), QDate(2019, 3, 31))), (QStringList{"01/03 20"}));
    EXPECT_EQ(month(4242, Jan1, Jan31).rowCount(), 0);
}

// Occurrence rows: a disregarded punch on the day it was filed into, an out-of-band punch on its
// own date, pre-assigned slots on request; holidays of the employee's own group only; the punch 1
// column of an unpunched day; the hour bank's credit, debit and running balance.
TEST_F(PunchGrid, OccurrencesHolidaysAndHourBank)
{
    workdays(E1, QDate(2019, 1, 14), QDate(2019, 1, 18), QStringLiteral("08:00 12:00 13:00 17:00"));
    build(E1, Jan1, Jan31);
    closeBracket();
    db().exec(QStringLiteral(
        // a badge punch of the 15th disregarded (status 5) but filed into the 16th; one out of band
        "INSERT INTO dbo.marcacoes (mrc_grupo, mrc_func, mrc_cracha, mrc_datahora, mrc_dataap, mrc_status, mrc_obs) "
        "VALUES"
        " (1000, 1001, 501, '2019-01-15 19:00', '2019-01-16', 5, 'Desconsiderada'),"
        " (1000, 1001, 501, '2019-01-17 03:10', NULL, 3, NULL),"
        " (1000, 1001, 501, '2019-01-16 21:00', '2019-01-16', 0, NULL);"
        "UPDATE dbo.aponta SET apo_ocorrencia2 = 'P' WHERE apo_func = 1001 AND apo_data = '2019-01-18';"
        // holidays on the 21st: the own group's (yearly and dated), another department's of the same
        // group and another group's
        "INSERT INTO dbo.grupos (gru_ind, gru_descricao) VALUES (2000, 'Outro');"
        "INSERT INTO dbo.empresas (emp_ind, emp_grupo, emp_cod, emp_nome) VALUES (1901, 1000, '901', 'Filial');"
        "INSERT INTO dbo.feriados (fer_grupo, fer_empresa, fer_mes, fer_dia, fer_data, fer_descricao) VALUES"
        " (2000, NULL, NULL, NULL, '2019-01-21', 'De outro grupo'), (1000, 1901, NULL, NULL, '2019-01-21', 'Da "
        "filial'),"
        " (1000, NULL, 1, 21, NULL, 'Anual'), (1000, NULL, NULL, NULL, '2019-01-21', 'Datado');"
        "UPDATE dbo.aponta SET apo_h = -994 WHERE apo_func = 1001 AND apo_data IN ('2019-01-21', '2019-01-22');"
        "INSERT INTO dbo.feriados (fer_grupo, fer_mes, fer_dia, fer_descricao) VALUES (2000, 1, 22, 'So do outro');"
        // hour bank: 1:00 before the range; 08/01 +0:30 and -0:10 with an absence entry; 10/01 -2:00
        "INSERT INTO dbo.bcohoras (bco_func, bco_data, bco_valor, bco_status, bco_descricao) VALUES"
        " (1001, '2018-12-20', '1:00', 1, NULL), (1001, '2019-01-08', '0:30', 1, NULL),"
        " (1001, '2019-01-08', '-0:10', 10, 'Falta compensada'), (1001, '2019-01-10', '-2:00', 1, NULL);"
        "UPDATE dbo.aponta SET apo_dsr = 1 WHERE apo_func = 1001 AND apo_data = '2019-01-09';"));

    const PgResult r = month(E1, Jan1, Jan31);
    const QDate d16(2019, 1, 16), d17(2019, 1, 17), d18(2019, 1, 18);
    // on the 16th, in punch order: the disregarded punch of the 15th, then the four typed ones; the
    // badge punch that counts is no occurrence; the out-of-band one stands on its own date
    EXPECT_EQ(cells(r, rowOf(r, d16, 3, 0), {OcMarc, OcStatus, OcObs}), QStringLiteral("19:00|5|Desconsiderada"));
    EXPECT_EQ(cells(r, rowOf(r, d16, 3, 4), {OcMarc, OcStatus}), QStringLiteral("17:00|2"));
    EXPECT_EQ(rowOf(r, d16, 3, 5), -1);
    EXPECT_EQ(cells(r, rowOf(r, d17, 3, 0), {OcMarc, OcStatus, OcObs}), QStringLiteral("03:10|3|MARCAÇÃO IGNORADA"));
    // pre-assigned slot 2 after the day's punches, with status 6 and no punch key
    EXPECT_EQ(cells(r, rowOf(r, d18, 3, 4), {OcMarc, OcStatus, OcObs, OcInd}),
              QStringLiteral("12:00|6|[MARCAÇÃO PRÉ-ASSINALADA]|-"));
    const PgResult noPre = month(E1, Jan1, Jan31, 0);
    EXPECT_EQ(rowOf(noPre, d18, 3, 4), -1);
    EXPECT_EQ(cells(noPre, rowOf(noPre, d18, 1), {M2}), QStringLiteral("12:00"));

    EXPECT_EQ(cells(r, rowOf(r, QDate(2019, 1, 21), 1), {Descricao}), QStringLiteral("FERIADO: Datado"));
    EXPECT_EQ(cells(r, rowOf(r, QDate(2019, 1, 22), 1), {Descricao}), QStringLiteral("-"));

    // unpunched days: the absence entry's description, else DSR on a paid rest day, else nothing
    EXPECT_EQ(cells(r, rowOf(r, QDate(2019, 1, 8), 1), {M1, Credito, Debito, Saldo}),
              QStringLiteral("Falta compensada|0:30|0:10|1:20"));
    EXPECT_EQ(cells(r, rowOf(r, QDate(2019, 1, 9), 1), {M1, Saldo}), QStringLiteral("DSR|-"));
    EXPECT_EQ(cells(r, rowOf(r, QDate(2019, 1, 10), 1), {M1, Credito, Debito, Saldo}),
              QStringLiteral("-|-|2:00|-0:40"));
    EXPECT_EQ(cells(r, rowOf(r, QDate(2019, 1, 13), 5), {Credito, Debito}), QStringLiteral("0:30|2:10"));
    // the day closes and its overtime/lateness flags come with the day rows
    EXPECT_EQ(cells(r, rowOf(r, d16, 1), {Apontado, 41, 45}), QStringLiteral("0|0|0"));
}

// One day of the department: every employee's day row first, then punches and justifications;
// a leave shows "AFASTAMENTO"; 41 columns.
TEST_F(PunchGrid, DepartmentDay)
{
    const QDate d(2019, 1, 16);
    typePunches(E1, d, QStringLiteral("08:00 12:00 13:00 17:00"));
    build(E1, Jan1, Jan31);
    build(E2, Jan1, Jan31);
    closeBracket();
    db().exec(QStringLiteral(
        "INSERT INTO dbo.justificativas (jus_func, jus_data, jus_valor, jus_descricao, jus_arquivo_nome) VALUES"
        " (1002, '2019-01-16', '1900-01-01 08:00', 'Atestado', 'atestado.pdf');"
        "UPDATE dbo.calculo SET cal_abono = '1900-01-01 08:00' WHERE cal_func = 1002 AND cal_data = '2019-01-16';"
        "UPDATE dbo.aponta SET apo_h = -998 WHERE apo_func = 1002 AND apo_data = '2019-01-16';"));

    const PgResult r = day(d);
    ASSERT_EQ(r.columnCount(), 41);
    QStringList rows;
    for (int i = 0; i < r.rowCount(); ++i)
        rows << cells(r, i, {Nome, Tipo});
    EXPECT_EQ(rows, (QStringList{"Ana Teste|1", "Ana Teste|3", "Ana Teste|3", "Ana Teste|3", "Ana Teste|3",
                                 "Bruno Teste|1", "Bruno Teste|2"}));
    EXPECT_EQ(r.value(0, Data).toDate(), d);
    EXPECT_EQ(cells(r, 0, {M1, Trab, Saldo}), QStringLiteral("08:00|8:00|-"));
    EXPECT_EQ(cells(r, 5, {Descricao, Abono}), QStringLiteral("AFASTAMENTO|8:00"));
    EXPECT_EQ(cells(r, 6, {OcObs, OcMarc, OcInd}).section(QLatin1Char('|'), 0, 1),
              QStringLiteral("Justificativa: Atestado|08:00"));

    // the employee's month carries the attachment's name on every row of that date
    const PgResult m = month(E2, d, d);
    for (int i = 0; i < m.rowCount(); ++i) {
        if (m.value(i, Data).toDate() == d) {
            EXPECT_EQ(m.value(i, Arquivo).toString(), QStringLiteral("atestado.pdf")) << i;
        }
    }
    EXPECT_EQ(cells(m, rowOf(m, d, 2), {OcObs}), QStringLiteral("Atestado"));

    // another department (a sub-department of nothing here) has no rows
    db().exec(QStringLiteral(
        "INSERT INTO dbo.empresas (emp_ind, emp_grupo, emp_cod, emp_nome) VALUES (1100, 1000, '901', 'Outra')"));
    EXPECT_EQ(day(d, 1100).rowCount(), 0);
}

// The kind of each employee's day in the department's day is that employee's own: a per-day
// schedule, a leave, a holiday of one sub-department only, a weekend.
TEST_F(PunchGrid, DepartmentDayKindsAreEachEmployees)
{
    db().exec(QStringLiteral(
        "INSERT INTO dbo.empresas (emp_ind, emp_grupo, emp_cod, emp_nome) VALUES (1001, 1000, '900.001', 'Filial');"
        "UPDATE dbo.funcionarios SET func_empresa = 1001 WHERE func_ind = 1002;"
        "INSERT INTO dbo.feriados (fer_grupo, fer_descricao, fer_data, fer_empresa) VALUES (1000, 'Da filial', "
        "'2019-01-17', 1001);"
        "INSERT INTO dbo.hmovel (hrm_func, hrm_data, hrm_horario) VALUES (1001, '2019-01-16', 1001);"
        "INSERT INTO dbo.afastamentos (afa_func, afa_data1, afa_data2, afa_descricao_espelho, afa_descricao_sistema) "
        "VALUES (1002, '2019-01-16', '2019-01-16', 'A', 'A');"));
    build(E1, Jan1, Jan31);
    build(E2, Jan1, Jan31);
    closeBracket();
    struct Case {
        QDate day;
        const char* kinds;  // "Ana|Bruno"
    };
    const Case cases[] = {{QDate(2019, 1, 15), "1|1"},
                          {QDate(2019, 1, 16), "2|0"},
                          {QDate(2019, 1, 17), "1|0"},
                          {QDate(2019, 1, 20), "0|0"}};
    for (const Case& c : cases) {
        const PgResult r = day(c.day);
        QStringList kinds;
        for (int i = 0; i < r.rowCount(); ++i)
            if (r.value(i, Tipo).toInt() == 1) {
                kinds << r.value(i, TipoExp).toString();
                EXPECT_EQ(r.value(i, TipoExp).toInt(),
                          db().scalar(QStringLiteral("SELECT dbo.fn_get_tipo_expediente($1, $2)"),
                                      {r.value(i, Func).toInt(), c.day})
                              .toInt());
            }
        EXPECT_EQ(kinds.join(QLatin1Char('|')), QString::fromLatin1(c.kinds))
            << qPrintable(c.day.toString(Qt::ISODate));
    }
}

// The department day read employee by employee through the day tables' indexes, with the
// registers and the punches shown apart read for the day as sets, gives, row for row and column
// for column, what it gave when it read the day by an array of every employee and asked each
// day's kind of schedule with the row's date (the former function, kept in
// data/punchgrid_dia_antes.sql): every day of a month, for the company, a department, a department
// below it and a department without employees. The month holds per-day schedules, leaves (one
// without end), vacations (and a kind that is not one), rotations (one without end), a weekday's
// own assignment, holidays, days off and rest days, and punches shown apart of every kind.
TEST_F(PunchGrid, DepartmentDaySameRowsAsBefore)
{
    QFile antes(QFileInfo(QStringLiteral(TK_FIXTURE)).dir().filePath(QStringLiteral("data/punchgrid_dia_antes.sql")));
    ASSERT_TRUE(antes.open(QIODevice::ReadOnly)) << qPrintable(antes.fileName());
    db().exec(QString::fromUtf8(antes.readAll()));
    db().exec(QStringLiteral(
        "INSERT INTO dbo.empresas (emp_ind, emp_grupo, emp_cod, emp_nome) VALUES"
        " (1001, 1000, '900.001', 'Filial'), (1002, 1000, '900.001.001', 'Setor'), (1100, 1000, '901', 'Outra');"
        "INSERT INTO dbo.funcionarios (func_ind, func_empresa, func_nome, func_dt_adm, func_pwd, func_tabparam, "
        "func_valordsr, func_pis) VALUES"
        " (1003, 1001, 'Carla Teste', '2018-01-01', '', 1000, '1900-01-01 07:20', '11111111111'),"
        " (1004, 1002, 'Ana Teste', '2019-01-08', '', 1000, '1900-01-01 07:20', '22222222222'),"
        " (1005, 1100, 'Davi Teste', '2018-01-01', '', 1000, '1900-01-01 07:20', '33333333333');"
        "INSERT INTO dbo.crachas (cra_func, cra_numero, cra_datainicial) VALUES"
        " (1003, 503, '2018-01-01'), (1004, 504, '2018-01-01'), (1005, 505, '2018-01-01');"
        "INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario) VALUES"
        " (1003, 0, '2018-01-01', 1002), (1004, 0, '2018-01-01', 1008), (1005, 0, '2018-01-01', 1001);"
        // clock punches of every workday (badge), a few of them missing or late
        "INSERT INTO dbo.marcacoes (mrc_grupo, mrc_func, mrc_cracha, mrc_datahora, mrc_status)"
        " SELECT 1000, f.f, f.c, d + t, 0"
        "   FROM (VALUES (1002, 502), (1003, 503), (1004, 504), (1005, 505)) f(f, c)"
        "  CROSS JOIN generate_series('2019-01-02'::timestamp, '2019-01-31', '1 day') d"
        "  CROSS JOIN LATERAL (SELECT unnest(CASE f.f WHEN 1003 THEN ARRAY[interval '14:05', '22:10']"
        "                                    ELSE ARRAY[interval '08:02', '12:00', '13:01', '17:20'] END) t) x"
        "  WHERE extract(isodow FROM d) < 6 AND (extract(day FROM d)::int + f.f) % 9 <> 0;"
        "INSERT INTO dbo.afastamentos (afa_func, afa_data1, afa_data2, afa_descricao_espelho, afa_descricao_sistema) "
        "VALUES (1003, '2019-01-21', '2019-01-23', 'Atestado', 'Atestado');"
        "INSERT INTO dbo.feriados (fer_grupo, fer_empresa, fer_data, fer_descricao) VALUES"
        " (1000, 1001, '2019-01-17', 'Da filial'), (1000, NULL, '2019-01-25', 'Da cidade');"
        "INSERT INTO dbo.hmovel (hrm_func, hrm_data, hrm_horario) VALUES (1002, '2019-01-16', 1003);"
        "INSERT INTO dbo.afastamentos (afa_func, afa_data1, afa_data2, afa_descricao_espelho, afa_descricao_sistema) "
        "VALUES (1005, '2019-01-29', NULL, 'Licença', 'Licença');"
        "INSERT INTO dbo.ferias (fer_func, fer_data1, fer_data2, fer_descricao_sistema, fer_descricao_espelho, "
        "fer_tipo) "
        "VALUES (1005, '2019-01-02', '2019-01-04', 'Férias', 'Férias', 'C'),"
        " (1003, '2019-01-28', '2019-01-30', 'Outras', 'Outras', 'A');"
        // two-day rotation from Monday 14/01 (S2, then a day off): to the 25th, and from the 28th on
        "INSERT INTO dbo.escalas (esc_ind, esc_grupo, esc_descricao, esc_inicio, esc_ndias, esc_dia1, esc_dia2, "
        "esc_sobreporfer) VALUES (1000, 1000, 'R', '2019-01-14', 2, 1002, -990, 0);"
        "INSERT INTO dbo.horaescala (hre_func, hre_datainicial, hre_datafinal, hre_escala) VALUES"
        " (1005, '2019-01-14', '2019-01-25', 1000), (1004, '2019-01-28', NULL, 1000);"
        // Saturdays have their own assignment for one employee
        "INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario) VALUES (1004, 7, '2018-01-01', 1013);"));
    workdays(E1, QDate(2019, 1, 7), QDate(2019, 1, 18), QStringLiteral("08:00 12:00 13:00 17:00"));
    typePunches(1004, QDate(2019, 1, 15), QStringLiteral("09:00 18:00"));
    for (int f : {E1, E2, 1003, 1004, 1005})
        build(f, Jan1, Jan31);
    closeBracket();
    db().exec(QStringLiteral(
        // disregarded, out of band (filed into no day) and typed punches after the build
        "INSERT INTO dbo.marcacoes (mrc_grupo, mrc_func, mrc_cracha, mrc_datahora, mrc_dataap, mrc_status, mrc_obs) "
        "VALUES (1000, 1002, 502, '2019-01-09 19:00', '2019-01-10', 5, 'Desconsiderada'),"
        " (1000, 1003, 503, '2019-01-11 03:10', NULL, 3, NULL), (1000, 1002, 502, '2019-01-11 23:50', NULL, 3, NULL),"
        " (1000, 1004, NULL, '2019-01-14 07:00', '2019-01-14', 1, 'Esquecida'),"
        // typed with a blank PIS, filed into the day before its own date; read by PIS (not shown);
        // disregarded and filed into no day
        " (1000, 1003, NULL, '2019-01-16 01:30', '2019-01-15', 2, NULL),"
        " (1000, 1001, NULL, '2019-01-18 12:05', '2019-01-18', 1, 'Pelo PIS'),"
        " (1000, 1002, 502, '2019-01-22 15:00', NULL, 5, NULL);"
        "UPDATE dbo.marcacoes SET mrc_pis = ' ' WHERE mrc_func = 1003 AND mrc_datahora = '2019-01-16 01:30';"
        "UPDATE dbo.marcacoes SET mrc_pis = '12345678901' WHERE mrc_obs = 'Pelo PIS';"
        "INSERT INTO dbo.justificativas (jus_func, jus_data, jus_valor, jus_descricao) VALUES"
        " (1002, '2019-01-09', '1900-01-01 08:00', 'Atestado'), (1003, '2019-01-14', '1900-01-01 02:00', 'Consulta'),"
        " (1005, '2019-01-14', '1900-01-01 01:00', 'Banco');"
        "UPDATE dbo.calculo SET cal_abono = '1900-01-01 02:00' WHERE cal_func = 1003 AND cal_data = '2019-01-14';"
        "INSERT INTO dbo.bcohoras (bco_func, bco_data, bco_valor, bco_status, bco_descricao) VALUES"
        " (1001, '2019-01-08', '0:30', 1, NULL), (1001, '2019-01-08', '-0:10', 10, 'Falta compensada'),"
        " (1003, '2019-01-10', '-2:00', 1, NULL);"
        "UPDATE dbo.aponta SET apo_h = -994 WHERE apo_data IN ('2019-01-17', '2019-01-25') AND apo_func IN (1001, "
        "1003);"
        "UPDATE dbo.calculo SET cal_apontado = 1 WHERE cal_func = 1001 AND cal_data = '2019-01-15';"
        "ANALYZE dbo.aponta, dbo.calculo, dbo.marcacoes"));

    auto rows = [&](const char* function, const QDate& d, int depto) {
        const PgResult r =
            db().exec(QStringLiteral("SELECT * FROM dbo.%1(p_data => $1, p_depto => $2)").arg(QLatin1String(function)),
                      {d, depto});
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i) {
            QStringList c;
            for (int k = 0; k < r.columnCount(); ++k)
                c << (r.value(i, k).isNull() ? QStringLiteral("NULL") : r.value(i, k).toString());
            out << c.join(QLatin1Char('|'));
        }
        return out;
    };
    int compared = 0;
    for (QDate d = Jan1; d <= Jan31; d = d.addDays(1))
        for (int depto : {1000, 1001, 1002, 1100, 1200}) {
            const QStringList now = rows("rst_apontamento_data", d, depto);
            EXPECT_EQ(now, rows("rst_apontamento_data_antes", d, depto))
                << qPrintable(d.toString(Qt::ISODate)) << " " << depto;
            compared += int(now.size());
        }
    // the month had every kind of row to compare
    EXPECT_GT(compared, 300);
    // day rows, justifications and punches shown apart, holidays named: all of them compared
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT string_agg(DISTINCT r.apo_tipo_detalhe::text, ' ') "
                                         "FROM generate_series('2019-01-01'::timestamp, '2019-01-31', '1 day') d "
                                         "CROSS JOIN LATERAL dbo.rst_apontamento_data(d, 1000) r"))
                  .toString(),
              QStringLiteral("1 2 3"));
    EXPECT_GT(db().scalar(QStringLiteral("SELECT count(*) FROM dbo.rst_apontamento_data('2019-01-17', 1000) r "
                                         "WHERE r.apo_descricao LIKE 'FERIADO: %'"))
                  .toInt(),
              0);
    // every kind of schedule and every special day code came up in the days compared
    const PgResult seen = db().exec(
        QStringLiteral("SELECT string_agg(DISTINCT r.apo_tipo_expediente::text, ' '), "
                       "       string_agg(DISTINCT r.apo_int_ind::text, ' ') FILTER (WHERE r.apo_int_ind < 0) "
                       "  FROM generate_series('2019-01-01'::timestamp, '2019-01-31', '1 day') d "
                       " CROSS JOIN (VALUES (1000), (1100)) p(depto) "
                       " CROSS JOIN LATERAL dbo.rst_apontamento_data(d, p.depto) r WHERE r.apo_tipo_detalhe = 1"));
    EXPECT_EQ(seen.value(0, 0).toString(), QStringLiteral("0 1 2 3"));
    EXPECT_EQ(seen.value(0, 1).toString(), QStringLiteral("-990 -994 -996 -998 -999"));
}

// The result panel: overtime of the four kinds, the lateness of days without an absence, the
// absent days; "0:00" and 0 when nothing was computed; texts of seven characters.
TEST_F(PunchGrid, Summary)
{
    auto summary = [&](const QDate& d1, const QDate& d2) {
        const PgResult r =
            db().exec(QStringLiteral("SELECT extras, descontos, faltas FROM dbo.resultados_resumo(p_func => $1, "
                                     "p_datainicial => $2, p_datafinal => $3)"),
                      {E1, d1, d2});
        return QStringLiteral("[%1][%2]%3")
            .arg(r.value(0, 0).toString(), r.value(0, 1).toString(), r.value(0, 2).toString());
    };
    EXPECT_EQ(summary(Jan1, Jan31), QStringLiteral("[0:00   ][0:00   ]0"));

    typePunches(E1, QDate(2019, 1, 14), QStringLiteral("08:30 12:00 13:00 17:00"));
    typePunches(E1, QDate(2019, 1, 15), QStringLiteral("07:00 12:00 13:00 17:00"));
    build(E1, QDate(2019, 1, 14), QDate(2019, 1, 16));
    closeBracket();
    db().exec(QStringLiteral("UPDATE dbo.calculo SET cal_extran = '1900-01-01 00:45', cal_extraf = '1900-01-01 00:15' "
                             "WHERE cal_func = 1001 AND cal_data = '2019-01-15'"));
    // 14th late 0:30, 15th 1:00 + 0:45 + 0:15 overtime, 16th absent (its 8:00 not in the discounts)
    EXPECT_EQ(summary(QDate(2019, 1, 14), QDate(2019, 1, 16)), QStringLiteral("[2:00   ][0:30   ]1"));
    EXPECT_EQ(summary(QDate(2019, 1, 16), QDate(2019, 1, 16)), QStringLiteral("[0:00   ][0:00   ]1"));
}
