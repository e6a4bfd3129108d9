// Custom reports: a directive text laid into a grid (group, data and total rows, widths, the extra
// column), its PDF read back with pdftotext, the read-only guard on the test cluster (writes, several
// statements, writes inside functions, the role's own limits), placeholder values holding quotes, and
// page breaks around group totals.
#include "RelatorioPersonalizado.h"

#include "SqlVariables.h"
#include "TQRStringgridReport.h"
#include "TWLogin.h"
#include "TWStringGrid.h"
#include "TestDatabase.h"
#include "TWRegistry.h"
#include "UsuarioRelatorios.h"
#include "WindowTestSupport.h"
#include "WPlanilha.h"
#include "WReport.h"
#include "SelecaoAtual.h"
#include "WorkingContext.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

int larguraX()
{
    QFont f(ReportFontFamily());
    f.setPixelSize(PointsToPixels(8));
    return QFontMetrics(f).horizontalAdvance(QLatin1Char('X'));
}

TResultadoRelatorio resultado(const QVector<TColunaResultado>& colunas, const QVector<QStringList>& linhas)
{
    TResultadoRelatorio r;
    r.Colunas = colunas;
    r.Linhas = linhas;
    return r;
}

// "G:texto" group row, "T:texto" total row, "D:first cell" data row, "-" empty row.
QStringList linhasDaGrade(const TWStringGrid& g, int colTexto)
{
    QStringList out;
    for (int r = g.FixedRows(); r < g.RowCount(); ++r) {
        switch (g.RowKind(r)) {
        case TWRowKind::Group:
            out << "G:" + g.Cells(g.ColGroup, r);
            break;
        case TWRowKind::Total:
            out << "T:" + g.Cells(g.ColGroup, r);
            break;
        case TWRowKind::Data: {
            const QString t = g.Cells(colTexto, r);
            out << (t.isEmpty() ? QStringLiteral("-") : "D:" + t);
            break;
        }
        }
    }
    return out;
}

TEST(CustomReportGrid, GroupsTotalsWidthsAndTheExtraColumn)
{
    const TResultadoRelatorio res = resultado({{"setor", 30}, {"nome", 0}, {"horas", 5}}, {{"A", "Ana", "8:00"},
                                                                                           {"A", "Bruno", "7:00"},
                                                                                           {"A", "Carla", "6:00"},
                                                                                           {"B", "Davi", "5:00"},
                                                                                           {"B", "Elisa", "4:00"}});
    struct Case {
        const char* texto;
        QStringList linhas;
        QStringList larguras;
    };
    const int x = larguraX();
    const QList<Case> cases{
        // grouped with totals: A, three rows, its total, B, two rows, its total, two empty rows
        {"--COLUNAGRUPO#0#\r\n--GRUPONREGISTROS#1#\r\n--LARGURA#,150#\r\nSELECT ...",
         {"G:A", "D:Ana", "D:Bruno", "D:Carla", "T:_Total 3", "G:B", "D:Davi", "D:Elisa", "T:_Total 2", "-", "-"},
         {"0", "150", QString::number(x * 5)}},
        // grouped without totals
        {"--COLUNAGRUPO#0#\r\n--LARGURA#10,20,30#",
         {"G:A", "D:Ana", "D:Bruno", "D:Carla", "G:B", "D:Davi", "D:Elisa", "-", "-"},
         {"0", "20", "30"}},
        // no directives at all: no grouping, computed widths (10 X's for a column of no declared size)
        {"SELECT 1",
         {"D:Ana", "D:Bruno", "D:Carla", "D:Davi", "D:Elisa", "-", "-"},
         {QString::number(x * 30), QString::number(x * 10), QString::number(x * 5)}},
        // a group column that is no number means no grouping
        {"--COLUNAGRUPO#um#",
         {"D:Ana", "D:Bruno", "D:Carla", "D:Davi", "D:Elisa", "-", "-"},
         {QString::number(x * 30), QString::number(x * 10), QString::number(x * 5)}},
    };
    for (const Case& c : cases) {
        TWStringGrid g;
        const TDiretivasRelatorio d = LerDiretivasRelatorio(QString::fromUtf8(c.texto));
        MontarGradeRelatorio(&g, d, QStringLiteral("Sub"), res);
        EXPECT_EQ(g.ColCount(), 4) << c.texto;
        EXPECT_EQ(g.Cells(0, 0), "setor");
        EXPECT_EQ(g.Cells(2, 0), "horas");
        EXPECT_EQ(g.Cells(3, 0), "");
        EXPECT_EQ(linhasDaGrade(g, 1), c.linhas) << c.texto;
        EXPECT_EQ(g.ColsWidth, c.larguras) << c.texto;
        EXPECT_EQ(g.PrinterSubTitle, "Sub");
        // the group field stays in its data rows too
        EXPECT_EQ(g.Cells(0, g.FixedRows() + (d.ColunaGrupo >= 0 ? 1 : 0)), "A") << c.texto;
    }
}

TEST(CustomReportGrid, TheGroupTestLooksAtTheRowAbove)
{
    // an empty group text joins the running group; the same text after it opens a new group row
    const TResultadoRelatorio res = resultado({{"g", 0}, {"n", 0}}, {{"A", "1"}, {"", "2"}, {"A", "3"}, {"A", "4"}});
    TWStringGrid g;
    MontarGradeRelatorio(&g, LerDiretivasRelatorio("--COLUNAGRUPO#0#--GRUPONREGISTROS#1#"), {}, res);
    EXPECT_EQ(linhasDaGrade(g, 1),
              QStringList({"G:A", "D:1", "D:2", "T:_Total 2", "G:A", "D:3", "D:4", "T:_Total 2", "-", "-"}));
}

TEST(CustomReportGrid, AWidthThatIsNoIntegerRaisesAndTheGridKeepsItsRows)
{
    TWStringGrid g;
    const TResultadoRelatorio res = resultado({{"a", 0}, {"b", 0}}, {{"1", "2"}});
    MontarGradeRelatorio(&g, LerDiretivasRelatorio("--TITULO#T#"), {}, res);
    const QStringList antes = linhasDaGrade(g, 0);
    for (const char* larguras : {"--LARGURA#70%,10#", "--LARGURA#10,x#"})
        EXPECT_THROW(MontarGradeRelatorio(&g, LerDiretivasRelatorio(larguras), {},
                                          resultado({{"c", 0}, {"d", 0}}, {{"9", "9"}})),
                     WError);
    EXPECT_EQ(linhasDaGrade(g, 0), antes);
    EXPECT_EQ(g.Cells(0, 0), "a");
    // a group column past the result is refused the same way
    EXPECT_THROW(MontarGradeRelatorio(&g, LerDiretivasRelatorio("--COLUNAGRUPO#2#"), {}, res), WError);
    EXPECT_EQ(g.Cells(0, 0), "a");
}

bool soTotais(const WReportPage& page)
{
    bool any = false;
    for (const QString& t : page.texts()) {
        if (t == "Relatório" || t.startsWith("Pág") || t.contains('/') || t == "setor" || t == "nome" ||
            t.trimmed().isEmpty())
            continue;
        if (!t.startsWith("Total"))
            return false;
        any = true;
    }
    return any;
}

TEST(CustomReportGrid, PageBreaksComeBeforeGroupsAndTotalsStayWithTheirRows)
{
    for (int porGrupo : {3, 20, 47, 48, 49, 50, 51, 60, 110}) {
        QVector<QStringList> linhas;
        for (const char* grupo : {"A", "B", "C"})
            for (int i = 0; i < porGrupo; ++i)
                linhas << QStringList{grupo, QStringLiteral("nome %1").arg(i)};
        for (const char* quebra : {"1", "0"}) {
            TWStringGrid g;
            MontarGradeRelatorio(
                &g,
                LerDiretivasRelatorio(
                    QStringLiteral("--COLUNAGRUPO#0#--GRUPONREGISTROS#1#--GRUPOQUEBRA#%1#--LARGURA#,200#").arg(quebra)),
                {}, resultado({{"setor", 0}, {"nome", 0}}, linhas));
            TQRStringgridReport rep;
            rep.StringGrid = &g;
            rep.ReportTitle = "Relatório";
            ASSERT_TRUE(rep.BuildReport({}));
            const QVector<WReportPage>& pages = rep.Report().pages;
            for (const WReportPage& p : pages)
                EXPECT_FALSE(soTotais(p)) << porGrupo << " " << quebra;
            // the first page starts with the first group, never with an empty page
            EXPECT_TRUE(pages[0].texts().contains("A")) << porGrupo;
            if (QString(quebra) == "1" && porGrupo == 3) {
                EXPECT_EQ(pages.size(), 3);  // one page per group, each with its total
            }
            if (QString(quebra) == "1")
                for (int i = 1; i < pages.size(); ++i) {
                    const QStringList t = pages[i].texts();
                    // a page opened by a break starts with its group row; one opened because the page was
                    // full goes on with rows (and the total) of the same group
                    const bool group = t.contains("B") || t.contains("C");
                    const bool rows =
                        std::any_of(t.begin(), t.end(), [](const QString& s) { return s.startsWith("nome"); });
                    EXPECT_TRUE(group || rows) << porGrupo << " page " << i;
                }
        }
    }
}

// ------------------------------------------------------------------------------ on the cluster

class CustomReportDb : public testdb::DbSuite {
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        grupo =
            db().scalar("INSERT INTO dbo.grupos (gru_descricao) VALUES ('Empresa Teste') RETURNING gru_ind").toInt();
        db().exec("INSERT INTO dbo.cargos (car_grupo, car_descricao) VALUES ($1, 'Operador'), ($1, 'Conferente'), ($1, "
                  "'Gerente')",
                  {grupo});
        WorkingContext().GrupoAtivo = {grupo, QStringLiteral("Empresa Teste")};
    }
    void relatorio(const QString& descricao, const QString& sql)
    {
        db().exec("INSERT INTO dbo.relatorios (rel_grupo, rel_descricao, rel_sql) VALUES ($1, $2, $3)",
                  {grupo, descricao, sql});
    }
    int cargos() { return db().scalar("SELECT count(*) FROM dbo.cargos").toInt(); }
    QString erro(const QString& sql)
    {
        try {
            ExecutarSqlRelatorio(db(), sql);
        } catch (const WError& e) {
            return e.message();
        }
        return {};
    }
    int grupo = 0;
};

TEST_F(CustomReportDb, ADirectiveTextIntoAGridAndAPdf)
{
    relatorio(
        "Cargos por grupo",
        "--TITULO#Cargos de %GRUPO%#\r\n--SUBTITULO#Lista 'completa'#\r\n--COLUNAGRUPO#0#\r\n--GRUPONREGISTROS#1#\r\n"
        "--ORIENTACAO#paisagem#\r\n--LARGURA#,200#\r\n"
        "SELECT CASE WHEN car_descricao LIKE 'G%' THEN 'Chefia' ELSE 'Equipe' END AS \"Grupo\", car_descricao AS "
        "\"Cargo\" "
        "FROM dbo.cargos WHERE car_grupo = %GRUPO% ORDER BY 1, 2");
    TWStringGrid g;
    QString titulo, subtitulo;
    const TPlaceholderRelatorio placeholder = [&](const QString& s) {
        return QString(s).replace("%GRUPO%", QString::number(grupo));
    };
    PreencherGradeRelatorio(db(), &g, grupo, "Cargos por grupo", placeholder, titulo, subtitulo);
    EXPECT_EQ(titulo, QStringLiteral("Cargos de %1").arg(grupo));
    EXPECT_EQ(subtitulo, "Lista completa");
    EXPECT_EQ(g.PrinterOrientation, TWPrinterOrientation::Landscape);
    EXPECT_EQ(g.ColCount(), 3);
    EXPECT_EQ(linhasDaGrade(g, 1), QStringList({"G:Chefia", "D:Gerente", "T:_Total 1", "G:Equipe", "D:Conferente",
                                                "D:Operador", "T:_Total 2", "-", "-"}));

    QTemporaryDir dir;
    const QString pdf = dir.filePath("cargos.pdf");
    ASSERT_TRUE(ImprimirRelatorioPersonalizado(db(), nullptr, grupo, "Cargos por grupo", placeholder,
                                               [&](TWStringGrid* grid, const QString& t, const QString& st) {
                                                   TQRStringgridReport rep;
                                                   rep.StringGrid = grid;
                                                   rep.ReportTitle = t;
                                                   ASSERT_TRUE(rep.BuildReport(st));
                                                   rep.Report().savePdf(pdf);
                                               }));
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const QString& s : {QStringLiteral("Cargos de %1").arg(grupo), QStringLiteral("Lista completa"),
                             QStringLiteral("Equipe"), QStringLiteral("Gerente"), QStringLiteral("Total 2")})
        EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();

    // a report that is not there ends with a message and leaves the grid as it was
    EXPECT_THROW(PreencherGradeRelatorio(db(), &g, grupo, "Outro", placeholder, titulo, subtitulo), WError);
    EXPECT_EQ(g.Cells(1, 2), "Gerente");
}

// "Exportar para Excel" of a report's result: numbers as numbers, dates and moments as dates with
// their formats, times of the base day as times, a column of hour texts as hours a sheet can add
// (as they are shown), and a column with a negative hour, codes and PIS numbers as texts.
TEST_F(CustomReportDb, SpreadsheetOfAResultKeepsTheValuesKinds)
{
    relatorio(
        "Tipos",
        "--COLUNAGRUPO#0#\r\n"
        "SELECT x.g AS \"Grupo\", x.nome AS \"Nome\", x.pis AS \"PIS\", x.dias AS \"Dias\", x.valor AS \"Valor\", "
        "x.adm AS \"Admissão\", x.marcacao AS \"Marcação\", x.entrada AS \"Entrada\", x.horas AS \"Horas\", "
        "x.saldo AS \"Saldo\", x.dia AS \"Dia\" "
        "FROM (VALUES ('Vendas', 'Ana', '012908172633', 22, 1250.50::numeric, DATE '2026-11-03', "
        "TIMESTAMP '2026-11-15 07:58', TIMESTAMP '1900-01-01 08:00', '156:31', '-1:30', "
        "TIMESTAMP '2026-11-15'), "
        "('Vendas', 'Bia', '12908172634', 3, 0.25, DATE '2026-01-31', TIMESTAMP '2026-11-16 22:01', "
        "TIMESTAMP '1900-01-02 06:00', '9999:59', '2:00', TIMESTAMP '2026-11-16')) "
        "AS x(g, nome, pis, dias, valor, adm, marcacao, entrada, horas, saldo, dia) ORDER BY 2");
    TWStringGrid g;
    QString titulo, subtitulo;
    PreencherGradeRelatorio(
        db(), &g, grupo, "Tipos", [](const QString& s) { return s; }, titulo, subtitulo);
    QTemporaryDir dir;
    const QString file = dir.filePath("tipos.xlsx");
    GravarGradeExcel(g, file);
    const TPlanilha p = LerPlanilha(file);
    // row 0 the titles, row 1 the group, rows 2 and 3 the two employees
    auto linha = [&](int r) {
        QStringList out;
        for (int c = 1; c < 11; ++c)
            out << p.Celula(c, r);
        return out;
    };
    EXPECT_EQ(linha(0), (QStringList{"Nome", "PIS", "Dias", "Valor", "Admissão", "Marcação", "Entrada", "Horas",
                                     "Saldo", "Dia"}));
    EXPECT_EQ(p.Celula(1, 1), QStringLiteral("Vendas"));
    EXPECT_EQ(linha(2), (QStringList{"Ana", "012908172633", "22", "1250,5", "03/11/2026", "15/11/2026 07:58", "08:00",
                                     "156:31", "-1:30", "15/11/2026"}));
    EXPECT_EQ(linha(3), (QStringList{"Bia", "12908172634", "3", "0,25", "31/01/2026", "16/11/2026 22:01", "06:00",
                                     "9999:59", "2:00", "16/11/2026"}));
    using T = TTipoCelula;
    const QList<T> tipos{T::Texto,    T::Texto, T::Numero,        T::Numero, T::Data,
                         T::DataHora, T::Hora,  T::HoraDecorrida, T::Texto,  T::Data};
    for (int r : {2, 3})
        for (int c = 1; c < 11; ++c)
            EXPECT_EQ(int(p.Tipo(c, r)), int(tipos[c - 1])) << "column " << c << " row " << r;
    for (int c = 1; c < 11; ++c)
        EXPECT_EQ(int(p.Tipo(c, 0)), int(T::Texto)) << c;
    // the hidden group column stays empty
    EXPECT_TRUE(p.Celula(0, 2).isEmpty());
}

TEST_F(CustomReportDb, WritesAndSecondStatementsAreRefusedAndChangeNothing)
{
    // a function that writes, as a report function could be written, and one that runs with its owner's rights
    db().exec("CREATE FUNCTION dbo.rst_teste_apaga() RETURNS integer LANGUAGE plpgsql AS "
              "$$BEGIN DELETE FROM dbo.cargos; RETURN 1; END$$");
    db().exec("CREATE FUNCTION dbo.teste_apaga_dono() RETURNS integer LANGUAGE plpgsql SECURITY DEFINER AS "
              "$$BEGIN DELETE FROM dbo.cargos; RETURN 1; END$$");
    db().exec("SELECT set_config('teste.x', '1', false)");
    ConcederUsuarioRelatorios(db());  // the new function gets its grant
    // the report role belongs only to the group the server's sign-in rules name
    EXPECT_EQ(
        db().scalar("SELECT string_agg(g.rolname, ',') FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid "
                    "JOIN pg_roles r ON r.oid = m.member "
                    "WHERE r.rolname = (SELECT usuario FROM privado.usuario_relatorios)")
            .toString(),
        "tavrino_relatorios");
    const int antes = cargos();
    struct Case {
        const char* sql;
        const char* mensagem;  // a part of the server's message
    };
    const QList<Case> cases{
        {"DELETE FROM dbo.cargos", "tem de ser uma consulta"},
        {"SELECT 1; DELETE FROM dbo.cargos", "multiple commands"},
        {"SELECT car_ind FROM dbo.cargos; DELETE FROM dbo.cargos;", "multiple commands"},
        {"SELECT dbo.rst_teste_apaga()", "read-only transaction"},
        {"SELECT dbo.teste_apaga_dono()", "read-only transaction"},
        {"SELECT set_config('transaction_read_only', 'off', true), dbo.rst_teste_apaga()", "read-write"},
        {"WITH x AS (DELETE FROM dbo.cargos RETURNING 1) SELECT * FROM x", "read-only transaction"},
        {"CREATE TABLE dbo.outra (a integer)", "tem de ser uma consulta"},
        {"SELECT senha FROM privado.usuario_relatorios", "permission denied"},
        {"SELECT pg_sleep(0.01); COMMIT", "multiple commands"},
        // the employees' locks and the other sessions are out of a report's reach
        {"SELECT count(pg_advisory_lock(9101, car_ind)) FROM dbo.cargos", "permission denied"},
        {"SELECT pg_advisory_xact_lock(9101, 1)", "permission denied"},
        {"SELECT pg_try_advisory_lock(9101)", "permission denied"},
        {"SELECT pg_advisory_lock_shared(9101, 1)", "permission denied"},
        {"SELECT pg_terminate_backend(pg_backend_pid())", "permission denied"},
        {"SELECT pg_cancel_backend(pg_backend_pid())", "permission denied"},
    };
    for (const Case& c : cases) {
        const QString m = erro(c.sql);
        EXPECT_TRUE(m.contains(c.mensagem)) << c.sql << ": " << m.toStdString();
        EXPECT_EQ(cargos(), antes) << c.sql;
    }
    // the role itself cannot write even outside a read-only transaction
    PgConnection rel;
    AbrirConexaoRelatorios(db(), rel);
    EXPECT_EQ(rel.scalar("SELECT current_user").toString(), NomeUsuarioRelatorios(testdb::TemplateName));
    EXPECT_THROW(rel.exec("DELETE FROM dbo.cargos"), PgError);
    EXPECT_THROW(rel.exec("UPDATE dbo.cargos SET car_obs = 'x'"), PgError);
    EXPECT_THROW(rel.exec("CREATE TABLE dbo.outra (a integer)"), PgError);
    EXPECT_THROW(rel.exec("SELECT senha FROM privado.usuario_relatorios"), PgError);
    EXPECT_FALSE(
        rel.scalar("SELECT rolsuper OR rolcreaterole OR rolcreatedb FROM pg_roles WHERE rolname = current_user")
            .toBool());
    // a temporary table is allowed to the role (outside the report's read-only transaction)
    EXPECT_NO_THROW(rel.exec("CREATE TEMP TABLE t (a integer)"));
    EXPECT_EQ(cargos(), antes);

    // reading works, and the time-out is set
    const TResultadoRelatorio ok =
        ExecutarSqlRelatorio(db(), "SELECT car_descricao, current_setting('statement_timeout') AS t "
                                   "FROM dbo.cargos ORDER BY 1");
    ASSERT_EQ(ok.Linhas.size(), antes);
    EXPECT_EQ(ok.Linhas[0][0], "Conferente");
    EXPECT_EQ(ok.Linhas[0][1], "2min");
    EXPECT_EQ(ok.Colunas[0].Tamanho, 50);  // char(50)
    EXPECT_EQ(ok.Colunas[1].Tamanho, 0);
    // the report functions run under the role
    EXPECT_NO_THROW(ExecutarSqlRelatorio(db(), "SELECT * FROM dbo.rst_teste_apaga() WHERE false"));
}

// A database where the report role could take the employees' locks or end other sessions (the functions
// open to PUBLIC, or to the report roles' group the role may switch to, as a database whose report role an
// administrator that is no superuser made) runs no report: the refusal gives the statements to run there.
TEST_F(CustomReportDb, NoReportRunsWhereTheSessionFunctionsAreOpen)
{
    const QString grupo = db().quoteIdentifier(QString::fromLatin1(GrupoUsuariosRelatorios));
    const QString role = db().quoteIdentifier(NomeUsuarioRelatorios(testdb::TemplateName));
    struct Case {
        const char* what;
        QString funcao, para;
    };
    const Case cases[] = {
        {"a lock open to PUBLIC", "pg_catalog.pg_advisory_lock(bigint)", "PUBLIC"},
        {"ending sessions open to PUBLIC", "pg_catalog.pg_terminate_backend(integer,bigint)", "PUBLIC"},
        {"a lock open to the group", "pg_catalog.pg_try_advisory_xact_lock(integer,integer)", grupo},
        {"a lock open to the report role", "pg_catalog.pg_advisory_lock_shared(bigint)", role},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db().exec("GRANT EXECUTE ON FUNCTION " + c.funcao + " TO " + c.para);
        const QString m = erro("SELECT 1");
        EXPECT_TRUE(m.contains("REVOKE EXECUTE ON FUNCTION %s FROM PUBLIC")) << m.toStdString();
        EXPECT_TRUE(m.contains(dbParams().database)) << "names the database: " << m.toStdString();
        PgConnection rel;
        EXPECT_THROW(AbrirConexaoRelatorios(db(), rel), WError);
        EXPECT_FALSE(rel.isOpen());
        // what the message says to run puts it right
        const QRegularExpressionMatch bloco =
            QRegularExpression("DO (\\$f[0-9]*\\$).*\\1;", QRegularExpression::DotMatchesEverythingOption).match(m);
        ASSERT_TRUE(bloco.hasMatch()) << m.toStdString();
        db().exec(bloco.captured(0));
        EXPECT_EQ(erro("SELECT 1"), QString());
    }
}

TEST_F(CustomReportDb, TheReportRoleReadsNoSecretColumn)
{
    // The program's list covers every column whose name says it is a password or a PIN.
    const QList<TColunaSigilosa>& lista = ColunasSigilosas();
    ASSERT_GE(lista.size(), 11);
    QVariantList tabelas, colunas;
    for (const TColunaSigilosa& c : lista) {
        tabelas << c.Tabela;
        colunas << c.Coluna;
    }
    const PgArray listaTabelas(PgArray::Text, tabelas), listaColunas(PgArray::Text, colunas);
    EXPECT_EQ(
        db().scalar("SELECT string_agg(c.table_name || '.' || c.column_name, ', ') FROM information_schema.columns c "
                    "WHERE c.table_schema = 'dbo' AND c.column_name ~* '(password|senha|pwd|(^|_)pin($|_))' "
                    "AND NOT EXISTS (SELECT 1 FROM unnest($1::text[], $2::text[]) AS s(tabela, coluna) "
                    "WHERE s.tabela = c.table_name AND s.coluna = c.column_name)",
                    {listaTabelas, listaColunas})
            .toString(),
        QString());
    EXPECT_TRUE(lista.contains(TColunaSigilosa{"terminais", "trm_pin"}));
    EXPECT_FALSE(db().scalar("SELECT to_regprocedure('dbo.fn_colunas_sigilosas()') IS NOT NULL").toBool())
        << "no list of the database's own";

    const QString role = db().scalar("SELECT usuario FROM privado.usuario_relatorios").toString();
    const QString grupo = db().quoteIdentifier(QString::fromLatin1(GrupoUsuariosRelatorios));
    // Databases whose report role, or every role, could read whole tables (as earlier ones could, or as a
    // restored archive may leave them), and one whose own list of secrets says there are none: all put
    // right from the program's list.
    const QStringList casos{
        "GRANT SELECT ON ALL TABLES IN SCHEMA dbo TO " + db().quoteIdentifier(role),
        "GRANT SELECT ON ALL TABLES IN SCHEMA dbo TO PUBLIC",
        "GRANT SELECT (trm_pin) ON dbo.terminais TO PUBLIC; GRANT SELECT (usu_pwd) ON dbo.usuarios TO PUBLIC",
        "GRANT SELECT ON dbo.usuarios TO " + grupo,
        "CREATE FUNCTION dbo.fn_colunas_sigilosas() RETURNS TABLE (tabela name, coluna name) LANGUAGE sql AS "
        "$$SELECT NULL::name, NULL::name WHERE false$$; "
        "GRANT SELECT ON ALL TABLES IN SCHEMA dbo TO " +
            db().quoteIdentifier(role),
    };
    for (const QString& caso : casos) {
        SCOPED_TRACE(caso.toStdString());
        db().exec(caso);
        ConcederUsuarioRelatorios(db());
        PgConnection rel;
        AbrirConexaoRelatorios(db(), rel);
        for (const TColunaSigilosa& c : lista) {
            SCOPED_TRACE((c.Tabela + "." + c.Coluna).toStdString());
            EXPECT_EQ(db().scalar("SELECT count(*) FROM information_schema.columns WHERE table_schema = 'dbo' "
                                  "AND table_name = $1 AND column_name = $2",
                                  {c.Tabela, c.Coluna})
                          .toInt(),
                      1)
                << "the list names a column of the schema";
            try {
                rel.exec("SELECT " + c.Coluna + " FROM dbo." + c.Tabela + " LIMIT 1");
                ADD_FAILURE() << "the report role read it";
            } catch (const PgError& e) {
                EXPECT_EQ(e.sqlState(), "42501") << e.message().toStdString();
            }
            EXPECT_THROW(rel.exec("SELECT * FROM dbo." + c.Tabela + " LIMIT 1"), PgError) << "not through *";
            EXPECT_THROW(ExecutarSqlRelatorio(db(), "SELECT " + c.Coluna + " FROM dbo." + c.Tabela), WError);
            // the other columns of the table stay readable
            const QString outra =
                db().scalar("SELECT column_name FROM information_schema.columns WHERE table_schema = 'dbo' "
                            "AND table_name = $1 AND column_name NOT IN (SELECT unnest($2::text[])) "
                            "ORDER BY ordinal_position LIMIT 1",
                            {c.Tabela, listaColunas})
                    .toString();
            EXPECT_NO_THROW(rel.exec("SELECT " + outra + " FROM dbo." + c.Tabela + " LIMIT 1")) << outra.toStdString();
        }
        // tables without a secret are read whole
        EXPECT_NO_THROW(rel.exec("SELECT * FROM dbo.cargos"));
        db().exec("DROP FUNCTION IF EXISTS dbo.fn_colunas_sigilosas()");
    }
}

TEST_F(CustomReportDb, RowsPastTheLimitAreRefusedAndTheLimitsAreSettings)
{
    TLimitesRelatorio l;
    l.MaximoLinhas = 10;
    EXPECT_EQ(ExecutarSqlRelatorio(db(), "SELECT g FROM generate_series(1, 10) g", l).Linhas.size(), 10);
    try {
        ExecutarSqlRelatorio(db(), "SELECT g, repeat('x', 1000) FROM generate_series(1, 250000) g", l);
        ADD_FAILURE() << "more rows than the limit";
    } catch (const WError& e) {
        EXPECT_EQ(
            e.message(),
            QString::fromUtf8("O relatório tem mais de 10 linhas, o limite dos relatórios personalizados. "
                              "Restrinja a consulta (um período, departamento ou grupo menor) e tente novamente."));
    }
    // a text that is no query does not run; a query is still bounded
    try {
        ExecutarSqlRelatorio(db(), "SHOW statement_timeout", l);
        ADD_FAILURE() << "SHOW ran as a report";
    } catch (const WError& e) {
        EXPECT_TRUE(e.message().contains("tem de ser uma consulta")) << e.message().toStdString();
    }
    l.TempoLimiteSegundos = 1;
    try {
        ExecutarSqlRelatorio(db(), "SELECT pg_sleep(5)", l);
        ADD_FAILURE() << "the time-out did not end it";
    } catch (const WError& e) {
        EXPECT_TRUE(e.message().contains("statement timeout")) << e.message().toStdString();
    }
    // the settings and their defaults
    testui::SettingsFolder folder;
    const TWRegistry reg{HorvaneRegistryRoot};
    EXPECT_EQ(LerLimitesRelatorio(reg).TempoLimiteSegundos, 120);
    EXPECT_EQ(LerLimitesRelatorio(reg).MaximoLinhas, 100000);
    EXPECT_EQ(LerLimitesRelatorio(reg).MaximoMegabytes, 64);
    reg.WriteValue("Relatorios", "Tempo limite", 30);
    reg.WriteValue("Relatorios", "Maximo de linhas", "500");
    reg.WriteValue("Relatorios", "Maximo de megabytes", "8");
    EXPECT_EQ(LerLimitesRelatorio(reg).TempoLimiteSegundos, 30);
    EXPECT_EQ(LerLimitesRelatorio(reg).MaximoLinhas, 500);
    EXPECT_EQ(LerLimitesRelatorio(reg).MaximoMegabytes, 8);
    reg.WriteValue("Relatorios", "Maximo de linhas", "0");
    reg.WriteValue("Relatorios", "Maximo de megabytes", "muito");
    EXPECT_EQ(LerLimitesRelatorio(reg).MaximoLinhas, 100000);
    EXPECT_EQ(LerLimitesRelatorio(reg).MaximoMegabytes, 64);
}

TEST_F(CustomReportDb, TheResultTextPastTheLimitIsRefusedWithoutBeingRead)
{
    TLimitesRelatorio l;
    l.MaximoMegabytes = 2;
    // under the limit: read whole
    EXPECT_EQ(ExecutarSqlRelatorio(db(), "SELECT repeat('x', 100000) FROM generate_series(1, 15)", l).Linhas.size(),
              15);
    const QString mensagem =
        QString::fromUtf8("O resultado do relatório passa de 2 MB, o limite dos relatórios personalizados. Restrinja a "
                          "consulta (menos colunas, um período, departamento ou grupo menor) e tente novamente.");
    // A few rows of very long text (the row limit is far off): stopped at the first row past the limit,
    // long before the rest is made or sent.
    for (const char* sql :
         {"SELECT g, repeat('x', 900000) FROM generate_series(1, 4) g",
          "SELECT repeat(md5(g::text), 1000000) FROM generate_series(1, 1000) g", "VALUES (repeat('y', 3000000))"}) {
        SCOPED_TRACE(sql);
        QElapsedTimer timer;
        timer.start();
        try {
            ExecutarSqlRelatorio(db(), sql, l);
            ADD_FAILURE() << "more text than the limit";
        } catch (const WError& e) {
            EXPECT_EQ(e.message(), mensagem);
        }
        EXPECT_LT(timer.elapsed(), 20000);
    }
    // the connection's own work goes on
    EXPECT_EQ(db().scalar("SELECT 1").toInt(), 1);
}

// The process's peak resident memory in KiB (VmHWM), started over from what is in use now.
long picoKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}
bool recomecarPico()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// One row larger than the whole limit is refused by the server before it is sent: this machine never holds
// it (libpq would take the whole row into memory, twice, before the count could look at it).
TEST_F(CustomReportDb, ARowLargerThanTheLimitIsRefusedBeforeThisMachineHoldsIt)
{
    TLimitesRelatorio l;
    l.MaximoMegabytes = 1;
    const QString mensagem =
        QString::fromUtf8("O resultado do relatório passa de 1 MB, o limite dos relatórios personalizados. Restrinja a "
                          "consulta (menos colunas, um período, departamento ou grupo menor) e tente novamente.");
    for (const char* sql : {
             "SELECT repeat('x', 60000000)",
             "SELECT 1 AS a, repeat('y', 60000000)::varchar AS b;  -- closing note",
             "SELECT g, CASE WHEN g = 3 THEN repeat('z', 60000000) END FROM generate_series(1, 5) g ORDER BY g",
             "WITH t AS (SELECT repeat('w', 40000000)::bytea AS b) SELECT * FROM t",
             "SELECT ARRAY(SELECT repeat('v', 1000) FROM generate_series(1, 50000))",
             "SELECT repeat('a', 600000) AS a, repeat('b', 600000) AS a",
         }) {
        SCOPED_TRACE(sql);
        ASSERT_TRUE(recomecarPico());
        const long antes = picoKiB();
        try {
            ExecutarSqlRelatorio(db(), QString::fromUtf8(sql), l);
            ADD_FAILURE() << "a row past the limit";
        } catch (const WError& e) {
            EXPECT_EQ(e.message(), mensagem);
        }
        EXPECT_LT(picoKiB() - antes, 40 * 1024) << "KiB more at the peak";
    }
}

// Under the limit a report gives what its query gives: the same columns (names as written, repeated ones
// too, declared sizes), the same rows in the same order, the same texts.
TEST_F(CustomReportDb, AReportUnderTheLimitsGivesItsQueryAsItIs)
{
    struct Case {
        const char* sql;
        QStringList nomes;
        QList<int> tamanhos;
        QVector<QStringList> linhas;
    };
    const QList<Case> cases{
        {"SELECT car_descricao AS \"Cargo\", car_descricao::varchar(20) AS \"Cargo\", 'x'::char(3) AS \"a \"\"b\"\"\", "
         "true AS ativo, NULL::integer AS nada, 1.50::numeric(5,2) AS valor, '2024-02-29'::date AS \"D_data\", "
         "'2024-02-29 08:30'::timestamp AS \"DH_hora\", '\\x00ff'::bytea AS b, '10.0.0.1'::inet AS ip "
         "FROM dbo.cargos WHERE car_grupo = %GRUPO% ORDER BY car_descricao DESC;;  -- fim\n",
         {"Cargo", "Cargo", "a \"b\"", "ativo", "nada", "valor", "D_data", "DH_hora", "b", "ip"},
         {50, 20, 3, 0, 0, 0, 0, 0, 0, 0},
         {{"Operador", "Operador", "x", "1", "", "1,5", "2024-02-29", "2024-02-29 08:30:00", "\\x00ff", "10.0.0.1"},
          {"Gerente", "Gerente", "x", "1", "", "1,5", "2024-02-29", "2024-02-29 08:30:00", "\\x00ff", "10.0.0.1"},
          {"Conferente", "Conferente", "x", "1", "", "1,5", "2024-02-29", "2024-02-29 08:30:00", "\\x00ff",
           "10.0.0.1"}}},
        {"--TITULO#Lista#\r\n/* nota */ VALUES (1, 'um'), (2, 'dois') ORDER BY 1 DESC",
         {"column1", "column2"},
         {0, 0},
         {{"2", "dois"}, {"1", "um"}}},
        {"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3) SELECT i, i * 2 FROM n -- x",
         {"i", "?column?"},
         {0, 0},
         {{"1", "2"}, {"2", "4"}, {"3", "6"}}},
        {"(SELECT 'a' AS l) UNION ALL (SELECT 'b;c')", {"l"}, {0}, {{"a"}, {"b;c"}}},
        {"SELECT $$x$$ AS \"$1\", E'\\\\' AS e, row(1, 'a') AS r", {"$1", "e", "r"}, {0, 0, 0}, {{"x", "\\", "(1,a)"}}},
        {"SELECT FROM dbo.cargos WHERE car_grupo = %GRUPO%", {}, {}, {{}, {}, {}}},
        {"SELECT * FROM dbo.rst_teste_vazia()", {"a"}, {0}, {}},
    };
    db().exec("CREATE FUNCTION dbo.rst_teste_vazia() RETURNS TABLE (a integer) LANGUAGE sql AS "
              "$$SELECT 1 WHERE false$$");
    ConcederUsuarioRelatorios(db());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const TResultadoRelatorio r =
            ExecutarSqlRelatorio(db(), QString::fromUtf8(c.sql).replace("%GRUPO%", QString::number(grupo)));
        QStringList nomes;
        QList<int> tamanhos;
        for (const TColunaResultado& col : r.Colunas) {
            nomes << col.Nome;
            tamanhos << col.Tamanho;
        }
        EXPECT_EQ(nomes, c.nomes);
        EXPECT_EQ(tamanhos, c.tamanhos);
        EXPECT_EQ(r.Linhas, c.linhas);
    }
    // the byte limit still counts the whole result, row after row
    TLimitesRelatorio l;
    l.MaximoMegabytes = 1;
    EXPECT_THROW(ExecutarSqlRelatorio(db(), "SELECT repeat('x', 300000) FROM generate_series(1, 4)", l), WError);
    EXPECT_EQ(ExecutarSqlRelatorio(db(), "SELECT repeat('x', 300000) FROM generate_series(1, 3)", l).Linhas.size(), 3);
}

TEST(CustomReportText, OnlyAQueryRunsAsAReport)
{
    const QList<std::pair<const char*, bool>> cases{
        {"SELECT 1", true},
        {"  select 1", true},
        {"--TITULO#x#\r\n--LARGURA#10#\r\nSELECT 1", true},
        {"/* a /* nested */ comment */ WITH x AS (SELECT 1) SELECT * FROM x", true},
        {"((SELECT 1) UNION (SELECT 2))", true},
        {"VALUES (1), (2)", true},
        {"TABLE dbo.cargos", true},
        {"COPY (SELECT 1) TO STDOUT", false},
        {"-- SELECT\nCOPY dbo.cargos TO STDOUT", false},
        {"/* SELECT */ COPY dbo.cargos FROM STDIN", false},
        {"/* unclosed SELECT", false},
        {"SHOW statement_timeout", false},
        {"SET statement_timeout = 0", false},
        {"EXPLAIN ANALYZE SELECT 1", false},
        {"CALL dbo.x()", false},
        {"DECLARE c CURSOR FOR SELECT 1", false},
        {"SELECTX 1", false},
        {"SELECT_1", false},
        {"\"SELECT\" 1", false},
        {"", false},
    };
    for (const auto& [sql, query] : cases)
        EXPECT_EQ(ConsultaRelatorio(QString::fromUtf8(sql)), query) << sql;
}

TEST_F(CustomReportDb, ACopyAsAReportEndsWithAMessage)
{
    TLimitesRelatorio l;
    l.TempoLimiteSegundos = 3;
    for (const char* sql : {"COPY (SELECT g FROM generate_series(1, 100000) g) TO STDOUT",
                            "--TITULO#Cópia#\r\nCOPY (SELECT pg_sleep(60)) TO STDOUT", "COPY dbo.cargos FROM STDIN"}) {
        SCOPED_TRACE(sql);
        QElapsedTimer timer;
        timer.start();
        testdb::mustFinishWithin(60, sql, [&] {
            try {
                ExecutarSqlRelatorio(db(), QString::fromUtf8(sql), l);
                ADD_FAILURE() << "a COPY ran as a report";
            } catch (const WError& e) {
                EXPECT_TRUE(e.message().contains("tem de ser uma consulta")) << e.message().toStdString();
            }
        });
        EXPECT_LT(timer.elapsed(), 3000 + 5000) << "within the report's time-out";
    }
}

TEST_F(CustomReportDb, AQuoteInAPlaceholderValueRuns)
{
    const int d =
        db().scalar("INSERT INTO dbo.empresas (emp_grupo, emp_cod, emp_nome) VALUES ($1, '001', $2) RETURNING emp_ind",
                    {grupo, QStringLiteral("Expedição D'Ávila")})
            .toInt();
    SelecaoAtual().setDepartamento({d, QStringLiteral("Expedição D'Ávila")});
    relatorio("Departamento", "--TITULO#Depto %DEPSELECIONADONOME%#\r\n"
                              "SELECT emp_nome AS \"Nome\" FROM dbo.empresas WHERE emp_nome = '%DEPSELECIONADONOME%' "
                              "AND emp_grupo = %GRUPO%");
    TWLogin login;
    login.UserId = 1;
    TWStringGrid g;
    QString titulo, subtitulo;
    PreencherGradeRelatorio(
        db(), &g, grupo, "Departamento", [&](const QString& s) { return ReplaceSqlVariables(db(), login, s); }, titulo,
        subtitulo);
    const QString nome =
        db().scalar("SELECT emp_nome FROM dbo.empresas WHERE emp_ind = $1", {d}).toString().trimmed();  // as stored
    ASSERT_TRUE(nome.contains('\''));
    EXPECT_EQ(g.Cells(0, 1), nome);
    EXPECT_EQ(titulo, "Depto " + QString(nome).remove('\''));  // quotes never reach the title
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
