// Period benchmark: a generated company of N employees (fixed, single-period, night, variable and
// second-shift schedules, a rotation, holidays, leaves and vacations, four punches a day with
// jitter, absences, admissions and dismissals inside the month) is loaded into a fresh database
// and its 31-day period is processed through the routine the period window uses.
// Prints employee-days per second, total seconds, peak client memory and the server's share of
// the time (the server time of every connection of the run, so above 100% when the run shares
// the list among connections), then the times of two more runs over the unchanged month; the last
// line is "employee-days/s: N" of the first run. The database is dropped at the end.
//
//   bench_period [--employees N] [--connections N] [--keep] [--once]
//   (connection: TAVRINO_TEST_PGHOST/PORT/USER/PASSWORD; --once: the first run only, for comparing
//   what it stored)

#include "BenchOptions.h"
#include "Apontamento.h"
#include "BenchCompany.h"
#include "PgConnection.h"
#include "TestSessao.h"
#include "SqlScripts.h"
#include "WDialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QThread>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

using namespace benchco;

namespace {

double serverMs(PgConnection& db)
{
    db.exec(QStringLiteral("SELECT pg_stat_force_next_flush()"));
    db.exec(QStringLiteral("SELECT 1"));
    // the other connections of the run report theirs as they close
    QThread::msleep(300);
    return db
        .scalar(QStringLiteral(
            "SELECT coalesce(sum(total_time), 0) FROM pg_stat_user_functions "
            "WHERE schemaname = 'dbo' AND funcname IN ('criar_apontamento', 'dsr_calcular_desconto_lote', "
            "'dsr_criar_tabela', 'apontamento_iniciar')"))
        .toDouble();
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption employees = benchopt::Valor("employees", "Funcionários da empresa gerada.", "1000");
    // 0: as the period window shares the list
    const QCommandLineOption connectionsOption =
        benchopt::Valor("connections", "Conexões do processamento (1 a 8).", "0");
    const QCommandLineOption keepOption = benchopt::Opcao("keep", "Mantém o banco de dados (para o perfil).");
    const QCommandLineOption onceOption =
        benchopt::Opcao("once", "Só a primeira construção (para comparar resultados).");
    benchopt::Ler(parser, {employees, connectionsOption, keepOption, onceOption});
    const int n = parser.value(employees).toInt();
    const int connections = parser.value(connectionsOption).toInt();
    const bool keep = parser.isSet(keepOption);
    const bool once = parser.isSet(onceOption);
    if (connections < 0 || connections > 8) {
        std::fprintf(stderr, "bench_period: --connections takes a number from 1 to 8\n");
        return 2;
    }
    if (!benchco::iniciar("bench_period", n))
        return 2;

    const QString name = QStringLiteral("bench_period_%1").arg(getpid());
    PgConnection admin;
    int rc = 0;
    try {
        admin.open(params(QStringLiteral("postgres")));
        const QString q = admin.quoteIdentifier(name);
        benchco::createDatabase(admin, name);
        // the period run may share the employees among connections of its own: all of them count
        admin.exec(QStringLiteral("ALTER DATABASE %1 SET track_functions = 'all'").arg(q));
        {
            PgConnection db;
            db.open(params(name));
            db.exec(QStringLiteral("SET track_functions = 'all'"));

            QElapsedTimer t;
            t.start();
            const Company co = generate(db, n);
            const double loadS = t.elapsed() / 1000.0;
            std::printf("company: %d employees, %d punches, loaded in %.2f s\n", co.employees, co.punches, loadS);

            TTestSessao ctx;
            ctx.Conn = &db;
            ctx.Grupo = Grupo;
            TApontamentoOpcoes opcoes;
            opcoes.MostrarResumo = false;
            opcoes.Conexoes = connections;
            IniciarApontamento(ctx, opcoes, 1, 1, 2019, false);
            const double server0 = serverMs(db);

            t.restart();
            const TResultadoProcessamento r = ProcessarApontamento(ctx, opcoes);
            const double secs = t.nsecsElapsed() / 1e9;
            const double server = serverMs(db) - server0;

            const int days =
                db.scalar(
                      QStringLiteral("SELECT count(*) FROM dbo.aponta a JOIN dbo.funcionarios f "
                                     "ON f.func_ind = a.apo_func JOIN dbo.empresas e ON e.emp_ind = f.func_empresa "
                                     "WHERE e.emp_grupo = 3000 AND a.apo_data BETWEEN '2019-01-01' AND '2019-01-31'"))
                    .toInt();
            const int filed =
                db
                    .scalar(QStringLiteral(
                        "SELECT count(*) FROM dbo.marcacoes WHERE mrc_grupo = 3000 AND dbo.tk_mrc_no_dia(mrc_status)"))
                    .toInt();
            struct rusage ru {};
            getrusage(RUSAGE_SELF, &ru);
            std::printf("processed: %d of %d employees (%d errors%s), %d employee-days, %d punches filed\n",
                        r.Processados, r.Total, r.Erros, r.Cancelado ? ", cancelled" : "", days, filed);
            std::printf("total seconds: %.2f\n", secs);
            std::printf("peak client memory: %.1f MiB\n", ru.ru_maxrss / 1024.0);
            const int conexoes =
                std::clamp(std::min(connections > 0 ? connections : QThread::idealThreadCount(), r.Total / 16), 1, 8);
            if (server > 0)
                std::printf("server time share: %.1f%% (%.1f s of server time, up to %d connections)\n",
                            100.0 * (server / 1000.0) / secs, server / 1000.0, conexoes);
            else
                std::printf("server time share: n/a\n");
            // where the server spent its time (own time of each stored function, all calls)
            const PgResult hot = db.exec(QStringLiteral("SELECT funcname, calls, round(self_time::numeric, 0), "
                                                        "round(total_time::numeric, 0) FROM pg_stat_user_functions "
                                                        "WHERE schemaname = 'dbo' ORDER BY self_time DESC LIMIT 10"));
            std::printf("server hot spots (function, calls, own ms, total ms):\n");
            for (int i = 0; i < hot.rowCount(); ++i)
                std::printf("  %-40s %9d %9s %9s\n", qPrintable(hot.value(i, 0).toString()), hot.value(i, 1).toInt(),
                            qPrintable(hot.value(i, 2).toString()), qPrintable(hot.value(i, 3).toString()));
            // the same month processed again, nothing changed: the second run rebuilds the days and
            // keeps the fingerprints of those it left unchanged, the third leaves those days alone
            for (int k = 2; k <= (once ? 1 : 3); ++k) {
                QElapsedTimer rt;
                rt.start();
                const TResultadoProcessamento rr = ProcessarApontamento(ctx, opcoes);
                const double rs = rt.nsecsElapsed() / 1e9;
                std::printf("run %d: %.2f s, %.0f employee-days/s (%d errors)\n", k, rs, rs > 0 ? days / rs : 0.0,
                            rr.Erros);
                if (rr.Erros > 0)
                    rc = 1;
            }
            serverMs(db);
            const PgResult hot3 = db.exec(QStringLiteral("SELECT funcname, calls, round(self_time::numeric, 0), "
                                                         "round(total_time::numeric, 0) FROM pg_stat_user_functions "
                                                         "WHERE schemaname = 'dbo' ORDER BY self_time DESC LIMIT 10"));
            std::printf("server hot spots of the three runs (function, calls, own ms, total ms):\n");
            for (int i = 0; i < hot3.rowCount(); ++i)
                std::printf("  %-40s %9d %9s %9s\n", qPrintable(hot3.value(i, 0).toString()), hot3.value(i, 1).toInt(),
                            qPrintable(hot3.value(i, 2).toString()), qPrintable(hot3.value(i, 3).toString()));
            std::printf("employee-days/s: %.0f\n", secs > 0 ? days / secs : 0.0);
            if (r.Erros > 0 || r.Processados != r.Total)
                rc = 1;
            db.close();
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_period: %s\n", e.what());
        rc = 1;
    }
    benchco::encerrar(admin, name, keep, "bench_period");
    return rc;
}
