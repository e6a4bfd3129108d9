// The standard report dialogs: the texts they compose from their options (a table, no window), the
// directive road from a text to a printed report on the cluster (a server error raises), and each
// dialog driven through its controls on the day-computation company, its PDF read back with pdftotext.
#include "../timekeeping/DayCalcSupport.h"
#include "RelatorioPadrao.h"
#include "TWButtonsDialog.h"
#include "TWCheckBox.h"
#include "TWComboBox.h"
#include "TWComboDate.h"
#include "TWEdit.h"
#include "TWListBox.h"
#include "TWRegistry.h"
#include "TestSessao.h"
#include "TextosRelatorios.h"
#include "TfrmRelatorioApontamento.h"
#include "TfrmRelatorioBancoHoras.h"
#include "TfrmRelatorioJustificativas.h"
#include "TfrmRelatorioMarcacoes.h"
#include "TfrmRelatorioVariaveis.h"
#include "WErrors.h"
#include "WindowTestSupport.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QProcess>
#include <QTemporaryDir>

using testui::Controle;

using namespace daycalc;

namespace {

// January 2019, both ends included. The expected parameter strings, the fixture's punches and the
// session's period all rest on these two dates, so moving them means recomputing the sums asserted
// further down.
const QDate Ini(2019, 1, 1), Fim(2019, 1, 31);
// Ends the directive line of a composed text; the statement follows it.
const QString CRLF = QStringLiteral("\r\n");

// An invalid variant reads as "NULL", so an expected parameter list can tell an unset value from
// an empty string. A date in a variant reads in ISO form, hence "2019-01-01" in the table.
QString variantText(const QVariant& v) { return v.isValid() ? v.toString() : QStringLiteral("NULL"); }

// Order is kept: the text at position n stands for the parameter $n+1, counted from position 0.
// The table can therefore check both the values and their numbering.
QStringList texts(const QVariantList& params)
{
    QStringList out;
    for (const QVariant& v : params)
        out << variantText(v);
    return out;
}

// The starting point for the timesheet cases. Just the title, department and period are set; the
// rest keeps the struct's own defaults, which the first case pins down as totals, portrait, all
// items marked and names alone.
TOpcoesApontamento apontamento()
{
    TOpcoesApontamento o;
    o.Titulo = QStringLiteral("Apontamento");
    o.Departamento = 1000;
    o.DataInicial = Ini;
    o.DataFinal = Fim;
    return o;
}

}  // namespace

// ------------------------------------------------------------------------------ texts, no window

TEST(ReportTexts, OptionsGiveTheirTexts)
{
    // One row of the table. The text is composed while the table is being built, before the loop
    // runs, so an exception there ends the test without a case name. Fragments may sit anywhere in
    // the text except the first, which must open it.
    struct Case {
        const char* what;
        TTextoRelatorio texto;
        QStringList contains;  // fragments, the first one the text's start
        QStringList absent;
        QStringList params;
    };
    // Each case changes a fresh set of options, so what one case alters can't leak into the next.
    // The parameter is generic so that a plain lambda can be passed.
    auto ap = [](auto change) {
        TOpcoesApontamento o = apontamento();
        change(o);
        return TextoRelatorioApontamento(o);
    };
    // Starts from totals over January with no status and no punches. The cases without dates clear
    // both here to get the widest period.
    auto bank = [](auto change) {
        TOpcoesBancoHoras o;
        o.Titulo = QStringLiteral("Banco de Horas");
        o.DataInicial = Ini;
        o.DataFinal = Fim;
        change(o);
        return TextoRelatorioBancoHoras(o);
    };
    // The group is set for all punch cases but is bound just when badges without a holder are
    // asked for. The first case shows two parameters, the second has it as $3.
    auto punches = [](auto change) {
        TOpcoesMarcacoes o;
        o.Titulo = QStringLiteral("Marcações");
        o.DataInicial = Ini;
        o.DataFinal = Fim;
        o.Grupo = 1000;
        change(o);
        return TextoRelatorioMarcacoes(o);
    };
    // Widths in the timesheet cases are positional: the hidden group column (0), the name (300),
    // then one number per item. Item i is thus number i + 2, counted from 0, and an item left out
    // keeps its place with width 0 so that later columns don't shift.
    const QList<Case> cases{
        {"totals: every item marked, yet no schedule or punch column",
         ap([](TOpcoesApontamento&) {}),
         {"--LARGURA#0,300,0,0,48,48,48,48,48,48,48,48,48,48,48,48,48,290,290#--ORIENTACAO#retrato#--TITULO#"
          "Apontamento#"
          "--COLUNAGRUPO#0#--GRUPOQUEBRA#0#" +
          CRLF +
          "SELECT * FROM dbo.rst_relatorio_apontamento_totais(p_departamento => $1, p_trab => 1, p_atrb => 1, "
          "p_extra => 1, p_extran => 1, p_extraf => 1, p_extranf => 1, p_desconto => 1, p_faltahora => 1, "
          "p_faltadia => 1, p_abono => 1, p_noturno => 1, p_dsr => 1, p_ddsr => 1, p_datainicial => $2, "
          "p_datafinal => $3, p_tipo_exibicao_funcionario => 0)"},
         {"p_exibir_cargo"},
         {"1000", "2019-01-01", "2019-01-31"}},
        {"details of the selected employees: the items' own widths, flags, landscape, page break, register first, job "
         "title",
         ap([](TOpcoesApontamento& o) {
             // Details bring back the schedule and punch columns, 180 each, which the totals case
             // above prints as 0.
             o.Totalizado = false;
             o.Campos[2] = false;   // worked hours
             o.Campos[16] = false;  // the blank for the person in charge
             // Department 0 means the selected employees: it is bound as NULL, not as the number
             // 0, and the statement itself is the same as for a department.
             o.Departamento = 0;
             o.Retrato = false;
             o.QuebraFuncionario = true;
             // The display kind reaches the function as a number: 0 name, 1 name and register, 2
             // register and name. The hour-bank cases below show all three.
             o.Exibicao = efRegistroNome;
             o.ExibirCargo = true;
         }),
         {"--LARGURA#0,300,180,180,0,48,48,48,48,48,48,48,48,48,48,48,48,290,0#--ORIENTACAO#paisagem#",
          "--GRUPOQUEBRA#1#" + CRLF + "SELECT \"Nome\", dbo.fn_getdate(\"DATA\") AS \"DATA\", \"EXPEDIENTE\"",
          "FROM dbo.rst_relatorio_apontamento_detalhes(p_departamento => $1, p_trab => 0, p_atrb => 1,",
          "p_tipo_exibicao_funcionario => 2, p_exibir_cargo => 1)"},
         {},
         {"NULL", "2019-01-01", "2019-01-31"}},
        {"a title loses line breaks, \"#\" and comment marks",
         ap([](TOpcoesApontamento& o) { o.Titulo = QStringLiteral("Folha\r\n#--GRUPOQUEBRA#1# /* x */"); }),
         {"--LARGURA#", "--TITULO#Folha--GRUPOQUEBRA1 / x /#--COLUNAGRUPO#0#--GRUPOQUEBRA#0#" + CRLF + "SELECT"},
         {"/*", "*/"},
         {"1000", "2019-01-01", "2019-01-31"}},
        {"justifications without dates nor reasons: the widest period and every reason",
         TextoRelatorioJustificativas({{}, {}, QStringLiteral("Justificativas"), {}}),
         {"--COLUNAGRUPO#0#--LARGURA#0,90,80,100,200,400#--TITULO#Justificativas#" + CRLF +
              "SELECT \"Nome\", \"Registro\", ",
          "FROM dbo.rst_relatorios_justificativas(p_datainicial => $1, p_datafinal => $2, p_motivo => $3)"},
         {},
         {"1900-01-01", "2050-01-01", "NULL"}},
        {"reasons marked travel as one bound text, quotes and \"##\" untouched",
         TextoRelatorioJustificativas(
             {Ini, Fim, QStringLiteral("J"), {QStringLiteral("Atestado"), QStringLiteral("Curso ##x## d'água")}}),
         {"--COLUNAGRUPO#0#"},
         {"Atestado", "Curso"},
         {"2019-01-01", "2019-01-31", "Atestado,Curso ##x## d'água"}},
        {"punches by employee up to midnight of the next day",
         punches([](TOpcoesMarcacoes&) {}),
         {"--LARGURA#0,200,80,150,120,100%#--TITULO#Marcações#--COLUNAGRUPO#0#" + CRLF +
              "SELECT (CASE WHEN func_nome IS NULL THEN 'Crachá Inválido' ELSE func_nome END) AS \"Nome\", "
              "dbo.fn_getdatetime(mrc_datahora) AS \"Marcação\", ",
          "CASE mrc_status   WHEN 1 THEN 'Entrada'   WHEN 2 THEN 'Saída'   WHEN 3 THEN 'Fora do Intervalo Permitido' ",
          "  WHEN 8 THEN 'Pis Inválido'   END AS \"Status\", usu_login AS \"PASS_1#Responsável\", mrc_obs AS "
          "\"Justificativa\" ",
          "WHERE (mrc_func IN (SELECT func FROM dbtfuncionarios) ) AND mrc_datahora >= $1 AND mrc_datahora <= $2 "
          "ORDER BY func_nome, mrc_datahora "},
         {"##", "mrc_func IS NULL", "mrc_status = $"},
         {"2019-01-01", "2019-02-01"}},
        {"punches by date with the badges nobody holds and one status",
         punches([](TOpcoesMarcacoes& o) {
             // Ordering by date adds a leading date column, so the widths grow from six to seven
             // and the sort starts with the day, then the name.
             o.PorFuncionario = false;
             // The group takes $3 here, which pushes the status to $4. Parameter numbers follow
             // what is bound, so they can't be read as fixed per option.
             o.CrachasInvalidos = true;
             o.Status = 4;
         }),
         {"--LARGURA#0,270,50,90,150,120,100%#",
          "SELECT dbo.fn_getdate(mrc_datahora) AS \"Data\", (CASE WHEN func_nome IS NULL",
          "dbo.fn_gettime(mrc_datahora) AS \"Marcação\", ",
          "(mrc_func IN (SELECT func FROM dbtfuncionarios) OR (mrc_func IS NULL AND mrc_grupo = $3) ) AND "
          "mrc_datahora >= $1 AND mrc_datahora <= $2 AND mrc_status = $4 ORDER BY mrc_datahora::date, func_nome"},
         {},
         {"2019-01-01", "2019-02-01", "1000", "4"}},
        {"variables of the selected employees by name",
         TextoRelatorioVariaveis({Ini, Fim, QStringLiteral("Variáveis"), 0, true}),
         {"--LARGURA#0,185,100,100#--TITULO#Variáveis#--COLUNAGRUPO#0#--ALINHAMENTO#-,L,L,L,L#" + CRLF +
          "SELECT * FROM dbo.rst_relatorios_variaveis(p_datainicial => $1, p_datafinal => $2, p_depto => $3, "
          "p_classificacao => 0)"},
         {},
         {"2019-01-01", "2019-01-31", "NULL"}},
        {"variables of a department by register",
         TextoRelatorioVariaveis({Ini, Fim, QStringLiteral("V"), 1000, false}),
         {"--LARGURA#", "p_classificacao => 1)"},
         {},
         {"2019-01-01", "2019-01-31", "1000"}},
        {"hour-bank totals by name: the columns of that display kind",
         bank([](TOpcoesBancoHoras& o) { o.DataInicial = o.DataFinal = {}; }),
         {"--LARGURA#260,200,340,60,60,60#--ORIENTACAO#paisagem#--TITULO#Banco de Horas#" + CRLF +
          "SELECT \"Nome\", \"Cargo\", \"Departamento\", \"Créditos\", \"Débitos\", \"Saldo\" FROM "
          "dbo.rst_banco_horas_totalizado(p_datainicial => $1, p_datafinal => $2, p_tipo_exibicao_funcionario => 0)"},
         {"%", "Registro", "COLUNAGRUPO"},
         {"1900-01-01", "2050-01-01"}},
        {"hour-bank totals by name and register",
         bank([](TOpcoesBancoHoras& o) { o.Exibicao = efNomeRegistro; }),
         {"--LARGURA#260,40,200,340,60,60,60#", "SELECT \"Nome\", \"Registro\", \"Cargo\", \"Departamento\", ",
          "p_tipo_exibicao_funcionario => 1)"},
         {"%"},
         {"2019-01-01", "2019-01-31"}},
        {"hour-bank totals by register and name",
         bank([](TOpcoesBancoHoras& o) { o.Exibicao = efRegistroNome; }),
         {"--LARGURA#80,260,200,260,60#", "SELECT \"Registro\", \"Nome\", \"Cargo\", ",
          "p_tipo_exibicao_funcionario => 2)"},
         {"%"},
         {"2019-01-01", "2019-01-31"}},
        {"hour-bank entries of one kind with the day's punches",
         bank([](TOpcoesBancoHoras& o) {
             // Nine widths for nine columns: the name is hidden because it heads the groups, and
             // "Status" and "BCO_IND" are selected with width 0. The ninth, 140, exists because
             // punches are asked for; the case after this one has eight and no such column.
             o.Totalizado = false;
             o.ExibirMarcacoes = true;
             // Bound as $3. Left unset, as in the next case, the same place holds NULL and stands
             // for entries of every kind.
             o.Status = 71;
         }),
         {"--LARGURA#0,120,110,110,240,110,0,0,140#--ORIENTACAO#paisagem#--TITULO#Banco de Horas#--COLUNAGRUPO#0#" +
          CRLF +
          "SELECT \"Nome\", dbo.fn_getdate(\"Data\") AS \"Data\", \"Crédito\", \"Débito\", \"Descrição\", \"Saldo\", "
          "\"Status\", \"BCO_IND\", \"Marcações\" FROM dbo.rst_banco_horas_detalhado(p_datainicial => $1, "
          "p_datafinal => $2, p_marcacoes => 1, p_status => $3)"},
         {},
         {"2019-01-01", "2019-01-31", "71"}},
        {"hour-bank entries of every kind without punches",
         bank([](TOpcoesBancoHoras& o) { o.Totalizado = false; }),
         {"--LARGURA#0,120,110,110,240,110,0,0#", "\"BCO_IND\" FROM", "p_marcacoes => 0, p_status => $3)"},
         {"Marcações"},
         {"2019-01-01", "2019-01-31", "NULL"}},
    };
    for (const Case& c : cases) {
        // Names the case in each failure message below; without it a failed expectation would show
        // just the loop's line.
        SCOPED_TRACE(c.what);
        // Guards the call of first() below, which needs a non-empty list. Being an ASSERT, it ends
        // the whole test and not just this case.
        ASSERT_FALSE(c.contains.isEmpty());
        // The opening fragment is checked as a prefix, because directives have to lead the text;
        // containing them somewhere would not be enough.
        EXPECT_TRUE(c.texto.Sql.startsWith(c.contains.first())) << c.texto.Sql.toStdString();
        for (const QString& f : c.contains)
            EXPECT_TRUE(c.texto.Sql.contains(f)) << f.toStdString() << "\n in " << c.texto.Sql.toStdString();
        for (const QString& f : c.absent)
            EXPECT_FALSE(c.texto.Sql.contains(f)) << f.toStdString() << "\n in " << c.texto.Sql.toStdString();
        // Compared whole and in order, so a missing, additional or swapped parameter fails.
        EXPECT_EQ(texts(c.texto.Parametros), c.params);
        // the directive line is one line: the statement starts after the only line break
        EXPECT_EQ(c.texto.Sql.count(CRLF), 1);
    }
}

// The marks in the options stay as the user set them; the mode is applied when they are read.
// Widths know nothing of the mode and follow the flags they are given, so the two steps are
// checked apart.
TEST(ReportTexts, TotalsLeaveTheScheduleAndPunchItemsOut)
{
    TOpcoesApontamento o = apontamento();
    // The first three items are schedule, punches and worked hours. All are marked by default, yet
    // totals give false, false, true; the same options switched to details give true for the
    // three.
    EXPECT_EQ(CamposMarcadosApontamento(o).mid(0, 3), (QVector<bool>{false, false, true}));
    o.Totalizado = false;
    EXPECT_EQ(CamposMarcadosApontamento(o).mid(0, 3), (QVector<bool>{true, true, true}));
    // Seventeen flags make nineteen widths: the group column's 0 and the name's 300 stand in front
    // whatever the flags say.
    EXPECT_EQ(LargurasApontamento(QVector<bool>(17, false)), QStringLiteral("0,300,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"));
    EXPECT_EQ(LargurasApontamento(QVector<bool>(17, true)),
              QStringLiteral("0,300,180,180,48,48,48,48,48,48,48,48,48,48,48,48,48,290,290"));
    EXPECT_EQ(CamposApontamento().size(), 17);
    EXPECT_EQ(LimparTituloRelatorio(QStringLiteral("Horas /*/ de \r\nAna*/")), QStringLiteral("Horas // de Ana/"));
}

// ------------------------------------------------------------------------------ on the cluster

namespace {

// Sets up the company's January with known figures and gives each dialog a session and a selection
// it can run on. Tests drive the controls, press Ok through okPdf and assert on the returned text,
// on the kept report and on how often the department was filled in. The selection is read through
// a callback, so a test may change it while its dialog exists.
class ReportDialogs : public DaySuite {
protected:
    void SetUp() override
    {
        // Comes first: the statements below extend the company that the base fixture prepares.
        DaySuite::SetUp();
        // Registers run against the names: Ana (1001) gets 20 and Bruno (1002) gets 10, so sorting
        // by register and by name can be told apart. The update precedes the insert, which lets
        // Davi keep his 30. He left on 2018-12-31 but has an hour-bank entry in January, so a
        // report that omits him does so for his dismissal and not for lack of data.
        db().exec(QStringLiteral(
            "UPDATE dbo.funcionarios SET func_reg = CASE func_ind WHEN 1001 THEN '20' ELSE '10' END;"
            "INSERT INTO dbo.funcionarios (func_ind, func_empresa, func_nome, func_reg, func_dt_adm, func_dt_dem, "
            "func_pwd, "
            " func_tabparam, func_valordsr) VALUES (1003, 1000, 'Davi Demitido', '30', '2018-01-01', '2018-12-31', '', "
            "1000, "
            " '1900-01-01 07:20');"
            // events and the parameter table's worked-hours event; a premium typed for January
            "INSERT INTO dbo.eventos (eve_ind, eve_grupo, eve_cod, eve_descricao) VALUES (2010, 1000, 10, "
            "'TRABALHADAS'), "
            " (2090, 1000, 90, 'PREMIO');"
            "UPDATE dbo.parametros SET par_tipo_lancamento_trab = 'M', par_eventotrab = 2010 WHERE par_ind = 1000;"
            "INSERT INTO dbo.variaveis (var_func, var_evento, var_hora, var_mes, var_ano, var_lancadopor) VALUES "
            " (1002, 2090, '3:00', 1, 2019, 1);"
            "INSERT INTO dbo.motivos (mot_ind, mot_grupo, mot_descricao) VALUES (4001, 1000, 'Atestado médico'), "
            " (4002, 1000, 'Curso ##interno## d''água'), (4003, 1000, 'Consulta');"
            "INSERT INTO dbo.bcohoras (bco_func, bco_data, bco_valor, bco_status, bco_descricao) VALUES "
            " (1001, '2018-12-20', '4:00', 71, 'Extra de dezembro'), (1001, '2019-01-14', '1:30', 71, 'Extra do dia "
            "14'), "
            " (1001, '2019-01-15', '-2:00', 80, 'Falta parcial'), (1002, '2019-01-21', '0:45', 72, 'Extra noturna'), "
            " (1003, '2019-01-10', '5:00', 71, 'Depois da demissão');"));
        // Leaves 21 punched days: January's 23 weekdays less the 1st, where the loop doesn't
        // begin, and the 8th, which is skipped. The totals asserted in the Apontamento test depend
        // on this count.
        for (int d = 2; d <= 31; ++d) {
            const QDate day(2019, 1, d);
            if (day.dayOfWeek() >= 6 || d == 8)
                continue;
            // Ana works 8:00 a day, with two more hours on the 9th alone.
            typePunches(E1, day,
                        d == 9 ? QStringLiteral("08:00 12:00 13:00 19:00") : QStringLiteral("08:00 12:00 13:00 17:00"));
            // Ten minutes late each day, so Bruno has 7:50 where Ana has 8:00.
            typePunches(E2, day, QStringLiteral("08:10 12:00 13:00 17:00"));
        }
        // Runs after the loop so that the punches of the whole period are in place for both
        // employees.
        build(E1, Ini, Fim);
        build(E2, Ini, Fim);
        closeBracket();
        // the badge of nobody, punched on the 7th
        db().exec(QStringLiteral("INSERT INTO dbo.marcacoes (mrc_grupo, mrc_cracha, mrc_datahora, mrc_status) VALUES "
                                 "(1000, 999, '2019-01-07 08:02', 4);"
                                 "INSERT INTO dbo.justificativas (jus_func, jus_data, jus_valor, jus_descricao) VALUES "
                                 " (1001, '2019-01-08', '1900-01-01 08:00', 'Atestado médico'), "
                                 " (1002, '2019-01-10', '1900-01-01 02:00', 'Curso ##interno## d''água'), "
                                 " (1002, '2019-01-11', '1900-01-01 01:00', 'Consulta')"));
        // The session holds a pointer to the fixture's connection and doesn't own it. Its period
        // becomes the initial dates of the dialogs, and its department the one offered as a
        // choice.
        sessao.Conn = &db();
        sessao.Grupo = Group;
        sessao.Ap1 = Ini;
        sessao.Ap2 = Fim;
        sessao.Departamento = 1000;
        // Returns the list as it is at the moment of the call, so tests assign to selecionados
        // after building a dialog and the next report follows it.
        selecao.Selecionados = [this] { return selecionados; };
        // Fills the temporary table but doesn't create it: the table must exist on this connection
        // when the callback runs. With active employees only, someone dismissed passes if the date
        // is after the period's end; Davi's 2018-12-31 is not after 2019-01-31, so he is left out.
        // The counter lets tests tell the department's road from the selection's.
        selecao.PreencherDepartamento = [this](bool somenteAtivos) {
            ++preenchimentos;
            db().exec(QStringLiteral(
                          "INSERT INTO dbtfuncionarios SELECT func_ind FROM dbo.funcionarios WHERE func_empresa = $1 "
                          "AND ($2 = 0 OR func_dt_dem IS NULL OR func_dt_dem > $3::timestamp)"),
                      {sessao.Departamento, somenteAtivos ? 1 : 0, sessao.Ap2});
        };
    }

    // Ok of the dialog: the report it showed, its PDF as text; the dialog closed once it was shown.
    QString okPdf(TfrmRelatorioDialogo& w)
    {
        WReport report;
        bool shown = false;
        // Takes the place of the preview, so the report lands here and no window opens.
        w.Mostrar = [&](WReport r) {
            report = std::move(r);
            shown = true;
        };
        // The dialog has to be visible before Ok, or the check that it closes would prove nothing.
        // It also reopens a dialog that an earlier Ok closed, which lets a test print several
        // times from one object.
        w.show();
        w.buttons()->clickOk();
        EXPECT_TRUE(shown);
        // Works as an exclusive or: with pages the dialog must be hidden, without pages it must
        // still be open.
        EXPECT_NE(w.isVisible(), !report.pages.isEmpty()) << "the dialog closes once its preview was shown";
        if (!report.pages.isEmpty()) {
            EXPECT_EQ(w.result(), QDialog::Accepted);
        }
        // Checked after each Ok, so any test that prints also proves that the temporary table
        // doesn't outlive its report.
        EXPECT_TRUE(tableGone());
        // Kept for what the text can't show, such as the orientation and the position of items on
        // the page.
        last = report;
        if (report.pages.isEmpty())
            return {};
        return pdfText(report);
    }

    // Goes through the real PDF, so text that is cut or missing in print fails here too. It needs
    // the pdftotext program on the path; "-layout" keeps the items of a row on one line and the
    // final "-" sends the text to standard output. The same file is overwritten on each call.
    QString pdfText(const WReport& report)
    {
        const QString pdf = m_tmp.filePath(QStringLiteral("relatorio.pdf"));
        report.savePdf(pdf);
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // Waits up to a minute; a program that could not be started fails here as well.
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << "pdftotext";
        // the PDF's font joins "fi" and "fl"
        return QString::fromUtf8(p.readAllStandardOutput())
            .replace(QChar(0xFB01), QLatin1String("fi"))
            .replace(QChar(0xFB02), QLatin1String("fl"));
    }

    // to_regclass gives NULL for a table that doesn't exist, where naming the table would raise an
    // error. The question must go over the same connection, because temporary tables belong to
    // their session.
    bool tableGone()
    {
        return db().scalar(QStringLiteral("SELECT to_regclass('pg_temp.dbtfuncionarios') IS NULL")).toBool();
    }

    // The text's first line holds the title, each later line of the page header the other items.
    static void expectAll(const QString& text, const QStringList& needed)
    {
        // Plain substring checks that carry on after a failure, so one run lists all missing
        // pieces together with the whole text.
        for (const QString& n : needed)
            EXPECT_TRUE(text.contains(n)) << n.toStdString() << "\n in:\n" << text.toStdString();
    }
    static void expectNone(const QString& text, const QStringList& unwanted)
    {
        // Also by substring: an unwanted piece must be distinctive enough not to occur inside a
        // legitimate word.
        for (const QString& n : unwanted)
            EXPECT_FALSE(text.contains(n)) << n.toStdString() << "\n in:\n" << text.toStdString();
    }

    TTestSessao sessao;
    TSelecaoRelatorio selecao;
    // Empty at the start, which stands for nobody selected.
    QList<int> selecionados;
    // Counts the calls that filled in the department; it stays at 0 when the report takes the
    // selection or passes the department on directly.
    int preenchimentos = 0;
    WReport last;
    QTemporaryDir m_tmp;
};

}  // namespace

TEST_F(ReportDialogs, DirectivesLayOutTheReportAndValuesAreBound)
{
    // Group rows come from column 0, which has width 0 and so isn't printed as a column. The sort
    // by that column keeps the rows of a group together. The cast gives the parameter a type,
    // which nothing else in the select list would.
    const QString sql =
        QStringLiteral("--LARGURA#0,200,150#--ORIENTACAO#paisagem#--TITULO#Lista de teste#--SUBTITULO#Janeiro de "
                       "2019#--COLUNAGRUPO#0#\r\n"
                       "SELECT 'Grupo ' || (func_ind - 1000) AS g, func_nome AS \"Nome\", $1::text AS \"Observação\" "
                       "FROM dbo.funcionarios WHERE func_ind IN (1001, 1002) ORDER BY 1");
    // The time is passed in, so the header's "01/02/2019 09:30" can be asserted exactly.
    const WReport r = MontarRelatorioSql(nullptr, db(), sql, {QStringLiteral("d'Ávila ##x##")},
                                         QDateTime(QDate(2019, 2, 1), QTime(9, 30)));
    // An ASSERT, since pages[0] is read below.
    ASSERT_EQ(r.pages.size(), 1);
    EXPECT_EQ(r.orientation, QPageLayout::Landscape);
    const QStringList t = r.pages[0].texts();
    // title, subtitle, date, page; column titles (the group column has width 0); group rows in column 1
    EXPECT_EQ(t.mid(0, 4), (QStringList{"Lista de teste", "Janeiro de 2019", "01/02/2019 09:30", "Pág 1"}));
    // Two groups, 1001 - 1000 = 1 and 1002 - 1000 = 2, each a heading followed by its row. The
    // bound value comes back with its quote and "##" intact.
    EXPECT_EQ(t.mid(4), (QStringList{"Nome", "Observação", "Grupo 1", "Ana Teste", "d'Ávila ##x##", "Grupo 2",
                                     "Bruno Teste", "d'Ávila ##x##"}));
}

TEST_F(ReportDialogs, AServerErrorRaisesAndShowsNoEmptyReport)
{
    // Collects message boxes raised while it lives, so the last line can prove that there were
    // none.
    testui::Messages boxes;
    EXPECT_THROW(
        MontarRelatorioSql(nullptr, db(), QStringLiteral("--TITULO#Nada#\r\nSELECT * FROM dbo.tabela_que_nao_existe")),
        WError);
    EXPECT_EQ(boxes.texts, QStringList()) << "the error is raised, not shown by the grid filler";
}

TEST_F(ReportDialogs, EmployeeTableIsDroppedAlsoWhenTheReportFails)
{
    // A selection of its own, whose filling step fails; the fixture's would succeed.
    TSelecaoRelatorio falha;
    falha.PreencherDepartamento = [](bool) { throw WError(QStringLiteral("falhou")); };
    TfrmRelatorioApontamento w2(sessao, falha);
    w2.Mostrar = [](WReport) { ADD_FAILURE() << "no report after a failure"; };
    // Called directly and not through the Ok button: the exception then reaches the test without
    // having to cross Qt's event handling, which doesn't support that.
    EXPECT_THROW(w2.Imprimir(), WError);
    EXPECT_TRUE(tableGone());
}

TEST_F(ReportDialogs, Apontamento)
{
    TfrmRelatorioApontamento w(sessao, selecao);
    // Before any control is touched: these are the defaults a user meets, including the period
    // taken from the session.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Relatório"));
    EXPECT_EQ(Controle<QLabel>(w, "lbTituloVista")->text(), QStringLiteral("Apontamento"));
    EXPECT_EQ(Controle<TWCheckListBox>(w, "cbCampos")->count(), 17);
    EXPECT_EQ(Controle<TWCheckListBox>(w, "cbCampos")->item(7)->text(),
              QStringLiteral("Horas Extras Noturnas em Folgas/Feriados"));
    EXPECT_TRUE(Controle<TWRadioButton>(w, "rbTipoTotalizado")->isChecked());
    EXPECT_TRUE(Controle<TWRadioButton>(w, "rbRetrato")->isChecked());
    EXPECT_TRUE(Controle<TWRadioButton>(w, "edFuncNome")->isChecked());
    EXPECT_EQ(Controle<TWEdit>(w, "edTitulo")->text(), QStringLiteral("Apontamento"));
    EXPECT_EQ(Controle<TWComboDate>(w, "edDataInicial")->date(), Ini);
    EXPECT_EQ(Controle<TWComboDate>(w, "edDataFinal")->date(), Fim);
    EXPECT_EQ(Controle<TWRadioButton>(w, "rbTipoDeptoSelecionado")->text(), QStringLiteral("Empresa"));
    EXPECT_EQ(Controle<TWRadioButton>(w, "rbTipoFuncSelecionado")->text(),
              QStringLiteral("Nenhum funcionário selecionado"));

    // totals of the department: both employees, the department's total and the general total
    const QString totals = okPdf(w);
    // Ana has 21 days of 8:00, which is 168:00; the two hours more on the 9th are not in that
    // figure. Bruno has 21 times 7:50, which is 164:30. Together they make the general total of
    // 332:30.
    EXPECT_EQ(preenchimentos, 1);
    // (portrait: the figures keep their width, the names give up room)
    expectAll(totals, {"Apontamento", "TRAB", "ATRB", "EXT", "Empresa", "Ana Teste", "168:00", "Bruno Teste",
                       "TOTAL Empresa", "TOTAL GERAL", "332:30"});
    // Totals take the marks off schedule and punches in the list itself, so the user sees that
    // both are left out.
    EXPECT_FALSE(Controle<TWCheckListBox>(w, "cbCampos")->isChecked(0));
    EXPECT_FALSE(Controle<TWCheckListBox>(w, "cbCampos")->isChecked(1));
    EXPECT_TRUE(Controle<TWCheckListBox>(w, "cbCampos")->isChecked(2));

    // day by day for the one selected employee, in landscape, register first, with schedule and punches
    selecionados = {E1};
    // Showing the dialog again is what refreshes the caption with the number of selected
    // employees.
    w.hide();
    w.show();
    EXPECT_EQ(Controle<TWRadioButton>(w, "rbTipoFuncSelecionado")->text(), QStringLiteral("1 funcionário selecionado"));
    Controle<TWRadioButton>(w, "rbTipoFuncSelecionado")->setChecked(true);
    Controle<TWRadioButton>(w, "rbTipoDetalhado")->setChecked(true);
    Controle<TWRadioButton>(w, "rbPaisagem")->setChecked(true);
    Controle<TWRadioButton>(w, "edFuncRegNome")->setChecked(true);
    // Set after the switch to details, because totals had left both items unmarked.
    Controle<TWCheckListBox>(w, "cbCampos")->setChecked(0, true);
    Controle<TWCheckListBox>(w, "cbCampos")->setChecked(1, true);
    for (int i = 4; i <= 16; ++i)
        Controle<TWCheckListBox>(w, "cbCampos")->setChecked(i, false);  // room for the columns on the page
    Controle<TWEdit>(w, "edTitulo")->setText(QStringLiteral("Apontamento Diário"));
    const QString details = okPdf(w);
    EXPECT_EQ(preenchimentos, 1) << "the selected employees, not the department";
    EXPECT_EQ(last.orientation, QPageLayout::Landscape);
    expectAll(details, {"Apontamento Diário", "20 - Ana Teste", "02/01/2019", "08:00 12:00 13:00 17:00", "31/01/2019"});
    expectNone(details, {"Bruno Teste"});
    EXPECT_TRUE(w.UltimoTexto().Sql.contains(QLatin1String("rst_relatorio_apontamento_detalhes")));

    // Ok had closed the dialog, so it must be shown again before Cancel can be seen to close it.
    w.show();
    w.buttons()->clickCancel();
    EXPECT_FALSE(w.isVisible());
}

// The defaults (totals, portrait, every column marked): every figure is whole inside its column and
// every column inside the page; the names and the blank columns give up the room.
TEST_F(ReportDialogs, ApontamentoFiguresFitTheirColumnsInPortrait)
{
    // a department's total of four digits before the colon, the widest figure of a month's report
    db().exec(QStringLiteral("UPDATE dbo.calculo SET cal_trab = cal_trab + interval '40 hours' WHERE cal_func = $1"),
              {E1});
    // Built after the update. Forty hours on each of the 21 worked days add 840:00 to Ana's
    // 168:00, which already gives 1008:00 and so four digits before the colon.
    TfrmRelatorioApontamento w(sessao, selecao);
    // The test is about the defaults; were portrait no longer the default, the measurements below
    // would say nothing about it.
    ASSERT_TRUE(Controle<TWRadioButton>(w, "rbRetrato")->isChecked());
    const QString texto = okPdf(w);
    ASSERT_FALSE(last.pages.isEmpty());
    EXPECT_EQ(last.orientation, QPageLayout::Portrait);
    const QRectF body = last.bodyRect();
    // Matches a text that is nothing but hours and minutes, with an optional minus and trailing
    // blanks. The header's date and time, names and titles don't match and so skip the width
    // checks.
    static const QRegularExpression figura(QStringLiteral("^-?\\d+:\\d\\d\\s*$"));
    int figuras = 0;
    QString maisLarga;
    for (const WReportPage& page : last.pages)
        for (const WReportItem& it : page.items) {
            if (it.type != WReportItem::Text)
                continue;
            // Applies to all texts: a column may not start beyond the right edge. Where it ends is
            // checked for figures alone.
            EXPECT_LE(it.rect.left(), body.right()) << it.text.toStdString();
            if (!figura.match(it.text).hasMatch())
                continue;
            ++figuras;
            // Rebuilds the font from the item's own family, size and weight, as bold totals are
            // wider than plain figures of the same length.
            QFont f(it.family);
            f.setPixelSize(it.pixelSize);
            f.setBold(it.bold);
            EXPECT_GE(it.rect.width(), QFontMetricsF(f).horizontalAdvance(it.text)) << it.text.toStdString();
            // Half a unit of tolerance for rounding in the column positions.
            EXPECT_LE(it.rect.right(), body.right() + 0.5) << it.text.toStdString();
            // Longest by number of characters, not by drawn width; the first one wins a tie.
            if (it.text.trimmed().size() > maisLarga.size())
                maisLarga = it.text.trimmed();
        }
    // Without this the loop could pass by matching no figure at all.
    EXPECT_GT(figuras, 20);
    // Seven characters are four digits, the colon and two digits, which proves that the wide total
    // was really on the page.
    EXPECT_EQ(maisLarga.size(), 7) << maisLarga.toStdString();  // "1000:00" and more
    // The widest figure must also come back whole from the PDF, beyond fitting by measurement.
    expectAll(texto, {"Ana Teste", "Bruno Teste", maisLarga});
}

// The department's name on its choice shows an "&" as typed, not as a shortcut key.
TEST_F(ReportDialogs, DepartmentChoiceShowsAnAmpersandAsTyped)
{
    // Changed before the dialog is built, so that its caption is made from the new name.
    db().exec(QStringLiteral("UPDATE dbo.empresas SET emp_nome = 'Ferraz & Filhos' WHERE emp_ind = 1000"));
    TfrmRelatorioApontamento w(sessao, selecao);
    // In a Qt caption a single "&" marks a shortcut key and "&&" draws one ampersand, so the
    // doubled form is the right text here.
    EXPECT_EQ(Controle<TWRadioButton>(w, "rbTipoDeptoSelecionado")->text(), "Ferraz && Filhos");
}

TEST_F(ReportDialogs, NobodySelectedGivesAnEmptyReport)
{
    TfrmRelatorioApontamento w(sessao, selecao);
    // The selection is empty, so this choice leads to a report without employees. It must not fall
    // back to the department, as the counter at the end shows.
    Controle<TWRadioButton>(w, "rbTipoFuncSelecionado")->setChecked(true);
    const QString text = okPdf(w);
    // The report still has one page with its title, so the dialog counts it as shown and closes.
    ASSERT_EQ(last.pages.size(), 1);
    expectAll(text, {"Apontamento"});
    expectNone(text, {"Ana Teste", "Bruno Teste", "TOTAL"});
    EXPECT_EQ(preenchimentos, 0);
}

TEST_F(ReportDialogs, Justificativas)
{
    // Compared again at the end, after a report whose reason holds a quote and "##", to show that
    // printing left the table's row count alone.
    const int before = db().scalar(QStringLiteral("SELECT count(*) FROM dbo.justificativas")).toInt();
    TfrmRelatorioJustificativas w(sessao, selecao);
    EXPECT_EQ(Controle<QLabel>(w, "lbTituloVista")->text(), QStringLiteral("Justificativas"));
    EXPECT_EQ(Controle<TWEdit>(w, "edTitulo")->text(), QStringLiteral("Justificativas"));
    // An ASSERT, because item(1) is read next.
    ASSERT_EQ(Controle<TWCheckListBox>(w, "cbMotivos")->count(), 3);
    // The list isn't alphabetical: "Curso", inserted second, stands before "Consulta". The index
    // marked below relies on this.
    EXPECT_EQ(Controle<TWCheckListBox>(w, "cbMotivos")->item(1)->text(), QStringLiteral("Curso ##interno## d'água"));

    // no reason marked: every reason
    const QString all = okPdf(w);
    expectAll(all, {"Justificativas", "Ana Teste", "Bruno Teste", "Atestado médico", "Consulta", "interno", "TOTAL"});

    // the reason whose name holds "##" and a quote is one value like any other
    Controle<TWCheckListBox>(w, "cbMotivos")->setChecked(1, true);
    Controle<TWEdit>(w, "edTitulo")->setText(QStringLiteral("Cursos"));
    const QString one = okPdf(w);
    // Bruno's two hours on the 10th are the one entry with this reason. Ana's medical note and his
    // own "Consulta" must be gone.
    expectAll(one, {"Cursos", "Bruno Teste", "interno", "2:00"});
    expectNone(one, {"Ana Teste", "Consulta", "Atestado"});
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM dbo.justificativas")).toInt(), before);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM dbo.motivos WHERE mot_grupo = 1000")).toInt(), 3);
}

TEST_F(ReportDialogs, Marcacoes)
{
    TfrmRelatorioMarcacoes w(sessao, selecao);
    EXPECT_EQ(Controle<QLabel>(w, "lbTituloVista")->text(), QStringLiteral("Marcações"));
    EXPECT_EQ(Controle<TWEdit>(w, "edTitulo")->text(), QStringLiteral("Marcações"));
    EXPECT_TRUE(Controle<TWRadioButton>(w, "rbClassifFunc")->isChecked());
    EXPECT_EQ(Controle<TWComboBox>(w, "cbStatus")->text(), QString());

    // One day at both ends: the text binds the 7th and the day after it, which lets punches up to
    // 17:00 on the 7th through.
    Controle<TWComboDate>(w, "edData1")->setDate(QDate(2019, 1, 7));
    Controle<TWComboDate>(w, "edData2")->setDate(QDate(2019, 1, 7));
    const QString byEmployee = okPdf(w);
    expectAll(byEmployee, {"Marcações", "Crachá/PIS", "Status", "Responsável", "Ana Teste", "Bruno Teste",
                           "07/01/2019 08:00", "07/01/2019 17:00", "Lançado"});
    expectNone(byEmployee, {"08/01/2019", "Crachá Inválido"});

    // by date with the badge nobody holds
    Controle<TWRadioButton>(w, "rbClassifData")->setChecked(true);
    Controle<TWCheckBox>(w, "cbCrachasInvalidos")->setChecked(true);
    const QString byDate = okPdf(w);
    expectAll(byDate, {"07/01/2019", "Crachá Inválido", "999", "8:02"});

    // one status: the exits only
    Controle<TWComboBox>(w, "cbStatus")->setItemIndex(1);
    // The second entry of the list is the exits. The box for badges without a holder is still
    // ticked, but that punch has status 4 and so drops out by the status filter.
    const QString exits = okPdf(w);
    expectAll(exits, {"Saída", "12:00", "17:00"});
    expectNone(exits, {"Entrada", "Crachá Inválido"});
}

TEST_F(ReportDialogs, Variaveis)
{
    TfrmRelatorioVariaveis w(sessao, selecao);
    EXPECT_EQ(Controle<QLabel>(w, "lbTituloVista")->text(), QStringLiteral("Variáveis"));
    EXPECT_TRUE(Controle<TWRadioButton>(w, "rbClassificacaoNome")->isChecked());
    const QString text = okPdf(w);
    // The function takes the department as a parameter, so there is no employee table to fill for
    // this choice.
    EXPECT_EQ(preenchimentos, 0) << "a department goes to the function itself";
    // Employees are printed as register and name. "PREMIO" is the value typed for Bruno in the
    // setup, and "TRABALHADAS" the event that the company's parameters name for worked hours.
    // Codes 90 and 10 are padded to three digits.
    expectAll(text, {"Variáveis", "10-Bruno Teste", "090 PREMIO", "3:00", "20-Ana Teste", "010 TRABALHADAS"});
    // the hidden group column is not printed as a column
    expectNone(text, {"Nome "});

    // Changed after the first report, on the same dialog; the second one must follow the new
    // selection.
    selecionados = {E2};
    Controle<TWRadioButton>(w, "rbTipoFuncSelecionado")->setChecked(true);
    const QString one = okPdf(w);
    expectAll(one, {"10-Bruno Teste"});
    expectNone(one, {"Ana Teste"});
}

TEST_F(ReportDialogs, BancoDeHoras)
{
    TfrmRelatorioBancoHoras w(sessao, selecao);
    EXPECT_EQ(Controle<QLabel>(w, "lbTituloVista")->text(), QStringLiteral("Banco de Horas"));
    EXPECT_EQ(Controle<TWEdit>(w, "edTitulo")->text(), QStringLiteral("Banco de Horas"));
    EXPECT_TRUE(Controle<TWRadioButton>(w, "rbTipoTotalizado")->isChecked());
    // The kind of entry applies to details, so the choice is disabled while totals are marked.
    EXPECT_FALSE(Controle<TWComboBox>(w, "edTipoBco")->isEnabled());
    EXPECT_TRUE(Controle<TWCheckBox>(w, "cbAtivos")->isChecked());

    // totals by name, only active employees: the dismissed one is left out
    const QString totals = okPdf(w);
    EXPECT_EQ(last.orientation, QPageLayout::Landscape);
    expectAll(totals, {"Banco de Horas", "Nome", "Cargo", "Departamento", "Créditos", "Débitos", "Saldo", "Ana Teste",
                       "Bruno Teste", "Empresa", "-0:30", "0:45"});
    // Davi has 5:00 on 10 January, so it is the box for active employees that keeps him out. Ana's
    // -0:30 is 1:30 less 2:00: totals cover the period alone and leave out her 4:00 of December.
    expectNone(totals, {"Registro", "Davi"});

    // register first: the register column leads
    Controle<TWRadioButton>(w, "edFuncRegNome")->setChecked(true);
    // Turned off together with the new order, so Davi's row also proves that the box reaches the
    // filling of the table.
    Controle<TWCheckBox>(w, "cbAtivos")->setChecked(false);
    const QString byRegister = okPdf(w);
    expectAll(byRegister, {"Registro", "20", "Davi Demitido"});

    // the entries of one kind with the day's punches
    Controle<TWRadioButton>(w, "rbTipoDetalhado")->setChecked(true);
    // Follows the switch to details at once, before any report is made.
    EXPECT_TRUE(Controle<TWComboBox>(w, "edTipoBco")->isEnabled());
    Controle<TWCheckBox>(w, "cbAtivos")->setChecked(true);
    Controle<TWCheckBox>(w, "cbExibirMarcacoes")->setChecked(true);
    // Chosen by its stored value, not by its place in the list. Status 71 keeps the extra hours
    // and drops Ana's absence (80) and Bruno's night hours (72).
    Controle<TWComboBox>(w, "edTipoBco")->setValue(QStringLiteral("71"));
    const QString entries = okPdf(w);
    expectAll(entries, {"Ana Teste", "14/01/2019", "1:30", "Extra do dia 14", "Marcações", "08:00 12:00 13:00 17:00"});
    expectNone(entries, {"Falta parcial", "Extra noturna", "BCO_IND"});

    // every kind: the opening balance and the running balance
    Controle<TWComboBox>(w, "edTipoBco")->setItemIndex(0);
    Controle<TWCheckBox>(w, "cbExibirMarcacoes")->setChecked(false);
    const QString all = okPdf(w);
    // Ana opens with the 4:00 of 20 December; 1:30 on the 14th makes 5:30 and -2:00 on the 15th
    // makes 3:30, the running balance looked for here.
    expectAll(all, {"SALDO ANTERIOR", "Falta parcial", "Extra noturna", "3:30"});
}

TEST_F(ReportDialogs, ChoicesAreKeptForTheNextUse)
{
    // Declared before the registry object, so it is in place when that is built and goes away
    // after it.
    testui::SettingsFolder folder;
    TWRegistry reg(QStringLiteral("Horvane4Teste"));
    // The session just points to the registry. Both dialogs of this test are declared later and
    // are therefore destroyed before it.
    sessao.Registry = &reg;
    {
        // The block ends this dialog's life before the stored values are read and the second
        // dialog is built, so nothing can pass from one to the other except through the registry.
        TfrmRelatorioBancoHoras w(sessao, selecao);
        w.show();
        EXPECT_TRUE(Controle<TWRadioButton>(w, "rbTipoTotalizado")->isChecked());
        Controle<TWRadioButton>(w, "rbTipoDetalhado")->setChecked(true);
        Controle<TWEdit>(w, "edTitulo")->setText(QStringLiteral("Banco de Janeiro"));
        Controle<TWRadioButton>(w, "edFuncNomeReg")->setChecked(true);
        // Leaving by Cancel stores the choices as well; they don't depend on a report having been
        // made.
        w.buttons()->clickCancel();
    }
    EXPECT_EQ(reg.ReadValue(QStringLiteral("Relatorios"), QStringLiteral("Banco Horas Tipo"), QString()),
              QStringLiteral("Detalhado"));
    EXPECT_EQ(reg.ReadValue(QStringLiteral("Relatorios"), QStringLiteral("Banco Horas Título"), QString()),
              QStringLiteral("Banco de Janeiro"));
    // A new object with the same session: what it shows has to come from the stored values.
    TfrmRelatorioBancoHoras again(sessao, selecao);
    again.show();
    EXPECT_TRUE(Controle<TWRadioButton>(again, "rbTipoDetalhado")->isChecked());
    EXPECT_TRUE(Controle<TWRadioButton>(again, "edFuncNomeReg")->isChecked());
    EXPECT_EQ(Controle<TWEdit>(again, "edTitulo")->text(), QStringLiteral("Banco de Janeiro"));
    // The restored choice of details must have its effect too, enabling the kind of entry and not
    // just marking the button.
    EXPECT_TRUE(Controle<TWComboBox>(again, "edTipoBco")->isEnabled());

    // a report shown closes its dialog with what it was made of kept too
    Controle<TWEdit>(again, "edTitulo")->setText(QStringLiteral("Banco de Fevereiro"));
    // The text isn't needed here; the call serves to close the dialog by Ok, the other way out.
    okPdf(again);
    EXPECT_EQ(reg.ReadValue(QStringLiteral("Relatorios"), QStringLiteral("Banco Horas Título"), QString()),
              QStringLiteral("Banco de Fevereiro"));
}

// The tests need a main of their own, because widgets can't be created without a QApplication. It
// is built first and lives until the last test has run.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
