#pragma once
// The users list: who may log in and which of them are unrestricted; new, delete and double click
// open the user edit dialog.
#include "BaseWindows.h"
#include "TUiForm.h"

namespace Ui {
class frmLoginAllUsersForm;
}  // namespace Ui

class TWSessao;

class TfrmLoginAllUsersForm : public TfrmDialogoVista_Parent {
    Q_OBJECT
public:
    enum Coluna { colLogin, colNome, colEmail, colUltimoAcesso, colAdm, colIndice, colCount };

    explicit TfrmLoginAllUsersForm(TWSessao& sessao, QWidget* parent = nullptr);

private:
    TUiForm<Ui::frmLoginAllUsersForm> m_uiForm;
    Ui::frmLoginAllUsersForm& ui = *m_uiForm;

public:
    void Carregar();
    void NovoUsuario();
    void EditarSelecionado();
    void ExcluirSelecionado();
    // The key of the selected row, 0 when none.
    int UsuarioSelecionado() const;

    // Opens the user edit dialog (tests replace it); true when the user was saved.
    std::function<bool(int userId)> OnEditUser;

private:
    TWSessao& m_sessao;
};

// The users list (modal), after the right to administer users.
void AbrirUsuarios(TWSessao& sessao, QWidget* parent = nullptr);
