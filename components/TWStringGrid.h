#pragma once
// The grid of every list window: a text matrix whose row 0 holds the titles, per-column widths in
// pixels or percent of the free width, display codes, optional columns the user shows or hides (kept
// in the settings store), full-width group and total rows, and a multi-row selection kept as an
// ordered list of row numbers, apart from Qt's current cell.
//
// Rows are numbered as the grid's cells: row 0 is the title row when FixedRows() is 1; the view shows
// the title row in its header, so it stays fixed while scrolling.

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QHeaderView>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVariant>
#include <QVector>

#include <functional>
#include <utility>

class QPainter;
class TWRegistry;
class TWStringGrid;

// What a row is; printing and painting go by this, never by the row's height.
enum class TWRowKind { Data, Group, Total };

enum class TWPrinterOrientation { Portrait, Landscape };

// What the cells of a column hold, for exports that write typed cells: texts, whole numbers, decimal
// numbers (the grid's "," decimal texts), dates and date-times (the server's ISO texts).
enum class TWColumnKind { Text, Integer, Number, Date, DateTime };

// Display text of a data cell for a display code (first character of a ColsAlignment entry):
// "M" money, "F"/"G" %g, "E" %g with at least two decimals; others unchanged. red: negative money.
QString GridDisplayText(QChar code, const QString& text, bool* red = nullptr);

class TWStringGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TWStringGridModel(TWStringGrid* grid);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void reset()
    {
        beginResetModel();
        endResetModel();
    }
    void cellChanged(int col, int modelRow) { emit dataChanged(index(modelRow, col), index(modelRow, col)); }
    void headerChanged(int col) { emit headerDataChanged(Qt::Horizontal, col, col); }

private:
    TWStringGrid* m_grid;
};

class TWStringGrid : public QTableView {
    Q_OBJECT
public:
    explicit TWStringGrid(QWidget* parent = nullptr);
    ~TWStringGrid() override;

    // --- cells -----------------------------------------------------------------------------------
    int ColCount() const { return m_colCount; }
    void setColCount(int n);
    int RowCount() const { return m_cells.size(); }
    // A value not above FixedRows becomes FixedRows + 1 (there is always one data row).
    void setRowCount(int n);
    int FixedRows() const { return m_fixedRows; }
    void setFixedRows(int n);  // 0 (no title row) or 1
    QString Cells(int col, int row) const;
    void setCells(int col, int row, const QString& text);
    TWRowKind RowKind(int row) const;
    void setRowKind(int row, TWRowKind kind);
    // What a row stands for, kept as data beside its cells: the value of each column of ColsData
    // as the fill from SQL read it (a key, a date), never read back from the text shown. Invalid
    // when the row has none there: a group or total row, a NULL, a column not kept.
    QVariant RowData(int row, int col) const;
    void setRowData(int row, int col, const QVariant& value);
    // RowData as an integer key; -1 when the row has none.
    int RowKey(int row, int col) const;
    int ColWidths(int col) const;
    void setColWidths(int col, int width);
    int RowHeights(int row) const;
    void setRowHeights(int row, int height);
    int DefaultRowHeight() const { return m_defaultRowHeight; }
    // Resets every row to the height and the title row to RowTitleHeight.
    void setDefaultRowHeight(int h);
    // Batches cell changes of a fill into one model reset.
    void BeginUpdate();
    void EndUpdate();
    // Group rows by content: the first data row and each row whose ColGroup text differs from the row
    // above and is not empty (for windows that fill cells themselves).
    void MarkGroupRowsFromContent();
    // Top visible row (a grid row number) and the number of data rows that fit.
    int TopRow() const;
    void setTopRow(int row);
    int VisibleRowCount() const;

    // --- per-column lists (only the first ";"-field of an entry counts) --------------------------
    QStringList ColsWidth, ColsTitles, ColsAlignment, ColsEdit, ColsDisplay, ColsDisplayed;
    // The kind of each column's values; empty (or a column past its end) = text.
    QVector<TWColumnKind> ColsKind;
    // The columns whose values the fill from SQL keeps as data of each row (RowData): the keys the
    // commands act on, and what else they must not read back from the text. SelectedKey and
    // SelectRowByKey read these columns' kept keys only; a grid whose cells are written by hand keeps
    // its keys with setRowData.
    QList<int> ColsData;
    QString DefaultColsDisplayed;
    // First character of the column's display code ('L' when none) and its pixel offset.
    QChar ColCode(int col) const;
    int ColOffset(int col) const;
    bool IsColHidden(int col) const;
    // The text painted in a cell: after OnDrawCellValidate, the display code and ColSubGroup; for a
    // group or total row the group text without a leading "_". red: drawn in red.
    QString DrawnText(int col, int row, bool* red = nullptr) const;

    // --- properties --------------------------------------------------------------------------------
    int ColIndice = -1;
    int ColRowColor = -1;
    int ColGroup = -1;
    int ColSubGroup = -1;
    int ColGroupFlagStart = -1;
    int ColGroupDisplay = 0;
    bool AdjustLastCol = true;
    bool AlignTitles = true;
    bool SaveColumns = true;
    TWRegistry* Registry = nullptr;
    QString RegistrySection;
    QColor Color{255, 255, 255};
    QColor Color2{243, 243, 243};
    QColor ColorTitleGradient1{0xD8, 0xE4, 0xFA};  // 16442584
    QColor ColorTitleGradient2{0xB9, 0xD0, 0xF4};  // 16043961
    QColor ColorLineTitle{0xC0, 0xC0, 0xC0};
    QColor ColorLineCol{202, 202, 202}, ColorLineRow{202, 202, 202}, ColorLineGroup{202, 202, 202};
    QColor ColorSelection{249, 201, 89};
    QColor ColorFontSelection{0, 0, 0};
    QFont FontTitle, FontGroup;
    bool DrawHorizontalLine = true, DrawVerticalLine = true, DrawHorizontalLineGroup = true;
    bool DrawArrowSelection = false;
    bool RoundSelection = false;
    bool UseNewDrawCell = true;
    bool PaintNewTitle = true;
    int TitlePosTop = -1, DetailPosTop = -1;
    int RowTitleHeight = 18;
    int RowGroupHeight = 20;
    bool SelectRowAlwaysProcessEvent = true;
    bool ScrollVertical = true;  // the grid's scroll bars include the vertical one
    TWPrinterOrientation PrinterOrientation = TWPrinterOrientation::Portrait;
    int PrinterColDesignLine = -1;
    QString PrinterSubTitle;
    bool GroupBreakPage = false;
    bool DiplayGroupTotal = false;
    int RecordCount = 0;  // records loaded by the last fill from SQL

    int ColOrder() const { return m_colOrder; }
    void setColOrder(int col);  // also writes "Ordem"

    // --- events that answer ---------------------------------------------------------------------
    std::function<bool(int row)> OnValidateSelection;  // true: may be selected
    std::function<void(int col, int row, QString& text)> OnDrawCellValidate;
    // Steps of cell painting: before the background, before the text, at the end; OnDrawCell last.
    using DrawCellHook = std::function<void(QPainter* p, int col, int row, QRect& rect)>;
    DrawCellHook OnDrawCellPrepare, OnDrawCellInitialize, OnDrawCellFinalize, OnDrawCell;

    // --- selection --------------------------------------------------------------------------------
    const QVector<int>& Selection() const { return m_selection; }
    int SelectedCount() const { return m_selection.size(); }
    // The kept key (RowKey) of the n-th selected row; -1 when it has none.
    int SelectedKey(int col, int n = 0) const;
    QString SelectedCell(int col, int n = 0) const;
    bool IsRowSelected(int row) const { return m_selection.contains(row); }
    bool IsRowSelectable(int row) const;
    void SelectRow(int row);
    void AddRowToSelection(int row);
    void RemoveRowFromSelection(int row);
    void SelectAll();
    void ClearSelection();
    // Selects the first row whose kept key (RowKey) is the key.
    void SelectRowByKey(int col, int key);
    void FindText(int col, const QString& text, bool partial);
    void ScrollToRow(int row = -1);
    void ClearRows(int fromRow = -1, int keepCol1 = -1, int keepCol2 = -1);

    // --- columns ----------------------------------------------------------------------------------
    void ApplyColsWidth();
    void ApplyColsTitles();
    // Column set-up after the layout is built: stored columns, titles, widths, "Ordem".
    void Loaded();
    void LoadColsDisplayed();
    void SaveColsDisplayed();
    void BuildDefaultColsDisplayed();
    // The column chooser; true on Ok.
    bool ChooseColumns(const QString& caption);
    int FirstEditCol() const;
    int LastEditCol() const;
    // The chrome of the width algorithm: borders and, when shown, the vertical scroll bar.
    int Chrome() const;
    bool VerticalBarShown() const;

    // Model row <-> grid row.
    int gridRow(int modelRow) const { return modelRow + m_fixedRows; }
    int modelRow(int gridRow) const { return gridRow - m_fixedRows; }

signals:
    void OnAfterSelectRow(int row);
    void OnAfterSelectCell(int col, int row);
    void OnClickTitle(int col, Qt::MouseButton button);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    friend class TWStringGridModel;
    friend class TWStringGridDelegate;
    friend class TWStringGridHeader;
    void structureChanged();  // after a model reset: heights, widths, spans, header
    void applySpans();
    void fireAfterSelectRow(int row);
    void keySelect(int key, bool shift);
    QString readSetting(const QString& name, const QString& def) const;
    void writeSetting(const QString& name, const QString& value);

    TWStringGridModel* m_model;
    QVector<QStringList> m_cells;  // rows of ColCount texts
    QVector<TWRowKind> m_kinds;
    // Per row, the kept values of ColsData (column, value): a few at most, so searched in order.
    QVector<QVector<std::pair<int, QVariant>>> m_data;
    QVector<int> m_heights;
    QVector<int> m_colWidths;
    QVector<int> m_selection;
    int m_colCount = 5;
    int m_fixedRows = 1;
    int m_defaultRowHeight = 18;
    int m_colOrder = -1;
    int m_updating = 0;
    bool m_applyingWidths = false;
};
