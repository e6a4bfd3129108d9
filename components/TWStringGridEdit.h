#pragma once
// The string grid with in-cell editing: when a cell becomes current, OnBeforeCellSelect decides
// whether it is edited and with which editor (text, calculator, date or list); the grid lays that
// borderless editor over the cell. Every change the user makes is written into the cell at once.
// Tab, Shift+Tab, Up and Down move the editor between the editable cells (ColsEdit).

#include "TWFlatComboEdit.h"
#include "TWStringGrid.h"

#include <functional>

class TWEdit;

class TWStringGridEdit : public TWStringGrid {
    Q_OBJECT
public:
    enum TComboStyle { esText, esCalc, esDate, esCombo };

    explicit TWStringGridEdit(QWidget* parent = nullptr);

    // Loaded into the list editor each time it is shown.
    QStringList ComboItems, ComboItemsValues, ComboItemsWork;
    int ComboDropDownCount = 8;
    int ComboWidth = 0;
    // Insets of the editors in the cell, in pixels.
    int ComboLeft = 1;
    int ComboTop = 0;
    TWComboCalc::TComboCalcFormat CurrencyDisplayFormat = TWComboCalc::dfMoney;
    // Set per cell by OnBeforeCellSelect: the column holding a list cell's key (-1: the cell itself).
    int ColIndiceCombo = -1;
    // The cell of the visible editor (-1: none).
    int ColEditing = -1;
    int RowEditing = -1;

    // Decides the editor of a cell: showButton true edits it with style; buttonEnabled false shows
    // it disabled; colIndices is ColIndiceCombo for a list cell.
    std::function<void(int col, int row, bool& showButton, bool& buttonEnabled, TComboStyle& style, int& colIndices)>
        OnBeforeCellSelect;
    // A cell was changed by its editor (value: the written text; a list cell's key).
    std::function<void(int col, int row, TComboStyle style, QString& value)> OnAfterCellEdit;
    // Enter was pressed in an editor (value: the cell's text).
    std::function<void(int col, int row, TComboStyle style, QString& value)> OnAfterPressEnterOnCell;
    // The user picked the "++" entry of a list cell: a non-zero indice adds the entry.
    std::function<void(int col, int row, QString& indice, QString& descricao, QString& itemWork)> OnComboNewItem;
    TDrawItemEvent OnComboDrawItem;

    TWEdit* TextEditor() const { return m_text; }
    TWFlatComboCalc* CalcEditor() const { return m_calc; }
    TWFlatComboDate* DateEditor() const { return m_date; }
    TWFlatComboBox* ComboEditor() const { return m_combo; }
    // The visible editor, none when no cell is edited.
    QWidget* ActiveEditor() const;

    // Makes (col, row) the current cell, scrolled into view, and opens its editor as a click would.
    void EditCell(int col, int row);
    void HideEditors();
    // Where the editor of a style goes in a cell rectangle (viewport coordinates).
    QRect EditorRect(TComboStyle style, const QRect& cell) const;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void selectCell(int col, int row);
    void writeCell();
    void moveNext();
    void movePrevious();
    void moveVertical(int delta);
    void pressEnter();
    void newComboItem(QString& indice, QString& descricao, QString& itemWork);
    bool colEditable(int col) const;

    TWEdit* m_text;
    TWFlatComboCalc* m_calc;
    TWFlatComboDate* m_date;
    TWFlatComboBox* m_combo;
    TComboStyle m_style = esText;
};
