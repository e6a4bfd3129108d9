#include "TestDatabase.h"

#include "DatabaseAdmin.h"

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <unistd.h>

namespace testdb {

namespace {

// The suites work on the cluster as its superuser, which the program's own connection refuses; a test of
// that refusal switches it back on for itself.
[[maybe_unused]] const bool administratorSessionAllowed = (SetAdministratorSessionAllowed(true), true);

QString env(const char* name) { return QProcessEnvironment::systemEnvironment().value(QString::fromLatin1(name)); }

QString suiteName()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_suite();
    return info ? QString::fromLatin1(info->name()) : QStringLiteral("suite");
}

}  // namespace

PgConnectionParams adminParams(const QString& database)
{
    PgConnectionParams p;
    p.host = env("TAVRINO_TEST_PGHOST");
    if (p.host.isEmpty()) {
        ADD_FAILURE() << "No test PostgreSQL cluster: run the tests through scripts/test.sh "
                         "(TAVRINO_TEST_PGHOST is not set)";
        throw PgError(QStringLiteral("test cluster missing"));
    }
    p.port = env("TAVRINO_TEST_PGPORT").toInt();
    p.user = env("TAVRINO_TEST_PGUSER");
    p.password = env("TAVRINO_TEST_PGPASSWORD");
    p.database = database;
    p.applicationName = QStringLiteral("tavrino-tests");
    return p;
}

QString uniqueName(const QString& suite)
{
    QString prog = env("TAVRINO_TEST_NAME");
    if (prog.isEmpty())
        prog = QStringLiteral("t");
    QString n = QStringLiteral("t_%1_%2_%3").arg(prog, suite).arg(getpid()).toLower();
    n.replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")), QStringLiteral("_"));
    return n.left(63);
}

void mustFinishWithin(int seconds, const char* what, const std::function<void()>& fn)
{
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(m);
        if (!cv.wait_for(lock, std::chrono::seconds(seconds), [&] { return done; })) {
            std::fprintf(stderr, "FAILED: %s did not end within %d s\n", what, seconds);
            std::fflush(stderr);
            std::_Exit(1);
        }
    });
    auto finish = [&] {
        {
            std::lock_guard<std::mutex> lock(m);
            done = true;
        }
        cv.notify_one();
        watchdog.join();
    };
    try {
        fn();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void dropDatabase(const QString& name)
{
    PgConnection admin;
    admin.open(adminParams());
    admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(admin.quoteIdentifier(name)));
}

PgConnectionParams createDatabase(const QString& name, const QString& templ)
{
    PgConnection admin;
    admin.open(adminParams());
    const QString q = admin.quoteIdentifier(name);
    admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(q));
    admin.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(q, admin.quoteIdentifier(templ)));
    return adminParams(name);
}

QString& DbSuite::dbName()
{
    static QString name;
    return name;
}

PgConnectionParams& DbSuite::dbParams()
{
    static PgConnectionParams params;
    return params;
}

void DbSuite::SetUpTestSuite()
{
    dbName() = uniqueName(suiteName());
    dbParams() = createDatabase(dbName());
}

void DbSuite::TearDownTestSuite()
{
    if (!dbName().isEmpty())
        dropDatabase(dbName());
    dbName().clear();
}

void DbSuite::SetUp()
{
    ASSERT_FALSE(dbName().isEmpty()) << "suite database was not created";
    m_conn = std::make_unique<PgConnection>();
    m_conn->open(dbParams());
}

void DbSuite::TearDown() { m_conn.reset(); }

QMap<QString, QString> RetratoFuncionario::Ler(PgConnection& c, int func)
{
    if (m_colunas.isEmpty()) {
        const PgResult r =
            c.exec("SELECT c.relname, a.attname FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                   "WHERE c.relnamespace = 'dbo'::regnamespace AND c.relkind = 'r' AND a.attnum > 0 "
                   "AND NOT a.attisdropped AND a.atttypid = 'integer'::regtype "
                   "AND (a.attname ~ '^[a-z]+_func$' OR a.attname ~ '_funcionario$' OR a.attname = 'func_ind') "
                   "ORDER BY 1, 2");
        for (int i = 0; i < r.rowCount(); ++i)
            m_colunas << std::pair{r.value(i, 0).toString(), r.value(i, 1).toString()};
    }
    QStringList partes;
    for (const auto& [tabela, coluna] : m_colunas)
        partes << QStringLiteral("(SELECT coalesce(md5(string_agg(t::text, '|' ORDER BY t::text)), '-') "
                                 "FROM dbo.%1 t WHERE %2 = $1)")
                      .arg(tabela, coluna);
    const PgResult r = c.exec(QStringLiteral("SELECT ") + partes.join(u','), {func});
    QMap<QString, QString> out;
    for (int i = 0; i < int(m_colunas.size()); ++i)
        out.insert(m_colunas[i].first + u'.' + m_colunas[i].second, r.value(0, i).toString());
    return out;
}

QStringList RetratoFuncionario::Mudancas(const QMap<QString, QString>& antes, const QMap<QString, QString>& depois)
{
    QStringList out;
    for (auto it = antes.cbegin(); it != antes.cend(); ++it)
        if (depois.value(it.key()) != it.value())
            out << it.key();
    return out;
}

}  // namespace testdb
