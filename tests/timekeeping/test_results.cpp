// The employee's results page, built from its rows and read from the server, the day totals by
// hour-bank status, automatic punches, and the rules for opening a justification's attached file.
#include "DayCalcSupport.h"
#include "EdicaoDia.h"
#include "ResultadosHtml.h"
#include "TComandosApontamento.h"
#include "TDescDsrBracket.h"
#include "TestSessao.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextLayout>
#include <QUrl>

using namespace daycalc;

namespace {
// The schedule tests build over January and punch on its two consecutive working days, Mon the
// 14th and Tue the 15th, so a figure can be traced to one day's punches.
const QDate Jan1(2019, 1, 1), Jan31(2019, 1, 31), Mon(2019, 1, 14), Tue(2019, 1, 15);

// Joins the page's pieces with line breaks into one string to search. Text that the page splits
// over two pieces has a break in the middle here, so a search string has to lie within one piece.
QString pagina(const QMap<QString, QString>& r, const QList<TVariavelResultado>& v = {})
{
    return PaginaResultadosHtml(r, v).join(QLatin1Char('\n'));
}
}  // namespace

// Feeds figures straight to the page builder, with no database, and looks for labels and values in
// the HTML. Totals are given like other figures: in the lunch case 0:15 + 0:20 + 0:05 + 4:00 make
// the 4:40 passed as RES_DESCONTO.
TEST(ResultsPage, HeadingsLinesAndTotalsFollowTheFigures)
{
    // Both lists are searched as case-sensitive substrings of the whole page. "Horas Extras"
    // therefore does not match "TOTAL DE HORAS EXTRAS", which needs an entry of its own, but it
    // does match inside "Total Horas Extras Normais". Hiding a short text such as "Período" rules
    // out every label that contains it.
    struct Case {
        const char* what;
        QMap<QString, QString> figures;
        QStringList shown;
        QStringList hidden;
    };
    // Zero comes in several spellings, "0", "0:00" and " 0:00 " with spaces, and all must hide
    // their line. A heading whose lines are all hidden goes too, while the page title "Resultados"
    // stays.
    const QList<Case> cases{
        {"no overtime",
         {{"RES_ATRB", "176:00"}, {"RES_TRAB", "176:00"}, {"RES_EXTRA", "0:00"}, {"RES_EXTRATOTAL", "0:00"}},
         {"Jornada", "Horas A Trabalhar", "176:00"},
         {"Horas Extras", "TOTAL DE HORAS EXTRAS", "Horas Trabalhadas Noturnas", "Descontos", "Banco de Horas"}},
        {"one kind of overtime: its total all the same",
         {{"RES_EXTRA", "2:00"}, {"RES_EXTRA_SAIDA", "2:00"}, {"RES_EXTRATOTAL", "2:00"}},
         {"Horas Extras", "Horas Extras na Saída", "Total Horas Extras Normais", "TOTAL DE HORAS EXTRAS"},
         {"Horas Extras na Entrada", "Período"}},
        {"overtime and lateness at lunch",
         {{"RES_EXTRA", "0:40"},
          {"RES_EXTRA_SAIDA1", "0:30"},
          {"RES_EXTRAN_ENTRADA2", "0:10"},
          {"RES_EXTRATOTAL", "0:40"},
          {"RES_SAIDA_ANTECIPADA1", "0:15"},
          {"RES_ATRASO_ENTRADA2", "0:20"},
          {"RES_ATRASO_INTERVALO", "0:05"},
          {"RES_AUSENCIA_PERIODO", "4:00"},
          {"RES_DESCONTO", "4:40"}},
         {"Horas Extras na Saída do 1° Período", "Horas Extras Noturnas na Entrada do 2° Período",
          "Saídas Antecipadas do 1° Período", "Atrasos na Entrada do 2° Período", "Atrasos no Intervalo",
          "Períodos Ausentes", "TOTAL DE DESCONTOS", "4:40"},
         {"Horas Extras na Entrada do 2° Período<", "Faltas em Horas"}},
        {"two kinds of overtime: the total",
         {{"RES_EXTRA", "2:00"}, {"RES_EXTRAN", "1:08"}, {"RES_EXTRATOTAL", "3:08"}},
         {"Total Horas Extras Noturnas", "TOTAL DE HORAS EXTRAS", "3:08"},
         {"Total Horas Extras em Folgas/Feriados"}},
        {"\"0\" and \"0:00\" are nothing",
         {{"RES_ATRASO_ENTRADA", "0:25"}, {"RES_FALTAHORA", "0:00"}, {"RES_FALTADIA", "0"}, {"RES_DESCONTO", "0:25"}},
         {"Descontos", "Atrasos na Entrada", "0:25", "TOTAL DE DESCONTOS"},
         {"Faltas em Horas", "Faltas em Dias"}},
        {"a heading of zero figures only",
         {{"RES_FALTADIA", "0"}, {"RES_DSR", "0:00"}, {"RES_SALDOATUAL", " 0:00 "}},
         {"Resultados"},
         {"Descontos", "Descanso Semanal Remunerado", "Banco de Horas"}},
        {"night, weekly rest and hour bank",
         {{"RES_NOTURNO", "8:00"},
          {"RES_DSR", "7:20"},
          {"RES_SALDOANTERIOR", "-1:00"},
          {"RES_CREDITO", "2:00"},
          {"RES_SALDOATUAL", "1:00"}},
         {"Noturno", "Adicionais Noturnos", "Descanso Semanal Remunerado", "DSR Pago", "Banco de Horas",
          "Saldo Anterior", "-1:00", "Créditos", "Saldo Final"},
         {"DSR Descontado", "Débitos"}},
    };
    for (const Case& c : cases) {
        // Adds the case's description to a failure message, since all cases share the same
        // expectations.
        SCOPED_TRACE(c.what);
        const QString html = pagina(c.figures);
        for (const QString& s : c.shown)
            EXPECT_TRUE(html.contains(s)) << s.toStdString();
        for (const QString& s : c.hidden)
            EXPECT_FALSE(html.contains(s)) << s.toStdString();
        // No variables are passed in these cases, so their panel must leave no heading behind.
        EXPECT_FALSE(html.contains(QStringLiteral("Variáveis")));
    }
}

TEST(ResultsPage, VariablesAlternateTheirRowsAndAreEscaped)
{
    // The inputs carry a leading space in a code, a trailing space in a description and angle
    // brackets, so trimming and escaping are tried together with the row colours.
    const QString html =
        pagina({}, {{" 010", "Horas <extras> 50% ", "2:00"}, {"020", "Faltas", "1"}, {"030", "Prêmio", "150,00"}});
    // With three rows the colours run grey, white, grey: a is the first grey, b the first white, c
    // the last grey. A missing white gives b = -1 and fails a < b; a single grey gives c = a and
    // fails b < c.
    const int a = html.indexOf(QStringLiteral("#F7F7F7")), b = html.indexOf(QStringLiteral("#FFFFFF")),
              c = html.lastIndexOf(QStringLiteral("#F7F7F7"));
    EXPECT_TRUE(a >= 0 && a < b && b < c) << html.toStdString();
    // Counts the opening of the row tag up to its height, one for each variable. Changing the row
    // height or the order of the attributes breaks this count, though the page may look the same.
    EXPECT_EQ(html.count(QStringLiteral("<tr height=\"22\"")), 3);
    EXPECT_TRUE(html.contains(QStringLiteral(">010<")));
    EXPECT_TRUE(html.contains(QStringLiteral("Horas &lt;extras&gt; 50%")));
    EXPECT_TRUE(html.contains(QStringLiteral("<b>150,00</b>")));
    EXPECT_TRUE(html.contains(QStringLiteral("Variáveis")));
    // The zero test ignores surrounding spaces, but a negative amount is a figure: "-0:01" must
    // still be shown.
    EXPECT_TRUE(ValorResultadoZero(QStringLiteral(" 0 ")));
    EXPECT_FALSE(ValorResultadoZero(QStringLiteral("-0:01")));
}

TEST(ResultsPage, EventCodeShownOnceBesideItsDescription)
{
    // rst_variaveis gives the code and a description that begins with it
    const QString html = pagina({}, {{"150", "150 Horas extras 50%", "2:11"}, {"020", "Faltas", "1"}});
    EXPECT_TRUE(html.contains(QStringLiteral(">150<")));
    EXPECT_TRUE(html.contains(QStringLiteral(">Horas extras 50%<"))) << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("150 150")));
    // Counts "150" over the whole HTML, markup included. A width or other attribute containing
    // those digits would fail this as surely as a repeated code.
    EXPECT_EQ(html.count(QStringLiteral("150")), 1);
    EXPECT_TRUE(html.contains(QStringLiteral(">Faltas<")));
    // The code is cut off only as a whole word. "1500 Prêmio" begins with the characters 150, yet
    // the next one is another digit, so the description stays entire.
    EXPECT_EQ(DescricaoSemCodigo(QStringLiteral("150"), QStringLiteral("1500 Prêmio")), QStringLiteral("1500 Prêmio"));
}

// Night hours come in two measures: the spans of each punch in clock time, the totals and the
// night premium in reduced hours of 52'30". Each night figure says which it is, and a note says
// what the two are, so "1:30" beside "1:42" reads as the same overtime.
TEST(ResultsPage, NightFiguresSayWhetherClockOrReduced)
{
    QTextBrowser viewer;
    // The figures are a matched set: 2:00 by the clock is 120 minutes, and 120 / 52.5 gives 2:17
    // reduced; 1:30 is 90 minutes and gives 1:42, fractions of a minute dropped. The total adds
    // day hours to reduced night hours, 1:00 + 1:42 = 2:42.
    viewer.setHtml(pagina({{"RES_TRABN", "2:00"},
                           {"RES_TRABNCONV", "2:17"},
                           {"RES_EXTRA", "1:00"},
                           {"RES_EXTRA_SAIDA", "1:00"},
                           {"RES_EXTRAN_SAIDA", "1:30"},
                           {"RES_EXTRAN", "1:42"},
                           {"RES_EXTRATOTAL", "2:42"},
                           {"RES_NOTURNO", "2:17"}}));
    // Reads the page as the viewer shows it, with each table cell on its own line. Blank lines are
    // dropped so that a label, its value and its tag become neighbours in the list.
    QStringList linhas;
    for (const QString& l : viewer.toPlainText().split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty())
            linhas << l.trimmed();
    // Gives the two lines after a label: the value, then the measure tag if there is one. The
    // label must equal a whole line, so "Horas Trabalhadas Noturnas" does not stop at "Horas
    // Trabalhadas Noturnas Convertidas". For an untagged figure the second line is already the
    // next label, which makes the order of the lines part of the test. A missing label gives an
    // empty list and a failed comparison.
    auto depois = [&](const QString& legenda) {
        const qsizetype i = linhas.indexOf(legenda);
        return i < 0 ? QStringList() : linhas.mid(i + 1, 2);
    };
    const QString relogio = QStringLiteral("relógio"), reduzida = QStringLiteral("reduzida");
    EXPECT_EQ(depois("Horas Trabalhadas Noturnas"), (QStringList{"2:00", relogio})) << linhas.join('|').toStdString();
    EXPECT_EQ(depois("Horas Trabalhadas Noturnas Convertidas"), (QStringList{"2:17", reduzida}));
    EXPECT_EQ(depois("Horas Extras Noturnas na Saída"), (QStringList{"1:30", relogio}));
    EXPECT_EQ(depois("Total Horas Extras Noturnas"), (QStringList{"1:42", reduzida}));
    EXPECT_EQ(depois("Adicionais Noturnos"), (QStringList{"2:17", reduzida}));
    // day hours are hours: no tag
    EXPECT_EQ(depois("Horas Extras na Saída").value(1), QStringLiteral("Horas Extras Noturnas na Saída"));
    const QString texto = viewer.toPlainText();
    EXPECT_TRUE(texto.contains(QStringLiteral("52'30\""))) << texto.toStdString();

    // without night hours there is nothing to tell apart
    viewer.setHtml(pagina({{"RES_EXTRA", "1:00"}, {"RES_EXTRA_SAIDA", "1:00"}, {"RES_EXTRATOTAL", "1:00"}}));
    EXPECT_FALSE(viewer.toPlainText().contains(relogio));
    EXPECT_FALSE(viewer.toPlainText().contains(QStringLiteral("52'30\"")));
}

// Hour texts up to "9999:59" stay on one line, in the variables' panel and in the results.
TEST(ResultsPage, LongHourTextsNeverWrap)
{
    QTextBrowser viewer;
    // A fixed size and a shown widget give the document a definite width to wrap in; without them
    // the line counts would depend on the default size.
    viewer.resize(1000, 700);
    viewer.show();
    viewer.setHtml(pagina({{"RES_ATRB", "9999:59"}, {"RES_TRAB", "-999:59"}, {"RES_EXTRAN", "9999:59"}},
                          {{"010", "Horas trabalhadas", "156:31"},
                           {"020", "Horas extras noturnas 50% com adicional", "9999:59"},
                           {"030", "Prêmio", "-999:59"}}));
    QApplication::processEvents();
    // QTextDocument lays itself out lazily, and asking for its size forces the rest. Without this,
    // blocks further down could still report no lines.
    viewer.document()->size();  // the whole document laid out
    // Counts the hour texts found, so that the test cannot pass by matching none. Three come from
    // the results and three from the variables, which makes the six expected at the end.
    int vistos = 0;
    for (QTextBlock b = viewer.document()->begin(); b.isValid(); b = b.next()) {
        const QString t = b.text().trimmed();
        if (t == QLatin1String("156:31") || t == QLatin1String("9999:59") || t == QLatin1String("-999:59")) {
            ++vistos;
            // Stops the test here on a null layout, because the next line dereferences it.
            ASSERT_NE(b.layout(), nullptr);
            EXPECT_EQ(b.layout()->lineCount(), 1) << t.toStdString();
        }
    }
    EXPECT_EQ(vistos, 6);
}

// Keeping an extension and counting as a document are separate questions: "exe" is kept as the
// file's extension but refused as a document.
TEST(Attachments, ExtensionsKeptAndDocumentTypes)
{
    // The extension is what follows the last dot, trimmed, with its case kept: "copia.tar.gz"
    // gives "gz" and "a. jpg" gives "jpg". It becomes empty when it holds characters such as ";"
    // or is too long, as the seven letters of "toolong" and "desktop" are.
    const QList<std::pair<const char*, const char*>> names{
        {"laudo.pdf", "pdf"}, {"Atestado.PDF  ", "PDF"}, {"copia.tar.gz", "gz"},  {"semextensao", ""},
        {"x.sh;rm -rf", ""},  {"a.toolong", ""},         {"a. jpg", "jpg"},       {"atalho.desktop", ""},
        {"..", ""},           {"a.exe", "exe"},          {"a/../../b.txt", "txt"}};
    for (const auto& [name, ext] : names)
        EXPECT_EQ(ExtensaoAnexo(QString::fromUtf8(name)), QString::fromUtf8(ext)) << name;
    // Case does not matter for the document types, and an empty extension is not a document.
    // "html" and "svg" are refused along with the programs and scripts.
    for (const char* doc : {"pdf", "PDF", "jpg", "png", "docx", "txt"})
        EXPECT_TRUE(ExtensaoDocumento(QString::fromLatin1(doc))) << doc;
    for (const char* run : {"exe", "sh", "bat", "cmd", "js", "py", "jar", "html", "svg", "", "lnk", "appim"})
        EXPECT_FALSE(ExtensaoDocumento(QString::fromLatin1(run))) << run;
}

// Adds to the day suite a session on its database and group, covering the whole of January.
// GoogleTest makes a new fixture for each test, so a test may change the session's period without
// touching the others.
class Results : public DaySuite {
protected:
    void SetUp() override
    {
        // GoogleTest calls just the override, so the base set-up has to be called by hand, and it
        // comes before db() is first used here.
        DaySuite::SetUp();
        // The session borrows the suite's connection by pointer and does not own it.
        sessao.Conn = &db();
        sessao.Grupo = Group;
        sessao.Ap1 = Jan1;
        sessao.Ap2 = Jan31;
    }
    // Inserts a justification with an attached file and returns its key. The static counter moves
    // the date on by a day at each call, 2019-02-02, then 2019-02-03 and so on, so rows for the
    // same employee do not share a date. The values are bound in the order content, name, date,
    // although the statement uses $3 first.
    int justificativa(const QString& nome, const QByteArray& conteudo)
    {
        static int dia = 0;
        ++dia;
        return db()
            .scalar(QStringLiteral("INSERT INTO dbo.justificativas (jus_func, jus_data, jus_descricao, jus_arquivo, "
                                   "jus_arquivo_nome) VALUES (1001, $3, 'Atestado', $1, $2) RETURNING jus_ind"),
                    {conteudo, nome, QDate(2019, 2, 1).addDays(dia)})
            .toInt();
    }
    TTestSessao sessao;
};

// The page's overtime and discount totals are the figures of the results summary beside it.
TEST_F(Results, PageFiguresAgreeWithTheSummary)
{
    db().exec(QStringLiteral(
        "UPDATE dbo.expedientes SET int_minext1 = '0:10', int_minext4 = '0:10' WHERE int_ind = 1001; "
        "INSERT INTO dbo.eventos (eve_grupo, eve_cod, eve_descricao) VALUES (1000, 10, 'Horas extras 50%')"));
    build(E1, Jan1, Jan31);
    // Monday starts an hour before the 08:00 schedule and gives overtime. Tuesday starts at 08:30,
    // the 0:30 of lateness checked below, and runs to 23:30, late enough for night overtime. The
    // other working days have no punches and count as absences.
    for (const char* h : {"07:00", "12:00", "13:00", "17:00"})
        importBadge(501, Mon, QString::fromLatin1(h));
    for (const char* h : {"08:30", "12:00", "13:00", "23:30"})
        importBadge(501, Tue, QString::fromLatin1(h));
    // The summary takes its period from the session, while the page receives its dates as
    // arguments. Both must cover the same days or the figures could not be compared.
    const TResumoResultados resumo = TComandosApontamento(sessao).ResumoResultados(E1);
    // With no overtime the comparison below would have nothing to show, so the test stops here.
    ASSERT_NE(resumo.Extras, QStringLiteral("0:00"));
    QTextBrowser viewer;
    ExibirResultadosHtml(&viewer, db(), E1, Jan1, Jan31);
    const QString text = viewer.toPlainText();
    // In the plain text a value stands on the line after its label, hence the line break inside
    // the text searched for.
    EXPECT_TRUE(text.contains(QStringLiteral("TOTAL DE HORAS EXTRAS\n") + resumo.Extras)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Total Horas Extras Noturnas"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Atrasos na Entrada\n0:30"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Faltas em Dias"))) << text.toStdString();
    EXPECT_EQ(resumo.Faltas.toInt() > 0, text.contains(QStringLiteral("Faltas em Dias")));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Resultados")) || text.contains(QStringLiteral("Resultados")));
}

// Overtime and lateness at the lunch punches have lines of their own: the lines above each total
// add up to it, and the totals are the summary's.
TEST_F(Results, LunchPunchesHaveTheirLinesAndTheLinesAddUp)
{
    build(E1, Mon, Tue);
    // Against 08:00-12:00 and 13:00-17:00, Monday is 0:05 late, leaves 0:15 early for lunch,
    // returns 0:20 late and stays 0:30 longer. Tuesday leaves 0:30 late for lunch and returns 0:10
    // early. Overtime is 0:30 + 0:10 + 0:30 = 1:10 and discounts are 0:05 + 0:15 + 0:20 = 0:40.
    for (const char* h : {"08:05", "11:45", "13:20", "17:30"})
        importBadge(501, Mon, QString::fromLatin1(h));
    for (const char* h : {"08:00", "12:30", "12:50", "17:00"})
        importBadge(501, Tue, QString::fromLatin1(h));
    // Narrows the session to the two days given to the page, so that the summary adds up the same
    // punches.
    sessao.Ap1 = Mon;
    sessao.Ap2 = Tue;
    const TResumoResultados resumo = TComandosApontamento(sessao).ResumoResultados(E1);
    QTextBrowser viewer;
    ExibirResultadosHtml(&viewer, db(), E1, Mon, Tue);
    const QString text = viewer.toPlainText();
    // The labels and values must follow one another exactly in this order, with no other line
    // between them, so a new line on the page within this stretch has to be added here too.
    const QStringList esperado{"Horas Extras",
                               "Horas Extras na Saída do 1° Período",
                               "0:30",
                               "Horas Extras na Entrada do 2° Período",
                               "0:10",
                               "Horas Extras na Saída",
                               "0:30",
                               "Total Horas Extras Normais",
                               "1:10",
                               "TOTAL DE HORAS EXTRAS",
                               "1:10",
                               "Descontos",
                               "Atrasos na Entrada",
                               "0:05",
                               "Saídas Antecipadas do 1° Período",
                               "0:15",
                               "Atrasos na Entrada do 2° Período",
                               "0:20",
                               "TOTAL DE DESCONTOS",
                               "0:40"};
    QStringList linhas;
    for (const QString& l : text.split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty())
            linhas << l.trimmed();
    // Looks for a line that is exactly the heading; the labels that merely begin with "Horas
    // Extras" do not match.
    const qsizetype i = linhas.indexOf(QStringLiteral("Horas Extras"));
    ASSERT_GE(i, 0) << text.toStdString();
    EXPECT_EQ(linhas.mid(i, esperado.size()), esperado) << text.toStdString();
    EXPECT_EQ(resumo.Extras, QStringLiteral("1:10"));
    EXPECT_EQ(resumo.Descontos, QStringLiteral("0:40"));
}

// Monday has one hour of overtime from its 07:00 start, and Tuesday has no punches at all, so its
// whole 8:00 is missing.
TEST_F(Results, DayTotalsByHourBankStatus)
{
    db().exec(QStringLiteral("UPDATE dbo.expedientes SET int_minext1 = '0:10' WHERE int_ind = 1001"));
    build(E1, Mon, Tue);
    for (const char* h : {"07:00", "12:00", "13:00", "17:00"})
        importBadge(501, Mon, QString::fromLatin1(h));
    // Statuses 1 and 71 give Monday's hour, while 2 and 10 give "0:00" for the same day; 11 and 80
    // give Tuesday's missing 8:00. "0:00" and an empty text are different answers: status 5 gives
    // the empty one, and so does 1 March, a day outside those built.
    const QList<std::tuple<int, QDate, const char*>> cases{
        {1, Mon, "1:00"},  {71, Mon, "1:00"}, {2, Mon, "0:00"}, {10, Mon, "0:00"},
        {11, Tue, "8:00"}, {80, Tue, "8:00"}, {5, Mon, ""},     {1, QDate(2019, 3, 1), ""}};
    for (const auto& [status, day, value] : cases)
        EXPECT_EQ(TotaisCalculoDia(db(), E1, status, day), QString::fromLatin1(value))
            << status << " " << dayText(day).toStdString();
}

// Automatic punches: the schedule's times into the empty slots, a pre-assigned interval left to
// the filing, and the observation of the parameter table when none is given.
TEST_F(Results, AutomaticPunches)
{
    db().exec(QStringLiteral("UPDATE dbo.parametros SET par_mrc_automatica = 'Jornada padrão' WHERE par_ind = 1000"));
    build(E1, Jan1, Jan31);
    build(E2, Jan1, Jan31);
    importBadge(501, Mon, QStringLiteral("08:03"));
    // One editor serves the whole test. The parameter text changes between its calls and the later
    // call must follow the change, so the text cannot be kept from the first call.
    TEdicaoDia edicao(sessao);
    // Monday already has its 08:03 entry, so three of the four slots are filled and the real punch
    // is not replaced.
    EXPECT_EQ(edicao.PreencherMarcacoesAutomaticas({E1}, {Mon}, {}), 3);
    // A null observation makes '=' || mrc_obs null, and coalesce turns that into nothing. The
    // badge punch therefore appears as a bare "08:03", told apart from the filled ones.
    EXPECT_EQ(db().scalar(QStringLiteral(
                              "SELECT string_agg(to_char(mrc_datahora, 'HH24:MI') || coalesce('=' || mrc_obs, ''), ' ' "
                              "ORDER BY mrc_datahora) FROM dbo.marcacoes WHERE mrc_func = 1001"))
                  .toString(),
              QStringLiteral("08:03 12:00=Jornada padrão 13:00=Jornada padrão 17:00=Jornada padrão"));
    // The late entry still counts after the filling: 3:57 in the morning and 4:00 in the afternoon
    // make 7:57 worked, with 0:03 discounted.
    EXPECT_EQ(totals(E1, Mon), expected(QStringLiteral("TRAB=7:57 DESC=0:03 MARCAS=00001000")));
    // automatic interval: entry and exit only; no parameter text: the default
    db().exec(QStringLiteral("UPDATE dbo.expedientes SET int_intervalo_auto = 1 WHERE int_ind = 1001; "
                             "UPDATE dbo.parametros SET par_mrc_automatica = NULL WHERE par_ind = 1000"));
    // Builds Tuesday again, as it was first built before the schedule's interval became automatic.
    build(E2, Tue, Tue);
    EXPECT_EQ(edicao.PreencherMarcacoesAutomaticas({E2}, {Tue}, {}), 2);
    // There is no coalesce this time: string_agg skips nulls, so a punch without an observation
    // would be missing from the text and fail the comparison.
    EXPECT_EQ(
        db()
            .scalar(QStringLiteral(
                "SELECT string_agg(to_char(mrc_datahora, 'HH24:MI') || '=' || mrc_obs, ' ' ORDER BY mrc_datahora) "
                "FROM dbo.marcacoes WHERE mrc_func = 1002"))
            .toString(),
        QStringLiteral("08:00=PREENCHIMENTO AUTOMÁTICO 17:00=PREENCHIMENTO AUTOMÁTICO"));
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT concat(apo_ocorrencia1, apo_ocorrencia2, apo_ocorrencia3, apo_ocorrencia4) "
                                   "FROM dbo.aponta WHERE apo_func = 1002 AND apo_data = '2019-01-15'"))
            .toString(),
        QStringLiteral("IPPI"));
    // a closed day is left as it is
    db().exec(
        QStringLiteral("UPDATE dbo.calculo SET cal_apontado = 1 WHERE cal_func = 1002 AND cal_data = '2019-01-16'"));
    // The 16th was built for this employee at the start, which gives the update above a row to
    // close. The result 0 means that no punch was added.
    EXPECT_EQ(edicao.PreencherMarcacoesAutomaticas({E2}, {QDate(2019, 1, 16)}, QStringLiteral("x")), 0);
}

// The attached file goes to a fresh folder of the user's own, never executable, and only a
// document is handed to the desktop's opener.
TEST_F(Results, AttachedFilesAreWrittenPrivatelyAndOnlyDocumentsOpened)
{
    struct Case {
        const char* name;
        const char* file;  // the name written
        bool opened;
    };
    // The stored name lends at most its extension; the rest becomes "anexo". A refused extension
    // leaves the bare "anexo", as with ".desktop" and ".bashrc", and no part of the path in
    // "../../.bashrc" survives. ".sh" is kept in the name but the file is not opened.
    const QList<Case> cases{{"Atestado médico.pdf", "anexo.pdf", true},
                            {"foto.JPG", "anexo.JPG", true},
                            {"instalar.sh", "anexo.sh", false},
                            {"abrir.desktop", "anexo", false},
                            {"../../.bashrc", "anexo", false}};
    QStringList folders;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases store the same bytes, so the differences in the results come from the name
        // alone.
        const int key = justificativa(QString::fromUtf8(c.name), QByteArrayLiteral("#!/bin/sh\necho\n"));
        QList<QUrl> asked;
        // Stands in for the desktop's opener: it records the address and reports success, so
        // nothing is launched and the test can tell whether the opener was asked.
        const TAnexoAberto a = AbrirArquivoJustificativa(db(), key, [&](const QUrl& u) {
            asked << u;
            return true;
        });
        const QFileInfo fi(a.Arquivo);
        EXPECT_EQ(fi.fileName(), QString::fromLatin1(c.file));
        EXPECT_EQ(a.Aberto, c.opened);
        EXPECT_EQ(asked.size(), c.opened ? 1 : 0);
        if (c.opened) {
            // value(0) gives an empty address if the list is empty, so a failed count above does
            // not turn into a crash here.
            EXPECT_EQ(asked.value(0).toLocalFile(), a.Arquivo);
        }
        QFile f(a.Arquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArrayLiteral("#!/bin/sh\necho\n"));
        // The mask keeps the bits that must be off, and an empty result means none of them is set.
        // The owner's read permission is outside the mask, since the file has just been read.
        EXPECT_EQ(f.permissions() &
                      (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther | QFile::ReadOther | QFile::ReadGroup),
                  QFile::Permissions());
        const QFileInfo dir(fi.absolutePath());
        EXPECT_EQ(dir.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther |
                                       QFile::ExeGroup | QFile::ExeOther),
                  QFile::Permissions());
        // Each earlier folder has been deleted by now, so a fixed or reused folder name would show
        // up here as a repeat.
        EXPECT_FALSE(folders.contains(fi.absolutePath()));
        folders << fi.absolutePath();
        // The file goes first because rmdir removes only an empty folder.
        QFile::remove(a.Arquivo);
        QDir().rmdir(fi.absolutePath());
    }
    // a justification without a file
    const int none = db().scalar(QStringLiteral("INSERT INTO dbo.justificativas (jus_func, jus_data, jus_descricao) "
                                                "VALUES (1001, '2019-01-21', 'x') RETURNING jus_ind"))
                         .toInt();
    // The opener passed here would accept anything, so the empty path comes from the missing file
    // and not from a refusal to open.
    EXPECT_TRUE(AbrirArquivoJustificativa(db(), none, [](const QUrl&) { return true; }).Arquivo.isEmpty());
}

int main(int argc, char** argv)
{
    // The tests create widgets, and Qt needs a QApplication before the first of them. It lives
    // until main returns, after all the tests have run.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
