// Legal files benchmark: the generated company of N employees has its January processed, then the
// AFDT and the ACJEF of the whole company are written as the window writes them. Prints each
// file's seconds, records and size; the last line is "employee-days/s: N" over both files
// (employee-days of the month divided by the seconds of the two runs). Each file is then read back
// by the tests' layout reader and its problems counted (none expected). The database is dropped at
// the end.
//
//   bench_legal [--employees N]   (connection: TAVRINO_TEST_PGHOST/PORT/USER/PASSWORD)

#include "BenchOptions.h"
#include "Apontamento.h"
#include "ArquivosPortaria.h"
#include "BenchCompany.h"
#include "LegalLayout.h"
#include "PgConnection.h"
#include "TestSessao.h"
#include "WDialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <unistd.h>

#include <cstdio>

using namespace benchco;

// Times the writing of two legal files for a whole company and checks what was written. The order
// matters: employees are generated and given the data the files need, January is processed into
// days, and only then are the files made from those days. Both files use the same connection and
// folder, and their times are added up for the final rate. A generation error or a layout problem
// in either one makes the exit code 1.
int main(int argc, char** argv)
{
    // Has to be set before QApplication is constructed, which picks its platform then. Offscreen
    // lets the program run without a display, and a value already set is respected.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption employees = benchopt::Valor("employees", "Funcionários da empresa gerada.", "1000");
    benchopt::Ler(parser, {employees});
    const int n = parser.value(employees).toInt();
    // Ends with 2 before any database has been created, so there is nothing to clean up.
    if (!benchco::iniciar("bench_legal", n))
        return 2;

    const QString name = QStringLiteral("bench_legal_%1").arg(getpid());
    PgConnection admin;
    int rc = 0;
    try {
        admin.open(params(QStringLiteral("postgres")));
        benchco::createDatabase(admin, name);
        {
            PgConnection db;
            db.open(params(name));
            const Company co = generate(db, n);
            db.exec(QStringLiteral("INSERT INTO dbo.configponto (cfgp_grupo, cfgp_numero_fabricacao_rep) VALUES ($1, "
                                   "'00004000010000123')"),
                    {Grupo});
            // the generated employees have no PIS; the files need one
            db.exec(QStringLiteral(
                "UPDATE dbo.funcionarios SET func_pis = (10000000000 + func_ind)::text WHERE func_pis IS NULL"));
            TTestSessao ctx;
            ctx.Conn = &db;
            ctx.Grupo = Grupo;
            TApontamentoOpcoes opcoes;
            // Nobody is there to answer a summary during a benchmark run.
            opcoes.MostrarResumo = false;
            IniciarApontamento(ctx, opcoes, 1, 1, 2019, false);
            const TResultadoProcessamento r = ProcessarApontamento(ctx, opcoes);
            // Counts the day rows that exist after processing, not employees times 31, so the rate
            // rests on days really built.
            const int days =
                db.scalar(
                      QStringLiteral("SELECT count(*) FROM dbo.aponta a JOIN dbo.funcionarios f "
                                     "ON f.func_ind = a.apo_func JOIN dbo.empresas e ON e.emp_ind = f.func_empresa "
                                     "WHERE e.emp_grupo = 3000 AND a.apo_data BETWEEN '2019-01-01' AND '2019-01-31'"))
                    .toInt();
            std::printf("company: %d employees, %d punches, %d of %d processed, %d employee-days\n", co.employees,
                        co.punches, r.Processados, r.Total, days);

            QTemporaryDir dir;
            double total = 0;
            for (ArquivoLegal tipo : {ArquivoLegal::Afdt, ArquivoLegal::Acjef}) {
                // Made anew for each file, so the second starts from a clean list and not from
                // what the first left. A temporary table is visible only to the session that
                // created it, so it must be filled on the connection that GerarArquivoLegal is
                // given.
                db.exec(QStringLiteral(
                    "DROP TABLE IF EXISTS pg_temp.dbtfuncionarios; CREATE TEMP TABLE dbtfuncionarios (func integer)"));
                db.exec(QStringLiteral("INSERT INTO dbtfuncionarios SELECT func_ind FROM dbo.funcionarios "
                                       "WHERE dbo.fn_departamentopertencente(func_empresa, $1) = 1"),
                        {Empresa});
                GeracaoLegal g;
                g.tipo = tipo;
                g.departamento = Empresa;
                g.grupo = Grupo;
                g.inicio = Inicio;
                g.fim = Fim;
                g.pasta = dir.path();
                g.geracao = QDateTime::currentDateTime();
                // Started after the employee list is filled, so only the generation itself is
                // timed.
                QElapsedTimer t;
                t.start();
                const ResultadoLegal res = GerarArquivoLegal(db, g);
                const double secs = t.nsecsElapsed() / 1e9;
                total += secs;
                std::printf("%s: %.2f s, %d records, %lld bytes, %lld log lines%s%s\n",
                            tipo == ArquivoLegal::Afdt ? "afdt" : "acjef", secs, res.registros,
                            QFileInfo(res.arquivo).size(), qlonglong(res.log.size()),
                            res.erro.isEmpty() ? "" : ", error: ", qPrintable(res.erro));
                // Marks the run as failed but goes on, so the other file is still written and
                // measured.
                if (!res.erro.isEmpty() || res.arquivo.isEmpty())
                    rc = 1;
                QFile f(res.arquivo);
                // The file is read back outside the timed part. One that cannot be opened is
                // passed on as empty content, and the layout is chosen to match the type just
                // written.
                const QStringList problems =
                    legallayout::Check(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(),
                                       tipo == ArquivoLegal::Afdt ? legallayout::afdt() : legallayout::acjef());
                std::printf(
                    "  layout problems: %lld%s%s\n", qlonglong(problems.size()),
                    problems.isEmpty() ? "" : ", first: ", problems.isEmpty() ? "" : qPrintable(problems.first()));
                if (!problems.isEmpty())
                    rc = 1;
            }
            // The target is only printed; missing it does not change the exit code.
            std::printf("both files: %.2f s (target < 10 s)\n", total);
            // The month's days count once against the time of both files: 20,000 days in 8 s give
            // 2,500, not 5,000.
            std::printf("employee-days/s: %.0f\n", total > 0 ? days / total : 0.0);
            db.close();
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_legal: %s\n", e.what());
        rc = 1;
    }
    // Has its own try block so that the database is dropped after a failed run as well. A failure
    // here is reported without changing the result.
    try {
        if (admin.isOpen())
            admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(admin.quoteIdentifier(name)));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_legal: cleaning up: %s\n", e.what());
    }
    return rc;
}
