#pragma once
// "Dados do Sistema": the program's version, the last update check and download, the server and
// database in use with the space the database takes, and whether updates are checked at start.
#include "BaseWindows.h"
#include "TUiForm.h"

namespace Ui {
class frmAtualizar;
}  // namespace Ui

class TWSessao;

class TfrmAtualizar : public TfrmDialogo_Parent {
    Q_OBJECT
public:
    explicit TfrmAtualizar(TWSessao& sessao, QWidget* parent = nullptr);

private:
    TUiForm<Ui::frmAtualizar> m_uiForm;
    Ui::frmAtualizar& ui = *m_uiForm;
};
