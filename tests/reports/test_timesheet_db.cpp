// The timesheet procedure and the report procedures on a golden month: employee 1001 of the
// day-computation company (S1 08-12/13-17) built for January 2019 with clock punches, typed
// punches, a justification, early overtime, holidays and hour-bank entries.
#include "../timekeeping/DayCalcSupport.h"
#include "RelatorioPadrao.h"
#include "TrelEspelho.h"

using namespace daycalc;

namespace {

class Timesheet : public DaySuite {
protected:
    void SetUp() override
    {
        DaySuite::SetUp();
        db().exec(QStringLiteral(
            "UPDATE dbo.expedientes SET int_minext1 = '0:10' WHERE int_ind = 1001;"
            "INSERT INTO dbo.grupos (gru_ind, gru_descricao) VALUES (1001, 'Outro');"
            "INSERT INTO dbo.feriados (fer_grupo, fer_mes, fer_dia, fer_descricao) VALUES (1000, 1, 25, 'Aniversário "
            "da cidade'), "
            " (1001, 1, 24, 'Feriado de outro grupo');"
            "INSERT INTO dbo.motivos (mot_ind, mot_grupo, mot_descricao) VALUES (4000, 1000, 'Consulta médica');"
            "INSERT INTO dbo.justificativas (jus_func, jus_data, jus_valor, jus_descricao, jus_tudo, jus_motivo, "
            "jus_abonadopor, jus_abonadoem) "
            " VALUES (1001, '2019-01-16', '1900-01-01 04:00', '', 0, 4000, 1, '2019-01-20');"));
        typePunches(E1, QDate(2019, 1, 16), QStringLiteral("08:00 12:00"));
        build(E1, QDate(2019, 1, 1), QDate(2019, 1, 31));
        // six clock punches; early entry beyond the 0:10 tolerance
        for (const char* t : {"08:00", "10:00", "10:15", "12:00", "13:00", "17:00"})
            importBadge(501, QDate(2019, 1, 15), QString::fromLatin1(t));
        for (const char* t : {"07:40", "12:00", "13:00", "17:00"})
            importBadge(501, QDate(2019, 1, 17), QString::fromLatin1(t));
        closeBracket();
        openBracket();
    }

    // The lines of the given days: "15|08:00  10:00  10:15  12:00|08:00 10:00 10:15 12:00|0001|||..."
    QStringList lines(int d1, int d2) { return linesOf(E1, d1, d2); }
    QStringList linesOf(int func, int d1, int d2)
    {
        const PgResult r = db().exec(
            QStringLiteral(
                "SELECT concat_ws('|', \"ESP_DIA_C\", \"ESP_MARCACOES\", \"ESP_NMARCACOES\", "
                " concat_ws(' ', \"ESP_JORNADA1_ENTRADA_C\", \"ESP_JORNADA1_SAIDA_C\", \"ESP_JORNADA2_ENTRADA_C\", "
                "\"ESP_JORNADA2_SAIDA_C\"), "
                " \"ESP_H\", concat_ws(' ', \"ESP_MARCACAO_HORA\", \"ESP_MARCACAO_OCORRENCIA\", "
                "\"ESP_MARCACAO_MOTIVO\"), "
                " concat_ws(' ', \"ESP_EXTRA1_INICIO\", \"ESP_EXTRA1_FIM\", \"ESP_EXTRA4_INICIO\", "
                "\"ESP_EXTRA4_FIM\")) "
                "FROM dbo.rst_espelho(p_func => $3, p_datainicial => '2019-01-01', p_datafinal => '2019-01-31') "
                "WHERE \"ESP_DIA\" BETWEEN $1 AND $2"),
            {d1, d2, func});
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i)
            out << r.value(i, 0).toString();
        return out;
    }

    // The cells of the day's first line as the timesheet of the layout (1 or 2) prints them for
    // January, joined by "|": the day and the 13 columns after it, or the day and the 8 columns of
    // its block.
    QString printedLine(int layout, int func, int day)
    {
        TTabelaFuncionariosRelatorio funcionarios(db());
        funcionarios.Inserir({func});
        EspelhoConfig cfg;
        cfg.tipo = layout;
        const WReport rep = BuildEspelho(db(), QDate(2019, 1, 1), QDate(2019, 1, 31), cfg, QDateTime());
        const QDate d(2019, 1, day);
        const QString key = layout == 2 ? EspelhoDiaSemana(d) : d.toString(QStringLiteral("dd"));
        for (const WReportPage& page : rep.pages) {
            const QStringList texts = page.texts();
            const qsizetype at = texts.indexOf(key);
            if (at >= 0)
                return texts.mid(at, layout == 2 ? 9 : 14).join(u'|');
        }
        return {};
    }
};

TEST_F(Timesheet, ColumnsInOrder)
{
    const PgResult r = db().exec(QStringLiteral("SELECT * FROM dbo.rst_espelho(1001, '2019-01-01', '2019-01-31')"));
    QStringList names;
    for (int i = 0; i < r.columnCount(); ++i)
        names << r.columnName(i);
    EXPECT_EQ(names.join(u','),
              QStringLiteral("ESP_FUNC,ESP_DIA_C,ESP_DIA,ESP_DATA,ESP_MARCACOES,ESP_NMARCACOES,ESP_JORNADA1_ENTRADA_C,"
                             "ESP_JORNADA1_SAIDA_C,"
                             "ESP_JORNADA2_ENTRADA_C,ESP_JORNADA2_SAIDA_C,ESP_EXTRA1_INICIO,ESP_EXTRA1_FIM,ESP_EXTRA4_"
                             "INICIO,ESP_EXTRA4_FIM,ESP_H,"
                             "ESP_EXPEDIENTE,ESP_MARCACAO_HORA,ESP_MARCACAO_OCORRENCIA,ESP_MARCACAO_MOTIVO"));
    // every day of the month has a line
    EXPECT_EQ(
        db().scalar(QStringLiteral(
                        "SELECT count(DISTINCT \"ESP_DATA\") FROM dbo.rst_espelho(1001, '2019-01-01', '2019-01-31')"))
            .toInt(),
        31);
}

TEST_F(Timesheet, GoldenDays)
{
    // six clock punches: four on the day line, two on a second line of the same day; the two the
    // day calculation left outside the bands are treatments "D" of that day
    EXPECT_EQ(
        lines(15, 15),
        (QStringList{
            QStringLiteral("15|08:00  10:00  10:15  12:00|4|08:00 10:15 13:00 17:00|0001|10:00 D MARCAÇÃO IGNORADA|"),
            QStringLiteral("15|13:00  17:00|2||12:00 D MARCAÇÃO IGNORADA|")}));
    // two typed punches in time order, then the justification with the reason's text
    const QStringList d16 = lines(16, 16);
    ASSERT_EQ(d16.size(), 3) << d16.join(u'\n').toStdString();
    EXPECT_TRUE(d16[0].contains(QStringLiteral("|08:00 I|"))) << d16[0].toStdString();
    EXPECT_TRUE(d16[1].contains(QStringLiteral("|12:00 I|"))) << d16[1].toStdString();
    EXPECT_TRUE(d16[2].contains(QStringLiteral(" J Consulta médica|"))) << d16[2].toStdString();
    // early entry counted as overtime: the schedule's entry as worked, the early period as overtime 1
    EXPECT_EQ(lines(17, 17),
              QStringList{QStringLiteral("17|07:40  12:00  13:00  17:00|4|08:00 12:00 13:00 17:00|0001||07:40 08:00")});
    // a day without punches is an absence; the group's holiday lends its name, another group's does not
    EXPECT_EQ(lines(21, 21), QStringList{QStringLiteral("21|Falta|0||0001||")});
    EXPECT_EQ(lines(24, 24), QStringList{QStringLiteral("24|Falta|0||0001||")});
    EXPECT_EQ(lines(25, 25), QStringList{QStringLiteral("25|Aniversário da cidade|0||||")});
}

TEST_F(Timesheet, HoursOfWholeOvertimeDaysShowWhereTheyWentAlsoInTheHourBank)
{
    // Bruno in the hour bank works Saturday the 19th as an extra day and the holiday of the 25th as an
    // extra holiday, both on S1; the 18th has exit overtime; all of it goes to his bank, the
    // holiday's with an increase of 50%
    db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_bcohoras = 1 WHERE func_ind = 1002;"
                             "UPDATE dbo.parametros SET par_bco_pcento_extf = 50 WHERE par_ind = 1000;"
                             "INSERT INTO dbo.hmovel (hrm_func, hrm_data, hrm_horario, hrm_tipoextra) VALUES "
                             "(1002, '2019-01-19', 1001, 'E'), (1002, '2019-01-25', 1001, 'F')"));
    build(E2, QDate(2019, 1, 1), QDate(2019, 1, 31));
    const struct {
        int day;
        const char* punches;
    } worked[] = {{18, "08:00 12:00 13:00 19:00"},
                  {19, "08:00 12:06"},
                  {22, "08:40 12:00 13:00 17:00"},
                  {25, "08:00 12:00 13:00 16:23"}};
    for (const auto& w : worked)
        for (const QString& t : QString::fromLatin1(w.punches).split(u' '))
            importBadge(502, QDate(2019, 1, w.day), t);
    closeBracket();
    openBracket();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT string_agg(extract(day FROM bco_data) || '=' || rtrim(bco_valor), ' ' "
                                         "ORDER BY bco_data) FROM dbo.bcohoras WHERE bco_func = 1002 AND bco_status "
                                         "BETWEEN 1 AND 4"))
                  .toString(),
              QStringLiteral("18=2:00 19=4:06 25=11:04"));

    // the day's line as printed: the regulation layout's "Extras e/ou Banco Horas" hold the overtime
    // periods, the compact layout's "Ext" (after Ent, Sai, Ent, Sai, Trab) the overtime hours
    struct Case {
        int layout;
        int day;
        QString line;
    } cases[] = {
        // exit overtime of a workday: its own period
        {1, 18, QStringLiteral("18|08:00  12:00  13:00  19:00|08:00|12:00|13:00|17:00|0001||||||17:00|19:00")},
        {2, 18, QStringLiteral("18 sex|8:00|12:00|13:00|19:00|08:00|02:00||")},
        // a whole day of overtime: every worked period is overtime, here posted to the bank
        {1, 19, QStringLiteral("19|08:00  12:06|08:00|12:06|||0001||||08:00|12:06||")},
        {2, 19, QStringLiteral("19 sáb|8:00|12:06||||04:06||")},
        // the hours worked, not the credit the increase made of them
        {1, 25,
         QStringLiteral("25|08:00  12:00  13:00  16:23|08:00|12:00|13:00|16:23|0001||||08:00|12:00|13:00|16:23")},
        {2, 25, QStringLiteral("25 sex|8:00|12:00|13:00|16:23||07:23||")},
        // what the day lacked, where it went: a late entry and a day missed, taken from the bank
        {2, 22, QStringLiteral("22 ter|8:40|12:00|13:00|17:00|07:20||00:40|")},
        {2, 23, QStringLiteral("23 qua|||||||08:00|")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(printedLine(c.layout, E2, c.day), c.line) << "layout " << c.layout << ", day " << c.day;

    // overtime disregarded went nowhere: the holiday shows none
    db().exec(QStringLiteral("UPDATE dbo.calculo SET cal_extraf = '1900-01-01 00:00' WHERE cal_func = 1002 AND "
                             "cal_data = '2019-01-25'; DELETE FROM dbo.bcohoras WHERE bco_func = 1002 AND bco_data = "
                             "'2019-01-25'"));
    EXPECT_EQ(printedLine(1, E2, 25), QStringLiteral("25|08:00  12:00  13:00  16:23|08:00|12:00|13:00|16:23|0001||||||"
                                                     "|"));
    EXPECT_EQ(printedLine(2, E2, 25), QStringLiteral("25 sex|8:00|12:00|13:00|16:23||||"));
}

TEST_F(Timesheet, ScheduleCodeColumnIsEmptyOnDaysUnderASpecialCode)
{
    // CH is the code of the day's schedule row: a day off, a DSR or a holiday has none, and its
    // label already names the day. Worked days keep their code.
    const PgResult r = db().exec(QStringLiteral(
        "SELECT \"ESP_DIA\", \"ESP_EXPEDIENTE\", \"ESP_H\", \"ESP_MARCACOES\" "
        "FROM dbo.rst_espelho(p_func => 1001, p_datainicial => '2019-01-01', p_datafinal => '2019-01-31')"));
    int special = 0, worked = 0;
    for (int i = 0; i < r.rowCount(); ++i) {
        const int code = r.value(i, 1).toInt();
        const QString ch = r.value(i, 2).toString();
        if (code < 0) {
            ++special;
            EXPECT_EQ(ch, QString()) << "day " << r.value(i, 0).toInt() << " code " << code;
            EXPECT_FALSE(r.value(i, 3).toString().isEmpty()) << "the label names day " << r.value(i, 0).toInt();
        } else if (code > 0) {
            ++worked;
            EXPECT_EQ(ch, QStringLiteral("0001")) << "day " << r.value(i, 0).toInt();
        }
    }
    EXPECT_GE(special, 9) << "the weekends and the holiday of January";
    EXPECT_GE(worked, 20);
}

TEST_F(Timesheet, PunchReasonFallbacks)
{
    db().exec(QStringLiteral("INSERT INTO dbo.marcacoes (mrc_ind, mrc_grupo, mrc_func, mrc_datahora, mrc_status, "
                             "mrc_obs, mrc_motivo) VALUES "
                             "(9001, 1000, 1001, '2019-01-10 10:00', 3, 'nota', 4000), (9002, 1000, 1001, '2019-01-10 "
                             "10:05', 3, NULL, 4000), "
                             "(9003, 1000, 1001, '2019-01-10 10:10', 3, NULL, NULL), (9004, 1000, 1001, '2019-01-10 "
                             "10:15', 5, NULL, NULL)"));
    auto obs = [&](int m) {
        return db().scalar(QStringLiteral("SELECT dbo.fn_marcacao_observacao($1)"), {m}).toString();
    };
    EXPECT_EQ(obs(9001), QStringLiteral("nota"));
    EXPECT_EQ(obs(9002), QStringLiteral("Consulta médica"));
    EXPECT_EQ(obs(9003), QStringLiteral("MARCAÇÃO IGNORADA"));
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT dbo.fn_marcacao_observacao(9004)")).isNull());
    db().exec(
        QStringLiteral("UPDATE dbo.parametros SET par_mrc_descons_fora_faixa = 'Fora da faixa' WHERE par_ind = 1000"));
    EXPECT_EQ(obs(9003), QStringLiteral("Fora da faixa"));
    // the disregarded punches are treatments "D" of their day, in time order
    const QStringList d10 = lines(10, 10);
    ASSERT_GE(d10.size(), 4);
    EXPECT_TRUE(d10[0].contains(QStringLiteral("|10:00 D nota|"))) << d10[0].toStdString();
    EXPECT_TRUE(d10[3].contains(QStringLiteral("|10:15 D|"))) << d10[3].toStdString();
}

TEST_F(Timesheet, ResultsOfTheEmployee)
{
    db().exec(
        QStringLiteral("INSERT INTO dbo.bcohoras (bco_func, bco_data, bco_valor, bco_status, bco_descricao) VALUES "
                       "(1001, '2018-12-10', '5:00', 1, 'antes'), (1001, '2019-01-15', '1:30', 1, 'c'), "
                       "(1001, '2019-01-16', '-0:45', 1, 'd')"));
    const PgResult r = db().exec(QStringLiteral(
        "SELECT \"DESCRICAO\", \"VALOR\" FROM dbo.rst_resultados_detalhes(1001, '2019-01-01', '2019-01-31', 1)"));
    ASSERT_EQ(r.rowCount(), 19);
    EXPECT_EQ(r.value(0, 0).toString(), QStringLiteral("Horas Trabalhadas"));
    EXPECT_EQ(r.value(18, 0).toString(), QStringLiteral("Saldo Atual (Saldo Anterior + Saldo Período)"));
    QMap<QString, QString> v;
    for (int i = 0; i < r.rowCount(); ++i)
        v[r.value(i, 0).toString()] = r.value(i, 1).toString();
    EXPECT_EQ(v[QStringLiteral("Saldo Anterior")], QStringLiteral("5:00"));
    EXPECT_EQ(v[QStringLiteral("Créditos")], QStringLiteral("1:30"));
    EXPECT_EQ(v[QStringLiteral("Débitos")], QStringLiteral("0:45"));
    EXPECT_EQ(v[QStringLiteral("Saldo Período (Créditos - Débitos)")], QStringLiteral("0:45"));
    EXPECT_EQ(v[QStringLiteral("Saldo Atual (Saldo Anterior + Saldo Período)")], QStringLiteral("5:45"));
    // the one-row shape agrees and the total worked equals the sum of the days, in minutes
    const PgResult one =
        db().exec(QStringLiteral("SELECT * FROM dbo.rst_resultados_detalhes(1001, '2019-01-01', '2019-01-31')"));
    EXPECT_EQ(one.value(0, QStringLiteral("RES_TRABTOTAL")).toString(), v[QStringLiteral("Horas Trabalhadas")]);
    EXPECT_EQ(
        one.value(0, QStringLiteral("RES_TRABTOTAL")).toString(),
        db().scalar(QStringLiteral("SELECT dbo.fn_minutetohourlong(sum(dbo.sdt_minutes(cal_trab))) FROM dbo.calculo "
                                   "WHERE cal_func = 1001 AND cal_data BETWEEN '2019-01-01' AND '2019-01-31'"))
            .toString());

    // entries report: the opening row, then the period's entries with the running balance
    const PgResult b =
        db().exec(QStringLiteral("SELECT concat_ws('|', \"Crédito\", \"Débito\", \"Descrição\", \"Saldo\") "
                                 "FROM dbo.rst_banco_horas_detalhado(p_func => 1001, p_datainicial => '2019-01-01', "
                                 "p_datafinal => '2019-01-31')"));
    ASSERT_EQ(b.rowCount(), 3);
    EXPECT_EQ(b.value(0, 0).toString(), QStringLiteral("5:00|SALDO ANTERIOR****** (antes)|5:00"));
    EXPECT_EQ(b.value(1, 0).toString(), QStringLiteral("1:30|c|6:30"));
    EXPECT_EQ(b.value(2, 0).toString(), QStringLiteral("0:45|d|5:45"));
    // the +5:00 opening balance is a credit with an empty debit
    const PgResult o =
        db().exec(QStringLiteral("SELECT \"Crédito\", \"Débito\" FROM dbo.rst_banco_horas_detalhado(p_func => 1001, "
                                 "p_datainicial => '2019-01-01', p_datafinal => '2019-01-31') LIMIT 1"));
    EXPECT_EQ(o.value(0, 0).toString(), QStringLiteral("5:00"));
    EXPECT_TRUE(o.value(0, 1).isNull());
    // entries only before the period: only the opening row
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM dbo.rst_banco_horas_detalhado(p_func => 1001, "
                                         "p_datainicial => '2019-02-01', p_datafinal => '2019-02-28')"))
                  .toInt(),
              1);
}

TEST_F(Timesheet, PeriodTotalsAndLists)
{
    db().exec(QStringLiteral(
        "CREATE TEMP TABLE dbtfuncionarios (func integer); INSERT INTO dbtfuncionarios VALUES (1001), (1002);"
        "UPDATE dbo.empresas SET emp_nome = 'Empresa' WHERE emp_ind = 1000"));
    const PgResult t = db().exec(QStringLiteral(
        "SELECT \"DEPTO\", \"NOME\", \"FALTAS DIAS\", \"TRAB\" FROM dbo.rst_relatorio_apontamento_totais("
        "p_datainicial => '2019-01-01', p_datafinal => '2019-01-31')"));
    ASSERT_EQ(t.rowCount(), 3);
    EXPECT_EQ(t.value(0, 1).toString(), QStringLiteral(" Ana Teste"));
    EXPECT_EQ(t.value(1, 1).toString(), QStringLiteral("TOTAL Empresa"));
    EXPECT_EQ(t.value(2, 1).toString(), QStringLiteral("TOTAL GERAL"));
    EXPECT_EQ(t.value(0, 3).toString(), t.value(2, 3).toString());
    // every flag off: no rows
    EXPECT_EQ(
        db().scalar(QStringLiteral(
                        "SELECT count(*) FROM dbo.rst_relatorio_apontamento_totais(NULL, '2019-01-01', '2019-01-31', "
                        "0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)"))
            .toInt(),
        0);
    // details: an absence day says "Faltou" and carries the two fill-in columns
    const PgResult d = db().exec(QStringLiteral(
        "SELECT \"FALTAS DIAS\", \"Justificativa\", \"Responsável\" FROM "
        "dbo.rst_relatorio_apontamento_detalhes(p_datainicial => '2019-01-21', p_datafinal => '2019-01-21')"));
    ASSERT_EQ(d.rowCount(), 1);
    EXPECT_EQ(d.value(0, 0).toString(), QStringLiteral("Faltou"));
    EXPECT_EQ(d.value(0, 1).toString(), QStringLiteral("Justif.: ___________________________________"));
    // justifications: an empty description matches no list; a contained description matches
    db().exec(
        QStringLiteral("INSERT INTO dbo.justificativas (jus_func, jus_data, jus_valor, jus_descricao, jus_tudo) VALUES "
                       "(1001, '2019-01-22', '1900-01-01 01:00', 'Médico', 0)"));
    auto justified = [&](const QVariant& list) {
        return db()
            .scalar(QStringLiteral("SELECT string_agg(concat(\"Valor\", ' ', \"Descrição\"), ',') FROM "
                                   "dbo.rst_relatorios_justificativas('2019-01-01', '2019-01-31', NULL, $1)"),
                    {list})
            .toString();
    };
    EXPECT_EQ(justified(QStringLiteral("Consulta Médico dentista")), QStringLiteral("1:00 Médico,1:00 TOTAL"));
    EXPECT_EQ(justified(QVariant()), QStringLiteral("4:00 ,1:00 Médico,5:00 TOTAL"));
    // payroll variables listed per employee: registration-name, "COD DESCRIPTION", days or value, hours
    // (an hours variable has no value)
    db().exec(QStringLiteral(
        "INSERT INTO dbo.eventos (eve_ind, eve_grupo, eve_cod, eve_descricao) VALUES (2010, 1000, 10, 'TRABALHADAS'), "
        "(2040, 1000, 40, 'FALTAS');"
        "UPDATE dbo.parametros SET par_eventotrab = 2010, par_eventofaltas = 2040, par_tipolancamentofaltas = 'H' "
        "WHERE par_ind = 1000; UPDATE dbo.funcionarios SET func_reg = '7' WHERE func_ind = 1001"));
    const PgResult v = db().exec(
        QStringLiteral("SELECT concat_ws('|', \"Nome\", \"Evento\", \"Valor\", \"Horas\") FROM "
                       "dbo.rst_relatorios_variaveis(p_datainicial => '2019-01-01', p_datafinal => '2019-01-31', "
                       "p_depto => 1000)"));
    ASSERT_GE(v.rowCount(), 2);
    EXPECT_EQ(v.value(0, 0).toString(), QStringLiteral("7-Ana Teste|010 TRABALHADAS|30"));
    EXPECT_TRUE(v.value(1, 0).toString().startsWith(QStringLiteral("7-Ana Teste|040 FALTAS|")))
        << v.value(1, 0).toString().toStdString();
    db().exec(QStringLiteral("DROP TABLE dbtfuncionarios"));
}

TEST_F(Timesheet, KindOfScheduleOfADay)
{
    db().exec(QStringLiteral(
        "INSERT INTO dbo.hmovel (hrm_func, hrm_data, hrm_horario) VALUES (1002, '2019-01-16', 1001), (1002, "
        "'2019-01-17', 1001);"
        "INSERT INTO dbo.afastamentos (afa_func, afa_data1, afa_data2, afa_descricao_espelho, afa_descricao_sistema) "
        " VALUES (1002, '2019-01-17', '2019-01-17', 'A', 'A');"
        "INSERT INTO dbo.horaescala (hre_func, hre_datainicial, hre_datafinal, hre_escala) VALUES (1002, '2019-01-18', "
        "'2019-01-18', 1)"));
    struct Case {
        const char* day;
        int kind;
    } cases[] = {
        {"2019-01-15", 1},  // Tuesday, main assignment
        {"2019-01-16", 2},  // a per-day schedule comes first
        {"2019-01-17", 2},  // even over a leave
        {"2019-01-18", 3},  // rotation
        {"2019-01-19", 0},  // Saturday without a Saturday assignment
        {"2019-01-20", 0},  // Sunday
        {"2019-01-25", 0},  // the group's holiday
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            db().scalar(QStringLiteral("SELECT dbo.fn_get_tipo_expediente(1002, $1)"), {QString::fromLatin1(c.day)})
                .toInt(),
            c.kind)
            << c.day;
    // a Sunday assignment (weekday 1 = Sunday) makes Sunday a day with a schedule
    db().exec(QStringLiteral(
        "INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario) VALUES (1002, 1, '2019-01-01', 1001)"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT dbo.fn_get_tipo_expediente(1002, '2019-01-20')")).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT dbo.fn_get_tipo_expediente(1002, '2019-01-19')")).toInt(), 0);
}

}  // namespace
