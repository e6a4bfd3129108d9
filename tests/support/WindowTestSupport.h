#pragma once
// Helpers of the window tests: a window's controls by object name, a throw-away settings folder, an
// answering message box and the company of the test's FIXTURE in the suite's database copy.
// Header-only, for tests that link the components library.
#include "ConnectionSettings.h"
#include "PgConnection.h"
#include "WDialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <stdexcept>
#include <string>

namespace testui {

// The top-level windows open at Marcar(); those opened after it are counted, and closed and freed
// (but the one kept).
class NovasJanelas {
public:
    void Marcar()
    {
        m_antes.clear();
        for (QWidget* w : QApplication::topLevelWidgets())
            m_antes.insert(w);
    }
    int Visiveis() const
    {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += !m_antes.contains(w) && w->isVisible();
        return n;
    }
    void Fechar(const QWidget* manter = nullptr)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!m_antes.contains(w) && w->isVisible() && w != manter)
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private:
    QSet<QWidget*> m_antes;
};

// The window's child of type T named `nome` (the object name of its .ui form). A missing control fails
// the test and throws, so that the test stops there instead of using a null pointer.
template <class T> T* Controle(const QObject& janela, const char* nome)
{
    // By dynamic_cast, so that any class of control will do, with a meta-object of its own or not.
    for (QObject* o : janela.findChildren<QObject*>(QLatin1String(nome)))
        if (auto* c = dynamic_cast<T*>(o))
            return c;
    const std::string erro =
        "no control " + std::string(nome) + " of the wanted type in " + janela.metaObject()->className();
    ADD_FAILURE() << erro;
    throw std::runtime_error(erro);
}

template <class T> T* Controle(const QObject* janela, const char* nome) { return Controle<T>(*janela, nome); }

template <class T, class W> T* Controle(const std::unique_ptr<W>& janela, const char* nome)
{
    return Controle<T>(*janela, nome);
}

// A control of a numbered row (edHora1, edHora2, ...): the name built at run time.
template <class T> T* Controle(const QObject& janela, const QString& nome)
{
    return Controle<T>(janela, nome.toLatin1().constData());
}

template <class T> T* Controle(const QObject* janela, const QString& nome) { return Controle<T>(*janela, nome); }

// Points the settings store at an empty folder for the life of the object, with no command-line parameters.
class SettingsFolder {
public:
    SettingsFolder()
    {
        m_old = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
        SetProgramParameters({});
    }
    ~SettingsFolder() { qputenv("XDG_CONFIG_HOME", m_old); }
    SettingsFolder(const SettingsFolder&) = delete;
    SettingsFolder& operator=(const SettingsFolder&) = delete;
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
};

// Records every message box's text and icon and answers it: the queued answers in order, then `answer`.
struct Messages {
    QStringList texts;
    QList<QMessageBox::Icon> icons;
    QList<QMessageBox::StandardButton> answers;
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    MessageHook old;
    explicit Messages(QMessageBox::StandardButton a = QMessageBox::Yes) : answer(a)
    {
        old = SetMessageHook([this](QMessageBox::Icon icon, const QString& t, QMessageBox::StandardButtons) {
            texts << t;
            icons << icon;
            return answers.isEmpty() ? answer : answers.takeFirst();
        });
    }
    ~Messages() { SetMessageHook(old); }
    Messages(const Messages&) = delete;
    Messages& operator=(const Messages&) = delete;
};

// Message boxes answered with Ok: a question is not confirmed.
struct OkMessages : Messages {
    OkMessages() : Messages(QMessageBox::Ok) {}
};

#ifdef TK_FIXTURE
// Loads the company of the test's FIXTURE into the suite's database unless group 1000 is already
// there; true when it was loaded now.
inline bool LoadCompanyFixture(PgConnection& db)
{
    if (db.scalar(QStringLiteral("SELECT count(*) FROM dbo.grupos WHERE gru_ind = 1000")).toInt() != 0)
        return false;
    QFile f(QStringLiteral(TK_FIXTURE));
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << TK_FIXTURE;
        return false;
    }
    db.exec(QString::fromUtf8(f.readAll()));
    return true;
}
#endif

}  // namespace testui
