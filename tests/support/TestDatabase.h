#pragma once
// Test access to the private PostgreSQL cluster started by scripts/test.sh.
// The cluster's settings come from TAVRINO_TEST_PGHOST/PGPORT/PGUSER/PGPASSWORD; without them
// database tests fail loudly instead of skipping.

#include "PgConnection.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace testdb {

inline constexpr const char* TemplateName = "tavrino_template";

// Administrator settings of the cluster (superuser), for the maintenance database unless given.
PgConnectionParams adminParams(const QString& database = QStringLiteral("postgres"));

// Creates (replacing) a database copied from the given template and returns its settings.
PgConnectionParams createDatabase(const QString& name, const QString& templ = QString::fromLatin1(TemplateName));
void dropDatabase(const QString& name);

// A database name unique to this test program and suite.
QString uniqueName(const QString& suite);

// Runs fn on this thread; when it has not returned within seconds, the test program ends at once with
// a message naming what (a call that never returns can fail no other way).
void mustFinishWithin(int seconds, const char* what, const std::function<void()>& fn);

// Each suite derived from this gets its own fresh copy of the template, dropped at the end.
class DbSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // The suite's database settings and an open connection to it (fresh for each test).
    static PgConnectionParams& dbParams();
    PgConnection& db() { return *m_conn; }

private:
    std::unique_ptr<PgConnection> m_conn;
    static QString& dbName();
};

}  // namespace testdb
