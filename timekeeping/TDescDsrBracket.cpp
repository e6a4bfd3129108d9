#include "TDescDsrBracket.h"

#include <QHash>

#include <exception>

namespace {

// Open brackets per connection (the UI thread is the only one that opens them).
QHash<const PgConnection*, int>& depth()
{
    static QHash<const PgConnection*, int> open;
    return open;
}

}  // namespace

TDescDsrBracket::TDescDsrBracket(PgConnection& conn, PgConnection::WaitHook waitHook)
    : m_conn(conn), m_hook(std::move(waitHook))
{
    int& d = depth()[&m_conn];
    if (d == 0) {
        try {
            m_conn.exec(QStringLiteral("SELECT dbo.dsr_criar_tabela()"));
        } catch (...) {
            if (d == 0)
                depth().remove(&m_conn);
            throw;
        }
        m_owner = true;
    }
    ++d;
    m_open = true;
}

TDescDsrBracket::~TDescDsrBracket()
{
    if (!m_open)
        return;
    try {
        close();
    } catch (...) {
        // the error that unwinds the caller is the one to report
    }
}

void TDescDsrBracket::close()
{
    if (!m_open)
        return;
    m_open = false;
    auto it = depth().find(&m_conn);
    if (it != depth().end() && --it.value() <= 0)
        depth().erase(it);
    if (!m_owner)
        return;

    std::exception_ptr failure;
    try {
        const QString batch = QStringLiteral("SELECT dbo.dsr_calcular_desconto_lote()");
        if (m_hook) {
            const PgConnection::WaitHook hook = m_hook;
            m_conn.execAsync(batch, {}, [hook] {
                hook();
                return false;
            });
        } else {
            m_conn.exec(batch);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        m_conn.exec(QStringLiteral("DROP TABLE IF EXISTS pg_temp.dbtdescdsr"));
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
}

bool TDescDsrBracket::tableExists(PgConnection& conn)
{
    return !conn.scalar(QStringLiteral("SELECT to_regclass('pg_temp.dbtdescdsr')")).isNull();
}
