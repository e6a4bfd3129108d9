#pragma once
// The windows that point the program at a database: the connection settings window, the read-only
// view of the settings in use, and opening a backup as a new database.
#include "BaseWindows.h"
#include "TUiForm.h"

#include <functional>

namespace Ui {
class frmBancoDadosAvancado;
class frmConexaoDados;
}  // namespace Ui

class PgConnection;
struct TServerLogin;
class TSegurancaConexao;
class TWLogin;
class TWRegistry;
class TfrmAssistenteConfig;

class TfrmBancoDadosAvancado : public TfrmDialogoVista_Parent {
    Q_OBJECT
public:
    TfrmBancoDadosAvancado(PgConnection* conn, const TWRegistry& registry, const QString& markerTable,
                           TfrmAssistenteConfig* wizard, QWidget* parent = nullptr);

private:
    TUiForm<Ui::frmBancoDadosAvancado> m_uiForm;
    Ui::frmBancoDadosAvancado& ui = *m_uiForm;

public:
    // Restarts the program; tests replace it.
    std::function<void()> OnRestart;
    // Picks a backup file; tests replace it.
    std::function<QString()> OnSelectBackupFile;

    void btTestarClick();
    void lbRestaurarLocalClick();
    void WButtonsDialog1Ok(bool& validate);
    bool serverOrDatabaseChanged() const;
    // The server, login and password typed, with the TLS mode and CA file chosen.
    TServerLogin typedLogin() const;

private:
    TSegurancaConexao* Seguranca;
    PgConnection* m_conn;
    const TWRegistry& m_registry;
    QString m_marker;
    TfrmAssistenteConfig* m_wizard;
    QString m_server;
    QString m_database;
    bool m_databaseChangedByWizard = false;
};

// The settings the login component holds, the password masked.
class TfrmConexaoDados : public TfrmDialogoVista_Parent {
    Q_OBJECT
public:
    TfrmConexaoDados(const TWLogin& login, QWidget* parent = nullptr);

private:
    TUiForm<Ui::frmConexaoDados> m_uiForm;
    Ui::frmConexaoDados& ui = *m_uiForm;
};

void ShowDatabaseSettings(PgConnection* conn, const TWRegistry& registry, const QString& markerTable,
                          TfrmAssistenteConfig* wizard);
void ShowConnectionData(const TWLogin& login);

// A backup file restored as a new database under a free name (asked again while the name is taken);
// then, on Yes, the settings point at it and the program restarts. Raises on errors.
struct TOpenExisting {
    std::function<QString()> selectFile;
    std::function<bool(const QString& question)> ask;
    std::function<QString(const QString& current)> askName;  // "" = give up
    // Asks the program's own role on the server and its password (role holds a proposal); false = give up.
    std::function<bool(QString& role, QString& password)> askDailyRole;
    std::function<void()> restart;
};
// admin: the server (with its TLS settings, stored with the new database) and the login typed.
bool OpenExistingDatabase(const TWRegistry& registry, const TServerLogin& admin, const TOpenExisting& ui);
