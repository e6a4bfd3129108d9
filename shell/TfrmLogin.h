#pragma once
// The login window: connects half a second after it is shown, offers the connection settings when
// that fails, makes sure a user exists and checks the typed login.
#include "SqlScripts.h"
#include "TUiForm.h"

#include <QDialog>

namespace Ui {
class frmLogin;
}  // namespace Ui

class PgConnection;
class QTimer;
class TWLogin;
class TWRegistry;
class TDM;

class TfrmLogin : public QDialog, public TScriptProgress {
    Q_OBJECT
public:
    TfrmLogin(PgConnection& conn, const TWRegistry& registry, TWLogin& login, QWidget* parent = nullptr);

    QString MarkerTable;
    // Opens the connection settings window (a later window of the program); empty = nothing offered.
    std::function<void()> OnShowDatabaseSettings;
    // Shows the settings in use (read-only).
    std::function<void()> OnShowConnectionData;
    // Asks the first user (the first-user dialog); tests replace it.
    std::function<bool(PgConnection&)> OnFirstUser;

private:
    TUiForm<Ui::frmLogin> m_uiForm;
    Ui::frmLogin& ui = *m_uiForm;
    QTimer* Timer1;  // the connection half a second after the window shows

public:
    bool ConnectAndPrepare();
    void Timer1Timer();
    void EnterPressed();
    void btLinkClick();
    void btConfigurarClick();
    bool quitRequested() const { return m_quit; }
    // The login typed (proposed with the last one used).
    QString Login() const;
    void SetLogin(const QString& login);

    // TScriptProgress: lbMensagem is the status label of the upgrade.
    bool hasStatus() const override { return true; }
    void showStatus(const QString& text) override;
    void hideStatus() override {}

protected:
    void showEvent(QShowEvent* e) override;

private:
    PgConnection& m_conn;
    const TWRegistry& m_registry;
    TWLogin& m_login;
    bool m_quit = false;
};

// Runs the login window; true when a user logged in. The last login is remembered (scrambled)
// unless it is the unremembered one.
bool ExecuteLogin(TDM& dm, const TWRegistry& registry, const QString& unrememberedLogin, QDialog* wizard,
                  const QString& markerTable, TWLogin& login, TfrmLogin** window = nullptr);
