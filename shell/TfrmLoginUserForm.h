#pragma once
// The user edit dialog: login, name, e-mail, a new password (the stored hash is never shown), the
// unrestricted flag, the department the user is limited to and the rights check list indented by
// level. Ok saves the user and, when they were touched, its rights in one transaction.
#include "BaseWindows.h"
#include "Usuarios.h"
#include "TUiForm.h"

namespace Ui {
class frmLoginUserForm;
}  // namespace Ui

class TWSessao;

class TfrmLoginUserForm : public TfrmDialogoVista_Parent {
    Q_OBJECT
public:
    // userId 0: a new user.
    TfrmLoginUserForm(TWSessao& sessao, int userId, QWidget* parent = nullptr);

private:
    TUiForm<Ui::frmLoginUserForm> m_uiForm;
    Ui::frmLoginUserForm& ui = *m_uiForm;

public:
    int UserId() const { return m_dados.id; }
    bool DireitosAlterados() const { return m_direitosAlterados; }
    void WButtonsDialog1Ok(bool& validate);

private:
    void carregar();
    void atualizarPermissoes();

    TWSessao& m_sessao;
    TUsuarioDados m_dados;
    bool m_direitosAlterados = false;
};

// Opens the dialog for the user (0 = new, modal); true when saved.
bool EditarUsuario(TWSessao& sessao, int userId, QWidget* parent = nullptr);
