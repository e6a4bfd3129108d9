#pragma once
// Statements handed to the server together and their results read later (libpq's pipeline mode):
// the server works through them while the program does something else, such as laying out the
// rows it already has. Until the last result is taken (or the object is gone) the connection runs
// nothing else, and what was not taken is read and dropped. A failed statement raises its error
// when its result is taken, and the statements after it are not run. The connection is not
// reopened here: a connection found dropped raises the error, and the next plain statement
// reopens it.

#include "PgConnection.h"

#include <QStringList>

class PgPipeline {
public:
    explicit PgPipeline(PgConnection& conn);
    ~PgPipeline();
    PgPipeline(const PgPipeline&) = delete;
    PgPipeline& operator=(const PgPipeline&) = delete;

    // Queues one statement with bound parameters; send() hands the queue to the server.
    void add(const QString& sql, const QVariantList& params);
    void send();
    // Reads what the server has sent so far without waiting, so that the server never waits for
    // the program to read.
    void poll();
    // The next statement's result, in the order they were added, waiting for it.
    PgResult take();
    qsizetype pending() const { return m_statements.size(); }

private:
    void finish() noexcept;

    PgConnection& m_conn;
    QStringList m_statements;  // not taken yet, for the error messages
    bool m_active = false;
    bool m_synced = false;
};
