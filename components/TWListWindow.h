#pragma once
// The list window of a register, driven by a descriptor: the query, the key and group columns, the
// columns with their titles, widths and alignments, the table and right of the delete, the edit
// launcher and the print title. The base builds the grid and the commands: New, Properties (also the
// double-click on a row), Delete with its question, Print through the preview, the grid's pop-up
// menu, and a reload that keeps the selected rows by key. A register's list is then a descriptor:
//     TWListDescriptor d;
//     d.Name = "frmCargos"; d.Caption = "Cargos"; d.Conn = sessao.Conexao(); d.Login = sessao.Login();
//     d.Sql = "SELECT car_descricao, ..., car_ind FROM dbo.cargos WHERE car_grupo = $1 ORDER BY car_descricao";
//     d.LiveParams = [&sessao] { return QVariantList{sessao.GrupoAtivo()}; };
//     d.Columns = {{"Descrição", "100%", "L"}, ..., {"", "0", "R"}}; d.KeyColumn = 2;
//     d.Table = "dbo.cargos"; d.KeyField = "car_ind"; d.EditRight = d.DeleteRight = Direito::EditarCargos;
//     d.NewCaption = "Novo Cargo"; d.Notifier = &sessao.Notificador();
//     d.Edit = [&sessao](int key) { sessao.Abrir("AbrirCargoEdicao", {{"chave", key}}); };
//     auto* w = new TWListWindow(d); w->CarregarLista(); w->show();

#include "BaseWindows.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

class PgConnection;
class QAction;
class QMenu;
class TWListWindow;
class TWLogin;
class TWNotificador;
class TWPainelPesquisa;
class TWStringGrid;

struct TWListColumn {
    QString Title;      // text of the title row ("" for none)
    QString Width;      // pixels ("60"), a share of the free width ("100%"), "0" for a hidden column
    QString Alignment;  // the grid's display code: "L", "C", "R", "M" (money), ...
};

// A command of the list beyond New/Properties/Delete/Print: on the pop-up menu, and on the toolbar
// unless Toolbar is false. The base checks its right and its rows before Run.
struct TWListCommand {
    enum class Rows { Any, One, Some };  // enabled always, with exactly one row, with one or more

    QString Name;  // the action's object name ("acCopiar")
    QString Caption;
    QString Right;
    Rows Selection = Rows::Any;
    bool Toolbar = true;
    // Checkable commands: those of one Group are exclusive; Checked is the state at opening.
    bool Checkable = false;
    QString Group;
    bool Checked = false;
    bool Separator = false;  // a separator before it on the menu
    std::function<void(TWListWindow& w)> Run;
    std::function<bool(const TWListWindow& w)> Enabled;  // beyond Selection; unset = enabled
    // The caption of now, read with the enabled state (it may name the selected row); unset = Caption.
    std::function<QString(const TWListWindow& w)> CaptionNow;
    bool HideWhenDisabled = false;  // shown only while it can run
};

struct TWListDescriptor {
    QString Name;     // the window's name, which its state keeper files it under ("frmCargos")
    QString Caption;  // the window's caption; also the title band unless Title is given
    QString Title;
    QString GridName = QStringLiteral("sgLista");

    PgConnection* Conn = nullptr;
    QString Sql;  // the program's own text ("##" for a quote); $1, $2, ... bound from Params
    QVariantList Params;
    // Read at each reload in place of Params: values of now (the active group, the open period).
    std::function<QVariantList()> LiveParams;
    // The search panel (the toolbar's "Pesquisar") with this label: the typed text, trimmed and ""
    // when none, is bound as the parameter after the others; the query tests it ($n = '' OR ...).
    QString SearchLabel;
    // Lists of one employee or of a department with its sub-departments: "{escopo}" in Sql becomes
    // "<ScopeEmployeeColumn> = $1" or "dbo.fn_departamentopertencente(<ScopeDepartmentColumn>, $1) = 1",
    // the key bound as $1 before the other parameters (which then start at $2).
    QString ScopeEmployeeColumn;
    QString ScopeDepartmentColumn;
    QList<TWListColumn> Columns;  // none: the titles come from the query's column names
    int KeyColumn = -1;           // keys above 0; rows without one (group rows) are never acted on
    int GroupColumn = -1;         // a column shown as group rows
    // Further columns whose values the grid keeps as data of each row (a date the commands act on),
    // beside the key columns, which it always keeps; read through the grid's RowData.
    QList<int> DataColumns;
    // The height of a row after each reload (rows with a picture under the text); 0 keeps the grid's.
    std::function<int(const TWListWindow& w, int row)> RowHeight;
    // Run at the start of each reload: lists whose query, group column or title band follow the
    // window's toggles set them here.
    std::function<void(TWListWindow& w, TWListDescriptor& d)> BeforeReload;

    // Delete: the selected rows of Table by KeyField, after "Excluir o <singular> selecionado?" /
    // "Excluir os <n> <plural> selecionados?". With a right named, Login must grant it first.
    QString Table, KeyField;
    QString SingularName = QStringLiteral("registro");
    QString PluralName = QStringLiteral("registros");
    QString DeleteRight;
    // New and Properties (and the double-click) check it before Edit runs.
    QString EditRight;
    const TWLogin* Login = nullptr;
    // Before the question, with the selected keys: throws to refuse the delete (rows still in use).
    std::function<void(const QList<int>& keys)> BeforeDelete;
    // After a delete the window reloads itself, announces Table to the notifier, then this runs.
    std::function<void()> AfterDelete;

    // The window reloads when one of these tables (Table when none) is announced as changed.
    TWNotificador* Notifier = nullptr;
    QStringList RefreshTables;

    QList<TWListCommand> Commands;

    // The edit launcher: 0 for a new row, else the selected row's key. None: no Properties command.
    std::function<void(int key)> Edit;
    // Lists whose rows stand for one thing and edit another (the badge list: an employee's row edits
    // his badge, or a new one for him): Properties and the double-click hand the row here instead of
    // its key to Edit, and Delete takes the keys of DeleteKeyColumn (-1: KeyColumn).
    std::function<void(const TWListWindow& w, int row)> EditRow;
    int DeleteKeyColumn = -1;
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
    // The parameters the next reload binds: LiveParams (or Params), then the search text.
    QVariantList BoundParams() const;
    // The scope of an employee-or-department list; the name becomes the title band. Reloads.
    void SetEscopoFuncionario(int funcionario, const QString& nome);
    void SetEscopoDepartamento(int departamento, const QString& nome);
    int EscopoFuncionario() const { return m_funcionario; }
    int EscopoDepartamento() const { return m_departamento; }
    // A command by its object name: the base's ("acNovo", "acPropriedades", "acExcluir", "acImprimir",
    // "acPesquisar") and the descriptor's; null when the window has none.
    QAction* Command(const QString& name) const;
    // The list's grid and its pop-up menu, for the windows built on the list and the descriptor's hooks.
    TWStringGrid* Grid() const { return sgLista; }
    QMenu* PopupMenu() const { return pmLista; }
    // The search panel; null without SearchLabel.
    TWPainelPesquisa* PainelPesquisa() const { return m_pesquisa; }

    // Keys of the selected rows, in selection order; selecting by keys (rows not listed are skipped).
    QList<int> SelectedKeys() const;
    // What Delete takes: the keys of DeleteKeyColumn (or KeyColumn) of the selected rows.
    QList<int> DeleteKeys() const;
    void SelectKeys(const QList<int>& keys);

    void acNovoExecute();
    void acPropriedadesExecute();
    void acExcluirExecute();
    void acImprimirExecute();
    // Properties with exactly one row selected, Delete with one or more, New as NewEnabled says.
    void UpdateActions();

protected:
    // For windows whose descriptor calls back into them: Configure from their own constructor, once
    // their members are set.
    explicit TWListWindow(QWidget* parent);
    void Configure(const TWListDescriptor& descriptor);

private:
    QAction* command(const QString& name, const QString& caption, void (TWListWindow::*run)());
    void rowDoubleClicked(int row);
    // Refuses (the login's box) when the right is named and not granted; no login refuses too.
    void checkRight(const QString& right) const;
    void runCommand(int index);
    QString boundSql() const;
    void keepColumns();

    TWStringGrid* sgLista = nullptr;
    QMenu* pmLista = nullptr;
    // Null when the descriptor has no such command.
    QAction* acNovo = nullptr;
    QAction* acPropriedades = nullptr;
    QAction* acExcluir = nullptr;
    QAction* acImprimir = nullptr;
    QAction* acPesquisar = nullptr;
    TWListDescriptor m_d;
    QList<QAction*> m_commands;
    TWPainelPesquisa* m_pesquisa = nullptr;
    bool m_anunciando = false;
    int m_funcionario = 0;
    int m_departamento = 0;
};
