#pragma once
// "Dados do Sistema": the program's version, the last update check (and why the last attempt failed,
// when it did) and download, the server and database in use with the space the database takes, whether
// updates are checked at start, and the check run now.
#include "BaseWindows.h"
#include "TUiForm.h"

#include <functional>

namespace Ui {
class frmAtualizar;
}  // namespace Ui

class TWSessao;

class TfrmAtualizar : public TfrmDialogo_Parent {
    Q_OBJECT
public:
    explicit TfrmAtualizar(TWSessao& sessao, QWidget* parent = nullptr);

    // "Verificar Atualizações": the program's check, saying what came of it; true when the updater
    // was started (the program then ends). Tests put their own.
    std::function<bool()> VerificarAgora;
    // Ends the program once the updater runs.
    std::function<void()> Encerrar;

private:
    void lerVerificacao();
    void verificar();

    TUiForm<Ui::frmAtualizar> m_uiForm;
    Ui::frmAtualizar& ui = *m_uiForm;
    TWSessao& m_sessao;
};
