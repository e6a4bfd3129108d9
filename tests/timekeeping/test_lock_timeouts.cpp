// Every writer that takes an employee's lock waits for it a bounded time: behind a lock another
// session holds, each one ends within the bound with the busy message naming the employee. Each
// class of lock has a number of its own, so locks that guard different things never wait for
// each other.
#include "DayCalcSupport.h"
#include "ImportarMarcacoes.h"
#include "SqlScripts.h"

#include <QElapsedTimer>
#include <QFile>

#include <thread>
#include <vector>

using namespace daycalc;

namespace {

class LockTimeouts : public testdb::DbSuite {
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        if (db().scalar(QStringLiteral("SELECT count(*) FROM dbo.grupos WHERE gru_ind = 1000")).toInt() == 0) {
            QFile f(QStringLiteral(TK_FIXTURE));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << TK_FIXTURE;
            db().exec(QString::fromUtf8(f.readAll()));
        }
    }
};

struct Writer {
    const char* name;
    QStringList before;  // run first, before the timed statement
    QString sql;         // "" = the import's one-by-one filing from the program
};

struct Outcome {
    QString state, message;
    qint64 ms = -1;
};

}  // namespace

TEST_F(LockTimeouts, EveryWriterBehindAHeldLockIsBusyWithinTheBound)
{
    const QList<Writer> writers{
        {"hour-bank entry",
         {},
         "SELECT dbo.bancohoras_manual(p_func => 1001, p_data => '2019-01-10', p_valor => '1:00', p_status => 71)"},
        {"posting everything to the hour bank",
         {},
         "SELECT dbo.bancohoras_manual_lancar_tudo(p_func => 1001, p_data => '2019-01-10')"},
        {"justification", {}, "SELECT dbo.justificar(p_func => 1001, p_data => '2019-01-10', p_valor => '1:00')"},
        {"punch filed alone",
         {},
         "SELECT * FROM dbo.importar_marcacao(p_grupo => 1000, p_cracha => 501, p_data => '10/01/2019', p_hora => "
         "'08:00')"},
        {"import's one-by-one filing", {}, QString()},
        {"weekly-rest settlement",
         {"INSERT INTO pg_temp.dbtdescdsr (tdsr_func, tdsr_anterior, tdsr_posterior) VALUES (1001, '2019-01-06', "
          "'2019-01-13')"},
         "SELECT dbo.dsr_calcular_desconto_lote()"},
        {"other client's hour-bank entry",
         {},
         "SELECT dbo.bancohoras_manual_w(p_func => 1001, p_data => '2019-01-10', p_valor => '1:00')"},
        {"other client's justification removal", {}, "SELECT dbo.justificativa_excluir(1001, '2019-01-10')"},
        {"period build", {}, "SELECT dbo.criar_apontamento(1001, '2019-01-01', '2019-01-31')"},
        {"a day's punches filed again", {}, "SELECT dbo.reimportar_marcacoes(1001, '2019-01-10')"},
    };
    PgConnection holder;
    holder.open(dbParams());
    holder.exec("BEGIN");
    holder.exec("SELECT pg_advisory_xact_lock(9101, 1001)");

    std::vector<Outcome> outcomes(writers.size());
    std::vector<std::thread> threads;
    for (qsizetype i = 0; i < writers.size(); ++i) {
        threads.emplace_back([&, i] {
            Outcome& o = outcomes[size_t(i)];
            try {
                PgConnection c;
                c.open(dbParams());
                // a wait without a bound ends here instead of hanging the test
                c.exec("SET statement_timeout = '25s'");
                c.exec("BEGIN");
                c.exec("SELECT dbo.dsr_criar_tabela()");
                for (const QString& s : writers[i].before)
                    c.exec(s);
                QElapsedTimer t;
                t.start();
                try {
                    if (writers[i].sql.isEmpty()) {
                        QString nome;
                        ImportarMarcacao(c, Group, QString(), QDateTime(QDate(2019, 1, 10), QTime(8, 0)), 501, nome);
                    } else {
                        c.exec(writers[i].sql);
                    }
                    o.state = "done";
                } catch (const PgError& e) {
                    o.state = e.sqlState();
                    o.message = e.message();
                }
                o.ms = t.elapsed();
            } catch (const std::exception& e) {
                o.state = "setup";
                o.message = QString::fromUtf8(e.what());
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    holder.exec("ROLLBACK");

    for (qsizetype i = 0; i < writers.size(); ++i) {
        SCOPED_TRACE(writers[i].name);
        const Outcome& o = outcomes[size_t(i)];
        EXPECT_EQ(o.state, "55P03") << o.message.toStdString();
        EXPECT_TRUE(o.message.startsWith(QString::fromUtf8("Os dias de Ana Teste estão em uso por outra sessão")))
            << o.message.toStdString();
        EXPECT_GE(o.ms, 7000);
        EXPECT_LT(o.ms, 15000);
    }
}

TEST_F(LockTimeouts, ASessionsOwnBoundIsKept)
{
    PgConnection holder;
    holder.open(dbParams());
    holder.exec("BEGIN");
    holder.exec("SELECT pg_advisory_xact_lock(9101, 1001)");
    PgConnection c;
    c.open(dbParams());
    c.exec("SET lock_timeout = '500ms'");
    c.exec("BEGIN");
    c.exec("SELECT dbo.dsr_criar_tabela()");
    QElapsedTimer t;
    t.start();
    try {
        c.exec("SELECT dbo.justificar(p_func => 1001, p_data => '2019-01-10', p_valor => '1:00')");
        ADD_FAILURE() << "the justification was stored behind the lock";
    } catch (const PgError& e) {
        EXPECT_EQ(e.sqlState(), "55P03");
    }
    EXPECT_LT(t.elapsed(), 4000);
    c.exec("ROLLBACK");
    holder.exec("ROLLBACK");
    // free again: the writer goes through at once
    c.exec("BEGIN");
    c.exec("SELECT dbo.dsr_criar_tabela()");
    EXPECT_NO_THROW(c.exec("SELECT dbo.justificar(p_func => 1001, p_data => '2019-01-10', p_valor => '1:00')"));
    c.exec("ROLLBACK");
}

// The classes of the advisory locks, by name: each its own number, each a constant of the plan that
// uses it, the upgrade's the program's UpgradeLockKey, and no stored code taking a lock by number.
TEST_F(LockTimeouts, EachLockClassHasANumberOfItsOwn)
{
    const PgResult classes =
        db().exec(QStringLiteral("SELECT p.proname FROM pg_proc p WHERE p.pronamespace = 'dbo'::regnamespace "
                                 "AND p.pronargs = 0 AND p.proname LIKE 'trava\\_%' ORDER BY 1"));
    ASSERT_GE(classes.rowCount(), 7);
    QMap<QString, QString> byNumber;
    for (int i = 0; i < classes.rowCount(); ++i) {
        const QString name = classes.value(i, 0).toString();
        SCOPED_TRACE(name.toStdString());
        const QString number = db().scalar(QStringLiteral("SELECT dbo.%1()::text").arg(name)).toString();
        EXPECT_FALSE(byNumber.contains(number))
            << name.toStdString() << " has the number of " << byNumber.value(number).toStdString();
        byNumber.insert(number, name);
        const PgResult plan = db().exec(
            QStringLiteral("EXPLAIN (VERBOSE, COSTS OFF) SELECT dbo.%1() + m.mrc_ind FROM dbo.marcacoes m").arg(name));
        QStringList lines;
        for (int k = 0; k < plan.rowCount(); ++k)
            lines << plan.value(k, 0).toString();
        EXPECT_FALSE(lines.join(QLatin1Char('\n')).contains(name)) << lines.join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT dbo.trava_atualizacao()")).toInt64(), UpgradeLockKey);
    const PgResult byDigits =
        db().exec(QStringLiteral("SELECT p.proname FROM pg_proc p WHERE p.pronamespace = 'dbo'::regnamespace "
                                 "AND p.prosrc ~* 'advisory_(xact_)?(un)?lock(_shared)?\\s*\\(\\s*[0-9]' ORDER BY 1"));
    QStringList found;
    for (int i = 0; i < byDigits.rowCount(); ++i)
        found << byDigits.value(i, 0).toString();
    EXPECT_TRUE(found.isEmpty()) << "a lock taken by its number in: " << found.join(", ").toStdString();
}

// A group starting its period and a punch of no known employee being filed lock different things:
// neither waits for the other, even when the punch's key (a hash of its group, badge and PIS) is
// the number of the starting group.
TEST_F(LockTimeouts, APeriodStartAndAPunchOfNoEmployeeDoNotWaitForEachOther)
{
    PgConnection punch, period;
    punch.open(dbParams());
    period.open(dbParams());
    for (PgConnection* c : {&punch, &period})
        c->exec("SET lock_timeout = '1500ms'");
    const auto file = [&](qint64 badge) {
        punch.exec(QStringLiteral("SELECT * FROM dbo.importar_marcacao(p_grupo => %1, p_cracha => %2, "
                                  "p_data => '10/01/2019', p_hora => '08:00')")
                       .arg(Group)
                       .arg(badge));
    };
    // A badge nobody holds whose punch key is a valid group number: that number becomes a group.
    qint64 badge = 0, key = 0;
    for (qint64 b = 880001; b < 880100 && key == 0; ++b) {
        punch.exec("BEGIN");
        file(b);
        const PgResult held =
            punch.exec(QStringLiteral("SELECT objid::bigint FROM pg_locks WHERE locktype = 'advisory' AND objsubid = 2 "
                                      "AND pid = pg_backend_pid()"));
        punch.exec("ROLLBACK");
        ASSERT_EQ(held.rowCount(), 1) << "one lock for a punch of no employee";
        const qint64 k = held.value(0, 0).toInt64();
        if (k > 0 && k < 2147483647) {
            badge = b;
            key = k;
        }
    }
    ASSERT_GT(key, 0);
    db().exec(QStringLiteral("INSERT INTO dbo.grupos (gru_ind, gru_descricao) VALUES ($1, 'Filial')"), {key});
    const auto start = [&] {
        period.exec(QStringLiteral("SELECT dbo.apontamento_iniciar(%1, '2019-02-01', '2019-02-28')").arg(key));
    };
    struct Order {
        const char* name;
        PgConnection& first;
        std::function<void()> holds, waits;
    } orders[] = {
        {"the punch behind a period start", period, start, [&] { file(badge); }},
        {"a period start behind the punch", punch, [&] { file(badge); }, start},
    };
    for (const Order& o : orders) {
        SCOPED_TRACE(o.name);
        PgConnection& second = &o.first == &punch ? period : punch;
        o.first.exec("BEGIN");
        o.holds();
        second.exec("BEGIN");
        QElapsedTimer t;
        t.start();
        try {
            o.waits();
        } catch (const PgError& e) {
            ADD_FAILURE() << e.sqlState().toStdString() << " " << e.message().toStdString();
        }
        EXPECT_LT(t.elapsed(), 1000);
        second.exec("ROLLBACK");
        o.first.exec("ROLLBACK");
    }
}
