// Builds the template database every DB test suite copies: a new database made as the program makes
// one, brought up to the carried scripts by the program's own upgrade (so it also holds BD).
#include "SqlScripts.h"
#include "TestDatabase.h"
#include "UsuarioRelatorios.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    try {
        const QString name = QString::fromLatin1(testdb::TemplateName);
        testdb::dropDatabase(name);

        const PgConnectionParams admin = testdb::adminParams();
        TServerLogin login;
        login.server = admin.host + (admin.port > 0 ? QStringLiteral(":%1").arg(admin.port) : QString());
        login.user = admin.user;
        login.password = admin.password;
        CreateEmptyDatabase(login, name);

        PgConnection db;
        db.open(testdb::adminParams(name));
        UpgradeDatabase(db);
        db.close();
        // Every copy of the template shares this role, as a restored copy of a database would.
        CriarUsuarioRelatorios(login, name);
        std::printf("template database %s ready\n", qPrintable(name));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_test_template: %s\n", e.what());
        return 1;
    }
}
