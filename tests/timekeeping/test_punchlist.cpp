// The punch list: which punches each filter shows and under which title, the sort modes, the badge
// or PIS column, the search, and its commands (delete typed punches, reconsider, force filing,
// move to another employee) on the small company of the fixture.
#include "DayCalcSupport.h"
#include "EdicaoDia.h"
#include "TfrmMarcacoes.h"
#include "TDescDsrBracket.h"
#include "TestSessao.h"
#include "TWPreview.h"
#include "TWStringGrid.h"
#include "WindowTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>

using testui::Controle;

using namespace daycalc;

namespace {
const QDate Jan1(2019, 1, 1), Jan31(2019, 1, 31), Mon(2019, 1, 14), Tue(2019, 1, 15);
}  // namespace

class PunchList : public DaySuite {
protected:
    void SetUp() override
    {
        DaySuite::SetUp();
        sessao.Conn = &db();
        sessao.Grupo = Group;
        sessao.Ap1 = Jan1;
        sessao.Ap2 = Jan31;
        sessao.UsuarioId = 0;
        build(E1, Jan1, Jan31);
        build(E2, Jan1, Jan31);
        for (const char* h : {"08:00", "12:00", "13:00", "17:00"})
            importBadge(501, Mon, QString::fromLatin1(h));
        importBadge(502, Mon, QStringLiteral("08:05"));
        importBadge(999, Mon, QStringLiteral("12:00"));  // a badge nobody holds
        TEdicaoDia(sessao).Digitar(E2, Tue, {{1, QDateTime(Tue, QTime(8, 0)), QStringLiteral("Esquecimento")}});
        // the edges of the open period's list: up to 00:00 two days after its end
        db().exec(QStringLiteral(
            "INSERT INTO dbo.marcacoes (mrc_grupo, mrc_func, mrc_cracha, mrc_datahora, mrc_status) VALUES "
            "(1000, 1001, 501, '2019-02-02 00:00', 3), (1000, 1001, 501, '2019-02-02 00:01', 3), "
            "(1000, 1001, 501, '2018-12-31 23:59', 3)"));
    }
    std::unique_ptr<TfrmMarcacoes> lista(int func, int status, const QDate& dia = {},
                                         std::function<int()> escolher = {})
    {
        auto w = std::make_unique<TfrmMarcacoes>(sessao);
        if (escolher)
            w->EscolherFuncionario = std::move(escolher);
        w->SetFiltro(func, func == E1 ? QStringLiteral("Ana Teste") : QStringLiteral("Bruno Teste"), status, dia);
        w->CarregarLista();
        return w;
    }
    // The data rows: "moment|day|badge|status|reason|employee", group rows as "# text".
    static QStringList rows(const TWStringGrid* g)
    {
        QStringList out;
        for (int r = g->FixedRows(); r < g->RowCount(); ++r) {
            if ((g->RowKind(r) == TWRowKind::Group)) {
                out << QStringLiteral("# ") + g->Cells(g->ColGroup, r).trimmed();
                continue;
            }
            QStringList c;
            for (int col = 0; col <= TfrmMarcacoes::colFuncionario; ++col)
                c << g->Cells(col, r).trimmed();
            out << c.join(QLatin1Char('|'));
        }
        return out;
    }
    static int dataRows(const TWStringGrid* g)
    {
        int n = 0;
        for (int r = g->FixedRows(); r < g->RowCount(); ++r)
            n += (g->RowKind(r) == TWRowKind::Group) || g->Cells(TfrmMarcacoes::colInd, r).trimmed().isEmpty() ? 0 : 1;
        return n;
    }
    void selectWhere(TfrmMarcacoes& w, const std::function<bool(const QString& moment)>& f)
    {
        TWStringGrid* g = w.Grid();
        g->ClearSelection();
        for (int r = g->FixedRows(); r < g->RowCount(); ++r)
            if (!g->Cells(TfrmMarcacoes::colInd, r).trimmed().isEmpty() && f(g->Cells(TfrmMarcacoes::colMarcacao, r)))
                g->AddRowToSelection(r);
        w.AtualizarComandos();
    }
    int count(const QString& sql) { return db().scalar(sql).toInt(); }
    TTestSessao sessao;
};

TEST_F(PunchList, FiltersTitlesAndThePeriodsEdges)
{
    struct Case {
        int func;
        int status;
        QDate day;
        const char* title;
        int rows;
    };
    const QList<Case> cases{
        {E1, 100, {}, "Ana Teste", 5},  // four of the 14th and 00:00 of 02/02; not 00:01, not 2018
        {E1, 101, {}, "Ana Teste", 0},
        {E1, 5, {}, "Ana Teste", 5},  // with an employee only "typed" narrows the list
        {E2, 101, {}, "Bruno Teste", 1},
        {E1, 100, Mon, "Ana Teste 14/01/2019", 4},
        {0, 100, {}, "Todas as Marcações", 8},
        {0, 101, {}, "Marcações Incluídas", 1},
        {0, 1, {}, "Entrada", 4},
        {0, 4, {}, "Crachá Inválido", 1},
        {0, 3, {}, "Fora do Intervalo Permitido", 1},
        {0, 5, {}, "Desconsiderada", 0},
        {0, 2, Mon, "Saída 14/01/2019", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.func).arg(c.status).arg(c.day.toString()).toStdString());
        auto w = lista(c.func, c.status, c.day);
        EXPECT_EQ(w->titleLabel()->text(), QString::fromUtf8(c.title));
        EXPECT_EQ(dataRows(w->Grid()), c.rows);
    }
    auto w = lista(0, 100, Mon);
    EXPECT_EQ(rows(w->Grid()), QStringList({"# Ana Teste", "14/01/2019 08:00|14/01/2019|501|Entrada||Ana Teste",
                                            "14/01/2019 12:00|14/01/2019|501|Saída||Ana Teste",
                                            "14/01/2019 13:00|14/01/2019|501|Entrada||Ana Teste",
                                            "14/01/2019 17:00|14/01/2019|501|Saída||Ana Teste", "# Bruno Teste",
                                            "14/01/2019 08:05|14/01/2019|502|Entrada||Bruno Teste", "# Inválido",
                                            "14/01/2019 12:00||999|Crachá Inválido|CRACHÁ INVÁLIDO: 999|Inválido"}));
    for (int s : {1, 2, 3, 4, 5, 6, 8, 9})
        EXPECT_FALSE(TextoStatusMarcacao(s).isEmpty()) << s;
    EXPECT_EQ(TextoStatusMarcacao(6), QStringLiteral("Pré-Assinalada no Intervalo de Descanso"));
    EXPECT_EQ(TextoStatusMarcacao(7), QString());
}

TEST_F(PunchList, SortModesBadgeOrPisAndSearch)
{
    auto w = lista(0, 100, {});
    struct Case {
        int sort;
        int hidden;
        const char* firstGroup;
    };
    // typed punches (no badge) come first when sorting by badge
    for (const Case& c : QList<Case>{{0, TfrmMarcacoes::colFuncionario, "Ana Teste"},
                                     {2, TfrmMarcacoes::colCracha, "Inclusão"},
                                     {3, TfrmMarcacoes::colStatus, "Entrada"},
                                     {4, TfrmMarcacoes::colMotivo, nullptr}}) {
        SCOPED_TRACE(c.sort);
        w->SetClassificacao(c.sort);
        EXPECT_EQ(w->Classificacao(), c.sort);
        EXPECT_EQ(w->Grid()->ColGroup, c.hidden);
        if (c.firstGroup)
            EXPECT_EQ(rows(w->Grid()).value(0), QStringLiteral("# ") + QString::fromUtf8(c.firstGroup));
        else
            EXPECT_TRUE(rows(w->Grid()).contains(QStringLiteral("# Esquecimento")));
    }
    w->SetClassificacao(0);
    // PIS: typed punches still read "Inclusão"
    w->SetExibir(2);
    EXPECT_EQ(w->Grid()->Cells(TfrmMarcacoes::colCracha, 0), QStringLiteral("Pis"));
    EXPECT_TRUE(rows(w->Grid()).contains(
        QStringLiteral("15/01/2019 08:00|15/01/2019|Inclusão|Entrada|Esquecimento|Bruno Teste")));
    w->SetExibir(1);
    // the search: part of a name in any case, a badge, and a text that is only a text
    Controle<QWidget>(w, "pnPesquisa")->show();
    const QList<std::pair<const char*, int>> searches{{"ana", 5},           {"BRUNO", 2},        {"999", 1},
                                                      {"##) OR 1=1 --", 0}, {"') OR 1=1 --", 0}, {"%", 7}};
    for (const auto& [text, n] : searches) {
        Controle<QLineEdit>(w, "edPesquisa")->setText(QString::fromUtf8(text));
        w->CarregarLista();
        EXPECT_EQ(dataRows(w->Grid()), n) << text;
    }
    Controle<QWidget>(w, "pnPesquisa")->hide();
    w->CarregarLista();
    EXPECT_EQ(dataRows(w->Grid()), 8);
}

TEST_F(PunchList, DeleteTypedOnlyReconsiderAndForceFiling)
{
    testui::Messages box(QMessageBox::Yes);
    auto w = lista(0, 100, {});
    // one typed and one imported punch selected: the question counts both, only the typed goes
    selectWhere(*w, [](const QString& m) {
        return m == QLatin1String("15/01/2019 08:00") || m == QLatin1String("14/01/2019 08:05");
    });
    EXPECT_EQ(w->Grid()->Selection().size(), 2) << rows(w->Grid()).join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(Controle<QAction>(w, "acExcluirLancada")->isEnabled());
    EXPECT_FALSE(Controle<QAction>(w, "acReconsiderar")->isEnabled());
    Controle<QAction>(w, "acExcluirLancada")->trigger();
    EXPECT_EQ(box.texts.value(0), QStringLiteral("Excluir os 2 registros selecionados?"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM dbo.marcacoes WHERE mrc_cracha IS NULL")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM dbo.marcacoes WHERE mrc_cracha = 502")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM dbo.aponta WHERE apo_func = 1002 AND apo_data = '2019-01-15' "
                                   "AND apo_marcacao1 IS NOT NULL")),
              0);

    // a disregarded punch reconsidered is filed again into its slot
    TEdicaoDia(sessao).Desconsiderar(E1, Mon, {{4, QDateTime(Mon, QTime(17, 0)), QStringLiteral("x")}});
    w->CarregarLista();
    selectWhere(*w, [](const QString& m) { return m == QLatin1String("14/01/2019 17:00"); });
    EXPECT_TRUE(Controle<QAction>(w, "acReconsiderar")->isEnabled());
    EXPECT_FALSE(Controle<QAction>(w, "acExcluirLancada")->isEnabled());
    Controle<QAction>(w, "acReconsiderar")->trigger();
    EXPECT_EQ(box.texts.value(1), QStringLiteral("Reconsiderar a marcação selecionada?"));
    EXPECT_EQ(count(QStringLiteral("SELECT mrc_status FROM dbo.marcacoes WHERE mrc_datahora = '2019-01-14 17:00'")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM dbo.aponta WHERE apo_func = 1001 AND apo_data = '2019-01-14' "
                                   "AND apo_marcacao4 = '2019-01-14 17:00'")),
              1);

    // forcing the filing of the unknown badge once it is registered files it under its holder
    db().exec(QStringLiteral(
        "INSERT INTO dbo.crachas (cra_func, cra_numero, cra_datainicial) VALUES (1002, 999, '2018-01-01')"));
    w->Grid()->ClearSelection();
    for (int r = w->Grid()->FixedRows(); r < w->Grid()->RowCount(); ++r)
        if (w->Grid()->Cells(TfrmMarcacoes::colCracha, r).trimmed() == QLatin1String("999"))
            w->Grid()->AddRowToSelection(r);
    Controle<QAction>(w, "acForcarImportacao")->trigger();
    EXPECT_EQ(count(QStringLiteral("SELECT mrc_func FROM dbo.marcacoes WHERE mrc_cracha = 999")), E2);
    EXPECT_EQ(count(QStringLiteral("SELECT mrc_status FROM dbo.marcacoes WHERE mrc_cracha = 999")), 2);
    EXPECT_EQ(box.texts.size(), 2);  // forcing asks nothing

    // the print preview of the list
    QString printed;
    QTimer::singleShot(0, [&] {
        if (auto* p = qobject_cast<TWPreview*>(QApplication::activeModalWidget())) {
            for (const WReportPage& page : p->Report().pages)
                printed += page.texts().join(u'\n');
            p->done(0);
        }
    });
    w->show();
    w->Command("acImprimir")->trigger();
    for (const char* t : {"Marcações", "Todas as Marcações", "Ana Teste", "14/01/2019 08:00"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(t))) << t;
}

// Whether a row is typed or disregarded comes from the row's data, not from the text it shows: a
// clock row that shows "Inclusão" is no typed punch, and a typed or disregarded row whose texts
// say nothing still is one.
TEST_F(PunchList, CommandsDecideByTheRowsDataNotTheirText)
{
    TEdicaoDia(sessao).Desconsiderar(E1, Mon, {{4, QDateTime(Mon, QTime(17, 0)), QStringLiteral("x")}});
    auto w = lista(0, 100, {});
    TWStringGrid* g = w->Grid();
    for (int r = g->FixedRows(); r < g->RowCount(); ++r) {
        const QString m = g->Cells(TfrmMarcacoes::colMarcacao, r).trimmed();
        g->setCells(TfrmMarcacoes::colCracha, r,
                    m == QLatin1String("14/01/2019 08:05") ? QStringLiteral("Inclusão") : QString());
        g->setCells(TfrmMarcacoes::colStatusCod, r, QString());
    }
    const struct {
        const char* moment;
        bool excluir, reconsiderar;
    } cases[] = {
        {"14/01/2019 08:05", false, false}, {"15/01/2019 08:00", true, false}, {"14/01/2019 17:00", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moment);
        selectWhere(*w, [&](const QString& m) { return m == QLatin1String(c.moment); });
        ASSERT_EQ(g->Selection().size(), 1);
        EXPECT_EQ(Controle<QAction>(w, "acExcluirLancada")->isEnabled(), c.excluir);
        EXPECT_EQ(Controle<QAction>(w, "acReconsiderar")->isEnabled(), c.reconsiderar);
    }
}

// "Forçar Importação" over clock punches that came by PIS and stayed out of every band: each ends
// filed, or outside again (status 3) and named with its reason; none is left at status 0 unseen.
// The Saturday off follows a holiday, so no day of the period around it has a schedule.
TEST_F(PunchList, ForcedPunchesEndFiledOrOutsideWithTheirReason)
{
    const QDate sat(2019, 1, 19), wed(2019, 1, 16);
    db().exec(QStringLiteral("INSERT INTO dbo.feriados (fer_grupo, fer_data, fer_descricao) VALUES "
                             "(1000, '2019-01-18', 'Feriado municipal')"));
    build(E1, Jan1, Jan31);
    const auto importPis = [this](const QDate& d, const char* h) {
        return db()
            .scalar(QStringLiteral("SELECT ret FROM dbo.importar_marcacao(p_grupo => $1, p_pis => $2, p_data => $3, "
                                   "p_hora => $4)"),
                    {Group, QStringLiteral("12345678901"), dayText(d), QString::fromLatin1(h)})
            .toInt();
    };
    // 4:05 of work on the Saturday off; a Wednesday entry at 04:30, before the first band
    EXPECT_EQ(importPis(sat, "08:00"), 3);
    EXPECT_EQ(importPis(sat, "12:05"), 3);
    EXPECT_EQ(importPis(wed, "04:30"), 3);
    EXPECT_EQ(importPis(wed, "12:00"), 2);
    // the clerk gives the Wednesday S3 (06:00-14:00, entries from 03:00) and forces the punches outside
    db().exec(
        QStringLiteral("INSERT INTO dbo.hmovel (hrm_func, hrm_data, hrm_horario) VALUES (1001, '2019-01-16', 1003)"));
    const auto estado = [this] {
        return db()
            .scalar(QStringLiteral("SELECT string_agg(to_char(mrc_datahora, 'DD HH24:MI') || '=' || mrc_status || "
                                   "coalesce('@' || to_char(mrc_dataap, 'DD'), ''), ' ' ORDER BY mrc_datahora) "
                                   "FROM dbo.marcacoes WHERE mrc_pis = '12345678901'"))
            .toString();
    };
    testui::Messages box(QMessageBox::Ok);
    auto w = lista(0, 3, {});
    selectWhere(*w, [](const QString& m) {
        return m.startsWith(QLatin1String("19/01/2019")) || m.startsWith(QLatin1String("16/01/2019"));
    });
    EXPECT_EQ(w->Grid()->Selection().size(), 3) << rows(w->Grid()).join(QLatin1Char('\n')).toStdString();
    Controle<QAction>(w, "acForcarImportacao")->trigger();
    EXPECT_EQ(estado(), QStringLiteral("16 04:30=1@16 16 12:00=2@16 19 08:00=3 19 12:05=3"));
    // the command names what stayed out and why, and what the clerk can do on a day off
    ASSERT_EQ(box.texts.size(), 1);
    const std::string folga = "o dia 19/01/2019 é Folga, sem expediente: para que a marcação conte, use no dia "
                              "\"Definir Expediente Alternativo...\" da grade com o horário trabalhado e \"Hora Extra "
                              "em Folga/Feriado\"";
    EXPECT_EQ(box.texts[0].toStdString(), "2 das 3 marcações não entraram em nenhum dia do apontamento:\n"
                                          "19/01/2019 08:00 Ana Teste: " +
                                              folga + "\n19/01/2019 12:05 Ana Teste: " + folga +
                                              "\n\nDefinido o expediente do dia, force a importação novamente.");
    // the list shows them outside again, with their reason
    EXPECT_TRUE(rows(w->Grid()).contains(QStringLiteral("19/01/2019 08:00||12345678901|Fora do Intervalo Permitido|") +
                                         QString::fromStdString(folga) + QStringLiteral("|Ana Teste")))
        << rows(w->Grid()).join(QLatin1Char('\n')).toStdString();
    // a rebuild of the period changes none of them
    build(E1, Jan1, Jan31);
    EXPECT_EQ(estado(), QStringLiteral("16 04:30=1@16 16 12:00=2@16 19 08:00=3 19 12:05=3"));
    // forcing punches that all end filed says nothing
    w->CarregarLista();
    auto todas = lista(E1, 100, wed);
    selectWhere(*todas, [](const QString&) { return true; });
    Controle<QAction>(todas, "acForcarImportacao")->trigger();
    EXPECT_EQ(box.texts.size(), 1);
    EXPECT_EQ(estado(), QStringLiteral("16 04:30=1@16 16 12:00=2@16 19 08:00=3 19 12:05=3"));
}

// What "Forçar Importação" advises follows the kind the server gives each reason, whatever its
// words: a day without schedule, named by its label or as having none, asks for a schedule of the
// day; a punch outside the bands, in a band that holds another punch, or in one whose slot would
// put it out of time order with a punch a person typed into a later slot, for the bands.
TEST_F(PunchList, ForcingAdvisesByTheKindOfEachReason)
{
    const QString expediente = QStringLiteral("Definido o expediente do dia, force a importação novamente.");
    const QString faixas = QStringLiteral("Fora das faixas: amplie as faixas do expediente do dia");
    struct Caso {
        const char* nome;
        QDate dia;
        QStringList horas;  // badge 501's punches of the day; the last is the one forced
        const char* motivo;
        const char* tipo;
        bool pedeExpediente;             // else the bands
        const char* digitada = nullptr;  // "hh:mm" typed into the 3rd slot of the day first
    };
    const QList<Caso> casos{
        {"a day off",
         QDate(2019, 1, 19),
         {"08:00"},
         "o dia 19/01/2019 é Folga, sem expediente",
         "sem_expediente",
         true},
        {"a day before any schedule",
         QDate(2019, 1, 3),
         {"08:00"},
         "o dia 03/01/2019 não tem expediente",
         "sem_expediente",
         true},
        {"ahead of the day's bands", QDate(2019, 1, 16), {"04:30"}, "depois das faixas do expediente", "faixas", false},
        {"a band already filled", QDate(2019, 1, 17), {"08:00", "08:30"}, "a faixa ", "faixa_ocupada", false},
        {"a band before a typed slot",
         QDate(2019, 1, 15),
         {"08:00", "12:30"},
         "na faixa 10:01-12:40 de 15/01/2019 a marcação ficaria fora de ordem com a de 11:00, na 3ª posição do dia",
         "faixa_ocupada",
         false,
         "11:00"},
    };
    // up to the 3rd Ana is on a rotation that starts in February: those days have no schedule
    db().exec(QStringLiteral(
        "INSERT INTO dbo.escalas (esc_ind, esc_grupo, esc_descricao, esc_inicio, esc_ndias, esc_dia1) VALUES "
        "(1100, 1000, 'Revezamento', '2019-02-01', 1, 1001);"
        "INSERT INTO dbo.horaescala (hre_func, hre_datainicial, hre_datafinal, hre_escala) VALUES "
        "(1001, '2019-01-01', '2019-01-03', 1100)"));
    build(E1, Jan1, Jan31);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.digitada)
            db().exec(QStringLiteral("SELECT dbo.marcacao_digitar(p_func => 1001, p_data => $1, p_marcacao => $2, "
                                     "p_marcacao_index => 3, p_usuario => 1)"),
                      {c.dia, QDateTime(c.dia, QTime::fromString(QLatin1String(c.digitada), QStringLiteral("hh:mm")))});
        for (const QString& h : c.horas)
            importBadge(501, c.dia, h);
        const QDateTime forcada(c.dia, QTime::fromString(c.horas.last(), QStringLiteral("hh:mm")));
        const PgResult w = db().exec(QStringLiteral("SELECT w.r_tipo, w.r_motivo FROM dbo.marcacoes m, "
                                                    "dbo.fn_marcacao_motivo_fora(m.mrc_ind) w "
                                                    "WHERE m.mrc_func = 1001 AND m.mrc_datahora = $1"),
                                     {forcada});
        ASSERT_EQ(w.rowCount(), 1);
        EXPECT_EQ(w.value(0, 0).toString().toStdString(), c.tipo);
        EXPECT_TRUE(w.value(0, 1).toString().startsWith(QString::fromUtf8(c.motivo)))
            << w.value(0, 1).toString().toStdString();
        auto l = lista(E1, 100, c.dia);
        selectWhere(
            *l, [&](const QString& m) { return m.trimmed() == forcada.toString(QStringLiteral("dd/MM/yyyy hh:mm")); });
        ASSERT_EQ(l->Grid()->Selection().size(), 1);
        testui::Messages box(QMessageBox::Ok);
        Controle<QAction>(l, "acForcarImportacao")->trigger();
        ASSERT_EQ(box.texts.size(), 1);
        EXPECT_EQ(box.texts[0].contains(expediente), c.pedeExpediente) << box.texts[0].toStdString();
        EXPECT_EQ(box.texts[0].contains(faixas), !c.pedeExpediente) << box.texts[0].toStdString();
    }
}

// The reason under the mouse shows whole as the cell's tip, a clerk's note as it was typed even
// where it looks like markup.
TEST_F(PunchList, TheReasonUnderTheMouseIsItsTip)
{
    const QString nota = QStringLiteral("<b>Esquecimento</b> na entrada & na saída");
    db().exec(QStringLiteral("UPDATE dbo.marcacoes SET mrc_obs = $1 WHERE mrc_func = $2"), {nota, E2});
    auto w = lista(E2, 100, {});
    w->resize(1000, 600);
    w->show();
    QCoreApplication::processEvents();
    TWStringGrid* g = w->Grid();
    int row = -1;
    for (int r = g->FixedRows(); r < g->RowCount() && row < 0; ++r)
        if (g->Cells(TfrmMarcacoes::colMotivo, r).trimmed() == nota)
            row = r;
    ASSERT_GE(row, 0) << rows(g).join(QLatin1Char('\n')).toStdString();
    const QRect cell = g->visualRect(g->model()->index(row, TfrmMarcacoes::colMotivo));
    ASSERT_TRUE(cell.isValid());
    QHelpEvent e(QEvent::ToolTip, cell.center(), g->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(g->viewport(), &e);
    // the tip as it is drawn
    QTextDocument shown;
    shown.setHtml(QToolTip::text());
    EXPECT_EQ(shown.toPlainText(), nota);
    QToolTip::hideText();
}

// Moving punches of one employee to another: with recalculation both employees' days follow; any
// error leaves every punch where it was.
TEST_F(PunchList, MovingPunchesToAnotherEmployee)
{
    testui::Messages box(QMessageBox::Ok);
    auto w = lista(E1, 100, Mon, [] { return E2; });
    selectWhere(
        *w, [](const QString& m) { return m.endsWith(QLatin1String("12:00")) || m.endsWith(QLatin1String("13:00")); });
    Controle<QAction>(w, "acMover")->trigger();
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT count(*) FROM dbo.marcacoes WHERE mrc_func = 1002 AND mrc_datahora::date = '2019-01-14' "
                  "AND mrc_status IN (1, 2)")),
              3);
    EXPECT_EQ(
        db().scalar(QStringLiteral(
                        "SELECT concat_ws(' ', to_char(apo_marcacao1, 'HH24:MI'), to_char(apo_marcacao2, 'HH24:MI'), "
                        "to_char(apo_marcacao3, 'HH24:MI'), to_char(apo_marcacao4, 'HH24:MI')) FROM dbo.aponta "
                        "WHERE apo_func = 1001 AND apo_data = '2019-01-14'"))
            .toString(),
        QStringLiteral("08:00 17:00"));
    EXPECT_EQ(
        db().scalar(QStringLiteral(
                        "SELECT concat_ws(' ', to_char(apo_marcacao1, 'HH24:MI'), to_char(apo_marcacao2, 'HH24:MI'), "
                        "to_char(apo_marcacao3, 'HH24:MI')) FROM dbo.aponta "
                        "WHERE apo_func = 1002 AND apo_data = '2019-01-14'"))
            .toString(),
        QStringLiteral("08:05 12:00 13:00"));
    EXPECT_EQ(dataRows(w->Grid()), 2);

    // without recalculation: the punches wait, status 0, and the message says both must be processed
    auto b = lista(E2, 100, Mon, [] { return E1; });
    selectWhere(*b, [](const QString& m) { return m.endsWith(QLatin1String("12:00")); });
    Controle<QAction>(b, "acMoverSemCalcular")->trigger();
    EXPECT_TRUE(box.texts.value(0).startsWith(QStringLiteral("O funcionário em que a marcação estava alocada")));
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT mrc_status FROM dbo.marcacoes WHERE mrc_func = 1001 AND mrc_datahora = '2019-01-14 12:00'")),
              0);

    // an error halfway (a punch row the database refuses to move) moves none
    db().rollback();
    {
        TDescDsrBracket bracket(db());
        build(E1, Tue, Tue);
        build(E2, Tue, Tue);
        bracket.close();
    }
    importBadge(501, Tue, QStringLiteral("08:00"));
    importBadge(501, Tue, QStringLiteral("12:00"));
    db().exec(QStringLiteral(
        "CREATE FUNCTION pg_temp.recusar() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "IF NEW.mrc_datahora = '2019-01-15 12:00' AND NEW.mrc_func = 1002 THEN RAISE EXCEPTION 'recusada'; END IF; "
        "RETURN NEW; END $$; CREATE TRIGGER recusar BEFORE UPDATE ON dbo.marcacoes FOR EACH ROW "
        "EXECUTE FUNCTION pg_temp.recusar()"));
    auto c = lista(E1, 100, Tue, [] { return E2; });
    selectWhere(*c, [](const QString&) { return true; });
    EXPECT_THROW(c->MoverMarcacoes(true), PgError);
    const int moved = count(QStringLiteral(
        "SELECT count(*) FROM dbo.marcacoes WHERE mrc_datahora::date = '2019-01-15' AND mrc_func = 1002"));
    const int left = count(
        QStringLiteral("SELECT count(*) FROM dbo.marcacoes WHERE mrc_datahora::date = '2019-01-15' AND mrc_func = 1001 "
                       "AND mrc_status IN (1, 2)"));
    db().exec(
        QStringLiteral("DROP TRIGGER recusar ON dbo.marcacoes; DELETE FROM dbo.marcacoes; DELETE FROM dbo.aponta; "
                       "DELETE FROM dbo.calculo; DELETE FROM dbo.preaponta"));
    db().begin();
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(left, 2);
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
