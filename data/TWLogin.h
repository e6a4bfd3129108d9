#pragma once
// The system's authority on users and rights: checks a login against Usuarios, holds the identity
// of the logged-in user, keeps the catalogue of guarded functions and answers whether the user may
// run one. No widgets: the refusal box and the password dialog are hooks the windows install.
//
// Logins are stored and compared upper-cased (scrambled with factor 1); passwords are hashed
// (Passwords.h). The support account exists only when its settings hold a login and a password hash.

#include "PgConnection.h"

#include <QString>
#include <QStringList>

#include <functional>

class TWRegistry;

class TWLogin {
public:
    TWLogin() = default;

    PgConnection* Connection = nullptr;
    const TWRegistry* WRegistry = nullptr;
    bool UseDepartamento = false;

    // Fired at the end of every successful Login.
    std::function<void()> OnAfterLogin;
    // Shows the refusal of CheckAccess (an error box); without it CheckAccess raises WError.
    std::function<void(const QString& message)> OnAccessRefused;
    // Asks the new password for the login shown; false when cancelled.
    std::function<bool(const QString& login, QString& newPassword)> OnAskNewPassword;
    // Shows an information text ("Senha alterada com sucesso").
    std::function<void(const QString& message)> OnInformation;

    // Support account: SupportPassword holds a hash text made by HashPassword; empty disables it.
    QString SupportLogin;
    QString SupportPassword;
    QString SupportUserName;
    // Where a support login is recorded (a run log file); empty = the private temporary folder.
    QString SupportLogDirectory;
    // Reads SupportLogin, SupportPassword and SupportUserName of section "Suporte" of the system-wide
    // settings file (SystemSettingsFile, writable by root only); without a trusted file the account is off.
    void LoadSupportSettings();

    // Milliseconds waited per failed attempt before the next check (growing, capped at 5 s).
    int FailureDelayMs = 1000;

    void AddFunction(const QString& id, const QString& description);
    const QStringList& FunctionIds() const { return m_ids; }
    const QStringList& FunctionDescriptions() const { return m_descriptions; }
    const QStringList& GrantedIds() const { return m_granted; }

    bool HasAccess(const QString& id) const;
    // Returns when the user holds the right; else the refusal: the box, then a silent abort (WAbort).
    void CheckAccess(const QString& id) const;
    QString RefusalText(const QString& id) const;

    bool Login(const QString& login, const QString& password);
    void LoadUserFunctions();
    // Changes the logged-in user's password (for the support account: the only user of its group).
    void ChangePassword();

    int TriedUserId() const { return m_triedUserId; }
    bool IsAdmin = false;
    int UserId = 0;
    QString LoginName;
    QString UserName;
    QString Email;
    int GroupId = 0;
    int DepartmentId = 0;
    // The department the login is bound to, as the server's session knows it: set on Connection
    // (and so on every further connection opened with its parameters) at each login, and again by
    // whatever changes DepartmentId or the active group; 0 clears it.
    void VincularSessao() const;
    void DefinirDepartamento(int departamento);

    QString Server;
    QString Database;
    QString User;
    QString Password;
    bool SettingsFromCommandLine = false;

private:
    PgConnection& conn() const;
    bool supportEnabled() const;

    QStringList m_ids;
    QStringList m_descriptions;
    QStringList m_granted;
    int m_triedUserId = 0;
    int m_failures = 0;
};

// The session setting that holds the login's department (read by dbo.fn_departamento_sessao()).
extern const QString DepartamentoDaSessao;

// The stored form of a login: upper-cased and scrambled with factor 1.
QString LoginKey(const QString& login);
