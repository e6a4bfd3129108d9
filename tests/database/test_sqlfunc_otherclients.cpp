// The stored objects that other clients of the database call (web and mobile front ends), on the
// day-computation company: employee 1001 (S1 08-12/13-17) built for January 2019.
#include "../timekeeping/DayCalcSupport.h"

#include <QRegularExpression>

using namespace daycalc;

namespace {

// Each test starts from the same state: SetUp builds the month of both employees, then the test
// changes rows with plain SQL, calls a stored function and reads the tables back through the
// helpers. Steps inside one test build on each other, so their order matters. The tests use
// SAVEPOINT, which PostgreSQL accepts only inside an open transaction.
class OtherClients : public DaySuite {
protected:
    // The base SetUp comes first because these statements change an employee it must already have
    // created. Employee 1002 moves to company 1010 before the builds, which gives the department
    // tests their two cases: asking for 1000 has to reach both employees, asking for 1010 just
    // 1002.
    void SetUp() override
    {
        DaySuite::SetUp();
        // Event 5000 is the one HourBankEntries and the lock test post to payroll.
        db().exec(QStringLiteral(
            "INSERT INTO dbo.eventos (eve_ind, eve_grupo, eve_cod, eve_descricao) VALUES (5000, 1000, 100, 'Banco "
            "pago');"
            "INSERT INTO dbo.empresas (emp_ind, emp_grupo, emp_cod, emp_nome) VALUES (1010, 1000, '900.001', 'Filial');"
            "UPDATE dbo.funcionarios SET func_empresa = 1010 WHERE func_ind = 1002"));
        // Both employees get the whole month, 31 day rows each. DeletingAnEmployeesDays counts on
        // that figure, and WritersWaitForTheEmployeesLock counts on the locks these two builds
        // take.
        build(E1, QDate(2019, 1, 1), QDate(2019, 1, 31));
        build(E2, QDate(2019, 1, 1), QDate(2019, 1, 31));
    }

    // The plain string says little about whether the value was NULL, so a check where NULL matters
    // asks db().scalar(...).isNull() instead of going through this helper.
    QString text(const QString& sql, const QVariantList& params = {}) { return db().scalar(sql, params).toString(); }
    // Also used to run a function that returns a key and keep that key for later queries. As with
    // text(), a check for NULL has to ask the scalar itself.
    int number(const QString& sql, const QVariantList& params = {}) { return db().scalar(sql, params).toInt(); }

    // The employee's day rows and results without their generated keys, to compare two ways of filing.
    QString dayRows(int func)
    {
        // Rows of both tables are turned into JSON, lose their key and are sorted by their own
        // text, so neither new keys nor physical row order can make two equal results differ. All
        // days of the employee are included, so a side effect on another day shows up too. The
        // single parameter serves both halves of the union.
        return text(QStringLiteral(
                        "SELECT string_agg(t, E'\\n' ORDER BY t) FROM ("
                        " SELECT (to_jsonb(c) - 'cal_ind')::text AS t FROM dbo.calculo c WHERE cal_func = $1"
                        " UNION ALL SELECT (to_jsonb(a) - 'apo_ind')::text FROM dbo.aponta a WHERE apo_func = $1) s"),
                    {func});
    }
    // Writes the bare row with status 0 and returns its key; it does not build the day, so the
    // punch sits in no slot yet. A typed punch has a NULL PIS, the other kind carries a fixed one,
    // and neither gets a badge. marcacao_excluir tells the two apart by this.
    int punch(int func, const QString& moment, bool typed)
    {
        return number(
            QStringLiteral("INSERT INTO dbo.marcacoes (mrc_grupo, mrc_func, mrc_datahora, mrc_status, mrc_pis) "
                           "VALUES (1000, $1, $2::timestamp, 0, CASE WHEN $3 THEN NULL ELSE '12345678901' END) "
                           "RETURNING mrc_ind"),
            {func, moment, typed});
    }
    // Lists the four slots as time and mark, for example "08:00 O 12:00 O". concat_ws skips NULL
    // values, so an empty slot disappears and the later ones move left: words 2 and 3 are the
    // second slot only while the first is filled. Keep this in mind when picking words with
    // section().
    QString dayPunches(int func, const QString& day)
    {
        return text(
            QStringLiteral("SELECT concat_ws(' ', to_char(apo_marcacao1, 'HH24:MI'), apo_ocorrencia1, "
                           "to_char(apo_marcacao2, 'HH24:MI'), apo_ocorrencia2, to_char(apo_marcacao3, 'HH24:MI'), "
                           "apo_ocorrencia3, to_char(apo_marcacao4, 'HH24:MI'), apo_ocorrencia4) "
                           "FROM dbo.aponta WHERE apo_func = $1 AND apo_data = $2::date"),
            {func, day});
    }
};

// Every object the other clients call is created by the carried scripts with its parameters.
TEST_F(OtherClients, EveryObjectExistsWithItsParameters)
{
    // The argument text is compared literally with what PostgreSQL prints, so type names must be
    // spelled its way, such as "timestamp without time zone". Defaults are not part of that text,
    // so adding or changing one does not show here.
    struct Obj {
        const char* name;
        const char* args;
    } objects[] = {
        {"calcular_dsr", "p_func integer, p_data timestamp without time zone"},
        {"funcionario_apontamento_excluir",
         "p_func integer, p_datainicial timestamp without time zone, p_datafinal timestamp without time zone"},
        {"codhorario_escala_dia", "p_func integer, p_data timestamp without time zone, p_escala integer"},
        {"fn_expediente_funcionario_dia", "p_func integer, p_data timestamp without time zone"},
        {"fn_funcionario_expedientes_mes",
         "p_func integer, p_datainicial timestamp without time zone, p_datafinal timestamp without time zone"},
        {"fn_expediente_dia_periodo_tipo", "p_func integer, p_data timestamp without time zone"},
        {"fn_escala_funcionario_dia", "p_func integer, p_data timestamp without time zone"},
        {"fn_dia_eh_dsr", "p_func integer, p_data timestamp without time zone"},
        {"fn_horario_aponta", "p_func integer, p_data timestamp without time zone"},
        {"fn_calculo_periodo_total", "p_tipo integer, p_setor integer, p_datainicial timestamp without time zone, "
                                     "p_datafinal timestamp without time zone, p_tudo integer"},
        {"bancohoras_manual_w", "p_func integer, p_data timestamp without time zone, p_valor text, p_status integer, "
                                "p_descricao text, p_obs text, p_usuario integer"},
        {"bancohoras_excluir", "p_bcohoras integer"},
        {"bancohoras_lancamento_folha",
         "p_func integer, p_data timestamp without time zone, p_evento integer, p_valor text, p_usuario integer, "
         "p_descricao text, p_datainicial timestamp without time zone"},
        {"fn_banco_funcionario_data_tem_manual", "p_func integer, p_data timestamp without time zone"},
        {"justificar_w", "p_func integer, p_data timestamp without time zone, p_valor text, p_valornoturno text, "
                         "p_extran text, p_descricao text, p_tudo integer, p_logininterno integer, "
                         "p_ignorardescontozero integer, p_obs text, p_motivo integer, p_arquivo bytea, p_arquivo_nome "
                         "text, p_arquivo_extensao text, p_criar_apontamento integer"},
        {"justificativa_excluir", "p_func integer, p_data timestamp without time zone"},
        {"marcacao_excluir", "p_func integer, p_marcacao timestamp without time zone, p_marcacao_index integer, p_data "
                             "timestamp without time zone, p_usuario integer"},
        {"marcacao_excluir_w", "p_marcacao_ind integer, p_criar_apontamento integer"},
        {"marcacao_realocar", "p_func integer, p_data timestamp without time zone, p_marcacao_index integer, "
                              "p_marcacao integer, p_usuario integer, p_criar_apontamento integer"},
        {"w_marcacao_desconsiderar",
         "p_marcacao integer, p_usuario integer, p_obs text, p_motivo integer, p_criar_apontamento integer"},
        {"fn_funcionario_tem_marcacao_desconsiderada", "p_func integer, p_data timestamp without time zone"},
        {"datas_apontamento_com_marcacoes",
         "p_depto integer, p_datainicial timestamp without time zone, p_datafinal timestamp without time zone"},
        {"datas_com_marcacoes_invalidas",
         "p_depto integer, p_datainicial timestamp without time zone, p_datafinal timestamp without time zone"},
        {"memorando_salvar",
         "p_func integer, p_data timestamp without time zone, p_tipo integer, p_texto text, p_hora1 timestamp without "
         "time zone, p_hora2 timestamp without time zone, p_hora3 timestamp without time zone, p_hora4 timestamp "
         "without time zone, p_logininterno integer, p_arquivo bytea, p_arquivo_nome text"},
        {"memorando_mensagem", "p_memorando integer, p_texto text, p_logininterno integer"},
        {"memorando_rejeitar", "p_memorando integer, p_texto text, p_logininterno integer"},
        {"fn_get_memorando_tipo_descricao", "p_tipo integer"},
        {"fn_memorando_status_descricao", "p_status integer"},
    };
    // Every function of that name in the schema is joined with ' | '. A missing function therefore
    // yields nothing to match the expected text, and a second overload yields two lists joined
    // together; both fail, which also catches an old signature left beside the new one.
    for (const Obj& o : objects)
        EXPECT_EQ(
            text(QStringLiteral("SELECT string_agg(pg_get_function_identity_arguments(p.oid), ' | ') FROM pg_proc p "
                                "WHERE p.pronamespace = 'dbo'::regnamespace AND p.proname = $1"),
                 {QString::fromLatin1(o.name)}),
            QString::fromLatin1(o.args))
            << o.name;
}

// No stored code runs SQL text made by joining parameters: EXECUTE takes a literal, a format()
// with %L/%I only, or its values bound by USING.
TEST_F(OtherClients, NoDynamicSqlJoinsItsParameters)
{
    // \m and \M are PostgreSQL's marks for the start and end of a word, so a name that merely
    // contains "execute" is not selected. This only narrows the functions to read; the statements
    // are picked out below.
    const PgResult r = db().exec(QStringLiteral("SELECT p.proname, p.prosrc FROM pg_proc p WHERE p.pronamespace = "
                                                "'dbo'::regnamespace AND p.prosrc ~* '\\mexecute\\M'"));
    // Captures the text from EXECUTE to the next semicolon. The match is lazy so that one capture
    // does not run on into the following statements, and the dot must match line breaks because
    // statements span several lines.
    const QRegularExpression stmt(QStringLiteral("\\bEXECUTE\\b(.*?);"),
                                  QRegularExpression::CaseInsensitiveOption |
                                      QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpression plainFormat(QStringLiteral("%[^LI%]"));
    // Counts the statements examined. Without it the test would also pass when the query returned
    // no function or the pattern stopped matching.
    int seen = 0;
    for (int i = 0; i < r.rowCount(); ++i) {
        const QString name = r.value(i, 0).toString();
        // comments say nothing to the server
        QString src = r.value(i, 1).toString();
        // Cut before the search, so an EXECUTE or a || mentioned in a line comment neither fails
        // the test nor raises the count.
        src.remove(QRegularExpression(QStringLiteral("--[^\\n]*")));
        for (auto it = stmt.globalMatch(src); it.hasNext();) {
            const QString s = it.next().captured(1);
            ++seen;
            // The whole captured text is searched, the USING list included, so a value joined
            // there is refused as well and has to be put together before the statement.
            EXPECT_FALSE(s.contains(QStringLiteral("||"))) << name.toStdString() << ": EXECUTE" << s.toStdString();
            // The placeholder check applies only to statements that call format(); elsewhere a
            // percent sign may be plain text, such as a LIKE pattern.
            if (s.contains(QStringLiteral("format("), Qt::CaseInsensitive)) {
                EXPECT_FALSE(plainFormat.match(s).hasMatch()) << name.toStdString() << ": EXECUTE" << s.toStdString();
            }
        }
    }
    EXPECT_GT(seen, 0) << "the check reads the stored code";
}

// The functions return codes: a positive number is a schedule, a negative one a kind of day, as
// the labels in ReportObjects show (-990 Folga, -999 DSR, -994 Feriado). Schedule 1001 and
// employee 1001 share a number by coincidence, so a result of 1001 here is the 08:00-12:00,
// 13:00-17:00 schedule and not the employee passed in.
TEST_F(OtherClients, ScheduleFunctionsOfTheDay)
{
    // Saturday, the Sunday rest, Monday; an empty range
    EXPECT_EQ(text(QStringLiteral("SELECT dbo.fn_funcionario_expedientes_mes(1001, '2019-01-05', '2019-01-07')")),
              "-990,-999,1001");
    // With the end before the start the function answers with an empty list instead of raising an
    // error.
    EXPECT_EQ(text(QStringLiteral("SELECT dbo.fn_funcionario_expedientes_mes(1001, '2019-01-07', '2019-01-05')")), "");
    EXPECT_EQ(number(QStringLiteral("SELECT dbo.fn_horario_aponta(1001, '2019-01-02')")), 1001);
    // The 6th is a Sunday and the 7th a Monday, so the pair checks both answers.
    EXPECT_EQ(number(QStringLiteral("SELECT dbo.fn_dia_eh_dsr(1001, '2019-01-06')")), 1);
    EXPECT_EQ(number(QStringLiteral("SELECT dbo.fn_dia_eh_dsr(1001, '2019-01-07')")), 0);
    EXPECT_EQ(text(QStringLiteral("SELECT dbo.fn_expediente_dia_periodo_tipo(1001, '2019-01-02')")), "F");
    // Asked as isNull() because a day without a schedule gives NULL, which the text helper would
    // not tell clearly from an empty string.
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT dbo.fn_expediente_dia_periodo_tipo(1001, '2019-01-06')")).isNull());
    // a holiday counts without a rotation
    db().exec(QStringLiteral(
        "INSERT INTO dbo.feriados (fer_grupo, fer_mes, fer_dia, fer_descricao) VALUES (1000, 1, 8, 'F')"));
    // The 8th is a Tuesday, which would otherwise carry a schedule, so the code can only come from
    // the holiday row. That row holds a month and a day but no year.
    EXPECT_EQ(number(QStringLiteral("SELECT dbo.fn_expediente_funcionario_dia(1001, '2019-01-08')")), -994);

    // the rotation of Bruno only: Ana keeps none, whatever the date
    db().exec(QStringLiteral(
        "INSERT INTO dbo.escalas (esc_ind, esc_grupo, esc_descricao, esc_inicio, esc_ndias, esc_dia1, esc_dia2) "
        "VALUES (7000, 1000, 'Escala', '2019-01-01', 2, 1001, -990);"
        "INSERT INTO dbo.horaescala (hre_func, hre_datainicial, hre_escala) VALUES (1002, '2019-01-01', 7000)"));
    // The only horaescala row belongs to 1002. A lookup that forgot to filter by employee would
    // return 7000 here, with the date given or with NULL.
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT dbo.fn_escala_funcionario_dia(1001, '2019-01-10')")).isNull());
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT dbo.fn_escala_funcionario_dia(1001, NULL)")).isNull());
    EXPECT_EQ(number(QStringLiteral("SELECT dbo.fn_escala_funcionario_dia(1002, '2019-01-10')")), 7000);
    // A NULL date still finds the employee's rotation, while the day before its start on the 1st
    // finds none: the start date limits the search only when a date is given.
    EXPECT_EQ(number(QStringLiteral("SELECT dbo.fn_escala_funcionario_dia(1002, NULL)")), 7000);
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT dbo.fn_escala_funcionario_dia(1002, '2018-12-31')")).isNull());
    // Compares two functions with each other rather than with a fixed code. IS NOT DISTINCT FROM
    // gives true or false even when a side is NULL, and the cast to integer lets number() read the
    // answer. The subquery supplies the date once, already typed as a timestamp.
    EXPECT_EQ(number(QStringLiteral(
                  "SELECT (dbo.codhorario_escala_dia(1002, d, 7000) IS NOT DISTINCT FROM "
                  "dbo.fn_horario_escala_dia(1002, d, 7000))::integer FROM (SELECT timestamp '2019-01-10' AS d) s")),
              1);
}

// The days are built without punches, so working days start out as absences with a full discount.
// The updates overwrite two days of 1001 by hand so that each total has one known source: a late
// arrival on the 2nd and overtime on the 3rd, which is then closed with cal_apontado = 1.
TEST_F(OtherClients, PeriodTotalsOfADepartment)
{
    // Ana: 30 minutes late on 02/01, 1:00 overtime on 03/01; Bruno (a sub-department) absent all month
    db().exec(
        QStringLiteral("UPDATE dbo.calculo SET cal_desconto = '1900-01-01 00:30', cal_faltahora = '1900-01-01' WHERE "
                       "cal_func = 1001 AND cal_data = '2019-01-02';"
                       "UPDATE dbo.calculo SET cal_extra = '1900-01-01 00:40', cal_extran = '1900-01-01 00:20', "
                       "cal_desconto = '1900-01-01', "
                       " cal_faltahora = '1900-01-01' WHERE cal_func = 1001 AND cal_data = '2019-01-03';"
                       "UPDATE dbo.calculo SET cal_apontado = 1 WHERE cal_func = 1001 AND cal_data = '2019-01-03'"));
    // Durations are stored as a time counted from 1900-01-01, so "greater than 1900-01-01" means
    // "not zero". The count runs after the updates because they clear the absences of the 2nd and
    // 3rd; counting earlier would expect too many days.
    const int absent = number(QStringLiteral("SELECT count(*) FROM dbo.calculo WHERE cal_faltahora > '1900-01-01' "
                                             "AND cal_data BETWEEN '2019-01-01' AND '2019-01-31'"));
    // Makes sure the figure compared below comes from a month full of absences and not from a
    // nearly empty table.
    ASSERT_GT(absent, 20);
    // tipo 1 adds both overtime columns: 0:40 + 0:20 = 1:00 when tudo is 1, and 0:00 when it is 0
    // because that day is closed. tipo 2 adds discounts: only the 0:30 of the 2nd remains, as the
    // full-day discounts fall on days with absence. tipo 3 counts absent days, for 1000 over both
    // employees and for 1010 over 1002 alone.
    struct Case {
        int tipo;
        int setor;
        int tudo;
        QString expected;
    } cases[] = {
        {1, 1000, 0, QStringLiteral("0:00")},  // the closed day is left out
        {1, 1000, 1, QStringLiteral("1:00")},
        {2, 1000, 0, QStringLiteral("0:30")},  // days without absence only
        {3, 1000, 1, QString::number(absent)},
        {3, 1010, 1,
         QString::number(number(QStringLiteral("SELECT count(*) FROM dbo.calculo WHERE cal_func = 1002 "
                                               "AND cal_faltahora > '1900-01-01'")))},
    };
    // rtrim drops trailing blanks from the returned text so that it can be compared with the plain
    // expected value.
    for (const Case& c : cases)
        EXPECT_EQ(
            text(QStringLiteral("SELECT rtrim(dbo.fn_calculo_periodo_total($1, $2, '2019-01-01', '2019-01-31', $3))"),
                 {c.tipo, c.setor, c.tudo}),
            c.expected)
            << c.tipo << " " << c.setor << " " << c.tudo;
    // an end after today stops today: no day of the future counts
    db().exec(QStringLiteral("INSERT INTO dbo.calculo (cal_func, cal_data, cal_faltahora) VALUES (1001, current_date + "
                             "5, '1900-01-01 08:00')"));
    // The window runs from yesterday to ten days ahead, and the row just inserted lies five days
    // ahead. If the end were not cut at today, the count would be 1.
    EXPECT_EQ(text(QStringLiteral(
                  "SELECT rtrim(dbo.fn_calculo_periodo_total(3, 1000, current_date - 1, current_date + 10, 1))")),
              "0");
}

// Each step changes one input of the same week, recomputes and reads Sunday the 13th. The calls
// pass a different day of that week each time (9th, 13th, 10th, 8th), so the test also shows that
// any of these days leads to the same Sunday.
TEST_F(OtherClients, WeeklyRestOfAWindowIsPaidOrDiscounted)
{
    // The steps need both settings: the employee is subject to losing the weekly rest, and the
    // company's limit is one hour, compared in hours until the last step switches to days.
    db().exec(QStringLiteral(
        "UPDATE dbo.funcionarios SET func_descdsr = 1 WHERE func_ind = 1001;"
        "UPDATE dbo.parametros SET par_minddsr = '1:00', par_modo_calculo_ddsr = 0 WHERE par_ind = 1000"));
    // Reads as paid minutes, a slash, then discounted minutes. "440/0" is a rest of 7:20 paid and
    // "0/440" the same 7:20 taken away.
    const QString sunday = QStringLiteral("SELECT dbo.sdt_minutes(cal_dsr) || '/' || dbo.sdt_minutes(cal_ddsr) FROM "
                                          "dbo.calculo WHERE cal_func = 1001 AND cal_data = $1::date");
    // the week of 07/01 to 11/01 without discounts pays Sunday 13/01
    db().exec(QStringLiteral("UPDATE dbo.calculo SET cal_desconto = '1900-01-01' WHERE cal_func = 1001 AND cal_data "
                             "BETWEEN '2019-01-07' AND '2019-01-11'"));
    // Called with the Wednesday, yet the result lands on the Sunday that ends the week.
    db().exec(QStringLiteral("SELECT dbo.calcular_dsr(1001, '2019-01-09')"));
    EXPECT_EQ(text(sunday, {QStringLiteral("2019-01-13")}), "440/0");
    // more than an hour of discounts in it discounts the rest; a Sunday belongs to the week it ends
    db().exec(QStringLiteral(
        "UPDATE dbo.calculo SET cal_desconto = '1900-01-01 01:01' WHERE cal_func = 1001 AND cal_data = '2019-01-10'"));
    // 61 minutes against a limit of 60 turn the rest from paid to discounted. Passing the Sunday
    // itself must still look at the six days before it, not at the week that follows.
    db().exec(QStringLiteral("SELECT dbo.calcular_dsr(1001, '2019-01-13')"));
    EXPECT_EQ(text(sunday, {QStringLiteral("2019-01-13")}), "0/440");
    // exactly the limit is not more than it
    db().exec(QStringLiteral(
        "UPDATE dbo.calculo SET cal_desconto = '1900-01-01 01:00' WHERE cal_func = 1001 AND cal_data = '2019-01-10'"));
    // 60 minutes against a limit of 60 are not over it. The rest goes back to paid, so a
    // recomputation must also clear the discount written by the previous step.
    db().exec(QStringLiteral("SELECT dbo.calcular_dsr(1001, '2019-01-10')"));
    EXPECT_EQ(text(sunday, {QStringLiteral("2019-01-13")}), "440/0");
    // counting days: two absent days reach a minimum of two
    db().exec(QStringLiteral(
        "UPDATE dbo.parametros SET par_calculo_ddsr_em_dias = 1, par_minddsr_dias = 2 WHERE par_ind = 1000;"
        "UPDATE dbo.calculo SET cal_faltahora = '1900-01-01 08:00' WHERE cal_func = 1001 AND cal_data IN "
        "('2019-01-08', '2019-01-09')"));
    // Here the limit counts as soon as it is reached: two absent days against a minimum of two
    // discount the rest. The hour limit above has to be exceeded, so the two comparisons must not
    // be merged into one.
    db().exec(QStringLiteral("SELECT dbo.calcular_dsr(1001, '2019-01-08')"));
    EXPECT_EQ(text(sunday, {QStringLiteral("2019-01-13")}), "0/440");
}

// The three punches stand at the edges of the range to delete: on its first day, late in the
// evening of its last day, and on the morning after. They are inserted without building, so the
// day rows stay at the 31 made by SetUp.
TEST_F(OtherClients, DeletingAnEmployeesDays)
{
    punch(E1, QStringLiteral("2019-01-10 08:00"), true);
    punch(E1, QStringLiteral("2019-01-12 23:30"), true);
    punch(E1, QStringLiteral("2019-01-13 08:00"), true);
    db().exec(QStringLiteral("INSERT INTO dbo.justificativas (jus_func, jus_data, jus_valor, jus_descricao, jus_tudo) "
                             "VALUES (1001, '2019-01-11', '1900-01-01 01:00', 'x', 0)"));
    // The end is given as a date, which means midnight at the start of the 12th. The punch at
    // 23:30 that day must go all the same, so the function has to treat the last day as a whole.
    db().exec(QStringLiteral("SELECT dbo.funcionario_apontamento_excluir(1001, '2019-01-10', '2019-01-12')"));
    // 31 days less the 10th, 11th and 12th leave 28. The same number is expected in both tables,
    // since a day row must not stay behind without its results.
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM dbo.aponta WHERE apo_func = 1001")), 28);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM dbo.calculo WHERE cal_func = 1001")), 28);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM dbo.justificativas WHERE jus_func = 1001")), 0);
    // the last day is whole, the day after stays
    EXPECT_EQ(
        text(QStringLiteral(
            "SELECT string_agg(to_char(mrc_datahora, 'DD HH24:MI'), ',') FROM dbo.marcacoes WHERE mrc_func = 1001")),
        "13 08:00");
    // The other employee keeps all 31 days, which shows that the deletion filters by employee and
    // not by dates alone.
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM dbo.aponta WHERE apo_func = 1002")), 31);
    // without dates: everything of the employee
    db().exec(QStringLiteral("SELECT dbo.funcionario_apontamento_excluir(1001)"));
    // Counts cannot be negative, so a sum of 0 proves that both tables are empty for this
    // employee.
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM dbo.aponta WHERE apo_func = 1001")) +
                  number(QStringLiteral("SELECT count(*) FROM dbo.marcacoes WHERE mrc_func = 1001")),
              0);
}

// Runs through payroll postings, refused postings, manual entries and their deletion. The refusals
// come after the two accepted postings because the first of them needs January's event 5000 to be
// taken already.
TEST_F(OtherClients, HourBankEntries)
{
    // posting to payroll: the bank gets the amount with the sign turned, the variable is tied to it
    const int e1 = number(QStringLiteral(
        "SELECT dbo.bancohoras_lancamento_folha(1001, '2019-01-31', 5000, '2:30', 1, 'Pago', '2019-01-01')"));
    const int e2 = number(QStringLiteral(
        "SELECT dbo.bancohoras_lancamento_folha(1001, '2019-02-28', 5000, '-1:00', 1, 'Descontado', '2019-02-01')"));
    // Posting 2:30 writes -2:30 with status 101, and posting -1:00 writes 1:00 with status 100, so
    // the status follows the sign. The expected order relies on the first posting having the lower
    // key.
    EXPECT_EQ(
        text(QStringLiteral(
                 "SELECT string_agg(rtrim(bco_valor) || ' ' || bco_status, ', ' ORDER BY bco_ind) FROM dbo.bcohoras "
                 "WHERE bco_ind IN ($1, $2)"),
             {e1, e2}),
        "-2:30 101, 1:00 100");
    // The payroll variable keeps the sign as posted, the opposite of the bank entry. The CASE
    // checks that January's variable points at the first entry and February's at the second, which
    // would catch two crossed links.
    EXPECT_EQ(
        text(QStringLiteral(
                 "SELECT string_agg(rtrim(var_hora) || ' ' || var_mes || '/' || var_ano || ' ' || (var_bcohoras = "
                 "CASE var_mes WHEN 1 THEN $1::integer ELSE $2::integer END), ', ' ORDER BY var_mes) FROM "
                 "dbo.variaveis WHERE var_func = 1001"),
             {e1, e2}),
        "2:30 1/2019 true, -1:00 2/2019 true");
    // a variable refused (the month's event already posted) leaves no bank entry either
    const int before = number(QStringLiteral("SELECT count(*) FROM dbo.bcohoras"));
    // An error aborts the current PostgreSQL transaction, and each later statement would fail
    // until a rollback. The savepoint lets the test provoke an error and go on with its data
    // intact.
    db().exec(QStringLiteral("SAVEPOINT s"));
    EXPECT_THROW(db().exec(QStringLiteral(
                     "SELECT dbo.bancohoras_lancamento_folha(1001, '2019-01-31', 5000, '1:00', 1, 'x', '2019-01-01')")),
                 PgError);
    db().exec(QStringLiteral("ROLLBACK TO SAVEPOINT s"));
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM dbo.bcohoras")), before);
    // a zero amount is refused before anything is written
    EXPECT_THROW(db().exec(QStringLiteral(
                     "SELECT dbo.bancohoras_lancamento_folha(1001, '2019-03-31', 5000, '0:00', 1, 'x', '2019-03-01')")),
                 PgError);
    // ROLLBACK TO leaves the savepoint in place, so the one set before the first refusal serves
    // for this second one too.
    db().exec(QStringLiteral("ROLLBACK TO SAVEPOINT s"));
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM dbo.variaveis WHERE var_mes = 3")), 0);

    // a manual entry of a whole day discounted: status 80, the discount with a minus, its default text
    ASSERT_EQ(totals(E1, QDate(2019, 1, 3)), expected(QStringLiteral("DESC=8:00 FALTA=8:00")));
    // No amount is passed, so the function takes it from the day's 8:00 discount asserted just
    // above. The call asks for status 81 and the entry is stored with 80 and a negative amount. In
    // the text checked next, the final 1 is the user and not part of the description.
    const int m = number(QStringLiteral(
        "SELECT dbo.bancohoras_manual_w(p_func => 1001, p_data => '2019-01-03', p_status => 81, p_usuario => 1)"));
    EXPECT_EQ(text(QStringLiteral(
                       "SELECT rtrim(bco_valor) || ' ' || bco_status || ' ' || bco_descricao || ' ' || bco_usuario "
                       "FROM dbo.bcohoras WHERE bco_ind = $1"),
                   {m}),
              "-8:00 80 Falta Lançada no Banco 1");
    // The function answers for the exact day: 1 on the 3rd, which has the manual entry, and 0 on
    // the 4th.
    EXPECT_EQ(number(QStringLiteral("SELECT dbo.fn_banco_funcionario_data_tem_manual(1001, '2019-01-03')")), 1);
    EXPECT_EQ(number(QStringLiteral("SELECT dbo.fn_banco_funcionario_data_tem_manual(1001, '2019-01-04')")), 0);
    // an empty description stays empty; the same status of the day replaces the entry
    const int m2 = number(
        QStringLiteral("SELECT dbo.bancohoras_manual_w(p_func => 1001, p_data => '2019-01-03', p_valor => '2:00', "
                       "p_status => 0, p_descricao => '', p_usuario => 1)"));
    // Same employee, day and status 0 as the entry before it, so this one takes its place. The
    // discount entry of that day has status 80 and is not the one replaced.
    const int m3 = number(
        QStringLiteral("SELECT dbo.bancohoras_manual_w(p_func => 1001, p_data => '2019-01-03', p_valor => '3:00', "
                       "p_status => 0, p_usuario => 1)"));
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM dbo.bcohoras WHERE bco_ind = $1"), {m2}), 0);
    // With an amount given and no description, the column stays NULL; the default text seen above
    // belongs to the full-day discount.
    EXPECT_TRUE(
        db().scalar(QStringLiteral("SELECT bco_descricao FROM dbo.bcohoras WHERE bco_ind = $1"), {m3}).isNull());
    // deleting recomputes the day: the manual discount leaves the day's results
    db().exec(QStringLiteral("SELECT dbo.bancohoras_excluir($1)"), {m});
    // The entry must be gone and the day's totals must equal those asserted before the entry was
    // made. Deleting the row without recomputing the day would leave the results showing a
    // discount already moved to the bank.
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM dbo.bcohoras WHERE bco_ind = $1"), {m}), 0);
    EXPECT_EQ(totals(E1, QDate(2019, 1, 3)), expected(QStringLiteral("DESC=8:00 FALTA=8:00")));
}

// A justification filed by the other client computes the day as one the program files and
// accepts the employee's request; on a closed day nothing changes.
TEST_F(OtherClients, JustificationsOfTheOtherClient)
{
    // coalesce is needed because joining text with NULL gives NULL, which would hide the status as
    // well. "1 -" reads as status 1 with nobody having answered.
    const QString req = QStringLiteral(
        "SELECT memo_status || ' ' || coalesce(memo_avaliado_por::text, '-') FROM dbo.memorandos WHERE memo_ind = $1");
    // The returned key belongs to the text row and not to the request, so the request's own key
    // has to be looked up through memot_memorando.
    const int asked = number(QStringLiteral("SELECT dbo.memorando_salvar(1001, '2019-01-03', 1, 'Estive no médico')"));
    const int memo =
        number(QStringLiteral("SELECT memot_memorando FROM dbo.memorandostextos WHERE memot_ind = $1"), {asked});
    // the program's way: the row, then the day rebuilt
    db().exec(QStringLiteral("SAVEPOINT s"));
    // A whole-day justification has jus_tudo = 1 and zero amounts; the 8:00 come from the day
    // itself when it is computed.
    db().exec(QStringLiteral(
        "INSERT INTO dbo.justificativas (jus_func, jus_data, jus_valor, jus_valornoturno, jus_extran, jus_descricao, "
        "jus_tudo, jus_abonadoem) VALUES (1001, '2019-01-03', '1900-01-01', '1900-01-01', '1900-01-01', 'Consulta', 1, "
        "date_trunc('minute', localtimestamp))"));
    // The justification alone changes no result; the day has to be rebuilt before its rows are
    // read.
    build(E1, QDate(2019, 1, 3), QDate(2019, 1, 3));
    const QString program = dayRows(E1);
    // The rows are kept in the string, then the row and the rebuild are undone, so the second way
    // of filing starts from the same state. Without this the day would already be justified when
    // justificar_w is called.
    db().exec(QStringLiteral("ROLLBACK TO SAVEPOINT s"));

    // p_criar_apontamento => 1 asks for the day to be rebuilt in the same call. Login 7 is checked
    // twice below, as the one who accepted the request and as the one who filed the justification.
    const int k = number(
        QStringLiteral("SELECT dbo.justificar_w(p_func => 1001, p_data => '2019-01-03', p_descricao => 'Consulta', "
                       "p_logininterno => 7, p_criar_apontamento => 1)"));
    EXPECT_GT(k, 0);
    // Only day rows and results are compared, so the justification row itself may differ, as it
    // does in the login.
    EXPECT_EQ(dayRows(E1), program);
    EXPECT_EQ(totals(E1, QDate(2019, 1, 3)), expected(QStringLiteral("ABONO=8:00")));
    // Status 2 is the code that RequestsAndTheirTexts reads as "Solicitação Aceita", followed by
    // the login that filed the justification.
    EXPECT_EQ(text(req, {memo}), "2 7");
    EXPECT_EQ(number(QStringLiteral("SELECT jus_logininterno FROM dbo.justificativas WHERE jus_ind = $1"), {k}), 7);

    // deleting rebuilds the day as it was
    db().exec(QStringLiteral("SELECT dbo.justificativa_excluir(1001, '2019-01-03')"));
    // The absence and its 8:00 discount return, so the deletion must rebuild the day and not just
    // remove the row.
    EXPECT_EQ(totals(E1, QDate(2019, 1, 3)), expected(QStringLiteral("DESC=8:00 FALTA=8:00")));

    // a closed day: 0, no justification, the request as it stood
    db().exec(QStringLiteral("UPDATE dbo.memorandos SET memo_status = 1, memo_avaliado_por = NULL WHERE memo_ind = $1"),
              {memo});
    // Closes the day after the request was set back to status 1 with no evaluator. Had it stayed
    // accepted from the earlier call, the check that it is left alone would prove nothing.
    db().exec(
        QStringLiteral("UPDATE dbo.calculo SET cal_apontado = 1 WHERE cal_func = 1001 AND cal_data = '2019-01-03'"));
    EXPECT_EQ(
        number(QStringLiteral("SELECT dbo.justificar_w(p_func => 1001, p_data => '2019-01-03', p_logininterno => 7)")),
        0);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM dbo.justificativas WHERE jus_func = 1001")), 0);
    EXPECT_EQ(text(req, {memo}), "1 -");
    // a day without discount with the "ignore" flag keeps no justification
    EXPECT_EQ(number(QStringLiteral(
                  "SELECT dbo.justificar_w(p_func => 1001, p_data => '2019-01-05', p_ignorardescontozero => 1)")),
              0);
    // The 5th is a Saturday without a schedule, so there is nothing to justify. With the flag set
    // the call returns 0 and writes no row.
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM dbo.justificativas WHERE jus_func = 1001")), 0);
}

// A punch the other client files is filed and computed as the same punch imported from a clock;
// having neither badge nor PIS, it is marked typed ("I"), as a rebuild and the legal files mark it.
TEST_F(OtherClients, APunchOfTheOtherClientGivesTheDayOfTheSamePunchImported)
{
    // The same four punches are filed twice, first by import and then by the other client, and the
    // savepoint gives both runs the same starting point. The last one, 17:10, lies after the
    // schedule's end at 17:00, so the comparison covers more than a perfect day.
    db().exec(QStringLiteral("SAVEPOINT s"));
    for (const char* t : {"08:00", "12:00", "13:00", "17:10"})
        importBadge(501, QDate(2019, 1, 15), QString::fromLatin1(t));
    // Imported punches are marked "O" and typed ones "I". Only the values of the apo_ocorrencia
    // fields are rewritten, so any other difference still fails the comparison. The pattern relies
    // on the blank that PostgreSQL prints after the colon in jsonb text.
    const QString imported = dayRows(E1).replace(QRegularExpression(QStringLiteral("(\"apo_ocorrencia\\d\": )\"O\"")),
                                                 QStringLiteral("\\1\"I\""));
    db().exec(QStringLiteral("ROLLBACK TO SAVEPOINT s"));
    // Each punch is a call of its own, with the date as day/month/year text. The day is therefore
    // computed again as punches arrive, and the state after the fourth must equal the imported
    // one.
    for (const char* t : {"08:00", "12:00", "13:00", "17:10"})
        db().exec(QStringLiteral("SELECT * FROM dbo.registrar_marcacao(1001, '15/01/2019', $1)"),
                  {QString::fromLatin1(t)});
    EXPECT_EQ(dayRows(E1), imported);
    EXPECT_EQ(dayPunches(E1, QStringLiteral("2019-01-15")).section(QLatin1Char(' '), 0, 1), "08:00 I");
    const QString filed = dayRows(E1);
    // Rebuilding the same day must change nothing. If filing and rebuilding disagreed, a later
    // rebuild would silently alter a day the employee had already seen.
    db().exec(QStringLiteral("SELECT dbo.criar_apontamento(1001, '2019-01-15', '2019-01-15', 0)"));
    EXPECT_EQ(dayRows(E1), filed);
}

// Three days play different parts: the 16th holds imported punches, the 17th typed ones, and the
// 18th punches inserted but not filed. Later steps use what earlier ones left behind, such as the
// three punches remaining on the 17th, so a new step in the middle can change the expected values
// after it.
TEST_F(OtherClients, PunchSlotsEditedByKeyOrMoment)
{
    // an imported punch leaves its slot and stays; a typed one also leaves the table
    for (const char* t : {"08:00", "12:00", "13:00", "17:00"})
        importBadge(501, QDate(2019, 1, 16), QString::fromLatin1(t));
    // The 12:00 punch of the clock, followed through the whole test: taken out of its slot, put
    // back, then pushed out by another punch.
    const int clock = number(QStringLiteral(
        "SELECT mrc_ind FROM dbo.marcacoes WHERE mrc_func = 1001 AND mrc_datahora = '2019-01-16 12:00'"));
    // ASSERT stops the test here, because the following steps make sense only if this punch really
    // sits in slot 2.
    ASSERT_EQ(number(QStringLiteral("SELECT mrc_marc_index FROM dbo.marcacoes WHERE mrc_ind = $1"), {clock}), 2);
    db().exec(QStringLiteral("SELECT dbo.marcacao_excluir_w($1)"), {clock});
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM dbo.marcacoes WHERE mrc_ind = $1"), {clock}), 1);
    EXPECT_TRUE(
        db().scalar(QStringLiteral(
                        "SELECT apo_marcacao2 FROM dbo.aponta WHERE apo_func = 1001 AND apo_data = '2019-01-16'"))
            .isNull());
    // Typed punches need the build that follows to get into the slots; importBadge above fills
    // them by itself.
    typePunches(E1, QDate(2019, 1, 17), QStringLiteral("08:00 12:00 13:00 17:00"));
    build(E1, QDate(2019, 1, 17), QDate(2019, 1, 17));
    const int typed = number(QStringLiteral(
        "SELECT mrc_ind FROM dbo.marcacoes WHERE mrc_func = 1001 AND mrc_datahora = '2019-01-17 17:00'"));
    db().exec(QStringLiteral("SELECT dbo.marcacao_excluir_w($1, 1)"), {typed});
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM dbo.marcacoes WHERE mrc_ind = $1"), {typed}), 0);
    // Each HH:MI has one colon and the marks have none, so counting colons counts filled slots:
    // four less the deleted one make 3.
    EXPECT_EQ(dayPunches(E1, QStringLiteral("2019-01-17")).count(QLatin1Char(':')), 3);
    // an unknown key changes nothing
    const QString before = snapshot(E1);
    // Each of the three edits gets a key that matches no punch and must leave the employee as the
    // snapshot shows, even though the first two also ask for a rebuild.
    db().exec(QStringLiteral("SELECT dbo.marcacao_excluir_w(-1, 1)"));
    db().exec(QStringLiteral("SELECT dbo.w_marcacao_desconsiderar(-1, 1, 'x', NULL, 1)"));
    db().exec(QStringLiteral("SELECT dbo.marcacao_realocar(1001, '2019-01-17', 1, -1)"));
    EXPECT_EQ(snapshot(E1), before);

    // by moment: a punch with a PIS and no badge is the clock's record and stays; a typed one goes
    const int pis = punch(E1, QStringLiteral("2019-01-18 08:00"), false);
    // Same employee and same minute as the punch before it; only the PIS differs. The moment alone
    // cannot decide which row to delete.
    const int own = punch(E1, QStringLiteral("2019-01-18 08:00"), true);
    db().exec(QStringLiteral("SELECT dbo.marcacao_excluir(1001, '2019-01-18 08:00', 0, '2019-01-18', 1)"));
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM dbo.marcacoes WHERE mrc_ind = $1"), {pis}), 1);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM dbo.marcacoes WHERE mrc_ind = $1"), {own}), 0);

    // placing a punch into an empty slot marks no other punch and keeps the pair complete
    db().exec(QStringLiteral("SELECT dbo.marcacao_realocar(1001, '2019-01-16', 2, $1)"), {clock});
    // The first slot takes words 0 and 1, so words 2 and 3 show the second one. The punch keeps
    // its "O" after leaving the slot and returning.
    EXPECT_EQ(dayPunches(E1, QStringLiteral("2019-01-16")).section(QLatin1Char(' '), 2, 3), "12:00 O");
    // Slot 2 was empty, so no punch was displaced, and status 3 is what a displaced punch receives
    // in the next step.
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM dbo.marcacoes WHERE mrc_func = 1001 AND mrc_status = 3")), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT mrc_status FROM dbo.marcacoes WHERE mrc_ind = $1"), {clock}), 2);
    // into a filled slot: the punch that held it goes out of the bands
    const int other = punch(E1, QStringLiteral("2019-01-16 12:05"), true);
    // Slot 2 is taken by the clock's 12:00 punch. The newcomer gets index 2, and the previous
    // holder keeps its row but changes to status 3.
    db().exec(QStringLiteral("SELECT dbo.marcacao_realocar(1001, '2019-01-16', 2, $1)"), {other});
    EXPECT_EQ(number(QStringLiteral("SELECT mrc_status FROM dbo.marcacoes WHERE mrc_ind = $1"), {clock}), 3);
    EXPECT_EQ(number(QStringLiteral("SELECT mrc_marc_index FROM dbo.marcacoes WHERE mrc_ind = $1"), {other}), 2);
    // The displaced 12:00 punch with status 3 is what puts the 16th on this list; the other days
    // have no such punch.
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(d::date::text, ',') FROM dbo.datas_com_marcacoes_invalidas(1000, "
                                  "'2019-01-01', '2019-01-31') d")),
              "2019-01-16");
    // (moving leaves the days around as a rebuild does: the 18th's punch still to be filed is filed)
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(apo_data::date::text, ',') FROM "
                                  "dbo.datas_apontamento_com_marcacoes(1000, '2019-01-01', '2019-01-31')")),
              "2019-01-16,2019-01-17,2019-01-18");

    // disregarding by key: status 5 with who and why; the rebuild leaves it out of the slots
    db().exec(QStringLiteral("SELECT dbo.w_marcacao_desconsiderar($1, 3, 'Engano', NULL, 1)"), {other});
    // The row stays in the table and records the status, the user and the reason given, here 5, 3
    // and "Engano".
    EXPECT_EQ(
        text(QStringLiteral(
                 "SELECT mrc_status || ' ' || mrc_obs_usuario || ' ' || mrc_obs FROM dbo.marcacoes WHERE mrc_ind = $1"),
             {other}),
        "5 3 Engano");
    // The call asked for a rebuild. The rebuild must skip the disregarded punch, or it would file
    // the 12:05 again.
    EXPECT_FALSE(dayPunches(E1, QStringLiteral("2019-01-16")).contains(QStringLiteral("12:05")));
    EXPECT_EQ(number(QStringLiteral("SELECT dbo.fn_funcionario_tem_marcacao_desconsiderada(1001, '2019-01-16')")), 1);
    EXPECT_EQ(number(QStringLiteral("SELECT dbo.fn_funcionario_tem_marcacao_desconsiderada(1001, '2019-01-17')")), 0);

    // a closed day is not edited
    db().exec(
        QStringLiteral("UPDATE dbo.calculo SET cal_apontado = 1 WHERE cal_func = 1001 AND cal_data = '2019-01-17'"));
    // Taken after closing the day and before the three edits, so that the comparison shows what
    // the edits did and not what closing did.
    const QString closed = dayPunches(E1, QStringLiteral("2019-01-17"));
    const int first = number(QStringLiteral(
        "SELECT mrc_ind FROM dbo.marcacoes WHERE mrc_func = 1001 AND mrc_datahora = '2019-01-17 08:00'"));
    // The three ways of editing are each tried on the closed day: by key, by moment and by moving
    // a punch in from another day. Each returns without an error and has to check the closed mark
    // by itself.
    db().exec(QStringLiteral("SELECT dbo.marcacao_excluir_w($1, 1)"), {first});
    db().exec(QStringLiteral("SELECT dbo.marcacao_excluir(1001, '2019-01-17 12:00', 2, '2019-01-17')"));
    db().exec(QStringLiteral("SELECT dbo.marcacao_realocar(1001, '2019-01-17', 1, $1)"), {other});
    EXPECT_EQ(dayPunches(E1, QStringLiteral("2019-01-17")), closed);
    // The table is checked as well as the slots, since a deletion could leave the slot text alone
    // and still remove the row. Three remain because the 17:00 punch was deleted before the day
    // was closed.
    EXPECT_EQ(number(QStringLiteral(
                  "SELECT count(*) FROM dbo.marcacoes WHERE mrc_func = 1001 AND mrc_datahora::date = '2019-01-17'")),
              3);
}

// Both calls concern the same employee, day and type, so they share one request: the second adds a
// text, a time and a file to it. Answers then go into the same list of texts.
TEST_F(OtherClients, RequestsAndTheirTexts)
{
    // The times are passed by position, with NULL for the second, so the gap must be kept and not
    // closed up.
    const int t1 =
        number(QStringLiteral("SELECT dbo.memorando_salvar(1001, '2019-01-21', 5, 'Esqueci', '2019-01-21 08:00', NULL, "
                              "'2019-01-21 13:00')"));
    const int t2 =
        number(QStringLiteral("SELECT dbo.memorando_salvar(p_func => 1001, p_data => '2019-01-21', p_tipo => 5, "
                              "p_texto => 'E a saída', p_hora4 => '2019-01-21 17:00', p_arquivo => '\\x0102'::bytea, "
                              "p_arquivo_nome => 'ponto.pdf')"));
    const int memo =
        number(QStringLiteral("SELECT memot_memorando FROM dbo.memorandostextos WHERE memot_ind = $1"), {t1});
    EXPECT_EQ(number(QStringLiteral("SELECT memot_memorando FROM dbo.memorandostextos WHERE memot_ind = $1"), {t2}),
              memo);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM dbo.memorandos WHERE memo_func = 1001")), 1);
    // The index is the number of the time parameter: 1 and 3 come from the first call and 4 from
    // the second. The NULL second time leaves no row, so no 2 appears.
    EXPECT_EQ(
        text(QStringLiteral(
                 "SELECT string_agg(mrcm_index || '=' || to_char(mrcm_datahora, 'HH24:MI'), ' ' ORDER BY mrcm_index) "
                 "FROM dbo.marcacoesmemorando WHERE mrcm_memorando = $1"),
             {memo}),
        "1=08:00 3=13:00 4=17:00");
    // The file is stored with its own text row; the two bytes 01 and 02 give length 2.
    EXPECT_EQ(text(QStringLiteral("SELECT memot_arquivo_nome || ' ' || length(memot_arquivo) FROM dbo.memorandostextos "
                                  "WHERE memot_ind = $1"),
                   {t2}),
              "ponto.pdf 2");
    // Still status 1 after two texts from the employee: adding to a request does not answer it.
    EXPECT_EQ(number(QStringLiteral("SELECT memo_status FROM dbo.memorandos WHERE memo_ind = $1"), {memo}), 1);
    // This call and the rejection each return the key of the text they add, so the later text has
    // the higher key. Only the rejection is followed by a check for a new status, 3.
    const int reply = number(QStringLiteral("SELECT dbo.memorando_mensagem($1, 'Veja', 7)"), {memo});
    const int no = number(QStringLiteral("SELECT dbo.memorando_rejeitar($1, 'Não', 7)"), {memo});
    EXPECT_GT(no, reply);
    EXPECT_EQ(number(QStringLiteral("SELECT memo_status FROM dbo.memorandos WHERE memo_ind = $1"), {memo}), 3);
    // The texts come in the order they were filed. The employee's own have no internal login and
    // show as "-", while the two answers carry login 7.
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(memot_texto || ':' || coalesce(memot_login_interno::text, '-'), ' "
                                  "' ORDER BY memot_ind) "
                                  "FROM dbo.memorandostextos WHERE memot_memorando = $1"),
                   {memo}),
              "Esqueci:- E a saída:- Veja:7 Não:7");

    struct Text {
        const char* fn;
        int v;
        const char* expected;  // nullptr = NULL
    } texts[] = {
        {"fn_get_memorando_tipo_descricao", 1, "Solicitação de Abono"},
        {"fn_get_memorando_tipo_descricao", 2, "Pedido de Autorização de Horas Extras"},
        {"fn_get_memorando_tipo_descricao", 3, "Solicitação de Banco de Horas"},
        {"fn_get_memorando_tipo_descricao", 4, "Solicitação de Férias"},
        {"fn_get_memorando_tipo_descricao", 5, "Solicitação de Inclusão de Marcações"},
        {"fn_get_memorando_tipo_descricao", 6, nullptr},
        {"fn_memorando_status_descricao", 1, nullptr},
        {"fn_memorando_status_descricao", 2, "Solicitação Aceita"},
        {"fn_memorando_status_descricao", 3, "Solicitação Rejeitada"},
    };
    for (const Text& t : texts) {
        // The function name goes in through arg() at %1, while $1 stays in the text as a bound
        // parameter. The names are plain ASCII, but the expected texts have accents and are read
        // as UTF-8.
        const PgValue v = db().scalar(QStringLiteral("SELECT dbo.%1($1)").arg(QLatin1String(t.fn)), {t.v});
        if (t.expected) {
            EXPECT_EQ(v.toString(), QString::fromUtf8(t.expected)) << t.fn << " " << t.v;
        } else {
            // A code without a text must give NULL and not an empty string. Status 1, a request
            // not yet answered, is such a case.
            EXPECT_TRUE(v.isNull()) << t.fn << " " << t.v;
        }
    }
}

// The report objects: each exists and answers on the company; the department versions give the
// figures of the program's own reports for the same employees and month.
TEST_F(OtherClients, ReportObjects)
{
    // A first pass that requires each call to run without an error; the figures are checked
    // further down for a part of them. The last entry joins several functions of one day into a
    // single statement.
    const char* calls[] = {
        "SELECT count(*) FROM dbo.rsw_expedientes(1)",
        "SELECT count(*) FROM dbo.rsw_escalas()",
        "SELECT count(*) FROM dbo.rsw_cargos()",
        "SELECT count(*) FROM dbo.rsw_motivos()",
        "SELECT count(*) FROM dbo.rsw_parametros()",
        "SELECT count(*) FROM dbo.rsw_eventos()",
        "SELECT count(*) FROM dbo.rsw_faixas_calculo()",
        "SELECT count(*) FROM dbo.rsw_crachas(p_depto => 1000)",
        "SELECT count(*) FROM dbo.rsw_ferias(1001)",
        "SELECT count(*) FROM dbo.rsw_afastamentos(1001)",
        "SELECT count(*) FROM dbo.rsw_alteracoes_cargo_salario(1001)",
        "SELECT count(*) FROM dbo.rsw_departamentos(1000, '2019-01-01', '2019-01-31', 1)",
        "SELECT count(*) FROM dbo.rsw_funcionarios(1000)",
        "SELECT count(*) FROM dbo.rsw_funcionario_expedientes(1001)",
        "SELECT count(*) FROM dbo.rsw_preprocessamento_importacao(1, 1000, 2)",
        "SELECT count(*) FROM dbo.rs_banco_horas_maior_menor_saldo(1000)",
        "SELECT count(*) FROM dbo.rst_relatorio_marcacoes_w('2019-01-01', '2019-01-31', 1000)",
        "SELECT count(*) FROM dbo.rst_banco_horas_totalizado_w(p_depto => 1000)",
        "SELECT count(*) FROM dbo.rst_banco_horas_detalhado_w(p_depto => 1000)",
        "SELECT count(*) FROM dbo.rstw_banco_horas_detalhado(p_func => 1001)",
        "SELECT count(*) FROM dbo.w_rst_banco_horas_detalhado(p_func => 1001)",
        "SELECT dbo.rst_espelho2(1001, '2019-01-01', '2019-01-31')",
        "SELECT count(*) FROM dbo.rst_relatorio_justificativas_w('2019-01-01', '2019-01-31', 1000)",
        "SELECT count(*) FROM dbo.rst_espelho_alternativo(1001, '2019-01-01', '2019-01-31')",
        "SELECT count(*) FROM dbo.rst_espelho_alternativo_totais(1001, '2019-01-01', '2019-01-31')",
        "SELECT count(*) FROM dbo.rst_relatorio_por_terminal(1000, '2019-01-01', '2019-01-31')",
        "SELECT count(*) FROM dbo.rst_banco_horas_horas_extras_porcentagem(1000, 1, 2019, 3, 50, 100)",
        "SELECT count(*) FROM dbo.rstw_apontamento_data('2019-01-15', 1000)",
        "SELECT dbo.fn_marcacoes_dia_reais(1001, '2019-01-15') || dbo.fn_marcacoes_dia_lancadas(1001, '2019-01-15') || "
        " dbo.fn_string_ocorrencias_dia(1001, '2019-01-15') || dbo.fn_funcionario_tem_marcacao_ignorada(1001, "
        "'2019-01-15') || "
        " dbo.fn_get_banco_saldo_totalizado_dia(1001, '2019-01-15') || dbo.fn_get_banco_creditos_dia_minutos(1001, "
        "'2019-01-15') || "
        " dbo.fn_get_banco_debitos_dia_minutos(1001, '2019-01-15') || dbo.fn_get_banco_saldo_dia_minutos(1001, "
        "'2019-01-15')",
    };
    // The calls share one transaction, so after a first error PostgreSQL rejects the following
    // ones as well. When several fail, the first message is the one to read.
    for (const char* sql : calls)
        EXPECT_NO_THROW(db().exec(QString::fromLatin1(sql))) << sql;
    // Department 1000 also covers 1010 below it, so both employees are counted.
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM dbo.rsw_funcionarios(1000)")), 2);

    struct Label {
        int code;
        const char* text;
    } labels[] = {{-990, "Folga"},
                  {-999, "DSR"},
                  {-998, "Afastado"},
                  {-997, "Desconto DSR"},
                  {-996, "Férias"},
                  {-994, "Feriado"},
                  {1001, "08:00 12:00 13:00 17:00"},
                  {1002, "14:00 22:00"},
                  {1008, "Tempo: 8:00"}};
    // Negative codes have fixed names, while positive ones are described from the schedule's own
    // times. Code 1008 has no times and shows its length instead.
    for (const Label& l : labels)
        EXPECT_EQ(text(QStringLiteral("SELECT dbo.fn_expediente_descricao($1)"), {l.code}), QString::fromUtf8(l.text))
            << l.code;
    EXPECT_EQ(text(QStringLiteral(
                  "SELECT string_agg(mes || '=' || serie1 || '/' || serie2, ' ') FROM dbo.rs_grafico_calculo()")),
              "jan=600/300 fev=480/360 mar=720/240 abr=540/420 mai=660/180 jun=500/320");

    // punches of a day: clock, typed, outside the bands, disregarded
    for (const char* t : {"08:00", "12:00", "13:00", "17:00"})
        importBadge(501, QDate(2019, 1, 15), QString::fromLatin1(t));
    // The 15th has four imported punches and the 16th two typed ones, so each of the following
    // functions can be seen to pick its own kind and leave out the other.
    typePunches(E1, QDate(2019, 1, 16), QStringLiteral("08:00 12:00"));
    build(E1, QDate(2019, 1, 16), QDate(2019, 1, 16));
    EXPECT_EQ(text(QStringLiteral("SELECT dbo.fn_marcacoes_dia_reais(1001, '2019-01-15')")), "08:00 12:00 13:00 17:00");
    EXPECT_EQ(text(QStringLiteral("SELECT dbo.fn_marcacoes_dia_lancadas(1001, '2019-01-15')")), "");
    EXPECT_EQ(text(QStringLiteral("SELECT dbo.fn_marcacoes_dia_lancadas(1001, '2019-01-16')")), "08:00 12:00");
    // Each punch is followed by its mark and a separator, the last one included, so the text ends
    // with the separator.
    EXPECT_EQ(text(QStringLiteral("SELECT dbo.fn_string_ocorrencias_dia(1001, '2019-01-16')")),
              QStringLiteral("08:00:00 I ¨12:00:00 I ¨"));
    EXPECT_EQ(number(QStringLiteral("SELECT dbo.fn_funcionario_tem_marcacao_ignorada(1001, '2019-01-15')")), 0);

    // the punch report takes its statuses as numbers only: text in the list matches nothing
    EXPECT_EQ(number(QStringLiteral(
                  "SELECT count(*) FROM dbo.rst_relatorio_marcacoes_w('2019-01-01', '2019-01-31', 1000, '1')")),
              3);
    // The list may hold several numbers in any order. Six rows match the four imported and two
    // typed punches filed above.
    EXPECT_EQ(number(QStringLiteral(
                  "SELECT count(*) FROM dbo.rst_relatorio_marcacoes_w('2019-01-01', '2019-01-31', 1000, '2,1')")),
              6);
    EXPECT_EQ(
        number(QStringLiteral("SELECT count(*) FROM dbo.rst_relatorio_marcacoes_w('2019-01-01', '2019-01-31', 1000, "
                              "'1) OR (1=1')")),
        0);
    // 1010 holds only employee 1002, who has no punches, so an empty result shows that the
    // department filter works.
    EXPECT_EQ(
        number(QStringLiteral("SELECT count(*) FROM dbo.rst_relatorio_marcacoes_w('2019-01-01', '2019-01-31', 1010)")),
        0);

    // hour bank by department = the program's reports of the same employees and month
    db().exec(
        QStringLiteral("INSERT INTO dbo.bcohoras (bco_func, bco_data, bco_valor, bco_status, bco_descricao) VALUES "
                       "(1001, '2019-01-10', '1:30', 0, 'a'), (1001, '2019-01-20', '-0:45', 0, 'b'), "
                       "(1002, '2019-01-12', '2:00', 0, 'c'), (1002, '2018-12-12', '1:00', 0, 'd')"));
    // Inside this test the name hides the totals() helper used by other tests, so that helper
    // cannot be called below this line. %1 takes the report call, which lets the same columns be
    // read from both versions.
    const QString totals = QStringLiteral("SELECT string_agg(concat_ws('|', \"Nome\", \"Créditos\", \"Débitos\", "
                                          "\"Saldo\"), ' ' ORDER BY \"Nome\") FROM %1");
    EXPECT_EQ(
        text(totals.arg(QStringLiteral("dbo.rst_banco_horas_totalizado_w(NULL, '2019-01-01', '2019-01-31', 0, 1000)"))),
        text(totals.arg(QStringLiteral("dbo.rst_banco_horas_totalizado(1000, '2019-01-01', '2019-01-31')"))));
    // Just the 2:00 of January count. The 1:00 of December lies before the period and is left out
    // of this balance.
    EXPECT_EQ(
        text(totals.arg(QStringLiteral("dbo.rst_banco_horas_totalizado_w(NULL, '2019-01-01', '2019-01-31', 0, 1010)"))),
        "Bruno Teste|2:00|0:00|2:00");
    // Sorted by employee, date and key, so entries of the same day also have a fixed order.
    const QString entries =
        QStringLiteral("SELECT string_agg(concat_ws('|', \"Nome\", \"Data\", \"Crédito\", \"Débito\", \"Saldo\"), ' ' "
                       "ORDER BY \"BCO_FUNC\", \"BCO_DATA\", \"BCO_IND\") FROM %1");
    // 1002 is the only employee of 1010, so the department's report must equal the program's
    // report for that single employee.
    EXPECT_EQ(text(entries.arg(
                  QStringLiteral("dbo.rst_banco_horas_detalhado_w('2019-01-01', '2019-01-31', p_depto => 1010)"))),
              text(entries.arg(QStringLiteral(
                  "dbo.rst_banco_horas_detalhado(p_datainicial => '2019-01-01', p_datafinal => '2019-01-31', "
                  "p_func => 1002)"))));
    EXPECT_EQ(
        text(QStringLiteral(
            "SELECT string_agg(\"Data\", ',' ORDER BY \"BCO_DATA\") FROM dbo.rstw_banco_horas_detalhado("
            "p_datainicial => '2019-01-01', p_datafinal => '2019-01-31', p_func => 1001, p_saldo_anterior => 0)")),
        "10/01/2019,20/01/2019");
    // The total up to a day includes earlier months: 1:00 from December and 2:00 from January give
    // 3:00, unlike the period report above.
    EXPECT_EQ(text(QStringLiteral("SELECT dbo.fn_get_banco_saldo_totalizado_dia(1002, '2019-01-31')")), "3:00");
    EXPECT_EQ(number(QStringLiteral("SELECT dbo.fn_get_banco_creditos_dia_minutos(1001, '2019-01-10')")), 90);
    // The result is in signed minutes: the entry of -0:45 gives -45, as the 1:30 of the 10th gives
    // 90.
    EXPECT_EQ(number(QStringLiteral("SELECT dbo.fn_get_banco_saldo_dia_minutos(1001, '2019-01-20')")), -45);
    // overtime credited in each month, split by two percentages
    db().exec(QStringLiteral("SAVEPOINT porcento"));
    // The entries differ in status so as to show which ones count as overtime: the 2:00 and the
    // 1:00 do, while the -1:00 of February must not reduce its month.
    db().exec(
        QStringLiteral("INSERT INTO dbo.bcohoras (bco_func, bco_data, bco_valor, bco_status, bco_descricao) VALUES "
                       "(1001, '2019-01-08', '2:00', 71, 'e'), (1001, '2019-02-08', '1:00', 1, 'f'), (1001, "
                       "'2019-02-09', '-1:00', 81, 'g')"));
    // January's 2:00 gives 1:00 at 50% and 2:00 at 100%; February's 1:00 gives 0:30 at 50%. The
    // 1:30 entered earlier with status 0 is not counted. Two months were asked for, so "Mês 3" is
    // NULL and concat_ws drops it. The column names contain %1 and %2, so this text must not pass
    // through arg().
    EXPECT_EQ(text(QStringLiteral("SELECT concat_ws('|', \"Nome\", \"Mês 1\", \"Mês 1 %1\", \"Mês 1 %2\", \"Mês 2\", "
                                  "\"Mês 2 %1\", \"Mês 3\") "
                                  "FROM dbo.rst_banco_horas_horas_extras_porcentagem(1000, 1, 2019, 2, 50, 100) WHERE "
                                  "\"Nome\" = 'Ana Teste'")),
              "Ana Teste|2:00|1:00|2:00|1:00|0:30");
    // Takes the three overtime entries away again, because the balances checked next count on the
    // January entries 1:30 and -0:45 alone.
    db().exec(QStringLiteral("ROLLBACK TO SAVEPOINT porcento"));

    // the timesheet variant: a day's results and the bank's running balance
    EXPECT_EQ(text(QStringLiteral(
                  "SELECT concat_ws('|', \"Marcações\", \"Trabalhadas\", \"Crédito\", \"Saldo\") "
                  "FROM dbo.rst_espelho_alternativo(1001, '2019-01-01', '2019-01-31') WHERE \"Data\" = '15/01/2019'")),
              "08:00 12:00 13:00 17:00|08:00|1:30");  // no credit that day
    // One row for each day of the period, days without punches included.
    EXPECT_EQ(
        number(QStringLiteral("SELECT count(*) FROM dbo.rst_espelho_alternativo(1001, '2019-01-01', '2019-01-31')")),
        31);
    // 1:30 credited less 0:45 debited leaves 0:45. The row of the 15th above still shows 1:30,
    // because the debit falls on the 20th.
    EXPECT_EQ(text(QStringLiteral("SELECT concat_ws('|', \"Crédito\", \"Débito\", \"Saldo\") "
                                  "FROM dbo.rst_espelho_alternativo_totais(1001, '2019-01-01', '2019-01-31')")),
              "1:30|0:45|0:45");

    // the standard period report of a department: the program's rows for the same employees
    db().exec(QStringLiteral(
        "CREATE TEMP TABLE dbtfuncionarios (func integer); INSERT INTO dbtfuncionarios VALUES (1001), (1002)"));
    // row_number keeps the order in which the report returns its rows, and the row is compared as
    // one text, so a different order, column or format fails.
    const QString all = QStringLiteral("SELECT string_agg(t, E'\\n' ORDER BY n) FROM (SELECT row_number() OVER () AS "
                                       "n, (r.*)::text AS t FROM %1 r) s");
    // Called with a NULL department, the program's report takes its employees from the temporary
    // table filled just above, while the other client's version finds them from department 1000.
    const QString desktopTotals =
        text(all.arg(QStringLiteral("dbo.rst_relatorio_apontamento_totais(NULL, '2019-01-01', '2019-01-31')")));
    // Two empty results would also be equal, so the reference must have rows.
    EXPECT_FALSE(desktopTotals.isEmpty());
    EXPECT_EQ(text(all.arg(QStringLiteral("dbo.rst_relatorio_apontamento_totais_w(1000, '2019-01-01', '2019-01-31')"))),
              desktopTotals);
    EXPECT_EQ(
        text(all.arg(QStringLiteral("dbo.rst_relatorio_apontamento_detalhes_w(1000, '2019-01-01', '2019-01-31')"))),
        text(all.arg(QStringLiteral("dbo.rst_relatorio_apontamento_detalhes(1000, '2019-01-01', '2019-01-31')"))));
    EXPECT_EQ(number(QStringLiteral(
                  "SELECT count(*) FROM dbo.rst_relatorio_apontamento_detalhes_w(1000, '2019-01-01', '2019-01-31', "
                  "p_marcacoes => 0) WHERE \"MARCACOES\" IS NOT NULL")),
              0);
    // Bruno marked for deletion leaves the other client's reports
    db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_marcado_exclusao = 1 WHERE func_ind = 1002"));
    EXPECT_EQ(number(QStringLiteral(
                  "SELECT count(*) FROM dbo.rst_relatorio_apontamento_detalhes_w(1010, '2019-01-01', '2019-01-31')")),
              0);
    // Undone here because the sections that follow expect both employees again.
    db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_marcado_exclusao = 0 WHERE func_ind = 1002"));
    // the results in groups: the program's figures
    EXPECT_EQ(
        text(QStringLiteral("SELECT string_agg(descricao || '=' || valor, ' ' ORDER BY ordem) FROM "
                            "dbo.rstw_resultados_detalhes(1001, '2019-01-01', '2019-01-31', 5)")),
        text(QStringLiteral(
            "SELECT 'Saldo Anterior=' || \"RES_SALDOANTERIOR\" || ' Créditos=' || \"RES_CREDITO\" || ' Débitos=' || "
            "\"RES_DEBITO\" || ' Saldo do Período=' || \"RES_SALDOPERIODO\" || ' Saldo Atual=' || \"RES_SALDOATUAL\" "
            "FROM dbo.rst_resultados_detalhes(1001, '2019-01-01', '2019-01-31')")));
    // Without the last argument the function returns its five groups. The call above passes 5 and
    // gets the balance lines alone.
    EXPECT_EQ(number(QStringLiteral(
                  "SELECT count(DISTINCT grupo) FROM dbo.rstw_resultados_detalhes(1001, '2019-01-01', '2019-01-31')")),
              5);

    // the punch grid of one employee: the program's rows, with the excuse request of the day
    const int asked = number(QStringLiteral("SELECT dbo.memorando_salvar(1001, '2019-01-03', 1, 'Estive no médico')"));
    ASSERT_GT(asked, 0);
    // apo_memorando is removed before comparing because it carries the employee's request, which
    // is checked separately below. Removing a key that a row does not have is no error in jsonb,
    // so one query text serves both functions.
    const QString grid =
        QStringLiteral("SELECT string_agg((to_jsonb(r) - 'apo_memorando')::text, E'\\n' ORDER BY n) FROM "
                       "(SELECT row_number() OVER () AS n, x.* FROM %1 x) r");
    EXPECT_EQ(text(grid.arg(QStringLiteral("dbo.rstw_apontamento(1001, '2019-01-01', '2019-01-31')"))),
              text(grid.arg(QStringLiteral("dbo.rst_apontamento(1001, '2019-01-01', '2019-01-31')"))));
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(DISTINCT apo_memorando, ',') FROM dbo.rstw_apontamento(1001, "
                                  "'2019-01-03', '2019-01-03')")),
              "Estive no médico");
    // one day of a department
    EXPECT_EQ(
        text(QStringLiteral(
            "SELECT string_agg(concat_ws('|', func_nome, apo_descricao, faltou, apo_marcacao1, apo_ocorrencia1), ', ' "
            "ORDER BY func_nome) FROM dbo.rstw_apontamento_data('2019-01-15', 1000)")),
        "Ana Teste|08:00 12:00 13:00 17:00|0|08:00|O, Bruno Teste|08:00 12:00 13:00 17:00|1");
    // The third argument keeps only absent employees. Of the two rows above, the one whose faltou
    // is 1 remains.
    EXPECT_EQ(
        text(QStringLiteral("SELECT string_agg(func_nome, ',') FROM dbo.rstw_apontamento_data('2019-01-15', 1000, 1)")),
        "Bruno Teste");

    // justifications of a department: the program's figures, the reasons given by key
    db().exec(QStringLiteral(
        "INSERT INTO dbo.motivos (mot_ind, mot_grupo, mot_descricao) VALUES (4000, 1000, 'Consulta'), (4001, 1000, "
        "'Outro');"
        "INSERT INTO dbo.justificativas (jus_func, jus_data, jus_valor, jus_descricao, jus_tudo, jus_motivo) VALUES "
        "(1001, '2019-01-03', '1900-01-01 02:00', 'Consulta', 0, 4000), (1002, '2019-01-04', '1900-01-01 01:00', "
        "'Outro', 0, 4001)"));
    EXPECT_EQ(text(QStringLiteral(
                  "SELECT string_agg(\"Nome\" || ' ' || \"Valor\" || ' ' || \"Total\", ', ' ORDER BY \"Nome\") "
                  "FROM dbo.rst_relatorio_justificativas_w('2019-01-01', '2019-01-31', 1000)")),
              "Ana Teste 2:00 2:00, Bruno Teste 1:00 1:00");
    // Both versions are asked for the same employee and period, so a change in the rule for adding
    // up has to be made in both.
    EXPECT_EQ(text(QStringLiteral(
                  "SELECT rtrim(dbo.fn_funcionario_justificativas_total_w(1001, '2019-01-01', '2019-01-31'))")),
              text(QStringLiteral(
                  "SELECT rtrim(dbo.fn_funcionario_justificativas_total(1001, '2019-01-01', '2019-01-31'))")));
    // 4001 is the key of the second reason, used only in the justification of 1002.
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(\"Nome\", ',') FROM "
                                  "dbo.rst_relatorio_justificativas_w('2019-01-01', '2019-01-31', 1000, '4001')")),
              "Bruno Teste");
    // The doubled quotes are SQL escaping, so the function receives one piece of text with single
    // quotes. It is not a reason key, so no row matches.
    EXPECT_EQ(number(QStringLiteral(
                  "SELECT count(*) FROM dbo.rst_relatorio_justificativas_w('2019-01-01', '2019-01-31', 1000, "
                  "'4000'' OR ''1''=''1')")),
              0);
}

// The period and hour-bank reports of a department give, whole rows in order, what the program's
// reports give for the same employees: the department's (and its sub-departments') employees not
// marked for deletion, a dismissed one kept by the same rule.
TEST_F(OtherClients, DepartmentReportsAreTheProgramsRows)
{
    // The amounts give the two employees balances of opposite sign in the period: 1:30 - 2:45 =
    // -1:15 for 1001 and 2:00 for 1002. The December entry adds a balance from before it.
    db().exec(
        QStringLiteral("INSERT INTO dbo.bcohoras (bco_func, bco_data, bco_valor, bco_status, bco_descricao) VALUES "
                       "(1001, '2019-01-10', '1:30', 0, 'a'), (1001, '2019-01-20', '-2:45', 0, 'b'), "
                       "(1002, '2019-01-12', '2:00', 0, 'c'), (1002, '2018-12-12', '1:00', 0, 'd')"));
    // coalesce turns a report without rows into an empty string, which is what the empty flag of
    // each case is checked against.
    const QString rows = QStringLiteral("SELECT coalesce(string_agg(t, E'\\n' ORDER BY n), '') FROM "
                                        "(SELECT row_number() OVER () AS n, (r.*)::text AS t FROM %1 r) s");
    // other and program are inserted into the query as a table expression, so a case can also give
    // a subquery in parentheses. Some cases use that to drop by name an employee whom the
    // department version leaves out.
    struct Case {
        const char* setup;  // before both calls; dbtfuncionarios holds the program's employees
        const char* other;
        const char* program;
        bool empty;
    } cases[] = {
        {"INSERT INTO dbtfuncionarios VALUES (1001), (1002)",
         "dbo.rst_relatorio_apontamento_totais_w(1000, '2019-01-01', '2019-01-31', p_tipo_exibicao_funcionario => 1)",
         "dbo.rst_relatorio_apontamento_totais(NULL, '2019-01-01', '2019-01-31', p_tipo_exibicao_funcionario => 1)",
         false},
        {"INSERT INTO dbtfuncionarios VALUES (1002)",
         "dbo.rst_relatorio_apontamento_totais_w(1010, '2019-01-01', '2019-01-31', p_trab => 0, p_faltadia => 0)",
         "dbo.rst_relatorio_apontamento_totais(NULL, '2019-01-01', '2019-01-31', p_trab => 0, p_faltadia => 0)", false},
        {"UPDATE dbo.funcionarios SET func_marcado_exclusao = 1 WHERE func_ind = 1002; INSERT INTO dbtfuncionarios "
         "VALUES (1001)",
         "dbo.rst_relatorio_apontamento_totais_w(1000, '2019-01-01', '2019-01-31')",
         "dbo.rst_relatorio_apontamento_totais(NULL, '2019-01-01', '2019-01-31')", false},
        {"", "dbo.rst_relatorio_apontamento_totais_w(NULL, '2019-01-01', '2019-01-31')",
         "dbo.rst_relatorio_apontamento_totais(NULL, '2019-01-01', '2019-01-31')", true},
        {"UPDATE dbo.funcionarios SET func_dt_dem = '2019-01-20' WHERE func_ind = 1002",
         "dbo.rst_relatorio_apontamento_detalhes_w(1000, '2019-01-01', '2019-01-31', p_tipo_exibicao_funcionario => 2, "
         "p_exibir_cargo => 1)",
         "dbo.rst_relatorio_apontamento_detalhes(1000, '2019-01-01', '2019-01-31', p_tipo_exibicao_funcionario => 2, "
         "p_exibir_cargo => 1)",
         false},
        {"",
         "dbo.rst_relatorio_apontamento_detalhes_w(1010, '2019-01-01', '2019-01-31', p_extra => 0, "
         "p_tipo_exibicao_funcionario => 1)",
         "dbo.rst_relatorio_apontamento_detalhes(1010, '2019-01-01', '2019-01-31', p_extra => 0, "
         "p_tipo_exibicao_funcionario => 1)",
         false},
        {"", "dbo.rst_banco_horas_totalizado_w(1000, '2019-01-01', '2019-01-31', 2)",
         "dbo.rst_banco_horas_totalizado(1000, '2019-01-01', '2019-01-31', 2)", false},
        {"", "dbo.rst_banco_horas_totalizado_w(NULL, '2019-01-01', '2019-01-31', 0, 1000)",
         "dbo.rst_banco_horas_totalizado(1000, '2019-01-01', '2019-01-31')", false},
        {"UPDATE dbo.funcionarios SET func_dt_dem = '2019-01-20' WHERE func_ind = 1002",
         "dbo.rst_banco_horas_totalizado_w(NULL, '2019-01-01', '2019-01-31', 0, 1000)",
         "dbo.rst_banco_horas_totalizado(1000, '2019-01-01', '2019-01-31')", false},
        {"UPDATE dbo.funcionarios SET func_dt_dem = '2019-01-20' WHERE func_ind = 1002",
         "dbo.rst_banco_horas_totalizado_w(NULL, '2019-01-01', '2019-01-15', 0, 1010)",
         "(SELECT * FROM dbo.rst_banco_horas_totalizado(1000, '2019-01-01', '2019-01-15') x WHERE x.\"Nome\" = 'Bruno "
         "Teste')",
         false},
        {"UPDATE dbo.funcionarios SET func_marcado_exclusao = 1 WHERE func_ind = 1002",
         "dbo.rst_banco_horas_totalizado_w(1000, '2019-01-01', '2019-01-31')",
         "(SELECT * FROM dbo.rst_banco_horas_totalizado(1000, '2019-01-01', '2019-01-31') x WHERE x.\"Nome\" <> 'Bruno "
         "Teste')",
         false},
    };
    // The savepoint comes before the temporary table, so the rollback at the end removes the table
    // together with the setup's changes. Each case thus starts with an empty dbtfuncionarios and
    // with employees neither dismissed nor marked by an earlier case.
    for (const Case& c : cases) {
        db().exec(QStringLiteral("SAVEPOINT caso; CREATE TEMP TABLE dbtfuncionarios (func integer)"));
        if (*c.setup)
            db().exec(QString::fromUtf8(c.setup));
        const QString expected = text(rows.arg(QString::fromUtf8(c.program)));
        // States whether the case should yield rows at all. Without it a setup that selects nobody
        // would give two empty reports, and these would count as equal.
        EXPECT_EQ(expected.isEmpty(), c.empty) << c.program;
        EXPECT_EQ(text(rows.arg(QString::fromUtf8(c.other))), expected) << c.other;
        db().exec(QStringLiteral("ROLLBACK TO SAVEPOINT caso"));
    }
}

// The writers wait for the employee's lock that a day build of another session holds (this
// test's session built Ana's and Bruno's month and holds their locks until it ends).
TEST_F(OtherClients, WritersWaitForTheEmployeesLock)
{
    // A session never waits for locks it holds itself, so the calls have to come from a second
    // connection while this test's session keeps the employees' locks.
    PgConnection other;
    other.open(dbParams());
    const char* calls[] = {
        "SELECT dbo.calcular_dsr(1001, '2019-01-09')",
        "SELECT dbo.funcionario_apontamento_excluir(1001, '2019-01-10', '2019-01-10')",
        "SELECT dbo.bancohoras_manual_w(p_func => 1001, p_data => '2019-01-03', p_valor => '1:00', p_status => 0)",
        "SELECT dbo.bancohoras_lancamento_folha(1001, '2019-01-31', 5000, '2:30', 1, 'x', '2019-01-01')",
        "SELECT dbo.justificar_w(p_func => 1001, p_data => '2019-01-03')",
        "SELECT dbo.justificativa_excluir(1001, '2019-01-03')",
        "SELECT dbo.marcacao_excluir(1001, '2019-01-03 08:00', 1, '2019-01-03')",
        "SELECT dbo.memorando_salvar(1001, '2019-01-03', 1, 'x')",
    };
    for (const char* sql : calls) {
        // Each call has a transaction of its own, because the expected error aborts it and the
        // next call needs a working one.
        other.begin();
        // This thread holds the lock the call waits for, so without a limit the test would hang
        // forever. SET LOCAL lasts until the transaction ends and therefore has to be repeated for
        // each call.
        other.exec(QStringLiteral("SET LOCAL lock_timeout = '200ms'"));
        try {
            other.exec(QString::fromLatin1(sql));
            // Reaching this line means the function finished while the employee was locked, so it
            // never asked for the lock.
            ADD_FAILURE() << sql << " did not wait";
        } catch (const PgError& e) {
            // 55P03 is PostgreSQL's lock_not_available, raised when lock_timeout runs out. Another
            // state would mean that the function refused the call before it waited, so a writer
            // has to take the lock ahead of any check that may reject its arguments.
            EXPECT_EQ(e.sqlState(), "55P03") << sql << ": " << e.message().toStdString();
        }
        other.rollback();
    }
}

}  // namespace
