#pragma once
// The first-access wizard: from nothing to a usable database. The server administrator's login is
// used only to create the program's own role (not a superuser) and the database; only that role is
// stored in the settings.
#include "SqlScripts.h"
#include "TUiForm.h"

#include <QDialog>

namespace Ui {
class frmAssistenteConfig;
}  // namespace Ui

class QComboBox;
class TDM;
class TSegurancaConexao;
class TLinkLabel;
class TWRegistry;

class TfrmAssistenteConfig : public QDialog, public TScriptProgress {
    Q_OBJECT
public:
    TfrmAssistenteConfig(TDM& dm, const TWRegistry& registry, QWidget* parent = nullptr);

    // Set at creation: the settings are incomplete, so the start-up shows the wizard.
    bool MustShow = false;
    QString ArquivoBackup;  // a backup chosen on page 0, restored into the new database

    // Page 3 tools, opened on the program's connection (windows of the register tools).
    std::function<bool()> OnImportarPlanilha;
    std::function<void()> OnExecutarScript;
    // Picks a backup file; tests replace it.
    std::function<QString()> OnSelectBackupFile;

    // The settings the program will use: the daily role when the login typed is an administrator.
    TServerLogin adminLogin() const;
    TServerLogin dailyLogin() const;
    // Proposes a server, database and login (the advanced settings offer the wizard for a missing database).
    void SetConexao(const TServerLogin& login, const QString& database);

    void ValidatePage(int& current, int& next);
    void PageChanged(int page);
    void Finished();
    void FillDatabaseList();
    void SelectBackupFile();

    // TScriptProgress: the page's status label and bar.
    bool hasStatus() const override { return true; }
    bool hasBar() const override { return true; }
    void showStatus(const QString& text) override;
    // The scripts' steps name tables, which tell a new user nothing: one line for them all.
    void showStep(const QString& text) override;
    void hideStatus() override;
    void startBar(int maximum) override;
    void stepBar() override;
    void hideBar() override;

    // The default server: the private cluster of this user when there is one, else the local socket.
    static QString DefaultServer();

private:
    void leaveDatabasePage(int& next);
    TUiForm<Ui::frmAssistenteConfig> m_uiForm;
    Ui::frmAssistenteConfig& ui = *m_uiForm;
    TDM& m_dm;
    const TWRegistry& m_registry;
    bool m_isAdmin = false;
    // Made in the constructor: the database list is read when it drops down, and the link label
    // takes its hover colour. Tests reach them by name.
    QComboBox* edDatabase;
    TLinkLabel* lbAbrirArquivo;
    // The TLS mode and CA file of the server.
    TSegurancaConexao* Seguranca;
};
