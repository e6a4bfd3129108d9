#pragma once
// Portuguese month and weekday names of the calendars and date labels (fixed, not the machine's locale).
#include <QString>

// 1..12: "janeiro" ... "dezembro".
QString MonthLongName(int month);
// 1..12: "Jan", "Fev", ... (first letter upper-case).
QString MonthShortName(int month);
// 1 = Sunday ... 7 = Saturday: "dom", "seg", ...
QString WeekdayShortName(int weekday);
