// Every writer that takes an employee's lock waits for it a bounded time: behind a lock another
// session holds, each one ends within the bound with the busy message naming the employee.
#include "DayCalcSupport.h"
#include "ImportarMarcacoes.h"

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
