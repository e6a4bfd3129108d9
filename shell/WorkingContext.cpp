#include "WorkingContext.h"

#include "WFiles.h"

TWorkingContext& WorkingContext()
{
    static TWorkingContext ctx;
    return ctx;
}

QString PastaDados() { return IncludeTrailingPathDelimiter(GetMyDocumentsFolder()) + QStringLiteral("Horvane/"); }
QString PastaAfd() { return PastaDados() + QStringLiteral("Afd/"); }
QString PastaAcjef() { return PastaDados() + QStringLiteral("Acjef/"); }
QString PastaLogs() { return PastaDados() + QStringLiteral("Logs/"); }
