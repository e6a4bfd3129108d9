// The start-up procedure on fresh copies of the template database (which holds no rows).
#include "TestDatabase.h"

#include <QDate>

#include <atomic>
#include <chrono>
#include <thread>

using testdb::DbSuite;

namespace {

// Every row of the seeded tables with its row version: equal texts mean nothing was written.
const char* const SnapshotSql =
    "SELECT concat_ws('|', (SELECT string_agg(xmin::text || ':' || t::text, ';' ORDER BY gru_ind) FROM dbo.grupos t), "
    "(SELECT string_agg(xmin::text || ':' || t::text, ';' ORDER BY cfg_ind) FROM dbo.config t), "
    "(SELECT string_agg(xmin::text || ':' || t::text, ';' ORDER BY emp_ind) FROM dbo.empresas t), "
    "(SELECT string_agg(xmin::text || ':' || t::text, ';' ORDER BY usu_ind) FROM dbo.usuarios t), "
    "(SELECT string_agg(xmin::text || ':' || t::text, ';' ORDER BY func_ind) FROM dbo.funcionarios t), "
    "(SELECT string_agg(xmin::text || ':' || t::text, ';' ORDER BY mrc_ind) FROM dbo.marcacoes t), "
    "(SELECT string_agg(xmin::text || ':' || t::text, ';' ORDER BY fer_ind) FROM dbo.feriados t))";

}  // namespace

// Each test starts from emptied tables, so what it finds afterwards was put there by the start-up
// procedure or by the test itself.
class Inicializar : public DbSuite {
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        // Employees go before their companies, and grupos goes last, because columns such as
        // emp_grupo and cfg_grupo hold group keys. DELETE does not reset identity counters, so no
        // test may expect a key of 1.
        db().exec("DELETE FROM dbo.marcacoes; DELETE FROM dbo.feriados; DELETE FROM dbo.usuarios; "
                  "DELETE FROM dbo.funcionarios; DELETE FROM dbo.empresas; DELETE FROM dbo.config; "
                  "DELETE FROM dbo.temporaryfiles; DELETE FROM dbo.grupos");
    }
    // Also reads single integers such as keys, not just counts.
    int count(const QString& sql, const QVariantList& params = {}) { return db().scalar(sql, params).toInt(); }
    void run() { db().exec("SELECT dbo.inicializar()"); }
};

TEST_F(Inicializar, NewDatabaseGetsItsSeedsOnce)
{
    run();
    PgResult g = db().exec("SELECT gru_ind, rtrim(gru_descricao) FROM dbo.grupos");
    // The reads below need row 0, so a wrong row count stops the test here.
    ASSERT_EQ(g.rowCount(), 1);
    EXPECT_EQ(g.value(0, 1).toString(), "Grupo");
    const int grupo = g.value(0, 0).toInt();

    PgResult c = db().exec("SELECT cfg_grupo, cfg_apontamentomes, cfg_espelho_tipo, cfg_espelho_exibir_resultados, "
                           "rtrim(cfg_expediente_dsr_background) FROM dbo.config");
    ASSERT_EQ(c.rowCount(), 1);
    EXPECT_EQ(c.value(0, 0).toInt(), grupo);
    EXPECT_TRUE(c.value(0, 1).isNull());
    EXPECT_EQ(c.value(0, 2).toInt(), 1);
    EXPECT_EQ(c.value(0, 3).toInt(), 1);
    EXPECT_EQ(c.value(0, 4).toString(), "darksalmon");

    PgResult e = db().exec("SELECT emp_grupo, rtrim(emp_cod), rtrim(emp_nome) FROM dbo.empresas");
    ASSERT_EQ(e.rowCount(), 1);
    EXPECT_EQ(e.value(0, 0).toInt(), grupo);
    EXPECT_EQ(e.value(0, 1).toString(), "1");
    EXPECT_EQ(e.value(0, 2).toString(), "Empresa");

    // usuarios and other tables still without rows give NULL from string_agg, and concat_ws leaves
    // them out. An UPDATE that wrote the same values would still show, through a new xmin.
    const QString before = db().scalar(SnapshotSql).toString();
    run();
    EXPECT_EQ(db().scalar(SnapshotSql).toString(), before);
}

TEST_F(Inicializar, GroupsWithoutSettingsAndUsersWithoutGroup)
{
    // The order of these two inserts matters: g1 gets the lower key and is therefore the first
    // group that the user without a group must receive.
    const int g1 = db().scalar("INSERT INTO dbo.grupos (gru_descricao) VALUES ('Um') RETURNING gru_ind").toInt();
    const int g2 = db().scalar("INSERT INTO dbo.grupos (gru_descricao) VALUES ('Dois') RETURNING gru_ind").toInt();
    // The value 2 differs from the seeded 1, so the checks below can tell a kept settings row from
    // one written anew.
    db().exec("INSERT INTO dbo.config (cfg_grupo, cfg_espelho_tipo) VALUES ($1, 2)", {g2});
    db().exec("INSERT INTO dbo.empresas (emp_grupo, emp_cod, emp_nome) VALUES ($1, '005', 'Outra')", {g2});
    db().exec("INSERT INTO dbo.usuarios (usu_login, usu_pwd, usu_grupo) VALUES ('a', 'x', NULL), ('b', 'x', $1)", {g2});
    run();
    EXPECT_EQ(count("SELECT count(*) FROM dbo.grupos"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.config WHERE cfg_grupo = $1 AND cfg_espelho_tipo = 1", {g1}), 1);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.config WHERE cfg_grupo = $1 AND cfg_espelho_tipo = 2", {g2}), 1);
    // A database that has a company gets no other.
    EXPECT_EQ(count("SELECT count(*) FROM dbo.empresas"), 1);
    // The user without a group gets the first group (by key); the other keeps his.
    EXPECT_EQ(count("SELECT usu_grupo FROM dbo.usuarios WHERE rtrim(usu_login) = 'a'"), g1);
    // g2 is not the first group, so a run that overwrote the group of every user would fail here.
    EXPECT_EQ(count("SELECT usu_grupo FROM dbo.usuarios WHERE rtrim(usu_login) = 'b'"), g2);

    const QString before = db().scalar(SnapshotSql).toString();
    run();
    EXPECT_EQ(db().scalar(SnapshotSql).toString(), before);
}

TEST_F(Inicializar, PisNumbersLoseLeadingZeros)
{
    // The first run supplies the group and the company that the rows below belong to; the run
    // after the inserts does the cleaning.
    run();
    const int grupo = count("SELECT gru_ind FROM dbo.grupos");
    const int empresa = count("SELECT emp_ind FROM dbo.empresas");
    // '00987' becomes 987, and '000.123.456-7' loses its punctuation together with its zeros and
    // becomes 1234567. A lone '0' stays, and '12.3-4' has no leading zero, so it keeps its
    // punctuation.
    db().exec("INSERT INTO dbo.funcionarios (func_empresa, func_nome, func_dt_adm, func_pis) VALUES "
              "($1, 'a', '2019-01-01', '00987'), ($1, 'b', '2019-01-01', '000.123.456-7'), "
              "($1, 'c', '2019-01-01', '0'), ($1, 'd', '2019-01-01', '12.3-4')",
              {empresa});
    db().exec("INSERT INTO dbo.marcacoes (mrc_grupo, mrc_pis, mrc_datahora) VALUES "
              "($1, '00987', '2019-03-05 08:00'), ($1, '0', '2019-03-05 08:01'), ($1, '123', '2019-03-05 08:02')",
              {grupo});
    run();
    EXPECT_EQ(
        db().scalar("SELECT string_agg(rtrim(func_pis), ',' ORDER BY func_nome) FROM dbo.funcionarios").toString(),
        "987,1234567,0,12.3-4");
    // Punches follow the same rule: '00987' becomes 987, while '0' and '123' stay. The minutes
    // 08:00 to 08:02 fix the order of the joined text.
    EXPECT_EQ(db().scalar("SELECT string_agg(mrc_pis, ',' ORDER BY mrc_datahora) FROM dbo.marcacoes").toString(),
              "987,0,123");
    const QString before = db().scalar(SnapshotSql).toString();
    run();
    EXPECT_EQ(db().scalar(SnapshotSql).toString(), before);
}

TEST_F(Inicializar, TwoSimultaneousFirstConnectionsBothSucceed)
{
    // The first connection seeds inside its transaction and holds the lock; the second waits for
    // it, then finds the seeds and adds nothing.
    PgConnection first, second;
    // Two connections of their own leave db() free to watch the locks while one holds a
    // transaction open and the other is blocked.
    first.open(dbParams());
    second.open(dbParams());
    first.begin();
    first.exec("SELECT dbo.inicializar()");

    // The flag is atomic because the polling loop reads it while the thread runs. The plain
    // failure string is read after join(), which makes the thread's write visible.
    std::atomic<bool> done{false};
    QString failure;
    // An exception leaving a thread function would end the whole process, so it is turned into
    // text and checked after the join.
    std::thread t([&] {
        try {
            second.begin();
            second.exec("SELECT dbo.inicializar()");
            second.commit();
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        done = true;
    });
    // Wait until the second one is blocked on the lock (or has finished, which would be wrong).
    bool waiting = false;
    // At most 200 rounds of 25 ms, about five seconds plus query time. It ends early when the lock
    // wait is seen or the thread is done.
    for (int i = 0; i < 200 && !waiting && !done; ++i) {
        // pg_locks covers the whole server, so the filter on this database keeps waits in other
        // databases from counting.
        waiting = db().scalar("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND NOT granted "
                              "AND database = (SELECT oid FROM pg_database WHERE datname = current_database())")
                      .toInt() > 0;
        if (!waiting)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    // This must not be an ASSERT: returning here would destroy a thread that is still joinable,
    // which terminates the program.
    EXPECT_TRUE(waiting) << "the second start-up did not wait for the first";
    // The commit has to come before the join, since the second connection waits for this
    // transaction and the join would never return.
    first.commit();
    t.join();
    EXPECT_TRUE(failure.isEmpty()) << qPrintable(failure);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.grupos"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.config"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM dbo.empresas"), 1);
}

TEST_F(Inicializar, TwinSeedsThisYearsMovableHolidaysAndDropsOldUploads)
{
    run();
    const int grupo = count("SELECT gru_ind FROM dbo.grupos");
    const int outro = db().scalar("INSERT INTO dbo.grupos (gru_descricao) VALUES ('Outro') RETURNING gru_ind").toInt();
    const int ano = QDate::currentDate().year();
    // Another group already has a holiday on this year's Carnival: that date is not added again.
    db().exec(
        "INSERT INTO dbo.feriados (fer_grupo, fer_data, fer_descricao) VALUES ($1, dbo.fn_holiday(2, $2), 'Carnaval')",
        {outro, ano});
    // One upload is dated an hour in the past and one an hour ahead, so just the second may
    // survive.
    db().exec("INSERT INTO dbo.temporaryfiles (temp_user, temp_content, temp_filename, temp_date) VALUES "
              "(1, '\\x00', 'velho', localtimestamp - interval '1 hour'), "
              "(1, '\\x00', 'novo', localtimestamp + interval '1 hour')");
    db().exec("SELECT dbo.inicializar_w()");

    PgResult r = db().exec("SELECT fer_data::date::text, fer_descricao FROM dbo.feriados WHERE fer_grupo = $1 "
                           "ORDER BY fer_data",
                           {grupo});
    // Three rows and not four, because the Carnival date is already held by the other group.
    ASSERT_EQ(r.rowCount(), 3);
    // The first number is the kind passed to fn_holiday. The entries stand in calendar order to
    // match ORDER BY fer_data.
    struct {
        int tipo;
        const char* descricao;
    } expected[] = {{1, "Sexta-feria Paixão"}, {0, "Páscoa"}, {3, "Corpus Christi"}};
    for (int i = 0; i < 3; ++i) {
        // The expected date comes from fn_holiday itself, so this checks which holidays are added
        // and not how their dates are computed.
        EXPECT_EQ(r.value(i, 0).toString(),
                  db().scalar("SELECT dbo.fn_holiday($1, $2)::date::text", {expected[i].tipo, ano}).toString());
        EXPECT_EQ(r.value(i, 1).toString(), QString::fromUtf8(expected[i].descricao));
    }
    EXPECT_EQ(db().scalar("SELECT string_agg(rtrim(temp_filename), ',') FROM dbo.temporaryfiles").toString(), "novo");

    db().exec("SELECT dbo.inicializar_w()");
    // Three rows of the first group plus the other group's Carnival make 4, so the second run
    // added none.
    EXPECT_EQ(count("SELECT count(*) FROM dbo.feriados"), 4);
}

TEST_F(Inicializar, DefaultTestLooksAtTheNamedTableOnly)
{
    // The cases show that letter case does not matter, that a column without a default gives 0,
    // that a column looked up under another table gives 0, and that an unknown table gives 0
    // instead of an error.
    struct {
        const char* tabela;
        const char* campo;
        int expected;
    } cases[] = {
        {"Config", "CFG_ESPELHO_TIPO", 1},
        {"config", "cfg_espelho_tipo", 1},
        {"Config", "CFG_GRUPO", 0},
        {"Grupos", "CFG_ESPELHO_TIPO", 0},
        {"Ferias", "FER_TIPO", 1},
        {"Feriados", "FER_TIPO", 0},
        {"Nada", "X", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(count("SELECT dbo.fn_check_contraint($1, $2)",
                        {QString::fromLatin1(c.tabela), QString::fromLatin1(c.campo)}),
                  c.expected)
            << c.tabela << "." << c.campo;
}
