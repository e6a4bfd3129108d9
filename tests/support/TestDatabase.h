#pragma once
// Test access to the private PostgreSQL cluster started by scripts/test.sh.
// The cluster's settings come from TAVRINO_TEST_PGHOST/PGPORT/PGUSER/PGPASSWORD; without them
// database tests fail loudly instead of skipping.

#include "PgConnection.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QStringList>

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

// Everything stored of one employee, table by table: his row and the rows of every table with an
// employee column (found in the catalogue, so a new table is covered at once), each as a checksum.
class RetratoFuncionario {
public:
    QMap<QString, QString> Ler(PgConnection& c, int func);
    // The tables and their employee columns, read with the first portrait.
    const QList<std::pair<QString, QString>>& Colunas() const { return m_colunas; }
    // The "table.column" keys whose rows differ between two portraits.
    static QStringList Mudancas(const QMap<QString, QString>& antes, const QMap<QString, QString>& depois);

private:
    QList<std::pair<QString, QString>> m_colunas;
};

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
