// Timesheet benchmark: on the generated company of bench_period, January 2019 is processed and the
// regulation-layout timesheet ("Espelho de Ponto") of all N employees is written to a PDF, each page
// as it is laid out (as the preview's "Salvar Relatório" writes it). Prints the pages, the seconds,
// the server's hot spots and the client's peak memory of the timesheet alone; the last line is
// "pages/s: N, peak memory (VmHWM): M MiB". The database is dropped at the end.
//
//   bench_timesheet [--employees N] [--collected] [--keep]   (connection: TAVRINO_TEST_PGHOST/PORT/USER/PASSWORD)
//
// --collected lays out every page first and then writes the PDF, for comparison.

#include "BenchOptions.h"
#include "Apontamento.h"
#include "BenchCompany.h"
#include "PgConnection.h"
#include "TestSessao.h"
#include "TrelEspelho.h"
#include "WDialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

using namespace benchco;

namespace {

// The process's peak resident memory in KiB (VmHWM), 0 when unknown.
long peakKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Starts the peak over from the memory in use now, so that the period run before does not count.
bool resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// The client's own processor seconds so far (user and system): a figure the machine's load hardly moves.
double cpuSeconds()
{
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

double serverMs(PgConnection& db)
{
    db.exec(QStringLiteral("SELECT pg_stat_clear_snapshot()"));
    return db
        .scalar(
            QStringLiteral("SELECT coalesce(sum(self_time), 0) FROM pg_stat_user_functions WHERE schemaname = 'dbo'"))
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
    const QCommandLineOption collectedOption =
        benchopt::Opcao("collected", "Monta todas as páginas antes de gravar o PDF.");
    const QCommandLineOption keepOption = benchopt::Opcao("keep", "Mantém o banco de dados (para o perfil).");
    benchopt::Ler(parser, {employees, collectedOption, keepOption});
    const int n = parser.value(employees).toInt();
    const bool collected = parser.isSet(collectedOption), keep = parser.isSet(keepOption);
    if (!benchco::iniciar("bench_timesheet", n))
        return 2;

    const QString name = QStringLiteral("bench_timesheet_%1").arg(getpid());
    PgConnection admin;
    int rc = 0;
    try {
        admin.open(params(QStringLiteral("postgres")));
        benchco::createDatabase(admin, name);
        admin.exec(QStringLiteral("ALTER DATABASE %1 SET track_functions = 'all'").arg(admin.quoteIdentifier(name)));
        {
            PgConnection db;
            db.open(params(name));
            const Company co = generate(db, n);
            db.exec(QStringLiteral(
                "UPDATE dbo.funcionarios SET func_pis = (10000000000 + func_ind)::text WHERE func_pis IS NULL"));
            TTestSessao ctx;
            ctx.Conn = &db;
            ctx.Grupo = Grupo;
            TApontamentoOpcoes opcoes;
            opcoes.MostrarResumo = false;
            IniciarApontamento(ctx, opcoes, 1, 1, 2019, false);
            const TResultadoProcessamento r = ProcessarApontamento(ctx, opcoes);
            std::printf("company: %d employees, %d punches, %d of %d processed\n", co.employees, co.punches,
                        r.Processados, r.Total);
            if (r.Erros > 0 || r.Processados != r.Total)
                rc = 1;

            db.exec(QStringLiteral(
                "DROP TABLE IF EXISTS pg_temp.dbtfuncionarios; CREATE TEMP TABLE dbtfuncionarios (func integer)"));
            db.exec(QStringLiteral("INSERT INTO dbtfuncionarios SELECT func_ind FROM dbo.funcionarios "
                                   "WHERE dbo.fn_departamentopertencente(func_empresa, $1) = 1"),
                    {Empresa});
            const int funcs = db.scalar(QStringLiteral("SELECT count(*) FROM dbtfuncionarios")).toInt();
            EspelhoConfig cfg;  // the regulation layout with results and variables
            QTemporaryDir dir;
            const QString pdf = dir.path() + QStringLiteral("/espelho.pdf");
            const bool reset = resetPeak();
            const long before = peakKiB();
            const double server0 = serverMs(db);

            const double cpu0 = cpuSeconds();
            QElapsedTimer t;
            t.start();
            int pages = 0;
            double buildS = 0;
            if (collected) {
                const WReport rep = BuildEspelho(db, Inicio, Fim, cfg, QDateTime::currentDateTime());
                buildS = t.nsecsElapsed() / 1e9;
                rep.savePdf(pdf);
                pages = rep.pages.size();
            } else {
                pages = SalvarEspelhoPdf(db, Inicio, Fim, cfg, QDateTime::currentDateTime(), pdf);
            }
            const double secs = t.nsecsElapsed() / 1e9;

            const double cpu = cpuSeconds() - cpu0;
            const double server = serverMs(db) - server0;
            const long peak = peakKiB();
            std::printf("timesheet: %d employees, %d pages, %lld bytes of PDF\n", funcs, pages, QFileInfo(pdf).size());
            if (collected)
                std::printf("seconds: %.2f (pages built in %.2f, written in %.2f; server functions %.2f)\n", secs,
                            buildS, secs - buildS, server / 1000.0);
            else
                std::printf("seconds: %.2f, streamed (server functions %.2f)\n", secs, server / 1000.0);
            std::printf("client processor seconds: %.2f\n", cpu);
            std::printf("memory before the timesheet: %.1f MiB%s\n", before / 1024.0, reset ? "" : " (peak not reset)");
            const PgResult hot = db.exec(QStringLiteral("SELECT funcname, calls, round(self_time::numeric, 0), "
                                                        "round(total_time::numeric, 0) FROM pg_stat_user_functions "
                                                        "WHERE schemaname = 'dbo' ORDER BY self_time DESC LIMIT 8"));
            std::printf("server hot spots of the whole run (function, calls, own ms, total ms):\n");
            for (int i = 0; i < hot.rowCount(); ++i)
                std::printf("  %-40s %9d %9s %9s\n", qPrintable(hot.value(i, 0).toString()), hot.value(i, 1).toInt(),
                            qPrintable(hot.value(i, 2).toString()), qPrintable(hot.value(i, 3).toString()));
            if (pages < funcs)
                rc = 1;
            std::printf("pages/s: %.1f, peak memory (VmHWM): %.1f MiB\n", secs > 0 ? pages / secs : 0.0, peak / 1024.0);
            db.close();
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_timesheet: %s\n", e.what());
        rc = 1;
    }
    benchco::encerrar(admin, name, keep, "bench_timesheet");
    return rc;
}
