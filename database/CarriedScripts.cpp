#include "CarriedScripts.h"

#include <QFile>

static void initDatabaseResources() { Q_INIT_RESOURCE(database); }

void EnsureCarriedScriptsLoaded()
{
    static const bool done = (initDatabaseResources(), true);
    (void)done;
}

QString CarriedScriptText(const QString& name)
{
    EnsureCarriedScriptsLoaded();
    QFile f(QStringLiteral(":/database/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}
