// The flat in-cell editors and the editable grid, driven by their keys and clicks (offscreen).
#include "ControlsTestSupport.h"
#include "TWEdit.h"
#include "TWFlatComboEdit.h"
#include "TWStringGridEdit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

namespace {

// A grid of five columns: key (hidden), name, amount, date, department; three data rows.
// ColsEdit: columns 1 to 4 editable, 2 skipped by Tab when marked "0".
struct GridFixture {
    QWidget window;
    TWStringGridEdit* grid;
    // One entry per OnAfterCellEdit call, as column, row and reported value, oldest first, so
    // last() is the newest edit.
    QList<std::tuple<int, int, QString>> edits;

    GridFixture()
    {
        grid = new TWStringGridEdit(&window);
        // Columns run from 0 to 5 and row 0 is the header, so the data sits in rows 1 to 3.
        // Columns 0 and 5 get width 0 below.
        grid->setColCount(6);
        grid->setRowCount(4);
        grid->ColsEdit = {"0", "1", "1", "1", "1", "0"};
        grid->ColsWidth = {"0", "120", "90", "90", "120", "0"};
        grid->ApplyColsWidth();
        grid->setCells(1, 1, "Ana");
        // Cells hold a plain number with a decimal comma. The calculator editor adds the grouping
        // dots and the second decimal only for display.
        grid->setCells(2, 1, "3456,5");
        grid->setCells(3, 1, "05/03/2026");
        grid->setCells(4, 1, "Produção");
        grid->setCells(5, 1, "2");
        grid->setCells(1, 2, "Bruno");
        grid->setCells(4, 2, "Setor antigo");
        // Key 99 is in no ComboItemsValues entry, which gives the tests a cell whose key can't be
        // looked up.
        grid->setCells(5, 2, "99");
        grid->setCells(1, 3, "Carla");
        // The two lists are parallel: entry i of ComboItems has its key at i in ComboItemsValues.
        // The key "++" marks the entry that asks for a new item.
        grid->ComboItems = {"Administração", "Produção", "Novo..."};
        grid->ComboItemsValues = {"1", "2", "++"};
        // The grid asks this for each cell it is about to edit, and the answers go back through
        // the reference parameters. Without this handler no editor opens.
        grid->OnBeforeCellSelect = [](int col, int, bool& show, bool&, TWStringGridEdit::TComboStyle& style,
                                      int& colInd) {
            show = col >= 1 && col <= 4;
            style = col == 2   ? TWStringGridEdit::esCalc
                    : col == 3 ? TWStringGridEdit::esDate
                    : col == 4 ? TWStringGridEdit::esCombo
                               : TWStringGridEdit::esText;
            // Only the list column has a separate key column: row 1 shows "Produção" in column 4
            // and keeps its key "2" in column 5.
            if (col == 4)
                colInd = 5;
        };
        grid->OnAfterCellEdit = [this](int col, int row, TWStringGridEdit::TComboStyle, QString& v) {
            edits << std::make_tuple(col, row, v);
        };
        window.resize(640, 300);
        grid->setGeometry(0, 0, 620, 280);
        // The window must be shown and active before a test starts, because the editors depend on
        // keyboard focus and Qt gives none in an inactive window.
        window.show();
        window.activateWindow();
        (void)QTest::qWaitForWindowActive(&window);
        settleEvents();
    }
    QWidget* focused() const { return QApplication::focusWidget(); }
};

}  // namespace

TEST(FlatEditors, ListTypingAndBackspaceFollowTheText)
{
    QWidget w;
    auto* cb = new TWFlatComboBox(&w);
    cb->setItems({"A", "B"});
    cb->setItemsValues({"1", "2"});
    w.show();
    cb->setFocus();
    int changes = 0;
    QObject::connect(cb, &TWFlatComboBox::OnUserChange, [&] { ++changes; });
    // The lower-case letter matches the item "B", and the control takes the item's spelling and
    // its key.
    QTest::keyClicks(cb, "b");
    EXPECT_EQ(cb->text(), "B");
    EXPECT_FALSE(cb->hasSelectedText());
    EXPECT_EQ(cb->value(), "2");
    // With nothing selected and the cursor at the end, Backspace removes the whole one-letter
    // text, and the key goes with it.
    QTest::keyClick(cb, Qt::Key_Backspace);
    EXPECT_EQ(cb->text(), "");
    EXPECT_EQ(cb->value(), "");
    // One change for the letter and one for Backspace; the bound is a minimum, so extra
    // notifications are allowed.
    EXPECT_GE(changes, 2);

    // A text that after Backspace equals an item takes its key.
    cb->setItems({"AB", "A"});
    cb->setItemsValues({"7", "8"});
    cb->setText("AB");
    // The cursor goes to the end so that Backspace removes the "B". The remaining "A" is the
    // second item, hence key "8".
    cb->setCursorPosition(2);
    QTest::keyClick(cb, Qt::Key_Backspace);
    EXPECT_EQ(cb->text(), "A");
    EXPECT_EQ(cb->value(), "8");
}

TEST(FlatEditors, NewItemGoesBeforeThePlusEntryOrNowhere)
{
    QWidget w;
    auto* cb = new TWFlatComboBox(&w);
    cb->setItems({"A", "Novo...", "Z"});
    cb->setItemsValues({"1", "++", "9"});
    QString answer;
    // The handler returns the new key in its first argument and the text in its second. The
    // variable is captured by reference, so each pick below gets the answer set just before it.
    cb->OnNewItem = [&](QString& v, QString& item, QString&) {
        v = answer;
        item = "Nova";
    };
    // A key of "0" means no new item: nothing is inserted or selected, although the handler did
    // supply a text.
    answer = "0";
    cb->pickItem(1);
    EXPECT_EQ(cb->value(), "");
    EXPECT_EQ(cb->items(), (QStringList{"A", "Novo...", "Z"}));
    answer = "5";
    // Index 1 is still the "++" entry because the refused pick inserted nothing. Now "Nova" takes
    // index 1, and "++" and "Z" move to 2 and 3 in both lists.
    cb->pickItem(1);
    EXPECT_EQ(cb->value(), "5");
    EXPECT_EQ(cb->text(), "Nova");
    EXPECT_EQ(cb->items(), (QStringList{"A", "Nova", "Novo...", "Z"}));
    EXPECT_EQ(cb->itemsValues(), (QStringList{"1", "5", "++", "9"}));
}

TEST(FlatEditors, CalculatorPad)
{
    QWidget w;
    auto* c = new TWFlatComboCalc(&w);
    w.show();
    c->setFocus();
    struct Case {
        const char* start;
        // Digits are passed as their own value, 0 and 2 here, next to the named pad keys.
        std::vector<int> keys;
        const char* shown;
    } cases[] = {
        {"5", {TWComboCalc::padComma}, "5,"},
        {"-3", {TWComboCalc::padComma}, "-3,"},
        {"0", {TWComboCalc::padComma}, "0,"},
        {"12", {TWComboCalc::padDiv, 0, TWComboCalc::padEquals}, "0,00"},
        {"abc", {TWComboCalc::padAdd, 2, TWComboCalc::padEquals}, "2,00"},  // no number counts as 0
        {"1.234,5", {TWComboCalc::padMul, 2, TWComboCalc::padEquals}, "2.469,00"},
    };
    // One control serves all cases, so each sets its own text and cursor, then closes the pad at
    // the end. Division by zero is expected to show "0,00", and 1.234,5 times 2 shows "2.469,00".
    for (const Case& k : cases) {
        c->setText(QString::fromUtf8(k.start));
        c->setCursorPosition(c->text().size());
        c->openCombo();
        for (int key : k.keys)
            c->padPress(key);
        EXPECT_EQ(c->text(), QString::fromUtf8(k.shown)) << k.start;
        c->closeCombo();
    }
}

TEST(FlatEditors, DateHasNoLowerLimit)
{
    TWFlatComboDate d;
    d.setText("31/12/1949");
    EXPECT_EQ(d.date(), QDate(1949, 12, 31));
    // Day and month may have a single digit.
    d.setText("3/1/1890");
    EXPECT_EQ(d.date(), QDate(1890, 1, 3));
    // A day the month doesn't have gives an invalid date; it doesn't roll over into March.
    d.setText("31/02/2026");
    EXPECT_FALSE(d.date().isValid());
}

TEST(FlatEditors, ClickOutsideClosesTheDropDownAndTheFilterIsInstalledOnce)
{
    GridFixture f;
    f.grid->EditCell(4, 1);
    TWFlatComboBox* cb = f.grid->ComboEditor();
    ASSERT_FALSE(cb->isHidden());
    cb->toggleCombo();
    ASSERT_TRUE(cb->isComboOpen());
    // A press in the drop-down panel keeps it open.
    QTest::mousePress(cb->panel(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(cb->isComboOpen());
    // The release may pick the entry under the pointer and close the list, so the list is reopened
    // if needed before the next check.
    QTest::mouseRelease(cb->panel(), Qt::LeftButton, {}, QPoint(5, 5));
    if (!cb->isComboOpen())
        cb->toggleCombo();
    ASSERT_TRUE(cb->isComboOpen());
    // A press on a grid cell closes it.
    const QRect other = f.grid->visualRect(f.grid->model()->index(f.grid->modelRow(3), 1));
    QTest::mousePress(f.grid->viewport(), Qt::LeftButton, {}, other.center());
    // Checked before the release, because the press alone has to close the list.
    EXPECT_FALSE(cb->isComboOpen());
    QTest::mouseRelease(f.grid->viewport(), Qt::LeftButton, {}, other.center());
    settleEvents();

    f.grid->EditCell(2, 1);
    f.grid->CalcEditor()->toggleCombo();
    f.grid->CalcEditor()->closeCombo();
    f.grid->EditCell(3, 1);
    f.grid->DateEditor()->toggleCombo();
    f.grid->DateEditor()->closeCombo();
    // The counter belongs to the class, so it also covers drop-downs opened by earlier tests in
    // the same process. It must stay at 1 however many editors open theirs.
    EXPECT_EQ(TWFlatComboEdit::MouseFilterInstalls(), 1);
}

TEST(EditGrid, WithoutHandlerItIsAPlainGrid)
{
    TWStringGridEdit grid;
    grid.setColCount(2);
    grid.setRowCount(3);
    grid.show();
    grid.setCurrentIndex(grid.model()->index(1, 1));
    EXPECT_EQ(grid.ActiveEditor(), nullptr);
    // -1 stands for no cell being edited.
    EXPECT_EQ(grid.ColEditing, -1);
}

TEST(EditGrid, CalculatorCellShowsMoneyAndWritesTheNumber)
{
    GridFixture f;
    f.grid->EditCell(2, 1);
    TWFlatComboCalc* c = f.grid->CalcEditor();
    ASSERT_EQ(f.grid->ActiveEditor(), c);
    EXPECT_EQ(c->text(), "3.456,50");
    // A change written back: clear and type the same amount.
    QTest::keyClick(c, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(c, "3456,5");
    // No Enter or Tab was sent, so typing alone writes the cell, and without the grouping dot the
    // editor displays.
    EXPECT_EQ(f.grid->Cells(2, 1), "3456,5");
    // Clearing writes an empty cell.
    QTest::keyClick(c, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(c, Qt::Key_Backspace);
    // An emptied editor must not turn into a zero amount, and the change is still reported, with
    // an empty value.
    EXPECT_EQ(f.grid->Cells(2, 1), "");
    ASSERT_FALSE(f.edits.isEmpty());
    EXPECT_EQ(f.edits.last(), std::make_tuple(2, 1, QString()));
}

TEST(EditGrid, DateCellWritesTheDateOrNothing)
{
    GridFixture f;
    f.grid->EditCell(3, 1);
    TWFlatComboDate* d = f.grid->DateEditor();
    EXPECT_EQ(d->text(), "05/03/2026");
    d->pickDate(QDate(1949, 12, 31));
    EXPECT_EQ(f.grid->Cells(3, 1), "31/12/1949");
    QTest::keyClick(d, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(d, Qt::Key_Backspace);
    EXPECT_EQ(f.grid->Cells(3, 1), "");
}

TEST(EditGrid, ListCellWithKeyColumnWritesKeyAndText)
{
    GridFixture f;
    f.grid->EditCell(4, 1);
    TWFlatComboBox* cb = f.grid->ComboEditor();
    EXPECT_EQ(cb->text(), "Produção");
    EXPECT_EQ(cb->value(), "2");
    cb->pickItem(0);
    EXPECT_EQ(f.grid->Cells(4, 1), "Administração");
    EXPECT_EQ(f.grid->Cells(5, 1), "1");
    // With a key column, the value reported after an edit is the key, not the text shown.
    EXPECT_EQ(f.edits.last(), std::make_tuple(4, 1, QString("1")));

    // A key missing from the list shows the cell's own text.
    f.grid->EditCell(4, 2);
    // The grid reuses one list editor, so the pointer taken for row 1 now shows row 2.
    EXPECT_EQ(cb->value(), "");
    EXPECT_EQ(cb->text(), "Setor antigo");

    // "++" asks the window for the new entry, which goes before it.
    f.grid->OnComboNewItem = [](int, int, QString& ind, QString& desc, QString&) {
        ind = "7";
        desc = "Expedição";
    };
    cb->pickItem(2);
    EXPECT_EQ(f.grid->Cells(4, 2), "Expedição");
    EXPECT_EQ(f.grid->Cells(5, 2), "7");
    // The grid's own list grows too, so cells edited later also offer the new entry: "7" takes
    // index 2 and "++" moves to 3.
    EXPECT_EQ(f.grid->ComboItemsValues, (QStringList{"1", "2", "7", "++"}));
}

TEST(EditGrid, EnterInAnOpenListTakesTheHighlightedEntryAndEnterIsReported)
{
    GridFixture f;
    QList<std::pair<int, QString>> enters;
    f.grid->OnAfterPressEnterOnCell = [&](int col, int, TWStringGridEdit::TComboStyle, QString& v) {
        enters << std::make_pair(col, v);
    };
    f.grid->EditCell(4, 1);
    TWFlatComboBox* cb = f.grid->ComboEditor();
    QTest::keyClick(cb, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(cb->isComboOpen());
    QTest::keyClick(cb, Qt::Key_Up);  // Produção -> Administração; no move of the grid's cell while open
    EXPECT_EQ(f.grid->RowEditing, 1);
    QTest::keyClick(cb, Qt::Key_Return);
    EXPECT_FALSE(cb->isComboOpen());
    EXPECT_EQ(f.grid->Cells(4, 1), "Administração");
    EXPECT_EQ(f.grid->Cells(5, 1), "1");
    EXPECT_TRUE(enters.isEmpty()) << "the Enter that picks is no Enter on the cell";
    QTest::keyClick(cb, Qt::Key_Return);
    // The second Enter finds the list closed and so counts as Enter on the cell. It reports the
    // text, while OnAfterCellEdit reports the key.
    EXPECT_EQ(enters, (QList<std::pair<int, QString>>{{4, "Administração"}}));
}

TEST(EditGrid, TabShiftTabUpDownMoveBetweenEditableCells)
{
    GridFixture f;
    // Marks column 2 as skipped by Tab. The select handler would still show an editor there, so
    // the skip comes from this list alone.
    f.grid->ColsEdit = {"0", "1", "0", "1", "1", "0"};
    f.grid->EditCell(1, 1);
    TWEdit* t = f.grid->TextEditor();
    ASSERT_EQ(f.focused(), t);
    EXPECT_EQ(t->text(), "Ana");
    typeText(t, "X");
    EXPECT_EQ(f.grid->Cells(1, 1), "X");

    QTest::keyClick(t, Qt::Key_Tab);  // column 2 is skipped
    EXPECT_EQ(f.grid->ColEditing, 3);
    EXPECT_EQ(f.focused(), f.grid->DateEditor());
    QTest::keyClick(f.grid->DateEditor(), Qt::Key_Tab);
    EXPECT_EQ(f.grid->ColEditing, 4);
    QTest::keyClick(f.grid->ComboEditor(), Qt::Key_Tab);  // last editable column: next row, first column
    EXPECT_EQ(std::make_pair(f.grid->ColEditing, f.grid->RowEditing), std::make_pair(1, 2));
    QTest::keyClick(t, Qt::Key_Backtab, Qt::ShiftModifier);  // back to the previous row's last column
    EXPECT_EQ(std::make_pair(f.grid->ColEditing, f.grid->RowEditing), std::make_pair(4, 1));
    QTest::keyClick(f.grid->ComboEditor(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(f.grid->ColEditing, 3);

    QTest::keyClick(f.grid->DateEditor(), Qt::Key_Down);
    EXPECT_EQ(std::make_pair(f.grid->ColEditing, f.grid->RowEditing), std::make_pair(3, 2));
    QTest::keyClick(f.grid->DateEditor(), Qt::Key_Up);
    // The first Up returns from row 2 to row 1; this one would reach the header, so the cell being
    // edited stays.
    QTest::keyClick(f.grid->DateEditor(), Qt::Key_Up);  // nothing above the first data row
    EXPECT_EQ(std::make_pair(f.grid->ColEditing, f.grid->RowEditing), std::make_pair(3, 1));

    // Tab in the last editable cell only hides the editor.
    f.grid->EditCell(4, 3);
    ASSERT_EQ(f.grid->currentIndex().row(), f.grid->modelRow(3));
    ASSERT_EQ(f.grid->ActiveEditor(), f.grid->ComboEditor());
    QTest::keyClick(f.grid->ComboEditor(), Qt::Key_Tab);
    EXPECT_EQ(f.grid->ActiveEditor(), nullptr);
    // The current cell stays on the last row even though no editor is open.
    EXPECT_EQ(f.grid->currentIndex().row(), f.grid->modelRow(3));
}

TEST(EditGrid, LeavingTheGridHidesTheEditorAndEditorsSitInTheCell)
{
    GridFixture f;
    auto* outside = new QLineEdit(&f.window);
    // Placed just below the grid, which ends at 280, so it is a focus target outside it.
    outside->setGeometry(0, 282, 100, 16);
    outside->show();
    f.grid->EditCell(1, 1);
    ASSERT_NE(f.grid->ActiveEditor(), nullptr);
    // The model has no header row, so grid row 1 is model row 0.
    const QRect cell = f.grid->visualRect(f.grid->model()->index(0, 1));
    EXPECT_EQ(f.grid->TextEditor()->geometry(), f.grid->EditorRect(TWStringGridEdit::esText, cell));
    // The text editor moves in by 4 and down by 2 and gives up 4 in width and 3 in height, so its
    // right edge stays at 110. The other styles use smaller insets.
    EXPECT_EQ(f.grid->EditorRect(TWStringGridEdit::esText, QRect(10, 20, 100, 18)), QRect(14, 22, 96, 15));
    EXPECT_EQ(f.grid->EditorRect(TWStringGridEdit::esCalc, QRect(10, 20, 100, 18)), QRect(11, 20, 98, 17));
    EXPECT_EQ(f.grid->EditorRect(TWStringGridEdit::esCombo, QRect(10, 20, 100, 18)), QRect(11, 20, 99, 17));
    outside->setFocus();
    EXPECT_EQ(f.grid->ActiveEditor(), nullptr);
}

int main(int argc, char** argv)
{
    // Qt needs the application object before any widget is created, so it must exist before the
    // tests run.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
