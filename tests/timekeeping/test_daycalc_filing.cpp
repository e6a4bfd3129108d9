// Punch filing and the day builder around it: statuses, duplicates, slot choice, closed days,
// refiling, concurrency and idempotence.
#include "DayCalcSupport.h"

#include <atomic>
#include <thread>

using namespace daycalc;

namespace {
const QDate Mon(2019, 1, 14), Wed(2019, 1, 16), Fri(2019, 1, 18);
}

class DayCalcFiling : public DaySuite {
protected:
    struct Filed {
        int status;
        QString text;
        QString name;
    };
    Filed import(const QString& how, const QVariant& who, const QString& time, const QDate& day = Wed)
    {
        const QString sql =
            how == QLatin1String("badge")
                ? QStringLiteral("SELECT ret, rtrim(r_statusdescricao), rtrim(r_funcnome) FROM "
                                 "dbo.importar_marcacao(p_grupo => $1, p_cracha => $2, p_data => $3, p_hora => $4)")
            : how == QLatin1String("pis")
                ? QStringLiteral("SELECT ret, rtrim(r_statusdescricao), rtrim(r_funcnome) FROM "
                                 "dbo.importar_marcacao(p_grupo => $1, p_pis => $2, p_data => $3, p_hora => $4)")
                : QStringLiteral(
                      "SELECT ret, rtrim(r_statusdescricao), rtrim(r_funcnome) FROM dbo.importar_marcacao(p_grupo => "
                      "$1, p_func => $2, p_data => $3, p_hora => $4, p_digitado => 1)");
        const PgResult r = db().exec(sql, {Group, who, dayText(day), time});
        return {r.value(0, 0).toInt(), r.value(0, 1).toString(), r.value(0, 2).toString()};
    }
    QString punchSlots(int func, const QDate& d)
    {
        return db()
            .exec(QStringLiteral("SELECT concat_ws(' ', to_char(apo_marcacao1, 'HH24:MI') || apo_ocorrencia1, "
                                 "to_char(apo_marcacao2, 'HH24:MI') || apo_ocorrencia2, "
                                 " to_char(apo_marcacao3, 'HH24:MI') || apo_ocorrencia3, to_char(apo_marcacao4, "
                                 "'HH24:MI') || apo_ocorrencia4) "
                                 "FROM dbo.aponta WHERE apo_func = $1 AND apo_data = $2"),
                  {func, d})
            .value(0, 0)
            .toString();
    }
    int count(const QString& sql) { return db().scalar(sql).toInt(); }
    // "slot=hh:mm" of E1's filled slots on the day
    QString filled(const QDate& d)
    {
        return db()
            .scalar(
                QStringLiteral("SELECT concat_ws(' ', '1=' || to_char(apo_marcacao1, 'HH24:MI'), '2=' || "
                               "to_char(apo_marcacao2, 'HH24:MI'), "
                               " '3=' || to_char(apo_marcacao3, 'HH24:MI'), '4=' || to_char(apo_marcacao4, 'HH24:MI')) "
                               "FROM dbo.aponta WHERE apo_func = 1001 AND apo_data = $1"),
                {d})
            .toString();
    }
};

TEST_F(DayCalcFiling, StatusesAndDuplicates)
{
    build(E1, Wed, Wed);
    struct Step {
        const char* how;
        QVariant who;
        const char* time;
        int status;
        const char* text;
        const char* name;
    };
    const Step steps[] = {
        {"badge", 501, "08:00", 1, "ENTRADA OK", "Ana Teste"},
        {"badge", 501, "12:00", 2, "SAIDA OK", "Ana Teste"},
        {"badge", 501, "03:00", 3, "FORA DA FAIXA PERMITIDA", "Ana Teste"},
        {"badge", 501, "08:00", 7, "MARCAÇÃO JÁ IMPORTADA", "Ana Teste"},
        {"badge", 999, "08:00", 4, "CRACHÁ INVALIDO", ""},
        {"badge", 999, "08:00", 4, "CRACHÁ INVALIDO", ""},
        {"pis", QStringLiteral("12345678901"), "13:00", 1, "ENTRADA OK", "Ana Teste"},
        {"pis", QStringLiteral("12345678901"), "13:00", 7, "MARCAÇÃO JÁ IMPORTADA", "Ana Teste"},
        {"pis", QStringLiteral("11111111111"), "13:00", 8, "PIS INVÁLIDO", ""},
        {"typed", E1, "17:00", 2, "SAIDA OK", "Ana Teste"},
        {"typed", E1, "17:00", 7, "MARCAÇÃO JÁ IMPORTADA", "Ana Teste"},
        // a typed punch at the minute the clock already brought is kept, but repeats it: never filed
        {"typed", E1, "08:00", 3, "FORA DA FAIXA PERMITIDA", "Ana Teste"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.how) + " " + s.who.toString().toStdString() + " " + s.time);
        const Filed f = import(QString::fromLatin1(s.how), s.who, QString::fromLatin1(s.time));
        EXPECT_EQ(f.status, s.status);
        EXPECT_EQ(f.text, QString::fromUtf8(s.text));
        EXPECT_EQ(f.name, QString::fromUtf8(s.name));
    }
    // each punch stored once; the second import changed nothing
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM dbo.marcacoes")), 8);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM dbo.marcacoes WHERE mrc_cracha = 501 AND mrc_status = 1 "
                                   "AND mrc_dataap = '2019-01-16'")),
              1);
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT count(*) FROM dbo.marcacoes WHERE mrc_cracha = 999 AND mrc_func IS NULL AND mrc_status = 4")),
              1);
    EXPECT_EQ(
        count(QStringLiteral(
            "SELECT count(*) FROM dbo.marcacoes WHERE mrc_cracha = 501 AND mrc_status = 3 AND mrc_dataap IS NULL")),
        1);
    // a punch that came by PIS records its employee
    EXPECT_EQ(count(QStringLiteral("SELECT mrc_func FROM dbo.marcacoes WHERE mrc_pis = '12345678901'")), E1);
    EXPECT_EQ(punchSlots(E1, Wed), QStringLiteral("08:00O 12:00O 13:00O 17:00I"));
    EXPECT_EQ(totals(E1, Wed), expected(QStringLiteral("TRAB=8:00")));
}

TEST_F(DayCalcFiling, SlotChoiceAndPreAssignedInterval)
{
    // typing the forgotten entry of a day whose other punches are filed: nothing is discounted
    build(E1, Wed, Wed);
    for (const char* t : {"12:00", "13:00", "17:00"})
        import(QStringLiteral("badge"), 501, QLatin1String(t));
    EXPECT_EQ(import(QStringLiteral("typed"), E1, QStringLiteral("08:00")).status, 1);
    EXPECT_EQ(totals(E1, Wed), expected(QStringLiteral("TRAB=8:00")));

    // automatic interval: an entry fills slots 2 and 3 with the schedule's interval ("P")
    db().exec(QStringLiteral("UPDATE dbo.expedientes SET int_intervalo_auto = 1 WHERE int_ind = 1001"));
    build(E2, Wed, Wed);
    import(QStringLiteral("badge"), 502, QStringLiteral("08:00"));
    EXPECT_EQ(punchSlots(E2, Wed), QStringLiteral("08:00O 12:00P 13:00P"));
    import(QStringLiteral("badge"), 502, QStringLiteral("17:00"));
    EXPECT_EQ(totals(E2, Wed), expected(QStringLiteral("TRAB=8:00")));
    // the exit filed before the entry: the second period, punched in full once the break is put in,
    // is not absent
    build(E2, Fri, Fri);
    EXPECT_EQ(import(QStringLiteral("badge"), 502, QStringLiteral("17:00"), Fri).status, 2);
    EXPECT_EQ(import(QStringLiteral("badge"), 502, QStringLiteral("08:00"), Fri).status, 1);
    EXPECT_EQ(punchSlots(E2, Fri), QStringLiteral("08:00O 12:00P 13:00P 17:00O"));
    EXPECT_EQ(totals(E2, Fri), expected(QStringLiteral("TRAB=8:00")));
    db().exec(QStringLiteral("UPDATE dbo.expedientes SET int_intervalo_auto = 0 WHERE int_ind = 1001"));

    // punches forced into slots out of order are put in order before any span is computed
    const QDate thu = Wed.addDays(1);
    build(E2, thu, thu);
    for (const auto& [t, slot] : {std::pair{"12:00", 1}, std::pair{"08:00", 2}})
        db().exec(
            QStringLiteral("SELECT * FROM dbo.importar_marcacao(p_func => 1002, p_data => '17/01/2019', p_hora => $1, "
                           "p_digitado => 1, p_mrc_index => $2, p_dataap => '2019-01-17')"),
            {QLatin1String(t), slot});
    EXPECT_EQ(punchSlots(E2, thu), QStringLiteral("08:00I 12:00I"));
    EXPECT_EQ(totals(E2, thu), expected(QStringLiteral("TRAB=4:00 DESC=4:00")));

    // the night shift's exit on the next morning goes to the day row whose band holds it
    db().exec(QStringLiteral(
        "INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario) VALUES (1001, 0, '2019-01-20', 1004)"));
    build(E1, QDate(2019, 1, 21), QDate(2019, 1, 22));
    import(QStringLiteral("badge"), 501, QStringLiteral("22:00"), QDate(2019, 1, 21));
    import(QStringLiteral("badge"), 501, QStringLiteral("06:00"), QDate(2019, 1, 22));
    EXPECT_EQ(punchSlots(E1, QDate(2019, 1, 21)), QStringLiteral("22:00O 06:00O"));
    EXPECT_EQ(punchSlots(E1, QDate(2019, 1, 22)), QString());
    EXPECT_EQ(totals(E1, QDate(2019, 1, 21)), expected(QStringLiteral("TRAB=8:00 TRABN=7:00 NOT=8:00")));
}

// The one filing rule, called directly over day rows described in the case: the slot and day a punch
// goes into. Rows of Monday 14, Tuesday 15 and Wednesday 16 January: "day" shift bands 05:00-10:00,
// 10:01-12:40, 12:41-15:00, 15:01-23:59; "night" bands 19:00-01:00 and 04:00-09:00 of the next day;
// "wide" bands 05:00 to 23:00 of the next day for every slot; "-" no row; "x" a closed row.
// Punches filed in a row: its slots in order ("." empty).
TEST_F(DayCalcFiling, TheFilingRuleOverATableOfCases)
{
    db().exec(QStringLiteral(R"SQL(
        CREATE FUNCTION pg_temp.dia(p_data date, p_faixas text, p_marcas text) RETURNS dbo.tk_dia LANGUAGE plpgsql AS $$
        DECLARE
            f1 timestamp[] := array_fill(NULL::timestamp, ARRAY[8]);
            f2 timestamp[] := f1;
            m timestamp[] := f1;
            k integer;
            t text[];
        BEGIN
            IF p_faixas = '-' THEN
                RETURN NULL;
            END IF;
            FOR k IN 1..8 LOOP
                IF btrim(p_faixas, 'x') = 'day' AND k <= 4 THEN
                    t := (ARRAY['05:00,10:00', '10:01,12:40', '12:41,15:00', '15:01,23:59'])[k:k];
                    f1[k] := p_data + split_part(t[1], ',', 1)::time;
                    f2[k] := p_data + split_part(t[1], ',', 2)::time;
                ELSIF btrim(p_faixas, 'x') = 'night' AND k <= 2 THEN
                    f1[k] := p_data + CASE k WHEN 1 THEN time '19:00' ELSE time '04:00' END + (k - 1) * interval '1 day';
                    f2[k] := p_data + CASE k WHEN 1 THEN time '01:00' ELSE time '09:00' END + interval '1 day';
                ELSIF btrim(p_faixas, 'x') = 'wide' THEN
                    f1[k] := p_data + time '05:00';
                    f2[k] := p_data + time '23:00' + interval '1 day';
                END IF;
            END LOOP;
            t := string_to_array(p_marcas, ' ');
            FOR k IN 1..coalesce(array_length(t, 1), 0) LOOP
                IF t[k] <> '.' THEN
                    m[k] := p_data + replace(t[k], '+', '')::time + CASE WHEN t[k] LIKE '%+' THEN interval '1 day' ELSE interval '0' END;
                END IF;
            END LOOP;
            RETURN dbo.tk_dia(apo_data => p_data, existe => true, apontado => p_faixas LIKE '%x', apo_h => 1,
                              apo_tipoextra => '', apo_dsr => 0, faixa_inicio => f1, faixa_fim => f2,
                              faixa_menor => least(f1[1], f1[2], f1[3], f1[4], f1[5], f1[6], f1[7], f1[8]),
                              faixa_maior => greatest(f2[1], f2[2], f2[3], f2[4], f2[5], f2[6], f2[7], f2[8]),
                              marcacao => m, ocorrencia => array_fill(NULL::character(1), ARRAY[8]));
        END $$)SQL"));
    struct Case {
        const char* name;
        const char* punch;      // "dd hh:mm"
        const char* how;        // "new", "refiled" (its stored slot a band's), "forced" (refiled, its slot a person's)
        int storedSlot;         // mrc_marc_index
        const char* storedDay;  // mrc_dataap, "" none
        const char* rows[3][2];
        const char* expected;  // "slot@dd", "0"
    } cases[] = {
        {"in its band", "15 08:02", "new", 0, "", {{"day", ""}, {"day", ""}, {"day", ""}}, "1@15"},
        {"the next free slot", "15 12:01", "new", 0, "", {{"day", ""}, {"day", "08:00"}, {"day", ""}}, "2@15"},
        {"a stray outside every band",
         "15 04:30",
         "new",
         0,
         "",
         {{"day", "08:00 12:00 13:00 17:00"}, {"day", ""}, {"day", ""}},
         "0"},
        {"a slot out of order: the first still empty",
         "15 13:05",
         "new",
         0,
         "",
         {{"day", ""}, {"day", ""}, {"day", ""}},
         "3@15"},
        {"the slot of its band taken, the next band holding it",
         "15 12:00",
         "new",
         0,
         "",
         {{"-", ""}, {"wide", "08:00 11:58"}, {"-", ""}},
         "3@15"},
        {"the only band that holds it taken",
         "15 12:05",
         "new",
         0,
         "",
         {{"day", ""}, {"day", "08:00 12:00"}, {"day", ""}},
         "0"},
        {"a night's exit closes the day before's entry",
         "15 06:00",
         "new",
         0,
         "",
         {{"night", "22:00"}, {"day", ""}, {"day", ""}},
         "2@14"},
        {"the day before ended with an exit: the morning entry opens the day",
         "15 07:00",
         "new",
         0,
         "",
         {{"night", "22:00 06:00+"}, {"day", ""}, {"day", ""}},
         "1@15"},
        {"two night shifts: the exit closes the open one",
         "15 06:00",
         "new",
         0,
         "",
         {{"night", "22:00"}, {"night", ""}, {"night", ""}},
         "2@14"},
        {"the day before without punches comes after its own day",
         "15 08:00",
         "new",
         0,
         "",
         {{"wide", ""}, {"wide", ""}, {"-", ""}},
         "1@15"},
        {"the day before's entry open: a punch in its exit band closes it",
         "15 08:00",
         "new",
         0,
         "",
         {{"wide", "07:00+"}, {"wide", ""}, {"-", ""}},
         "2@14"},
        {"the same free slot on two days: the earlier day",
         "15 08:00",
         "new",
         0,
         "",
         {{"wide", "07:00+ 07:30+"}, {"wide", "07:10 07:20"}, {"-", ""}},
         "3@14"},
        {"a refiled punch stays on its own day",
         "15 08:00",
         "refiled",
         0,
         "14",
         {{"wide", ""}, {"wide", ""}, {"-", ""}},
         "1@14"},
        {"a refiled punch leaves its day when no band there holds it",
         "15 08:00",
         "refiled",
         0,
         "14",
         {{"day", ""}, {"day", ""}, {"day", ""}},
         "1@15"},
        {"a slot a person gave it is kept outside its band",
         "15 20:00",
         "forced",
         3,
         "15",
         {{"day", ""}, {"day", "08:00 12:00"}, {"day", ""}},
         "3@15"},
        {"a slot a band chose is chosen again, though its band still holds the punch",
         "15 12:30",
         "refiled",
         3,
         "15",
         {{"-", ""}, {"wide", ""}, {"-", ""}},
         "1@15"},
        {"a clock punch outside its stored slot's band is filed by band",
         "15 20:00",
         "refiled",
         3,
         "15",
         {{"day", ""}, {"day", "08:00 12:00"}, {"day", ""}},
         "4@15"},
        {"a stored slot already taken: filed by band",
         "15 13:10",
         "forced",
         2,
         "15",
         {{"day", ""}, {"day", "08:00 12:00"}, {"day", ""}},
         "3@15"},
        {"a stored slot on a closed day: filed by band",
         "15 08:00",
         "forced",
         1,
         "14",
         {{"dayx", ""}, {"day", ""}, {"day", ""}},
         "1@15"},
        {"a new punch typed into a slot keeps it",
         "15 20:00",
         "new",
         2,
         "15",
         {{"day", ""}, {"day", "08:00"}, {"day", ""}},
         "2@15"},
        {"a closed day takes nothing", "15 08:00", "new", 0, "", {{"day", ""}, {"dayx", ""}, {"day", ""}}, "0"},
        {"an assumed lunch break: the exit goes to slot 4",
         "15 17:00",
         "new",
         0,
         "",
         {{"day", ""}, {"day", "08:00 12:00 13:00"}, {"day", ""}},
         "4@15"},
        {"an assumed lunch break: a lunch punch finds its slot taken",
         "15 12:05",
         "new",
         0,
         "",
         {{"day", ""}, {"day", "08:00 12:00 13:00"}, {"day", ""}},
         "0"},
        {"no rows at all", "15 08:00", "new", 0, "", {{"-", ""}, {"-", ""}, {"-", ""}}, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString punch = QString::fromLatin1(c.punch);
        const QDateTime at(QDate(2019, 1, punch.left(2).toInt()),
                           QTime::fromString(punch.mid(3), QStringLiteral("hh:mm")));
        const QString how = QString::fromLatin1(c.how);
        const QDate stored = *c.storedDay ? QDate(2019, 1, QString::fromLatin1(c.storedDay).toInt()) : QDate();
        QVariantList p{at, how == QLatin1String("forced"), how != QLatin1String("new"), c.storedSlot,
                       stored.isValid() ? QVariant(stored) : QVariant()};
        for (int k = 0; k < 3; ++k)
            p << QDate(2019, 1, 14 + k) << QString::fromLatin1(c.rows[k][0]) << QString::fromLatin1(c.rows[k][1]);
        const PgResult r = db().exec(
            QStringLiteral("WITH d AS (SELECT pg_temp.dia($6, $7, $8) a, pg_temp.dia($9, $10, $11) b, "
                           "pg_temp.dia($12, $13, $14) c) "
                           "SELECT s.r_slot, to_char(s.r_dia, 'DD') FROM d CROSS JOIN LATERAL dbo.tk_marcacao_slot("
                           "$1::timestamp, $2::boolean, $3::boolean, $4::integer, $5::date, "
                           "CASE $5::date WHEN $6::date THEN d.a WHEN $9::date THEN d.b WHEN $12::date THEN d.c END, "
                           "d.a, d.b, d.c) s"),
            p);
        const QString got = r.value(0, 0).toInt() == 0
                                ? QStringLiteral("0")
                                : QStringLiteral("%1@%2").arg(r.value(0, 0).toInt()).arg(r.value(0, 1).toString());
        EXPECT_EQ(got.toStdString(), std::string(c.expected));
    }
}

// Thursday 17/01 on the night shift S4 (exit window Friday 04:00-09:00), Friday on S1 (entry
// window 05:00-10:00): a punch in both windows closes Thursday's open shift and only then.
TEST_F(DayCalcFiling, NightExitClosesTheShiftLeftOpenTheDayBefore)
{
    db().exec(QStringLiteral("INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario) VALUES "
                             "(1001, 0, '2019-01-17', 1004), (1001, 0, '2019-01-18', 1001)"));
    const QDate thu(2019, 1, 17), fri(2019, 1, 18);
    struct Case {
        const char* name;
        const char* punches;  // "dd hh:mm" imported in this order after both days were built
        const char* thu;
        const char* fri;
    };
    const Case cases[] = {
        {"the exit closes the open shift", "17 22:00, 18 06:00", "22:00O 06:00O", ""},
        {"no open shift: the day's entry", "18 06:00", "", "06:00O"},
        {"outside the exit window", "17 22:00, 18 09:30", "22:00O", "09:30O"},
        {"the shift closed already", "17 22:00, 18 05:00, 18 06:00", "22:00O 05:00O", "06:00O"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(QStringLiteral("SAVEPOINT c"));
        build(E1, thu, fri);
        for (const QString& p : QString::fromLatin1(c.punches).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QStringList f = p.trimmed().split(QLatin1Char(' '));
            EXPECT_NE(importBadge(501, QDate(2019, 1, f[0].toInt()), f[1]), 3) << qPrintable(p);
        }
        EXPECT_EQ(punchSlots(E1, thu), QLatin1String(c.thu));
        EXPECT_EQ(punchSlots(E1, fri), QLatin1String(c.fri));
        // a rebuild leaves every punch where it is
        build(E1, thu, fri);
        EXPECT_EQ(punchSlots(E1, thu), QLatin1String(c.thu));
        EXPECT_EQ(punchSlots(E1, fri), QLatin1String(c.fri));
        db().exec(QStringLiteral("ROLLBACK TO SAVEPOINT c"));
    }

    // a punch filed without its slot (by an earlier build) stays on its day when a band there holds it
    typePunches(E1, thu, QStringLiteral("22:00 +06:00"));
    build(E1, thu, fri);
    db().exec(QStringLiteral("UPDATE dbo.marcacoes SET mrc_marc_index = 0 WHERE mrc_func = 1001"));
    build(E1, thu, fri);
    EXPECT_EQ(punchSlots(E1, thu), QStringLiteral("22:00I 06:00I"));
    EXPECT_EQ(punchSlots(E1, fri), QString());
    EXPECT_EQ(totals(E1, thu), expected(QStringLiteral("TRAB=8:00 TRABN=7:00 NOT=8:00")));
}

// A clock punch keeps its stored slot on a rebuild while that slot's band holds it, so a day whose
// schedule was corrected is filed by the new schedule; a typed punch keeps the slot it was typed
// into; a kept slot that another punch took meanwhile is not overwritten.
TEST_F(DayCalcFiling, RebuildFilesClockPunchesByTheCorrectedSchedule)
{
    build(E1, Wed, Wed);
    import(QStringLiteral("badge"), 501, QStringLiteral("14:00"));
    import(QStringLiteral("badge"), 501, QStringLiteral("22:00"));
    EXPECT_EQ(filled(Wed), QStringLiteral("3=14:00 4=22:00"));
    // Wednesday on S2 14:00-22:00 instead, one period
    db().exec(
        QStringLiteral("INSERT INTO dbo.hmovel (hrm_func, hrm_data, hrm_horario) VALUES (1001, '2019-01-16', 1002)"));
    build(E1, Wed, Wed);
    EXPECT_EQ(filled(Wed), QStringLiteral("1=14:00 2=22:00"));
    EXPECT_EQ(totals(E1, Wed), expected(QStringLiteral("TRAB=8:00")));

    // typed into slot 1 before its band opens (05:00): kept there
    build(E1, Fri, Fri);
    db().exec(
        QStringLiteral("SELECT * FROM dbo.importar_marcacao(p_func => 1001, p_data => '18/01/2019', p_hora => '04:30', "
                       "p_digitado => 1, p_mrc_index => 1, p_dataap => '2019-01-18')"));
    build(E1, Fri, Fri);
    EXPECT_EQ(filled(Fri), QStringLiteral("1=04:30"));

    // 08:05 took slot 1 before 07:50 came: the day is filed as a rebuild files it, 07:50 first,
    // and 08:05 is left outside; every filed punch is in its day
    build(E1, Mon, Mon);
    EXPECT_EQ(import(QStringLiteral("badge"), 501, QStringLiteral("08:05"), Mon).status, 1);
    EXPECT_EQ(import(QStringLiteral("badge"), 501, QStringLiteral("07:50"), Mon).status, 1);
    EXPECT_EQ(filled(Mon), QStringLiteral("1=07:50"));
    build(E1, Mon, Mon);
    EXPECT_EQ(filled(Mon), QStringLiteral("1=07:50"));
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT count(*) FROM dbo.marcacoes m JOIN dbo.aponta a ON a.apo_func = m.mrc_func "
                  "AND a.apo_data = m.mrc_dataap WHERE m.mrc_func = 1001 AND m.mrc_status IN (1, 2) "
                  "AND NOT EXISTS (SELECT 1 FROM unnest(ARRAY[a.apo_marcacao1, a.apo_marcacao2, a.apo_marcacao3, "
                  "a.apo_marcacao4]) x WHERE x = m.mrc_datahora)")),
              0);
}

// A rebuild keeps a stored slot only where a person put the punch (typed into that slot, or moved
// there); a slot a band chose is chosen again by the day's bands, whoever recorded the punch.
TEST_F(DayCalcFiling, RebuildKeepsOnlyTheSlotsAPersonChose)
{
    // SU: one period 08:00-12:30, exits from 10:01
    db().exec(QStringLiteral(
        "INSERT INTO dbo.expedientes (int_ind, int_grupo, int_cod, int_descricao, int_tipotempo, int_periodo_unico, "
        " int_hora1, int_hora2, int_faixa11, int_faixa12, int_faixa21, int_faixa22) VALUES "
        "(1020, 1000, 20, 'SU', 'F', 1, '1900-01-01 08:00', '1900-01-01 12:30', '1900-01-01 05:00', "
        " '1900-01-01 10:00', '1900-01-01 10:01', '1900-01-01 23:59')"));
    const auto recorded = [this](const char* how, const char* time, int slot) {
        const QString t = QString::fromLatin1(time);
        const QString how_ = QString::fromLatin1(how);
        if (how_ == QLatin1String("registrar"))
            db().exec(QStringLiteral("SELECT * FROM dbo.registrar_marcacao(p_func => 1001, p_data => '16/01/2019', "
                                     "p_hora => $1)"),
                      {t});
        else if (how_ == QLatin1String("typed"))
            db().exec(QStringLiteral("SELECT * FROM dbo.importar_marcacao(p_func => 1001, p_data => '16/01/2019', "
                                     "p_hora => $1, p_digitado => 1)"),
                      {t});
        else if (how_ == QLatin1String("typed into"))
            db().exec(QStringLiteral("SELECT dbo.marcacao_digitar(p_func => 1001, p_data => '2019-01-16', "
                                     "p_marcacao => $1, p_marcacao_index => $2, p_usuario => 1, p_obs => 'x')"),
                      {QDateTime(Wed, QTime::fromString(t, QStringLiteral("hh:mm"))), slot});
        else if (how_ == QLatin1String("moved into")) {
            importBadge(501, Wed, t);
            db().exec(QStringLiteral("SELECT dbo.marcacao_realocar(p_func => 1001, p_data => '2019-01-16', "
                                     "p_marcacao_index => $1, p_marcacao => (SELECT mrc_ind FROM dbo.marcacoes "
                                     "WHERE mrc_func = 1001 AND mrc_datahora = $2))"),
                      {slot, QDateTime(Wed, QTime::fromString(t, QStringLiteral("hh:mm")))});
        } else
            importBadge(501, Wed, t);
    };
    struct Case {
        const char* name;
        const char* how;    // of the entry
        const char* entry;  // with the slot a person gave it (typed or moved), else 0
        int entrySlot;
        const char* exitHow;
        const char* exit;
        int exitSlot;
        bool oneperiod;  // the day given SU before the rebuild
        const char* filedBefore;
        const char* filedAfter;
        const char* totalsAfter;  // over a day of TEMPO and ATRB = the schedule's hours
    };
    const Case cases[] = {
        // recorded by a client and filed by S1's bands into slots 1 and 3; on SU the exit goes to slot 2
        {"registered", "registrar", "08:00", 0, "registrar", "12:45", 0, true, "1=08:00 3=12:45", "1=08:00 2=12:45",
         "TRAB=4:30 EXTRA=0:15 MARCAS=01000000"},
        {"typed without a slot", "typed", "08:00", 0, "typed", "12:45", 0, true, "1=08:00 3=12:45", "1=08:00 2=12:45",
         "TRAB=4:30 EXTRA=0:15 MARCAS=01000000"},
        // a late entry a person typed (or moved) into slot 1 stays there; the band would give slot 2
        {"typed into a slot", "typed into", "10:30", 1, "typed into", "17:00", 4, false, "1=10:30 4=17:00",
         "1=10:30 4=17:00", nullptr},
        {"moved into a slot", "moved into", "10:30", 1, "badge", "17:00", 0, false, "1=10:30 4=17:00",
         "1=10:30 4=17:00", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(QStringLiteral("DELETE FROM dbo.marcacoes; DELETE FROM dbo.hmovel; DELETE FROM dbo.apontaimpressao"));
        build(E1, Wed, Wed);
        recorded(c.how, c.entry, c.entrySlot);
        recorded(c.exitHow, c.exit, c.exitSlot);
        EXPECT_EQ(filled(Wed), QString::fromLatin1(c.filedBefore));
        if (c.oneperiod)
            db().exec(QStringLiteral(
                "INSERT INTO dbo.hmovel (hrm_func, hrm_data, hrm_horario) VALUES (1001, '2019-01-16', 1020)"));
        build(E1, Wed, Wed);
        EXPECT_EQ(filled(Wed), QString::fromLatin1(c.filedAfter));
        if (c.totalsAfter) {
            EXPECT_EQ(totals(E1, Wed), expected(QString::fromLatin1(c.totalsAfter), QStringLiteral("4:30")));
        }
        // and again: a rebuild of a rebuilt day changes nothing
        build(E1, Wed, Wed);
        EXPECT_EQ(filled(Wed), QString::fromLatin1(c.filedAfter));
    }
}

// A day's punches put in order, on the stored row (ajustar_ordem_marcacoes_fixas and _variaveis)
// and in the builder's memory (tk_dia_ordenar) alike: each occurrence letter goes with its punch,
// on a fixed day (slots 1 to 4) as on a variable one (1 to 8), an assumed lunch break's too; each
// punch row filed on the day that moved takes its new slot (0 on a variable day) and that slot's
// status, 1 entry or 2 exit; an empty slot takes no part.
TEST_F(DayCalcFiling, PuttingADayInOrder)
{
    struct Case {
        bool fixedDay;
        const char* day;  // its caso: "hh:mm" and letter, "-" an empty slot
        const char* expected;
    } cases[] = {
        {false, "12:00O 08:00I", "08:00I 12:00O"},
        {false, "08:00O 12:00O 17:00O 13:00I", "08:00O 12:00O 13:00I 17:00O"},
        {false, "08:00O - 13:00I 12:00O", "08:00O - 12:00O 13:00I"},
        {false, "17:00I 13:00O 12:00I 08:00O", "08:00O 12:00I 13:00O 17:00I"},
        {false, "08:00I 12:00O 13:00O 17:00I", "08:00I 12:00O 13:00O 17:00I"},
        {true, "12:00O 08:00I 13:00O 17:00O", "08:00I 12:00O 13:00O 17:00O"},
        {true, "08:00O 12:00P 13:00P 11:00I", "08:00O 11:00I 12:00P 13:00P"},
        {true, "08:00O 13:00I 12:00O - 07:00I", "08:00O 12:00O 13:00I - 07:00I"},
    };
    // the case's caso as arrays, and its punch rows (an assumed punch has none): filed on the
    // day, in the slot they are in (0 on a variable day) with that slot's status
    const QString caso = QStringLiteral(
        "WITH t AS (SELECT u.tok, u.k::integer AS k, CASE WHEN u.tok <> '-' THEN ('2019-01-16 ' || left(u.tok, 5))"
        "::timestamp END AS m, CASE WHEN u.tok <> '-' THEN substr(u.tok, 6, 1) END::character(1) AS o"
        "             FROM unnest(string_to_array($1, ' ')) WITH ORDINALITY u(tok, k)),"
        " a AS (SELECT array_agg(t.m ORDER BY t.k) || array_fill(NULL::timestamp, ARRAY[8 - count(*)::integer]) AS m,"
        "              array_agg(t.o ORDER BY t.k) || array_fill(NULL::character(1), ARRAY[8 - count(*)::integer]) AS o"
        "         FROM t),"
        " r AS (SELECT t.k, t.m, t.o, CASE WHEN t.k % 2 = 1 THEN 1 ELSE 2 END AS st,"
        "              CASE WHEN $2 THEN t.k ELSE 0 END AS idx FROM t WHERE t.tok <> '-' AND t.o <> 'P') ");
    // "hh:mm=status/slot" of rows, in moment order
    auto rowsText = [](const QString& from) {
        return QStringLiteral("(SELECT string_agg(to_char(x.m, 'HH24:MI') || '=' || x.st || '/' || x.idx, ' ' "
                              "ORDER BY x.m) FROM (%1) x)")
            .arg(from);
    };
    const QString diaTexto = QStringLiteral(
        "(SELECT string_agg(CASE WHEN d.m IS NULL THEN '-' ELSE to_char(d.m, 'HH24:MI') || d.o END, ' ' ORDER BY d.k) "
        "FROM unnest(%1, %2) WITH ORDINALITY d(m, o, k))");
    build(E1, Wed, Wed);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fixedDay ? "fixed " : "variable ") + c.day);
        const QVariantList args{QLatin1String(c.day), c.fixedDay};
        const QVariantList wanted{QLatin1String(c.expected), c.fixedDay};
        const QString expectedRows =
            db().scalar(caso + QStringLiteral("SELECT ") + rowsText(QStringLiteral("SELECT m, st, idx FROM r")), wanted)
                .toString();
        auto trimmed = [](QString d) {
            while (d.endsWith(QLatin1String(" -")))
                d.chop(2);
            return d;
        };
        // the order alone
        EXPECT_EQ(trimmed(db().scalar(caso + QStringLiteral("SELECT ") +
                                          diaTexto.arg(QStringLiteral("o.r_m"), QStringLiteral("o.r_o")) +
                                          QStringLiteral(" FROM a, dbo.tk_ordem_marcacoes(a.m, a.o, $2) o"),
                                      args)
                              .toString()),
                  QLatin1String(c.expected));
        // in the builder's memory
        const PgResult mem = db().exec(
            caso + QStringLiteral(", p AS (SELECT ARRAY(SELECT dbo.tk_marcacao(posicao => (row_number() OVER "
                                  "(ORDER BY r.k))::integer, mrc_ind => r.k, datahora => r.m, dataap => '2019-01-16', "
                                  "status => r.st, marc_index => r.idx) FROM r ORDER BY r.k) AS p) "
                                  "SELECT %1, %2 FROM a, p, dbo.tk_dia_ordenar(dbo.tk_dia(apo_data => '2019-01-16', "
                                  "existe => true, hv => CASE WHEN $2 THEN NULL ELSE 480 END, marcacao => a.m, "
                                  "ocorrencia => a.o), p.p) o")
                       .arg(diaTexto.arg(QStringLiteral("(o.r_dia).marcacao"), QStringLiteral("(o.r_dia).ocorrencia")),
                            rowsText(QStringLiteral("SELECT coalesce(v.datahora, i.datahora) AS m, "
                                                    "coalesce(v.status, i.status) AS st, "
                                                    "coalesce(v.marc_index, i.marc_index) AS idx "
                                                    "FROM unnest(p.p) i LEFT JOIN unnest(o.r_marcacoes) v "
                                                    "ON v.posicao = i.posicao"))),
            args);
        EXPECT_EQ(trimmed(mem.value(0, 0).toString()), QLatin1String(c.expected)) << "in memory";
        EXPECT_EQ(mem.value(0, 1).toString(), expectedRows) << "in memory";
        // on the stored row and its punch rows
        db().exec(QStringLiteral("SAVEPOINT ordem"));
        db().exec(caso + QStringLiteral("UPDATE dbo.aponta SET apo_marcacao1 = a.m[1], apo_marcacao2 = a.m[2], "
                                        "apo_marcacao3 = a.m[3], apo_marcacao4 = a.m[4], apo_marcacao5 = a.m[5], "
                                        "apo_marcacao6 = a.m[6], apo_marcacao7 = a.m[7], apo_marcacao8 = a.m[8], "
                                        "apo_ocorrencia1 = a.o[1], apo_ocorrencia2 = a.o[2], apo_ocorrencia3 = a.o[3], "
                                        "apo_ocorrencia4 = a.o[4], apo_ocorrencia5 = a.o[5], apo_ocorrencia6 = a.o[6], "
                                        "apo_ocorrencia7 = a.o[7], apo_ocorrencia8 = a.o[8] FROM a "
                                        "WHERE apo_func = 1001 AND apo_data = '2019-01-16'"),
                  args);
        db().exec(caso + QStringLiteral("INSERT INTO dbo.marcacoes (mrc_grupo, mrc_func, mrc_cracha, mrc_datahora, "
                                        "mrc_dataap, mrc_status, mrc_marc_index) "
                                        "SELECT 1000, 1001, CASE WHEN r.o = 'O' THEN 501 END, r.m, '2019-01-16', "
                                        "r.st, r.idx FROM r"),
                  args);
        db().exec(c.fixedDay ? QStringLiteral("SELECT dbo.ajustar_ordem_marcacoes_fixas(1001, '2019-01-16')")
                             : QStringLiteral("SELECT dbo.ajustar_ordem_marcacoes_variaveis(1001, '2019-01-16')"));
        const PgResult stored = db().exec(
            QStringLiteral("SELECT %1, %2 FROM dbo.aponta WHERE apo_func = 1001 AND apo_data = '2019-01-16'")
                .arg(diaTexto.arg(QStringLiteral("ARRAY[apo_marcacao1, apo_marcacao2, apo_marcacao3, apo_marcacao4, "
                                                 "apo_marcacao5, apo_marcacao6, apo_marcacao7, apo_marcacao8]"),
                                  QStringLiteral("ARRAY[apo_ocorrencia1, apo_ocorrencia2, apo_ocorrencia3, "
                                                 "apo_ocorrencia4, apo_ocorrencia5, apo_ocorrencia6, "
                                                 "apo_ocorrencia7, apo_ocorrencia8]::character(1)[]")),
                     rowsText(QStringLiteral("SELECT mrc_datahora AS m, mrc_status AS st, mrc_marc_index AS idx "
                                             "FROM dbo.marcacoes WHERE mrc_func = 1001"))));
        EXPECT_EQ(trimmed(stored.value(0, 0).toString()), QLatin1String(c.expected)) << "stored";
        EXPECT_EQ(stored.value(0, 1).toString(), expectedRows) << "stored";
        db().exec(QStringLiteral("ROLLBACK TO SAVEPOINT ordem"));
    }
}

// Slots a person gave out of time order, as another client or an older version left them (13:00
// moved into the 4th, 14:00 typed into the 2nd): a build puts them in order first, each with its
// letter, slot, status and mark, and the clock's punch between them takes the free slot between;
// a second build changes nothing.
TEST_F(DayCalcFiling, APersonsSlotsGoInOrderBeforeTheBandsFileTheRest)
{
    build(E1, Wed, Wed);
    db().exec(QStringLiteral(
        "INSERT INTO dbo.marcacoes (mrc_grupo, mrc_func, mrc_cracha, mrc_datahora, mrc_dataap, mrc_status, "
        " mrc_marc_index, mrc_index_forcado, mrc_obs_usuario) VALUES "
        "(1000, 1001, 501, '2019-01-16 08:00', NULL, 0, 0, 0, NULL), "
        "(1000, 1001, 501, '2019-01-16 13:30', NULL, 0, 0, 0, NULL), "
        "(1000, 1001, 501, '2019-01-16 13:00', '2019-01-16', 2, 4, 1, NULL), "
        "(1000, 1001, NULL, '2019-01-16 14:00', '2019-01-16', 2, 2, 1, 1)"));
    const auto rows = [this] {
        return db()
            .scalar(QStringLiteral("SELECT string_agg(concat_ws('/', to_char(mrc_datahora, 'HH24:MI'), mrc_status, "
                                   "mrc_marc_index, mrc_index_forcado), ' ' ORDER BY mrc_datahora) "
                                   "FROM dbo.marcacoes WHERE mrc_func = 1001"))
            .toString();
    };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        db().exec(QStringLiteral("DELETE FROM dbo.apontaimpressao"));
        build(E1, Wed, Wed);
        EXPECT_EQ(punchSlots(E1, Wed), QStringLiteral("08:00O 13:00O 13:30O 14:00I"));
        EXPECT_EQ(rows(), QStringLiteral("08:00/1/1/0 13:00/2/2/1 13:30/1/3/0 14:00/2/4/1"));
    }
}

TEST_F(DayCalcFiling, ClosedDayNeverChanges)
{
    db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_descdsr = 1, func_bcohoras = 1 WHERE func_ind = 1001"));
    typePunches(E1, Wed, QStringLiteral("08:00 12:00 13:00 17:40"));
    build(E1, Mon, Fri);
    db().exec(
        QStringLiteral("UPDATE dbo.calculo SET cal_apontado = 1 WHERE cal_func = 1001 AND cal_data = '2019-01-16'"));
    const QString dayRows = QStringLiteral(
        "SELECT string_agg(t, E'\\n' ORDER BY t) FROM ("
        " SELECT (c.*)::text t FROM dbo.calculo c WHERE cal_func = 1001 AND cal_data = '2019-01-16'"
        " UNION ALL SELECT (a.*)::text FROM dbo.aponta a WHERE apo_func = 1001 AND apo_data = '2019-01-16'"
        " UNION ALL SELECT (p.*)::text FROM dbo.preaponta p WHERE papo_func = 1001 AND papo_data = '2019-01-16'"
        " UNION ALL SELECT (b.*)::text FROM dbo.bcohoras b WHERE bco_func = 1001 AND bco_data = '2019-01-16') s");
    const QString before = db().scalar(dayRows).toString();
    ASSERT_FALSE(before.isEmpty());

    // no punch is filed into it, no rebuild, calculation or DSR batch touches it
    EXPECT_EQ(import(QStringLiteral("badge"), 501, QStringLiteral("18:30")).status, 3);
    db().exec(
        QStringLiteral("INSERT INTO dbo.justificativas (jus_func, jus_data, jus_tudo) VALUES (1001, '2019-01-16', 1)"));
    build(E1, Mon, Fri);
    calculate(E1, Wed);
    closeBracket();
    EXPECT_EQ(db().scalar(dayRows).toString(), before);
}

TEST_F(DayCalcFiling, RefilingKeepsIdentityAndRebuildIsIdempotent)
{
    db().exec(QStringLiteral("INSERT INTO dbo.marcacoesimportacoeslog (mimplog_ind, mimplog_usuario) VALUES (77, 1)"));
    build(E1, QDate(2019, 1, 1), QDate(2019, 1, 31));
    for (const QDate& d : {Mon, Wed, Fri}) {
        for (const char* t : {"08:05", "12:00", "13:00", "17:30"})
            db().exec(
                QStringLiteral("SELECT * FROM dbo.importar_marcacao(p_grupo => 1000, p_cracha => 501, p_data => $1, "
                               "p_hora => $2, p_log => 77)"),
                {dayText(d), QLatin1String(t)});
    }
    const QString keys = QStringLiteral(
        "SELECT string_agg(concat_ws(',', mrc_ind, mrc_importacao_log, mrc_status, mrc_dataap::date), ';' "
        "ORDER BY mrc_ind) FROM dbo.marcacoes");
    const QString filed = db().scalar(keys).toString();
    build(E1, QDate(2019, 1, 1), QDate(2019, 1, 31));
    EXPECT_EQ(db().scalar(keys).toString(), filed);
    const QString month = snapshot(E1);
    build(E1, QDate(2019, 1, 1), QDate(2019, 1, 31));
    EXPECT_EQ(snapshot(E1), month);
    EXPECT_EQ(totals(E1, Fri), expected(QStringLiteral("TRAB=7:55 DESC=0:05 EXTRA=0:30 MARCAS=00011000")));
}

TEST_F(DayCalcFiling, AdmissionDismissalAndMissingEmployee)
{
    build(E2, QDate(2019, 1, 1), QDate(2019, 1, 31));
    db().exec(QStringLiteral(
        "UPDATE dbo.funcionarios SET func_dt_adm = '2019-01-10', func_dt_dem = '2019-01-25' WHERE func_ind = 1002"));
    build(E2, QDate(2019, 1, 1), QDate(2019, 1, 31));
    EXPECT_EQ(db().exec(QStringLiteral("SELECT concat_ws('|', min(apo_data)::date, max(apo_data)::date, count(*)) FROM "
                                       "dbo.aponta WHERE apo_func = 1002"))
                  .value(0, 0)
                  .toString(),
              QStringLiteral("2019-01-10|2019-01-25|16"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM dbo.calculo WHERE cal_func = 1002")), 16);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT dbo.criar_apontamento(9999, '2019-01-01', '2019-01-31')")).toInt(),
              -1);
}

// Two workstations filing the same punches at once store each punch once.
TEST_F(DayCalcFiling, ConcurrentImportsStoreOnce)
{
    db().rollback();  // this test works with committed rows on its own connections
    PgConnection a, b;
    a.open(dbParams());
    b.open(dbParams());
    const QString sql = QStringLiteral("SELECT ret FROM dbo.importar_marcacao(p_grupo => 1000, p_cracha => 502, p_data "
                                       "=> '23/01/2019', p_hora => $1)");
    a.begin();
    EXPECT_EQ(a.scalar(sql, {QStringLiteral("08:00")}).toInt(), 3);
    std::atomic<int> second{-1};
    std::thread t([&] {
        try {
            second = b.scalar(sql, {QStringLiteral("08:00")}).toInt();
        } catch (...) {
            second = -2;
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(second.load(), -1) << "the second import did not wait for the first";
    a.commit();
    t.join();
    EXPECT_EQ(second.load(), 7);
    EXPECT_EQ(a.scalar(QStringLiteral("SELECT count(*) FROM dbo.marcacoes WHERE mrc_cracha = 502")).toInt(), 1);
    a.exec(QStringLiteral("DELETE FROM dbo.marcacoes WHERE mrc_cracha = 502"));
    db().begin();
}

// The one-punch entry point for clients that punch directly runs its own bracket.
TEST_F(DayCalcFiling, RegisterPunch)
{
    closeBracket();
    build(E1, Wed, Wed);
    const QString sql = QStringLiteral(
        "SELECT descricao FROM dbo.registrar_marcacao(p_func => 1001, p_data => '16/01/2019', p_hora => $1)");
    EXPECT_EQ(db().scalar(sql, {QStringLiteral("08:00")}).toString(),
              QStringLiteral("Marcação Registrada Com Sucesso"));
    EXPECT_EQ(db().scalar(sql, {QStringLiteral("08:00")}).toString(), QStringLiteral("Marcação Já Importada"));
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT to_regclass('pg_temp.dbtdescdsr')")).isNull());
    // neither badge nor PIS: typed, as a rebuild files it
    EXPECT_EQ(punchSlots(E1, Wed), QStringLiteral("08:00I"));
}

// A rebuilt day keeps nothing of an earlier build: a night day turned into a day off (with a
// manual bank entry, so the day is calculated) has no night hours left.
TEST_F(DayCalcFiling, RebuildLeavesNoStaleSpans)
{
    db().exec(QStringLiteral(
        "INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario) VALUES (1001, 0, '2019-01-01', 1002)"));
    typePunches(E1, Wed, QStringLiteral("14:00 23:30"));
    build(E1, Wed, Wed);
    EXPECT_EQ(totals(E1, Wed), expected(QStringLiteral("TRAB=8:00 EXTRAN=1:42 NOT=1:42 MARCAS=01000000")));
    db().exec(
        QStringLiteral("INSERT INTO dbo.hmovel (hrm_func, hrm_data, hrm_horario) VALUES (1001, '2019-01-16', -990)"));
    db().exec(QStringLiteral("INSERT INTO dbo.bcohoras (bco_func, bco_data, bco_valor, bco_status) VALUES (1001, "
                             "'2019-01-16', '1:00', 71)"));
    build(E1, Wed, Wed);
    EXPECT_EQ(totals(E1, Wed), expected(QString(), QStringLiteral("0:00")));
    // and back to the schedule: the punches are filed again
    db().exec(QStringLiteral("DELETE FROM dbo.hmovel"));
    build(E1, Wed, Wed);
    EXPECT_EQ(totals(E1, Wed), expected(QStringLiteral("TRAB=8:00 EXTRAN=1:42 NOT=1:42 MARCAS=01000000")));
}

TEST_F(DayCalcFiling, DeletingAJustificationRecalculatesItsDay)
{
    // a late morning excused by a 1:00 justification; deleting it brings the discount back, also
    // when one statement deletes the justifications of two days
    typePunches(E1, Wed, QStringLiteral("09:00 12:00 13:00 17:00"));
    typePunches(E1, Fri, QStringLiteral("09:00 12:00 13:00 17:00"));
    db().exec(QStringLiteral("INSERT INTO dbo.justificativas (jus_func, jus_data, jus_valor) VALUES "
                             "(1001, '2019-01-16', '1900-01-01 01:00'), (1001, '2019-01-18', '1900-01-01 01:00')"));
    build(E1, Mon, Fri);
    const QString unexcused = totals(E1, Wed);
    db().exec(QStringLiteral("DELETE FROM dbo.justificativas WHERE jus_func = 1001 AND jus_data = '2019-01-16'"));
    const QString afterOne = totals(E1, Wed);
    EXPECT_NE(afterOne, unexcused);
    db().exec(QStringLiteral("INSERT INTO dbo.justificativas (jus_func, jus_data, jus_valor) VALUES "
                             "(1001, '2019-01-16', '1900-01-01 01:00')"));
    calculate(E1, Wed);
    EXPECT_EQ(totals(E1, Wed), unexcused);
    db().exec(QStringLiteral("DELETE FROM dbo.justificativas WHERE jus_func = 1001"));
    EXPECT_EQ(totals(E1, Wed), afterOne);
    EXPECT_EQ(totals(E1, Fri), afterOne);
    EXPECT_TRUE(afterOne.contains(QStringLiteral("ABONO=0:00"))) << afterOne.toStdString();
    EXPECT_FALSE(unexcused.contains(QStringLiteral("ABONO=0:00"))) << unexcused.toStdString();
}
