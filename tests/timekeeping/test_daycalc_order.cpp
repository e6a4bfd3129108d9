// A day's stored state depends on its punches, its schedule and the slots a person chose, never on
// the order in which the punches arrived or on whether a rebuild ran: the two days seen going wrong,
// and sets of a day's punches imported in many arrival orders, each order against the others, against
// a rebuild from scratch (every slot a band chose forgotten, a person's kept) and against a second
// rebuild.
#include "DayCalcSupport.h"

#include "WErrors.h"

#include <algorithm>
#include <numeric>
#include <random>

using namespace daycalc;

namespace {

const QDate Tue(2019, 1, 15), Wed(2019, 1, 16), Thu(2019, 1, 17), Fri(2019, 1, 18);

QDateTime at(const QDate& d, const char* hhmm)
{
    return QDateTime(d, QTime::fromString(QString::fromLatin1(hhmm), QStringLiteral("hh:mm")));
}

// One arrival: a clock's punch (runs of one clock's consecutive punches go as one file), a punch
// typed into a slot, a clock punch a person then moves into a slot, or one recorded by another
// client (registrar_marcacao); or the employee's dismissal on the date of `when`, stored as the
// dismissal writer stores it, his days built from the next day to the period's end.
struct Arrival {
    enum Kind { Clock, Typed, Moved, Registered, Dismissed } kind;
    int func;
    int clock;  // Clock: the clock (punches of one clock in a row are one file)
    QDateTime when;
    int slot = 0;         // Typed, Moved: the slot a person gives it
    QDate day = QDate();  // of that slot (the punch's date when empty)
};

}  // namespace

class FilingOrder : public DaySuite {
protected:
    int badge(int func) const { return func == E1 ? 501 : 502; }

    // One file of a clock: the punches in the order given, one run of the import.
    QList<int> clockFile(int func, const QList<QDateTime>& punches)
    {
        QVariantList pis, cracha, momento;
        for (const QDateTime& t : punches) {
            pis << QVariant();
            cracha << qint64(badge(func));
            momento << t;
        }
        const PgResult r = db().exec(
            QStringLiteral("SELECT ret FROM dbo.importar_marcacoes_lote(1000, $1, $2, $3) ORDER BY ordem"),
            {PgArray(PgArray::Text, pis), PgArray(PgArray::Bigint, cracha), PgArray(PgArray::Timestamp, momento)});
        QList<int> out;
        for (int i = 0; i < r.rowCount(); ++i)
            out << r.value(i, 0).toInt();
        return out;
    }
    // Typed into a slot that is still free (the typing refuses a slot another punch holds): false
    // when it was refused.
    bool typeInto(int func, const QDate& day, const QDateTime& when, int slot)
    {
        db().exec(QStringLiteral("SAVEPOINT digitar"));
        try {
            db().exec(QStringLiteral("SELECT dbo.marcacao_digitar(p_func => $1, p_data => $2, p_marcacao => $3, "
                                     "p_marcacao_index => $4, p_usuario => 1, p_obs => 'esqueceu')"),
                      {func, day, when, slot});
        } catch (const WError&) {
            db().exec(QStringLiteral("ROLLBACK TO SAVEPOINT digitar"));
            return false;
        }
        db().exec(QStringLiteral("RELEASE SAVEPOINT digitar"));
        return true;
    }
    void moveInto(int func, const QDate& day, const QDateTime& when, int slot)
    {
        db().exec(QStringLiteral("SELECT dbo.marcacao_realocar(p_func => $1, p_data => $2, p_marcacao_index => $3, "
                                 "p_marcacao => (SELECT mrc_ind FROM dbo.marcacoes WHERE mrc_func = $1 "
                                 "AND mrc_datahora = $4))"),
                  {func, day, slot, when});
    }

    // The arrivals in their order; false when a person could not have typed a punch into the slot
    // (another punch held it by then).
    bool arrive(const QList<Arrival>& order)
    {
        for (qsizetype i = 0; i < order.size();) {
            const Arrival& a = order[i];
            if (a.kind == Arrival::Clock) {
                QList<QDateTime> file;
                qsizetype j = i;
                for (; j < order.size() && order[j].kind == Arrival::Clock && order[j].clock == a.clock &&
                       order[j].func == a.func;
                     ++j)
                    file << order[j].when;
                clockFile(a.func, file);
                i = j;
                continue;
            }
            const QDate day = a.day.isValid() ? a.day : a.when.date();
            if (a.kind == Arrival::Typed) {
                if (!typeInto(a.func, day, a.when, a.slot))
                    return false;
            } else if (a.kind == Arrival::Moved) {
                clockFile(a.func, {a.when});
                moveInto(a.func, day, a.when, a.slot);
            } else if (a.kind == Arrival::Dismissed) {
                db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_dt_dem = $2 WHERE func_ind = $1"),
                          {a.func, a.when.date()});
                db().exec(QStringLiteral("SELECT dbo.criar_apontamento(p_func => $1, p_data1 => $2, "
                                         "p_data2 => '2019-01-31')"),
                          {a.func, a.when.date().addDays(1)});
            } else
                db().exec(QStringLiteral("SELECT * FROM dbo.registrar_marcacao(p_func => $1, p_data => $2, "
                                         "p_hora => $3)"),
                          {a.func, dayText(a.when.date()), a.when.toString(QStringLiteral("hh:mm"))});
            ++i;
        }
        return true;
    }

    // What the filing decided and the day computation made of it, without the keys rows get when
    // written: the punches (day, status, slot, whether a person chose it), the day rows, results,
    // pre-calculations and hour-bank entries of the employees.
    QString state()
    {
        return db()
            .scalar(QStringLiteral(
                "SELECT string_agg(t, E'\\n' ORDER BY t) FROM ("
                " SELECT 'M ' || concat_ws(' ', m.mrc_func, m.mrc_datahora, m.mrc_cracha, m.mrc_dataap::date,"
                "   m.mrc_status, m.mrc_marc_index, m.mrc_index_forcado) AS t FROM dbo.marcacoes m"
                " UNION ALL SELECT 'A ' || (to_jsonb(a) - 'apo_ind')::text FROM dbo.aponta a"
                " UNION ALL SELECT 'C ' || (to_jsonb(c) - 'cal_ind')::text FROM dbo.calculo c"
                " UNION ALL SELECT 'P ' || (to_jsonb(p) - 'papo_ind')::text FROM dbo.preaponta p"
                " UNION ALL SELECT 'B ' || (to_jsonb(b) - 'bco_ind')::text FROM dbo.bcohoras b) s"))
            .toString();
    }

    void rebuild()
    {
        // every day built again, none left alone as unchanged since the last build
        db().exec(QStringLiteral("DELETE FROM dbo.apontaimpressao"));
        for (int f : {E1, E2})
            build(f, Tue, Fri);
    }
    // Every choice a band made forgotten (the punches to be filed again, the day rows holding only
    // the punches a person put into their slots), then the days built.
    void rebuildFromScratch()
    {
        db().exec(
            QStringLiteral("UPDATE dbo.marcacoes SET mrc_status = 0, mrc_dataap = NULL, mrc_marc_index = 0 "
                           "WHERE mrc_func IN (1001, 1002) AND mrc_status IN (1, 2, 3) AND mrc_index_forcado = 0"));
        QStringList cols;
        for (int k = 1; k <= 8; ++k)
            cols << QStringLiteral("apo_marcacao%1 = CASE WHEN EXISTS (SELECT 1 FROM dbo.marcacoes m "
                                   "WHERE m.mrc_func = a.apo_func AND m.mrc_dataap = a.apo_data "
                                   "AND m.mrc_marc_index = %1 AND m.mrc_index_forcado = 1 "
                                   "AND m.mrc_datahora = a.apo_marcacao%1) THEN a.apo_marcacao%1 END")
                        .arg(k);
        db().exec(QStringLiteral("UPDATE dbo.aponta a SET %1 WHERE a.apo_func IN (1001, 1002)")
                      .arg(cols.join(QStringLiteral(", "))));
        rebuild();
    }

    // The states that differ, a few lines of each.
    static ::testing::AssertionResult same(const QString& a, const QString& b, const QString& what)
    {
        if (a == b)
            return ::testing::AssertionSuccess();
        const QStringList la = a.split(QLatin1Char('\n')), lb = b.split(QLatin1Char('\n'));
        auto r = ::testing::AssertionFailure() << what.toStdString() << "\n";
        int n = 0;
        for (const QString& s : la)
            if (!lb.contains(s) && n++ < 4)
                r << "  first: " << s.toStdString() << "\n";
        n = 0;
        for (const QString& s : lb)
            if (!la.contains(s) && n++ < 4)
                r << "  then:  " << s.toStdString() << "\n";
        // the same lines, some of them more often
        for (qsizetype i = 0; i < std::min(la.size(), lb.size()); ++i)
            if (la[i] != lb[i]) {
                r << "  " << la.size() << " lines against " << lb.size() << ", from:\n  " << la[i].toStdString()
                  << "\n  " << lb[i].toStdString() << "\n";
                break;
            }
        return r;
    }
    static QString describe(const QList<Arrival>& order)
    {
        QStringList out;
        for (const Arrival& a : order)
            out << QStringLiteral("%1%2%3").arg(a.kind == Arrival::Clock       ? QStringLiteral("c%1 ").arg(a.clock)
                                                : a.kind == Arrival::Typed     ? QStringLiteral("typed ")
                                                : a.kind == Arrival::Moved     ? QStringLiteral("moved ")
                                                : a.kind == Arrival::Dismissed ? QStringLiteral("dismissed ")
                                                                               : QStringLiteral("registered "),
                                                a.when.toString(QStringLiteral("dd hh:mm")),
                                                a.slot ? QStringLiteral(" into %1").arg(a.slot) : QString());
        return out.join(QStringLiteral(", "));
    }

    QString filled(int func, const QDate& d)
    {
        return db()
            .scalar(QStringLiteral("SELECT concat_ws(' ', '1=' || to_char(apo_marcacao1, 'HH24:MI'), '2=' || "
                                   "to_char(apo_marcacao2, 'HH24:MI'), '3=' || to_char(apo_marcacao3, 'HH24:MI'), "
                                   "'4=' || to_char(apo_marcacao4, 'HH24:MI')) FROM dbo.aponta "
                                   "WHERE apo_func = $1 AND apo_data = $2"),
                    {func, d})
            .toString();
    }
    int punchStatus(int func, const QDateTime& t)
    {
        return db()
            .scalar(QStringLiteral("SELECT mrc_status FROM dbo.marcacoes WHERE mrc_func = $1 AND mrc_datahora = $2"),
                    {func, t})
            .toInt();
    }
};

// The forgotten lunch return typed into slot 3, then the clock's file with a lunch exit outside
// slot 2's band: the exit stays outside, the typed punch keeps its slot, and a rebuild (any number)
// leaves the day as it is.
TEST_F(FilingOrder, ATypedSlotOutlivesTheClocksLateFileAndEveryRebuild)
{
    build(E1, Tue, Fri);
    clockFile(E1, {at(Wed, "08:00"), at(Wed, "17:00")});
    typeInto(E1, Wed, at(Wed, "13:45"), 3);
    EXPECT_EQ(clockFile(E1, {at(Wed, "12:45")}), QList<int>{3});
    const QString right = expected(QStringLiteral("TRAB=3:15 DESC=4:45 MARCAS=00000010"));
    EXPECT_EQ(filled(E1, Wed), QStringLiteral("1=08:00 3=13:45 4=17:00"));
    EXPECT_EQ(totals(E1, Wed), right);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        rebuild();
        EXPECT_EQ(filled(E1, Wed), QStringLiteral("1=08:00 3=13:45 4=17:00"));
        EXPECT_EQ(punchStatus(E1, at(Wed, "12:45")), 3);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT concat(mrc_status, mrc_marc_index, mrc_index_forcado) FROM "
                                             "dbo.marcacoes WHERE mrc_func = 1001 AND mrc_datahora = $1"),
                              {at(Wed, "13:45")})
                      .toString(),
                  QStringLiteral("131"));
        EXPECT_EQ(totals(E1, Wed), right);
    }
}

// A second clock's early entry arriving after the first clock's day: the early entry takes slot 1
// and the later one stays outside, whichever file came first, and a rebuild changes nothing.
TEST_F(FilingOrder, TheSamePunchesGiveTheSameDayWhicheverFileCameFirst)
{
    const QList<QDateTime> a{at(Wed, "08:04"), at(Wed, "11:51"), at(Wed, "12:56"), at(Wed, "17:00")};
    const QList<QDateTime> b{at(Wed, "06:07")};
    QStringList states;
    for (bool aFirst : {true, false}) {
        SCOPED_TRACE(aFirst ? "clock A first" : "clock B first");
        db().exec(QStringLiteral("SAVEPOINT o"));
        for (int f : {E1, E2})
            build(f, Tue, Fri);
        for (const QList<QDateTime>* file :
             aFirst ? QList<const QList<QDateTime>*>{&a, &b} : QList<const QList<QDateTime>*>{&b, &a})
            clockFile(E1, *file);
        EXPECT_EQ(filled(E1, Wed), QStringLiteral("1=06:07 2=11:51 3=12:56 4=17:00"));
        EXPECT_EQ(punchStatus(E1, at(Wed, "08:04")), 3);
        EXPECT_EQ(totals(E1, Wed), expected(QStringLiteral("TRAB=7:51 EXTRA=1:57 DESC=0:09 MARCAS=10100100")));
        const QString imported = state();
        rebuild();
        EXPECT_TRUE(same(imported, state(), QStringLiteral("a rebuild changed the day")));
        states << imported;
        db().exec(QStringLiteral("ROLLBACK TO SAVEPOINT o"));
    }
    EXPECT_TRUE(same(states[0], states[1], QStringLiteral("the two orders differ")));
}

// Sets of a day's punches, each imported in many arrival orders (all of them for a short set, seeded
// shuffles otherwise): every order stores the same punches, slots and results; that state is the one
// a rebuild from scratch gives with the slots a person chose kept, and a rebuild of it changes
// nothing.
TEST_F(FilingOrder, EveryArrivalOrderStoresWhatARebuildFromScratchStores)
{
    // Wednesday of a night shift (22:00-06:00, exit window 04:00-09:00 of Thursday) for Bruno, before
    // his day shift on Thursday, and S1 with the lunch break assumed (12:00-13:00) on Friday; for Ana a
    // variable day of 8:00 on Tuesday (one band, 05:00-23:59, for all eight slots) and a daily
    // tolerance of 10 minutes on Friday
    db().exec(QStringLiteral(
        "INSERT INTO dbo.expedientes (int_ind, int_grupo, int_cod, int_descricao, int_tipotempo, int_periodo_unico, "
        " int_hora1, int_hora2, int_hora3, int_hora4, int_faixa11, int_faixa12, int_faixa21, int_faixa22, "
        " int_faixa31, int_faixa32, int_faixa41, int_faixa42, int_tolerancia_diaria, int_minatr_diaria, "
        " int_minext_diaria) "
        "SELECT 1030, int_grupo, 30, 'S1 tolerância diária', int_tipotempo, int_periodo_unico, int_hora1, int_hora2, "
        " int_hora3, int_hora4, int_faixa11, int_faixa12, int_faixa21, int_faixa22, int_faixa31, int_faixa32, "
        " int_faixa41, int_faixa42, 1, '0:10', '0:10' FROM dbo.expedientes WHERE int_ind = 1001;"
        "INSERT INTO dbo.expedientes (int_ind, int_grupo, int_cod, int_descricao, int_tipotempo, int_periodo_unico, "
        " int_hora1, int_hora2, int_hora3, int_hora4, int_faixa11, int_faixa12, int_faixa21, int_faixa22, "
        " int_faixa31, int_faixa32, int_faixa41, int_faixa42, int_intervalo_auto) "
        "SELECT 1031, int_grupo, 31, 'S1 intervalo assumido', int_tipotempo, int_periodo_unico, int_hora1, int_hora2, "
        " int_hora3, int_hora4, int_faixa11, int_faixa12, int_faixa21, int_faixa22, int_faixa31, int_faixa32, "
        " int_faixa41, int_faixa42, 1 FROM dbo.expedientes WHERE int_ind = 1001;"
        "INSERT INTO dbo.hmovel (hrm_func, hrm_data, hrm_horario) VALUES (1002, '2019-01-16', 1004), "
        " (1002, '2019-01-18', 1031), (1001, '2019-01-15', 1008), (1001, '2019-01-18', 1030)"));
    using A = Arrival;
    struct Set {
        const char* name;
        QList<Arrival> arrivals;
    };
    const QList<Set> sets = {
        {"clock punches on two clocks",
         {{A::Clock, E1, 1, at(Wed, "08:04")},
          {A::Clock, E1, 1, at(Wed, "11:51")},
          {A::Clock, E1, 1, at(Wed, "12:56")},
          {A::Clock, E1, 1, at(Wed, "17:00")},
          {A::Clock, E1, 2, at(Wed, "06:07")}}},
        {"a typed slot",
         {{A::Clock, E1, 1, at(Wed, "08:00")},
          {A::Clock, E1, 1, at(Wed, "17:00")},
          {A::Clock, E1, 2, at(Wed, "12:45")},
          {A::Typed, E1, 0, at(Wed, "13:45"), 3}}},
        // typed into the 3rd slot before the clock's lunch exit of the 2nd: the exit stays outside
        {"a typed slot before a clock's",
         {{A::Clock, E1, 1, at(Wed, "08:00")},
          {A::Typed, E1, 0, at(Wed, "11:00"), 3},
          {A::Clock, E1, 1, at(Wed, "12:30")},
          {A::Clock, E1, 1, at(Wed, "17:00")}}},
        // the day's last punch typed into a slot before the clock's: what the clock filed after it goes
        {"a late punch typed into an early slot",
         {{A::Clock, E1, 1, at(Wed, "08:00")},
          {A::Clock, E1, 1, at(Wed, "13:00")},
          {A::Typed, E1, 0, at(Wed, "18:00"), 2}}},
        // two slots a person gave out of time order: the day puts them in order, each punch with
        // its letter, its slot's status and its mark
        {"a person's slots out of time order",
         {{A::Clock, E1, 1, at(Wed, "08:00")},
          {A::Clock, E1, 1, at(Wed, "17:00")},
          {A::Moved, E1, 0, at(Wed, "13:00"), 3},
          {A::Typed, E1, 0, at(Wed, "14:00"), 2}}},
        // and around a free slot, which the clock's punch between them takes once they are in order
        {"a person's slots out of time order around a free one",
         {{A::Clock, E1, 1, at(Wed, "08:00")},
          {A::Clock, E1, 1, at(Wed, "13:30")},
          {A::Typed, E1, 0, at(Wed, "14:00"), 2},
          {A::Moved, E1, 0, at(Wed, "13:00"), 4}}},
        // the lunch exit typed before the entry came: the break assumed only where no punch is
        {"an assumed lunch break and a typed exit",
         {{A::Clock, E2, 1, at(Fri, "08:00")},
          {A::Typed, E2, 0, at(Fri, "12:10"), 2},
          {A::Clock, E2, 1, at(Fri, "17:00")}}},
        // a variable day keeps no slot: a punch typed past a free slot and a clock's later one
        {"a variable day",
         {{A::Clock, E1, 1, at(Tue, "08:00")},
          {A::Clock, E1, 1, at(Tue, "12:00")},
          {A::Typed, E1, 0, at(Tue, "13:00"), 4},
          {A::Clock, E1, 1, at(Tue, "17:00")}}},
        {"a variable day on two clocks",
         {{A::Clock, E1, 1, at(Tue, "08:02")},
          {A::Typed, E1, 0, at(Tue, "10:00"), 8},
          {A::Clock, E1, 1, at(Tue, "12:00")},
          {A::Clock, E1, 2, at(Tue, "12:58")},
          {A::Clock, E1, 1, at(Tue, "17:30")}}},
        {"a moved punch",
         {{A::Moved, E1, 0, at(Wed, "10:30"), 1},
          {A::Clock, E1, 1, at(Wed, "12:00")},
          {A::Clock, E1, 1, at(Wed, "13:00")},
          {A::Clock, E1, 1, at(Wed, "17:00")},
          {A::Registered, E1, 0, at(Thu, "08:00")}}},
        {"a night shift over two days",
         {{A::Clock, E2, 1, at(Wed, "21:58")},
          {A::Clock, E2, 1, at(Thu, "06:03")},
          {A::Clock, E2, 1, at(Thu, "07:58")},
          {A::Clock, E2, 1, at(Thu, "12:00")},
          {A::Clock, E2, 1, at(Thu, "17:02")}}},
        {"a double punch",
         {{A::Clock, E1, 1, at(Thu, "07:58")},
          {A::Clock, E1, 2, at(Thu, "07:59")},
          {A::Clock, E1, 1, at(Thu, "12:01")},
          {A::Clock, E1, 1, at(Thu, "13:02")},
          {A::Clock, E1, 1, at(Thu, "17:00")}}},
        {"a daily tolerance",
         {{A::Clock, E1, 1, at(Fri, "07:55")},
          {A::Clock, E1, 1, at(Fri, "12:00")},
          {A::Clock, E1, 1, at(Fri, "13:00")},
          {A::Clock, E1, 1, at(Fri, "17:08")}}},
        {"all of them at once",
         {{A::Clock, E1, 1, at(Wed, "08:04")},
          {A::Clock, E1, 1, at(Wed, "12:45")},
          {A::Clock, E1, 1, at(Wed, "17:00")},
          {A::Clock, E1, 2, at(Wed, "06:07")},
          {A::Typed, E1, 0, at(Wed, "13:45"), 3},
          {A::Moved, E1, 0, at(Thu, "10:30"), 1},
          {A::Clock, E1, 2, at(Thu, "12:00")},
          {A::Clock, E1, 1, at(Thu, "12:01")},
          {A::Clock, E2, 1, at(Wed, "21:58")},
          {A::Clock, E2, 1, at(Thu, "06:03")},
          {A::Clock, E2, 1, at(Thu, "07:58")},
          {A::Clock, E2, 1, at(Thu, "17:02")}}},
        // one minute from two sources counts once, whichever came first
        {"a clock's and a recorded punch of one minute on a variable day",
         {{A::Clock, E1, 1, at(Tue, "08:00")},
          {A::Clock, E1, 1, at(Tue, "12:00")},
          {A::Clock, E1, 1, at(Tue, "17:00")},
          {A::Registered, E1, 0, at(Tue, "08:00")}}},
        {"a clock's and a recorded punch of one minute",
         {{A::Clock, E1, 1, at(Wed, "08:00")},
          {A::Clock, E1, 1, at(Wed, "12:00")},
          {A::Registered, E1, 0, at(Wed, "12:00")},
          {A::Clock, E1, 2, at(Wed, "17:00")}}},
        // a typed punch where the clock's minute is already stored is refused: only typed first
        {"a clock's and a typed punch of one minute on a variable day",
         {{A::Clock, E1, 1, at(Tue, "08:00")},
          {A::Typed, E1, 0, at(Tue, "08:00"), 1},
          {A::Clock, E1, 1, at(Tue, "12:00")},
          {A::Clock, E1, 1, at(Tue, "17:00")}}},
        // moved into the slot that held the assumed lunch return, which puts no punch out
        {"a move into a slot of the assumed lunch break",
         {{A::Typed, E2, 0, at(Fri, "12:39"), 1},
          {A::Moved, E2, 0, at(Fri, "13:00"), 4},
          {A::Moved, E2, 0, at(Fri, "10:02"), 3}}},
        {"a dismissal before and after the import",
         {{A::Dismissed, E1, 0, at(Thu, "00:00")},
          {A::Clock, E1, 1, at(Thu, "07:58")},
          {A::Clock, E1, 1, at(Thu, "17:00")},
          {A::Clock, E1, 1, at(Fri, "07:55")},
          {A::Clock, E1, 2, at(Fri, "17:08")}}},
        // the night's exit on the day after the dismissal closes the dismissal day's night
        {"a dismissal on the day of a night shift",
         {{A::Dismissed, E2, 0, at(Wed, "00:00")},
          {A::Clock, E2, 1, at(Thu, "06:03")},
          {A::Clock, E2, 2, at(Thu, "12:00")}}},
        // the night's exit first takes Thursday's entry, then the night's entry takes it back
        {"a punch that passes through a day and leaves it",
         {{A::Clock, E2, 1, at(Wed, "21:58")}, {A::Clock, E2, 2, at(Thu, "06:03")}}},
    };
    constexpr int kOrders = 24;
    std::mt19937 rng(20190116);
    for (const Set& set : sets) {
        SCOPED_TRACE(set.name);
        std::vector<int> idx(size_t(set.arrivals.size()));
        std::iota(idx.begin(), idx.end(), 0);
        std::vector<std::vector<int>> orders;
        if (idx.size() <= 4) {
            do
                orders.push_back(idx);
            while (std::next_permutation(idx.begin(), idx.end()));
        } else {
            orders.push_back(idx);
            orders.emplace_back(idx.rbegin(), idx.rend());
            while (orders.size() < size_t(kOrders)) {
                std::shuffle(idx.begin(), idx.end(), rng);
                orders.push_back(idx);
            }
        }
        QString first;
        QString firstOrder;
        int valid = 0;
        for (const std::vector<int>& o : orders) {
            QList<Arrival> order;
            for (int k : o)
                order << set.arrivals[k];
            const QString name = describe(order);
            db().exec(QStringLiteral("SAVEPOINT o"));
            for (int f : {E1, E2})
                build(f, Tue, Fri);
            if (!arrive(order)) {
                db().exec(QStringLiteral("ROLLBACK TO SAVEPOINT o"));
                continue;
            }
            ++valid;
            const QString s = state();
            if (first.isNull()) {
                first = s;
                firstOrder = name;
                rebuildFromScratch();
                EXPECT_TRUE(same(s, state(), QStringLiteral("imported as %1, then rebuilt from scratch").arg(name)));
                db().exec(QStringLiteral("ROLLBACK TO SAVEPOINT o"));
                db().exec(QStringLiteral("SAVEPOINT o"));
                for (int f : {E1, E2})
                    build(f, Tue, Fri);
                arrive(order);
            } else {
                EXPECT_TRUE(same(first, s, QStringLiteral("%1\nagainst %2").arg(firstOrder, name)));
            }
            rebuild();
            EXPECT_TRUE(same(s, state(), QStringLiteral("imported as %1, then rebuilt").arg(name)));
            db().exec(QStringLiteral("ROLLBACK TO SAVEPOINT o"));
        }
        EXPECT_GE(valid, int(orders.size()) / 3);
    }
}

namespace {

// S1 with the lunch break assumed (12:00-13:00) for Bruno on Friday.
void assumedBreakOnFriday(PgConnection& db)
{
    db.exec(QStringLiteral(
        "INSERT INTO dbo.expedientes (int_ind, int_grupo, int_cod, int_descricao, int_tipotempo, int_periodo_unico, "
        " int_hora1, int_hora2, int_hora3, int_hora4, int_faixa11, int_faixa12, int_faixa21, int_faixa22, "
        " int_faixa31, int_faixa32, int_faixa41, int_faixa42, int_intervalo_auto) "
        "SELECT 1031, int_grupo, 31, 'S1 intervalo assumido', int_tipotempo, int_periodo_unico, int_hora1, int_hora2, "
        " int_hora3, int_hora4, int_faixa11, int_faixa12, int_faixa21, int_faixa22, int_faixa31, int_faixa32, "
        " int_faixa41, int_faixa42, 1 FROM dbo.expedientes WHERE int_ind = 1001;"
        "INSERT INTO dbo.hmovel (hrm_func, hrm_data, hrm_horario) VALUES (1002, '2019-01-18', 1031)"));
}

}  // namespace

// The lunch break a slot 1 assumes has no punch row: a punch moved into its slot puts no punch out,
// not even one of the same minute that a person moved elsewhere. 12:39 typed into slot 1 leaves
// the return assumed at 13:00 in slot 3 (an exit at 12:00 would come before the entry); the clock's
// 10:02 and 13:00 stay outside (10:02 would come before the entry, 13:00's band is slot 3's).
// Then, in either order, 13:00 moved into slot 4 and 10:02 into slot 3: three slots a person
// chose, put in time order (10:02, 12:39 and 13:00 in slots 1, 3 and 4), and the exit assumed at
// 12:00 in slot 2. Worked 10:02-12:00 and 12:39-13:00: 2:02 late at the entry and 4:00 missing
// at the exit discounted (6:02, so 1:58 of the 8:00 due), and the return 21 minutes early is
// overtime (0:21). Moving 10:02 last once put the 13:00 of slot 4 out of the day with the assumed
// 13:00: no overtime, and 4:00 discounted at an exit that never came.
TEST_F(FilingOrder, AMoveIntoTheAssumedBreaksSlotPutsNoPunchOut)
{
    assumedBreakOnFriday(db());
    const QString right = expected(QStringLiteral("TRAB=1:58 EXTRA=0:21 DESC=6:02 MARCAS=00101001"));
    QStringList states;
    for (bool lunchReturnFirst : {true, false}) {
        SCOPED_TRACE(lunchReturnFirst ? "13:00 moved first" : "10:02 moved first");
        db().exec(QStringLiteral("SAVEPOINT o"));
        for (int f : {E1, E2})
            build(f, Tue, Fri);
        ASSERT_TRUE(typeInto(E2, Fri, at(Fri, "12:39"), 1));
        EXPECT_EQ(filled(E2, Fri), QStringLiteral("1=12:39 3=13:00"));
        EXPECT_EQ(clockFile(E2, {at(Fri, "10:02"), at(Fri, "13:00")}), (QList<int>{3, 3}));
        if (lunchReturnFirst) {
            moveInto(E2, Fri, at(Fri, "13:00"), 4);
            EXPECT_EQ(filled(E2, Fri), QStringLiteral("1=12:39 3=13:00 4=13:00"));
            moveInto(E2, Fri, at(Fri, "10:02"), 3);
        } else {
            moveInto(E2, Fri, at(Fri, "10:02"), 3);
            EXPECT_EQ(filled(E2, Fri), QStringLiteral("1=10:02 2=12:00 3=12:39"));
            moveInto(E2, Fri, at(Fri, "13:00"), 4);
        }
        EXPECT_EQ(filled(E2, Fri), QStringLiteral("1=10:02 2=12:00 3=12:39 4=13:00"));
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT string_agg(concat_ws(' ', to_char(mrc_datahora, 'HH24:MI'), "
                                             "mrc_status, mrc_marc_index, mrc_index_forcado), ', ' ORDER BY "
                                             "mrc_datahora) FROM dbo.marcacoes WHERE mrc_func = 1002"))
                      .toString(),
                  QStringLiteral("10:02 1 1 1, 12:39 1 3 1, 13:00 2 4 1"));
        EXPECT_EQ(totals(E2, Fri), right);
        const QString moved = state();
        rebuildFromScratch();
        EXPECT_TRUE(same(moved, state(), QStringLiteral("a rebuild from scratch changed the day")));
        states << moved;
        db().exec(QStringLiteral("ROLLBACK TO SAVEPOINT o"));
    }
    EXPECT_TRUE(same(states[0], states[1], QStringLiteral("the two orders of the moves differ")));
}

// A day a punch passed through and then left keeps no pre-calculation row, as a day no punch
// reached. The night's exit (06:03 on Thursday) read first takes Thursday's entry, as the night
// before has no entry yet; the night's entry (21:58 on Wednesday) read after it takes it back into
// the night. Thursday is then a day without punches, as when the entry comes first: no
// pre-calculation row, and the totals of a workday missed.
TEST_F(FilingOrder, ADayAPunchPassedThroughKeepsNoPreCalculationRow)
{
    db().exec(
        QStringLiteral("INSERT INTO dbo.hmovel (hrm_func, hrm_data, hrm_horario) VALUES (1002, '2019-01-16', 1004)"));
    build(E2, Tue, Fri);
    const auto preRows = [this] {
        return db()
            .scalar(QStringLiteral("SELECT string_agg(to_char(papo_data, 'DD'), ' ' ORDER BY papo_data) FROM "
                                   "dbo.preaponta WHERE papo_func = 1002"))
            .toString();
    };
    EXPECT_EQ(clockFile(E2, {at(Thu, "06:03")}), QList<int>{1});
    EXPECT_EQ(filled(E2, Thu), QStringLiteral("1=06:03"));
    EXPECT_EQ(preRows(), QStringLiteral("17"));
    EXPECT_EQ(clockFile(E2, {at(Wed, "21:58")}), QList<int>{1});
    EXPECT_EQ(filled(E2, Wed), QStringLiteral("1=21:58 2=06:03"));
    EXPECT_EQ(filled(E2, Thu), QString());
    EXPECT_EQ(preRows(), QStringLiteral("16"));
    EXPECT_EQ(totals(E2, Thu), expected(QStringLiteral("DESC=8:00 FALTA=8:00")));
}
