// Weekly paid rest (DSR) windows and batch, and the automatic hour bank.
#include "DayCalcSupport.h"

using namespace daycalc;

namespace {

const QDate Mon(2019, 1, 14), Wed(2019, 1, 16), Sun(2019, 1, 20);

}  // namespace

class DayCalcDsrBank : public DaySuite {
protected:
    // E2 (DSR discountable) punches Monday to Friday; `days` maps a weekday (1 = Monday) to its punches.
    void week(const QMap<int, QString>& days)
    {
        for (int i = 1; i <= 5; ++i)
            typePunches(E2, Mon.addDays(i - 1), days.value(i, QStringLiteral("08:00 12:00 13:00 17:00")));
        build(E2, Mon, Sun);
    }
    QString dsrOf(const QDate& d)
    {
        const PgResult r = db().exec(QStringLiteral("SELECT dbo.sdt_minutes(cal_dsr), dbo.sdt_minutes(cal_ddsr) FROM "
                                                    "dbo.calculo WHERE cal_func = $1 AND cal_data = $2"),
                                     {E2, d});
        return r.isEmpty()
                   ? QStringLiteral("(no row)")
                   : QStringLiteral("DSR=%1 DDSR=%2").arg(hhmm(r.value(0, 0).toInt()), hhmm(r.value(0, 1).toInt()));
    }
    // The day's hour-bank entries: "status/band value [before increase] percent description; ..."
    QString bank(int func, const QDate& d)
    {
        const PgResult r =
            db().exec(QStringLiteral("SELECT string_agg(concat_ws(' ', bco_status || '/' || bco_divisao, "
                                     "rtrim(bco_valor), '[' || rtrim(bco_valorsemacrescimo) || ']', "
                                     " nullif(bco_porcento, 0), bco_descricao), '; ' ORDER BY bco_status, bco_divisao) "
                                     "FROM dbo.bcohoras WHERE bco_func = $1 AND bco_data = $2"),
                      {func, d});
        return r.value(0, 0).toString();
    }
};

// Week Monday 14 to Sunday 20/01/2019, E2 with FUNC_DESCDSR = 1 and a DSR of 7:20.
TEST_F(DayCalcDsrBank, WeeklyRestWindows)
{
    struct Case {
        const char* name;
        const char* setup;
        QMap<int, QString> days;
        const char* beforeBatch;
        const char* afterBatch;
    };
    const char* discountable = "UPDATE dbo.funcionarios SET func_descdsr = 1 WHERE func_ind = 1002;";
    const Case cases[] = {
        // up to PAR_MINDDSR (0:30) of discount in the week the DSR is paid; one minute more loses it
        {"lateness_at_limit",
         "UPDATE dbo.parametros SET par_minddsr = '0:30';",
         {{3, "08:30 12:00 13:00 17:00"}},
         "DSR=0:00 DDSR=7:20",
         "DSR=7:20 DDSR=0:00"},
        {"lateness_over_limit",
         "UPDATE dbo.parametros SET par_minddsr = '0:30';",
         {{3, "08:31 12:00 13:00 17:00"}},
         "DSR=0:00 DDSR=7:20",
         "DSR=0:00 DDSR=7:20"},
        // from DSR day to DSR day: the window is Monday 14 (after Sunday 13) to Sunday 20
        {"dsr_to_dsr_mode",
         "UPDATE dbo.parametros SET par_minddsr = '0:30', par_modo_calculo_ddsr = 1;",
         {{3, "08:31 12:00 13:00 17:00"}},
         "DSR=0:00 DDSR=7:20",
         "DSR=0:00 DDSR=7:20"},
        // the window ends on the DSR day the build has just written: the rest is paid
        {"dsr_to_dsr_mode_paid",
         "UPDATE dbo.parametros SET par_minddsr = '0:30', par_modo_calculo_ddsr = 1;",
         {{3, "08:30 12:00 13:00 17:00"}},
         "DSR=0:00 DDSR=7:20",
         "DSR=7:20 DDSR=0:00"},
        // counting days with absence: one absent day with a limit of 1 discounts
        {"days_mode_absent_day",
         "UPDATE dbo.parametros SET par_calculo_ddsr_em_dias = 1, par_minddsr_dias = 1;",
         {{2, ""}},
         "DSR=0:00 DDSR=7:20",
         "DSR=0:00 DDSR=7:20"},
        {"days_mode_no_absence",
         "UPDATE dbo.parametros SET par_calculo_ddsr_em_dias = 1, par_minddsr_dias = 1;",
         {},
         "DSR=0:00 DDSR=7:20",
         "DSR=7:20 DDSR=0:00"},
        // with the default limit 0 the count is never below it: the DSR is never paid
        {"days_mode_limit_zero",
         "UPDATE dbo.parametros SET par_calculo_ddsr_em_dias = 1;",
         {},
         "DSR=0:00 DDSR=7:20",
         "DSR=0:00 DDSR=7:20"},
        // a holiday on the Sunday paid as DSR: the holiday value when the window's last day is a holiday
        {"holiday_value",
         "UPDATE dbo.parametros SET par_valor_dsr_feriado = '8:00', par_pagar_dsr_em_feriados = 1;"
         "INSERT INTO dbo.feriados (fer_grupo, fer_data, fer_descricao) VALUES (1000, '2019-01-20', 'F');",
         {},
         "DSR=0:00 DDSR=8:00",
         "DSR=8:00 DDSR=0:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(QStringLiteral("SAVEPOINT w"));
        openBracket();
        db().exec(QString::fromUtf8(discountable));
        db().exec(QString::fromUtf8(c.setup));
        week(c.days);
        EXPECT_EQ(dsrOf(Sun), QString::fromUtf8(c.beforeBatch));
        closeBracket();
        EXPECT_EQ(dsrOf(Sun), QString::fromUtf8(c.afterBatch));
        db().exec(QStringLiteral("ROLLBACK TO SAVEPOINT w"));
    }
}

TEST_F(DayCalcDsrBank, WindowsRecordedAndClosedDaysKept)
{
    db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_descdsr = 1 WHERE func_ind = 1002"));
    // week mode: a Sunday belongs to the week it ends, a Monday starts the next one
    const auto window = [&](const QDate& d) {
        return db()
            .exec(QStringLiteral(
                      "SELECT concat_ws('|', r_dsranterior::date, r_dsrposterior::date) FROM dbo.dsr_datas($1, $2)"),
                  {E2, d})
            .value(0, 0)
            .toString();
    };
    EXPECT_EQ(window(Sun), QStringLiteral("2019-01-14|2019-01-20"));
    EXPECT_EQ(window(Mon.addDays(7)), QStringLiteral("2019-01-21|2019-01-27"));
    EXPECT_EQ(window(Wed), QStringLiteral("2019-01-14|2019-01-20"));

    // DSR-to-DSR mode without a later DSR day: nothing is recorded
    db().exec(QStringLiteral("UPDATE dbo.parametros SET par_modo_calculo_ddsr = 1"));
    build(E2, Mon, Wed);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM dbtdescdsr")).toInt(), 0);
    db().exec(QStringLiteral("UPDATE dbo.parametros SET par_modo_calculo_ddsr = 0"));

    // a closed Sunday keeps its values through the batch
    week({{3, "09:00 12:00 13:00 17:00"}});
    db().exec(
        QStringLiteral("UPDATE dbo.calculo SET cal_apontado = 1, cal_dsr = '1900-01-01 07:20', cal_ddsr = '1900-01-01' "
                       "WHERE cal_func = 1002 AND cal_data = '2019-01-20'"));
    closeBracket();
    EXPECT_EQ(dsrOf(Sun), QStringLiteral("DSR=7:20 DDSR=0:00"));

    // without a bracket, recomputing a discountable employee's days fails with a clear message
    try {
        build(E2, Wed, Wed);
        ADD_FAILURE() << "no error without the DSR table";
    } catch (const PgError& e) {
        EXPECT_EQ(e.sqlState(), QStringLiteral("42P01"));
        EXPECT_TRUE(e.message().contains(QStringLiteral("dbtdescdsr"))) << qPrintable(e.message());
    }
}

// E1 in the hour bank, S1, exit punches after 17:00 (the rest exact), Wednesday 16/01.
TEST_F(DayCalcDsrBank, AutomaticBankModes)
{
    struct Case {
        const char* name;
        const char* parameters;
        const char* exit;
        const char* entries;
        const char* extra;
    };
    const Case cases[] = {
        // at most a limit: 2:30 overtime, limit 1:00 -> 1:00 to the bank, 1:30 paid
        {"mode_m", "par_bco_tipo = 'M', par_bco_limite_ext = '1:00'", "19:30", "1/0 1:00 Extra Diurna Automática",
         "1:30"},
        // pay at most a limit, the rest to the bank
        {"mode_p", "par_bco_tipo = 'P', par_bco_max_ext = '1:00'", "19:30", "1/0 1:30 Extra Diurna Automática", "1:00"},
        {"mode_p_below_limit", "par_bco_tipo = 'P', par_bco_max_ext = '1:00'", "17:45", "", "0:45"},
        // a percentage: 50 % of 0:45 = 22.5 -> 0:22 to the bank, 0:23 paid
        {"mode_x", "par_bco_tipo = 'X', par_bco_lanc_porcento_ext = 50", "17:45", "1/0 0:22 Extra Diurna Automática",
         "0:23"},
        // everything, in two bands: 3:00 -> 2:00 + 50 % = 3:00 and 1:00 + 100 % = 2:00
        {"bands", "par_bco_pcento_ext_faixa = '2:00', par_bco_pcento_ext = 50, par_bco_pcento_ext2 = 100", "20:00",
         "1/0 3:00 [2:00] 50 Extra Diurna Automática 50%; 1/1 2:00 [1:00] 100 Extra Diurna Automática 100%", "0:00"},
        // a long custom description is cut to the column's 80 characters instead of failing
        {"long_description", "par_bco_desc_auto_extd = repeat('x', 100), par_bco_pcento_ext = 10", "18:00",
         "1/0 1:06 [1:00] 10 xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", "0:00"},
    };
    db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_bcohoras = 1 WHERE func_ind = 1001"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(QStringLiteral("SAVEPOINT b"));
        db().exec(QStringLiteral("UPDATE dbo.parametros SET %1 WHERE par_ind = 1000").arg(QLatin1String(c.parameters)));
        typePunches(E1, Wed, QStringLiteral("08:00 12:00 13:00 ") + QLatin1String(c.exit));
        build(E1, Wed, Wed);
        EXPECT_EQ(bank(E1, Wed), QString::fromUtf8(c.entries));
        EXPECT_EQ(
            db().scalar(QStringLiteral("SELECT dbo.fn_minutetohourlong(dbo.sdt_minutes(cal_extra)) FROM dbo.calculo "
                                       "WHERE cal_func = 1001 AND cal_data = '2019-01-16'"))
                .toString(),
            QString::fromUtf8(c.extra));
        db().exec(QStringLiteral("ROLLBACK TO SAVEPOINT b"));
    }
}

TEST_F(DayCalcDsrBank, BankDebitsEditedDescriptionsAndLeaving)
{
    db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_bcohoras = 1 WHERE func_ind = 1001"));
    // a day without punches: the absence goes to the bank and leaves the day
    build(E1, Wed, Wed);
    EXPECT_EQ(bank(E1, Wed), QStringLiteral("10/0 -8:00 Falta Automática"));
    EXPECT_EQ(totals(E1, Wed), expected(QString()));

    // the punches arrive: the absence entry goes
    typePunches(E1, Wed, QStringLiteral("08:00 12:00 13:00 18:00"));
    build(E1, Wed, Wed);
    EXPECT_EQ(bank(E1, Wed), QStringLiteral("1/0 1:00 Extra Diurna Automática"));

    // an edited description stays through recalculation
    db().exec(QStringLiteral(
        "UPDATE dbo.bcohoras SET bco_descricao = 'Combinado', bco_descricao_edit = 1 WHERE bco_func = 1001"));
    build(E1, Wed, Wed);
    EXPECT_EQ(bank(E1, Wed), QStringLiteral("1/0 1:00 Combinado"));

    // a credit on a day that is still absent does not delete the absence debit
    const QDate thu = Wed.addDays(1);
    db().exec(QStringLiteral("INSERT INTO dbo.justificativas (jus_func, jus_data, jus_extran) VALUES (1001, "
                             "'2019-01-17', '1900-01-01 01:00')"));
    build(E1, thu, thu);
    EXPECT_EQ(bank(E1, thu), QStringLiteral("2/0 1:00 Extra Noturna Automática; 10/0 -8:00 Falta Automática"));

    // leaving the bank: automatic entries go, manual ones stay
    db().exec(QStringLiteral("INSERT INTO dbo.bcohoras (bco_func, bco_data, bco_valor, bco_status, bco_descricao) "
                             "VALUES (1001, '2019-01-16', '0:30', 71, 'Manual')"));
    db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_bcohoras = 0 WHERE func_ind = 1001"));
    build(E1, Wed, thu);
    EXPECT_EQ(bank(E1, Wed), QStringLiteral("71/0 0:30 Manual"));
    EXPECT_EQ(bank(E1, thu), QString());
}

TEST_F(DayCalcDsrBank, TheBuilderAndTheDayProcedureWriteTheSameRows)
{
    // the builder keeps a range's totals and writes them at once, calcular_apontamento works out one
    // day: over the same rows both leave the same results and hour-bank entries, in the bank or not
    db().exec(QStringLiteral("UPDATE dbo.parametros SET par_bco_pcento_ext_faixa = '1:00', par_bco_pcento_ext = 50, "
                             "par_bco_pcento_ext2 = 100 WHERE par_ind = 1000"));
    db().exec(QStringLiteral("INSERT INTO dbo.justificativas (jus_func, jus_data, jus_valor) VALUES "
                             "(1001, '2019-01-17', '1900-01-01 01:00')"));
    db().exec(QStringLiteral("INSERT INTO dbo.bcohoras (bco_func, bco_data, bco_valor, bco_status, bco_descricao) "
                             "VALUES (1001, '2019-01-18', '0:30', 71, 'Manual')"));
    // Monday overtime, Tuesday absent, Wednesday late, Thursday short and justified, Friday overtime
    // with a manual entry
    const QStringList days = {QStringLiteral("08:00 12:00 13:00 19:30"), QString(),
                              QStringLiteral("09:10 12:00 13:00 17:00"), QStringLiteral("08:00 12:00 13:00 16:00"),
                              QStringLiteral("08:00 12:00 13:00 18:30")};
    for (const int banco : {0, 1}) {
        SCOPED_TRACE(banco);
        db().exec(QStringLiteral("SAVEPOINT b"));
        db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_bcohoras = $1 WHERE func_ind = 1001"), {banco});
        for (int i = 0; i < days.size(); ++i)
            typePunches(E1, Mon.addDays(i), days[i]);
        build(E1, Mon, Sun);
        const QString built = snapshot(E1);
        EXPECT_EQ(banco == 1, !bank(E1, Mon).isEmpty());
        for (QDate d = Mon; d <= Sun; d = d.addDays(1))
            calculate(E1, d);
        EXPECT_EQ(snapshot(E1), built);
        db().exec(QStringLiteral("ROLLBACK TO SAVEPOINT b"));
    }
}
