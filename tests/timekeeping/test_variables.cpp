// Payroll variables on the small company of fixture.sql: day results are written straight into
// Calculo so each case states exactly what the payroll receives.
#include "DayCalcSupport.h"

using namespace daycalc;

namespace {

// Each case feeds the payroll through day() or its own SQL and compares what the database
// functions return or leave in their tables. Expected texts are exact, so a change in the order of
// the rows fails a case as surely as a wrong amount.
class Variables : public DaySuite {
protected:
    // Gives every case the same starting parameters: worked time and overtime bands both in mode
    // 'M', absences in mode 'D'. With these the worked and absence events come out as days, such
    // as 010=30d and 040=1d. A case needing another mode updates the same parameter row
    // afterwards. The three limits of band table 3000 are widths, not running totals, so together
    // they hold 2:00 + 2:00 + 1:00 = 5:00.
    void SetUp() override
    {
        // The base set-up has to come first, because the UPDATE below expects parameter row 1000
        // to exist. An UPDATE that matches no row raises no error, and the cases would then run on
        // the wrong parameters.
        DaySuite::SetUp();
        // events 010 worked, 020 lateness, 030 DSR discount, 040 absences, 050 DSR, 060 night,
        // 071..074 overtime bands, 081 night band, 090 typed
        db().exec(QStringLiteral(
            "INSERT INTO dbo.eventos (eve_ind, eve_grupo, eve_cod, eve_descricao, eve_porcentagem) VALUES "
            "(2010, 1000, 10, 'TRABALHADAS', NULL), (2020, 1000, 20, 'ATRASOS', NULL), (2030, 1000, 30, 'DESC DSR', "
            "NULL), "
            "(2040, 1000, 40, 'FALTAS', NULL), (2050, 1000, 50, 'DSR', NULL), (2060, 1000, 60, 'NOTURNO', 20), "
            "(2071, 1000, 71, 'EXTRA 50%', 50), (2072, 1000, 72, 'EXTRA 60%', 60), (2073, 1000, 73, 'EXTRA 100%', "
            "100), "
            "(2074, 1000, 74, 'EXTRA 150%', 150), (2081, 1000, 81, 'EXTRA NOT', 80), (2090, 1000, 90, 'PREMIO', NULL);"
            "INSERT INTO dbo.faixas (fai_ind, fai_grupo, fai_descricao, fai_ate1, fai_ate2, fai_ate3, fai_evento1, "
            "fai_evento2, fai_evento3) "
            "VALUES (3000, 1000, 'F', '2:00', '2:00', '1:00', 2071, 2072, 2073);"
            "UPDATE dbo.parametros SET par_tipo_lancamento_trab = 'M', par_eventotrab = 2010, par_eventoatr = 2020, "
            " par_eventoddsr = 2030, par_eventofaltas = 2040, par_tipolancamentofaltas = 'D', par_eventodsr = 2050, "
            " par_eventonot1 = 2060, par_extras_faixa = 3000, par_tipo_faixa_extra = 'M' WHERE par_ind = 1000;"));
    }

    // One computed day: "EXTRA=1:00 DESC=0:30 ..." over zeros.
    void day(int func, int d, const QString& values)
    {
        // Names and values grow in step, one pair per entry, since the INSERT matches them by
        // position. The day is padded to two digits in a fixed month, so d = 2 becomes
        // '2019-01-02'.
        QStringList cols{QStringLiteral("cal_func"), QStringLiteral("cal_data")};
        QStringList vals{QString::number(func), QStringLiteral("'2019-01-%1'").arg(d, 2, 10, QLatin1Char('0'))};
        for (const QString& kv : values.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // The part before the sign names the column and the rest is the time: "EXTRA=3:00"
            // fills cal_extra with 3:00. A misspelt name therefore shows up as an SQL error on an
            // unknown column, not as a silent zero.
            const int eq = kv.indexOf(QLatin1Char('='));
            cols << QStringLiteral("cal_") + kv.left(eq).toLower();
            // The time passes through minutes on its way to the column type, 7:20 being 440
            // minutes, so cases can write durations the way the expected results show them.
            vals << QStringLiteral("dbo.sdt_from_minutes(dbo.fn_hourlongtominute('%1'))").arg(kv.mid(eq + 1));
        }
        db().exec(QStringLiteral("INSERT INTO dbo.calculo (%1) VALUES (%2)").arg(cols.join(u','), vals.join(u',')));
    }

    // "010=20d 020=0:30 ..." for the employee, from the returned rows.
    QString variables(int func, const QDate& d1 = QDate(2019, 1, 1), const QDate& d2 = QDate(2019, 1, 30))
    {
        // The query has no ORDER BY, so rows are joined exactly as the function returns them. Both
        // dates count: the default period of 1 to 30 January makes 30 days.
        const PgResult r =
            db().exec(QStringLiteral("SELECT \"EVE_COD\", \"VAR_VALOR\", \"VAR_DIAS\" FROM dbo.rst_variaveis("
                                     "p_func => $1, p_datainicial => $2, p_datafinal => $3)"),
                      {func, d1, d2});
        // A row with VAR_DIAS set gets a "d" after its value, which tells days from hours or
        // money. When no row comes back the result is an empty string, which one of the cases
        // expects.
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i)
            out << r.value(i, 0).toString() + u'=' + r.value(i, 1).toString() +
                       (r.value(i, 2).isNull() ? QString() : QStringLiteral("d"));
        return out.join(u' ');
    }
};

// The day that is wholly absent (DESCONTO equal to FALTAHORA) counts as one absence day and adds
// nothing to lateness, so 020 stays at the 0:30 of day 2. It does not lower the worked days
// either: 010 remains 30d.
TEST_F(Variables, MonthlyPaidDaysLatenessAbsencesNightAndBands)
{
    // Night time and its excused part are paid together under one event: 1:00 + 0:10 = 1:10.
    day(E1, 2, "DESCONTO=0:30 NOTURNO=1:00 ABONO_NOTURNO=0:10");
    day(E1, 3, "DESCONTO=8:00 FALTAHORA=8:00");
    day(E1, 4, "EXTRA=3:00 DDSR=7:20");
    day(E1, 5, "EXTRA=3:30");
    // 6:30 overtime over bands 2:00, 2:00, 1:00: the 1:30 above the table stays with the last band
    EXPECT_EQ(variables(E1), QStringLiteral("010=30d 020=0:30 030=7:20 040=1d 060=1:10 071=2:00 072=2:00 073=2:30"));
}

// Worked days are the period's 30 days less those before admission, after dismissal, on vacation
// or on leave. Admission on the 11th leaves 11 to 30, 20 days. The vacation from December costs
// only its five January days, giving 25. The two leaves cost 2 days and, for the one with no end
// date, 28 to 30, so 25 again. With no day left, event 010 is missing altogether instead of
// showing zero.
TEST_F(Variables, WorkedDaysOfTheMonthlyPaid)
{
    struct Case {
        const char* name;
        const char* setup;
        const char* expected;
    } cases[] = {
        {"admitted_on_the_11th", "UPDATE dbo.funcionarios SET func_dt_adm = '2019-01-11' WHERE func_ind = 1001",
         "010=20d"},
        {"dismissed_on_the_20th", "UPDATE dbo.funcionarios SET func_dt_dem = '2019-01-20' WHERE func_ind = 1001",
         "010=20d"},
        {"vacation_clipped",
         "INSERT INTO dbo.ferias (fer_func, fer_data1, fer_data2, fer_descricao_sistema, fer_descricao_espelho) "
         "VALUES (1001, '2018-12-20', '2019-01-05', 'F', 'Férias')",
         "010=25d"},
        {"leave_after_the_period_ignored",
         "INSERT INTO dbo.afastamentos (afa_func, afa_data1, afa_data2, afa_descricao_espelho, "
         "afa_descricao_sistema) VALUES (1001, '2019-02-10', NULL, 'A', 'A')",
         "010=30d"},
        {"two_leaves_summed",
         "INSERT INTO dbo.afastamentos (afa_func, afa_data1, afa_data2, afa_descricao_espelho, afa_descricao_sistema) "
         "VALUES (1001, '2019-01-03', '2019-01-04', 'A', 'A'), (1001, '2019-01-28', NULL, 'B', 'B')",
         "010=25d"},
        {"open_leave_all_month",
         "INSERT INTO dbo.afastamentos (afa_func, afa_data1, afa_data2, afa_descricao_espelho, afa_descricao_sistema) "
         "VALUES (1001, '2018-06-01', NULL, 'A', 'A')",
         ""},
    };
    for (const Case& c : cases) {
        // A savepoint needs an open transaction, so the suite must already be inside one here. It
        // lets every case alter the same employee from the same starting state.
        db().exec(QStringLiteral("SAVEPOINT c"));
        db().exec(QString::fromUtf8(c.setup));
        EXPECT_EQ(variables(E1), QString::fromUtf8(c.expected)) << c.name;
        // Undoes this case's rows before the next one. Without it the admission date of the first
        // case would still shorten the later ones. Reusing the name is fine: PostgreSQL rolls back
        // to the newest savepoint called c.
        db().exec(QStringLiteral("ROLLBACK TO SAVEPOINT c"));
    }
}

TEST_F(Variables, HourlyKindsAndDailyBands)
{
    // Overtime here is 2:30 by day and 0:30 by night, with 2:30 more on the next day. The monthly
    // split without a night table takes them as one sum of 5:30: 2:00, 2:00 and the remaining 1:30
    // in the last band.
    day(E1, 2, "TRAB=9:00 TRABN=1:00 ABONO=1:00 DSR=7:20 EXTRA=2:30 EXTRAN=0:30");
    // Worked and night time are equal, so this day adds nothing to event 010 and contributes only
    // its overtime.
    day(E1, 3, "TRAB=4:00 TRABN=4:00 EXTRA=2:30");
    db().exec(QStringLiteral("UPDATE dbo.parametros SET par_tipo_lancamento_trab = 'T' WHERE par_ind = 1000"));
    // worked 9:00 (4:00 not above the night work) + excused 1:00; DSR paid; no lateness or absences
    EXPECT_EQ(variables(E1), QStringLiteral("010=10:00 050=7:20 071=2:00 072=2:00 073=1:30"));

    // daily bands: each day split alone; a night table splits night overtime apart
    db().exec(
        QStringLiteral("UPDATE dbo.parametros SET par_tipo_faixa_extra = 'D', par_tipo_lancamento_trab = 'F', "
                       "par_horasfixaslancar = '220:00' WHERE par_ind = 1000;"
                       "UPDATE dbo.faixas SET fai_not_ate1 = '5:00', fai_not_evento1 = 2081 WHERE fai_ind = 3000"));
    // Each day's 2:30 splits into 2:00 and 0:30, so two days give 4:00 and 1:00 and the third band
    // is not reached. The 0:30 of night overtime moves to event 081. In mode 'F' the fixed 220:00
    // replaces the computed hours, and the DSR row of the previous result is gone.
    EXPECT_EQ(variables(E1), QStringLiteral("010=220:00 071=4:00 072=1:00 081=0:30"));
}

TEST_F(Variables, BandSplitReportsWhatTheTableCannotHold)
{
    // The split writes its rows to the temporary table dbtvariaveis, so the table has to exist
    // before the first call.
    db().exec(QStringLiteral("SELECT dbo.variavel_criar_tabela()"));
    struct Case {
        const char* extra;
        // Minutes above the sum of the bands: 6:30 less 5:00 leaves 1:30, which is 90. They are
        // reported and still posted, so the last band shows 1:00 + 1:30 = 2:30.
        int beyond;
        const char* rows;
    } cases[] = {
        {"4:30", 0, "2071=2:00 2072=2:00 2073=0:30"},
        {"6:30", 90, "2071=2:00 2072=2:00 2073=2:30"},
        {"0:00", 0, ""},
    };
    for (const auto& c : cases) {
        // Rows of the previous case would otherwise appear in this one's result.
        db().exec(QStringLiteral("DELETE FROM dbtvariaveis"));
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT dbo.variavel_decompor_faixa(1001, $1, 3000)"),
                              {QString::fromUtf8(c.extra)})
                      .toInt(),
                  c.beyond)
            << c.extra;
        // string_agg over no rows gives NULL, so coalesce turns it into the empty text the 0:00
        // case expects. btrim keeps padding around the hours out of the comparison.
        EXPECT_EQ(
            db()
                .scalar(QStringLiteral(
                    "SELECT coalesce(string_agg(var_evento || '=' || btrim(var_horas), ' ' ORDER BY var_evento), '') "
                    "FROM dbtvariaveis"))
                .toString(),
            QString::fromUtf8(c.rows))
            << c.extra;
    }
    // a band table without any band posts nothing and says so
    db().exec(QStringLiteral("DELETE FROM dbtvariaveis; INSERT INTO dbo.faixas (fai_ind, fai_grupo, fai_descricao) "
                             "VALUES (3001, 1000, 'V')"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT dbo.variavel_decompor_faixa(1001, '1:00', 3001)")).toInt(), 60);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM dbtvariaveis")).toInt(), 0);
    db().exec(QStringLiteral("DROP TABLE pg_temp.dbtvariaveis"));
}

// Hours and money for the same event live in separate rows, and repeated hours add up: 1:30 + 0:45
// = 2:15. Zero hours, a zero value and hours without an event leave no row. An absence date is
// stored without an event, under the order it was given.
TEST_F(Variables, SaveKeepsOneKindPerRow)
{
    db().exec(QStringLiteral("SELECT dbo.variavel_criar_tabela();"
                             "SELECT dbo.variavel_salvar(1001, 2090, p_horas => '1:30');"
                             "SELECT dbo.variavel_salvar(1001, 2090, p_horas => '0:45');"
                             "SELECT dbo.variavel_salvar(1001, 2090, p_valor => 10.5);"
                             "SELECT dbo.variavel_salvar(1001, 2090, p_valor => 0);"
                             "SELECT dbo.variavel_salvar(1001, 2090, p_horas => '0:00');"
                             "SELECT dbo.variavel_salvar(1001, NULL, p_horas => '1:00');"
                             "SELECT dbo.variavel_salvar(1001, p_faltadata => '2019-01-03', p_ordem => 2);"));
    // concat skips NULLs, so an unset column shows as nothing between two slashes. Rows saved
    // without an absence date still carry a date, whose day prints as 01. The hours row comes
    // before the money row because PostgreSQL sorts NULL hours last.
    EXPECT_EQ(
        db()
            .scalar(QStringLiteral(
                "SELECT string_agg(concat(var_evento, '/', btrim(var_horas), '/', var_valor, '/', "
                "to_char(var_faltadata, 'DD'), '/', var_ordem), ' ' ORDER BY var_ordem, var_horas) FROM dbtvariaveis"))
            .toString(),
        QStringLiteral("2090/2:15//01/0 2090//10.5000/01/0 ///03/2"));
    // The pg_temp prefix limits the drop to this session's temporary table, leaving alone a
    // permanent one of the same name.
    db().exec(QStringLiteral("DROP TABLE pg_temp.dbtvariaveis"));
}

// Typed entries with no month or with January of 2019 count for this period: 1:00 + 2:30 = 3:30.
// The typed value for event 2020 appears as 150,25 although no lateness was computed, since both
// days are whole absences.
TEST_F(Variables, TypedVariablesAndAbsenceDates)
{
    day(E1, 3, "DESCONTO=8:00 FALTAHORA=8:00");
    day(E1, 7, "DESCONTO=8:00 FALTAHORA=8:00");
    db().exec(QStringLiteral("INSERT INTO dbo.variaveis (var_func, var_evento, var_hora, var_valor, var_mes, var_ano, "
                             "var_lancadopor) VALUES "
                             "(1001, 2090, '1:00', NULL, NULL, NULL, 1), (1001, 2090, '2:30', NULL, 1, 2019, 1), "
                             "(1001, 2090, '9:00', NULL, 2, 2019, 1), (1001, 2020, NULL, 150.25, 1, 2019, 1)"));
    // typed hours of every period and of January add up; February's are not taken; a value gets its own row
    EXPECT_EQ(variables(E1), QStringLiteral("010=30d 020=150,25 040=2d 090=3:30"));

    // with a group the export layout is read: the absence event goes last and each absence day follows
    db().exec(QStringLiteral(
        "INSERT INTO dbo.configvariaveis (lva_grupo, lva_falta_inidata, lva_falta_tamdata) VALUES (1000, 10, 8);"
        "CREATE TEMP TABLE dbtfuncionarios (func integer); INSERT INTO dbtfuncionarios VALUES (1001);"
        "SELECT dbo.variavel_criar_tabela();"
        "SELECT dbo.rst_variaveis(p_datainicial => '2019-01-01', p_datafinal => '2019-01-30', p_criartmp => 0)"));
    // With p_criartmp => 0 the rows stay in the table created just before, where they can be read.
    // The order number ranks them: 0 for ordinary events, 1 for the absence event, 2 for the days
    // of absence, which have no event and so show their date.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT string_agg(concat(var_ordem, ':', coalesce(var_evento::text, "
                                         "to_char(var_faltadata, 'DD'))), ' ' "
                                         "ORDER BY var_ordem, var_evento, var_faltadata) FROM dbtvariaveis"))
                  .toString(),
              QStringLiteral("0:2010 0:2020 0:2090 1:2040 2:03 2:07"));
    // one employee alone is read in his own group's layout: the same rows
    db().exec(QStringLiteral("DELETE FROM dbtvariaveis;"
                             "SELECT dbo.rst_variaveis(p_func => 1001, p_datainicial => '2019-01-01', p_datafinal => "
                             "'2019-01-30', p_criartmp => 0)"));
    // The table was emptied before this second run; leftover rows of the first would show up
    // beside the new ones.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT string_agg(concat(var_ordem, ':', coalesce(var_evento::text, "
                                         "to_char(var_faltadata, 'DD'))), ' ' "
                                         "ORDER BY var_ordem, var_evento, var_faltadata) FROM dbtvariaveis"))
                  .toString(),
              QStringLiteral("0:2010 0:2020 0:2090 1:2040 2:03 2:07"));
    db().exec(QStringLiteral("DROP TABLE pg_temp.dbtvariaveis; DROP TABLE dbtfuncionarios"));
}

TEST_F(Variables, TypingIsOneTransactionAndAddsToTheSamePeriod)
{
    auto typed = [&] {
        return db()
            .scalar(QStringLiteral(
                "SELECT coalesce(string_agg(concat(var_func, ':', var_evento, '=', btrim(var_hora), var_valor, '@', "
                "coalesce(var_mes::text, 'I')), ' ' ORDER BY var_func, var_evento, var_mes), '') FROM dbo.variaveis"))
            .toString();
    };
    // Every employee gets every event, while event, value and hours are matched by position. Two
    // employees and two events make four rows; the entry that is NULL throughout adds none, and
    // the 0:00 beside 12.5 is not stored.
    db().exec(QStringLiteral("SELECT dbo.variaveis_digitar(ARRAY[1001, 1002], ARRAY[2090, 2020, NULL]::integer[], "
                             "ARRAY[NULL, 12.5, NULL]::numeric[], ARRAY['1:30', '0:00', NULL], 1, 2019, 1)"));
    EXPECT_EQ(typed(), QStringLiteral("1001:2020=12.5000@1 1001:2090=1:30@1 1002:2020=12.5000@1 1002:2090=1:30@1"));
    // the same event and period typed again adds up instead of failing half-way
    db().exec(QStringLiteral(
        "SELECT dbo.variaveis_digitar(ARRAY[1001], ARRAY[2090], ARRAY[NULL]::numeric[], ARRAY['0:45'], 1, 2019, 1)"));
    // No month and no year is a period of its own: the 2:00 becomes a separate row, while
    // January's row holds 1:30 + 0:45 = 2:15.
    db().exec(QStringLiteral("SELECT dbo.variaveis_digitar(ARRAY[1001], ARRAY[2090], ARRAY[NULL]::numeric[], "
                             "ARRAY['2:00'], NULL, NULL, 1)"));
    EXPECT_EQ(
        typed(),
        QStringLiteral("1001:2020=12.5000@1 1001:2090=2:15@1 1001:2090=2:00@I 1002:2020=12.5000@1 1002:2090=1:30@1"));
    // an unknown employee in the list: nothing of the call is stored
    db().exec(QStringLiteral("SAVEPOINT t"));
    // The valid employee 1002 comes before the unknown one, yet the error ends the whole call.
    EXPECT_THROW(db().exec(QStringLiteral(
                     "SELECT dbo.variaveis_digitar(ARRAY[1002, 999999], ARRAY[2050], ARRAY[NULL]::numeric[], "
                     "ARRAY['1:00'], 1, 2019, 1)")),
                 PgError);
    // After a failed statement PostgreSQL refuses further queries in the transaction until it is
    // rolled back, so this must come before the count below.
    db().exec(QStringLiteral("ROLLBACK TO SAVEPOINT t"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM dbo.variaveis WHERE var_evento = 2050")).toInt(), 0);
}

}  // namespace
