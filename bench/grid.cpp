// Punch grid benchmark: on the generated company of bench_period, January 2019 is processed and
// the main window's punch grid is filled through its own fill routines: one employee's month
// (employee mode) and one day of the whole company of N employees (date mode). Prints the rows and
// the fill times (best, median, worst over repeated fills, and the server's part of them); the last
// line is "department-day ms: N" (the median fill of the company's day). The database is dropped
// at the end.
//
//   bench_grid [--employees N] [--baseline M] [--quick] [--keep]
//   (connection: TAVRINO_TEST_PGHOST/PORT/USER/PASSWORD)
//
// --quick builds only the days the fills read (the employee's month and everyone's day) instead of
// the whole period. --baseline M also loads a company of M employees and fills its day in turn
// with the N-employee one, in the same sitting, and prints the ratio of the two medians (linear is
// N/M).

#include "BenchOptions.h"
#include "Apontamento.h"
#include "BenchCompany.h"
#include "PgConnection.h"
#include "TestSessao.h"
#include "TDescDsrBracket.h"
#include "TPunchGrid.h"
#include "WDialogs.h"

#include <QApplication>
#include <QElapsedTimer>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct Figures {
    double best = 0, median = 0, worst = 0;
};

Figures measure(int runs, const std::function<void()>& run)
{
    std::vector<double> ms;
    run();  // warm: plans and caches
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms.front(), ms[ms.size() / 2], ms.back()};
}

const int Func = 100000;  // a commercial-hours employee with a full month
const QDate Dia(2019, 1, 15);

void print(const char* what, const Figures& f)
{
    std::printf("%-34s best %8.1f ms, median %8.1f ms, worst %8.1f ms\n", what, f.best, f.median, f.worst);
}

// A generated company with its January processed (or only the days the fills read).
struct Empresa {
    QString name;
    PgConnection db;
};

void preparar(PgConnection& admin, Empresa& e, int n, bool quick, int& rc)
{
    benchco::createDatabase(admin, e.name);
    e.db.open(benchco::params(e.name));
    QElapsedTimer t;
    t.start();
    const benchco::Company co = benchco::generate(e.db, n);
    std::printf("company: %d employees, %d punches, loaded in %.2f s\n", co.employees, co.punches,
                t.elapsed() / 1000.0);

    TTestSessao ctx;
    ctx.Conn = &e.db;
    ctx.Grupo = benchco::Grupo;
    TApontamentoOpcoes opcoes;
    opcoes.MostrarResumo = false;
    IniciarApontamento(ctx, opcoes, 1, 1, 2019, false);
    t.restart();
    if (quick) {
        TDescDsrBracket bracket(e.db);
        e.db.exec(QStringLiteral("SELECT dbo.criar_apontamento(p_func => $1, p_data1 => $2, p_data2 => $3)"),
                  {Func, benchco::Inicio, benchco::Fim});
        e.db.exec(QStringLiteral("SELECT dbo.criar_apontamento(p_func => f.func_ind, p_data1 => $1, p_data2 => $1) "
                                 "FROM dbo.funcionarios f WHERE f.func_ind <> $2 ORDER BY f.func_ind"),
                  {Dia, Func});
        bracket.close();
    } else {
        const TResultadoProcessamento r = ProcessarApontamento(ctx, opcoes);
        if (r.Erros > 0 || r.Processados != r.Total)
            rc = 1;
    }
    e.db.exec(QStringLiteral("ANALYZE dbo.aponta, dbo.calculo, dbo.preaponta, dbo.marcacoes, dbo.bcohoras"));
    std::printf("days built%s in %.2f s\n", quick ? " (quick)" : "", t.elapsed() / 1000.0);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption employees = benchopt::Valor("employees", "Funcionários da empresa gerada.", "1000");
    const QCommandLineOption quickOption = benchopt::Opcao("quick", "Constrói só os dias que as cargas leem.");
    const QCommandLineOption keepOption = benchopt::Opcao("keep", "Mantém o banco de dados.");
    const QCommandLineOption baselineOption =
        benchopt::Valor("baseline", "Também mede o dia de uma empresa de M funcionários, alternado.", "0");
    benchopt::Ler(parser, {employees, baselineOption, quickOption, keepOption});
    const int n = parser.value(employees).toInt();
    const int baseline = parser.value(baselineOption).toInt();
    const bool quick = parser.isSet(quickOption), keep = parser.isSet(keepOption);
    if (!benchco::iniciar("bench_grid", n))
        return 2;

    Empresa main, base;
    main.name = QStringLiteral("bench_grid_%1").arg(getpid());
    base.name = QStringLiteral("bench_grid_%1_base").arg(getpid());
    PgConnection admin;
    int rc = 0;
    try {
        admin.open(benchco::params(QStringLiteral("postgres")));
        if (baseline > 0)
            preparar(admin, base, baseline, quick, rc);
        preparar(admin, main, n, quick, rc);
        PgConnection& db = main.db;

        TPunchGrid grid;
        grid.resize(1100, 600);
        const Figures month = measure(30, [&] { grid.FillEmployee(db, Func, benchco::Inicio, benchco::Fim, true); });
        const int monthRows = grid.RowCount() - grid.FixedRows();
        const Figures monthServer = measure(30, [&] {
            db.exec(QStringLiteral(
                        "SELECT * FROM dbo.rst_apontamento(p_func => $1, p_datainicial => $2, p_datafinal => $3, "
                        "p_exibir_pre_assinalados => 1)"),
                    {Func, benchco::Inicio, benchco::Fim});
        });
        // the department days of the two companies in turn, so that both see the same machine
        std::vector<double> dayMs, baseMs;
        int dayRows = 0, baseRows = 0;
        for (int i = 0; i <= 9; ++i) {
            QElapsedTimer t;
            t.start();
            grid.FillDate(db, benchco::Empresa, Dia);
            if (i > 0)  // the first of each warms plans and caches
                dayMs.push_back(t.nsecsElapsed() / 1e6);
            dayRows = grid.RowCount() - grid.FixedRows();
            if (baseline > 0) {
                t.restart();
                grid.FillDate(base.db, benchco::Empresa, Dia);
                if (i > 0)
                    baseMs.push_back(t.nsecsElapsed() / 1e6);
                baseRows = grid.RowCount() - grid.FixedRows();
            }
        }
        auto figures = [](std::vector<double> ms) {
            std::sort(ms.begin(), ms.end());
            return Figures{ms.front(), ms[ms.size() / 2], ms.back()};
        };
        const Figures day = figures(dayMs);
        const Figures dayServer = measure(5, [&] {
            db.exec(QStringLiteral("SELECT * FROM dbo.rst_apontamento_data(p_data => $1, p_depto => $2)"),
                    {Dia, benchco::Empresa});
        });
        std::printf("employee-month: %d rows\n", monthRows);
        print("employee-month fill:", month);
        print("employee-month server query:", monthServer);
        std::printf("employee-month ms: %.0f\n", month.median);
        if (baseline > 0) {
            const Figures b = figures(baseMs);
            std::printf("department day (%d employees): %d rows\n", baseline, baseRows);
            print("department day fill:", b);
            std::printf("department day (%d employees): %d rows\n", n, dayRows);
            print("department day fill:", day);
            print("department day server query:", dayServer);
            std::printf("ratio %d/%d employees: %.2f (linear %.2f)\n", n, baseline,
                        b.median > 0 ? day.median / b.median : 0.0, double(n) / baseline);
        } else {
            std::printf("department day (%d employees): %d rows\n", n, dayRows);
            print("department day fill:", day);
            print("department day server query:", dayServer);
        }
        std::printf("department-day ms: %.0f\n", day.median);
        main.db.close();
        base.db.close();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_grid: %s\n", e.what());
        rc = 1;
    }
    if (baseline > 0)
        benchco::encerrar(admin, base.name, keep, "bench_grid");
    benchco::encerrar(admin, main.name, keep, "bench_grid");
    return rc;
}
