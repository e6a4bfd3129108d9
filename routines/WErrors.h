#pragma once
#include <QByteArray>
#include <QString>
#include <exception>

// The error a routine raises for the user: a Portuguese message that the
// application-wide handler (or the window that catches it) shows in a box.
class WError : public std::exception {
public:
    explicit WError(QString message);
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Ends a command quietly after its own message was already shown.
class WAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operação abortada"; }
};

// Shows nothing: throws WAbort.
[[noreturn]] void Abort();
