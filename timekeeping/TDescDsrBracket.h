#pragma once
// The weekly-rest bracket: every routine that makes the server recompute days opens one first.
// While it is open the day procedures record in the session table dbtdescdsr the weekly-rest
// windows they touched; closing it settles each window once (dsr_calcular_desconto_lote) and
// drops the table, also when the batch fails. The destructor closes a bracket still open, so an
// error or a cancel never leaves the table behind on the connection.
//
// Brackets do not nest: one opened while another is open on the same connection is a no-op,
// and the outer one settles everything.

#include "PgConnection.h"

class TDescDsrBracket {
public:
    // Creates the table; the hook keeps events flowing while the closing batch runs (it is never
    // cancelled: a half-settled batch would leave weekly rests undecided).
    explicit TDescDsrBracket(PgConnection& conn, PgConnection::WaitHook waitHook = {});
    ~TDescDsrBracket();
    TDescDsrBracket(const TDescDsrBracket&) = delete;
    TDescDsrBracket& operator=(const TDescDsrBracket&) = delete;

    // Runs the batch, then drops the table; a failure of the batch is raised after the drop.
    void close();
    bool isOpen() const { return m_open; }
    // False for a bracket opened inside another one on the same connection.
    bool isOwner() const { return m_owner; }
    // The connection was reopened since the bracket began: its table went with the old session,
    // and what it recorded can no longer be settled.
    bool sessionLost() const { return m_conn.sessionSerial() != m_session; }

    // Whether the table exists on the connection now (asks the server).
    static bool tableExists(PgConnection& conn);

private:
    PgConnection& m_conn;
    PgConnection::WaitHook m_hook;
    bool m_open = false;
    bool m_owner = false;
    quint64 m_session = 0;
};
