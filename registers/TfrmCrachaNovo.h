#pragma once
// The badge dialog ("Crachás"): a badge by key, a new badge of an employee, or a new badge for an
// employee chosen in the combo. The number is typed in decimal or hexadecimal digits and always
// stored as its integer value; a number another employee holds or held asks before it is kept.
#include "BaseWindows.h"
#include "TUiForm.h"

#include <functional>

namespace Ui {
class frmCrachaNovo;
}  // namespace Ui

class TWFormTable;
class TWSessao;

class TfrmCrachaNovo : public TfrmDialogoVista_Parent {
    Q_OBJECT
public:
    explicit TfrmCrachaNovo(TWSessao& sessao, QWidget* parent = nullptr);

    // cracha > 0: that badge; else a new badge of funcionario (0: chosen in the combo).
    void Abrir(int cracha, int funcionario);
    void WButtonsDialog1Ok(bool& validate);
    void done(int r) override;

    // After a save (the badge refresh routine).
    std::function<void()> AoSalvar;

private:
    TWFormTable* ftCrachas = nullptr;
    TUiForm<Ui::frmCrachaNovo> m_uiForm;
    Ui::frmCrachaNovo& ui = *m_uiForm;
    void carregarFuncionarios();
    void hexadecimalAlterado();
    TWSessao& m_sessao;
};
