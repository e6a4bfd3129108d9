#include "PgSqlText.h"

#include <QString>

namespace PgSqlText {
namespace {

enum class Kind { Word, Quoted, Symbol, End };

struct Token {
    Kind kind = Kind::End;
    qsizetype begin = 0;
    qsizetype end = 0;
};

bool blank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v'; }
bool letter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c.unicode() >= 0x80;
}
bool digit(QChar c) { return c >= u'0' && c <= u'9'; }

class Scanner {
public:
    explicit Scanner(QStringView s) : m_s(s) {}

    Token next()
    {
        skipBlanksAndComments();
        const qsizetype n = m_s.size();
        if (m_i >= n)
            return {Kind::End, n, n};
        const qsizetype begin = m_i;
        const QChar c = m_s[m_i];
        if (letter(c) || digit(c)) {
            while (m_i < n && (letter(m_s[m_i]) || digit(m_s[m_i]) || m_s[m_i] == u'$'))
                ++m_i;
            // E'...' takes backslash escapes
            if (m_i - begin == 1 && (c == u'E' || c == u'e') && m_i < n && m_s[m_i] == u'\'') {
                quoted(u'\'', true);
                return {Kind::Quoted, begin, m_i};
            }
            return {Kind::Word, begin, m_i};
        }
        if (c == u'\'' || c == u'"') {
            quoted(c, false);
            return {Kind::Quoted, begin, m_i};
        }
        if (c == u'$') {
            qsizetype j = m_i + 1;
            if (j < n && digit(m_s[j])) {  // a parameter, $1
                while (j < n && digit(m_s[j]))
                    ++j;
                m_i = j;
                return {Kind::Word, begin, m_i};
            }
            while (j < n && (letter(m_s[j]) || digit(m_s[j])))
                ++j;
            if (j < n && m_s[j] == u'$') {
                const QStringView tag = m_s.sliced(m_i, j + 1 - m_i);
                const qsizetype close = m_s.indexOf(tag, j + 1);
                m_i = close < 0 ? n : close + tag.size();
                return {Kind::Quoted, begin, m_i};
            }
        }
        ++m_i;
        return {Kind::Symbol, begin, m_i};
    }

    QStringView text(const Token& t) const { return m_s.sliced(t.begin, t.end - t.begin); }

private:
    void skipBlanksAndComments()
    {
        const qsizetype n = m_s.size();
        while (m_i < n) {
            if (blank(m_s[m_i])) {
                ++m_i;
            } else if (m_s[m_i] == u'-' && m_i + 1 < n && m_s[m_i + 1] == u'-') {
                while (m_i < n && m_s[m_i] != u'\n' && m_s[m_i] != u'\r')
                    ++m_i;
            } else if (m_s[m_i] == u'/' && m_i + 1 < n && m_s[m_i + 1] == u'*') {
                int depth = 0;
                while (m_i < n) {
                    if (m_s[m_i] == u'/' && m_i + 1 < n && m_s[m_i + 1] == u'*') {
                        ++depth;
                        m_i += 2;
                    } else if (m_s[m_i] == u'*' && m_i + 1 < n && m_s[m_i + 1] == u'/') {
                        m_i += 2;
                        if (--depth == 0)
                            break;
                    } else {
                        ++m_i;
                    }
                }
            } else {
                return;
            }
        }
    }

    // From the opening quote at m_i past the closing one (a doubled quote stays inside); an unclosed one
    // runs to the end.
    void quoted(QChar quote, bool backslashes)
    {
        const qsizetype n = m_s.size();
        ++m_i;
        while (m_i < n) {
            const QChar c = m_s[m_i];
            if (backslashes && c == u'\\') {
                m_i += 2;
            } else if (c == quote) {
                if (m_i + 1 < n && m_s[m_i + 1] == quote) {
                    m_i += 2;
                } else {
                    ++m_i;
                    return;
                }
            } else {
                ++m_i;
            }
        }
        m_i = n;
    }

    QStringView m_s;
    qsizetype m_i = 0;
};

bool is(QStringView word, const char* keyword)
{
    return word.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
}

}  // namespace

bool CopiesThroughConnection(QStringView sql)
{
    Scanner s(sql);
    bool first = true, copy = false, direction = false;
    int depth = 0;
    for (Token t = s.next(); t.kind != Kind::End; t = s.next()) {
        const QStringView word = s.text(t);
        if (t.kind == Kind::Symbol && word == u";") {
            first = true;
            copy = direction = false;
            depth = 0;
            continue;
        }
        if (first) {
            first = false;
            copy = t.kind == Kind::Word && is(word, "COPY");
            continue;
        }
        if (!copy)
            continue;
        if (t.kind == Kind::Symbol) {
            if (word == u"(")
                ++depth;
            else if (word == u")" && depth > 0)
                --depth;
            direction = false;
            continue;
        }
        // FROM STDIN or TO STDOUT at the statement's own level, not inside the query of COPY (...)
        if (t.kind == Kind::Word && direction && (is(word, "STDIN") || is(word, "STDOUT")))
            return true;
        direction = depth == 0 && t.kind == Kind::Word && (is(word, "FROM") || is(word, "TO"));
    }
    return false;
}

QStringView FirstWord(QStringView sql, bool pastParentheses)
{
    Scanner s(sql);
    Token t = s.next();
    while (pastParentheses && t.kind == Kind::Symbol && s.text(t) == u"(")
        t = s.next();
    return t.kind == Kind::Word ? s.text(t) : QStringView();
}

qsizetype StatementEnd(QStringView sql)
{
    Scanner s(sql);
    qsizetype end = 0;
    for (Token t = s.next(); t.kind != Kind::End; t = s.next())
        if (!(t.kind == Kind::Symbol && s.text(t) == u";"))
            end = t.end;
    return end;
}

}  // namespace PgSqlText
