// Spreadsheet-import benchmark: a staff sheet of N employees (register, name, job title, one of
// twenty departments, admission date, PIS, badge, weekday and Saturday times as Excel times) is
// written with libxlsxwriter, read into a grid and imported in one transaction through the routines
// the import window uses. Prints the write, read and import times; the last line is "rows/s: N".
// The database is removed at the end.
//
//   bench_spreadsheet [--employees N]       (connection: TAVRINO_TEST_PGHOST/PORT/USER/PASSWORD)

#include "BenchOptions.h"
#include "Documentos.h"
#include "BenchCompany.h"
#include "ImportacaoPlanilha.h"
#include "PgConnection.h"
#include "TWStringGrid.h"
#include "WErrors.h"
#include "WPlanilha.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <unistd.h>

#include <cstdio>

// The exit code is 2 for a bad count or a missing connection setting, 1 when a WError stops the
// run or the table ends with a number of employees other than n, and 0 otherwise.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption employees = benchopt::Valor("employees", "Funcionários da planilha gerada.", "5000");
    benchopt::Ler(parser, {employees});
    const int n = parser.value(employees).toInt();
    // toInt gives 0 for text that is not a number, so this also turns away something like "abc".
    if (n < 1) {
        std::fprintf(stderr, "bench_spreadsheet: --employees takes a positive number\n");
        return 2;
    }
    if (benchco::params(QString()).host.isEmpty()) {
        std::fprintf(
            stderr,
            "bench_spreadsheet: TAVRINO_TEST_PGHOST is not set (source scripts/pgcluster.sh and run pg_test_start)\n");
        return 2;
    }
    const QString name = QStringLiteral("bench_spreadsheet_%1").arg(getpid());
    QTemporaryDir dir;
    PgConnection admin;
    int rc = 0;
    try {
        admin.open(benchco::params(QStringLiteral("postgres")));
        benchco::createDatabase(admin, name);
        {
            // The block ends this connection's life before the drop below, which PostgreSQL
            // refuses while another session is using the database.
            PgConnection db;
            db.open(benchco::params(name));
            // The group, the company and the parameter table share the number 5000, which the
            // import options further down refer to; these rows must exist before the import runs.
            db.exec(QStringLiteral(
                "INSERT INTO dbo.grupos (gru_ind, gru_descricao) VALUES (5000, 'Bench');"
                "INSERT INTO dbo.empresas (emp_ind, emp_grupo, emp_cod, emp_nome, emp_cnpj) VALUES "
                "(5000, 5000, '500', 'Empresa Bench', '11222333000181');"
                "INSERT INTO dbo.parametros (par_ind, par_grupo, par_descricao) VALUES (5000, 5000, 'Padrão');"));

            QElapsedTimer t;
            t.start();
            // The timer is already running, so the write time covers building the cells as well as
            // saving the file.
            const QString file = dir.filePath(QStringLiteral("funcionarios.xlsx"));
            lxw_workbook* wb = workbook_new(QFile::encodeName(file).constData());
            lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
            lxw_format* date = workbook_add_format(wb);
            format_set_num_format(date, "dd/mm/yyyy");
            lxw_format* time = workbook_add_format(wb);
            format_set_num_format(time, "hh:mm");
            worksheet_write_string(ws, 0, 0, "Registro", nullptr);
            worksheet_write_string(ws, 0, 1, "Nome", nullptr);
            // Excel stores a time as a fraction of a day: 8.0 / 24 is 0.3333, shown as 08:00 by
            // the hh:mm format, and 17.0 / 24 is 17:00.
            const double times[] = {8.0 / 24, 12.0 / 24, 13.0 / 24, 17.0 / 24};
            // Row 0 holds the headings, so employee i sits in row i and the registers run from
            // 10001 to 10000 + n.
            for (int i = 1; i <= n; ++i) {
                const lxw_row_t r = lxw_row_t(i);
                worksheet_write_number(ws, r, 0, 10000 + i, nullptr);
                worksheet_write_string(ws, r, 1, QStringLiteral("Funcionário %1").arg(i).toUtf8().constData(), nullptr);
                // The remainders make values repeat: 15 job titles, Cargo 0 to Cargo 14, and 20
                // departments are shared by all the rows.
                worksheet_write_string(ws, r, 2, QStringLiteral("Cargo %1").arg(i % 15).toUtf8().constData(), nullptr);
                worksheet_write_string(ws, r, 3, QStringLiteral("Setor %1").arg(i % 20).toUtf8().constData(), nullptr);
                // Column 4 stays empty. The date is an Excel day number: 40000 is 6 July 2009, and
                // the remainder keeps the results between 40000 and 42999, which is 21 September
                // 2017.
                worksheet_write_number(ws, r, 5, 40000 + i % 3000, date);
                worksheet_write_string(ws, r, 6, PisComDigito(QString::number(1000000000LL + i)).toLatin1().constData(),
                                       nullptr);
                worksheet_write_number(ws, r, 7, 100000 + i, nullptr);
                // The four weekday times fill columns 8 to 11.
                for (int k = 0; k < 4; ++k)
                    worksheet_write_number(ws, r, lxw_col_t(8 + k), times[k], time);
                // Every third employee also gets Saturday times, 08:00 and 12:00 in columns 12 and
                // 13; with 5000 employees that is 1666 rows, and the others leave both cells
                // blank.
                if (i % 3 == 0) {
                    worksheet_write_number(ws, r, 12, times[0], time);
                    worksheet_write_number(ws, r, 13, times[1], time);
                }
            }
            // libxlsxwriter assembles and writes the file only when the workbook is closed, so a
            // write failure shows up here, and the file cannot be read before this call. It also
            // frees the workbook, its sheet and its formats.
            if (workbook_close(wb) != LXW_NO_ERROR)
                throw WError(QStringLiteral("could not write the sheet"));
            std::printf("sheet: %d employees, %.1f KiB, written in %.2f s\n", n, QFile(file).size() / 1024.0,
                        t.elapsed() / 1000.0);

            t.restart();
            TWStringGrid grid;
            LerPlanilhaExcel(grid, file);
            // Works on the grid itself, so it has to come before LinhasDaGrade takes the rows that
            // are handed to the import.
            ReescreverHorasPlanilha(grid);
            const QVector<QStringList> rows = LinhasDaGrade(grid);
            std::printf("read: %lld grid rows in %.2f s\n", qlonglong(rows.size()), t.elapsed() / 1000.0);

            t.restart();
            TOpcoesImportacaoFuncionarios o;
            o.Grupo = 5000;
            o.Empresa = 5000;
            const TResultadoPlanilha r = ImportarFuncionariosPlanilha(db, rows, o);
            // Read before the count below, so that the checking query is not charged to the
            // import.
            const double s = t.elapsed() / 1000.0;
            const int employees = db.scalar(QStringLiteral("SELECT count(*) FROM dbo.funcionarios")).toInt();
            std::printf("import: %d rows, %d employees, %.2f s\n", r.Importadas, employees, s);
            // Each generated row has its own register, so a complete import leaves exactly n
            // employees; any other count fails the run, though the rate is still printed.
            if (employees != n)
                rc = 1;
            // The rate counts the rows reported as imported, not n: 5000 rows in 4.00 s print
            // 1250. The timer gives whole milliseconds, so a tiny import may measure 0, which the
            // condition covers.
            std::printf("rows/s: %.0f\n", s > 0 ? r.Importadas / s : 0.0);
        }
    } catch (const WError& e) {
        std::fprintf(stderr, "bench_spreadsheet: %s\n", e.what());
        rc = 1;
    }
    // The drop has its own try block because it also runs after a failed import; an error here is
    // swallowed and leaves the exit code as the run set it. IF EXISTS covers a run that stopped
    // before the database was created.
    try {
        admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(admin.quoteIdentifier(name)));
    } catch (const WError&) {
    }
    return rc;
}
