#include "WorkingContext.h"

#include "WFiles.h"

TWorkingContext& WorkingContext()
{
    static TWorkingContext ctx;
    return ctx;
}

QString PastaAfd() { return PastaDados() + QStringLiteral("Afd/"); }
QString PastaAcjef() { return PastaDados() + QStringLiteral("Acjef/"); }
