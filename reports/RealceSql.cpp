#include "RealceSql.h"

namespace {

// The block's state at its end: inside nothing, a block comment, a quoted literal or a quoted name.
enum Estado { Nada = 0, Comentario = 1, Literal = 2, Nome = 3 };

const QSet<QString>& palavras()
{
    static const QSet<QString> set = [] {
        QSet<QString> s;
        for (const char* w :
             {"ALL",       "AND",   "ANY",     "AS",    "ASC",      "BEGIN",     "BETWEEN", "BY",     "CASE", "CAST",
              "COALESCE",  "CROSS", "DECLARE", "DESC",  "DISTINCT", "ELSE",      "END",     "EXCEPT", "EXEC", "EXECUTE",
              "EXISTS",    "FALSE", "FROM",    "FULL",  "GROUP",    "HAVING",    "IF",      "ILIKE",  "IN",   "INNER",
              "INTERSECT", "INTO",  "IS",      "JOIN",  "LEFT",     "LIKE",      "LIMIT",   "NOT",    "NULL", "OFFSET",
              "ON",        "OR",    "ORDER",   "OUTER", "OVER",     "PARTITION", "RIGHT",   "SELECT", "SET",  "THEN",
              "TOP",       "TRUE",  "UNION",   "USING", "VALUES",   "WHEN",      "WHERE",   "WITH"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return set;
}

bool letra(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('@'); }

}  // namespace

TRealceSql::TRealceSql(QTextDocument* document) : QSyntaxHighlighter(document)
{
    m_comentario.setForeground(QColor(0, 128, 0));
    m_literal.setForeground(QColor(128, 0, 0));
    m_chave.setFontWeight(QFont::Bold);
    m_chave.setForeground(QColor(0, 0, 128));
}

bool TRealceSql::PalavraChave(const QString& word) { return palavras().contains(word.toUpper()); }

void TRealceSql::highlightBlock(const QString& text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    int estado = previousBlockState() < 0 ? Nada : previousBlockState();
    // Ends the running comment, literal or name of the previous line, or runs it to the line's end.
    auto fechar = [&](int de, const QString& fim, const QTextCharFormat& formato) {
        const qsizetype at = text.indexOf(fim, i);
        const qsizetype end = at < 0 ? n : at + fim.size();
        setFormat(int(de), int(end - de), formato);
        i = end;
        estado = at < 0 ? estado : Nada;
    };
    while (i < n) {
        if (estado == Comentario) {
            fechar(i, QStringLiteral("*/"), m_comentario);
            continue;
        }
        if (estado == Literal || estado == Nome) {
            const QString aspas = estado == Literal ? QStringLiteral("'") : QStringLiteral("\"");
            fechar(i, aspas, estado == Literal ? m_literal : QTextCharFormat());
            continue;
        }
        const QChar c = text.at(i);
        if (c == QLatin1Char('-') && i + 1 < n && text.at(i + 1) == QLatin1Char('-')) {
            setFormat(int(i), int(n - i), m_comentario);
            break;
        }
        if (c == QLatin1Char('/') && i + 1 < n && text.at(i + 1) == QLatin1Char('*')) {
            estado = Comentario;
            const qsizetype de = i;
            i += 2;
            fechar(de, QStringLiteral("*/"), m_comentario);
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            estado = c == QLatin1Char('\'') ? Literal : Nome;
            const qsizetype de = i;
            ++i;
            fechar(de, QString(c), estado == Literal ? m_literal : QTextCharFormat());
            continue;
        }
        if (letra(c)) {
            const qsizetype de = i;
            while (i < n && letra(text.at(i)))
                ++i;
            if (!c.isDigit() && PalavraChave(text.mid(de, i - de)))
                setFormat(int(de), int(i - de), m_chave);
            continue;
        }
        ++i;
    }
    setCurrentBlockState(estado);
}
