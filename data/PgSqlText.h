#pragma once
// An SQL text read token by token as the server reads it (standard_conforming_strings on): quotes
// ('...', E'...', $tag$...$tag$, "..."), comments (--, nested /* */) and semicolons, so a word inside a
// literal or a comment is never taken for a command.

#include <QStringView>

namespace PgSqlText {

// True when a statement of the text is a COPY that reads or writes through the connection: COPY ... FROM
// STDIN or COPY ... TO STDOUT (old forms included). A COPY of a server file or program is not one.
bool CopiesThroughConnection(QStringView sql);

// The text's first word (a keyword or name, as written), after blanks and comments (and opening
// parentheses, with pastParentheses: a query may open with them); empty when it starts otherwise.
QStringView FirstWord(QStringView sql, bool pastParentheses = false);

// Where the text's last token other than a semicolon ends: only blanks, comments and semicolons follow.
// 0 for a text of nothing else.
qsizetype StatementEnd(QStringView sql);

}  // namespace PgSqlText
