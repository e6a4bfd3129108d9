// Saves PNGs of the start-up windows: tavrino4_screens <wizard|login|main> <file.png>, or
// tavrino4_screens all <folder>. Uses a throw-away settings folder and no database.
#include "ShellStartup.h"
#include "TDM.h"
#include "TWApplication.h"
#include "TWLogin.h"
#include "TWRegistry.h"
#include "TfrmAssistenteConfig.h"
#include "TfrmLogin.h"
#include "TfrmPrincipal.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

bool save(QWidget* w, const QString& file)
{
    w->show();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    const bool ok = w->grab().save(file, "PNG");
    std::fprintf(ok ? stdout : stderr, "%s %s\n", ok ? "saved" : "could not save", qPrintable(file));
    w->hide();
    return ok;
}

bool shoot(const QString& name, const QString& file)
{
    TWRegistry reg(HorvaneRegistryRoot);
    TDM dm(reg);
    if (name == QLatin1String("wizard")) {
        TfrmAssistenteConfig w(dm, reg);
        return save(&w, file);
    }
    if (name == QLatin1String("login")) {
        TWLogin login;
        TfrmLogin w(dm.Conn, reg, login);
        w.Timer1->setInterval(24 * 3600 * 1000);  // no connection attempt here
        w.Notebook1->setCurrentWidget(w.pageLogin);
        w.edLogin->setText(QStringLiteral("ADMIN"));
        w.btConfigurar->setText(QStringLiteral("Configurar Conexão com o Banco de Dados"));
        return save(&w, file);
    }
    if (name == QLatin1String("main")) {
        TfrmPrincipal w;
        w.lbUsuario->setText(QStringLiteral("Administrador"));
        w.lbDatabase->setText(QStringLiteral("horvane4"));
        w.lbDataAp->setText(QStringLiteral("Nenhum Apontamento Definido"));
        return save(&w, file);
    }
    std::fprintf(stderr, "unknown window %s (wizard, login, main)\n", qPrintable(name));
    return false;
}

}  // namespace

int main(int argc, char* argv[])
{
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toUtf8());
    TWApplication app(argc, argv);
    PrepareApplication(app);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: tavrino4_screens <wizard|login|main|all> <file.png|folder>\n");
        return 2;
    }
    if (args[0] == QLatin1String("all")) {
        QDir().mkpath(args[1]);
        bool ok = true;
        for (const char* n : {"wizard", "login", "main"})
            ok = shoot(QString::fromLatin1(n), args[1] + QLatin1Char('/') + QString::fromLatin1(n) + QStringLiteral(".png")) && ok;
        return ok ? 0 : 1;
    }
    return shoot(args[0], args[1]) ? 0 : 1;
}
