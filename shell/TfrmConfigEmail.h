#pragma once
// "Configurações de E-mail": the logged-in user's SMTP settings in his row of Usuarios (login and
// password scrambled as the sender reads them), and this machine's choice to accept an office
// server's own certificate, stated plainly while it is on.
#include "BaseWindows.h"
#include "ui_TfrmConfigEmail.h"

class TWFormTable;
class TWSessao;

class TfrmConfigEmail : public TfrmDialogoVista_Parent {
    Q_OBJECT
public:
    explicit TfrmConfigEmail(TWSessao& sessao, QWidget* parent = nullptr);

    void WButtonsDialog1Ok(bool& validate);

private:
    Ui::frmConfigEmail ui;
    TWSessao& m_sessao;

public:
    TWFormTable* ftUsuario = nullptr;
    TWEdit* const& edEmailHost = ui.edEmailHost;
    TWEdit* const& edEmailPorta = ui.edEmailPorta;
    TLinkLabel* const& lbPortaPadrao = ui.lbPortaPadrao;
    TWEdit* const& edEmailEndereco = ui.edEmailEndereco;
    TWEdit* const& edEmailRemetente = ui.edEmailRemetente;
    TWEdit* const& edEmailUsuario = ui.edEmailUsuario;
    TWEdit* const& edEmailSenha = ui.edEmailSenha;
    TWRadioButton* const& rbNenhum = ui.rbNenhum;
    TWRadioButton* const& rbSSL = ui.rbSSL;
    TWRadioButton* const& rbTLS = ui.rbTLS;
    QCheckBox* const& ckCertificadoProprio = ui.ckCertificadoProprio;
    QLabel* const& lbAvisoCertificado = ui.lbAvisoCertificado;
};
