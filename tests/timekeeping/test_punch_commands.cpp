// The punch-grid commands without a window: what each writes for the days and employees handed to it.
#include "DayCalcSupport.h"
#include "TComandosApontamento.h"
#include "TestSessao.h"

#include <gtest/gtest.h>

using namespace daycalc;

namespace {
const QDate Jan1(2019, 1, 1), Jan31(2019, 1, 31);

// Only the employee number is filled in; the texts stay empty and the other number is 0.
TItemFuncionario item(int func) { return ItemFuncionario(QString(), QString(), QString(), func, 0, QString()); }
}  // namespace

// Runs the commands against the suite's database and reads the tables back with SQL. In the
// queries E1 appears as employee 1001 and E2 as 1002.
class PunchCommands : public DaySuite {
protected:
    // Each call writes connection, group and period into the shared session again before building
    // the commands, so a period passed to one call does not carry over to the next. Invalid dates
    // stand for no open period.
    TComandosApontamento comandos(const QDate& d1 = Jan1, const QDate& d2 = Jan31)
    {
        sessao.Conn = &db();
        sessao.Grupo = Group;
        sessao.Ap1 = d1;
        sessao.Ap2 = d2;
        return TComandosApontamento(sessao);
    }
    TTestSessao sessao;
    // Also reads single values, such as a schedule number or the lowest key, as long as they are
    // integers.
    int count(const char* sql) { return db().scalar(QString::fromUtf8(sql)).toInt(); }
};

TEST_F(PunchCommands, ClosingMarksExactlyTheDaysGiven)
{
    build(E1, Jan1, Jan31);
    build(E2, Jan1, Jan31);
    // The list holds pairs of employee and day. E2 is given for the 15th only, so a command that
    // combined all employees with all days would mark four rows instead of three.
    comandos().MarcarApontado({{E1, QDate(2019, 1, 14)}, {E1, QDate(2019, 1, 15)}, {E2, QDate(2019, 1, 15)}}, true);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.calculo WHERE cal_apontado = 1"), 3);
    EXPECT_EQ(
        count(
            "SELECT count(*) FROM dbo.calculo WHERE cal_apontado = 1 AND cal_func = 1002 AND cal_data = '2019-01-15'"),
        1);
    // With false the mark is taken back, again only for the pairs given: the 14th is cleared and
    // E1 keeps the 15th.
    comandos().MarcarApontado({{E1, QDate(2019, 1, 14)}}, false);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.calculo WHERE cal_apontado = 1 AND cal_func = 1001"), 1);
    EXPECT_EQ(
        count(
            "SELECT count(*) FROM dbo.calculo WHERE cal_apontado = 1 AND cal_func = 1001 AND cal_data = '2019-01-15'"),
        1);
}

TEST_F(PunchCommands, HourBankLimitIsThePeriodStartOrTheZeroDate)
{
    // Both employees get the same three entries: one far in the past, one shortly before the
    // period and one inside it. What differs later is therefore due to the command alone.
    for (int f : {E1, E2})
        db().exec(QStringLiteral(
                      "INSERT INTO dbo.bcohoras (bco_func, bco_data, bco_valor, bco_status) VALUES "
                      "($1, '1900-01-01', '1:00', 71), ($1, '2018-12-10', '1:00', 71), ($1, '2019-01-10', '2:00', 71)"),
                  {f});
    // no open period: nothing lies before the zero date
    EXPECT_EQ(comandos(QDate(), QDate()).InicioBancoHoras(), QDate(1899, 12, 30));
    // With true only entries before InicioBancoHoras go. Even 1900-01-01 is two days after
    // 1899-12-30, so all three stay.
    comandos(QDate(), QDate()).ApagarBancoHoras({item(E1)}, true);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.bcohoras WHERE bco_func = 1001"), 3);
    // the open period: the entries before its start go, of the employees given only
    EXPECT_EQ(comandos().InicioBancoHoras(), Jan1);
    // The limit is now 1 January 2019: the entries of 1900 and of 10 December go, the one of 10
    // January stays.
    comandos().ApagarBancoHoras({item(E1)}, true);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.bcohoras WHERE bco_func = 1001 AND bco_data = '2019-01-10'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.bcohoras WHERE bco_func = 1001"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.bcohoras WHERE bco_func = 1002"), 3);
    // With false the date limit does not apply, so E2 also loses the entry inside the period,
    // while E1's remaining one is untouched.
    comandos().ApagarBancoHoras({item(E2)}, false);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.bcohoras WHERE bco_func = 1002"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.bcohoras WHERE bco_func = 1001"), 1);
}

TEST_F(PunchCommands, AlternativeScheduleGoesAndTheDayIsRebuiltOnTheMainOne)
{
    const QDate d(2019, 1, 21);
    // In these rows 1001 is the employee and the last 1002 a schedule; the same numbers serve for
    // both, so read them by column.
    db().exec(
        QStringLiteral("INSERT INTO dbo.hmovel (hrm_func, hrm_data, hrm_horario) VALUES (1001, '2019-01-21', 1002), "
                       "(1001, '2019-01-22', 1002)"));
    // The build comes after the insert so that both days take up the alternative schedule.
    build(E1, d, d.addDays(1));
    // If the day were not on schedule 1002 at this point, finding 1001 later would prove nothing,
    // so the test stops here.
    ASSERT_EQ(count("SELECT apo_h FROM dbo.aponta WHERE apo_func = 1001 AND apo_data = '2019-01-21'"), 1002);
    // a date that does not parse is skipped, the other day keeps its schedule
    comandos().ExcluirExpedienteAlternativo({item(E1)}, {QDate(), d});
    EXPECT_EQ(count("SELECT count(*) FROM dbo.hmovel WHERE hrm_data = '2019-01-21'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.hmovel WHERE hrm_data = '2019-01-22'"), 1);
    // The test does not call build again, so it is the command itself that puts the day back on
    // schedule 1001.
    EXPECT_EQ(count("SELECT apo_h FROM dbo.aponta WHERE apo_func = 1001 AND apo_data = '2019-01-21'"), 1001);
    EXPECT_EQ(count("SELECT apo_h FROM dbo.aponta WHERE apo_func = 1001 AND apo_data = '2019-01-22'"), 1002);
}

TEST_F(PunchCommands, JustificationsObservationsAndPunchNotesByKey)
{
    typePunches(E1, QDate(2019, 1, 14), QStringLiteral("08:00 12:00 13:00 17:00"));
    db().exec(QStringLiteral("INSERT INTO dbo.justificativas (jus_func, jus_data, jus_descricao) VALUES "
                             "(1001, '2019-01-17', 'Atestado'), (1001, '2019-01-18', 'Atestado')"));
    db().exec(QStringLiteral("INSERT INTO dbo.observacoes (obs_func, obs_data, obs_descricao) VALUES "
                             "(1001, '2019-01-16', 'Consulta'), (1001, '2019-01-17', 'Consulta')"));
    build(E1, Jan1, Jan31);
    // The lowest keys are expected to belong to the rows inserted first: the justification of the
    // 17th and the observation of the 16th. The checks on the surviving dates below depend on
    // that.
    const int jus = count("SELECT min(jus_ind) FROM dbo.justificativas");
    const int obs = count("SELECT min(obs_ind) FROM dbo.observacoes");
    const int mrc = count("SELECT min(mrc_ind) FROM dbo.marcacoes");
    // Justifications are deleted by employee and key, whereas the two commands after it take keys
    // alone.
    comandos().ExcluirJustificativas({E1}, {jus});
    comandos().ExcluirObservacoes({obs});
    comandos().AlterarJustificativaMarcacoes({mrc}, QStringLiteral("Esqueceu o crachá"));
    // The total and the surviving date belong together: one row is left and it is the 18th, so
    // exactly the 17th went.
    EXPECT_EQ(count("SELECT count(*) FROM dbo.justificativas"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.justificativas WHERE jus_data = '2019-01-18'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.observacoes WHERE obs_data = '2019-01-17'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.observacoes"), 1);
    // Trimmed so that padding around the stored text does not decide the comparison.
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT mrc_obs FROM dbo.marcacoes WHERE mrc_ind = $1"), {mrc}).toString().trimmed(),
        QStringLiteral("Esqueceu o crachá"));
    // The day has four typed punches; a count of one shows that the note did not spread to the
    // other three.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM dbo.marcacoes WHERE mrc_obs = $1"),
                          {QStringLiteral("Esqueceu o crachá")})
                  .toInt(),
              1);
}
