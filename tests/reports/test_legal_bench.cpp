// The legal files of the benchmarks' generated company (every kind of schedule, night shifts, a
// rotation, leaves, admissions and dismissals), read back record by record by the layout reader.
// The benchmark writes them for 1,000 employees; here the same generator makes a smaller company so
// that the test stays quick.
#include "TestDatabase.h"

#include "../../bench/BenchCompany.h"
#include "Apontamento.h"
#include "ArquivosPortaria.h"
#include "LegalLayout.h"
#include "TestSessao.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

namespace {

class LegalBench : public testdb::DbSuite {};

TEST_F(LegalBench, EveryRecordOfTheGeneratedCompanyReads)
{
    benchco::generate(db(), 60);
    db().exec(
        QStringLiteral(
            "INSERT INTO dbo.configponto (cfgp_grupo, cfgp_numero_fabricacao_rep) VALUES ($1, '00004000010000123')"),
        {benchco::Grupo});
    db().exec(
        QStringLiteral("UPDATE dbo.funcionarios SET func_pis = (10000000000 + func_ind)::text WHERE func_pis IS NULL"));
    TTestSessao ctx;
    ctx.Conn = &db();
    ctx.Grupo = benchco::Grupo;
    TApontamentoOpcoes opcoes;
    opcoes.MostrarResumo = false;
    IniciarApontamento(ctx, opcoes, 1, 1, 2019, false);
    ProcessarApontamento(ctx, opcoes);

    QTemporaryDir dir;
    for (ArquivoLegal tipo : {ArquivoLegal::Afdt, ArquivoLegal::Acjef}) {
        db().exec(QStringLiteral(
            "DROP TABLE IF EXISTS pg_temp.dbtfuncionarios; CREATE TEMP TABLE dbtfuncionarios (func integer)"));
        db().exec(QStringLiteral("INSERT INTO dbtfuncionarios SELECT func_ind FROM dbo.funcionarios "
                                 "WHERE dbo.fn_departamentopertencente(func_empresa, $1) = 1"),
                  {benchco::Empresa});
        GeracaoLegal g;
        g.tipo = tipo;
        g.departamento = benchco::Empresa;
        g.grupo = benchco::Grupo;
        g.inicio = benchco::Inicio;
        g.fim = benchco::Fim;
        g.pasta = dir.path();
        g.geracao = QDateTime(QDate(2019, 2, 7), QTime(14, 36));
        const ResultadoLegal r = GerarArquivoLegal(db(), g);
        ASSERT_FALSE(r.arquivo.isEmpty()) << r.erro.toStdString();
        QFile f(r.arquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray file = f.readAll();
        EXPECT_GT(r.registros, 1000);
        // nobody is left out for a field the file cannot carry
        EXPECT_EQ(r.log.filter(QStringLiteral("INCLUÍDO")), QStringList()) << r.log.mid(0, 5).join(u'\n').toStdString();
        QStringList problems =
            legallayout::Check(file, tipo == ArquivoLegal::Afdt ? legallayout::afdt() : legallayout::acjef());
        const qsizetype n = problems.size();
        if (n > 20)
            problems = problems.mid(0, 20) << QStringLiteral("... %1 in all").arg(n);
        EXPECT_EQ(problems, QStringList()) << (tipo == ArquivoLegal::Afdt ? "afdt" : "acjef");
        if (tipo != ArquivoLegal::Afdt)
            continue;
        // the punches read in batches (one for everyone, several with a short last one) or employee
        // by employee write the same bytes; an employee listed twice is written twice either way
        db().exec(QStringLiteral("INSERT INTO dbtfuncionarios SELECT min(func) FROM dbtfuncionarios"));
        QByteArray sozinhos;
        QStringList logSozinhos;
        for (int lote : {1, 7, 200}) {
            g.lote = lote;
            g.pasta = dir.path() + QStringLiteral("/lote%1").arg(lote);
            const ResultadoLegal l = GerarArquivoLegal(db(), g);
            QFile lf(l.arquivo);
            ASSERT_TRUE(lf.open(QIODevice::ReadOnly)) << lote;
            const QByteArray bytes = lf.readAll();
            EXPECT_GT(bytes.size(), file.size()) << lote;
            if (lote == 1) {
                sozinhos = bytes;
                logSozinhos = l.log;
            } else {
                EXPECT_EQ(bytes, sozinhos) << lote;
                EXPECT_EQ(l.log, logSozinhos) << lote;
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // processing the period drives widgets (its progress dialog)
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
