#pragma once
// The new-database dialog: a database created from the carried scripts on the server of the stored
// settings, its first user, and the settings pointed at it. The server administrator's login is asked
// here and used only for the creation; the database belongs to the program's daily role, and only
// that role is stored.
#include "BaseWindows.h"
#include "SqlScripts.h"
#include "ui_TfrmBancoDadosNovo.h"

#include <functional>

class TWRegistry;

class TfrmtemplateBancoDadosNovo : public TfrmDialogoVista_Parent, public TScriptProgress {
    Q_OBJECT
public:
    // Without a settings store Ok refuses to work.
    TfrmtemplateBancoDadosNovo(const TWRegistry* registry, bool restart, QWidget* parent = nullptr);

private:
    Ui::frmtemplateBancoDadosNovo ui;

public:
    // The form's controls by their names, for the tests.
    QLineEdit* const& edDatabase = ui.edDatabase;
    QLineEdit* const& edL = ui.edL;
    QLineEdit* const& edS = ui.edS;
    QLineEdit* const& edNome = ui.edNome;
    QLineEdit* const& edAdmLogin = ui.edAdmLogin;  // the server administrator, used once for the creation
    QLineEdit* const& edAdmSenha = ui.edAdmSenha;
    QLabel* const& lbMensagem = ui.lbMensagem;
    QProgressBar* const& pbProgresso = ui.pbProgresso;

    // Restarts the program; tests replace it.
    std::function<void()> OnRestart;
    // Asks another name for the database ("" = give up); tests replace it.
    std::function<QString(const QString& current)> OnAskName;

    // True when the database was created (the user answered Yes and nothing failed).
    virtual bool Execute();
    void WButtonsDialog1Ok(bool& validate);

    // TScriptProgress: the message label and the bar.
    bool hasStatus() const override { return true; }
    bool hasBar() const override { return true; }
    void showStatus(const QString& text) override;
    void hideStatus() override;
    void startBar(int maximum) override;
    void stepBar() override;
    void hideBar() override;

protected:
    QWidget* addField(const char* name, const char* caption, int maxLength, bool password = false);
    const TWRegistry* m_registry;
    bool m_restart;
    QString m_createdDatabase;
};

// Also creates the first company (a group and a company with code "1") in the new database.
class TfrmBancoDadosNovoHorvane : public TfrmtemplateBancoDadosNovo {
    Q_OBJECT
public:
    TfrmBancoDadosNovoHorvane(const TWRegistry& registry, QWidget* parent = nullptr);
    QLineEdit* edEmpresa;
    bool Execute() override;
};
