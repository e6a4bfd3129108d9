#pragma once
// Helpers of the script and connection tests: a progress recorder, scripts given by the test, and the
// test cluster's administrator as a server login.
#include "SqlScripts.h"
#include "TestDatabase.h"

#include <QMap>
#include <QStringList>

#include <ostream>

// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '{';
    for (const QString& s : l)
        *os << " \"" << s.toStdString() << '"';
    *os << " }";
}

// Records every update a window would show, in order.
class RecordingProgress : public TScriptProgress {
public:
    bool status = true, log = true, bar = true;
    QStringList events;

    bool hasStatus() const override { return status; }
    bool hasLog() const override { return log; }
    bool hasBar() const override { return bar; }
    void showStatus(const QString& text) override { events << "status:" + text; }
    void hideStatus() override { events << "hideStatus"; }
    void clearLog() override { events << "clearLog"; }
    void appendLog(const QString& line) override { events << "log:" + line; }
    void startBar(int maximum) override { events << QStringLiteral("bar:%1").arg(maximum); }
    void stepBar() override { events << "step"; }
    void hideBar() override { events << "hideBar"; }
};

// Scripts by name; a name not in the map is missing.
inline TScriptSource mapSource(const QMap<QString, QString>& scripts)
{
    return [scripts](const QString& name) -> std::optional<QString> {
        auto it = scripts.find(name);
        if (it == scripts.end())
            return std::nullopt;
        return *it;
    };
}

inline QString versionFile(int tables, int procedures, const QString& app = QStringLiteral("Horvane"))
{
    return QStringLiteral("VERSAOTABELAS=%1\nVERSAOSTOREDPROCEDURES=%2\nAPP=%3\n")
        .arg(tables, 4, 10, QLatin1Char('0'))
        .arg(procedures, 4, 10, QLatin1Char('0'))
        .arg(app);
}

inline TServerLogin adminLogin()
{
    const PgConnectionParams p = testdb::adminParams();
    TServerLogin l;
    l.server = p.host + (p.port > 0 ? QStringLiteral(":%1").arg(p.port) : QString());
    l.user = p.user;
    l.password = p.password;
    return l;
}

// A database of its own for one test, empty (made from template0), dropped at the end.
class ScratchDatabase {
public:
    explicit ScratchDatabase(const QString& suffix)
        : m_name(testdb::uniqueName(suffix)), m_params(testdb::createDatabase(m_name, QStringLiteral("template0")))
    {}
    ~ScratchDatabase()
    {
        try {
            testdb::dropDatabase(m_name);
        } catch (...) {
        }
    }
    const QString& name() const { return m_name; }
    const PgConnectionParams& params() const { return m_params; }

private:
    QString m_name;
    PgConnectionParams m_params;
};
