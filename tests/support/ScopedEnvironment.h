#pragma once
// Environment variables of a test, put back as they were at the end.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <utility>

class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    explicit ScopedEnvironment(const QList<QPair<QByteArray, QString>>& values)
    {
        for (const auto& [name, value] : values)
            set(name, value);
    }
    ~ScopedEnvironment()
    {
        for (auto it = m_old.crbegin(); it != m_old.crend(); ++it) {
            if (it->second.isNull())
                qunsetenv(it->first.constData());
            else
                qputenv(it->first.constData(), it->second);
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    void set(const QByteArray& name, const QString& value)
    {
        m_old.append({name, qEnvironmentVariableIsSet(name.constData()) ? qgetenv(name.constData()) : QByteArray()});
        qputenv(name.constData(), value.toUtf8());
    }

private:
    QList<std::pair<QByteArray, QByteArray>> m_old;
};
