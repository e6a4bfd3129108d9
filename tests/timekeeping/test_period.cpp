// Starting and processing a period against the test cluster: the period's dates and rows, the
// employees chosen, the day rows of a small company, cancel midway, reprocessing, the bracket.

#include "Apontamento.h"
#include "TDescDsrBracket.h"
#include "TWProgress.h"
#include "TestSessao.h"
#include "TestDatabase.h"
#include "WDialogs.h"
#include "WindowTestSupport.h"
#include "WErrors.h"

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QElapsedTimer>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

using testui::Controle;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

constexpr int G = 2000;

// Another session holds an employee's lock in its transaction until Soltar() or until the bound
// passes, so a test that goes wrong cannot hang on it.
class TTravaDeOutraSessao {
public:
    TTravaDeOutraSessao(PgConnection& other, int func, std::chrono::seconds limite) : m_other(other)
    {
        m_other.begin();
        m_other.exec(QStringLiteral("SELECT pg_advisory_xact_lock(9101, %1)").arg(func));
        m_holder = std::thread([this, limite] {
            std::unique_lock<std::mutex> lock(m_mx);
            m_cv.wait_for(lock, limite, [this] { return m_done; });
            m_other.rollback();
        });
    }
    ~TTravaDeOutraSessao() { Soltar(); }
    TTravaDeOutraSessao(const TTravaDeOutraSessao&) = delete;
    TTravaDeOutraSessao& operator=(const TTravaDeOutraSessao&) = delete;

    void Soltar()
    {
        if (!m_holder.joinable())
            return;
        {
            std::lock_guard<std::mutex> lock(m_mx);
            m_done = true;
        }
        m_cv.notify_all();
        m_holder.join();
    }

private:
    PgConnection& m_other;
    std::mutex m_mx;
    std::condition_variable m_cv;
    bool m_done = false;
    std::thread m_holder;
};

// Group 2000 with a holiday on 01/01, schedule 8:00 (08-12, 13-17) Monday to Friday, and:
//  2001 Ana     all month, punches on 02/01 (full), 04/01 (30 min late), 07/01 night to 22:00 extra
//  2002 Bruno   admitted 15/01/2019, rows from that date only (an earlier row is removed)
//  2003 Carla   dismissed 20/01/2019 inside the period: built up to that day
//  2004 Davi    dismissed 31/12/2018: not processed
//  2005 Edu     marked for deletion: not processed
//  2006 Fabi    weekly rest discounted (FUNC_DESCDSR = 1), absent on Thursday 03/01
//  2007 Gil     another department under the first; 2901 of another group is never touched
const char* Company = R"SQL(
INSERT INTO dbo.grupos (gru_ind, gru_descricao) VALUES (2000, 'Grupo P'), (2900, 'Outro');
INSERT INTO dbo.empresas (emp_ind, emp_grupo, emp_cod, emp_nome) VALUES
  (2000, 2000, '910', 'Matriz'), (2010, 2000, '910.001', 'Filial'), (2900, 2900, '990', 'Outra');
INSERT INTO dbo.config (cfg_grupo) VALUES (2000), (2900);
INSERT INTO dbo.parametros (par_ind, par_grupo, par_descricao) VALUES (2000, 2000, 'P'), (2900, 2900, 'P');
INSERT INTO dbo.feriados (fer_grupo, fer_mes, fer_dia, fer_descricao) VALUES (2000, 1, 1, 'Confraternização');
INSERT INTO dbo.expedientes (int_ind, int_grupo, int_cod, int_descricao, int_tipotempo, int_periodo_unico,
    int_hora1, int_hora2, int_hora3, int_hora4, int_faixa11, int_faixa12, int_faixa21, int_faixa22,
    int_faixa31, int_faixa32, int_faixa41, int_faixa42) VALUES
 (2001, 2000, 1, 'Comercial', 'F', 0, '1900-01-01 08:00', '1900-01-01 12:00', '1900-01-01 13:00', '1900-01-01 17:00',
  '1900-01-01 05:00', '1900-01-01 10:00', '1900-01-01 10:01', '1900-01-01 12:40',
  '1900-01-01 12:41', '1900-01-01 15:00', '1900-01-01 15:01', '1900-01-01 23:59'),
 (2901, 2900, 1, 'Outro', 'F', 0, '1900-01-01 08:00', '1900-01-01 12:00', '1900-01-01 13:00', '1900-01-01 17:00',
  '1900-01-01 05:00', '1900-01-01 10:00', '1900-01-01 10:01', '1900-01-01 12:40',
  '1900-01-01 12:41', '1900-01-01 15:00', '1900-01-01 15:01', '1900-01-01 23:59');
INSERT INTO dbo.funcionarios (func_ind, func_empresa, func_nome, func_dt_adm, func_dt_dem, func_pwd, func_tabparam,
    func_valordsr, func_descdsr, func_marcado_exclusao) VALUES
 (2001, 2000, 'Ana', '2018-01-01', NULL, '', 2000, '1900-01-01 07:20', 0, 0),
 (2002, 2000, 'Bruno', '2019-01-15', NULL, '', 2000, '1900-01-01 07:20', 0, 0),
 (2003, 2000, 'Carla', '2018-01-01', '2019-01-20', '', 2000, '1900-01-01 07:20', 0, 0),
 (2004, 2000, 'Davi', '2018-01-01', '2018-12-31', '', 2000, '1900-01-01 07:20', 0, 0),
 (2005, 2000, 'Edu', '2018-01-01', NULL, '', 2000, '1900-01-01 07:20', 0, 1),
 (2006, 2000, 'Fabi', '2018-01-01', NULL, '', 2000, '1900-01-01 07:20', 1, 0),
 (2007, 2010, 'Gil', '2018-01-01', NULL, '', 2000, '1900-01-01 07:20', 0, 0),
 (2901, 2900, 'Hugo', '2018-01-01', NULL, '', 2900, '1900-01-01 07:20', 0, 0);
INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario)
SELECT f, 0, '2018-01-01', CASE WHEN f = 2901 THEN 2901 ELSE 2001 END
  FROM unnest(ARRAY[2001, 2002, 2003, 2004, 2005, 2006, 2007, 2901]) f;
)SQL";

QString hhmm(int minutes)
{
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

using Boxes = testui::OkMessages;

class PeriodSuite : public testdb::DbSuite {
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        // the suite's tests share one database: each starts from the company alone
        db().exec(QStringLiteral(
            "TRUNCATE dbo.aponta, dbo.calculo, dbo.preaponta, dbo.bcohoras, dbo.bcohorasdesconsiderados, "
            "dbo.marcacoes, "
            "dbo.justificativas, dbo.apontamentomeses, dbo.config, dbo.hora, dbo.horaescala, dbo.feriados, "
            "dbo.funcionarios, dbo.expedientes, dbo.parametros, dbo.empresas, dbo.grupos CASCADE"));
        db().exec(QString::fromUtf8(Company));
    }

    TTestSessao context()
    {
        TTestSessao ctx;
        ctx.Conn = &db();
        ctx.Grupo = G;
        return ctx;
    }

    TTestSessao startedJanuary()
    {
        TTestSessao ctx = context();
        IniciarApontamento(ctx, opcoes, 1, 1, 2019, false);
        return ctx;
    }

    // the closing box only where a test asks for it
    TApontamentoOpcoes opcoes{.MostrarResumo = false, .AntesIniciar = {}, .PeriodoCarregado = {}};

    void type(int func, const QString& day, const QString& punches)
    {
        for (const QString& p : punches.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            db().exec(QStringLiteral("SELECT * FROM dbo.importar_marcacao(p_func => $1, p_data => $2, p_hora => $3, "
                                     "p_digitado => 1, p_calcular => 0)"),
                      {func, day, p});
    }

    // "dd/mm code ATRB TRAB FALTA DESC EXTRA EXTRAN DSR DDSR" of one day.
    QString day(int func, const QDate& d)
    {
        const PgResult r = db().exec(
            QStringLiteral(
                "SELECT a.apo_h, dbo.sdt_minutes(c.cal_atrb), dbo.sdt_minutes(c.cal_trab), "
                "dbo.sdt_minutes(c.cal_faltahora), "
                "dbo.sdt_minutes(c.cal_desconto), dbo.sdt_minutes(c.cal_extra), dbo.sdt_minutes(c.cal_extran), "
                "dbo.sdt_minutes(c.cal_dsr), dbo.sdt_minutes(c.cal_ddsr) "
                "FROM dbo.aponta a JOIN dbo.calculo c ON c.cal_func = a.apo_func AND c.cal_data = a.apo_data "
                "WHERE a.apo_func = $1 AND a.apo_data = $2"),
            {func, d});
        if (r.isEmpty())
            return QStringLiteral("(no row)");
        QStringList parts{QString::number(r.value(0, 0).toInt())};
        for (int i = 1; i < 9; ++i)
            parts << hhmm(r.value(0, i).toInt());
        return parts.join(QLatin1Char(' '));
    }

    int rows(int func)
    {
        return db().scalar(QStringLiteral("SELECT count(*) FROM dbo.aponta WHERE apo_func = $1"), {func}).toInt();
    }
    QString span(int func)
    {
        return db()
            .scalar(QStringLiteral("SELECT to_char(min(apo_data), 'DD/MM') || '-' || to_char(max(apo_data), 'DD/MM') "
                                   "FROM dbo.aponta WHERE apo_func = $1"),
                    {func})
            .toString();
    }

    // Every stored column of the employees' day rows and punches.
    QString snapshot()
    {
        return db()
            .scalar(QStringLiteral("SELECT string_agg(t, E'\\n' ORDER BY t) FROM ("
                                   " SELECT (c.*)::text AS t FROM dbo.calculo c"
                                   " UNION ALL SELECT (a.*)::text FROM dbo.aponta a"
                                   " UNION ALL SELECT (p.*)::text FROM dbo.preaponta p"
                                   " UNION ALL SELECT (b.*)::text FROM dbo.bcohoras b"
                                   " UNION ALL SELECT (m.*)::text FROM dbo.marcacoes m) s"))
            .toString();
    }
    bool bracketLeft() { return TDescDsrBracket::tableExists(db()); }
    // The same without the keys rows get when they are written, to compare separate runs.
    QString rows_()
    {
        return db()
            .scalar(QStringLiteral("SELECT string_agg(t, E'\\n' ORDER BY t) FROM ("
                                   " SELECT (to_jsonb(c) - 'cal_ind')::text AS t FROM dbo.calculo c"
                                   " UNION ALL SELECT (to_jsonb(a) - 'apo_ind')::text FROM dbo.aponta a"
                                   " UNION ALL SELECT (to_jsonb(p) - 'papo_ind')::text FROM dbo.preaponta p"
                                   " UNION ALL SELECT (to_jsonb(b) - 'bco_ind')::text FROM dbo.bcohoras b"
                                   " UNION ALL SELECT to_jsonb(m)::text FROM dbo.marcacoes m) s"))
            .toString();
    }
};

TEST(PeriodDates, BaseDayMonthYear)
{
    struct Case {
        int d, m, y;
        const char* start;
        const char* end;
    } cases[] = {
        {1, 1, 2019, "01/01/2019", "31/01/2019"},
        {21, 1, 2019, "21/01/2019", "20/02/2019"},
        {31, 2, 2019, "28/02/2019", "27/03/2019"},
        {31, 1, 2019, "31/01/2019", "27/02/2019"},  // one month on is 28/02, the day before it ends
        {31, 4, 2019, "30/04/2019", "29/05/2019"},
        {30, 2, 2020, "29/02/2020", "28/03/2020"},
        {15, 12, 2019, "15/12/2019", "14/01/2020"},
    };
    for (const Case& c : cases) {
        QDate a, b;
        CalcularPeriodoApontamento(c.d, c.m, c.y, a, b);
        EXPECT_EQ(a.toString(QStringLiteral("dd/MM/yyyy")), QString::fromLatin1(c.start)) << c.d << "/" << c.m;
        EXPECT_EQ(b.toString(QStringLiteral("dd/MM/yyyy")), QString::fromLatin1(c.end)) << c.d << "/" << c.m;
    }
    QDate a, b;
    CalcularPeriodoApontamento(1, 0, 2019, a, b);
    EXPECT_FALSE(a.isValid());
    EXPECT_FALSE(b.isValid());
}

TEST_F(PeriodSuite, StartingUpdatesTheRowOfTheSameMonthAndMakesItCurrent)
{
    TTestSessao ctx = context();
    int reloads = 0;
    opcoes.PeriodoCarregado = [&] {
        ++reloads;
        EXPECT_EQ(ctx.PeriodosIniciados, reloads) << "the session hears of the period first";
    };
    IniciarApontamento(ctx, opcoes, 1, 1, 2019, false);
    EXPECT_EQ(ctx.Ap1, QDate(2019, 1, 1));
    EXPECT_EQ(ctx.Ap2, QDate(2019, 1, 31));
    const QString current = QStringLiteral(
        "SELECT to_char(am.apom_datainicial, 'DD/MM/YYYY') || ' ' || to_char(am.apom_datafinal, 'DD/MM/YYYY') "
        "FROM dbo.config c JOIN dbo.apontamentomeses am ON am.apom_ind = c.cfg_apontamentomes WHERE c.cfg_grupo = "
        "2000");
    const QString count = QStringLiteral("SELECT count(*) FROM dbo.apontamentomeses WHERE apom_grupo = 2000");
    EXPECT_EQ(db().scalar(current).toString(), "01/01/2019 31/01/2019");
    EXPECT_EQ(db().scalar(count).toInt(), 1);

    IniciarApontamento(ctx, opcoes, 21, 1, 2019, false);  // same start month: the row is rewritten
    EXPECT_EQ(db().scalar(current).toString(), "21/01/2019 20/02/2019");
    EXPECT_EQ(db().scalar(count).toInt(), 1);

    IniciarApontamento(ctx, opcoes, 31, 2, 2019, false);  // another month: a second row, now current
    EXPECT_EQ(db().scalar(current).toString(), "28/02/2019 27/03/2019");
    EXPECT_EQ(db().scalar(count).toInt(), 2);
    EXPECT_EQ(reloads, 3);
    EXPECT_EQ(ctx.PeriodosIniciados, 3);
    EXPECT_EQ(ctx.Ap1, QDate(2019, 2, 28));
    EXPECT_EQ(ctx.Ap2, QDate(2019, 3, 27));
    EXPECT_FALSE(bracketLeft());
    // the other group keeps no period
    EXPECT_TRUE(
        db().scalar(QStringLiteral("SELECT cfg_apontamentomes FROM dbo.config WHERE cfg_grupo = 2900")).isNull());
    // the started rows name who and when
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM dbo.apontamentomeses WHERE apom_grupo = 2000 "
                                         "AND apom_iniciado_em >= localtimestamp - interval '1 hour'"))
                  .toInt(),
              2);
}

TEST_F(PeriodSuite, ProcessingWithoutAnOpenPeriodSaysSoAndChangesNothing)
{
    Boxes boxes;
    TTestSessao ctx = context();
    EXPECT_THROW(ProcessarApontamento(ctx, opcoes), WAbort);
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Inicie um apontamento antes de processar.")});
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM dbo.aponta")).toInt(), 0);
    EXPECT_FALSE(bracketLeft());
}

TEST_F(PeriodSuite, EmployeesOfThePeriod)
{
    TTestSessao ctx = startedJanuary();
    QStringList ids;
    for (const TItemFuncionario& item : ListaFuncionariosApontamento(ctx, 0))
        ids << QString::number(item.Id);
    // Davi left before the period, Edu is marked for deletion, Hugo is of another group
    EXPECT_EQ(ids.join(QLatin1Char(' ')), "2001 2002 2003 2006 2007");
    EXPECT_EQ(ListaFuncionariosApontamento(ctx, 2010),
              TListaFuncionarios{ItemFuncionario(QStringLiteral("Gil"), {}, QStringLiteral("910.001"), 2007, 2010,
                                                 QStringLiteral("Filial"))});
    EXPECT_EQ(ListaFuncionariosApontamento(ctx, 2000).size(), 5);  // the department and the ones under it
}

TEST_F(PeriodSuite, ProcessedDaysEqualTheGoldenFigures)
{
    TTestSessao ctx = startedJanuary();
    type(2001, QStringLiteral("02/01/2019"), QStringLiteral("08:00 12:00 13:00 17:00"));
    type(2001, QStringLiteral("04/01/2019"), QStringLiteral("08:30 12:00 13:00 17:00"));
    type(2001, QStringLiteral("07/01/2019"), QStringLiteral("08:00 12:00 13:00 22:00"));
    for (int d : {2, 4, 7, 8, 9, 10, 11})
        type(2006, QStringLiteral("%1/01/2019").arg(d, 2, 10, QLatin1Char('0')),
             QStringLiteral("08:00 12:00 13:00 17:00"));
    // a row before Bruno's admission is left from an earlier build: it goes
    db().exec(QStringLiteral("INSERT INTO dbo.aponta (apo_func, apo_data, apo_h) VALUES (2002, '2019-01-10', 2001)"));
    db().exec(QStringLiteral("INSERT INTO dbo.calculo (cal_func, cal_data) VALUES (2002, '2019-01-10')"));

    Boxes boxes;
    const TResultadoProcessamento r = ProcessarApontamento(ctx, opcoes);
    EXPECT_EQ(r.Total, 5);
    EXPECT_EQ(r.Processados, 5);
    EXPECT_EQ(r.Erros, 0);
    EXPECT_FALSE(r.Cancelado);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(bracketLeft());

    EXPECT_EQ(rows(2001), 31);
    EXPECT_EQ(span(2002), "15/01-31/01");
    EXPECT_EQ(span(2003), "01/01-20/01");
    EXPECT_EQ(rows(2004), 0);
    EXPECT_EQ(rows(2005), 0);
    EXPECT_EQ(rows(2007), 31);
    EXPECT_EQ(rows(2901), 0);

    // code ATRB TRAB FALTA DESC EXTRA EXTRAN DSR DDSR
    struct Row {
        int func;
        int day;
        const char* expected;
    } golden[] = {
        // holiday: a day code, nothing to work, no weekly rest (not paid on holidays by default)
        {2001, 1, "-994 0:00 0:00 0:00 0:00 0:00 0:00 0:00 0:00"},
        // a full day punched
        {2001, 2, "2001 8:00 8:00 0:00 0:00 0:00 0:00 0:00 0:00"},
        // a workday without punches: absence = discount = scheduled hours
        {2001, 3, "2001 8:00 0:00 8:00 8:00 0:00 0:00 0:00 0:00"},
        // 30 minutes late: a discount, not an absence of a whole period
        {2001, 4, "2001 8:00 7:30 0:00 0:30 0:00 0:00 0:00 0:00"},
        // Saturday off, Sunday the paid weekly rest of FUNC_VALORDSR
        {2001, 5, "-990 0:00 0:00 0:00 0:00 0:00 0:00 0:00 0:00"},
        {2001, 6, "-999 0:00 0:00 0:00 0:00 0:00 0:00 7:20 0:00"},
        // exit at 22:00: five hours of day overtime
        {2001, 7, "2001 8:00 8:00 0:00 0:00 5:00 0:00 0:00 0:00"},
        // discounted weekly rest: the absence of Thursday takes the first Sunday's rest
        {2006, 3, "2001 8:00 0:00 8:00 8:00 0:00 0:00 0:00 0:00"},
        {2006, 6, "-999 0:00 0:00 0:00 0:00 0:00 0:00 0:00 7:20"},
        // a week without absences keeps it paid
        {2006, 13, "-999 0:00 0:00 0:00 0:00 0:00 0:00 7:20 0:00"},
        {2003, 20, "-999 0:00 0:00 0:00 0:00 0:00 0:00 7:20 0:00"},
        {2002, 15, "2001 8:00 0:00 8:00 8:00 0:00 0:00 0:00 0:00"},
    };
    for (const Row& g : golden)
        EXPECT_EQ(day(g.func, QDate(2019, 1, g.day)), QString::fromLatin1(g.expected)) << g.func << " day " << g.day;

    // reprocessing changes nothing
    const QString before = snapshot();
    ProcessarApontamento(ctx, opcoes);
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(bracketLeft());
}

TEST_F(PeriodSuite, ClosedDayStaysAsItIs)
{
    TTestSessao ctx = startedJanuary();
    type(2001, QStringLiteral("02/01/2019"), QStringLiteral("08:00 12:00 13:00 17:00"));
    const TListaFuncionarios one{
        ItemFuncionario(QStringLiteral("Ana"), {}, QStringLiteral("910"), 2001, 2000, QStringLiteral("Matriz"))};
    ProcessarApontamento(ctx, opcoes, 0, &one);
    db().exec(
        QStringLiteral("UPDATE dbo.calculo SET cal_apontado = 1 WHERE cal_func = 2001 AND cal_data = '2019-01-02'"));
    const QString closed = QStringLiteral(
        "SELECT (a.*)::text || (c.*)::text FROM dbo.aponta a JOIN dbo.calculo c ON c.cal_func = a.apo_func "
        "AND c.cal_data = a.apo_data WHERE a.apo_func = 2001 AND a.apo_data = '2019-01-02'");
    const QString before = db().scalar(closed).toString();
    db().exec(QStringLiteral("UPDATE dbo.expedientes SET int_hora2 = '1900-01-01 11:00' WHERE int_ind = 2001"));
    ProcessarApontamento(ctx, opcoes, 0, &one);
    EXPECT_EQ(db().scalar(closed).toString(), before);
    EXPECT_EQ(day(2001, QDate(2019, 1, 3)), "2001 7:00 0:00 7:00 7:00 0:00 0:00 0:00 0:00");
}

TEST_F(PeriodSuite, AnEmployeeThatFailsIsReportedAndTheOthersGoOn)
{
    TTestSessao ctx = startedJanuary();
    // Ana's schedule points at a schedule that does not exist
    db().exec(QStringLiteral("UPDATE dbo.hora SET hr_horario = 999999 WHERE hr_func = 2001"));
    Boxes boxes;
    const TResultadoProcessamento r = ProcessarApontamento(ctx, opcoes);
    EXPECT_EQ(r.Processados, 4);
    EXPECT_EQ(r.Erros, 1);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("Ana: "))) << boxes.texts[0].toStdString();
    EXPECT_EQ(rows(2001), 0);  // the failed build left nothing half-done
    EXPECT_EQ(rows(2006), 31);
    EXPECT_FALSE(bracketLeft());
}

// Employees saved without a parameter table (as the employee window leaves a new one) are named by
// the first closing box after them, also in a group that does not export to the payroll: one on the
// schedule since her admission, one not yet on any schedule.
TEST_F(PeriodSuite, TheClosingBoxNamesEveryEmployeeWithoutAParameterTable)
{
    TTestSessao ctx = startedJanuary();
    db().exec(QStringLiteral(
        "INSERT INTO dbo.funcionarios (func_ind, func_empresa, func_nome, func_reg, func_dt_adm, func_pwd, "
        "func_valordsr) VALUES (2008, 2000, 'Helena', '8', '2019-01-28', '', '1900-01-01 07:00'), "
        "(2009, 2010, 'Iara', '9', '2019-01-28', '', '1900-01-01 07:00');"
        "INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario) VALUES (2008, 0, '2019-01-28', 2001)"));
    opcoes.MostrarResumo = true;
    Boxes boxes;
    const TResultadoProcessamento r = ProcessarApontamento(ctx, opcoes);
    const QStringList avisos{
        "Funcionário 8 (Helena): sem tabela de parâmetros, nada do período vai para a folha (32:00 de faltas)",
        "Funcionário 9 (Iara): sem tabela de parâmetros, nada do período vai para a folha"};
    EXPECT_EQ(r.Avisos, avisos);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("\n- ") + avisos[0] + QStringLiteral("\n- ") + avisos[1]))
        << boxes.texts[0].toStdString();
    // once she has one, she is no longer named
    db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_tabparam = 2000 WHERE func_ind IN (2008, 2009)"));
    boxes.texts.clear();
    EXPECT_EQ(ProcessarApontamento(ctx, opcoes).Avisos, QStringList());
}

TEST_F(PeriodSuite, CancelMidwayKeepsTheDoneAndLeavesNoTable)
{
    TTestSessao ctx = startedJanuary();
    type(2006, QStringLiteral("02/01/2019"), QStringLiteral("08:00 12:00 13:00 17:00"));
    // Cancel is pressed as the fourth employee is about to start
    QTimer watcher;
    watcher.setInterval(0);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (TfrmProgressoForm* f = TWProgress::form(); f && Controle<QProgressBar>(f, "PB")->value() >= 4) {
            Controle<QPushButton>(f, "btCancelar")->click();
            watcher.stop();
        }
    });
    watcher.start();
    opcoes.MostrarResumo = true;
    Boxes boxes;
    const TResultadoProcessamento r = ProcessarApontamento(ctx, opcoes);
    EXPECT_TRUE(r.Cancelado);
    EXPECT_EQ(r.Processados, 3);
    EXPECT_EQ(boxes.texts,
              QStringList{QStringLiteral("Processamento cancelado: 3 de 5 funcionário(s) processado(s).")});
    EXPECT_FALSE(bracketLeft());
    // Ana, Bruno, Carla done; Fabi and Gil untouched
    EXPECT_EQ(rows(2001), 31);
    EXPECT_EQ(rows(2002), 17);
    EXPECT_EQ(rows(2003), 20);
    EXPECT_EQ(rows(2006), 0);
    EXPECT_EQ(rows(2007), 0);

    // what was done is what a full run gives: finishing the period does not change it
    const QString done = QStringLiteral("SELECT string_agg((c.*)::text, '|' ORDER BY cal_func, cal_data) FROM "
                                        "dbo.calculo c WHERE cal_func IN (2001, 2002, 2003)");
    const QString before = db().scalar(done).toString();
    opcoes.MostrarResumo = false;
    const TResultadoProcessamento all = ProcessarApontamento(ctx, opcoes);
    EXPECT_EQ(all.Processados, 5);
    EXPECT_EQ(db().scalar(done).toString(), before);
    EXPECT_EQ(rows(2006), 31);
}

// A long list is shared among connections of its own: the rows are those of one employee after
// the other on the one connection, a failing employee is reported and the others go on, and a
// cancel leaves every employee either built in full or untouched.
TEST_F(PeriodSuite, ALongListIsSharedAmongConnectionsWithTheSameRows)
{
    // forty more employees, every third with a discounted weekly rest, with punches and absences
    db().exec(QStringLiteral(
        "INSERT INTO dbo.funcionarios (func_ind, func_empresa, func_nome, func_dt_adm, func_pwd, func_tabparam, "
        "func_valordsr, func_descdsr) SELECT 2100 + i, 2000, 'Extra ' || lpad(i::text, 2, '0'), '2018-01-01', '', "
        "2000, "
        "'1900-01-01 07:20', CASE WHEN i % 3 = 0 THEN 1 ELSE 0 END FROM generate_series(1, 40) i;"
        "INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario) "
        "SELECT 2100 + i, 0, '2018-01-01', 2001 FROM generate_series(1, 40) i;"
        "INSERT INTO dbo.marcacoes (mrc_grupo, mrc_func, mrc_datahora, mrc_status) "
        "SELECT 2000, 2100 + i, d + t + (i % 7) * interval '1 minute', 0 FROM generate_series(1, 40) i, "
        "generate_series(timestamp '2019-01-02', timestamp '2019-01-11', interval '1 day') d, "
        "unnest(ARRAY[interval '8 hours', interval '12 hours', interval '13 hours', interval '17 hours 30 minutes']) t "
        "WHERE extract(isodow FROM d) < 6 AND (i + extract(day FROM d)::integer) % 5 <> 0"));
    TTestSessao ctx = startedJanuary();
    type(2006, QStringLiteral("02/01/2019"), QStringLiteral("08:00 12:00 13:00 17:00"));
    const TListaFuncionarios all = ListaFuncionariosApontamento(ctx, 0);
    ASSERT_EQ(all.size(), 45);
    const QString reset =
        QStringLiteral("TRUNCATE dbo.aponta, dbo.calculo, dbo.preaponta, dbo.bcohoras, dbo.bcohorasdesconsiderados;"
                       "UPDATE dbo.marcacoes SET mrc_status = 0, mrc_dataap = NULL");

    // one after the other on the one connection
    {
        TDescDsrBracket bracket(db());
        for (const TItemFuncionario& item : all)
            db().callProc(QStringLiteral("criar_apontamento"), {{QStringLiteral("P_FUNC"), item.Id},
                                                                {QStringLiteral("P_DATA1"), ctx.Ap1},
                                                                {QStringLiteral("P_DATA2"), ctx.Ap2}});
        bracket.close();
    }
    const QString expected = rows_();
    db().exec(reset);

    Boxes quiet;
    const TResultadoProcessamento r = ProcessarApontamento(ctx, opcoes);
    EXPECT_EQ(quiet.texts, QStringList{});
    EXPECT_EQ(r.Processados, 45);
    EXPECT_EQ(r.Erros, 0);
    EXPECT_FALSE(r.Cancelado);
    EXPECT_EQ(rows_(), expected);
    EXPECT_FALSE(bracketLeft());
    EXPECT_EQ(day(2106, QDate(2019, 1, 6)).section(QLatin1Char(' '), 7), "0:00 7:20")
        << "an absence discounts the rest";

    // a failing employee among them
    db().exec(reset);
    db().exec(QStringLiteral("UPDATE dbo.hora SET hr_horario = 999999 WHERE hr_func = 2120"));
    {
        Boxes boxes;
        const TResultadoProcessamento f = ProcessarApontamento(ctx, opcoes);
        EXPECT_EQ(f.Processados, 44);
        EXPECT_EQ(f.Erros, 1);
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("Extra 20: "))) << boxes.texts[0].toStdString();
    }
    EXPECT_EQ(rows(2120), 0);
    EXPECT_EQ(rows(2121), 31);
    db().exec(QStringLiteral("UPDATE dbo.hora SET hr_horario = 2001 WHERE hr_func = 2120"));

    // cancel after a few: each employee is whole or untouched, and what is whole is what a full run gives
    db().exec(reset);
    QTimer watcher;
    watcher.setInterval(0);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (TfrmProgressoForm* f = TWProgress::form(); f && Controle<QProgressBar>(f, "PB")->value() >= 5) {
            Controle<QPushButton>(f, "btCancelar")->click();
            watcher.stop();
        }
    });
    watcher.start();
    const TResultadoProcessamento c = ProcessarApontamento(ctx, opcoes);
    EXPECT_TRUE(c.Cancelado);
    EXPECT_GE(c.Processados, 5);
    EXPECT_LT(c.Processados, 45);
    EXPECT_FALSE(bracketLeft());
    const PgResult built = db().exec(QStringLiteral("SELECT f.func_ind, count(a.apo_data) FROM dbo.funcionarios f LEFT "
                                                    "JOIN dbo.aponta a ON a.apo_func = f.func_ind "
                                                    "WHERE f.func_ind BETWEEN 2100 AND 2140 GROUP BY f.func_ind"));
    int whole = 0;
    for (int i = 0; i < built.rowCount(); ++i) {
        const int n = built.value(i, 1).toInt();
        EXPECT_TRUE(n == 0 || n == 31) << built.value(i, 0).toInt() << ": " << n;
        whole += n == 31 ? 1 : 0;
    }
    const int others =
        db().scalar(QStringLiteral("SELECT count(DISTINCT apo_func) FROM dbo.aponta WHERE apo_func < 2100")).toInt();
    EXPECT_EQ(whole + others, c.Processados);
    const QString done =
        QStringLiteral("SELECT string_agg((c.*)::text, '|' ORDER BY cal_func, cal_data) FROM dbo.calculo c "
                       "WHERE cal_func = ANY ($1)");
    QVariantList funcs;
    const PgResult comDias = db().exec(QStringLiteral("SELECT DISTINCT apo_func FROM dbo.aponta"));
    for (int i = 0; i < comDias.rowCount(); ++i)
        funcs << comDias.value(i, 0).toInt();
    const PgArray ids(PgArray::Integer, funcs);
    const QString partial = db().scalar(done, {ids}).toString();
    opcoes.MostrarResumo = false;
    EXPECT_EQ(ProcessarApontamento(ctx, opcoes).Processados, 45);
    EXPECT_EQ(db().scalar(done, {ids}).toString(), partial);
    EXPECT_EQ(rows_(), expected);
}

// The period a run builds is the one of its start: a session that moves to another period while
// the connections work (the main window opening another month) changes nothing of the run.
TEST_F(PeriodSuite, ARunBuildsThePeriodOfItsStart)
{
    db().exec(QStringLiteral(
        "INSERT INTO dbo.funcionarios (func_ind, func_empresa, func_nome, func_dt_adm, func_pwd, func_tabparam, "
        "func_valordsr, func_descdsr) SELECT 2100 + i, 2000, 'Extra ' || lpad(i::text, 2, '0'), '2018-01-01', '', "
        "2000, "
        "'1900-01-01 07:20', 0 FROM generate_series(1, 40) i;"
        "INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario) "
        "SELECT 2100 + i, 0, '2018-01-01', 2001 FROM generate_series(1, 40) i"));
    // answers January once, then February
    struct Moving : TTestSessao {
        mutable std::atomic<int> reads{0};
        QDate DataAp1() const override { return reads++ == 0 ? QDate(2019, 1, 1) : QDate(2019, 2, 1); }
        QDate DataAp2() const override { return reads.load() <= 1 ? QDate(2019, 1, 31) : QDate(2019, 2, 28); }
    };
    for (const bool longList : {false, true}) {
        SCOPED_TRACE(longList);
        db().exec(QStringLiteral("TRUNCATE dbo.aponta, dbo.calculo, dbo.preaponta"));
        Moving s;
        s.Conn = &db();
        s.Grupo = G;
        const TListaFuncionarios one{
            ItemFuncionario(QStringLiteral("Ana"), {}, QStringLiteral("910"), 2001, 2000, QStringLiteral("Matriz"))};
        Boxes boxes;
        const TResultadoProcessamento r = ProcessarApontamento(s, opcoes, 0, longList ? nullptr : &one);
        EXPECT_EQ(r.Processados, longList ? 45 : 1);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM dbo.aponta WHERE apo_data >= '2019-02-01'")).toInt(),
                  0);
        EXPECT_EQ(rows(2001), 31);
        EXPECT_EQ(rows(2140), longList ? 31 : 0);
    }
}

// A connection of the run that is lost hands its employee back and the others finish the period
// with the rows of a run without loss; with no connection left, one error ends the run.
TEST_F(PeriodSuite, ALostConnectionHandsItsEmployeeBackAndNoneLeftEndsTheRunOnce)
{
    db().exec(QStringLiteral(
        "INSERT INTO dbo.funcionarios (func_ind, func_empresa, func_nome, func_dt_adm, func_pwd, func_tabparam, "
        "func_valordsr, func_descdsr) SELECT 2100 + i, 2000, 'Extra ' || lpad(i::text, 2, '0'), '2018-01-01', '', "
        "2000, "
        "'1900-01-01 07:20', CASE WHEN i % 3 = 0 THEN 1 ELSE 0 END FROM generate_series(1, 40) i;"
        "INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario) "
        "SELECT 2100 + i, 0, '2018-01-01', 2001 FROM generate_series(1, 40) i;"
        "INSERT INTO dbo.marcacoes (mrc_grupo, mrc_func, mrc_datahora, mrc_status) "
        "SELECT 2000, 2100 + i, d + t, 0 FROM generate_series(1, 40) i, "
        "generate_series(timestamp '2019-01-02', timestamp '2019-01-11', interval '1 day') d, "
        "unnest(ARRAY[interval '8 hours', interval '12 hours', interval '13 hours', interval '17 hours']) t "
        "WHERE extract(isodow FROM d) < 6 AND (i + extract(day FROM d)::integer) % 4 <> 0"));
    TTestSessao ctx = startedJanuary();
    const QString reset =
        QStringLiteral("TRUNCATE dbo.aponta, dbo.calculo, dbo.preaponta, dbo.bcohoras, dbo.bcohorasdesconsiderados;"
                       "UPDATE dbo.marcacoes SET mrc_status = 0, mrc_dataap = NULL");
    {
        Boxes quiet;
        ASSERT_EQ(ProcessarApontamento(ctx, opcoes).Processados, 45);
    }
    const QString expected = rows_();

    PgConnection admin;
    admin.open(dbParams());
    const int self = admin.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
    const int test = db().scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
    struct Case {
        const char* what;
        bool all;
    } cases[] = {{"one of the run's connections", false}, {"every connection", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db().exec(reset);
        // the run on a connection of its own, so that the test's connection survives
        PgConnection conn;
        conn.open(dbParams());
        const int main = conn.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
        TTestSessao run = ctx;
        run.Conn = &conn;
        int killed = 0;
        QTimer watcher;
        watcher.setInterval(0);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            if (TfrmProgressoForm* f = TWProgress::form(); f && Controle<QProgressBar>(f, "PB")->value() >= 5) {
                killed =
                    admin
                        .scalar(QStringLiteral(
                                    "SELECT count(pg_terminate_backend(pid)) FROM (SELECT pid FROM pg_stat_activity "
                                    "WHERE datname = current_database() AND backend_type = 'client backend' AND pid "
                                    "NOT IN ($1, $4) "
                                    "AND ($2 OR pid <> $3) ORDER BY pid LIMIT CASE WHEN $2 THEN NULL ELSE 1 END) s"),
                                {self, c.all, main, test})
                        .toInt();
                watcher.stop();
            }
        });
        watcher.start();
        Boxes boxes;
        if (!c.all) {
            const TResultadoProcessamento r = ProcessarApontamento(run, opcoes);
            EXPECT_EQ(killed, 1);
            EXPECT_EQ(boxes.texts, QStringList{});
            EXPECT_EQ(r.Processados, 45);
            EXPECT_EQ(r.Erros, 0);
            EXPECT_EQ(rows_(), expected);
            EXPECT_FALSE(TDescDsrBracket::tableExists(conn));
        } else {
            EXPECT_THROW(ProcessarApontamento(run, opcoes), WAbort);
            EXPECT_GE(killed, 2);
            ASSERT_EQ(boxes.texts.size(), 1) << boxes.texts.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("conexão"))) << boxes.texts[0].toStdString();
            // each employee is whole or untouched
            const PgResult built =
                db().exec(QStringLiteral("SELECT f.func_ind, count(a.apo_data) FROM dbo.funcionarios f LEFT JOIN "
                                         "dbo.aponta a ON a.apo_func = f.func_ind "
                                         "WHERE f.func_ind BETWEEN 2100 AND 2140 GROUP BY f.func_ind"));
            for (int i = 0; i < built.rowCount(); ++i)
                EXPECT_TRUE(built.value(i, 1).toInt() == 0 || built.value(i, 1).toInt() == 31)
                    << built.value(i, 0).toInt();
        }
    }
}

// A run of imported punches takes its employees' locks in key order before filing any, so it never
// holds one employee while waiting for another that a period build holds; behind an employee held
// past the lock time-out it reports his punches by name, files nothing of his and files the rest.
TEST_F(PeriodSuite, AnImportRunLocksInKeyOrderAndGivesUpOnABusyEmployee)
{
    TTestSessao ctx = startedJanuary();
    db().exec(QStringLiteral("INSERT INTO dbo.crachas (cra_func, cra_numero, cra_datainicial) VALUES "
                             "(2001, 701, '2018-01-01'), (2002, 702, '2018-01-01')"));
    ASSERT_EQ(db().scalar(QStringLiteral("SHOW lock_timeout")).toString(), "0");
    // Bruno, Ana, Bruno
    const QString run = QStringLiteral(
        "SELECT ordem, ret, coalesce(r_funcnome, ''), coalesce(erro, '') FROM dbo.importar_marcacoes_lote(2000, "
        "$1, $2, $3) ORDER BY ordem");
    const QDate dia(2019, 1, 15);
    const QVariantList punches{PgArray(PgArray::Text, {QVariant(), QVariant(), QVariant()}),
                               PgArray(PgArray::Bigint, {702, 701, 702}),
                               PgArray(PgArray::Timestamp, {QDateTime(dia, QTime(8, 0)), QDateTime(dia, QTime(8, 0)),
                                                            QDateTime(dia, QTime(12, 0))})};
    const int self = db().scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
    PgConnection other, admin;
    other.open(dbParams());
    admin.open(dbParams());
    const auto holds = [&](int func) {
        return admin
            .scalar(QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND classid = 9101 "
                                   "AND objid = $1 AND objsubid = 2 AND pid = $2 AND granted"),
                    {func, self})
            .toInt();
    };

    // a period build holds Ana: the run waits for her holding nobody after her
    {
        other.begin();
        other.exec(QStringLiteral("SELECT pg_advisory_xact_lock(9101, 2001)"));
        int heldBruno = -1;
        const PgConnection::WaitHook hook = [&] {
            if (heldBruno < 0 &&
                admin.scalar(QStringLiteral("SELECT count(*) FROM pg_locks WHERE pid = $1 AND NOT granted"), {self})
                        .toInt() > 0) {
                heldBruno = holds(2002);
                other.rollback();
            }
            return false;
        };
        TDescDsrBracket bracket(db());
        const PgResult r = db().execAsync(run, punches, hook);
        bracket.close();
        EXPECT_EQ(heldBruno, 0);
        ASSERT_EQ(r.rowCount(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_NE(r.value(i, 1).toInt(), 20) << i << ": " << r.value(i, 3).toString().toStdString();
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM dbo.marcacoes")).toInt(), 3);
    }

    // Bruno held past the time-out (the other session lets go after 20 s at the latest)
    db().exec(QStringLiteral("DELETE FROM dbo.marcacoes"));
    TTravaDeOutraSessao trava(other, 2002, std::chrono::seconds(20));
    QElapsedTimer clock;
    clock.start();
    PgResult r;
    {
        TDescDsrBracket bracket(db());
        r = db().exec(run, punches);
        bracket.close();
    }
    const qint64 waited = clock.elapsed();
    trava.Soltar();
    EXPECT_LT(waited, 15000);
    ASSERT_EQ(r.rowCount(), 3);
    EXPECT_NE(r.value(1, 1).toInt(), 20) << r.value(1, 3).toString().toStdString();
    for (int i : {0, 2}) {
        EXPECT_EQ(r.value(i, 1).toInt(), 20) << i;
        EXPECT_TRUE(
            r.value(i, 3).toString().startsWith(QStringLiteral("O funcionário Bruno está em uso por outra sessão")))
            << r.value(i, 3).toString().toStdString();
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM dbo.marcacoes WHERE mrc_cracha = 702")).toInt(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM dbo.marcacoes WHERE mrc_cracha = 701")).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SHOW lock_timeout")).toString(), "0") << "the bound ends with the run";
}

// A period run behind an employee's lock that another session holds past the lock's time-out (an
// import, an edit of his days) leaves him as he was, goes on with the others, shows no box for him
// and names him at its end; on the one connection (a short list) and shared among connections (a
// long one). Without the bound the run would wait for the other session (here at most 30 s).
TEST_F(PeriodSuite, ABusyEmployeeIsLeftAsHeWasAndNamedAtTheEnd)
{
    for (const int extra : {0, 40}) {
        SCOPED_TRACE(extra);
        db().exec(
            QStringLiteral(
                "INSERT INTO dbo.funcionarios (func_ind, func_empresa, func_nome, func_dt_adm, func_pwd, "
                "func_tabparam, func_valordsr, func_descdsr) SELECT 2100 + i, 2000, 'Extra ' || lpad(i::text, 2, '0'), "
                "'2018-01-01', '', 2000, '1900-01-01 07:20', 0 FROM generate_series(1, $1::integer) i "
                "ON CONFLICT (func_ind) DO NOTHING"),
            {extra});
        db().exec(QStringLiteral("INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario) "
                                 "SELECT 2100 + i, 0, '2018-01-01', 2001 FROM generate_series(1, $1::integer) i"),
                  {extra});
        TTestSessao ctx = startedJanuary();
        ProcessarApontamento(ctx, opcoes);
        const QString bruno = QStringLiteral("SELECT md5(string_agg(x, ',' ORDER BY x)) FROM (SELECT a::text AS x FROM "
                                             "dbo.aponta a WHERE apo_func = 2002 "
                                             "UNION ALL SELECT c::text FROM dbo.calculo c WHERE cal_func = 2002) s");
        const QString antes = db().scalar(bruno).toString();
        // his punch of the 16th, and a schedule change of everyone: every day is to be built again
        db().exec(QStringLiteral("INSERT INTO dbo.marcacoes (mrc_grupo, mrc_func, mrc_datahora, mrc_status) "
                                 "VALUES (2000, 2002, '2019-01-16 08:00', 0)"));
        db().exec(QStringLiteral("UPDATE dbo.expedientes SET int_minatr1 = '0:07' WHERE int_ind = 2001"));

        PgConnection other;
        other.open(dbParams());
        TTravaDeOutraSessao trava(other, 2002, std::chrono::seconds(30));
        Boxes boxes;
        QElapsedTimer clock;
        clock.start();
        const TResultadoProcessamento r = ProcessarApontamento(ctx, opcoes);
        const qint64 waited = clock.elapsed();
        trava.Soltar();

        EXPECT_LT(waited, 20000);
        EXPECT_EQ(boxes.texts, QStringList{});
        EXPECT_EQ(r.Ocupados, QStringList{QStringLiteral("Bruno")});
        EXPECT_EQ(r.Erros, 0);
        EXPECT_EQ(r.Processados, r.Total - 1);
        EXPECT_EQ(db().scalar(bruno).toString(), antes) << "nothing of his is built";
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM dbo.marcacoes WHERE mrc_func = 2002 AND "
                                             "mrc_datahora = '2019-01-16 08:00' AND mrc_status = 0"))
                      .toInt(),
                  1);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM dbo.calculo WHERE cal_func = 2001")).toInt(), 31)
            << "the others are built";
        const QString fim = TextoResultadoProcessamento(r);
        EXPECT_TRUE(fim.contains(QStringLiteral("em uso por outra sessão")) && fim.contains(QStringLiteral("Bruno")))
            << fim.toStdString();
        db().exec(QStringLiteral("UPDATE dbo.expedientes SET int_minatr1 = '0:00' WHERE int_ind = 2001"));
    }
}

// Names, job titles and department names holding ";" build every employee, on the one connection
// (a short list) and shared among connections (a long one).
TEST_F(PeriodSuite, SemicolonsInTheTextsBuildEveryone)
{
    db().exec(QStringLiteral(
        "INSERT INTO dbo.cargos (car_ind, car_grupo, car_descricao) VALUES (2000, 2000, 'Aux.; Administrativo') "
        "ON CONFLICT (car_ind) DO UPDATE SET car_grupo = 2000, car_descricao = EXCLUDED.car_descricao;"
        "UPDATE dbo.funcionarios SET func_cargo = 2000 WHERE func_ind < 2900;"
        "UPDATE dbo.funcionarios SET func_nome = 'Bruno; Teste' WHERE func_ind = 2002;"
        "UPDATE dbo.empresas SET emp_nome = emp_nome || '; Sede'"));
    for (const int extra : {0, 40}) {
        SCOPED_TRACE(extra);
        db().exec(
            QStringLiteral(
                "INSERT INTO dbo.funcionarios (func_ind, func_empresa, func_nome, func_dt_adm, func_pwd, "
                "func_tabparam, "
                "func_valordsr, func_descdsr, func_cargo) SELECT 2100 + i, 2000, 'Extra; ' || lpad(i::text, 2, '0'), "
                "'2018-01-01', '', 2000, '1900-01-01 07:20', 0, 2000 FROM generate_series(1, $1::integer) i"),
            {extra});
        db().exec(QStringLiteral("INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario) "
                                 "SELECT 2100 + i, 0, '2018-01-01', 2001 FROM generate_series(1, $1::integer) i"),
                  {extra});
        TTestSessao ctx = startedJanuary();
        Boxes boxes;
        const TResultadoProcessamento r = ProcessarApontamento(ctx, opcoes);
        EXPECT_EQ(boxes.texts, QStringList{});
        EXPECT_EQ(r.Total, 5 + extra);
        EXPECT_EQ(r.Processados, 5 + extra);
        EXPECT_EQ(span(2002), "15/01-31/01");
        EXPECT_EQ(rows(2001), 31);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(DISTINCT apo_func) FROM dbo.aponta")).toInt(), 5 + extra);
        EXPECT_EQ(
            db().scalar(QStringLiteral("SELECT count(*) FROM dbo.aponta WHERE apo_func NOT IN "
                                       "(SELECT func_ind FROM dbo.funcionarios WHERE func_marcado_exclusao = 0 "
                                       "AND (func_dt_dem IS NULL OR func_dt_dem >= '2019-01-01') AND func_ind < 2900)"))
                .toInt(),
            0);
    }
}

TEST_F(PeriodSuite, BracketSettlesAndDropsAlsoOnErrorAndDoesNotNest)
{
    TTestSessao ctx = startedJanuary();
    {
        TDescDsrBracket outer(db());
        EXPECT_TRUE(bracketLeft());
        {
            TDescDsrBracket inner(db());
            EXPECT_FALSE(inner.isOwner());
        }
        EXPECT_TRUE(bracketLeft()) << "an inner bracket leaves the table to the outer one";
        CriarApontamentoDia(db(), 2006, QDate(2019, 1, 3));
        CriarApontamentoDia(db(), 2006, QDate(2019, 1, 6));
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM pg_temp.dbtdescdsr")).toInt(), 1);
    }
    EXPECT_FALSE(bracketLeft());
    // the batch ran at the close: Thursday's absence discounts Sunday's rest
    EXPECT_EQ(day(2006, QDate(2019, 1, 6)), "-999 0:00 0:00 0:00 0:00 0:00 0:00 0:00 7:20");

    // a failing statement inside still closes it
    try {
        TDescDsrBracket b(db());
        db().exec(QStringLiteral("SELECT dbo.no_such_function()"));
        FAIL();
    } catch (const PgError&) {
    }
    EXPECT_FALSE(bracketLeft());

    // without a bracket a discounted-rest employee's day cannot be built
    EXPECT_THROW(CriarApontamentoDia(db(), 2006, QDate(2019, 1, 6)), PgError);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
