// Timesheet PDFs of both layouts for one and for thirty employees, read back with pdftotext:
// the name, the period, every day, the results, the signature line, and one employee per page
// in the regulation layout. TIMESHEET_PDF_DIR keeps the files (for the screenshots).
#include "../timekeeping/DayCalcSupport.h"
#include "TrelEspelho.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include "TWPreview.h"

using namespace daycalc;

namespace {

// SetUp and the expected texts repeat this month as literals such as '2019-01-01', so a change
// here has to be made there too. January 2019 begins on a Tuesday, which the weekday checks depend
// on.
const QDate Ini(2019, 1, 1), Fim(2019, 1, 31);

// Fixture with a month of calculated days for two base employees and 29 generated ones.
// BuildEspelho gets no list of employees; the session's dbtfuncionarios table names them, so a
// test calls employees() first and then pdfPages() or BuildEspelho().
class TimesheetPdf : public DaySuite {
protected:
    void SetUp() override
    {
        // The base data comes first, because the rows below refer to company 1000 and schedule
        // 1001. Employees get the numbers 1101 to 1129, so 1101 is "Funcionário 01" with
        // registration 00001. Punches fall on weekdays at 08:00, 12:00, 13:00 and 17:20, except
        // where day and employee number leave the same remainder by 7: 1101 leaves 2 and has none
        // on days 2, 9, 16, 23 and 30, which are Wednesdays.
        DaySuite::SetUp();
        // 29 more employees on S1, with clock punches on most working days
        db().exec(QStringLiteral(
            "UPDATE dbo.empresas SET emp_endereco = 'Rua das Flores, 100', emp_cep = '01000-000', emp_bairro = "
            "'Centro', "
            " emp_cidade = 'São Paulo', emp_uf = 'SP', emp_cnpj = '12.345.678/0001-90' WHERE emp_ind = 1000;"
            "INSERT INTO dbo.funcionarios (func_ind, func_empresa, func_nome, func_reg, func_dt_adm, func_pwd, "
            "func_tabparam, func_pis) "
            "SELECT 1100 + n, 1000, 'Funcionário ' || lpad(n::text, 2, '0'), lpad(n::text, 5, '0'), '2018-01-01', '', "
            "1000, "
            " lpad((20000000000 + n)::text, 11, '0') FROM generate_series(1, 29) n;"
            "INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario) SELECT 1100 + n, 0, '2018-01-01', "
            "1001 FROM generate_series(1, 29) n;"
            "INSERT INTO dbo.marcacoes (mrc_grupo, mrc_func, mrc_cracha, mrc_datahora, mrc_dataap, mrc_status) "
            "SELECT 1000, f, 600 + f, d + t, d, 1 FROM generate_series(1100, 1129) f "
            " CROSS JOIN generate_series('2019-01-02'::timestamp, '2019-01-31', '1 day') d "
            " CROSS JOIN (VALUES (interval '8 hours'), (interval '12 hours'), (interval '13 hours'), (interval '17 "
            "hours 20 minutes')) x(t) "
            " WHERE f > 1100 AND extract(isodow FROM d) < 6 AND extract(day FROM d)::integer % 7 <> f % 7;"));
        // The two base employees are not part of the generated series, so their days are
        // calculated separately from the 29 below.
        for (int f : {1001, 1002})
            build(f, Ini, Fim);
        // One statement calculates the whole series, a function call per generated number. The
        // dates are literals and must stay equal to Ini and Fim, or the timesheets would cover
        // days without a calculation.
        db().exec(QStringLiteral(
            "SELECT dbo.criar_apontamento(p_func => f, p_data1 => '2019-01-01', p_data2 => '2019-01-31') "
            "FROM generate_series(1101, 1129) f"));
        closeBracket();
        // A temporary table belongs to one database session, so the report has to be built on this
        // same connection to see the selection.
        db().exec(QStringLiteral("CREATE TEMP TABLE dbtfuncionarios (func integer)"));
    }
    void TearDown() override
    {
        // IF EXISTS covers a test that dropped the table itself and ended before creating it
        // again. The pg_temp prefix keeps the statement away from a permanent table of the same
        // name. It runs before the base teardown, while the connection is still at hand.
        db().exec(QStringLiteral("DROP TABLE IF EXISTS pg_temp.dbtfuncionarios"));
        DaySuite::TearDown();
    }

    // Pages of the PDF as text (pdftotext gives runs of blanks as one or as many).
    QStringList pdfPages(const EspelhoConfig& cfg, const QString& name)
    {
        // The issue time is fixed because it is printed: the regulation test looks for "01/02/2019
        // 09:30" on the page.
        const WReport rep = BuildEspelho(db(), Ini, Fim, cfg, QDateTime(QDate(2019, 2, 1), QTime(9, 30)));
        const QByteArray keep = qgetenv("TIMESHEET_PDF_DIR");
        // An unset and an empty variable both lead to the temporary directory. With a directory
        // given, the name is what tells the files of one run apart, so each call passes its own.
        const QString dir = keep.isEmpty() ? m_tmp.path() : QString::fromLocal8Bit(keep);
        const QString pdf = dir + u'/' + name + QStringLiteral(".pdf");
        rep.savePdf(pdf);
        QProcess p;
        // The "-" sends the text to standard output. The -layout option keeps columns side by side
        // on one line, which the check of days 01 and 16 in the compact layout needs.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // This also fails when pdftotext cannot be started, so the tool has to be on the path. The
        // limit is 60 seconds.
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << "pdftotext";
        // pdftotext ends each page with a form feed, so thirty pages split into 31 pieces, the
        // last one empty. That piece is dropped below, or the page counts would be one too high.
        QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
        if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
            pages.removeLast();
        EXPECT_EQ(pages.size(), rep.pages.size()) << name.toStdString();
        return pages;
    }

    // Replaces the selection instead of adding to it. The condition is pasted into the statement
    // as it stands, so it must be valid SQL over the columns of dbo.funcionarios.
    void employees(const QString& where)
    {
        db().exec(QStringLiteral("DELETE FROM dbtfuncionarios; INSERT INTO dbtfuncionarios SELECT func_ind FROM "
                                 "dbo.funcionarios WHERE ") +
                  where);
    }

    // The directory is deleted together with the fixture object, so these PDFs last no longer than
    // their test.
    QTemporaryDir m_tmp;
};

// Every day of January appears as a line start "dd" (layout 1) or "dd ddd" (layout 2).
void expectEveryDay(const QString& text, bool compact)
{
    for (int d = 1; d <= 31; ++d) {
        const QDate day(2019, 1, d);
        // For 1 January the compact key is "01 ter", the day with its weekday, while the other
        // layout gives just "01".
        const QString key = compact ? EspelhoDiaSemana(day) : day.toString(QStringLiteral("dd"));
        // Two digits alone would also match inside a time or a date, so the plain key must open a
        // line and be followed by a blank. The compact key is distinctive enough to be searched
        // anywhere, and it has to be, since days 16 to 31 stand in the middle of a line.
        const QRegularExpression re(compact ? QRegularExpression::escape(key)
                                            : QStringLiteral("(^|\\n)\\s*") + key + QStringLiteral("\\s"));
        EXPECT_TRUE(text.contains(re)) << "day " << d;
    }
}

TEST_F(TimesheetPdf, RegulationLayout)
{
    EspelhoConfig cfg;
    employees(QStringLiteral("func_ind = 1101"));
    const QStringList one = pdfPages(cfg, QStringLiteral("espelho1_um"));
    // The test stops here on a wrong count, because the next line indexes the list.
    ASSERT_EQ(one.size(), 1);
    const QString& t = one[0];
    // Both sides pass through simplified(), which turns each run of blanks or line breaks into one
    // space, so column widths do not matter. "08:00  12:00  13:00  17:20" are the punches of a
    // day, and "17:00 17:20" is the time worked past the scheduled end at 17:00.
    for (const char* s : {"Espelho de Ponto",
                          "Período: 01/01/2019 - 31/01/2019",
                          "Emissão: 01/02/2019 09:30",
                          "Funcionário: Funcionário 01",
                          "Rua das Flores, 100",
                          "01000-000  Centro  São Paulo  SP",
                          "12.345.678/0001-90",
                          "Horários Contratuais",
                          "0001  08:00  12:00  13:00  17:00",
                          "Marcações no REP",
                          "Jornada Realizada",
                          "1° Período",
                          "2° Período",
                          "Tratamento sobre os dados originais",
                          "Extras e/ou",
                          "Banco Horas",
                          "Resultados",
                          "Horas Trabalhadas",
                          "Horas A Trabalhar",
                          "Reconheço a exatidão dessas anotações",
                          "08:00  12:00  13:00  17:20",
                          "17:00 17:20",
                          "Demissão:"})
        EXPECT_TRUE(t.simplified().contains(QString::fromUtf8(s).simplified())) << s;
    // Weekends and the days without punches must be printed as well, so all 31 are expected.
    expectEveryDay(t, false);
    // the signature line carries the name after the caption
    EXPECT_GT(t.lastIndexOf(QStringLiteral("Funcionário 01")), t.indexOf(QStringLiteral("Reconheço")));

    // Two base employees and 28 generated ones make thirty.
    employees(QStringLiteral("func_ind IN (1001, 1002) OR func_ind BETWEEN 1101 AND 1128"));
    const QStringList all = pdfPages(cfg, QStringLiteral("espelho1_trinta"));
    ASSERT_EQ(all.size(), 30);
    // one employee per page, in name order
    QStringList names;
    for (const QString& page : all) {
        // Captures the two words after the caption, such as "Ana Teste" or "Funcionário 01".
        // Exactly one match on a page means that no second employee begins there.
        const QRegularExpression re(QStringLiteral("Funcionário: (\\S+ \\S+)"));
        const auto m = re.globalMatch(page);
        QStringList onPage;
        for (auto it = m; it.hasNext();)
            onPage << it.next().captured(1);
        ASSERT_EQ(onPage.size(), 1) << page.left(400).toStdString();
        names << onPage[0];
        EXPECT_TRUE(page.contains(QStringLiteral("Reconheço a exatidão dessas anotações")));
        expectEveryDay(page, false);
    }
    QStringList sorted = names;
    // Names are compared by locale rules, since plain code order would put accented letters after
    // "z".
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
    EXPECT_EQ(names, sorted);
    EXPECT_EQ(names.first(), QStringLiteral("Ana Teste"));

    // results off: the variables are alone at the left edge
    cfg.exibirResultados = false;
    employees(QStringLiteral("func_ind = 1101"));
    // value(0) gives an empty text when there is no page. The absence check would pass on that,
    // but the search for "Variáveis" would then fail.
    const QString off = pdfPages(cfg, QStringLiteral("espelho1_sem_resultados")).value(0);
    EXPECT_FALSE(off.contains(QStringLiteral("Horas Trabalhadas")));
    EXPECT_TRUE(off.contains(QStringLiteral("Variáveis")));
}

TEST_F(TimesheetPdf, VariablesPrintTheEventCodeOnce)
{
    // Codes of two and of three digits are used, 10 and 150, because the expected form always has
    // three.
    db().exec(QStringLiteral(
        "INSERT INTO dbo.eventos (eve_ind, eve_grupo, eve_cod, eve_descricao) VALUES (2010, 1000, 10, 'TRABALHADAS'), "
        "(2040, 1000, 150, 'Horas extras 50%');"
        "UPDATE dbo.parametros SET par_eventotrab = 2010, par_eventofaltas = 2040, par_tipolancamentofaltas = 'H' "
        "WHERE par_ind = 1000"));
    const EspelhoPares vars = PreencherVariaveisEspelho(db(), 1001, Ini, Fim, 20);
    // With an empty list the loop below would check nothing and the test would still pass.
    ASSERT_FALSE(vars.isEmpty());
    // "010 TRABALHADAS" fits this pattern, but so does "010 010 TRABALHADAS", so it cannot rule
    // out a repeated code by itself.
    const QRegularExpression once(QStringLiteral("^\\d{3} \\S"));
    // The back reference \1 finds the same three digits again after any separator, as in "010 -
    // 010 TRABALHADAS".
    const QRegularExpression twice(QStringLiteral("^(\\d{3})\\W+\\1\\b"));
    for (const auto& v : vars) {
        EXPECT_TRUE(once.match(v.first).hasMatch()) << v.first.toStdString();
        EXPECT_FALSE(twice.match(v.first).hasMatch()) << v.first.toStdString();
    }
}

TEST_F(TimesheetPdf, CompactLayout)
{
    EspelhoConfig cfg;
    cfg.tipo = 2;
    // The employer data stored here differs from the company address set in SetUp, so the header
    // texts below show which of the two sources was printed.
    db().exec(QStringLiteral(
        "UPDATE dbo.parametros SET par_emp_usar_emp_grupo = 0, par_emp_razao_social = 'Empregadora Ltda', "
        "par_emp_endereco = 'Av. Central, 5', par_emp_cep = '02000-000', par_emp_bairro = 'Bela Vista', "
        "par_emp_cidade = 'Campinas', par_emp_uf = 'SP' WHERE par_ind = 1000"));
    employees(QStringLiteral("func_ind = 1101"));
    const QStringList one = pdfPages(cfg, QStringLiteral("espelho2_um"));
    ASSERT_EQ(one.size(), 1);
    for (const char* s : {"Espelho de Ponto", "Período: 01/01/2019 - 31/01/2019", "Empregadora Ltda",
                          "02000-000  Bela Vista  Campinas  SP", "Funcionário: 00001 - Funcionário 01",
                          "Departamento: Empresa", "Dia", "Ent", "Sai", "Trab", "Ext", "Atr", "Jus", "Resultados",
                          "Horas Trabalhadas", "Reconheço a exatidão dessas anotações"})
        EXPECT_TRUE(one[0].simplified().contains(QString::fromUtf8(s).simplified())) << s;
    expectEveryDay(one[0], true);
    // the short results block counts the lines it shows: overtime (the 11th result) still appears
    EXPECT_TRUE(one[0].contains(QStringLiteral("Extras Normais")));
    EXPECT_LE(PreencherResultadosEspelho(db(), 1101, Ini, Fim, 2).size(), 3);
    // days 1-15 on the left block, 16-31 on the right: day 16 shares the line of day 01
    const QStringList lines = one[0].split(u'\n');
    // Looks for the line by day and weekday: 1 January 2019 is a Tuesday, "ter", and the 16th a
    // Wednesday, "qua".
    const auto line01 =
        std::find_if(lines.begin(), lines.end(), [](const QString& l) { return l.contains(QStringLiteral("01 ter")); });
    // The iterator is dereferenced next, so a missing line must end the test here.
    ASSERT_NE(line01, lines.end());
    EXPECT_TRUE(line01->contains(QStringLiteral("16 qua"))) << line01->toStdString();

    // thirty employees: one per sheet, or two per sheet when so configured
    employees(QStringLiteral("func_ind IN (1001, 1002) OR func_ind BETWEEN 1101 AND 1128"));
    const QStringList all = pdfPages(cfg, QStringLiteral("espelho2_trinta"));
    EXPECT_EQ(all.size(), 30);
    for (const QString& page : all)
        EXPECT_EQ(page.count(QStringLiteral("Reconheço a exatidão dessas anotações")), 1);
    cfg.doisPorFolha = true;
    // Thirty employees fill 15 sheets exactly. An odd number would leave one signature line on the
    // last sheet and break the count of two below.
    const QStringList two = pdfPages(cfg, QStringLiteral("espelho2_dois_por_folha"));
    EXPECT_EQ(two.size(), 15);
    for (const QString& page : two)
        EXPECT_EQ(page.count(QStringLiteral("Reconheço a exatidão dessas anotações")), 2);
}

// Many employees streamed: the PDF written page by page as the batches are laid out has the pages
// and texts of the collected report's PDF, and each employee's pages are those the employee gets
// when printed alone (the batch queries split their rows by employee).
TEST_F(TimesheetPdf, StreamedEqualsCollected)
{
    // payroll events, so that every timesheet has its variables block (computed for a batch at once)
    db().exec(QStringLiteral(
        "INSERT INTO dbo.eventos (eve_ind, eve_grupo, eve_cod, eve_descricao) VALUES "
        " (2010, 1000, 10, 'TRABALHADAS'), (2020, 1000, 20, 'ATRASOS'), (2040, 1000, 40, 'FALTAS');"
        "UPDATE dbo.parametros SET par_tipo_lancamento_trab = 'M', par_eventotrab = 2010, par_eventoatr = 2020, "
        " par_eventofaltas = 2040, par_tipolancamentofaltas = 'D' WHERE par_ind = 1000"));
    // All reports of this test share one issue time; a differing time on the page would make equal
    // layouts compare as different.
    const QDateTime emissao(QDate(2019, 2, 1), QTime(9, 30));
    // Unlike pdfPages, this keeps the empty piece after the last form feed. Both texts carry it,
    // so the comparison is not affected.
    auto pdfText = [](const QString& pdf) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(60000));
        return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    };
    EspelhoConfig um, dois, doisPorFolha;
    dois.tipo = doisPorFolha.tipo = 2;
    doisPorFolha.doisPorFolha = true;
    // 31 employees, an odd number, so with two per sheet the last of 16 sheets is only half
    // filled.
    const QString todos = QStringLiteral("func_ind IN (1001, 1002) OR func_ind BETWEEN 1101 AND 1129");
    for (const EspelhoConfig& cfg : {um, dois, doisPorFolha}) {
        // Names the configuration in a failure message: 20 is the compact layout with one employee
        // per sheet and 21 the one with two.
        SCOPED_TRACE(cfg.tipo * 10 + cfg.doisPorFolha);
        // The selection is set again in each round, because the loop at the end of the round
        // before leaves a single employee in the table.
        employees(todos);
        const WReport rep = BuildEspelho(db(), Ini, Fim, cfg, emissao);
        const QString collected = m_tmp.path() + QStringLiteral("/collected.pdf");
        const QString streamed = m_tmp.path() + QStringLiteral("/streamed.pdf");
        rep.savePdf(collected);
        EXPECT_EQ(SalvarEspelhoPdf(db(), Ini, Fim, cfg, emissao, streamed), rep.pages.size());
        const QStringList a = pdfText(collected), b = pdfText(streamed);
        // If pdftotext gave no output for either file, two equal lists of one empty text would
        // pass the comparison. The lower bound excludes that.
        EXPECT_GE(a.size(), 16);
        EXPECT_EQ(a, b);
        // Proves that the events reached the page; without them the comparison would hold but say
        // nothing about the variables block.
        EXPECT_TRUE(rep.pages.first().texts().join(u'|').contains(QStringLiteral("TRABALHADAS")));

        // the preview's pages, laid out again one by one in any order
        const std::shared_ptr<WReportSource> src = EspelhoPaginas(db(), Ini, Fim, cfg, emissao);
        ASSERT_EQ(src->pageCount(), rep.pages.size());
        // With 31 pages the order is 29, 27 down to 1 and then 0, 2 up to 30, so a page cannot
        // depend on its predecessor having been laid out just before.
        QList<int> order;
        for (int i = src->pageCount() - 1; i >= 0; --i)
            if (i % 2 == 1)
                order << i;  // backwards
        for (int i = 0; i < src->pageCount(); i += 2)
            order << i;
        for (int i : order)
            EXPECT_TRUE(src->page(i).items == rep.pages[i].items) << "preview page " << i + 1;

        if (cfg.tipo == 2 && cfg.doisPorFolha)
            continue;  // two employees share a sheet
        QVector<WReportPage> alone;
        // Same order as the report, by name and then by number, so the pages collected one
        // employee at a time line up with it by index.
        const PgResult ids = db().exec(QStringLiteral("SELECT func_ind FROM dbo.funcionarios WHERE ") + todos +
                                       QStringLiteral(" ORDER BY func_nome, func_ind"));
        for (int i = 0; i < ids.rowCount(); ++i) {
            employees(QStringLiteral("func_ind = ") + QString::number(ids.value(i, 0).toInt()));
            alone += BuildEspelho(db(), Ini, Fim, cfg, emissao).pages;
        }
        ASSERT_EQ(alone.size(), rep.pages.size());
        for (int i = 0; i < alone.size(); ++i)
            EXPECT_TRUE(alone[i].items == rep.pages[i].items)
                << "page " << i + 1 << ": " << alone[i].texts().join(u'|').left(300).toStdString();
    }
}

// The opener fills its own employee table, shows the pages in the preview and drops the table.
TEST_F(TimesheetPdf, OpenerShowsThePreview)
{
    // Removes the fixture's table, so the opener has to create its own and the check at the end
    // can only concern that one.
    db().exec(QStringLiteral("DROP TABLE pg_temp.dbtfuncionarios"));
    // Stays -1 when no preview appears, which tells that case from an empty report.
    int pages = -1;
    // AbrirEspelho blocks while its modal window is open. The timer is queued beforehand and fires
    // inside that window's event loop, where it reads the page count and closes the preview so
    // that the call returns.
    QTimer::singleShot(0, [&] {
        if (auto* w = qobject_cast<TWPreview*>(QApplication::activeModalWidget())) {
            pages = w->PageCount();
            w->done(0);
        }
    });
    AbrirEspelho(db(), {1101, 1102, 1001}, Ini, Fim, EspelhoConfig());
    EXPECT_EQ(pages, 3);
    // to_regclass gives NULL for a table that does not exist, where a plain query on it would
    // raise an error.
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT to_regclass('pg_temp.dbtfuncionarios')")).isNull());
    // Puts the session back into the state that SetUp left.
    db().exec(QStringLiteral("CREATE TEMP TABLE dbtfuncionarios (func integer)"));
}

}  // namespace

int main(int argc, char** argv)
{
    // Painting the reports and running the modal preview need the application object, so it is
    // created before the tests and outlives them.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
