// Payroll text export benchmark: the generated company of N employees has its January processed,
// with payroll events, overtime bands, a layout and some typed variables; then the payroll file
// of the whole company is written as the export command writes it, three times. Prints each
// run's seconds and the file's lines; the last line is "employees/s: N" for the median run. The
// database is dropped at the end.
//
//   bench_payroll [--employees N] [--output FILE] [--keep]   (connection: TAVRINO_TEST_PGHOST/PORT/USER/PASSWORD)
//   --output keeps a copy of the file, to compare the lines of two builds; --keep keeps the database
//   (its name is printed) to time the stored code by hand.

#include "BenchOptions.h"
#include "Apontamento.h"
#include "BenchCompany.h"
#include "ExportacaoFolha.h"
#include "PgConnection.h"
#include "TestSessao.h"
#include "WDialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include <algorithm>
#include <cstdio>

using namespace benchco;

namespace {
// Events, bands, the parameter table's postings, the group's layout and typed variables.
const char* const Folha = R"SQL(
INSERT INTO dbo.eventos (eve_ind, eve_grupo, eve_cod, eve_descricao, eve_porcentagem) VALUES
  (3010, 3000, 10, 'TRABALHADAS', NULL), (3020, 3000, 20, 'ATRASOS', NULL), (3030, 3000, 30, 'DESC DSR', NULL),
  (3040, 3000, 40, 'FALTAS', NULL), (3060, 3000, 60, 'NOTURNO', 20), (3071, 3000, 71, 'EXTRA 50%', 50),
  (3072, 3000, 72, 'EXTRA 60%', 60), (3073, 3000, 73, 'EXTRA 100%', 100), (3081, 3000, 81, 'EXTRA NOTURNA', 50),
  (3090, 3000, 90, 'PREMIO', NULL);
INSERT INTO dbo.faixas (fai_ind, fai_grupo, fai_descricao, fai_ate1, fai_ate2, fai_ate3, fai_evento1, fai_evento2, fai_evento3,
  fai_not_ate1, fai_not_evento1) VALUES (3000, 3000, 'Faixas', '2:00', '2:00', '1:00', 3071, 3072, 3073, '5:00', 3081);
UPDATE dbo.parametros SET par_tipo_lancamento_trab = 'M', par_eventotrab = 3010, par_eventoatr = 3020, par_eventoddsr = 3030,
  par_eventofaltas = 3040, par_tipolancamentofaltas = 'D', par_eventonot1 = 3060, par_extras_faixa = 3000,
  par_extrasf_faixa = 3000, par_tipo_faixa_extra = 'M' WHERE par_ind = 3000;
UPDATE dbo.empresas SET emp_codfolha = '77' WHERE emp_ind = 3000;
UPDATE dbo.funcionarios SET func_reg = (func_ind - 100000 + 1)::text WHERE func_ind >= 100000;
INSERT INTO dbo.configvariaveis (lva_grupo, lva_iniemp, lva_tamemp, lva_aliemp, lva_zeremp,
  lva_inireg, lva_tamreg, lva_alireg, lva_zerreg, lva_inieve, lva_tameve, lva_alieve, lva_zereve,
  lva_inihoras, lva_tamhoras, lva_alihoras, lva_zerhoras, lva_inivalor, lva_tamvalor, lva_alivalor, lva_zervalor,
  lva_decimal, lva_horfordec, lva_semprepreencherzeros,
  lva_iniinfovalor, lva_taminfovalor, lva_infovalhoras, lva_infovaldeci, lva_infovaldias,
  lva_inimov1, lva_tammov1, lva_inimov2, lva_tammov2, lva_formatodatamov,
  lva_inifixo1, lva_tamfixo1, lva_fixo1cont, lva_inifixo2, lva_tamfixo2, lva_fixo2cont,
  lva_falta_inifixo1, lva_falta_tamfixo1, lva_falta_fixo1cont, lva_falta_inidata, lva_falta_tamdata,
  lva_falta_formato, lva_falta_inifixo2, lva_falta_tamfixo2, lva_falta_fixo2cont) VALUES
  (3000, 1, 4, 'D', 1,  5, 6, 'D', 1,  11, 4, 'E', 0,  15, 6, 'D', 1,  21, 9, 'D', 1,  ',', 1, 1,
   30, 2, 'H', 'V', 'D',  32, 6, 38, 6, 'AAAAMM',  44, 5, 'FOLHA', 49, 3, 'ÇÃO',
   1, 2, 'FA', 3, 8, 'DDMMAAAA', 11, 3, '040');
INSERT INTO dbo.variaveis (var_func, var_evento, var_hora, var_valor, var_mes, var_ano, var_lancadopor)
  SELECT func_ind, 3090, CASE WHEN func_ind % 2 = 0 THEN '1:30' END, CASE WHEN func_ind % 2 = 1 THEN 150.25 END, 1, 2019, 1
    FROM dbo.funcionarios WHERE func_ind >= 100000 AND func_ind % 5 = 0;
)SQL";
}  // namespace

// The exit code is 2 when the options are refused, 1 when an exception ends the run or an export
// writes no lines, and 0 otherwise. The payroll setup and the month's processing come before the
// timed part, so the runs measure the export alone.
int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so the variable has to be
    // set before that. A value already in the environment is kept, and without one the benchmark
    // needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption employees = benchopt::Valor("employees", "Funcionários da empresa gerada.", "1000");
    const QCommandLineOption outputOption(QStringLiteral("output"), QStringLiteral("Guarda uma cópia do arquivo."),
                                          QStringLiteral("FILE"));
    const QCommandLineOption keepOption = benchopt::Opcao("keep", "Mantém o banco de dados.");
    benchopt::Ler(parser, {employees, outputOption, keepOption});
    // toInt gives 0 for text that is not a number, so a mistyped count reaches iniciar below as 0.
    const int n = parser.value(employees).toInt();
    const QString output = parser.value(outputOption);
    const bool keep = parser.isSet(keepOption);
    if (!benchco::iniciar("bench_payroll", n))
        return 2;

    // The process id keeps the databases of simultaneous runs apart: process 4321 works in
    // bench_payroll_4321.
    const QString name = QStringLiteral("bench_payroll_%1").arg(getpid());
    // The connection and rc are declared outside the try block because the cleanup and the return
    // after it need both, even when an exception cut the run short.
    PgConnection admin;
    int rc = 0;
    try {
        // PostgreSQL refuses to drop the database a session is connected to, so the administrative
        // connection stays on postgres and the work goes through a second one.
        admin.open(params(QStringLiteral("postgres")));
        benchco::createDatabase(admin, name);
        {
            // This connection lives in its own block so that it is gone before encerrar runs, also
            // when an exception unwinds it: an open session would block a DROP DATABASE.
            PgConnection db;
            db.open(params(name));
            const Company co = generate(db, n);
            // Runs after generate because its UPDATE statements and the INSERT from
            // dbo.funcionarios act only on rows that already exist; on an empty table they would
            // change nothing and raise no error. The text holds accented letters, hence fromUtf8.
            db.exec(QString::fromUtf8(Folha));
            TTestSessao ctx;
            ctx.Conn = &db;
            ctx.Grupo = Grupo;
            TApontamentoOpcoes opcoes;
            opcoes.MostrarResumo = false;
            IniciarApontamento(ctx, opcoes, 1, 1, 2019, false);
            const TResultadoProcessamento r = ProcessarApontamento(ctx, opcoes);
            // The tables were just filled in bulk; fresh statistics let the planner see their real
            // sizes in the first timed run instead of depending on when autovacuum gets to them.
            db.exec(QStringLiteral("ANALYZE"));
            std::printf("company: %d employees, %d punches, %d of %d processed\n", co.employees, co.punches,
                        r.Processados, r.Total);

            // The directory and the file in it are deleted when this block ends, so a copy asked
            // for with --output has to be taken before that.
            QTemporaryDir dir;
            const QString file = dir.filePath(QStringLiteral("folha.txt"));
            QList<double> runs;
            for (int k = 0; k < 3; ++k) {
                // A new timer for each run, read right after the export returns, leaves the
                // printing out of the measurement. All three runs write to the same path.
                QElapsedTimer t;
                t.start();
                const TArquivoFolha res = GerarArquivoVariaveisFolha(db, Empresa, Inicio, Fim, file);
                const double secs = t.nsecsElapsed() / 1e9;
                runs << secs;
                std::printf("run %d: %.3f s, %d lines, %lld warnings\n", k + 1, secs, res.Linhas,
                            qlonglong(res.Avisos.size()));
                // An export without lines fails the benchmark even though nothing was thrown; the
                // remaining runs still take place and their times are printed.
                if (res.Linhas == 0)
                    rc = 1;
            }
            if (!output.isEmpty()) {
                // QFile::copy does not overwrite an existing file, so an older copy is removed
                // first. What is copied is the file left by the third run.
                QFile::remove(output);
                QFile::copy(file, output);
            }
            // With three runs sorted, index 1 is the median: 0.90, 0.70 and 0.80 s become 0.70,
            // 0.80, 0.90 and give 0.80. Changing the number of runs means changing this index too.
            std::sort(runs.begin(), runs.end());
            const double median = runs[1];
            std::printf("median: %.3f s for %d employees (target < 1 s for 1,000)\n", median, n);
            // The median is a double, so the division keeps its fraction: 1000 employees in 0.80 s
            // print 1250. A median of zero prints 0 instead of dividing by it.
            std::printf("employees/s: %.0f\n", median > 0 ? n / median : 0.0);
            db.close();
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_payroll: %s\n", e.what());
        rc = 1;
    }
    // Reached after success and after a caught exception alike, once the working connection is out
    // of scope.
    benchco::encerrar(admin, name, keep, "bench_payroll");
    return rc;
}
