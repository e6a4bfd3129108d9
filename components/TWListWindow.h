#pragma once
// The list window of a register, driven by a descriptor: the query, the key and group columns, the
// columns with their titles, widths and alignments, the table and right of the delete, the edit
// launcher and the print title. The base builds the grid and the commands: New, Properties (also the
// double-click on a row), Delete with its question, Print through the preview, the grid's pop-up
// menu, and a reload that keeps the selected rows by key. A register's list is then a descriptor:
//     TWListDescriptor d;
//     d.Name = "frmCargos"; d.Caption = "Cargos"; d.Conn = &conn;
//     d.Sql = "SELECT car_descricao, ..., car_ind FROM dbo.cargos WHERE car_grupo = $1 ORDER BY car_descricao";
//     d.Params = {grupo}; d.Columns = {{"Descrição", "100%", "L"}, ..., {"", "0", "R"}}; d.KeyColumn = 2;
//     d.Table = "dbo.cargos"; d.KeyField = "car_ind"; d.DeleteRight = "001.010"; d.Login = &login;
//     d.NewCaption = "Novo Cargo"; d.Edit = [](int key) { AbrirCargoEdicao(key); };
//     auto* w = new TWListWindow(d); w->CarregarLista(); w->show();

#include "BaseWindows.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

class PgConnection;
class QAction;
class QMenu;
class TWLogin;
class TWStringGrid;

struct TWListColumn {
    QString Title;      // text of the title row ("" for none)
    QString Width;      // pixels ("60"), a share of the free width ("100%"), "0" for a hidden column
    QString Alignment;  // the grid's display code: "L", "C", "R", "M" (money), ...
};

struct TWListDescriptor {
    QString Name;     // the window's name, which its state keeper files it under ("frmCargos")
    QString Caption;  // the window's caption; also the title band unless Title is given
    QString Title;
    QString GridName = QStringLiteral("sgLista");

    PgConnection* Conn = nullptr;
    QString Sql;  // the program's own text ("##" for a quote); $1, $2, ... bound from Params
    QVariantList Params;
    QList<TWListColumn> Columns;  // none: the titles come from the query's column names
    int KeyColumn = -1;           // keys above 0; rows without one (group rows) are never acted on
    int GroupColumn = -1;         // a column shown as group rows

    // Delete: the selected rows of Table by KeyField, after "Excluir o <singular> selecionado?" /
    // "Excluir os <n> <plural> selecionados?". With a right named, Login must grant it first.
    QString Table, KeyField;
    QString SingularName = QStringLiteral("registro");
    QString PluralName = QStringLiteral("registros");
    QString DeleteRight;
    const TWLogin* Login = nullptr;
    // Before the question, with the selected keys: throws to refuse the delete (rows still in use).
    std::function<void(const QList<int>& keys)> BeforeDelete;
    // After a delete the window reloads itself, then this runs (the register's refresh routine).
    std::function<void()> AfterDelete;

    // The edit launcher: 0 for a new row, else the selected row's key. None: no Properties command.
    std::function<void(int key)> Edit;
    // New (toolbar and menu) when a caption is given: New when set, else Edit(0); NewEnabled decides
    // when it can run (always when unset).
    QString NewCaption;
    std::function<void()> New;
    std::function<bool()> NewEnabled;

    // Print when a title is given: the grid through the preview, with the subtitle when set.
    QString PrintTitle;
    std::function<QString()> PrintSubtitle;
};

class TWListWindow : public TfrmTemplateJanelas {
    Q_OBJECT
public:
    explicit TWListWindow(const TWListDescriptor& descriptor, QWidget* parent = nullptr);

    const TWListDescriptor& Descriptor() const { return m_d; }
    // Another query for the same columns (the list of another employee or department).
    void SetQuery(const QString& sql, const QVariantList& params);
    // Reloads the grid; the rows selected before stay selected when their keys are still listed.
    virtual void CarregarLista();

    // Keys of the selected rows, in selection order; selecting by keys (rows not listed are skipped).
    QList<int> SelectedKeys() const;
    void SelectKeys(const QList<int>& keys);

    void acNovoExecute();
    void acPropriedadesExecute();
    void acExcluirExecute();
    void acImprimirExecute();
    // Properties with exactly one row selected, Delete with one or more, New as NewEnabled says.
    void UpdateActions();

    TWStringGrid* sgLista = nullptr;
    QMenu* pmLista = nullptr;
    // Null when the descriptor has no such command.
    QAction* acNovo = nullptr;
    QAction* acPropriedades = nullptr;
    QAction* acExcluir = nullptr;
    QAction* acImprimir = nullptr;

protected:
    // For windows whose descriptor calls back into them: Configure from their own constructor, once
    // their members are set.
    explicit TWListWindow(QWidget* parent);
    void Configure(const TWListDescriptor& descriptor);

private:
    QAction* command(const QString& name, const QString& caption, void (TWListWindow::*run)());
    void rowDoubleClicked(int row);

    TWListDescriptor m_d;
};
