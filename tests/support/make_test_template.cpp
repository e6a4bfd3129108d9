// Builds the template database every DB test suite copies: a new database with the carried
// tables and stored-code scripts installed.
#include "CarriedScripts.h"
#include "TestDatabase.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

// Plain installer for the template: batches cut at "GO" lines, PRINT lines left out.
void installScript(PgConnection& db, const QString& name)
{
    const QString text = CarriedScriptText(name);
    QStringList batch;
    auto flush = [&] {
        if (!batch.isEmpty())
            db.exec(batch.join(QStringLiteral("\n")));
        batch.clear();
    };
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.left(5).toUpper() == QLatin1String("PRINT"))
            continue;
        if (line.toUpper() == QLatin1String("GO"))
            flush();
        else
            batch << raw;
    }
    flush();
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    try {
        PgConnection admin;
        admin.open(testdb::adminParams());
        const QString name = QString::fromLatin1(testdb::TemplateName);
        const QString q = admin.quoteIdentifier(name);
        admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(q));
        admin.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(q));
        admin.exec(QStringLiteral("ALTER DATABASE %1 SET DateStyle = 'ISO, DMY'").arg(q));
        admin.exec(QStringLiteral("ALTER DATABASE %1 SET search_path = dbo, public").arg(q));
        admin.close();

        PgConnection db;
        db.open(testdb::adminParams(name));
        db.exec(QStringLiteral("CREATE SCHEMA IF NOT EXISTS dbo"));
        db.begin();
        installScript(db, QStringLiteral("sqlscript_tables"));
        installScript(db, QStringLiteral("sqlscript_storedprocedure"));
        db.commit();
        db.close();
        std::printf("template database %s ready\n", qPrintable(name));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_test_template: %s\n", e.what());
        return 1;
    }
}
