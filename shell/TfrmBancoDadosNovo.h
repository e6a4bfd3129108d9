#pragma once
// The new-database dialog: a database created from the carried scripts on the server of the stored
// settings, its first user, and the settings pointed at it. The server administrator's login is asked
// here and used only for the creation; the database belongs to the program's daily role, and only
// that role is stored.
#include "BaseWindows.h"
#include "SqlScripts.h"
#include "TUiForm.h"

#include <functional>

class QLineEdit;

namespace Ui {
class frmtemplateBancoDadosNovo;
}  // namespace Ui

class TWRegistry;

class TfrmtemplateBancoDadosNovo : public TfrmDialogoVista_Parent, public TScriptProgress {
    Q_OBJECT
public:
    // Without a settings store Ok refuses to work.
    TfrmtemplateBancoDadosNovo(const TWRegistry* registry, bool restart, QWidget* parent = nullptr);

private:
    TUiForm<Ui::frmtemplateBancoDadosNovo> m_uiForm;
    Ui::frmtemplateBancoDadosNovo& ui = *m_uiForm;

public:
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
    // A note under the fields, as wide as they are.
    QLabel* addNote(const char* name);
    const TWRegistry* m_registry;
    bool m_restart;
    QString m_createdDatabase;
};

// Also creates the first company (a group and a company with code "1") in the new database.
class TfrmBancoDadosNovoHorvane : public TfrmtemplateBancoDadosNovo {
    Q_OBJECT
public:
    TfrmBancoDadosNovoHorvane(const TWRegistry& registry, QWidget* parent = nullptr);
    bool Execute() override;

private:
    QLineEdit* edEmpresa;
};
