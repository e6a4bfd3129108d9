#pragma once
// What a window or a routine reads of the running program: the connection, the login and its
// rights, the settings store, the active group and open period, the current employee and
// department, and the launchers by name. The shell implements it over its data module, working
// context and the owner of what the user is looking at in the main window; tests hand in a double of
// their own, so windows are built without the shell.
// Everything is read when asked: a window holding the session sees a period opened later.

#include "TWNotificador.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>

class PgConnection;
class QWidget;
class TWLogin;
class TWRegistry;

// What opening a launcher gave: the modeless window it showed (freed when closed), whether its modal
// window closed with Ok, and what a modal window answers (the key it saved, ...).
struct TWAberto {
    QWidget* Janela = nullptr;
    bool Ok = false;
    QVariant Valor;
    explicit operator bool() const { return Janela || Ok; }
};

class TWSessao {
public:
    virtual ~TWSessao() = default;

    // None = no database (previews of the forms).
    virtual PgConnection* Conexao() const = 0;
    // Rights, user key and the user's department; none = no rights check, user 0, every department.
    virtual const TWLogin* Login() const = 0;
    virtual int Usuario() const = 0;
    // Where windows keep their settings; none = nothing kept.
    virtual TWRegistry* Configuracoes() const = 0;

    virtual int GrupoAtivo() const = 0;
    // The open period; invalid = none.
    virtual QDate DataAp1() const = 0;
    virtual QDate DataAp2() const = 0;
    // A period of the active group was started or re-opened and is now the open one: the session,
    // and whatever shows the period, follow.
    virtual void PeriodoIniciado(const QDate& inicio, const QDate& fim) = 0;

    // 0 = none.
    virtual int FuncionarioAtual() const = 0;
    virtual int DepartamentoAtual() const = 0;

    // Opens a registered launcher's window with its inputs ({"chave", 12}, ...) after checking its
    // rights; the only way a window opens another. An unregistered name is refused.
    virtual TWAberto Abrir(const QString& launcher, const QVariantMap& args = {}) = 0;

    // The owner of the dialogs a launcher opens; none in tests.
    virtual QWidget* JanelaPrincipal() const { return nullptr; }

    // Where writes are announced and open windows hear of them; copies of a session share it.
    TWNotificador& Notificador() const { return *m_notificador; }

private:
    std::shared_ptr<TWNotificador> m_notificador = std::make_shared<TWNotificador>();
};
