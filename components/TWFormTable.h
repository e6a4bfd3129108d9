#pragma once
// The form-table binding engine: a window's data-bound controls of one group make up one table row.
// The engine reads the row into the controls, checks the required ones, and saves the row back as an
// UPDATE (key above 0) or an INSERT ... RETURNING the new key. Every value travels as a bound
// parameter; table and column names come from the window's own layout and must be plain identifiers.
//
// Walks go depth first in creation order (Qt's child order, which is the .ui order).

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <functional>

class PgConnection;
class PgResult;
class QWidget;

class TWFormTable : public QObject {
    Q_OBJECT
public:
    // The component belongs to the window whose controls it binds.
    explicit TWFormTable(QWidget* form);

    PgConnection* Connection() const { return m_conn; }
    void setConnection(PgConnection* conn) { m_conn = conn; }
    // Extra columns: "NAME" (a value the window supplies) or "NAME=VALUE" (a constant written on every save).
    QStringList Fields() const { return m_fields; }
    void setFields(const QStringList& lines);
    int Group() const { return m_group; }
    void setGroup(int group) { m_group = group; }
    // The key of the bound row: above 0 reads it; 0 starts a new row (OnBeforeNew); below 0 does nothing more.
    int Indice() const { return m_indice; }
    void setIndice(int n);
    void SetIndiceNoRead(int n) { m_indice = n; }
    QString TagField() const { return m_tagField; }
    void setTagField(const QString& column) { m_tagField = column; }
    bool IgnoreNulls() const { return m_ignoreNulls; }
    void setIgnoreNulls(bool v) { m_ignoreNulls = v; }
    int RegisterNumber() const { return m_registerNumber; }
    void setRegisterNumber(int n) { m_registerNumber = n; }
    bool SaveWLabels() const { return m_saveWLabels; }
    void setSaveWLabels(bool v) { m_saveWLabels = v; }
    bool SaveOnlyChanged() const { return m_saveOnlyChanged; }
    void setSaveOnlyChanged(bool v) { m_saveOnlyChanged = v; }
    bool ResetFormAfterSave() const { return m_resetAfterSave; }
    void setResetFormAfterSave(bool v) { m_resetAfterSave = v; }
    bool ClearFormAfterSave() const { return m_clearAfterSave; }
    void setClearFormAfterSave(bool v) { m_clearAfterSave = v; }
    QString Table() const { return m_table; }
    void setTable(const QString& table) { m_table = table; }
    // A table that holds a single row may be saved without a key (UPDATE of that row).
    bool SingleRowTable() const { return m_singleRow; }
    void setSingleRowTable(bool v) { m_singleRow = v; }

    std::function<void()> OnBeforeReadTable, OnAfterReadTable, OnBeforeNew, OnBeforeSave, OnBeforeSaveNew;

    void ReadTable();
    void Save();

    void SetFieldValue(const QString& name, const QString& value);
    QString GetFieldValue(const QString& name) const;
    void AddFieldValue(const QString& name, const QString& value);
    QStringList keptValues() const { return m_values; }

    QWidget* form() const { return m_form; }

private:
    int indexOf(const QString& name) const;

    QPointer<QWidget> m_form;
    PgConnection* m_conn = nullptr;
    QStringList m_fields;
    QStringList m_values;
    int m_group = 0;
    int m_indice = 0;
    QString m_tagField;
    bool m_ignoreNulls = false;
    int m_registerNumber = 0;
    bool m_saveWLabels = false;
    bool m_saveOnlyChanged = true;
    bool m_resetAfterSave = true;
    bool m_clearAfterSave = false;
    bool m_singleRow = false;
    QString m_table;
};

// ---------------------------------------------------------------- engine routines

// The name of a Fields line: its text before the first "=".
QString FieldLineName(const QString& line);

// The SQL text the engine runs, with its bound values.
struct TWSaveStatement {
    QString sql;  // empty: nothing to write
    QVariantList params;
    bool insert = false;
};

// "%CAMPOS%" text: the holder's key column, then each bound control's column, then the Fields names.
QString BuildFieldList(QObject* form, int group);
// "%CAMPOINDICE%" -> the holder's key column; "%VALORINDICE%" -> a bound parameter carrying its key.
// Without a holder both stay.
QString ReplaceKeyPlaceholders(const QString& sql, QObject* form, int group, QVariantList* params);
// Fills the group's controls from the first row of sql ("##" stands for a quote in the program's own text).
void ReadFormFromTable(PgConnection& conn, const QString& sql, QObject* form, int registerNumber, int group,
                       const QVariantList& params = {});
void ReadControlsFromDataSet(const PgResult& rows, QObject* form, int group, int registerNumber);
// Shows "O seguintes campos são obrigatórios: ..." and aborts quietly when a required control is empty.
bool CheckRequiredFields(QObject* form, int group);
TWSaveStatement BuildSaveSql(const QString& table, QObject* form, bool saveOnlyChanged, bool saveWLabels, int group,
                             bool singleRow = false);
void SaveFormToTable(PgConnection& conn, const QString& table, QObject* form, bool clearFormAfterSave,
                     bool resetFormAfterSave, bool saveOnlyChanged, bool saveWLabels, bool ignoreNulls, int group,
                     bool singleRow = false);

// Control walks over a group: changed-by-user flags cleared; values emptied (check boxes end checked).
void ResetChangedFlags(QObject* form, int group);
void ClearFormGroup(QObject* form, int group);
// Keeps the edits, spin edits, check boxes and combos that name an IniSection in an INI file
// (key: IniKey, else the control's name). Loading uses the defaults "", 0, false and -1 and marks
// each loaded control as changed by the user. A file that cannot be written raises.
void SaveLoadFormIni(QObject* form, const QString& iniFileName, bool save);
