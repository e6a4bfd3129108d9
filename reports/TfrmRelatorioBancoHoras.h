#pragma once
// "Banco de Horas": credits, debits and balance per employee, or the entries with their running
// balance (optionally of one entry kind and with the day's punches).

#include "TfrmRelatorioDialogo.h"
#include "TUiForm.h"

namespace Ui {
class frmRelatorioBancoHoras;
}  // namespace Ui

class TfrmRelatorioBancoHoras : public TfrmRelatorioDialogo {
    Q_OBJECT
public:
    TfrmRelatorioBancoHoras(TWSessao& sessao, TSelecaoRelatorio selecao, QWidget* parent = nullptr);
    TOpcoesBancoHoras Opcoes() const;
    TTextoRelatorio Texto() override { return TextoRelatorioBancoHoras(Opcoes()); }
    // The entry kind is chosen only for the entries.
    void AtualizarTipo();

protected:
    bool SomenteAtivos() const override;

private:
    TUiForm<Ui::frmRelatorioBancoHoras> m_uiForm;
    Ui::frmRelatorioBancoHoras& ui = *m_uiForm;
};
