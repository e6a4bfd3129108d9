#pragma once
// A data script: the rows of a list of tables written as a script of the program's own format
// (batches ended by "GO" lines) that empties those tables and fills them again. Run it with
// RunSqlScript in one transaction (useTransaction): it deletes before it inserts.

#include "PgConnection.h"

#include <QString>
#include <QStringList>

// Appends the script of the tables (names of schema dbo, without regard to case) to script. A table's
// filter (a WHERE clause, say) follows "SELECT * FROM " + table + " " when the rows are read; filters
// may be empty or shorter than tables. Rows are deleted children first and inserted parents first;
// user triggers are off while the rows go in; identity sequences continue after the greatest key.
// Binary and text(MAX) columns, columns named "_..." and FUNC_AUTOMATICO, FUNC_AUTOMATICO_DESCRICAO
// and REG_FOTO are left out, and so is every secret column (ColunasSigilosas), which a comment at the
// top of this part names. A table that does not exist raises.
void GenerateDataScript(PgConnection& conn, const QStringList& tables, QStringList& script,
                        const QStringList& filters = {});
