// The punch grid filled from the server's rows and drawn offscreen: cell texts by position, row
// heights and backgrounds by kind, the highlights of overtime and lateness, "FALTA" and badges.
#include "DayCalcSupport.h"
#include "TPunchGrid.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QSet>

using namespace daycalc;

namespace {

int argcApp = 1;
char appName[] = "timekeeping_punchgrid_grid";
char* argvApp[] = {appName, nullptr};

void ensureApp()
{
    if (!QCoreApplication::instance())
        new QApplication(argcApp, argvApp);
}

}  // namespace

class PunchGridWidget : public DaySuite {
protected:
    void SetUp() override
    {
        ensureApp();
        DaySuite::SetUp();
    }
    int rowOf(const TPunchGrid& g, const QString& date, int tipo, int nth = 0)
    {
        for (int r = g.FixedRows(); r < g.RowCount(); ++r)
            if (g.Cells(TPunchGrid::colData, r) == date && g.RowTipo(r) == tipo && nth-- == 0)
                return r;
        return -1;
    }
};

TEST_F(PunchGridWidget, EmployeeMonthFilledAndDrawn)
{
    typePunches(E1, QDate(2019, 1, 14), QStringLiteral("07:30 12:00 13:00 17:00"));
    typePunches(E1, QDate(2019, 1, 15), QStringLiteral("08:30 12:00 13:00 17:00"));
    build(E1, QDate(2019, 1, 1), QDate(2019, 1, 31));
    closeBracket();
    // the 14th: punch 1 both overtime and late (as flags), the 16th absent, the 17th absent with justified time
    db().exec(QStringLiteral(
        "UPDATE dbo.calculo SET cal_marc_extra1 = 1, cal_marc_atraso1 = 1 WHERE cal_func = 1001 AND cal_data = "
        "'2019-01-14';"
        "UPDATE dbo.calculo SET cal_abono = '1900-01-01 02:00' WHERE cal_func = 1001 AND cal_data = '2019-01-17';"
        "UPDATE dbo.aponta SET apo_marcacao5 = '2019-01-14 18:00', apo_marcacao6 = '2019-01-14 19:00' "
        " WHERE apo_func = 1001 AND apo_data = '2019-01-14';"
        "INSERT INTO dbo.observacoes (obs_func, obs_data, obs_descricao) VALUES (1001, '2019-01-16', 'Consulta');"));

    TPunchGrid g;
    g.resize(1200, 800);
    g.FillEmployee(db(), E1, QDate(2019, 1, 1), QDate(2019, 1, 31), true);
    ASSERT_GT(g.RowCount(), 31);
    EXPECT_EQ(g.RowTipo(1), TPunchGrid::tpMes);
    EXPECT_EQ(g.Cells(TPunchGrid::colDescricao, 1), QStringLiteral("Janeiro 2019"));
    EXPECT_EQ(g.Cells(TPunchGrid::colTrab, 0), QStringLiteral("Trab"));
    EXPECT_EQ(g.Cells(TPunchGrid::colSaldo, 0), QStringLiteral("Saldo"));

    const int d14 = rowOf(g, QStringLiteral("14/01/2019"), TPunchGrid::tpDia);
    const int d15 = rowOf(g, QStringLiteral("15/01/2019"), TPunchGrid::tpDia);
    const int d16 = rowOf(g, QStringLiteral("16/01/2019"), TPunchGrid::tpDia);
    const int d17 = rowOf(g, QStringLiteral("17/01/2019"), TPunchGrid::tpDia);
    ASSERT_GT(d14, 0);
    EXPECT_EQ(g.Cells(TPunchGrid::colMarcacao1, d14), QStringLiteral("07:30"));
    EXPECT_EQ(g.Cells(TPunchGrid::colMarcacao5, d14), QStringLiteral("18:00"));
    // heights: day rows 58 (+22 with a fifth punch), detail rows 29, week totals 21, headings 58
    EXPECT_EQ(g.RowHeights(d14), 80);
    EXPECT_EQ(g.RowHeights(d15), 58);
    EXPECT_EQ(g.RowHeights(rowOf(g, QStringLiteral("14/01/2019"), TPunchGrid::tpOcorrencia)), 29);
    EXPECT_EQ(g.RowHeights(rowOf(g, QStringLiteral("20/01/2019"), TPunchGrid::tpSemana)), 21);
    EXPECT_EQ(g.RowHeights(1), 58);

    // backgrounds by kind
    EXPECT_EQ(g.RowBackground(rowOf(g, QStringLiteral("14/01/2019"), TPunchGrid::tpOcorrencia)), QColor(255, 255, 230));
    EXPECT_EQ(g.RowBackground(rowOf(g, QStringLiteral("20/01/2019"), TPunchGrid::tpSemana)), QColor(204, 220, 249));
    EXPECT_EQ(g.RowBackground(rowOf(g, QStringLiteral("16/01/2019"), TPunchGrid::tpObservacao)), QColor(226, 226, 199));
    EXPECT_EQ(g.Badge(rowOf(g, QStringLiteral("14/01/2019"), TPunchGrid::tpOcorrencia)), QStringLiteral("I"));
    EXPECT_EQ(g.Badge(rowOf(g, QStringLiteral("16/01/2019"), TPunchGrid::tpObservacao)), QStringLiteral("O"));

    // highlights only when asked; overtime wins over lateness
    EXPECT_EQ(g.PunchColor(d14, 1), QColor(Qt::black));
    g.DestacarAtrasos = true;
    EXPECT_EQ(g.PunchColor(d14, 1), QColor(Qt::red));
    g.DestacarExtras = true;
    EXPECT_EQ(g.PunchColor(d14, 1), QColor(0, 128, 192));
    EXPECT_EQ(g.PunchColor(d14, 2), QColor(Qt::black));

    // absent days: red, navy with justified time; a punched day is no absence
    EXPECT_EQ(g.FaltaColor(d16), QColor(Qt::red));
    EXPECT_EQ(g.FaltaColor(d17), QColor(0, 0, 128));
    EXPECT_FALSE(g.FaltaColor(d15).isValid());

    // painting every kind of row works and leaves the grid's own text out of the data rows
    g.show();
    const QImage img = g.grab().toImage();
    EXPECT_FALSE(img.isNull());
    QString shown = g.Cells(TPunchGrid::colDescricao, d14);
    g.OnDrawCellValidate(TPunchGrid::colDescricao, d14, shown);
    EXPECT_TRUE(shown.isEmpty());

    // a new fill replaces the rows and forgets the selection
    g.SelectRow(d14);
    g.FillEmployee(db(), E1, QDate(2019, 1, 14), QDate(2019, 1, 14), false);
    EXPECT_EQ(g.SelectedCount(), 0);
    QStringList kinds;
    for (int r = g.FixedRows(); r < g.RowCount(); ++r)
        kinds << g.Cells(TPunchGrid::colTipo, r);
    // heading, the day and its four typed punches
    EXPECT_EQ(kinds, (QStringList{"20", "1", "3", "3", "3", "3"}));
}

// Each row's kind, day and kind of schedule are its record, as the server gave them: the drawing and
// the commands read those, never the cells; the title row, a row past the end and the blank row of
// an empty grid have none.
TEST_F(PunchGridWidget, RowKindsAndDaysFromTheRowRecord)
{
    const QDate d1(2019, 1, 1), d2(2019, 1, 31);
    typePunches(E1, QDate(2019, 1, 14), QStringLiteral("07:30 12:00 13:00 17:00"));
    build(E1, d1, d2);
    closeBracket();
    db().exec(QStringLiteral("INSERT INTO dbo.observacoes (obs_func, obs_data, obs_descricao) "
                             "VALUES (1001, '2019-01-16', 'Consulta')"));
    TPunchGrid g;
    g.FillEmployee(db(), E1, d1, d2, true);
    const PgResult r = db().exec(QStringLiteral("SELECT * FROM dbo.rst_apontamento(p_func => $1, p_datainicial => $2, "
                                                "p_datafinal => $3, p_exibir_pre_assinalados => 1)"),
                                 {E1, d1, d2});
    ASSERT_EQ(g.RowCount() - g.FixedRows(), r.rowCount());
    QSet<int> kinds;
    for (int i = 0; i < r.rowCount(); ++i) {
        const int row = g.FixedRows() + i;
        EXPECT_EQ(g.RowTipo(row), r.value(i, TPunchGrid::colTipo).toInt()) << row;
        EXPECT_EQ(g.Data(row), r.value(i, TPunchGrid::colData).toDate()) << row;
        kinds << g.RowTipo(row);
    }
    for (int k : {TPunchGrid::tpMes, TPunchGrid::tpDia, TPunchGrid::tpOcorrencia, TPunchGrid::tpSemana,
                  TPunchGrid::tpObservacao})
        EXPECT_TRUE(kinds.contains(k)) << k;

    // the cells are only what is drawn
    const int d14 = rowOf(g, QStringLiteral("14/01/2019"), TPunchGrid::tpDia);
    ASSERT_GT(d14, 0);
    g.setCells(TPunchGrid::colTipo, d14, QString::number(TPunchGrid::tpSemana));
    g.setCells(TPunchGrid::colData, d14, QStringLiteral("15/01/2019"));
    EXPECT_EQ(g.RowTipo(d14), TPunchGrid::tpDia);
    EXPECT_EQ(g.Data(d14), QDate(2019, 1, 14));
    EXPECT_EQ(g.RowTipo(0), -1);
    EXPECT_EQ(g.RowTipo(g.RowCount()), -1);

    // a shorter fill keeps no kind past its rows; an empty grid's blank row has none
    g.FillEmployee(db(), E1, QDate(2019, 1, 14), QDate(2019, 1, 14), false);
    QList<int> day;
    for (int row = g.FixedRows(); row <= g.RowCount(); ++row)
        day << g.RowTipo(row);
    EXPECT_EQ(day, (QList<int>{TPunchGrid::tpMes, TPunchGrid::tpDia, TPunchGrid::tpOcorrencia, TPunchGrid::tpOcorrencia,
                               TPunchGrid::tpOcorrencia, TPunchGrid::tpOcorrencia, -1}));
    g.Esvaziar();
    EXPECT_EQ(g.RowCount(), g.FixedRows() + 1);
    EXPECT_EQ(g.RowTipo(g.FixedRows()), -1);
    EXPECT_FALSE(g.Data(g.FixedRows()).isValid());
}

// A holiday's whole name shows in its day row, in both modes: the description column is as wide
// as the longest description needs from where the row draws it (at least 65 pixels in).
TEST_F(PunchGridWidget, HolidayNameShownWhole)
{
    const QString curto = QStringLiteral("Proclamação da República");
    const QString longo = QStringLiteral("Aniversário da Fundação do Município de São Sebast");
    db().exec(QStringLiteral("INSERT INTO dbo.feriados (fer_grupo, fer_data, fer_descricao) VALUES "
                             "(1000, '2019-01-15', $1), (1000, '2019-01-16', $2)"),
              {curto, longo});
    build(E1, QDate(2019, 1, 14), QDate(2019, 1, 17));
    build(E2, QDate(2019, 1, 14), QDate(2019, 1, 17));
    closeBracket();
    auto conferir = [](TPunchGrid& g, int row, const QString& nome) {
        ASSERT_GT(row, 0);
        // as wide after the widths are applied again (a resize of the window does it)
        g.ApplyColsWidth();
        const QString texto = g.Cells(TPunchGrid::colDescricao, row);
        EXPECT_EQ(texto, QStringLiteral("FERIADO: ") + nome);
        EXPECT_GE(g.ColWidths(TPunchGrid::colDescricao), 65 + QFontMetrics(g.font()).horizontalAdvance(texto))
            << texto.toStdString();
    };
    TPunchGrid g;
    g.resize(1200, 800);
    g.FillEmployee(db(), E1, QDate(2019, 1, 14), QDate(2019, 1, 17), true);
    conferir(g, rowOf(g, QStringLiteral("15/01/2019"), TPunchGrid::tpDia), curto);
    conferir(g, rowOf(g, QStringLiteral("16/01/2019"), TPunchGrid::tpDia), longo);

    TPunchGrid dia;
    dia.resize(1200, 800);
    dia.FillDate(db(), 1000, QDate(2019, 1, 16));
    int r = -1;
    for (int i = dia.FixedRows(); i < dia.RowCount() && r < 0; ++i)
        if (dia.RowTipo(i) == TPunchGrid::tpDia)
            r = i;
    conferir(dia, r, longo);
    // drawing it works; shown and resized, the column keeps its width
    g.show();
    g.resize(900, 600);
    QCoreApplication::processEvents();
    EXPECT_FALSE(g.grab().toImage().isNull());
    conferir(g, rowOf(g, QStringLiteral("16/01/2019"), TPunchGrid::tpDia), longo);
    // another fill without a long description: the column's own width again
    g.FillEmployee(db(), E1, QDate(2019, 1, 14), QDate(2019, 1, 14), true);
    EXPECT_EQ(g.ColWidths(TPunchGrid::colDescricao), 280);
}

// Six typed punches: a two-period schedule has windows for four slots only, so the fifth and
// sixth punches stay outside every window and are listed apart; a variable schedule opens all
// eight slots and the day row shows them on its third line.
TEST_F(PunchGridWidget, FifthPunchFillsSlotFiveOnlyOnVariableDays)
{
    db().exec(QStringLiteral("UPDATE dbo.hora SET hr_horario = 1008 WHERE hr_func = 1002"));
    for (int f : {E1, E2})
        typePunches(f, QDate(2019, 1, 14), QStringLiteral("08:00 12:00 13:00 17:00 18:00 20:00"));
    build(E1, QDate(2019, 1, 14), QDate(2019, 1, 14));
    build(E2, QDate(2019, 1, 14), QDate(2019, 1, 14));
    closeBracket();

    TPunchGrid fixed;
    fixed.FillEmployee(db(), E1, QDate(2019, 1, 14), QDate(2019, 1, 14), true);
    const int d1 = rowOf(fixed, QStringLiteral("14/01/2019"), TPunchGrid::tpDia);
    ASSERT_GT(d1, 0);
    EXPECT_EQ(fixed.Cells(TPunchGrid::colMarcacao1 + 3, d1), QStringLiteral("17:00"));
    EXPECT_EQ(fixed.Cells(TPunchGrid::colMarcacao5, d1), QString());
    EXPECT_EQ(fixed.RowHeights(d1), 58);
    QStringList apart;
    for (int r = fixed.FixedRows(); r < fixed.RowCount(); ++r)
        if (fixed.RowTipo(r) == TPunchGrid::tpOcorrencia &&
            fixed.Cells(TPunchGrid::colOcorrenciaStatus, r) == QLatin1String("3"))
            apart << fixed.Cells(TPunchGrid::colOcorrenciaMarcacao, r);
    EXPECT_EQ(apart, (QStringList{QStringLiteral("18:00"), QStringLiteral("20:00")}));

    TPunchGrid variable;
    variable.FillEmployee(db(), E2, QDate(2019, 1, 14), QDate(2019, 1, 14), true);
    const int d2 = rowOf(variable, QStringLiteral("14/01/2019"), TPunchGrid::tpDia);
    ASSERT_GT(d2, 0);
    EXPECT_EQ(variable.Cells(TPunchGrid::colMarcacao5, d2), QStringLiteral("18:00"));
    EXPECT_EQ(variable.Cells(TPunchGrid::colMarcacao5 + 1, d2), QStringLiteral("20:00"));
    EXPECT_EQ(variable.RowHeights(d2), 80);
}

TEST_F(PunchGridWidget, DepartmentDay)
{
    typePunches(E1, QDate(2019, 1, 16), QStringLiteral("08:00 12:00 13:00 17:00"));
    build(E1, QDate(2019, 1, 16), QDate(2019, 1, 16));
    build(E2, QDate(2019, 1, 16), QDate(2019, 1, 16));
    closeBracket();
    TPunchGrid g;
    g.FillDate(db(), 1000, QDate(2019, 1, 16));
    EXPECT_TRUE(g.DateMode());
    EXPECT_EQ(g.DefaultRowHeight(), 70);
    ASSERT_EQ(g.RowCount(), 1 + 1 + 4 + 1);
    EXPECT_EQ(g.Cells(TPunchGrid::colNome, 1), QStringLiteral("Ana Teste"));
    EXPECT_EQ(g.RowHeights(1), 70);
    EXPECT_EQ(g.Cells(TPunchGrid::colNome, 6), QStringLiteral("Bruno Teste"));
    EXPECT_EQ(g.Cells(TPunchGrid::colArquivo, 6), QString());
    g.resize(900, 500);
    g.show();
    EXPECT_FALSE(g.grab().toImage().isNull());
}
