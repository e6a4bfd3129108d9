// Punch-import benchmark: a generated company of N employees (commercial schedule, days built for
// 60 days) and its AFD file (header, company, clock-adjustment and employee records, four punches
// a workday per employee, trailer; written to disk as it is generated) are checked and imported
// through the routines the import wizard uses. Prints the check and import times, punches per
// second and the peak client memory; the last line is "punches/s: N". The database and the file
// are removed at the end.
//
// The same file is then imported again (every punch already stored); its rate is printed too.
//
//   bench_import [--employees N] [--connections N]   (connection: TAVRINO_TEST_PGHOST/PORT/USER/PASSWORD;
//                                                     connections of the import: one per core, at most eight)

#include "BenchOptions.h"
#include "BenchCompany.h"
#include "ImportarMarcacoes.h"
#include "PgConnection.h"
#include "SqlScripts.h"
#include "TDescDsrBracket.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace {

// The SQL in Schema repeats this number as a literal, so both must change together.
constexpr int Grupo = 4000;
const QDate Inicio(2019, 1, 1);
// 31 days of January, 28 of February and 1 March make 60. The AFD header carries the same two
// dates as fixed text and must follow any change here.
const QDate Fim(2019, 3, 1);  // 60 days

using benchco::params;

// Reads one line of the process status, such as "VmRSS:   20480 kB": the field name is cut off,
// the first word of the rest is taken and 20480 kB becomes 20.0 MiB. A missing field or an
// unreadable file gives 0.
double rssMiB(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith(field))
            return l.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Main splits this text at every semicolon and runs the parts one by one, so no literal in it may
// contain one. $1 is the number of employees. Employee g gets the key 400000 + g, and every
// seventh has func_descdsr set to 1. The four int_faixa pairs leave room around the schedule's
// hours for the spread writeAfd gives the punches.
const char* Schema = R"SQL(
INSERT INTO dbo.grupos (gru_ind, gru_descricao) VALUES (4000, 'Bench');
INSERT INTO dbo.empresas (emp_ind, emp_grupo, emp_cod, emp_nome, emp_cnpj) VALUES (4000, 4000, '700', 'Empresa Bench', '11222333000181');
INSERT INTO dbo.config (cfg_grupo) SELECT 4000 WHERE NOT EXISTS (SELECT 1 FROM dbo.config WHERE cfg_grupo = 4000);
INSERT INTO dbo.parametros (par_ind, par_grupo, par_descricao) VALUES (4000, 4000, 'Padrão');
INSERT INTO dbo.expedientes (int_ind, int_grupo, int_cod, int_descricao, int_tipotempo, int_periodo_unico,
    int_hora1, int_hora2, int_hora3, int_hora4, int_faixa11, int_faixa12, int_faixa21, int_faixa22,
    int_faixa31, int_faixa32, int_faixa41, int_faixa42) VALUES
 (4001, 4000, 1, 'Comercial', 'F', 0, '1900-01-01 08:00', '1900-01-01 12:00', '1900-01-01 13:00', '1900-01-01 17:00',
  '1900-01-01 05:00', '1900-01-01 10:00', '1900-01-01 10:01', '1900-01-01 12:40',
  '1900-01-01 12:41', '1900-01-01 15:00', '1900-01-01 15:01', '1900-01-01 23:59');
INSERT INTO dbo.funcionarios (func_ind, func_empresa, func_nome, func_dt_adm, func_pwd, func_tabparam, func_valordsr,
    func_descdsr, func_pis)
SELECT 400000 + g, 4000, 'Funcionário ' || lpad(g::text, 5, '0'), '2015-03-02', '', 4000, '1900-01-01 07:20',
       CASE WHEN g % 7 = 0 THEN 1 ELSE 0 END, (10000000000 + g)::text
  FROM generate_series(1, $1) g;
INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario)
SELECT 400000 + g, 0, '2015-03-02', 4001 FROM generate_series(1, $1) g;
)SQL";

// Must give the same number as func_pis in Schema, since it is what ties a punch record to its
// employee. The LL suffix is needed because the sum does not fit in 32 bits.
QByteArray pisOf(int g) { return QByteArray::number(10000000000LL + g); }

// The AFD as a clock leaves it; returns the number of punch records.
int writeAfd(const QString& path, int n)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw WError(QStringLiteral("cannot write ") + path);
    int nsr = 1;
    // Each call uses up one number, so it must be called exactly once per record and in file
    // order. The header and the trailer carry fixed numbers instead and leave the sequence alone.
    auto nsrText = [&] { return QByteArray::number(nsr++).rightJustified(9, '0'); };
    // Fields have fixed widths and no separators, so every text is padded to its full length; a
    // shorter one would shift all that follows it.
    f.write(QByteArray("000000000") + "1" + "1" + "11222333000181" + QByteArray(12, '0') +
            QByteArray("EMPRESA BENCH").leftJustified(150, ' ') + "00004003650000001" + "01012019" + "01032019" +
            "020320191200\r\n");
    f.write(nsrText() + "2" + "020120190800" + "1" + "11222333000181" + QByteArray(12, '0') +
            QByteArray("EMPRESA BENCH").leftJustified(150, ' ') + QByteArray("RUA UM").leftJustified(100, ' ') +
            "\r\n");
    int punches = 0, adjustments = 0;
    const int times[4] = {8 * 60, 12 * 60, 13 * 60, 17 * 60};
    // Goes day by day and through all employees within each day, so one employee's punches lie
    // scattered over the file. The period has 44 weekdays, which makes 176 punches per employee,
    // or 105,600 for the default 600.
    for (QDate d = Inicio; d <= Fim; d = d.addDays(1)) {
        if (d.dayOfWeek() >= 6)
            continue;
        // Weekends have been skipped by now, but 15 January and 15 February 2019 are both
        // weekdays, so the file gets two of these records.
        if (d.day() == 15) {  // a clock adjustment record now and then
            f.write(nsrText() + "4" + d.toString(QStringLiteral("ddMMyyyy")).toLatin1() + "0700" +
                    d.toString(QStringLiteral("ddMMyyyy")).toLatin1() + "0701\r\n");
            ++adjustments;
        }
        for (int g = 1; g <= n; ++g)
            for (int k = 0; k < 4; ++k) {
                // Shifts each time by -5 to +5 minutes, the same on every run. Employee 1 on day 1
                // gets (7 + 3 + 0) % 11 - 5 = 5 for the first punch, so 08:05, and (7 + 3 + 1) %
                // 11 - 5 = -5 for the second, so 11:55. So small a shift keeps the four punches in
                // order and each within its own int_faixa range.
                const int m = times[k] + (g * 7 + d.day() * 3 + k) % 11 - 5;
                f.write(nsrText() + "3" + d.toString(QStringLiteral("ddMMyyyy")).toLatin1() +
                        QByteArray::number(m / 60).rightJustified(2, '0') +
                        QByteArray::number(m % 60).rightJustified(2, '0') + "0" + pisOf(g) + "\r\n");
                ++punches;
            }
    }
    // Only employee 1 gets an employee record, which is why the trailer's last count is 1.
    f.write(nsrText() + "5" + "020120190800" + "I" + "0" + pisOf(1) +
            QByteArray("FUNCIONARIO 00001").leftJustified(52, ' ') + "\r\n");
    // the trailer counts the records of types 2 to 5: one company record, the punches, the adjustments, one employee record
    auto count = [](int c) { return QByteArray::number(c).rightJustified(9, '0'); };
    f.write(QByteArray("999999999") + count(1) + count(punches) + count(adjustments) + count(1) + "9\r\n");
    return punches;
}

}  // namespace

// Builds a throwaway database and the punch file, then runs check, import and re-import with one
// shared set of parameters. The result is judged by counts and not by speed: the exit code is 1
// when a pass stores, skips or reports something unexpected, and 2 when the options or the
// environment do not allow a start.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption employees = benchopt::Valor("employees", "Funcionários da empresa gerada.", "600");
    const QCommandLineOption connections =
        benchopt::Valor("connections", "Conexões da importação (uma por núcleo, no máximo oito).", "0");
    benchopt::Ler(parser, {employees, connections});
    const int n = parser.value(employees).toInt();
    // 0 stands for "not given" and is handed on to the import as it is. A number given explicitly
    // is raised to at least 1, so "--connections 0" means one connection.
    const int conexoes = parser.isSet(connections) ? std::max(1, parser.value(connections).toInt()) : 0;
    if (n < 1) {
        std::fprintf(stderr, "bench_import: --employees takes a positive number\n");
        return 2;
    }
    if (params(QString()).host.isEmpty()) {
        std::fprintf(
            stderr,
            "bench_import: TAVRINO_TEST_PGHOST is not set (source scripts/pgcluster.sh and run pg_test_start)\n");
        return 2;
    }

    // The process id keeps runs at the same time from using each other's database.
    const QString name = QStringLiteral("bench_import_%1").arg(getpid());
    QTemporaryDir dir;
    PgConnection admin;
    int rc = 0;
    try {
        admin.open(params(QStringLiteral("postgres")));
        const QString q = admin.quoteIdentifier(name);
        // A ready template spares the schema build; without it the database starts empty and
        // UpgradeDatabase has to create the schema before anything is inserted.
        const bool haveTemplate =
            admin.scalar(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = 'tavrino_template'"))
                .toInt() > 0;
        if (haveTemplate)
            admin.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE tavrino_template").arg(q));
        else
            admin.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(q));
        {
            PgConnection db;
            db.open(params(name));
            if (!haveTemplate)
                UpgradeDatabase(db);
            // PostgreSQL gathers no function statistics by default, and the hot spot query below
            // would come back empty. The setting belongs to this session and covers what runs
            // after it.
            db.exec(QStringLiteral("SET track_functions = 'all'"));

            QElapsedTimer t;
            t.start();
            const QString sql = QString::fromUtf8(Schema);
            // The text after the last semicolon is only a line break, which SkipEmptyParts keeps,
            // hence the trimmed test. The parameter is bound only where $1 occurs, as the number
            // of values must match the statement.
            for (const QString& stmt : sql.split(QLatin1Char(';'), Qt::SkipEmptyParts))
                if (!stmt.trimmed().isEmpty())
                    db.exec(stmt, stmt.contains(QLatin1String("$1")) ? QVariantList{n} : QVariantList{});
            {
                TDescDsrBracket b(db);
                for (int g = 1; g <= n; ++g)
                    db.exec(QStringLiteral("SELECT dbo.criar_apontamento(p_func => $1, p_data1 => $2, p_data2 => $3)"),
                            {400000 + g, Inicio, Fim});
                b.close();
            }
            // Gives the planner fresh statistics after the bulk load, so that the import is not
            // timed on plans made for empty tables.
            db.exec(QStringLiteral("ANALYZE"));
            std::printf("company: %d employees, days %s - %s built in %.2f s\n", n,
                        qPrintable(Inicio.toString(Qt::ISODate)), qPrintable(Fim.toString(Qt::ISODate)),
                        t.elapsed() / 1000.0);

            const QString path = dir.filePath(QStringLiteral("afd.txt"));
            t.restart();
            const int records = writeAfd(path, n);
            std::printf("AFD file: %d punch records, %.1f MiB, written in %.2f s\n", records,
                        QFile(path).size() / 1048576.0, t.elapsed() / 1000.0);
            // Taken after the file is written and before the check, so the later reading shows
            // what the passes added.
            const double rssBefore = rssMiB("VmRSS:");

            TParametrosImportacao p;
            p.Conn = &db;
            p.Grupo = Grupo;
            p.Afd = true;
            p.Arquivo = path;
            p.Inicio = Inicio;
            p.Termino = Fim;
            p.Conexoes = conexoes;

            t.restart();
            const TResultadoVerificacao check = VerificarArquivo(p);
            const double checkS = t.nsecsElapsed() / 1e9;
            std::printf("check: %.2f s, %lld records, %lld messages\n", checkS, static_cast<long long>(check.Registros),
                        static_cast<long long>(check.Mensagens.size()));
            // the generated file is a sound AFD: any message means the import runs another path than a clock's file
            for (const QString& m : check.Mensagens.mid(0, 5))
                std::printf("  %s\n", qPrintable(m));

            qint64 logLines = 0;
            t.restart();
            // The callback only counts the log lines; printing them would add terminal time to the
            // measurement.
            const TResultadoImportacao r = ImportarArquivo(p, [&](const QString&) { ++logLines; });
            const double secs = t.nsecsElapsed() / 1e9;
            // Counted in the table itself, as a cross-check on the figures the import returns.
            const int filed =
                db.scalar(
                      QStringLiteral(
                          "SELECT count(*) FROM dbo.marcacoes WHERE mrc_grupo = $1 AND dbo.tk_mrc_no_dia(mrc_status)"),
                      {Grupo})
                    .toInt();
            std::printf("import: %.2f s, %d valid, %d ignored, %lld log lines, %d punches filed\n", secs, r.Validas,
                        r.Ignoradas, static_cast<long long>(logLines), filed);

            // where the server spent the import's time (own time of each stored function)
            db.exec(QStringLiteral("SELECT pg_stat_force_next_flush()"));
            // The counters also hold the calls made while the days were built, not the import's
            // alone. The flush just before publishes this session's pending counts, which could
            // otherwise be missing here.
            const PgResult hot = db.exec(QStringLiteral("SELECT funcname, calls, round(self_time::numeric, 0), "
                                                        "round(total_time::numeric, 0) FROM pg_stat_user_functions "
                                                        "WHERE schemaname = 'dbo' ORDER BY self_time DESC LIMIT 8"));
            std::printf("server hot spots since start (function, calls, own ms, total ms):\n");
            for (int i = 0; i < hot.rowCount(); ++i)
                std::printf("  %-32s %9d %9s %9s\n", qPrintable(hot.value(i, 0).toString()), hot.value(i, 1).toInt(),
                            qPrintable(hot.value(i, 2).toString()), qPrintable(hot.value(i, 3).toString()));

            t.restart();
            // Same file and parameters, so every punch should now be found as stored and none
            // counted as valid.
            const TResultadoImportacao again = ImportarArquivo(p, {});
            const double againS = t.nsecsElapsed() / 1e9;
            std::printf("re-import: %.2f s, %d valid, %d ignored\n", againS, again.Validas, again.Ignoradas);

            struct rusage ru {};
            getrusage(RUSAGE_SELF, &ru);
            std::printf("client memory: %.1f MiB before the passes, %.1f MiB after\n", rssBefore, rssMiB("VmRSS:"));
            // On Linux ru_maxrss is in KiB. It is the highest point of the whole process, building
            // the company and the file included.
            std::printf("peak client memory: %.1f MiB\n", ru.ru_maxrss / 1024.0);
            // Ignored punches count as handled; with valid ones alone this rate would be 0 on a
            // correct run.
            std::printf("re-import punches/s: %.0f\n", againS > 0 ? (again.Validas + again.Ignoradas) / againS : 0.0);
            std::printf("punches/s: %.0f\n", secs > 0 ? (r.Validas + r.Ignoradas) / secs : 0.0);
            // Passes only if each generated punch was valid the first time, none was the second
            // time, the table holds just as many and the check had nothing to say.
            if (r.Validas != records || again.Validas != 0 || filed != records || !check.Mensagens.isEmpty())
                rc = 1;
            db.close();
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_import: %s\n", e.what());
        rc = 1;
    }
    // Runs after a failure too, unless the admin connection never opened. FORCE ends sessions
    // still attached to the database, which would block the drop. An error here is printed but
    // leaves the exit code as it was.
    try {
        if (admin.isOpen())
            admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(admin.quoteIdentifier(name)));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_import: cleaning up: %s\n", e.what());
    }
    return rc;
}
