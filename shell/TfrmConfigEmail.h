#pragma once
// "Configurações de E-mail": the logged-in user's SMTP settings in his row of Usuarios (login and
// password scrambled as the sender reads them), and this machine's choice to accept an office
// server's own certificate, stated plainly while it is on.
#include "BaseWindows.h"
#include "TUiForm.h"

namespace Ui {
class frmConfigEmail;
}  // namespace Ui

class TWFormTable;
class TWSessao;

class TfrmConfigEmail : public TfrmDialogoVista_Parent {
    Q_OBJECT
public:
    explicit TfrmConfigEmail(TWSessao& sessao, QWidget* parent = nullptr);

    void WButtonsDialog1Ok(bool& validate);

private:
    TUiForm<Ui::frmConfigEmail> m_uiForm;
    Ui::frmConfigEmail& ui = *m_uiForm;
    TWSessao& m_sessao;
    TWFormTable* ftUsuario = nullptr;
};
