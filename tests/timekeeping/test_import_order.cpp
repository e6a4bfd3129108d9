// One import, one result: the punches of a file end filed and computed as the same punches filed in
// time order, whatever their order inside the file, the clocks they came from, the runs they were
// filed in and the connections that filed them; a punch of a minute another source already brought
// counts once; and the log and the summary tell each punch as the whole import left it.
#include "ImportSupport.h"
#include "MotivosMarcacao.h"
#include "StatusPonto.h"
#include "WErrors.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <random>
#include <string_view>

using namespace importtest;

namespace {

struct Punch {
    QString pis;
    QDateTime when;
    int clock = 1;
};

QDateTime at(const QDate& d, const char* hhmm)
{
    return QDateTime(d, QTime::fromString(QString::fromLatin1(hhmm), QStringLiteral("hh:mm")));
}

// An AFD of the punches in the order given (header, punch records, no trailer).
QByteArray afdOf(const QList<Punch>& punches)
{
    QByteArray out = afdHeader() + "\r\n";
    int nsr = 2;
    for (const Punch& p : punches)
        out += afdPunch(nsr++, p.pis, p.when) + "\r\n";
    return out;
}

QList<Punch> inTimeOrder(QList<Punch> p)
{
    std::stable_sort(p.begin(), p.end(), [](const Punch& a, const Punch& b) { return a.when < b.when; });
    return p;
}

bool workday(const QDate& d) { return d.dayOfWeek() <= 5; }

}  // namespace

class ImportOrder : public ImportSuite {
protected:
    void SetUp() override
    {
        ImportSuite::SetUp();
        if (!HasFatalFailure())
            db().exec(QStringLiteral("DELETE FROM dbo.hmovel"));
    }

    // Every punch, day row, result, pre-calculation and hour-bank entry of the group, without the
    // keys rows get when written.
    QString fullState()
    {
        return db()
            .scalar(QStringLiteral(
                "SELECT string_agg(t, E'\\n' ORDER BY t) FROM ("
                " SELECT 'M ' || concat_ws(' ', m.mrc_func, m.mrc_datahora, rtrim(m.mrc_pis), m.mrc_cracha,"
                "   m.mrc_dataap::date, m.mrc_status, m.mrc_marc_index, m.mrc_index_forcado) AS t FROM dbo.marcacoes m"
                " UNION ALL SELECT 'A ' || (to_jsonb(a) - 'apo_ind')::text FROM dbo.aponta a"
                " UNION ALL SELECT 'C ' || (to_jsonb(c) - 'cal_ind')::text FROM dbo.calculo c"
                " UNION ALL SELECT 'P ' || (to_jsonb(p) - 'papo_ind')::text FROM dbo.preaponta p"
                " UNION ALL SELECT 'B ' || (to_jsonb(b) - 'bco_ind')::text FROM dbo.bcohoras b) s"))
            .toString();
    }

    // Two states, and when they differ the first lines of each that the other lacks.
    static ::testing::AssertionResult same(const QString& a, const QString& b)
    {
        if (a == b)
            return ::testing::AssertionSuccess();
        const QStringList la = a.split(QLatin1Char('\n')), lb = b.split(QLatin1Char('\n'));
        auto r = ::testing::AssertionFailure() << la.size() << " lines against " << lb.size() << "\n";
        int n = 0;
        for (const QString& l : la)
            if (!lb.contains(l) && n++ < 3)
                r << "  expected: " << l.toStdString() << "\n";
        n = 0;
        for (const QString& l : lb)
            if (!la.contains(l) && n++ < 3)
                r << "  got:      " << l.toStdString() << "\n";
        return r;
    }

    // No punch and every day of the period built again from nothing.
    void reset()
    {
        db().exec(QStringLiteral("DELETE FROM dbo.marcacoes; DELETE FROM dbo.preaponta; DELETE FROM dbo.calculo; "
                                 "DELETE FROM dbo.bcohoras; DELETE FROM dbo.apontaimpressao; DELETE FROM dbo.aponta"));
        buildDays(QStringLiteral("SELECT func_ind FROM dbo.funcionarios"));
    }

    // Every day built again (none left alone as unchanged since its last build).
    void rebuild()
    {
        db().exec(QStringLiteral("DELETE FROM dbo.apontaimpressao"));
        buildDays(QStringLiteral("SELECT func_ind FROM dbo.funcionarios"));
    }
    // Every choice a band made forgotten, the slots a person chose kept, then every day built.
    void rebuildFromScratch()
    {
        db().exec(QStringLiteral("UPDATE dbo.marcacoes SET mrc_status = 0, mrc_dataap = NULL, mrc_marc_index = 0 "
                                 "WHERE mrc_status IN (1, 2, 3) AND mrc_index_forcado = 0"));
        QStringList cols;
        for (int k = 1; k <= 8; ++k)
            cols << QStringLiteral("apo_marcacao%1 = CASE WHEN EXISTS (SELECT 1 FROM dbo.marcacoes m "
                                   "WHERE m.mrc_func = a.apo_func AND m.mrc_dataap = a.apo_data "
                                   "AND m.mrc_marc_index = %1 AND m.mrc_index_forcado = 1 "
                                   "AND m.mrc_datahora = a.apo_marcacao%1) THEN a.apo_marcacao%1 END")
                        .arg(k);
        db().exec(QStringLiteral("UPDATE dbo.aponta a SET %1").arg(cols.join(QStringLiteral(", "))));
        rebuild();
    }

    TResultadoImportacao importFile(const QList<Punch>& punches, int connections, QStringList* log = nullptr)
    {
        TParametrosImportacao p = params(writeFile(QStringLiteral("ordem.txt"), afdOf(punches)));
        p.Conexoes = connections;
        return import(p, log);
    }
    // The punches sent straight to the server in runs of the given size, in the order given.
    void importRuns(const QList<Punch>& punches, int size)
    {
        TDescDsrBracket b(db());
        for (qsizetype i = 0; i < punches.size(); i += size) {
            QVariantList pis, cracha, momento;
            for (qsizetype k = i; k < std::min(punches.size(), i + size); ++k) {
                pis << punches[k].pis;
                cracha << QVariant();
                momento << punches[k].when;
            }
            db().exec(QStringLiteral("SELECT count(*) FROM dbo.importar_marcacoes_lote($1, $2, $3, $4)"),
                      {Group, PgArray(PgArray::Text, pis), PgArray(PgArray::Bigint, cracha),
                       PgArray(PgArray::Timestamp, momento)});
        }
        b.close();
    }

    // The entry slot, worked time, overtime and discounted time of a day: "07:50 TRAB=8:00 ...".
    QString day(int func, const QDate& d)
    {
        return db()
            .scalar(
                QStringLiteral("SELECT concat_ws(' ', to_char(a.apo_marcacao1, 'HH24:MI'), to_char(a.apo_marcacao2, "
                               "'HH24:MI'), to_char(a.apo_marcacao3, 'HH24:MI'), to_char(a.apo_marcacao4, 'HH24:MI'), "
                               "'TRAB=' || dbo.sdt_minutes(c.cal_trab), 'EXTRA=' || dbo.sdt_minutes(c.cal_extra), "
                               "'DESC=' || dbo.sdt_minutes(c.cal_desconto)) FROM dbo.aponta a LEFT JOIN dbo.calculo c "
                               "ON c.cal_func = a.apo_func AND c.cal_data = a.apo_data "
                               "WHERE a.apo_func = $1 AND a.apo_data = $2"),
                {func, d})
            .toString();
    }

    // Each punch line of the log says what its punch's stored row says, and each count of the
    // summary is the count of the file's stored rows it names. Lines of a punch the file repeats
    // say it was already imported, and only those.
    void expectLogAndSummaryAsStored(const QList<Punch>& punches, const TResultadoImportacao& r, const QStringList& log)
    {
        static const QRegularExpression line(
            QStringLiteral("^ *(\\d{11})   (\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d)    (.*)$"));
        QHash<QString, int> seen;
        int repeated = 0;
        int lines = 0;
        for (const QString& l : log) {
            const QRegularExpressionMatch m = line.match(l);
            if (!m.hasMatch())
                continue;
            ++lines;
            const QDateTime t = QDateTime::fromString(m.captured(2), QStringLiteral("dd/MM/yyyy hh:mm"));
            const PgResult row = db().exec(
                QStringLiteral("SELECT m.mrc_status, rtrim(f.func_nome), coalesce(w.r_motivo, '') FROM dbo.marcacoes m "
                               "JOIN dbo.funcionarios f ON f.func_ind = m.mrc_func LEFT JOIN LATERAL "
                               "dbo.fn_marcacao_motivo_fora(m.mrc_ind) w ON true "
                               "WHERE m.mrc_pis = $1 AND m.mrc_datahora = $2"),
                {m.captured(1), t});
            ASSERT_EQ(row.rowCount(), 1) << l.toStdString();
            const QString key = m.captured(1) + m.captured(2);
            if (seen[key]++ > 0) {
                ++repeated;
                EXPECT_EQ(m.captured(3), TextoStatus(MARCACAO_STATUS_JAIMPORTADA, row.value(0, 1).toString(), {}))
                    << l.toStdString();
                continue;
            }
            QString word = TextoStatus(row.value(0, 0).toInt(), row.value(0, 1).toString(), {});
            if (row.value(0, 0).toInt() == MARCACAO_STATUS_FORA_FAIXA)
                word += QStringLiteral(" (") + row.value(0, 2).toString() + QLatin1Char(')');
            EXPECT_EQ(m.captured(3), word) << l.toStdString();
        }
        EXPECT_EQ(lines, punches.size());
        const auto stored = [this](const char* where) {
            return count(QStringLiteral("mrc_pis IS NOT NULL AND ") + QString::fromLatin1(where));
        };
        EXPECT_EQ(r.Validas, stored("mrc_status IN (1, 2)"));
        EXPECT_EQ(r.Ignoradas, stored("mrc_status NOT IN (1, 2)") + repeated);
        EXPECT_EQ(r.JaImportadas, repeated);
        EXPECT_EQ(r.ForaFaixa + r.SemExpediente + r.SemDia + r.Repetidas, stored("mrc_status = 3"));
        EXPECT_EQ(r.NaoImportadas, 0);
        EXPECT_EQ(r.AnterioresEntraram + r.AnterioresSairam, 0);
        const QStringList summary = Conclusao(r);
        EXPECT_TRUE(summary.contains(QStringLiteral("TOTAL DE MARCAÇÕES VÁLIDAS: %1").arg(r.Validas)));
        // the check page reads the same records
        TParametrosImportacao p = params(writeFile(QStringLiteral("ordem.txt"), afdOf(punches)));
        EXPECT_EQ(VerificarArquivo(p).Registros, punches.size());
    }

    // A kitchen clock's day (08:05 12:00 13:00 17:00) and the gate clock's entry at 07:50, for each
    // workday of the two weeks from the 7th and both employees: the kitchen's records first, then
    // the gate's, as one office's two clocks joined in one file.
    static QList<Punch> kitchenThenGate(const QStringList& pis, const QDate& from, int days)
    {
        QList<Punch> kitchen, gate;
        for (QDate d = from; d < from.addDays(days); d = d.addDays(1)) {
            if (!workday(d))
                continue;
            for (const QString& p : pis) {
                for (const char* t : {"08:05", "12:00", "13:00", "17:00"})
                    kitchen << Punch{p, at(d, t), 1};
                gate << Punch{p, at(d, "07:50"), 2};
            }
        }
        return kitchen + gate;
    }
};

// The day of each employee and workday is the one the time-ordered punches give: the gate's 07:50
// is the entry, the kitchen's 08:05 stays outside, eight hours worked and ten minutes of overtime;
// through the file on one connection and on four, sent in one run straight to the server, and for
// one employee's file in reverse time order.
TEST_F(ImportOrder, TwoClocksJoinedInOneFileGiveTheTimeOrderedDays)
{
    const QDate from(2019, 1, 7);
    const QList<Punch> file = kitchenThenGate({P1, P2}, from, 14);
    const QString right = QStringLiteral("07:50 12:00 13:00 17:00 TRAB=480 EXTRA=10 DESC=0");
    const auto expectDays = [&](const char* how) {
        SCOPED_TRACE(how);
        int wrong = 0;
        for (int f : {E1, E2})
            for (QDate d = from; d < from.addDays(14); d = d.addDays(1))
                if (workday(d) && day(f, d) != right && wrong++ < 3)
                    ADD_FAILURE() << f << " " << d.toString(Qt::ISODate).toStdString() << ": "
                                  << day(f, d).toStdString();
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(count(QStringLiteral("mrc_datahora::time = '08:05' AND mrc_status = 3")), 20);
        expectInvariants();
    };

    importRuns(inTimeOrder(file), int(file.size()));
    expectDays("in time order");
    const QString ordered = fullState();

    for (int connections : {1, 4}) {
        reset();
        QStringList log;
        const TResultadoImportacao r = importFile(file, connections, &log);
        expectDays(connections == 1 ? "the file on one connection" : "the file on four connections");
        EXPECT_TRUE(same(ordered, fullState()));
        EXPECT_EQ(r.Validas, 80);
        EXPECT_EQ(r.ForaFaixa, 20);
        expectLogAndSummaryAsStored(file, r, log);
    }
    reset();
    importRuns(file, int(file.size()));
    expectDays("one run on the server");
    EXPECT_TRUE(same(ordered, fullState()));

    // one employee, twenty days, the file from its last punch to its first
    const QDate first(2019, 1, 2);
    QList<Punch> one;
    for (QDate d = first; d < first.addDays(20); d = d.addDays(1))
        if (workday(d))
            for (const char* t : {"07:50", "08:05", "12:00", "13:00", "17:00"})
                one << Punch{P1, at(d, t), 1};
    reset();
    importRuns(one, int(one.size()));
    const QString forward = fullState();
    std::reverse(one.begin(), one.end());
    for (int how = 0; how < 2; ++how) {
        SCOPED_TRACE(how == 0 ? "reversed, one run on the server" : "reversed, the file");
        reset();
        if (how == 0)
            importRuns(one, int(one.size()));
        else
            importFile(one, 1);
        EXPECT_TRUE(same(forward, fullState()));
        EXPECT_EQ(day(E1, QDate(2019, 1, 9)), right);
    }
}

// The kitchen's file imported first, the gate's after it: the second import's summary and log name
// the kitchen's punches it moved out of the calculation, each with its day, before and after.
TEST_F(ImportOrder, TheSecondClocksImportNamesThePunchesItMovedOut)
{
    const QDate from(2019, 1, 7);
    const QList<Punch> both = kitchenThenGate({P1, P2}, from, 14);
    const QList<Punch> kitchen = both.mid(0, 80), gate = both.mid(80);
    const TResultadoImportacao a = importFile(kitchen, 1);
    EXPECT_EQ(a.Validas, 80);
    EXPECT_EQ(a.AnterioresEntraram + a.AnterioresSairam, 0);
    QStringList log;
    const TResultadoImportacao b = importFile(gate, 1, &log);
    EXPECT_EQ(b.Validas, 20);
    EXPECT_EQ(b.Ignoradas, 0);
    EXPECT_EQ(b.AnterioresSairam, 20);
    EXPECT_EQ(b.AnterioresEntraram, 0);
    ASSERT_EQ(log.size(), 20 + 1 + 20);
    EXPECT_EQ(log[20], ImportacaoTextos::AnterioresTitulo);
    EXPECT_EQ(log[21],
              QStringLiteral(" 12345678901   07/01/2019 08:05    Ana Teste: SAIU DO CÁLCULO (era ENTRADA OK no "
                             "dia 07/01/2019; agora MARCAÇÃO FORA DA FAIXA: a faixa 05:00-10:00 de 07/01/2019 "
                             "já tem a marcação de 07:50)"));
    EXPECT_EQ(b.AnterioresTextos.size(), 20);
    const QStringList summary = Conclusao(b);
    EXPECT_TRUE(std::any_of(summary.begin(), summary.end(), [](const QString& l) {
        return l.startsWith(QStringLiteral("MARCAÇÕES DE IMPORTAÇÕES ANTERIORES QUE ESTA IMPORTAÇÃO REFEZ: 20 (0 "
                                           "entraram no cálculo, 20 saíram;"));
    })) << summary.join(QLatin1Char('\n')).toStdString();
}

// One employee's punches of one minute from a clock and from typing or another client count once,
// whichever came first: the day is the one the minute alone gives, and the other row stays in no
// slot, with a reason naming the punch it repeats.
TEST_F(ImportOrder, APunchOfOneMinuteFromTwoSourcesCountsOnce)
{
    // Tuesday the 15th on a variable day of 8:00; Wednesday the 16th on bands that overlap
    db().exec(QStringLiteral(
        "INSERT INTO dbo.expedientes (int_ind, int_grupo, int_cod, int_descricao, int_tipotempo, int_periodo_unico, "
        " int_hora1, int_hora2, int_hora3, int_hora4, int_faixa11, int_faixa12, int_faixa21, int_faixa22, "
        " int_faixa31, int_faixa32, int_faixa41, int_faixa42) "
        "SELECT 1040, 1000, 40, 'S1 faixas sobrepostas', 'F', 0, '1900-01-01 08:00', '1900-01-01 12:00', "
        " '1900-01-01 13:00', '1900-01-01 17:00', '1900-01-01 05:00', '1900-01-01 11:30', '1900-01-01 10:00', "
        " '1900-01-01 13:30', '1900-01-01 12:41', '1900-01-01 15:00', '1900-01-01 15:01', '1900-01-01 23:59' "
        "WHERE NOT EXISTS (SELECT 1 FROM dbo.expedientes WHERE int_ind = 1040);"
        "INSERT INTO dbo.hmovel (hrm_func, hrm_data, hrm_horario) VALUES (1001, '2019-01-15', 1008), "
        " (1001, '2019-01-16', 1040)"));
    const QDate tue(2019, 1, 15), wed(2019, 1, 16), thu(2019, 1, 17);
    const auto registered = [this](const QDateTime& t) {
        db().exec(QStringLiteral("SELECT * FROM dbo.registrar_marcacao(p_func => $1, p_data => $2, p_hora => $3)"),
                  {E1, t.date().toString(QStringLiteral("dd/MM/yyyy")), t.toString(QStringLiteral("hh:mm"))});
    };
    const auto typed = [this](const QDateTime& t, int slot) {
        db().exec(QStringLiteral("SELECT dbo.marcacao_digitar(p_func => $1, p_data => $2, p_marcacao => $3, "
                                 "p_marcacao_index => $4, p_usuario => 1, p_obs => 'esqueceu')"),
                  {E1, t.date(), t, slot});
    };
    struct Case {
        const char* name;
        QList<Punch> clock;
        QDateTime other;
        int slot;  // typed into this slot; 0: recorded by registrar_marcacao
    };
    const QList<Case> cases = {
        {"a variable day",
         {{P1, at(tue, "08:00")}, {P1, at(tue, "12:00")}, {P1, at(tue, "13:00")}, {P1, at(tue, "17:00")}},
         at(tue, "08:00"),
         0},
        {"overlapping bands",
         {{P1, at(wed, "10:30")}, {P1, at(wed, "13:00")}, {P1, at(wed, "17:00")}},
         at(wed, "10:30"),
         0},
        {"a plain day",
         {{P1, at(thu, "08:00")}, {P1, at(thu, "12:00")}, {P1, at(thu, "13:00")}, {P1, at(thu, "17:00")}},
         at(thu, "08:00"),
         0},
        {"typed into the first slot",
         {{P1, at(tue, "08:00")}, {P1, at(tue, "12:00")}, {P1, at(tue, "13:00")}, {P1, at(tue, "17:00")}},
         at(tue, "08:00"),
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        importFile(c.clock, 1);
        const QDate d = c.other.date();
        const QString alone = day(E1, d);
        const QString totals =
            db().scalar(QStringLiteral("SELECT (to_jsonb(c) - 'cal_ind')::text FROM dbo.calculo c WHERE cal_func = "
                                       "$1 AND cal_data = $2"),
                        {E1, d})
                .toString();
        if (c.slot == 0) {
            registered(c.other);
            EXPECT_EQ(day(E1, d), alone) << "the clock's first";
        }
        const QString clockFirst = fullState();

        reset();
        if (c.slot == 0)
            registered(c.other);
        else
            typed(c.other, c.slot);
        importFile(c.clock, 1);
        EXPECT_EQ(day(E1, d), alone);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT (to_jsonb(c) - 'cal_ind')::text FROM dbo.calculo c WHERE "
                                             "cal_func = $1 AND cal_data = $2"),
                              {E1, d})
                      .toString(),
                  totals);
        // one row of the minute filed, the other in no day and no slot, naming it
        EXPECT_EQ(count(QStringLiteral("mrc_datahora = '%1' AND mrc_status IN (1, 2)")
                            .arg(c.other.toString(QStringLiteral("yyyy-MM-dd hh:mm")))),
                  1);
        const PgResult other = db().exec(
            QStringLiteral("SELECT m.mrc_status, m.mrc_dataap IS NULL, m.mrc_marc_index, w.r_tipo, w.r_motivo "
                           "FROM dbo.marcacoes m CROSS JOIN LATERAL dbo.fn_marcacao_motivo_fora(m.mrc_ind) w "
                           "WHERE m.mrc_func = 1001 AND m.mrc_datahora = $1 AND m.mrc_status = 3"),
            {c.other});
        ASSERT_EQ(other.rowCount(), 1);
        EXPECT_TRUE(other.value(0, 1).toBool());
        EXPECT_EQ(other.value(0, 2).toInt(), 0);
        EXPECT_EQ(other.value(0, 3).toString(), MotivoMarcacao::Repetida);
        EXPECT_TRUE(other.value(0, 4).toString().startsWith(
            QStringLiteral("repete a marcação de %1").arg(c.other.toString(QStringLiteral("hh:mm")))))
            << other.value(0, 4).toString().toStdString();
        if (c.slot == 0) {
            EXPECT_TRUE(same(clockFirst, fullState())) << "the two orders differ";
        }
        const QString s = fullState();
        rebuildFromScratch();
        EXPECT_TRUE(same(s, fullState())) << "rebuilt from scratch";
        expectInvariants();
    }
}

// Random months of punches of four employees (two on the day schedule, one also on a night shift),
// over spans of 1 to 31 days, from two clocks, with early entries, double punches and records a
// clock wrote twice: each file order (time, reverse, one clock's records then the other's, shuffled),
// through the file on one and on four connections and sent to the server in runs of 1, 7 and 50,
// ends in the state the time-ordered punches give; that state is what a rebuild from scratch gives,
// and a second rebuild changes nothing. The log and the summary of each file say what was stored.
TEST_F(ImportOrder, EveryFileOrderRunSplitAndConnectionCountEndsAsTheTimeOrderedImport)
{
    const QStringList extra = addEmployees(2);
    // 2002 works nights (22:00-06:00) in the second and third weeks
    db().exec(QStringLiteral("INSERT INTO dbo.hmovel (hrm_func, hrm_data, hrm_horario) SELECT 2002, d::date, 1004 "
                             "FROM generate_series('2019-01-14'::date, '2019-01-25', '1 day') d"));
    const QStringList pis{P1, P2, extra[0], extra[1]};
    std::mt19937 rng(20190107);
    const auto jitter = [&rng](int spread) { return int(rng() % unsigned(2 * spread + 1)) - spread; };
    const auto chance = [&rng](int percent) { return int(rng() % 100) < percent; };
    struct Span {
        QDate from;
        int days;
    };
    for (const Span& span : {Span{QDate(2019, 1, 16), 1}, Span{QDate(2019, 1, 10), 3}, Span{QDate(2019, 1, 17), 4},
                             Span{QDate(2019, 1, 7), 14}, Span{QDate(2019, 1, 1), 31}}) {
        SCOPED_TRACE(
            QStringLiteral("%1 days from %2").arg(span.days).arg(span.from.toString(Qt::ISODate)).toStdString());
        QList<Punch> a, b;
        for (QDate d = span.from; d < span.from.addDays(span.days); d = d.addDays(1))
            for (const QString& p : pis) {
                const bool night = p == extra[1] && d >= QDate(2019, 1, 14) && d <= QDate(2019, 1, 25);
                if (!workday(d) && !chance(5))
                    continue;
                const int base[4] = {night ? 22 * 60 : 8 * 60, night ? 30 * 60 : 12 * 60, 13 * 60, 17 * 60};
                for (int k = 0; k < (night ? 2 : 4); ++k) {
                    if (!chance(90))
                        continue;
                    const int m = base[k] + jitter(k == 0 ? 12 : 20);
                    const QDateTime t(d.addDays(m / (24 * 60)), QTime((m / 60) % 24, m % 60));
                    a << Punch{p, t, 1};
                    if (chance(10))  // a double punch on the other clock
                        b << Punch{p, t.addSecs(60 * (1 + jitter(1) + 1)), 2};
                    if (chance(4))  // the clock wrote the record twice
                        a << Punch{p, t, 1};
                }
                if (chance(35))  // the gate's early entry
                    b << Punch{p, QDateTime(d, QTime(night ? 21 : 7, 35 + jitter(10) + 10)), 2};
            }
        const QList<Punch> timeOrder = inTimeOrder(a + b);
        if (timeOrder.isEmpty())
            continue;
        reset();
        importFile(timeOrder, 1);
        const QString reference = fullState();
        rebuild();
        EXPECT_TRUE(same(reference, fullState())) << "rebuilt after the time-ordered import";
        rebuildFromScratch();
        EXPECT_TRUE(same(reference, fullState())) << "rebuilt from scratch";
        rebuild();
        EXPECT_TRUE(same(reference, fullState())) << "rebuilt twice";

        QList<Punch> shuffled = timeOrder;
        std::shuffle(shuffled.begin(), shuffled.end(), rng);
        QList<Punch> reversed = timeOrder;
        std::reverse(reversed.begin(), reversed.end());
        const QList<std::pair<const char*, QList<Punch>>> orders = {
            {"reversed", reversed}, {"clock A then B", a + b}, {"clock B then A", b + a}, {"shuffled", shuffled}};
        for (const auto& [name, order] : orders) {
            SCOPED_TRACE(name);
            for (int connections : {1, 4}) {
                SCOPED_TRACE(connections);
                reset();
                QStringList log;
                const TResultadoImportacao r = importFile(order, connections, &log);
                EXPECT_TRUE(same(reference, fullState()));
                expectLogAndSummaryAsStored(order, r, log);
                expectInvariants();
            }
            if (std::string_view(name).starts_with("clock")) {
                // the two clocks' files as two imports: the second's punches carry on the rows the
                // first left
                const bool aFirst = std::string_view(name) == "clock A then B";
                for (int connections : {1, 4}) {
                    SCOPED_TRACE(QStringLiteral("two imports, %1 connections").arg(connections).toStdString());
                    reset();
                    for (const QList<Punch>* file : {aFirst ? &a : &b, aFirst ? &b : &a})
                        if (!file->isEmpty())
                            importFile(inTimeOrder(*file), connections);
                    EXPECT_TRUE(same(reference, fullState()));
                    expectInvariants();
                }
            }
            for (int size : {1, 7, 50}) {
                if (order.size() > 20 * size)
                    continue;  // many small runs of a long span: the shorter spans show them
                SCOPED_TRACE(size);
                reset();
                importRuns(order, size);
                EXPECT_TRUE(same(reference, fullState()));
            }
        }
    }
}
