// The consistency triggers and the re-creation of the general stored code, on the test cluster.
#include "SqlScripts.h"
#include "TestDatabase.h"

#include <QFile>
#include <QStringList>

using testdb::DbSuite;

namespace {

// Runs the carried stored-code script batch by batch, as the upgrade does.
void runStoredCode(PgConnection& db) { RunSqlScript(db, LoadScript(QStringLiteral("sqlscript_storedprocedure"))); }

}  // namespace

class SqlFuncTriggers : public DbSuite {
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        db().exec("DELETE FROM dbo.variaveis; DELETE FROM dbo.bcohoras; DELETE FROM dbo.hora; DELETE FROM dbo.hmovel; "
                  "DELETE FROM dbo.crachas; DELETE FROM dbo.calculo; DELETE FROM dbo.funcionarios; "
                  "DELETE FROM dbo.expedientes; DELETE FROM dbo.empresas; DELETE FROM dbo.grupos");
        grupo = db().scalar("INSERT INTO dbo.grupos (gru_descricao) VALUES ('G') RETURNING gru_ind").toInt();
        empresa = db().scalar("INSERT INTO dbo.empresas (emp_grupo, emp_cod, emp_nome) VALUES ($1, '001', 'e') "
                              "RETURNING emp_ind",
                              {grupo})
                      .toInt();
        func1 = newEmployee("Ana");
        func2 = newEmployee("Bia");
    }

    int newEmployee(const char* nome)
    {
        return db()
            .scalar("INSERT INTO dbo.funcionarios (func_empresa, func_nome, func_dt_adm) "
                    "VALUES ($1, $2, '2019-01-01') RETURNING func_ind",
                    {empresa, QString::fromLatin1(nome)})
            .toInt();
    }
    int newEntry(int func, const char* data, const char* valor, int status = 0)
    {
        return db()
            .scalar("INSERT INTO dbo.bcohoras (bco_func, bco_data, bco_valor, bco_status) "
                    "VALUES ($1, $2, $3, $4) RETURNING bco_ind",
                    {func, QString::fromLatin1(data), QString::fromLatin1(valor), status})
            .toInt();
    }
    int newSchedule(int cod)
    {
        return db()
            .scalar("INSERT INTO dbo.expedientes (int_grupo, int_cod, int_descricao, int_tipotempo) "
                    "VALUES ($1, $2, 'x', 'F') RETURNING int_ind",
                    {grupo, cod})
            .toInt();
    }
    int count(const QString& sql, const QVariantList& params = {}) { return db().scalar(sql, params).toInt(); }

    int grupo = 0, empresa = 0, func1 = 0, func2 = 0;
};

TEST_F(SqlFuncTriggers, HourBankRefusesZeroEntriesWithItsMessage)
{
    for (const char* valor : {"0:00", "00:00", "-0:00", "  ", "800"}) {
        SCOPED_TRACE(valor);
        try {
            newEntry(func1, "2019-03-05", valor);
            ADD_FAILURE() << "a zero entry was stored";
        } catch (const PgError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8("Valor nulo não permitido"));
        }
    }
    EXPECT_EQ(count("SELECT count(*) FROM dbo.bcohoras"), 0);
    EXPECT_GT(newEntry(func1, "2019-03-05", "-0:01"), 0);
}

TEST_F(SqlFuncTriggers, HourBankUpdateOfSeveralRowsIsCancelledWhenOneBecomesZero)
{
    newEntry(func1, "2019-03-05", "1:00");
    newEntry(func1, "2019-03-06", "2:00", 71);
    newEntry(func2, "2019-03-05", "-3:00");
    // None becomes zero: all change.
    db().exec("UPDATE dbo.bcohoras SET bco_valor = CASE WHEN bco_status = 71 THEN '0:30' ELSE '4:00' END");
    EXPECT_EQ(count("SELECT count(*) FROM dbo.bcohoras WHERE bco_valor IN ('0:30', '4:00')"), 3);
    // One becomes zero: the whole statement is undone.
    try {
        db().exec("UPDATE dbo.bcohoras SET bco_valor = CASE WHEN bco_status = 71 THEN '0:00' ELSE '5:00' END");
        FAIL() << "the update went through";
    } catch (const PgError& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("Valor nulo não permitido"));
    }
    EXPECT_EQ(count("SELECT count(*) FROM dbo.bcohoras WHERE bco_valor = '5:00'"), 0);
    // Inside a transaction the refusal aborts it, as a rollback did.
    db().begin();
    EXPECT_THROW(db().exec("UPDATE dbo.bcohoras SET bco_valor = '0:00' WHERE bco_status = 71"), PgError);
    EXPECT_THROW(db().exec("SELECT 1"), PgError);
    db().rollback();
}

TEST_F(SqlFuncTriggers, DeletingHourBankEntriesDeletesTheirVariables)
{
    const int a = newEntry(func1, "2019-03-05", "1:00");
    const int b = newEntry(func1, "2019-03-06", "1:00");
    const int c = newEntry(func2, "2019-03-05", "1:00");
    int evento = 0;
    for (int bco : {a, b, c})
        db().exec(
            "INSERT INTO dbo.variaveis (var_func, var_evento, var_lancadopor, var_bcohoras) VALUES ($1, $2, 1, $3)",
            {bco == c ? func2 : func1, ++evento, bco});
    db().exec("INSERT INTO dbo.variaveis (var_func, var_evento, var_lancadopor, var_mes) VALUES ($1, 9, 1, 3)",
              {func1});
    db().exec("DELETE FROM dbo.bcohoras WHERE bco_ind IN ($1, $2)", {a, b});
    EXPECT_EQ(count("SELECT count(*) FROM dbo.variaveis"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.variaveis WHERE var_bcohoras = $1", {c}), 1);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.variaveis WHERE var_bcohoras IS NULL"), 1);
}

TEST_F(SqlFuncTriggers, DeletingEmployeesDeletesTheirBadgesAssignmentsAndDaySchedules)
{
    const int sched = newSchedule(1);
    for (int f : {func1, func2}) {
        db().exec("INSERT INTO dbo.crachas (cra_func, cra_numero, cra_datainicial) VALUES ($1, $2, '2019-01-01')",
                  {f, f});
        db().exec(
            "INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario) VALUES ($1, 0, '2019-01-01', $2)",
            {f, sched});
        db().exec("INSERT INTO dbo.hmovel (hrm_func, hrm_data, hrm_horario) VALUES ($1, '2019-03-05', $2)", {f, sched});
    }
    db().exec("DELETE FROM dbo.funcionarios WHERE func_ind = $1", {func1});
    for (const char* t : {"crachas WHERE cra_func", "hora WHERE hr_func", "hmovel WHERE hrm_func"}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM dbo.%1 = $1").arg(QLatin1String(t)), {func1}), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM dbo.%1 = $1").arg(QLatin1String(t)), {func2}), 1);
    }
}

TEST_F(SqlFuncTriggers, DeletingSchedulesDeletesTheAssignmentsThatUseThem)
{
    const int s1 = newSchedule(1);
    const int s2 = newSchedule(2);
    db().exec("INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario) VALUES "
              "($1, 0, '2019-01-01', $2), ($1, 1, '2019-01-01', $3), ($1, 7, '2019-01-01', -990)",
              {func1, s1, s2});
    db().exec("INSERT INTO dbo.hmovel (hrm_func, hrm_data, hrm_horario) VALUES ($1, '2019-03-05', $2), "
              "($1, '2019-03-06', $3)",
              {func1, s1, s2});
    db().exec("UPDATE dbo.expedientes SET int_descricao = 'y'");  // the update trigger changes nothing
    db().exec("DELETE FROM dbo.expedientes WHERE int_ind = $1", {s1});
    EXPECT_EQ(count("SELECT count(*) FROM dbo.hora WHERE hr_horario = $1", {s1}), 0);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.hora"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.hmovel WHERE hrm_horario = $1", {s1}), 0);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.hmovel"), 1);
}

TEST_F(SqlFuncTriggers, CompanyNamesAreCapitalisedOnInsertAndUpdate)
{
    const int e = db().scalar("INSERT INTO dbo.empresas (emp_grupo, emp_cod, emp_nome) VALUES ($1, '002', "
                              "'  SUPERMERCADO  d''ávila ltda') RETURNING emp_ind",
                              {grupo})
                      .toInt();
    EXPECT_EQ(db().scalar("SELECT rtrim(emp_nome) FROM dbo.empresas WHERE emp_ind = $1", {e}).toString(),
              QString::fromUtf8("Supermercado  D'ávila Ltda"));
    db().exec("UPDATE dbo.empresas SET emp_nome = 'vendas EXTERNAS' WHERE emp_ind = $1", {e});
    EXPECT_EQ(db().scalar("SELECT rtrim(emp_nome) FROM dbo.empresas WHERE emp_ind = $1", {e}).toString(),
              QStringLiteral("Vendas Externas"));
    EXPECT_THROW(db().exec("INSERT INTO dbo.empresas (emp_grupo, emp_cod, emp_nome) VALUES ($1, '003', NULL)", {grupo}),
                 PgError);
}

TEST_F(SqlFuncTriggers, StoredCodeRunsAgainOverItself)
{
    // Every object is dropped before it is created again: a second run inside one transaction succeeds.
    db().begin();
    runStoredCode(db());
    db().commit();
    EXPECT_THROW(newEntry(func1, "2019-03-05", "0:00"), PgError);
}

TEST_F(SqlFuncTriggers, StoredCodeDropsEveryOverloadAndStopsAtObjectsNotItsOwn)
{
    // functions of the stored code under argument lists it no longer has go; its triggers, and the
    // index built on one of its functions, come back
    db().exec("CREATE FUNCTION dbo.fn_capital(integer) RETURNS text LANGUAGE sql AS $$ SELECT 'x' $$;"
              "CREATE FUNCTION dbo.rst_espelho(integer) RETURNS integer LANGUAGE sql AS $$ SELECT 1 $$;"
              "CREATE FUNCTION dbo.trg_empresas(integer) RETURNS integer LANGUAGE sql AS $$ SELECT 1 $$");
    db().begin();
    runStoredCode(db());
    db().commit();
    const auto signatures = [this] {
        return db()
            .scalar("SELECT string_agg(p.oid::regprocedure::text, ',' ORDER BY 1) FROM pg_proc p "
                    "WHERE p.pronamespace = 'dbo'::regnamespace AND p.proname IN "
                    "('fn_capital', 'rst_espelho', 'trg_empresas')")
            .toString()
            .toStdString();
    };
    const std::string carried =
        "fn_capital(text),rst_espelho(integer,timestamp without time zone,timestamp without time zone),trg_empresas()";
    EXPECT_EQ(signatures(), carried);
    EXPECT_EQ(count("SELECT count(*) FROM pg_trigger WHERE tgname IN ('trg_empresas', 'trg_bcohoras_update', "
                    "'trg_justificativas_delete') AND NOT tgisinternal"),
              3);
    EXPECT_EQ(count("SELECT count(*) FROM pg_class WHERE relname = 'ix_funcionarios_pis' AND relkind = 'i'"), 1);
    EXPECT_THROW(newEntry(func1, "2019-03-05", "0:00"), PgError);

    // a view of someone else's built on one of the functions is never dropped along: the run stops
    // and leaves everything as it was
    db().exec("CREATE VIEW dbo.v_nomes AS SELECT dbo.fn_capital(func_nome::text) AS nome FROM dbo.funcionarios");
    db().begin();
    EXPECT_THROW(runStoredCode(db()), PgError);
    db().rollback();
    EXPECT_EQ(count("SELECT count(*) FROM dbo.v_nomes"), 2);
    EXPECT_EQ(signatures(), carried);
    db().exec("DROP VIEW dbo.v_nomes");
}
