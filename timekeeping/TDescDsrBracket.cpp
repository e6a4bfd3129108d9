#include "TDescDsrBracket.h"

#include <QHash>

#include <exception>
#include <mutex>

namespace {

// Open brackets per connection; a long period run opens them on connections of its own in
// worker threads, hence the lock.
QHash<const PgConnection*, int>& depth()
{
    static QHash<const PgConnection*, int> open;
    return open;
}

std::mutex& depthLock()
{
    static std::mutex m;
    return m;
}

}  // namespace

TDescDsrBracket::TDescDsrBracket(PgConnection& conn, PgConnection::WaitHook waitHook)
    : m_conn(conn), m_hook(std::move(waitHook)), m_session(conn.sessionSerial())
{
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(depthLock());
        first = depth().value(&m_conn, 0) == 0;
        if (!first)
            ++depth()[&m_conn];
    }
    if (first) {
        m_conn.exec(QStringLiteral("SELECT dbo.dsr_criar_tabela()"));
        std::lock_guard<std::mutex> lock(depthLock());
        ++depth()[&m_conn];
        m_owner = true;
    }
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
    {
        std::lock_guard<std::mutex> lock(depthLock());
        auto it = depth().find(&m_conn);
        if (it != depth().end() && --it.value() <= 0)
            depth().erase(it);
    }
    if (!m_owner)
        return;
    if (sessionLost())
        throw PgError(QStringLiteral("A conexão com o banco de dados foi perdida antes do cálculo do DSR; processe o "
                                     "apontamento novamente."),
                      QStringLiteral("08006"));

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
