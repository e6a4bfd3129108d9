// The string grid driven headless: widths, selection by mouse and keys, search, stored columns,
// display codes, filling from SQL on the test cluster, the selected-row routines and the grid helpers.

#include "CryptText.h"
#include "TWRegistry.h"
#include "TWStringGrid.h"
#include "TestDatabase.h"
#include "WDialogs.h"
#include "WErrors.h"
#include "WGraphics.h"
#include "WGridSql.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// A grid of n data rows: column 0 holds the row number as key, column 1 "nome<row>".
// Rows of a key (kept beside the cells, and shown) and a name.
void fillRows(TWStringGrid& g, int n)
{
    // Column 2 stays empty. Row 0 is the title row, which is why n data rows need n + 1 grid rows
    // and the loop starts at 1.
    g.setColCount(3);
    g.setRowCount(n + 1);
    // Declares column 0 as one whose values are kept as data of the row. SelectedKey reads the key
    // from there and not from the text of the cell, so both are filled below.
    g.ColsData = {0};
    for (int r = 1; r <= n; ++r) {
        g.setCells(0, r, QString::number(r * 10));
        // The key is ten times the row number, so a routine that returned the row instead of its
        // key would be noticed: row 7 has key 70.
        g.setRowData(r, 0, r * 10);
        g.setCells(1, r, QStringLiteral("Nome%1").arg(r));
    }
}

void click(TWStringGrid& g, int row, Qt::KeyboardModifiers mods = {}, Qt::MouseButton button = Qt::LeftButton)
{
    // A row outside the view has no rectangle inside the viewport to click on, so it is scrolled
    // in first. modelRow turns the grid's row number, which counts the title row, into the number
    // the model uses.
    g.ScrollToRow(row);
    const QRect r = g.visualRect(g.model()->index(g.modelRow(row), 1));
    QTest::mouseClick(g.viewport(), button, mods, r.center());
}

TEST(StringGrid, WidthAlgorithm)
{
    // A column listed in display but not in displayed is an optional one that is hidden. In the
    // first case that is column 2: its 30% joins the 100% of column 1, which gets 130% of 600 =
    // 780. Percentages otherwise share what the fixed widths leave: 600 - 120 - 120 = 360.
    struct Case {
        QStringList widths;
        QStringList display, displayed;
        QVector<int> current;
        QVector<int> expected;
        bool adjust;
    } cases[] = {
        // a hidden percent column gives its share to the visible ones
        {{"0", "100%", "30%"}, {"2"}, {}, {}, {0, 780, 0}, true},
        {{"120", "120", "100%", "0"}, {}, {}, {}, {120, 120, 360, 0}, true},
        // the spare width goes to the last column with a width
        {{"100", "50%", "0"}, {}, {}, {}, {100, 500, 0}, true},
        {{"100", "50%", "0"}, {}, {}, {}, {100, 250, 0}, false},
        // an empty entry counts its current width as fixed, then gets 0
        {{"", "50%"}, {}, {}, {100, 64}, {0, 600}, true},
    };
    for (const Case& c : cases) {
        TWStringGrid g;
        g.resize(600, 300);
        g.setColCount(c.expected.size());
        // Set before the widths are applied because an empty entry takes the width the column has
        // at that moment. In the last case 100 counts as fixed and column 1 first gets half of
        // 500; column 0 then drops to 0 and AdjustLastCol hands all the spare width to column 1,
        // making 600.
        for (int i = 0; i < c.current.size(); ++i)
            g.setColWidths(i, c.current[i]);
        // Decides between 500 and 250 for the same widths: 50% of the 500 left over is 250, and
        // the unused 250 is added just when this is on.
        g.AdjustLastCol = c.adjust;
        g.ColsDisplay = c.display;
        g.ColsDisplayed = c.displayed;
        g.ColsWidth = c.widths;
        g.ApplyColsWidth();
        QVector<int> got;
        for (int i = 0; i < c.expected.size(); ++i)
            got << g.ColWidths(i);
        EXPECT_EQ(got, c.expected) << c.widths.join(',').toStdString();
    }
}

TEST(StringGrid, WidthWithScrollBarChrome)
{
    TWStringGrid g;
    g.resize(600, 200);
    fillRows(g, 100);
    // Reduced to one column after the fill, so that the 100% belongs to a single column and the
    // result can be compared directly with the width of the view.
    g.setColCount(1);
    g.ColsWidth = {"100%"};
    // The grid is never shown in this test, so the answer has to come from the rows and the
    // height, 100 rows in 200 pixels, and not from a scroll bar that is visible on screen.
    ASSERT_TRUE(g.VerticalBarShown());
    g.ApplyColsWidth();
    // The extent is asked of the style since it differs from one style to another; a fixed number
    // would tie the test to one of them.
    EXPECT_EQ(g.ColWidths(0), 600 - g.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &g));
}

TEST(StringGrid, RowCountFloorAndTitles)
{
    TWStringGrid g;
    g.setRowCount(1);
    // A grid keeps at least the title row and one data row, so a count of 1 is raised to 2.
    EXPECT_EQ(g.RowCount(), 2);
    g.ColsTitles = {"Código", "Nome"};
    g.ApplyColsTitles();
    EXPECT_EQ(g.model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Nome");
    g.setFixedRows(0);
    // The grid itself is not on screen, so isVisible() would be false in any case; isVisibleTo()
    // tells whether the header would appear along with the grid. Without a fixed row, row 0 is no
    // longer a title and the model holds both rows.
    EXPECT_FALSE(g.horizontalHeader()->isVisibleTo(&g));
    EXPECT_EQ(g.model()->rowCount(), 2);
}

TEST(StringGrid, MouseSelection)
{
    TWStringGrid g;
    g.resize(400, 300);
    fillRows(g, 12);
    g.show();
    QList<int> reported;
    QObject::connect(&g, &TWStringGrid::OnAfterSelectRow, [&](int r) { reported << r; });

    // A plain click selects row 5 alone; the Shift click then adds the rows up to 8. The signal
    // must come once for each row added, in order, and not just for the row under the mouse.
    click(g, 5);
    click(g, 8, Qt::ShiftModifier);
    EXPECT_EQ(g.Selection(), QVector<int>({5, 6, 7, 8}));
    EXPECT_EQ(reported, QList<int>({5, 6, 7, 8}));
    // Ctrl on a selected row takes it out again. The remaining rows close up, so position 1 of the
    // selection is now row 7 with key 70, and position 2 is row 8: the second argument counts
    // within the selection and not in the grid.
    click(g, 6, Qt::ControlModifier);
    EXPECT_EQ(g.Selection(), QVector<int>({5, 7, 8}));
    EXPECT_EQ(g.SelectedKey(0, 1), 70);
    EXPECT_EQ(g.SelectedCell(1, 2), "Nome8");
    // a right-button release keeps the selection for the pop-up menu
    click(g, 2, {}, Qt::RightButton);
    EXPECT_EQ(g.Selection(), QVector<int>({5, 7, 8}));
    // a plain click starts over; Shift upwards adds in ascending order
    click(g, 9);
    click(g, 6, Qt::ShiftModifier);
    // Row 9, clicked first, stays at the front and the added rows follow as 6, 7, 8, so the order
    // of the selection is not the order of the rows.
    EXPECT_EQ(g.Selection(), QVector<int>({9, 6, 7, 8}));

    // a row without key cannot be selected
    g.ColIndice = 0;
    // ColIndice names the column that must have a text for the row to be selectable. With the cell
    // empty the click on row 3 selects nothing, yet it still drops the earlier selection, and
    // SelectedKey answers -1.
    g.setCells(0, 3, QString());
    click(g, 3);
    EXPECT_TRUE(g.Selection().isEmpty());
    EXPECT_EQ(g.SelectedKey(0, 0), -1);
    // The cell of row 4 still shows "40", but its data is now a text. The row is selected and its
    // key is -1, so the cell is not used in place of unusable data.
    g.setRowData(4, 0, "x");
    click(g, 4);
    EXPECT_EQ(g.SelectedKey(0, 0), -1);  // not an integer
}

TEST(StringGrid, TitleClick)
{
    TWStringGrid g;
    g.resize(400, 200);
    fillRows(g, 3);
    // With 100 pixels a column, x = 150 falls in column 1, x = 50 in column 0 and x = 200 exactly
    // on the edge between columns 1 and 2, where the header starts a resize.
    for (int c = 0; c < 3; ++c)
        g.setColWidths(c, 100);
    g.show();
    QList<std::pair<int, Qt::MouseButton>> clicks;
    QObject::connect(&g, &TWStringGrid::OnClickTitle, [&](int col, Qt::MouseButton b) { clicks << std::pair{col, b}; });
    QHeaderView* h = g.horizontalHeader();
    QTest::mousePress(h->viewport(), Qt::LeftButton, {}, QPoint(150, 5));
    QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, QPoint(150, 5));
    QTest::mousePress(h->viewport(), Qt::RightButton, {}, QPoint(50, 5));
    QTest::mouseRelease(h->viewport(), Qt::RightButton, {}, QPoint(50, 5));
    // on a column edge the press resizes the column: no title click
    QTest::mousePress(h->viewport(), Qt::LeftButton, {}, QPoint(200, 5));
    QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, QPoint(200, 5));
    EXPECT_EQ(clicks, (QList<std::pair<int, Qt::MouseButton>>{{1, Qt::LeftButton}, {0, Qt::RightButton}}));
    // The title belongs to the header, so clicks there must not touch the selection of rows.
    EXPECT_TRUE(g.Selection().isEmpty());
}

TEST(StringGrid, KeySelection)
{
    TWStringGrid g;
    g.resize(400, 300);
    fillRows(g, 10);
    g.show();
    g.setFocus();
    // empty selection: arrows and Shift+End change nothing
    QTest::keyClick(&g, Qt::Key_Down);
    QTest::keyClick(&g, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_TRUE(g.Selection().isEmpty());

    // Selected before the signal is connected further down, so the list of reports starts with the
    // first key pressed after the connection.
    g.SelectRow(5);
    QTest::keyClick(&g, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(g.Selection(), QVector<int>({5, 6, 7, 8, 9, 10}));
    // The rows are already selected; repeating the key must not add them a second time, and the
    // count stays at 6 for rows 5 to 10.
    QTest::keyClick(&g, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(g.Selection().size(), 6);

    QList<int> reported;
    QObject::connect(&g, &TWStringGrid::OnAfterSelectRow, [&](int r) { reported << r; });
    QTest::keyClick(&g, Qt::Key_Home);
    QTest::keyClick(&g, Qt::Key_Up);
    QTest::keyClick(&g, Qt::Key_Down);
    QTest::keyClick(&g, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&g, Qt::Key_End);
    // Home selects row 1; Up has nowhere to go and reports row 1 again; Down goes to 2; Shift+Down
    // adds 3; End leaves row 10 alone. This is why 1 appears twice.
    EXPECT_EQ(reported, QList<int>({1, 1, 2, 3, 10}));
    EXPECT_EQ(g.Selection(), QVector<int>({10}));
    QTest::keyClick(&g, Qt::Key_Down);
    EXPECT_EQ(g.Selection(), QVector<int>({10}));
    // Shift+Up skips rows that cannot be selected
    g.ColIndice = 0;
    g.setCells(0, 9, QString());
    // Row 9 has lost its text in the key column, so going up from 10 passes over it and adds row
    // 8.
    QTest::keyClick(&g, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(g.Selection(), QVector<int>({10, 8}));
}

TEST(StringGrid, WheelMovesTopRow)
{
    TWStringGrid g;
    g.resize(300, 120);
    fillRows(g, 40);
    g.show();
    // Lets the pending layout run, so that the scroll range and the top row are those of the shown
    // grid before the first reading.
    QApplication::processEvents();
    const int top = g.TopRow();
    // A wheel notch is 120 units, so -240 is two notches downwards, and the top row must move by
    // one row for each. sendEvent delivers the event at once, so the result can be read on the
    // next line.
    QWheelEvent down(QPointF(10, 30), g.viewport()->mapToGlobal(QPointF(10, 30)), {}, QPoint(0, -240), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(g.viewport(), &down);
    EXPECT_EQ(g.TopRow(), top + 2);
    EXPECT_TRUE(g.Selection().isEmpty());
}

TEST(StringGrid, FindText)
{
    TWStringGrid g;
    fillRows(g, 5);
    g.setCells(1, 5, "ÚLTIMO da lista");
    // The last argument accepts the text as part of a cell. Case is ignored for accented letters
    // too: "último" must find "ÚLTIMO da lista".
    g.FindText(1, "último", true);
    EXPECT_EQ(g.Selection(), QVector<int>({5}));
    // Row 5 is selected and is the last, so there is nothing after it to search. The search does
    // not go round to the top, and a search without a hit leaves the selection as it was.
    g.FindText(1, "nome", true);  // from the row after the selection: nothing below
    EXPECT_EQ(g.Selection(), QVector<int>({5}));
    g.SelectRow(1);
    // Rows 1 to 4 contain the text, and row 2 is the right answer because the search starts below
    // the selected row.
    g.FindText(1, "nome", true);
    EXPECT_EQ(g.Selection(), QVector<int>({2}));
    g.FindText(1, "nome3", false);
    EXPECT_EQ(g.Selection(), QVector<int>({3}));
    g.FindText(1, "nome", false);  // whole cells only
    EXPECT_EQ(g.Selection(), QVector<int>({3}));

    TWStringGrid one;
    fillRows(one, 1);
    // Without a selection the search starts at the first data row, so a grid with a single row can
    // still be searched.
    one.FindText(1, "me1", true);
    EXPECT_EQ(one.Selection(), QVector<int>({1}));
}

TEST(StringGrid, StoredColumnsAndOrder)
{
    testui::SettingsFolder folder;
    // Created after the settings folder and before the grids that hold a pointer to it, so it is
    // destroyed after them and before the folder.
    TWRegistry reg(QStringLiteral("Tervalis\\GridTest"));

    TWStringGrid g;
    g.ColsDisplay = {"3;COL_A", "4"};
    g.BuildDefaultColsDisplayed();
    // Called twice on purpose: the default list is built anew and must not grow to "3;4;3;4". Of
    // the entry "3;COL_A" just the number before the semicolon is taken.
    g.BuildDefaultColsDisplayed();
    EXPECT_EQ(g.DefaultColsDisplayed, "3;4");
    g.ColsDisplayed = {"3", "4"};
    // Neither Registry nor RegistrySection is set at this point, and saving must raise an error
    // instead of silently losing the choice.
    try {
        g.SaveColsDisplayed();
        FAIL() << "no store: must raise";
    } catch (const WError& e) {
        EXPECT_EQ(e.message(), "Campos de registro não definidos");
    }

    g.Registry = &reg;
    g.RegistrySection = "Colunas\\Apontamento";
    g.SaveColsDisplayed();
    // The stored list ends with a semicolon, unlike DefaultColsDisplayed. The column order is
    // stored as soon as it is set, with no separate call to save it.
    EXPECT_EQ(reg.ReadValue("Colunas\\Apontamento", "Colunas exibicao"), "3;4;");
    g.setColOrder(2);
    EXPECT_EQ(reg.ReadValue("Colunas\\Apontamento", "Ordem"), "2");

    // the chooser: uncheck column 4, Ok
    g.setColCount(5);
    g.ColsTitles = {"a", "b", "c", "Dia", "Hora"};
    // ChooseColumns blocks until its dialog closes, so the answer has to be queued beforehand: the
    // timer fires within the dialog's own event loop and finds it as the active modal window.
    // Placed after the call, this code would never get its turn.
    QTimer::singleShot(0, [] {
        QWidget* dlg = QApplication::activeModalWidget();
        ASSERT_NE(dlg, nullptr);
        auto* list = dlg->findChild<QListWidget*>("lbColunas");
        // The grid has five columns, but the list offers just the two optional ones of
        // ColsDisplay. Item 1 is therefore column 4, under its title "Hora".
        ASSERT_EQ(list->count(), 2);
        EXPECT_EQ(list->item(1)->text(), "Hora");
        list->item(1)->setCheckState(Qt::Unchecked);
        dlg->findChild<QPushButton*>("btOk")->click();
    });
    EXPECT_TRUE(g.ChooseColumns("Colunas"));
    EXPECT_EQ(reg.ReadValue("Colunas\\Apontamento", "Colunas exibicao"), "3;");
    // Cancelar changes nothing
    QTimer::singleShot(0, [] {
        QWidget* dlg = QApplication::activeModalWidget();
        ASSERT_NE(dlg, nullptr);
        dlg->findChild<QListWidget*>("lbColunas")->item(1)->setCheckState(Qt::Checked);
        dlg->findChild<QPushButton*>("btCancel")->click();
    });
    // The box was ticked again before Cancelar, so the unchanged list shows that ticks are taken
    // over with Ok and not while the dialog is open.
    EXPECT_FALSE(g.ChooseColumns("Colunas"));
    EXPECT_EQ(g.ColsDisplayed, QStringList({"3"}));

    TWStringGrid back;
    back.setColCount(5);
    back.Registry = &reg;
    back.RegistrySection = "Colunas\\Apontamento";
    back.ColsDisplay = {"3", "4"};
    back.ColsWidth = {"10", "10", "10", "50", "50;comentário"};
    back.resize(500, 200);
    // Loaded() reads the list and the order from the registry and sets the widths, so the
    // registry, the section, the columns and the size of the grid must all be in place before it.
    back.Loaded();
    EXPECT_EQ(back.ColsDisplayed, QStringList({"3"}));
    EXPECT_EQ(back.ColOrder(), 2);
    // Column 4 has a width of 50 in its entry, but the stored choice leaves it out and so it gets
    // 0. Column 3 is in the list and keeps a width.
    EXPECT_EQ(back.ColWidths(4), 0);
    EXPECT_GT(back.ColWidths(3), 0);

    // nothing stored yet: all optional columns are shown
    TWStringGrid fresh;
    fresh.Registry = &reg;
    fresh.RegistrySection = "Outra";
    fresh.ColsDisplay = {"1", "2"};
    fresh.Loaded();
    EXPECT_EQ(fresh.ColsDisplayed, QStringList({"1", "2"}));
    // With nothing stored the order is -1, which cannot be mistaken for column 0.
    EXPECT_EQ(fresh.ColOrder(), -1);
}

TEST(StringGrid, DisplayCodes)
{
    // What the codes do to a text: M brings it to two decimals, keeps the thousands point and asks
    // for red below zero; F drops the thousands point; G turns what is not a number into 0; E
    // gives at least two decimals but does not cut a third; L leaves the text alone.
    struct Case {
        char code;
        const char* in;
        const char* out;
        bool red;
    } cases[] = {
        {'M', "-", "-", false},         {'M', "1.234,5", "1.234,50", false},
        {'M', "-12,3", "-12,30", true}, {'F', "1.234,5", "1234,5", false},
        {'G', "abc", "0", false},       {'E', "2", "2,00", false},
        {'E', "2,5", "2,50", false},    {'E', "2,345", "2,345", false},
        {'L', "1.234", "1.234", false},
    };
    for (const Case& c : cases) {
        // Reset for each case, so that the red of "-12,3" cannot carry over into the cases after
        // it.
        bool red = false;
        EXPECT_EQ(GridDisplayText(QChar(c.code), QString::fromUtf8(c.in), &red), QString::fromUtf8(c.out)) << c.in;
        EXPECT_EQ(red, c.red) << c.in;
    }
}

TEST(StringGrid, GroupTotalAndSubGroupTexts)
{
    TWStringGrid g;
    g.setColCount(3);
    g.setRowCount(7);
    g.ColGroup = 0;
    g.ColSubGroup = 1;
    g.ColsAlignment = {"L", "L", "-"};
    const char* rows[][3] = {{"A", "x", "1"}, {"A", "x", "2"},      {"A", "x", "3"},
                             {"B", "x", "4"}, {"_Total 4", "", ""}, {"B", "y", "5"}};
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 3; ++c)
            g.setCells(c, r + 1, rows[r][c]);
    // A row becomes a group row where the value of column 0 changes: rows 1 (A) and 4 (B). The
    // total row is not found this way in the test and gets its kind by hand just below.
    g.MarkGroupRowsFromContent();
    EXPECT_EQ(g.RowKind(1), TWRowKind::Group);
    EXPECT_EQ(g.RowKind(2), TWRowKind::Data);
    EXPECT_EQ(g.RowKind(4), TWRowKind::Group);
    g.setRowKind(5, TWRowKind::Total);
    // The underscore in front marks the cell's content and is not drawn. columnSpan belongs to the
    // table view and counts the model's rows, hence modelRow around the grid's row number.
    EXPECT_EQ(g.DrawnText(0, 5), "Total 4");
    EXPECT_EQ(g.columnSpan(g.modelRow(5), 0), 3);  // across the whole grid
    EXPECT_EQ(g.columnSpan(g.modelRow(2), 0), 1);
    // repeats of the sub-group column are blank from row 3 on
    EXPECT_EQ(g.DrawnText(1, 2), "x");
    // Row 2 is the first data row of the group and shows "x"; row 3 repeats it and so draws
    // nothing, although the cell keeps its text.
    EXPECT_EQ(g.DrawnText(1, 3), "");
    EXPECT_EQ(g.DrawnText(2, 3), "");  // hidden column
    // a row of height 0 paints nothing and stays a row
    g.setRowHeights(3, 0);
    EXPECT_EQ(g.rowHeight(g.modelRow(3)), 0);
}

TEST(GridHelpers, DrawingAndExport)
{
    const QVector<QColor> lines = GradientLineColors(101, {Qt::red, Qt::blue});
    ASSERT_EQ(lines.size(), 101);
    EXPECT_EQ(lines.first(), QColor(Qt::red));
    EXPECT_EQ(lines.last(), QColor(Qt::blue));
    EXPECT_EQ(lines[50], QColor(128, 0, 127));
    // three colours: segments share their boundary line
    const QVector<QColor> three = GradientLineColors(11, {Qt::black, Qt::white, Qt::black});
    EXPECT_EQ(three[6], QColor(Qt::white));
    EXPECT_EQ(three[10], QColor(Qt::black));
    // A gradient needs two colours to run between; with a single one the function must raise an
    // error and not return a plain fill.
    EXPECT_THROW(GradientLineColors(10, {Qt::red}), WError);

    QImage img(120, 40, QImage::Format_ARGB32);
    img.fill(Qt::white);
    {
        // The painter lives in a block of its own, so it has finished with the image before the
        // pixels are read below.
        QPainter p(&img);
        const QPen pen(Qt::green, 3, Qt::DashLine);
        p.setPen(pen);
        DrawHLine(&p, 0, 50, Qt::SolidLine, Qt::red, 2);
        DrawVLine(&p, 60, 0, Qt::DotLine, Qt::blue, 30);
        // The helpers draw with pens of their own and must put back the one they found, here a
        // wide dashed green one, or the caller's next lines would come out wrong.
        EXPECT_EQ(p.pen(), pen);
        GradientFill(&p, QRect(0, 10, 101, 5), true, QColor(), {Qt::red, Qt::blue});
        // With a step of 3 the dashes begin every 3 x 3 = 9 pixels: y = 0 and y = 9 are black, and
        // y = 3 lies in a gap.
        DrawDashedVLine(&p, 0, 39, 3, 1, Qt::black, 110);
    }
    EXPECT_EQ(img.pixelColor(0, 12), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(100, 12), QColor(Qt::blue));
    // dashes every step x step pixels
    EXPECT_EQ(img.pixelColor(110, 0), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(110, 3), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(110, 9), QColor(Qt::black));

    // the bottom-left colour is the transparent one when none is given
    QImage icon(4, 4, QImage::Format_ARGB32);
    icon.fill(Qt::magenta);
    // The fill makes the bottom-left pixel magenta, so magenta counts as transparent and the
    // yellow brush shows there. The one red pixel is the colour to be replaced and must come out
    // green on the canvas.
    icon.setPixelColor(1, 1, Qt::red);
    QImage canvas(10, 10, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    {
        QPainter p(&canvas);
        p.setBrush(Qt::yellow);
        DrawImageListItem(&p, 0, 0, Qt::green, Qt::red, QColor(), 0, {icon});
    }
    EXPECT_EQ(canvas.pixelColor(0, 3), QColor(Qt::yellow));
    EXPECT_EQ(canvas.pixelColor(1, 1), QColor(Qt::green));
    EXPECT_EQ(icon.pixelColor(1, 1), QColor(Qt::red));  // the list's picture is untouched

    TWStringGrid g;
    g.setColCount(1);
    g.setRowCount(2);
    g.setCells(0, 0, "a");
    g.setCells(0, 1, "bbb");
    // The lines are padded to the longest text of the column plus one blank: "bbb" gives a width
    // of 4, so "a" is followed by three blanks.
    EXPECT_EQ(GridExportLines(&g), QStringList({"a   ", "bbb "}));
    // The last argument is a lower bound: the longest text has 3 characters, so the result is 5.
    EXPECT_EQ(GridMaxCellLength(&g, 0, 5), 5);
    // A start row past the end clears nothing and raises no error. Without a start row the
    // clearing begins below the title, which keeps its "a".
    GridClearRows(&g, 7);
    EXPECT_EQ(g.Cells(0, 1), "bbb");
    GridClearRows(&g);
    EXPECT_EQ(g.Cells(0, 1), "");
    EXPECT_EQ(g.Cells(0, 0), "a");
}

TEST(GridHelpers, SelectRangeScroll)
{
    TWStringGrid g;
    g.resize(300, 18 * 6 + 18);
    fillRows(g, 50);
    g.show();
    QApplication::processEvents();
    const int visible = g.VisibleRowCount();
    GridSelectRange(&g, 0, 30, 2, 31, true);
    EXPECT_EQ(g.Selection(), QVector<int>({30, 31}));
    // The grid scrolls no further than needed: row 30, the first of the range, becomes the last
    // one in view. With 5 visible rows, for example, the top row would be 26.
    EXPECT_EQ(g.TopRow(), 30 - visible + 1);
}

// ------------------------------------------------------------------------------ on the cluster

using Answers = testui::Messages;

class GridSql : public testdb::DbSuite {
protected:
    void SetUp() override
    {
        // The base class goes first because it prepares the connection that db() gives out. The
        // table is then dropped and made anew, so a test may delete or mark rows without affecting
        // the next one.
        DbSuite::SetUp();
        db().exec("DROP TABLE IF EXISTS tst_grade; "
                  "CREATE TABLE tst_grade (ind integer PRIMARY KEY, grupo varchar(10), nome varchar(40), "
                  "login varchar(40), obs text, quando timestamp(0), apagado integer DEFAULT 0);");
        // Six values for seven columns: apagado takes its default of 0. The login is stored
        // encrypted and the note has two lines, so the fill has something to decrypt and something
        // to shorten.
        db().exec("INSERT INTO tst_grade VALUES ($1, $2, $3, $4, $5, $6)",
                  {1, "A", "Ana", CryptText("ana.l", 1), "linha 1\r\nlinha 2", "2024-03-05 08:07:00"});
        // The note with blanks around it must come out trimmed, and the group made of blanks must
        // not open a group of its own.
        db().exec("INSERT INTO tst_grade VALUES (2, 'A', 'Bia', NULL, NULL, NULL), (3, 'B', 'Caio', NULL, "
                  "'  só  ', NULL), (4, '  ', 'Duda', NULL, NULL, NULL)");
    }
};

TEST_F(GridSql, FillWithPrefixesGroupsAndNulls)
{
    TWStringGrid g;
    g.ColGroup = 1;
    // The prefixes of the column names steer the fill: PASS_1# decrypts the login and leaves
    // "Login" as the title, mm_ keeps the first line of a long text, dh_ shows date and time. The
    // text between ## marks stands for a quoted one, so the query must run as if it held 'Zé'.
    ASSERT_TRUE(FillGridFromSql(db(),
                                "/*TITULO#Teste*/ SELECT ind, grupo, nome, login AS \"PASS_1#Login\", obs AS mm_obs, "
                                "quando AS dh_quando FROM tst_grade WHERE nome <> ##Zé## ORDER BY ind",
                                &g, "R,L,L,L,L,C", "40,0,100%,80,80,100"));
    EXPECT_EQ(g.RecordCount, 4);
    EXPECT_EQ(g.ColCount(), 6);
    EXPECT_EQ(g.Cells(3, 0), "Login");
    EXPECT_EQ(g.Cells(4, 0), "mm_obs");
    const QStringList expected[] = {
        {"", "A", "", "", "", ""},  // group A
        {"1", "A", "Ana", "ana.l", "linha 1", "05/03/2024 08:07"},
        {"2", "A", "Bia", "", "", ""},
        {"", "B", "", "", "", ""},  // group B
        {"3", "B", "Caio", "", "só", ""},
        {"4", "", "Duda", "", "", ""},  // a blank group value joins the running group
    };
    // One title row, two group rows and four records make 7. RecordCount above is 4, since group
    // rows are not records.
    ASSERT_EQ(g.RowCount(), 7);
    for (int r = 0; r < 6; ++r) {
        QStringList got;
        for (int c = 0; c < 6; ++c)
            got << g.Cells(c, r + 1);
        EXPECT_EQ(got, expected[r]) << r;
    }
    EXPECT_EQ(g.RowKind(1), TWRowKind::Group);
    EXPECT_EQ(g.RowKind(4), TWRowKind::Group);
    EXPECT_EQ(g.RowKind(2), TWRowKind::Data);
    EXPECT_EQ(g.RowHeights(1), g.RowGroupHeight);
    EXPECT_EQ(g.RowHeights(2), g.DefaultRowHeight());
    EXPECT_EQ(g.ColsAlignment.value(0), "R");
    EXPECT_EQ(g.ColWidths(0), 40);

    // refill: empty result leaves one empty data row, no groups, count 0
    ASSERT_TRUE(FillGridFromSql(db(), "SELECT ind, grupo FROM tst_grade WHERE ind < 0", &g));
    // The second fill replaces the old rows completely: no group heading and no old text may
    // remain in the one row that is left.
    EXPECT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.RecordCount, 0);
    EXPECT_EQ(g.Cells(0, 1), "");
    EXPECT_EQ(g.RowKind(1), TWRowKind::Data);
}

// The fill keeps the values of the grid's data columns beside the cells: keys and dates are read
// from there whatever the cells show; group rows hold none, and a row emptied, added or filled again
// drops what it held before.
TEST_F(GridSql, KeysAndDatesKeptAsDataOfTheRows)
{
    TWStringGrid g;
    g.ColGroup = 1;
    // Set before the fill, which keeps values just for the columns named here: the key in column 0
    // and the date in column 3.
    g.ColsData = {0, 3};
    ASSERT_TRUE(
        FillGridFromSql(db(), "SELECT ind, grupo, nome, quando::date AS d_quando FROM tst_grade ORDER BY ind", &g));
    // Lists the key of each row below the title, with -1 for a row that has none, so that one
    // comparison shows both the order of the rows and which of them are group rows.
    auto keys = [&g] {
        QList<int> out;
        for (int r = g.FixedRows(); r < g.RowCount(); ++r)
            out << g.RowKey(r, 0);
        return out;
    };
    // group A, Ana, Bia, group B, Caio, Duda
    EXPECT_EQ(keys(), QList<int>({-1, 1, 2, -1, 3, 4}));
    EXPECT_EQ(g.Cells(3, 2), "05/03/2024");
    // The data keeps the value as a date, while the cell shows it as text, so nobody has to read
    // the text back to get the day.
    EXPECT_EQ(g.RowData(2, 3), QVariant(QDate(2024, 3, 5)));
    EXPECT_FALSE(g.RowData(3, 3).isValid()) << "a NULL keeps nothing";
    EXPECT_FALSE(g.RowData(2, 2).isValid()) << "a column not kept";
    EXPECT_FALSE(g.RowData(0, 0).isValid()) << "the title row";

    // the key column shows numbers on every row, group rows too, none of them its key
    for (int r = g.FixedRows(); r < g.RowCount(); ++r)
        g.setCells(0, r, QString::number(100 + r));
    g.SelectAll();  // every row can be selected (no ColIndice)
    EXPECT_EQ(g.SelectedCount(), 6);
    // Six rows are selected but two of them are groups, which have no key: the list leaves them
    // out and does not return -1 for them.
    EXPECT_EQ(SelectedKeys(&g, 0), QList<int>({1, 2, 3, 4}));
    EXPECT_EQ(g.SelectedKey(0, 0), -1) << "group A";
    // Key 3 belongs to Caio in grid row 5, after two group rows. The text "102" shown in row 2 is
    // no key, so the search after it finds nothing and leaves the selection where it was.
    g.SelectRowByKey(0, 3);
    EXPECT_EQ(g.Selection(), QVector<int>({5}));
    g.SelectRowByKey(0, 102);
    EXPECT_EQ(g.Selection(), QVector<int>({5})) << "a text shown is no key";
    g.setCells(2, 5, "7");
    EXPECT_EQ(g.SelectedKey(2), -1) << "a column not kept holds no key, whatever it shows";

    // filled again over the same rows, sorted the other way and not grouped: every row its new key
    g.ColGroup = -1;
    // The last argument, false, fills over the existing rows without clearing them first. That is
    // the case in which an old key could survive under a new record, so the order is reversed to
    // make that visible.
    ASSERT_TRUE(FillGridFromSql(db(), "SELECT ind, grupo, nome FROM tst_grade ORDER BY ind DESC", &g, {}, {}, true,
                                true, false));
    EXPECT_EQ(keys(), QList<int>({4, 3, 2, 1}));
    EXPECT_FALSE(g.RowData(2, 3).isValid()) << "a column past the query's";
    // and grouped without clearing first: a group row where a data row was keeps nothing of it
    g.ColGroup = 1;
    ASSERT_TRUE(FillGridFromSql(db(), "SELECT ind, grupo, nome FROM tst_grade WHERE ind <= 2 ORDER BY ind", &g, {}, {},
                                true, true, false));
    EXPECT_EQ(keys(), QList<int>({-1, 1, 2}));

    // rows cut and added again come empty; emptied rows drop their keys unless their column is kept
    g.setRowCount(3);
    // The rows from 3 on were cut away, so the group row and Bia's predecessor, Ana, keep their
    // state while the three rows added back start without keys.
    g.setRowCount(6);
    EXPECT_EQ(keys(), QList<int>({-1, 1, -1, -1, -1}));
    // The arguments after the first name columns that are left alone: keeping column 0 keeps its
    // key as well, while keeping 2 and 3 clears column 0 and the key with it.
    g.ClearRows(-1, 0);
    EXPECT_EQ(g.RowKey(2, 0), 1);
    g.ClearRows(-1, 2, 3);
    EXPECT_EQ(g.RowKey(2, 0), -1);
}

TEST_F(GridSql, FillErrorIsShownNotRaised)
{
    // Must exist before the fill fails, because it takes the message that would otherwise wait for
    // a user to close it.
    Answers a;
    TWStringGrid g;
    EXPECT_FALSE(FillGridFromSql(db(), "SELECT x FROM nao_existe", &g));
    ASSERT_EQ(a.texts.size(), 1);
    EXPECT_TRUE(a.texts[0].contains("nao_existe"));
    EXPECT_EQ(g.RowCount(), 2);
}

TEST_F(GridSql, SelectedRowsDeleteMarkRecover)
{
    TWStringGrid g;
    g.ColsData = {0};
    ASSERT_TRUE(FillGridFromSql(db(), "SELECT ind, nome FROM tst_grade ORDER BY ind", &g));
    Answers a;
    // nothing selected: nothing asked
    EXPECT_FALSE(DeleteSelectedGridRows(db(), &g, "tst_grade", "", "itens", "item", 0, "ind"));
    EXPECT_TRUE(a.texts.isEmpty());

    // Rows 1 and 3 hold the keys 1 and 3 because the query sorts by ind and has no groups. The
    // answer No must leave all four records in place.
    g.SelectRow(1);
    g.AddRowToSelection(3);
    a.answer = QMessageBox::No;
    EXPECT_FALSE(DeleteSelectedGridRows(db(), &g, "tst_grade", "", "itens", "item", 0, "ind"));
    EXPECT_EQ(QueryValue(db(), "SELECT count(*) FROM tst_grade"), "4");
    a.answer = QMessageBox::Yes;
    EXPECT_TRUE(MarkSelectedGridRows(db(), &g, "tst_grade", 1, "itens", "item", 0, "apagado", "ind"));
    EXPECT_EQ(QueryValue(db(), "SELECT string_agg(ind::text, ',' ORDER BY ind) FROM tst_grade WHERE apagado = 1"),
              "1,3");
    // Value 0 in the mark column brings a record back, and the question changes to "Recuperar".
    // With a single row it is also worded in the singular.
    g.SelectRow(3);
    EXPECT_TRUE(MarkSelectedGridRows(db(), &g, "tst_grade", 0, "itens", "item", 0, "apagado", "ind"));
    EXPECT_EQ(QueryValue(db(), "SELECT apagado FROM tst_grade WHERE ind = 3"), "0");
    // The grid is not filled again after the marking, so rows 2 and 4 still hold the keys 2 and 4.
    g.SelectRow(2);
    g.AddRowToSelection(4);
    EXPECT_TRUE(DeleteSelectedGridRows(db(), &g, "tst_grade", "", "itens", "item", 0, "ind"));
    EXPECT_EQ(QueryValue(db(), "SELECT string_agg(ind::text, ',' ORDER BY ind) FROM tst_grade"), "1,3");
    // Marking with 1 asks the same question as deleting, which is why "Excluir os 2" appears three
    // times: the refused delete, the marking and the real delete.
    EXPECT_EQ(a.texts, QStringList({"Excluir os 2 itens selecionados?", "Excluir os 2 itens selecionados?",
                                    "Recuperar o item selecionado?", "Excluir os 2 itens selecionados?"}));

    // The list is checked before anything is deleted: the "1" in front of the bad "x" must still
    // be in the table afterwards. A question passed by the caller, as in the next call, replaces
    // the built-in one.
    EXPECT_THROW(DeleteListedRecords(db(), {"1", "x"}, "tst_grade", "", "itens", "item", "ind"), WError);
    EXPECT_EQ(QueryValue(db(), "SELECT count(*) FROM tst_grade"), "2");  // nothing deleted
    EXPECT_TRUE(DeleteListedRecords(db(), {"1"}, "tst_grade", "Apagar?", "itens", "item", "ind"));
    EXPECT_EQ(a.texts.last(), "Apagar?");
    EXPECT_EQ(QueryValue(db(), "SELECT count(*) FROM tst_grade"), "1");
}

TEST_F(GridSql, EmployeesAndUndoDismissal)
{
    // A session table of the same name stands in front of the register (temporary tables are found first).
    db().exec("CREATE TEMP TABLE Funcionarios (FUNC_IND integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, "
              "FUNC_NOME char(50), FUNC_DT_ADM timestamp(0), FUNC_DT_DEM timestamp(0), FUNC_AVULSO integer DEFAULT 0)");
    const qint64 a = InsertReturningKey(db(),
                                        "INSERT INTO Funcionarios (FUNC_NOME, FUNC_DT_ADM, FUNC_DT_DEM, FUNC_AVULSO) "
                                        "VALUES ($1, $2, $3, 1) RETURNING FUNC_IND",
                                        {"Ana Lima", QDate(2020, 1, 2), QDate(2024, 5, 6)});
    // FUNC_AVULSO is left out here and takes its default, so the two rows show 1 and 0 in the last
    // column.
    const qint64 b = InsertReturningKey(
        db(), "INSERT INTO Funcionarios (FUNC_NOME, FUNC_DT_ADM, FUNC_DT_DEM) VALUES ($1, $2, $3) RETURNING FUNC_IND",
        {"Bruno", QDate(2021, 3, 4), QDate(2024, 7, 8)});
    TWStringGrid g;
    g.ColsData = {0};
    ASSERT_TRUE(FillGridFromSql(db(),
                                "SELECT FUNC_IND, FUNC_NOME AS \"Nome\", FUNC_DT_ADM AS \"D_Admissão\", FUNC_AVULSO "
                                "FROM Funcionarios WHERE FUNC_DT_DEM IS NOT NULL ORDER BY FUNC_IND",
                                &g));
    EXPECT_EQ(g.Cells(1, 0), "Nome");
    EXPECT_EQ(g.Cells(2, 0), "D_Admissão");
    EXPECT_EQ(g.Cells(1, 1), "Ana Lima");  // char(50) padding trimmed
    EXPECT_EQ(g.Cells(2, 1), "02/01/2020");
    EXPECT_EQ(g.Cells(3, 1), "1");
    EXPECT_EQ(g.Cells(3, 2), "0");

    Answers ans;
    // the caller's writer gets the keys once the question is answered
    const auto desfazer = [this](const QList<int>& keys) {
        for (int k : keys)
            db().exec("UPDATE Funcionarios SET FUNC_DT_DEM = NULL WHERE FUNC_IND = $1", {k});
    };
    g.SelectRow(1);
    g.AddRowToSelection(2);
    // The routine asks the question and reads the keys from the grid's data; the update itself is
    // done by the function passed in. The second call has one row selected and must ask in the
    // singular.
    EXPECT_TRUE(UndoDismissalSelected(&g, 0, desfazer));
    g.SelectRow(1);
    EXPECT_TRUE(UndoDismissalSelected(&g, 0, desfazer));
    EXPECT_EQ(ans.texts, QStringList({"Desfazer a demissão dos 2 funcionários selecionados?",
                                      "Desfazer a demissão do funcionário selecionado?"}));
    EXPECT_EQ(QueryValue(db(), "SELECT count(*) FROM Funcionarios WHERE FUNC_IND IN ($1, $2) AND FUNC_DT_DEM IS NULL",
                         {a, b}),
              "2");
}

TEST_F(GridSql, StringListWithBar)
{
    QWidget w;
    QProgressBar bar(&w);
    // The window has to be shown, or isVisible() of the bar would be false from the start and the
    // checks that it gets hidden would prove nothing.
    w.show();
    QList<int> values;
    QObject::connect(&bar, &QProgressBar::valueChanged, [&](int v) { values << v; });
    EXPECT_EQ(QueryToStringList(db(), "SELECT ind, nome FROM tst_grade ORDER BY ind", &bar),
              QStringList({"1;Ana", "2;Bia", "3;Caio", "4;Duda"}));
    EXPECT_EQ(bar.maximum(), 4);
    // A new progress bar stands at -1, so the initial 0 is reported as a change as well; then
    // comes one step for each of the four records.
    EXPECT_EQ(values, QList<int>({0, 1, 2, 3, 4}));
    EXPECT_FALSE(bar.isVisible());
    // Shown again because the successful call has hidden it. The bar must also disappear when the
    // query fails and the exception passes through.
    bar.show();
    EXPECT_THROW(QueryToStringList(db(), "SELECT x FROM nao_existe", &bar), PgError);
    EXPECT_FALSE(bar.isVisible());
}

TEST_F(GridSql, JpegAfterHeader)
{
    QImage img(8, 6, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray jpeg;
    QBuffer buf(&jpeg);
    buf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(img.save(&buf, "JPEG"));
    // The header ends in 0xFF, the byte a JPEG begins with, so the data reads FF FF D8. A search
    // that gave up after the first FF would miss the picture behind it.
    const QImage back = JpegFromBytes(QByteArray("HEADER\xFF") + jpeg);
    EXPECT_EQ(back.size(), QSize(8, 6));
    // Data without a picture gives a null image and raises no error, so callers have to test for
    // it.
    EXPECT_TRUE(JpegFromBytes("no picture here").isNull());
}

}  // namespace

int main(int argc, char** argv)
{
    // Created ahead of the test run because the grids, dialogs and events in these tests need a
    // running Qt application.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
