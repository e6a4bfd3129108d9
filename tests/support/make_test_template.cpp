// Builds the template database every DB test suite copies.
#include "TestDatabase.h"

#include <QCoreApplication>

#include <cstdio>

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
        db.close();
        std::printf("template database %s ready\n", qPrintable(name));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_test_template: %s\n", e.what());
        return 1;
    }
}
