#pragma once
// Helpers of the window tests: a throw-away settings folder and an answering message box.
// Header-only, for tests that link the components library.
#include "WDialogs.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testui {

// Points the settings store at an empty folder for the life of the object.
class SettingsFolder {
public:
    SettingsFolder()
    {
        m_old = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
    }
    ~SettingsFolder() { qputenv("XDG_CONFIG_HOME", m_old); }
    SettingsFolder(const SettingsFolder&) = delete;
    SettingsFolder& operator=(const SettingsFolder&) = delete;
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
};

// Records every message box's text and answers it: the queued answers in order, then `answer`.
struct Messages {
    QStringList texts;
    QList<QMessageBox::StandardButton> answers;
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    MessageHook old;
    Messages()
    {
        old = SetMessageHook([this](QMessageBox::Icon, const QString& t, QMessageBox::StandardButtons) {
            texts << t;
            return answers.isEmpty() ? answer : answers.takeFirst();
        });
    }
    ~Messages() { SetMessageHook(old); }
    Messages(const Messages&) = delete;
    Messages& operator=(const Messages&) = delete;
};

}  // namespace testui
