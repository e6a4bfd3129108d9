#include "TWDateNames.h"

#include <QStringList>

QString MonthLongName(int month)
{
    static const QStringList names = {
        QStringLiteral("janeiro"), QStringLiteral("fevereiro"), QStringLiteral("março"),
        QStringLiteral("abril"),   QStringLiteral("maio"),      QStringLiteral("junho"),
        QStringLiteral("julho"),   QStringLiteral("agosto"),    QStringLiteral("setembro"),
        QStringLiteral("outubro"), QStringLiteral("novembro"),  QStringLiteral("dezembro")};
    return month >= 1 && month <= 12 ? names[month - 1] : QString();
}

QString MonthShortName(int month)
{
    const QString n = MonthLongName(month).left(3);
    return n.isEmpty() ? n : n.left(1).toUpper() + n.mid(1);
}

QString WeekdayShortName(int weekday)
{
    static const QStringList names = {QStringLiteral("dom"), QStringLiteral("seg"), QStringLiteral("ter"),
                                      QStringLiteral("qua"), QStringLiteral("qui"), QStringLiteral("sex"),
                                      QStringLiteral("sáb")};
    return weekday >= 1 && weekday <= 7 ? names[weekday - 1] : QString();
}
