#pragma once
// Small routines every window uses to read the database through SQL texts: one value, a list,
// parallel lists for combos, deletes and marks by key, binary columns, literals for generated scripts
// and the display rules the grid filler applies by column-name prefix. GUI-free; the grid and combo
// fillers and the questions live in components/WGridSql.h.
//
// "##" stands for a single quote inside the program's own SQL texts. It is converted before any value
// goes in: values are bound ($1, $2, ...) or written with FieldToSqlLiteral, and a literal
// already in the text ('...') is never touched by the conversion.

#include "PgConnection.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

// "##" -> "'" outside literals already written in single quotes.
QString ReplaceSqlQuotes(const QString& sql);
// Typed text for a LIKE/ILIKE pattern: a backslash, "%" and "_" get a backslash (LIKE's default escape
// character) before them, so they match only themselves.
QString LikeEscape(const QString& text);
// Removes "/* ... */" comments; an unclosed "/*" drops the rest of the text. "--" comments stay.
QString StripSqlComments(QString sql);

// First field of the first row, trimmed ("1"/"0" for booleans); "" when no row and on any error
// (errors are logged, never raised: callers read "" as "not there"). "##" is converted.
QString QueryValue(PgConnection& conn, const QString& sql, const QVariantList& params = {});
// The same without the "##" conversion.
QString QueryValueWide(PgConnection& conn, const QString& sql, const QVariantList& params = {});
// Field of the row with the greatest Field (NULLs last), optionally only where KeyField = keyValue;
// "" when none. Errors raise.
QString QueryLastValue(PgConnection& conn, const QString& table, const QString& field, const QVariant& keyValue = {},
                       const QString& keyField = {});

// One line per row: one field's trimmed text, or all fields trimmed and joined by ";".
// progress(position, maximum) is called at the start (0, rows), per row, and at the end (-1, rows).
using SqlProgress = std::function<void(int position, int maximum)>;
QStringList QueryToStringList(PgConnection& conn, const QString& sql, const QVariantList& params = {},
                              const SqlProgress& progress = {});

// The characters a text column of the program's schema holds (char, varchar): what a field typed
// into it may take. 0 when the column has no bound or does not exist.
int LarguraColunaTexto(PgConnection& conn, const QString& tabela, const QString& coluna);

// The database's size as the server writes it ("7735 kB").
QString GetDatabaseSize(PgConnection& conn);
// Runs an INSERT ... RETURNING <key> and gives the key of the row it inserted (never lastval(),
// which answers a trigger's insert).
qint64 InsertReturningKey(PgConnection& conn, const QString& insertReturning, const QVariantList& params = {});

// DELETE FROM table WHERE keyField = id (id bound). Table and key field are the program's own names.
void DeleteRecord(PgConnection& conn, const QString& table, const QString& keyField, const QVariant& id);
// UPDATE table SET markField = markValue WHERE keyField = id.
void MarkRecord(PgConnection& conn, const QString& table, const QString& markField, int markValue,
                const QString& keyField, const QVariant& id);

// The value as it stands in an INSERT of a generated script: NULL; quoted text (dates dd/mm/yyyy,
// time added when there is one); 1/0; numbers with "." and 2 to 4 decimals; integers as they are.
QString FieldToSqlLiteral(const PgValue& value);

// Parallel lists for combos and list boxes.
struct SqlLists {
    QStringList items;   // display texts
    QStringList values;  // value field (when given)
    QStringList extra;   // extra field (when given)
};
// tableOrSql is used as the statement when it contains "SELECT"; otherwise
// SELECT display[, value][, extra] FROM table [WHERE where] ORDER BY orderBy (default display).
// A display field "expr AS name" is read through its alias. "##" is converted; params are bound.
SqlLists FillListsFromQuery(PgConnection& conn, const QString& tableOrSql, const QString& where, const QString& orderBy,
                            const QString& extraField, const QString& valueField, const QString& displayField,
                            const QVariantList& params = {});
// The SQL text FillListsFromQuery runs (before the "##" conversion).
QString ListsQueryText(const QString& tableOrSql, const QString& where, const QString& orderBy,
                       const QString& extraField, const QString& valueField, const QString& displayField);

// How the grid filler shows a column, from its name (prefixes without regard to case).
enum class SqlColumnKind { Plain, Memo, DateTime, Date, Password };
struct SqlColumnRule {
    SqlColumnKind kind = SqlColumnKind::Plain;
    int factor = 0;  // PASS_: the scrambling factor written after the prefix
    QString title;   // the column's title
};
SqlColumnRule SqlColumnRuleFor(const QString& columnName);
// The text the grid shows for a value of a column with that rule.
QString SqlDisplayText(const SqlColumnRule& rule, const PgValue& value);

// Binary columns. Table, fields and key field are the program's own names; the key is bound.
// Writes the file's bytes (and its name without folder, when nameField is given) into the row
// with that key, inserting the row when there is none.
void SaveFileToBlobField(PgConnection& conn, const QString& table, const QString& blobField, const QString& nameField,
                         const QString& fileName, const QVariant& id, const QString& keyField);
// The bytes of the column for that key (empty when no row or NULL).
QByteArray LoadBlobField(PgConnection& conn, const QString& table, const QString& blobField, const QVariant& id,
                         const QString& keyField);
void SaveBlobFieldToFile(PgConnection& conn, const QString& table, const QString& blobField, const QString& fileName,
                         const QVariant& id, const QString& keyField);
// Offset of the first FF D8 pair (start of a JPEG stream); -1 when none.
qsizetype FindJpegStart(const QByteArray& bytes);
