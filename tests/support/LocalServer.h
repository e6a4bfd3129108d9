#pragma once
// A local server of a test, run by Debian's python from a script that prints "READY <port>" once it
// listens and stops when its standard input closes. Port 0 when it did not start.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

class TestLocalServer {
public:
    TestLocalServer(const QString& script, const QStringList& args)
    {
        // Debian's interpreter directly: a version manager's shim in PATH is slow to start on a loaded machine.
        m_p.setProgram(QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                         : QStringLiteral("python3"));
        m_p.setArguments(QStringList{script} + args);
        m_p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_p.start();
        QByteArray out;
        QDeadlineTimer deadline(30000);
        while (!out.contains('\n') && !deadline.hasExpired() && m_p.waitForReadyRead(int(deadline.remainingTime())))
            out += m_p.readAllStandardOutput();
        if (out.startsWith("READY "))
            m_port = out.mid(6).trimmed().toInt();
    }
    ~TestLocalServer()
    {
        m_p.closeWriteChannel();
        if (!m_p.waitForFinished(5000)) {
            m_p.kill();
            m_p.waitForFinished(2000);
        }
    }
    TestLocalServer(const TestLocalServer&) = delete;
    TestLocalServer& operator=(const TestLocalServer&) = delete;
    int port() const { return m_port; }

private:
    QProcess m_p;
    int m_port = 0;
};
