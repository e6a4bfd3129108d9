#pragma once
// "Publicar": every local report, the list and a newly signed manifest uploaded over FTPS into the
// site's report folder. The login is remembered; the password is used for this run only.

#include "BaseWindows.h"
#include "TrocaRelatorios.h"
#include "TUiForm.h"

#include <functional>

namespace Ui {
class frmRelatoriosPublicar;
}  // namespace Ui

class TWSessao;

class TfrmRelatoriosPublicar : public TfrmDialogoVista_Parent {
    Q_OBJECT
public:
    TfrmRelatoriosPublicar(TWSessao& sessao, const TTrocaConfig& cfg, QWidget* parent = nullptr);

    void WButtonsDialog1Ok(bool& validate);
    // Publishes; true when everything was sent.
    bool Publicar();

    // Replaceable answers for the tests: messages, and the file chosen for the key.
    std::function<void(const QString&)> Mensagem;
    std::function<QString()> EscolherChave;

private:
    TWFormState* WFormState1;
    TUiForm<Ui::frmRelatoriosPublicar> m_uiForm;
    Ui::frmRelatoriosPublicar& ui = *m_uiForm;
    TWSessao& m_sessao;
    TTrocaConfig m_cfg;
};
