// Two-clock import benchmark: the generated company (bench/BenchCompany.h) with its January's days
// built and no punch stored, and its month of punches written as the AFD files of two clocks: A
// holds each employee-day's first punch (the entry), B the others, each in the time order a clock
// writes them. Every case starts from a copy of that company and imports through the routine the
// import wizard uses:
//   a-b         A, then B
//   b-a         B, then A
//   joined      one file holding A's records followed by B's (the two clocks joined by hand)
//   joined-b-a  one file holding B's records followed by A's
//   ordered     the same punches as one time-ordered file (the reference of the four above)
//   reread      the time-ordered file, then again with 500 punches it lacked (between a day's
//               punches and after them, over the month and the employees): only the second
//               import is timed
//   reimport    the time-ordered file, then the same file again (every punch stored; the
//               reference of reread)
// After each case, untimed, the stored state (punch rows, day rows, results, pre-calculations and
// hour-bank entries, without their keys) is compared with a rebuild from scratch (every slot a
// band chose forgotten, the days built again): "EQUAL", or "DIFFERENT n rows" and a few of them.
// Prints each case's import seconds, the ratios to the references, and on the last line
// "punches/s: N" (the punches the timed imports read, per second of them). Exits with 1 when a
// case ends different from the rebuild. The databases are dropped at the end.
//
//   bench_clocks [--employees N] [--case NAME[,NAME...]] [--connections N] [--log DIR] [--keep]
//   (connection: TAVRINO_TEST_PGHOST/PORT/USER/PASSWORD; connections of the import: one per core,
//   at most eight; --log writes each import's log and summary to DIR/<case>-<n>-<file>.log;
//   --keep keeps the built company's database)

#include "BenchOptions.h"
#include "BenchCompany.h"
#include "ImportarMarcacoes.h"
#include "PgConnection.h"
#include "TDescDsrBracket.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>

using namespace benchco;

namespace {

// The days built and imported: January, and February's first day, where the last night shift ends.
const QDate Ate = Fim.addDays(1);
constexpr int Extras = 500;

struct Punch {
    int func;
    QDateTime when;
};
using Punches = QList<Punch>;

// The order a clock writes its records in.
void clockOrder(Punches& p)
{
    std::sort(p.begin(), p.end(),
              [](const Punch& a, const Punch& b) { return a.when != b.when ? a.when < b.when : a.func < b.func; });
}

// A PIS with its right check digit for each generated employee (the company's registers have none).
QByteArray pisOf(int func)
{
    static const int w[] = {3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    const QByteArray base = QByteArray::number(1200000000LL + (func - 100000));
    int s = 0;
    for (int k = 0; k < 10; ++k)
        s += (base[k] - '0') * w[k];
    const int dv = 11 - s % 11;
    return base + QByteArray::number(dv >= 10 ? 0 : dv);
}

// One AFD: header, company record, the parts' punch records one after the other, trailer.
void writeAfd(const QString& path, const QList<const Punches*>& parts)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw WError(QStringLiteral("cannot write ") + path);
    int nsr = 1, punches = 0;
    auto nsrText = [&] { return QByteArray::number(nsr++).rightJustified(9, '0'); };
    f.write(QByteArray("000000000") + "1" + "1" + "11222333000181" + QByteArray(12, '0') +
            QByteArray("EMPRESA BENCH").leftJustified(150, ' ') + "00004003650000001" + "01012019" + "01022019" +
            "020220191200\r\n");
    f.write(nsrText() + "2" + "010120190800" + "1" + "11222333000181" + QByteArray(12, '0') +
            QByteArray("EMPRESA BENCH").leftJustified(150, ' ') + QByteArray("RUA UM").leftJustified(100, ' ') +
            "\r\n");
    for (const Punches* part : parts)
        for (const Punch& p : *part) {
            f.write(nsrText() + "3" + p.when.toString(QStringLiteral("ddMMyyyyHHmm")).toLatin1() + "0" + pisOf(p.func) +
                    "\r\n");
            ++punches;
        }
    auto count = [](int c) { return QByteArray::number(c).rightJustified(9, '0'); };
    f.write(QByteArray("999999999") + count(1) + count(punches) + count(0) + count(0) + "9\r\n");
}

double load1()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').value(0).toDouble() : 0.0;
}

// The stored state, without the keys rows get when written (the property suites' recipe), into a
// temporary table: kind, employee, row.
void snapshot(PgConnection& db, const QString& table)
{
    db.exec(QStringLiteral(
                "CREATE TEMP TABLE %1 AS"
                " SELECT 'M'::text AS k, m.mrc_func AS f, concat_ws(' ', m.mrc_func, m.mrc_datahora, m.mrc_cracha,"
                "   m.mrc_dataap::date, m.mrc_status, m.mrc_marc_index, m.mrc_index_forcado) AS t FROM dbo.marcacoes m"
                " UNION ALL SELECT 'A', a.apo_func, (to_jsonb(a) - 'apo_ind')::text FROM dbo.aponta a"
                " UNION ALL SELECT 'C', c.cal_func, (to_jsonb(c) - 'cal_ind')::text FROM dbo.calculo c"
                " UNION ALL SELECT 'P', p.papo_func, (to_jsonb(p) - 'papo_ind')::text FROM dbo.preaponta p"
                " UNION ALL SELECT 'B', b.bco_func, (to_jsonb(b) - 'bco_ind')::text FROM dbo.bcohoras b")
                .arg(table));
}

// Every choice a band made forgotten (the punches to be filed again, the day rows holding only the
// punches a person put into their slots), then every employee's days built again.
void rebuildFromScratch(PgConnection& db, int n)
{
    db.exec(QStringLiteral("UPDATE dbo.marcacoes SET mrc_status = 0, mrc_dataap = NULL, mrc_marc_index = 0 "
                           "WHERE mrc_grupo = $1 AND mrc_status IN (1, 2, 3) AND mrc_index_forcado = 0"),
            {Grupo});
    QStringList cols;
    for (int k = 1; k <= 8; ++k)
        cols << QStringLiteral("apo_marcacao%1 = CASE WHEN EXISTS (SELECT 1 FROM dbo.marcacoes m "
                               "WHERE m.mrc_func = a.apo_func AND m.mrc_dataap = a.apo_data "
                               "AND m.mrc_marc_index = %1 AND m.mrc_index_forcado = 1 "
                               "AND m.mrc_datahora = a.apo_marcacao%1) THEN a.apo_marcacao%1 END")
                    .arg(k);
    db.exec(QStringLiteral("UPDATE dbo.aponta a SET %1").arg(cols.join(QStringLiteral(", "))));
    // every day built again, none left alone as unchanged since the last build
    db.exec(QStringLiteral("DELETE FROM dbo.apontaimpressao"));
    TDescDsrBracket b(db);
    for (int i = 0; i < n; ++i)
        db.exec(QStringLiteral("SELECT dbo.criar_apontamento(p_func => $1, p_data1 => $2, p_data2 => $3)"),
                {100000 + i, Inicio, Ate});
    b.close();
}

struct Step {
    QString file;  // key of the file
    bool timed;
};

struct Case {
    const char* name;
    QList<Step> steps;
};

struct Outcome {
    double seconds = 0;  // of the timed imports
    qint64 punches = 0;  // lines the timed imports read
    bool ran = false;
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption employees = benchopt::Valor("employees", "Funcionários da empresa gerada.", "1000");
    const QCommandLineOption caseOption = QCommandLineOption(
        QStringLiteral("case"),
        QStringLiteral(
            "Casos, separados por vírgula: a-b, b-a, joined, joined-b-a, ordered, reread, reimport (todos)."),
        QStringLiteral("NOME"), QString());
    const QCommandLineOption connections =
        benchopt::Valor("connections", "Conexões da importação (uma por núcleo, no máximo oito).", "0");
    const QCommandLineOption logOption = QCommandLineOption(
        QStringLiteral("log"), QStringLiteral("Pasta onde gravar o log e o resumo de cada importação."),
        QStringLiteral("PASTA"), QString());
    const QCommandLineOption keepOption =
        benchopt::Opcao("keep", "Mantém o banco de dados da empresa montada (para o perfil).");
    benchopt::Ler(parser, {employees, caseOption, connections, logOption, keepOption});
    const QString logDir = parser.value(logOption);
    const int n = parser.value(employees).toInt();
    const int conexoes = parser.isSet(connections) ? std::max(1, parser.value(connections).toInt()) : 0;
    const bool keep = parser.isSet(keepOption);
    if (!benchco::iniciar("bench_clocks", n))
        return 2;

    const QList<Case> all = {
        {"a-b", {{QStringLiteral("A"), true}, {QStringLiteral("B"), true}}},
        {"b-a", {{QStringLiteral("B"), true}, {QStringLiteral("A"), true}}},
        {"joined", {{QStringLiteral("AB"), true}}},
        {"joined-b-a", {{QStringLiteral("BA"), true}}},
        {"ordered", {{QStringLiteral("ordered"), true}}},
        {"reread", {{QStringLiteral("ordered"), false}, {QStringLiteral("reread"), true}}},
        {"reimport", {{QStringLiteral("ordered"), false}, {QStringLiteral("ordered"), true}}},
    };
    QList<Case> cases;
    const QStringList wanted = parser.value(caseOption).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const Case& c : all)
        if (wanted.isEmpty() || wanted.contains(QString::fromLatin1(c.name)))
            cases << c;
    for (const QString& w : wanted)
        if (std::none_of(all.begin(), all.end(), [&](const Case& c) { return w == QLatin1String(c.name); })) {
            std::fprintf(stderr, "bench_clocks: no case %s (a-b, b-a, joined, joined-b-a, ordered, reread, reimport)\n",
                         qPrintable(w));
            return 2;
        }

    const QString base = QStringLiteral("bench_clocks_%1").arg(getpid());
    QTemporaryDir dir;
    QHash<QString, QString> files;
    QHash<QString, qint64> records;
    PgConnection admin;
    int rc = 0;
    std::map<QString, Outcome> outcomes;
    try {
        admin.open(params(QStringLiteral("postgres")));
        benchco::createDatabase(admin, base);

        // The company, its punches taken out into the clocks' files, its days built without them.
        Punches a, b, ordered, reread;
        {
            PgConnection db;
            db.open(params(base));
            QElapsedTimer t;
            t.start();
            generate(db, n);
            db.exec(QStringLiteral("UPDATE dbo.funcionarios SET func_pis = x.pis FROM unnest($1::int[], $2::text[]) "
                                   "AS x(f, pis) WHERE func_ind = x.f"),
                    [&] {
                        QVariantList f, p;
                        for (int i = 0; i < n; ++i) {
                            f << 100000 + i;
                            p << QString::fromLatin1(pisOf(100000 + i));
                        }
                        return QVariantList{PgArray(PgArray::Integer, f), PgArray(PgArray::Text, p)};
                    }());
            const PgResult r = db.exec(QStringLiteral("SELECT mrc_func, mrc_datahora FROM dbo.marcacoes "
                                                      "WHERE mrc_grupo = $1 ORDER BY mrc_func, mrc_datahora"),
                                       {Grupo});
            // An employee-day's punches: a night shift's (every tenth employee from the seventh)
            // end the next morning, so its day is the one 12 hours before each punch.
            QList<QList<Punch>> days;
            int lastFunc = -1;
            QDate lastDay;
            for (int i = 0; i < r.rowCount(); ++i) {
                const Punch p{r.value(i, 0).toInt(), r.value(i, 1).toDateTime()};
                const bool night = (p.func - 100000) % 10 == 6;
                const QDate day = night ? p.when.addSecs(-12 * 3600).date() : p.when.date();
                if (p.func != lastFunc || day != lastDay)
                    days << QList<Punch>();
                days.last() << p;
                lastFunc = p.func;
                lastDay = day;
                ordered << p;
            }
            for (const QList<Punch>& d : days) {
                a << d.first();
                b << d.mid(1);
            }
            // The punches the clock had not delivered the first time: between the first two, between
            // the next two (or the first two of a two-punch day) and half an hour after the last,
            // on days spread over the month and the employees.
            Punches extra;
            QSet<QString> taken;
            for (qint64 k = 0; extra.size() < Extras && k < 50LL * Extras; ++k) {
                const QList<Punch>& d = days[qsizetype((k * 7919) % days.size())];
                if (d.size() < 2)
                    continue;
                const int kind = int(k % 3);
                QDateTime when;
                if (kind == 2)
                    when = d.last().when.addSecs(30 * 60);
                else {
                    const qsizetype i = kind == 1 && d.size() >= 4 ? 1 : 0;
                    when = d[i].when.addSecs(d[i].when.secsTo(d[i + 1].when) / 120 * 60);
                }
                const QString key = QStringLiteral("%1 %2").arg(d.first().func).arg(when.toString(Qt::ISODate));
                if (taken.contains(key))
                    continue;
                taken.insert(key);
                extra << Punch{d.first().func, when};
            }
            reread = ordered + extra;
            clockOrder(a);
            clockOrder(b);
            clockOrder(ordered);
            clockOrder(reread);

            db.exec(QStringLiteral("DELETE FROM dbo.marcacoes WHERE mrc_grupo = $1"), {Grupo});
            {
                TDescDsrBracket br(db);
                for (int i = 0; i < n; ++i)
                    db.exec(QStringLiteral("SELECT dbo.criar_apontamento(p_func => $1, p_data1 => $2, p_data2 => $3)"),
                            {100000 + i, Inicio, Ate});
                br.close();
            }
            db.exec(QStringLiteral("ANALYZE"));
            db.close();
            std::printf("company: %d employees, days %s - %s built without punches in %.2f s\n", n,
                        qPrintable(Inicio.toString(Qt::ISODate)), qPrintable(Ate.toString(Qt::ISODate)),
                        t.elapsed() / 1000.0);
            std::printf("punches: %lld (clock A %lld entries, clock B %lld), re-read file %lld (%lld new)\n",
                        static_cast<long long>(ordered.size()), static_cast<long long>(a.size()),
                        static_cast<long long>(b.size()), static_cast<long long>(reread.size()),
                        static_cast<long long>(extra.size()));
        }
        const QList<QPair<QString, QList<const Punches*>>> layout = {
            {QStringLiteral("A"), {&a}},
            {QStringLiteral("B"), {&b}},
            {QStringLiteral("AB"), {&a, &b}},
            {QStringLiteral("BA"), {&b, &a}},
            {QStringLiteral("ordered"), {&ordered}},
            {QStringLiteral("reread"), {&reread}},
        };
        for (const auto& [key, parts] : layout) {
            files[key] = dir.filePath(key + QStringLiteral(".txt"));
            writeAfd(files[key], parts);
            qint64 c = 0;
            for (const Punches* p : parts)
                c += p->size();
            records[key] = c;
        }

        int index = 0;
        for (const Case& c : cases) {
            const QString name = QStringLiteral("%1_%2").arg(base).arg(++index);
            admin.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2")
                           .arg(admin.quoteIdentifier(name), admin.quoteIdentifier(base)));
            Outcome& o = outcomes[QString::fromLatin1(c.name)];
            try {
                PgConnection db;
                db.open(params(name));
                QStringList parts;
                int stepNo = 0;
                for (const Step& s : c.steps) {
                    ++stepNo;
                    TParametrosImportacao p;
                    p.Conn = &db;
                    p.Grupo = Grupo;
                    p.Afd = true;
                    p.Arquivo = files[s.file];
                    p.Inicio = Inicio;
                    p.Termino = Ate;
                    p.Conexoes = conexoes;
                    QStringList log;
                    std::function<void(const QString&)> registrar;
                    if (!logDir.isEmpty())
                        registrar = [&log](const QString& l) { log << l; };
                    QElapsedTimer t;
                    t.start();
                    const TResultadoImportacao r = ImportarArquivo(p, registrar);
                    const double secs = t.nsecsElapsed() / 1e9;
                    if (!logDir.isEmpty()) {
                        QFile f(QStringLiteral("%1/%2-%3-%4.log")
                                    .arg(logDir, QString::fromLatin1(c.name))
                                    .arg(stepNo)
                                    .arg(s.file));
                        if (!f.open(QIODevice::WriteOnly))
                            throw WError(QStringLiteral("cannot write ") + f.fileName());
                        f.write((log + Conclusao(r)).join(QLatin1Char('\n')).toUtf8() + '\n');
                    }
                    parts << QStringLiteral("%1%2 %3 s (%4 valid, %5 ignored)")
                                 .arg(s.file, s.timed ? QString() : QStringLiteral(" untimed"))
                                 .arg(secs, 0, 'f', 2)
                                 .arg(r.Validas)
                                 .arg(r.Ignoradas);
                    if (s.timed) {
                        o.seconds += secs;
                        o.punches += records[s.file];
                    }
                }
                o.ran = true;
                const double load = load1();
                const QString fingerprint =
                    db.scalar(QStringLiteral(
                                  "SELECT left(md5(string_agg(md5(t), '' ORDER BY t)), 12) FROM ("
                                  " SELECT concat_ws(' ', m.mrc_func, m.mrc_datahora, m.mrc_dataap::date, m.mrc_status,"
                                  "   m.mrc_marc_index) AS t FROM dbo.marcacoes m"
                                  " UNION ALL SELECT (to_jsonb(c) - 'cal_ind')::text FROM dbo.calculo c) s"))
                        .toString();
                snapshot(db, QStringLiteral("bench_importado"));
                rebuildFromScratch(db, n);
                snapshot(db, QStringLiteral("bench_refeito"));
                const PgResult d = db.exec(QStringLiteral(
                    "SELECT k, count(*) FROM ("
                    " (SELECT k, f, t FROM bench_importado EXCEPT ALL SELECT k, f, t FROM bench_refeito) UNION ALL"
                    " (SELECT k, f, t FROM bench_refeito EXCEPT ALL SELECT k, f, t FROM bench_importado)) x"
                    " GROUP BY k ORDER BY k"));
                qint64 rows = 0;
                QStringList kinds;
                for (int i = 0; i < d.rowCount(); ++i) {
                    rows += d.value(i, 1).toInt64();
                    kinds << QStringLiteral("%1 %2").arg(d.value(i, 0).toString()).arg(d.value(i, 1).toInt64());
                }
                std::printf("case %s: %.2f s (%s), load %.1f, state %s, ", c.name, o.seconds,
                            qPrintable(parts.join(QStringLiteral(", "))), load, qPrintable(fingerprint));
                if (rows == 0)
                    std::printf("EQUAL\n");
                else {
                    const int employeesDiffering =
                        db.scalar(QStringLiteral("SELECT count(DISTINCT f) FROM ("
                                                 " (SELECT k, f, t FROM bench_importado EXCEPT ALL SELECT k, f, t FROM "
                                                 "bench_refeito) UNION ALL"
                                                 " (SELECT k, f, t FROM bench_refeito EXCEPT ALL SELECT k, f, t FROM "
                                                 "bench_importado)) x"))
                            .toInt();
                    std::printf("DIFFERENT %lld rows (%s; %d employees)\n", static_cast<long long>(rows),
                                qPrintable(kinds.join(QStringLiteral(", "))), employeesDiffering);
                    const PgResult s = db.exec(QStringLiteral(
                        "(SELECT 'imported: ' || t FROM (SELECT t FROM bench_importado WHERE k = 'M' EXCEPT ALL "
                        "SELECT t FROM bench_refeito WHERE k = 'M') x ORDER BY 1 LIMIT 3) UNION ALL "
                        "(SELECT 'rebuilt:  ' || t FROM (SELECT t FROM bench_refeito WHERE k = 'M' EXCEPT ALL "
                        "SELECT t FROM bench_importado WHERE k = 'M') x ORDER BY 1 LIMIT 3)"));
                    for (int i = 0; i < s.rowCount(); ++i)
                        std::printf("  %s\n", qPrintable(s.value(i, 0).toString()));
                    rc = 1;
                }
                std::fflush(stdout);
                db.close();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "bench_clocks: case %s: %s\n", c.name, e.what());
                rc = 1;
            }
            benchco::encerrar(admin, name, false, "bench_clocks");
        }

        auto ratio = [&](const char* what, const char* of) {
            const auto w = outcomes.find(QString::fromLatin1(what)), r = outcomes.find(QString::fromLatin1(of));
            if (w != outcomes.end() && r != outcomes.end() && w->second.ran && r->second.ran && r->second.seconds > 0)
                std::printf("%s / %s: %.2fx\n", what, of, w->second.seconds / r->second.seconds);
        };
        ratio("a-b", "ordered");
        ratio("b-a", "ordered");
        ratio("joined", "ordered");
        ratio("joined-b-a", "ordered");
        ratio("reread", "reimport");
        double secs = 0;
        qint64 punches = 0;
        for (const auto& [k, o] : outcomes) {
            secs += o.seconds;
            punches += o.punches;
        }
        std::printf("punches/s: %.0f\n", secs > 0 ? punches / secs : 0.0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_clocks: %s\n", e.what());
        rc = 1;
    }
    benchco::encerrar(admin, base, keep, "bench_clocks");
    return rc;
}
