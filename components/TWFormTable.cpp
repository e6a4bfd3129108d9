/*
 * Moves one database record between a table and the controls of a form. Controls and Fields lines
 * with the same group number make up the record, and the group's key holder says which row it is.
 * Setting a positive key on a TWFormTable builds a SELECT and spreads the row over the controls;
 * Save builds an INSERT or an UPDATE from them and, after an INSERT, can hand the new key back to
 * the holder. Values travel as numbered parameters, while table and column names are checked and
 * put into the text. SaveLoadFormIni is a separate path that keeps control values in an INI file.
 */
#include "TWFormTable.h"

#include "PgConnection.h"
#include "TWDataControl.h"
#include "TWCheckBox.h"
#include "TWComboBox.h"
#include "TWEdit.h"
#include "TWIndice.h"
#include "TWIniFile.h"
#include "TWSpinEdit.h"
#include "WDialogs.h"
#include "WErrors.h"

#include <QApplication>
#include <QDialog>
#include <QRegularExpression>
#include <QWidget>

#include <optional>

namespace {

using CC = TWControlClass;

// Visits obj itself, then its children depth first. This order fixes the column order and which
// key holder is found first. The loop runs over the live child list, so fn must not add or remove
// children.
void walk(QObject* obj, const std::function<void(QObject*)>& fn)
{
    fn(obj);
    for (QObject* child : obj->children())
        walk(child, fn);
}

// Classes whose value is a column of the row.
bool isValueClass(CC c)
{
    switch (c) {
    case CC::Edit:
    case CC::Memo:
    case CC::ComboBox:
    case CC::ComboCalc:
    case CC::ComboDate:
    case CC::ComboFile:
    case CC::CheckBox:
    case CC::RadioButton:
    case CC::SpinEdit:
    case CC::Hour:
    case CC::Label:
    case CC::LabelMoney:
    case CC::FileSelection:  // a label that shows a file name
        return true;
    default:
        return false;
    }
}

bool isLabelClass(CC c) { return c == CC::Label || c == CC::LabelMoney || c == CC::FileSelection; }

// Null for whatever is not a column of the group's row. A TWIndice is left out too, since its
// class is not in isValueClass; the Holder supplies the key column.
TWDataControl* boundControl(QObject* o, int group)
{
    TWDataControl* c = TWDataControlOf(o);
    if (!c || !isValueClass(c->controlClass()) || c->group() != group || c->tagField().isEmpty())
        return nullptr;
    return c;
}

// The key holder of a group: the first TWIndice or TWFormTable of that group, in creation order.
struct Holder {
    // At most one of the two pointers is set. column(), key() and setKey() need one of them, so
    // test the holder first.
    TWFormTable* table = nullptr;
    TWDataControl* indice = nullptr;
    explicit operator bool() const { return table || indice; }
    QString column() const { return table ? table->TagField() : indice->tagField(); }
    int key() const { return table ? table->Indice() : indice->fieldValue().toInt(); }
    void setKey(int k) const
    {
        // setKey is called while a row is being read; setIndice would start ReadTable again from
        // there.
        if (table)
            table->SetIndiceNoRead(k);
        else
            indice->setFieldValue(k);
    }
};

Holder findHolder(QObject* form, int group)
{
    Holder h;
    walk(form, [&](QObject* o) {
        // walk cannot be stopped early, so the objects after the first match are passed over here.
        if (h)
            return;
        if (auto* t = qobject_cast<TWFormTable*>(o); t && t->Group() == group)
            h.table = t;
        else if (TWDataControl* c = TWDataControlOf(o); c && c->controlClass() == CC::Indice && c->group() == group)
            h.indice = c;
    });
    return h;
}

// One source of Fields lines: a TWFormTable or a TWFieldsValues of the group.
struct LineSource {
    // lines and values pair up by index. Both are copies, so set changes the source object and not
    // these lists.
    QStringList lines;
    QStringList values;
    std::function<void(const QString&, const QString&)> set;
};

std::optional<LineSource> linesOf(QObject* o, int group)
{
    if (auto* t = qobject_cast<TWFormTable*>(o); t && t->Group() == group)
        return LineSource{t->Fields(), t->keptValues(),
                          [t](const QString& n, const QString& v) { t->SetFieldValue(n, v); }};
    if (auto* f = qobject_cast<TWFieldsValues*>(o); f && f->group() == group)
        return LineSource{f->fields(), f->values(),
                          [f](const QString& n, const QString& v) { f->SetFieldValue(n, v); }};
    return std::nullopt;
}

// Table and column names come from the program's own layouts; anything else is refused.
const QString& checkIdentifier(const QString& name)
{
    // One dot is allowed, for a schema: "public.items" passes, while "1x", "a b" and an empty name
    // throw. The function returns its own argument by reference, so the result for a temporary
    // must be used or copied within the same expression.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$"));
    if (!plain.match(name).hasMatch())
        throw WError(QStringLiteral("Nome de tabela ou coluna inválido: \"%1\"").arg(name));
    return name;
}

// Restores the cursor in the destructor, so it also comes back when the statement throws.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

// ---------------------------------------------------------------- TWFormTable

TWFormTable::TWFormTable(QWidget* form) : QObject(form), m_form(form) { setObjectName(QStringLiteral("WFormTable1")); }

// The part before the first "=": "STATUS=1" gives "STATUS", and a line without "=" is the name
// itself.
QString FieldLineName(const QString& line) { return line.section(QLatin1Char('='), 0, 0); }

void TWFormTable::setFields(const QStringList& lines)
{
    m_fields = lines;
    // m_values must stay as long as m_fields. A list of the same length keeps the values by
    // position; another length empties them all.
    if (m_values.size() != m_fields.size()) {
        m_values.clear();
        for (int i = 0; i < m_fields.size(); ++i)
            m_values << QString();
    }
}

int TWFormTable::indexOf(const QString& name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (FieldLineName(m_fields[i]).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Only a line without "=" takes a value. Constants and unknown names are passed over silently.
void TWFormTable::SetFieldValue(const QString& name, const QString& value)
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (!m_fields[i].contains(QLatin1Char('=')) &&
            FieldLineName(m_fields[i]).compare(name, Qt::CaseInsensitive) == 0) {
            m_values[i] = value;
            return;
        }
}

QString TWFormTable::GetFieldValue(const QString& name) const
{
    const int i = indexOf(name);
    return i >= 0 ? m_values.value(i) : QString();
}

void TWFormTable::AddFieldValue(const QString& name, const QString& value)
{
    // Both lists grow together, which keeps the value at the index of its line.
    m_fields << name;
    m_values << value;
}

void TWFormTable::setIndice(int n)
{
    // Without a connection the number is not even stored. Otherwise a positive key reads the row,
    // 0 announces a new record and a negative one is only stored.
    if (!m_conn)
        return;
    // Must come before ReadTable, which takes the key from the group's holder, and that can be
    // this object.
    m_indice = n;
    if (n > 0)
        ReadTable();
    else if (n == 0 && OnBeforeNew)
        OnBeforeNew();
}

void TWFormTable::ReadTable()
{
    if (!m_conn || !m_form)
        return;
    if (OnBeforeReadTable)
        OnBeforeReadTable();
    // With key column ID and one control on NAME, the text becomes "SELECT ID,NAME FROM ITEMS
    // WHERE ID = $1" for the table ITEMS. An error thrown here skips OnAfterReadTable.
    ReadFormFromTable(*m_conn,
                      QStringLiteral("SELECT %CAMPOS% FROM ") + checkIdentifier(m_table) +
                          QStringLiteral(" WHERE %CAMPOINDICE% = %VALORINDICE%"),
                      m_form, m_registerNumber, m_group);
    if (OnAfterReadTable)
        OnAfterReadTable();
}

void TWFormTable::Save()
{
    if (!m_conn || !m_form)
        return;
    // Both handlers run before the statement is built, so values they set are still saved. For a
    // new record OnBeforeSaveNew comes first.
    if (m_indice == 0 && OnBeforeSaveNew)
        OnBeforeSaveNew();
    if (OnBeforeSave)
        OnBeforeSave();
    SaveFormToTable(*m_conn, m_table, m_form, m_clearAfterSave, m_resetAfterSave, m_saveOnlyChanged, m_saveWLabels,
                    m_ignoreNulls, m_group, m_singleRow);
}

// ---------------------------------------------------------------- engine routines

QString BuildFieldList(QObject* form, int group)
{
    QStringList cols;
    // The key column leads the list, so that ReadControlsFromDataSet can find it in the result and
    // set the holder.
    if (Holder h = findHolder(form, group))
        cols << checkIdentifier(h.column());
    walk(form, [&](QObject* o) {
        if (TWDataControl* c = boundControl(o, group))
            cols << checkIdentifier(c->tagField());
        else if (auto src = linesOf(o, group))
            for (const QString& line : src->lines)
                cols << checkIdentifier(FieldLineName(line));
    });
    return cols.join(QLatin1Char(','));
}

// Without a key holder the text comes back unchanged, placeholders included.
QString ReplaceKeyPlaceholders(const QString& sql, QObject* form, int group, QVariantList* params)
{
    Holder h = findHolder(form, group);
    if (!h)
        return sql;
    QString out = sql;
    out.replace(QLatin1String("%CAMPOINDICE%"), checkIdentifier(h.column()));
    if (out.contains(QLatin1String("%VALORINDICE%"))) {
        // The key takes the next free number: after two parameters it is $3, and each
        // %VALORINDICE% in the text gets that same mark.
        params->append(h.key());
        out.replace(QLatin1String("%VALORINDICE%"), QStringLiteral("$%1").arg(params->size()));
    }
    return out;
}

void ReadFormFromTable(PgConnection& conn, const QString& sql, QObject* form, int registerNumber, int group,
                       const QVariantList& params)
{
    QString text = sql;
    // In the caller's text "##" stands for a single quote.
    text.replace(QLatin1String("##"), QLatin1String("'"));
    if (text.contains(QLatin1String("%CAMPOS%")))
        text.replace(QLatin1String("%CAMPOS%"), BuildFieldList(form, group));
    // A copy, because the key may be appended. The caller's parameters stay in front, so their $1,
    // $2 and so on still hold.
    QVariantList values = params;
    if (text.contains(QLatin1String("%CAMPOINDICE%")) || text.contains(QLatin1String("%VALORINDICE%")))
        text = ReplaceKeyPlaceholders(text, form, group, &values);
    const PgResult rows = conn.exec(text, values);
    ReadControlsFromDataSet(rows, form, group, registerNumber);
}

void ReadControlsFromDataSet(const PgResult& rows, QObject* form, int group, int registerNumber)
{
    const bool hasRow = rows.rowCount() > 0;
    // A key that matches no row reads as a row of empty values.
    auto valueOf = [&](const QString& column) { return hasRow ? rows.value(0, column) : PgValue(); };
    // Check every column first, so that a wrong list changes no control.
    walk(form, [&](QObject* o) {
        if (TWDataControl* c = boundControl(o, group); c && !rows.hasColumn(c->tagField()))
            throw WError(QStringLiteral("Coluna \"%1\" ausente na consulta").arg(c->tagField()));
    });
    // A query that does not return the key column leaves the holder's key as it was.
    if (Holder h = findHolder(form, group); h && rows.hasColumn(h.column()))
        h.setKey(valueOf(h.column()).toInt(0));
    walk(form, [&](QObject* o) {
        if (TWDataControl* c = boundControl(o, group)) {
            const QVariant v = valueOf(c->tagField()).toVariant();
            // Above 0, the row's value goes to compareFieldValue instead of being set in the
            // control.
            if (registerNumber > 0)
                c->compareFieldValue(v);
            else
                c->setFieldValue(v);
        } else if (auto src = linesOf(o, group)) {
            for (const QString& line : src->lines) {
                if (line.contains(QLatin1Char('=')))
                    continue;  // constants keep nothing of the row
                const QString name = FieldLineName(line);
                // The first pass checked only the controls' columns, so a Fields line may name a
                // column the query lacks; its kept value then stays.
                if (!rows.hasColumn(name))
                    continue;
                src->set(name, valueOf(name).toString().trimmed());  // flags read as "1"/"0"
            }
        }
    });
}

// An empty message counts as passed. Otherwise an accepted dialog has its result taken back before
// the message is shown, and the answer is false.
bool CheckRequiredFields(QObject* form, int group)
{
    const QString message = TWMissingRequiredMessage(form, group);
    if (message.isEmpty())
        return true;
    // The dialog stays open.
    if (auto* w = qobject_cast<QWidget*>(form))
        if (auto* d = qobject_cast<QDialog*>(w->window()); d && d->result() == QDialog::Accepted)
            d->setResult(0);
    ShowError(message, true);
    return false;
}

// Only builds the statement; SaveFormToTable runs it. singleRow allows a form without a key
// holder, and its UPDATE then has no WHERE.
TWSaveStatement BuildSaveSql(const QString& table, QObject* form, bool saveOnlyChanged, bool saveWLabels, int group,
                             bool singleRow)
{
    TWSaveStatement st;
    const Holder holder = findHolder(form, group);
    if (!holder && !singleRow)
        // Without a key the UPDATE would reach every row of the table.
        throw WError(
            QStringLiteral("Não foi possível gravar em %1: a janela não indica a chave do registro.").arg(table));
    // Key 0 or below inserts and key 7 updates. Without a holder it is an update.
    st.insert = holder && holder.key() <= 0;

    QStringList cols;
    QVariantList vals;
    walk(form, [&](QObject* o) {
        if (TWDataControl* c = boundControl(o, group)) {
            const CC cls = c->controlClass();
            // Labels and radio buttons set this to skip the changed-by-user test below.
            bool always = false;
            if (isLabelClass(cls)) {
                if (!saveWLabels)
                    return;
                always = true;
            } else if (cls == CC::RadioButton) {
                auto v = c->fieldValue();
                if (!v.isValid())
                    return;  // only the checked button of a column writes
                always = true;
            }
            // An INSERT takes the unchanged controls as well; the filter applies to updates only.
            if (!st.insert && saveOnlyChanged && !always && !c->changedByUser())
                return;
            cols << checkIdentifier(c->tagField());
            vals << c->fieldValue();
        } else if (auto src = linesOf(o, group)) {
            // These lines are written on each save, so a group that has any still gets an UPDATE
            // when no control changed.
            for (int i = 0; i < src->lines.size(); ++i) {
                const QString& line = src->lines[i];
                const int eq = line.indexOf(QLatin1Char('='));
                // A constant is all the text after the first "=", so "A=b=c" writes "b=c". Other
                // lines use the value kept at the same index.
                const QString value = eq >= 0 ? line.mid(eq + 1) : src->values.value(i);
                cols << checkIdentifier(FieldLineName(line));
                vals << (value.isEmpty() ? QVariant() : QVariant(value));
            }
        }
    });
    // An empty value is NULL whatever its kind.
    for (QVariant& v : vals)
        if (v.isValid() && v.typeId() == QMetaType::QString && v.toString().isEmpty())
            v = QVariant();

    const QString t = checkIdentifier(table);
    QStringList marks;
    // cols and vals grew in step, so mark $1 belongs to the first column, $2 to the second and so
    // on.
    for (int i = 1; i <= vals.size(); ++i)
        marks << QStringLiteral("$%1").arg(i);
    // RETURNING hands the new key to SaveFormToTable. With no columns, DEFAULT VALUES still
    // creates the row.
    if (st.insert) {
        const QString key = checkIdentifier(holder.column());
        if (cols.isEmpty())
            st.sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING %2").arg(t, key);
        else
            st.sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                         .arg(t, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')), key);
        st.params = vals;
        return st;
    }
    if (cols.isEmpty())
        return st;  // nothing changed: nothing to write
    QStringList pairs;
    for (int i = 0; i < cols.size(); ++i)
        pairs << cols[i] + QLatin1Char('=') + marks[i];
    st.sql = QStringLiteral("UPDATE %1 SET %2").arg(t, pairs.join(QLatin1Char(',')));
    st.params = vals;
    if (holder) {
        // The key is appended after the column values and its mark is the new count: two columns
        // give "UPDATE T SET A=$1,B=$2 WHERE ID=$3".
        st.params << holder.key();
        st.sql += QStringLiteral(" WHERE %1=$%2").arg(checkIdentifier(holder.column())).arg(st.params.size());
    }
    return st;
}

void SaveFormToTable(PgConnection& conn, const QString& table, QObject* form, bool clearFormAfterSave,
                     bool resetFormAfterSave, bool saveOnlyChanged, bool saveWLabels, bool ignoreNulls, int group,
                     bool singleRow)
{
    if (!ignoreNulls)
        CheckRequiredFields(form, group);
    // Looked up before saving, because the new key is stored through it as the last step.
    const Holder holder = findHolder(form, group);
    TWSaveStatement st;
    PgResult res;
    {
        WaitCursor cursor;
        st = BuildSaveSql(table, form, saveOnlyChanged, saveWLabels, group, singleRow);
        // An empty text means that no column needs writing, so nothing is sent and res stays
        // empty.
        if (!st.sql.isEmpty())
            res = conn.exec(st.sql, st.params);
    }
    // Reached only if the statement did not throw. After a failure the flags stay set, and the
    // next save still writes those changes.
    if (resetFormAfterSave)
        ResetChangedFlags(form, group);
    if (clearFormAfterSave)
        ClearFormGroup(form, group);
    // The new key comes from the INSERT itself, never from a session-wide "last value".
    if (st.insert && !st.sql.isEmpty() && holder && holder.key() == 0 && res.rowCount() > 0)
        holder.setKey(res.value(0, 0).toInt());
}

void ResetChangedFlags(QObject* form, int group)
{
    for (TWDataControl* c : TWDataControls(form)) {
        // A control can opt out through resetWithGroup and then keeps its flag. Labels and the
        // Hour class are not in the list below, so theirs is left alone too.
        if (c->group() != group || !c->resetWithGroup())
            continue;
        switch (c->controlClass()) {
        case CC::Edit:
        case CC::Memo:
        case CC::ComboBox:
        case CC::ComboCalc:
        case CC::ComboDate:
        case CC::ComboFile:
        case CC::SpinEdit:
        case CC::CheckBox:
        case CC::RadioButton:
            c->clearChangedByUser();
            break;
        default:
            break;
        }
    }
}

void ClearFormGroup(QObject* form, int group)
{
    // tagField is not tested, so controls of the group without a column are cleared as well. A
    // TWIndice is no value class and keeps its key.
    for (TWDataControl* c : TWDataControls(form))
        if (c->group() == group && isValueClass(c->controlClass()))
            c->clearValue();
}

namespace {
// Loading from the INI file counts as the user's change; the flag's setter is the controls' own.
struct ChangedMarker : TWDataControl {
    // C++ lets a derived class name a protected base member only through itself. The resulting
    // pointer has the base's type, so it works on any TWDataControl; no ChangedMarker object is
    // needed.
    static void mark(TWDataControl* c) { (c->*(&ChangedMarker::markChangedByUser))(); }
};
}  // namespace

namespace {
// The entry at that index with its value (the column the combo writes), as a pick of the user;
// an index out of range empties the combo.
void loadComboIndex(TWComboBox* cb, int i)
{
    const QStringList items = cb->items();
    const QStringList values = cb->itemsValues();
    if (i < 0 || i >= items.size()) {
        cb->setValue(QString());
        cb->setItemIndex(-1);
        return;
    }
    // With no separate values the item's text is the value. If the values list is shorter than the
    // items, the missing value is empty.
    cb->setValue(cb->getValueFrom() == TWComboBox::vfITEMS || values.isEmpty() ? items[i] : values.value(i));
    cb->setItemIndex(i);
}
}  // namespace

void SaveLoadFormIni(QObject* form, const QString& iniFileName, bool save)
{
    TWIniFile ini(iniFileName);
    for (TWDataControl* c : TWDataControls(form)) {
        const CC cls = c->controlClass();
        // Only these four classes take part, whatever their group; a control must also name an INI
        // section.
        if (cls != CC::Edit && cls != CC::SpinEdit && cls != CC::CheckBox && cls != CC::ComboBox)
            continue;
        if (c->iniSection().isEmpty() || !c->iniPersistable())
            continue;
        const QString section = c->iniSection();
        // Without a key of its own a control is stored under its object name, so renaming the
        // control loses touch with the stored value.
        const QString key = c->iniKey().isEmpty() ? c->controlObject()->objectName() : c->iniKey();
        QObject* o = c->controlObject();
        // A combo is stored as its index, not its value, so changing the order of its items
        // changes what a later load picks.
        if (save) {
            if (auto* e = qobject_cast<TWEdit*>(o))
                ini.WriteString(section, key, e->text());
            else if (auto* sp = qobject_cast<TWSpinEdit*>(o))
                ini.WriteInteger(section, key, sp->position());
            else if (auto* ck = qobject_cast<TWCheckBox*>(o))
                ini.WriteBool(section, key, ck->isChecked());
            else if (auto* cb = qobject_cast<TWComboBox*>(o))
                ini.WriteInteger(section, key, cb->itemIndex());
            continue;
        }
        // A missing entry does not leave the control as it is: it loads as an empty text, 0,
        // unchecked or no item.
        if (auto* e = qobject_cast<TWEdit*>(o))
            e->setText(ini.ReadString(section, key, QString()));
        else if (auto* sp = qobject_cast<TWSpinEdit*>(o))
            sp->setPosition(ini.ReadInteger(section, key, 0));
        else if (auto* ck = qobject_cast<TWCheckBox*>(o))
            ck->setChecked(ini.ReadBool(section, key, false));
        else if (auto* cb = qobject_cast<TWComboBox*>(o))
            loadComboIndex(cb, ini.ReadInteger(section, key, -1));
        else
            continue;
        // With the flag set, a later update that saves only changed controls includes the loaded
        // values.
        ChangedMarker::mark(c);
    }
    // Called once after the loop, and only when saving.
    if (save)
        ini.UpdateFile();
}
