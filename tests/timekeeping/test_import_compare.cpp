// The file import against filing one punch at a time: two databases with the same companies (the
// small company of fixture.sql with employees on each of its schedules, tolerances, a compensated
// and an assumed lunch break, night shifts and a variable day; and the generated company of the
// benchmarks, 200 employees), the same days built and some of them closed. One files every punch
// of the files with importar_marcacao in the order of the files, the other imports the files
// (runs of one employee's punches, days computed once, several connections), then imports them
// again; both then run the period. Every row of Aponta, Calculo, PreAponta, BcoHoras and Marcacoes
// must be the same after the import and after the period run, and the period run must change
// nothing the import stored. The keys the rows get when written (apo_ind, cal_ind, papo_ind,
// bco_ind, mrc_ind) are left out: punches are numbered as the connections file them, and the import
// stores each employee's punches in the order of their moments where the other files them in the
// order of the files.
#include "BenchCompany.h"
#include "ImportarMarcacoes.h"
#include "TDescDsrBracket.h"
#include "TestDatabase.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

constexpr int Small = 1000;  // the group of fixture.sql
const QDate Jan1(2019, 1, 1);
const QDate Jan31(2019, 1, 31);

// Schedules of the small company's extra employees: copies of S1 with tolerances, a daily
// tolerance, a compensated and an assumed lunch break, and the fixture's others.
const char* SmallCompany = R"SQL(
INSERT INTO dbo.expedientes (int_ind, int_grupo, int_cod, int_descricao, int_tipotempo, int_periodo_unico,
    int_hora1, int_hora2, int_hora3, int_hora4, int_faixa11, int_faixa12, int_faixa21, int_faixa22,
    int_faixa31, int_faixa32, int_faixa41, int_faixa42)
SELECT 1100 + k, 1000, 100 + k, 'S1/' || k, 'F', 0, int_hora1, int_hora2, int_hora3, int_hora4, int_faixa11, int_faixa12,
       int_faixa21, int_faixa22, int_faixa31, int_faixa32, int_faixa41, int_faixa42
  FROM dbo.expedientes CROSS JOIN generate_series(1, 4) k WHERE int_ind = 1001;
UPDATE dbo.expedientes SET int_minext1 = '0:10', int_minatr1 = '0:05', int_minext4 = '0:10', int_minatr4 = '0:05',
       int_minext2 = '0:03', int_minatr3 = '0:03' WHERE int_ind = 1101;
UPDATE dbo.expedientes SET int_tolerancia_diaria = 1, int_minatr_diaria = '0:10', int_minext_diaria = '0:10' WHERE int_ind = 1102;
UPDATE dbo.expedientes SET int_compensarintervalo = 1 WHERE int_ind = 1103;
UPDATE dbo.expedientes SET int_intervalo_auto = 1 WHERE int_ind = 1104;
INSERT INTO dbo.funcionarios (func_ind, func_empresa, func_nome, func_dt_adm, func_pwd, func_tabparam, func_valordsr,
    func_pis, func_descdsr, func_bcohoras)
SELECT 1100 + k, 1000, 'Funcionário ' || k, '2018-01-01', '', 1000, '1900-01-01 07:20', (20000000000 + k)::text,
       CASE WHEN k % 3 = 0 THEN 1 ELSE 0 END, CASE WHEN k % 2 = 0 THEN 1 ELSE 0 END
  FROM generate_series(1, 13) k;
INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario)
SELECT 1100 + k, 0, '2018-01-01', (ARRAY[1101, 1102, 1103, 1104, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1013, 1101])[k]
  FROM generate_series(1, 13) k;
)SQL";

// Punch times (minutes from the day's midnight) of each schedule of the small company.
QList<int> horarios(int expediente)
{
    switch (expediente) {
    case 1002:
        return {840, 1320};
    case 1003:
        return {360, 840};
    case 1004:
        return {1320, 1800};
    case 1005:
        return {720, 1200};
    case 1006:
        return {960, 1440};
    case 1007:
        return {1380, 1860};
    case 1008:
        return {540, 720, 780, 1110};
    case 1013:
        return {480, 720};
    default:
        return {480, 720, 780, 1020};
    }
}

struct Punch {
    int Grupo;
    QString Pis;    // the small company's file: by PIS
    qint64 Cracha;  // the generated company's: by badge (-1 none)
    QDateTime Momento;
};

class ImportCompare : public ::testing::Test {
protected:
    static void TearDownTestSuite()
    {
        for (const QString& n : {nome(0), nome(1)})
            testdb::dropDatabase(n);
    }
    static QString nome(int i) { return testdb::uniqueName(QStringLiteral("import_compare_%1").arg(i)); }

    // Both companies with their days of January built and some of them closed; returns the
    // generated company's punches, taken out of the table into the list.
    static QList<Punch> empresa(PgConnection& db)
    {
        QFile f(QStringLiteral(TK_FIXTURE));
        if (!f.open(QIODevice::ReadOnly))
            throw WError(QStringLiteral("fixture"));
        db.exec(QString::fromUtf8(f.readAll()));
        db.exec(QString::fromUtf8(SmallCompany));
        benchco::generate(db, 200);
        QList<Punch> bench;
        const PgResult r = db.exec(QStringLiteral(
            "SELECT mrc_cracha, to_char(mrc_datahora, 'YYYY-MM-DD HH24:MI') FROM dbo.marcacoes WHERE mrc_grupo = 3000 "
            "ORDER BY mrc_datahora, mrc_ind"));
        for (int i = 0; i < r.rowCount(); ++i) {
            const QString t = r.value(i, 1).toString();
            bench.append({benchco::Grupo, QString(), r.value(i, 0).toInt64(),
                          MinutoRelogio(QDate::fromString(t.left(10), Qt::ISODate),
                                        QTime::fromString(t.mid(11), QStringLiteral("HH:mm")))});
        }
        db.exec(QStringLiteral("DELETE FROM dbo.marcacoes WHERE mrc_grupo = 3000"));
        periodo(db);
        // closed days keep what they have: no punch files into them
        db.exec(QStringLiteral("UPDATE dbo.calculo SET cal_apontado = 1 WHERE (cal_func % 17 = 3 AND cal_data BETWEEN "
                               "'2019-01-14' AND '2019-01-16') OR (cal_func = 1107 AND cal_data = '2019-01-09')"));
        db.exec(QStringLiteral("ANALYZE"));
        return bench;
    }

    // The period run: every employee's days of January built again, the employees shared among
    // three connections (each its own weekly-rest bracket), as a parallel period run does.
    static void periodo(PgConnection& db)
    {
        const PgResult f = db.exec(QStringLiteral("SELECT func_ind FROM dbo.funcionarios ORDER BY func_ind"));
        std::vector<int> funcs;
        for (int i = 0; i < f.rowCount(); ++i)
            funcs.push_back(f.value(i, 0).toInt());
        std::atomic<size_t> proximo{0};
        std::vector<std::string> falhas(3);
        std::vector<std::thread> threads;
        for (int w = 0; w < 3; ++w)
            threads.emplace_back([&, w] {
                try {
                    PgConnection c;
                    c.open(db.params());
                    TDescDsrBracket b(c);
                    for (size_t i = proximo++; i < funcs.size(); i = proximo++)
                        c.exec(
                            QStringLiteral("SELECT dbo.criar_apontamento(p_func => $1, p_data1 => $2, p_data2 => $3)"),
                            {funcs[i], Jan1, Jan31});
                    b.close();
                } catch (const std::exception& e) {
                    falhas[size_t(w)] = e.what();
                }
            });
        for (std::thread& t : threads)
            t.join();
        for (const std::string& e : falhas)
            if (!e.empty())
                throw WError(QString::fromStdString(e));
    }

    // The small company's punches: each schedule's times with jitter, missing and doubled punches,
    // strays, and punches of a PIS nobody has.
    static QList<Punch> pequena()
    {
        std::mt19937 rng(31);
        std::uniform_int_distribution<int> pct(0, 99);
        std::normal_distribution<double> jitter(0.0, 9.0);
        QList<Punch> out;
        for (QDate d(2019, 1, 2); d <= QDate(2019, 1, 30); d = d.addDays(1)) {
            for (int k = -1; k <= 13; ++k) {
                const int func = k <= 0 ? 1001 + (k + 1) : 1100 + k;
                const QString pis = func == 1001   ? QStringLiteral("12345678901")
                                    : func == 1002 ? QStringLiteral("98765432100")
                                                   : QString::number(20000000000LL + k);
                const int hor = func <= 1002 ? 1001 : QList<int>{1101, 1102, 1103, 1104, 1002, 1003, 1004,
                                                                 1005, 1006, 1007, 1008, 1013, 1101}[k - 1];
                if (d.dayOfWeek() == 7 && pct(rng) < 80)
                    continue;
                QList<int> t = horarios(hor);
                if (pct(rng) < 8)
                    t.removeAt(pct(rng) % t.size());
                if (pct(rng) < 8)
                    t << 300 + pct(rng) * 12;  // a stray
                for (int m : t) {
                    const int j = std::clamp(int(std::lround(jitter(rng))), -40, 40);
                    const Punch p{Small, pis, -1, QDateTime(d, QTime(0, 0), Qt::UTC).addSecs(qint64(m + j) * 60)};
                    out << p;
                    if (pct(rng) < 3)
                        out << p;  // read twice
                }
            }
            if (d.day() % 5 == 0)
                out << Punch{Small, QStringLiteral("55555555555"), -1, QDateTime(d, QTime(9, 0), Qt::UTC)};
        }
        std::stable_sort(out.begin(), out.end(), [](const Punch& a, const Punch& b) { return a.Momento < b.Momento; });
        return out;
    }

    static void gravarAfd(const QString& path, const QList<Punch>& punches)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        int nsr = 1;
        for (const Punch& p : punches)
            f.write(QStringLiteral("%1").arg(nsr++, 9, 10, QLatin1Char('0')).toLatin1() + "3" +
                    p.Momento.toString(QStringLiteral("ddMMyyyyhhmm")).toLatin1() + "0" + p.Pis.toLatin1() + "\r\n");
    }
    // The generated company's file: badge (1-6), day, month, year, hour, minute.
    static TLayoutMarcacao layoutCracha()
    {
        TLayoutMarcacao l;
        l.Cracha = {1, 6};
        l.Dia = {8, 2};
        l.Mes = {10, 2};
        l.Ano = {12, 4};
        l.Hora = {17, 2};
        l.Minuto = {19, 2};
        return l;
    }
    static void gravarCrachas(const QString& path, const QList<Punch>& punches)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (const Punch& p : punches)
            f.write(QStringLiteral("%1 %2 %3\r\n")
                        .arg(p.Cracha, 6, 10, QLatin1Char('0'))
                        .arg(p.Momento.toString(QStringLiteral("ddMMyyyy")), p.Momento.toString(QStringLiteral("hhmm")))
                        .toLatin1());
    }

    // Every row of the five tables, without the keys they get when written.
    static QStringList linhas(PgConnection& db)
    {
        const PgResult r = db.exec(QStringLiteral(
            "SELECT t FROM ("
            " SELECT 'C ' || (to_jsonb(c) - 'cal_ind')::text AS t FROM dbo.calculo c"
            " UNION ALL SELECT 'A ' || (to_jsonb(a) - 'apo_ind')::text FROM dbo.aponta a"
            " UNION ALL SELECT 'P ' || (to_jsonb(p) - 'papo_ind')::text FROM dbo.preaponta p"
            " UNION ALL SELECT 'B ' || (to_jsonb(b) - 'bco_ind')::text FROM dbo.bcohoras b"
            " UNION ALL SELECT 'M ' || (to_jsonb(m) - 'mrc_ind')::text FROM dbo.marcacoes m) s ORDER BY t"));
        QStringList out;
        out.reserve(r.rowCount());
        for (int i = 0; i < r.rowCount(); ++i)
            out << r.value(i, 0).toString();
        return out;
    }

    // Equal lists, or the first rows that differ.
    static ::testing::AssertionResult iguais(const QStringList& a, const QStringList& b,
                                             const char* soA = "only filed one at a time",
                                             const char* soB = "only imported")
    {
        if (a == b)
            return ::testing::AssertionSuccess();
        const QSet<QString> sa(a.begin(), a.end()), sb(b.begin(), b.end());
        auto r = ::testing::AssertionFailure() << a.size() << " rows against " << b.size() << "\n";
        int n = 0;
        for (const QString& s : a)
            if (!sb.contains(s) && n++ < 4)
                r << soA << ": " << s.toStdString() << "\n";
        n = 0;
        for (const QString& s : b)
            if (!sa.contains(s) && n++ < 4)
                r << soB << ": " << s.toStdString() << "\n";
        return r;
    }
};

TEST_F(ImportCompare, ImportingTheFilesStoresWhatFilingEachPunchStores)
{
    QTemporaryDir dir;
    const QList<Punch> small = pequena();
    QList<Punch> bench;
    {
        PgConnection db;
        db.open(testdb::createDatabase(nome(0)));
        bench = empresa(db);
    }
    // the second database starts as a copy of the first
    const PgConnectionParams um = testdb::adminParams(nome(0));
    const PgConnectionParams arquivo = testdb::createDatabase(nome(1), nome(0));
    // read twice, strays and an unknown badge in the generated company's file too
    for (int i = 0; i < bench.size(); i += 97)
        bench.insert(i, bench[i]);
    for (int i = 50; i < bench.size(); i += 389)
        bench.insert(i, Punch{benchco::Grupo, QString(), 999999, bench[i].Momento});
    for (int i = 20; i < bench.size(); i += 211)
        bench.insert(i, Punch{benchco::Grupo, QString(), bench[i].Cracha, bench[i].Momento.addSecs(3 * 3600)});
    ASSERT_GT(bench.size(), 10000);

    // one punch at a time, in the order of the files (on a thread of its own, beside the import)
    QStringList depoisUm, periodoUm;
    std::string falhaUm;
    std::thread umAUm([&] {
        try {
            PgConnection db;
            db.open(um);
            TDescDsrBracket b(db);
            for (const QList<Punch>* l : std::initializer_list<const QList<Punch>*>{&small, &bench})
                for (const Punch& p : *l) {
                    QString nome;
                    ImportarMarcacao(db, p.Grupo, p.Pis, p.Momento, p.Cracha, nome);
                }
            b.close();
            depoisUm = linhas(db);
            periodo(db);
            periodoUm = linhas(db);
        } catch (const std::exception& e) {
            falhaUm = e.what();
        }
    });
    struct Juntar {
        std::thread& t;
        ~Juntar()
        {
            if (t.joinable())
                t.join();
        }
    } juntar{umAUm};

    const QString afd = dir.filePath(QStringLiteral("pequena.txt"));
    const QString cra = dir.filePath(QStringLiteral("bench.txt"));
    gravarAfd(afd, small);
    gravarCrachas(cra, bench);
    const TLayoutMarcacao layout = layoutCracha();
    QStringList depoisArquivo, periodoArquivo;
    {
        PgConnection db;
        db.open(arquivo);
        auto importar = [&](bool afdFile) {
            TParametrosImportacao p;
            p.Conn = &db;
            p.Afd = afdFile;
            p.Grupo = afdFile ? Small : benchco::Grupo;
            p.Arquivo = afdFile ? afd : cra;
            p.Layout = afdFile ? nullptr : &layout;
            p.Conexoes = 3;
            return ImportarArquivo(p, {});
        };
        const TResultadoImportacao r1 = importar(true);
        const TResultadoImportacao r2 = importar(false);
        EXPECT_EQ(r1.Validas + r1.Ignoradas, small.size());
        EXPECT_EQ(r2.Validas + r2.Ignoradas, bench.size());
        EXPECT_GT(r1.Validas, 800);
        EXPECT_GT(r2.Validas, 10000);
        EXPECT_GT(r2.JaImportadas, 0);
        depoisArquivo = linhas(db);
        // the same files again: every punch known, nothing written
        const TResultadoImportacao s1 = importar(true);
        const TResultadoImportacao s2 = importar(false);
        EXPECT_EQ(s1.Validas + s2.Validas, 0);
        EXPECT_GE(s2.JaImportadas, r2.Validas + r2.JaImportadas);
        EXPECT_TRUE(iguais(depoisArquivo, linhas(db)));
        periodo(db);
        periodoArquivo = linhas(db);
    }
    umAUm.join();
    ASSERT_EQ(falhaUm, std::string());
    EXPECT_GT(depoisUm.filter(QStringLiteral("\"mrc_status\": 2")).size(), 5000);
    EXPECT_TRUE(iguais(depoisUm, depoisArquivo)) << "after the import";
    EXPECT_TRUE(iguais(periodoUm, periodoArquivo)) << "after the period run";
    // the import leaves every day as a rebuild leaves it
    EXPECT_TRUE(iguais(depoisArquivo, periodoArquivo, "only imported", "only after the period run"));
}

}  // namespace
