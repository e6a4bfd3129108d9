#pragma once
// Colouring of a report's SQL text: "--" line comments and /* */ block comments in green, quoted
// literals in maroon, key words bold. A comment or literal may span lines.

#include <QSet>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

class TRealceSql : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit TRealceSql(QTextDocument* document);

    static bool PalavraChave(const QString& word);

protected:
    void highlightBlock(const QString& text) override;

private:
    QTextCharFormat m_comentario, m_literal, m_chave;
};
