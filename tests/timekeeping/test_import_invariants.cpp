// Punch import against the real database, in the situations where a punch could be stored or
// filed twice: a PIS that changes hands, a typed punch at an imported minute, one PIS spelled
// several ways, the import's connection killed halfway, and the period's days built again.
#include "ImportSupport.h"

#include "WErrors.h"

#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <thread>

using namespace importtest;

namespace {

QByteArray lines(const QList<QByteArray>& ls)
{
    QByteArray out;
    for (const QByteArray& l : ls)
        out += l + "\r\n";
    return out;
}

}  // namespace

class ImportInvariants : public ImportSuite {
protected:
    // The suite's database is shared by its tests: what a scenario changes in the registers goes
    // back before the next one.
    void SetUp() override
    {
        ImportSuite::SetUp();
        db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_pis = CASE func_ind WHEN 1001 THEN '12345678901' "
                                 "ELSE '98765432100' END WHERE func_ind IN (1001, 1002)"));
        db().exec(QStringLiteral("DELETE FROM dbo.hora WHERE hr_func = 1002 AND hr_datainicial = '2019-01-14'"));
        db().exec(QStringLiteral("DELETE FROM dbo.configponto WHERE cfgp_grupo = 1000"));
        db().exec(QStringLiteral("UPDATE dbo.crachas SET cra_numero = cra_func - 500 WHERE cra_func IN (1001, 1002)"));
        buildDays(QStringLiteral("SELECT 1002"));
    }

    // What the filing decides, without the keys a rebuild or another run hands out: the punch rows,
    // the day rows with their slots, the day results, the pre-calculation and the hour bank.
    QString filing()
    {
        return db()
            .scalar(QStringLiteral(
                "SELECT md5(string_agg(t, E'\\n' ORDER BY t)) FROM ("
                " SELECT concat_ws('|', m.mrc_grupo, m.mrc_func, m.mrc_cracha, m.mrc_pis, m.mrc_datahora,"
                "   m.mrc_dataap, m.mrc_status, m.mrc_marc_index) AS t FROM dbo.marcacoes m"
                " UNION ALL SELECT (to_jsonb(a) - 'apo_ind')::text FROM dbo.aponta a"
                " UNION ALL SELECT (to_jsonb(c) - 'cal_ind')::text FROM dbo.calculo c"
                " UNION ALL SELECT (to_jsonb(p) - 'papo_ind')::text FROM dbo.preaponta p"
                " UNION ALL SELECT (to_jsonb(b) - 'bco_ind')::text FROM dbo.bcohoras b) s"))
            .toString();
    }

    // The slots of the day rows and where each punch row is filed.
    QString slotState()
    {
        return db()
            .scalar(QStringLiteral(
                "SELECT string_agg(t, E'\\n' ORDER BY t) FROM ("
                " SELECT concat_ws('|', a.apo_func, a.apo_data, a.apo_marcacao1, a.apo_ocorrencia1,"
                "   a.apo_marcacao2, a.apo_ocorrencia2, a.apo_marcacao3, a.apo_ocorrencia3, a.apo_marcacao4,"
                "   a.apo_ocorrencia4, a.apo_marcacao5, a.apo_ocorrencia5, a.apo_marcacao6, a.apo_ocorrencia6,"
                "   a.apo_marcacao7, a.apo_ocorrencia7, a.apo_marcacao8, a.apo_ocorrencia8) AS t FROM dbo.aponta a"
                " UNION ALL SELECT concat_ws('|', 'M', m.mrc_func, m.mrc_datahora, m.mrc_dataap, m.mrc_status,"
                "   m.mrc_marc_index) FROM dbo.marcacoes m) s"))
            .toString();
    }

    // Times held in the slots of one day row, with their occurrence letters ("08:00 O").
    QStringList daySlots(int func, const QDate& day)
    {
        const PgResult r = db().exec(
            QStringLiteral(
                "SELECT to_char(s.t, 'HH24:MI') || ' ' || s.o FROM dbo.aponta a CROSS JOIN LATERAL unnest("
                "ARRAY[a.apo_marcacao1, a.apo_marcacao2, a.apo_marcacao3, a.apo_marcacao4, a.apo_marcacao5,"
                " a.apo_marcacao6, a.apo_marcacao7, a.apo_marcacao8], ARRAY[a.apo_ocorrencia1, a.apo_ocorrencia2,"
                " a.apo_ocorrencia3, a.apo_ocorrencia4, a.apo_ocorrencia5, a.apo_ocorrencia6, a.apo_ocorrencia7,"
                " a.apo_ocorrencia8]) WITH ORDINALITY s(t, o, k) WHERE a.apo_func = $1 AND a.apo_data = $2"
                " AND s.t IS NOT NULL ORDER BY s.k"),
            {func, day});
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i)
            out << r.value(i, 0).toString();
        return out;
    }

    int typePunch(int func, const QDate& day, const QString& hhmm)
    {
        return db()
            .scalar(QStringLiteral("SELECT ret FROM dbo.importar_marcacao(p_func => $1, p_data => $2, p_hora => $3, "
                                   "p_digitado => 1)"),
                    {func, day.toString(QStringLiteral("dd/MM/yyyy")), hhmm})
            .toInt();
    }
};

// Ana's punches are filed by her PIS; the PIS then passes to Bruno (Ana's register corrected, Bruno
// given it). Importing the file again files nothing: the punches stay in Ana's days only, with her
// as their employee, and a new punch of that PIS goes to Bruno.
TEST_F(ImportInvariants, PisChangingHandsDoesNotFileAPunchTwice)
{
    const QDate day(2019, 1, 7);
    QByteArray f = lines({afdPunch(1, P1, QDateTime(day, QTime(8, 0))), afdPunch(2, P1, QDateTime(day, QTime(12, 0))),
                          afdPunch(3, P1, QDateTime(day, QTime(13, 0))), afdPunch(4, P1, QDateTime(day, QTime(17, 0))),
                          afdPunch(5, P2, QDateTime(day, QTime(8, 5)))});
    const QString path = writeFile(QStringLiteral("pis.txt"), f);
    ASSERT_EQ(import(params(path)).Validas, 5);
    EXPECT_EQ(daySlots(E1, day), (QStringList{"08:00 O", "12:00 O", "13:00 O", "17:00 O"}));

    db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_pis = '11111111111' WHERE func_ind = 1001"));
    db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_pis = $1 WHERE func_ind = 1002"), {P1});
    const QString before = state();
    QStringList log;
    const TResultadoImportacao again = import(params(path), &log);
    EXPECT_EQ(again.Validas, 0);
    EXPECT_EQ(again.Ignoradas, 5);
    for (const QString& l : log)
        EXPECT_TRUE(l.endsWith(QStringLiteral(": MARCAÇÃO JÁ IMPORTADA"))) << l.toStdString();
    EXPECT_EQ(state(), before);
    EXPECT_EQ(daySlots(E2, day), QStringList{"08:05 O"});
    EXPECT_EQ(count(QStringLiteral("mrc_pis = '12345678901' AND mrc_func = 1001 AND mrc_dataap = '2019-01-07'")), 4);
    expectInvariants();

    // the same file with a punch of the next day: only that one is new, and it is Bruno's now
    f += afdPunch(6, P1, QDateTime(day.addDays(1), QTime(8, 1))) + "\r\n";
    const TResultadoImportacao more = import(params(writeFile(QStringLiteral("pis2.txt"), f)));
    EXPECT_EQ(more.Validas, 1);
    EXPECT_EQ(more.Ignoradas, 5);
    EXPECT_EQ(daySlots(E2, day.addDays(1)), QStringList{"08:01 O"});
    EXPECT_TRUE(daySlots(E1, day.addDays(1)).isEmpty());
    expectInvariants();

    // building the days again keeps every punch where it is
    const QString filed = slotState();
    buildDays(QStringLiteral("SELECT func_ind FROM dbo.funcionarios"));
    EXPECT_EQ(slotState(), filed);
    expectInvariants();
}

// The same with a badge: Ana's badge 501 is taken from her, then given to Bruno. Each import of
// the file again finds her punches already there and leaves them in her day.
TEST_F(ImportInvariants, BadgeChangingHandsDoesNotUnfileOrMoveAPunch)
{
    // badge at 1-6, day 8, month 10, year 12 (two digits), hour 15, minute 17
    db().exec(QStringLiteral(
        "INSERT INTO dbo.configponto (cfgp_grupo, cfgp_icracha, cfgp_tcracha, cfgp_idia, cfgp_tdia, "
        "cfgp_imes, cfgp_tmes, cfgp_iano, cfgp_tano, cfgp_ihora, cfgp_thora, cfgp_iminuto, cfgp_tminuto) "
        "VALUES (1000, 1, 6, 8, 2, 10, 2, 12, 2, 15, 2, 17, 2)"));
    const QString path = writeFile(QStringLiteral("badge.txt"), "000501 070119 0800\r\n000501 070119 1200\r\n");
    ASSERT_EQ(import(params(path, false)).Validas, 2);
    const QString before = state();
    for (const char* change : {"UPDATE dbo.crachas SET cra_numero = 601 WHERE cra_func = 1001",
                               "UPDATE dbo.crachas SET cra_numero = 501 WHERE cra_func = 1002"}) {
        db().exec(QString::fromLatin1(change));
        QStringList log;
        const TResultadoImportacao r = import(params(path, false), &log);
        EXPECT_EQ(r.Validas, 0) << change;
        EXPECT_EQ(r.Ignoradas, 2) << change;
        for (const QString& l : log)
            EXPECT_TRUE(l.endsWith(QStringLiteral("Ana Teste: MARCAÇÃO JÁ IMPORTADA"))) << l.toStdString();
        EXPECT_EQ(state(), before) << change;
        EXPECT_EQ(daySlots(E1, QDate(2019, 1, 7)), (QStringList{"08:00 O", "12:00 O"}));
        expectInvariants();
    }
}

// A typed punch (no badge, no PIS) at the minute of an imported one. Both are kept, and whichever
// came first the clock's record is the one that counts: the typed one repeats it, unfiled and in
// no slot, and says so. Importing again and building the days again change nothing.
TEST_F(ImportInvariants, TypedPunchAtAnImportedMinute)
{
    // one punch a minute, whichever came first: the clock's counts, the typed one repeats it
    const QDate d1(2019, 1, 9);
    const QDate d2(2019, 1, 10);
    ASSERT_EQ(typePunch(E1, d2, QStringLiteral("08:00")), 1);
    const QString path =
        writeFile(QStringLiteral("typed.txt"),
                  lines({afdPunch(1, P1, QDateTime(d1, QTime(8, 0))), afdPunch(2, P1, QDateTime(d1, QTime(12, 0))),
                         afdPunch(3, P1, QDateTime(d2, QTime(8, 0))), afdPunch(4, P1, QDateTime(d2, QTime(12, 0)))}));
    QStringList log;
    const TResultadoImportacao r = import(params(path), &log);
    EXPECT_EQ(r.Validas, 4);
    EXPECT_EQ(r.Ignoradas, 0);
    // the typed punch of the 10th, filed until now, leaves the calculation and the log says so
    ASSERT_EQ(log.size(), 6);
    EXPECT_EQ(log[2], QStringLiteral(" 12345678901   10/01/2019 08:00    Ana Teste: ENTRADA OK"));
    EXPECT_EQ(log[4], ImportacaoTextos::AnterioresTitulo);
    EXPECT_TRUE(log[5].contains(QStringLiteral("10/01/2019 08:00    Ana Teste: SAIU DO CÁLCULO (era ENTRADA OK"
                                               " no dia 10/01/2019; agora MARCAÇÃO FORA DA FAIXA: repete")))
        << log[5].toStdString();
    EXPECT_EQ(r.AnterioresSairam, 1);
    EXPECT_EQ(daySlots(E1, d2), (QStringList{"08:00 O", "12:00 O"}));
    EXPECT_EQ(count(QStringLiteral("mrc_datahora = '2019-01-10 08:00' AND mrc_pis IS NULL AND mrc_status = 3 "
                                   "AND mrc_dataap IS NULL AND mrc_marc_index = 0")),
              1);
    EXPECT_EQ(count(QStringLiteral("mrc_datahora = '2019-01-10 08:00' AND mrc_pis = '12345678901' AND mrc_status = 1 "
                                   "AND mrc_dataap = '2019-01-10'")),
              1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT w.r_tipo || ': ' || w.r_motivo FROM dbo.marcacoes m CROSS JOIN "
                                         "LATERAL dbo.fn_marcacao_motivo_fora(m.mrc_ind) w WHERE m.mrc_datahora = "
                                         "'2019-01-10 08:00' AND m.mrc_pis IS NULL"))
                  .toString(),
              QStringLiteral("repetida: repete a marcação de 08:00 do relógio (PIS 12345678901), que conta no dia "
                             "10/01/2019"));

    // typed after the clock's: stored as well, and repeating it
    EXPECT_EQ(typePunch(E1, d1, QStringLiteral("08:00")), MARCACAO_STATUS_FORA_FAIXA);
    EXPECT_EQ(typePunch(E1, d1, QStringLiteral("12:00")), MARCACAO_STATUS_FORA_FAIXA);
    EXPECT_EQ(count(QStringLiteral("mrc_datahora::date = '2019-01-09'")), 4);
    EXPECT_EQ(count(QStringLiteral("mrc_datahora::date = '2019-01-09' AND mrc_pis IS NULL AND mrc_status = 3")), 2);
    EXPECT_EQ(daySlots(E1, d1), (QStringList{"08:00 O", "12:00 O"}));

    const auto consistent = [this] {
        // every filed punch in exactly one slot of its day and every clock or typed slot backed by
        // exactly one filed punch; no minute of an employee filed twice; typed punches unique
        EXPECT_FALSE(TDescDsrBracket::tableExists(db()));
        EXPECT_EQ(
            db().scalar(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM dbo.marcacoes WHERE mrc_status IN (1, 2) "
                                       "GROUP BY mrc_func, mrc_datahora HAVING count(*) > 1) d"))
                .toInt(),
            0);
        EXPECT_EQ(
            db()
                .scalar(QStringLiteral(
                    "SELECT count(*) FROM (SELECT 1 FROM dbo.marcacoes WHERE mrc_pis IS NULL AND mrc_cracha IS NULL "
                    "GROUP BY mrc_func, mrc_datahora HAVING count(*) > 1) d"))
                .toInt(),
            0);
        EXPECT_EQ(
            db().scalar(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM dbo.marcacoes WHERE mrc_pis IS NOT NULL "
                                       "GROUP BY mrc_grupo, mrc_pis, mrc_datahora HAVING count(*) > 1) d"))
                .toInt(),
            0);
        EXPECT_EQ(
            db().scalar(QStringLiteral(
                            "SELECT count(*) FROM dbo.marcacoes m WHERE m.mrc_status IN (1, 2) AND ("
                            " SELECT count(*) FROM dbo.aponta a CROSS JOIN LATERAL unnest(ARRAY[a.apo_marcacao1, "
                            " a.apo_marcacao2, a.apo_marcacao3, a.apo_marcacao4, a.apo_marcacao5, a.apo_marcacao6, "
                            " a.apo_marcacao7, a.apo_marcacao8]) s(t) WHERE a.apo_func = m.mrc_func AND s.t = "
                            "m.mrc_datahora) <> 1"))
                .toInt(),
            0);
        EXPECT_EQ(
            db().scalar(QStringLiteral(
                            "SELECT count(*) FROM dbo.aponta a CROSS JOIN LATERAL unnest(ARRAY[a.apo_marcacao1, "
                            " a.apo_marcacao2, a.apo_marcacao3, a.apo_marcacao4, a.apo_marcacao5, a.apo_marcacao6, "
                            " a.apo_marcacao7, a.apo_marcacao8], ARRAY[a.apo_ocorrencia1, a.apo_ocorrencia2, "
                            " a.apo_ocorrencia3, a.apo_ocorrencia4, a.apo_ocorrencia5, a.apo_ocorrencia6, "
                            " a.apo_ocorrencia7, a.apo_ocorrencia8]) s(t, o)"
                            " WHERE s.o IN ('O', 'I') AND (SELECT count(*) FROM dbo.marcacoes m WHERE m.mrc_func = "
                            " a.apo_func AND m.mrc_datahora = s.t AND m.mrc_status IN (1, 2) AND m.mrc_dataap = "
                            "a.apo_data) <> 1"))
                .toInt(),
            0);
    };
    consistent();

    const QString before = state();
    const TResultadoImportacao again = import(params(path));
    EXPECT_EQ(again.Validas, 0);
    EXPECT_EQ(again.Ignoradas, 4);
    EXPECT_EQ(state(), before);

    const QString filed = slotState();
    buildDays(QStringLiteral("SELECT func_ind FROM dbo.funcionarios"));
    EXPECT_EQ(slotState(), filed);
    EXPECT_EQ(daySlots(E1, d2), (QStringList{"08:00 O", "12:00 O"}));
    consistent();
}

// One PIS written with and without its leading zero, with blanks around it, with the dots and dash
// of its printed form, in a file of the group's layout and in the AFD: one worker and one punch a
// minute, whichever spelling came first.
TEST_F(ImportInvariants, OnePisSpelledSeveralWaysIsOneWorker)
{
    // PIS at 1-14, day 16, month 18, year 20 (two digits), hour 23, minute 25
    db().exec(
        QStringLiteral("INSERT INTO dbo.configponto (cfgp_grupo, cfgp_icracha, cfgp_tcracha, cfgp_ipis, cfgp_tpis, "
                       "cfgp_idia, cfgp_tdia, cfgp_imes, cfgp_tmes, cfgp_iano, cfgp_tano, cfgp_ihora, cfgp_thora, "
                       "cfgp_iminuto, cfgp_tminuto) VALUES (1000, 0, 0, 1, 14, 16, 2, 18, 2, 20, 2, 23, 2, 25, 2)"));
    const QList<QByteArray> spellings{"123.45678.90-1", "012345678901  ", "  12345678901 ", "12345678901   ",
                                      "01234567890-1 "};
    // one moment in a band of its own for each spelling
    const QList<QDateTime> moments{
        QDateTime(QDate(2019, 1, 8), QTime(8, 0)), QDateTime(QDate(2019, 1, 8), QTime(12, 0)),
        QDateTime(QDate(2019, 1, 8), QTime(13, 0)), QDateTime(QDate(2019, 1, 8), QTime(17, 0)),
        QDateTime(QDate(2019, 1, 9), QTime(8, 0))};
    const auto line = [](const QByteArray& pis, const QDateTime& t) {
        return pis + t.toString(QStringLiteral(" ddMMyy hhmm")).toLatin1() + "\r\n";
    };
    // each spelling files one new moment and repeats the moments the others filed
    QByteArray all;
    for (int i = 0; i < spellings.size(); ++i)
        all += line(spellings[i], moments[i]);
    int expected = 0;
    for (int i = 0; i < spellings.size(); ++i) {
        QByteArray f;
        for (int k = 0; k <= i; ++k)
            f += line(spellings[i], moments[k]);
        const QString path = writeFile(QStringLiteral("sp%1.txt").arg(i), f);
        const TResultadoVerificacao check = VerificarArquivo(params(path, false));
        EXPECT_TRUE(check.Mensagens.isEmpty())
            << spellings[i].constData() << ": " << check.Mensagens.join('|').toStdString();
        QStringList log;
        const TResultadoImportacao r = import(params(path, false), &log);
        EXPECT_EQ(r.Validas, 1) << spellings[i].constData();
        EXPECT_EQ(r.Ignoradas, i) << spellings[i].constData();
        ASSERT_EQ(log.size(), i + 1);
        for (int k = 0; k < i; ++k)
            EXPECT_TRUE(log[k].endsWith(QStringLiteral("Ana Teste: MARCAÇÃO JÁ IMPORTADA"))) << log[k].toStdString();
        ++expected;
    }
    EXPECT_EQ(count(QStringLiteral("true")), expected);
    EXPECT_EQ(count(QStringLiteral("mrc_pis = '12345678901' AND mrc_func = 1001 AND mrc_status IN (1, 2)")), expected);
    expectInvariants();

    // the clock's own file: the same minutes as "0" + PIS
    QByteArray afd;
    for (int k = 0; k < moments.size(); ++k)
        afd += afdPunch(k + 1, P1, moments[k]) + "\r\n";
    const QString before = state();
    const TResultadoImportacao r = import(params(writeFile(QStringLiteral("sp.afd"), afd)));
    EXPECT_EQ(r.Validas, 0);
    EXPECT_EQ(r.Ignoradas, int(spellings.size()));
    EXPECT_EQ(import(params(writeFile(QStringLiteral("all.txt"), all), false)).Ignoradas, int(spellings.size()));
    EXPECT_EQ(state(), before);
    expectInvariants();
}

// The import's connection is killed from another session while a large file is being filed.
// Every punch committed before is filed and its day computed, nothing is half-written, and the
// next import files the rest exactly once: in the end the database holds what one uninterrupted
// import gives.
TEST_F(ImportInvariants, KilledConnectionLeavesFiledPunchesConsistentAndTheRestComesOnce)
{
    QStringList pis{P1, P2};
    pis += addEmployees(25);
    int n = 0;
    const QString path = writeFile(QStringLiteral("big.txt"), afdFile(pis, QDate(2019, 1, 2), QDate(2019, 1, 31), &n));
    ASSERT_GT(n, 2000);
    // their weekly rests are discounted for absences: the weeks a run files are settled again
    db().exec(QStringLiteral("INSERT INTO dbo.parametros (par_ind, par_grupo, par_descricao, par_minddsr) "
                             "VALUES (1001, 1000, 'P1', '4:00') ON CONFLICT DO NOTHING"));
    db().exec(
        QStringLiteral("UPDATE dbo.funcionarios SET func_descdsr = 1, func_tabparam = 1001 WHERE func_ind > 2000"));
    buildDays(QStringLiteral("SELECT func_ind FROM dbo.funcionarios WHERE func_ind > 2000"));

    // what one uninterrupted import gives
    ASSERT_EQ(import(params(path)).Validas, n);
    expectInvariants();
    const QString reference = filing();
    // weekly rests paid once their weeks are worked: a week left unsettled shows in the comparison
    EXPECT_GT(db().scalar(QStringLiteral("SELECT count(*) FROM dbo.calculo WHERE cal_func > 2000 "
                                         "AND dbo.sdt_minutes(cal_dsr) > 0"))
                  .toInt(),
              0);
    db().exec(QStringLiteral("DELETE FROM dbo.marcacoes"));
    buildDays(QStringLiteral("SELECT func_ind FROM dbo.funcionarios"));

    PgConnection victim;
    victim.open(dbParams());
    const int pid = victim.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
    std::atomic<bool> killed{false};
    std::thread killer([&] {
        PgConnection admin;
        admin.open(dbParams());
        QElapsedTimer t;
        t.start();
        // wait for some runs to be committed, then kill while the import is busy on the server
        while (t.elapsed() < 120000 && !killed) {
            const bool enough = admin.scalar(QStringLiteral("SELECT count(*) >= 1000 FROM dbo.marcacoes")).toBool();
            const bool busy =
                admin.scalar(QStringLiteral("SELECT state = 'active' FROM pg_stat_activity WHERE pid = $1"), {pid})
                    .toBool();
            if (enough && busy)
                killed = admin.scalar(QStringLiteral("SELECT pg_terminate_backend($1)"), {pid}).toBool();
            else
                QThread::usleep(500);
        }
    });
    TParametrosImportacao p = params(path);
    p.Conn = &victim;
    bool failed = false;
    try {
        import(p);
    } catch (const WError&) {
        failed = true;
    }
    killed = true;
    killer.join();
    ASSERT_TRUE(failed) << "the import ended before it could be killed";
    // The killed session is gone; a statement after the loss (the bracket's closing) may have
    // opened a new one, which holds nothing of the killed run.
    if (victim.isOpen()) {
        EXPECT_NE(victim.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt(), pid);
    }

    const int stored = count(QStringLiteral("true"));
    EXPECT_GE(stored, 1000);
    EXPECT_LT(stored, n);
    EXPECT_EQ(count(QStringLiteral("mrc_status IN (1, 2)")), stored) << "a committed punch left unfiled";
    // each filed punch's day is computed: its day result counts the time worked up to its last exit
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM (SELECT mrc_func, mrc_dataap FROM dbo.marcacoes "
                                         "GROUP BY 1, 2 HAVING count(*) FILTER (WHERE mrc_status = 2) > 0) d "
                                         "WHERE NOT EXISTS (SELECT 1 FROM dbo.calculo c WHERE c.cal_func = d.mrc_func "
                                         "AND c.cal_data = d.mrc_dataap AND dbo.sdt_minutes(c.cal_trab) > 0)"))
                  .toInt(),
              0);
    expectInvariants();

    const TResultadoImportacao rest = import(params(path));
    EXPECT_EQ(rest.Validas, n - stored);
    EXPECT_EQ(rest.Ignoradas, stored);
    EXPECT_EQ(count(QStringLiteral("true")), n);
    expectInvariants();
    EXPECT_EQ(filing(), reference);
}

// Building the period's days again after an import (the period run) leaves every slot as the
// filing left it: two schedules, a night shift whose exit falls on the next day, a change of
// schedule inside the period, a punch outside every band, one of the day before the period and
// a typed one.
TEST_F(ImportInvariants, RebuildingThePeriodLeavesEverySlotUnchanged)
{
    // Bruno works nights (22:00 to 06:00) from the 14th
    db().exec(QStringLiteral("INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario) "
                             "VALUES (1002, 0, '2019-01-14', 1004)"));
    buildDays(QStringLiteral("SELECT 1002"));
    int n = 0;
    QByteArray f = afdFile({P1, P2}, QDate(2019, 1, 2), QDate(2019, 1, 11), &n);
    int nsr = 5000;
    for (QDate d(2019, 1, 14); d <= QDate(2019, 1, 18); d = d.addDays(1)) {
        f += afdPunch(nsr++, P1, QDateTime(d, QTime(7, 58))) + "\r\n";
        f += afdPunch(nsr++, P1, QDateTime(d, QTime(17, 2))) + "\r\n";
        f += afdPunch(nsr++, P2, QDateTime(d, QTime(21, 55))) + "\r\n";
        f += afdPunch(nsr++, P2, QDateTime(d.addDays(1), QTime(6, 3))) + "\r\n";
        n += 4;
    }
    f += afdPunch(nsr++, P1, QDateTime(QDate(2019, 1, 21), QTime(3, 0))) + "\r\n";   // outside every band
    f += afdPunch(nsr++, P1, QDateTime(QDate(2018, 12, 31), QTime(8, 0))) + "\r\n";  // no day row for it
    n += 2;
    const QString path = writeFile(QStringLiteral("period.txt"), f);
    const TResultadoImportacao r = import(params(path));
    EXPECT_EQ(r.Validas + r.Ignoradas, n);
    EXPECT_EQ(r.Ignoradas, 2);
    ASSERT_EQ(typePunch(E1, QDate(2019, 1, 22), QStringLiteral("08:10")), 1);
    EXPECT_EQ(daySlots(E2, QDate(2019, 1, 15)), (QStringList{"21:55 O", "06:03 O"}));
    EXPECT_EQ(
        count(QStringLiteral("mrc_func = 1002 AND mrc_datahora = '2019-01-16 06:03' AND mrc_dataap = '2019-01-15'")),
        1);
    expectInvariants();

    const QString filed = slotState();
    const QString all = filing();
    buildDays(QStringLiteral("SELECT func_ind FROM dbo.funcionarios"));
    EXPECT_EQ(slotState(), filed);
    EXPECT_EQ(filing(), all);
    expectInvariants();
    buildDays(QStringLiteral("SELECT func_ind FROM dbo.funcionarios ORDER BY func_ind DESC"));
    EXPECT_EQ(slotState(), filed);
    expectInvariants();

    // and importing again afterwards still finds every punch already there
    const QString before = state();
    const TResultadoImportacao again = import(params(path));
    EXPECT_EQ(again.Validas, 0);
    EXPECT_EQ(again.Ignoradas, n);
    EXPECT_EQ(state(), before);
}
